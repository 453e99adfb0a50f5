#pragma once

// TAccountsRegisterDetailRpt, report key "AccountsRegisterDetail", portrait:
// for each bank of the criteria its balance brought forward, every movement
// of the period with the running balance, and the bank's sums; the sums of
// all banks and the total of their ending balances at the end.
//
// TAccountsRegisterSummaryRpt, report key "AccountsRegisterSummary",
// portrait: one line per bank of the criteria with the balance brought
// forward, the bank deposits, the cashed customer checks, the bank
// withdrawals, the cashed vendor checks and the ending balance; a bank whose
// beginning balance is dated inside the period shows it below its line.

#include "reports/bank/account_register.h"
#include "reports/bank/forms/bank_lines_report.h"

namespace norvik {

inline constexpr const char* kAccountsRegisterDetailKey = "AccountsRegisterDetail";
inline constexpr const char* kAccountsRegisterSummaryKey = "AccountsRegisterSummary";

class TAccountsRegisterDetailRpt : public TBankLinesRpt {
 public:
  explicit TAccountsRegisterDetailRpt(TComponent* AOwner);

  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

  void ParseTable();
  void qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildLayout();

  // Each bank's balance brought forward (the design's "dbtblPreviousBalance").
  std::map<std::string, TRegisterDetail> details_;
  std::string bankName_;
  Currency running_;
  Currency bankDeposit_;
  Currency bankWithdraw_;
  Currency totalDeposit_;
  Currency totalWithdraw_;
  Currency totalEnding_;
  TQRLabel* beginningCaption_ = nullptr;
  TQRLabel* beginningDate_ = nullptr;
  TQRLabel* beginningAmount_ = nullptr;
};

class TAccountsRegisterSummaryRpt : public TReportForm {
 public:
  explicit TAccountsRegisterSummaryRpt(TComponent* AOwner);

  TCTable* dbtblBankAcct = nullptr;
  TCTable* dbtblDeposit = nullptr;
  TCTable* dbtblARBatch = nullptr;
  TCTable* dbtblAPBatch = nullptr;
  TCTable* dbtblJourHd = nullptr;
  TCTable* dbtblJourDt = nullptr;
  TCTable* dbtblAccountRegister = nullptr;
  TDataSource* dbsrcAccountRegister = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpSummary = nullptr;

  void ParseTable();
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildLayout();
  const TBankAccount* CurrentBank() const;

  TBankBookTables books_;
  std::map<std::string, TBankAccount> banks_;
  TRegisterSummary totals_;
  TQRLabel* beginningCaption_ = nullptr;
  TQRLabel* beginningDate_ = nullptr;
  TQRLabel* beginningAmount_ = nullptr;
};

}  // namespace norvik
