// Steps in record order take the next record straight from the run the data
// file read last: deleted slots between live ones, the end of the table and
// a turn of direction still give every live record once, in slot order.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/engine_error_codes.h"

namespace norvik::test {
namespace {

class ReadRecordOrderStepsTest : public CursorTableTest {};

TEST_F(ReadRecordOrderStepsTest, StepsSkipDeletedSlotsAndStopAtTheEnds) {
  std::mt19937 random(9);
  TDataCursor& cursor = OpenModelTable();
  std::vector<TModelRow> rows = RandomRows(random, 1200);
  AppendRows(cursor, rows);
  // Single gaps, a long run of deleted slots and the last slot.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i % 7 == 3 || (i >= 300 && i < 700) || i + 1 == rows.size()) DeleteRow(cursor, rows[i]);
  }
  std::vector<const TModelRow*> live;
  for (const TModelRow& row : rows) {
    if (row.Live) live.push_back(&row);
  }
  cursor.SwitchToIndexNo(kRecordOrderIndex);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor.GetRecordSize()));
  const auto expectRow = [&](const TModelRow& Row) {
    const std::vector<std::uint8_t> expected = RecordOf(cursor, Row);
    EXPECT_EQ(std::memcmp(buffer.data() + kRecordPrefixSize, expected.data() + kRecordPrefixSize,
                          expected.size() - kRecordPrefixSize),
              0)
        << "slot " << Row.Slot;
    EXPECT_EQ(cursor.GetCurrentRecordNumber(), Row.Slot);
  };
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "cold" : "warm");
    cursor.MoveToBOF();
    std::size_t seen = 0;
    while (cursor.GetNextRecord(buffer.data()) == 0) {
      ASSERT_LT(seen, live.size());
      expectRow(*live[seen]);
      ++seen;
      EXPECT_EQ(cursor.GetRecordNo(), static_cast<std::int32_t>(seen));
    }
    EXPECT_EQ(seen, live.size());
    // At the end the step answers the end again, and the way back starts
    // from the last live record.
    EXPECT_EQ(cursor.GetNextRecord(buffer.data()), kEndOfFile);
    ASSERT_EQ(cursor.GetPriorRecord(buffer.data()), 0);
    expectRow(*live.back());
    ASSERT_EQ(cursor.GetPriorRecord(buffer.data()), 0);
    expectRow(*live[live.size() - 2]);
    // Forward again from there: the record after it, then on to the end.
    ASSERT_EQ(cursor.GetNextRecord(buffer.data()), 0);
    expectRow(*live.back());
    EXPECT_EQ(cursor.GetNextRecord(buffer.data()), kEndOfFile);
  }
  // The record buffer holds what the last step handed over.
  cursor.MoveToBOF();
  ASSERT_EQ(cursor.GetNextRecord(buffer.data()), 0);
  ASSERT_EQ(cursor.GetNextRecord(buffer.data()), 0);
  std::vector<std::uint8_t> current(buffer.size());
  ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
  EXPECT_EQ(current, buffer);
}

}  // namespace
}  // namespace norvik::test
