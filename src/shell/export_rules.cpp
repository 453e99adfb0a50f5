/*
 * Builds text only: the columns and lines of the export file, and the filter condition for one
 * field. A value passes from ufExportColumnKind to ufExportColumn and, with the other columns, to
 * ufExportLine, which adds the separators. ufScopeCriteria works apart from these and answers a
 * request it cannot use with an empty string.
 */
#include "shell/export_rules.h"

#include <cctype>
#include <cstdlib>

#include "common/text_helpers.h"
#include "engine/query/sql/sql_quoting.h"

namespace norvik {

namespace {

bool IsNumber(const std::string& Text, double& Value) {
  if (Text.empty()) return false;
  char* end = nullptr;
  Value = std::strtod(Text.c_str(), &end);
  // The whole text must be consumed: 12.5 passes, while 12a stops at the letter and is refused.
  return end == Text.c_str() + Text.size();
}

std::string Comparison(const std::string& Field, const char* Operator, const std::string& Literal) {
  return "(" + Field + " " + Operator + " " + Literal + ")";
}

}  // namespace

TExportColumnKind ufExportColumnKind(int TypeCode) {
  switch (TypeCode) {
    case 1: case 9: case 10: case 11: case 16:
      return TExportColumnKind::Quoted;
    case 2: case 3: case 6: case 7: case 14:
      return TExportColumnKind::Plain;
    default:
      return TExportColumnKind::Empty;
  }
}

std::string ufQuoteExportText(std::string_view Text) {
  std::string quoted = "\"";
  for (const char c : Text) {
    quoted += c;
    // The text 5" pipe is written as "5"" pipe".
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

std::string ufExportColumn(std::string_view DisplayText, TExportColumnKind Kind) {
  switch (Kind) {
    case TExportColumnKind::Quoted:
      return ufQuoteExportText(DisplayText);
    case TExportColumnKind::Plain:
      return std::string(DisplayText);
    case TExportColumnKind::Empty:
      break;
  }
  // An empty column still takes its place in the line, so the columns after it do not move.
  return {};
}

std::string ufExportLine(const std::vector<std::string>& Columns) {
  std::string line;
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    if (i > 0) line += ',';
    line += Columns[i];
  }
  return line + "\r\n";
}

std::string ufSplitCityStateZip(std::string_view Text) {
  const std::string text = ufTrimStr(Text);
  // Scans back from the end over digits and hyphens. For Springfield, IL 62704 it stops at
  // position 16, giving the ZIP 62704 and leaving Springfield, IL for the city and state.
  std::size_t start = text.size();
  while (start > 0 && (std::isdigit(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '-')) --start;
  std::string city, state, zip = text.substr(start);
  if (zip.empty() || start == 0) {
    // Without a trailing number, or with nothing before it, the whole text goes into the ZIP
    // column, and city and state stay empty.
    zip = text;
  } else if (start > 2) {
    const std::string rest = ufTrimStr(text.substr(0, start));
    // With IL 62704 only the state is left before the ZIP, so the city stays empty.
    if (rest.size() <= 2) {
      state = rest;
    } else {
      state = rest.substr(rest.size() - 2);
      std::string before = ufTrimStr(rest.substr(0, rest.size() - 2));
      city = ufGetNextItem(before, ",");
    }
  }
  return ufQuoteExportText(city) + "," + ufQuoteExportText(state) + "," + ufQuoteExportText(zip);
}

std::string ufScopeCriteria(const TScopeRequest& Request) {
  const bool text = Request.FieldKind == "STRING";
  const std::string& f = Request.FieldName;
  const std::string start = ufTrimStr(Request.Value);
  const std::string end = ufTrimStr(Request.EndValue);
  double startNumber = 0;
  double endNumber = 0;
  const bool range = Request.Option == TScopeOption::Between || Request.Option == TScopeOption::NotBetween;
  if (start.empty() || (range && end.empty())) return {};
  // The end value is checked only for a range; for a single comparison it may hold anything.
  if (!text && (!IsNumber(start, startNumber) || (range && !IsNumber(end, endNumber)))) return {};
  const std::string from = text ? QuoteSqlString(start) : start;
  const std::string to = text ? QuoteSqlString(end) : end;
  // The end must be greater than the start, so equal bounds are refused too. Text compares
  // character by character: from 10 to 9 is a valid range for STRING but inverted for NUMBER.
  if (range && (text ? !(end > start) : !(startNumber < endNumber))) return {};
  switch (Request.Option) {
    case TScopeOption::Equal:
      return Comparison(f, "=", from);
    case TScopeOption::Greater:
      return Comparison(f, ">", from);
    case TScopeOption::Lesser:
      return Comparison(f, "<", from);
    case TScopeOption::Between:
      // Both bounds belong to the range: 5 to 10 on QTY gives (QTY >= 5) and (QTY <= 10), and
      // NotBetween gives the exact opposite, (QTY < 5) or (QTY > 10).
      return Comparison(f, ">=", from) + " and " + Comparison(f, "<=", to);
    case TScopeOption::NotBetween:
      return Comparison(f, "<", from) + " or " + Comparison(f, ">", to);
  }
  return {};
}

}  // namespace norvik
