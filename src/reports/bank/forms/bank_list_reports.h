#pragma once

// The deposit and withdrawal lists by bank account name, portrait: the
// money that came into (TARDepListRpt, report key "ARDepList") or left
// (TWdrawalListRpt, report key "WdrawList") each bank's ledger account in the
// period, grouped by account with account subtotals and a grand total. A
// table that cannot be opened is left out: the list prints what it could read.

#include <cstdint>
#include <string>

#include "reports/bank/bank_lists.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRGroup;

inline constexpr const char* kARDepListKey = "ARDepList";
inline constexpr const char* kWdrawListKey = "WdrawList";

class TBankListRpt : public TReportForm {
 public:
  TCTable* dbtblGLChart = nullptr;
  TCTable* dbtblDeposit = nullptr;
  TCTable* dbtblPaid = nullptr;  // ARPHD.DB or APPHD.DB
  TCTable* dbtblList = nullptr;  // dbtblDepositLst or dbtblWithdrawalLst
  TDataSource* dbsrcList = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpGroupDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

  void ParseTable();
  void qrpGroupDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  enum class TListKind : std::uint8_t { Deposits, Withdrawals };
  TBankListRpt(TComponent* AOwner, TListKind Kind);
  void ResetTotals() override;

 private:
  void BuildLayout(const char* Title, const char* NameField, const char* NameHeading);
  void OpenDropping(TCTable& Table);
  void InsertData() override;

  TListKind kind_;
  std::string nameField_;
  Currency subtotal_;
  Currency total_;
};

class TARDepListRpt : public TBankListRpt {
 public:
  explicit TARDepListRpt(TComponent* AOwner) : TBankListRpt(AOwner, TListKind::Deposits) {}
};

class TWdrawalListRpt : public TBankListRpt {
 public:
  explicit TWdrawalListRpt(TComponent* AOwner) : TBankListRpt(AOwner, TListKind::Withdrawals) {}
};

}  // namespace norvik
