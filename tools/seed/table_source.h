#pragma once

// The delivered data's text sources: one file per table holding its
// definition (fields and indexes) and, for delivered tables, its rows. The
// format is described in data/README.md. Parsing and validation are plain
// C++ so the seed tool and the tests read the sources the same way.

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace norvik::seed {

// Field type codes as the dictionary stores them in FIELDS.DB.
enum class TFieldTypeCode : int {
  Unknown = 0, String = 1, SmallInt = 2, Integer = 3, Word = 4, Boolean = 5, Float = 6,
  Currency = 7, BCD = 8, Date = 9, Time = 10, DateTime = 11, Bytes = 12, VarBytes = 13,
  AutoInc = 14, Blob = 15, Memo = 16, Graphic = 17, FmtMemo = 18, ParadoxOle = 19,
  DBaseOle = 20, TypedBinary = 21, Cursor = 22,
};
inline constexpr int kLastFieldTypeCode = 22;

// The word a source may write for a type code ("string", "currency", ...),
// and the readable description stored beside the code in FIELDS.DB.
std::string_view FieldTypeWord(TFieldTypeCode Type);
std::string_view FieldTypeDescription(TFieldTypeCode Type);

// Limits of a table definition, the same as the table engine's.
inline constexpr std::size_t kMaxNameLength = 30;
inline constexpr int kMaxSizedFieldSize = 250;  // strings, bytes, variable bytes
inline constexpr int kMaxBlobInRecordSize = 240;
inline constexpr int kMaxBcdScale = 32;
inline constexpr std::size_t kMaxKeyFields = 16;
inline constexpr std::size_t kMaxSecondaryIndexes = 30;

struct TSourcePlace {
  std::string File;
  int Line = 0;
};

// A fault in a source, with the file and line where it was found.
class ESourceError : public std::runtime_error {
 public:
  ESourceError(TSourcePlace Place, const std::string& Message);
  const TSourcePlace& Place() const { return place_; }
  const std::string& Reason() const { return reason_; }

 private:
  TSourcePlace place_;
  std::string reason_;
};

struct TFieldSource {
  std::string Name;
  TFieldTypeCode Type = TFieldTypeCode::Unknown;
  int Size = 0;
  TSourcePlace Place;
};

struct TIndexOptionSet {
  bool Primary = false;
  bool Unique = false;
  bool Descending = false;
  bool CaseInsensitive = false;
};

struct TIndexSource {
  std::string Name;
  std::string FieldsText;            // as stored in INDEXES.DB: names joined by ";"
  std::vector<std::string> Fields;   // the same, split
  std::string OptionsText;           // as stored: words joined by ","
  TIndexOptionSet Options;
  TSourcePlace Place;
};

// One value of a row: the field, the text as written (escapes decoded) and
// the line it stands on.
struct TRowValue {
  std::string Field;
  std::string Text;
  int Line = 0;
};

// One row of a delivered table, its values in source order. A field the row
// does not name is empty (Null).
struct TRowSource {
  std::vector<TRowValue> Values;
  TSourcePlace Place;  // the "row" line
  const std::string* Find(std::string_view FieldName) const;  // case-insensitive
};

struct TTableSource {
  std::string Name;          // as stored, e.g. "CUSTOMER.DB"
  std::string File;
  TSourcePlace Place;        // the "table" line
  bool HasDefinition = false;  // false: rows only, the definition is the dictionary's
  std::vector<TFieldSource> Fields;
  std::vector<TIndexSource> Indexes;  // primary first
  std::vector<TRowSource> Rows;
  const TFieldSource* FindField(std::string_view FieldName) const;  // case-insensitive
  const TIndexSource* FindIndex(std::string_view IndexName) const;  // case-insensitive
};

// Parses one source; raises ESourceError on a malformed line. Only the
// syntax is checked here; ValidateDefinition and ValidateRows check the rest.
TTableSource ParseTableSource(std::string_view Text, const std::string& FileName);

// Fields: names (unique without regard to case, engine length), known and
// storable types, sizes in range for the type. Indexes: names unique, fields
// existing and not repeated, the first index is the one primary index, option
// words known, engine limits on key fields and index count.
void ValidateDefinition(const TTableSource& Table);

// Every row against Definition: field names known, values parse for the
// type and fit the size. Definition may be Table itself.
void ValidateRows(const TTableSource& Table, const TTableSource& Definition);

// The whole data folder: data/dictionary, data/system and every folder
// below data/defdata (e.g. "Common", "Engl").
struct TDataSources {
  std::vector<TTableSource> Dictionary;
  std::vector<TTableSource> System;
  std::map<std::string, std::vector<TTableSource>> DefData;  // by folder name

  // The table as the program creates it: a system source or, for the
  // dictionary's tables, the dictionary's definition. Null when unknown.
  const TTableSource* Definition(std::string_view TableName) const;
};

// Reads every "*.txt" of the folders in name order and validates all:
// each definition; table names unique within the dictionary and the system
// tables together; delivered sources either define their table or name a
// dictionary table; every row against its table's definition.
TDataSources ReadDataSources(const std::filesystem::path& DataRoot);

// Case-insensitive (ASCII) comparison of names.
bool SameName(std::string_view A, std::string_view B);

}  // namespace norvik::seed
