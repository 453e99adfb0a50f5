// Index builds, the refusal of a unique index over duplicate keys, and bad
// input to searches, ranges and positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_error_probe.h"

namespace norvik::test {
namespace {

// These tests drive a cursor over a model table and compare what it holds with the rows the test
// keeps in memory. CheckIndex walks one tree and returns its entries, depth and any fault, while
// CheckTable looks at the table as a whole. Failures are captured as codes by EngineErrorOf, so a
// test can go on after a refusal and look at the state left behind. Slot 0 is the primary index,
// and secondary indexes take slots from 1 in the order they are added.
class IndexMaintenanceTest : public CursorTableTest {};

TEST_F(IndexMaintenanceTest, UniqueIndexOverDuplicatesIsRefusedAndEverythingStays) {
  std::mt19937 random(7);
  TDataCursor& cursor = OpenModelTable();
  std::vector<TModelRow> rows = RandomRows(random, 800);
  AppendRows(cursor, rows);
  cursor.AddIndex(IndexOn("ByCode", {kCodeField}, true));
  cursor.AddIndex(IndexOn("ByName", {kNameField}, false));
  // Both trees are copied before the refused builds, because a sound tree with the right count
  // could still have lost or reordered entries.
  const std::vector<TTreeEntry> byCode = CheckIndex(cursor, 1).Entries;
  const std::vector<TTreeEntry> byName = CheckIndex(cursor, 2).Entries;
  const std::int32_t count = cursor.GetTableRecordCount();

  // Names repeat: unique over them, as primary or secondary, is refused.
  EXPECT_EQ(EngineErrorOf([&] { cursor.AddIndex(IndexOn("NameOnce", {kNameField}, true)); }),
            kDuplicateKey);
  EXPECT_EQ(EngineErrorOf([&] { cursor.AddPrimaryIndex(IndexOn("", {kNameField}, true)); }),
            kDuplicateKey);
  // The count leaves out the primary index, so it is 2 here for ByCode and ByName alone.
  EXPECT_EQ(cursor.GetIndexCount(), 2);
  EXPECT_TRUE(cursor.NoPrimaryIndex());
  EXPECT_EQ(cursor.GetTableRecordCount(), count);
  EXPECT_EQ(RecordsDiffer(cursor, rows), "");
  for (const auto& [slot, entries] : {std::pair{1, byCode}, std::pair{2, byName}}) {
    const TBTreeReport report = CheckIndex(cursor, static_cast<std::uint8_t>(slot));
    EXPECT_EQ(report.Fault, "");
    EXPECT_EQ(report.Entries, entries);
  }
  EXPECT_EQ(CheckTable(cursor), "");
  // The lookup by name fails too, so the refused build left no definition behind.
  EXPECT_EQ(EngineErrorOf([&] { cursor.SwitchToIndex("NameOnce"); }), kInvalidIndexName);
  // The refused definitions can be made again without the duplicates' field.
  cursor.AddPrimaryIndex(IndexOn("", {kCodeField}, true));
  // The field is the same as in the refused attempt, but without uniqueness repeated names are
  // accepted. It lands in slot 3, right after ByName, which shows that the refusal used up no
  // slot.
  cursor.AddIndex(IndexOn("NameOnce", {kNameField}, false));
  EXPECT_EQ(CheckIndex(cursor, 0).Fault, "");
  EXPECT_EQ(CheckIndex(cursor, 3).Entries.size(), rows.size());
  EXPECT_EQ(CheckTable(cursor), "");
}

// Builds over a table with deleted slots, for every leaf compression and in
// both directions: each tree is sound and lists exactly the live records.
TEST_F(IndexMaintenanceTest, BuildsOverDeletedSlotsAreSoundForEveryLayout) {
  std::mt19937 random(23);
  TDataCursor& cursor = OpenModelTable();
  std::vector<TModelRow> rows = RandomRows(random, 2500);
  AppendRows(cursor, rows);
  // Indices 0, 9, 18 and so on up to 2493 go, which is 278 of 2500 rows and leaves 2222. The
  // expected count is then taken from the Live flags in rows, so DeleteRow must be given the
  // element itself and not a copy.
  for (std::size_t i = 0; i < rows.size(); i += 9) DeleteRow(cursor, rows[i]);
  const auto live = static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const TModelRow& Row) { return Row.Live; }));
  struct Case {
    const char* Name;
    std::vector<std::uint16_t> Fields;
    bool Unique;
    bool Descending;
    std::uint8_t Compression;
  };
  // Only the code field is used for the unique cases, since names repeat and would be refused as
  // duplicates.
  const Case cases[] = {
      {"CodeUp", {kCodeField}, true, false, kCompressNone},
      {"CodeDown", {kCodeField}, true, true, kCompressFull},
      {"NameGroup", {kNameField, kGroupField}, false, false, kCompressDupBytes},
      {"NameDown", {kNameField}, false, true, kCompressTrailBytes},
      {"GroupName", {kGroupField, kNameField}, false, false, kCompressFull},
  };
  std::uint8_t slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TIndexDef def = IndexOn(c.Name, c.Fields, c.Unique, c.Descending);
    def.Compression = c.Compression;
    cursor.AddIndex(def);
    // The slot is raised before use because this table has no primary index and its first
    // secondary is slot 1. Earlier indexes stay in place, so each build runs beside those before
    // it.
    const TBTreeReport report = CheckIndex(cursor, ++slot);
    EXPECT_EQ(report.Fault, "");
    EXPECT_EQ(report.Entries.size(), live);
    // At least two levels are required, so that the check covers links between pages and not just
    // a single leaf.
    EXPECT_GE(report.Depth, 2);
  }
  EXPECT_EQ(CheckTable(cursor), "");
}

TEST_F(IndexMaintenanceTest, ProgressDeleteAndLostIndexFileRebuild) {
  std::mt19937 random(11);
  TDataCursor& cursor = OpenModelTable();
  std::vector<TModelRow> rows = RandomRows(random, 200);
  AppendRows(cursor, rows);
  std::vector<std::pair<std::int32_t, int>> told;
  // The handler keeps a reference to told, which therefore has to outlive every build made through
  // this cursor.
  cursor.SetIndexProgressHandler([&](std::int32_t n, int percent) { told.emplace_back(n, percent); });
  const std::vector<TIndexDef> definitions = {IndexOn("", {kCodeField}, true),
                                              IndexOn("ByName", {kNameField}, false),
                                              IndexOn("ByGroup", {kGroupField}, false, true)};
  cursor.AddPrimaryIndex(definitions[0]);
  // One call per row is expected. This is asserted before the next two builds can add to the list,
  // and it stops the test before told[199] could be read out of bounds.
  ASSERT_EQ(told.size(), 200u);
  // The percentage is rounded down: row 1 of 200 is 0.5 and gives 0, row 2 gives 1, row 3 is 1.5
  // and gives 1, and row 200 gives 100.
  EXPECT_EQ(told[0], std::make_pair(1, 0));
  EXPECT_EQ(told[1], std::make_pair(2, 1));
  EXPECT_EQ(told[2], std::make_pair(3, 1));
  EXPECT_EQ(told[199], std::make_pair(200, 100));
  cursor.AddIndex(definitions[1]);
  cursor.AddIndex(definitions[2]);
  std::vector<std::vector<TTreeEntry>> before;
  for (std::uint8_t slot = 0; slot <= 2; ++slot) before.push_back(CheckIndex(cursor, slot).Entries);

  // Unknown names and the empty name.
  EXPECT_EQ(EngineErrorOf([&] { cursor.DeleteIndex("Nothing"); }), kInvalidIndexName);
  // ByName is made active first, so that the delete removes the index in use and the cursor has to
  // fall back to slot 0. The name is matched without regard to case or surrounding blanks.
  cursor.SwitchToIndex("ByName");
  cursor.DeleteIndex(" byname ");
  EXPECT_EQ(cursor.GetIndexCount(), 1);
  EXPECT_EQ(cursor.IndexNo(), 0);
  // ByGroup moves down from slot 2 to slot 1, so its entries are compared with those saved under
  // its old slot.
  EXPECT_EQ(CheckIndex(cursor, 1).Entries, before[2]);
  cursor.DeleteIndex("");
  EXPECT_TRUE(cursor.IsRecordOrder());
  EXPECT_EQ(cursor.GetRecordCount(), 200);
  cursor.Close(false);

  // The index file is lost: the record count and deleted slots come back,
  // and the definitions passed in give the same orders as before.
  std::filesystem::remove(dir.path() / "M.IDX");
  TDataCursor& reopened = NewCursor("M", true);
  reopened.Open();
  EXPECT_TRUE(reopened.IndexRecreated());
  EXPECT_EQ(reopened.GetTableRecordCount(), 200);
  // No row was deleted, yet 200 entries are expected, so this tree does not list deleted slots
  // alone.
  EXPECT_EQ(CheckIndex(reopened, kDeletedSlotsIndex).Entries.size(), 200u);
  // The definitions come from the caller, so the indexes deleted before the close return as well,
  // in their first slots.
  reopened.RebuildIndexes(definitions);
  for (std::uint8_t slot = 0; slot <= 2; ++slot) {
    const TBTreeReport report = CheckIndex(reopened, slot);
    EXPECT_EQ(report.Fault, "");
    // The slot is widened to int because a std::uint8_t would be printed as a character.
    EXPECT_EQ(report.Entries, before[slot]) << int{slot};
  }
  EXPECT_EQ(CheckTable(reopened), "");
}

TEST_F(IndexMaintenanceTest, BadInputGetsItsErrorNeverACrash) {
  std::mt19937 random(3);
  TDataCursor& cursor = OpenModelTable();
  std::vector<TModelRow> rows = RandomRows(random, 50);
  AppendRows(cursor, rows);
  cursor.AddIndex(IndexOn("ByGroupName", {kGroupField, kNameField}, false));
  cursor.SwitchToIndex("BYGROUPNAME");  // another case: the same index
  std::vector<std::uint8_t> record = RecordOf(cursor, rows[0]);
  // More fields, or more characters, than the key holds.
  EXPECT_EQ(EngineErrorOf([&] { cursor.FindKey(TKeySearch{.Data = record.data(), .FieldCount = 3}); }),
            kInvalidKeySize);
  // The field count is valid here and only the partial length is too long, whereas the search
  // above asks for three fields of a two-field key.
  EXPECT_EQ(EngineErrorOf([&] {
              cursor.FindKey(TKeySearch{.Data = record.data(), .FieldCount = 1, .PartialLength = 8});
            }),
            kInvalidKeySize);
  EXPECT_EQ(EngineErrorOf([&] {
              cursor.SetRange(TKeySource::Record, TRangeBound{record.data(), 5}, TRangeBound{});
            }),
            kInvalidKeySize);
  EXPECT_EQ(EngineErrorOf([&] { cursor.SwitchToIndex("Missing"); }), kInvalidIndexName);
  // The name comes back in the spelling given to SwitchToIndex, not in the one the index was
  // defined with.
  EXPECT_EQ(cursor.IndexName(), "BYGROUPNAME");  // unchanged by the failed switch
  // Positions beyond either end.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor.GetRecordSize()));
  // Positions count from 1 and there are 50 rows, so 51 is just past the end and 0 just before the
  // start. Neither raises an error; the read that follows returns the end code.
  cursor.SetRecordNo(51);
  EXPECT_TRUE(cursor.AtEOF());
  EXPECT_EQ(cursor.GetCurrentRecord(buffer.data()), kEndOfFile);
  cursor.SetRecordNo(0);
  EXPECT_EQ(cursor.GetCurrentRecord(buffer.data()), kBeginningOfFile);
  // A move by zero must not pull the cursor onto the first record.
  cursor.MoveBy(0);
  EXPECT_EQ(cursor.GetCurrentRecord(buffer.data()), kBeginningOfFile);
  // An inverted range shows nothing.
  TModelRow above;
  above.Group = 9;
  TModelRow below;
  below.Group = -9;
  std::vector<std::uint8_t> high = RecordOf(cursor, above);
  std::vector<std::uint8_t> low = RecordOf(cursor, below);
  // Each bound uses one field, so only Group is compared. No group is both at least 9 and at most
  // -9, whatever the random rows hold.
  cursor.SetRange(TKeySource::Record, TRangeBound{high.data(), 1}, TRangeBound{low.data(), 1});
  EXPECT_EQ(cursor.GetRecordCount(), 0);
  EXPECT_EQ(cursor.GetNextRecord(buffer.data()), kEndOfFile);
  cursor.Close(false);
  // A closed cursor refuses.
  EXPECT_NE(EngineErrorOf([&] {
              cursor.SetRange(TKeySource::Record, TRangeBound{high.data(), 1}, TRangeBound{});
            }),
            0);
  // Any code but 0 will do for a closed cursor, as the test does not fix which one.
  EXPECT_NE(EngineErrorOf([&] { cursor.FindKey(TKeySearch{.Data = record.data()}); }), 0);
}

TEST_F(IndexMaintenanceTest, EmptyTableAnswersTheEndCodes) {
  TDataCursor& cursor = OpenModelTable();
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor.GetRecordSize()));
  EXPECT_EQ(cursor.GetNextRecord(buffer.data()), kEndOfFile);
  EXPECT_EQ(cursor.GetPriorRecord(buffer.data()), kBeginningOfFile);
  // With no rows there is no record to stand on, so this code differs from the beginning code that
  // position 0 gives in a filled table.
  EXPECT_EQ(cursor.GetCurrentRecord(buffer.data()), kNoCurrentRecord);
  cursor.AddIndex(IndexOn("ByCode", {kCodeField}, true));
  cursor.SwitchToIndex("ByCode");
  EXPECT_EQ(cursor.GetNextRecord(buffer.data()), kEndOfFile);
  EXPECT_EQ(cursor.KeyLength(), 5);
  cursor.AddIndex(IndexOn("ByCodeAll", {kCodeField}, false));
  cursor.SwitchToIndex("ByCodeAll");
  // Over the same field, the key is four bytes longer than the 5 of the unique index, so key
  // length depends on uniqueness as well as on the fields.
  EXPECT_EQ(cursor.KeyLength(), 9);
}

}  // namespace
}  // namespace norvik::test
