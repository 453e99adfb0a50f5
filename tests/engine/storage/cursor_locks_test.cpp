// Cursor locks and change detection: two cursors of one process, and a
// second process driven step by step that edits, locks and dies.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <map>
#include <cstring>
#include <algorithm>
#include <sstream>

#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/lock_layout.h"
#include "engine/storage/record_editing_fixture.h"
#include "support/forked_process.h"

namespace norvik {
namespace {

using test::EngineErrorOf;
using test::GoToCode;
using test::InsertRow;
using test::TModelRow;

// Another user of a table in a child process, with one cursor on the
// primary index. Commands: "insert <code>", "modify <code> <group>",
// "delete <code>", "lock <code>" (the edit's start: the record locked),
// "hold <code>" (the record and the table write lock held), "read" (a
// reader's lock held, as across an SQL statement), "release" (that lock
// given back), "count" (answers "ok <records>"), "die" (killed while holding
// what it holds), "quit". Answers "ok" or "error <code>".
void ServeEditor(test::StepChannel& Channel, const std::string& Folder, const std::string& Name) {
  TFileList registry;
  TDataSession session(&registry);
  test::UseShortLockWaits(session);
  TDataDirectory* directory = session.OpenDirectory("DB", Folder);
  TDataCursor cursor(directory);
  cursor.SetTableName(Name);
  cursor.Open();
  for (;;) {
    std::istringstream line(Channel.Receive());
    std::string command;
    std::int32_t code = 0;
    std::int16_t group = 0;
    line >> command >> code >> group;
    if (command.empty() || command == "quit") return;
    if (command == "die") ::raise(SIGKILL);
    try {
      std::vector<std::uint8_t> current;
      if (command == "insert") {
        TModelRow row{.Code = code, .Name = "other"};
        InsertRow(cursor, row);
      } else if (command == "modify") {
        if (!GoToCode(cursor, code, current)) throw std::runtime_error("no record");
        TModelRow row{.Code = code, .Name = "other", .Group = group};
        test::FillRecord(cursor, row, current.data());
        cursor.ModifyRecord(current.data());
      } else if (command == "delete") {
        if (!GoToCode(cursor, code, current)) throw std::runtime_error("no record");
        cursor.DeleteRecord(current.data());
      } else if (command == "read") {
        cursor.HoldReadLock();
      } else if (command == "release") {
        cursor.ReleaseReadLock();
      } else if (command == "count") {
        cursor.BeginRead();
        cursor.EndRead();
        Channel.Send("ok " + std::to_string(cursor.GetTableRecordCount()));
        continue;
      } else if (command == "lock" || command == "hold") {
        if (!GoToCode(cursor, code, current)) throw std::runtime_error("no record");
        cursor.GetCurrentRecord(current.data(), {.Lock = true});
        if (command == "hold") cursor.BeginWrite();
      }
      Channel.Send("ok");
    } catch (const ETesselEngineError& error) {
      Channel.Send("error " + std::to_string(error.ErrorCode()));
    }
  }
}

class CursorLocksTest : public test::EditTableTest {
 protected:
  void SetUp() override {
    test::UseShortLockWaits(*session);
    CreateEditTable("L");
    TDataCursor& writer = OpenEdit("L");
    for (int code = 10; code <= 100; code += 10) {
      TModelRow row{.Code = code, .Name = "row", .Group = 1};
      InsertRow(writer, row);
    }
  }
  std::unique_ptr<test::ForkedProcess> OtherUser(const std::string& Table = "L") {
    const std::string folder = dir.path().string();
    return std::make_unique<test::ForkedProcess>(
        [folder, Table](test::StepChannel& channel) { ServeEditor(channel, folder, Table); });
  }
  // A fresh cursor standing on the record of Code, with its copy.
  TDataCursor& CursorOn(std::int32_t Code, std::vector<std::uint8_t>& Current) {
    TDataCursor& cursor = OpenEdit("L");
    EXPECT_TRUE(GoToCode(cursor, Code, Current));
    return cursor;
  }
};

// Counts the attempts on one record's lock byte.
class CountingLocksEnv : public test::FaultyEnv {
 public:
  int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) override {
    if (Offset == RecordLockPosition(Watched) && Kind != OsLockKind::Unlock) ++Tries;
    return FaultyEnv::Lock(Descriptor, Offset, Length, Kind);
  }
  std::int32_t Watched = 0;
  int Tries = 0;
};

TEST_F(CursorLocksTest, TwoCursorsOfOneProcessCannotLockOneRecord) {
  CountingLocksEnv env;
  TFileList registry(env);
  TDataSession own(&registry);
  test::UseShortLockWaits(own);
  TDataDirectory* folder = own.OpenDirectory("OWN", dir.path().string());
  {
    TDataCursor one(folder);
    TDataCursor two(folder);
    for (TDataCursor* cursor : {&one, &two}) {
      cursor->SetTableName("L");
      cursor->Open();
    }
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    ASSERT_TRUE(GoToCode(one, 30, first));
    ASSERT_TRUE(GoToCode(two, 30, second));
    ASSERT_EQ(one.GetCurrentRecord(first.data(), {.Lock = true}), 0);
    const std::int32_t slot = one.GetCurrentRecordNumber();
    EXPECT_TRUE(one.HoldsRecordLock(slot));
    env.Watched = slot;
    env.Tries = 0;
    EXPECT_EQ(EngineErrorOf([&] { two.GetCurrentRecord(second.data(), {.Lock = true}); }),
              10258);
    EXPECT_EQ(EngineErrorOf([&] { two.DeleteRecord(second.data()); }), 10258);
    EXPECT_EQ(EngineErrorOf([&] { two.LockRecord(slot); }), 10258);
    EXPECT_EQ(EngineErrorOf([&] { one.LockRecord(slot); }), 10258) << "not twice by one cursor";
    EXPECT_EQ(env.Tries, 0) << "refused at once, without trying the lock byte";
    EXPECT_FALSE(two.HoldsRecordLock(slot));

    // The edit ends with the update: the lock is given back.
    TModelRow row{.Code = 30, .Name = "edited", .Group = 4};
    test::FillRecord(one, row, first.data());
    one.ModifyRecord(first.data(), {.Unlock = true});
    EXPECT_FALSE(one.HoldsRecordLock(slot));
    EXPECT_FALSE(one.Table()->IsRecordLocked(slot));
    // The other cursor's copy is stale now.
    EXPECT_EQ(EngineErrorOf([&] { two.GetCurrentRecord(second.data(), {.Lock = true}); }),
              8708);
    EXPECT_FALSE(two.HoldsRecordLock(slot)) << "given back with the refusal";
    EXPECT_FALSE(one.Table()->IsRecordLocked(slot));
    ASSERT_EQ(two.GetCurrentRecord(second.data()), 0);
    ASSERT_EQ(two.GetCurrentRecord(second.data(), {.Lock = true}), 0);
    // A lock left by an edit never finished goes with the cursor.
    two.Close(false);
    EXPECT_FALSE(one.Table()->IsRecordLocked(slot));
    EXPECT_EQ(one.GetCurrentRecord(first.data(), {.Lock = true}), 0);
    one.UnlockRecord();
    EXPECT_EQ(test::CheckTable(one), "");
  }
  own.CloseDirectory(folder);
}

TEST_F(CursorLocksTest, AnotherProcessesChangeIsRefusedAsAChangedRecord) {
  std::vector<std::uint8_t> current;
  TDataCursor& cursor = CursorOn(40, current);
  auto other = OtherUser();
  ASSERT_EQ(other->Ask("modify 40 7"), "ok");
  EXPECT_EQ(EngineErrorOf([&] { cursor.GetCurrentRecord(current.data(), {.Lock = true}); }), 8708);
  EXPECT_FALSE(cursor.Table()->IsRecordLocked(cursor.GetCurrentRecordNumber()));
  // Its copy as read before the change: a delete is refused as well.
  EXPECT_EQ(EngineErrorOf([&] { cursor.DeleteRecord(current.data()); }), 8708);
  // Read again, the record can be edited.
  ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
  ASSERT_EQ(cursor.GetCurrentRecord(current.data(), {.Lock = true}), 0);
  cursor.DeleteRecord(current.data());
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
  EXPECT_EQ(test::CheckTable(cursor), "");
  EXPECT_EQ(cursor.GetTableRecordCount(), 9);
}

TEST_F(CursorLocksTest, ARecordLockedByAnotherProcessIsRefusedAfterTheRetries) {
  std::vector<std::uint8_t> current;
  TDataCursor& cursor = CursorOn(50, current);
  auto other = OtherUser();
  ASSERT_EQ(other->Ask("lock 50"), "ok");
  EXPECT_EQ(EngineErrorOf([&] { cursor.GetCurrentRecord(current.data(), {.Lock = true}); }),
            10258);
  EXPECT_EQ(EngineErrorOf([&] { cursor.DeleteRecord(current.data()); }), 10258);
  EXPECT_EQ(cursor.GetTableRecordCount(), 10) << "the refused delete changed nothing";
  // Another record is free, and so is this one once the other user goes.
  std::vector<std::uint8_t> next;
  ASSERT_TRUE(GoToCode(cursor, 60, next));
  EXPECT_EQ(cursor.GetCurrentRecord(next.data(), {.Lock = true}), 0);
  cursor.UnlockRecord();
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
  ASSERT_TRUE(GoToCode(cursor, 50, current));
  EXPECT_EQ(cursor.GetCurrentRecord(current.data(), {.Lock = true}), 0);
  cursor.UnlockRecord();
}

// Inside a transaction the edits change only the caches: another process
// reading the table does not hold them up, and it keeps seeing the table as
// committed. The commit writes the files, so it waits for that reader.
TEST_F(CursorLocksTest, EditsInATransactionGoOnWhileAnotherProcessReads) {
  auto other = OtherUser();
  ASSERT_EQ(other->Ask("read"), "ok");
  TDataCursor& cursor = OpenEdit("L");
  directory->StartTransaction();
  for (int code = 11; code <= 15; ++code) {
    TModelRow row{.Code = code, .Name = "new", .Group = 2};
    InsertRow(cursor, row);
  }
  std::vector<std::uint8_t> current;
  ASSERT_TRUE(GoToCode(cursor, 20, current));
  cursor.DeleteRecord(current.data());
  ASSERT_TRUE(GoToCode(cursor, 30, current));
  TModelRow changed{.Code = 30, .Name = "changed", .Group = 9};
  test::FillRecord(cursor, changed, current.data());
  cursor.ModifyRecord(current.data());
  EXPECT_EQ(other->Ask("count"), "ok 10") << "nothing of the transaction is seen";
  EXPECT_EQ(EngineErrorOf([&] { directory->Commit(true); }), kGeneralLockFailure)
      << "the commit waits for the reader";
  ASSERT_EQ(other->Ask("release"), "ok");
  directory->Commit(true);
  EXPECT_EQ(other->Ask("count"), "ok 14");
  EXPECT_EQ(other->Ask("modify 30 4"), "ok") << "the record locks went with the commit";
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
  ASSERT_TRUE(GoToCode(cursor, 30, current));
  EXPECT_EQ(cursor.GetTableRecordCount(), 14);
  EXPECT_EQ(test::CheckTable(cursor), "");
}

// A shared cursor stepping through an index whose order is not the record
// order reads the records of the entries ahead together. Forward, backward
// and within a range it reads what the table holds, in index order; another
// process's changes are seen once a change check finds them.
TEST_F(CursorLocksTest, ScansInAnotherIndexOrderReadTheRecordsOfTheirEntries) {
  CreateEditTable("S");
  TDataCursor& writer = OpenEdit("S");
  std::mt19937 random(99);
  std::vector<int> ranks(600);
  for (int i = 0; i < 600; ++i) ranks[static_cast<std::size_t>(i)] = i;
  std::shuffle(ranks.begin(), ranks.end(), random);
  std::map<std::int32_t, TModelRow> rows;
  // One commit for the whole set-up.
  directory->StartTransaction();
  for (int i = 0; i < 600; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "n%05d", ranks[static_cast<std::size_t>(i)]);
    TModelRow row{.Code = 1000 + i, .Name = name, .Group = static_cast<std::int16_t>(i % 7)};
    InsertRow(writer, row);
    rows[row.Code] = row;
  }
  // Every third row deleted, so that slots and entries do not line up.
  std::vector<std::uint8_t> current;
  for (int i = 0; i < 600; i += 3) {
    ASSERT_TRUE(GoToCode(writer, 1000 + i, current));
    writer.DeleteRecord(current.data());
    rows.erase(1000 + i);
  }
  directory->Commit(true);

  TDataCursor& cursor = OpenEdit("S");
  cursor.SwitchToIndex("ByName");
  std::vector<std::uint8_t> buffer = test::EmptyBuffer(cursor);
  // The codes read, in the order read; each record as the model has it.
  const auto scan = [&](bool Backward) {
    std::vector<std::int32_t> codes;
    if (Backward) {
      cursor.MoveToEOF();
    } else {
      cursor.MoveToBOF();
    }
    while ((Backward ? cursor.GetPriorRecord(buffer.data())
                     : cursor.GetNextRecord(buffer.data())) == 0) {
      std::int32_t code = 0;
      bool isNull = false;
      cursor.GetTableField(test::kCodeField, buffer.data(), isNull,
                          reinterpret_cast<std::uint8_t*>(&code));
      const auto row = rows.find(code);
      if (row == rows.end()) {
        ADD_FAILURE() << "no row " << code;
        break;
      }
      const std::vector<std::uint8_t> stored = test::RecordOf(cursor, row->second);
      EXPECT_EQ(std::memcmp(buffer.data() + kRecordPrefixSize, stored.data() + kRecordPrefixSize,
                            stored.size() - kRecordPrefixSize),
                0)
          << code;
      codes.push_back(code);
    }
    return codes;
  };
  const auto expected = [&](const std::string& Low, const std::string& High, bool Backward) {
    std::map<std::string, std::int32_t> byName;
    for (const auto& [code, row] : rows) {
      if (*row.Name >= Low && *row.Name <= High) byName[*row.Name] = code;
    }
    std::vector<std::int32_t> codes;
    for (const auto& [name, code] : byName) codes.push_back(code);
    if (Backward) std::reverse(codes.begin(), codes.end());
    return codes;
  };
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "backward" : "forward");
    EXPECT_EQ(scan(backward), expected("", "~", backward));
    const std::vector<std::uint8_t> low = test::RecordOf(cursor, TModelRow{.Name = "n00100"});
    const std::vector<std::uint8_t> high = test::RecordOf(cursor, TModelRow{.Name = "n00229"});
    cursor.SetRange(TKeySource::Record, {low.data(), 0}, {high.data(), 0});
    EXPECT_EQ(scan(backward), expected("n00100", "n00229", backward));
    cursor.CancelRange();
  }

  // Another process changes rows all over the order; the check finds it.
  auto other = OtherUser("S");
  for (auto& [code, row] : rows) {
    if (code % 29 != 0) continue;
    ASSERT_EQ(other->Ask("modify " + std::to_string(code) + " 42"), "ok");
    row.Name = "other";
    row.Group = 42;
  }
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
  EXPECT_TRUE(cursor.BeginRead());
  cursor.EndRead();
  std::vector<std::int32_t> codes = scan(false);
  std::sort(codes.begin(), codes.end());
  std::vector<std::int32_t> all;
  for (const auto& [code, row] : rows) all.push_back(code);
  EXPECT_EQ(codes, all);
  EXPECT_EQ(test::CheckTable(cursor), "");
}

TEST_F(CursorLocksTest, AnotherProcessesInsertIsSeenAfterChangeDetection) {
  for (const bool strict : {true, false}) {
    SCOPED_TRACE(strict ? "strict" : "counters only");
    session->StrictChangeDetection = strict;
    const std::int32_t code = strict ? 55 : 65;
    std::vector<std::uint8_t> current;
    TDataCursor& cursor = CursorOn(70, current);
    const std::int32_t count = cursor.GetRecordCount();
    const std::int32_t place = cursor.GetRecordNo();
    auto other = OtherUser();
    ASSERT_EQ(other->Ask("insert " + std::to_string(code)), "ok");
    if (strict) {
      // The next operation's read check finds it.
      std::vector<std::uint8_t> again = test::EmptyBuffer(cursor);
      ASSERT_EQ(cursor.GetCurrentRecord(again.data()), 0);
      EXPECT_EQ(again, current) << "still on its record";
    } else {
      EXPECT_TRUE(cursor.BeginRead());
      cursor.EndRead();
    }
    EXPECT_EQ(cursor.GetRecordCount(), count + 1);
    EXPECT_EQ(cursor.GetRecordNo(), place + 1) << "the new record lies before it";
    std::vector<std::uint8_t> found;
    EXPECT_TRUE(GoToCode(cursor, code, found));
    other->Send("quit");
    EXPECT_EQ(other->Wait(), 0);
  }
}

TEST_F(CursorLocksTest, ACursorGoesBackToItsBookmarkOrTheNearestRecord) {
  std::vector<std::uint8_t> current;
  TDataCursor& cursor = CursorOn(80, current);
  auto other = OtherUser();
  ASSERT_EQ(other->Ask("delete 10"), "ok");
  ASSERT_EQ(other->Ask("delete 20"), "ok");
  EXPECT_TRUE(cursor.BeginRead());
  cursor.EndRead();
  std::vector<std::uint8_t> shown = test::EmptyBuffer(cursor);
  ASSERT_EQ(cursor.GetCurrentRecord(shown.data()), 0);
  EXPECT_EQ(shown, current);
  EXPECT_EQ(cursor.GetRecordNo(), 6);

  // Its own record gone, it stands on the next one.
  ASSERT_EQ(other->Ask("delete 80"), "ok");
  const bool exact = cursor.HoldReadLock();
  cursor.ReleaseReadLock();
  EXPECT_TRUE(exact) << "nearest asked";
  std::int32_t code = 0;
  bool isNull = true;
  ASSERT_EQ(cursor.GetCurrentRecord(shown.data()), 0);
  cursor.GetTableField(test::kCodeField, shown.data(), isNull,
                       reinterpret_cast<std::uint8_t*>(&code));
  EXPECT_EQ(code, 90);
  EXPECT_EQ(cursor.GetRecordCount(), 7);

  // A write finds the change too and edits the record as it is now.
  ASSERT_EQ(other->Ask("modify 90 3"), "ok");
  ASSERT_EQ(EngineErrorOf([&] { cursor.DeleteRecord(shown.data()); }), 8708);
  other->Send("quit");
  EXPECT_EQ(other->Wait(), 0);
  EXPECT_EQ(test::CheckTable(cursor), "");
}

TEST_F(CursorLocksTest, AProcessKilledWhileHoldingLocksLeavesTheTableUsable) {
  auto other = OtherUser();
  ASSERT_EQ(other->Ask("hold 30"), "ok");
  std::vector<std::uint8_t> current;
  TDataCursor& cursor = CursorOn(30, current);
  // The other's write lock keeps even the read lock out.
  EXPECT_NE(EngineErrorOf([&] { cursor.GetCurrentRecord(current.data(), {.Lock = true}); }), 0);
  other->Send("die");
  EXPECT_EQ(other->Wait(), -1) << "killed";
  ASSERT_EQ(cursor.GetCurrentRecord(current.data(), {.Lock = true}), 0);
  TModelRow row{.Code = 30, .Name = "survivor"};
  test::FillRecord(cursor, row, current.data());
  cursor.ModifyRecord(current.data(), {.Unlock = true});
  TModelRow added{.Code = 35, .Name = std::nullopt};
  InsertRow(cursor, added);
  EXPECT_EQ(test::CheckTable(cursor), "");
  EXPECT_EQ(cursor.GetTableRecordCount(), 11);
}

TEST_F(CursorLocksTest, AnExclusiveCursorNeverRefreshes) {
  cursors.clear();
  TDataCursor& cursor = OpenEdit("L", /*Exclusive=*/true);
  std::vector<std::uint8_t> current;
  ASSERT_TRUE(GoToCode(cursor, 40, current));
  // Its own headers moved as another writer's would.
  cursor.Table()->MarkHeadersChanged({.Data = true, .Index = true});
  EXPECT_FALSE(cursor.ChangeCountsChanged());
  EXPECT_FALSE(cursor.BeginRead());
  EXPECT_FALSE(cursor.BeginWrite());
  cursor.EndWrite();
  // Without the comparison: an exclusive cursor takes the record as it is.
  std::vector<std::uint8_t> stale = current;
  stale[stale.size() - 1] ^= 1;
  EXPECT_EQ(cursor.GetCurrentRecord(stale.data(), {.Lock = true}), 0);
  cursor.UnlockRecord();
}

}  // namespace
}  // namespace norvik
