#pragma once

// The unshipped purchase orders, landscape: one line per open order line
// (ordered, received and outstanding quantities), by vendor over the order
// headers and their lines ("UnshippedPurchaseOrderVendor"), or by item over
// one query ("UnshippedPurchaseOrderProduct"). A line prints only when its
// outstanding quantity is above zero and it has an item number.

#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSet;
class TDataSource;
class TQRBand;
class TQRDetailLink;
class TTesselQuery;

class TUnshippedPurchaseOrderRpt : public TReportForm {
 public:
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  double Outstanding() const { return outstanding_; }

 protected:
  TUnshippedPurchaseOrderRpt(TComponent* AOwner, const char* Caption, const char* Title);
  // The heading and line cells in the report's order; Lines is the dataset
  // of the order lines, Header the source of the header fields.
  void BuildLines(TQRBand* Band, TDataSource* Header, TDataSource* Lines, bool ItemFirst);

 private:
  TDataSet* lines_ = nullptr;
  double outstanding_ = 0;
};

class TUnshippedPurchaseOrderVendorRpt : public TUnshippedPurchaseOrderRpt {
 public:
  explicit TUnshippedPurchaseOrderVendorRpt(TComponent* AOwner);
  TCTable* dbtblPohd = nullptr;
  TDataSource* dbsrcPohd = nullptr;
  TCTable* dbtblPodt = nullptr;
  TDataSource* dbsrcPodt = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
};

class TUnshippedPurchaseOrderProductRpt : public TUnshippedPurchaseOrderRpt {
 public:
  explicit TUnshippedPurchaseOrderProductRpt(TComponent* AOwner);
  TTesselQuery* dbqryPodt = nullptr;
  TDataSource* dbsrcPodt = nullptr;
};

// The quantity still to receive of an order line: Qty - QtyRece when it
// prints (above zero, with an item number), otherwise 0.
double ufUnshippedQty(double Qty, double QtyRece, const std::string& PartNo);

void upRegisterUnshippedOrderReports();

}  // namespace norvik
