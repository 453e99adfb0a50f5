#pragma once

// A table of generated rows for tests of cursor navigation and index
// maintenance: rows are written through the data file as record editing
// will write them (record, live count, deleted-slots key), and indexes are
// added afterwards with AddIndex. A model of the rows answers what the
// cursor should show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/data_table.h"
#include "engine/storage/field_types.h"
#include "engine/support/btree_checker.h"

namespace norvik::test {

// Field numbers of the generated table.
inline constexpr std::uint16_t kIdField = 1;    // auto-increment
inline constexpr std::uint16_t kCodeField = 2;  // integer, distinct per row
inline constexpr std::uint16_t kNameField = 3;  // string(6), many repeats, empty = null
inline constexpr std::uint16_t kGroupField = 4; // smallint, a few values, negatives too

struct TModelRow {
  std::int32_t Slot = 0;
  std::int32_t AutoInc = 0;
  std::int32_t Code = 0;
  std::optional<std::string> Name;
  std::int16_t Group = 0;
  bool Live = true;
};

inline std::vector<TFieldDescriptor> ModelFields() {
  std::vector<TFieldDescriptor> fields = {
      Field("ID", kFieldInteger, 0, kSubTypeAutoInc), Field("CODE", kFieldInteger),
      Field("NAME", kFieldString, 6), Field("GRP", kFieldSmallInt)};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
  }
  return fields;
}

inline TIndexDef IndexOn(std::string Name, std::vector<std::uint16_t> FieldNumbers, bool Unique,
                         bool Descending = false, bool CaseInsensitive = false,
                         std::vector<bool> FieldDescending = {}) {
  TIndexDef index;
  index.IndexName = std::move(Name);
  index.Unique = Unique;
  index.Descending = Descending;
  index.CaseInsensitive = CaseInsensitive;
  for (std::size_t k = 0; k < FieldNumbers.size(); ++k) {
    index.FieldNumbers[k] = FieldNumbers[k];
    index.FieldDescending[k] = k < FieldDescending.size() && FieldDescending[k];
  }
  return index;
}

// Fills a record buffer with the row's values.
inline void FillRecord(TDataCursor& Cursor, const TModelRow& Row, std::uint8_t* Buffer) {
  Cursor.PutTableField(kCodeField, Buffer, reinterpret_cast<const std::uint8_t*>(&Row.Code));
  if (Row.Name) {
    std::string text = *Row.Name;
    text.push_back('\0');
    Cursor.PutTableField(kNameField, Buffer, reinterpret_cast<const std::uint8_t*>(text.data()));
  } else {
    Cursor.PutTableField(kNameField, Buffer, nullptr);
  }
  Cursor.PutTableField(kGroupField, Buffer, reinterpret_cast<const std::uint8_t*>(&Row.Group));
}

// A record buffer holding the row (for key searches).
inline std::vector<std::uint8_t> RecordOf(TDataCursor& Cursor, const TModelRow& Row) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
  FillRecord(Cursor, Row, buffer.data());
  TDataCursor::SetRecordAutoIncValue(buffer.data(), Row.AutoInc);
  return buffer;
}

// Adds the deleted-slots key of a record to index 31, or removes it.
inline void DeletedSlotKey(TDataCursor& Cursor, const std::uint8_t* Record, std::int32_t Slot,
                           bool Insert) {
  const std::uint8_t saved = Cursor.IndexNo();
  Cursor.SetIndexNo(kDeletedSlotsIndex);
  std::uint8_t key[5];
  TDataCursor::BuildDeletedSlotKey(Record, key);
  if (Insert) {
    Cursor.InsertKey(key, Slot);
  } else {
    Cursor.DeleteKeyChecked(key, Slot);
  }
  Cursor.SetIndexNo(saved);
}

// Appends the rows' records to the cursor's table; Rows get their slots and
// auto-increment values.
inline void AppendRows(TDataCursor& Cursor, std::vector<TModelRow>& Rows) {
  TDataTable& table = *Cursor.Table();
  const TTableWriteLock lock(table);
  for (TModelRow& row : Rows) {
    TRecord* record = nullptr;
    ASSERT_TRUE(table.DataFile().NewRecord(&Cursor, record));
    record->Clear(true);
    FillRecord(Cursor, row, record->Data());
    record->MarkDirty();
    row.Slot = record->RecordNo();
    row.AutoInc = record->AutoIncValue();
    DeletedSlotKey(Cursor, record->Data(), row.Slot, true);
    table.DataFile().ReleaseRecord(record);
    Cursor.IncrementRecordCount();
  }
  table.MarkHeadersChanged({.Data = true, .Index = true});
  // Written out: an exclusive table would otherwise hold every record dirty.
  table.FlushBuffers({.Trim = true, .ForceHeaders = {.Data = true, .Index = true}});
}

// Deletes a record as record editing will: the slot goes onto the free list
// and its deleted-slots key changes.
inline void DeleteRow(TDataCursor& Cursor, TModelRow& Row) {
  TDataTable& table = *Cursor.Table();
  TRecord* record = nullptr;
  ASSERT_TRUE(table.DataFile().GetRecord(&Cursor, Row.Slot, record));
  DeletedSlotKey(Cursor, record->Data(), Row.Slot, false);
  table.DataFile().DeleteRecord(record);
  DeletedSlotKey(Cursor, record->Data(), Row.Slot, true);
  table.DataFile().ReleaseRecord(record);
  Cursor.DecrementRecordCount();
  table.MarkHeadersChanged({.Data = true, .Index = true});
  table.FlushBuffers({.Trim = true, .ForceHeaders = {.Data = true, .Index = true}});
  Row.Live = false;
}

// Rows with distinct codes in random order, names from a small alphabet (so
// that they repeat and differ in case), groups -2..3.
inline std::vector<TModelRow> RandomRows(std::mt19937& Random, int Count) {
  std::vector<TModelRow> rows(static_cast<std::size_t>(Count));
  std::vector<std::int32_t> codes(static_cast<std::size_t>(Count));
  for (int i = 0; i < Count; ++i) codes[static_cast<std::size_t>(i)] = i * 3 - Count;
  std::shuffle(codes.begin(), codes.end(), Random);
  const std::string letters = "aAbBcC";
  for (int i = 0; i < Count; ++i) {
    TModelRow& row = rows[static_cast<std::size_t>(i)];
    row.Code = codes[static_cast<std::size_t>(i)];
    const int length = static_cast<int>(Random() % 5);
    if (length > 0) {
      std::string name;
      for (int c = 0; c < length; ++c) name.push_back(letters[Random() % letters.size()]);
      row.Name = name;
    }
    row.Group = static_cast<std::int16_t>(static_cast<int>(Random() % 6) - 2);
  }
  return rows;
}

inline std::string UpperAscii(std::string Text) {
  for (char& c : Text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Text;
}

// Whether every record of the table is as the model holds it.
inline std::string RecordsDiffer(TDataCursor& Cursor, const std::vector<TModelRow>& Rows) {
  TDataFile& file = Cursor.Table()->DataFile();
  for (const TModelRow& row : Rows) {
    TRecord* record = nullptr;
    if (!file.GetRecord(&Cursor, row.Slot, record)) return "read failed";
    const bool deleted = record->Deleted();
    std::vector<std::uint8_t> expected = RecordOf(Cursor, row);
    const bool same = deleted == !row.Live &&
                      (!row.Live || std::memcmp(record->Data() + kRecordPrefixSize,
                                                expected.data() + kRecordPrefixSize,
                                                expected.size() - kRecordPrefixSize) == 0);
    file.ReleaseRecord(record);
    if (!same) return "record " + std::to_string(row.Slot) + " differs";
  }
  return "";
}

// The checker's report on index IndexNo of the cursor's table.
inline TBTreeReport CheckIndex(TDataCursor& Cursor, std::uint8_t IndexNo) {
  const std::uint8_t saved = Cursor.IndexNo();
  Cursor.SetIndexNo(IndexNo);
  TBTreeReport report = CheckBTree(Cursor.Table()->IndexFile(), Cursor);
  Cursor.SetIndexNo(saved);
  return report;
}

// The checker's findings over every index of the cursor's table: trees, free
// lists and the agreement of each index with the records; "" when sound.
inline std::string CheckTable(TDataCursor& Cursor) {
  return CheckTableIndexes(Cursor.Table()->DataFile(), Cursor.Table()->IndexFile());
}

// An exclusive cursor on a fresh table "M" without indexes.
class CursorTableTest : public CursorTest {
 protected:
  TDataCursor& OpenModelTable() {
    NewCursor("M", true)
        .CreateTable(0, 0, 1, 0, false, "", "", 1024, ModelFields(), {}, true, false);
    TDataCursor& cursor = NewCursor("M", true);
    cursor.Open();
    return cursor;
  }
};

}  // namespace norvik::test
