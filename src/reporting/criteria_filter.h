#pragma once

// Criteria to SQL and table filters. Every criterion row of a report (or
// graph) that has a description becomes one condition: in SQL syntax for
// rows of table type "SQL", in the engine's filter syntax otherwise; the
// report's date range adds one more. The conditions are joined by " and ".
//
// Stored values never reach the text as stored: texts are quoted through
// QuotedStr (a quote inside doubled), numbers checked to be numbers, dates
// converted through ufDateTextToSQL or the system short date and quoted. A row whose operator is not one of the seven codes, or
// whose field is not a field name (an optional alias and "." in front), or
// whose values do not read as its type, builds nothing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"

namespace norvik {

class TStringList;
class TTesselQuery;

// ---- Quoting -----------------------------------------------------------------------

// A field name, optionally behind one alias and "." (a.CUST_ID): letters,
// digits and "_", not beginning with a digit.
bool ufIsFieldIdentifier(std::string_view Name);
// The items of a stored value text. Items are separated by commas outside
// quoted items and trimmed; a quoted item ('C001') loses its outer quotes,
// and a quote inside it that is not followed by a comma or the end belongs
// to the item ('O'Brien' is O'Brien); a doubled quote inside it stands for
// one quote ('O''Brien' is O'Brien too).
std::vector<std::string> ufValueItems(std::string_view Values);

// ---- One condition -------------------------------------------------------------------

// The fields of a criterion row that its condition is built from.
struct TCriterionRow {
  std::string FieldName;  // RscFieldName
  std::string FieldType;  // RscFieldType: "STRING", "DATE", or a number type
  std::string TableType;  // RscTableType: "SQL" or a table filter
  std::string Operator;   // RscOperator
  std::string Values;     // RscParaMemo
};

// The row's condition, or an empty text when it builds none.
std::string ufCriterionCondition(const TCriterionRow& Row, TDateFormat DateFormat);
// "((F >= 'from') and (F <= 'to') )" with both dates in SQL form; empty when
// the field is not a field name or a date does not convert.
std::string ufDateRangeCondition(std::string_view FieldName, std::string_view FromDate,
                                 std::string_view ToDate, TDateFormat DateFormat);

// A text value list cut to a field width: when the text is longer than
// Width + 2, every item longer than Width + 2 becomes its first Width
// characters after the opening quote, quoted again. Width < 0 leaves it.
std::string ufClipStringValues(std::string_view Values, int Width);
// The width of a string field in the data dictionary (FIELDS.DB in SysData),
// the field name taken after its first "."; -1 when there is no such field.
// A dictionary that cannot be opened shows "Cannot open table! Table doesn't
// exist!" and gives -1.
int ufStringFieldWidth(std::string_view FieldName);

// ---- The filter of a form --------------------------------------------------------------

// The conditions of the key's Criteria rows (caption less its instance
// suffix) and its date range, joined by " and "; empty when there are none.
void upBuildCriteriaFilter(std::string_view Caption, std::string_view Table, std::string& Filter);
void upGetReportCriteria(std::string_view Caption, std::string& Filter);
void upGetGraphCriteria(std::string_view Caption, std::string& Filter);

// ---- Splices into a query's SQL text ---------------------------------------------------

// Adds the filter to the SQL lines: to the first line holding WHERE as
// " and " + filter (the line's condition in parentheses first when it holds
// OR), else as a line "Where " + filter before the first line holding ORDER
// BY or GROUP BY, else as the last line. Nothing for an empty filter.
void upSpliceWhere(TTesselQuery& Query, std::string_view Filter);
// Closes the query, splices the filter and opens it again; nothing at all
// for an empty filter.
void upAddWhereToQuery(TTesselQuery& Query, std::string_view Filter);
// Splices the report's filter without closing or opening the query.
void upApplyReportCriteriaToQuery(std::string_view Caption, TTesselQuery& Query);
// Puts the sort field first in the last ORDER BY line below the first line,
// or adds "Order by " + field as the last line. Returns the group field (the
// sort field less everything up to its first "."); nothing changes and the
// result is empty for an empty field or one that is not a field name.
std::string upSpliceOrderBy(TTesselQuery& Query, std::string_view Field);

// ---- Criteria lines ----------------------------------------------------------------------

// One line per row of the caption (index byRscName) whose value is not
// empty: type, ": ", field description, " ", value. A table that cannot be
// opened shows "Cannot open table or index doesn't exist in
// USysRpt:getCriteriaDesc" and the error passes on.
std::unique_ptr<TStringList> getCriteriaDesc(std::string_view Caption);

}  // namespace norvik
