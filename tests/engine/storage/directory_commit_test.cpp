// A transaction's commit over two tables of a directory: both tables change
// or neither, when the process dies at any step of the commit (and again
// during the repair), and for another process that reads at any step of it.

#include "engine/storage/directory_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/table_journal.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

const char* const kTables[] = {"HEADER", "LINES"};
constexpr int kBaseRows = 20;

// Version v of a table: kBaseRows + v records, every one of value v.
// "torn" for anything else.
std::string VersionOf(TDataTable& Table) {
  Table.BeginRead();
  const std::int32_t count = Table.RecordSlotCount();
  std::vector<std::int32_t> values;
  for (std::int32_t number = 1; number <= count; ++number) {
    TRecord* record = nullptr;
    Table.DataFile().GetRecord(nullptr, number, record);
    std::int32_t value = 0;
    std::memcpy(&value, record->Data() + test::kValueOffset, sizeof value);
    Table.DataFile().ReleaseRecord(record);
    values.push_back(value);
  }
  Table.EndRead();
  const std::int32_t version = count - kBaseRows;
  for (std::int32_t value : values) {
    if (value != version) return "torn";
  }
  return std::to_string(version);
}

// One user of the folder: its own registry over Env, a session and both tables.
class TUser {
 public:
  TUser(OsEnv& Env, const std::string& Folder) : registry_(Env), session_(&registry_) {
    test::UseShortLockWaits(session_);
    directory_ = session_.OpenDirectory("DB", Folder);
  }
  ~TUser() {
    try {
      directory_->Rollback();
    } catch (...) {
    }
    for (TDataTable*& table : tables_) {
      try {
        if (table) directory_->CloseTable(table, false);
      } catch (...) {
        // A process that died closes nothing cleanly.
      }
    }
    session_.CloseDirectory(directory_);
  }

  TDataTable& Open(int Which) {
    TDataTable*& table = tables_[Which];
    if (!table && directory_->OpenTable(kTables[Which], table) != 0) {
      throw std::runtime_error("cannot open " + std::string(kTables[Which]));
    }
    return *table;
  }
  void OpenBoth() {
    Open(0);
    Open(1);
  }
  TDataDirectory& Directory() { return *directory_; }
  TDataSession& Session() { return session_; }
  std::string Versions() { return VersionOf(Open(0)) + " " + VersionOf(Open(1)); }

  // Version Version - 1 to Version in both tables, left for the commit.
  void WriteVersion(int Version) {
    OpenBoth();
    directory_->StartTransaction();
    for (TDataTable* table : tables_) {
      for (std::int32_t number = 1; number <= table->RecordSlotCount(); ++number) {
        test::UpdateValue(*table, number, Version);
      }
      test::InsertValue(*table, Version);
    }
  }

 private:
  TFileList registry_;
  TDataSession session_;
  TDataDirectory* directory_ = nullptr;
  TDataTable* tables_[2] = {nullptr, nullptr};
};

// Every file of the folder by name.
using TFolderBytes = std::map<std::string, std::string>;

class DirectoryCommitTest : public ::testing::Test {
 protected:
  // Both tables at version 0.
  DirectoryCommitTest() {
    TUser user(OsEnv::Default(), folder);
    for (const char* name : kTables) {
      TDataTable* table = nullptr;
      EXPECT_EQ(user.Directory().CreateTable(name, test::SmallTableDefinition(), {}, table), 0);
      EXPECT_EQ(user.Directory().CloseTable(table, false), 0);
    }
    user.OpenBoth();
    user.Directory().StartTransaction();
    for (int which = 0; which < 2; ++which) {
      for (int i = 0; i < kBaseRows; ++i) test::InsertValue(user.Open(which), 0);
    }
    user.Directory().Commit(true);
  }

  TFolderBytes Folder() const {
    TFolderBytes bytes;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      bytes[entry.path().filename().string()] = test::FileBytes(entry.path().string());
    }
    return bytes;
  }
  void PutFolder(const TFolderBytes& Bytes) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove(entry.path());
    }
    for (const auto& [name, bytes] : Bytes) {
      std::ofstream(dir.file(name), std::ios::binary) << bytes;
    }
  }
  // The journals in the folder, table and directory journals alike (a table
  // journal file a commit emptied and kept holds none).
  std::vector<std::string> Journals() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Folder()) {
      const std::string extension = std::filesystem::path(name).extension().string();
      if (extension == ".CJN" || (extension == ".JNL" && test::HoldsJournal(dir.file(name)))) {
        names.push_back(name);
      }
    }
    return names;
  }
  std::string JournalOf(int Which) const { return dir.file(std::string(kTables[Which]) + ".JNL"); }
  void RemoveEmptiedJournals() const {
    for (int which = 0; which < 2; ++which) {
      if (!test::HoldsJournal(JournalOf(which))) std::filesystem::remove(JournalOf(which));
    }
  }
  void CrashAtEveryStep(bool LoseEntries, bool AfterACommit = false, std::size_t Torn = 0);

  test::TempDir dir;
  const std::string folder = dir.path().string();
};

// Crashes the commit of version 1 after every step in turn (LoseEntries: also
// after each delete and folder flush, with the folder entries not flushed yet
// lost), repairs, and checks that both tables are old or both new.
// AfterACommit: the writer commits version 1 first, and version 2 is the one
// crashed, made with what the first commit kept for it. Torn: the crash keeps
// that many leading bytes of the last write not flushed.
void DirectoryCommitTest::CrashAtEveryStep(bool LoseEntries, bool AfterACommit, std::size_t Torn) {
  const int version = AfterACommit ? 2 : 1;
  const std::string before = std::to_string(version - 1) + " " + std::to_string(version - 1);
  const std::string after = std::to_string(version) + " " + std::to_string(version);
  const TFolderBytes original = Folder();
  int crashes = 0;
  int recoveredTogether = 0;
  for (int steps = 0;; ++steps) {
    SCOPED_TRACE("crash after " + std::to_string(steps) + " steps");
    ASSERT_LT(steps, 500);
    PutFolder(original);
    test::FaultyEnv clean;
    // A user who has both tables open from before the commit.
    auto bystander = std::make_unique<TUser>(clean, folder);
    ASSERT_EQ(bystander->Versions(), "0 0");

    test::FaultyEnv env;
    env.LoseUnflushedEntries = LoseEntries;
    env.TornWriteBytes = Torn;
    {
      TUser writer(env, folder);
      if (AfterACommit) {
        writer.WriteVersion(1);
        writer.Directory().Commit(true);
      }
      writer.WriteVersion(version);
      env.Steps = 0;
      env.CrashAfterSteps = steps;
      try {
        writer.Directory().Commit(true);
      } catch (const ETesselEngineError&) {
        ASSERT_TRUE(env.Crashed());
      }
      // The process dies here: nothing more of it reaches the disk.
    }
    if (!env.Crashed()) {
      EXPECT_EQ(bystander->Versions(), after);
      EXPECT_TRUE(Journals().empty());
      break;
    }
    ++crashes;
    env.Revive();
    // A reader that may not write finds the state the repair will give.
    std::string readOnlySeen;
    {
      test::FaultyEnv readOnly;
      readOnly.ReadOnlyFiles = true;
      TUser reader(readOnly, folder);
      readOnlySeen = reader.Versions();
    }
    if (steps % 3 == 1) {
      // The repair is cut short too; the next one finishes it.
      env.Steps = 0;
      env.CrashAfterSteps = steps % 7;
      try {
        TUser repairer(env, folder);
        repairer.OpenBoth();
      } catch (const ETesselEngineError&) {
      }
      env.Crash();
      env.Revive();
    }

    // The first to reach one of the tables, by reading it or by opening it,
    // repairs both when that table's journal belongs to the commit.
    const int which = steps % 2;
    // A journal of the commit whose directory journal is gone was left past
    // the commit point: it goes alone.
    const std::uint32_t number = TTableJournal(clean, JournalOf(which)).CommitNumber();
    const bool ofTheCommit =
        number != 0 && std::filesystem::exists(DirectoryJournalPath(folder, number));
    std::string seen;
    if (steps % 4 < 2) {
      seen = VersionOf(bystander->Open(which));
    } else {
      TUser opener(clean, folder);
      seen = VersionOf(opener.Open(which));
    }
    bystander.reset();
    if (ofTheCommit) {
      ++recoveredTogether;
      EXPECT_TRUE(Journals().empty()) << "the other table was rolled back with it";
    }
    TUser reader(clean, folder);
    const std::string both = reader.Versions();
    EXPECT_TRUE(both == before || both == after) << both;
    EXPECT_EQ(seen + " " + seen, both);
    EXPECT_EQ(readOnlySeen, both);
    // A directory journal of a commit that died before its table journals
    // goes with the first opener.
    EXPECT_TRUE(Journals().empty());
  }
  EXPECT_GT(crashes, 10);
  EXPECT_GT(recoveredTogether, 3) << "crashes must also come while the files are written";
}

TEST_F(DirectoryCommitTest, ACrashAtAnyStepLeavesBothTablesOldOrBothNew) {
  CrashAtEveryStep(false);
}

TEST_F(DirectoryCommitTest, ACrashThatLosesUnflushedFolderEntriesLeavesBothTablesOldOrBothNew) {
  CrashAtEveryStep(true);
}

TEST_F(DirectoryCommitTest, ACrashOfACommitMadeWithWhatTheOneBeforeKeptLeavesBothOldOrBothNew) {
  CrashAtEveryStep(true, true);
}

TEST_F(DirectoryCommitTest, ACrashThatTearsTheLastWriteLeavesBothTablesOldOrBothNew) {
  // 13 bytes: a directory journal's magic and part of its header, or a
  // table journal's first bytes.
  CrashAtEveryStep(true, true, 13);
}

// Counts folder flushes, creations and deletes made through it, and the
// flushes of directory journals.
class TEntryCountingEnv : public test::FaultyEnv {
 public:
  int FolderFlushes = 0;
  int Creations = 0;
  int Deletions = 0;
  int DirectoryJournalFlushes = 0;
  int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) override {
    const bool created = Flags.Create && Exists(Path) != 0;
    const int error = FaultyEnv::Open(Path, Flags, Descriptor);
    if (error == 0 && created) ++Creations;
    if (error == 0) {
      if (Path.ends_with(".CJN")) {
        directoryJournals_.insert(Descriptor);
      } else {
        directoryJournals_.erase(Descriptor);
      }
    }
    return error;
  }
  int Flush(int Descriptor) override {
    if (directoryJournals_.count(Descriptor) != 0) ++DirectoryJournalFlushes;
    return FaultyEnv::Flush(Descriptor);
  }
  int FlushDirectory(const std::string& Path) override {
    ++FolderFlushes;
    return FaultyEnv::FlushDirectory(Path);
  }
  int Delete(const std::string& Path) override {
    ++Deletions;
    return FaultyEnv::Delete(Path);
  }

 private:
  std::set<int> directoryJournals_;
};

TEST_F(DirectoryCommitTest, ACommitAfterAnotherFlushesItsFolderOnlyAtItsCommitPoint) {
  TEntryCountingEnv env;
  TUser writer(env, folder);
  for (int version = 1; version <= 3; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    writer.WriteVersion(version);
    env.FolderFlushes = env.Creations = env.Deletions = 0;
    writer.Directory().Commit(true);
    // Each commit deletes its directory journal and makes the next one's; the
    // first also makes its own and flushes the folder before the tables'
    // files are written. The table journals are kept from commit to commit.
    EXPECT_EQ(env.FolderFlushes, version == 1 ? 2 : 1);
    EXPECT_EQ(env.Creations, version == 1 ? 2 : 1);
    EXPECT_EQ(env.Deletions, 1);
    // Both tables lie in the folder: their journals carrying the commit's
    // number name them after a crash, so the list itself is not flushed.
    EXPECT_EQ(env.DirectoryJournalFlushes, 0);
    EXPECT_EQ(writer.Versions(), std::to_string(version) + " " + std::to_string(version));
  }
  // The directory journal made for a next commit is no journal of a commit:
  // another user's opening neither replays nor deletes it while its maker
  // holds it, and it goes with its maker.
  std::vector<std::string> left = Journals();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left.front().ends_with(".CJN"));
  {
    TUser other(OsEnv::Default(), folder);
    EXPECT_EQ(other.Versions(), "3 3");
  }
  EXPECT_EQ(Journals(), left);
}

TEST_F(DirectoryCommitTest, TheListIsFlushedWhenATableLiesInAnotherFolder) {
  // A table journal outside the folder is not found by a look at the
  // folder, so a crash must not lose the list that names its table.
  std::filesystem::create_directory(dir.file("SUB"));
  TEntryCountingEnv env;
  TFileList registry(env);
  TDataSession session(&registry);
  test::UseShortLockWaits(session);
  TDataDirectory* directory = session.OpenDirectory("DB", folder);
  std::vector<TDataTable*> tables;
  for (const char* name : {"NEAR", "SUB/FAR"}) {
    TDataTable* table = nullptr;
    ASSERT_EQ(directory->CreateTable(name, test::SmallTableDefinition(), {}, table), 0);
    ASSERT_EQ(directory->CloseTable(table, false), 0);
    ASSERT_EQ(directory->OpenTable(name, table), 0);
    tables.push_back(table);
  }
  for (int version = 1; version <= 2; ++version) {
    directory->StartTransaction();
    for (TDataTable* table : tables) test::InsertValue(*table, version);
    env.DirectoryJournalFlushes = 0;
    directory->Commit(true);
    EXPECT_EQ(env.DirectoryJournalFlushes, 1);
  }
  for (TDataTable* table : tables) EXPECT_EQ(directory->CloseTable(table, false), 0);
  session.CloseDirectory(directory);
}

TEST_F(DirectoryCommitTest, TheDirectoryJournalMadeForANextCommitGoesWithItsMaker) {
  {
    TUser writer(OsEnv::Default(), folder);
    writer.WriteVersion(1);
    writer.Directory().Commit(true);
    EXPECT_EQ(Journals().size(), 1u);
  }
  EXPECT_TRUE(Journals().empty());
  // Left by a process that died, it goes with the next opener.
  test::ForkedProcess writer([this](test::StepChannel&) {
    TUser user(OsEnv::Default(), folder);
    user.WriteVersion(2);
    user.Directory().Commit(true);
    ::_exit(Journals().size() == 1 ? 0 : 3);
  });
  ASSERT_EQ(writer.Wait(), 0);
  ASSERT_EQ(Journals().size(), 1u);
  TUser opener(OsEnv::Default(), folder);
  EXPECT_EQ(opener.Versions(), "2 2");
  EXPECT_TRUE(Journals().empty());
}

// A directory journal as the commit writes it, with sound checksums.
std::string DirectoryJournal(std::uint32_t Number, const std::vector<std::string>& Names) {
  std::string out("NVKDIRJ1", 8);
  const auto put = [&](auto Value) {
    char bytes[sizeof Value];
    std::memcpy(bytes, &Value, sizeof Value);
    out.append(bytes, sizeof bytes);
  };
  put(std::uint32_t{1});
  put(Number);
  put(static_cast<std::uint32_t>(Names.size()));
  for (const std::string& name : Names) {
    put(static_cast<std::uint16_t>(name.size()));
    out += name;
  }
  const std::uint32_t whole =
      JournalChecksum(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
  out.append("NVKCOMIT", 8);
  put(static_cast<std::uint32_t>(Names.size()));
  put(whole);
  return out;
}

TEST_F(DirectoryCommitTest, DirectoryJournalsOfKilledCommitsGoWithTheNextOpener) {
  // Commits killed after their directory journal, before any table journal:
  // each one's opening removes the journal the one before left.
  for (int round = 0; round < 3; ++round) {
    test::ForkedProcess writer([this](test::StepChannel&) {
      test::FaultyEnv env;
      // The table journal files earlier commits emptied go, so that the
      // commit creates them.
      RemoveEmptiedJournals();
      env.BeforeCreate = [](const std::string& Path) {
        if (Path.ends_with(".JNL")) ::_exit(0);
      };
      TUser user(env, folder);
      user.WriteVersion(1);
      user.Directory().Commit(true);
      ::_exit(3);
    });
    ASSERT_EQ(writer.Wait(), 0);
    ASSERT_EQ(Journals().size(), 1u);
  }
  {
    TUser opener(OsEnv::Default(), folder);
    opener.Open(1);
    EXPECT_TRUE(Journals().empty());
    EXPECT_EQ(opener.Versions(), "0 0");
  }

  // The directory journal of a commit still running stays.
  test::ForkedProcess live([this](test::StepChannel& Channel) {
    test::FaultyEnv env;
    RemoveEmptiedJournals();
    bool stopped = false;
    env.BeforeCreate = [&](const std::string& Path) {
      if (stopped || !Path.ends_with(".JNL")) return;
      stopped = true;
      Channel.Send("journaling");
      Channel.Receive();
    };
    TUser user(env, folder);
    user.WriteVersion(1);
    user.Directory().Commit(true);
    Channel.Send("committed");
  });
  ASSERT_EQ(live.Receive(), "journaling");
  {
    TUser opener(OsEnv::Default(), folder);
    opener.Open(0);
    EXPECT_EQ(Journals().size(), 1u);
  }
  EXPECT_EQ(live.Ask("go on"), "committed");
  EXPECT_EQ(live.Wait(), 0);
  TUser reader(OsEnv::Default(), folder);
  EXPECT_EQ(reader.Versions(), "1 1");
  EXPECT_TRUE(Journals().empty());
}

TEST_F(DirectoryCommitTest, AnUnsoundOrLostListStillTakesBothTablesBackTogether) {
  const TFolderBytes original = Folder();
  // The steps of the whole commit; a crash at its last one before the table
  // journals are emptied (two writes past the commit point) leaves the header
  // new, the lines half written and every journal in place.
  int steps = 0;
  {
    test::FaultyEnv env;
    TUser writer(env, folder);
    writer.WriteVersion(1);
    env.Steps = 0;
    env.CrashAfterSteps = 1 << 30;
    writer.Directory().Commit(true);
    steps = env.Steps;
  }
  // Whatever the list holds, the tables of the commit are found by the
  // commit number their journals carry.
  const std::vector<std::string> both = {"HEADER.DAT", "LINES.DAT"};
  const struct {
    const char* What;
    std::vector<std::string> Names;  // empty: what the crash left of the list
    bool Damaged;                    // a bit of the names flipped
    std::size_t Keep;                // the bytes kept of it
  } cases[] = {
      {"sound", both, false, std::string::npos},
      {"left by the crash", {}, false, std::string::npos},
      {"torn", both, false, 13},
      {"cut before its mark", both, false, 30},
      {"a name that leaves the folder", {"HEADER.DAT", "../LINES.DAT"}, false, std::string::npos},
      {"an absolute name", {"HEADER.DAT", "/LINES.DAT"}, false, std::string::npos},
      {"an empty name", {"HEADER.DAT", ""}, false, std::string::npos},
      {"a control byte", {"HEADER.DAT", std::string("LINES\n.DAT")}, false, std::string::npos},
      {"a damaged checksum", both, true, std::string::npos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    PutFolder(original);
    test::FaultyEnv env;
    {
      TUser writer(env, folder);
      writer.WriteVersion(1);
      env.Steps = 0;
      env.CrashAfterSteps = steps - 3;
      EXPECT_EQ(test::EngineErrorOf([&] { writer.Directory().Commit(true); }), 9218);
      ASSERT_TRUE(env.Crashed());
    }
    env.Revive();
    const std::uint32_t number = TTableJournal(env, JournalOf(0)).CommitNumber();
    ASSERT_NE(number, 0u);
    const std::string cjn = DirectoryJournalPath(folder, number);
    ASSERT_TRUE(std::filesystem::exists(cjn));
    std::string bytes = test::FileBytes(cjn);
    if (!c.Names.empty()) {
      bytes = DirectoryJournal(number, c.Names);
      if (c.Damaged) bytes[21] ^= 1;
    }
    bytes.resize(std::min(bytes.size(), c.Keep));
    std::ofstream(cjn, std::ios::binary | std::ios::trunc) << bytes;
    TUser reader(OsEnv::Default(), folder);
    EXPECT_EQ(VersionOf(reader.Open(0)), "0");
    EXPECT_TRUE(Journals().empty()) << "both tables went back together";
    EXPECT_EQ(reader.Versions(), "0 0");
  }
}

// Calls OnStep after each write, flush, delete and lock call while it is
// set.
class TSteppingEnv : public test::FaultyEnv {
 public:
  std::function<void()> OnStep;

  ssize_t Write(int Descriptor, const void* Buffer, std::size_t Count,
                std::int64_t Offset) override {
    const ssize_t result = FaultyEnv::Write(Descriptor, Buffer, Count, Offset);
    Step();
    return result;
  }
  int Flush(int Descriptor) override { return Step(FaultyEnv::Flush(Descriptor)); }
  int Delete(const std::string& Path) override {
    return Step(FaultyEnv::Delete(Path));
  }
  int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) override {
    return Step(FaultyEnv::Lock(Descriptor, Offset, Length, Kind));
  }

 private:
  int Step(int Result = 0) {
    if (OnStep) OnStep();
    return Result;
  }
};

TEST_F(DirectoryCommitTest, JournalsLeftPastTheCommitPointAreDeletedNotReplayed) {
  {
    TSteppingEnv env;
    TUser writer(env, folder);
    writer.WriteVersion(1);
    env.KeepJournals = true;
    writer.Directory().Commit(true);
  }
  EXPECT_EQ(Journals(), (std::vector<std::string>{"HEADER.JNL", "LINES.JNL"}));
  {
    // Reaching one table clears its journal only: the commit had happened.
    TUser reader(OsEnv::Default(), folder);
    EXPECT_EQ(VersionOf(reader.Open(1)), "1");
    EXPECT_EQ(Journals(), (std::vector<std::string>{"HEADER.JNL"}));
    EXPECT_EQ(reader.Versions(), "1 1");
  }
  EXPECT_TRUE(Journals().empty());
}

// Counts the folder listings made through it.
class TListingEnv : public test::FaultyEnv {
 public:
  int Listings = 0;
  int ListDirectory(const std::string& Path, std::vector<std::string>& Names) override {
    ++Listings;
    return test::FaultyEnv::ListDirectory(Path, Names);
  }
};

// The folder as one whose entries last changed an hour ago.
void SettleFolder(const std::string& Folder) {
  std::filesystem::last_write_time(
      Folder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST_F(DirectoryCommitTest, AnUnchangedFolderIsNotListedAgainYetWhatACrashLeavesIsFound) {
  const TFolderBytes original = Folder();
  int tableJournalsLeft = 0;
  int directoryJournalsLeft = 0;
  for (int writes = 0;; ++writes) {
    SCOPED_TRACE("killed before write " + std::to_string(writes) + " of the commit");
    ASSERT_LT(writes, 400);
    PutFolder(original);
    SettleFolder(folder);
    {
      // The first opener looks through the settled folder; the next one,
      // in the same unchanged folder, does not.
      TListingEnv env;
      TUser first(env, folder);
      first.Open(0);
      EXPECT_EQ(env.Listings, 1);
      TUser second(env, folder);
      second.Open(1);
      EXPECT_EQ(env.Listings, 1);
    }
    // Another process commits version 1 and is killed part-way.
    test::ForkedProcess writer([this, writes](test::StepChannel&) {
      test::FaultyEnv env;
      TUser user(env, folder);
      user.WriteVersion(1);
      const int before = env.Writes;
      env.BeforeWrite = [&](int Write) {
        if (Write - before >= writes) ::_exit(0);
      };
      user.Directory().Commit(true);
      ::_exit(3);
    });
    const int status = writer.Wait();
    ASSERT_TRUE(status == 0 || status == 3) << status;
    const std::vector<std::string> left = Journals();
    for (const std::string& name : left) {
      (name.ends_with(".CJN") ? directoryJournalsLeft : tableJournalsLeft) += 1;
    }
    // The next opener finds and repairs what the killed commit left.
    TListingEnv env;
    TUser opener(env, folder);
    const std::string seen = opener.Versions();
    EXPECT_TRUE(Journals().empty());
    if (status == 3) {
      EXPECT_EQ(seen, "1 1");
      break;
    }
    EXPECT_TRUE(seen == "0 0" || seen == "1 1") << seen;
    if (!left.empty()) {
      EXPECT_GE(env.Listings, 1);
    }
  }
  EXPECT_GT(directoryJournalsLeft, 0);
  EXPECT_GT(tableJournalsLeft, 0);
}

// Another user in a child process: "read" answers the versions of both
// tables, each read under the table's read lock, or "busy" when a lock is
// not obtained at once. "hold HEADER" takes that table's read lock for a
// statement; "hold LINES" then waits for that table's too, lets both go and
// answers "done".
void ServeReader(test::StepChannel& Channel, const std::string& Folder) {
  TUser user(OsEnv::Default(), Folder);
  user.OpenBoth();
  for (std::string command = Channel.Receive(); !command.empty() && command != "quit";
       command = Channel.Receive()) {
    try {
      if (command == "hold HEADER") {
        user.Open(0).HoldReadLock();
        Channel.Send("held");
      } else if (command == "hold LINES") {
        user.Session().ProtocolLockAttempts = TLockAttempts{5000, 1};
        user.Open(1).HoldReadLock();
        user.Open(1).ReleaseHeldReadLock();
        user.Open(0).ReleaseHeldReadLock();
        Channel.Send("done");
      } else {
        Channel.Send(user.Versions());
      }
    } catch (const ETesselEngineError& error) {
      Channel.Send("busy " + std::to_string(error.ErrorCode()));
    }
  }
}

TEST_F(DirectoryCommitTest, AReaderAtAnyStepOfTheCommitSeesBothTablesOldOrBothNew) {
  test::ForkedProcess reader([this](test::StepChannel& Channel) { ServeReader(Channel, folder); });
  TSteppingEnv env;
  TUser writer(env, folder);
  int busy = 0;
  for (int version = 1; version <= 3; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    writer.WriteVersion(version);
    const std::string before = std::to_string(version - 1) + " " + std::to_string(version - 1);
    const std::string after = std::to_string(version) + " " + std::to_string(version);
    int asked = 0;
    env.OnStep = [&] {
      const std::string seen = reader.Ask("read");
      ++asked;
      if (seen.rfind("busy", 0) == 0) {
        EXPECT_EQ(seen, "busy 10249");
        ++busy;
      } else {
        EXPECT_TRUE(seen == before || seen == after) << "at step " << asked << ": " << seen;
      }
    };
    writer.Directory().Commit(true);
    env.OnStep = nullptr;
    EXPECT_GT(asked, 10);
    EXPECT_EQ(reader.Ask("read"), after);
  }
  EXPECT_GT(busy, 0);
  reader.Send("quit");
  EXPECT_EQ(reader.Wait(), 0);
}

TEST_F(DirectoryCommitTest, AStatementHoldingOneTableWhileItWaitsForTheOtherIsNotWaitedForInACircle) {
  test::ForkedProcess reader([this](test::StepChannel& Channel) { ServeReader(Channel, folder); });
  TSteppingEnv env;
  TUser writer(env, folder);
  writer.Session().ProtocolLockAttempts = TLockAttempts{300, 1};
  writer.WriteVersion(1);
  ASSERT_EQ(reader.Ask("hold HEADER"), "held");
  // Once the commit has begun to lock, the statement asks for the other table.
  bool asked = false;
  env.OnStep = [&] {
    if (!asked) reader.Send("hold LINES");
    asked = true;
  };
  EXPECT_EQ(test::EngineErrorOf([&] { writer.Directory().Commit(true); }), 0);
  env.OnStep = nullptr;
  EXPECT_EQ(reader.Receive(), "done");
  EXPECT_EQ(reader.Ask("read"), "1 1");
  reader.Send("quit");
  EXPECT_EQ(reader.Wait(), 0);
}

// Holds LINES in a transaction; told to, it joins HEADER a little later,
// adds a row to each table and commits.
void ServeLinesHolder(test::StepChannel& Channel, const std::string& Folder) {
  TUser user(OsEnv::Default(), Folder);
  user.Session().ProtocolLockAttempts = TLockAttempts{2000, 1};
  user.Open(1);
  user.Directory().StartTransaction();
  Channel.Send(Channel.Receive() == "hold" ? "holding" : "unknown");
  if (Channel.Receive() != "join") return;
  // The other process's transaction start is under way by then.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int error = test::EngineErrorOf([&] {
    test::InsertValue(user.Open(0), 1);
    test::InsertValue(user.Open(1), 1);
    user.Directory().Commit(true);
  });
  Channel.Send(error == 0 ? "done" : "busy " + std::to_string(error));
  Channel.Receive();
}

// A transaction start that finds LINES taken holds HEADER only between its
// tries, so the holder of LINES, joining HEADER, completes instead of both
// waiting for each other until one of them fails.
TEST_F(DirectoryCommitTest, ATransactionStartThatWaitsForOneTableHoldsNoneOfTheOthers) {
  test::ForkedProcess holder([this](test::StepChannel& Channel) { ServeLinesHolder(Channel, folder); });
  TUser starter(OsEnv::Default(), folder);
  starter.Session().ProtocolLockAttempts = TLockAttempts{2000, 1};
  starter.OpenBoth();
  ASSERT_EQ(holder.Ask("hold"), "holding");
  holder.Send("join");
  EXPECT_EQ(test::EngineErrorOf([&] { starter.Directory().StartTransaction(); }), 0);
  EXPECT_EQ(holder.Receive(), "done");
  // The start waited for the holder's commit and reads it.
  EXPECT_EQ(starter.Open(0).RecordSlotCount(), kBaseRows + 1);
  EXPECT_EQ(starter.Open(1).RecordSlotCount(), kBaseRows + 1);
  starter.Directory().Rollback();
  holder.Send("quit");
  EXPECT_EQ(holder.Wait(), 0);
}

}  // namespace
}  // namespace norvik
