#pragma once

// A table "E" for tests of record editing and cursor locks: the rows of
// cursor_table_fixture.h with a unique primary index on CODE, a
// case-insensitive non-unique index on NAME and a non-unique descending one
// on GRP and NAME. Rows are written through the cursor's own editing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/data_cursor.h"

namespace norvik::test {

inline std::vector<TIndexDef> EditIndexes(bool WithPrimary = true) {
  std::vector<TIndexDef> indexes;
  indexes.push_back(WithPrimary ? IndexOn("", {kCodeField}, true) : TIndexDef{});
  indexes.push_back(IndexOn("ByName", {kNameField}, false, false, true));
  indexes.push_back(IndexOn("ByGroup", {kGroupField, kNameField}, false, true));
  return indexes;
}

// A zero-filled buffer of the cursor's record size.
inline std::vector<std::uint8_t> EmptyBuffer(TDataCursor& Cursor) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
}

// Inserts the row through the cursor; Row takes the slot and the
// auto-increment value the insert gave it (the cursor stands on it).
inline void InsertRow(TDataCursor& Cursor, TModelRow& Row) {
  std::vector<std::uint8_t> buffer = EmptyBuffer(Cursor);
  FillRecord(Cursor, Row, buffer.data());
  TDataCursor::SetRecordAutoIncValue(buffer.data(), Row.AutoInc);
  Cursor.InsertRecord(buffer.data());
  Row.Slot = Cursor.GetCurrentRecordNumber();
  Row.AutoInc = TDataCursor::GetRecordAutoIncValue(Cursor.GetRecordBufferData());
}

// Puts a cursor on the primary index onto the record of Code; Current gets
// its copy. False when there is none.
inline bool GoToCode(TDataCursor& Cursor, std::int32_t Code, std::vector<std::uint8_t>& Current) {
  TModelRow probe;
  probe.Code = Code;
  const std::vector<std::uint8_t> key = RecordOf(Cursor, probe);
  Current = EmptyBuffer(Cursor);
  return Cursor.FindKey(TKeySearch{.Source = TKeySource::Record, .Data = key.data()},
                        Current.data());
}

// The three files' bytes.
struct TTableBytes {
  std::string Data;
  std::string Index;
  bool operator==(const TTableBytes&) const = default;
};

inline TTableBytes BytesOf(const TempDir& Dir, const std::string& Name) {
  return {FileBytes(Dir.file(Name + ".DAT")), FileBytes(Dir.file(Name + ".IDX"))};
}

class EditTableTest : public CursorTableTest {
 protected:
  // Creates table Name with the editing indexes; Required makes NAME required.
  void CreateEditTable(const std::string& Name, bool WithPrimary = true, bool Required = false) {
    std::vector<TFieldDescriptor> fields = ModelFields();
    if (Required) fields[kNameField - 1].Required = 1;
    NewCursor(Name, true)
        .CreateTable(0, 0, 1, 0, false, "", "", 1024, fields, EditIndexes(WithPrimary), true,
                     false);
  }
  TDataCursor& OpenEdit(const std::string& Name, bool Exclusive = false) {
    TDataCursor& cursor = NewCursor(Name, Exclusive);
    cursor.Open();
    return cursor;
  }
};

}  // namespace norvik::test
