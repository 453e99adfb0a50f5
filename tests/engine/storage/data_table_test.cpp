#include "engine/storage/data_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/storage/data_file_fixture.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/lock_layout.h"
#include "support/forked_process.h"

namespace norvik {
namespace {

using test::DataTableFixture;
using test::EngineErrorOf;
using test::FileBytes;
using test::InsertValue;
using test::ReadValue;
using test::UpdateValue;

// Another user of the table in a child process, driven line by line. It opens
// the files on its own registry (a forked child shares the parent's open file
// descriptions, and with them their locks). Each command answers "ok",
// "ok <number>", "changed" or "error <code>".
void ServeTable(test::StepChannel& Channel, const std::string& Folder, const std::string& Name) {
  TFileList registry;
  TDataSession session(&registry);
  test::UseShortLockWaits(session);
  TDataDirectory* directory = session.OpenDirectory("DB", Folder);
  TDataTable* table = nullptr;
  directory->OpenTable(Name, table);
  for (;;) {
    std::istringstream line(Channel.Receive());
    std::string command;
    std::int32_t n = 0;
    std::int32_t value = 0;
    line >> command >> n >> value;
    if (command.empty() || command == "quit") return;
    try {
      std::string answer = "ok";
      if (command == "beginread") {
        if (table->BeginRead()) answer = "changed";
      } else if (command == "endread") {
        table->EndRead();
      } else if (command == "beginwrite") {
        table->BeginWrite();
      } else if (command == "endwrite") {
        table->EndWrite();
      } else if (command == "lock") {
        table->LockRecord(n);
      } else if (command == "unlock") {
        table->UnlockRecord(n);
      } else if (command == "insert") {
        answer = "ok " + std::to_string(InsertValue(*table, n));
      } else if (command == "update") {
        UpdateValue(*table, n, value);
      } else if (command == "value") {
        answer = "ok " + std::to_string(ReadValue(*table, n));
      } else if (command == "slots") {
        table->BeginRead();
        answer = "ok " + std::to_string(table->RecordSlotCount());
        table->EndRead();
      }
      Channel.Send(answer);
    } catch (const ETesselEngineError& error) {
      Channel.Send("error " + std::to_string(error.ErrorCode()));
    }
  }
}

class DataTableTest : public DataTableFixture {
 protected:
  std::unique_ptr<test::ForkedProcess> OtherUser(const std::string& Name) {
    const std::string folder = dir.path().string();
    return std::make_unique<test::ForkedProcess>(
        [folder, Name](test::StepChannel& channel) { ServeTable(channel, folder, Name); });
  }
};

TEST_F(DataTableTest, ReadersAndWritersExcludeEachOther) {
  for (const bool withBlob : {false, true}) {
    SCOPED_TRACE(withBlob ? "with BLOB file" : "without BLOB file");
    const std::string name = withBlob ? "WITHBLOB" : "PLAIN";
    CreateTable(name, withBlob);
    TDataTable* table = OpenTable(name);
    auto other = OtherUser(name);

    ASSERT_EQ(other->Ask("beginread"), "ok");
    EXPECT_EQ(EngineErrorOf([&] { table->BeginWrite(); }), 10249);
    EXPECT_FALSE(table->WriteLockHeld());
    EXPECT_EQ(other->Ask("endread"), "ok");
    EXPECT_EQ(EngineErrorOf([&] { table->BeginWrite(); }), 0);
    EXPECT_EQ(other->Ask("beginread"), "error 10249");
    EXPECT_EQ(other->Ask("beginwrite"), "error 10249");
    table->EndWrite();
    EXPECT_EQ(other->Ask("beginread"), "ok");

    // A writer that may wait long enough gets the lock once the reader goes.
    session.ProtocolLockAttempts = TLockAttempts{20000, 1};
    int code = -1;
    std::thread writer([&] { code = EngineErrorOf([&] { table->BeginWrite(); }); });
    EXPECT_EQ(other->Ask("endread"), "ok");
    writer.join();
    EXPECT_EQ(code, 0);
    table->EndWrite();
    test::UseShortLockWaits(session);
    other->Send("quit");
    EXPECT_EQ(other->Wait(), 0);
  }
}

// Counts the attempts on the first record's lock byte.
class CountingEnv : public test::FaultyEnv {
 public:
  int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) override {
    if (Offset == RecordLockPosition(1) && Kind != OsLockKind::Unlock) ++RecordLockTries;
    return FaultyEnv::Lock(Descriptor, Offset, Length, Kind);
  }
  int RecordLockTries = 0;
};

TEST_F(DataTableTest, TheStatementReadLockAndTheRecordLocksReadLock) {
  CreateTable("RATES");
  TDataTable* table = OpenTable("RATES");
  InsertValue(*table, 1);
  TDataSession other;
  test::UseShortLockWaits(other);
  TDataTable* theirs = nullptr;
  other.OpenDirectory("DB", dir.path().string())->OpenTable("RATES", theirs);

  // A statement's read lock keeps writers out; the per-operation read lock
  // is then not taken again.
  EXPECT_FALSE(theirs->HoldReadLock());
  EXPECT_TRUE(theirs->HeldReadLock());
  EXPECT_FALSE(theirs->BeginRead());
  EXPECT_FALSE(theirs->ReadLockHeld());
  EXPECT_EQ(EngineErrorOf([&] { table->BeginWrite(); }), 10249);
  theirs->ReleaseHeldReadLock();
  EXPECT_NO_THROW(table->BeginWrite());
  table->EndWrite();

  // A record lock takes the read lock too, unless changes are looked for at
  // the start of every operation.
  table->LockRecord(1);
  EXPECT_TRUE(table->ReadLockHeld());
  table->EndRead();
  table->UnlockRecord(1);
  session.StrictChangeDetection = true;
  table->LockRecord(1);
  EXPECT_FALSE(table->ReadLockHeld());
  table->UnlockRecord(1);
}

TEST_F(DataTableTest, ARecordLockedElsewhereIsRetriedThenRefused) {
  CreateTable("STOCK");
  {
    TDataTable* table = OpenTable("STOCK");
    InsertValue(*table, 1);
    directory->CloseTable(table, false);
  }
  auto other = OtherUser("STOCK");
  ASSERT_EQ(other->Ask("lock 1"), "ok");

  struct Case {
    std::uint8_t RetryCount;
    int Tries;
  };
  for (const Case& c : {Case{0, 1}, Case{3, 4}}) {
    CountingEnv env;
    TFileList registry(env);
    TDataSession mine(&registry);
    test::UseShortLockWaits(mine);
    mine.LockRetryCount = c.RetryCount;
    TDataTable* table = nullptr;
    mine.OpenDirectory("DB", dir.path().string())->OpenTable("STOCK", table);
    EXPECT_EQ(EngineErrorOf([&] { table->LockRecord(1); }), 10258);
    EXPECT_EQ(env.RecordLockTries, c.Tries);
    EXPECT_FALSE(table->IsRecordLocked(1));
    EXPECT_FALSE(table->ReadLockHeld());  // the failed lock leaves no read lock behind
  }

  TDataTable* table = OpenTable("STOCK");
  EXPECT_EQ(other->Ask("unlock 1"), "ok");
  EXPECT_NO_THROW(table->LockRecord(1));
  table->EndRead();
  EXPECT_EQ(other->Ask("lock 1"), "error 10258");
  table->UnlockRecord(1);
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
}

TEST_F(DataTableTest, AnotherProcessesCommittedChangeDropsTheCaches) {
  CreateTable("PRICES");
  TDataTable* table = OpenTable("PRICES");
  for (int i = 1; i <= 3; ++i) InsertValue(*table, i * 10);
  EXPECT_EQ(ReadValue(*table, 2), 20);
  EXPECT_GT(table->DataFile().CachedRecordCount(), 0);
  // Nobody else wrote: the read lock finds nothing changed.
  EXPECT_FALSE(table->BeginRead());
  table->EndRead();

  auto other = OtherUser("PRICES");
  ASSERT_EQ(other->Ask("update 2 99"), "ok");
  ASSERT_EQ(other->Ask("insert 40"), "ok 4");

  const std::int32_t indexCount = table->IndexChangeCount();
  EXPECT_TRUE(table->BeginRead());
  EXPECT_EQ(table->DataFile().CachedRecordCount(), 0);
  EXPECT_NE(table->IndexChangeCount(), indexCount);
  EXPECT_EQ(table->RecordSlotCount(), 4);
  EXPECT_EQ(table->RecordCount(), 4);
  table->EndRead();
  EXPECT_EQ(ReadValue(*table, 2), 99);
  EXPECT_EQ(ReadValue(*table, 4), 40);

  // The write lock sees changes as well.
  ASSERT_EQ(other->Ask("update 1 11"), "ok");
  EXPECT_TRUE(table->BeginWrite());
  table->EndWrite();
  EXPECT_EQ(ReadValue(*table, 1), 11);
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
}

TEST_F(DataTableTest, TransactionWritesStayPrivateUntilTheFinalCommit) {
  CreateTable("LEDGER", true);
  TDataTable* table = OpenTable("LEDGER");
  InsertValue(*table, 5);
  auto other = OtherUser("LEDGER");

  directory->StartTransaction();
  UpdateValue(*table, 1, 6);
  InsertValue(*table, 7);
  EXPECT_EQ(ReadValue(*table, 2), 7);
  EXPECT_EQ(other->Ask("slots"), "ok 1");
  EXPECT_EQ(other->Ask("value 1"), "ok 5");
  // The held semaphore keeps other writers out for the whole transaction.
  EXPECT_EQ(other->Ask("beginwrite"), "error 10249");

  directory->Commit(true);
  EXPECT_EQ(other->Ask("slots"), "ok 2");
  EXPECT_EQ(other->Ask("value 1"), "ok 6");
  EXPECT_EQ(other->Ask("value 2"), "ok 7");
  EXPECT_EQ(other->Ask("beginwrite"), "ok");
  EXPECT_EQ(other->Ask("endwrite"), "ok");
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
}

TEST_F(DataTableTest, ARollbackLeavesTheFilesAsTheyWere) {
  CreateTable("BANK", true);
  TDataTable* table = OpenTable("BANK");
  for (int i = 1; i <= 20; ++i) InsertValue(*table, i);
  const std::vector<std::string> files = {"BANK.DAT", "BANK.IDX", "BANK.BLB"};
  std::vector<std::string> before;
  for (const auto& name : files) before.push_back(FileBytes(dir.file(name)));

  directory->StartTransaction();
  for (int i = 1; i <= 500; ++i) InsertValue(*table, 1000 + i);
  for (int i = 1; i <= 20; ++i) UpdateValue(*table, i, -i);
  TBlobBuffer blob(table->BlobFile(), nullptr);
  blob.SetSize(5000);
  for (std::uint32_t i = 0; i < blob.Size(); ++i) blob.Data()[i] = static_cast<std::uint8_t>(i);
  blob.Stamp = 1;
  blob.Save();
  EXPECT_NE(blob.FirstBlock, 0);
  table->FlushBuffers({.Trim = true, .ForceHeaders = {true, true, true}, .FlushOS = true});
  directory->Rollback();

  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_TRUE(FileBytes(dir.file(files[i])) == before[i]) << files[i];
  }
  EXPECT_FALSE(table->SemaphoreHeld());
  EXPECT_EQ(table->RecordSlotCount(), 20);
  EXPECT_EQ(ReadValue(*table, 20), 20);
}

// A user of the table SALES, with one record, whose files can be made to fail.
struct FaultyUser {
  explicit FaultyUser(const std::string& Folder) : registry(env), session(&registry) {
    test::UseShortLockWaits(session);
    folder = session.OpenDirectory("DB", Folder);
    EXPECT_EQ(folder->CreateTable("SALES", test::SmallTableDefinition(), {}, table), 0);
    folder->CloseTable(table, false);
    EXPECT_EQ(folder->OpenTable("SALES", table), 0);
  }

  test::FaultyEnv env;
  TFileList registry;
  TDataSession session;
  TDataDirectory* folder = nullptr;
  TDataTable* table = nullptr;
};

TEST_F(DataTableTest, AFailedFinalCommitKeepsTheTransactionForTheRollback) {
  FaultyUser user(dir.path().string());
  test::FaultyEnv& env = user.env;
  TDataDirectory* folder = user.folder;
  TDataTable* table = user.table;
  InsertValue(*table, 1);
  const std::string before = FileBytes(dir.file("SALES.DAT"));

  folder->StartTransaction();
  InsertValue(*table, 2);
  env.FailWritesAfter = env.Writes;
  EXPECT_NE(EngineErrorOf([&] { folder->Commit(true); }), 0);
  EXPECT_TRUE(folder->InTransaction());
  EXPECT_TRUE(table->InTransaction());
  EXPECT_FALSE(table->WriteLockHeld());

  env.FailWritesAfter = -1;
  folder->Rollback();
  EXPECT_FALSE(table->SemaphoreHeld());
  EXPECT_EQ(FileBytes(dir.file("SALES.DAT")), before);
  EXPECT_EQ(table->RecordSlotCount(), 1);
}

TEST_F(DataTableTest, AFailedIntermediateCommitKeepsTheRecordLocksForTheRollback) {
  FaultyUser user(dir.path().string());
  test::FaultyEnv& env = user.env;
  TDataTable* table = user.table;
  InsertValue(*table, 1);
  const std::string before = FileBytes(dir.file("SALES.DAT"));
  {
    TTableTransaction transaction(*table);
    table->LockRecord(1);
    UpdateValue(*table, 1, 5);
    table->UnlockRecord(1);
    ASSERT_TRUE(table->IsUnlockDeferred(1));
    env.FailWritesAfter = env.Writes;
    EXPECT_EQ(EngineErrorOf([&] { table->Commit(false); }), 9218);
    EXPECT_TRUE(table->InTransaction());
    EXPECT_TRUE(table->SemaphoreHeld());
    EXPECT_FALSE(table->WriteLockHeld());
    EXPECT_TRUE(table->IsRecordLocked(1)) << "a commit that failed releases nothing";
    env.FailWritesAfter = -1;
  }
  // The scope's end rolled back: the locks are gone and so is the change.
  EXPECT_FALSE(table->InTransaction());
  EXPECT_FALSE(table->IsRecordLocked(1));
  EXPECT_EQ(FileBytes(dir.file("SALES.DAT")), before);
  EXPECT_EQ(ReadValue(*table, 1), 1);
}

TEST_F(DataTableTest, AFailedFlushOutsideATransactionLeavesTableAndFilesAsTheyWere) {
  FaultyUser user(dir.path().string());
  test::FaultyEnv& env = user.env;
  TDataTable* table = user.table;
  InsertValue(*table, 1);
  const std::string before = FileBytes(dir.file("SALES.DAT"));
  // The journal is written, then the first write to the files fails; the
  // before-images go back at once.
  env.FailOneWrite = env.Writes + 1;
  EXPECT_EQ(EngineErrorOf([&] { UpdateValue(*table, 1, 5); }), 9218);
  table->EndWrite();
  EXPECT_EQ(FileBytes(dir.file("SALES.DAT")), before);
  EXPECT_FALSE(std::filesystem::exists(dir.file("SALES.JNL")));
  EXPECT_EQ(ReadValue(*table, 1), 1) << "the caches follow the files";
  UpdateValue(*table, 1, 6);
  EXPECT_EQ(ReadValue(*table, 1), 6);
}

TEST_F(DataTableTest, RecordUnlocksWaitForTheEndOfTheTransaction) {
  CreateTable("ACCOUNTS");
  TDataTable* table = OpenTable("ACCOUNTS");
  for (int i = 1; i <= 3; ++i) InsertValue(*table, i);
  EXPECT_EQ(EngineErrorOf([&] { table->LockRecord(0); }), 10258);
  EXPECT_EQ(EngineErrorOf([&] { table->UnlockRecord(0); }), 10242);
  EXPECT_EQ(EngineErrorOf([&] { table->UnlockRecord(2); }), 10242);  // not held

  TDataSession other;
  test::UseShortLockWaits(other);
  TDataTable* theirs = nullptr;
  other.OpenDirectory("DB", dir.path().string())->OpenTable("ACCOUNTS", theirs);

  directory->StartTransaction();
  table->LockRecord(1);
  table->LockRecord(2);
  table->UnlockRecord(1);
  table->UnlockRecord(2);
  EXPECT_TRUE(table->IsUnlockDeferred(1));
  EXPECT_EQ(EngineErrorOf([&] { theirs->LockRecord(1); }), 10258);
  theirs->EndRead();
  // Locking again keeps the record past an intermediate commit.
  table->LockRecord(2);
  EXPECT_FALSE(table->IsUnlockDeferred(2));
  directory->Commit(false);
  EXPECT_FALSE(table->IsRecordLocked(1));
  EXPECT_TRUE(table->IsRecordLocked(2));
  EXPECT_NO_THROW(theirs->LockRecord(1));
  theirs->EndRead();
  EXPECT_EQ(EngineErrorOf([&] { theirs->LockRecord(2); }), 10258);
  theirs->EndRead();
  table->UnlockRecord(2);
  directory->Commit(true);
  EXPECT_FALSE(table->IsRecordLocked(2));
  EXPECT_NO_THROW(theirs->LockRecord(2));
}

TEST_F(DataTableTest, ALostIndexFileIsRecreatedVisibly) {
  CreateTable("CUSTOMER");
  {
    TDataTable* table = OpenTable("CUSTOMER");
    EXPECT_FALSE(table->IndexRecreated());
    EXPECT_TRUE(table->HasPrimaryIndex());
    InsertValue(*table, 3);
    directory->CloseTable(table, false);
  }
  std::filesystem::remove(dir.file("CUSTOMER.IDX"));

  TDataTable* table = OpenTable("CUSTOMER");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->IndexRecreated());
  EXPECT_TRUE(std::filesystem::exists(dir.file("CUSTOMER.IDX")));
  EXPECT_FALSE(table->HasPrimaryIndex());
  EXPECT_EQ(table->RecordSlotCount(), 1);
  EXPECT_EQ(ReadValue(*table, 1), 3);
  EXPECT_NO_THROW(table->ValidateHeaders());
  directory->CloseTable(table, false);

  table = OpenTable("CUSTOMER");
  EXPECT_FALSE(table->IndexRecreated());
  directory->CloseTable(table, false);

  // Only the index file is recreated.
  std::filesystem::remove(dir.file("CUSTOMER.DAT"));
  TDataTable* missing = nullptr;
  EXPECT_EQ(EngineErrorOf([&] { directory->OpenTable("CUSTOMER", missing); }), 11010);
  EXPECT_EQ(directory->TableCount(), 0);
}

TEST_F(DataTableTest, ExclusiveTablesWriteAtCloseUnlessTemporary) {
  for (const bool temporary : {false, true}) {
    SCOPED_TRACE(temporary ? "temporary" : "kept");
    const std::string name = temporary ? "WORK1" : "WORK2";
    CreateTable(name);
    const std::string before = FileBytes(dir.file(name + ".DAT"));
    TDataTable* table = nullptr;
    ASSERT_EQ(directory->OpenTable(name, table, {.Exclusive = true, .Temporary = temporary}), 0);
    EXPECT_FALSE(table->BeginWrite());  // no lock bytes for an exclusive table
    EXPECT_FALSE(table->LockRecord(1));
    InsertValue(*table, 42);
    EXPECT_EQ(FileBytes(dir.file(name + ".DAT")), before);
    directory->CloseTable(table, true);
    if (temporary) {
      EXPECT_FALSE(std::filesystem::exists(dir.file(name + ".DAT")));
    } else {
      EXPECT_NE(FileBytes(dir.file(name + ".DAT")), before);
      table = OpenTable(name);
      EXPECT_EQ(ReadValue(*table, 1), 42);
    }
  }
}

// Counts the flushes of files and of folders.
class FlushCountingEnv : public test::FaultyEnv {
 public:
  int FlushDirectory(const std::string& Path) override {
    ++FolderFlushes;
    return FaultyEnv::FlushDirectory(Path);
  }
  int FolderFlushes = 0;
};

// A temporary table holds nothing that must outlive a crash: making, filling
// and closing it flush nothing, and the files made stay until its own
// opening is closed. A kept table is flushed as before.
TEST_F(DataTableTest, TemporaryTablesAreMadeAndWrittenWithoutFlushes) {
  FlushCountingEnv env;
  TFileList files(env);
  TDataSession mine(&files);
  TDataDirectory* folder = mine.OpenDirectory("DB", dir.path().string());
  for (const bool temporary : {true, false}) {
    SCOPED_TRACE(temporary ? "temporary" : "kept");
    const std::string name = temporary ? "RESULT1" : "KEPT1";
    env.Flushes = env.FolderFlushes = 0;
    TDataTable* table = nullptr;
    ASSERT_EQ(folder->CreateTable(name, test::SmallTableDefinition(), {.Temporary = temporary}, table), 0);
    folder->CloseTable(table, false);
    EXPECT_TRUE(std::filesystem::exists(dir.file(name + ".DAT")));
    EXPECT_TRUE(std::filesystem::exists(dir.file(name + ".IDX")));
    if (temporary) {
      EXPECT_EQ(env.Flushes + env.FolderFlushes, 0);
    } else {
      EXPECT_GE(env.Flushes, 2);
      EXPECT_GE(env.FolderFlushes, 2);
    }
    ASSERT_EQ(folder->OpenTable(name, table, {.Exclusive = true, .Temporary = temporary}), 0);
    InsertValue(*table, 7);
    EXPECT_EQ(ReadValue(*table, 1), 7);
    folder->CloseTable(table, true);
    EXPECT_EQ(std::filesystem::exists(dir.file(name + ".DAT")), !temporary);
    if (temporary) {
      EXPECT_EQ(env.Flushes + env.FolderFlushes, 0);
    }
  }
}

// The record locks a commit lets go of leave in runs of neighbours; a lock
// kept past the commit in the middle of such a run stays.
TEST_F(DataTableTest, ACommitLetsGoOfItsRecordLocksInRunsAndKeepsTheOthers) {
  CreateTable("LEDGER");
  TDataTable* table = OpenTable("LEDGER");
  for (int i = 1; i <= 12; ++i) InsertValue(*table, i);
  auto other = OtherUser("LEDGER");
  directory->StartTransaction();
  for (int i = 1; i <= 12; ++i) {
    if (i == 9) continue;
    table->LockRecord(i);
    // 5 stays locked past the commit.
    if (i != 5) table->UnlockRecord(i);
  }
  // A lock taken elsewhere keeps that user's read lock, which a commit waits for.
  const auto lockElsewhere = [&](int RecordNo) {
    const std::string answer = other->Ask("lock " + std::to_string(RecordNo));
    if (answer == "ok") {
      EXPECT_EQ(other->Ask("endread"), "ok");
    }
    return answer;
  };
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(lockElsewhere(i), i == 9 ? "ok" : "error 10258") << i;
  }
  EXPECT_EQ(other->Ask("unlock 9"), "ok");
  directory->Commit(true);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(table->IsRecordLocked(i), i == 5) << i;
    EXPECT_EQ(lockElsewhere(i), i == 5 ? "error 10258" : "ok") << i;
  }
  table->UnlockRecord(5);
  EXPECT_EQ(lockElsewhere(5), "ok");
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
}

namespace {

// What a cursor does to append a record inside a transaction: the new
// record's lock first, then the edit's write lock. The lock stays held when
// Keep is set (a record still being edited).
std::int32_t AppendLocked(TDataTable& Table, std::int32_t Value, bool Keep) {
  const std::int32_t number = Table.DataFile().NextRecordNo();
  Table.LockRecord(number);
  Table.BeginEditWrite();
  TRecord* record = nullptr;
  Table.DataFile().NewRecord(nullptr, record);
  record->Clear(true);
  record->Data()[test::kValueOffset - 1] = 1;
  std::memcpy(record->Data() + test::kValueOffset, &Value, sizeof Value);
  record->MarkDirty();
  Table.DataFile().ReleaseRecord(record);
  Table.IndexFile().IncIndexRecordCount();
  test::WriteChanges(Table, true);
  Table.EndWrite();
  if (!Keep) Table.UnlockRecord(number);
  return number;
}

}  // namespace

TEST_F(DataTableTest, RecordsAddedInATransactionAreLockedForOthersFromTheirWrite) {
  CreateTable("JOURNAL");
  TDataTable* table = OpenTable("JOURNAL");
  for (int i = 1; i <= 3; ++i) InsertValue(*table, i);
  auto other = OtherUser("JOURNAL");
  const auto lockElsewhere = [&](int RecordNo) {
    const std::string answer = other->Ask("lock " + std::to_string(RecordNo));
    if (answer == "ok") {
      EXPECT_EQ(other->Ask("unlock " + std::to_string(RecordNo)), "ok");
      EXPECT_EQ(other->Ask("endread"), "ok");
    }
    return answer;
  };

  // Records 4 to 8, 6 kept locked as a record being edited; an existing
  // record locked in the transaction is locked for the other at once.
  directory->StartTransaction();
  for (int i = 4; i <= 8; ++i) EXPECT_EQ(AppendLocked(*table, i, i == 6), i);
  table->LockRecord(2);
  table->UnlockRecord(2);
  EXPECT_EQ(lockElsewhere(2), "error 10258");
  EXPECT_EQ(other->Ask("slots"), "ok 3");
  // The write makes them visible, and the kept lock is the other's refusal.
  directory->Commit(false);
  EXPECT_EQ(other->Ask("slots"), "ok 8");
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(lockElsewhere(i), i == 6 ? "error 10258" : "ok") << i;

  // A lock the other took on a record number not yet written keeps the
  // commit that would write it out, and the files unchanged, until it goes.
  ASSERT_EQ(other->Ask("lock 9"), "ok");
  EXPECT_EQ(other->Ask("endread"), "ok");
  EXPECT_EQ(AppendLocked(*table, 9, false), 9);
  EXPECT_EQ(EngineErrorOf([&] { directory->Commit(true); }), 10258);
  EXPECT_EQ(other->Ask("slots"), "ok 8");
  EXPECT_EQ(other->Ask("unlock 9"), "ok");
  directory->Commit(true);
  EXPECT_EQ(other->Ask("slots"), "ok 9");
  EXPECT_EQ(other->Ask("value 9"), "ok 9");
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(lockElsewhere(i), i == 6 ? "error 10258" : "ok") << i;
  table->UnlockRecord(6);
  EXPECT_EQ(lockElsewhere(6), "ok");

  // After a rollback a lock still held on a record that went with it is
  // held as a system lock, as any record lock outside a transaction.
  directory->StartTransaction();
  EXPECT_EQ(AppendLocked(*table, 10, true), 10);
  directory->Rollback();
  EXPECT_TRUE(table->IsRecordLocked(10));
  EXPECT_EQ(lockElsewhere(10), "error 10258");
  table->UnlockRecord(10);
  EXPECT_EQ(lockElsewhere(10), "ok");
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
}

// Three tables of a directory, each written by another process between the
// transactions of this one, which writes some of them in turn. Every
// transaction starts on what the others committed last, whether or not it
// changes the table; an append in it goes after their records, not over
// them; and its record locks are theirs to take once it ends.
TEST_F(DataTableTest, CommitsOfOthersBetweenOurTransactionsAreSeenAndKept) {
  const std::string names[] = {"HEAD", "LINE", "IDLE"};
  TDataTable* tables[3] = {};
  std::unique_ptr<test::ForkedProcess> others[3];
  std::vector<std::int32_t> values[3];
  for (int t = 0; t < 3; ++t) {
    CreateTable(names[t]);
    tables[t] = OpenTable(names[t]);
    InsertValue(*tables[t], t);
    values[t].push_back(t);
    others[t] = OtherUser(names[t]);
  }
  struct Round {
    std::vector<int> TheyWrite;
    std::vector<int> WeWrite;
    // The table of whose first record this transaction takes and gives back
    // the lock (-1: none).
    int WeLock;
  };
  const Round rounds[] = {
      {{0}, {0}, -1},        {{1, 2}, {0}, 1}, {{}, {}, 2},
      {{0, 1, 2}, {1, 2}, 0}, {{2}, {0, 1, 2}, 2}, {{1}, {}, -1},
  };
  for (const Round& round : rounds) {
    const int number = static_cast<int>(&round - rounds);
    SCOPED_TRACE("round " + std::to_string(number));
    for (int t : round.TheyWrite) {
      const std::int32_t value = 100 * number + 10 + t;
      EXPECT_EQ(others[t]->Ask("insert " + std::to_string(value)),
                "ok " + std::to_string(values[t].size() + 1));
      values[t].push_back(value);
    }
    directory->StartTransaction();
    for (int t = 0; t < 3; ++t) {
      ASSERT_EQ(tables[t]->RecordSlotCount(), static_cast<std::int32_t>(values[t].size())) << t;
      EXPECT_EQ(ReadValue(*tables[t], tables[t]->RecordSlotCount()), values[t].back()) << t;
      // The transaction keeps every other writer out, of the tables it
      // leaves alone too.
      EXPECT_EQ(others[t]->Ask("beginwrite"), "error 10249") << t;
    }
    for (int t : round.WeWrite) {
      const std::int32_t value = 100 * number + 20 + t;
      EXPECT_EQ(AppendLocked(*tables[t], value, false),
                static_cast<std::int32_t>(values[t].size() + 1));
      values[t].push_back(value);
    }
    if (round.WeLock >= 0) {
      tables[round.WeLock]->LockRecord(1);
      tables[round.WeLock]->UnlockRecord(1);
    }
    directory->Commit(true);
    for (int t = 0; t < 3; ++t) {
      EXPECT_FALSE(tables[t]->IsRecordLocked(1)) << t;
      ASSERT_EQ(others[t]->Ask("lock 1"), "ok") << t;
      EXPECT_EQ(others[t]->Ask("endread"), "ok");
      EXPECT_EQ(others[t]->Ask("unlock 1"), "ok");
    }
  }
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE(names[t]);
    EXPECT_EQ(others[t]->Ask("slots"), "ok " + std::to_string(values[t].size()));
    for (std::size_t i = 0; i < values[t].size(); ++i) {
      EXPECT_EQ(others[t]->Ask("value " + std::to_string(i + 1)),
                "ok " + std::to_string(values[t][i]));
    }
    others[t]->Send("quit");
    EXPECT_EQ(others[t]->Wait(), 0);
  }
}

TEST_F(DataTableTest, EmptyingAndIndexBackups) {
  CreateTable("TAGS", true);
  TDataTable* table = OpenTable("TAGS", true);
  for (int i = 1; i <= 5; ++i) InsertValue(*table, i);
  table->BackupIndexFile();
  EXPECT_TRUE(std::filesystem::exists(dir.file("TAGS.IBK")));
  table->Empty();
  table->FlushBuffers({.ForceHeaders = {true, true, true}});
  EXPECT_EQ(table->RecordSlotCount(), 0);
  EXPECT_EQ(table->RecordCount(), 0);

  table->RestoreIndexFile(false, true);
  EXPECT_EQ(table->RecordCount(), 5);
  EXPECT_FALSE(std::filesystem::exists(dir.file("TAGS.IBK")));
}

// A file layer whose reads fail on request: the header comparison that
// follows every lock then raises.
class FailingReadsEnv : public test::FaultyEnv {
 public:
  bool FailReads = false;
  ssize_t Read(int Descriptor, void* Buffer, std::size_t Count, std::int64_t Offset) override {
    if (FailReads) return -EIO;
    return test::FaultyEnv::Read(Descriptor, Buffer, Count, Offset);
  }
};

TEST_F(DataTableTest, ALockWhoseHeaderCheckFailsIsGivenBack) {
  struct Case {
    const char* Name;
    void (*Take)(TDataDirectory&, TDataTable&);
  };
  const Case cases[] = {
      {"read lock", [](TDataDirectory&, TDataTable& t) { t.BeginRead(); }},
      {"statement read lock", [](TDataDirectory&, TDataTable& t) { t.HoldReadLock(); }},
      {"write lock", [](TDataDirectory&, TDataTable& t) { t.BeginWrite(); }},
      {"transaction", [](TDataDirectory& d, TDataTable&) { d.StartTransaction(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = std::string("T") + std::to_string(&c - cases);
    CreateTable(name, true);
    FailingReadsEnv env;
    TFileList registry(env);
    TDataSession mine(&registry);
    test::UseShortLockWaits(mine);
    TDataDirectory* folder = mine.OpenDirectory("DB", dir.path().string());
    TDataTable* table = nullptr;
    ASSERT_EQ(folder->OpenTable(name, table), 0);

    env.FailReads = true;
    EXPECT_NE(EngineErrorOf([&] { c.Take(*folder, *table); }), 0);
    env.FailReads = false;
    EXPECT_FALSE(table->ReadLockHeld());
    EXPECT_FALSE(table->HeldReadLock());
    EXPECT_FALSE(table->WriteLockHeld());
    EXPECT_FALSE(table->SemaphoreHeld());
    EXPECT_FALSE(folder->InTransaction());

    // Nothing of the failed lock keeps another user out.
    TDataTable* theirs = OpenTable(name);
    EXPECT_EQ(EngineErrorOf([&] { theirs->BeginWrite(); }), 0);
    theirs->EndWrite();
    directory->CloseTable(theirs, false);
  }
}

}  // namespace
}  // namespace norvik
