#pragma once

// The vendor check (TPrintCheckCMZRpt, "PrintCheckCMZ"): a customisable form
// on pre-printed check stock, one check per bank payment the stored criteria
// select; and the dialog that asks for the first check number
// (TfrmGetBankCheckNo, "Enter Check No.").
//
// Numbers are handed out while the pages are laid out, once per payment,
// and the preview shows them; nothing is written then. When the pages went
// to a printer or a PDF file the payments' REF_NO and PRINTED and the
// banks' next numbers are written in one transaction (check_numbers.h).

#include <memory>
#include <string>

#include "platform/core/currency.h"
#include "platform/ui/form.h"
#include "reports/checks/check_numbers.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TButton;
class TCTable;
class TDataSet;
class TDataSource;
class TEdit;
class TLabel;
class TQRBand;
class TQRDBText;
class TQRDetailLink;
class TQRLabel;

// The amount in words of a payment's PAID_AMT (its absolute value).
std::string ufCheckAmountWords(TDataSet& Apphd);

class TfrmGetBankCheckNo : public TForm {
 public:
  explicit TfrmGetBankCheckNo(TComponent* AOwner);

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void btnDoneClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void edtBCheckNoKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  // "" when Text is a check number (digits only, at most nine), else the
  // message the dialog shows.
  std::string CheckNumeric(const std::string& Text);

  // The number the edit shows first.
  std::string BankCheckNo;

  TLabel* lblCheckNo = nullptr;
  TEdit* edtBCheckNo = nullptr;
  TButton* btnDone = nullptr;
  TButton* btnCancel = nullptr;
};

// Shows the dialog with Shown in its edit and returns gCheckNo as it left
// it: the entered number, or "" when cancelled or closed.
std::string ufAskCheckNumber(const std::string& Shown);

class TPrintCheckCMZRpt : public TReportForm {
 public:
  explicit TPrintCheckCMZRpt(TComponent* AOwner);

  TCTable* dbtblApphd = nullptr;
  TCTable* dbtblAppdt = nullptr;
  TCTable* dbtblRecehd = nullptr;
  TCTable* dbtblVendor = nullptr;
  TCTable* dbtblBank = nullptr;
  TDataSource* dbsrcApphd = nullptr;
  TDataSource* dbsrcAppdt = nullptr;
  TDataSource* dbsrcRecehd = nullptr;
  TDataSource* dbsrcVendor = nullptr;
  TQRBand* qrpblnkPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpPageFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  TQRLabel* qrpLblPay = nullptr;
  TQRLabel* qrpLblNote = nullptr;
  TQRLabel* qrpLblPaidAmount = nullptr;
  TQRDBText* qrpDBTxtPaidAmt = nullptr;
  TQRDBText* qrpDBCalcAmountPaid = nullptr;
  TQRDBText* qrpDBTxtRefNo = nullptr;
  TQRDBText* qrpDBTxtTooMany = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpQuickReportBeforeDetail(TComponent* Sender);
  void qrpPageHeader1BeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpPageFooterBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpQuickReportAfterOutput(TComponent* Sender);

  // The numbers of the last generation.
  const TCheckRun* Run() const { return run_.get(); }
  // How the run is recorded (tests inject failures through it).
  TCheckRecordEnv RecordEnv;
  // The line limit of a check's stub.
  static constexpr int kLineLimit = 16;

 private:
  void upBuildBands();
  // The Check_No of the payment's bank ("" without a bank row).
  std::string BankCheckNo();
  // Numbers the current payment's check, or asks about re-printing it.
  void upStartCheck();

  bool criteriaNameBank_ = false;
  std::unique_ptr<TCheckRun> run_;
  bool printing_ = false;
  // Lines printed on the current check, and the payment's lines.
  int linesPrinted_ = 0;
  int linesOfPayment_ = 0;
  Currency checkAmount_;
  std::string refNo_;
  std::string vendorName_;
  std::string vendorAddress_[4];
};

}  // namespace norvik
