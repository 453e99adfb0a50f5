#pragma once

// "StockCard" (Stock Status Detail by Item): per stock item and warehouse
// with movements in the period, the previous on-hand, every movement of the
// period in date order with the running balance, unit cost, total cost and
// sale price, and the warehouse and item totals. The figures come from the
// stock movement collector; the form writes them into its movement work
// table (one row per line, the balance and total cost included) and lays the
// pages out from it, grouped by item and warehouse.

#include "reports/inventory/forms/work_table_report_form.h"
#include "reports/inventory/stock_card.h"

namespace norvik {

class TStockCardRpt : public TWorkTableReportForm {
 public:
  explicit TStockCardRpt(TComponent* AOwner = nullptr);

  // The work table by its component names: the movement table.
  TCTable* const dbtbl4Tables = dbtblWork;
  TDataSource* const dbsrc4Tables = dbsrcWork;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRBand* qrpPageHeader4 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRGroup* qrpGroup1 = nullptr;
  TQRBand* qrpGroupHeader0 = nullptr;
  TQRBand* qrpGroupHeader1 = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpGroupFooter1 = nullptr;
  TQRBand* qrpGroupFooter0 = nullptr;

  // The item balance total of the item being printed.
  double ItemBalance() const { return itemBalance_; }

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildBands();
  void ParseTable(const std::vector<TStockCardItem>& Card, const TStockSources& Sources);

  double balance_ = 0;
  double itemBalance_ = 0;
};

}  // namespace norvik
