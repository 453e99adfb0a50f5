#pragma once

// The payment application details: "PaymentApplyDetailByDate",
// "RecPaymentApplyDetailByDate", "PaymentApplyDetailByVendor" and
// "ReceivablePayApplyDetCustomer". One design over the work table of
// apply_details.h: one line per application in fill order, the document's
// number and type looked up for "Apply To" and "Type", group and report
// sums. The payable report by date prints a vendor's name once per run of
// its lines within a date, and a reference number once per run.

#include <string>
#include <string_view>

#include "reports/common/forms/report_form.h"
#include "reports/payments/apply_details.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRGroup;
class TTesselQuery;

class TPaymentApplyDetailReport : public TReportForm {
 public:
  TPaymentApplyDetailReport(TComponent* AOwner, std::string_view Caption, TApplyDetailKind Kind,
                            std::string_view Title);

  TTesselQuery* dbqryHeaders = nullptr;  // dbqryApphd or dbqryArphd
  TCTable* dbtblLines = nullptr;         // dbtblAppdt or dbtblArpdt
  TCTable* dbtblApplyDetail = nullptr;
  TDataSource* dbsrcApplyDetail = nullptr;
  TCTable* dbtblDocuments = nullptr;     // dbtblRecehd or dbtblInvohd
  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

  void qrpDBTxtVendorNamePrint(TComponent* Sender, std::string& Value);
  void qrpDBTxtRefNoPrint(TComponent* Sender, std::string& Value);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  TApplyDetailKind kind_;
  // Payable by date: the last printed reference number and vendor name.
  std::string lastRefNo_;
  std::string lastName_;
  bool repeat_ = false;
  // By party: the party number remembered when the group header printed.
  std::string groupNo_;
};

class TPaymentApplyDetailByDateRpt : public TPaymentApplyDetailReport {
 public:
  explicit TPaymentApplyDetailByDateRpt(TComponent* AOwner = nullptr);
};

class TRecPaymentApplyDetailByDateRpt : public TPaymentApplyDetailReport {
 public:
  explicit TRecPaymentApplyDetailByDateRpt(TComponent* AOwner = nullptr);
};

class TPaymentApplyDetailByVendorRpt : public TPaymentApplyDetailReport {
 public:
  explicit TPaymentApplyDetailByVendorRpt(TComponent* AOwner = nullptr);
};

class TReceivablePayApplyDetCustomerRpt : public TPaymentApplyDetailReport {
 public:
  explicit TReceivablePayApplyDetCustomerRpt(TComponent* AOwner = nullptr);
};

}  // namespace norvik
