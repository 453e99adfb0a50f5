#include "documents/forms/sale_form.h"

#include <cstdio>
#include <cstdlib>

#include "common/counters.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/forms/order_forms.h"
#include "documents/section_arranger.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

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
  env_.Translate = [](const std::string& English) { return ufTranslateText(English); };
  env_.TypeList = ufListItems(ufSettingsMemo("AR_TRAN_TYPE"));
  const std::vector<std::string> payBy = ufListItems(ufSettingsMemo("ArPaidType"));
  if (!payBy.empty()) env_.FirstPaidType = payBy.front();
}

std::string TSaleReceiptsDocument::New() {
  receipts_ = TSalesReceipts{};
  return TSalesTransDocument::New();
}

std::string TSaleReceiptsDocument::Save() {
  env_.Now = Now();
  const TStoreResult result = ufSaveWithReceipts(store_, Document(), receipts_, env_.Translate);
  Source().Refresh();
  return result ? std::string() : result.Message;
}

std::string TSaleReceiptsDocument::Cancel() {
  const std::string failure = TSalesTransDocument::Cancel();
  LoadReceipts();
  return failure;
}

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

void TSaleReceiptsDocument::LoadReceipts() {
  receipts_ = TSalesReceipts{};
  if (Document().IsNew) return;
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

std::size_t TSaleReceiptsDocument::AddReceipt() {
  TCTable ids(nullptr);
  ids.SetDatabaseName("dbaseID");
  ids.SetTableName("ID.DB");
  ids.Open();
  TReceiptKeys keys{ufGetNextNo(ids, "ARPDT_ID"), ufGetNextNo(ids, "ARPHD_ID"), ufGetNextNo(ids, "PAID_NO")};
  ids.Close();
  env_.Now = Now();
  return upNewReceipt(Document(), receipts_, keys, env_, 1, 1);
}

// ---- The form ----------------------------------------------------------------------------------

TfrmSale::TfrmSale(TComponent* AOwner, TSalesKind Kind)
    : TfrmTrans(AOwner, std::make_unique<TSaleReceiptsDocument>(Kind)) {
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
  ReceiptsGrid->SetRowCount(2);
  const char* titles[] = {"Receipt No.", "Type", "Amount", "Applied"};
  for (int c = 0; c < 4; ++c) {
    ReceiptsGrid->SetCells(c, 0, titles[c]);
    ReceiptsGrid->SetColWidths(c, 140);
  }
  ReceiptsGrid->OnClick = Handler(this, &TfrmSale::ReceiptsGridClick);
  for (const std::string& type : sale_->ReceiptEnv().TypeList) cboReceiptType->Items().Add(ufTranslateText(type));
  btnPQ = MakeControl<TButton>(this, pnlHeader, "btnPQ", 730, 44, 120, 25);
  btnPQ->SetCaption("Select Orders");
  btnPQ->OnClick = Handler(this, &TfrmSale::btnPQClick);
}

void TfrmSale::btnPQClick(TComponent*) { upSelectOrders(*this, *sale_); }

int TfrmSale::CurrentReceipt() const {
  const int index = ReceiptsGrid->Row() - 1;
  return index >= 0 && index < static_cast<int>(sale_->Receipts().Entries.size()) ? index : -1;
}

void TfrmSale::FillReceipts() {
  const auto& entries = sale_->Receipts().Entries;
  ReceiptsGrid->SetRowCount(static_cast<int>(entries.size()) + 2);
  for (std::size_t i = 0; i <= entries.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const bool has = i < entries.size();
    ReceiptsGrid->SetCells(0, row, has ? entries[i].Line.Text("PAID_NO") : std::string());
    ReceiptsGrid->SetCells(1, row, has ? ufTranslateText(entries[i].Line.Text("TRAN_TYPE")) : std::string());
    ReceiptsGrid->SetCells(2, row, has ? Fixed2(entries[i].Header.Money("PAID_AMT")) : std::string());
    ReceiptsGrid->SetCells(3, row, has ? Fixed2(entries[i].Line.Money("APPL_AMT")) : std::string());
  }
  const int current = CurrentReceipt();
  edtReceiptAmount->SetText(current < 0 ? std::string()
                                        : Fixed2(entries[current].Line.Money("APPL_AMT")));
  if (current >= 0) cboReceiptType->SetItemIndex(entries[current].TypeIndex);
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
}

void TfrmSale::btnNewReceiptClick(TComponent*) {
  const std::size_t index = sale_->AddReceipt();
  DocumentChanged();
  ReceiptsGrid->SetRowCount(static_cast<int>(sale_->Receipts().Entries.size()) + 2);
  ReceiptsGrid->SetRow(static_cast<int>(index) + 1);
  upRefresh();
  if (edtReceiptAmount->CanFocus()) edtReceiptAmount->SetFocus();
}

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
  if (text.empty() || end == nullptr || *end != '\0') {
    ufInform(ufTranslateText("Invalid number."));
    return;
  }
  upEnterReceiptAmount(sale_->Document(), sale_->Receipts(), static_cast<std::size_t>(current),
                       Currency::FromDouble(value));
  DocumentChanged();
  upRefresh();
}

void TfrmSale::ReceiptsGridClick(TComponent*) { FillReceipts(); }

bool TfrmSale::ufCreditLimitAccepted() {
  TSalesDocument& doc = sale_->Document();
  if (doc.Kind != TSalesKind::Invoice) return true;
  const std::string custId = ufTrimStr(doc.Header.Text("CUST_ID"));
  if (custId.empty()) return true;
  TCTable customers(nullptr);
  customers.SetDatabaseName("Norvikdbase");
  customers.SetTableName("CUSTOMER.DB");
  customers.Open();
  const bool found = customers.Locate("CUST_ID", Variant(custId), {});
  const Currency balance = found ? customers.FieldByName("CURR_BAL")->AsCurrency() : Currency();
  const Currency limit = found ? customers.FieldByName("CRED_LIMI")->AsCurrency() : Currency();
  customers.Close();
  if (!found) return true;
  if (doc.Header.Money("BALANCE") + balance - doc.Header.Money("OLD_BAL") <= limit) return true;
  return ufConfirm(ufTranslateText("The sum of the customer's current balance") + " " +
                   ufTranslateText("plus the amount of this invoice") + " " +
                   ufTranslateText("exceeds the credit limit assigned to the customer.") + "\r" + ufTranslateText("Continue?"));
}

void TfrmSale::btnSaveClick(TComponent* Sender) {
  if (auto* edit = dynamic_cast<TEdit*>(ActiveControl()); edit == edtReceiptAmount) edtReceiptAmountExit(edit);
  if (!ufCreditLimitAccepted()) return;
  TfrmTrans::btnSaveClick(Sender);
}

void upRegisterSaleForms(TShellServices& Services) {
  Services.Forms.Register("frmInvoice", {[](TComponent* Owner) -> TForm* { return new TfrmSale(Owner); }, {}, {}});
}

}  // namespace norvik
