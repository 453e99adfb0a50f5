/*
 * Runs the purchase order, receiving and debit memo through one form class, together with the
 * dialogs it opens for past prices, open orders and received quantities. The kind given to the
 * constructor picks the document class, the grid columns and whether there are a payment page and
 * an order import. The dialogs read from the document's store and hand back a choice; the form
 * applies it to the document, then calls DocumentChanged and upRefresh. Each dialog is created for
 * one use, and its answer is copied out before Free.
 */
#include "documents/forms/purchase_form.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <algorithm>
#include <cstdio>
#include <set>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/forms/grid_columns.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

// The document and the payment page each get an environment of their own from here, both
// translating through the same dictionary.
TDocumentStoreEnv PurchaseStoreEnv() {
  TDocumentStoreEnv env;
  env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  return env;
}

// A receiving carries the payments entered on it; the other kinds do not.
std::unique_ptr<TPurchaseTransDocument> NewPurchaseDocument(TPurchaseKind Kind) {
  if (Kind == TPurchaseKind::Receiving) return std::make_unique<TReceivingTransDocument>(PurchaseStoreEnv());
  return std::make_unique<TPurchaseTransDocument>(Kind, PurchaseStoreEnv());
}

// Decimals outside 0 to 6 are pulled into that range: 2.5 with 9 decimals gives "2.500000", with
// -1 it is printed without decimals.
std::string Amount(double Value, int Decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(Decimals, 0, 6), Value);
  return buffer;
}

// The settings rows of a kind's grid: the item fields and titles.
struct TPurchaseGridRows {
  // Put before "ItemsFieldList" and "ItemsTitle" to name the settings rows; "PO" reads
  // "POItemsFieldList".
  const char* Prefix;
  const char* Fields;
  const char* Titles;
};

// Built-in columns for when the settings hold no field list. Fields and titles belong together by
// position, so a column must be added to both. The qty_rece column of the purchase order is the
// one ItemsGridDblClick answers with the received quantities.
TPurchaseGridRows GridRows(TPurchaseKind Kind) {
  switch (Kind) {
    case TPurchaseKind::PurchaseOrder:
      return {"PO", "part_no, part_desc, qty, qty_rece, unit_meas, unit_price, disc_pct, tax_code, ext_price",
              "Item, Description, Qty, Received, Unit, Price, %Disc, Tax, Amount"};
    case TPurchaseKind::DebitMemo:
      return {"DbMemo", "part_no, part_desc, qty, unit_meas, unit_price, disc_pct, tax_code, ext_price",
              "Item, Description, Qty, Unit, Price, %Disc, Tax, Amount"};
    default:
      return {"Receive", "part_no, part_desc, qty, unit_meas, unit_price, disc_pct, tax_code, ext_price",
              "Item, Description, Qty, Unit, Price, %Disc, Tax, Amount"};
  }
}

}  // namespace

// ---- The form ----------------------------------------------------------------------------------

TfrmPurchase::TfrmPurchase(TComponent* AOwner, TPurchaseKind Kind)
    : TfrmTrans(AOwner, NewPurchaseDocument(Kind)) {
  // The cast holds because the base was given the document made by NewPurchaseDocument. Both
  // pointers only refer to that document and do not own it. receiving_ is null for the other
  // kinds, and the form uses that as its test for payments.
  purchase_ = static_cast<TPurchaseTransDocument*>(&Document());
  receiving_ = dynamic_cast<TReceivingTransDocument*>(purchase_);
  lblCust_Id->SetCaption("Vendor");
  if (Kind == TPurchaseKind::DebitMemo) {
    upSetNumberCaption(*this, "Debit No.");
  }
  // Payments are entered on a receiving only; its history page lists them.
  if (receiving_ != nullptr) {
    CreatePaymentPage();
  } else {
    tsPayment->SetTabVisible(false);
    tsHistory->SetTabVisible(false);
  }
  const TPurchaseGridRows rows = GridRows(Kind);
  const std::string fields = ufSettingsMemo(std::string(rows.Prefix) + "ItemsFieldList");
  const std::string titles = ufSettingsMemo(std::string(rows.Prefix) + "ItemsTitle");
  // Whether the field list is empty decides for both lists, so stored fields are not paired with
  // built-in titles or the other way round.
  upSetupGrids(fields.empty() ? rows.Fields : fields, fields.empty() ? rows.Titles : titles, "", "");
  // Lines take a tax code only where the grid shows one.
  const std::string shown = UpperCaseText(fields.empty() ? rows.Fields : fields);
  // The search runs on upper-cased text because the lists may be written in lower case, as the
  // built-in ones are.
  purchase_->LineEntry().Settings().TaxCodeColumn = shown.find("TAX_CODE") != std::string::npos;
  // The other kinds get no button, which is why upRefresh tests btnPO before using it.
  if (Kind == TPurchaseKind::Receiving) {
    btnPO = MakeControl<TButton>(this, pnlHeader, "btnPO", 730, 44, 110, 24);
    btnPO->SetCaption("Select Orders");
    btnPO->OnClick = Handler(this, &TfrmPurchase::btnPOClick);
  }
}

TfrmPurchase::~TfrmPurchase() = default;

// The document gets its lists first, because the page's kind combo is filled from the document's
// TypeList below. Both sides then count the kinds alike, and a combo position can serve as
// TypeIndex.
void TfrmPurchase::CreatePaymentPage() {
  receiving_->SetPaymentLists(ufSettingsMemo("AP_TRAN_TYPE"), ufPayByList());
  tsPayment->SetCaption("Payment");
  TPaymentPageSource source;
  source.Payments = [this]() -> const TPurchasePayments& { return receiving_->Payments(); };
  source.Add = [this](std::string& Refusal) { return receiving_->AddPayment(Refusal); };
  source.SetText = [this](std::size_t Index, std::string_view Field, const std::string& Text) {
    return receiving_->SetPaymentText(Index, Field, Text);
  };
  source.Delete = [this](std::size_t Index) { return receiving_->DeletePayment(Index); };
  // Payments wait for a vendor: without one the page's fields and buttons stay disabled.
  source.Editable = [this] { return !Document().ReadOnly() && !NameEmpty(); };
  // The page does not redraw itself after a successful change; it relies on this upRefresh, which
  // refreshes the page and the history grid together.
  source.Changed = [this] {
    DocumentChanged();
    upRefresh();
  };
  PaymentPage = std::make_unique<TPurchasePaymentPage>(this, tsPayment, std::move(source), PurchaseStoreEnv());
  PaymentPage->SetLists(receiving_->PaymentEnv().TypeList, ufPayByList());
  // The Payment page is not left while its payment names a bank without a
  // GL account; the save would refuse it.
  PaymentPage->GuardLeaving(tnbTrans, tsPayment);
}

// The page is refreshed before FillHistory, which copies the page grid's cells and would otherwise
// list the payments as they were before the change.
void TfrmPurchase::upRefresh() {
  TfrmTrans::upRefresh();
  // Orders are taken into a receiving that is new and has its vendor.
  if (btnPO != nullptr) btnPO->SetEnabled(Document().IsNew() && !NameEmpty());
  if (!PaymentPage) return;  // not a receiving, or the page is still being built
  PaymentPage->upRefresh();
  PaymentPage->FillHistory(HistoryGrid);
  // A receiving with payments keeps the vendor they were made to.
  if (!receiving_->Payments().Entries.empty()) {
    dbcboCust_Id->SetEnabled(false);
    btnClient->SetEnabled(false);
  }
}

// An edit normally reaches the payment when it loses the focus. A save that leaves the focus in
// the field would miss the text, so it is committed before the base form saves.
void TfrmPurchase::btnSaveClick(TComponent* Sender) {
  // The value being typed into a payment field counts.
  if (PaymentPage) PaymentPage->CommitTyped(ActiveControl());
  TfrmTrans::btnSaveClick(Sender);
}

void TfrmPurchase::btnPOClick(TComponent*) {
  TPurchaseDocument& doc = purchase_->Document();
  // The same condition that enables the button in upRefresh, tested again for calls that come
  // another way.
  if (!doc.IsNew || NameEmpty()) return;
  auto* dialog = new TfrmGetPO(this, purchase_->Store(), doc.Header.Text("VEND_ID"));
  // Cancelling, an empty list and no selected row all end in an empty key list, so one test below
  // covers them.
  const bool chosen = dialog->ShowModal() == mrOk && dialog->DocumentCount() > 0;
  const std::vector<std::string> keys = chosen ? dialog->SelectedKeys() : std::vector<std::string>{};
  // The keys and the chosen kind are taken before Free, since the dialog cannot be asked
  // afterwards.
  const bool borrowing = dialog->Borrowing();
  dialog->Free();
  if (keys.empty()) {
    if (dbcboCust_Id->CanFocus()) dbcboCust_Id->SetFocus();
    return;
  }
  const char* question = borrowing ? "Import selected Borrowing?" : "Import selected Purchase Order?";
  if (!ufConfirm(T(question))) {
    if (dbcboCust_Id->CanFocus()) dbcboCust_Id->SetFocus();
    return;
  }
  // A failure is reported, but the document counts as changed and is shown again in either case.
  const std::string failure = purchase_->ImportOrders(keys, borrowing);
  if (!failure.empty()) ufInform(failure);
  DocumentChanged();
  upRefresh();
  if (ItemsGrid->CanFocus()) ItemsGrid->SetFocus();
}

void TfrmPurchase::ItemsGridDblClick(TComponent* Sender) {
  const int col = ItemsGrid->Col();
  const int row = ItemsGrid->Row() - 1;
  const auto& columns = ItemsColumns().Columns;
  if (col >= 0 && col < static_cast<int>(columns.size()) && SameText(columns[col].Field, "UNIT_PRICE")) {
    // The base form's own handling of the price comes first; the past prices follow only with
    // multiple price levels switched on. The upper bound of the row is left to upShowHistoryPrice,
    // which checks it.
    TfrmTrans::ItemsGridDblClick(Sender);
    if (ProgramSettings().gMultiplePriceLevel && row >= 0) upShowHistoryPrice(static_cast<std::size_t>(row));
    return;
  }
  if (col >= 0 && col < static_cast<int>(columns.size()) && SameText(columns[col].Field, "QTY_RECE") && row >= 0 &&
      row < static_cast<int>(purchase_->Document().Lines.size())) {
    upShowLineQuantities(purchase_->Document().Lines[row].Text("PODT_ID"), "Received Quantity");
    return;
  }
  TfrmTrans::ItemsGridDblClick(Sender);
}

// When there is nothing to list, upSetLine has already told the user and returns false, so the
// dialog is freed without being shown.
void TfrmPurchase::upShowLineQuantities(const std::string& PodtId, const std::string& Caption) {
  auto* dialog = new TfrmQtyRece(this, purchase_->Store());
  if (dialog->upSetLine(PodtId, Caption)) dialog->ShowModal();
  dialog->Free();
}

// The price stays unset when the item has no past prices, the dialog is cancelled or no row is
// chosen, and the line is then left as it was.
void TfrmPurchase::upShowHistoryPrice(std::size_t Line) {
  TPurchaseDocument& doc = purchase_->Document();
  if (Line >= doc.Lines.size()) return;
  auto* dialog = new TfrmRPrice(this, purchase_->Store());
  std::optional<double> price;
  if (dialog->upSetItem(doc.Lines[Line].Text("INVENT_ID")) && dialog->ShowModal() == mrOk) {
    price = dialog->ChosenPrice();
  }
  dialog->Free();
  if (!price) return;
  // Passed as text with six decimals, not with the decimals of the display, so a price of 1.2345
  // arrives as "1.234500" and is not rounded to what the list showed.
  const TLineEditResult result = purchase_->SetLineText(Line, "UNIT_PRICE", Amount(*price, 6));
  if (!result.Message.empty()) ufInform(result.Message);
  DocumentChanged();
  upRefresh();
}

// ---- History price -----------------------------------------------------------------------------

TfrmRPrice::TfrmRPrice(TComponent* AOwner, TPurchaseStore& Store)
    : TLineDialog(AOwner, "frmRPrice", "History Price", 640, 330), store_(Store) {
  lblDesc = MakeControl<TLabel>(this, this, "lblDesc", 8, 8, 620, 18);
  grdHistoryPrice = MakeControl<TStringGrid>(this, this, "grdHistoryPrice", 8, 32, 624, 250);
  upSetupListGrid(grdHistoryPrice, {{"Date", 10}, {"Vendor", 18}, {"Rece. No.", 10}, {"Qty", 6}, {"Unit", 5},
                                      {"%Disc", 6}, {"Currency", 8}, {"Price", 8}});
  upTranslateForm(this);
}

// Fills the list and returns whether there is something to show; on false the caller must not open
// the dialog. Grid row n stands for rows_[n - 1], which ChosenPrice relies on, so the grid must
// keep the order of rows_.
bool TfrmRPrice::upSetItem(const std::string& InventId) {
  rows_ = store_.HistoryPrices(InventId);
  if (rows_.empty()) {
    ufInform(ufTranslateText("There is no history price for this item."));
    return false;
  }
  const std::string desc = rows_.front().Text("PART_DESC");
  // Keeps the first line of the description: "Bolt\r\nzinc" shows "Bolt". Without a line break
  // find_first_of returns npos and substr takes the whole text.
  lblDesc->SetCaption(desc.substr(0, desc.find_first_of("\r\n")));
  const TProgramSettings& s = ProgramSettings();
  grdHistoryPrice->SetRowCount(static_cast<int>(rows_.size()) + 1);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TDocRow& r = rows_[i];
    const int row = static_cast<int>(i) + 1;
    const TDateTime date = r.Date("RECE_DATE");
    grdHistoryPrice->SetCells(0, row, date == 0 ? std::string() : DateToStr(date, s.FormatSettings));
    grdHistoryPrice->SetCells(1, row, ufTrimStr(r.Text("VEND_NAME")));
    grdHistoryPrice->SetCells(2, row, ufTrimStr(r.Text("RECE_NO")));
    grdHistoryPrice->SetCells(3, row, Amount(r.Number("QTY"), s.gDecimal));
    grdHistoryPrice->SetCells(4, row, ufTrimStr(r.Text("UNIT_MEAS")));
    grdHistoryPrice->SetCells(5, row, Amount(r.Number("DISC_PCT"), 2));
    grdHistoryPrice->SetCells(6, row, ufTrimStr(r.Text("CUR_ID")));
    grdHistoryPrice->SetCells(7, row, Amount(r.Number("UNIT_PRICE"), s.gDecimalUP));
  }
  upWidenColumnsToText(grdHistoryPrice);
  // Starts on the first price, so OK without a click takes that one.
  grdHistoryPrice->SetRow(1);
  return true;
}

// Reads the number from rows_, not the cell, whose text is rounded to the display decimals.
std::optional<double> TfrmRPrice::ChosenPrice() const {
  const int row = grdHistoryPrice->Row() - 1;
  if (row < 0 || row >= static_cast<int>(rows_.size())) return std::nullopt;
  return rows_[row].Number("UNIT_PRICE");
}

// ---- Select Orders -----------------------------------------------------------------------------

TfrmGetPO::TfrmGetPO(TComponent* AOwner, TPurchaseStore& Store, const std::string& VendId)
    : TLineDialog(AOwner, "frmGetPO", "Purchase Order", 760, 470), store_(Store), vendId_(VendId) {
  rbPO = MakeControl<TRadioButton>(this, this, "rbPO", 8, 8, 160, 20);
  rbPO->SetCaption("Purchase Order");
  // Checked before OnClick is set, so that no load can start while the grids do not exist yet; the
  // constructor loads the list itself at its end.
  rbPO->SetChecked(true);
  rbPO->OnClick = Handler(this, &TfrmGetPO::rbPOClick);
  rbBO = MakeControl<TRadioButton>(this, this, "rbBO", 176, 8, 160, 20);
  rbBO->SetCaption("Borrow");
  rbBO->OnClick = Handler(this, &TfrmGetPO::rbPOClick);
  grdHeader = MakeControl<TStringGrid>(this, this, "grdHeader", 8, 34, 744, 170);
  upSetupListGrid(grdHeader, {{"Date", 10}, {"Number", 10}, {"Vendor", 36}, {"Terms", 10}, {"Amount", 12}});
  grdHeader->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grdHeader->OnClick = [this](TComponent*) { ShowLines(); };
  // Moving with the keyboard changes the current row without a click, so the lines follow this
  // signal as well.
  QObject::connect(grdHeader, &QTableWidget::currentCellChanged, grdHeader, [this](int, int, int, int) { ShowLines(); });
  grdItems = MakeControl<TStringGrid>(this, this, "grdItems", 8, 212, 744, 210);
  upTranslateForm(this);
  SetActiveControl(btnOK);
  upLoadDocuments();
}

void TfrmGetPO::rbPOClick(TComponent*) { upLoadDocuments(); }

// Sets up the lines grid for the chosen kind and reloads the documents. Borrowings have the
// additional "Returned" column, which makes 11 columns against 10; ShowLines must fill them in
// this order.
void TfrmGetPO::upLoadDocuments() {
  const bool borrowing = Borrowing();
  if (borrowing) {
    upSetupListGrid(grdItems, {{"Items", 12}, {"Description", 20}, {"Quantity", 8}, {"Receive Qty", 8},
                                 {"Returned", 8}, {"Cancel", 8}, {"Remain", 8}, {"Unit", 4}, {"Price", 10},
                                 {"%Disc.", 6}, {"Amount", 10}});
  } else {
    upSetupListGrid(grdItems, {{"Items", 12}, {"Description", 20}, {"Quantity", 8}, {"Receive Qty", 8},
                                 {"Cancel", 8}, {"Remain", 8}, {"Unit", 4}, {"Price", 10}, {"%Disc.", 6},
                                 {"Amount", 10}});
  }
  // Replaced before the header grid is touched: a change of the current row there can run
  // ShowLines, which looks up documents_ by row.
  documents_ = store_.OpenOrders(vendId_, borrowing);
  grdHeader->SetRowCount(static_cast<int>(documents_.size()) + 1);
  const int decimals = ProgramSettings().gDecimal;
  for (std::size_t i = 0; i < documents_.size(); ++i) {
    const TDocRow& doc = documents_[i];
    const int row = static_cast<int>(i) + 1;
    const TDateTime date = doc.Date("PO_DATE");
    grdHeader->SetCells(0, row, date == 0 ? std::string() : DateToStr(date, ProgramSettings().FormatSettings));
    grdHeader->SetCells(1, row, ufTrimStr(doc.Text("PO_NO")));
    grdHeader->SetCells(2, row, ufTrimStr(doc.Text("VEND_NAME")));
    grdHeader->SetCells(3, row, ufTrimStr(doc.Text("TERM")));
    grdHeader->SetCells(4, row, Amount(doc.Money("TOTAL").ToDouble(), decimals));
  }
  upWidenColumnsToText(grdHeader);
  if (!documents_.empty()) grdHeader->SetRow(1);
  // Called directly because choosing row 1 signals no change when it is already current, and
  // because an empty list must clear the old lines.
  ShowLines();
}

// Reads the lines of the current document from the store anew at each call. If the current row
// stands for no document, the grid is left with its titles alone.
void TfrmGetPO::ShowLines() {
  const int current = grdHeader->Row() - 1;
  std::vector<TDocRow> lines;
  if (current >= 0 && current < static_cast<int>(documents_.size())) {
    lines = store_.OpenOrderLines(documents_[current].Text("POHD_ID"), Borrowing());
  }
  grdItems->SetRowCount(static_cast<int>(lines.size()) + 1);
  const TProgramSettings& s = ProgramSettings();
  std::vector<const char*> fields = {"PART_NO", "PART_DESC", "QTY", "QTY_RECE", "QTY_CANCEL", "QTY_UNRECE"};
  // Matches the borrowing columns: "Receive Qty" shows QTY_INVO here and "Returned" shows
  // QTY_RECE, while for a purchase order QTY_RECE is the received quantity.
  if (Borrowing()) fields = {"PART_NO", "PART_DESC", "QTY", "QTY_INVO", "QTY_RECE", "QTY_CANCEL", "QTY_UNRECE"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TDocRow& line = lines[i];
    const int row = static_cast<int>(i) + 1;
    int col = 0;
    for (const char* field : fields) {
      std::string text = line.Text(field);
      if (SameText(field, "PART_DESC")) text = text.substr(0, text.find_first_of("\r\n"));
      // Fields whose names start with QTY are shown as numbers with the set decimals, the others
      // as stored text.
      if (std::string_view(field).rfind("QTY", 0) == 0) text = Amount(line.Number(field), s.gDecimal);
      grdItems->SetCells(col++, row, ufTrimStr(text));
    }
    grdItems->SetCells(col++, row, ufTrimStr(line.Text("UNIT_MEAS")));
    grdItems->SetCells(col++, row, Amount(line.Number("UNIT_PRICE"), s.gDecimalUP));
    grdItems->SetCells(col++, row, Amount(line.Number("DISC_PCT"), 2));
    grdItems->SetCells(col++, row, Amount(line.Money("EXT_PRICE").ToDouble(), s.gDecimal));
  }
  upWidenColumnsToText(grdItems);
}

// The set puts the rows in grid order whatever the order of clicking: picking row 3 and then row 1
// gives the keys of documents 0 and 2. If no row is selected as a whole, the current one counts.
// Rows outside the document list, the title row among them, are dropped.
std::vector<std::string> TfrmGetPO::SelectedKeys() const {
  std::set<int> rows;
  for (const QModelIndex& index : grdHeader->selectionModel()->selectedRows()) rows.insert(index.row());
  if (rows.empty() && grdHeader->Row() >= 1) rows.insert(grdHeader->Row());
  std::vector<std::string> keys;
  for (int row : rows) {
    if (row >= 1 && row <= static_cast<int>(documents_.size())) keys.push_back(documents_[row - 1].Text("POHD_ID"));
  }
  return keys;
}

// ---- Received quantities -----------------------------------------------------------------------

TfrmQtyRece::TfrmQtyRece(TComponent* AOwner, TPurchaseStore& Store)
    : TLineDialog(AOwner, "frmQtyRece", "Received Quantity", 460, 300), store_(Store) {
  lblDesc = MakeControl<TLabel>(this, this, "lblDesc", 8, 8, 440, 18);
  grdItems = MakeControl<TStringGrid>(this, this, "grdItems", 8, 32, 444, 220);
  // There is nothing to choose here. The columns wait for upSetLine, because the first title
  // depends on what is listed.
  ShowOkOnly();
}

// The caption also picks the data: exactly "Received Quantity" lists receivings, other text lists
// returns. It must therefore be passed in English; translation comes at the end.
bool TfrmQtyRece::upSetLine(const std::string& PodtId, const std::string& Caption) {
  const bool received = Caption == "Received Quantity";
  const std::vector<TReceivedLine> lines = store_.ReceivedLines(PodtId, !received);
  if (lines.empty()) {
    ufInform(ufTranslateText(received ? "There is no received quantity for this item."
                                      : "There is no returned quantity for this item."));
    return false;
  }
  SetCaption(Caption);
  upSetupListGrid(grdItems, {{received ? "Receive No." : "Return No.", 16}, {"Date", 10}, {"Qty", 10},
                               {"Warehouse", 10}});
  lblDesc->SetCaption(lines.front().PartDesc);
  grdItems->SetRowCount(static_cast<int>(lines.size()) + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grdItems->SetCells(0, row, lines[i].ReceNo);
    grdItems->SetCells(1, row, lines[i].ReceDate == 0 ? std::string()
                                                     : DateToStr(lines[i].ReceDate, ProgramSettings().FormatSettings));
    grdItems->SetCells(2, row, Amount(lines[i].Qty, ProgramSettings().gDecimal));
    grdItems->SetCells(3, row, lines[i].WhNo);
  }
  // Translated here and not in the constructor, since the caption and the column titles are set
  // just above.
  upTranslateForm(this);
  upWidenColumnsToText(grdItems);
  return true;
}

// The three names share one form class and differ in the kind their factory passes on. The new
// form gets Owner as its owner.
void upRegisterPurchaseForms(TShellServices& Services) {
  Services.Forms.Register("frmReceive",
                          {[](TComponent* Owner) -> TForm* { return new TfrmPurchase(Owner, TPurchaseKind::Receiving); },
                           {}, {}});
  Services.Forms.Register("frmDbMemo",
                          {[](TComponent* Owner) -> TForm* { return new TfrmPurchase(Owner, TPurchaseKind::DebitMemo); },
                           {}, {}});
  Services.Forms.Register("frmPO", {[](TComponent* Owner) -> TForm* {
                                      return new TfrmPurchase(Owner, TPurchaseKind::PurchaseOrder);
                                    },
                                    {}, {}});
}

}  // namespace norvik
