// Temporary tables filled as a statement's result: left open by their
// creation, deleted with their close, and appended to with the deleted-slots
// entries written all at once when something first needs them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/data_table.h"
#include "engine/storage/record_editing_fixture.h"

namespace norvik {
namespace {

using test::TModelRow;

class TemporaryTableTest : public test::CursorTableTest {
 protected:
  // A temporary table "T" without indexes, as a SELECT makes its result.
  TDataCursor& CreateTemporary(bool OpenOnCreate, bool Encrypted = false,
                               const std::string& Name = "T") {
    TDataCursor& cursor = NewCursor(Name, true);
    cursor.SetTemporary(true);
    cursor.SetResultSetMode(true);
    cursor.SetOpenOnCreate(OpenOnCreate);
    cursor.CreateTable(0, 0, 1, 0, Encrypted, Encrypted ? "secret" : "", "", 1024,
                       test::ModelFields(), {}, true, true);
    return cursor;
  }
  static std::vector<std::uint8_t> RowOf(TDataCursor& Cursor, std::int32_t Code) {
    return test::RecordOf(Cursor, TModelRow{.Code = Code, .Name = "n" + std::to_string(Code % 1000)});
  }
  void Append(TDataCursor& Cursor, std::int32_t Code, bool Defer) {
    std::vector<std::uint8_t> buffer = RowOf(Cursor, Code);
    Cursor.InsertRecord(buffer.data(), {.Resync = false, .DeferLiveKey = Defer});
  }
  // Codes First.. in one AppendRecords call.
  void AppendBatch(TDataCursor& Cursor, std::int32_t First, std::int32_t Count) {
    std::vector<std::uint8_t> rows;
    for (std::int32_t code = First; code < First + Count; ++code) {
      const std::vector<std::uint8_t> row = RowOf(Cursor, code);
      rows.insert(rows.end(), row.begin(), row.end());
    }
    Cursor.AppendRecords(rows.data(), Count);
  }
  // Every live record's whole image in record order.
  static std::vector<std::vector<std::uint8_t>> Images(TDataCursor& Cursor) {
    std::vector<std::vector<std::uint8_t>> images;
    std::vector<std::uint8_t> record = test::EmptyBuffer(Cursor);
    Cursor.SwitchToIndexNo(kRecordOrderIndex);
    Cursor.MoveToBOF();
    while (Cursor.GetNextRecord(record.data()) == 0) images.push_back(record);
    return images;
  }
  bool FilesExist() const {
    return std::filesystem::exists(dir.file("T.DAT")) || std::filesystem::exists(dir.file("T.IDX"));
  }
  // The codes of the live records in record order.
  static std::vector<std::int32_t> Codes(TDataCursor& Cursor) {
    std::vector<std::int32_t> codes;
    std::vector<std::uint8_t> record = test::EmptyBuffer(Cursor);
    Cursor.SwitchToIndexNo(kRecordOrderIndex);
    Cursor.MoveToBOF();
    while (Cursor.GetNextRecord(record.data()) == 0) {
      std::int32_t code = 0;
      bool isNull = true;
      Cursor.GetTableField(test::kCodeField, record.data(), isNull,
                           reinterpret_cast<std::uint8_t*>(&code));
      codes.push_back(code);
    }
    return codes;
  }
};

TEST_F(TemporaryTableTest, OpenOnCreateGivesTheTableAReopenedOneWouldBeAndItsFilesGoWithIt) {
  for (const bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "plain");
    if (encrypted) session->AddPassword("secret");
    TDataCursor& kept = CreateTemporary(true, encrypted);
    ASSERT_TRUE(kept.IsOpen());
    kept.Open();  // nothing: it is open
    for (std::int32_t code = 1; code <= 300; ++code) Append(kept, code, false);
    kept.RefreshRange();
    EXPECT_EQ(kept.GetRecordCount(), 300);
    EXPECT_EQ(kept.FieldCount(), static_cast<int>(test::ModelFields().size()));
    std::vector<std::int32_t> expected(300);
    for (std::int32_t i = 0; i < 300; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(Codes(kept), expected);
    EXPECT_EQ(test::CheckTable(kept), "");
    kept.Close(true);
    EXPECT_FALSE(FilesExist()) << "a temporary table's files go with its close";

    // Created, closed and opened again: the same view.
    TDataCursor& reopened = CreateTemporary(false, encrypted);
    EXPECT_FALSE(reopened.IsOpen());
    reopened.Open();
    for (std::int32_t code = 1; code <= 300; ++code) Append(reopened, code, false);
    reopened.RefreshRange();
    EXPECT_EQ(Codes(reopened), expected);
    reopened.Close(true);
    EXPECT_FALSE(FilesExist());
    // Closed without discarding, the files go as well.
    TDataCursor& flushed = CreateTemporary(true, encrypted);
    Append(flushed, 1, true);
    flushed.Close(false);
    EXPECT_FALSE(FilesExist());
    cursors.clear();
    if (encrypted) session->RemovePassword("secret");
  }
}

// Rows appended with their deleted-slots entries kept aside, then a mix of
// edits and plain appends: whenever the index is used it holds an entry per
// slot, as a table filled without deferring holds them.
TEST_F(TemporaryTableTest, DeferredLiveKeysReachTheIndexBeforeAnythingUsesIt) {
  struct TCase {
    const char* Name;
    int Rows;
    bool PlainAppendBetween;  // a plain append puts an entry into the tree first
    bool DeleteAfter;
  };
  const TCase cases[] = {
      {"one leaf", 20, false, false},
      {"several levels, bottom-up", 5000, false, true},
      {"into a tree that has entries", 700, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDataCursor& cursor = CreateTemporary(true);
    std::vector<std::int32_t> live;
    for (std::int32_t code = 1; code <= c.Rows; ++code) {
      const bool plain = c.PlainAppendBetween && code == c.Rows / 2;
      Append(cursor, code, !plain);
      live.push_back(code);
    }
    // The refresh shows every row; while nothing but kept-aside entries
    // would list the slots, it leaves the index alone. Asking for the index
    // writes them: every entry is there afterwards.
    cursor.RefreshRange();
    EXPECT_EQ(Codes(cursor), live);
    cursor.SetIndexNo(kDeletedSlotsIndex);
    EXPECT_EQ(test::CheckTable(cursor), "");
    EXPECT_EQ(cursor.GetRecordCount(), c.Rows);
    if (c.DeleteAfter) {
      // Deletes replace entries that were kept aside; seeded, bounded.
      std::mt19937 random(7);
      std::vector<std::uint8_t> current = test::EmptyBuffer(cursor);
      for (int i = 0; i < 50; ++i) {
        for (std::int32_t code = c.Rows + 1 + i * 3; code <= c.Rows + 3 + i * 3; ++code) {
          Append(cursor, code, true);
          live.push_back(code);
        }
        const auto pick = random() % live.size();
        cursor.RefreshRange();
        cursor.SwitchToIndexNo(kRecordOrderIndex);
        cursor.MoveToBOF();
        for (std::size_t k = 0; k <= pick; ++k) ASSERT_EQ(cursor.GetNextRecord(current.data()), 0);
        cursor.DeleteRecord(current.data());
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
      }
      cursor.RefreshRange();
      EXPECT_EQ(test::CheckTable(cursor), "");
      EXPECT_EQ(Codes(cursor), live);
    }
    cursor.Close(true);
    cursors.clear();
  }
}

TEST_F(TemporaryTableTest, OnlyATemporaryTableKeepsEntriesAside) {
  // A table that stays writes every entry at once: its index is whole after
  // each insert, with nothing to trigger the write.
  TDataCursor& lasting = OpenModelTable();
  for (std::int32_t code = 1; code <= 40; ++code) Append(lasting, code, true);
  EXPECT_EQ(test::CheckTable(lasting), "");
  // A temporary one that is closed and discarded writes nothing of them; one
  // whose index is asked for by name gets them first.
  TDataCursor& temporary = CreateTemporary(true);
  for (std::int32_t code = 1; code <= 40; ++code) Append(temporary, code, true);
  temporary.SetIndexNo(kDeletedSlotsIndex);
  EXPECT_EQ(test::CheckTable(temporary), "");
}

// Records appended a batch at a time past the record cache are the records
// inserted one at a time would be: the same images (numbers and
// auto-increment values included), the same deleted-slots entries once the
// index is used, and deletes and inserts after them work as on any table.
// Batches mix with single inserts; an encrypted table's images are
// scrambled on the way.
TEST_F(TemporaryTableTest, AppendedBatchesAreTheRecordsSingleInsertsMake) {
  // Batch sizes, 0 for a single deferred insert.
  const std::vector<std::int32_t> steps = {1, 7, 0, 300, 0, 0, 1200, 3};
  for (const bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "plain");
    if (encrypted) session->AddPassword("secret");
    TDataCursor& batched = CreateTemporary(true, encrypted, "B");
    TDataCursor& single = CreateTemporary(true, encrypted, "S");
    ASSERT_TRUE(batched.CanAppendRecords());
    std::int32_t code = 1;
    for (const std::int32_t step : steps) {
      if (step == 0) {
        Append(batched, code, true);
      } else {
        AppendBatch(batched, code, step);
      }
      for (std::int32_t i = 0; i < std::max(step, 1); ++i) Append(single, code + i, true);
      code += std::max(step, 1);
    }
    batched.RefreshRange();
    single.RefreshRange();
    EXPECT_EQ(batched.GetRecordCount(), code - 1);
    const auto images = Images(batched);
    ASSERT_EQ(images.size(), static_cast<std::size_t>(code - 1));
    EXPECT_TRUE(images == Images(single)) << "the records differ";
    batched.SetIndexNo(kDeletedSlotsIndex);
    EXPECT_EQ(test::CheckTable(batched), "");
    // A record deleted between batches: the next batch still goes after
    // the last slot (a table without a primary index keeps insertion
    // order) and the table stays whole.
    std::vector<std::uint8_t> current = test::EmptyBuffer(batched);
    batched.SwitchToIndexNo(kRecordOrderIndex);
    batched.MoveToBOF();
    for (int k = 0; k < 10; ++k) ASSERT_EQ(batched.GetNextRecord(current.data()), 0);
    batched.DeleteRecord(current.data());
    AppendBatch(batched, code, 5);
    batched.RefreshRange();
    EXPECT_EQ(batched.GetRecordCount(), code - 1 - 1 + 5);
    EXPECT_EQ(test::CheckTable(batched), "");
    batched.Close(true);
    single.Close(true);
    cursors.clear();
  }
  // A table that stays takes a batch one record at a time, every index kept.
  TDataCursor& lasting = OpenModelTable();
  EXPECT_FALSE(lasting.CanAppendRecords());
  AppendBatch(lasting, 1, 50);
  lasting.RefreshRange();
  EXPECT_EQ(lasting.GetRecordCount(), 50);
  EXPECT_EQ(test::CheckTable(lasting), "");
}

}  // namespace
}  // namespace norvik
