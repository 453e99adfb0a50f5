#include "documents/forms/bill_form.h"

#include <cstdio>
#include <type_traits>

#include "common/amount_words.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/text_helpers.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

// The expense grid and the history grid when the company's settings rows
// name no columns.
constexpr const char* kBillItemsFields = "acct_no, acct_name, acct_desc, amount, job_no";
constexpr const char* kBillItemsTitles = "Account No., Account Name, Description, Amount, Job No.";

std::string BillAmount(Currency Value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", Value.ToDouble());
  return buffer;
}

TDocumentStoreEnv BillStoreEnv() {
  TDocumentStoreEnv env;
  env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  return env;
}

// A settings list of the bill form, or Default when the company has none.
std::string BillList(const char* Row, const char* Default) {
  const std::string list = ufTrimStr(ufSettingsMemo(Row));
  return list.empty() ? Default : list;
}

}  // namespace

TComponent* TfrmBills::FooterLabel(const char* EditName) {
  // The base form names a footer edit's caption "lbl" and the edit's name
  // past its sixth character.
  return FindComponent(std::string("lbl") + (EditName + 6));
}

TfrmBills::TfrmBills(TComponent* AOwner) : TfrmTrans(AOwner, std::make_unique<TBillTransDocument>(BillStoreEnv())) {
  bill_ = static_cast<TBillTransDocument*>(&Document());
  bill_->SetPaymentLists(ufSettingsMemo("AP_TRAN_TYPE"), ufListItems(ufSettingsMemo("ApPaidType")));
  lblCust_Id->SetCaption("Vendor");
  lblTRAN_NO->SetCaption("Ref. No.");
  // The longer caption takes a little of the number edit's room.
  lblTRAN_NO->SetBounds(382, lblTRAN_NO->Top(), 60, lblTRAN_NO->Height());
  dbedtTRAN_NO->SetBounds(444, dbedtTRAN_NO->Top(), 100, dbedtTRAN_NO->Height());
  tsPayment->SetCaption("Payment");
  // The due amount is typed in the footer's total; the lines must add up to it.
  BindHeaderEdit(dbedtTOTAL, "TOTAL", false);
  dbedtTOTAL->SetTabStop(true);
  if (auto* label = dynamic_cast<TLabel*>(FooterLabel("dbedtTOTAL"))) label->SetCaption("Due Amount");
  upSetupGrids(BillList("BillsItemsFieldList", kBillItemsFields), BillList("BillsItemsTitle", kBillItemsTitles),
               "", "");

  // The payment page: the chosen payment's fields above the bill's payments.
  pnlPayment = MakeControl<TPanel>(this, tsPayment, "pnlPayment", 0, 0, 850, 112);
  pnlPayment->SetAlign(alTop);
  pnlPayment->SetCaption("");
  PaymentsGrid = MakeControl<TStringGrid>(this, tsPayment, "PaymentsGrid", 0, 112, 850, 320);
  PaymentsGrid->SetAlign(alClient);
  PaymentsGrid->SetFixedCols(0);
  PaymentsGrid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
  const char* titles[] = {"Ref. No.", "Date", "Trans. Type", "Pay by", "Amount"};
  PaymentsGrid->SetColCount(5);
  PaymentsGrid->SetRowCount(2);
  for (int c = 0; c < 5; ++c) {
    PaymentsGrid->SetCells(c, 0, titles[c]);
    PaymentsGrid->SetColWidths(c, c == 2 ? 160 : 110);
  }
  PaymentsGrid->OnClick = Handler(this, &TfrmBills::PaymentsGridClick);
  btnNewPayment = MakeControl<TButton>(this, pnlPayment, "btnNewPayment", 8, 8, 110, 25);
  btnNewPayment->SetCaption("New Payment");
  btnNewPayment->OnClick = Handler(this, &TfrmBills::btnNewPaymentClick);
  btnDeletePayment = MakeControl<TButton>(this, pnlPayment, "btnDeletePayment", 124, 8, 120, 25);
  btnDeletePayment->SetCaption("Delete Payment");
  btnDeletePayment->OnClick = Handler(this, &TfrmBills::btnDeletePaymentClick);
  lblPayment = MakeControl<TLabel>(this, pnlPayment, "lblPayment", 256, 12, 200, 18);

  auto field = [this](auto*& Control, const char* Name, const char* Caption, int Left, int Top, int Width) {
    auto* label = MakeControl<TLabel>(this, pnlPayment, std::string("lbl") + Name, Left, Top + 3, 70, 18);
    label->SetCaption(Caption);
    Control = MakeControl<std::remove_reference_t<decltype(*Control)>>(this, pnlPayment, Name, Left + 72, Top, Width, 24);
    Control->OnExit = Handler(this, &TfrmBills::PaymentFieldExit);
  };
  field(dbcboTRAN_TYPE, "dbcboTRAN_TYPE", "Trans. Type", 470, 8, 150);
  dbcboTRAN_TYPE->SetStyle(csDropDownList);
  field(uDBEdtRef_No, "uDBEdtRef_No", "Ref. No.", 8, 42, 100);
  field(udbedtPaid_Date, "udbedtPaid_Date", "Date", 190, 42, 100);
  field(uDBEdtAppl_Amt, "uDBEdtAppl_Amt", "Amount", 372, 42, 100);
  field(dbcboPaid_Type, "dbcboPaid_Type", "Pay by", 560, 42, 110);
  field(uDBEdtName, "uDBEdtName", "Payee", 8, 76, 170);
  field(dbcboBANK_ACCT, "dbcboBANK_ACCT", "Bank No.", 260, 76, 90);
  field(uDBEdtNote, "uDBEdtNote", "Memo", 432, 76, 150);
  uDBEdtAppl_Str = MakeControl<TLabel>(this, pnlPayment, "uDBEdtAppl_Str", 660, 80, 200, 18);
  uDBEdtAppl_Str->SetCaption("");
  for (const std::string& kind : bill_->PaymentEnv().TypeList) dbcboTRAN_TYPE->Items().Add(ufTranslateText(kind));
  for (const std::string& payBy : ufListItems(ufSettingsMemo("ApPaidType"))) dbcboPaid_Type->Items().Add(payBy);
  dbcboTRAN_TYPE->OnChange = Handler(this, &TfrmBills::dbcboTRAN_TYPEChange);


  HistoryGrid->SetColCount(5);
  for (int c = 0; c < 5; ++c) {
    HistoryGrid->SetCells(c, 0, titles[c]);
    HistoryGrid->SetColWidths(c, c == 2 ? 160 : 110);
  }
  OnCreate = Handler(this, &TfrmBills::FormCreate);
}

void TfrmBills::FormCreate(TComponent* Sender) {
  TfrmTrans::FormCreate(Sender);
  // A bill has no discount, tax, charge or tax switch.
  for (const char* name : {"dbedtDISC_AMT", "dbedtTAX_RATE", "dbedtTAX_TOTAL", "dbedtTAXABLE"}) {
    if (auto* control = dynamic_cast<TControl*>(FindComponent(name))) control->SetVisible(false);
    if (auto* label = dynamic_cast<TControl*>(FooterLabel(name))) label->SetVisible(false);
  }
  for (TControl* control : std::initializer_list<TControl*>{dbedtCHAR_DESC, dbedtCHAR_AMT, chkTax_Incl, lblTAX_RATE_RET,
                                                             dbedtTAX_RATE_RET, dbedtTAX_TOTAL_RET}) {
    control->SetVisible(false);
  }
  upRefresh();
}

int TfrmBills::CurrentPayment() const {
  const int index = PaymentsGrid->Row() - 1;
  return index >= 0 && index < static_cast<int>(bill_->Bill().Payments.Entries.size()) ? index : -1;
}

std::string TfrmBills::PaymentField(TComponent* Control) const {
  if (Control == uDBEdtRef_No) return "REF_NO";
  if (Control == udbedtPaid_Date) return "PAID_DATE";
  if (Control == uDBEdtAppl_Amt) return "APPL_AMT";
  if (Control == dbcboPaid_Type) return "PAID_TYPE";
  if (Control == dbcboBANK_ACCT) return "BANK_NO";
  if (Control == uDBEdtName) return "PAY_NAME";
  if (Control == uDBEdtNote) return "NOTE";
  return {};
}

void TfrmBills::FillPayments() {
  fillingPayments_ = true;
  const auto& entries = bill_->Bill().Payments.Entries;
  PaymentsGrid->SetRowCount(static_cast<int>(entries.size()) + 2);
  for (std::size_t i = 0; i <= entries.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const bool has = i < entries.size();
    const TDocRow empty;
    const TDocRow& l = has ? entries[i].Line : empty;
    const TDateTime date = l.Date("PAID_DATE");
    PaymentsGrid->SetCells(0, row, l.Text("REF_NO"));
    PaymentsGrid->SetCells(1, row, has && date != 0 ? DateToStr(date, ProgramSettings().FormatSettings) : "");
    PaymentsGrid->SetCells(2, row, has ? ufTranslateText(l.Text("TRAN_TYPE")) : "");
    PaymentsGrid->SetCells(3, row, l.Text("PAID_TYPE"));
    PaymentsGrid->SetCells(4, row, has ? BillAmount(l.Money("APPL_AMT")) : "");
  }
  const int current = CurrentPayment();
  const TPaymentEntry* e = current < 0 ? nullptr : &entries[static_cast<std::size_t>(current)];
  const bool payment = e != nullptr && ufPaymentKindAt(e->TypeIndex) == TPaymentKind::Cash;
  uDBEdtRef_No->SetText(e ? e->Line.Text("REF_NO") : "");
  const TDateTime date = e ? e->Line.Date("PAID_DATE") : 0;
  udbedtPaid_Date->SetText(date != 0 ? DateToStr(date, ProgramSettings().FormatSettings) : "");
  uDBEdtAppl_Amt->SetText(e ? BillAmount(e->Line.Money("APPL_AMT")) : "");
  dbcboPaid_Type->SetText(e ? e->Line.Text("PAID_TYPE") : "");
  dbcboBANK_ACCT->SetText(e ? e->Line.Text("BANK_NO") : "");
  uDBEdtName->SetText(e ? e->Header.Text("PAY_NAME") : "");
  uDBEdtNote->SetText(e ? e->Line.Text("NOTE") : "");
  if (e != nullptr) dbcboTRAN_TYPE->SetItemIndex(e->TypeIndex);
  lblPayment->SetCaption(e ? ufTranslateText(e->Line.Text("TRAN_TYPE")) : "");
  const Currency amount = e ? e->Line.Money("APPL_AMT") : Currency(0);
  uDBEdtAppl_Str->SetCaption(e ? ufAmountToWords(amount < Currency(0) ? -amount : amount,
                                                 [](std::string_view English) { return ufTranslateText(std::string(English)); })
                               : "");
  // The payee and the money fields belong to a payment, not an adjustment.
  for (TControl* control : std::initializer_list<TControl*>{dbcboPaid_Type, dbcboBANK_ACCT, uDBEdtName}) {
    control->SetVisible(e == nullptr || payment);
    if (auto* label = dynamic_cast<TControl*>(FindComponent("lbl" + control->Name()))) label->SetVisible(e == nullptr || payment);
  }
  const bool editable = !Document().ReadOnly() && !NameEmpty();
  btnNewPayment->SetEnabled(editable);
  btnDeletePayment->SetEnabled(editable && e != nullptr);
  for (TControl* control : std::initializer_list<TControl*>{uDBEdtRef_No, udbedtPaid_Date, uDBEdtAppl_Amt,
                                                             dbcboPaid_Type, dbcboBANK_ACCT, uDBEdtName, uDBEdtNote}) {
    control->SetEnabled(editable && e != nullptr);
  }
  dbcboTRAN_TYPE->SetEnabled(editable && e != nullptr && e->IsNew);
  fillingPayments_ = false;
}

void TfrmBills::FillHistory() {
  const auto& entries = bill_->Bill().Payments.Entries;
  HistoryGrid->SetRowCount(static_cast<int>(entries.size()) + 1 < 2 ? 2 : static_cast<int>(entries.size()) + 1);
  for (int c = 0; c < 5; ++c) HistoryGrid->SetCells(c, 1, "");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    for (int c = 0; c < 5; ++c) HistoryGrid->SetCells(c, row, PaymentsGrid->Cells(c, row));
  }
}

void TfrmBills::upRefresh() {
  TfrmTrans::upRefresh();
  btnPrint->SetEnabled(false);  // bills are not printed from this form
  if (uDBEdtAppl_Str == nullptr) return;  // the payment page is still being built
  FillPayments();
  FillHistory();
}

void TfrmBills::btnNewPaymentClick(TComponent*) {
  std::string refusal;
  const std::size_t index = bill_->AddPayment(refusal);
  if (!ufTrimStr(refusal).empty()) ufInform(refusal);
  if (!refusal.empty()) return;
  DocumentChanged();
  PaymentsGrid->SetRowCount(static_cast<int>(bill_->Bill().Payments.Entries.size()) + 2);
  PaymentsGrid->SetRow(static_cast<int>(index) + 1);
  upRefresh();
  if (uDBEdtRef_No->CanFocus()) uDBEdtRef_No->SetFocus();
}

void TfrmBills::btnDeletePaymentClick(TComponent*) {
  const int current = CurrentPayment();
  if (current < 0) return;
  if (!ufConfirm(ufTranslateText("Do you want to delete this payment?"))) return;
  const std::string refusal = bill_->DeletePayment(static_cast<std::size_t>(current));
  if (!refusal.empty()) {
    ufInform(refusal);
    return;
  }
  DocumentChanged();
  upRefresh();
}

void TfrmBills::dbcboTRAN_TYPEChange(TComponent*) {
  const int current = CurrentPayment();
  if (fillingPayments_ || current < 0 || dbcboTRAN_TYPE->ItemIndex() < 0) return;
  if (bill_->Bill().Payments.Entries[static_cast<std::size_t>(current)].TypeIndex == dbcboTRAN_TYPE->ItemIndex()) return;
  const std::string refusal =
      bill_->SetPaymentText(static_cast<std::size_t>(current), "TRAN_TYPE", std::to_string(dbcboTRAN_TYPE->ItemIndex()));
  if (!refusal.empty()) ufInform(refusal);
  DocumentChanged();
  upRefresh();
}

void TfrmBills::PaymentFieldExit(TComponent* Sender) {
  const int current = CurrentPayment();
  const std::string field = PaymentField(Sender);
  if (fillingPayments_ || current < 0 || field.empty()) return;
  const TPaymentEntry& e = bill_->Bill().Payments.Entries[static_cast<std::size_t>(current)];
  auto* edit = dynamic_cast<TEdit*>(Sender);
  const std::string text = Sender == dbcboPaid_Type ? dbcboPaid_Type->Text() : (edit ? edit->Text() : std::string());
  const std::string before = field == "PAY_NAME" ? e.Header.Text(field) : e.Line.Text(field);
  if (field != "APPL_AMT" && field != "PAID_DATE" && text == before) return;
  if (field == "APPL_AMT" && text == BillAmount(e.Line.Money("APPL_AMT"))) return;
  if (field == "PAID_DATE" && text == udbedtPaid_Date->Text() && e.Line.Date("PAID_DATE") != 0 &&
      text == DateToStr(e.Line.Date("PAID_DATE"), ProgramSettings().FormatSettings)) {
    return;
  }
  const std::string refusal = bill_->SetPaymentText(static_cast<std::size_t>(current), field, text);
  if (!refusal.empty()) {
    ufInform(refusal);
    FillPayments();
    return;
  }
  DocumentChanged();
  upRefresh();
}

void TfrmBills::PaymentsGridClick(TComponent*) { FillPayments(); }

void TfrmBills::btnSaveClick(TComponent* Sender) {
  // The value being typed into a payment field counts.
  if (auto* control = ActiveControl(); control != nullptr && !PaymentField(control).empty()) PaymentFieldExit(control);
  TfrmTrans::btnSaveClick(Sender);
}

void upRegisterBillForms(TShellServices& Services) {
  Services.Forms.Register("frmBills", {[](TComponent* Owner) -> TForm* { return new TfrmBills(Owner); }, {}, {}});
}

}  // namespace norvik
