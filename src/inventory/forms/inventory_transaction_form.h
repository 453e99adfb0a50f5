#pragma once

// TfrmInvTran: batches of receipts, issues, adjustments and transfers typed
// into the grid, one kind at a time, and saved at once through the rules.

#include "inventory/forms/stock_batch_form.h"
#include "inventory/inventory_transactions.h"

namespace norvik {

class TfrmInvTran : public TfrmStockBatch {
  Q_OBJECT
 public:
  explicit TfrmInvTran(TComponent* AOwner);

  TLabel* lblTransactionType;
  TComboBox* cboTransactionType;

  TInvTranType CurrentType() const { return type_; }
  void cboTransactionTypeChange(TComponent* Sender);

 protected:
  TInventoryResult SaveLines() override;
  std::string SavedMessage() const override;
  void SetupColumns() override;

 private:
  void PartNoChange(TField* Sender);
  TInvTranService service_;
  TInvTranType type_ = TInvTranType::Receipt;
  bool filling_ = false;
  // The lines (blank ones aside) of the last save.
  int savedLines_ = 0;
};

}  // namespace norvik
