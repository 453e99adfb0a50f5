#pragma once

// Filter and SQL conditions that report forms build in code. Every value goes
// through the one quoting routine (QuotedStr: the text in single quotes, a
// quote inside doubled), so a typed or stored value can never change the
// condition; dates are written year-month-day through ufDateToSQL whatever
// the workstation's date separator, so the engine never misreads them. The
// same text serves table filters and SQL WHERE clauses.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date_time.h"

namespace norvik {

// Field Op 'Value' in parentheses. Raises Exception when Field is not a field
// name (an optional alias and "." in front) or Op is not one of =, <>, <, >,
// <=, >=: report code passes constants there, never typed text.
std::string ufFieldCondition(std::string_view Field, std::string_view Op, std::string_view Value);
// Field Op 'yyyy-mm-dd' in parentheses.
std::string ufDateCondition(std::string_view Field, std::string_view Op, TDateTime Date);
// Field from From to To, both days included.
std::string ufPeriodCondition(std::string_view Field, TDateTime From, TDateTime To);
// The non-empty conditions joined by " and "; empty when there are none.
std::string ufJoinConditions(const std::vector<std::string>& Conditions);

}  // namespace norvik
