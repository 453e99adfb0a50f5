/*
 * Builds the entry forms for sales orders, quotations, credit memos, lendings and returns of
 * lending on one shared base, and takes over lines from earlier documents. An import button opens
 * a selection dialog, the chosen documents are copied out of it, the user confirms, and the import
 * then changes the form's document. Only a successful import marks the document as modified;
 * otherwise the focus returns to the customer. The derived forms mostly differ in their kind,
 * columns, import source and the quantity columns that open a detail list on a double click.
 */
#include "documents/forms/order_forms.h"

#include <memory>
#include <stdexcept>

#include "common/forms/dictionary.h"
#include "documents/forms/borrow_forms.h"
#include "common/forms/message_helpers.h"
#include "common/text_helpers.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/string_grid.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

std::string Translate(const std::string& English) { return ufTranslateText(English); }

// Gives the document's store the same translation function that the forms use.
TSalesStoreEnv OrderStoreEnv() {
  TSalesStoreEnv env;
  env.Translate = Translate;
  return env;
}

// The default line columns of the kinds (the settings rows of a company
// may name others).
constexpr const char* kInvoiceFields = "part_no, part_desc, qty, unit_meas, unit_price, disc_pct, tax_code, ext_price";
// Titles pair with the fields by position, here eight of each, so a column added to one list needs
// its partner at the same place in the other.
constexpr const char* kInvoiceTitles = "Item No., Description, Qty, Unit, Price, %Disc, Tax, Amount";
constexpr const char* kOrderFields =
    "part_no, part_desc, qty, qty_resv, qty_ship, unit_meas, unit_price, disc_pct, ext_price";
constexpr const char* kOrderTitles = "Item No., Description, Qty Order, Qty Reserved, Qty Shipped, Unit, Price, %Disc, Amount";
// Lending uses the order's columns with other meanings: qty_ship counts what came back and
// qty_invo what was sold. The double click in TfrmLend depends on this.
constexpr const char* kLendFields = "part_no, part_desc, qty, qty_ship, qty_invo, unit_meas, unit_price, disc_pct, ext_price";
constexpr const char* kLendTitles = "Item No., Description, Qty Lent, Returned, Sold, Unit, Price, %Disc, Amount";
// Quantity columns are narrower than the grid's default.
constexpr int kQtyColumnPixels = 8 * 9;

// Asks Question; on Yes runs the take-over on the form's document, which
// then counts as changed. False when the user said No or it failed.
bool upRunImportDialog(TfrmTrans& Form, TSalesTransDocument& Doc, const std::string& Question,
                       const std::function<void(TSalesDocument&, const TImportEnv&)>& Import) {
  // Nothing has been touched yet at this point, so a No leaves the document as it was.
  if (!ufConfirm(Question)) return false;
  try {
    // Lives only inside the try block: if the import throws, the busy cursor is gone before the
    // handler shows its message.
    TBusyCursor wait;
    upRunImport(Doc, Translate, Import);
  } catch (const std::exception& error) {
    ufInform(error.what());
    // Shows the document as the failed import left it; the modified flags are not set on this
    // path.
    Form.upRefresh();
    return false;
  }
  // The flags are set before LinePosted and the refresh, so both already see a changed document.
  Form.Presenter().DocumentModified = true;
  Form.Presenter().LinesChanged = true;
  Form.Presenter().LinePosted();
  Form.upRefresh();
  if (Form.ItemsGrid->CanFocus()) Form.ItemsGrid->SetFocus();
  return true;
}

// The documents chosen in a "Select Orders" dialog closed with OK: the one
// the user stands on and the selected ones in the list's order. None when
// the dialog was cancelled or nothing was selected.
struct TChosenDocs {
  TSourceDocument Current;
  std::vector<TSourceDocument> Docs;
  // Points into Docs of this same object. A copy of the struct would still point into the
  // original, which is why it is handed around by unique_ptr.
  std::vector<const TSourceDocument*> Selected;
};
// Copies the choice out of the dialog, so the result stays usable whatever happens to the dialog's
// own list. Null means there is nothing to import, whatever the reason.
std::unique_ptr<TChosenDocs> ufShowChosen(TfrmGetPQ& Dialog) {
  if (Dialog.ShowModal() != mrOk || Dialog.Current() == nullptr || Dialog.Selected().empty()) return nullptr;
  auto chosen = std::make_unique<TChosenDocs>();
  chosen->Current = *Dialog.Current();
  for (const TSourceDocument* doc : Dialog.Selected()) chosen->Docs.push_back(*doc);
  // A separate loop, since push_back can move the elements of Docs; addresses taken while it was
  // still growing could dangle.
  for (const TSourceDocument& doc : chosen->Docs) chosen->Selected.push_back(&doc);
  return chosen;
}

// Skips a disabled customer box, or one that cannot take the focus at the moment.
void FocusParty(TfrmTrans& Form) {
  if (Form.dbcboCust_Id->Enabled() && Form.dbcboCust_Id->CanFocus()) Form.dbcboCust_Id->SetFocus();
}

}  // namespace

// Import is offered only while a new document is being entered and its name field holds more than
// blanks. Existing documents never qualify.
bool ufImportButtonEnabled(TfrmTrans& Form) {
  return Form.Presenter().State() == TTransState::Insert &&
         !ufTrimStr(Form.Document().HeaderText(Form.Document().NameField())).empty();
}

// The customer and the form's name go to the dialog before it is shown. The confirming question
// depends on the TRAN_TYPE of the document the user stands on, while the import receives that
// document and all selected ones.
bool upSelectOrders(TfrmTrans& Form, TSalesTransDocument& Doc) {
  auto* dialog = new TfrmGetPQ(&Form);
  dialog->SetCustomer(Doc.Document().Header.Text("CUST_ID"));
  dialog->upPrepare(Form.Name());
  bool took = false;
  if (const std::unique_ptr<TChosenDocs> chosen = ufShowChosen(*dialog)) {
    TImportEnv texts;
    texts.Translate = Translate;
    took = upRunImportDialog(Form, Doc, ufInvoiceImportTexts(chosen->Current.Header.Text("TRAN_TYPE"), texts).Question,
                             [&](TSalesDocument& Target, const TImportEnv& Env) {
                               upImportIntoInvoice(Target, chosen->Current, chosen->Selected, Env);
                             });
  }
  dialog->Free();
  // Reached after a cancel, a No and a failed import alike; after a success the focus is already
  // in the items grid.
  if (!took) FocusParty(Form);
  return took;
}

// ---- The base of the kinds ---------------------------------------------------------------------

TfrmSaleDoc::TfrmSaleDoc(TComponent* AOwner, TSalesKind Kind, const char* NumberCaption,
                         const std::string& ItemsFields, const std::string& ItemsTitles)
    : TfrmTrans(AOwner, std::make_unique<TOrderTransDocument>(Kind, OrderStoreEnv())) {
  // The cast is sound because the base was given a TOrderTransDocument just above. The base owns
  // the document; order_ only refers to it.
  order_ = static_cast<TOrderTransDocument*>(&Document());
  upSetNumberCaption(*this, NumberCaption);
  // Receipts and history belong to invoices.
  tsPayment->SetTabVisible(false);
  tsHistory->SetTabVisible(false);
  btnPQ = MakeControl<TButton>(this, pnlHeader, "btnPQ", 730, 44, 120, 25);
  btnPQ->SetCaption("Quotation");
  btnPQ->OnClick = [this](TComponent* Sender) { btnPQClick(Sender); };
  // The grids need their columns before the loop below can look at the fields and set widths.
  upSetupGrids(ItemsFields, ItemsTitles, "", "");
  // Quantity columns are narrow, but never narrower than their titles.
  for (std::size_t c = 0; c < ItemsColumns().Columns.size(); ++c) {
    // rfind with position 0 tests for a prefix, so QTY, QTY_RESV and QTY_SHIP all get 72 pixels.
    // The title fitting that follows may widen them again, so it has to stay last.
    if (ItemsColumns().Columns[c].Field.rfind("QTY", 0) == 0) ItemsGrid->SetColWidths(static_cast<int>(c), kQtyColumnPixels);
  }
  upFitColumnTitles();
}

// The button depends on the state and the entered name, so it is set anew with each refresh, after
// the base has updated the form.
void TfrmSaleDoc::upRefresh() {
  TfrmTrans::upRefresh();
  btnPQ->SetEnabled(ufImportButtonEnabled(*this));
}

// Does nothing by default: quotations and credit memos hide the button, while orders and returns
// override this.
void TfrmSaleDoc::btnPQClick(TComponent*) {}

bool TfrmSaleDoc::upImport(const std::string& Question,
                           const std::function<void(TSalesDocument&, const TImportEnv&)>& Import) {
  return upRunImportDialog(*this, *order_, Question, Import);
}

void TfrmSaleDoc::FocusCustomer() { FocusParty(*this); }

int TfrmSaleDoc::CurrentLine() const {
  const int line = ItemsGrid->Row() - 1;
  return line >= 0 && line < static_cast<int>(order_->LineCount()) ? line : -1;
}

// The detail rows are looked up by the line's SODT_ID; the description only tells the user which
// item it is.
void TfrmSaleDoc::upShowDelivered(TSourceKind Kind, std::size_t Line, const std::string& Caption) {
  auto* dialog = new TfrmQtyShip(this);
  dialog->upShowLines(Kind, order_->LineText(Line, "SODT_ID"), order_->LineText(Line, "PART_DESC"), Caption);
  dialog->Free();
}

// ---- Sales order ---------------------------------------------------------------------------------

TfrmSO::TfrmSO(TComponent* AOwner) : TfrmSO(AOwner, TSalesKind::SalesOrder, "SO No.", kOrderFields, kOrderTitles) {}

// Lets TfrmLend reuse this class with its own kind, number caption and columns.
TfrmSO::TfrmSO(TComponent* AOwner, TSalesKind Kind, const char* NumberCaption, const std::string& ItemsFields,
               const std::string& ItemsTitles)
    : TfrmSaleDoc(AOwner, Kind, NumberCaption, ItemsFields, ItemsTitles) {}

// Quotations are preselected before upPrepare runs, so the dialog is prepared with that choice
// already made.
void TfrmSO::btnPQClick(TComponent*) {
  auto* dialog = new TfrmGetPQ(this);
  dialog->rbPQ->SetChecked(true);
  dialog->SetCustomer(OrderDocument().Document().Header.Text("CUST_ID"));
  dialog->upPrepare(Name());
  bool took = false;
  if (const std::unique_ptr<TChosenDocs> chosen = ufShowChosen(*dialog)) {
    took = upImport(T("Import selected Quotation to Sale Order?"), [&](TSalesDocument& Target, const TImportEnv& Env) {
      upImportQuotations(Target, chosen->Current, chosen->Selected, Env);
    });
  }
  dialog->Free();
  if (!took) FocusCustomer();
}

// The base handles the click first. The column is then recognised by its field and not by its
// position, because a company's settings may arrange the columns differently.
void TfrmSO::ItemsGridDblClick(TComponent* Sender) {
  TfrmTrans::ItemsGridDblClick(Sender);
  const int col = ItemsGrid->Col();
  const int line = CurrentLine();
  if (line < 0 || col < 0 || col >= static_cast<int>(ItemsColumns().Columns.size())) return;
  if (ItemsColumns().Columns[col].Field == "QTY_SHIP") {
    upShowDelivered(TSourceKind::SalesOrder, static_cast<std::size_t>(line), "Shipped Quantity");
  }
}

// ---- Quotation -----------------------------------------------------------------------------------

TfrmPQ::TfrmPQ(TComponent* AOwner) : TfrmSaleDoc(AOwner, TSalesKind::Quotation, "Quote No.", kInvoiceFields, kInvoiceTitles) {
  // A quotation has no import source, and the validity label and box take the place of the hidden
  // button.
  btnPQ->SetVisible(false);
  lblValidity = MakeControl<TLabel>(this, pnlHeader, "lblValidity", 730, 47, 56, 18);
  lblValidity->SetCaption("Validity");
  dbedtVALIDITY = MakeControl<TEdit>(this, pnlHeader, "dbedtVALIDITY", 790, 44, 80, 24);
  BindHeaderEdit(dbedtVALIDITY, "VALIDITY", false);
}

// ---- Credit memo ---------------------------------------------------------------------------------

TfrmCrMemo::TfrmCrMemo(TComponent* AOwner)
    : TfrmSaleDoc(AOwner, TSalesKind::CreditMemo, "Credit No.", kInvoiceFields, kInvoiceTitles) {
  btnPQ->SetVisible(false);
}

// ---- Lending -------------------------------------------------------------------------------------

TfrmLend::TfrmLend(TComponent* AOwner) : TfrmSO(AOwner, TSalesKind::Lending, "Lend No.", kLendFields, kLendTitles) {
  // Hides the quotation import inherited from TfrmSO, whose click handler would otherwise apply
  // here too.
  btnPQ->SetVisible(false);
}

void TfrmLend::ItemsGridDblClick(TComponent* Sender) {
  TfrmTrans::ItemsGridDblClick(Sender);
  const int col = ItemsGrid->Col();
  const int line = CurrentLine();
  if (line < 0 || col < 0 || col >= static_cast<int>(ItemsColumns().Columns.size())) return;
  // Both quantities open the same list for the lending line and differ only in the caption.
  const std::string& field = ItemsColumns().Columns[col].Field;
  // What came back, and what the customer kept and was invoiced.
  if (field == "QTY_SHIP") upShowDelivered(TSourceKind::Lending, static_cast<std::size_t>(line), "Returned Quantity");
  if (field == "QTY_INVO") upShowDelivered(TSourceKind::Lending, static_cast<std::size_t>(line), "Shipped Quantity");
}

// ---- Return of lending ---------------------------------------------------------------------------

TfrmRLend::TfrmRLend(TComponent* AOwner)
    : TfrmSaleDoc(AOwner, TSalesKind::LendReturn, "Return No.", kInvoiceFields, kInvoiceTitles) {
  btnPQ->SetCaption("Lend");
}

// Takes over a single lending, the one the user stands on, so ufShowChosen with its selection list
// is not used. With no open lending the notice replaces the dialog.
void TfrmRLend::btnPQClick(TComponent*) {
  auto* dialog = new TfrmGetLE(this);
  dialog->SetCustomer(OrderDocument().Document().Header.Text("CUST_ID"));
  dialog->upPrepare(Name());
  bool took = false;
  if (dialog->Empty()) {
    ufInform(T("No open Lend."));
  } else if (dialog->ShowModal() == mrOk && dialog->Current() != nullptr) {
    // A copy, so the import does not read from the dialog's list.
    const TSourceDocument lending = *dialog->Current();
    took = upImport(T("Import selected Lend to Return Lending?"), [&](TSalesDocument& Target, const TImportEnv& Env) {
      upImportLending(Target, lending, Env);
    });
  }
  dialog->Free();
  if (!took) FocusCustomer();
}

// Each factory makes a new form per call and hands it the owner. The borrow forms are registered
// along with these, so one call covers both groups.
void upRegisterOrderForms(TShellServices& Services) {
  Services.Forms.Register("frmSO", {[](TComponent* Owner) -> TForm* { return new TfrmSO(Owner); }, {}, {}});
  Services.Forms.Register("frmPQ", {[](TComponent* Owner) -> TForm* { return new TfrmPQ(Owner); }, {}, {}});
  Services.Forms.Register("frmCrMemo", {[](TComponent* Owner) -> TForm* { return new TfrmCrMemo(Owner); }, {}, {}});
  Services.Forms.Register("frmLend", {[](TComponent* Owner) -> TForm* { return new TfrmLend(Owner); }, {}, {}});
  Services.Forms.Register("frmRLend", {[](TComponent* Owner) -> TForm* { return new TfrmRLend(Owner); }, {}, {}});
  upRegisterBorrowForms(Services);
}

}  // namespace norvik
