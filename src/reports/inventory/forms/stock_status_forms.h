#pragma once

// The stock status summaries over the stock movement collector.
//
// "StockStatItem" (Stock Status Summary by Item): per stock item its header
// (number, unit, description), one line per warehouse row with the previous
// on-hand, the period's In, Out, Adjusted and Assembly and the on-hand, and
// the item's footer with their sums. The figures are written into the
// previous on-hand work table, one row per item and warehouse; an item
// without warehouse rows gets one row that prints only its header and footer.
//
// "StockStatusVendor" (Stock Status Summary by Vendor): per stock item that
// is not an assembly and has a vendor, the previous on-hand, In, Out,
// Adjusted and On Hand over all warehouses, grouped by vendor with the
// vendor's sums and a grand total.

#include "reports/inventory/forms/work_table_report_form.h"
#include "reports/inventory/stock_status.h"

namespace norvik {

class TStockStatItemRpt : public TWorkTableReportForm {
 public:
  explicit TStockStatItemRpt(TComponent* AOwner = nullptr);

  // The work table by its component names: the previous on-hand table.
  TCTable* const dbtblPrevOnHand = dbtblWork;
  TDataSource* const dbsrcPrevOnHand = dbsrcWork;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpSubDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildBands();
  void ParseTable(const std::vector<TStockStatItem>& Items, const TStockSources& Sources);

  double onHand_ = 0;
  double itemOnHand_ = 0;
};

class TStockStatusVendorRpt : public TWorkTableReportForm {
 public:
  explicit TStockStatusVendorRpt(TComponent* AOwner = nullptr);

  // The work table by its component names: the previous on-hand table.
  TCTable* const dbtblPrevOnHand = dbtblWork;
  TDataSource* const dbsrcPrevOnHand = dbsrcWork;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

 protected:
  void InsertData() override;

 private:
  void BuildBands();
  void CalculatePreviousOnHand(const TStockStatusVendor& Report);
};

}  // namespace norvik
