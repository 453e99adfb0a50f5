#pragma once

// The cash-flow forecasts, portrait, as of the report's as-of date: each
// bank's current balance carried forward through its outstanding checks due
// by that date. Banks without such checks do not print.
//
// TCashFlowBankAccountRpt, report key "CashFlowBankAccount": one line per
// check, grouped by bank, and a grand total with the difference the checks
// make. TCashFlowCashDateRpt, report key "CashFlowCashDate": one line per
// cash date with the checks of that date added up and counted, each bank on
// pages of its own whose top carries the running balance on.

#include <vector>

#include "reports/bank/cash_flow.h"
#include "reports/bank/forms/bank_lines_report.h"

namespace norvik {

class TQRPrintable;
class TQRShape;

inline constexpr const char* kCashFlowBankAccountKey = "CashFlowBankAccount";
inline constexpr const char* kCashFlowCashDateKey = "CashFlowCashDate";

// What both forecasts share: the banking tables, the banks as the main
// dataset with the lines work table following the bank, the as-of date and
// each bank's current balance.
class TCashFlowRpt : public TBankLinesRpt {
 public:
  TCashFlowRpt(TComponent* AOwner, std::string_view Key, std::string_view Title);

  TDateTime AsOfDate = 0;

  // A bank prints only while it has lines.
  void qrpQuickReportFilter(bool& PrintRecord);

 protected:
  // Called by the derived constructor once its bands are placed.
  void upOpenTables(const TWorkTableDef& LinesDef);
  void InsertData() override;
  // Adds the bank's lines; the dataset stands on the bank.
  virtual void AddBankLines(const TBankAccount& Bank, const TBankBooks& Books) = 0;
  std::string CurrentBankId() const;
  Currency CurrentBalance(const std::string& BankId) const;
  std::string CashDateText() const;

  // Each bank's current balance (the design's current-balance table).
  std::map<std::string, Currency> currentBalances_;
};

class TCashFlowBankAccountRpt : public TCashFlowRpt {
 public:
  explicit TCashFlowBankAccountRpt(TComponent* AOwner);

  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

  void qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);

 protected:
  void AddBankLines(const TBankAccount& Bank, const TBankBooks& Books) override;
  void ResetTotals() override;

 private:
  void BuildLayout();

  Currency running_;
  Currency bankCurrent_;
  Currency sumReceivable_;
  Currency sumPayable_;
  Currency totalCurrent_;
  Currency totalEnding_;
  Currency difference_;
};

class TCashFlowCashDateRpt : public TCashFlowRpt {
 public:
  explicit TCashFlowCashDateRpt(TComponent* AOwner);

  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRBand* qrpPageHeader4 = nullptr;
  TQRBand* qrpPageFooter = nullptr;

  void qrpQuickReportBeforeDetail();
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSubDetailAfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpPageFooterBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void AddBankLines(const TBankAccount& Bank, const TBankBooks& Books) override;
  void ResetTotals() override;

 private:
  void BuildLayout();
  void StartBank(const std::string& BankId);

  std::vector<TQRShape*> rules_;
  std::vector<TQRPrintable*> totalControls_;
  std::string lastBank_;
  bool statementEnd_ = false;
  Currency running_;
  Currency carried_;  // the balance after the last line printed
  Currency sumReceivable_;
  Currency sumPayable_;
  int countReceivable_ = 0;
  int countPayable_ = 0;
};

}  // namespace norvik
