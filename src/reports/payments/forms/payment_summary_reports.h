#pragma once

// The payment/adjustment summaries ("PaymentSummarybyVendor",
// "PaymentReceiptSumCustomer") and the payments by method
// ("APPaymentMethod", "ARPaymentMethod"), straight over a query of the
// payment headers. A summary's detail band never prints: it adds each
// payment to the sums of payment_summaries.h; the party footer prints the
// party's line (the pay date on a date's first party line only) and the
// date footer the date's line. The by-method lists print the payments of
// the period grouped by pay-by name, with the bank's name.

#include <string>
#include <string_view>

#include "reports/common/forms/report_form.h"
#include "reports/payments/payment_summaries.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRGroup;
class TTesselQuery;

class TPaymentSummaryReport : public TReportForm {
 public:
  TPaymentSummaryReport(TComponent* AOwner, std::string_view Caption, bool Payable, std::string_view Title);

  TTesselQuery* dbqryPayments = nullptr;  // dbqryApphd or dbqryArphd
  TDataSource* dbsrcPayments = nullptr;
  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpblnkDetail = nullptr;
  TQRGroup* qrpGroup1 = nullptr;
  TQRBand* qrpGroupFooter1 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupFooter = nullptr;

  void qrpblnkDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooter1AfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpDBTxtPayDatePrint(TComponent* Sender, std::string& Value);

 protected:
  void ResetTotals() override;

 private:
  TPaymentSums sums_;
  // Whether the pay-date cell of the next party line prints.
  bool printPayDate_ = true;
};

class TPaymentSummarybyVendorRpt : public TPaymentSummaryReport {
 public:
  explicit TPaymentSummarybyVendorRpt(TComponent* AOwner = nullptr);
};

class TPaymentReceiptSumCustomerRpt : public TPaymentSummaryReport {
 public:
  explicit TPaymentReceiptSumCustomerRpt(TComponent* AOwner = nullptr);
};

class TPaymentMethodReport : public TReportForm {
 public:
  TPaymentMethodReport(TComponent* AOwner, std::string_view Caption, bool Payable, std::string_view Title);

  TTesselQuery* dbqryPayments = nullptr;  // dbqryApphd or dbqryArphd
  TDataSource* dbsrcPayments = nullptr;
  TCTable* dbtblBank = nullptr;
  TDataSource* dbsrcBank = nullptr;
  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

 protected:
  void ApplyRunFilters() override;
};

class TAPPaymentMethodRpt : public TPaymentMethodReport {
 public:
  explicit TAPPaymentMethodRpt(TComponent* AOwner = nullptr);
};

class TARPaymentMethodRpt : public TPaymentMethodReport {
 public:
  explicit TARPaymentMethodRpt(TComponent* AOwner = nullptr);
};

}  // namespace norvik
