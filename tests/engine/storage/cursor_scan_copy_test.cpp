// A scan step hands the record straight from the read-ahead run to the
// caller; the cursor's own copy of the record is filled from that run only
// when something reads it. These tests interleave two cursors on one table,
// each stepping through its own part of the file, so that the run one of
// them stepped through is read over by the other before the copy is used.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/engine_error_codes.h"

namespace norvik::test {
namespace {

// Rows enough for several read-ahead runs of the model table.
constexpr int kRows = 9000;

class CursorScanCopyTest : public CursorTableTest {
 protected:
  // The model table with a unique index on CODE, and a clone of its cursor.
  TDataCursor& OpenScanTable() {
    TDataCursor& cursor = OpenModelTable();
    rows = RandomRows(generator, kRows);
    AppendRows(cursor, rows);
    cursor.AddIndex(IndexOn("ByCode", {kCodeField}, true));
    other = cursor.Clone();
    return cursor;
  }

  // "" when the cursor's copy of its record holds the bytes it handed over.
  static std::string CopyDiffers(TDataCursor& Cursor, const std::vector<std::uint8_t>& Handed,
                                 const char* Which) {
    const std::uint8_t* copy = Cursor.GetRecordBufferData();
    if (std::memcmp(copy, Handed.data(), Handed.size()) == 0) return "";
    return std::string(Which) + " holds record " +
           std::to_string(TDataCursor::GetRecordNumber(copy)) + " instead of " +
           std::to_string(TDataCursor::GetRecordNumber(Handed.data()));
  }

  TModelRow& RowOfSlot(std::int32_t Slot) { return rows[static_cast<std::size_t>(Slot - 1)]; }

  std::mt19937 generator{2311};
  std::vector<TModelRow> rows;
  std::unique_ptr<TDataCursor> other;
};

// Random steps of two cursors, one forward from the start and one backward
// from the end, with reads of their copies at random moments: directly, by
// going to the other cursor's record, and by resynchronising on it.
TEST_F(CursorScanCopyTest, TheCursorsCopyHoldsTheRecordItHandedOver) {
  TDataCursor& first = OpenScanTable();
  TDataCursor& second = *other;
  const auto size = static_cast<std::size_t>(first.GetRecordSize());
  for (const char* order : {"", "ByCode"}) {
    SCOPED_TRACE(*order == 0 ? "record order" : order);
    if (*order == 0) {
      first.SwitchToIndexNo(kRecordOrderIndex);
      second.SwitchToIndexNo(kRecordOrderIndex);
    } else {
      first.SwitchToIndex(order);
      second.SwitchToIndex(order);
    }
    std::vector<std::uint8_t> firstBuffer(size, 0);
    std::vector<std::uint8_t> secondBuffer(size, 0);
    first.MoveToBOF();
    second.MoveToEOF();
    ASSERT_EQ(first.GetNextRecord(firstBuffer.data()), 0);
    ASSERT_EQ(second.GetPriorRecord(secondBuffer.data()), 0);
    std::int32_t steps = 0;
    for (int action = 0; action < 12000; ++action) {
      SCOPED_TRACE(action);
      switch (generator() % 12) {
        case 0: case 1: case 2: case 3: case 4:
          if (first.GetNextRecord(firstBuffer.data()) != 0) {
            first.MoveToBOF();
            ASSERT_EQ(first.GetNextRecord(firstBuffer.data()), 0);
          }
          ++steps;
          break;
        case 5: case 6: case 7: case 8:
          if (second.GetPriorRecord(secondBuffer.data()) != 0) {
            second.MoveToEOF();
            ASSERT_EQ(second.GetPriorRecord(secondBuffer.data()), 0);
          }
          ++steps;
          break;
        case 9:
          ASSERT_EQ(CopyDiffers(first, firstBuffer, "the first cursor"), "");
          ASSERT_EQ(CopyDiffers(second, secondBuffer, "the second cursor"), "");
          break;
        case 10: {
          // Goes by the other cursor's copy of its record.
          ASSERT_EQ(second.GotoCursor(first), 0);
          ASSERT_EQ(second.GetCurrentRecord(secondBuffer.data()), 0);
          ASSERT_EQ(std::memcmp(secondBuffer.data(), firstBuffer.data(), size), 0);
          break;
        }
        default: {
          // Back onto the record its copy holds.
          const std::int32_t number = first.GetCurrentRecordNumber();
          first.Resync();
          ASSERT_EQ(first.GetCurrentRecordNumber(), number);
          ASSERT_EQ(CopyDiffers(first, firstBuffer, "the first cursor"), "");
          break;
        }
      }
    }
    EXPECT_GT(steps, kRows / 2);
    EXPECT_EQ(CopyDiffers(first, firstBuffer, "the first cursor"), "");
    EXPECT_EQ(CopyDiffers(second, secondBuffer, "the second cursor"), "");
  }
}

// An update and a delete after a step whose run another cursor has read over
// since: the update takes the old key from the cursor's copy, and the delete
// compares the caller's copy with it.
TEST_F(CursorScanCopyTest, EditsAfterAStepWorkOnTheRecordStepped) {
  TDataCursor& editor = OpenScanTable();
  TDataCursor& reader = *other;
  editor.SwitchToIndexNo(kRecordOrderIndex);
  reader.SwitchToIndexNo(kRecordOrderIndex);
  const auto size = static_cast<std::size_t>(editor.GetRecordSize());
  std::vector<std::uint8_t> buffer(size, 0);
  std::vector<std::uint8_t> readerBuffer(size, 0);
  std::int32_t nextCode = 10 * kRows;
  editor.MoveToBOF();
  reader.MoveToEOF();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // Deep into a run, then the reader reads runs at the other end.
    for (int i = 0; i < 97; ++i) ASSERT_EQ(editor.GetNextRecord(buffer.data()), 0);
    for (int i = 0; i < 1500; ++i) {
      if (reader.GetPriorRecord(readerBuffer.data()) != 0) reader.MoveToEOF();
    }
    TModelRow& row = RowOfSlot(TDataCursor::GetRecordNumber(buffer.data()));
    if (round % 2 == 0) {
      row.Code = nextCode++;
      std::vector<std::uint8_t> changed = buffer;
      FillRecord(editor, row, changed.data());
      editor.ModifyRecord(changed.data());
    } else {
      editor.DeleteRecord(buffer.data());
      row.Live = false;
    }
  }
  EXPECT_EQ(RecordsDiffer(editor, rows), "");
  EXPECT_EQ(CheckTable(editor), "");
}

}  // namespace
}  // namespace norvik::test
