/*
 * Turns the line-based text sources of tables into checked structures in memory. ReadDataSources
 * walks the data folders; each .txt file goes through TSourceParser, which checks the grammar and
 * order of lines and records a place for each part it stores. Limits, types and references are
 * judged in a second pass by ValidateDefinition and ValidateRows, once whole folders are loaded,
 * because rows in the default data may rest on a definition read from the dictionary. The first
 * problem throws ESourceError with file and line, so a caller gets either a complete set of
 * sources or none.
 */
#include "seed/table_source.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace norvik::seed {

namespace {

struct TTypeInfo {
  TFieldTypeCode Code;
  std::string_view Word;
  std::string_view Description;
};

// FieldTypeWord and FieldTypeDescription index this array with the numeric value of the code, so
// an entry's position must equal its code. ParseTypeCode searches it by Word, which must be lower
// case because the text is lowered before the comparison.
constexpr std::array<TTypeInfo, kLastFieldTypeCode + 1> kTypes{{
    {TFieldTypeCode::Unknown, "unknown", "Unknown"},
    {TFieldTypeCode::String, "string", "String"},
    {TFieldTypeCode::SmallInt, "smallint", "Small Integer"},
    {TFieldTypeCode::Integer, "integer", "Integer"},
    {TFieldTypeCode::Word, "word", "Word"},
    {TFieldTypeCode::Boolean, "boolean", "Boolean"},
    {TFieldTypeCode::Float, "float", "Float"},
    {TFieldTypeCode::Currency, "currency", "Currency"},
    {TFieldTypeCode::BCD, "bcd", "BCD"},
    {TFieldTypeCode::Date, "date", "Date"},
    {TFieldTypeCode::Time, "time", "Time"},
    {TFieldTypeCode::DateTime, "datetime", "Date Time"},
    {TFieldTypeCode::Bytes, "bytes", "Bytes"},
    {TFieldTypeCode::VarBytes, "varbytes", "Variable Bytes"},
    {TFieldTypeCode::AutoInc, "autoinc", "Auto Increment"},
    {TFieldTypeCode::Blob, "blob", "Blob"},
    {TFieldTypeCode::Memo, "memo", "Memo"},
    {TFieldTypeCode::Graphic, "graphic", "Graphic"},
    {TFieldTypeCode::FmtMemo, "fmtmemo", "Formatted Memo"},
    {TFieldTypeCode::ParadoxOle, "ole", "OLE"},
    {TFieldTypeCode::DBaseOle, "dbaseole", "dBASE OLE"},
    {TFieldTypeCode::TypedBinary, "typedbinary", "Typed Binary"},
    {TFieldTypeCode::Cursor, "cursor", "Cursor"},
}};

std::string Lower(std::string_view Text) {
  std::string result(Text);
  // The detour through unsigned char is needed because std::tolower has undefined behaviour for
  // negative values, which a plain char above 127 may be.
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// The result is a view into Text and lives no longer than it. Dropping '\r' lets files with CRLF
// line ends parse alike, since lines are cut at '\n' alone.
std::string_view Trim(std::string_view Text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!Text.empty() && blank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && blank(Text.back())) Text.remove_suffix(1);
  return Text;
}

std::vector<std::string> SplitWords(std::string_view Text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(Text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> SplitList(std::string_view Text, char Separator) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // The "<=" lets a last, empty item through: "A;" gives "A" and "", and an empty text gives one
  // empty item. So the list is never empty, and a stray separator in an index's fields surfaces
  // later as an unknown field "".
  while (start <= Text.size()) {
    const std::size_t end = std::min(Text.find(Separator, start), Text.size());
    items.emplace_back(Trim(Text.substr(start, end - start)));
    start = end + 1;
  }
  return items;
}

// A definition line may end in a comment: "field X string 20  # why 20".
std::string_view StripComment(std::string_view Line) {
  // The first '#' cuts the line even inside a word, so names and types cannot contain one. Value
  // lines do not pass through here and keep their '#'.
  const std::size_t hash = Line.find('#');
  return hash == std::string_view::npos ? Line : Line.substr(0, hash);
}

// Succeeds when the number uses up the whole text: "12" passes, while "12x", " 12", "+12" and a
// number too large for T fail. Value may be changed even on failure, as "12x" stores 12 before the
// end is compared.
template <typename T>
bool ParseWhole(std::string_view Text, T& Value) {
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, Value);
  return ec == std::errc() && ptr == end && !Text.empty();
}

// Accepts a type as a number or as a word in either case. Code 0 and the word "unknown" pass here;
// ValidateField refuses them later with the field's name in the message.
bool ParseTypeCode(std::string_view Text, TFieldTypeCode& Type) {
  int code = -1;
  if (ParseWhole(Text, code)) {
    if (code < 0 || code > kLastFieldTypeCode) return false;
    Type = static_cast<TFieldTypeCode>(code);
    return true;
  }
  const std::string word = Lower(Text);
  for (const TTypeInfo& info : kTypes) {
    if (info.Word == word) {
      Type = info.Code;
      return true;
    }
  }
  return false;
}

bool ParseOptions(std::string_view Text, TIndexOptionSet& Options) {
  for (const std::string& item : SplitList(Text, ',')) {
    const std::string word = Lower(item);
    // Empty items are skipped, so no options at all and a trailing comma are both fine. Options
    // must be parted by commas: "primary unique" is one item and is refused.
    if (word.empty()) continue;
    if (word == "primary") Options.Primary = true;
    else if (word == "unique") Options.Unique = true;
    else if (word == "descending") Options.Descending = true;
    else if (word == "caseinsensitive") Options.CaseInsensitive = true;
    else return false;
  }
  return true;
}

// Runs after the value has been trimmed, which is why "\s" exists: it is the way to keep a blank
// at either end. The source text \sA\s becomes " A ", three characters long.
std::string Unescape(std::string_view Text, const TSourcePlace& Place) {
  std::string result;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\\') {
      result += Text[i];
      continue;
    }
    // Steps onto the escaped character before it is read; a backslash at the very end has none,
    // and reading on would leave the text.
    if (++i == Text.size()) throw ESourceError(Place, "a value ends in a lone \"\\\"");
    switch (Text[i]) {
      case 'n': result += '\n'; break;
      case 'r': result += '\r'; break;
      case 't': result += '\t'; break;
      case 's': result += ' '; break;
      case '\\': result += '\\'; break;
      default: throw ESourceError(Place, std::string("unknown escape \"\\") + Text[i] + "\"");
    }
  }
  return result;
}

// Holds a view of the text, which must outlive the parser, and gathers the table as it goes. Parse
// moves the table out, so one parser serves one source.
class TSourceParser {
 public:
  TSourceParser(std::string_view Text, const std::string& FileName) : text_(Text) {
    table_.File = FileName;
  }

  TTableSource Parse() {
    std::size_t start = 0;
    int lineNo = 0;
    while (start < text_.size()) {
      // Without a further '\n' the end is clamped to the text's size, so a last line without a
      // line end is still parsed. Lines count from 1, blank and comment lines included, to match
      // what an editor shows.
      const std::size_t end = std::min(text_.find('\n', start), text_.size());
      ++lineNo;
      ParseLine(text_.substr(start, end - start), {table_.File, lineNo});
      start = end + 1;
    }
    if (table_.Name.empty()) throw ESourceError({table_.File, lineNo}, "no \"table\" line");
    return std::move(table_);
  }

 private:
  void ParseLine(std::string_view Raw, const TSourcePlace& Place) {
    const std::string_view line = Trim(Raw);
    if (line.empty() || line.front() == '#') return;
    // Indentation is what tells a value from a definition, and it has to be read from Raw because
    // line is already trimmed. An indented "field X string 20" is therefore taken as a value line,
    // while an indented comment has been skipped above.
    const bool indented = Raw.front() == ' ' || Raw.front() == '\t';
    if (indented) return ParseValue(line, Place);
    const std::vector<std::string> words = SplitWords(StripComment(line));
    const std::string keyword = Lower(words.at(0));
    if (keyword == "table") return ParseTable(words, Place);
    // Placed after the "table" case so that the first definition line must name the table; later
    // messages and checks rely on that name.
    if (table_.Name.empty()) throw ESourceError(Place, "the source must begin with a \"table\" line");
    if (keyword == "field") return ParseField(words, Place);
    if (keyword == "index") return ParseIndex(words, Place);
    if (keyword == "row") return ParseRow(words, Place);
    throw ESourceError(Place, "unknown line \"" + words.at(0) + "\"");
  }

  void ParseTable(const std::vector<std::string>& Words, const TSourcePlace& Place) {
    if (!table_.Name.empty()) throw ESourceError(Place, "a second \"table\" line");
    if (Words.size() != 2) throw ESourceError(Place, "expected: table <name>");
    table_.Name = Words[1];
    table_.Place = Place;
  }

  void ParseField(const std::vector<std::string>& Words, const TSourcePlace& Place) {
    RequireDefinitionPart(Place);
    // Fields are closed once an index appears, which keeps a definition in the order fields,
    // indexes, rows.
    if (!table_.Indexes.empty()) throw ESourceError(Place, "fields must come before the indexes");
    if (Words.size() < 3 || Words.size() > 4) {
      throw ESourceError(Place, "expected: field <name> <type> [<size>]");
    }
    TFieldSource field;
    field.Name = Words[1];
    field.Place = Place;
    if (!ParseTypeCode(Words[2], field.Type)) {
      throw ESourceError(Place, "unknown field type \"" + Words[2] + "\"");
    }
    // A missing size leaves the field's default in place. Whether the size suits the type is
    // decided in ValidateField, not here.
    if (Words.size() == 4 && !ParseWhole(std::string_view(Words[3]), field.Size)) {
      throw ESourceError(Place, "size \"" + Words[3] + "\" is not a whole number");
    }
    table_.Fields.push_back(std::move(field));
    // Marks a source that brings its own structure. Without it the source holds rows alone, and
    // ReadDataSources looks up its structure in the dictionary.
    table_.HasDefinition = true;
  }

  void ParseIndex(const std::vector<std::string>& Words, const TSourcePlace& Place) {
    RequireDefinitionPart(Place);
    if (Words.size() < 3) throw ESourceError(Place, "expected: index <name> <field;field...> [<option, option...>]");
    TIndexSource index;
    index.Name = Words[1];
    // The field list must be one word: in "A; B" the "B" would land among the options and be
    // refused as unknown.
    index.FieldsText = Words[2];
    index.Fields = SplitList(index.FieldsText, ';');
    // Joins the remaining words again with single blanks, so "primary,   unique" is kept as
    // "primary, unique" whatever the spacing in the source.
    for (std::size_t i = 3; i < Words.size(); ++i) index.OptionsText += (i > 3 ? " " : "") + Words[i];
    index.Place = Place;
    if (!ParseOptions(index.OptionsText, index.Options)) {
      throw ESourceError(Place, "unknown index option in \"" + index.OptionsText + "\"");
    }
    table_.Indexes.push_back(std::move(index));
  }

  void ParseRow(const std::vector<std::string>& Words, const TSourcePlace& Place) {
    if (Words.size() != 1) throw ESourceError(Place, "\"row\" stands alone; its values follow indented");
    // Opens an empty row that the following value lines fill through Rows.back(). A row without
    // values is accepted.
    table_.Rows.push_back(TRowSource{{}, Place});
  }

  void ParseValue(std::string_view Line, const TSourcePlace& Place) {
    if (table_.Rows.empty()) throw ESourceError(Place, "an indented value line outside a row");
    // The split is at the first '=', so a value may contain more of them: "Note = a=b" gives the
    // field Note the text "a=b".
    const std::size_t equals = Line.find('=');
    if (equals == std::string_view::npos) throw ESourceError(Place, "expected: <field> = <value>");
    const std::string name(Trim(Line.substr(0, equals)));
    if (name.empty()) throw ESourceError(Place, "a value without a field name");
    TRowSource& row = table_.Rows.back();
    if (row.Find(name) != nullptr) throw ESourceError(Place, "field \"" + name + "\" given twice in the row");
    // Each value keeps its own line number, so that ValidateRows can point at the value instead of
    // at the "row" line above it.
    row.Values.push_back({name, Unescape(Trim(Line.substr(equals + 1)), Place), Place.Line});
  }

  void RequireDefinitionPart(const TSourcePlace& Place) const {
    if (!table_.Rows.empty()) throw ESourceError(Place, "fields and indexes must come before the rows");
  }

  std::string_view text_;
  TTableSource table_;
};

ESourceError Fault(const TSourcePlace& Place, const std::string& TableName, const std::string& Message) {
  return ESourceError(Place, TableName + ": " + Message);
}

// The largest size a type may be given; 0 means the type takes no size. ValidateIndex also uses it
// to recognise BLOB kinds, so a new sized type affects both.
int DefaultSizeLimit(TFieldTypeCode Type) {
  switch (Type) {
    case TFieldTypeCode::String:
    case TFieldTypeCode::Bytes:
    case TFieldTypeCode::VarBytes: return kMaxSizedFieldSize;
    case TFieldTypeCode::BCD: return kMaxBcdScale;
    case TFieldTypeCode::Blob:
    case TFieldTypeCode::Memo:
    case TFieldTypeCode::Graphic:
    case TFieldTypeCode::FmtMemo:
    case TFieldTypeCode::ParadoxOle:
    case TFieldTypeCode::DBaseOle:
    case TFieldTypeCode::TypedBinary: return kMaxBlobInRecordSize;
    default: return 0;
  }
}

bool NeedsSize(TFieldTypeCode Type) {
  return Type == TFieldTypeCode::String || Type == TFieldTypeCode::Bytes ||
         Type == TFieldTypeCode::VarBytes;
}

void ValidateField(const TTableSource& Table, const TFieldSource& Field) {
  if (Field.Name.size() > kMaxNameLength) {
    throw Fault(Field.Place, Table.Name, "field name \"" + Field.Name + "\" is longer than " +
                                             std::to_string(kMaxNameLength) + " characters");
  }
  if (Field.Type == TFieldTypeCode::Unknown || Field.Type == TFieldTypeCode::Cursor) {
    throw Fault(Field.Place, Table.Name, "field \"" + Field.Name + "\" has a type that cannot be stored");
  }
  const int limit = DefaultSizeLimit(Field.Type);
  // For a type without a size both bounds are 0, so "integer 4" is refused. A string needs at
  // least 1, and BCD and BLOB kinds may leave the size at 0.
  const int least = NeedsSize(Field.Type) ? 1 : 0;
  if (Field.Size < least || Field.Size > limit) {
    throw Fault(Field.Place, Table.Name,
                "field \"" + Field.Name + "\" of type " + std::string(FieldTypeWord(Field.Type)) +
                    " needs a size from " + std::to_string(least) + " to " + std::to_string(limit) +
                    ", not " + std::to_string(Field.Size));
  }
}

// Together the two position checks tie the primary option to the first place: a definition with
// indexes has one primary index, and it comes first. Position is the index's place in the table's
// list, counted from 0.
void ValidateIndex(const TTableSource& Table, const TIndexSource& Index, std::size_t Position) {
  if (Index.Name.empty() || Index.Name.size() > kMaxNameLength) {
    throw Fault(Index.Place, Table.Name, "index name \"" + Index.Name + "\" is empty or too long");
  }
  if (Index.Options.Primary && Position != 0) {
    throw Fault(Index.Place, Table.Name, "primary index \"" + Index.Name + "\" must be the first index");
  }
  if (!Index.Options.Primary && Position == 0) {
    throw Fault(Index.Place, Table.Name, "the first index must be the primary index, not \"" + Index.Name + "\"");
  }
  if (Index.Fields.size() > kMaxKeyFields) {
    throw Fault(Index.Place, Table.Name, "index \"" + Index.Name + "\" has more than " +
                                             std::to_string(kMaxKeyFields) + " fields");
  }
  std::set<std::string> seen;
  for (const std::string& name : Index.Fields) {
    const TFieldSource* field = Table.FindField(name);
    if (name.empty() || field == nullptr) {
      throw Fault(Index.Place, Table.Name, "index \"" + Index.Name + "\" names unknown field \"" + name + "\"");
    }
    // Names are lowered before they are compared, as field names match without regard to case;
    // "Id;ID" names the same field twice.
    if (!seen.insert(Lower(name)).second) {
      throw Fault(Index.Place, Table.Name, "index \"" + Index.Name + "\" names field \"" + name + "\" twice");
    }
    // What remains after taking out unsized types, the string and byte types and BCD are the BLOB
    // kinds. Integer has limit 0 and may be a key, String is let through by NeedsSize, and Memo is
    // refused.
    if (DefaultSizeLimit(field->Type) != 0 && !NeedsSize(field->Type) && field->Type != TFieldTypeCode::BCD) {
      throw Fault(Index.Place, Table.Name, "index \"" + Index.Name + "\" cannot key on BLOB field \"" + name + "\"");
    }
  }
}

// Values: integers and decimals as written, dates as YYYY-MM-DD, times as
// HH:MM[:SS], date-times as both with one blank, Booleans as True/False.
bool ValidInteger(std::string_view Text, long long Least, long long Most) {
  long long value = 0;
  return ParseWhole(Text, value) && value >= Least && value <= Most;
}

bool ValidDecimal(std::string_view Text, int MaxScale) {
  // The sign is taken off by hand, so a leading "+" is allowed here, though ValidInteger refuses
  // it.
  if (!Text.empty() && (Text.front() == '-' || Text.front() == '+')) Text.remove_prefix(1);
  const std::size_t point = Text.find('.');
  const std::string_view whole = Text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : Text.substr(point + 1);
  const auto digits = [](std::string_view Part) {
    return std::all_of(Part.begin(), Part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // An empty part would count as all digits, hence the separate tests for emptiness: ".5" and "5."
  // are both refused.
  if (whole.empty() || !digits(whole) || !digits(fraction)) return false;
  if (point != std::string_view::npos && fraction.empty()) return false;
  // Digits are counted as written, zeros included. With a scale of 4, "12.50" passes and "1.00000"
  // does not; a BCD field of size 0 takes whole numbers alone.
  return static_cast<int>(fraction.size()) <= MaxScale && whole.size() <= 15;
}

bool ValidDate(std::string_view Text) {
  int y = 0, m = 0, d = 0;
  // The length is tested first, which keeps the fixed positions below within the text and forces
  // leading zeros: "2024-2-9" is refused.
  if (Text.size() != 10 || Text[4] != '-' || Text[7] != '-') return false;
  if (!ParseWhole(Text.substr(0, 4), y) || !ParseWhole(Text.substr(5, 2), m) || !ParseWhole(Text.substr(8, 2), d)) {
    return false;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // February gains a day in leap years: 2024-02-29 passes with 28 + 1, while 1900-02-29 fails
  // because 1900 divides by 100 but not by 400.
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool ValidTime(std::string_view Text) {
  int h = 0, mi = 0, s = 0;
  // The length picks the form, 5 for HH:MM and 8 for HH:MM:SS, and must be known before Text[2] is
  // read. Without seconds, s stays 0.
  if ((Text.size() != 5 && Text.size() != 8) || Text[2] != ':') return false;
  if (!ParseWhole(Text.substr(0, 2), h) || !ParseWhole(Text.substr(3, 2), mi)) return false;
  if (Text.size() == 8 && (Text[5] != ':' || !ParseWhole(Text.substr(6, 2), s))) return false;
  return h < 24 && mi < 60 && s < 60;
}

bool ValidValue(const TFieldSource& Field, std::string_view Value) {
  switch (Field.Type) {
    case TFieldTypeCode::String:
    case TFieldTypeCode::Bytes:
    // The size counts bytes after the escapes are resolved, so "\n" in the source counts as one,
    // and a character of several bytes counts as several.
    case TFieldTypeCode::VarBytes: return static_cast<int>(Value.size()) <= Field.Size;
    case TFieldTypeCode::SmallInt: return ValidInteger(Value, -32768, 32767);
    case TFieldTypeCode::Integer:
      return ValidInteger(Value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    case TFieldTypeCode::Word: return ValidInteger(Value, 0, 65535);
    case TFieldTypeCode::AutoInc: return ValidInteger(Value, 1, std::numeric_limits<std::int32_t>::max());
    case TFieldTypeCode::Boolean: return SameName(Value, "True") || SameName(Value, "False");
    case TFieldTypeCode::Float: {
      double number = 0;
      // std::from_chars also reads "inf" and "nan", so the finite test is what keeps them out of
      // the data.
      return ParseWhole(Value, number) && std::isfinite(number);
    }
    case TFieldTypeCode::Currency: return ValidDecimal(Value, 4);
    case TFieldTypeCode::BCD: return ValidDecimal(Value, Field.Size);
    case TFieldTypeCode::Date: return ValidDate(Value);
    case TFieldTypeCode::Time: return ValidTime(Value);
    case TFieldTypeCode::DateTime: {
      const std::size_t blank = Value.find(' ');
      // Splitting at the first blank allows just one: with two, the time part would begin with a
      // blank and fail its length test.
      return blank != std::string_view::npos && ValidDate(Value.substr(0, blank)) && ValidTime(Value.substr(blank + 1));
    }
    default: return true;  // BLOB kinds hold any text
  }
}

std::vector<std::filesystem::path> SourceFiles(const std::filesystem::path& Folder) {
  std::vector<std::filesystem::path> files;
  // A folder that does not exist counts as one without sources, not as an error.
  if (!std::filesystem::is_directory(Folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  // A directory iterator promises no order; sorting makes the order of tables, and the first error
  // reported, the same on each run.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<TTableSource> ReadFolder(const std::filesystem::path& Folder) {
  std::vector<TTableSource> tables;
  for (const auto& path : SourceFiles(Folder)) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ESourceError({path.string(), 0}, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    tables.push_back(ParseTableSource(text.str(), path.string()));
  }
  return tables;
}

// The pointer leads into Tables and is good for as long as that vector is not changed.
const TTableSource* FindTable(const std::vector<TTableSource>& Tables, std::string_view Name) {
  for (const TTableSource& table : Tables) {
    if (SameName(table.Name, Name)) return &table;
  }
  return nullptr;
}

}  // namespace

ESourceError::ESourceError(TSourcePlace Place, const std::string& Message)
    : std::runtime_error(Place.File + ":" + std::to_string(Place.Line) + ": " + Message),
      place_(std::move(Place)),
      reason_(Message) {}

std::string_view FieldTypeWord(TFieldTypeCode Type) { return kTypes.at(static_cast<std::size_t>(Type)).Word; }

std::string_view FieldTypeDescription(TFieldTypeCode Type) {
  return kTypes.at(static_cast<std::size_t>(Type)).Description;
}

bool SameName(std::string_view A, std::string_view B) {
  // The sizes must be compared first, because std::equal reads as many characters of B as A has.
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Null means the row does not name the field; a field named with nothing after the '=' gives a
// pointer to an empty text.
const std::string* TRowSource::Find(std::string_view FieldName) const {
  for (const TRowValue& value : Values) {
    if (SameName(value.Field, FieldName)) return &value.Text;
  }
  return nullptr;
}

const TFieldSource* TTableSource::FindField(std::string_view FieldName) const {
  for (const TFieldSource& field : Fields) {
    if (SameName(field.Name, FieldName)) return &field;
  }
  return nullptr;
}

const TIndexSource* TTableSource::FindIndex(std::string_view IndexName) const {
  for (const TIndexSource& index : Indexes) {
    if (SameName(index.Name, IndexName)) return &index;
  }
  return nullptr;
}

// Checks the grammar alone. A caller that wants limits and references checked must run
// ValidateDefinition and ValidateRows on the result.
TTableSource ParseTableSource(std::string_view Text, const std::string& FileName) {
  return TSourceParser(Text, FileName).Parse();
}

void ValidateDefinition(const TTableSource& Table) {
  if (!Table.HasDefinition) {
    // A source of rows alone is valid, but indexes need fields of their own source to refer to.
    if (!Table.Indexes.empty()) throw Fault(Table.Place, Table.Name, "indexes without fields");
    return;
  }
  std::set<std::string> fieldNames;
  for (const TFieldSource& field : Table.Fields) {
    if (!fieldNames.insert(Lower(field.Name)).second) {
      throw Fault(field.Place, Table.Name, "field \"" + field.Name + "\" defined twice");
    }
    ValidateField(Table, field);
  }
  std::set<std::string> indexNames;
  std::size_t secondary = 0;
  for (std::size_t i = 0; i < Table.Indexes.size(); ++i) {
    const TIndexSource& index = Table.Indexes[i];
    if (!indexNames.insert(Lower(index.Name)).second) {
      throw Fault(index.Place, Table.Name, "index \"" + index.Name + "\" defined twice");
    }
    ValidateIndex(Table, index, i);
    // The short circuit keeps the primary index out of the count, so the limit applies to
    // secondary indexes alone.
    if (!index.Options.Primary && ++secondary > kMaxSecondaryIndexes) {
      throw Fault(index.Place, Table.Name, "more than " + std::to_string(kMaxSecondaryIndexes) + " secondary indexes");
    }
  }
}

// Table supplies the rows and Definition the fields. They are the same object when a source
// defines itself, and differ when default data fills a table of the dictionary.
void ValidateRows(const TTableSource& Table, const TTableSource& Definition) {
  for (const TRowSource& row : Table.Rows) {
    for (const TRowValue& value : row.Values) {
      const TSourcePlace place{row.Place.File, value.Line};
      const TFieldSource* field = Definition.FindField(value.Field);
      if (field == nullptr) throw Fault(place, Table.Name, "row names unknown field \"" + value.Field + "\"");
      // An empty text fits every type and leaves the field empty, so it skips the check that would
      // refuse it for numbers and dates.
      if (!value.Text.empty() && !ValidValue(*field, value.Text)) {
        throw Fault(place, Table.Name, "value \"" + value.Text + "\" does not fit field \"" + value.Field + "\" (" +
                                           std::string(FieldTypeWord(field->Type)) +
                                           (field->Size ? " " + std::to_string(field->Size) : "") + ")");
      }
    }
  }
}

// Tables defined within a default data folder are not searched. ReadDataSources refuses a name
// found in both groups, so for its result the order of the two lookups does not matter.
const TTableSource* TDataSources::Definition(std::string_view TableName) const {
  if (const TTableSource* table = FindTable(System, TableName)) return table;
  return FindTable(Dictionary, TableName);
}

TDataSources ReadDataSources(const std::filesystem::path& DataRoot) {
  TDataSources sources;
  sources.Dictionary = ReadFolder(DataRoot / "dictionary");
  sources.System = ReadFolder(DataRoot / "system");
  const std::filesystem::path defData = DataRoot / "defdata";
  if (std::filesystem::is_directory(defData)) {
    for (const auto& entry : std::filesystem::directory_iterator(defData)) {
      if (entry.is_directory()) sources.DefData[entry.path().filename().string()] = ReadFolder(entry.path());
    }
  }

  // Spans both groups, so a name may be defined once across dictionary and system. The pointers
  // stay good because neither vector changes after this point.
  std::vector<const TTableSource*> defined;
  for (const auto* group : {&sources.Dictionary, &sources.System}) {
    for (const TTableSource& table : *group) {
      if (!table.HasDefinition) throw Fault(table.Place, table.Name, "a dictionary or system source needs its fields");
      for (const TTableSource* other : defined) {
        if (SameName(other->Name, table.Name)) {
          throw Fault(table.Place, table.Name, "table also defined in " + other->File);
        }
      }
      ValidateDefinition(table);
      ValidateRows(table, table);
      defined.push_back(&table);
    }
  }
  for (const auto& [folder, tables] : sources.DefData) {
    // Starts afresh for each folder: the same table may appear in several folders, but once in
    // each.
    std::set<std::string> names;
    for (const TTableSource& table : tables) {
      if (!names.insert(Lower(table.Name)).second) throw Fault(table.Place, table.Name, "table given twice in " + folder);
      const TTableSource* dictionary = FindTable(sources.Dictionary, table.Name);
      if (table.HasDefinition && dictionary != nullptr) {
        throw Fault(table.Place, table.Name, "defined again; the dictionary defines it");
      }
      if (!table.HasDefinition && dictionary == nullptr) {
        throw Fault(table.Place, table.Name, "neither defined here nor in the dictionary");
      }
      ValidateDefinition(table);
      // The two checks above leave just these cases, a definition of its own or one in the
      // dictionary, so dictionary is not null when it is dereferenced.
      ValidateRows(table, table.HasDefinition ? table : *dictionary);
    }
  }
  return sources;
}

}  // namespace norvik::seed
