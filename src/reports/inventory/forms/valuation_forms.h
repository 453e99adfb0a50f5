#pragma once

// "ItemValReport" (Item Valuation Report: stock on hand valued at the item's
// unit cost, by item and warehouse, with item totals and a grand total) and
// "InventoryQuantityList" (per warehouse the stock on hand, what open sales
// and purchase orders want and bring up to the as-of date, the expected
// stock and the stock's value at the selling price).

#include "platform/core/date_time.h"
#include "reports/inventory/forms/inventory_lists_forms.h"
#include "reports/inventory/valuation.h"

namespace norvik {

class TItemValReportRpt : public TInventoryWorkReportForm, public TInventoryGroupBands {
 public:
  explicit TItemValReportRpt(TComponent* AOwner = nullptr);
  TQRBand* qrpSubdetail = nullptr;
  TQRBand* qrpSummary = nullptr;

 protected:
  void Fill() override;
};

class TInventoryQuantityListRpt : public TInventoryWorkReportForm, public TInventoryGroupBands {
 public:
  explicit TInventoryQuantityListRpt(TComponent* AOwner = nullptr);
  TQRBand* qrpSubDetail = nullptr;
  // The as-of date of the last generation.
  TDateTime AsOfDate = 0;

 protected:
  void Fill() override;
};

}  // namespace norvik
