// Navigation, positions, bookmarks, clones, key searches and ranges of a
// cursor against a sorted model of a random table, in every kind of index
// order and in record order.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_error_probe.h"

namespace norvik::test {
namespace {

// Comparison of two rows over the first Fields key fields, in index order.
using TRowCompare = std::function<int(const TModelRow&, const TModelRow&, int Fields)>;

template <typename T>
int Order(const T& A, const T& B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

// Nulls first; strings byte by byte, a proper prefix first.
int OrderNames(const std::optional<std::string>& A, const std::optional<std::string>& B) {
  if (!A || !B) return Order(A.has_value(), B.has_value());
  return Order(*A, *B);
}

struct TIndexModel {
  TIndexDef Def;
  int FieldCount;
  TRowCompare Compare;
};

std::vector<TIndexModel> IndexModels() {
  return {
      {IndexOn("", {kIdField}, true), 1,
       [](const TModelRow& a, const TModelRow& b, int) { return Order(a.AutoInc, b.AutoInc); }},
      {IndexOn("ByCode", {kCodeField}, true), 1,
       [](const TModelRow& a, const TModelRow& b, int) { return Order(a.Code, b.Code); }},
      {IndexOn("ByName", {kNameField}, false), 1,
       [](const TModelRow& a, const TModelRow& b, int) { return OrderNames(a.Name, b.Name); }},
      {IndexOn("ByNameNoCase", {kNameField}, false, false, true), 1,
       [](const TModelRow& a, const TModelRow& b, int) {
         auto upper = [](const std::optional<std::string>& n) {
           return n ? std::optional<std::string>(UpperAscii(*n)) : std::nullopt;
         };
         return OrderNames(upper(a.Name), upper(b.Name));
       }},
      // Descending over all of the key: equal groups come newest first.
      {IndexOn("ByGroupDesc", {kGroupField}, false, true), 1,
       [](const TModelRow& a, const TModelRow& b, int) { return -Order(a.Group, b.Group); }},
      // The group ascending, then the name descending (nulls last).
      {IndexOn("ByGroupName", {kGroupField, kNameField}, false, false, false, {false, true}), 2,
       [](const TModelRow& a, const TModelRow& b, int fields) {
         const int group = Order(a.Group, b.Group);
         if (group != 0 || fields < 2) return group;
         return -OrderNames(a.Name, b.Name);
       }},
      // Unique over two fields.
      {IndexOn("ByGroupCode", {kGroupField, kCodeField}, true), 2,
       [](const TModelRow& a, const TModelRow& b, int fields) {
         const int group = Order(a.Group, b.Group);
         if (group != 0 || fields < 2) return group;
         return Order(a.Code, b.Code);
       }},
  };
}

class CursorModelTest : public CursorTableTest {
 protected:
  // Live rows in the order of the index.
  std::vector<const TModelRow*> Sorted(const TIndexModel& Index) const {
    std::vector<const TModelRow*> order;
    for (const TModelRow& row : rows) {
      if (row.Live) order.push_back(&row);
    }
    const bool suffix = !Index.Def.Unique;
    const int direction = Index.Def.Descending ? -1 : 1;
    std::stable_sort(order.begin(), order.end(), [&](const TModelRow* a, const TModelRow* b) {
      const int c = Index.Compare(*a, *b, Index.FieldCount);
      if (c != 0) return c < 0;
      return suffix && direction * Order(a->AutoInc, b->AutoInc) < 0;
    });
    return order;
  }

  std::int32_t CurrentSlot(TDataCursor& Cursor) {
    return TDataCursor::GetRecordNumber(Cursor.GetRecordBufferData());
  }

  // Forward and backward scans, positions, moves, bookmarks and a clone.
  void CheckNavigation(TDataCursor& Cursor, const std::vector<std::int32_t>& Expected,
                       const std::string& What) {
    SCOPED_TRACE(What);
    const auto count = static_cast<std::int32_t>(Expected.size());
    ASSERT_EQ(Cursor.GetRecordCount(), count);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Cursor.GetRecordSize()));
    Cursor.MoveToBOF();
    for (std::int32_t i = 0; i < count; ++i) {
      ASSERT_EQ(Cursor.GetNextRecord(buffer.data()), 0) << i;
      ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected[i]) << i;
      ASSERT_EQ(Cursor.GetRecordNo(), i + 1);
    }
    EXPECT_EQ(Cursor.GetNextRecord(buffer.data()), kEndOfFile);
    Cursor.MoveToEOF();
    for (std::int32_t i = count - 1; i >= 0; --i) {
      ASSERT_EQ(Cursor.GetPriorRecord(buffer.data()), 0) << i;
      ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected[i]) << i;
    }
    EXPECT_EQ(Cursor.GetPriorRecord(buffer.data()), kBeginningOfFile);
    if (count == 0) return;
    // Positions and moves from random places.
    std::int32_t place = 1;
    for (int trial = 0; trial < 200; ++trial) {
      const std::int32_t target = 1 + static_cast<std::int32_t>(random() % count);
      Cursor.SetRecordNo(target);
      ASSERT_EQ(Cursor.GetRecordNo(), target);
      ASSERT_EQ(CurrentSlot(Cursor), Expected[target - 1]);
      place = target;
      const std::int32_t distance = static_cast<std::int32_t>(random() % 2001) - 1000;
      Cursor.MoveBy(distance);
      const std::int64_t landing = std::int64_t{place} + distance;
      if (landing < 1) {
        ASSERT_TRUE(Cursor.AtBOF());
        ASSERT_EQ(Cursor.GetNextRecord(buffer.data()), 0);
        ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected[0]);
      } else if (landing > count) {
        ASSERT_TRUE(Cursor.AtEOF());
        ASSERT_EQ(Cursor.GetPriorRecord(buffer.data()), 0);
        ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected[count - 1]);
      } else {
        ASSERT_EQ(Cursor.GetCurrentRecord(buffer.data()), 0);
        ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected[landing - 1]);
        ASSERT_EQ(Cursor.GetRecordNo(), landing);
      }
    }
    // Bookmarks taken at one place and gone back to from another.
    std::vector<std::uint8_t> mark(Cursor.GetBookmarkSize());
    for (int trial = 0; trial < 50; ++trial) {
      const std::int32_t first = 1 + static_cast<std::int32_t>(random() % count);
      const std::int32_t second = 1 + static_cast<std::int32_t>(random() % count);
      Cursor.SetRecordNo(first);
      Cursor.GetBookmark(mark.data());
      Cursor.SetRecordNo(second);
      ASSERT_TRUE(Cursor.GotoBookmark(mark.data()));
      ASSERT_EQ(CurrentSlot(Cursor), Expected[first - 1]);
      ASSERT_EQ(Cursor.GetRecordNo(), first);
    }
    // A clone stands where the cursor stands and walks the same order.
    const std::int32_t start = 1 + static_cast<std::int32_t>(random() % count);
    Cursor.SetRecordNo(start);
    std::unique_ptr<TDataCursor> clone = Cursor.Clone();
    ASSERT_EQ(clone->GetCurrentRecord(buffer.data()), 0);
    ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected[start - 1]);
    ASSERT_EQ(clone->GetRecordCount(), count);
    for (std::int32_t i = start; i < std::min(count, start + 50); ++i) {
      ASSERT_EQ(clone->GetNextRecord(buffer.data()), 0);
      ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected[i]);
    }
    clone.reset();
  }

  // Key searches on the index: exact, nearest, leading fields and a
  // partial name, for probes from the table and probes between its values.
  void CheckSearches(TDataCursor& Cursor, const TIndexModel& Index,
                     const std::vector<const TModelRow*>& Order) {
    SCOPED_TRACE(Index.Def.IndexName);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Cursor.GetRecordSize()));
    for (int trial = 0; trial < 100; ++trial) {
      TModelRow probe = *Order[random() % Order.size()];
      if (trial % 3 == 1) probe.Code += 1;  // codes are 3 apart: never in the table
      if (trial % 3 == 2) probe.Group = static_cast<std::int16_t>(probe.Group + 7);
      const std::vector<std::uint8_t> record = RecordOf(Cursor, probe);
      for (int fields = Index.FieldCount; fields >= 1; --fields) {
        // Search on all fields of a unique index is exact unless Nearest.
        const int count = fields == Index.FieldCount ? 0 : fields;
        auto first = std::find_if(Order.begin(), Order.end(), [&](const TModelRow* row) {
          return Index.Compare(*row, probe, fields) >= 0;
        });
        const bool present = first != Order.end() && Index.Compare(**first, probe, fields) == 0;
        const bool found =
            Cursor.FindKey(TKeySearch{.Data = record.data(), .FieldCount = count, .Nearest = true},
                           buffer.data());
        ASSERT_EQ(found, present) << trial << " fields " << fields;
        const TModelRow* expected = first != Order.end() ? *first : Order.back();
        ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), expected->Slot)
            << trial << " fields " << fields;
        ASSERT_FALSE(Cursor.AtEOF());
        if (Index.Def.Unique && count == 0) {
          // Without Nearest a missing key leaves the cursor where it was.
          const std::int32_t before = CurrentSlot(Cursor);
          TModelRow missing = probe;
          missing.Code = probe.Code + 1 + 3 * 100000;
          missing.AutoInc = 100000000;
          const std::vector<std::uint8_t> absent = RecordOf(Cursor, missing);
          EXPECT_FALSE(Cursor.FindKey(TKeySearch{.Data = absent.data()}));
          EXPECT_EQ(CurrentSlot(Cursor), before);
        }
      }
    }
  }

  // Ranges from bounds of the table's values and between them.
  void CheckRanges(TDataCursor& Cursor, const TIndexModel& Index,
                   const std::vector<const TModelRow*>& Order) {
    SCOPED_TRACE(Index.Def.IndexName);
    for (int trial = 0; trial < 12; ++trial) {
      TModelRow low = *Order[random() % Order.size()];
      TModelRow high = *Order[random() % Order.size()];
      if (trial % 4 == 3) high.Code += 1;
      const bool withStart = trial % 4 != 1;
      const bool withEnd = trial % 4 != 2;
      const int fields = 1 + static_cast<int>(random() % Index.FieldCount);
      const int count = fields == Index.FieldCount ? 0 : fields;
      const std::vector<std::uint8_t> lowRecord = RecordOf(Cursor, low);
      const std::vector<std::uint8_t> highRecord = RecordOf(Cursor, high);
      Cursor.SetRange(TKeySource::Record,
                      TRangeBound{withStart ? lowRecord.data() : nullptr, count},
                      TRangeBound{withEnd ? highRecord.data() : nullptr, count});
      std::vector<std::int32_t> expected;
      for (const TModelRow* row : Order) {
        if ((!withStart || Index.Compare(*row, low, fields) >= 0) &&
            (!withEnd || Index.Compare(*row, high, fields) <= 0)) {
          expected.push_back(row->Slot);
        }
      }
      CheckRangeScan(Cursor, expected, "range " + std::to_string(trial));
      // Cancelling keeps the record the cursor stands on.
      if (!expected.empty()) {
        Cursor.SetRecordNo(static_cast<std::int32_t>(1 + random() % expected.size()));
        const std::int32_t slot = CurrentSlot(Cursor);
        Cursor.CancelRange();
        EXPECT_EQ(CurrentSlot(Cursor), slot);
      } else {
        Cursor.CancelRange();
      }
    }
  }

  void CheckRangeScan(TDataCursor& Cursor, const std::vector<std::int32_t>& Expected,
                      const std::string& What) {
    SCOPED_TRACE(What);
    ASSERT_EQ(Cursor.GetRecordCount(), static_cast<std::int32_t>(Expected.size()));
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Cursor.GetRecordSize()));
    Cursor.MoveToBOF();
    for (std::size_t i = 0; i < Expected.size(); ++i) {
      ASSERT_EQ(Cursor.GetNextRecord(buffer.data()), 0) << i;
      ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected[i]) << i;
      ASSERT_EQ(Cursor.GetRecordNo(), static_cast<std::int32_t>(i + 1));
    }
    EXPECT_EQ(Cursor.GetNextRecord(buffer.data()), kEndOfFile);
    Cursor.MoveToEOF();
    for (std::size_t i = Expected.size(); i-- > 0;) {
      ASSERT_EQ(Cursor.GetPriorRecord(buffer.data()), 0) << i;
      ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected[i]) << i;
    }
    // A backward move past the start ends before the first record; the next
    // record is the range's first.
    EXPECT_EQ(Cursor.GetPriorRecord(buffer.data()), kBeginningOfFile);
    if (!Expected.empty()) {
      ASSERT_EQ(Cursor.GetNextRecord(buffer.data()), 0);
      EXPECT_EQ(TDataCursor::GetRecordNumber(buffer.data()), Expected.front());
    }
  }

  std::vector<std::int32_t> Slots(const std::vector<const TModelRow*>& Order) {
    std::vector<std::int32_t> slots;
    for (const TModelRow* row : Order) slots.push_back(row->Slot);
    return slots;
  }

  long random() { return static_cast<long>(generator() >> 1); }

  std::mt19937 generator{20240611};
  std::vector<TModelRow> rows;
};

TEST_F(CursorModelTest, EveryIndexOrderAndRecordOrderAgreeWithTheModel) {
  TDataCursor& cursor = OpenModelTable();
  rows = RandomRows(generator, 20000);
  AppendRows(cursor, rows);
  // Some slots deleted: record order and the builds pass them.
  for (std::size_t i = 0; i < rows.size(); i += 97) DeleteRow(cursor, rows[i]);

  const std::vector<TIndexModel> models = IndexModels();
  cursor.AddPrimaryIndex(models[0].Def);
  for (std::size_t i = 1; i < models.size(); ++i) cursor.AddIndex(models[i].Def);

  for (const TIndexModel& index : models) {
    cursor.SwitchToIndex(index.Def.IndexName);
    ASSERT_FALSE(cursor.IsRecordOrder());
    const std::vector<const TModelRow*> order = Sorted(index);
    CheckNavigation(cursor, Slots(order), "index '" + index.Def.IndexName + "'");
    CheckSearches(cursor, index, order);
    CheckRanges(cursor, index, order);
  }

  cursor.SwitchToIndexNo(kRecordOrderIndex);
  ASSERT_TRUE(cursor.IsRecordOrder());
  EXPECT_EQ(cursor.GetBookmarkSize(), 4);
  std::vector<std::int32_t> live;
  for (const TModelRow& row : rows) {
    if (row.Live) live.push_back(row.Slot);
  }
  CheckNavigation(cursor, live, "record order");
  EXPECT_FALSE(cursor.FindKey(TKeySearch{.Data = cursor.GetRecordBufferData()}));

  for (std::uint8_t slot = 0; slot <= models.size() - 1; ++slot) {
    const TBTreeReport report = CheckIndex(cursor, slot);
    EXPECT_EQ(report.Fault, "") << int{slot};
    EXPECT_EQ(report.Entries.size(), live.size()) << int{slot};
  }
  EXPECT_EQ(CheckTable(cursor), "");
}

// Partial string searches: every record whose name begins with the
// characters, and the first of them in the index.
TEST_F(CursorModelTest, PartialNameSearchFindsTheFirstNameWithThoseCharacters) {
  TDataCursor& cursor = OpenModelTable();
  rows = RandomRows(generator, 3000);
  AppendRows(cursor, rows);
  const TIndexModel index = IndexModels()[2];
  cursor.AddIndex(index.Def);
  cursor.SwitchToIndex("ByName");
  const std::vector<const TModelRow*> order = Sorted(index);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor.GetRecordSize()));
  for (const std::string prefix : {"a", "aB", "Cc", "bbb", "B", "cCcC", "d", "A"}) {
    for (int length = 1; length <= static_cast<int>(prefix.size()); ++length) {
      TModelRow probe;
      probe.Name = prefix;
      const std::vector<std::uint8_t> record = RecordOf(cursor, probe);
      const std::string wanted = prefix.substr(0, static_cast<std::size_t>(length));
      auto first = std::find_if(order.begin(), order.end(), [&](const TModelRow* row) {
        return row->Name && row->Name->substr(0, wanted.size()) >= wanted;
      });
      const bool present =
          first != order.end() && (*first)->Name->substr(0, wanted.size()) == wanted;
      EXPECT_EQ(cursor.FindKey(TKeySearch{.Data = record.data(), .PartialLength = length},
                               buffer.data()),
                present)
          << wanted;
      const TModelRow* expected = first != order.end() ? *first : order.back();
      EXPECT_EQ(TDataCursor::GetRecordNumber(buffer.data()), expected->Slot) << wanted;
    }
  }
}

// A key search lands on its entry by one descent: the place it reports
// (record number among those shown) and the steps from there agree with the
// model for every key of the table and every gap between two keys, so that
// each leaf boundary is met; also inside a range and past the last key.
// A join's inner table reads the records of one key: a key search on the
// leading field, then steps that end at the first entry of another lead
// without reading its record.
TEST_F(CursorModelTest, StepsWithinALeadReadExactlyTheRecordsOfThatLead) {
  TDataCursor& cursor = OpenModelTable();
  rows = RandomRows(generator, 3000);
  AppendRows(cursor, rows);
  for (std::size_t i = 0; i < rows.size(); i += 11) DeleteRow(cursor, rows[i]);
  const std::vector<TIndexModel> models = IndexModels();
  cursor.AddPrimaryIndex(models[0].Def);
  // The group descending (one field), and the group then the name descending.
  const TIndexModel& byGroup = models[4];
  const TIndexModel& byGroupName = models[5];
  cursor.AddIndex(byGroup.Def);
  cursor.AddIndex(byGroupName.Def);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor.GetRecordSize()));
  for (const TIndexModel* index : {&byGroup, &byGroupName}) {
    SCOPED_TRACE(index->Def.IndexName);
    cursor.SwitchToIndex(index->Def.IndexName);
    const std::vector<const TModelRow*> order = Sorted(*index);
    for (std::size_t first = 0; first < order.size();) {
      std::size_t end = first;
      while (end < order.size() && order[end]->Group == order[first]->Group) ++end;
      SCOPED_TRACE(testing::Message() << "group " << order[first]->Group);
      const std::vector<std::uint8_t> record = RecordOf(cursor, *order[first]);
      ASSERT_TRUE(cursor.FindKey(TKeySearch{.Data = record.data(), .FieldCount = 1}, buffer.data()));
      std::vector<std::int32_t> read = {TDataCursor::GetRecordNumber(buffer.data())};
      while (cursor.GetNextRecordOfLead(buffer.data(), 1)) read.push_back(TDataCursor::GetRecordNumber(buffer.data()));
      std::vector<std::int32_t> expected;
      for (std::size_t i = first; i < end; ++i) expected.push_back(order[i]->Slot);
      ASSERT_EQ(read, expected);
      // Nothing of the next lead's record reached the buffer.
      ASSERT_EQ(buffer, std::vector<std::uint8_t>(buffer.size(), 0));
      first = end;
    }
  }
  // In record order the step is a plain step.
  cursor.SwitchToIndexNo(kRecordOrderIndex);
  cursor.MoveToBOF();
  std::int32_t steps = 0;
  while (cursor.GetNextRecordOfLead(buffer.data(), 1)) ++steps;
  EXPECT_EQ(steps, cursor.GetRecordCount());
}

TEST_F(CursorModelTest, KeySearchesStandOnTheirPlaceInTheOrder) {
  TDataCursor& cursor = OpenModelTable();
  rows = RandomRows(generator, 6000);
  AppendRows(cursor, rows);
  for (std::size_t i = 0; i < rows.size(); i += 13) DeleteRow(cursor, rows[i]);
  const std::vector<TIndexModel> models = IndexModels();
  cursor.AddPrimaryIndex(models[0].Def);
  cursor.AddIndex(models[1].Def);
  cursor.AddIndex(models[2].Def);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor.GetRecordSize()));
  struct TProbe {
    const TIndexModel& Index;
    bool Gap;  // a code between two of the table's (codes are 3 apart)
  };
  for (const TProbe probe : {TProbe{models[1], false}, TProbe{models[1], true},
                             TProbe{models[2], false}}) {
    SCOPED_TRACE(probe.Index.Def.IndexName + (probe.Gap ? " gaps" : ""));
    cursor.SwitchToIndex(probe.Index.Def.IndexName);
    const std::vector<const TModelRow*> order = Sorted(probe.Index);
    const auto count = static_cast<std::int32_t>(order.size());
    for (std::int32_t i = 0; i < count; ++i) {
      TModelRow key = *order[static_cast<std::size_t>(i)];
      if (probe.Gap) key.Code += 1;
      const std::vector<std::uint8_t> record = RecordOf(cursor, key);
      // The non-unique index is searched by its field: the first of equal names.
      std::int32_t place = i;
      if (probe.Gap) ++place;
      while (!probe.Index.Def.Unique && place > 0 &&
             OrderNames(order[static_cast<std::size_t>(place - 1)]->Name, key.Name) == 0) {
        --place;
      }
      const bool found = cursor.FindKey(
          TKeySearch{.Data = record.data(), .FieldCount = probe.Index.Def.Unique ? 0 : 1,
                     .Nearest = true},
          buffer.data());
      ASSERT_EQ(found, !probe.Gap) << i;
      const std::int32_t expected = std::min(place, count - 1);
      ASSERT_EQ(cursor.GetRecordNo(), expected + 1) << i;
      ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()),
                order[static_cast<std::size_t>(expected)]->Slot)
          << i;
      if (i % 7 != 0) continue;
      // Steps from the place found keep counting from it.
      if (expected + 1 < count) {
        ASSERT_EQ(cursor.GetNextRecord(buffer.data()), 0) << i;
        ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()),
                  order[static_cast<std::size_t>(expected + 1)]->Slot);
        ASSERT_EQ(cursor.GetRecordNo(), expected + 2) << i;
        ASSERT_EQ(cursor.GetPriorRecord(buffer.data()), 0) << i;
      } else {
        ASSERT_EQ(cursor.GetNextRecord(buffer.data()), kEndOfFile) << i;
        cursor.MoveToEOF();
        ASSERT_EQ(cursor.GetPriorRecord(buffer.data()), 0) << i;
        ASSERT_EQ(cursor.GetRecordNo(), count) << i;
      }
      if (expected > 0) {
        ASSERT_EQ(cursor.GetPriorRecord(buffer.data()), 0) << i;
        ASSERT_EQ(TDataCursor::GetRecordNumber(buffer.data()),
                  order[static_cast<std::size_t>(expected - 1)]->Slot);
        ASSERT_EQ(cursor.GetRecordNo(), expected) << i;
      }
    }
  }
  // Inside a range: places count from the range's first record, and a key
  // beyond the range's end leaves the cursor on the range's last record.
  cursor.SwitchToIndex("ByCode");
  const std::vector<const TModelRow*> order = Sorted(models[1]);
  const std::size_t first = order.size() / 3;
  const std::size_t last = 2 * order.size() / 3;
  const std::vector<std::uint8_t> low = RecordOf(cursor, *order[first]);
  const std::vector<std::uint8_t> high = RecordOf(cursor, *order[last]);
  cursor.SetRange(TKeySource::Record, TRangeBound{low.data()}, TRangeBound{high.data()});
  ASSERT_EQ(cursor.GetRecordCount(), static_cast<std::int32_t>(last - first + 1));
  for (std::size_t i = first; i <= last; i += 5) {
    const std::vector<std::uint8_t> record = RecordOf(cursor, *order[i]);
    ASSERT_TRUE(cursor.FindKey(TKeySearch{.Data = record.data()}, buffer.data())) << i;
    ASSERT_EQ(cursor.GetRecordNo(), static_cast<std::int32_t>(i - first + 1)) << i;
  }
  TModelRow beyond = *order[last + 1];
  const std::vector<std::uint8_t> record = RecordOf(cursor, beyond);
  EXPECT_FALSE(cursor.FindKey(TKeySearch{.Data = record.data(), .Nearest = true}, buffer.data()));
  EXPECT_EQ(TDataCursor::GetRecordNumber(buffer.data()), order[last]->Slot);
  EXPECT_EQ(cursor.GetRecordNo(), static_cast<std::int32_t>(last - first + 1));
  cursor.MoveToBOF();
  ASSERT_EQ(cursor.GetNextRecord(buffer.data()), 0);
  EXPECT_EQ(TDataCursor::GetRecordNumber(buffer.data()), order[first]->Slot);
  EXPECT_EQ(cursor.GetRecordNo(), 1);
}

}  // namespace
}  // namespace norvik::test
