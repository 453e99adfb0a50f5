#pragma once

// Writing the comma-separated lines of the table export, and the filter
// condition of the export's criteria dialog. Free of Qt.

#include <string>
#include <string_view>
#include <vector>

namespace norvik {

// How a field's value is written, by its dictionary type code: text types in
// double quotes, number types plainly, any other as an empty column.
enum class TExportColumnKind { Quoted, Plain, Empty };
TExportColumnKind ufExportColumnKind(int TypeCode);

// Text in double quotes with each quote inside doubled, so the import reads
// it back unchanged.
std::string ufQuoteExportText(std::string_view Text);

// One column: the display text written as the kind says.
std::string ufExportColumn(std::string_view DisplayText, TExportColumnKind Kind);

// The columns joined with "," and ended by CR LF.
std::string ufExportLine(const std::vector<std::string>& Columns);

// An address line "Springfield, IL 62704" as three quoted columns city,
// state and ZIP, joined with ",".
std::string ufSplitCityStateZip(std::string_view Text);

// ---- Criteria dialog --------------------------------------------------------

// The comparisons of the dialog, numbered as its options.
enum class TScopeOption { Greater = 1, Lesser = 2, Between = 3, NotBetween = 4, Equal = 7 };

struct TScopeRequest {
  std::string FieldName;
  std::string FieldKind;  // "STRING" or "NUMBER"
  TScopeOption Option = TScopeOption::Equal;
  std::string Value;      // the single value, or the start of a range
  std::string EndValue;   // the end of a range
};

// The filter condition for the request; empty for an empty or inverted
// range. For "STRING" values are quoted through the one quoting helper, so
// a quote in a value cannot end the literal; for "NUMBER" a value must be a
// number, else the condition is empty. Values are trimmed first.
std::string ufScopeCriteria(const TScopeRequest& Request);

}  // namespace norvik
