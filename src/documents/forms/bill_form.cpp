#include "documents/forms/bill_form.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>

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

TfrmBills::~TfrmBills() = default;

TComponent* TfrmBills::FooterLabel(const char* EditName) {
  // The base form names a footer edit's caption for its field.
  return FindComponent("lbl" + std::string(EditName).substr(5));
}

TfrmBills::TfrmBills(TComponent* AOwner) : TfrmTrans(AOwner, std::make_unique<TBillTransDocument>(BillStoreEnv())) {
  bill_ = static_cast<TBillTransDocument*>(&Document());
  bill_->SetPaymentLists(ufSettingsMemo("AP_TRAN_TYPE"), ufPayByList());
  lblCust_Id->SetCaption("Vendor");
  upSetNumberCaption(*this, "Ref. No.");
  tsPayment->SetCaption("Payment");
  // The due amount is typed in the footer's total; the lines must add up to it.
  BindHeaderEdit(dbedtTOTAL, "TOTAL", false);
  dbedtTOTAL->SetTabStop(true);
  TNotifyEvent totalExit = dbedtTOTAL->OnExit;
  dbedtTOTAL->OnExit = [this, totalExit](TComponent* Sender) {
    if (totalExit) totalExit(Sender);
    dbedtTOTALExit(Sender);
  };
  if (auto* label = dynamic_cast<TLabel*>(FooterLabel("dbedtTOTAL"))) {
    label->SetCaption("Due Amount");
    // Longer than the footer's other captions: it grows to the left, clear
    // of its edit (the charge it would reach is hidden on a bill).
    const int width = label->fontMetrics().horizontalAdvance(label->text()) + 4;
    if (width > label->Width()) label->SetBounds(dbedtTOTAL->Left() - 6 - width, label->Top(), width, label->Height());
  }
  upSetupGrids(BillList("BillsItemsFieldList", kBillItemsFields), BillList("BillsItemsTitle", kBillItemsTitles),
               "", "");
  ItemsGrid->OnSetEditText = Handler(this, &TfrmBills::ItemsGridSetEditText);

  // The payment page: the chosen payment's fields above the bill's payments.
  // A typed value is taken by the rules every purchase payment page shares.
  TPaymentPageSource source;
  source.Payments = [this]() -> const TPurchasePayments& { return bill_->Bill().Payments; };
  source.Add = [this](std::string& Refusal) { return bill_->AddPayment(Refusal); };
  source.SetText = [this](std::size_t Index, std::string_view Field, const std::string& Text) -> std::string {
    if (Document().ReadOnly()) return {};
    return ufSetPaymentText(ufPaidBill(bill_->Bill()), bill_->Bill().Payments, Index, Field, Text,
                            bill_->PaymentEnv());
  };
  source.Delete = [this](std::size_t Index) { return bill_->DeletePayment(Index); };
  source.Editable = [this] { return !Document().ReadOnly() && !NameEmpty(); };
  source.Changed = [this] {
    DocumentChanged();
    upRefresh();
  };
  PaymentPage = std::make_unique<TPurchasePaymentPage>(this, tsPayment, std::move(source), BillStoreEnv());
  PaymentPage->SetLists(bill_->PaymentEnv().TypeList, ufPayByList());
  PaymentPage->GuardLeaving(tnbTrans, tsPayment);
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

void TfrmBills::upRefresh() {
  TfrmTrans::upRefresh();
  btnPrint->SetEnabled(false);  // bills are not printed from this form
  ShowKeptCells();
  if (!PaymentPage) return;  // the payment page is still being built
  PaymentPage->upRefresh();
  PaymentPage->FillHistory(HistoryGrid);
}

void TfrmBills::ShowKeptCells() {
  // Kept values belong to the new bill they were typed into.
  if (!kept_.empty() && (!Document().IsNew() || Document().Key() != keptFor_)) kept_.clear();
  const int row = static_cast<int>(Document().LineCount()) + 1;
  showingKept_ = true;
  for (const TKeptCell& cell : kept_) ItemsGrid->SetCells(cell.Col, row, cell.Text);
  showingKept_ = false;
}

void TfrmBills::ItemsGridSetEditText(TComponent* Sender, int ACol, int ARow, const std::string& Value) {
  if (showingKept_) return;
  const bool newLine = ARow >= 1 && static_cast<std::size_t>(ARow - 1) >= Document().LineCount();
  const std::string refusal = ufExpenseLinesRefusal(bill_->Bill(), [](const std::string& English) {
    return ufTranslateText(English);
  });
  const bool column = ACol >= 0 && static_cast<std::size_t>(ACol) < ItemsColumns().Columns.size();
  if (!newLine || !column || ufTrimStr(Value).empty() || refusal.empty() || Document().ReadOnly()) {
    TfrmTrans::ItemsGridSetEditText(Sender, ACol, ARow, Value);
    return;
  }
  // No line before the due amount; what was typed stays in its cell.
  if (kept_.empty()) keptFor_ = Document().Key();
  auto same = std::find_if(kept_.begin(), kept_.end(), [ACol](const TKeptCell& Cell) { return Cell.Col == ACol; });
  if (same != kept_.end()) {
    same->Text = Value;
  } else {
    kept_.push_back({ACol, Value});
  }
  // The cell's editor may be gone once the message is closed.
  const QPointer<QWidget> focused = QApplication::focusWidget();
  ufInform(refusal);
  // The message gives the focus back where the typing was.
  ItemsGrid->setCurrentCell(ARow, ACol);
  if (focused && focused->isVisible() && focused->isEnabled()) {
    focused->setFocus();
  } else {
    ItemsGrid->setFocus();
  }
}

void TfrmBills::dbedtTOTALExit(TComponent*) {
  if (kept_.empty() || !ufExpenseLinesRefusal(bill_->Bill(), {}).empty()) return;
  // The due amount is given: the values typed before it make the line.
  std::vector<TKeptCell> cells = std::move(kept_);
  kept_.clear();
  const int row = static_cast<int>(Document().LineCount()) + 1;
  // The account first: it proposes the amount not yet spread.
  std::stable_sort(cells.begin(), cells.end(), [this](const TKeptCell& A, const TKeptCell& B) {
    auto rank = [this](int Col) { return ItemsColumns().Columns[static_cast<std::size_t>(Col)].Field == "ACCT_NO" ? 0 : 1; };
    return rank(A.Col) < rank(B.Col);
  });
  for (const TKeptCell& cell : cells) TfrmTrans::ItemsGridSetEditText(ItemsGrid, cell.Col, row, cell.Text);
}

void TfrmBills::btnSaveClick(TComponent* Sender) {
  // The value being typed into a payment field counts.
  PaymentPage->CommitTyped(ActiveControl());
  TfrmTrans::btnSaveClick(Sender);
}

void upRegisterBillForms(TShellServices& Services) {
  Services.Forms.Register("frmBills", {[](TComponent* Owner) -> TForm* { return new TfrmBills(Owner); }, {}, {}});
}

}  // namespace norvik
