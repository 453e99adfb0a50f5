/*
 * Turns stored criteria rows into condition text and works that text into the SQL lines of a
 * query. upBuildCriteriaFilter reads the rows of one key, has ufCriterionCondition build a
 * condition from each usable one, and joins the results. On that path the stored value text is
 * split by ufValueItems and rebuilt item by item through Literal. The finished filter goes to
 * upSpliceWhere, which edits the query's lines in place; only upAddWhereToQuery closes and reopens
 * the query around that.
 */
#include "reporting/criteria_filter.h"

#include <cctype>

#include "common/date_text.h"
#include "common/notices.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/core/string_list.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

constexpr std::string_view kDictionaryDatabase = "SysData";
constexpr std::string_view kFieldsTable = "FIELDS.DB";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsIdentifierStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsIdentifierChar(char c) {
  return IsIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsName(std::string_view Text) {
  if (Text.empty() || !IsIdentifierStart(Text.front())) return false;
  for (char c : Text) {
    if (!IsIdentifierChar(c)) return false;
  }
  return true;
}

// Digits with an optional sign and one decimal point, as SQL and filters read them.
bool IsNumberText(std::string_view Text) {
  std::size_t i = 0;
  if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) ++i;
  // A sign or point alone is no number: "-" and "." end with digits still false, while "-12.5",
  // ".5" and "5." pass. An exponent such as "1e5" fails at the letter.
  bool digits = false;
  bool point = false;
  for (; i < Text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(Text[i])) != 0) {
      digits = true;
    } else if (Text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

enum class TValueKind { Text, Date, Number };

// Types other than STRING and DATE, the empty one included, count as numbers. That is the strict
// choice: a word stored in such a row fails IsNumberText and the row builds no condition.
TValueKind KindOf(std::string_view FieldType) {
  const std::string type = UpperCase(Trim(FieldType));
  if (type == "STRING") return TValueKind::Text;
  if (type == "DATE") return TValueKind::Date;
  return TValueKind::Number;
}

// One item as a literal of the condition; empty when it does not read as its kind.
std::string Literal(const std::string& Item, TValueKind Kind, bool Sql, TDateFormat DateFormat) {
  switch (Kind) {
    case TValueKind::Text:
      return QuotedStr(Item);
    case TValueKind::Date: {
      const std::string date =
          Sql ? ufDateTextToSQL(Item, DateFormat) : ufFormatToSysDate(Item, DateFormat);
      return date.empty() ? std::string() : QuotedStr(date);
    }
    case TValueKind::Number:
      return IsNumberText(Item) ? Item : std::string();
  }
  return {};
}

std::string JoinItems(const std::vector<std::string>& Items, std::string_view Separator) {
  std::string text;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) text += Separator;
    text += Items[i];
  }
  return text;
}

// The table-filter list: "([F]<op>x1) <join> ([F]<op>x2) ...", in parentheses.
std::string FilterList(const std::string& Field, std::string_view Compare,
                       std::string_view Join, const std::vector<std::string>& Literals) {
  // For field F, "=", "or" and the literals 'A' and 'B', the text grows from ([F]='A') to
  // ([F]='A') or ([F]='B'). The outer pair added at the end keeps the list whole when another
  // condition is joined to it.
  std::string text;
  for (const std::string& literal : Literals) {
    const std::string test = "[" + Field + "]" + std::string(Compare) + literal;
    text = text.empty() ? "(" + test + ")" : text + " " + std::string(Join) + " (" + test + ")";
  }
  return "(" + text + ")";
}

// True when the text holds the word OR outside quoted literals.
bool HoldsOr(std::string_view Text) {
  char quote = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if ((c == 'O' || c == 'o') && i + 1 < Text.size() && (Text[i + 1] == 'R' || Text[i + 1] == 'r')) {
      // Neighbours that are name characters rule the match out, so ORDER, FLOOR and OR_CODE do not
      // count, while ")or(" does.
      const bool before = i == 0 || !IsIdentifierChar(Text[i - 1]);
      const bool after = i + 2 >= Text.size() || !IsIdentifierChar(Text[i + 2]);
      if (before && after) return true;
    }
  }
  return false;
}

// Conditions arrive in their own outer parentheses, so the "and" cannot regroup an "or" inside
// one. An empty condition is skipped, or it would leave an "and" with nothing beside it.
void AppendCondition(std::string& Filter, const std::string& Condition) {
  if (Condition.empty()) return;
  Filter = Filter.empty() ? Condition : Filter + " and " + Condition;
}

std::string RowText(const TCTable& Table, std::string_view Field) {
  return Table.FieldByName(Field)->AsString();
}

}  // namespace

// ---- Quoting ----

bool ufIsFieldIdentifier(std::string_view Name) {
  const std::size_t dot = Name.find('.');
  if (dot == std::string_view::npos) return IsName(Name);
  return IsName(Name.substr(0, dot)) && IsName(Name.substr(dot + 1));
}

std::vector<std::string> ufValueItems(std::string_view Values) {
  std::vector<std::string> items;
  if (Trim(Values).empty()) return items;
  std::size_t i = 0;
  const std::size_t n = Values.size();
  while (true) {
    while (i < n && IsBlank(Values[i])) ++i;
    if (i < n && Values[i] == '\'') {
      // A doubled quote stands for one quote; a single quote closes the
      // item only where a comma or the end follows it.
      std::string item;
      std::size_t close = std::string_view::npos;
      for (std::size_t k = i + 1; k < n; ++k) {
        if (Values[k] != '\'') {
          item += Values[k];
          continue;
        }
        if (k + 1 < n && Values[k + 1] == '\'') {
          item += '\'';
          ++k;
          continue;
        }
        // Blanks between the closing quote and the comma are passed over, so 'A' , 'B' still gives
        // two items. If anything else follows, the quote is kept as part of the item.
        std::size_t next = k + 1;
        while (next < n && IsBlank(Values[next])) ++next;
        if (next == n || Values[next] == ',') {
          close = k;
          break;
        }
        item += '\'';
      }
      items.push_back(std::move(item));
      // A quote that never closes takes the rest of the text, commas included, as the last item.
      if (close == std::string_view::npos) return items;
      i = close + 1;
      while (i < n && IsBlank(Values[i])) ++i;
    } else {
      const std::size_t comma = Values.find(',', i);
      const std::size_t end = comma == std::string_view::npos ? n : comma;
      items.push_back(Trim(Values.substr(i, end - i)));
      i = end;
    }
    // Here i stands on a comma or at the end. After a trailing comma the loop runs once more and
    // adds an empty item, so the text "A," gives "A" and an empty text.
    if (i >= n) return items;
    ++i;  // the comma
  }
}

// ---- One condition ----

std::string ufCriterionCondition(const TCriterionRow& Row, TDateFormat DateFormat) {
  // These are the program's own codes, not SQL: [] means in the list, ][ not in the list, <>
  // between two values with both ends included, and >< outside them. "Not equal" is therefore
  // written as ][ with one item, never as <>.
  static constexpr std::string_view kOperators[] = {"[]", "][", "<>", "><", "=", "<", ">"};
  const std::string op = Trim(Row.Operator);
  bool known = false;
  for (std::string_view code : kOperators) known = known || op == code;
  const std::string field = Trim(Row.FieldName);
  if (!known || !ufIsFieldIdentifier(field)) return {};

  const bool sql = SameText(Trim(Row.TableType), "SQL");
  const TValueKind kind = KindOf(Row.FieldType);
  std::vector<std::string> literals;
  for (const std::string& item : ufValueItems(Row.Values)) {
    std::string literal = Literal(item, kind, sql, DateFormat);
    // One unreadable item gives up the whole condition: a number row holding 10,x,20 builds
    // nothing, not a list of 10 and 20.
    if (literal.empty()) return {};
    literals.push_back(std::move(literal));
  }
  if (literals.empty()) return {};

  if (op == "[]") {
    if (sql) return "(" + field + " in (" + JoinItems(literals, ",") + "))";
    return FilterList(field, "=", "or", literals);
  }
  if (op == "][") {
    if (sql) return "(not(" + field + " in (" + JoinItems(literals, ",") + ")))";
    // The join must be "and" here: with "or", a value equal to one literal would still pass by
    // differing from another.
    return FilterList(field, "<>", "and", literals);
  }
  if (op == "<>" || op == "><") {
    // Values 10,20 on AMT give ((AMT >= 10) and (AMT <= 20)) for <> and ((AMT < 10) or (AMT > 20))
    // for ><. The values are used in stored order, so the lower one has to come first.
    if (literals.size() != 2) return {};
    const std::string& lo = literals[0];
    const std::string& hi = literals[1];
    if (op == "<>") return "((" + field + " >= " + lo + ") and (" + field + " <= " + hi + "))";
    return "((" + field + " < " + lo + ") or (" + field + " > " + hi + "))";
  }
  if (literals.size() != 1) return {};
  return "(" + field + " " + op + " " + literals[0] + ")";
}

std::string ufDateRangeCondition(std::string_view FieldName, std::string_view FromDate,
                                 std::string_view ToDate, TDateFormat DateFormat) {
  const std::string field = Trim(FieldName);
  if (!ufIsFieldIdentifier(field)) return {};
  const std::string from = ufDateTextToSQL(FromDate, DateFormat);
  const std::string to = ufDateTextToSQL(ToDate, DateFormat);
  if (from.empty() || to.empty()) return {};
  return "((" + field + " >= " + QuotedStr(from) + ") and (" + field +
         " <= " + QuotedStr(to) + ") )";
}

std::string ufClipStringValues(std::string_view Values, int Width) {
  // The sign test must come before the cast: as an unsigned size, -1 plus 2 would wrap round to 1.
  // The 2 allows for an item's two quotes.
  if (Width < 0 || Values.size() <= static_cast<std::size_t>(Width) + 2) return std::string(Values);
  std::string clipped;
  std::size_t start = 0;
  bool first = true;
  while (true) {
    const std::size_t comma = Values.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? Values.size() : comma;
    std::string item(Values.substr(start, end - start));
    // With Width 4, 'ABCDEF','GH' becomes 'ABCD','GH': the first item has 8 characters against a
    // limit of 6, and index 1 steps over its opening quote.
    if (item.size() > static_cast<std::size_t>(Width) + 2) item = "'" + item.substr(1, Width) + "'";
    if (!first) clipped += ',';
    first = false;
    clipped += item;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (!clipped.empty() && clipped.back() == ',') clipped.pop_back();
  return clipped;
}

int ufStringFieldWidth(std::string_view FieldName) {
  std::string name(FieldName);
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(0, dot + 1);
  TCTable fields(nullptr);
  fields.SetDatabaseName(kDictionaryDatabase);
  fields.SetTableName(kFieldsTable);
  try {
    fields.Open();
  } catch (const Exception&) {
    ShowNotice(TNoticeKind::Message, "Cannot open table! Table doesn't exist!");
    // ufClipStringValues takes -1 as no limit, so without the dictionary the values stay uncut and
    // the filter is still built.
    return -1;
  }
  for (fields.First(); !fields.Eof(); fields.Next()) {
    if (SameText(RowText(fields, "FieldName"), name)) return fields.FieldByName("Size")->AsInteger();
  }
  return -1;
}

// ---- The filter of a form ----

void upBuildCriteriaFilter(std::string_view Caption, std::string_view Table, std::string& Filter) {
  const TDateFormat dateFormat = ProgramSettings().gDateFormat;
  const std::string key = ufReportKey(Caption);
  auto table = CriteriaTable(Table, key, "byNameType");
  table->Open();
  std::string filter;

  // Equal bounds on key and row type leave just the Criteria rows of this key in view for the
  // loop.
  table->SetRange({Variant(key), Variant(std::string("Criteria"))},
                  {Variant(key), Variant(std::string("Criteria"))});
  for (table->First(); !table->Eof(); table->Next()) {
    TCriterionRow row{RowText(*table, "RscFieldName"), RowText(*table, "RscFieldType"),
                      RowText(*table, "RscTableType"), RowText(*table, "RscOperator"),
                      RowText(*table, "RscParaMemo")};
    if (RowText(*table, "RscFieldDes").empty() || UpperCase(row.TableType) == "NONE") continue;
    if (row.Values.empty() || UpperCase(row.FieldName) == "NONE") continue;
    if (row.FieldType == "STRING") {
      // Clipping has to run on the stored text, because its limit counts the quotes that
      // ufValueItems strips later.
      row.Values = ufClipStringValues(row.Values, ufStringFieldWidth(row.FieldName));
    }
    AppendCondition(filter, ufCriterionCondition(row, dateFormat));
  }

  // This range replaces the Criteria one, and First must follow to stand on its first row, the
  // only one used.
  table->SetRange({Variant(key), Variant(std::string("DATERANGE"))},
                  {Variant(key), Variant(std::string("DATERANGE"))});
  table->First();
  if (!table->Eof() && table->FieldByName("RscDateRange")->AsBoolean()) {
    std::string values = RowText(*table, "RscParaMemo");
    // ufGetToken takes the part it returns off the front of values, so the first call gives the
    // start and the second the end.
    const std::string from = ufGetToken(values, ',');
    const std::string to = ufGetToken(values, ',');
    if (!from.empty() && !to.empty() && UpperCase(RowText(*table, "RscTableType")) != "NONE") {
      AppendCondition(filter,
                      ufDateRangeCondition(RowText(*table, "RscFieldName"), from, to, dateFormat));
    }
  }
  // The caller's text is replaced only here, after the reads, so an exception on the way leaves it
  // as it was.
  Filter = filter;
}

void upGetReportCriteria(std::string_view Caption, std::string& Filter) {
  upBuildCriteriaFilter(Caption, kReportTable, Filter);
}

void upGetGraphCriteria(std::string_view Caption, std::string& Filter) {
  upBuildCriteriaFilter(Caption, kGraphTable, Filter);
}

// ---- Splices ----

void upSpliceWhere(TTesselQuery& Query, std::string_view Filter) {
  if (Filter.empty()) return;
  TQueryLines& lines = Query.SQL();
  const std::string where = "Where " + std::string(Filter);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string upper = UpperCase(lines[i]);
    const std::size_t pos = upper.find("WHERE");
    if (pos != std::string::npos) {
      std::string line = lines[i];
      const std::size_t after = pos + 5;
      // AND binds tighter than OR, so without parentheses the filter would restrict only the last
      // alternative. With the filter (C = 3), where A=1 or B=2 becomes where (A=1 or B=2) and (C =
      // 3).
      if (HoldsOr(std::string_view(line).substr(after))) {
        line = line.substr(0, after) + " (" + Trim(std::string_view(line).substr(after)) + ")";
      }
      lines.Put(i, line + " and " + std::string(Filter));
      return;
    }
    // SQL wants WHERE ahead of GROUP BY and ORDER BY, so the new line goes in at i and pushes this
    // one down.
    if (upper.find("ORDER BY") != std::string::npos || upper.find("GROUP BY") != std::string::npos) {
      lines.Insert(i, where);
      return;
    }
  }
  lines.Add(where);
}

void upAddWhereToQuery(TTesselQuery& Query, std::string_view Filter) {
  if (Filter.empty()) return;
  Query.Close();
  upSpliceWhere(Query, Filter);
  Query.Open();
}

void upApplyReportCriteriaToQuery(std::string_view Caption, TTesselQuery& Query) {
  std::string filter;
  upGetReportCriteria(Caption, filter);
  upSpliceWhere(Query, filter);
}

std::string upSpliceOrderBy(TTesselQuery& Query, std::string_view Field) {
  const std::string field = Trim(Field);
  if (field.empty() || !ufIsFieldIdentifier(field)) return {};
  TQueryLines& lines = Query.SQL();
  bool spliced = false;
  for (int i = lines.Count() - 1; i >= 1 && !spliced; --i) {
    const std::size_t pos = UpperCase(lines[i]).find("ORDER BY ");
    if (pos == std::string::npos) continue;
    std::string line = lines[i];
    // Offset 8 lies right after "ORDER BY" and before its blank, so Order by NAME with the field
    // CUST_ID becomes Order by CUST_ID, NAME. The old fields then sort only within equal values of
    // the new one.
    line.insert(pos + 8, " " + field + ",");
    lines.Put(i, line);
    spliced = true;
  }
  if (!spliced) lines.Add("Order by " + field);
  const std::size_t dot = field.find('.');
  return dot == std::string::npos ? field : field.substr(dot + 1);
}

// ---- Criteria lines ----

std::unique_ptr<TStringList> getCriteriaDesc(std::string_view Caption) {
  auto table = CriteriaTable(kReportTable, Caption, "byRscName");
  try {
    table->Open();
  } catch (const Exception&) {
    ShowNotice(TNoticeKind::Warning,
               "Cannot open table or index doesn't exist in USysRpt:getCriteriaDesc");
    // Passing the error on keeps a caller from taking a failed open for a report that has no
    // criteria.
    throw;
  }
  const std::string key(Caption);
  table->SetRange({Variant(key)}, {Variant(key)});
  auto lines = std::make_unique<TStringList>();
  for (table->First(); !table->Eof(); table->Next()) {
    const std::string value = RowText(*table, "RscParaMemo");
    if (value.empty()) continue;
    lines->Add(RowText(*table, "RscCriteriaType") + ": " + RowText(*table, "RscFieldDesName") + " " +
               value);
  }
  return lines;
}

}  // namespace norvik
