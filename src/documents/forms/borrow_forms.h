#pragma once

// Borrowing from a vendor (TfrmBorrow, a purchase order that moves no stock)
// and its return (TfrmRBorrow, a receiving that only raises the borrowing
// line's returned quantity), with the dialog of the open borrowings
// (TfrmGetBO) from which a return takes its lines.

#include "documents/forms/purchase_form.h"
#include "documents/forms/select_dialogs.h"

namespace norvik {

struct TShellServices;

class TfrmBorrow : public TfrmPurchase {
  Q_OBJECT
 public:
  explicit TfrmBorrow(TComponent* AOwner);
  // Returned quantity: the returns of the line; received quantity: the
  // receivings that bought it.
  void ItemsGridDblClick(TComponent* Sender) override;
};

class TfrmRBorrow : public TfrmPurchase {
  Q_OBJECT
 public:
  explicit TfrmRBorrow(TComponent* AOwner);
  // "Borrow": the open lines of a borrowing of the vendor (of every vendor
  // while none is chosen) replace the return's.
  void btnBorrowClick(TComponent* Sender);
};

// The open borrowings: the documents above, the open lines of the current
// one below.
class TfrmGetBO : public TfrmGetOpenDocs {
  Q_OBJECT
 public:
  TfrmGetBO(TComponent* AOwner, TPurchaseStore& Store);
  void upPrepare();

 private:
  TPurchaseStore& store_;
};

void upRegisterBorrowForms(TShellServices& Services);

}  // namespace norvik
