// Scans that step through a table while the same process writes to it: the
// records read ahead for a stepping cursor never hide a later write.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/cursor_table_fixture.h"

namespace norvik::test {
namespace {

class CursorScanTest : public CursorTableTest {
 protected:
  // Rewrites the row's code through the record cache.
  void ChangeCode(TDataCursor& Cursor, TModelRow& Row, std::int32_t Code) {
    TRecord* record = nullptr;
    ASSERT_TRUE(Cursor.Table()->DataFile().GetRecord(&Cursor, Row.Slot, record));
    Row.Code = Code;
    Cursor.PutTableField(kCodeField, record->Data(), reinterpret_cast<const std::uint8_t*>(&Code));
    record->MarkDirty();
    Cursor.Table()->DataFile().ReleaseRecord(record);
  }

  // Written back and the cache cut back, so that written records may leave it.
  static void Flush(TDataCursor& Cursor) {
    Cursor.Table()->FlushBuffers({.Trim = true, .ForceHeaders = {.Data = true, .Index = true}});
  }

  // The rows in slot order as a stepping cursor reads them ("" when equal).
  std::string Differs(const std::vector<std::uint8_t>& Read, const TModelRow& Row,
                      TDataCursor& Cursor) {
    const std::vector<std::uint8_t> expected = RecordOf(Cursor, Row);
    if (std::memcmp(Read.data() + kRecordPrefixSize, expected.data() + kRecordPrefixSize,
                    expected.size() - kRecordPrefixSize) != 0) {
      return "slot " + std::to_string(Row.Slot) + " reads stale bytes";
    }
    return "";
  }

  std::mt19937 generator{77};
  std::vector<TModelRow> rows;
};

// Each case writes ahead of a forward scan (or behind a backward one) at a
// different moment relative to the read-ahead, with and without write-back.
TEST_F(CursorScanTest, WritesBetweenStepsAreSeenByTheScan) {
  struct TCase {
    const char* Name;
    bool ChangeBeforeScan;  // the record is cached and dirty before the first read
    bool FlushAfterChange;  // written back (and possibly dropped from the cache)
    bool Backward;
  };
  const TCase cases[] = {
      {"mid-scan change, kept in cache", false, false, false},
      {"mid-scan change, written back", false, true, false},
      {"change before scan, written back mid-scan", true, true, false},
      {"change before scan, kept dirty", true, false, false},
      {"backward mid-scan change, written back", false, true, true},
  };
  TDataCursor& cursor = OpenModelTable();
  rows = RandomRows(generator, 3000);
  AppendRows(cursor, rows);
  TDataCursor& scanner = cursor;
  scanner.SwitchToIndexNo(kRecordOrderIndex);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(scanner.GetRecordSize()));
  std::int32_t nextCode = 1000000;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Inside the run the scan reads first.
    const std::size_t ahead = c.Backward ? rows.size() - 100 : 100;
    TModelRow& target = rows[ahead];
    TModelRow& early = rows[c.Backward ? rows.size() - 5 : 5];
    // The scan starts with nothing cached but what the case changes.
    Flush(cursor);
    cursor.Table()->DiscardBuffers({.Trim = true});
    if (c.ChangeBeforeScan) {
      ChangeCode(cursor, target, nextCode++);
      ChangeCode(cursor, early, nextCode++);
    }
    if (c.Backward) {
      scanner.MoveToEOF();
    } else {
      scanner.MoveToBOF();
    }
    std::size_t seen = 0;
    for (;;) {
      const std::uint16_t code =
          c.Backward ? scanner.GetPriorRecord(buffer.data()) : scanner.GetNextRecord(buffer.data());
      if (code != 0) break;
      const std::size_t index = c.Backward ? rows.size() - 1 - seen : seen;
      ASSERT_LT(seen, rows.size());
      ASSERT_EQ(Differs(buffer, rows[index], cursor), "");
      ++seen;
      if (seen == 10) {
        if (!c.ChangeBeforeScan) ChangeCode(cursor, target, nextCode++);
        if (c.FlushAfterChange) Flush(cursor);
      }
    }
    EXPECT_EQ(seen, rows.size());
  }
  EXPECT_EQ(RecordsDiffer(cursor, rows), "");
}

}  // namespace
}  // namespace norvik::test