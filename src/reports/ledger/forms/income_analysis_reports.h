#pragma once

// The income and expense analyses over the band layer: one form, a member
// per report key. The work table prints in "byAcctNo" order grouped by
// "FirstIndex": the group's caption, its rows (heading rows by name only,
// summary rows in the "Summary" half of the amount cells), the group's
// total line with its shares of the grand total, and at the end "Total"
// with the grand totals at 100 percent.
//
// The launcher knows the members by their class names: TExpenseAnalysisMTDRpt
// and TIncomeAnalysisMTDRpt (the period), TExpenseAnalysisYTDRpt and
// TIncomeAnalysisYTDRpt (beside the fiscal year to date),
// TExpenseAnalysisYearlyRpt and TIncomeAnalysisYearlyRpt (beside the same
// dates one year earlier), TExpenseBudgetRpt and TIncomeBudgetRpt (the
// actual amounts of one fiscal period beside its budget).

#include <string>
#include <string_view>
#include <vector>

#include "reports/ledger/forms/account_tree_report.h"
#include "reports/ledger/income_analysis.h"

namespace norvik {

class TQRCustomLabel;
class TQRGroup;

// The report's MONTH criterion as a budget period of the current fiscal
// year. A month that is not a whole number is shown in a message and ends
// the run (EAbort) before anything prints.
TBudgetPeriod upGetReportBudgetPeriod(std::string_view Caption);

class TAnalysisRpt : public TAccountTreeRpt {
 public:
  TAnalysisRpt(TComponent* AOwner, TAnalysisMember Member);

  TQRBand* qrpPageHeader2 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRLabel* qrpLblAccountSfx = nullptr;
  TQRLabel* qrpLblAccountSfx1 = nullptr;
  TQRLabel* qrpLblAccountSfx3 = nullptr;

  TAnalysisMember Member() const { return member_; }
  // The figures of the last fill.
  const TStatementFigures& Figures() const { return figures_; }
  // The budget period of the last run (budget analyses).
  const TBudgetPeriod& BudgetPeriod() const { return period_; }

  void ParseTable();
  void qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSummaryBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void InsertData() override;
  void ResetTotals() override;
  void ApplyRunFilters() override;

 private:
  void BuildLayout();
  void AddColumnCaptions();
  void AddDetailCells();
  void AddFooterCells(TQRBand* Band, int AmountSuffix, int PercentSuffix,
                      const std::vector<Currency>* Values, const std::vector<double>* Percents);
  bool Budget() const { return ufAnalysisVariant(member_) == TAnalysisVariant::Budget; }
  bool HeadingRow() const;
  Currency RowAmount(int Column) const;
  // The control names of column c: "MTD"/"Percent" or "YTD"/"Pct".
  const char* AmountName(int Column) const;
  const char* PercentName(int Column) const;

  TAnalysisMember member_;
  TStatementLayout layout_;
  int level_ = 0;
  TBudgetPeriod period_;
  TStatementFigures figures_;
  // The group printing: its sums and shares; the summary's.
  std::vector<Currency> groupTotals_;
  std::vector<double> groupPercents_;
  std::vector<Currency> summaryValues_;
  std::vector<double> summaryPercents_;
  bool summaryRow_ = false;
  std::vector<TQRCustomLabel*> rowCells_;
};

// Registers the eight analysis classes ("T" + key + "Rpt") with the print
// launcher.
void upRegisterIncomeAnalysisReports();

}  // namespace norvik
