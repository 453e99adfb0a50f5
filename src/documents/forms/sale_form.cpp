/*
 * Runs the sales form with its receipts page, over a document class that keeps a list of receipts
 * beside the sales document. The document class overrides new, save, cancel and navigation so that
 * the receipts follow the document they belong to. Handlers on the form read the chosen grid row,
 * change the document or its receipts through helper functions, then report the change and redraw.
 * A helper that refuses returns a message, which is shown, and the handler stops there. Redrawing
 * also decides which receipt controls are enabled, so a handler that alters receipts has to end in
 * it.
 */
#include "documents/forms/sale_form.h"

#include <cstdio>
#include <cstdlib>

#include "common/counters.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/text_helpers.h"
#include "documents/trans_document_rows.h"
#include "common/forms/settings_lists.h"
#include "common/settings_rows.h"
#include "documents/forms/grid_columns.h"
#include "documents/forms/line_dialogs.h"
#include "documents/forms/order_forms.h"
#include "documents/sales_invoice.h"
#include "documents/section_arranger.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/application.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

// Always gives two decimals, so 12.5 becomes "12.50". The amount box is filled with this text and
// edtReceiptAmountExit parses it back with strtod, so it must stay a plain number without a
// currency sign or thousands separators.
std::string Fixed2(Currency Value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", Value.ToDouble());
  return buffer;
}

TSalesStoreEnv SaleStoreEnv() {
  TSalesStoreEnv env;
  env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  return env;
}

}  // namespace

// ---- The document with its receipts ----------------------------------------------------------

TSaleReceiptsDocument::TSaleReceiptsDocument(TSalesKind Kind)
    : TSalesTransDocument(Kind, SaleStoreEnv()), store_(SaleStoreEnv()) {
  // The base class and store_ each got an environment of their own in the initializer list; env_
  // is a third one, used for the receipt calls. The form fills its type box from the lists loaded
  // here, so they must be ready before the form's constructor body runs.
  env_.Translate = [](const std::string& English) { return ufTranslateText(English); };
  upReceiptLists(env_, ProgramSettings().gCountry, ufListItems(ufSettingsMemo("AR_TRAN_TYPE")),
                 ufListItems(ufSettingsMemo("ArPaidType")));
}

// The receipts are emptied first so that those of the document shown before do not carry over to
// the new one.
std::string TSaleReceiptsDocument::New() {
  receipts_ = TSalesReceipts{};
  return TSalesTransDocument::New();
}

// Replaces the base save instead of extending it: document and receipts go to the store in one
// call. The source is refreshed whether or not the save succeeded, and an empty string means
// success.
std::string TSaleReceiptsDocument::Save() {
  env_.Now = Now();
  const TStoreResult result = ufSaveWithReceipts(store_, Document(), receipts_, env_.Translate);
  Source().Refresh();
  return result ? std::string() : result.Message;
}

// The receipts are read again even when the base reports a failure, which drops entries added or
// edited since the last load. For a new document the list ends up empty.
std::string TSaleReceiptsDocument::Cancel() {
  const std::string failure = TSalesTransDocument::Cancel();
  LoadReceipts();
  return failure;
}

// Receipts are reloaded only after a real move. A move that fails, for instance at the end of the
// list, leaves the current document's entries, edited ones included, as they are.
bool TSaleReceiptsDocument::Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) {
  const bool moved = TSalesTransDocument::Move(Move, AtEnd, AtOtherEnd);
  if (moved) LoadReceipts();
  return moved;
}

bool TSaleReceiptsDocument::LocateNumber(const std::string& Number) {
  const bool found = TSalesTransDocument::LocateNumber(Number);
  if (found) LoadReceipts();
  return found;
}

// Clearing comes before the test for a new document, so a new one always ends with an empty list
// and no table is opened for it.
void TSaleReceiptsDocument::LoadReceipts() {
  receipts_ = TSalesReceipts{};
  if (Document().IsNew) return;
  // Owns each table that the callback opens, so the references handed out last until
  // upLoadReceipts has returned. The tables are held by pointer because the vector may move its
  // elements as it grows, which would otherwise leave earlier references dangling.
  std::vector<std::unique_ptr<TCTable>> tables;
  upLoadReceipts(Document(), receipts_, env_, [&tables](std::string_view Name) -> TCTable& {
    auto table = std::make_unique<TCTable>(nullptr);
    table->SetDatabaseName("Norvikdbase");
    table->SetTableName(std::string(Name));
    table->Open();
    tables.push_back(std::move(table));
    return *tables.back();
  });
}

// Returns the index of the new entry in Entries, which the form turns into a grid row. The keys
// are drawn now, not at saving; the braces evaluate from left to right, so they are taken in the
// order written.
std::size_t TSaleReceiptsDocument::AddReceipt() {
  TCTable ids(nullptr);
  ids.SetDatabaseName("dbaseID");
  ids.SetTableName("ID.DB");
  ids.Open();
  TReceiptKeys keys{ufGetNextNo(ids, "ARPDT_ID"), ufGetNextNo(ids, "ARPHD_ID"), ufGetNextNo(ids, "PAID_NO")};
  ids.Close();
  env_.Now = Now();
  TCTable currencies(nullptr);
  currencies.SetDatabaseName("Norvikdbase");
  currencies.SetTableName("CUR.DB");
  currencies.Open();
  const std::optional<TCurrencyRates> rates = ufReceiptRates(Document(), currencies);
  currencies.Close();
  return upNewReceipt(Document(), receipts_, keys, env_, rates);
}

// ---- The form ----------------------------------------------------------------------------------

TfrmSale::TfrmSale(TComponent* AOwner, TSalesKind Kind)
    : TfrmTrans(AOwner, std::make_unique<TSaleReceiptsDocument>(Kind)) {
  // The cast holds because the initializer above passed exactly this type to the base form. The
  // base has the document; sale_ is only a typed view of it.
  sale_ = static_cast<TSaleReceiptsDocument*>(&Document());
  // The receipts page: the entries in a grid, the chosen one's type and
  // amount below the buttons.
  pnlReceipts = MakeControl<TPanel>(this, tsPayment, "pnlReceipts", 0, 0, 850, 40);
  pnlReceipts->SetAlign(alTop);
  pnlReceipts->SetCaption("");
  btnNewReceipt = MakeControl<TButton>(this, pnlReceipts, "btnNewReceipt", 8, 8, 100, 25);
  btnNewReceipt->SetCaption("New Receipt");
  btnNewReceipt->OnClick = Handler(this, &TfrmSale::btnNewReceiptClick);
  btnDeleteReceipt = MakeControl<TButton>(this, pnlReceipts, "btnDeleteReceipt", 114, 8, 110, 25);
  btnDeleteReceipt->SetCaption("Delete Receipt");
  btnDeleteReceipt->OnClick = Handler(this, &TfrmSale::btnDeleteReceiptClick);
  lblReceiptType = MakeControl<TLabel>(this, pnlReceipts, "lblReceiptType", 236, 12, 40, 18);
  lblReceiptType->SetCaption("Type");
  cboReceiptType = MakeControl<TComboBox>(this, pnlReceipts, "cboReceiptType", 280, 8, 180, 24);
  cboReceiptType->SetStyle(csDropDownList);
  cboReceiptType->OnChange = Handler(this, &TfrmSale::cboReceiptTypeChange);
  lblReceiptAmount = MakeControl<TLabel>(this, pnlReceipts, "lblReceiptAmount", 472, 12, 56, 18);
  lblReceiptAmount->SetCaption("Amount");
  edtReceiptAmount = MakeControl<TEdit>(this, pnlReceipts, "edtReceiptAmount", 532, 8, 120, 24);
  edtReceiptAmount->OnExit = Handler(this, &TfrmSale::edtReceiptAmountExit);
  ReceiptsGrid = MakeControl<TStringGrid>(this, tsPayment, "ReceiptsGrid", 0, 40, 850, 400);
  ReceiptsGrid->SetAlign(alClient);
  ReceiptsGrid->SetFixedCols(0);
  ReceiptsGrid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
  ReceiptsGrid->SetColCount(4);
  // The title row and one blank row. FillReceipts keeps this layout, with a blank row below the
  // last receipt.
  ReceiptsGrid->SetRowCount(2);
  const char* titles[] = {"Receipt No.", "Type", "Amount", "Applied"};
  for (int c = 0; c < 4; ++c) {
    ReceiptsGrid->SetCells(c, 0, titles[c]);
    ReceiptsGrid->SetColWidths(c, 140);
  }
  ReceiptsGrid->OnClick = Handler(this, &TfrmSale::ReceiptsGridClick);
  // Items are added in TypeList order, because a box index is used directly as an entry's
  // TypeIndex. Sorting or filtering the box would assign wrong types.
  for (const std::string& type : sale_->ReceiptEnv().TypeList) {
    cboReceiptType->Items().Add(ufTranslateText(ufTranTypeCaption(type)));
  }
  btnPQ = MakeControl<TButton>(this, pnlHeader, "btnPQ", 730, 44, 120, 25);
  btnPQ->SetCaption("Select Orders");
  btnPQ->OnClick = Handler(this, &TfrmSale::btnPQClick);
  if (Kind == TSalesKind::CreditMemo) {
    // Refunds are not entered on the credit memo: its page stays hidden.
    tsPayment->SetCaption("Refund");
    tsPayment->SetTabVisible(false);
  }

  // Beside the title: the document type in Chile, the customer closing
  // date in Taiwan (the number is never typed in Chile).
  const TCountry country = ProgramSettings().gCountry;
  // Both pairs of controls are created for every kind and country and share one place. The two
  // tests below decide visibility, so later code can ask Visible() without checking for null.
  lblDOC_TYPE = MakeControl<TLabel>(this, pnlHeader, "lblDOC_TYPE", 430, 11, 76, 18);
  lblDOC_TYPE->SetCaption("Doc. Type");
  dbcboDOC_TYPE = MakeControl<TComboBox>(this, pnlHeader, "dbcboDOC_TYPE", 510, 8, 180, 24);
  dbcboDOC_TYPE->OnChange = Handler(this, &TfrmSale::dbcboDOC_TYPEChange);
  const bool docTypes = ufUsesDocTypes(Kind, country);
  lblDOC_TYPE->SetVisible(docTypes);
  dbcboDOC_TYPE->SetVisible(docTypes);
  if (docTypes) {
    dbcboDOC_TYPE->Items().Assign(ufListItems(ufSettingsMemo("DOC_TYPE")));
    dbedtTRAN_NO->SetEnabled(false);
  }
  lblCLOSE_DATE = MakeControl<TLabel>(this, pnlHeader, "lblCLOSE_DATE", 430, 11, 76, 18);
  lblCLOSE_DATE->SetCaption("Closing Date");
  dbedtCLOSE_DATE = MakeControl<TComboBox>(this, pnlHeader, "dbedtCLOSE_DATE", 510, 8, 100, 24);
  dbedtCLOSE_DATE->OnDropDown = Handler(this, &TfrmSale::dbedtCLOSE_DATEDropDown);
  dbedtCLOSE_DATE->OnExit = Handler(this, &TfrmSale::dbedtCLOSE_DATEExit);
  const bool closeDates = ufUsesCloseDateList(Kind, country);
  lblCLOSE_DATE->SetVisible(closeDates);
  dbedtCLOSE_DATE->SetVisible(closeDates);
  if (closeDates) dbedtCLOSE_DATE->Items().Assign(ufListItems(ufSettingsMemo("CustClosingDate")));
}

void TfrmSale::btnPQClick(TComponent*) { upSelectOrders(*this, *sale_); }

// Maps the grid row to an entry: row 1 is entry 0. The title row and the blank last row give -1;
// with two receipts, row 3 would be index 2, which is out of range.
int TfrmSale::CurrentReceipt() const {
  const int index = ReceiptsGrid->Row() - 1;
  return index >= 0 && index < static_cast<int>(sale_->Receipts().Entries.size()) ? index : -1;
}

void TfrmSale::FillReceipts() {
  const auto& entries = sale_->Receipts().Entries;
  ReceiptsGrid->SetRowCount(static_cast<int>(entries.size()) + 2);
  // Runs one step past the last entry to blank the closing row, which may still hold the text of a
  // deleted receipt. Three entries make five rows, and the fourth pass clears row 4.
  for (std::size_t i = 0; i <= entries.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const bool has = i < entries.size();
    ReceiptsGrid->SetCells(0, row, has ? entries[i].Line.Text("PAID_NO") : std::string());
    ReceiptsGrid->SetCells(1, row, has ? ufTranslateText(ufTranTypeCaption(entries[i].Line.Text("TRAN_TYPE"))) : std::string());
    ReceiptsGrid->SetCells(2, row, has ? Fixed2(entries[i].Header.Money("PAID_AMT")) : std::string());
    ReceiptsGrid->SetCells(3, row, has ? Fixed2(entries[i].Line.Money("APPL_AMT")) : std::string());
  }
  upWidenColumnsToText(ReceiptsGrid);
  const int current = CurrentReceipt();
  edtReceiptAmount->SetText(current < 0 ? std::string()
                                        : Fixed2(entries[current].Line.Money("APPL_AMT")));
  // If setting the index raises the change event, cboReceiptTypeChange finds the type unchanged
  // and returns, so there is no loop.
  if (current >= 0) cboReceiptType->SetItemIndex(entries[current].TypeIndex);
  // Receipts can be edited only on a writable document that already has a customer name. The type
  // is stricter still: it can change only while the entry is new.
  const bool editable = !Document().ReadOnly() && !ufTrimStr(Document().HeaderText("CUST_NAME")).empty();
  btnNewReceipt->SetEnabled(editable);
  btnDeleteReceipt->SetEnabled(editable && current >= 0);
  edtReceiptAmount->SetEnabled(editable && current >= 0);
  cboReceiptType->SetEnabled(editable && current >= 0 && entries[current].IsNew);
}

void TfrmSale::upRefresh() {
  TfrmTrans::upRefresh();
  FillReceipts();
  btnPQ->SetEnabled(ufImportButtonEnabled(*this));
  // Marks the values set below as coming from the document, so the change and exit handlers do not
  // take them for user input.
  showing_ = true;
  if (dbcboDOC_TYPE->Visible() && dbcboDOC_TYPE->Text() != Document().HeaderText("DOC_TYPE")) {
    dbcboDOC_TYPE->SetText(Document().HeaderText("DOC_TYPE"));
  }
  if (dbedtCLOSE_DATE->Visible()) dbedtCLOSE_DATE->SetText(Document().HeaderText("CLOSE_DATE"));
  showing_ = false;
}

void TfrmSale::dbcboDOC_TYPEChange(TComponent*) {
  if (showing_ || Document().ReadOnly()) return;
  if (dbcboDOC_TYPE->Text() == Document().HeaderText("DOC_TYPE")) return;
  upSetDocType(sale_->Document(), dbcboDOC_TYPE->Text(), dbcboDOC_TYPE->Items().ToVector());
  DocumentChanged();
}

void TfrmSale::dbedtCLOSE_DATEDropDown(TComponent*) {
  // The list as the settings row holds it now; the text stays.
  const std::string text = dbedtCLOSE_DATE->Text();
  dbedtCLOSE_DATE->Items().Assign(ufListItems(ufSettingsMemo("CustClosingDate")));
  dbedtCLOSE_DATE->SetText(text);
}

// Leaving the box with the stored date does nothing, so tabbing through does not mark the document
// as changed. A refused date is replaced by the one in the header.
void TfrmSale::dbedtCLOSE_DATEExit(TComponent*) {
  if (showing_ || Document().ReadOnly()) return;
  const std::string text = ufTrimStr(dbedtCLOSE_DATE->Text());
  if (text == Document().HeaderText("CLOSE_DATE")) return;
  const std::string refusal = upSetCloseDate(sale_->Document(), text, [](const std::string& English) {
    return ufTranslateText(English);
  });
  if (!refusal.empty()) {
    ufInform(refusal);
    dbedtCLOSE_DATE->SetText(Document().HeaderText("CLOSE_DATE"));
    return;
  }
  DocumentChanged();
  // A date the list lacks may join it.
  auto* main = dynamic_cast<TfrmMain*>(Application->MainForm());
  // The question comes last in the condition, so the user is asked only when there is a settings
  // table to store the answer in.
  if (main != nullptr && main->DataModule().tblSysRsc != nullptr && ufConfirmAddItem(*dbedtCLOSE_DATE)) {
    upSetRsc(*main->DataModule().tblSysRsc, "CustClosingDate", "RscMemo", ufComboItemsToText(*dbedtCLOSE_DATE));
  }
}

void TfrmSale::btnNewReceiptClick(TComponent*) {
  const std::size_t index = sale_->AddReceipt();
  DocumentChanged();
  // The row must exist before it can be selected: a third receipt has index 2, so the grid grows
  // to five rows and row 3 is chosen. The refresh then enables the amount box for that row, which
  // is why the focus is set only afterwards.
  ReceiptsGrid->SetRowCount(static_cast<int>(sale_->Receipts().Entries.size()) + 2);
  ReceiptsGrid->SetRow(static_cast<int>(index) + 1);
  upRefresh();
  if (edtReceiptAmount->CanFocus()) edtReceiptAmount->SetFocus();
}

// FillReceipts does not move the grid row, so it then shows the entry that slid into the deleted
// one's place, or the blank row if the last was deleted.
void TfrmSale::btnDeleteReceiptClick(TComponent*) {
  const int current = CurrentReceipt();
  if (current < 0) return;
  const std::string refusal = ufDeleteReceipt(sale_->Document(), sale_->Receipts(), static_cast<std::size_t>(current),
                                              [](const std::string& English) { return ufTranslateText(English); });
  if (!refusal.empty()) {
    ufInform(refusal);
    return;
  }
  DocumentChanged();
  upRefresh();
}

void TfrmSale::cboReceiptTypeChange(TComponent*) {
  const int current = CurrentReceipt();
  if (current < 0 || cboReceiptType->ItemIndex() < 0) return;
  if (sale_->Receipts().Entries[current].TypeIndex == cboReceiptType->ItemIndex()) return;
  upSetReceiptType(sale_->Document(), sale_->Receipts(), static_cast<std::size_t>(current),
                   cboReceiptType->ItemIndex(), sale_->ReceiptEnv());
  DocumentChanged();
  upRefresh();
}

void TfrmSale::edtReceiptAmountExit(TComponent*) {
  const int current = CurrentReceipt();
  if (current < 0) return;
  const std::string text = ufTrimStr(edtReceiptAmount->Text());
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "12.50" passes, while "12a" stops at the letter and is
  // refused. Empty text needs its own test, since strtod would return 0 with the end pointer on
  // the terminator.
  if (text.empty() || end == nullptr || *end != '\0') {
    ufInform(ufTranslateText("Invalid number."));
    return;
  }
  const std::string refusal =
      upEnterReceiptAmount(sale_->Document(), sale_->Receipts(), static_cast<std::size_t>(current),
                           Currency::FromDouble(value), [](const std::string& English) { return ufTranslateText(English); });
  if (!refusal.empty()) {
    ufInform(refusal);
    // Puts the entry's stored amount back in the box after a refusal.
    FillReceipts();
    return;
  }
  DocumentChanged();
  upRefresh();
}

// Choosing another row changes no data; it only loads that entry into the box and the type list
// and sets the buttons.
void TfrmSale::ReceiptsGridClick(TComponent*) { FillReceipts(); }

bool TfrmSale::ufSaveAccepted() { return ufCreditLimitAccepted(); }

// Returns true when the save may go ahead: the limit is not exceeded, or the user agreed to exceed
// it. The customer table is closed before the question, so it is not held open while the user
// decides.
bool TfrmSale::ufCreditLimitAccepted() {
  // A question already showing (the form loses the focus to it) answers for both.
  if (askingCredit_) return false;
  TCTable customers(nullptr);
  customers.SetDatabaseName("Norvikdbase");
  customers.SetTableName("CUSTOMER.DB");
  customers.Open();
  const bool exceeded = ufCreditLimitExceeded(sale_->Document(), customers);
  customers.Close();
  if (!exceeded) return true;
  askingCredit_ = true;
  const bool yes = ufConfirm(ufCreditLimitQuestion([](const std::string& English) { return ufTranslateText(English); }));
  askingCredit_ = false;
  return yes;
}

void TfrmSale::btnSaveClick(TComponent* Sender) {
  // Saving from the keyboard can leave the focus in the amount box, so its exit handler has not
  // run yet. Calling it here brings the typed amount into the receipt before the base form saves.
  if (auto* edit = dynamic_cast<TEdit*>(ActiveControl()); edit == edtReceiptAmount) edtReceiptAmountExit(edit);
  TfrmTrans::btnSaveClick(Sender);
}

// Registers only a factory; the form itself is created when the function is called with an owner.
void upRegisterSaleForms(TShellServices& Services) {
  Services.Forms.Register("frmInvoice", {[](TComponent* Owner) -> TForm* { return new TfrmSale(Owner); }, {}, {}});
}

}  // namespace norvik
