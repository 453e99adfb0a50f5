// Record editing through the cursor: inserts, updates and deletes against a
// model, the checks that leave the files untouched, auto-increment rules,
// slot reuse, equal keys, and failures part-way through a write.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <string_view>

#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/record_editing_fixture.h"

namespace norvik {
namespace {

using test::EditTableTest;
using test::Field;
using test::EngineErrorOf;
using test::GoToCode;
using test::InsertRow;
using test::TModelRow;

class RecordEditingTest : public EditTableTest {};

// The table holds exactly the model's rows, by slot, in sound indexes.
void ExpectTableAsModel(TDataCursor& Cursor, const std::map<std::int32_t, TModelRow>& Slots,
                        int Live) {
  ASSERT_EQ(test::CheckTable(Cursor), "");
  ASSERT_EQ(Cursor.GetTableRecordCount(), Live);
  std::vector<TModelRow> rows;
  for (const auto& [slot, row] : Slots) rows.push_back(row);
  ASSERT_EQ(test::RecordsDiffer(Cursor, rows), "");
}

TEST_F(RecordEditingTest, RandomEditsKeepEveryIndexInStepWithTheModel) {
  for (const bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    const std::string name = exclusive ? "EX" : "SH";
    CreateEditTable(name);
    std::mt19937 random(exclusive ? 11 : 7);
    // By slot: the row that slot holds now (deleted ones stay until reused).
    std::map<std::int32_t, TModelRow> slots;
    std::map<std::int32_t, std::int32_t> slotOfCode;
    std::vector<std::int32_t> freed;  // last freed first
    std::int32_t lastAutoInc = 0;
    const int operations = exclusive ? 600 : 1200;
    {
      TDataCursor& cursor = OpenEdit(name, exclusive);
      const auto randomRow = [&] {
        TModelRow row = test::RandomRows(random, 1)[0];
        row.Code = static_cast<std::int32_t>(random() % 300);
        return row;
      };
      for (int step = 0; step < operations; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int choice = static_cast<int>(random() % 10);
        std::vector<std::uint8_t> current;
        if (choice < 5 || slotOfCode.empty()) {
          TModelRow row = randomRow();
          const bool duplicate = slotOfCode.count(row.Code) != 0;
          const std::int32_t expectedSlot =
              freed.empty() ? cursor.GetTotalRecordSlots() + 1 : freed.back();
          if (duplicate) {
            ASSERT_EQ(EngineErrorOf([&] { InsertRow(cursor, row); }), 9729);
          } else {
            InsertRow(cursor, row);
            ASSERT_EQ(row.Slot, expectedSlot) << "the last freed slot is reused first";
            ASSERT_EQ(row.AutoInc, ++lastAutoInc);
            if (!freed.empty()) freed.pop_back();
            slots[row.Slot] = row;
            slotOfCode[row.Code] = row.Slot;
          }
        } else {
          auto it = slotOfCode.begin();
          std::advance(it, static_cast<long>(random() % slotOfCode.size()));
          const std::int32_t code = it->first;
          ASSERT_TRUE(GoToCode(cursor, code, current));
          TModelRow& row = slots[it->second];
          if (choice < 8) {
            TModelRow changed = randomRow();
            changed.Slot = row.Slot;
            changed.AutoInc = row.AutoInc;
            if (random() % 2 == 0) changed.Code = row.Code;
            std::vector<std::uint8_t> buffer = current;
            test::FillRecord(cursor, changed, buffer.data());
            const bool duplicate = changed.Code != row.Code && slotOfCode.count(changed.Code);
            if (duplicate) {
              ASSERT_EQ(EngineErrorOf([&] { cursor.ModifyRecord(buffer.data()); }), 9729);
            } else {
              cursor.ModifyRecord(buffer.data());
              ASSERT_EQ(cursor.GetCurrentRecordNumber(), row.Slot) << "on the changed record";
              slotOfCode.erase(row.Code);
              slotOfCode[changed.Code] = row.Slot;
              row = changed;
            }
          } else {
            cursor.DeleteRecord(current.data());
            row.Live = false;
            freed.push_back(row.Slot);
            slotOfCode.erase(code);
          }
        }
        ExpectTableAsModel(cursor, slots, static_cast<int>(slotOfCode.size()));
        if (HasFatalFailure()) return;
      }
      ASSERT_EQ(cursor.GetLastAutoInc(), lastAutoInc);
      cursors.clear();
    }
    TDataCursor& reopened = OpenEdit(name);
    ExpectTableAsModel(reopened, slots, static_cast<int>(slotOfCode.size()));
    // The primary index walks the codes in order.
    std::vector<std::uint8_t> buffer = test::EmptyBuffer(reopened);
    reopened.MoveToBOF();
    for (const auto& [code, slot] : slotOfCode) {
      ASSERT_EQ(reopened.GetNextRecord(buffer.data()), 0);
      ASSERT_EQ(reopened.GetCurrentRecordNumber(), slot) << "code " << code;
    }
    EXPECT_EQ(reopened.GetNextRecord(buffer.data()), 8706);
    cursors.clear();
  }
}

TEST_F(RecordEditingTest, RefusedEditsLeaveEveryFileAsItWas) {
  CreateEditTable("R", true, /*Required=*/true);
  TDataCursor& cursor = OpenEdit("R");
  TModelRow first{.Code = 1, .Name = "ab"};
  TModelRow second{.Code = 2, .Name = "cd"};
  InsertRow(cursor, first);
  InsertRow(cursor, second);
  std::vector<std::uint8_t> current;
  ASSERT_TRUE(GoToCode(cursor, 1, current));
  cursor.DeleteRecord(current.data());  // a free slot for the next insert
  ASSERT_TRUE(GoToCode(cursor, 2, current));
  const test::TTableBytes before = test::BytesOf(dir, "R");
  const std::int32_t lastAutoInc = cursor.GetLastAutoInc();

  struct Case {
    const char* Name;
    TModelRow Row;
    bool Modify;
    bool NoAutoInc;
    int Code;
  };
  const Case cases[] = {
      {"insert of an existing key", {.AutoInc = 900, .Code = 2, .Name = "x"}, false, true, 9729},
      {"insert without the required name", {.Code = 7, .Name = std::nullopt}, false, false, 9732},
      {"update onto an existing key", {.AutoInc = 900, .Code = 2, .Name = "x"}, true, true, 0},
      {"update without the required name", {.Code = 2, .Name = std::nullopt}, true, false, 9732},
  };
  // A third row gives the update a key to run into.
  TModelRow third{.Code = 3, .Name = "ef"};
  InsertRow(cursor, third);
  ASSERT_TRUE(GoToCode(cursor, 3, current));
  const test::TTableBytes withThird = test::BytesOf(dir, "R");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    cursor.SetNoAutoInc(c.NoAutoInc);
    std::vector<std::uint8_t> buffer = c.Modify ? current : test::EmptyBuffer(cursor);
    test::FillRecord(cursor, c.Row, buffer.data());
    if (c.NoAutoInc) TDataCursor::SetRecordAutoIncValue(buffer.data(), c.Row.AutoInc);
    const int code = EngineErrorOf([&] {
      if (c.Modify) {
        cursor.ModifyRecord(buffer.data());
      } else {
        cursor.InsertRecord(buffer.data());
      }
    });
    EXPECT_EQ(code, c.Code == 0 ? 9729 : c.Code);
    EXPECT_EQ(test::BytesOf(dir, "R"), withThird);
    EXPECT_EQ(test::CheckTable(cursor), "");
    EXPECT_EQ(cursor.GetTableRecordCount(), 2);
    EXPECT_EQ(cursor.GetCurrentRecordNumber(), third.Slot) << "still on its record";
    // A later insert still takes the free slot and the next value.
    EXPECT_FALSE(cursor.Table()->IsRecordLocked(1)) << "the new slot's lock is given back";
  }
  cursor.SetNoAutoInc(false);
  EXPECT_EQ(cursor.GetLastAutoInc(), lastAutoInc + 1);
  EXPECT_NE(before, withThird);

  // A read-only cursor refuses every edit.
  TDataCursor& reader = NewCursor("R");
  reader.SetReadOnly(true);
  reader.Open();
  ASSERT_TRUE(GoToCode(reader, 3, current));
  std::vector<std::uint8_t> buffer = current;
  EXPECT_EQ(EngineErrorOf([&] { reader.InsertRecord(buffer.data()); }), 11013);
  EXPECT_EQ(EngineErrorOf([&] { reader.ModifyRecord(buffer.data()); }), 11013);
  EXPECT_EQ(EngineErrorOf([&] { reader.DeleteRecord(current.data()); }), 11013);
  EXPECT_EQ(test::BytesOf(dir, "R"), withThird);
}

TEST_F(RecordEditingTest, AutoIncrementValuesFollowTheNoAutoIncRules) {
  CreateEditTable("A");
  TDataCursor& cursor = OpenEdit("A");
  for (int code = 1; code <= 10; ++code) {
    TModelRow row{.Code = code, .Name = std::nullopt};
    InsertRow(cursor, row);
  }
  ASSERT_EQ(cursor.GetLastAutoInc(), 10);

  // A caller's value is kept and raises the last value; the next drawn one follows it.
  cursor.SetNoAutoInc(true);
  TModelRow kept{.AutoInc = 500, .Code = 20, .Name = std::nullopt};
  InsertRow(cursor, kept);
  EXPECT_EQ(kept.AutoInc, 500);
  EXPECT_EQ(cursor.GetLastAutoInc(), 500);
  TModelRow lower{.AutoInc = 3, .Code = 21, .Name = std::nullopt};
  InsertRow(cursor, lower);
  EXPECT_EQ(lower.AutoInc, 3);
  EXPECT_EQ(cursor.GetLastAutoInc(), 501) << "the larger of last + 1 and the value";
  cursor.SetNoAutoInc(false);
  TModelRow drawn{.AutoInc = 77, .Code = 22, .Name = std::nullopt};
  InsertRow(cursor, drawn);
  EXPECT_EQ(drawn.AutoInc, 502);

  // An update keeps the record's value, whatever the buffer holds.
  std::vector<std::uint8_t> current;
  ASSERT_TRUE(GoToCode(cursor, 20, current));
  std::vector<std::uint8_t> buffer = current;
  TDataCursor::SetRecordAutoIncValue(buffer.data(), 9999);
  cursor.ModifyRecord(buffer.data());
  EXPECT_EQ(TDataCursor::GetRecordAutoIncValue(cursor.GetRecordBufferData()), 500);
  EXPECT_EQ(cursor.GetLastAutoInc(), 502);

  // With NoAutoInc it changes, and so does its deleted-slots key.
  cursor.SetNoAutoInc(true);
  ASSERT_TRUE(GoToCode(cursor, 20, current));
  buffer = current;
  TDataCursor::SetRecordAutoIncValue(buffer.data(), 700);
  cursor.ModifyRecord(buffer.data());
  EXPECT_EQ(TDataCursor::GetRecordAutoIncValue(cursor.GetRecordBufferData()), 700);
  EXPECT_EQ(cursor.GetLastAutoInc(), 700);
  EXPECT_EQ(test::CheckTable(cursor), "");
}

TEST_F(RecordEditingTest, EqualKeysOfTwoRecordsAreRemovedOneByOne) {
  CreateEditTable("Q");
  TDataCursor& cursor = OpenEdit("Q");
  cursor.SetNoAutoInc(true);
  // Same name, same group, same auto-increment value: equal keys in both
  // non-unique indexes and in the deleted-slots index.
  TModelRow a{.AutoInc = 5, .Code = 1, .Name = "same", .Group = 2};
  TModelRow b{.AutoInc = 5, .Code = 2, .Name = "same", .Group = 2};
  TModelRow c{.AutoInc = 5, .Code = 3, .Name = "same", .Group = 2};
  InsertRow(cursor, a);
  InsertRow(cursor, b);
  InsertRow(cursor, c);
  ASSERT_EQ(test::CheckTable(cursor), "");
  std::vector<std::uint8_t> current;
  ASSERT_TRUE(GoToCode(cursor, 2, current));
  cursor.DeleteRecord(current.data());
  EXPECT_EQ(test::CheckTable(cursor), "") << "the others keep their entries";
  // An update changing the name replaces only this record's entry.
  ASSERT_TRUE(GoToCode(cursor, 3, current));
  std::vector<std::uint8_t> buffer = current;
  TModelRow renamed = c;
  renamed.Name = "other";
  test::FillRecord(cursor, renamed, buffer.data());
  cursor.ModifyRecord(buffer.data());
  EXPECT_EQ(test::CheckTable(cursor), "");
  ASSERT_TRUE(GoToCode(cursor, 1, current));
  cursor.DeleteRecord(current.data());
  EXPECT_EQ(test::CheckTable(cursor), "");
  EXPECT_EQ(cursor.GetTableRecordCount(), 1);
}

TEST_F(RecordEditingTest, AnUpdateOfNoKeyFieldLeavesTheIndexFileUntouched) {
  // CODE, NAME and GRP are all key fields: a table whose only index is on
  // CODE, updated in NAME.
  NewCursor("U", true).CreateTable(0, 0, 1, 0, false, "", "", 1024, test::ModelFields(),
                                   {test::IndexOn("", {test::kCodeField}, true)}, true, false);
  TDataCursor& cursor = OpenEdit("U");
  for (int code = 1; code <= 50; ++code) {
    TModelRow row{.Code = code, .Name = "n"};
    InsertRow(cursor, row);
  }
  std::vector<std::uint8_t> current;
  ASSERT_TRUE(GoToCode(cursor, 25, current));
  const test::TTableBytes before = test::BytesOf(dir, "U");
  std::vector<std::uint8_t> buffer = current;
  TModelRow changed{.Code = 25, .Name = "zz", .Group = 3};
  test::FillRecord(cursor, changed, buffer.data());
  cursor.ModifyRecord(buffer.data());
  const test::TTableBytes after = test::BytesOf(dir, "U");
  EXPECT_EQ(after.Index, before.Index);
  EXPECT_NE(after.Data, before.Data);
  EXPECT_EQ(test::CheckTable(cursor), "");
}

// An edit builds and compares each index's key from that index's own
// layout, whichever index the cursor stands on: a unique secondary index
// refuses a duplicate (in another case, the index ignoring case), an update
// moves exactly the entries whose fields it changed, and an index defined
// anew in the same slot over another field is followed from the next edit on.
TEST_F(RecordEditingTest, EachIndexFollowsItsOwnFieldsWhicheverIndexTheCursorIsOn) {
  NewCursor("K", true).CreateTable(
      0, 0, 1, 0, false, "", "", 1024, test::ModelFields(),
      {test::IndexOn("", {test::kCodeField}, true),
       test::IndexOn("ByName", {test::kNameField}, true, false, /*CaseInsensitive=*/true),
       test::IndexOn("ByGroup", {test::kGroupField}, false)},
      true, false);
  TDataCursor& cursor = OpenEdit("K", /*Exclusive=*/true);
  for (int code = 1; code <= 30; ++code) {
    TModelRow row{.Code = code, .Name = "n" + std::to_string(code),
                  .Group = static_cast<std::int16_t>(code % 3)};
    InsertRow(cursor, row);
  }
  ASSERT_EQ(test::CheckTable(cursor), "");

  const test::TTableBytes before = test::BytesOf(dir, "K");
  TModelRow duplicate{.Code = 100, .Name = "N7", .Group = 1};
  EXPECT_EQ(EngineErrorOf([&] { InsertRow(cursor, duplicate); }), 9729);
  const test::TTableBytes refused = test::BytesOf(dir, "K");
  EXPECT_EQ(refused.Data, before.Data);
  EXPECT_EQ(refused.Index, before.Index);

  struct TUpdate {
    const char* What;
    std::int32_t Code;
    TModelRow Changed;
    int Error;
  };
  const TUpdate updates[] = {
      {"group only", 4, {.Code = 4, .Name = "n4", .Group = 2}, 0},
      {"name only", 5, {.Code = 5, .Name = "x5", .Group = 2}, 0},
      {"name to another row's, other case", 6, {.Code = 6, .Name = "N8", .Group = 0}, 9729},
      {"name's case only", 9, {.Code = 9, .Name = "N9", .Group = 0}, 0},
      {"code, name and group", 10, {.Code = 110, .Name = "y10", .Group = -1}, 0},
  };
  std::vector<std::uint8_t> current;
  for (const TUpdate& update : updates) {
    SCOPED_TRACE(update.What);
    ASSERT_TRUE(GoToCode(cursor, update.Code, current));
    std::vector<std::uint8_t> buffer = current;
    test::FillRecord(cursor, update.Changed, buffer.data());
    if (update.Error != 0) {
      EXPECT_EQ(EngineErrorOf([&] { cursor.ModifyRecord(buffer.data()); }), update.Error);
    } else {
      cursor.ModifyRecord(buffer.data());
    }
    EXPECT_EQ(test::CheckTable(cursor), "");
  }

  // ByGroup defined again in its slot, now over NAME: an update of NAME
  // alone must move its entry too.
  cursor.DeleteIndex("ByGroup");
  cursor.AddIndex(test::IndexOn("ByGroup", {test::kNameField}, false));
  ASSERT_TRUE(GoToCode(cursor, 12, current));
  std::vector<std::uint8_t> buffer = current;
  test::FillRecord(cursor, {.Code = 12, .Name = "z12", .Group = 0}, buffer.data());
  cursor.ModifyRecord(buffer.data());
  EXPECT_EQ(test::CheckTable(cursor), "");
}

// After an update the cursor stands on the record at its place in the
// cursor's index, whether the update left that index's key alone (the place
// is kept as it was) or moved it; its neighbours follow from there.
TEST_F(RecordEditingTest, AnUpdatedRecordKeepsOrFollowsItsPlaceInTheCursorsIndex) {
  CreateEditTable("P");
  TDataCursor& cursor = OpenEdit("P");
  for (int code = 1; code <= 20; ++code) {
    TModelRow row{.Code = code * 10, .Name = "n", .Group = 1};
    InsertRow(cursor, row);
  }
  struct TCase {
    const char* What;
    std::int32_t Code;
    TModelRow Changed;
    std::int32_t Place;  // the record's place in code order afterwards
    std::int32_t Prior;  // the codes either side, 0 for none
    std::int32_t Next;
  };
  const TCase cases[] = {
      {"name and group only", 100, {.Code = 100, .Name = "x", .Group = 2}, 10, 90, 110},
      {"code, to the end", 50, {.Code = 500, .Name = "n", .Group = 1}, 20, 200, 0},
      {"code, to the start", 150, {.Code = 5, .Name = "n", .Group = 1}, 1, 0, 10},
      {"first record, name only", 5, {.Code = 5, .Name = "y", .Group = 1}, 1, 0, 10},
  };
  const auto codeOf = [&](const std::vector<std::uint8_t>& Record) {
    bool isNull = true;
    std::int32_t code = 0;
    cursor.GetTableField(test::kCodeField, Record.data(), isNull, reinterpret_cast<std::uint8_t*>(&code));
    return code;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::uint8_t> current;
    ASSERT_TRUE(GoToCode(cursor, c.Code, current));
    const std::int32_t slot = cursor.GetCurrentRecordNumber();
    std::vector<std::uint8_t> buffer = current;
    test::FillRecord(cursor, c.Changed, buffer.data());
    cursor.ModifyRecord(buffer.data());
    EXPECT_EQ(cursor.GetCurrentRecordNumber(), slot);
    EXPECT_EQ(cursor.GetRecordNo(), c.Place);
    std::vector<std::uint8_t> record = test::EmptyBuffer(cursor);
    ASSERT_EQ(cursor.GetCurrentRecord(record.data()), 0);
    EXPECT_EQ(record, buffer);
    const std::uint16_t next = cursor.GetNextRecord(record.data());
    EXPECT_EQ(next == 0 ? codeOf(record) : 0, c.Next);
    ASSERT_TRUE(GoToCode(cursor, c.Changed.Code, current));
    const std::uint16_t prior = cursor.GetPriorRecord(record.data());
    EXPECT_EQ(prior == 0 ? codeOf(record) : 0, c.Prior);
  }
  EXPECT_EQ(test::CheckTable(cursor), "");
}

// After an insert the cursor stands on the new record at its place in the
// cursor's index, with the neighbours it has there: the place another
// cursor's walk through the index finds. Inserts land before, between and
// after the others and split leaves; names repeat (equal keys apart from the
// auto-increment suffix), and without auto-increment values whole keys
// repeat, where the place is that of the first equal key, as a key search
// finds it.
TEST_F(RecordEditingTest, AnInsertedRecordStandsAtItsPlaceInTheCursorsIndex) {
  struct TCase {
    const char* What;
    const char* Index;  // "" for the primary index
    bool RepeatedAutoInc;
  };
  const TCase cases[] = {
      {"primary index", "", false},
      {"case-insensitive names", "ByName", false},
      {"descending groups and names", "ByGroup", false},
      {"names, repeated auto-increment values", "ByName", true},
      {"groups, repeated auto-increment values", "ByGroup", true},
  };
  int table = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string name = "I" + std::to_string(++table);
    CreateEditTable(name);
    TDataCursor& cursor = OpenEdit(name);
    TDataCursor& walker = OpenEdit(name);
    if (!std::string_view(c.Index).empty()) {
      cursor.SwitchToIndex(c.Index);
      walker.SwitchToIndex(c.Index);
    }
    if (c.RepeatedAutoInc) cursor.SetNoAutoInc(true);
    std::mt19937 random(static_cast<unsigned>(table));
    const std::string letters = "aAbBc";
    for (int i = 0; i < 500; ++i) {
      SCOPED_TRACE("insert " + std::to_string(i));
      std::string text;
      for (int k = 0; k < 2; ++k) text += letters[random() % letters.size()];
      // Codes rising, falling and at random, so that entries go to either end
      // and between.
      const std::int32_t code = i < 150 ? i + 100000 : i < 300 ? 100000 - i
                                                               : static_cast<std::int32_t>(random() % 90000) * 1000 + i;
      TModelRow row{.AutoInc = c.RepeatedAutoInc ? static_cast<std::int32_t>(random() % 4) + 1 : 0,
                    .Code = code,
                    .Name = text,
                    .Group = static_cast<std::int16_t>(random() % 3)};
      InsertRow(cursor, row);
      // Every insert at first, then every fifth (each check walks the index).
      if (i >= 60 && i % 5 != 0) continue;

      // The index as another cursor walks it.
      std::vector<std::int32_t> order;
      std::vector<std::vector<std::uint8_t>> records;
      std::vector<std::uint8_t> record = test::EmptyBuffer(walker);
      walker.MoveToBOF();
      while (walker.GetNextRecord(record.data()) == 0) {
        order.push_back(walker.GetCurrentRecordNumber());
        records.push_back(record);
      }
      ASSERT_EQ(order.size(), static_cast<std::size_t>(i + 1));
      // A key search for the new record's key lands on the first equal one.
      std::size_t place = static_cast<std::size_t>(
          std::find(order.begin(), order.end(), row.Slot) - order.begin());
      ASSERT_LT(place, order.size());
      std::vector<std::uint8_t> key(kRangeKeySize, 0);
      std::vector<std::uint8_t> other(kRangeKeySize, 0);
      walker.BuildKey(records[place].data(), key.data());
      while (place > 0) {
        std::fill(other.begin(), other.end(), 0);
        walker.BuildKey(records[place - 1].data(), other.data());
        // Without a language keys compare as their bytes.
        if (std::memcmp(other.data(), key.data(), walker.KeyLength()) != 0) break;
        --place;
      }

      EXPECT_EQ(cursor.GetCurrentRecordNumber(), order[place]);
      EXPECT_EQ(cursor.GetRecordNo(), static_cast<std::int32_t>(place + 1));
      ASSERT_EQ(cursor.GetCurrentRecord(record.data()), 0);
      EXPECT_EQ(record, records[place]);
      const std::uint16_t next = cursor.GetNextRecord(record.data());
      EXPECT_EQ(next == 0 ? cursor.GetCurrentRecordNumber() : 0,
                place + 1 < order.size() ? order[place + 1] : 0);
      // Back onto the record (from the end too), then before it.
      ASSERT_EQ(cursor.GetPriorRecord(record.data()), 0);
      ASSERT_EQ(cursor.GetCurrentRecordNumber(), order[place]);
      const std::uint16_t prior = cursor.GetPriorRecord(record.data());
      EXPECT_EQ(prior == 0 ? cursor.GetCurrentRecordNumber() : 0, place > 0 ? order[place - 1] : 0);
      if (HasFailure()) return;
    }
    EXPECT_EQ(test::CheckTable(cursor), "");
    cursors.clear();
  }
}

TEST_F(RecordEditingTest, DeletedSlotsAreReusedOnlyWithAPrimaryIndex) {
  for (const bool primary : {true, false}) {
    SCOPED_TRACE(primary ? "primary index" : "no primary index");
    const std::string name = primary ? "P" : "N";
    CreateEditTable(name, primary);
    TDataCursor& cursor = OpenEdit(name);
    for (int code = 1; code <= 6; ++code) {
      TModelRow row{.Code = code, .Name = "r"};
      InsertRow(cursor, row);
    }
    // Record order: record numbers are the slots.
    cursor.SwitchToIndexNo(kRecordOrderIndex);
    cursor.GotoRecordNumber(4);
    std::vector<std::uint8_t> current = test::EmptyBuffer(cursor);
    ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
    ASSERT_EQ(cursor.GetCurrentRecordNumber(), 4);
    cursor.DeleteRecord(current.data());
    EXPECT_EQ(cursor.GetCurrentRecordNumber(), 5) << "on the neighbour";
    TModelRow added{.Code = 40, .Name = "new"};
    InsertRow(cursor, added);
    EXPECT_EQ(added.Slot, primary ? 4 : 7);
    EXPECT_EQ(cursor.GetCurrentRecordNumber(), added.Slot) << "on the new record";
    EXPECT_EQ(cursor.GetRecordNo(), primary ? 4 : 6);
    std::vector<std::uint8_t> shown = test::EmptyBuffer(cursor);
    ASSERT_EQ(cursor.GetCurrentRecord(shown.data()), 0);
    std::int32_t code = 0;
    bool isNull = true;
    cursor.GetTableField(test::kCodeField, shown.data(), isNull,
                         reinterpret_cast<std::uint8_t*>(&code));
    EXPECT_EQ(code, 40);
    EXPECT_EQ(test::CheckTable(cursor), "");
    cursors.clear();
  }
}

// The content of the NOTE BLOB of a record buffer (opened and freed again).
std::string NoteOf(TDataCursor& Cursor, std::vector<std::uint8_t>& Record) {
  const TBlobField note{.FieldNo = 3, .Record = Record.data(), .Numbering = TFieldNumbering::Table};
  EXPECT_EQ(Cursor.OpenBlob(note, TBlobOwner::Engine, TBlobMode::Read), 0);
  std::uint32_t size = 0;
  EXPECT_EQ(Cursor.GetBlobSize(note, size), 0);
  std::string content(size, '\0');
  std::uint32_t count = 0;
  EXPECT_EQ(Cursor.ReadBlob(note, count, size, reinterpret_cast<std::uint8_t*>(content.data()), 0),
            0);
  EXPECT_EQ(Cursor.FreeBlob(note, TBlobOwner::Engine), 0);
  return content;
}

TEST_F(RecordEditingTest, BlobsArePostedWithTheRecordAndFreedWithIt) {
  CreateSample("S");
  TDataCursor& cursor = OpenEdit("S");
  const auto insertWithNote = [&](const std::string& Content) {
    std::vector<std::uint8_t> buffer = test::EmptyBuffer(cursor);
    const TBlobField note{.FieldNo = 3, .Record = buffer.data(),
                          .Numbering = TFieldNumbering::Table};
    ASSERT_EQ(cursor.OpenBlob(note, TBlobOwner::Engine, TBlobMode::Change), 0);
    ASSERT_EQ(cursor.WriteBlob(note, static_cast<std::uint32_t>(Content.size()),
                               reinterpret_cast<const std::uint8_t*>(Content.data()), 0),
              0);
    cursor.InsertRecord(buffer.data());
  };
  const std::string first(3000, 'a');
  insertWithNote(first);
  std::vector<std::uint8_t> current = test::EmptyBuffer(cursor);
  ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
  EXPECT_EQ(NoteOf(cursor, current), first);
  const std::int32_t blobFileSize = cursor.GetBlobFileSize();

  // An update writes the new content into the same chain.
  const std::string second(2500, 'b');
  std::vector<std::uint8_t> buffer = current;
  const TBlobField note{.FieldNo = 3, .Record = buffer.data(), .Numbering = TFieldNumbering::Table};
  ASSERT_EQ(cursor.OpenBlob(note, TBlobOwner::Engine, TBlobMode::Change), 0);
  ASSERT_EQ(cursor.TruncateBlob(note, 0), 0);
  ASSERT_EQ(cursor.WriteBlob(note, static_cast<std::uint32_t>(second.size()),
                             reinterpret_cast<const std::uint8_t*>(second.data()), 0),
            0);
  cursor.ModifyRecord(buffer.data());
  ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
  EXPECT_EQ(NoteOf(cursor, current), second);
  EXPECT_EQ(cursor.GetBlobFileSize(), blobFileSize);

  // A delete frees the blocks: the next record's BLOB takes them again.
  cursor.DeleteRecord(current.data());
  insertWithNote(first);
  EXPECT_EQ(cursor.GetBlobFileSize(), blobFileSize);
  ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
  EXPECT_EQ(NoteOf(cursor, current), first);
  EXPECT_EQ(test::CheckTable(cursor), "");
}

// A user of table W whose files can be made to fail.
struct FaultyEditor {
  explicit FaultyEditor(const std::string& Folder) : registry(env), session(&registry) {
    directory = session.OpenDirectory("DB", Folder);
  }
  ~FaultyEditor() { session.CloseDirectory(directory); }
  std::unique_ptr<TDataCursor> Open(const std::string& Name) {
    auto cursor = std::make_unique<TDataCursor>(directory);
    cursor->SetTableName(Name);
    cursor->Open();
    return cursor;
  }

  test::FaultyEnv env;
  TFileList registry;
  TDataSession session;
  TDataDirectory* directory = nullptr;
};

TEST_F(RecordEditingTest, AWriteFailingAnywhereInAnEditLeavesNoHalfRecord) {
  CreateEditTable("W");
  FaultyEditor user(dir.path().string());
  std::vector<TModelRow> rows;
  {
    auto cursor = user.Open("W");
    for (int code = 1; code <= 30; ++code) {
      TModelRow row{.Code = code * 2, .Name = "w"};
      InsertRow(*cursor, row);
      rows.push_back(row);
    }
    std::vector<std::uint8_t> current;
    ASSERT_TRUE(GoToCode(*cursor, 10, current));
    cursor->DeleteRecord(current.data());
  }
  enum class TEdit { Insert, Modify, Delete };
  // Writes fail in the commit; a read fails while the edit changes the
  // caches (they start cold), after some indexes took their keys.
  for (const bool reads : {false, true})
  for (const TEdit edit : {TEdit::Insert, TEdit::Modify, TEdit::Delete}) {
    // Every write (read) of the edit fails in turn, until the edit gets through.
    bool done = false;
    for (int writes = 0; !done && writes < 200; ++writes) {
      SCOPED_TRACE(std::string(reads ? "reads" : "writes") + ", edit " +
                   std::to_string(static_cast<int>(edit)) + ", failing after " +
                   std::to_string(writes));
      const int live = 29;
      std::int32_t code = 0;
      {
        auto cursor = user.Open("W");
        ASSERT_EQ(cursor->GetTableRecordCount(), live);
        std::vector<std::uint8_t> current;
        ASSERT_TRUE(GoToCode(*cursor, 20, current));
        if (reads) {
          cursor->Table()->DiscardBuffers();
          user.env.FailOneRead = user.env.Reads + writes;
        } else {
          user.env.FailWritesAfter = user.env.Writes + writes;
        }
        int error = 0;
        if (edit == TEdit::Insert) {
          TModelRow row{.Code = 1001, .Name = "half"};
          code = row.Code;
          error = EngineErrorOf([&] { InsertRow(*cursor, row); });
        } else if (edit == TEdit::Modify) {
          std::vector<std::uint8_t> buffer = current;
          TModelRow row{.Code = 1001, .Name = "moved", .Group = 1};
          code = row.Code;
          test::FillRecord(*cursor, row, buffer.data());
          error = EngineErrorOf([&] { cursor->ModifyRecord(buffer.data()); });
        } else {
          code = 20;
          error = EngineErrorOf([&] { cursor->DeleteRecord(current.data()); });
        }
        user.env.FailWritesAfter = -1;
        user.env.FailOneRead = -1;
        done = error == 0;
        // The files and this cursor's caches agree on a whole table.
        cursor->BeginRead();
        EXPECT_EQ(test::CheckTable(*cursor), "");
        cursor->EndRead();
        std::vector<std::uint8_t> found;
        EXPECT_EQ(GoToCode(*cursor, code, found), edit == TEdit::Delete ? !done : done);
      }
      auto reopened = user.Open("W");
      EXPECT_EQ(test::CheckTable(*reopened), "");
      std::vector<std::uint8_t> found;
      EXPECT_EQ(GoToCode(*reopened, code, found), edit == TEdit::Delete ? !done : done);
      if (done) {
        // Back to the starting point for the next kind of edit.
        if (edit == TEdit::Insert) {
          reopened->DeleteRecord(found.data());
        } else if (edit == TEdit::Modify) {
          std::vector<std::uint8_t> buffer = found;
          TModelRow row{.Code = 20, .Name = "w"};
          test::FillRecord(*reopened, row, buffer.data());
          reopened->ModifyRecord(buffer.data());
        } else {
          TModelRow row{.Code = 20, .Name = "w"};
          InsertRow(*reopened, row);
        }
      }
      if (HasFailure()) return;
    }
    EXPECT_TRUE(done) << "the edit gets through once nothing fails";
  }
}

// Emptying an open table starts its record-order view afresh: the cursor sees
// no records, and records written afterwards are seen (a filter too).
TEST_F(RecordEditingTest, EmptyingAnOpenTableWithoutPrimaryIndexKeepsItsViewUsable) {
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "plain");
    const std::string name = filtered ? "NF" : "NP";
    CreateEditTable(name, false);
    TDataCursor& cursor = OpenEdit(name, true);
    for (const std::int32_t code : {1, 2, 3}) {
      TModelRow row{.Code = code, .Name = "r"};
      InsertRow(cursor, row);
    }
    if (filtered) {
      TAddFilterOptions options;
      options.Expression = "CODE > 1";
      cursor.ActivateFilter(cursor.AddFilter(options));
    }
    cursor.EmptyTable();
    std::vector<std::uint8_t> buffer = test::EmptyBuffer(cursor);
    cursor.MoveToBOF();
    EXPECT_EQ(cursor.GetNextRecord(buffer.data()), 8706);
    EXPECT_EQ(cursor.GetRecordCount(), 0);
    for (const std::int32_t code : {1, 5}) {
      TModelRow row{.Code = code, .Name = "s"};
      InsertRow(cursor, row);
    }
    cursor.MoveToBOF();
    std::vector<std::int32_t> slots;
    while (cursor.GetNextRecord(buffer.data()) == 0) slots.push_back(cursor.GetCurrentRecordNumber());
    const std::vector<std::int32_t> expected =
        filtered ? std::vector<std::int32_t>{2} : std::vector<std::int32_t>{1, 2};
    EXPECT_EQ(slots, expected);
    EXPECT_EQ(test::CheckTable(cursor), "");
    cursors.clear();
  }
}


// An insert encodes each index's key straight from the record's bytes; the
// keys it puts in are those the field reads give (BuildKey), for every type a
// key field may have, null values, descending, case-insensitive and
// compound keys, on a table whose index fields are not in record order.
TEST_F(RecordEditingTest, InsertedKeysOfEveryFieldTypeAreTheFieldReadsKeys) {
  std::vector<TFieldDescriptor> fields = {
      Field("ID", kFieldInteger, 0, kSubTypeAutoInc), Field("TXT", kFieldString, 8),
      Field("DAY", kFieldDate),     Field("FLAG", kFieldBoolean),
      Field("SMALL", kFieldSmallInt), Field("INT", kFieldInteger),
      Field("REAL", kFieldFloat),   Field("AMT", kFieldBcd, 0, 0, 2),
      Field("RAW", kFieldBytes, 3), Field("CLOCK", kFieldTime),
      Field("STAMP", kFieldTimeStamp), Field("COUNT", kFieldWord),
      Field("FOUR", kFieldFourBytes)};
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
  constexpr std::uint16_t kIntField = 6;
  std::vector<TIndexDef> indexes;
  indexes.push_back(test::IndexOn("", {kIntField}, true));
  std::vector<std::string> names;
  for (std::uint16_t field = 2; field <= 13; ++field) {
    if (field == kIntField) continue;
    names.push_back("By" + fields[field - 1].FieldName);
    indexes.push_back(test::IndexOn(names.back(), {field}, false));
  }
  indexes.push_back(test::IndexOn("DayTxtSmall", {3, 2, 5}, false, false, true));
  indexes.push_back(test::IndexOn("FlagRealId", {4, 7, 1}, false, true));
  indexes.push_back(test::IndexOn("StampRawDown", {11, 9, 12}, false, false, false, {true, false}));
  indexes.push_back(test::IndexOn("AmtFourUnique", {8, 13, 6}, true));
  for (const char* name : {"DayTxtSmall", "FlagRealId", "StampRawDown", "AmtFourUnique"}) {
    names.push_back(name);
  }
  NewCursor("K", true).CreateTable(0, 0, 1, 0, false, "", "", 1024, fields, indexes, true, false);
  TDataCursor& cursor = OpenEdit("K");

  std::mt19937 random(23);
  const char* texts[] = {"", "abc", "ABC", "abd", "zz top", "Zz", "a", "12345678"};
  const auto maybeNull = [&] { return random() % 4 == 0; };
  const auto put = [&](std::uint16_t Field, std::uint8_t* Buffer, const auto& Value) {
    if (maybeNull()) {
      cursor.PutTableField(Field, Buffer, nullptr);
    } else {
      cursor.PutTableField(Field, Buffer, reinterpret_cast<const std::uint8_t*>(&Value));
    }
  };
  constexpr int kRows = 150;
  for (int row = 0; row < kRows; ++row) {
    std::vector<std::uint8_t> buffer = test::EmptyBuffer(cursor);
    std::uint8_t* b = buffer.data();
    const char* text = texts[random() % std::size(texts)];
    if (!maybeNull()) cursor.PutTableField(2, b, reinterpret_cast<const std::uint8_t*>(text));
    put(3, b, static_cast<std::int32_t>(random() % 2000) - 1000);
    put(4, b, static_cast<std::uint16_t>(random() % 2));
    put(5, b, static_cast<std::int16_t>(static_cast<int>(random() % 600) - 300));
    const std::int32_t code = row * 7 - 500;  // the unique primary key
    cursor.PutTableField(kIntField, b, reinterpret_cast<const std::uint8_t*>(&code));
    const double reals[] = {0.0, -0.0, 1.5, -1.5, 1e300, -1e-300, 3.0};
    put(7, b, reals[random() % std::size(reals)]);
    put(8, b, static_cast<std::int64_t>(static_cast<int>(random() % 2000) - 1000) * 100);
    const std::array<std::uint8_t, 3> raw = {static_cast<std::uint8_t>(random()), 0,
                                             static_cast<std::uint8_t>(random() % 3)};
    put(9, b, raw);
    put(10, b, static_cast<std::int32_t>(random() % 86'400'000));
    put(11, b, static_cast<double>(random() % 100'000) * 1000.0 - 5e7);
    put(12, b, static_cast<std::uint16_t>(random() % 70'000));
    const std::array<std::uint8_t, 4> four = {static_cast<std::uint8_t>(random() % 4), 1, 2,
                                              static_cast<std::uint8_t>(random())};
    put(13, b, four);
    cursor.InsertRecord(b);
  }
  ASSERT_EQ(test::CheckTable(cursor), "");
  ASSERT_EQ(cursor.GetTableRecordCount(), kRows);
  names.insert(names.begin(), "");
  for (const std::string& name : names) {
    SCOPED_TRACE("index " + name);
    if (name.empty()) {
      cursor.SwitchToIndexNo(0);
    } else {
      cursor.SwitchToIndex(name);
    }
    const std::size_t length = cursor.GetBookmarkSize();
    std::vector<std::uint8_t> buffer = test::EmptyBuffer(cursor);
    std::vector<std::uint8_t> entry(length), built(length);
    int steps = 0;
    cursor.MoveToBOF();
    while (cursor.GetNextRecord(buffer.data()) == 0) {
      ++steps;
      cursor.GetBookmark(entry.data());
      cursor.BuildKey(buffer.data(), built.data());
      ASSERT_EQ(entry, built) << "record " << cursor.GetCurrentRecordNumber();
    }
    EXPECT_EQ(steps, kRows);
  }
}

}  // namespace
}  // namespace norvik
