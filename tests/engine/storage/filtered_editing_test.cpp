// A filtered cursor that inserts, changes and deletes records itself, while
// another cursor of the table changes records it does not show: after every
// step the cursor shows exactly the live records that pass the filter.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "engine/storage/cursor_filter_fixture.h"
#include "engine/storage/record_editing_fixture.h"

namespace norvik::test {
namespace {

bool Passes(const TModelRow& Row) {
  // Null names are empty text, which sorts before "c".
  return Row.Group == 1 && Row.Name.value_or("") >= "c";
}

std::set<std::int32_t> ExpectedSlots(const std::map<std::int32_t, TModelRow>& Rows) {
  std::set<std::int32_t> slots;
  for (const auto& [slot, row] : Rows) {
    if (Passes(row)) slots.insert(slot);
  }
  return slots;
}

std::optional<std::string> RandomModelName(std::mt19937& Random) {
  static const char* const kNames[] = {"a", "b", "c", "cc", "d", "zz", "B", "C"};
  if (Random() % 6 == 0) return std::nullopt;
  return std::string(kNames[Random() % std::size(kNames)]);
}

// The n-th record the cursor shows, stepping over the ones it hides (in
// index order a position counts every entry of the index).
void GoToShown(TDataCursor& Cursor, std::int32_t N) {
  Cursor.MoveToBOF();
  for (std::int32_t i = 0; i < N; ++i) ASSERT_EQ(Cursor.GetNextRecord(nullptr), 0);
}

class FilteredEditingTest : public EditTableTest {};

TEST_F(FilteredEditingTest, RecordsEnterAndLeaveAFilteredViewAsTheyAreEdited) {
  CreateEditTable("F");
  TDataCursor& shown = OpenEdit("F");
  TDataCursor& other = OpenEdit("F");
  TAddFilterOptions options;
  options.Expression = "GRP = 1 AND NAME >= 'c'";
  shown.ActivateFilter(shown.AddFilter(options));

  std::mt19937 random(11);
  std::map<std::int32_t, TModelRow> rows;  // by slot
  std::int32_t nextCode = 1;
  const auto check = [&](int Step) {
    // The next operation of the shown cursor looks for the other's changes.
    shown.BeginOperation();
    shown.EndRead();
    const std::set<std::int32_t> expected = ExpectedSlots(rows);
    ASSERT_EQ(VisibleSet(shown), expected) << "step " << Step;
    ASSERT_EQ(shown.GetRecordCount(), static_cast<std::int32_t>(expected.size()))
        << "step " << Step;
  };

  for (int step = 0; step < 150; ++step) {
    const int action = static_cast<int>(random() % 10);
    const std::int32_t visible = shown.GetRecordCount();
    if (action < 4 || rows.empty()) {
      // Inserted through the filtered cursor: shown only when it passes.
      TModelRow row;
      row.Code = nextCode++;
      row.Name = RandomModelName(random);
      row.Group = static_cast<std::int16_t>(random() % 3);
      // A record the filter hides does not become current: its slot is the
      // one the insert takes.
      const std::int32_t slot = shown.GetNextInsertRecordNo();
      InsertRow(shown, row);
      row.Slot = slot;
      rows[slot] = row;
    } else if (action < 6 && visible > 0) {
      // A shown record changed so that it may leave the view.
      GoToShown(shown, static_cast<std::int32_t>(random() % visible) + 1);
      std::vector<std::uint8_t> buffer = EmptyBuffer(shown);
      ASSERT_EQ(shown.GetCurrentRecord(buffer.data()), 0);
      TModelRow& row = rows.at(shown.GetCurrentRecordNumber());
      row.Name = RandomModelName(random);
      row.Group = static_cast<std::int16_t>(random() % 3);
      FillRecord(shown, row, buffer.data());
      shown.ModifyRecord(buffer.data());
    } else if (action < 7 && visible > 0) {
      GoToShown(shown, static_cast<std::int32_t>(random() % visible) + 1);
      std::vector<std::uint8_t> buffer = EmptyBuffer(shown);
      ASSERT_EQ(shown.GetCurrentRecord(buffer.data()), 0);
      const std::int32_t slot = shown.GetCurrentRecordNumber();
      shown.DeleteRecord(buffer.data());
      rows.erase(slot);
    } else {
      // Any record changed through the other cursor: it enters or leaves the
      // filtered view when the shown cursor notices the change.
      auto it = rows.begin();
      std::advance(it, static_cast<long>(random() % rows.size()));
      TModelRow& row = it->second;
      std::vector<std::uint8_t> current;
      ASSERT_TRUE(GoToCode(other, row.Code, current));
      row.Name = RandomModelName(random);
      row.Group = static_cast<std::int16_t>(random() % 3);
      FillRecord(other, row, current.data());
      other.ModifyRecord(current.data());
    }
    check(step);
  }
}

}  // namespace
}  // namespace norvik::test
