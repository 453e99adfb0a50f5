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
  TDataCursor& CreateTemporary(bool OpenOnCreate, bool Encrypted = false) {
    TDataCursor& cursor = NewCursor("T", true);
    cursor.SetTemporary(true);
    cursor.SetResultSetMode(true);
    cursor.SetOpenOnCreate(OpenOnCreate);
    cursor.CreateTable(0, 0, 1, 0, Encrypted, Encrypted ? "secret" : "", "", 1024,
                       test::ModelFields(), {}, true, true);
    return cursor;
  }
  void Append(TDataCursor& Cursor, std::int32_t Code, bool Defer) {
    TModelRow row{.Code = Code, .Name = "n" + std::to_string(Code % 1000)};
    std::vector<std::uint8_t> buffer = test::RecordOf(Cursor, row);
    Cursor.InsertRecord(buffer.data(), {.Resync = false, .DeferLiveKey = Defer});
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

}  // namespace
}  // namespace norvik
