#pragma once

// Helpers of the expression tests: a readable dump of a tree, parsing of a
// text with given flags, and the text of the engine error a call raises.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/expr/exp_token.h"
#include "engine/storage/expr/expression_typing.h"
#include "engine/storage/language_settings.h"
#include "engine/support/engine_error_text.h"

namespace norvik::expr_test {

// Operators as (NAME operands...), columns as their name (table.name with a
// correlation), strings quoted, floats with an f suffix, NULL constants as NULL,
// a NULL string as ''null, parameters as ?, booleans as TRUE or FALSE.
std::string DumpTree(const TExpToken* Node);

// Parses Text as a filter of table CUST (flags 4, error 10051) or, with Sql set,
// as SQL (error 11949, context "SQL statement") with Flags. The caller frees it.
TExpToken* ParseText(std::string_view Text, std::uint8_t Flags, bool Sql,
                     const TLanguageSettings& Settings = TLanguageSettings{});

// Runs Action and returns "<code>: <engine error text>", or "no error".
inline std::string EngineErrorOf(const std::function<void()>& Action) {
  return test::EngineErrorText(Action);
}

// A small in-memory table: fields and records in the engine's record-image
// shape (per field a has-value byte, then the value). Memo fields keep their
// text beside the record and hand it out whole.
struct TTestField {
  std::string Name;
  std::uint8_t Type = 0;
  std::uint8_t SubType = 0;
  std::int32_t Size = 0;  // bytes of the value (a string's counts its zero)
  std::uint8_t Scale = 0;
};

class TTestTable : public TRecordFieldSource {
 public:
  explicit TTestTable(std::vector<TTestField> Fields);

  // A record from texts: strings as they are, numbers in decimal, dates as
  // yyyy-mm-dd, times as hh:mm:ss, timestamps as both, booleans as 1 or 0,
  // bytes as their characters. A field left out is NULL.
  std::vector<std::uint8_t> Record(const std::map<std::string, std::string>& Values);

  int FieldCount() const override { return static_cast<int>(Fields.size()); }
  int FieldNumber(std::string_view Name) const override;
  std::uint8_t FieldType(int FieldNo) const override { return Fields[FieldNo - 1].Type; }
  std::uint8_t FieldSubType(int FieldNo) const override { return Fields[FieldNo - 1].SubType; }
  std::int32_t FieldSize(int FieldNo) const override { return Fields[FieldNo - 1].Size; }
  std::uint8_t FieldScale(int FieldNo) const override { return Fields[FieldNo - 1].Scale; }
  bool ReadFieldValue(const std::uint8_t* Record, int FieldNo, std::uint8_t* Value) const override;
  std::uint16_t LanguageId() const override { return 0; }
  std::uint16_t SortId() const override { return 0; }
  void ReadColumn(const std::uint8_t* Record, TExpToken& Value) override;

  int Reads = 0;  // column values read so far

 private:
  std::size_t Offset(int FieldNo) const;
  std::vector<TTestField> Fields;
  std::vector<std::string> Memos;
};

// The table of the evaluation tests: NAME, CITY (strings of 20), QTY integer,
// SMALL smallint, W word, F float, AMOUNT DECIMAL(2), MONEY float of the money
// subtype, D date, T time, TS timestamp, ACTIVE boolean, B bytes(4),
// VB varbytes(4), MEMO a text BLOB.
TTestTable MakeTestTable();

// A typing context of a filter on table CUST (10051, "filter expression"), or
// of SQL source columns (11949, "source columns").
TTypingContext FilterTyping(TColumnResolver* Resolver);
TTypingContext SqlTyping(TColumnResolver* Resolver, std::string_view ContextText);

// Text parsed as a filter and typed against Table's columns; the caller
// frees it.
TExpToken* TypedFilter(std::string_view Text, TTestTable& Table);

// A value as text: NULL, TRUE, FALSE, "int 5", "smallint 5", "word 5",
// "float 3.5", "bcd 0.33" (at its scale), "date 2001-02-03", "time <ms>",
// "ts 2001-02-03 10:30:00", "str 'abc'", "memo 'abc'", "bytes 41420000".
std::string ShowValue(const TExpToken* Value);

}  // namespace norvik::expr_test
