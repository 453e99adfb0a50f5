#pragma once

// The account-tree statements over the band layer: one form, a definition
// per member. The work table prints in "byAcctNo" order, grouped by section
// ("FirstIndex"): the section's header caption, its rows (heading rows by
// name only, summary rows in the "Summary" half of the amount cells), the
// section total line and, on the income side, the computed profit line that
// ends the section (gross profit after cost, net profit after expenses,
// before tax after other expenses, after tax after income tax); then the net
// line, or on the balance sheets "Total Liabilities plus Equity".
//
// Income statements: TIComeStatementRpt ("IComeStatement", the period),
// TIncomeStatementYTDRpt (beside the fiscal year to date),
// TIncomeStatementYearlyRpt (beside the same dates a year earlier, with the
// difference and % difference). Balance sheets: TBalanceSheetMTDRpt (as of
// a date), TBalanceSheetYearlyTDRpt (beside a year earlier). The budget
// income statement TIncomeBudgetStatementRpt: the actual amounts of one
// fiscal period beside its budget, with the difference and % difference.

#include <string>
#include <vector>

#include "reports/ledger/forms/account_tree_report.h"
#include "reports/ledger/budget_statements.h"
#include "reports/ledger/statements.h"

namespace norvik {

class TQRCustomLabel;
class TQRGroup;

class TAccountTreeStatementRpt : public TAccountTreeRpt {
 public:
  TAccountTreeStatementRpt(TComponent* AOwner, TStatementMember Member);

  TCTable* dbtblJourhidt = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRGroup* qrpGroup1 = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpGroupFooter1 = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRLabel* qrpLblAccountSfx = nullptr;
  TQRLabel* qrpLblAccountSfx1 = nullptr;
  TQRLabel* qrpLblAccountSfx2 = nullptr;
  TQRLabel* qrpLblAccountSfx3 = nullptr;
  // The job member: the job number typed in its prompt.
  std::string JobNo;

  TStatementMember Member() const { return member_; }
  // The figures of the last fill.
  const TStatementFigures& Figures() const { return figures_; }

  void ParseTable();
  void qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooter1BeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSummaryBeforePrint(TQRBand* Sender, bool& PrintBand);
  // The net line's caption: "Net Profit/Loss", or for Malaysia the form's own.
  void upSetNetProfitCaption();

 protected:
  void InsertData() override;
  void ResetTotals() override;
  void ApplyRunFilters() override;

 private:
  void BuildLayout();
  void AddColumnCaptions();
  void AddDetailCells();
  void AddFooterCells(TQRBand* Band, const std::string& Suffix, const std::vector<Currency>* Values,
                      const std::vector<double>* Percents, bool ComputedLine);
  bool Yearly() const;
  bool BudgetMember() const;
  // The difference and % difference columns (yearly and budget members).
  bool Differences() const;
  bool Income() const;
  // The detail row prints its amounts (not a heading row).
  bool HeadingRow() const;
  // Difference cells of the yearly members print on this row.
  bool DifferenceRow() const;
  Currency RowAmount(int Column) const;
  // "As of" and the as-of date in the company date format.
  std::string AsOfText() const;
  std::string FooterPercentText(double Percent) const;
  std::string DifferencePercentText(Currency This, Currency Previous) const;

  TStatementMember member_;
  TStatementLayout layout_;
  bool dataInJourhidt_ = false;
  int level_ = 0;
  TBudgetPeriod period_;
  TStatementFigures figures_;
  // The section printing, its totals and percents; the computed or net line's.
  int section_ = 0;
  std::vector<Currency> sectionTotals_;
  std::vector<double> sectionPercents_;
  std::vector<Currency> lineValues_;
  std::vector<double> linePercents_;
  std::vector<Currency> summaryValues_;
  std::vector<double> summaryPercents_;
  bool summaryRow_ = false;
  std::vector<TQRCustomLabel*> rowCells_;
};

class TIComeStatementRpt : public TAccountTreeStatementRpt {
 public:
  explicit TIComeStatementRpt(TComponent* AOwner)
      : TAccountTreeStatementRpt(AOwner, TStatementMember::IComeStatement) {}
};
class TIncomeStatementYTDRpt : public TAccountTreeStatementRpt {
 public:
  explicit TIncomeStatementYTDRpt(TComponent* AOwner)
      : TAccountTreeStatementRpt(AOwner, TStatementMember::IncomeStatementYTD) {}
};
class TIncomeStatementYearlyRpt : public TAccountTreeStatementRpt {
 public:
  explicit TIncomeStatementYearlyRpt(TComponent* AOwner)
      : TAccountTreeStatementRpt(AOwner, TStatementMember::IncomeStatementYearly) {}
};
class TBalanceSheetMTDRpt : public TAccountTreeStatementRpt {
 public:
  explicit TBalanceSheetMTDRpt(TComponent* AOwner)
      : TAccountTreeStatementRpt(AOwner, TStatementMember::BalanceSheetMTD) {}
};
class TBalanceSheetYearlyTDRpt : public TAccountTreeStatementRpt {
 public:
  explicit TBalanceSheetYearlyTDRpt(TComponent* AOwner)
      : TAccountTreeStatementRpt(AOwner, TStatementMember::BalanceSheetYearlyTD) {}
};
class TIncomeBudgetStatementRpt : public TAccountTreeStatementRpt {
 public:
  explicit TIncomeBudgetStatementRpt(TComponent* AOwner)
      : TAccountTreeStatementRpt(AOwner, TStatementMember::IncomeBudgetStatement) {}
};

// Registers the six statement classes with the print launcher.
void upRegisterStatementReports();

}  // namespace norvik
