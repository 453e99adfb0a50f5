#pragma once

// The trial balance's figures. The work table holds one detail row per
// detail account with a non-zero journal line in the period (beginning
// debit and credit before it, current debit and credit with their line
// counts in it, the net ending balance on its side) and one summary row per
// summary account whose subtree holds such a row (the sums of those detail
// rows; ending debit and credit are summed apart, not netted).
//
// ParseTable fills it from the chart and the journal lines as the report
// form holds them: the chart on its index "byACCT_NO", the journal lines'
// table (read once through a cursor of its own, so the form's link to the
// chart stays as it is), the work table open and empty; its rows are
// written in one transaction. It leaves a range filter on the work table,
// which the report replaces by the stored criteria. A journal that cannot be
// opened shows its error and ends the run (EAbort).

#include <cstdint>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/common/work_tables.h"

namespace norvik {

class TDataSet;
class TTesselTable;

// Fields of the work table "dbtblTrialBalance" and its index "byAcct_No".
TWorkTableDef ufTrialBalanceTableDef();

struct TTrialBalanceSources {
  TTesselTable& Chart;
  TTesselTable& Lines;
  TTesselTable& Work;
};

// Both passes; From and To are whole days, both included.
void ParseTable(const TTrialBalanceSources& Sources, TDateTime From, TDateTime To);

// One row's amounts, or the report's totals over its detail rows.
struct TTrialBalanceAmounts {
  Currency BeginningDebit, BeginningCredit;
  Currency CurrentDebit, CurrentCredit;
  Currency EndingDebit, EndingCredit;
  std::int64_t NumberDebit = 0, NumberCredit = 0;

  // Adds the work table's current row.
  void AddRow(const TDataSet& Work);
  bool operator==(const TTrialBalanceAmounts&) const = default;
};

// Whether the work table's current row is a summary row (Acct_Flag "S").
bool ufSummaryRow(const TDataSet& Work);

}  // namespace norvik
