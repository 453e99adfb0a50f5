// A process keeping a cursor open on a table sees what other processes
// committed to the records it has read before, also when only a field no
// index covers changed: when it looks the record up again, refreshes, or
// edits it in a transaction of its own. Read-modify-write cycles of several
// processes, each in a transaction, lose no update.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/record_editing_fixture.h"
#include "support/forked_process.h"

namespace norvik {
namespace {

// The balances table: CODE is the primary key, BAL a float no index covers.
constexpr std::uint16_t kBalCodeField = 1;
constexpr std::uint16_t kBalanceField = 2;
constexpr std::int32_t kAccount = 7;

std::vector<std::uint8_t> BalanceKey(TDataCursor& Cursor, std::int32_t Code) {
  std::vector<std::uint8_t> record = test::EmptyBuffer(Cursor);
  Cursor.PutTableField(kBalCodeField, record.data(), reinterpret_cast<const std::uint8_t*>(&Code));
  return record;
}

// The cursor onto the record of Code; Current gets its copy.
void GoToAccount(TDataCursor& Cursor, std::int32_t Code, std::vector<std::uint8_t>& Current) {
  const std::vector<std::uint8_t> key = BalanceKey(Cursor, Code);
  Current = test::EmptyBuffer(Cursor);
  if (!Cursor.FindKey(TKeySearch{.Source = TKeySource::Record, .Data = key.data()},
                      Current.data())) {
    throw std::runtime_error("no account " + std::to_string(Code));
  }
}

double BalanceIn(TDataCursor& Cursor, const std::vector<std::uint8_t>& Record) {
  bool blank = false;
  double value = 0;
  Cursor.GetTableField(kBalanceField, Record.data(), blank, reinterpret_cast<std::uint8_t*>(&value));
  return value;
}

// Runs Work on the record of Code (read and locked into its buffer) in a
// transaction of its own, the cursor kept open. A transaction refused for a
// lock or a changed record is tried again.
template <typename TWork>
void OnAccount(TDataDirectory* Directory, TDataCursor& Cursor, std::int32_t Code, TWork Work) {
  std::uint16_t last = 0;
  for (int attempt = 0; attempt < 5000; ++attempt) {
    try {
      Directory->StartTransaction();
      std::vector<std::uint8_t> current;
      GoToAccount(Cursor, Code, current);
      Cursor.GetCurrentRecord(current.data(), {.Lock = true});
      Work(current);
      Directory->Commit(true);
      return;
    } catch (const ETesselEngineError& error) {
      if (Cursor.HoldsRecordLock(Cursor.GetCurrentRecordNumber())) Cursor.UnlockRecord();
      if (Directory->InTransaction()) Directory->Rollback();
      const std::uint16_t code = error.ErrorCode();
      last = code;
      if (code != kRecordChanged && code != kRecordInUse && code != kGeneralLockFailure) throw;
    }
  }
  throw std::runtime_error("the account stayed locked: error " + std::to_string(last));
}

// Changes the balance of Code: Change gives the new balance from the one read.
template <typename TChange>
void ChangeBalance(TDataDirectory* Directory, TDataCursor& Cursor, std::int32_t Code,
                   TChange Change) {
  OnAccount(Directory, Cursor, Code, [&](std::vector<std::uint8_t>& Current) {
    const double balance = Change(BalanceIn(Cursor, Current));
    Cursor.PutTableField(kBalanceField, Current.data(), reinterpret_cast<const std::uint8_t*>(&balance));
    Cursor.ModifyRecord(Current.data(), {.Unlock = true});
  });
}

// Deletes the record of Code.
void DeleteAccount(TDataDirectory* Directory, TDataCursor& Cursor, std::int32_t Code) {
  OnAccount(Directory, Cursor, Code,
            [&](std::vector<std::uint8_t>& Current) { Cursor.DeleteRecord(Current.data()); });
}

// Another workstation with one cursor kept open on the table: "set <value>"
// and "add <count>" (that many increments by one) change the account's
// balance in transactions, "raise <code>" adds one to the balance of
// account code, "delete <code>" deletes it; "read" answers its balance as
// its cursor finds it.
void ServeBalances(test::StepChannel& Channel, const std::string& Folder, bool Strict) {
  TFileList registry;
  TDataSession session(&registry);
  test::UseShortLockWaits(session);
  session.StrictChangeDetection = Strict;
  TDataDirectory* directory = session.OpenDirectory("DB", Folder);
  {
    TDataCursor cursor(directory);
    cursor.SetTableName("BAL");
    cursor.Open();
    for (;;) {
      std::istringstream line(Channel.Receive());
      std::string command;
      double value = 0;
      line >> command >> value;
      if (command.empty() || command == "quit") break;
      try {
        std::string answer = "ok";
        if (command == "set") {
          ChangeBalance(directory, cursor, kAccount, [&](double) { return value; });
        } else if (command == "add") {
          for (int i = 0; i < static_cast<int>(value); ++i) {
            ChangeBalance(directory, cursor, kAccount, [](double Old) { return Old + 1; });
          }
        } else if (command == "raise") {
          ChangeBalance(directory, cursor, static_cast<std::int32_t>(value),
                        [](double Old) { return Old + 1; });
        } else if (command == "delete") {
          DeleteAccount(directory, cursor, static_cast<std::int32_t>(value));
        } else if (command == "read") {
          std::vector<std::uint8_t> current;
          GoToAccount(cursor, kAccount, current);
          std::ostringstream shown;
          shown << "ok " << BalanceIn(cursor, current);
          answer = shown.str();
        }
        Channel.Send(answer);
      } catch (const ETesselEngineError& error) {
        Channel.Send("error " + std::to_string(error.ErrorCode()));
      } catch (const std::exception& error) {
        Channel.Send(std::string("error ") + error.what());
      } catch (...) {
        Channel.Send("error unknown");
      }
    }
  }
  session.CloseDirectory(directory);
}

class CrossProcessReadsTest : public test::CursorTest {
 protected:
  void SetUp() override {
    test::UseShortLockWaits(*session);
    std::vector<TFieldDescriptor> fields = {test::Field("CODE", kFieldInteger),
                                            test::Field("BAL", kFieldFloat)};
    for (std::size_t i = 0; i < fields.size(); ++i) {
      fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
    }
    NewCursor("BAL", true)
        .CreateTable(0, 0, 1, 0, false, "", "", 1024, fields,
                     {test::IndexOn("", {kBalCodeField}, true)}, true, false);
    TDataCursor& writer = NewCursor("BAL");
    writer.Open();
    // Codes in an order apart from the records': a scan in key order steps
    // between records that are not neighbours in the file.
    for (std::int32_t i = 0; i < 20; ++i) {
      const std::int32_t code = 1 + (i * 7) % 20;
      std::vector<std::uint8_t> record = BalanceKey(writer, code);
      const double balance = 0;
      writer.PutTableField(kBalanceField, record.data(),
                           reinterpret_cast<const std::uint8_t*>(&balance));
      writer.InsertRecord(record.data());
    }
  }
  // Accounts 1000 on, in one transaction: a scan in record order then reads
  // runs of records beside the cache.
  static constexpr std::int32_t kMoreAccounts = 3000;
  void AddMoreAccounts() {
    TDataCursor& writer = NewCursor("BAL");
    writer.Open();
    directory->StartTransaction();
    for (std::int32_t code = 1000; code < 1000 + kMoreAccounts; ++code) {
      std::vector<std::uint8_t> record = BalanceKey(writer, code);
      writer.InsertRecord(record.data());
    }
    directory->Commit(true);
  }
  std::unique_ptr<test::ForkedProcess> Workstation(bool Strict) {
    const std::string folder = dir.path().string();
    return std::make_unique<test::ForkedProcess>([folder, Strict](test::StepChannel& channel) {
      ServeBalances(channel, folder, Strict);
    });
  }
  // A cursor of this process, standing on the account; Current gets its copy.
  TDataCursor& OpenBalances(bool Strict, std::vector<std::uint8_t>& Current) {
    session->StrictChangeDetection = Strict;
    TDataCursor& cursor = NewCursor("BAL");
    cursor.Open();
    GoToAccount(cursor, kAccount, Current);
    return cursor;
  }
};

// The cursor read the record before; another process changed its balance
// and committed. Looked up again, refreshed, read again in a new transaction
// or read for an edit in one, the record shows the committed balance.
TEST_F(CrossProcessReadsTest, AnOpenCursorSeesAnotherProcessesCommittedChangeOfAnyField) {
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict change detection" : "counters only");
    std::vector<std::uint8_t> current;
    TDataCursor& cursor = OpenBalances(strict, current);
    const double base = BalanceIn(cursor, current);
    auto other = Workstation(strict);

    ASSERT_EQ(other->Ask("set " + std::to_string(base + 1)), "ok");
    GoToAccount(cursor, kAccount, current);
    EXPECT_EQ(BalanceIn(cursor, current), base + 1) << "looked up again";

    ASSERT_EQ(other->Ask("set " + std::to_string(base + 2)), "ok");
    cursor.LookForChanges();
    cursor.EndRead();
    ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
    EXPECT_EQ(BalanceIn(cursor, current), base + 2) << "refreshed";

    // A transaction started afterwards shows it at its first read, also of
    // the cursor's current record, which no lookup or lock fetches anew.
    ASSERT_EQ(other->Ask("set " + std::to_string(base + 3)), "ok");
    directory->StartTransaction();
    ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
    EXPECT_EQ(BalanceIn(cursor, current), base + 3) << "read in a transaction";
    directory->Commit(true);

    // An edit in a transaction adds to the committed balance.
    ASSERT_EQ(other->Ask("set " + std::to_string(base + 4)), "ok");
    ChangeBalance(directory, cursor, kAccount, [](double Old) { return Old + 10; });
    EXPECT_EQ(other->Ask("read"), "ok " + std::to_string(static_cast<int>(base + 14)));
    other->Send("quit");
    EXPECT_EQ(other->Wait(), 0);
  }
}

// A scan in key order over records apart from each other keeps them in the
// record cache, so that the next scan reads none of them from the file; a
// commit of another process is still seen by the next statement's read lock.
TEST_F(CrossProcessReadsTest, ScannedRecordsApartFromEachOtherAreCachedAndStillRefreshed) {
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict change detection" : "counters only");
    std::vector<std::uint8_t> current;
    TDataCursor& cursor = OpenBalances(strict, current);
    const double base = BalanceIn(cursor, current);
    // The balance of the account as a scan of the whole table in key order
    // shows it, within a read lock held as a statement holds it.
    const auto scan = [&] {
      cursor.HoldReadLock();
      std::vector<std::uint8_t> record = test::EmptyBuffer(cursor);
      double balance = -1;
      int rows = 0;
      cursor.MoveToBOF();
      while (cursor.GetNextRecord(record.data()) == 0) {
        ++rows;
        bool blank = false;
        std::int32_t code = 0;
        cursor.GetTableField(kBalCodeField, record.data(), blank, reinterpret_cast<std::uint8_t*>(&code));
        if (code == kAccount) balance = BalanceIn(cursor, record);
      }
      cursor.ReleaseReadLock();
      EXPECT_EQ(rows, 20);
      return balance;
    };
    cursor.Table()->DataFile().DropRecords();
    EXPECT_EQ(scan(), base);
    EXPECT_GE(cursor.Table()->DataFile().CachedRecordCount(), 20);
    auto other = Workstation(strict);
    ASSERT_EQ(other->Ask("set " + std::to_string(base + 5)), "ok");
    EXPECT_EQ(scan(), base + 5);
    other->Send("quit");
    EXPECT_EQ(other->Wait(), 0);
  }
}

// A scan in record order reading the records in place, within a read lock
// held as a statement holds it: after another process committed a change,
// the next scan shows it, though the last one read the whole table ahead.
TEST_F(CrossProcessReadsTest, RecordsReadInPlaceShowAnotherProcessesCommit) {
  AddMoreAccounts();
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict change detection" : "counters only");
    std::vector<std::uint8_t> current;
    TDataCursor& cursor = OpenBalances(strict, current);
    const double base = BalanceIn(cursor, current);
    cursor.SwitchToIndexNo(kRecordOrderIndex);
    const auto scan = [&] {
      cursor.HoldReadLock();
      double balance = -1;
      int rows = 0;
      std::uint16_t code = 0;
      cursor.MoveToBOF();
      while (const std::uint8_t* record = cursor.NextRecordInPlace(code)) {
        ++rows;
        bool blank = false;
        std::int32_t account = 0;
        cursor.GetTableField(kBalCodeField, record, blank, reinterpret_cast<std::uint8_t*>(&account));
        if (account == kAccount) {
          cursor.GetTableField(kBalanceField, record, blank, reinterpret_cast<std::uint8_t*>(&balance));
        }
      }
      cursor.ReleaseReadLock();
      EXPECT_EQ(code, kEndOfFile);
      EXPECT_EQ(rows, 20 + kMoreAccounts);
      return balance;
    };
    EXPECT_EQ(scan(), base);
    auto other = Workstation(strict);
    ASSERT_EQ(other->Ask("set " + std::to_string(base + 5)), "ok");
    EXPECT_EQ(scan(), base + 5);
    ASSERT_EQ(other->Ask("set " + std::to_string(base + 6)), "ok");
    EXPECT_EQ(scan(), base + 6);
    other->Send("quit");
    EXPECT_EQ(other->Wait(), 0);
  }
}

// A scan in record order reading in place from the file stops after some
// records; another process deletes accounts and commits. The scan goes on
// past them, a record at a time or the records of a run together: a record
// beyond the runs it has read is never handed over, and with strict change
// detection neither is the very next one.
TEST_F(CrossProcessReadsTest, RecordsReadInPlacePassAnotherProcessesCommittedDeletes) {
  AddMoreAccounts();
  for (const auto& [strict, batched] : {std::pair{false, false}, std::pair{true, false},
                                        std::pair{false, true}, std::pair{true, true}}) {
    SCOPED_TRACE(std::string(strict ? "strict change detection" : "counters only") +
                 (batched ? ", records handed over together after the deletes" : ""));
    std::vector<std::uint8_t> current;
    TDataCursor& cursor = OpenBalances(strict, current);
    cursor.SwitchToIndexNo(kRecordOrderIndex);
    const std::int32_t before = cursor.GetRecordCount();
    std::set<std::int32_t> accounts;
    std::uint16_t code = 0;
    const auto take = [&](const std::uint8_t* Record) {
      bool blank = false;
      std::int32_t account = 0;
      cursor.GetTableField(kBalCodeField, Record, blank, reinterpret_cast<std::uint8_t*>(&account));
      EXPECT_EQ(Record[0], 0) << "account " << account << " handed over deleted";
      accounts.insert(account);
    };
    const auto step = [&] {
      const std::uint8_t* record = cursor.NextRecordInPlace(code);
      if (record == nullptr) return false;
      take(record);
      return true;
    };
    // Records this process wrote stay cached, and a cached record shows a
    // commit of another process only after a read lock: the scan reads the
    // file.
    cursor.Table()->DataFile().DropRecords();
    cursor.MoveToBOF();
    for (int n = 0; n < 100; ++n) ASSERT_TRUE(step());
    std::int32_t account = 0;
    bool blank = false;
    ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
    cursor.GetTableField(kBalCodeField, current.data(), blank, reinterpret_cast<std::uint8_t*>(&account));
    // Far ahead: the records of accounts 2500 on lie beyond the runs read so far.
    std::vector<std::int32_t> deleted = {2500, 2501, 2700};
    if (strict) deleted.push_back(account + 1);
    auto other = Workstation(strict);
    for (const std::int32_t gone : deleted) {
      ASSERT_EQ(other->Ask("delete " + std::to_string(gone)), "ok");
    }
    other->Send("quit");
    EXPECT_EQ(other->Wait(), 0);
    if (batched) {
      TRecordsInPlace records;
      while (cursor.NextRecordsInPlace(records, code) > 0) {
        for (std::int32_t n = 0; n < records.Count; ++n) take(records[n]);
      }
    } else {
      while (step()) {
      }
    }
    EXPECT_EQ(code, kEndOfFile);
    for (const std::int32_t gone : deleted) EXPECT_EQ(accounts.count(gone), 0U) << gone;
    EXPECT_EQ(static_cast<std::int32_t>(accounts.size()),
              before - static_cast<std::int32_t>(deleted.size()));
    // The next test case starts from all accounts again, each in its slot:
    // an insert takes the slot deleted last, so the last deleted goes back
    // first (else account 2500 would come to lie right after the 100th
    // record, within the runs the next case reads before the deletes).
    for (auto gone = deleted.rbegin(); gone != deleted.rend(); ++gone) {
      std::vector<std::uint8_t> record = BalanceKey(cursor, *gone);
      cursor.InsertRecord(record.data());
    }
  }
}

// Two workstations add one to the balance twenty times each, every addition
// in its own transaction, their cursors kept open; so does this process. No
// addition is lost.
TEST_F(CrossProcessReadsTest, IncrementsOfSeveralProcessesInTransactionsAreAllKept) {
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict change detection" : "counters only");
    std::vector<std::uint8_t> current;
    TDataCursor& cursor = OpenBalances(strict, current);
    const double base = BalanceIn(cursor, current);
    auto first = Workstation(strict);
    auto second = Workstation(strict);
    // Both have opened the table and read the record before anyone adds.
    ASSERT_EQ(first->Ask("read"), "ok " + std::to_string(static_cast<int>(base)));
    ASSERT_EQ(second->Ask("read"), "ok " + std::to_string(static_cast<int>(base)));
    first->Send("add 20");
    second->Send("add 20");
    for (int i = 0; i < 20; ++i) {
      ChangeBalance(directory, cursor, kAccount, [](double Old) { return Old + 1; });
    }
    EXPECT_EQ(first->Receive(), "ok");
    EXPECT_EQ(second->Receive(), "ok");
    GoToAccount(cursor, kAccount, current);
    EXPECT_EQ(BalanceIn(cursor, current), base + 60);
    EXPECT_EQ(first->Ask("read"), "ok " + std::to_string(static_cast<int>(base + 60)));
    first->Send("quit");
    second->Send("quit");
    EXPECT_EQ(first->Wait(), 0);
    EXPECT_EQ(second->Wait(), 0);
  }
}

// The codes and balances a cursor on the primary index steps through from
// account From to account To, as a statement reads them (FindKey, then
// steps, within a read lock).
std::vector<std::pair<std::int32_t, double>> StepAccounts(TDataCursor& Cursor, std::int32_t From,
                                                          std::int32_t To) {
  std::vector<std::pair<std::int32_t, double>> seen;
  std::vector<std::uint8_t> record;
  Cursor.HoldReadLock();
  GoToAccount(Cursor, From, record);
  bool blank = false;
  std::int32_t code = 0;
  do {
    Cursor.GetTableField(kBalCodeField, record.data(), blank, reinterpret_cast<std::uint8_t*>(&code));
    if (code > To) break;
    seen.emplace_back(code, BalanceIn(Cursor, record));
  } while (Cursor.GetNextRecord(record.data()) == 0);
  Cursor.ReleaseReadLock();
  return seen;
}

// The accounts From to To but Deleted, with their balances.
std::vector<std::pair<std::int32_t, double>> AccountsBut(std::int32_t From, std::int32_t To,
                                                         std::set<std::int32_t> Deleted,
                                                         std::map<std::int32_t, double> Balances = {}) {
  std::vector<std::pair<std::int32_t, double>> accounts;
  for (std::int32_t code = From; code <= To; ++code) {
    if (!Deleted.count(code)) accounts.emplace_back(code, Balances.count(code) ? Balances[code] : 0.0);
  }
  return accounts;
}

// A short run of neighbours that steps in key order read (the records after
// a key search); another cursor of this process changes and deletes records
// of it between the steps: the steps after show the change and pass the
// deleted record.
TEST_F(CrossProcessReadsTest, AShortRunInKeyOrderGivesWayToAnotherCursorsEdits) {
  AddMoreAccounts();
  TDataCursor& reader = NewCursor("BAL");
  reader.Open();
  TDataCursor& writer = NewCursor("BAL");
  writer.Open();
  reader.Table()->DataFile().DropRecords();
  ASSERT_EQ(StepAccounts(reader, 1000, 1012), AccountsBut(1000, 1012, {}));

  std::vector<std::uint8_t> record;
  GoToAccount(reader, 1000, record);
  ASSERT_EQ(reader.GetNextRecord(record.data()), 0);  // 1001: the run is read
  ChangeBalance(directory, writer, 1003, [](double) { return 5.0; });
  DeleteAccount(directory, writer, 1005);
  std::vector<std::int32_t> codes;
  std::vector<double> balances;
  while (reader.GetNextRecord(record.data()) == 0 && codes.size() < 8) {
    bool blank = false;
    std::int32_t code = 0;
    reader.GetTableField(kBalCodeField, record.data(), blank, reinterpret_cast<std::uint8_t*>(&code));
    codes.push_back(code);
    balances.push_back(BalanceIn(reader, record));
  }
  EXPECT_EQ(codes, (std::vector<std::int32_t>{1002, 1003, 1004, 1006, 1007, 1008, 1009, 1010}));
  EXPECT_EQ(balances, (std::vector<double>{0, 5, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(StepAccounts(reader, 1000, 1012), AccountsBut(1000, 1012, {1005}, {{1003, 5.0}}));
}

// The same short runs in key order, read by one statement after another:
// after another process changed or deleted records of a run and committed,
// the next statement shows the change and steps past the deleted ones.
TEST_F(CrossProcessReadsTest, AShortRunInKeyOrderShowsAnotherProcessesCommit) {
  AddMoreAccounts();
  for (const bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict change detection" : "counters only");
    std::vector<std::uint8_t> current;
    TDataCursor& cursor = OpenBalances(strict, current);
    const std::int32_t from = strict ? 2000 : 1000;
    cursor.Table()->DataFile().DropRecords();
    ASSERT_EQ(StepAccounts(cursor, from, from + 12), AccountsBut(from, from + 12, {}));
    auto other = Workstation(strict);
    ASSERT_EQ(other->Ask("delete " + std::to_string(from + 4)), "ok");
    EXPECT_EQ(StepAccounts(cursor, from, from + 12), AccountsBut(from, from + 12, {from + 4}));
    ASSERT_EQ(other->Ask("raise " + std::to_string(from + 6)), "ok");
    EXPECT_EQ(StepAccounts(cursor, from, from + 12),
              AccountsBut(from, from + 12, {from + 4}, {{from + 6, 1.0}}));
    ASSERT_EQ(other->Ask("delete " + std::to_string(from + 1)), "ok");
    ASSERT_EQ(other->Ask("raise " + std::to_string(from + 6)), "ok");
    EXPECT_EQ(StepAccounts(cursor, from, from + 12),
              AccountsBut(from, from + 12, {from + 1, from + 4}, {{from + 6, 2.0}}));
    other->Send("quit");
    EXPECT_EQ(other->Wait(), 0);
  }
}

}  // namespace
}  // namespace norvik
