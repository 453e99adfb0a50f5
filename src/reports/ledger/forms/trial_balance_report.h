#pragma once

// TTrialBalanceRpt, report key "TrialBalance", landscape: for the period,
// every detail account with a non-zero journal line in it, with its
// beginning balance, current activity and net ending balance, and the
// summary accounts as subtotal rows of the detail rows below them; the
// report totals count the detail rows only. The stored criteria select rows
// of the work table after the fill, so a summary row keeps the sums of its
// whole subtree.

#include <memory>

#include "reports/common/forms/print_rules.h"
#include "reports/common/forms/report_form.h"
#include "reports/ledger/trial_balance.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRLabel;

inline constexpr const char* kTrialBalanceKey = "TrialBalance";

class TTrialBalanceRpt : public TReportForm {
 public:
  explicit TTrialBalanceRpt(TComponent* AOwner);

  TCTable* dbtblGlChart = nullptr;
  TDataSource* dbsrcGlChart = nullptr;
  TCTable* dbtblJourdt = nullptr;
  TCTable* dbtblTrialBalance = nullptr;
  TDataSource* dbsrcTrialBalance = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;

  // Fills the work table (both passes) for the period FromDate to ToDate.
  void ParseTable();
  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

  // The report totals the detail rows printed so far add up to.
  const TTrialBalanceAmounts& Totals() const { return totals_; }

 protected:
  void InsertData() override;
  void ResetTotals() override;
  void ApplyRunFilters() override;

 private:
  void BuildLayout();

  TTrialBalanceAmounts totals_;
  bool summaryRow_ = false;
  std::unique_ptr<TSummaryRowAlignment> alignment_;
};

}  // namespace norvik
