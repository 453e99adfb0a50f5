#pragma once

// The open-item lists: "Open Invoice By Customer" and "Unpaid Bill By Vendor".
// Query reports: every document with a balance (a vendor's only when it is
// positive), grouped by customer or vendor with group and report sums of the
// amounts and balances, and each document's age in days to today.

#include <string>
#include <string_view>

#include "reports/common/forms/report_form.h"
#include "reports/receivables/open_items.h"

namespace norvik {

class TDataSource;
class TQRBand;
class TQRGroup;
class TTesselQuery;

class TOpenItemReportForm : public TReportForm {
 public:
  TOpenItemReportForm(TComponent* AOwner, std::string_view Caption, TPartyKind Kind,
                      std::string_view Title);

  // dbqryInvohd or dbqryRecehd.
  TTesselQuery* dbqryDocuments = nullptr;
  TDataSource* dbsrcDocuments = nullptr;
  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

  // Today, taken when a generation starts.
  TDateTime AsOfDate = 0;

  void qrpLblAsofDatePrint(TComponent* Sender, std::string& Value);
  void qrpLblAgingPrint(TComponent* Sender, std::string& Value);

 protected:
  void InsertData() override;
  void ApplyRunFilters() override;

 private:
  TPartyKind kind_;
};

class TOpenInvoiceCustomerRpt : public TOpenItemReportForm {
 public:
  explicit TOpenInvoiceCustomerRpt(TComponent* AOwner = nullptr);
};

class TUnpaidBillVendorRPT : public TOpenItemReportForm {
 public:
  explicit TUnpaidBillVendorRPT(TComponent* AOwner = nullptr);
};

}  // namespace norvik
