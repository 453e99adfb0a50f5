/*
 * Fills the account-tree work table with actual amounts in column 1 and budget amounts in column 2
 * for one fiscal period. The actuals come from journal lines of the period's calendar month, the
 * budgets from rows stored under fiscal year and period number, so TBudgetPeriod carries both.
 * ParseBudgetTable joins them through the AlwaysRow and AfterDetails hooks of ParseTable.
 */
#include "reports/ledger/budget_statements.h"

#include <memory>

#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "reporting/report_utilities.h"
#include "reports/common/report_data.h"

namespace norvik {

namespace {

// What ufReadReportMonth leaves in Month when the criteria hold no month.
constexpr int kNoMonth = 12;

// The actual column: the lines of the period's calendar month. A month
// outside the calendar (period 0 with January first) holds no line.
TStatementWindows ActualWindows(const TBudgetPeriod& Period) {
  TStatementWindows windows;
  TDateTime first = 0;
  // The early return leaves Journal unset, so ReadDetails reads no line and only budgeted accounts
  // get rows.
  if (Period.Month < 1 || Period.Month > 12 || !TryEncodeDate(Period.Year, Period.Month, 1, first))
    return windows;
  // For a month of 30 days the last day is first + 29.
  const double last = first + DaysInAMonth(Period.Year, Period.Month) - 1;
  windows.Bounded = true;
  windows.FirstDay = first;
  windows.LastDay = last;
  windows.Journal = [first, last](double Day, Currency Amount, std::vector<Currency>& Sums) {
    if (Day < first || Day > last) return false;
    Sums[0] += Amount;
    return true;
  };
  return windows;
}

}  // namespace

// Takes a fiscal period in Month and overwrites it with the calendar month, setting the year to
// match.
void ConvertMonthToPeriod(int& Month, int& Year) {
  upFiscalPeriodToMonth(Month, Year);
}

TBudgetPeriod ufBudgetPeriod(int Period) {
  TBudgetPeriod period;
  period.Period = Period;
  period.FiscalYear = ufCurrentFiscalYear();
  period.Month = Period;
  ConvertMonthToPeriod(period.Month, period.Year);
  return period;
}

bool ufReadReportMonth(std::string_view Caption, int& Month, std::string& Text) {
  Month = kNoMonth;
  Text.clear();
  const std::unique_ptr<TCTable> table = CriteriaTable(kReportTable, Caption, "byFormField");
  upOpenReportData(*table);
  // A missing row counts as no month and is a success; false is returned only for text that is not
  // a number.
  if (!table->FindKey({Variant(std::string(Caption)), Variant(std::string("NONE")),
                       Variant(std::string("MONTH"))})) {
    return true;
  }
  Text = Trim(table->FieldByName("RscParaMemo")->AsString());
  // An empty month is no month.
  if (Text.empty()) return true;
  return TryStrToInt(Text, Month);
}

TBudgetSums ufReadBudget(TTesselTable& Budget, const TBudgetPeriod& Period) {
  // A cursor of its own: the form's budget table stays linked to the chart.
  TCTable rows(nullptr);
  rows.SetDatabaseName(Budget.DatabaseName());
  rows.SetTableName(Budget.TableName());
  upOpenReportData(rows);
  TBudgetSums sums;
  const TField* acct = rows.FieldByName("ACCT_NO");
  const TField* year = rows.FieldByName("YEAR");
  const TField* month = rows.FieldByName("MONTH");
  const TField* budget = rows.FieldByName("BUDGET");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // An empty month could otherwise read as 0 and match period 0.
    if (year->IsNull() || month->IsNull()) continue;
    if (year->AsInteger() != Period.FiscalYear || month->AsInteger() != Period.Period) continue;
    const Currency amount = budget->IsNull() ? Currency() : budget->AsCurrency();
    // Several rows of one account in the period add up.
    sums[acct->AsString()] += amount;
  }
  rows.Close();
  return sums;
}

TStatementFigures ParseBudgetTable(const TStatementSources& Sources, TTesselTable& Budget,
                                   const TStatementLayout& Layout, const TBudgetPeriod& Period,
                                   const TStatementFill& Fill, std::vector<TStatementRow>* Rows) {
  // Shared by both functions below, which keep the map alive for as long as they exist.
  const auto budgets = std::make_shared<TBudgetSums>(ufReadBudget(Budget, Period));
  TStatementWindows windows = ActualWindows(Period);
  windows.AlwaysRow = [budgets](std::string_view AcctNo) {
    return budgets->find(AcctNo) != budgets->end();
  };
  TStatementFill fill = Fill;
  // Replaces any AfterDetails the caller has set in Fill.
  fill.AfterDetails = [budgets](std::vector<TStatementRow>& Details) {
    for (TStatementRow& row : Details) {
      const auto budget = budgets->find(row.Indexing);
      // Index 1 needs a layout of two columns. Accounts without a budget keep the zero they
      // started with.
      if (budget != budgets->end()) row.Amounts[1] = budget->second;
    }
  };
  return ParseTable(Sources, Layout, windows, fill, Rows);
}

}  // namespace norvik
