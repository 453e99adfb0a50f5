/*
 * Builds condition strings from the inside out: the period condition calls the date condition
 * twice, which formats the day and calls the field condition, which checks name and operator
 * before joining any text. Field and operator enter the text unquoted, so that check alone limits
 * their form; only the value is quoted.
 */
#include "reports/common/report_filters.h"

#include <array>

#include "common/date_text.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "reporting/criteria_filter.h"

namespace norvik {

namespace {

constexpr std::array<std::string_view, 6> kOperators = {"=", "<>", "<", ">", "<=", ">="};

void CheckFieldAndOperator(std::string_view Field, std::string_view Op) {
  if (!ufIsFieldIdentifier(Field)) {
    throw Exception("Not a field name in a report filter: " + std::string(Field));
  }
  for (std::string_view op : kOperators) {
    if (op == Op) return;
  }
  throw Exception("Not a comparison in a report filter: " + std::string(Op));
}

}  // namespace

std::string ufFieldCondition(std::string_view Field, std::string_view Op, std::string_view Value) {
  CheckFieldAndOperator(Field, Op);
  return "(" + std::string(Field) + " " + std::string(Op) + " " + QuotedStr(Value) + ")";
}

std::string ufDateCondition(std::string_view Field, std::string_view Op, TDateTime Date) {
  return ufFieldCondition(Field, Op, ufDateToSQL(Date));
}

std::string ufPeriodCondition(std::string_view Field, TDateTime From, TDateTime To) {
  return "(" + ufDateCondition(Field, ">=", From) + " and " + ufDateCondition(Field, "<=", To) +
         ")";
}

std::string ufJoinConditions(const std::vector<std::string>& Conditions) {
  std::string joined;
  for (const std::string& condition : Conditions) {
    // Skipping empty entries avoids a stray " and ": an empty string followed by "(A = '1')" gives
    // just "(A = '1')".
    if (condition.empty()) continue;
    if (!joined.empty()) joined += " and ";
    joined += condition;
  }
  return joined;
}

}  // namespace norvik
