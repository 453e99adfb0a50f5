/*
 * Adapts the purchase form to goods borrowed from a vendor and to their return, and supplies the
 * dialog that picks a borrowing to return. A return passes its vendor to the dialog, the dialog
 * reads that vendor's open borrowings with their lines from the store, and the chosen header goes
 * to the import, which works on the return being edited. Both forms change only captions, one
 * button and the grid's double click; the rest stays with the base form.
 */
#include "documents/forms/borrow_forms.h"

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/text_helpers.h"
#include "documents/borrow_rules.h"
#include "documents/forms/order_forms.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "shell/shell_services.h"

namespace norvik {

// ---- Borrowing -----------------------------------------------------------------------------------

TfrmBorrow::TfrmBorrow(TComponent* AOwner) : TfrmPurchase(AOwner, TPurchaseKind::Borrowing) {
  upSetNumberCaption(*this, "Borrow No.");
}

void TfrmBorrow::ItemsGridDblClick(TComponent* Sender) {
  const int col = ItemsGrid->Col();
  // Grid row 1 is the first document line, so it becomes index 0. The heading gives -1 and the
  // empty new line gives the line count; both fail the range test below and go to the base form.
  const int row = ItemsGrid->Row() - 1;
  const auto& columns = ItemsColumns().Columns;
  TPurchaseDocument& doc = PurchaseDocument().Document();
  if (col >= 0 && col < static_cast<int>(columns.size()) && row >= 0 && row < static_cast<int>(doc.Lines.size())) {
    const std::string& field = columns[col].Field;
    // On a borrowing QTY_RECE holds what was returned and QTY_INVO what was received, as the
    // captions here and in the open borrowings list show.
    if (field == "QTY_RECE" || field == "QTY_INVO") {
      upShowLineQuantities(doc.Lines[row].Text("PODT_ID"),
                           field == "QTY_RECE" ? "Returned Quantity" : "Received Quantity");
      return;
    }
  }
  TfrmPurchase::ItemsGridDblClick(Sender);
}

// ---- Return of borrowing -------------------------------------------------------------------------

TfrmRBorrow::TfrmRBorrow(TComponent* AOwner) : TfrmPurchase(AOwner, TPurchaseKind::BorrowReturn) {
  upSetNumberCaption(*this, "Return No.");
  btnPO = MakeControl<TButton>(this, pnlHeader, "btnPO", 730, 44, 110, 24);
  btnPO->SetCaption("Borrow");
  btnPO->OnClick = Handler(this, &TfrmRBorrow::btnBorrowClick);
}

void TfrmRBorrow::btnBorrowClick(TComponent*) {
  TPurchaseTransDocument& purchase = PurchaseDocument();
  auto* dialog = new TfrmGetBO(this, purchase.Store());
  dialog->SetCustomer(purchase.Document().Header.Text("VEND_ID"));
  // Needs the vendor set just before, since it queries the store with it.
  dialog->upPrepare();
  bool took = false;
  if (dialog->Empty()) {
    ufInform(T("No open Borrow."));
  } else if (dialog->ShowModal() == mrOk && dialog->Current() != nullptr &&
             ufConfirm(T("Import selected Borrow to Return Borrowing?"))) {
    // Runs while the dialog still exists, because the header passed here belongs to it.
    const TStoreResult result = upImportBorrowing(purchase.Store(), purchase.Document(), dialog->Current()->Header);
    if (!result) ufInform(result.Message);
    took = static_cast<bool>(result);
  }
  dialog->Free();
  // The form is refreshed only after a successful import. An empty list, a cancel or a refusal
  // leads to the vendor box instead, when it can take the focus.
  if (took) {
    DocumentChanged();
    Presenter().LinePosted();
    upRefresh();
    if (ItemsGrid->CanFocus()) ItemsGrid->SetFocus();
  } else if (dbcboCust_Id->Enabled() && dbcboCust_Id->CanFocus()) {
    dbcboCust_Id->SetFocus();
  }
}

// ---- Open borrowings -----------------------------------------------------------------------------

TfrmGetBO::TfrmGetBO(TComponent* AOwner, TPurchaseStore& Store)
    : TfrmGetOpenDocs(AOwner, "frmGetBO", "Borrow"), store_(Store) {
  grdHeader->setSelectionMode(QAbstractItemView::SingleSelection);
  upTranslateForm(this);
}

void TfrmGetBO::upPrepare() {
  std::vector<TSourceDocument> documents;
  {
    TBusyCursor wait;
    for (TDocRow& header : store_.OpenOrders(Customer(), true)) {
      TSourceDocument doc;
      doc.Lines = store_.OpenOrderLines(header.Text("POHD_ID"), true);
      // Moved last: the key used to read the lines comes from this header.
      doc.Header = std::move(header);
      documents.push_back(std::move(doc));
    }
  }
  upShow(std::move(documents),
         {"PO No.:po_no:10", "Date:po_date:10", "Vendor:vend_name:30", "Term:term:10", "Total:total:10"},
         {"Items:part_no:12", "Description:part_desc:20", "Quantity:qty:8", "Receive Qty:qty_invo:10",
          "Returned:qty_rece:8", "Cancel:qty_cancel:8", "Remain:qty_unrece:8", "Unit:unit_meas:5",
          "Price:unit_price:10", "%Disc.:disc_pct:6", "Amount:ext_price:10"});
}

void upRegisterBorrowForms(TShellServices& Services) {
  Services.Forms.Register("frmBorrow", {[](TComponent* Owner) -> TForm* { return new TfrmBorrow(Owner); }, {}, {}});
  Services.Forms.Register("frmRBorrow", {[](TComponent* Owner) -> TForm* { return new TfrmRBorrow(Owner); }, {}, {}});
}

}  // namespace norvik
