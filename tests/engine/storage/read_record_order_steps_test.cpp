// Steps in record order take the next record straight from the run the data
// file read last: deleted slots between live ones, the end of the table and
// a turn of direction still give every live record once, in slot order.
// Reading the records in place gives what the copying steps give.

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/engine_error_codes.h"

namespace norvik::test {
namespace {

class ReadRecordOrderStepsTest : public CursorTableTest {
 protected:
  // Count random rows appended to the model table, then single gaps (every
  // Every-th slot from Offset), the long run of deleted slots [RunFirst,
  // RunEnd) and the last slot deleted.
  std::vector<TModelRow> RowsWithGaps(TDataCursor& Cursor, unsigned Seed, int Count, std::size_t Every,
                                      std::size_t Offset, std::size_t RunFirst, std::size_t RunEnd) {
    std::mt19937 random(Seed);
    std::vector<TModelRow> rows = RandomRows(random, Count);
    AppendRows(Cursor, rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i % Every == Offset || (i >= RunFirst && i < RunEnd) || i + 1 == rows.size()) DeleteRow(Cursor, rows[i]);
    }
    return rows;
  }

  // RowsWithGaps with a unique index on the codes and a second cursor on the
  // table, in code order, that finds and changes rows by key (editor_).
  std::vector<TModelRow> CodedRowsWithGaps(TDataCursor& Cursor, unsigned Seed, int Count, std::size_t Every,
                                           std::size_t Offset, std::size_t RunFirst, std::size_t RunEnd) {
    std::vector<TModelRow> rows = RowsWithGaps(Cursor, Seed, Count, Every, Offset, RunFirst, RunEnd);
    Cursor.AddIndex(IndexOn("ByCode", {kCodeField}, true));
    editor_ = Cursor.Clone();
    editor_->SwitchToIndex("ByCode");
    return rows;
  }

  // Change, through editor_, of every third live row among the Span slots
  // after the cursor's record, with the row's record as found by its key.
  void ChangeRowsAhead(TDataCursor& Cursor, std::vector<TModelRow>& Rows, std::int32_t Span,
                       const std::function<void(TModelRow&, std::vector<std::uint8_t>&)>& Change) {
    const std::int32_t from = Cursor.GetCurrentRecordNumber();
    for (TModelRow& row : Rows) {
      if (!row.Live || row.Slot <= from || row.Slot > from + Span || row.Slot % 3 != 0) continue;
      std::vector<std::uint8_t> record = RecordOf(*editor_, row);
      ASSERT_TRUE(editor_->FindKey(TKeySearch{.Data = record.data()}, record.data()));
      Change(row, record);
    }
  }

  // Inserts the row through Cursor; the row gets its slot and auto-increment value.
  static void InsertRow(TDataCursor& Cursor, TModelRow& Row) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
    FillRecord(Cursor, Row, image.data());
    Cursor.InsertRecord(image.data());
    Row.Slot = Cursor.GetCurrentRecordNumber();
    Row.AutoInc = TDataCursor::GetRecordAutoIncValue(image.data());
    Row.Live = true;
  }

  std::unique_ptr<TDataCursor> editor_;
};

TEST_F(ReadRecordOrderStepsTest, StepsSkipDeletedSlotsAndStopAtTheEnds) {
  TDataCursor& cursor = OpenModelTable();
  std::vector<TModelRow> rows = RowsWithGaps(cursor, 9, 1200, 7, 3, 300, 700);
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

// A cursor reading in place and its clone copying step by step, in turns, over
// a table with deleted slots: the same records in the same order and the same
// end, in record order as in an index order, with a filter or a range, and
// with records changed ahead of the scan by another cursor. The bytes handed
// over stay as they were while the clone's steps read runs of their own.
// So too where the cursor hands over the records of a run together: the
// cursor then stands on the last of them.
TEST_F(ReadRecordOrderStepsTest, RecordsReadInPlaceAreThoseTheCopyingStepsGive) {
  TDataCursor& cursor = OpenModelTable();
  std::vector<TModelRow> rows = CodedRowsWithGaps(cursor, 17, 3000, 5, 1, 1200, 1500);
  TFilter* filter = nullptr;
  const auto filterOn = [&](TDataCursor& Cursor, const char* Text) {
    TAddFilterOptions options;
    options.Expression = Text;
    filter = Cursor.AddFilter(options);
    Cursor.ActivateFilter(filter);
  };
  const auto codeKey = [](TDataCursor& Cursor, std::int32_t Code) {
    std::vector<std::uint8_t> key(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
    Cursor.PutTableField(kCodeField, key.data(), reinterpret_cast<const std::uint8_t*>(&Code));
    return key;
  };
  struct TCase {
    const char* Name;
    std::function<void(TDataCursor&)> Set;
    // Rows changed ahead of the scan once it has taken this many steps.
    int ChangeAfter = -1;
  };
  const std::vector<TCase> cases = {
      {"record order", [](TDataCursor& C) { C.SwitchToIndexNo(kRecordOrderIndex); }},
      {"record order, rows changed ahead",
       [](TDataCursor& C) { C.SwitchToIndexNo(kRecordOrderIndex); }, 500},
      {"record order, filtered",
       [&](TDataCursor& C) {
         C.SwitchToIndexNo(kRecordOrderIndex);
         filterOn(C, "GRP = 1");
       }},
      {"code order", [](TDataCursor& C) { C.SwitchToIndex("ByCode"); }, 300},
      {"code order, in a range",
       [&](TDataCursor& C) {
         C.SwitchToIndex("ByCode");
         const auto low = codeKey(C, -1000);
         const auto high = codeKey(C, 3000);
         C.SetRange(TKeySource::Record, {low.data(), 0}, {high.data(), 0});
       }},
  };
  const auto size = static_cast<std::size_t>(cursor.GetRecordSize());
  std::int32_t nextCode = 100000;
  for (const bool together : {false, true}) {
    for (const TCase& scanCase : cases) {
      SCOPED_TRACE(std::string(scanCase.Name) + (together ? ", handed over together" : ""));
      cursor.CancelRange();
      if (filter != nullptr) cursor.DropFilter(filter);
      filter = nullptr;
      scanCase.Set(cursor);
      auto twin = cursor.Clone();
      std::vector<std::uint8_t> copied(size, 0);
      std::vector<std::uint8_t> current(size, 0);
      cursor.MoveToBOF();
      twin->MoveToBOF();
      int steps = 0;
      int calls = 0;
      std::int32_t most = 0;
      bool changed = false;
      for (;;) {
        std::uint16_t code = 1;
        TRecordsInPlace records;
        if (together) {
          ASSERT_EQ(cursor.NextRecordsInPlace(records, code), records.Count);
        } else {
          records.First = cursor.NextRecordInPlace(code);
          records.Count = records.First != nullptr ? 1 : 0;
        }
        most = std::max(most, records.Count);
        if (records.Count == 0) {
          ASSERT_EQ(records.First, nullptr);
          const std::uint16_t copyCode = twin->GetNextRecord(copied.data());
          ASSERT_NE(copyCode, 0) << "step " << steps;
          ASSERT_EQ(code, copyCode);
          break;
        }
        ASSERT_EQ(code, 0);
        for (std::int32_t n = 0; n < records.Count; ++n) {
          ASSERT_EQ(twin->GetNextRecord(copied.data()), 0) << "step " << steps;
          ASSERT_EQ(std::memcmp(records[n], copied.data(), size), 0)
              << "record " << TDataCursor::GetRecordNumber(records[n]) << " instead of "
              << TDataCursor::GetRecordNumber(copied.data());
          ++steps;
        }
        ASSERT_EQ(cursor.GetCurrentRecordNumber(), twin->GetCurrentRecordNumber());
        ASSERT_EQ(cursor.GetRecordNo(), twin->GetRecordNo());
        if (++calls % 7 == 0) {
          // The cursor's own copy is the last record it handed over.
          ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
          ASSERT_EQ(current, copied);
        }
        if (!changed && scanCase.ChangeAfter >= 0 && steps >= scanCase.ChangeAfter) {
          changed = true;
          // Live rows of the slots ahead of both cursors get new codes.
          ChangeRowsAhead(cursor, rows, 400,
                          [&](TModelRow& Row, std::vector<std::uint8_t>& Record) {
                            Row.Code = nextCode++;
                            FillRecord(*editor_, Row, Record.data());
                            editor_->ModifyRecord(Record.data());
                          });
        }
      }
      EXPECT_GT(steps, 100);
      // In an index order the records come one at a time.
      if (cursor.IndexNo() != kRecordOrderIndex) {
        EXPECT_EQ(most, 1) << int{cursor.IndexNo()};
      }
      // Rows whose keys changed ahead of a scan in key order come again at the end.
      if (scanCase.ChangeAfter < 0 || cursor.IndexNo() == kRecordOrderIndex) {
        EXPECT_EQ(steps, cursor.GetRecordCount());
      }
      // At the end it stays at the end.
      std::uint16_t code = 0;
      EXPECT_EQ(cursor.NextRecordInPlace(code), nullptr);
      EXPECT_EQ(code, kEndOfFile);
      TRecordsInPlace records;
      code = 0;
      EXPECT_EQ(cursor.NextRecordsInPlace(records, code), 0);
      EXPECT_EQ(code, kEndOfFile);
    }
  }
  EXPECT_EQ(RecordsDiffer(cursor, rows), "");
}

// A scan reading in place is interrupted after some steps: a filter is
// switched on, records ahead are changed by another cursor, the
// scan's own copy of its record is read while another cursor reads runs of
// its own, or the cursor leaves record order and comes back. The steps after
// it give exactly the records then visible after the current one, with their
// bytes as they now are.
TEST_F(ReadRecordOrderStepsTest, StepsInPlaceAfterAnInterruptionSeeWhatChanged) {
  TDataCursor& cursor = OpenModelTable();
  std::vector<TModelRow> rows = CodedRowsWithGaps(cursor, 23, 4000, 9, 4, 2500, 2600);
  TFilter* filter = nullptr;
  std::int32_t nextCode = 200000;
  struct TCase {
    const char* Name;
    std::function<void()> Interrupt;
    bool Filtered = false;
  };
  const std::vector<TCase> cases = {
      {"filter switched on",
       [&] {
         TAddFilterOptions options;
         options.Expression = "GRP = 1";
         filter = cursor.AddFilter(options);
         cursor.ActivateFilter(filter);
       },
       true},
      {"records ahead changed by another cursor",
       [&] {
         ChangeRowsAhead(cursor, rows, 600, [&](TModelRow& Row, std::vector<std::uint8_t>& Record) {
           Row.Code = nextCode++;
           FillRecord(*editor_, Row, Record.data());
           editor_->ModifyRecord(Record.data());
         });
       }},
      {"own copy read while another cursor reads runs",
       [&] {
         std::vector<std::uint8_t> current(static_cast<std::size_t>(cursor.GetRecordSize()));
         ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
         auto other = cursor.Clone();
         other->SwitchToIndexNo(kRecordOrderIndex);
         other->MoveToBOF();
         std::uint16_t code = 0;
         while (other->NextRecordInPlace(code) != nullptr) {
         }
       }},
      {"index order and back",
       [&] {
         const std::int32_t at = cursor.GetCurrentRecordNumber();
         cursor.SwitchToIndex("ByCode");
         cursor.SwitchToIndexNo(kRecordOrderIndex);
         // A record-order bookmark is the record number.
         ASSERT_TRUE(cursor.GotoBookmark(reinterpret_cast<const std::uint8_t*>(&at), {}));
       }},
  };
  const auto size = static_cast<std::size_t>(cursor.GetRecordSize());
  for (const TCase& scanCase : cases) {
    SCOPED_TRACE(scanCase.Name);
    if (filter != nullptr) cursor.DropFilter(filter);
    filter = nullptr;
    cursor.SwitchToIndexNo(kRecordOrderIndex);
    cursor.MoveToBOF();
    std::uint16_t code = 0;
    for (int step = 0; step < 700; ++step) ASSERT_NE(cursor.NextRecordInPlace(code), nullptr);
    scanCase.Interrupt();
    const std::int32_t from = cursor.GetCurrentRecordNumber();
    std::vector<const TModelRow*> expected;
    for (const TModelRow& row : rows) {
      if (row.Live && row.Slot > from && (!scanCase.Filtered || row.Group == 1)) expected.push_back(&row);
    }
    std::size_t seen = 0;
    while (const std::uint8_t* bytes = cursor.NextRecordInPlace(code)) {
      ASSERT_LT(seen, expected.size());
      const TModelRow& row = *expected[seen];
      ASSERT_EQ(cursor.GetCurrentRecordNumber(), row.Slot) << "step " << seen;
      const std::vector<std::uint8_t> record = RecordOf(cursor, row);
      ASSERT_EQ(std::memcmp(bytes + kRecordPrefixSize, record.data() + kRecordPrefixSize, size - kRecordPrefixSize), 0)
          << "slot " << row.Slot;
      ++seen;
    }
    EXPECT_EQ(code, kEndOfFile);
    EXPECT_EQ(seen, expected.size());
  }
  EXPECT_EQ(RecordsDiffer(cursor, rows), "");
}

// Another cursor of this process deletes, edits or deletes and inserts
// records ahead of a scan in record order, on a table held exclusively (the
// other cursor joins it) or shared. The steps after it give exactly the
// records then live after the scan's record, with their bytes as they now
// are: never a deleted one, whether the step reads in place, within the run
// read last or beyond it, or copies, forward or back, or the records of a
// run are handed over together.
TEST_F(ReadRecordOrderStepsTest, StepsNeverHandOverRecordsAnotherCursorDeletedAhead) {
  constexpr int kRows = 3000;
  constexpr int kStepsBefore = 700;
  struct TCase {
    const char* Name;
    // The first slot after the scan's record whose live rows change, and how
    // many slots from there.
    std::int32_t From;
    std::int32_t Span;
    enum { Delete, Edit, DeleteAndInsert } Change;
    // The changed records are written out and the record cache emptied, so
    // that the scan reads them from the file.
    bool WrittenOut = false;
    // The changes are behind the scan's record (From slots before it on),
    // and the scan steps back.
    bool Backward = false;
  };
  const std::vector<TCase> cases = {
      {"deleted within the run", 1, 12, TCase::Delete},
      {"deleted beyond the run", 1800, 30, TCase::Delete},
      {"deleted beyond the run, read back from the file", 1800, 30, TCase::Delete, true},
      {"deleted and a new record in the freed slot", 1, 6, TCase::DeleteAndInsert},
      {"deleted far ahead and a new record in the freed slot", 1800, 6, TCase::DeleteAndInsert},
      {"edited within the run", 1, 12, TCase::Edit},
      {"deleted behind, stepping back", 1, 12, TCase::Delete, false, true},
  };
  int table = 0;
  std::int32_t nextCode = 300000;
  enum class TRead { InPlace, Copied, Together };
  for (const bool exclusive : {true, false}) {
    for (const TRead read : {TRead::InPlace, TRead::Copied, TRead::Together}) {
      const bool inPlace = read != TRead::Copied;
      for (const TCase& changeCase : cases) {
        // Steps back copy.
        if (changeCase.Backward && inPlace) continue;
        SCOPED_TRACE(std::string(changeCase.Name) + (exclusive ? ", exclusive" : ", shared") +
                     (read == TRead::InPlace  ? ", in place"
                      : read == TRead::Copied ? ", copied"
                                              : ", in place, the steps after the change together"));
        // A failed check ends this case only.
        [&] {
          const std::string name = "M" + std::to_string(++table);
          // A primary index, so that an insert takes the slot a delete freed.
          NewCursor(name, true)
              .CreateTable(0, 0, 1, 0, false, "", "", 1024, ModelFields(),
                           {IndexOn("", {kCodeField}, true)}, true, false);
          std::mt19937 random(31 + static_cast<unsigned>(table));
          std::vector<TModelRow> rows = RandomRows(random, kRows);
          {
            TDataCursor& filler = NewCursor(name, true);
            filler.Open();
            for (TModelRow& row : rows) InsertRow(filler, row);
            filler.Close(false);
          }
          TDataCursor& cursor = NewCursor(name, exclusive);
          cursor.Open();
          std::unique_ptr<TDataCursor> editor;
          if (exclusive) {
            editor = cursor.Clone();
          } else {
            editor = std::make_unique<TDataCursor>(directory);
            editor->SetTableName(name);
            editor->Open();
          }
          cursor.SwitchToIndexNo(kRecordOrderIndex);
          const auto size = static_cast<std::size_t>(cursor.GetRecordSize());
          std::vector<std::uint8_t> copied(size, 0);
          std::uint16_t code = 0;
          bool back = false;
          // After the change, records handed over together are taken one by one.
          bool together = false;
          TRecordsInPlace records;
          std::int32_t taken = 0;
          std::int32_t most = 0;
          const auto step = [&]() -> const std::uint8_t* {
            if (back) {
              code = cursor.GetPriorRecord(copied.data());
              return code == 0 ? copied.data() : nullptr;
            }
            if (together) {
              if (taken == records.Count) {
                taken = 0;
                if (cursor.NextRecordsInPlace(records, code) == 0) return nullptr;
                most = std::max(most, records.Count);
              }
              return records[taken++];
            }
            if (inPlace) return cursor.NextRecordInPlace(code);
            code = cursor.GetNextRecord(copied.data());
            return code == 0 ? copied.data() : nullptr;
          };
          cursor.MoveToBOF();
          for (int n = 0; n < kStepsBefore; ++n) ASSERT_NE(step(), nullptr);
          back = changeCase.Backward;
          const std::int32_t at = cursor.GetCurrentRecordNumber();
          std::vector<TModelRow> added;
          for (TModelRow& row : rows) {
            const std::int32_t first =
                changeCase.Backward ? at - changeCase.From - changeCase.Span + 1 : at + changeCase.From;
            if (!row.Live || row.Slot < first || row.Slot >= first + changeCase.Span) continue;
            std::vector<std::uint8_t> record = RecordOf(*editor, row);
            ASSERT_TRUE(editor->FindKey(TKeySearch{.Data = record.data()}, record.data()));
            if (changeCase.Change == TCase::Edit) {
              row.Code = nextCode++;
              FillRecord(*editor, row, record.data());
              editor->ModifyRecord(record.data());
              continue;
            }
            editor->DeleteRecord(record.data());
            row.Live = false;
            if (changeCase.Change == TCase::DeleteAndInsert) {
              TModelRow fresh = row;
              fresh.Code = nextCode++;
              InsertRow(*editor, fresh);
              ASSERT_EQ(fresh.Slot, row.Slot) << "the new record takes the freed slot";
              added.push_back(fresh);
            }
          }
          rows.insert(rows.end(), added.begin(), added.end());
          if (changeCase.WrittenOut) {
            editor->Table()->FlushBuffers({.Trim = true, .ForceHeaders = {.Data = true, .Index = true}});
            editor->Table()->DataFile().DropRecords();
          }
          std::vector<const TModelRow*> expected;
          for (const TModelRow& row : rows) {
            if (row.Live && (changeCase.Backward ? row.Slot < at : row.Slot > at)) expected.push_back(&row);
          }
          std::sort(expected.begin(), expected.end(), [&](const TModelRow* A, const TModelRow* B) {
            return changeCase.Backward ? A->Slot > B->Slot : A->Slot < B->Slot;
          });
          together = read == TRead::Together;
          std::size_t seen = 0;
          while (const std::uint8_t* bytes = step()) {
            ASSERT_LT(seen, expected.size());
            const TModelRow& row = *expected[seen];
            // Records handed over together: the cursor on the last of them.
            const bool onRecord = !together || taken == records.Count;
            const std::int32_t slot =
                onRecord ? cursor.GetCurrentRecordNumber() : TDataCursor::GetRecordNumber(bytes);
            ASSERT_EQ(bytes[0], 0) << "a deleted record handed over, slot " << slot;
            ASSERT_EQ(slot, row.Slot) << "step " << seen;
            // Every row was live before the changes: the place among the rows
            // shown follows from the steps.
            if (!changeCase.Backward && onRecord) {
              ASSERT_EQ(cursor.GetRecordNo(), kStepsBefore + 1 + static_cast<std::int32_t>(seen));
            }
            const std::vector<std::uint8_t> record = RecordOf(cursor, row);
            ASSERT_EQ(std::memcmp(bytes + kRecordPrefixSize, record.data() + kRecordPrefixSize,
                                  size - kRecordPrefixSize),
                      0)
                << "slot " << row.Slot;
            ++seen;
          }
          EXPECT_EQ(code, changeCase.Backward ? kBeginningOfFile : kEndOfFile);
          EXPECT_EQ(seen, expected.size());
          // The runs read after the change come several records at a time.
          if (together) {
            EXPECT_GT(most, 1);
          }
          editor.reset();
        }();
      }
    }
  }
}

// A filter switched on, a range set during a walk in record order, or the
// scan's own copy read, in the middle of a run whose records a scan takes
// together: the records handed over after it are exactly the live ones after
// the scan's record that the filter or range lets through, though the run
// was read before; each with its bytes as stored.
TEST_F(ReadRecordOrderStepsTest, RecordsHandedOverTogetherFollowWhatChangedMidRun) {
  enum class TChange { Filter, Range, OwnCopy };
  int table = 0;
  for (const bool exclusive : {true, false}) {
    for (const TChange change : {TChange::Filter, TChange::Range, TChange::OwnCopy}) {
      SCOPED_TRACE(std::string(exclusive ? "exclusive" : "shared") +
                   (change == TChange::Filter  ? ", filter switched on"
                    : change == TChange::Range ? ", range set during a walk"
                                               : ", own copy read"));
      const std::string name = "T" + std::to_string(++table);
      NewCursor(name, true)
          .CreateTable(0, 0, 1, 0, false, "", "", 1024, ModelFields(), {}, true, false);
      std::mt19937 random(57 + static_cast<unsigned>(table));
      std::vector<TModelRow> rows = RandomRows(random, 3000);
      // The filter and the range leave out a few records just after the
      // 1000th, within the run read before they are set; the runs after
      // stay long.
      const auto leftOut = [](std::size_t I) { return I > 1000 && I < 1100 && I % 7 == 0; };
      for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Group = leftOut(i) ? 2 : 1;
        rows[i].Code = static_cast<std::int32_t>(leftOut(i) ? 100000 + i : i);
      }
      {
        TDataCursor& filler = NewCursor(name, true);
        filler.Open();
        AppendRows(filler, rows);
        filler.AddIndex(IndexOn("ByCode", {kCodeField}, true));
        filler.Close(false);
      }
      TDataCursor& cursor = NewCursor(name, exclusive);
      cursor.Open();
      if (change == TChange::Range) {
        cursor.SwitchToIndex("ByCode");
        cursor.EnterRecordOrder();
      } else {
        cursor.SwitchToIndexNo(kRecordOrderIndex);
      }
      const auto size = static_cast<std::size_t>(cursor.GetRecordSize());
      cursor.MoveToBOF();
      std::uint16_t code = 0;
      // Into the middle of a long run, stepping.
      for (int n = 0; n < 1000; ++n) ASSERT_NE(cursor.NextRecordInPlace(code), nullptr);
      std::vector<std::uint8_t> current(size, 0);
      if (change == TChange::Filter) {
        TAddFilterOptions options;
        options.Expression = "GRP = 1";
        cursor.ActivateFilter(cursor.AddFilter(options));
      } else if (change == TChange::Range) {
        std::vector<std::uint8_t> low(size, 0);
        std::vector<std::uint8_t> high(size, 0);
        const std::int32_t lowCode = 0;
        const std::int32_t highCode = 99999;
        cursor.PutTableField(kCodeField, low.data(),
                             reinterpret_cast<const std::uint8_t*>(&lowCode));
        cursor.PutTableField(kCodeField, high.data(),
                             reinterpret_cast<const std::uint8_t*>(&highCode));
        cursor.SetRange(TKeySource::Record, {low.data(), 0}, {high.data(), 0});
      } else {
        ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
      }
      const std::int32_t from = cursor.GetCurrentRecordNumber();
      std::vector<const TModelRow*> expected;
      for (const TModelRow& row : rows) {
        if (row.Live && row.Slot > from && (change == TChange::OwnCopy || row.Group == 1)) {
          expected.push_back(&row);
        }
      }
      std::size_t seen = 0;
      std::int32_t most = 0;
      TRecordsInPlace records;
      while (cursor.NextRecordsInPlace(records, code) > 0) {
        most = std::max(most, records.Count);
        for (std::int32_t n = 0; n < records.Count; ++n, ++seen) {
          ASSERT_LT(seen, expected.size());
          const TModelRow& row = *expected[seen];
          ASSERT_EQ(TDataCursor::GetRecordNumber(records[n]), row.Slot) << "record " << seen;
          const std::vector<std::uint8_t> record = RecordOf(cursor, row);
          ASSERT_EQ(std::memcmp(records[n] + kRecordPrefixSize, record.data() + kRecordPrefixSize,
                                size - kRecordPrefixSize),
                    0)
              << "slot " << row.Slot;
        }
        ASSERT_EQ(cursor.GetCurrentRecordNumber(), expected[seen - 1]->Slot);
      }
      EXPECT_EQ(code, kEndOfFile);
      EXPECT_EQ(seen, expected.size());
      // A filter reads the records into the record cache, and cached records
      // come one at a time; otherwise the runs' records come together.
      if (change != TChange::Filter) {
        EXPECT_GT(most, 1);
      }
    }
  }
}

}  // namespace
}  // namespace norvik::test
