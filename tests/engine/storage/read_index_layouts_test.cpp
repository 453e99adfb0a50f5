// A cursor keeps the key layout of every index it switched to: edits after
// the table's indexes were removed, added or redefined must key each index
// by its definition of the moment, never by a layout kept from before.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/record_editing_fixture.h"

namespace norvik::test {
namespace {

class ReadIndexLayoutsTest : public CursorTableTest {
 protected:
  // Inserts the rows through the cursor (every index keyed per record).
  void InsertAll(TDataCursor& Cursor, std::vector<TModelRow>& Rows) {
    for (TModelRow& row : Rows) InsertRow(Cursor, row);
  }
  // Every index sound and holding one entry per live record.
  void ExpectSound(TDataCursor& Cursor, std::size_t Live) {
    EXPECT_EQ(CheckTable(Cursor), "");
    for (int slot = 0; slot <= Cursor.GetIndexCount(); ++slot) {
      if (slot == 0 && Cursor.NoPrimaryIndex()) continue;
      SCOPED_TRACE("index " + std::to_string(slot));
      const TBTreeReport report = CheckIndex(Cursor, static_cast<std::uint8_t>(slot));
      EXPECT_EQ(report.Fault, "");
      EXPECT_EQ(report.Entries.size(), Live);
    }
  }
};

// Each step changes what a slot holds after the cursor has keyed records
// through it; the inserts after it must follow the new definitions.
TEST_F(ReadIndexLayoutsTest, EditsFollowIndexesRedefinedUnderTheCursor) {
  std::mt19937 random(42);
  TDataCursor& cursor = OpenModelTable();
  cursor.AddPrimaryIndex(IndexOn("", {kCodeField}, true));
  cursor.AddIndex(IndexOn("ByName", {kNameField}, false));
  cursor.AddIndex(IndexOn("ByGroup", {kGroupField, kNameField}, false));
  std::vector<TModelRow> rows = RandomRows(random, 900);
  std::size_t inserted = 0;
  const auto insertNext = [&](std::size_t Count) {
    std::vector<TModelRow> batch(rows.begin() + static_cast<std::ptrdiff_t>(inserted),
                                 rows.begin() + static_cast<std::ptrdiff_t>(inserted + Count));
    InsertAll(cursor, batch);
    inserted += Count;
  };
  insertNext(150);
  ExpectSound(cursor, inserted);

  struct Step {
    const char* Name;
    std::function<void()> Change;
  };
  const Step steps[] = {
      // ByGroup moves down into the slot ByName's layout was kept for.
      {"remove the first secondary", [&] { cursor.DeleteIndex("ByName"); }},
      // A new index takes the slot ByGroup left, with other fields and order.
      {"add in the freed slot",
       [&] { cursor.AddIndex(IndexOn("NameDown", {kNameField, kCodeField}, true, true)); }},
      // The primary index on other fields, descending, case-insensitive.
      {"primary redefined",
       [&] {
         cursor.DeleteIndexNo(0);
         cursor.AddPrimaryIndex(IndexOn("", {kCodeField, kGroupField}, true, true, true));
       }},
      // Same name and fields as before, the field order flags turned.
      {"secondary rebuilt with another order",
       [&] {
         cursor.DeleteIndex("ByGroup");
         cursor.AddIndex(IndexOn("ByGroup", {kGroupField, kNameField}, false, false, false,
                                 {true, false}));
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change();
    insertNext(150);
    ExpectSound(cursor, inserted);
  }
  // The lookups by the last definitions find every row inserted.
  std::vector<TModelRow> done(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(inserted));
  cursor.SwitchToIndex("");
  std::vector<std::uint8_t> current;
  for (const TModelRow& row : done) {
    const std::vector<std::uint8_t> key = RecordOf(cursor, row);
    ASSERT_TRUE(cursor.FindKey({.Source = TKeySource::Record, .Data = key.data()}, nullptr))
        << row.Code;
  }
}

}  // namespace
}  // namespace norvik::test
