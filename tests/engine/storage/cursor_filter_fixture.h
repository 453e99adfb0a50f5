/*
 * Builds rows with known values, writes them straight into a cursor's data file and reports which
 * records the cursor shows, so a test can compare a filtered view with what it knows of the rows.
 * RandomFilterRows makes the rows from a caller's generator, AppendFilterRows encodes them through
 * FillFilterRecord and stores the record number of each in its Slot, and VisibleSet returns
 * numbers of the same kind. A row has no slot to compare or delete until it has been appended.
 * DeleteFilterRow removes the record but leaves the row in the test's vector with Live cleared.
 */
#pragma once

// A table of generated rows of many field types for filter tests: strings
// with mixed case and accents, numbers, money, dates, booleans and nulls.
// Rows are written through the data file as record editing will write them,
// like cursor_table_fixture.h does for its narrower table.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/bcd.h"
#include "engine/storage/cursor_table_fixture.h"
#include "engine/storage/language_settings.h"

namespace norvik::test {

// These numbers are positions in FilterTableFields counted from 1. Number 1 is the ID column,
// which FillFilterRecord leaves unset.
inline constexpr std::uint16_t kFCode = 2;    // integer, distinct per row
inline constexpr std::uint16_t kFName = 3;    // string(8): up to 7 characters, empty = null
inline constexpr std::uint16_t kFGroup = 4;   // smallint
inline constexpr std::uint16_t kFAmount = 5;  // BCD, 2 places
inline constexpr std::uint16_t kFDay = 6;     // date
inline constexpr std::uint16_t kFRate = 7;    // float
inline constexpr std::uint16_t kFFlag = 8;    // boolean

// What a test knows of one record. An empty optional stands for a null column, and Cents holds
// hundredths, so 150 is 1.50.
struct TFilterRow {
  std::int32_t Slot = 0;
  std::int32_t Code = 0;
  std::optional<std::string> Name;
  std::optional<std::int16_t> Group;
  std::optional<std::int64_t> Cents;
  std::optional<std::int32_t> Day;
  std::optional<double> Rate;
  std::optional<bool> Flag;
  bool Live = true;
};

inline std::vector<TFieldDescriptor> FilterTableFields() {
  std::vector<TFieldDescriptor> fields = {
      Field("ID", kFieldInteger, 0, kSubTypeAutoInc), Field("CODE", kFieldInteger),
      Field("NAME", kFieldString, 8),  Field("GRP", kFieldSmallInt),
      Field("AMOUNT", kFieldBcd, 0, 0, 2), Field("DAY", kFieldDate),
      Field("RATE", kFieldFloat),      Field("FLAG", kFieldBoolean)};
  // ID gets 1 and CODE gets 2, which is what kFCode expects; a column inserted in the middle would
  // shift the constants after it.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
  }
  return fields;
}

// The dates rows take, as filter constants write them.
inline const std::vector<std::string>& FilterDates() {
  static const std::vector<std::string> dates = {"1999-12-31", "2000-01-01", "2000-02-29",
                                                 "2001-06-15", "2010-10-10", "2024-12-31"};
  return dates;
}

// A text that does not parse fails the test without stopping it. The language settings are built
// once and shared by later calls.
inline std::int32_t DateValueOf(const std::string& Text) {
  static const TLanguageSettings settings = BuildLanguageSettings(0, 0);
  std::int32_t day = 0;
  EXPECT_TRUE(TextToDateValue(Text, settings, day)) << Text;
  return day;
}

inline const std::vector<double>& FilterRates() {
  static const std::vector<double> rates = {-2.5, -0.125, 0.0, 0.25, 1.0, 3.75, 1e6};
  return rates;
}

// Hands over the raw bytes of the value, or a null pointer for null, so T must have the width the
// column is written with.
template <class T>
void PutOptional(TDataCursor& Cursor, std::uint16_t FieldNo, std::uint8_t* Buffer,
                 const std::optional<T>& Value) {
  Cursor.PutTableField(FieldNo, Buffer,
                       Value ? reinterpret_cast<const std::uint8_t*>(&*Value) : nullptr);
}

inline void FillFilterRecord(TDataCursor& Cursor, const TFilterRow& Row, std::uint8_t* Buffer) {
  Cursor.PutTableField(kFCode, Buffer, reinterpret_cast<const std::uint8_t*>(&Row.Code));
  std::optional<std::string> name = Row.Name;
  if (name) name->push_back('\0');
  Cursor.PutTableField(kFName, Buffer,
                       name ? reinterpret_cast<const std::uint8_t*>(name->data()) : nullptr);
  PutOptional(Cursor, kFGroup, Buffer, Row.Group);
  std::optional<std::int64_t> amount;
  // Cents are scaled by 100 to the four decimals of a currency value: 150 cents become raw 15000,
  // which is then packed with two places.
  if (Row.Cents) amount = CurrencyToBcdComp(2, Currency::FromRaw(*Row.Cents * 100));
  PutOptional(Cursor, kFAmount, Buffer, amount);
  PutOptional(Cursor, kFDay, Buffer, Row.Day);
  PutOptional(Cursor, kFRate, Buffer, Row.Rate);
  // A boolean column is written from a 16-bit value, so the C++ bool is widened first.
  std::optional<std::uint16_t> flag;
  if (Row.Flag) flag = *Row.Flag ? 1 : 0;
  PutOptional(Cursor, kFFlag, Buffer, flag);
}

// Appends the rows' records; the rows get their slots.
inline void AppendFilterRows(TDataCursor& Cursor, std::vector<TFilterRow>& Rows) {
  TDataTable& table = *Cursor.Table();
  // The lock is held over the whole loop and the flush after it.
  const TTableWriteLock lock(table);
  for (TFilterRow& row : Rows) {
    TRecord* record = nullptr;
    ASSERT_TRUE(table.DataFile().NewRecord(&Cursor, record));
    record->Clear(true);
    FillFilterRecord(Cursor, row, record->Data());
    record->MarkDirty();
    // The number is taken while the record is still held, before ReleaseRecord gives it back.
    row.Slot = record->RecordNo();
    DeletedSlotKey(Cursor, record->Data(), row.Slot, true);
    table.DataFile().ReleaseRecord(record);
    Cursor.IncrementRecordCount();
  }
  // The headers are marked and flushed once, after the last row, and not for each record.
  table.MarkHeadersChanged({.Data = true, .Index = true});
  table.FlushBuffers({.Trim = true, .ForceHeaders = {.Data = true, .Index = true}});
}

// DeleteRow takes the row type of the narrower table, so a temporary one carries the slot across.
inline void DeleteFilterRow(TDataCursor& Cursor, TFilterRow& Row) {
  TModelRow model;
  model.Slot = Row.Slot;
  DeleteRow(Cursor, model);
  Row.Live = false;
}

// Characters of generated names: plain and accented letters in both cases
// (windows-1252 bytes).
inline const std::vector<std::string>& FilterLetters() {
  static const std::vector<std::string> letters = {"a", "A", "b", "B", "e", "E", "\xE9", "\xC9"};
  return letters;
}

// The length runs from 0 to MaxLength inclusive, so the result can be empty.
inline std::string RandomName(std::mt19937& Random, int MaxLength) {
  const int length = static_cast<int>(Random() % static_cast<unsigned>(MaxLength + 1));
  std::string name;
  for (int c = 0; c < length; ++c) name += FilterLetters()[Random() % FilterLetters().size()];
  return name;
}

// Draws everything from Random, so one seed gives the same rows again.
inline std::vector<TFilterRow> RandomFilterRows(std::mt19937& Random, int Count) {
  std::vector<TFilterRow> rows(static_cast<std::size_t>(Count));
  std::vector<std::int32_t> codes(static_cast<std::size_t>(Count));
  // For 500 rows the codes are -500, -497 and so on up to 997. The gaps of three leave constants
  // that match no row, and the shuffle keeps code order apart from record order.
  for (int i = 0; i < Count; ++i) codes[static_cast<std::size_t>(i)] = i * 3 - Count;
  std::shuffle(codes.begin(), codes.end(), Random);
  const auto some = [&Random] { return Random() % 10 != 0; };  // one in ten is null
  for (int i = 0; i < Count; ++i) {
    TFilterRow& row = rows[static_cast<std::size_t>(i)];
    row.Code = codes[static_cast<std::size_t>(i)];
    const std::string name = RandomName(Random, 7);
    // An empty name stays null, so these rows hold no empty text apart from null.
    if (!name.empty()) row.Name = name;
    // Groups run from -2 to 3, and the amounts below from -10.00 to 10.00.
    if (some()) row.Group = static_cast<std::int16_t>(static_cast<int>(Random() % 6) - 2);
    if (some()) row.Cents = static_cast<std::int64_t>(Random() % 2001) - 1000;
    if (some()) row.Day = DateValueOf(FilterDates()[Random() % FilterDates().size()]);
    if (some()) row.Rate = FilterRates()[Random() % FilterRates().size()];
    if (some()) row.Flag = Random() % 2 == 0;
  }
  return rows;
}

// The records a cursor shows, by record number.
inline std::set<std::int32_t> VisibleSet(const TDataCursor& Cursor) {
  std::set<std::int32_t> visible;
  const TRecordsBitmap& bitmap = Cursor.VisibleRecords();
  std::int32_t recordNo = 0;
  std::int32_t counter = 0;
  while (bitmap.FindNext(recordNo, 1, counter)) visible.insert(recordNo);
  return visible;
}

}  // namespace norvik::test
