#pragma once

// TAccountsRegisterSummaryRpt, report key "AccountsRegisterSummary",
// portrait: one line per bank of the criteria with the balance brought
// forward, the bank deposits, the cashed customer checks, the bank
// withdrawals, the cashed vendor checks and the ending balance; a bank whose
// beginning balance is dated inside the period shows it below its line.

#include <map>
#include <string>

#include "reports/bank/account_register.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRLabel;

inline constexpr const char* kAccountsRegisterSummaryKey = "AccountsRegisterSummary";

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

  std::map<std::string, TBankAccount> banks_;
  TRegisterSummary totals_;
  TQRLabel* beginningCaption_ = nullptr;
  TQRLabel* beginningDate_ = nullptr;
  TQRLabel* beginningAmount_ = nullptr;
};

}  // namespace norvik
