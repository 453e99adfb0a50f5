#pragma once

// The one-record documents of the receipt, journal and bank entry forms:
//   TReceiptRpt ("Receipt", code "B"): an official receipt per customer receipt;
//   TCashReceiptJournalRpt ("CashReceiptJournal", code "J"): the journal
//     voucher, a journal's lines with its totals and signature lines on its
//     last page;
//   TDepositRpt ("Deposit", code "A") and TWithdrawalRpt ("Withdrawal",
//     code "W"): the bank slips.
// The print launcher limits the header table to one record; run by name, or
// with stored criteria that select several, every further record starts on
// a new page.

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "reports/common/forms/report_form.h"
#include "reports/documents/document_anatomy.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRDBText;
class TQRDetailLink;
class TQRLabel;
class TQRShape;

// ---- Receipt -----------------------------------------------------------------------------

class TReceiptRpt : public TReportForm {
 public:
  explicit TReceiptRpt(TComponent* AOwner);

  TCTable* dbtblArphd = nullptr;
  TCTable* dbtblCustomer = nullptr;
  TDataSource* dbsrcArphd = nullptr;
  TDataSource* dbsrcCustomer = nullptr;
  TQRBand* qrpblnkPageHeader = nullptr;
  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRLabel* qrpLblSum = nullptr;
  TQRLabel* qrpLblMoneyString = nullptr;
  TQRLabel* qrpLblBeing = nullptr;
  TQRLabel* qrpLblCheque = nullptr;
  TQRDBText* qrpDBTxtRefNo1 = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpQuickReportBeforeDetail(TComponent* Sender);
  void qrpPageHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpLblMoneyStringPrint(TComponent* Sender, std::string& Value);
  void qrpLblBeingPrint(TComponent* Sender, std::string& Value);

 private:
  bool first_ = true;
};

// ---- Journal voucher ----------------------------------------------------------------------

class TCashReceiptJournalRpt : public TReportForm {
 public:
  explicit TCashReceiptJournalRpt(TComponent* AOwner);

  TCTable* dbtblJourhd = nullptr;
  TCTable* dbtblJourdt = nullptr;
  TDataSource* dbsrcJourhd = nullptr;
  TDataSource* dbsrcJourdt = nullptr;
  TQRBand* qrpblnkPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpPageFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  TQRShape* qrpHrzAttach = nullptr;
  TQRShape* qrpHrzApprove = nullptr;
  TQRShape* qrpHrzAccounting = nullptr;
  TQRShape* qrpHrzConfirm = nullptr;
  TQRShape* qrpHrzCashier = nullptr;
  TQRShape* qrpHrzStaff = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpQuickReportFilter(bool& PrintRecord);
  void qrpQuickReportAfterDetail(TComponent* Sender);
  void qrpPageFooterBeforePrint(TQRBand* Sender, bool& PrintBand);

 private:
  void upBuildBands();
  std::vector<TQRShape*> columnRules_;
  std::vector<TQRPrintable*> lastPageOnly_;
  TDocumentPages pages_;
  Currency totalDebit_;
  Currency totalCredit_;
};

// ---- Deposit and withdrawal slips ---------------------------------------------------------------

// The two slips differ in their texts and in the deposit's two amount columns.
struct TBankSlipDef {
  const char* Caption;  // the report key
  const char* TranType;
  const char* Title;
  const char* NumberCaption;
  const char* DateCaption;
  const char* BankCaption;
  bool CashAndCheck;  // "Cash Amount" and "Check Amount", else one "Amount"
};

class TBankSlipRpt : public TReportForm {
 public:
  TBankSlipRpt(TComponent* AOwner, const TBankSlipDef& Def);

  TCTable* dbtblDeposit = nullptr;
  TCTable* dbtblBank = nullptr;
  TDataSource* dbsrcDeposit = nullptr;
  TDataSource* dbsrcBank = nullptr;
  TQRBand* qrpblnkPageHeader = nullptr;
  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpDetail = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpQuickReportBeforeDetail(TComponent* Sender);

 private:
  bool first_ = true;
};

class TDepositRpt : public TBankSlipRpt {
 public:
  explicit TDepositRpt(TComponent* AOwner);

  TQRDBText* qrpDBTxtCashAmount = nullptr;
  TQRDBText* qrpDBTxtCashAmountSfx = nullptr;

  void qrpPageHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);
};

class TWithdrawalRpt : public TBankSlipRpt {
 public:
  explicit TWithdrawalRpt(TComponent* AOwner);

  TQRDBText* qrpDBTxtAmount = nullptr;
};

}  // namespace norvik
