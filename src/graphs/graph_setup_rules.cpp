/*
 * Turns a graph key, a chart-type item or a criterion kind into the values the setup window starts
 * from. The functions keep no state of their own; today's date, the date format and the
 * translation come in as arguments.
 */
#include "graphs/graph_setup_rules.h"

#include <string>

#include "common/date_text.h"
#include "common/text_helpers.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// Indexed by the position in kGraphTypeItems, so both lists must change together: item 3, "Area
// Graph", gives 6.
constexpr std::array<int, 5> kTypeCodes{2, 5, 1, 6, 3};

}  // namespace

int ufGraphTypeCode(int Item) {
  if (Item < 0 || Item >= static_cast<int>(kTypeCodes.size())) return kTypeCodes[0];
  return kTypeCodes[static_cast<std::size_t>(Item)];
}

TGraphTypeRule ufGraphTypeRule(std::string_view Key) {
  TGraphTypeRule rule;
  if (Key == "DebtorsAgingSummary" || Key == "CreditorAgingSummary") {
    rule.Locked = true;
    rule.DefaultItem = 1;
  } else if (Key == "IncomeExpensebyPeriod" || Key == "IncomeExpensebyMonth" || Key == "BudgetActualbyMonth") {
    rule.Locked = true;
    rule.DefaultItem = 0;
  }
  // Tested apart from the chain above and with case ignored; such a graph keeps item 0 and stays
  // unlocked.
  if (SameText(Key, "ProfitandLoss") || SameText(Key, "NetWorthbyMonth")) rule.Disabled = true;
  return rule;
}

TCriterionValues ufGraphCriterionDefault(std::string_view FieldType, TDateTime Today, TDateFormat DateFormat,
                                         const TTranslateText& Translate) {
  const std::string type = UpperCase(Trim(FieldType));
  const std::string is = Translate("is");
  TCriterionValues values;
  values.Range = false;
  if (type == "RANKING") {
    values.ParaMemo = "10";
    values.FieldDes = Translate("Ranking") + " " + is + " " + " 10";
  } else if (type == "YEAR") {
    // The year in the company's numbering, as the report defaults count it.
    values = ufCriterionDefault(FieldType, "", Today, DateFormat, Translate);
    values.FieldDes = Translate("Year") + " " + is + " " + values.ParaMemo;
  } else if (type == "MONTH") {
    values.ParaMemo = std::to_string(MonthOf(Today));
    values.FieldDes = Translate("Month") + " " + is + " " + values.ParaMemo;
  } else if (type == "ASOFDATE") {
    values.ParaMemo = ufDateToText(DateFormat, DateOf(Today));
    values.FieldDes = is + " " + values.ParaMemo;
  } else {
    // A kind not named above leaves the texts unset; Range alone marks it as "All".
    values.Range = true;
  }
  return values;
}

}  // namespace norvik
