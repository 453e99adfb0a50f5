/*
 * Drives data cursors through creating a table and through the operations on whole tables: delete,
 * rename, backup, emptying, index backup and restore, and sorting. The tests make tables in the
 * fixture's directory and then look at the files on disk, at the engine error code, or at what a
 * newly opened cursor reads back. Much depends on who has the table open: in these tests a cursor
 * that is itself open is refused with 10031, a table held open by another cursor gives 11013, and
 * a missing exclusive mode gives 10253.
 */
#include "engine/storage/table_creation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/data_table.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_probe.h"

namespace norvik {
namespace {

namespace fs = std::filesystem;
using test::CursorTest;
using test::EngineErrorOf;
using test::SampleCursorFields;
using test::SampleCursorIndexes;

using TableCreationTest = CursorTest;

TEST_F(TableCreationTest, ValidDefinitionCreatesThreeFilesThatReopenWithTheSameDescriptors) {
  CreateSample("Orders", false, "", "Open orders");
  for (const char* file : {"Orders.DAT", "Orders.IDX", "Orders.BLB"}) {
    EXPECT_TRUE(fs::exists(dir.path() / file)) << file;
  }
  std::vector<TFieldDescriptor> expected = SampleCursorFields();
  std::vector<TIndexDef> indexes = SampleCursorIndexes();
  // Validation fills in offsets and physical sizes in place, so running it on fresh sample
  // definitions yields the descriptors the reopened table should show.
  ValidateTableDefinition("Orders", 0, 0, false, "", 1024, 0, expected, indexes, true);

  // The table was created as "Orders", so opening it in lower case also checks that the name's
  // case does not matter.
  TDataCursor& cursor = NewCursor("orders");
  cursor.Open();
  ASSERT_EQ(cursor.GetFieldCount(), 4);
  for (int i = 1; i <= 4; ++i) {
    // Field numbers count from 1, the expected vector from 0.
    const TFieldDescriptor& got = cursor.GetFieldDesc(i);
    const TFieldDescriptor& want = expected[static_cast<std::size_t>(i - 1)];
    SCOPED_TRACE(want.FieldName);
    EXPECT_EQ(got.FieldNo, want.FieldNo);
    EXPECT_EQ(got.FieldName, want.FieldName);
    EXPECT_EQ(got.FieldType, want.FieldType);
    EXPECT_EQ(got.SubType, want.SubType);
    EXPECT_EQ(got.FieldSize, want.FieldSize);
    EXPECT_EQ(got.PhysicalSize, want.PhysicalSize);
    EXPECT_EQ(got.PhysicalScale, want.PhysicalScale);
    EXPECT_EQ(got.FieldOffset, want.FieldOffset);
    EXPECT_EQ(got.DefaultValue, want.DefaultValue);
  }
  EXPECT_EQ(cursor.GetRecordSize(), ComputeRecordSize(expected));
  EXPECT_EQ(cursor.GetBlobFieldCount(), 1);
  EXPECT_FALSE(cursor.NoPrimaryIndex());
  EXPECT_EQ(cursor.GetIndexFields(0), std::vector<std::uint16_t>{1});
  EXPECT_EQ(cursor.GetIndexFields(1), std::vector<std::uint16_t>{2});
  TIndexDescriptorImage image;
  cursor.GetIndexDesc(1, image);
  TIndexDescriptorImage zeros{};
  // The image is known to be non-zero at this point, so the zeros found after the next call must
  // have been written by it: record order has no descriptor.
  EXPECT_NE(image, zeros);
  cursor.GetIndexDesc(kRecordOrderIndex, image);
  EXPECT_EQ(image, zeros);
  EXPECT_EQ(cursor.KeyLength(), 5);  // the primary index: ID's 4 bytes and its has-value byte
  EXPECT_EQ(cursor.GetDescription(), "Open orders");
  EXPECT_EQ(cursor.GetUserMajorVersion(), 3);
  EXPECT_EQ(cursor.GetUserMinorVersion(), 7);
  EXPECT_EQ(cursor.GetBlobBlockSize(), 1024);
  EXPECT_EQ(cursor.GetBlobDataSize(), 1024 - 18);
}

TEST_F(TableCreationTest, CreationGuardsAndExistingTables) {
  // Gives the engine error code of one creation attempt, or 0 when it succeeds.
  auto create = [&](TDataCursor& Cursor, bool Overwrite) {
    return EngineErrorOf([&] {
      Cursor.CreateTable(0, 0, 1, 0, false, "", "", 512, SampleCursorFields(),
                         SampleCursorIndexes(), true, Overwrite);
    });
  };
  EXPECT_EQ(create(NewCursor("T"), false), 10253);  // not exclusive
  TDataCursor& readOnly = NewCursor("T", true);
  readOnly.SetReadOnly(true);
  EXPECT_EQ(create(readOnly, false), 11013);
  // Neither refused attempt may leave a data file behind.
  EXPECT_FALSE(fs::exists(dir.path() / "T.DAT"));

  EXPECT_EQ(create(NewCursor("T", true), false), 0);
  // Case and extension are ignored, so "t.dat" is the table just made, and without Overwrite an
  // existing table is refused.
  EXPECT_EQ(create(NewCursor("t.dat", true), false), 13060);
  EXPECT_EQ(create(NewCursor("T", true), true), 0);
  // A table a cursor has open is not created over.
  TDataCursor& reader = NewCursor("T");
  reader.Open();
  EXPECT_EQ(create(NewCursor("T", true), true), 11013);
  // The reader is not exclusive either, yet the code is 10031: being open is checked before the
  // mode.
  EXPECT_EQ(create(reader, true), 10031);
  reader.Close(false);
  // Once the reader is closed no table may remain registered, which also covers the failed
  // attempts above.
  EXPECT_EQ(directory->TableCount(), 0);
}

TEST_F(TableCreationTest, InvalidDefinitionCreatesNothingAndLeavesNoPassword) {
  std::vector<TFieldDescriptor> fields = SampleCursorFields();
  fields[3].FieldName = "name";  // a second NAME
  TDataCursor& cursor = NewCursor("Bad", true);
  // The definition is encrypted with a password, so the attempt could have added it to the session
  // before failing; the count below must still be 0.
  EXPECT_EQ(EngineErrorOf([&] {
              cursor.CreateTable(0, 0, 1, 0, true, "secret", "", 512, fields, SampleCursorIndexes(),
                                 true, false);
            }),
            10038);
  EXPECT_FALSE(fs::exists(dir.path() / "Bad.DAT"));
  EXPECT_EQ(session->PasswordCount(), 0);
  EXPECT_FALSE(cursor.IsOpen());
  // A table made with a password the session did not hold still needs it.
  CreateSample("Secret", true, "secret");
  EXPECT_EQ(session->PasswordCount(), 0);
}

TEST_F(TableCreationTest, DeleteRenameAndBackupWorkOnClosedTables) {
  CreateSample("T");
  TDataCursor& open = NewCursor("T");
  open.Open();
  // The same table gives two codes: 10031 through the cursor that has it open, 11013 through
  // another one.
  EXPECT_EQ(EngineErrorOf([&] { open.DeleteTable(); }), 10031);
  EXPECT_EQ(EngineErrorOf([&] { NewCursor("T").DeleteTable(); }), 11013);
  // The rename that follows needs the table closed.
  open.Close(false);

  NewCursor("T").RenameTable("U");
  EXPECT_FALSE(fs::exists(dir.path() / "T.DAT"));
  EXPECT_TRUE(fs::exists(dir.path() / "U.BLB"));
  NewCursor("U").BackupTable();
  for (const char* file : {"U.DBK", "U.IBK", "U.BBK"}) {
    EXPECT_TRUE(fs::exists(dir.path() / file)) << file;
  }
  // Backup moves the data file to its new extension instead of copying it.
  EXPECT_FALSE(fs::exists(dir.path() / "U.DAT"));

  CreateSample("V");
  NewCursor("V").DeleteTable();
  for (const char* file : {"V.DAT", "V.IDX", "V.BLB"}) {
    EXPECT_FALSE(fs::exists(dir.path() / file)) << file;
  }
}

TEST_F(TableCreationTest, TableOperationsOnTheOpenTableNeedExclusiveUse) {
  CreateSample("T");
  TDataCursor& shared = NewCursor("T");
  shared.Open();
  // The cursor is open but shared, and both operations want it exclusive.
  EXPECT_EQ(EngineErrorOf([&] { shared.EmptyTable(); }), 10253);
  EXPECT_EQ(EngineErrorOf([&] { shared.BackupIndex(); }), 10253);
  shared.Close(false);

  TDataCursor& exclusive = NewCursor("T", true);
  exclusive.Open();
  exclusive.BackupIndex();
  EXPECT_TRUE(fs::exists(dir.path() / "T.IBK"));
  // Restoring uses the index backup up, so T.IBK is gone afterwards.
  exclusive.RestoreIndex(false, true);
  EXPECT_FALSE(fs::exists(dir.path() / "T.IBK"));
  // Emptying keeps the definition: the open cursor still has its four fields, and a cursor that
  // opens the table later still finds index 1 on field 2.
  exclusive.EmptyTable();
  EXPECT_EQ(exclusive.GetTotalRecordSlots(), 0);
  EXPECT_EQ(exclusive.GetFieldCount(), 4);
  exclusive.Close(false);
  TDataCursor& again = NewCursor("T");
  again.Open();
  EXPECT_EQ(again.GetIndexFields(1), std::vector<std::uint16_t>{2});
}

// N integer only: its value lies at offset 10, after its has-value byte.
TEST_F(TableCreationTest, SortTableSortsOnlyATableWithoutIndexes) {
  std::vector<TFieldDescriptor> fields = {test::Field("N", kFieldInteger)};
  fields[0].FieldNo = 1;
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed);
    const std::string name = indexed ? "Indexed" : "Plain";
    // Entry 0 is the primary index, here without key fields in both runs. It does not stop the
    // sort; the ByN index added in the second run does.
    std::vector<TIndexDef> indexes = {test::KeyOn("", {})};
    if (indexed) indexes.push_back(test::KeyOn("ByN", {1}));
    NewCursor(name, true).CreateTable(0, 0, 1, 0, false, "", "", 512, fields, indexes, true, false);
    TDataCursor& cursor = NewCursor(name, true);
    cursor.Open();
    // The values become records 1, 2 and 3 in this order, which is the order a skipped sort
    // leaves.
    for (const std::int32_t value : {30, 10, 20}) test::InsertValue(*cursor.Table(), value);
    std::vector<TFieldDescriptor> sortFields = {cursor.GetFieldDesc(1)};
    cursor.SortTable(sortFields, false);
    std::vector<std::int32_t> order;
    for (std::int32_t n = 1; n <= 3; ++n) {
      TRecord* record = nullptr;
      // Reading by record number bypasses the indexes, so the result shows whether the records
      // themselves were moved.
      ASSERT_TRUE(cursor.Table()->DataFile().GetRecord(nullptr, n, record));
      std::int32_t value;
      // Copied bytewise because offset 10 is not a multiple of 4, so the value need not be aligned
      // for an int32_t.
      std::memcpy(&value, record->Data() + test::kValueOffset, sizeof value);
      // Each record is handed back before the next is fetched; its value has already been copied
      // out.
      cursor.Table()->DataFile().ReleaseRecord(record);
      order.push_back(value);
    }
    // With a secondary index the call raises no error and leaves the insertion order as it was.
    EXPECT_EQ(order, indexed ? std::vector<std::int32_t>({30, 10, 20})
                             : std::vector<std::int32_t>({10, 20, 30}));
  }
}

}  // namespace
}  // namespace norvik
