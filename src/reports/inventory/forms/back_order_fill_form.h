#pragma once

// "BackOrderFillReport": per item the stock on hand and the total on back
// orders, then the item's back-ordered sales-order lines oldest first with
// the stock left after each; assemblies are spread over their components.

#include "reports/inventory/back_order_fill.h"
#include "reports/inventory/forms/inventory_lists_forms.h"

namespace norvik {

class TBackOrderFillReportRpt : public TInventoryWorkReportForm {
 public:
  explicit TBackOrderFillReportRpt(TComponent* AOwner = nullptr);
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpSubdetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;

 protected:
  void Fill() override;
};

}  // namespace norvik
