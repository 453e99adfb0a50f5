// Scans that step through a table while the same process writes to it: the
// records read ahead for a stepping cursor never hide a later write.

#include <gtest/gtest.h>

#include <algorithm>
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

// A scan by an index reads the leaves after the one it reaches along, and
// the records of consecutive entries in runs across leaves. Rows in key
// order (one long run) and shuffled (runs of one), both directions, from a
// cold cache and with the walk's pages pushed out part-way: every row comes
// in key order with its own bytes, and the page cache stays in its budget.
TEST_F(CursorScanTest, IndexScansReadAheadAcrossLeaves) {
  struct TCase {
    const char* Name;
    bool KeyOrder;  // the records were appended in key order
    bool Backward;
    bool DropMidway;  // the caches are dropped after a third of the rows
  };
  const TCase cases[] = {
      {"key order, forward", true, false, false},
      {"key order, backward", true, true, false},
      {"key order, forward, caches dropped", true, false, true},
      {"shuffled, forward", false, false, false},
      {"shuffled, backward, caches dropped", false, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TModelRow> model = RandomRows(generator, 12000);
    if (c.KeyOrder) {
      std::sort(model.begin(), model.end(), [](const TModelRow& A, const TModelRow& B) { return A.Code < B.Code; });
    }
    const std::string name = "S" + std::to_string(&c - cases);
    NewCursor(name, true).CreateTable(0, 0, 1, 0, false, "", "", 1024, ModelFields(), {}, true, false);
    TDataCursor& cursor = NewCursor(name, true);
    cursor.Open();
    AppendRows(cursor, model);
    cursor.AddIndex(IndexOn("ByCode", {kCodeField}, true));
    cursor.SwitchToIndex("ByCode");
    std::vector<const TModelRow*> order;
    for (const TModelRow& row : model) order.push_back(&row);
    std::sort(order.begin(), order.end(), [](const TModelRow* A, const TModelRow* B) { return A->Code < B->Code; });
    if (c.Backward) std::reverse(order.begin(), order.end());
    Flush(cursor);
    cursor.Table()->DiscardBuffers({.Trim = true});
    if (c.Backward) {
      cursor.MoveToEOF();
    } else {
      cursor.MoveToBOF();
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor.GetRecordSize()));
    std::size_t seen = 0;
    for (;;) {
      const std::uint16_t code = c.Backward ? cursor.GetPriorRecord(buffer.data()) : cursor.GetNextRecord(buffer.data());
      if (code != 0) break;
      ASSERT_LT(seen, order.size());
      ASSERT_EQ(Differs(buffer, *order[seen], cursor), "") << "row " << seen;
      ++seen;
      if (c.DropMidway && seen == order.size() / 3) {
        Flush(cursor);
        cursor.Table()->DiscardBuffers({.Trim = true});
      }
      ASSERT_LE(cursor.Table()->IndexFile().CachedPageCount(cursor.IndexSlot()),
                cursor.Table()->IndexFile().PageCacheCapacity(cursor.IndexSlot()));
    }
    EXPECT_EQ(seen, order.size());
  }
}

}  // namespace
}  // namespace norvik::test