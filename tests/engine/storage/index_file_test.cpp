/*
 * Tests the index file on disk: its 4096-byte header of index descriptors, the B-trees and free
 * page lists hanging from them, the live record count and the page cache. Small builders make
 * definitions and raw keys, the fixture keeps one index file open, and Reopen sends its state
 * through the disk so that later checks read what was stored. Damaged headers are written to a
 * separate file and must be refused with a given engine code. Two table fixtures go further and
 * compare a table's indexes with its records. Tree contents are judged by CheckBTree, which walks
 * a whole tree and returns its entries and the first fault.
 */
#include "engine/storage/index_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <functional>
#include <vector>

#include "engine/storage/btree.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/field_types.h"
#include "engine/storage/faulty_env.h"
#include "engine/support/btree_checker.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::EngineErrorOf;

// Fields 1..4 of the table: integer, string of 20, BLOB, date.
const std::vector<KeyFieldDesc> kFields = {{kFieldInteger, 4, false},
                                           {kFieldString, 21, false},
                                           {kFieldBlob, 8, false},
                                           {kFieldDate, 4, false}};

// Builds a definition whose key length agrees with its fields, as ValidateHeader demands. Field
// numbers count from 1, so field n is described by kFields[n - 1]; a number outside 1 to 4 would
// read past that table.
TIndexDef Def(std::string Name, std::vector<std::uint16_t> Fields, bool Unique = false) {
  TIndexDef def;
  def.IndexName = std::move(Name);
  def.Unique = Unique;
  // The count takes the full size of the list, while the loop below stops at kMaxKeyFields to stay
  // inside the arrays. A list of 17 fields therefore still announces 17, which is what the refusal
  // test needs.
  def.IndexFieldCount = static_cast<std::uint8_t>(Fields.size());
  // A non-unique key ends in a four-byte suffix that keeps equal values apart, and each field adds
  // its size plus one byte. Field 2 alone gives 4 + 21 + 1 = 26; field 1 in a unique index gives 0
  // + 4 + 1 = 5.
  std::uint16_t length = Unique ? 0 : 4;
  for (std::size_t i = 0; i < Fields.size() && i < kMaxKeyFields; ++i) {
    def.FieldNumbers[i] = Fields[i];
    def.FieldTypes[i] = kFields[Fields[i] - 1].FieldType;
    length = static_cast<std::uint16_t>(length + kFields[Fields[i] - 1].PhysicalSize + 1);
  }
  def.KeyLength = length;
  return def;
}

// A key of a non-unique index on one integer field: a leading byte, the encoded value at 1 to 4
// and the encoded suffix at 5 to 8. The nine bytes match the key length Def gives for such an
// index. Two keys with the same value differ only in the suffix, so callers pass a different one
// for each record.
std::vector<std::uint8_t> IntegerKey(std::int32_t Value, std::int32_t Suffix) {
  std::vector<std::uint8_t> key(9, 0);
  key[0] = 1;
  EncodeIntegerKey(Value, &key[1]);
  EncodeIntegerKey(Suffix, &key[5]);
  return key;
}

// A key of the unique index on field 1.
std::vector<std::uint8_t> PrimaryKey(std::int32_t Value) {
  std::vector<std::uint8_t> key(5, 0);
  key[0] = 1;
  EncodeIntegerKey(Value, &key[1]);
  return key;
}

// The engine code that opening and validating an index file with the given
// first 4096 bytes raises (0 when it is accepted).
int ValidationCodeOf(const test::TempDir& dir, const std::vector<std::uint8_t>& header) {
  // The inner function ends the life of the file object before the file is removed, so no open
  // handle is left on it. Open and ValidateHeader run inside the same probe, so a header refused
  // by either one yields its code.
  const int code = [&] {
    TIndexFile corrupt;
    corrupt.FileName = dir.file("BAD.IDX");
    corrupt.CreateFile();
    corrupt.WriteAt(0, header.data(), 4096);
    corrupt.Close();
    return EngineErrorOf([&] {
      corrupt.Open();
      corrupt.ValidateHeader(kFields);
    });
  }();
  // Removed so that the next damaged header can be created under the same name.
  std::filesystem::remove(dir.file("BAD.IDX"));
  return code;
}

// Each test starts with a newly created file that is open but has no user-defined index, and whose
// header has not been written yet.
class IndexFileTest : public ::testing::Test {
 protected:
  IndexFileTest() {
    file.FileName = dir.file("CUST.IDX");
    file.CreateFile();
  }

  // Writes the cached pages and then the header before closing, so that whatever was changed in
  // memory is in the file when it is opened again. Without these two steps the checks after a
  // Reopen would not test what was stored.
  void Reopen() {
    file.FlushPages(false);
    file.WriteHeader(false, false);
    file.Close();
    file.Open();
  }

  std::uintmax_t FileSize() const { return std::filesystem::file_size(dir.file("CUST.IDX")); }

  // Declared before the file, so it is destroyed after it: the directory outlives the open index
  // file.
  test::TempDir dir;
  TIndexFile file;
};

// A new header counts as changed until its first write, which stores one page and brings the
// change counter to 1. With no index pages yet, the next page position equals the file size, 4096.
TEST_F(IndexFileTest, NewFileHoldsOnlyTheDeletedSlotsIndex) {
  EXPECT_TRUE(file.IndexHeaderChanged());
  file.WriteHeader(false, false);
  EXPECT_FALSE(file.IndexHeaderChanged());
  EXPECT_EQ(FileSize(), 4096u);
  file.Close();
  file.Open();
  EXPECT_EQ(file.FileVersion(), 4);
  EXPECT_EQ(file.NextPagePosition(), 4096);
  EXPECT_EQ(file.ChangeCount(), 1);
  EXPECT_EQ(file.SecondaryIndexCount(), 0);
  EXPECT_EQ(file.IndexRecordCount(), 0);
  const TIndexDef deleted = file.GetIndexDef(kDeletedSlotsIndex);
  EXPECT_EQ(deleted.IndexName, "Sys Deleted");
  // One flag byte and a four-byte integer. This index lists no field numbers, so its length cannot
  // be derived from fields as for the others.
  EXPECT_EQ(deleted.KeyLength, 5);
  EXPECT_FALSE(deleted.Unique || deleted.Descending || deleted.CaseInsensitive);
  EXPECT_EQ(deleted.IndexFieldCount, 0);
  // A write without a change writes nothing; forced, it raises the counter.
  file.WriteHeader(false, false);
  EXPECT_EQ(file.ChangeCount(), 1);
  file.WriteHeader(true, false);
  EXPECT_EQ(file.ChangeCount(), 2);
}

// Two definitions with unusual settings are stored and read back, first through GetIndexDef and
// then as raw descriptor bytes, which pins the layout on disk as well as the values.
TEST_F(IndexFileTest, DefinitionsSurviveReopeningByteForByte) {
  TIndexDef primary = Def("", {1}, true);
  primary.Compression = kCompressFull;
  file.DefinePrimaryIndex(primary);
  TIndexDef byName = Def("ByName", {2, 4});
  byName.CaseInsensitive = true;
  byName.FieldDescending[1] = true;
  file.AddSecondaryIndex(byName);
  EXPECT_EQ(Def("ByNumber", {1}).KeyLength, 9);  // 1 + 4 + 4
  file.AddSecondaryIndex(Def("ByNumber", {1}));
  file.SetIndexRecordCount(12);
  // Counting on from 12 shows that a set count and an increment both reach the file: 13 is
  // expected after reopening.
  file.IncIndexRecordCount();
  Reopen();
  file.ValidateHeader(kFields);

  EXPECT_EQ(file.SecondaryIndexCount(), 2);
  EXPECT_EQ(file.IndexRecordCount(), 13);
  EXPECT_FALSE(file.NoPrimaryIndex());
  const TIndexDef p = file.GetIndexDef(0);
  EXPECT_EQ(p.IndexName, "");
  EXPECT_TRUE(p.Unique);
  EXPECT_EQ(p.Compression, kCompressFull);
  EXPECT_EQ(p.KeyLength, 5);
  const TIndexDef s = file.GetIndexDef(1);
  EXPECT_EQ(s.IndexName, "ByName");
  // The string field takes 21 + 1 bytes, the date 4 + 1, and the suffix of a non-unique index 4:
  // 31 in all.
  EXPECT_EQ(s.KeyLength, 22 + 5 + 4);
  EXPECT_TRUE(s.CaseInsensitive);
  EXPECT_TRUE(s.FieldDescending[1]);
  EXPECT_EQ(s.FieldNumbers[0], 2);
  EXPECT_EQ(s.FieldNumbers[1], 4);
  EXPECT_EQ(s.IndexFieldCount, 2);

  TIndexDescriptorImage image;
  file.GetIndexDescriptor(1, image);
  EXPECT_EQ(image[0], 6);  // the name's length byte
  EXPECT_EQ(image[34], 1);
  EXPECT_EQ(image[39], 1);
  // The field numbers 2 and 4 lie two bytes apart, so each takes two bytes, the low one first.
  EXPECT_EQ(image[54], 2);
  EXPECT_EQ(image[56], 4);
}

// Every refused definition must leave the file as it was. The rows share one file, so a row that
// got through would change the starting point of the next and show in the count checked after the
// loop.
TEST_F(IndexFileTest, DefinitionErrors) {
  file.DefinePrimaryIndex(Def("", {1}, true));
  file.AddSecondaryIndex(Def("ByName", {2}));
  struct Row {
    const char* What;
    std::function<void()> Action;
    int Code;
  };
  const Row rows[] = {
      {"second primary", [&] { file.DefinePrimaryIndex(Def("", {2}, true)); }, 9993},
      {"no name", [&] { file.AddSecondaryIndex(Def("  ", {1})); }, 10010},
      {"starts with a digit", [&] { file.AddSecondaryIndex(Def("1st", {1})); }, 10022},
      {"same name", [&] { file.AddSecondaryIndex(Def(" byname ", {1})); }, 10027},
      {"BLOB field", [&] { file.AddSecondaryIndex(Def("ByMemo", {3})); }, 12292},
      {"17 fields", [&] { file.AddSecondaryIndex(Def("Wide", std::vector<std::uint16_t>(17, 1))); },
       9487},
  };
  for (const Row& row : rows) EXPECT_EQ(EngineErrorOf(row.Action), row.Code) << row.What;
  EXPECT_EQ(file.SecondaryIndexCount(), 1);

  // A refused primary index leaves the table without one, still valid.
  file.RemoveIndex(0, false);
  // Field 3 is the BLOB, so the second field of the list is what gets this primary index refused.
  EXPECT_EQ(EngineErrorOf([&] { file.DefinePrimaryIndex(Def("", {1, 3}, true)); }), 12292);
  EXPECT_TRUE(file.NoPrimaryIndex());
  file.ValidateHeader(kFields);

  // Slots 2 to 30 are filled here, which with "ByName" makes 30 secondary indexes. Slot 31 belongs
  // to the deleted-slots index, so one more must be refused, and the last check shows that slot
  // was not overwritten.
  for (int i = 2; i <= 30; ++i) file.AddSecondaryIndex(Def("_I" + std::to_string(i), {4}));
  EXPECT_EQ(EngineErrorOf([&] { file.AddSecondaryIndex(Def("OneTooMany", {4})); }), 9487);
  EXPECT_EQ(file.GetIndexDef(kDeletedSlotsIndex).IndexName, "Sys Deleted");
}

// A slot number is not a lasting name for an index: removing one moves every later secondary index
// down by one, together with its free page list. Code that keeps slot numbers must look them up
// again after a removal.
TEST_F(IndexFileTest, RemovingIndexesShiftsTheLaterOnes) {
  file.DefinePrimaryIndex(Def("", {1}, true));
  for (const char* name : {"A", "B", "C"}) file.AddSecondaryIndex(Def(name, {2}));
  file.SetFreePageHead(2, 8192);
  file.RemoveIndex(1, true);
  EXPECT_EQ(file.FreePageHead(1), 8192);  // a descriptor moves with its free list
  EXPECT_EQ(file.SecondaryIndexCount(), 2);
  EXPECT_EQ(file.GetIndexDef(1).IndexName, "B");
  EXPECT_EQ(file.GetIndexDef(2).IndexName, "C");
  EXPECT_EQ(file.GetIndexDef(3).IndexName, "A");  // left behind past the last
  EXPECT_EQ(file.GetIndexDef(kDeletedSlotsIndex).IndexName, "Sys Deleted");

  // Removing the primary index clears slot 0 in place; the secondary indexes keep their slots, as
  // the rename of slot 2 below relies on.
  file.RemoveIndex(0, false);
  EXPECT_TRUE(file.NoPrimaryIndex());
  EXPECT_EQ(file.GetIndexDef(0).KeyLength, 0);
  file.DefinePrimaryIndex(Def("", {}));  // no fields: still no primary index
  EXPECT_TRUE(file.NoPrimaryIndex());
  file.DefinePrimaryIndex(Def("", {4}, true));
  EXPECT_FALSE(file.NoPrimaryIndex());

  // This definition has a key length of 9, while index "C" in slot 2 was made with 26. Only the
  // name and field numbers are seen to change, so 26 must still be there afterwards.
  TIndexDef renamed = Def("Renamed", {4});
  file.RenameIndex(2, renamed);
  EXPECT_EQ(file.GetIndexDef(2).IndexName, "Renamed");
  EXPECT_EQ(file.GetIndexDef(2).FieldNumbers[0], 4);
  EXPECT_EQ(file.GetIndexDef(2).KeyLength, 26);  // the rest stays

  // Moving the slots down copies "Sys Deleted" into slot 30; an index later
  // defined there does not share its free list.
  file.SetFreePageHead(kDeletedSlotsIndex, 4096);
  file.RemoveIndex(1, true);
  EXPECT_EQ(file.FreePageHead(30), 4096);
  // The removal left one secondary index, so the loop adds "_1" to "_29" and the last of them
  // lands in slot 30. Its free list must start empty: if it kept the copied head, two indexes
  // would hand out the same page.
  while (file.SecondaryIndexCount() < 30) {
    file.AddSecondaryIndex(Def("_" + std::to_string(file.SecondaryIndexCount()), {4}));
  }
  EXPECT_EQ(file.FreePageHead(30), 0);
  EXPECT_EQ(file.FreePageHead(kDeletedSlotsIndex), 4096);
}

TEST_F(IndexFileTest, RemovedIndexLeavesTheOtherTreesAndItsFreePages) {
  // Adds 1500 entries with only 97 different values, so each value occurs 15 or 16 times and the
  // suffix i keeps the keys distinct. The ranges starting at From do not overlap between calls, so
  // a later fill of the same slot adds new keys.
  const auto fill = [&](int Slot, int From) {
    test::TByteOrderCursor cursor(Slot);
    TBTree tree(file, cursor);
    for (int i = From; i < From + 1500; ++i) {
      tree.InsertKey(IntegerKey(i % 97, i).data(), i);
    }
  };
  // Checks the whole tree in a slot and returns its number of entries; a damaged tree is reported
  // here, with the slot, even when the number happens to be right.
  const auto entries = [&](int Slot) {
    test::TByteOrderCursor cursor(Slot);
    const auto report = test::CheckBTree(file, cursor);
    EXPECT_EQ(report.Fault, "") << Slot;
    return report.Entries.size();
  };
  for (const char* name : {"A", "B", "C"}) file.AddSecondaryIndex(Def(name, {1}));
  for (int slot = 1; slot <= 3; ++slot) fill(slot, slot * 10000);

  // Drop "A" as the cursor does: its pages freed, then the descriptor removed.
  test::TByteOrderCursor onA(1);
  // The order matters. The pages can be found only from the root, so they are freed before the
  // root is set to 0, and both steps come before RemoveIndex, after which slot 1 stands for "B".
  TBTree(file, onA).FreeIndexPages(file.RootPage(1));
  file.SetRootPage(1, 0);
  file.RemoveIndex(1, true);
  // Slot 1 now holds the tree of "B" and slot 2 that of "C". The fill below adds 1500 more entries
  // to "B", which makes 3000 and shows that the moved index can still grow.
  EXPECT_EQ(entries(1), 1500u);
  EXPECT_EQ(entries(2), 1500u);
  fill(1, 40000);
  EXPECT_EQ(entries(1), 3000u);
  Reopen();
  EXPECT_EQ(entries(1), 3000u);
  EXPECT_EQ(entries(2), 1500u);

  // A new index in the slot left behind takes over the freed pages.
  const std::int32_t end = file.NextPagePosition();
  file.AddSecondaryIndex(Def("D", {1}));
  fill(3, 50000);
  EXPECT_EQ(file.NextPagePosition(), end);
  EXPECT_EQ(entries(3), 1500u);
}

// Copies a good header, damages it in one place per row and expects the matching code. The damage
// goes into a copy written to another file, so the rows do not affect each other.
TEST_F(IndexFileTest, ValidationFindsCorruptHeaders) {
  file.DefinePrimaryIndex(Def("", {1}, true));
  file.AddSecondaryIndex(Def("ByName", {2}));
  file.AddSecondaryIndex(Def("ByDate", {4}));
  Reopen();
  // The undamaged header must be accepted first; otherwise a refusal below might have nothing to
  // do with the byte that was changed.
  file.ValidateHeader(kFields);

  struct Row {
    const char* What;
    int Offset;  // header byte to overwrite
    std::uint8_t Value;
    int Code;
  };
  // Descriptors start at byte 14 and take 120 bytes each, so slot 1 begins at 134 and slot 2 at
  // 254. Within a descriptor the name starts with its length byte, so its first letter is at
  // offset 1.
  const int slot1 = 14 + 120, slot2 = 14 + 240;
  const Row rows[] = {
      {"version", 8, 3, 12035},
      {"too many secondaries", 13, 33, 8961},
      {"name starts with a digit", slot1 + 1, '9', 8961},
      {"duplicate name", slot2 + 3, 'N', 8961},
      {"primary with a name", 14, 1, 8961},
      {"primary not unique", 14 + 35, 0, 8961},
      {"17 fields", slot1 + 37, 17, 8961},
      {"missing field", slot1 + 54, 9, 8961},
      {"BLOB field", slot1 + 54, 3, 8961},
      {"root outside the file", slot1 + 86, 16, 8961},
  };
  for (const Row& row : rows) {
    std::vector<std::uint8_t> header(4096);
    file.ReadAt(0, header.data(), 4096);
    // One byte cannot turn "ByDate" into the other name, so this row changes four letters here
    // instead of using its offset and value. The result is "BynAmE", which must clash with
    // "ByName" because names are compared without regard to case.
    if (std::string(row.What) == "duplicate name") {
      // "ByDate" becomes "ByName" except for case.
      header[slot2 + 3] = 'n';
      header[slot2 + 4] = 'A';
      header[slot2 + 5] = 'm';
      header[slot2 + 6] = 'E';
    } else {
      header[static_cast<std::size_t>(row.Offset)] = row.Value;
    }
    const int code = ValidationCodeOf(dir, header);
    EXPECT_EQ(code, row.Code) << row.What;
  }
}

TEST_F(IndexFileTest, ValidationFindsKeyLayoutsThatDisagreeWithTheirFields) {
  // Keys are built from the listed fields but stored and compared over the
  // descriptor's key length: the two must agree, or key buffers are overrun.
  file.DefinePrimaryIndex(Def("", {1}, true));
  // The correct lengths are 5 for the primary index, 21 + 1 + 4 = 26 for "ByName" and 4 + 1 = 5
  // for the unique "ByDate". The rows below move away from these: 27 is one byte too many, 22
  // lacks the suffix, and 9 is a unique key with a suffix added.
  file.AddSecondaryIndex(Def("ByName", {2}));
  file.AddSecondaryIndex(Def("ByDate", {4}, true));
  Reopen();
  file.ValidateHeader(kFields);

  struct Row {
    const char* What;
    int Offset;  // header byte to overwrite
    std::uint8_t Value;
  };
  // Offset 31 of a descriptor holds the key length and offset 37 the field count. The
  // deleted-slots descriptor, number 31, starts at 14 + 120 * 31 = 3734 and still lies within the
  // 4096 bytes.
  const int slot0 = 14, slot1 = 14 + 120, slot2 = 14 + 240;
  const Row rows[] = {
      {"primary key longer than its field", slot0 + 31, 9},
      {"key longer than its fields and suffix", slot1 + 31, 27},
      {"key without the suffix of a non-unique index", slot1 + 31, 22},
      {"unique key with a suffix", slot2 + 31, 9},
      {"field count above the listed fields", slot2 + 37, 2},
      {"field count below the listed fields", slot1 + 37, 0},
      {"deleted-slots key longer than five bytes", 14 + 120 * kDeletedSlotsIndex + 31, 9},
  };
  for (const Row& row : rows) {
    std::vector<std::uint8_t> header(4096);
    file.ReadAt(0, header.data(), 4096);
    header[static_cast<std::size_t>(row.Offset)] = row.Value;
    const int code = ValidationCodeOf(dir, header);
    EXPECT_EQ(code, 8961) << row.What;
  }
}

// SetIndexRecordCount takes any number, even a negative one, and the count is judged only when
// ValidateRecordCount is given the number of slots. Both ends are allowed: 0 of 0 and 7 of 7 pass,
// 8 of 7 and 1 of 0 do not.
TEST_F(IndexFileTest, TheLiveRecordCountStaysWithinTheRecordSlots) {
  // A count read from the file must lie between 0 and the data file's record
  // slots; anything else is a corrupt header.
  struct Row {
    std::int32_t Count;
    std::int32_t Slots;
    int Code;
  };
  const Row rows[] = {{0, 0, 0},          {3, 7, 0},          {7, 7, 0},
                      {8, 7, 8961},       {1, 0, 8961},       {-1, 7, 8961},
                      {INT32_MAX, 7, 8961}, {INT32_MIN, 7, 8961}};
  for (const Row& row : rows) {
    file.SetIndexRecordCount(row.Count);
    Reopen();
    EXPECT_EQ(EngineErrorOf([&] { file.ValidateRecordCount(row.Slots); }), row.Code)
        << row.Count << " of " << row.Slots;
  }

  // Counting refuses to wrap: at the top the table is full, below 0 the
  // header disagrees with the records. The count stays as it was.
  file.SetIndexRecordCount(INT32_MAX);
  EXPECT_EQ(EngineErrorOf([&] { file.IncIndexRecordCount(); }), 9479);
  EXPECT_EQ(file.IndexRecordCount(), INT32_MAX);
  // A refused increment must not block the counter: counting down from the top still works, as
  // does counting up from 0 after the refused decrement below.
  file.DecIndexRecordCount();
  EXPECT_EQ(file.IndexRecordCount(), INT32_MAX - 1);
  file.SetIndexRecordCount(0);
  EXPECT_EQ(EngineErrorOf([&] { file.DecIndexRecordCount(); }), 8961);
  EXPECT_EQ(file.IndexRecordCount(), 0);
  file.IncIndexRecordCount();
  EXPECT_EQ(file.IndexRecordCount(), 1);
}

class IndexRecordCountTableTest : public test::DataTableFixture {};

// The same rule applied to a whole table: the number of slots now comes from the data file, which
// holds three records.
TEST_F(IndexRecordCountTableTest, OpeningATableChecksTheCountAgainstTheRecordSlots) {
  CreateTable("CUSTOMER");
  {
    TDataTable* table = OpenTable("CUSTOMER");
    for (int i = 0; i < 3; ++i) test::InsertValue(*table, i);
    directory->CloseTable(table, false);
  }
  // Changes the count in the closed table's index file through a separate file object, then opens
  // the table and validates it. The table has to be closed meanwhile, so that the new count is
  // what it reads. Each call replaces the count left by the call before.
  const auto openWithCount = [&](std::int32_t Count) {
    TIndexFile index;
    index.FileName = dir.file("CUSTOMER.IDX");
    index.Open();
    index.SetIndexRecordCount(Count);
    index.WriteHeader(false, false);
    index.Close();
    TDataTable* table = OpenTable("CUSTOMER");
    const int code = EngineErrorOf([&] { table->ValidateHeaders(); });
    directory->CloseTable(table, false);
    return code;
  };
  EXPECT_EQ(openWithCount(3), 0);
  // Fewer live records than slots is normal, since a deleted record keeps its slot. Only more than
  // three, or fewer than none, can be recognised as wrong here.
  EXPECT_EQ(openWithCount(2), 0);
  EXPECT_EQ(openWithCount(4), 8961);
  EXPECT_EQ(openWithCount(-5), 8961);
}

// A table whose three indexes (primary on ID, "ByN" on N, "Sys Deleted") are
// kept by hand as record editing keeps them: five records, the third deleted.
class TableIndexCheckTest : public test::DataTableFixture {
 protected:
  using Key = std::vector<std::uint8_t>;

  // Creates the table with the extra index, closes it and opens it again. Records 2 and 3 both get
  // the value 20, so their entries in "ByN" differ only in the suffix, and removing record 3 must
  // take out the right one. The closing check makes sure that a fault found later comes from the
  // test itself.
  void SetUp() override {
    TTableDefinition definition = test::SmallTableDefinition();
    TIndexDef byN;
    byN.IndexName = "ByN";
    byN.KeyLength = 9;
    byN.IndexFieldCount = 1;
    byN.FieldNumbers[0] = 2;
    byN.FieldTypes[0] = kFieldInteger;
    definition.Indexes.push_back(byN);
    ASSERT_EQ(directory->CreateTable("T", definition, {}, table), 0);
    ASSERT_EQ(directory->CloseTable(table, false), 0);
    table = OpenTable("T");
    for (const std::int32_t n : {50, 20, 20, 70, 10}) Add(n);
    Remove(3);
    ASSERT_EQ(Check(), "");
  }
  void TearDown() override { directory->CloseTable(table, false); }

  std::string Check() { return test::CheckTableIndexes(table->DataFile(), table->IndexFile()); }

  // Reads the record's automatic number, from which all three index keys are built. The record is
  // released before returning, so only the copied value leaves the method.
  std::int32_t AutoIncOf(std::int32_t RecordNo) {
    TRecord* record = nullptr;
    EXPECT_TRUE(table->DataFile().GetRecord(nullptr, RecordNo, record));
    const std::int32_t value = record->AutoIncValue();
    table->DataFile().ReleaseRecord(record);
    return value;
  }
  // The flag byte comes first, so in byte order the entries of live records precede those of
  // deleted ones. For a deleted record with number 3 the key is the byte 1 followed by the encoded
  // 3.
  static Key DeletedKey(bool Deleted, std::int32_t AutoInc) {
    Key key(5, Deleted ? 1 : 0);
    EncodeIntegerKey(AutoInc, &key[1]);
    return key;
  }
  void Insert(int Slot, const Key& K, std::int32_t RecordNo) {
    test::TByteOrderCursor cursor(Slot);
    TBTree(table->IndexFile(), cursor).InsertKey(K.data(), RecordNo);
  }
  void Delete(int Slot, const Key& K, std::int32_t RecordNo) {
    test::TByteOrderCursor cursor(Slot);
    TBTree(table->IndexFile(), cursor).DeleteKey(K.data(), RecordNo);
  }
  // Stores the record first, because its slot and automatic number are known only afterwards and
  // both go into the index entries. The live count is not raised here, as the insert has already
  // counted the record.
  void Add(std::int32_t N) {
    const std::int32_t recordNo = test::InsertValue(*table, N);
    const std::int32_t autoInc = AutoIncOf(recordNo);
    Insert(0, PrimaryKey(autoInc), recordNo);
    Insert(1, IntegerKey(N, autoInc), recordNo);
    Insert(kDeletedSlotsIndex, DeletedKey(false, autoInc), recordNo);
  }
  // Deleting moves the record's entry in the deleted-slots index from flag 0 to flag 1 and drops
  // its entries in the other two. The old keys are built from the record's own values, so the
  // entries go before the record is deleted. The live count is lowered here by hand.
  void Remove(std::int32_t RecordNo) {
    const std::int32_t autoInc = AutoIncOf(RecordNo);
    Delete(0, PrimaryKey(autoInc), RecordNo);
    Delete(1, IntegerKey(test::ReadValue(*table, RecordNo), autoInc), RecordNo);
    Delete(kDeletedSlotsIndex, DeletedKey(false, autoInc), RecordNo);
    Insert(kDeletedSlotsIndex, DeletedKey(true, autoInc), RecordNo);
    TRecord* record = nullptr;
    ASSERT_TRUE(table->DataFile().GetRecord(nullptr, RecordNo, record));
    table->DataFile().DeleteRecord(record);
    table->DataFile().ReleaseRecord(record);
    table->IndexFile().DecIndexRecordCount();
  }

  TDataTable* table = nullptr;
};

// Each row makes one change that leaves records and indexes in disagreement and names the expected
// message. The actions run only when called, so they work on the table opened for their own row,
// not on the one open when the list was built.
TEST_F(TableIndexCheckTest, EachDisagreementWithTheRecordsIsFound) {
  struct Damage {
    const char* Name;
    std::function<void()> Apply;
    std::string Fault;
  };
  const Damage damages[] = {
      {"entry missing", [&] { Delete(1, IntegerKey(20, AutoIncOf(2)), 2); },
       "record 2 has no entry in index 1"},
      {"entry of a deleted record", [&] { Insert(0, PrimaryKey(AutoIncOf(3)), 3); },
       "index 0 has an entry for deleted record 3"},
      {"entry of no record", [&] { Insert(1, IntegerKey(99, 99), 99); },
       "index 1 has an entry for missing record 99"},
      {"two entries", [&] { Insert(1, IntegerKey(20, AutoIncOf(2)), 2); },
       "index 1 has 2 entries for record 2"},
      {"key not rebuilt", [&] { test::UpdateValue(*table, 4, 71); },
       "the entry of record 4 in index 1 does not hold the record's key"},
      {"deleted slot listed as live",
       [&] {
         Delete(kDeletedSlotsIndex, DeletedKey(true, AutoIncOf(3)), 3);
         Insert(kDeletedSlotsIndex, DeletedKey(false, AutoIncOf(3)), 3);
       },
       "the entry of record 3 in index 31 does not hold the record's key"},
      {"deleted slot not listed",
       [&] { Delete(kDeletedSlotsIndex, DeletedKey(true, AutoIncOf(3)), 3); },
       "record 3 has no entry in index 31"},
      {"live count", [&] { table->IndexFile().IncIndexRecordCount(); },
       "the index file counts 5 live records, the data file holds 4"},
      {"tree damaged", [&] { table->IndexFile().SetRootPage(1, table->IndexFile().RootPage(0)); },
       "index 1: "},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.Name);
    // The table is closed before its files are removed and is then built anew, so damage from one
    // row never reaches the next.
    TearDown();
    std::filesystem::remove(dir.file("T.DAT"));
    std::filesystem::remove(dir.file("T.IDX"));
    SetUp();
    damage.Apply();
    const std::string fault = Check();
    // Only the start of the message is compared. For the damaged tree the expected text is just
    // "index 1: ", since what follows depends on what the tree check meets first.
    EXPECT_EQ(fault.substr(0, damage.Fault.size()), damage.Fault) << fault;
  }
}

TEST_F(TableIndexCheckTest, APageOnTwoIndexesIsFound) {
  // A page freed by the primary index and, by a damaged descriptor, also at
  // the head of the free list of "ByN".
  TIndexFile& index = table->IndexFile();
  test::TByteOrderCursor primary(0);
  TPage* page = nullptr;
  index.AllocatePage(primary, page);
  // The position is noted while the page is still held; after ReleasePage the pointer must not be
  // used.
  const std::int32_t position = page->PagePosition;
  index.FreePage(primary, page);
  index.ReleasePage(page);
  index.FlushPages(false);
  // A free page that belongs to one index only is no fault. The message below can therefore come
  // only from the second owner.
  EXPECT_EQ(Check(), "");
  index.SetFreePageHead(1, position);
  EXPECT_EQ(Check(), "page " + std::to_string(position) + " is free in index 0 and free in index 1");
}

// A header whose write fails stays the one to be written: its counter is not
// taken for another process's change, and the next write stores the index
// defined since. A flush that fails after the write keeps the raised counter.
TEST(IndexFileHeaderTest, AFailedHeaderWriteKeepsTheHeaderToBeWritten) {
  // Raised is how far the change counter may have moved after the failed call: 0 when the header
  // never reached the file, 1 when it was written and only the flush failed.
  struct Case {
    const char* Name;
    bool FailWrite;  // else the flush after the write fails
    std::int32_t Raised;
  };
  const Case cases[] = {{"write fails", true, 0}, {"flush fails", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TempDir dir;
    test::FaultyEnv env;
    TFileList faulty(env);
    {
      TIndexFile file(nullptr, &faulty);
      file.FileName = dir.file("CUST.IDX");
      file.CreateFile();
      file.WriteHeader(false, false);
      file.AddSecondaryIndex(Def("BYNAME", {2}));
      const std::int32_t count = file.ChangeCount();
      // The limit is set to the number of writes made so far, so the very next write fails, which
      // is the one storing the header. The new index above is needed for this, as an unchanged
      // header would not be written at all.
      if (c.FailWrite) env.FailWritesAfter = env.Writes;
      env.FailFlush = !c.FailWrite;
      EXPECT_EQ(EngineErrorOf([&] { file.WriteHeader(false, true); }), 9218);
      env.FailWritesAfter = -1;
      env.FailFlush = false;
      EXPECT_EQ(file.ChangeCount(), count + c.Raised);
      // If the raised counter were taken for a change by someone else, the header would be read
      // again from the file and the index just defined would be lost. The count of 1 on the next
      // line shows that it is still there.
      EXPECT_FALSE(file.ReadHeaderIfChanged());
      EXPECT_EQ(file.SecondaryIndexCount(), 1);
      file.WriteHeader(true, false);
      file.Close();
    }
    // A second file object knows only what is on disk, so finding the index here proves that the
    // later write stored it.
    TIndexFile again(nullptr, &faulty);
    again.FileName = dir.file("CUST.IDX");
    again.Open();
    EXPECT_EQ(again.SecondaryIndexCount(), 1);
  }
}

// Emptying cuts the file back to its header page and resets roots, free lists and the record
// count, but the change counter goes on by one instead of starting over. The same tree object is
// used before and after, so it must not find anything of the old pages.
TEST_F(IndexFileTest, EmptyKeepsDefinitionsAndTheChangeCounter) {
  file.DefinePrimaryIndex(Def("", {1}, true));
  test::TByteOrderCursor cursor(0);
  TBTree tree(file, cursor);
  for (int i = 0; i < 2000; ++i) tree.InsertKey(PrimaryKey(i).data(), i + 1);
  const auto key = PrimaryKey(1999);
  file.SetIndexRecordCount(2000);
  Reopen();
  const std::int32_t changes = file.ChangeCount();
  EXPECT_GT(FileSize(), 4096u);

  file.Empty();
  file.WriteHeader(false, false);
  EXPECT_EQ(FileSize(), 4096u);
  EXPECT_EQ(file.NextPagePosition(), 4096);
  EXPECT_EQ(file.RootPage(0), 0);
  EXPECT_EQ(file.FreePageHead(0), 0);
  EXPECT_EQ(file.IndexRecordCount(), 0);
  EXPECT_EQ(file.ChangeCount(), changes + 1);
  EXPECT_TRUE(file.GetIndexDef(0).Unique);
  file.ValidateHeader(kFields);
  // This key was in the tree before, so finding it would mean that an old page was still cached.
  // Inserting it then takes the first page after the header, which moves the next position from
  // 4096 to 8192.
  EXPECT_FALSE(tree.KeyExists(key.data()));
  tree.InsertKey(key.data(), 1);
  EXPECT_EQ(file.NextPagePosition(), 8192);
}

TEST_F(IndexFileTest, PageCacheStaysWithinItsCapacity) {
  file.DefinePrimaryIndex(Def("", {1}, true));
  test::TByteOrderCursor cursor(0);
  TBTree tree(file, cursor);
  for (int i = 0; i < 20000; ++i) {
    // 7919 and 20000 have no common factor, so i * 7919 % 20000 gives each number below 20000
    // exactly once, in scattered order. Inserts thus keep jumping between pages, which puts the
    // cache under more strain than rising keys would.
    tree.InsertKey(PrimaryKey(i * 7919 % 20000).data(), i + 1);
    // Checked after each insert, so a cache that goes over its limit for a while and shrinks again
    // is noticed too.
    ASSERT_LE(file.CachedPageCount(0), kPageCacheCapacity);
  }
  // The file must be several times larger than the cache, or the limit would not have been tested.
  EXPECT_GT(file.NextPagePosition(), 4096 * 60);
  Reopen();
  const auto report = test::CheckBTree(file, cursor);
  EXPECT_EQ(report.Fault, "");
  EXPECT_EQ(report.Entries.size(), 20000u);
  EXPECT_LE(file.CachedPageCount(0), kPageCacheCapacity);

  struct TransactionOwner : TTableFileOwner {
    bool InTransaction() const override { return true; }
  } owner;
  TIndexFile shared(&owner);
  shared.FileName = file.FileName;
  shared.Open();
  TBTree other(shared, cursor);
  for (int i = 20000; i < 24000; ++i) other.InsertKey(PrimaryKey(i).data(), i + 1);
  // Inside a transaction every change stays cached.
  EXPECT_GT(shared.CachedPageCount(0), kPageCacheCapacity);
  EXPECT_GT(shared.PageCacheCapacity(0), kPageCacheCapacity);
  // The first flush has changes to write and returns true, the second finds none and returns
  // false. Only once the pages are written can TrimPages drop them, which brings both the pages
  // held and the grown capacity back to the normal size. The full entry count afterwards shows
  // that nothing was lost.
  EXPECT_TRUE(shared.FlushPages(false));
  EXPECT_FALSE(shared.FlushPages(false));
  shared.TrimPages(false);
  EXPECT_EQ(shared.CachedPageCount(0), kPageCacheCapacity);
  EXPECT_EQ(shared.PageCacheCapacity(0), kPageCacheCapacity);
  EXPECT_EQ(test::CheckBTree(shared, cursor).Entries.size(), 24000u);
  shared.Close();
}

// The session's page budget per index sets how many pages stay cached (never
// fewer than the file's own 15); the file written is the same at any budget.
TEST_F(IndexFileTest, PageCacheFollowsTheOwnersBudget) {
  file.DefinePrimaryIndex(Def("", {1}, true));
  test::TByteOrderCursor cursor(0);
  {
    TBTree tree(file, cursor);
    for (int i = 0; i < 20000; ++i) tree.InsertKey(PrimaryKey(i * 7919 % 20000).data(), i + 1);
  }
  Reopen();
  file.Close();
  const std::string path = dir.file("CUST.IDX");
  const std::string saved = dir.file("CUST.BEFORE");
  // Each budget starts from this copy. The resulting files can be compared byte for byte only
  // because they begin alike and get the same inserts.
  std::filesystem::copy_file(path, saved);
  std::string firstResult;

  struct TBudgetOwner : TTableFileOwner {
    std::int32_t Budget = 0;
    std::int32_t IndexPageCacheSize() const override { return Budget; }
  };
  struct TCase {
    std::int32_t Budget;
    int Capacity;
  };
  // Budgets of 0 and 5 lie below the file's own minimum and must give that minimum; 40 and 60 are
  // used as they are.
  for (const TCase& c : {TCase{0, kPageCacheCapacity}, TCase{5, kPageCacheCapacity},
                         TCase{40, 40}, TCase{60, 60}}) {
    SCOPED_TRACE(c.Budget);
    std::filesystem::copy_file(saved, path, std::filesystem::copy_options::overwrite_existing);
    TBudgetOwner owner;
    owner.Budget = c.Budget;
    TIndexFile budgeted(&owner);
    budgeted.FileName = file.FileName;
    budgeted.Open();
    {
      TBTree tree(budgeted, cursor);
      for (int i = 20000; i < 22000; ++i) {
        // Since 7 and 2000 have no common factor, this yields each key from 20000 to 21999 once,
        // out of order. None is in the tree yet, so the total must be 22000.
        tree.InsertKey(PrimaryKey(i * 7 % 2000 + 20000).data(), i + 1);
        ASSERT_LE(budgeted.CachedPageCount(0), c.Capacity);
      }
    }
    const auto report = test::CheckBTree(budgeted, cursor);
    EXPECT_EQ(report.Fault, "");
    EXPECT_EQ(report.Entries.size(), 22000u);
    // Reading every page fills the cache up to the budget and no further.
    EXPECT_EQ(budgeted.CachedPageCount(0), c.Capacity);
    budgeted.TrimPages(false);
    EXPECT_EQ(budgeted.PageCacheCapacity(0), c.Capacity);
    budgeted.FlushPages(false);
    budgeted.WriteHeader(false, false);
    budgeted.Close();
    // The first budget's file becomes the reference for the others; its own comparison passes
    // trivially.
    if (firstResult.empty()) firstResult = test::FileBytes(path);
    EXPECT_TRUE(test::FileBytes(path) == firstResult) << "the file depends on the cache size";
  }
  file.Open();
}

// The budget is the table's, shared by its indexes: the index being read
// takes the pages an idle one holds (down to the file's own 15 each), the
// two never hold more than the budget together, and both trees stay whole.
TEST_F(IndexFileTest, IndexesShareTheOwnersPageBudget) {
  file.DefinePrimaryIndex(Def("", {1}, true));
  file.AddSecondaryIndex(Def("ByNumber", {1}));
  test::TByteOrderCursor primary(0);
  test::TByteOrderCursor secondary(1);
  {
    TBTree first(file, primary);
    TBTree second(file, secondary);
    for (int i = 0; i < 20000; ++i) {
      first.InsertKey(PrimaryKey(i * 7919 % 20000).data(), i + 1);
      second.InsertKey(IntegerKey(i * 7919 % 20000, i + 1).data(), i + 1);
    }
  }
  Reopen();
  file.Close();

  struct TBudgetOwner : TTableFileOwner {
    std::int32_t Budget = 0;
    std::int32_t IndexPageCacheSize() const override { return Budget; }
  };
  TBudgetOwner owner;
  owner.Budget = 60;
  TIndexFile budgeted(&owner);
  budgeted.FileName = file.FileName;
  budgeted.Open();
  // The budget applies to both indexes together, so the pages of both are added up.
  const auto held = [&] { return budgeted.CachedPageCount(0) + budgeted.CachedPageCount(1); };
  // Every page of one tree, then of the other, then of the first again.
  // (The first tree read alone has more than 45 pages and fewer than 60.)
  int pass = 0;
  for (test::TByteOrderCursor* cursor : {&primary, &secondary, &primary}) {
    SCOPED_TRACE(++pass);
    const int slot = cursor->IndexSlot();
    const auto report = test::CheckBTree(budgeted, *cursor);
    EXPECT_EQ(report.Fault, "");
    EXPECT_EQ(report.Entries.size(), 20000u);
    EXPECT_LE(held(), 60);
    // In the first pass the other index has not been read yet and need not hold its 15 pages, so
    // only a lower bound is given: more than 60 - 15 = 45. From the second pass on the split is
    // exact, 45 for the index just read and 15 for the idle one, and the third pass shows that it
    // also turns round.
    if (pass == 1) {
      EXPECT_GT(budgeted.CachedPageCount(slot), 60 - kPageCacheCapacity);
      continue;
    }
    EXPECT_EQ(budgeted.CachedPageCount(slot), 60 - kPageCacheCapacity);
    // With slots 0 and 1 only, 1 - slot is the other index.
    EXPECT_EQ(budgeted.CachedPageCount(1 - slot), kPageCacheCapacity);
  }
  budgeted.Close();
  file.Open();
}

// Inserts into several indexes at once, as a load of a table does, keep the
// pages of all of them within the table's budget (one growth step more in a
// transaction whose writes are held back); every tree stays whole.
TEST_F(IndexFileTest, InsertsIntoSeveralIndexesKeepTheirPagesWithinTheBudget) {
  file.DefinePrimaryIndex(Def("", {1}, true));
  file.AddSecondaryIndex(Def("ByNumber", {1}));
  file.AddSecondaryIndex(Def("ByGroup", {1}));
  Reopen();
  file.Close();
  const std::string path = dir.file("CUST.IDX");
  const std::string empty = dir.file("CUST.EMPTY");
  // The copy holds the three definitions and no entries, so both cases load the same empty file.
  std::filesystem::copy_file(path, empty);

  struct TLoadOwner : TTableFileOwner {
    std::int32_t Budget = 0;
    bool Transaction = false;
    std::int32_t IndexPageCacheSize() const override { return Budget; }
    bool InTransaction() const override { return Transaction; }
    bool TransactionWritesHeld() const override { return Transaction; }
  };
  struct TCase {
    const char* Name;
    bool Transaction;
    int MostPages;
  };
  // Held-back writes mean that changed pages cannot be dropped to make room. The cache may then go
  // over the budget of 60, but by no more than one growth step.
  for (const TCase& c : {TCase{"outside a transaction", false, 60},
                         TCase{"in a transaction", true, 60 + kPageCacheGrowth}}) {
    SCOPED_TRACE(c.Name);
    std::filesystem::copy_file(empty, path, std::filesystem::copy_options::overwrite_existing);
    TLoadOwner owner;
    owner.Budget = 60;
    owner.Transaction = c.Transaction;
    TIndexFile budgeted(&owner);
    budgeted.FileName = file.FileName;
    budgeted.Open();
    test::TByteOrderCursor primary(0);
    test::TByteOrderCursor byNumber(1);
    test::TByteOrderCursor byGroup(2);
    const auto held = [&] {
      return budgeted.CachedPageCount(0) + budgeted.CachedPageCount(1) + budgeted.CachedPageCount(2);
    };
    constexpr int kRows = 12000;
    {
      TBTree first(budgeted, primary);
      TBTree second(budgeted, byNumber);
      TBTree third(budgeted, byGroup);
      for (int i = 0; i < kRows; ++i) {
        // The three indexes get different patterns: rising keys, each number below 12000 once in
        // scattered order, and 150 values with 80 rows each. The suffix i + 1 keeps the repeated
        // values of the last one apart.
        first.InsertKey(PrimaryKey(i).data(), i + 1);
        second.InsertKey(IntegerKey(i * 7919 % kRows, i + 1).data(), i + 1);
        third.InsertKey(IntegerKey(i % 150, i + 1).data(), i + 1);
        // Checked after each row for all three indexes together, so one index growing at the
        // others' expense is fine as long as the sum stays within the limit.
        ASSERT_LE(held(), c.MostPages) << "row " << i;
      }
    }
    for (test::TByteOrderCursor* cursor : {&primary, &byNumber, &byGroup}) {
      const auto report = test::CheckBTree(budgeted, *cursor);
      EXPECT_EQ(report.Fault, "") << "index " << cursor->IndexSlot();
      EXPECT_EQ(report.Entries.size(), static_cast<std::size_t>(kRows));
    }
    budgeted.Close();
  }
  // The file was closed so that it could be overwritten; opening it again leaves the fixture as
  // its constructor did.
  file.Open();
}

}  // namespace
}  // namespace norvik
