#pragma once

// What the graph setup window decides apart from its controls: the chart-type
// code of each item of "Graph Type", the graphs whose type is locked or not
// offered, and the default each criterion row takes when the window opens.

#include <array>
#include <string_view>

#include "common/locale.h"
#include "platform/core/date_time.h"
#include "reporting/scope_values.h"

namespace norvik {

// "Bar Graph", "Pie Graph", "Line Graph", "Area Graph", "Spline Graph".
inline constexpr std::array<std::string_view, 5> kGraphTypeItems{"Bar Graph", "Pie Graph", "Line Graph",
                                                                 "Area Graph", "Spline Graph"};
// The chart-type code of an item (2, 5, 1, 6, 3); 2 for an item outside the list.
int ufGraphTypeCode(int Item);

struct TGraphTypeRule {
  int DefaultItem = 0;
  bool Locked = false;    // any other choice goes back to the default item
  bool Disabled = false;  // the type box is not offered at all
};
// By graph key: the aging graphs stay on Pie, the three ledger period graphs
// on Bar (exact keys); profit and loss and net worth (any case) offer no
// choice.
TGraphTypeRule ufGraphTypeRule(std::string_view Key);

// The default of a criterion row by its kind (RscFieldType, any case):
// Ranking 10, Year this year in the company's year numbering, Month this
// month, AsOfDate today; every other kind "All".
TCriterionValues ufGraphCriterionDefault(std::string_view FieldType, TDateTime Today, TDateFormat DateFormat,
                                         const TTranslateText& Translate);

}  // namespace norvik
