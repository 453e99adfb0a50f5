/*
 * Declares report forms that supply their columns in the constructor and their rows by overriding
 * Fill.
 */
#pragma once

// The stock-level report forms: "ReorderAdvice", and the twins
// "InventoryLowStockReport" and "InventoryOverStockReport", one line per item
// that crosses its level.

#include "reports/inventory/forms/inventory_lists_forms.h"
#include "reports/inventory/stock_levels.h"

namespace norvik {

class TReorderAdviceRpt : public TInventoryWorkReportForm {
 public:
  explicit TReorderAdviceRpt(TComponent* AOwner = nullptr);
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpBlankSummary = nullptr;

 protected:
  void Fill() override;
};

class TStockLevelReportForm : public TInventoryWorkReportForm {
 public:
  TQRBand* qrpDetail = nullptr;

 protected:
  // The constructor is protected, so the form is created through a derived class that fixes the
  // kind. This also gives each variant its own class to register.
  TStockLevelReportForm(TComponent* AOwner, TStockLevelKind Kind);
  void Fill() override;

 private:
  // Set once during construction and read again by Fill, so the rows match the columns that were
  // built.
  TStockLevelKind kind_;
};

class TInventoryLowStockReportRpt : public TStockLevelReportForm {
 public:
  explicit TInventoryLowStockReportRpt(TComponent* AOwner = nullptr)
      : TStockLevelReportForm(AOwner, TStockLevelKind::Low) {}
};

class TInventoryOverStockReportRpt : public TStockLevelReportForm {
 public:
  explicit TInventoryOverStockReportRpt(TComponent* AOwner = nullptr)
      : TStockLevelReportForm(AOwner, TStockLevelKind::Over) {}
};

}  // namespace norvik
