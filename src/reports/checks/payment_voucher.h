#pragma once

// The payment voucher of vendor payments: the company block, the payment
// with its amount in words, the receivings and debit memos it pays and, per
// page, the applied total with the check number and the signature captions.
//   TPrintCheckRpt ("PrintCheck", launcher code "K"): one payment, the
//     launcher ranges the header table on its APPHD_ID.
//   TPaymentVoucherRpt ("PaymentVoucher"): every bank payment the stored
//     criteria select, one payment per page, on the check paper style.

#include <string>

#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSet;
class TDataSource;
class TQRBand;
class TQRDBCalc;
class TQRDBText;
class TQRDetailLink;
class TQRLabel;

class TPrintCheckRpt : public TReportForm {
 public:
  explicit TPrintCheckRpt(TComponent* AOwner);

  TCTable* dbtblApphd = nullptr;
  TCTable* dbtblAppdt = nullptr;
  TCTable* dbtblRecehd = nullptr;
  TCTable* dbtblVendor = nullptr;
  TDataSource* dbsrcApphd = nullptr;
  TDataSource* dbsrcAppdt = nullptr;
  TDataSource* dbsrcRecehd = nullptr;
  TDataSource* dbsrcVendor = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpPageFooter = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  TQRLabel* qrpLblPaidAmount = nullptr;
  TQRDBCalc* qrpDBCalcAmountPaid = nullptr;
  TQRDBText* qrpDBTxtRefNo = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
  void qrpQuickReportAfterDetail(TComponent* Sender);
  void qrpLblPaidAmountPrint(TComponent* Sender, std::string& Value);
  void qrpDBTxtRefNoPrint(TComponent* Sender, std::string& Value);

 protected:
  // Caption: the report key; OnePerPage: every payment after the first
  // starts a new page.
  TPrintCheckRpt(TComponent* AOwner, std::string_view Caption, bool OnePerPage);

 private:
  void upBuildBands();
  bool onePerPage_;
  // The payment's Ref_No, captured after its record for the page footer.
  std::string refNo_;
};

class TPaymentVoucherRpt : public TPrintCheckRpt {
 public:
  explicit TPaymentVoucherRpt(TComponent* AOwner);

  // The check paper style at print start.
  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
};

// A company table and a data source of a voucher or check form, named.
TCTable* NewVoucherTable(TComponent* Owner, const char* Name, const char* TableName);
TDataSource* NewVoucherSource(TComponent* Owner, const char* Name, TDataSet* DataSet);

// The payment filter of the voucher and check forms: payments from a bank,
// narrowed by the stored criteria when there are any.
std::string ufBankPaymentFilter(const std::string& Criteria);

// The check group's paper style applied to a voucher or check form:
// "Preprint" hides the designed labels and shapes, "Blank" prints them on
// white, any other style leaves the form as designed.
void upApplyCheckPaper(TForm& Form);

// Registers the voucher and check forms with the print launchers.
void upRegisterCheckForms();

}  // namespace norvik
