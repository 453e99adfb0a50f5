/*
 * Drives a session, its directories and their tables through opens, closes, renames and
 * transactions, and checks the return codes, reference counts and files on disk that result. Some
 * tests build a TDataSession directly; the others start from a fixture that supplies a fresh
 * folder, a session and a directory "DB", with helpers to create and open small tables. A refusal
 * shows up either as a negative return code or as a raised engine error, whose code EngineErrorOf
 * answers, with 0 when nothing was raised. The last part opens one folder through separate file
 * registries, so that its users meet through file locks, and counts lock and flush calls per file.
 */
#include "engine/storage/data_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/storage/data_table.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/engine_startup.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/file_layer.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::DataTableFixture;
using test::EngineErrorOf;
using test::InsertValue;

TEST(DataSessionTest, SettingsAndPrivateDirectory) {
  TDataSession session;
  EXPECT_EQ(session.LockRetryCount, 15);
  EXPECT_EQ(session.LockWaitTime, 100);
  EXPECT_FALSE(session.ForceBufferFlush);
  EXPECT_FALSE(session.StrictChangeDetection);
  EXPECT_EQ(session.SortID, 0);
  // Asserted rather than expected, because back() on an empty string is undefined.
  ASSERT_FALSE(session.StartDir().empty());
  EXPECT_EQ(session.StartDir().back(), '/');

  // Without a private directory temporary tables go to the start directory.
  EXPECT_EQ(session.GetPrivateDir(), session.StartDir());
  // Surrounding blanks are dropped and a closing slash is added, so "  /data/temp " becomes
  // "/data/temp/". An empty value afterwards does not bring back the start directory; it leaves
  // the last setting in place.
  session.SetPrivateDir("  /data/temp ");
  EXPECT_EQ(session.GetPrivateDir(), "/data/temp/");
  session.SetPrivateDir("");
  EXPECT_EQ(session.GetPrivateDir(), "/data/temp/");
}

TEST(DataSessionTest, PasswordsCompareExactly) {
  TDataSession session;
  // An empty password is not stored, and neither is a repeated one. Of the four calls here two
  // entries remain, "Secret" and "SECRET", which differ only in case.
  session.AddPassword("");
  EXPECT_EQ(session.PasswordCount(), 0);
  session.AddPassword("Secret");
  session.AddPassword("Secret");
  session.AddPassword("SECRET");
  EXPECT_EQ(session.PasswordCount(), 2);
  EXPECT_TRUE(session.PasswordExists("Secret"));
  EXPECT_TRUE(session.PasswordExists("SECRET"));
  EXPECT_FALSE(session.PasswordExists("secret"));
  EXPECT_FALSE(session.PasswordExists("Secre"));

  // Removing a password that matches in letters but not in case changes nothing and raises
  // nothing, so the count stays at 2.
  session.RemovePassword("secret");
  EXPECT_EQ(session.PasswordCount(), 2);
  session.RemovePassword("Secret");
  EXPECT_FALSE(session.PasswordExists("Secret"));
  EXPECT_TRUE(session.PasswordExists("SECRET"));
  session.RemoveAllPasswords();
  EXPECT_EQ(session.PasswordCount(), 0);
}

TEST(DataSessionTest, OneFolderUnderTwoNamesIsOneDirectory) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("data"));
  std::filesystem::create_directory_symlink(dir.file("data"), dir.file("mapped"));
  TDataSession session;

  // A directory is recognised by the folder it resolves to, not by its name or spelling: a
  // symlink, a closing slash and a ".." detour all lead to the first object. Each open adds a
  // reference, and the name and path of the first open are kept.
  TDataDirectory* first = session.OpenDirectory("Norvikdbase", dir.file("data"));
  TDataDirectory* second = session.OpenDirectory("Other", dir.file("mapped") + "/");
  TDataDirectory* third = session.OpenDirectory("Third", dir.file("data/../data"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, third);
  EXPECT_EQ(session.DirectoryCount(), 1);
  EXPECT_EQ(first->RefCount(), 3);
  EXPECT_EQ(first->DatabaseName(), "Norvikdbase");
  EXPECT_EQ(first->Path(), dir.file("data") + "/");

  // With an empty path the name decides: "memory" gets a directory without any path, while another
  // name such as "Start" falls back to the session's start directory.
  TDataDirectory* memory = session.OpenDirectory("memory", "");
  EXPECT_NE(memory, first);
  EXPECT_EQ(memory->Path(), "");
  EXPECT_EQ(memory->UNCPath(), "");
  TDataDirectory* start = session.OpenDirectory("Start", "");
  EXPECT_EQ(start->Path(), session.StartDir());

  // Another reference to a directory of the session is that directory; one
  // of another session is refused.
  EXPECT_EQ(session.ReferenceDirectory(first), first);
  EXPECT_EQ(first->RefCount(), 4);
  TDataSession other;
  // The same folder opened in another session gives a separate object with its own count. The
  // refused reference must leave that count at 1, or the single close below would not free it.
  TDataDirectory* foreign = other.OpenDirectory("Norvikdbase", dir.file("data"));
  EXPECT_EQ(session.ReferenceDirectory(foreign), nullptr);
  EXPECT_EQ(foreign->RefCount(), 1);
  EXPECT_EQ(other.CloseDirectory(foreign), 0);

  // Three opens and one ReferenceDirectory make four references, so four closes are needed. The
  // fourth frees the directory, leaving the memory and start directories, and the pointer must not
  // be dereferenced after it.
  EXPECT_EQ(session.CloseDirectory(first), 0);
  EXPECT_EQ(session.CloseDirectory(first), 0);
  EXPECT_EQ(session.CloseDirectory(first), 0);
  EXPECT_EQ(session.CloseDirectory(first), 0);
  EXPECT_EQ(session.DirectoryCount(), 2);
  EXPECT_EQ(session.CloseDirectory(first), -11013);  // freed already
  EXPECT_EQ(session.CloseDirectory(memory), 0);
  EXPECT_EQ(session.CloseDirectory(start), 0);
  EXPECT_EQ(session.DirectoryCount(), 0);
}

TEST(DataSessionTest, StartingTheEngineMakesARealSession) {
  // The factory is installed before the engine starts, and the current session is asked for only
  // after that. Its retry count of 15 is the default of TDataSession checked in the first test.
  // The extra session is freed before the engine is finalized.
  InstallSessionFactory();
  InitializeEngine();
  TDataSession* session = GetCurrentSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->LockRetryCount, 15);
  TDataSession* other = CreateSession();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, session);
  FreeSession(other);
  FinalizeEngine();
}

class DataDirectoryTest : public DataTableFixture {};

TEST_F(DataDirectoryTest, TablesAreSharedPerNameAndKind) {
  CreateTable("CUSTOMER.DB");
  EXPECT_EQ(directory->TableCount(), 0);  // the creator let it go

  // Blanks, letter case and the extension do not count when names are compared, so "CUSTOMER.DB",
  // "customer" and " Customer.dat " are one table and one shared object. TableName keeps the
  // spelling of the open that made the object, with .DAT added.
  TDataTable* first = OpenTable("customer");
  TDataTable* second = OpenTable(" Customer.dat ");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->TableName(), "customer.DAT");
  EXPECT_EQ(first->OpenCount(), 2);

  TDataTable* table = nullptr;
  // An exclusive request is refused while the table has users, unless JoinExclusive asks to share
  // the object already open; that raises the count from 2 to 3. Creating over, deleting or
  // renaming a table in use is refused by return code, not by an exception.
  EXPECT_EQ(directory->OpenTable("CUSTOMER", table, {.Exclusive = true}), -11013);
  EXPECT_EQ(directory->OpenTable("CUSTOMER", table, {.Exclusive = true, .JoinExclusive = true}), 0);
  EXPECT_EQ(first->OpenCount(), 3);
  EXPECT_EQ(directory->CreateTable("CUSTOMER", test::SmallTableDefinition(), {}, table), -11013);
  EXPECT_EQ(directory->DeleteTable("CUSTOMER", false), -11013);
  EXPECT_EQ(directory->RenameTable("CUSTOMER", "CLIENT"), -11013);

  // Two of the three users leave and the table stays open; the third close takes it off the list.
  // A further close with the same pointer answers -11010 and must not touch the freed table.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(directory->CloseTable(first, false), 0);
  EXPECT_TRUE(first->IsOpen());
  EXPECT_EQ(directory->TableCount(), 1);
  EXPECT_EQ(directory->CloseTable(first, false), 0);
  EXPECT_EQ(directory->TableCount(), 0);
  EXPECT_EQ(directory->CloseTable(first, false), -11010);

  // Without its slash, blank and extension this name has nothing left, and it is refused by return
  // code before any table is listed.
  EXPECT_EQ(directory->CreateTable("/ .DAT", test::SmallTableDefinition(), {}, table), -11010);

  // A definition the files refuse leaves no table behind.
  TTableDefinition tooWide = test::SmallTableDefinition();
  // 300 fields of 250 bytes ask for 75,000 bytes of field data. This refusal is raised as an error
  // instead of returned, so the count of 0 afterwards shows that the half-made table was taken off
  // the list on the way out.
  std::vector<TFieldDescriptor> fields;
  for (int i = 0; i < 300; ++i) {
    fields.push_back(test::Field("F" + std::to_string(i), kFieldBytes, 250));
  }
  tooWide.Fields = test::Layout(fields);
  EXPECT_EQ(EngineErrorOf([&] { directory->CreateTable("WIDE", tooWide, {}, table); }), 9477);
  EXPECT_EQ(directory->TableCount(), 0);
}

TEST_F(DataDirectoryTest, ExclusiveUseKeepsOthersOut) {
  CreateTable("ITEMS");
  TDataTable* table = OpenTable("ITEMS", true);
  TDataTable* other = nullptr;
  // Here the table is held exclusively and the newcomer asks for shared use. JoinExclusive works
  // in this direction too and hands out the same object.
  EXPECT_EQ(directory->OpenTable("ITEMS", other), -11013);
  EXPECT_EQ(directory->OpenTable("ITEMS", other, {.JoinExclusive = true}), 0);
  EXPECT_EQ(other, table);
}

TEST_F(DataDirectoryTest, ExistenceRenameAndDelete) {
  // Created with a BLOB field, so the table has three files, and the backup must turn .DAT, .IDX
  // and .BLB into .DBK, .IBK and .BBK.
  CreateTable("ORDERS", true);
  EXPECT_TRUE(directory->TableExists("orders.db", false));
  // The flag looks for an in-memory table, so a table on disk is not found under it.
  EXPECT_FALSE(directory->TableExists("orders", true));
  EXPECT_FALSE(directory->TableExists("NOTHERE", false));

  // A backup of an earlier rename is replaced.
  std::ofstream(dir.file("OLD.DBK")) << "stale";
  EXPECT_EQ(directory->RenameTable("ORDERS", "OLD", {.ToBackup = true}), 0);
  for (const char* name : {"OLD.DBK", "OLD.IBK", "OLD.BBK"}) {
    EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  }
  // The stale file held the five bytes of "stale"; a larger size proves that the table's data file
  // took its place.
  EXPECT_GT(std::filesystem::file_size(dir.file("OLD.DBK")), 5u);
  EXPECT_FALSE(directory->TableExists("ORDERS", false));

  // A table without BLOB fields has two files to rename and delete.
  CreateTable("LINES");
  EXPECT_EQ(directory->RenameTable("LINES", "ROWS"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("ROWS.DAT")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("ROWS.IDX")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ROWS.BLB")));
  EXPECT_EQ(directory->DeleteTable("ROWS", false), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ROWS.DAT")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ROWS.IDX")));
  // Deleting a table whose files are gone raises an error, unlike deleting one in use, which
  // returns a code.
  EXPECT_NE(EngineErrorOf([&] { directory->DeleteTable("ROWS", false); }), 0);
}

TEST_F(DataDirectoryTest, TemporaryNamesAreReservedInTheFolder) {
  const std::string first = directory->GetTempTableName(false);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.find('/'), std::string::npos);
  // The name already counts as existing before a table is created under it. That reservation makes
  // the next call choose a different name.
  EXPECT_TRUE(directory->TableExists(first, false));
  const std::string second = directory->GetTempTableName(false);
  EXPECT_NE(first, second);

  // The name is the caller's: a table of that name can be created there.
  TDataTable* table = nullptr;
  EXPECT_EQ(directory->CreateTable(first, test::SmallTableDefinition(), {.Temporary = true}, table),
            0);
  EXPECT_EQ(directory->CloseTable(table, true), 0);

  TDataDirectory* memory = session.OpenDirectory("MEMORY", "");
  const std::string inMemory = memory->GetTempTableName(true);
  EXPECT_TRUE(memory->TableExists(inMemory, true));
  EXPECT_NE(memory->GetTempTableName(true), inMemory);
}

TEST_F(DataDirectoryTest, ClosedTablesStayListedUntilTheTransactionEnds) {
  CreateTable("A");
  CreateTable("B");
  TDataTable* a = OpenTable("A");
  TDataTable* b = OpenTable("B");
  directory->StartTransaction();
  EXPECT_TRUE(directory->InTransaction());
  EXPECT_TRUE(a->InTransaction());
  EXPECT_EQ(directory->CloseTable(a, false), 0);
  EXPECT_EQ(directory->TableCount(), 2);
  EXPECT_TRUE(a->IsOpen());

  // A table opened during the transaction joins it.
  CreateTable("C");
  TDataTable* c = OpenTable("C");
  EXPECT_TRUE(c->InTransaction());
  // Ending the transaction frees A, whose last user left earlier, so the pointer a is not to be
  // used after this call. C stays because its second open, after the creating user let go, is
  // still outstanding.
  directory->Rollback();
  EXPECT_FALSE(directory->InTransaction());
  EXPECT_EQ(directory->TableCount(), 2);  // A is freed, B and C stay with their users
  EXPECT_FALSE(b->InTransaction());
  EXPECT_FALSE(b->SemaphoreHeld());
}

TEST_F(DataDirectoryTest, AnIntermediateCommitKeepsTheTransaction) {
  CreateTable("JOURNAL");
  TDataTable* table = OpenTable("JOURNAL");
  const auto before = std::filesystem::file_size(dir.file("JOURNAL.DAT"));
  directory->StartTransaction();
  // InsertValue flushes the table's buffers, but inside a transaction the table keeps the changes,
  // so the file size does not move until a commit.
  InsertValue(*table, 7);
  EXPECT_EQ(std::filesystem::file_size(dir.file("JOURNAL.DAT")), before);

  directory->Commit(false);
  EXPECT_TRUE(directory->InTransaction());
  EXPECT_TRUE(table->InTransaction());
  EXPECT_TRUE(table->SemaphoreHeld());
  EXPECT_GT(std::filesystem::file_size(dir.file("JOURNAL.DAT")), before);

  // This becomes record 2, after the 7 written by the intermediate commit. Reading back 8 shows
  // that work done after such a commit still reaches the final one.
  InsertValue(*table, 8);
  directory->Commit(true);
  EXPECT_FALSE(directory->InTransaction());
  EXPECT_FALSE(table->InTransaction());
  EXPECT_FALSE(table->SemaphoreHeld());
  EXPECT_EQ(test::ReadValue(*table, 2), 8);
}

TEST_F(DataDirectoryTest, AFailedStartTransactionRaisesAndLeavesNoTransaction) {
  CreateTable("FIRST");
  CreateTable("SECOND");
  TDataTable* first = OpenTable("FIRST");
  OpenTable("SECOND");

  // Another session of this process holds the second table's semaphore.
  TDataSession other;
  test::UseShortLockWaits(other);
  TDataDirectory* otherDirectory = other.OpenDirectory("DB", dir.path().string());
  TDataTable* blocker = nullptr;
  ASSERT_EQ(otherDirectory->OpenTable("SECOND", blocker), 0);
  blocker->BeginWrite();

  // Starting is all or nothing: the blocked semaphore of SECOND makes the call fail, and whatever
  // was already taken on FIRST has to be undone. The short waits of the fixture keep the failure
  // quick.
  EXPECT_EQ(EngineErrorOf([&] { directory->StartTransaction(); }), 10249);
  EXPECT_FALSE(directory->InTransaction());
  EXPECT_FALSE(first->InTransaction());
  EXPECT_FALSE(first->SemaphoreHeld());
  // The first table's semaphore was given back.
  TDataTable* firstElsewhere = nullptr;
  ASSERT_EQ(otherDirectory->OpenTable("FIRST", firstElsewhere), 0);
  // This would fail with a lock error if the failed start still held the semaphore of FIRST. It is
  // released again at once, because the retry below needs both tables free.
  EXPECT_NO_THROW(firstElsewhere->BeginWrite());
  firstElsewhere->EndWrite();

  blocker->EndWrite();
  EXPECT_NO_THROW(directory->StartTransaction());
  EXPECT_TRUE(directory->InTransaction());
  directory->Rollback();
}

TEST_F(DataDirectoryTest, ATableWithTheTransactionsWritesIsNeitherRecreatedNorRenamed) {
  struct Case {
    const char* Name;
    // A plain function pointer, so the lambdas below cannot capture and receive the directory and
    // the table name as arguments.
    std::int32_t (*Act)(TDataDirectory&, const std::string&);
  };
  const Case cases[] = {
      {"create over it",
       [](TDataDirectory& d, const std::string& name) {
         TDataTable* table = nullptr;
         return d.CreateTable(name, test::SmallTableDefinition(), {}, table);
       }},
      {"rename",
       [](TDataDirectory& d, const std::string& name) { return d.RenameTable(name, name + "X"); }},
      {"backup",
       [](TDataDirectory& d, const std::string& name) {
         return d.RenameTable(name, name, {.ToBackup = true});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The position of the case in the array gives each one its own table, T0, T1 and T2. This
    // works because c is a reference into the array and not a copy.
    const std::string name = "T" + std::to_string(&c - cases);
    CreateTable(name);
    TDataTable* table = OpenTable(name);
    directory->StartTransaction();
    InsertValue(*table, 5);
    ASSERT_EQ(directory->CloseTable(table, false), 0);  // stays listed until the commit

    // The table has no users left, yet it holds a record that is not in the files. Recreating or
    // renaming it now would lose that record or cut it off from its files, so the call is refused
    // and the commit then writes slot 1 with the value 5.
    EXPECT_EQ(c.Act(*directory, name), -11013);
    EXPECT_NO_THROW(directory->Commit(true));
    EXPECT_EQ(directory->TableCount(), 0);
    table = OpenTable(name);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RecordSlotCount(), 1);
    EXPECT_EQ(test::ReadValue(*table, 1), 5);
    directory->CloseTable(table, false);
  }
}

TEST_F(DataDirectoryTest, AnExclusiveOpenDoesNotTakeOverATableOpenSharedForTheTransaction) {
  CreateTable("STOCK");
  TDataTable* table = OpenTable("STOCK");
  directory->StartTransaction();
  InsertValue(*table, 5);
  ASSERT_EQ(directory->CloseTable(table, false), 0);

  // Its files are open for other processes too: this process cannot hold it alone.
  TDataTable* exclusive = nullptr;
  // Having no users is not enough for exclusive use while the transaction keeps the table open.
  // The refusal leaves the output pointer null and the table shared, and a shared open still gets
  // the same object. Once the commit has let the table go, the same request succeeds.
  EXPECT_EQ(directory->OpenTable("STOCK", exclusive, {.Exclusive = true}), -11013);
  EXPECT_EQ(exclusive, nullptr);
  EXPECT_FALSE(table->Exclusive());
  TDataTable* shared = OpenTable("STOCK");
  EXPECT_EQ(shared, table);
  directory->CloseTable(shared, false);

  directory->Commit(true);
  EXPECT_EQ(directory->OpenTable("STOCK", exclusive, {.Exclusive = true}), 0);
  ASSERT_NE(exclusive, nullptr);
  EXPECT_TRUE(exclusive->Exclusive());
  EXPECT_EQ(exclusive->RecordSlotCount(), 1);
}

// --- A transaction over tables it does not all change: the commit locks,
// journals and flushes only the changed ones, while every table still leaves
// the transaction as it must (semaphore and record locks given back, or kept
// by an intermediate commit) and sees later changes of others.


// Counts lock requests and flushes per file name while Counting is set.
class TCallCountingEnv : public test::FaultyEnv {
 public:
  bool Counting = false;
  std::map<std::string, int> Locks;
  std::map<std::string, int> Flushes;

  int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) override {
    const int error = FaultyEnv::Open(Path, Flags, Descriptor);
    // The descriptor is known only after the base call has succeeded, so the name is recorded
    // here. Close removes it again, since the system may give the same number to another file.
    if (error == 0) names_[Descriptor] = std::filesystem::path(Path).filename().string();
    return error;
  }
  int Close(int Descriptor) override {
    names_.erase(Descriptor);
    return FaultyEnv::Close(Descriptor);
  }
  int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) override {
    // Counted before the call and whatever its kind, so failed attempts and unlocks are included.
    // The expectation of one call on READ.DAT further down relies on unlocks being counted.
    if (Counting) ++Locks[names_[Descriptor]];
    return FaultyEnv::Lock(Descriptor, Offset, Length, Kind);
  }
  int Flush(int Descriptor) override {
    if (Counting) ++Flushes[names_[Descriptor]];
    return FaultyEnv::Flush(Descriptor);
  }

 private:
  std::map<int, std::string> names_;
};

// A user of the folder with its own registry, as another process would be.
class TFolderUser {
 public:
  TFolderUser(OsEnv& Env, const std::string& Folder) : registry_(Env), session_(&registry_) {
    test::UseShortLockWaits(session_);
    directory_ = session_.OpenDirectory("DB", Folder);
  }
  ~TFolderUser() {
    // An exception that leaves a destructor ends the program, so whatever Rollback raises is
    // dropped. It is called whether or not a transaction is still open, which lets a test stop at
    // any point.
    try {
      directory_->Rollback();
    } catch (...) {
    }
    session_.CloseDirectory(directory_);
  }
  TFolderUser(const TFolderUser&) = delete;
  TFolderUser& operator=(const TFolderUser&) = delete;

  TDataTable& Open(const std::string& Name) {
    TDataTable* table = nullptr;
    // Throws because the fatal gtest assertions cannot be used in a function that returns a value.
    // The table stays owned by the directory, so the reference is good only while this user lives.
    if (directory_->OpenTable(Name, table) != 0) throw std::runtime_error("cannot open " + Name);
    return *table;
  }
  TDataDirectory& Directory() { return *directory_; }

 private:
  // The order of these members matters: the session keeps a pointer to the registry, so the
  // registry is built first and destroyed last.
  TFileList registry_;
  TDataSession session_;
  TDataDirectory* directory_ = nullptr;
};

class CommitUntouchedTablesTest : public test::DataTableFixture {
 protected:
  CommitUntouchedTablesTest() {
    for (const char* name : {"CHANGED", "ALSO", "READ"}) {
      CreateTable(name);
      TDataTable* table = OpenTable(name);
      InsertValue(*table, 1);
      // Closed again so that the fixture's session has none of these tables open, and the users
      // made by the tests compete only with each other. Each table starts with one record holding
      // 1.
      EXPECT_EQ(directory->CloseTable(table, false), 0);
    }
  }
  const std::string folder = dir.path().string();
};

TEST_F(CommitUntouchedTablesTest, OnlyTheChangedTablesAreLockedJournaledAndFlushed) {
  // Declared before the user, whose destructor still closes files through it.
  TCallCountingEnv env;
  TFolderUser user(env, folder);
  TDataTable& changed = user.Open("CHANGED");
  TDataTable& also = user.Open("ALSO");
  TDataTable& read = user.Open("READ");
  user.Directory().StartTransaction();
  test::UpdateValue(changed, 1, 2);
  test::InsertValue(also, 2);
  EXPECT_EQ(test::ReadValue(read, 1), 1);
  // Counting covers the commit alone. The semaphores taken by StartTransaction and the locks of
  // the single reads and writes would otherwise hide how little the commit does for READ.
  env.Counting = true;
  user.Directory().Commit(true);
  env.Counting = false;

  // The changed tables went through the journaled commit...
  EXPECT_GT(env.Flushes["CHANGED.DAT"], 0);
  EXPECT_GT(env.Flushes["ALSO.JNL"], 0);
  EXPECT_GT(env.Locks["CHANGED.IDX"], 0) << "their write ranges were taken";
  // ...the one only read gave its semaphore back and nothing else.
  EXPECT_EQ(env.Locks["READ.DAT"], 1);
  EXPECT_EQ(env.Locks["READ.IDX"], 0);
  // Looking up a name that was never counted adds it to the map with 0, so the check also holds
  // for a journal that was never opened.
  for (const char* file : {"READ.DAT", "READ.IDX", "READ.JNL"}) {
    EXPECT_EQ(env.Flushes[file], 0) << file;
  }
  EXPECT_FALSE(read.InTransaction());
  EXPECT_FALSE(read.SemaphoreHeld());

  // A user with its own registry and caches, so these values come from the files and not from the
  // memory of the committing user.
  TFolderUser other(OsEnv::Default(), folder);
  EXPECT_EQ(test::ReadValue(other.Open("CHANGED"), 1), 2);
  EXPECT_EQ(test::ReadValue(other.Open("ALSO"), 2), 2);
}

TEST_F(CommitUntouchedTablesTest, AnUntouchedTableLeavesTheTransactionAsAChangedOneDoes) {
  TFolderUser user(OsEnv::Default(), folder);
  TFolderUser other(OsEnv::Default(), folder);
  TDataTable& changed = user.Open("CHANGED");
  TDataTable& read = user.Open("READ");
  TDataTable& othersRead = other.Open("READ");
  user.Directory().StartTransaction();
  test::UpdateValue(changed, 1, 2);
  // A record locked and let go again inside the transaction stays locked
  // until the commit.
  read.LockRecord(1);
  read.UnlockRecord(1);
  EXPECT_EQ(test::ReadValue(read, 1), 1);

  // An intermediate commit keeps the untouched table in the transaction:
  // its semaphore still keeps every other writer out.
  user.Directory().Commit(false);
  EXPECT_TRUE(read.InTransaction());
  EXPECT_TRUE(read.SemaphoreHeld());
  // The other user has only READ open, so the failure can come from no other table: it is the
  // untouched table's semaphore that stops it.
  EXPECT_EQ(test::EngineErrorOf([&] { other.Directory().StartTransaction(); }),
            kGeneralLockFailure);
  // Its deferred record lock went with the commit, as a changed table's does.
  EXPECT_NO_THROW(othersRead.LockRecord(1));
  othersRead.UnlockRecord(1);
  // The record lock's change check left the reader's read lock held.
  othersRead.EndRead();

  // Changed after the intermediate commit, it is committed with the rest.
  test::UpdateValue(read, 1, 5);
  user.Directory().Commit(true);
  EXPECT_EQ(test::ReadValue(othersRead, 1), 5);

  // Untouched by the next transaction, its semaphore is given back at the
  // end: the other user writes it, and the first sees that change.
  user.Directory().StartTransaction();
  EXPECT_EQ(test::ReadValue(read, 1), 5);
  user.Directory().Commit(true);
  EXPECT_FALSE(read.SemaphoreHeld());
  other.Directory().StartTransaction();
  test::UpdateValue(othersRead, 1, 9);
  other.Directory().Commit(true);
  EXPECT_EQ(test::ReadValue(read, 1), 9);
}

}  // namespace
}  // namespace norvik
