#pragma once

// The account tree over the chart of accounts (GLCHART.DB in account-number
// order, index "byACCT_NO"): a summary account sums the accounts that follow
// it up to the next account of the same or a higher level (ACCT_LEVE, 1 at
// the top). The trial balance and the account-tree statements find the end
// of a summary account's subtree with SearchRange.

#include <string>
#include <string_view>

namespace norvik {

class TTesselTable;

// From the chart's current account (AcctNo, of level Level) moves forward to
// the first account whose level is at most Level and returns true with its
// number in Bound; false (Bound emptied) when the subtree runs to the end of
// the chart as filtered. Either way the chart is left on AcctNo again, on its
// index "byACCT_NO", so a walk of the chart goes on from there.
bool SearchRange(TTesselTable& Chart, std::string_view AcctNo, int Level, std::string& Bound);

// The work-table condition of the accounts strictly inside a subtree:
// "(Field < 'Bound') and (Field > 'AcctNo')", or only the lower bound when
// the subtree runs to the end of the chart (HasBound false).
std::string ufSubtreeCondition(std::string_view Field, std::string_view AcctNo, bool HasBound,
                               std::string_view Bound);

}  // namespace norvik
