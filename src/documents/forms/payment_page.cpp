/*
 * Shows a document's payments in a grid with one payment's fields above it, and turns what is
 * typed there into calls on the source. The source's list is the one store: upRefresh copies it
 * into the controls, and the row picked in PaymentsGrid decides which entry the fields show.
 * Leaving a field sends a changed text through SetText, and Changed then lets the owner redraw.
 * While the page fills controls itself, filling_ makes the edit handlers ignore the changes.
 * FillHistory copies cells from PaymentsGrid, so upRefresh has to run before it.
 */
#include "documents/forms/payment_page.h"

#include <cstdio>
#include <exception>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "common/amount_words.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/forms/grid_columns.h"
#include "documents/forms/line_dialogs.h"
#include "documents/section_arranger.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

// Also the text that PaymentFieldExit compares with, so a stored 25 is shown and matched as
// "25.00".
std::string PageAmount(Currency Value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", Value.ToDouble());
  return buffer;
}

// A zero date stands for no date and shows as blank text.
std::string PageDate(TDateTime Date) {
  return Date == 0 ? std::string() : DateToStr(Date, ProgramSettings().FormatSettings);
}

// |Amount| in words; an amount too long for the words shows none.
std::string AmountInWords(Currency Amount) {
  try {
    // The sign is dropped before wording, so -25.00 reads the same as 25.00.
    return ufAmountToWords(Amount < Currency(0) ? -Amount : Amount,
                           [](std::string_view English) { return ufTranslateText(std::string(English)); });
  } catch (const std::exception&) {
    return {};
  }
}

// The order is that of the cells written in upRefresh; FillHistory reuses both titles and cells by
// the same index.
constexpr const char* kPageTitles[] = {"Ref. No.", "Date", "Trans. Type", "Pay by", "Amount"};
constexpr int kPageColumns = 5;

// The edits of the page and the payment fields they stand for.
struct TPageField {
  TEdit* TPurchasePaymentPage::*Edit;
  const char* Field;
};
// The two combos are missing here on purpose: the table holds TEdit members, so PaymentField and
// upRefresh treat the pay-by combo separately, and the kind combo has its own change handler.
constexpr TPageField kPageEdits[] = {
    {&TPurchasePaymentPage::uDBEdtRef_No, "REF_NO"},     {&TPurchasePaymentPage::udbedtPaid_Date, "PAID_DATE"},
    {&TPurchasePaymentPage::uDBEdtAppl_Amt, "APPL_AMT"}, {&TPurchasePaymentPage::dbcboBANK_ACCT, "BANK_NO"},
    {&TPurchasePaymentPage::uDBEdtName, "PAY_NAME"},     {&TPurchasePaymentPage::dbedtPAY_ADD1, "PAY_ADD1"},
    {&TPurchasePaymentPage::dbedtPAY_ADD2, "PAY_ADD2"},  {&TPurchasePaymentPage::dbedtPAY_ADD3, "PAY_ADD3"},
    {&TPurchasePaymentPage::dbedtPAY_ADD4, "PAY_ADD4"},  {&TPurchasePaymentPage::uDBEdtNote, "NOTE"},
};

}  // namespace

std::vector<std::string> ufPayByList() {
  if (ProgramSettings().gCountry == 14) return {ufTranslateText("Cash")};
  return ufListItems(ufSettingsMemo("ApPaidType"));
}

TPurchasePaymentPage::TPurchasePaymentPage(TForm* Form, TTabSheet* Page, TPaymentPageSource Source,
                                           TDocumentStoreEnv Env)
    : form_(Form), source_(std::move(Source)), banks_(std::move(Env)) {
  pnlPayment = MakeControl<TPanel>(Form, Page, "pnlPayment", 0, 0, 850, 196);
  pnlPayment->SetAlign(alTop);
  pnlPayment->SetCaption("");
  PaymentsGrid = MakeControl<TStringGrid>(Form, Page, "PaymentsGrid", 0, 196, 850, 240);
  PaymentsGrid->SetAlign(alClient);
  PaymentsGrid->SetFixedCols(0);
  PaymentsGrid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
  PaymentsGrid->SetColCount(kPageColumns);
  // The title row and one blank row, the same shape upRefresh gives an empty list.
  PaymentsGrid->SetRowCount(2);
  for (int c = 0; c < kPageColumns; ++c) {
    PaymentsGrid->SetCells(c, 0, ufTranslateText(kPageTitles[c]));
    PaymentsGrid->SetColWidths(c, c == 2 ? 160 : 110);
  }
  PaymentsGrid->OnClick = Handler(this, &TPurchasePaymentPage::PaymentsGridClick);
  btnNewPayment = MakeControl<TButton>(Form, pnlPayment, "btnNewPayment", 8, 8, 110, 25);
  btnNewPayment->SetCaption("New Payment");
  btnNewPayment->OnClick = Handler(this, &TPurchasePaymentPage::btnNewPaymentClick);
  btnDeletePayment = MakeControl<TButton>(Form, pnlPayment, "btnDeletePayment", 124, 8, 120, 25);
  btnDeletePayment->SetCaption("Delete Payment");
  btnDeletePayment->OnClick = Handler(this, &TPurchasePaymentPage::btnDeletePaymentClick);
  lblPayment = MakeControl<TLabel>(Form, pnlPayment, "lblPayment", 256, 12, 290, 18);

  // Three columns of caption and control.
  constexpr int kCaption = 100;
  // Makes a captioned control whose class follows from the member passed in, a TEdit or a
  // TComboBox. The label is named "lbl" plus the control's name because upRefresh looks it up by
  // that name to hide both together. The kind combo gets the exit handler too, but PaymentField
  // has no field for it, so leaving it does nothing.
  auto field = [this, Form](auto*& Control, const char* Name, const char* Caption, int Left, int Top, int Width) {
    auto* label = MakeControl<TLabel>(Form, pnlPayment, std::string("lbl") + Name, Left, Top + 3, kCaption - 4, 18);
    label->SetCaption(Caption);
    Control = MakeControl<std::remove_reference_t<decltype(*Control)>>(Form, pnlPayment, Name, Left + kCaption, Top,
                                                                        Width, 24);
    Control->OnExit = Handler(this, &TPurchasePaymentPage::PaymentFieldExit);
  };
  field(dbcboTRAN_TYPE, "dbcboTRAN_TYPE", "Trans. Type", 570, 8, 180);
  dbcboTRAN_TYPE->SetStyle(csDropDownList);
  field(uDBEdtRef_No, "uDBEdtRef_No", "Ref. No.", 8, 42, 140);
  field(udbedtPaid_Date, "udbedtPaid_Date", "Date", 300, 42, 120);
  field(dbcboPaid_Type, "dbcboPaid_Type", "Pay by", 570, 42, 180);
  field(uDBEdtAppl_Amt, "uDBEdtAppl_Amt", "Amount", 8, 76, 140);
  uDBEdtAppl_Str = MakeControl<TLabel>(Form, pnlPayment, "uDBEdtAppl_Str", 300, 79, 560, 18);
  uDBEdtAppl_Str->SetCaption("");
  field(uDBEdtName, "uDBEdtName", "Payee", 8, 110, 180);
  field(dbcboBANK_ACCT, "dbcboBANK_ACCT", "Bank No.", 300, 110, 120);
  field(uDBEdtNote, "uDBEdtNote", "Memo", 570, 110, 180);
  field(dbedtPAY_ADD1, "dbedtPAY_ADD1", "Payee Address", 8, 144, 180);
  // The further address edits have no label of their own; upRefresh's label lookup has to cope
  // with finding none.
  auto address = [this, Form](TEdit*& Edit, const char* Name, int Left, int Top) {
    Edit = MakeControl<TEdit>(Form, pnlPayment, Name, Left, Top, 180, 24);
    Edit->OnExit = Handler(this, &TPurchasePaymentPage::PaymentFieldExit);
  };
  // The first address edit runs from 108 to 288, so a left edge of 8 + 100 + 186 = 294 leaves a
  // gap of 6.
  address(dbedtPAY_ADD2, "dbedtPAY_ADD2", 8 + kCaption + 186, 144);
  address(dbedtPAY_ADD3, "dbedtPAY_ADD3", 8 + kCaption, 172);
  address(dbedtPAY_ADD4, "dbedtPAY_ADD4", 8 + kCaption + 186, 172);
  pnlPayment->SetHeight(206);
  // The sizes of the stored fields.
  for (auto [edit, length] : {std::pair{uDBEdtRef_No, 10}, std::pair{dbcboBANK_ACCT, 6}, std::pair{uDBEdtName, 50},
                              std::pair{uDBEdtNote, 40}, std::pair{dbedtPAY_ADD1, 40}, std::pair{dbedtPAY_ADD2, 40},
                              std::pair{dbedtPAY_ADD3, 40}, std::pair{dbedtPAY_ADD4, 40}}) {
    edit->SetMaxLength(length);
  }
  dbcboTRAN_TYPE->OnChange = Handler(this, &TPurchasePaymentPage::dbcboTRAN_TYPEChange);
}

// The position of a kind in the combo is used as the payment's TypeIndex, so Kinds must keep the
// order of the document's own list; translating the words does no harm. The pay-by words are added
// as given, since their text itself is stored as PAID_TYPE.
void TPurchasePaymentPage::SetLists(const std::vector<std::string>& Kinds, const std::vector<std::string>& PayBy) {
  filling_ = true;
  dbcboTRAN_TYPE->Items().Clear();
  for (const std::string& kind : Kinds) dbcboTRAN_TYPE->Items().Add(ufTranslateText(kind));
  dbcboPaid_Type->Items().Clear();
  for (const std::string& payBy : PayBy) dbcboPaid_Type->Items().Add(payBy);
  filling_ = false;
}

// Row 0 holds the titles and the last row is blank. With three payments, rows 1 to 3 give 0 to 2,
// and row 4 gives -1.
int TPurchasePaymentPage::CurrentPayment() const {
  const int index = PaymentsGrid->Row() - 1;
  return index >= 0 && index < static_cast<int>(source_.Payments().Entries.size()) ? index : -1;
}

// The empty answer for null or a foreign control lets CommitTyped take whatever control is active
// on the form.
std::string TPurchasePaymentPage::PaymentField(TComponent* Control) const {
  if (Control == nullptr) return {};
  if (Control == dbcboPaid_Type) return "PAID_TYPE";
  for (const TPageField& f : kPageEdits) {
    if (Control == this->*f.Edit) return f.Field;
  }
  return {};
}

// Must give exactly the text upRefresh puts into the control, because PaymentFieldExit takes a
// difference for an edit. Payee name and address are read from the entry's header, the other
// fields from its line.
std::string TPurchasePaymentPage::FieldText(const TPaymentEntry& Entry, const std::string& Field) const {
  if (Field == "PAID_DATE") return PageDate(Entry.Line.Date("PAID_DATE"));
  if (Field == "APPL_AMT") return PageAmount(Entry.Line.Money("APPL_AMT"));
  if (Field == "PAY_NAME" || Field.rfind("PAY_ADD", 0) == 0) return Entry.Header.Text(Field);
  return Entry.Line.Text(Field);
}

void TPurchasePaymentPage::upRefresh() {
  filling_ = true;
  const auto& entries = source_.Payments().Entries;
  // Titles, payments and one blank row at the end: two payments make four rows.
  PaymentsGrid->SetRowCount(static_cast<int>(entries.size()) + 2);
  // Runs one step past the last payment so that the blank row is cleared too; after a deletion it
  // would otherwise keep the old text.
  for (std::size_t i = 0; i <= entries.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const bool has = i < entries.size();
    const TDocRow empty;
    const TDocRow& l = has ? entries[i].Line : empty;
    PaymentsGrid->SetCells(0, row, l.Text("REF_NO"));
    PaymentsGrid->SetCells(1, row, has ? PageDate(l.Date("PAID_DATE")) : "");
    PaymentsGrid->SetCells(2, row, has ? ufTranslateText(l.Text("TRAN_TYPE")) : "");
    PaymentsGrid->SetCells(3, row, l.Text("PAID_TYPE"));
    PaymentsGrid->SetCells(4, row, has ? PageAmount(l.Money("APPL_AMT")) : "");
  }
  upWidenColumnsToText(PaymentsGrid);
  // Read after the row count is set, so that the index fits the list as it is now.
  const int current = CurrentPayment();
  const TPaymentEntry* e = current < 0 ? nullptr : &entries[static_cast<std::size_t>(current)];
  for (const TPageField& f : kPageEdits) (this->*f.Edit)->SetText(e ? FieldText(*e, f.Field) : "");
  dbcboPaid_Type->SetText(e ? e->Line.Text("PAID_TYPE") : "");
  // With no payment chosen the combo keeps its last kind; it is disabled below in that case.
  if (e != nullptr) dbcboTRAN_TYPE->SetItemIndex(e->TypeIndex);
  lblPayment->SetCaption(e ? ufTranslateText(e->Line.Text("TRAN_TYPE")) : "");
  uDBEdtAppl_Str->SetCaption(e ? AmountInWords(e->Line.Money("APPL_AMT")) : "");
  // The payee and the money fields belong to a payment, not an adjustment;
  // a payment made in cash only (country 14) names no bank.
  const bool payment = e == nullptr || ufPaymentKindAt(e->TypeIndex) == TPaymentKind::Cash;
  const bool bank = payment && ProgramSettings().gCountry != 14;
  for (auto [control, shown] :
       {std::pair<TControl*, bool>{dbcboPaid_Type, payment}, {dbcboBANK_ACCT, bank}, {uDBEdtName, payment},
        {dbedtPAY_ADD1, payment}, {dbedtPAY_ADD2, payment}, {dbedtPAY_ADD3, payment}, {dbedtPAY_ADD4, payment}}) {
    control->SetVisible(shown);
    // The caption goes with its control. The second to fourth address edits have none, hence the
    // null test.
    if (auto* label = dynamic_cast<TControl*>(form_->FindComponent("lbl" + control->Name()))) label->SetVisible(shown);
  }
  const bool editable = source_.Editable();
  btnNewPayment->SetEnabled(editable);
  btnDeletePayment->SetEnabled(editable && e != nullptr);
  dbcboPaid_Type->SetEnabled(editable && e != nullptr);
  for (const TPageField& f : kPageEdits) (this->*f.Edit)->SetEnabled(editable && e != nullptr);
  // The kind can be changed only while the payment is new.
  dbcboTRAN_TYPE->SetEnabled(editable && e != nullptr && e->IsNew);
  filling_ = false;
}

// Copies the finished cell texts instead of formatting them again. The grid keeps at least one row
// under the titles: no payments give 2 rows, three give 4. Row 1 is cleared first so that an
// emptied list leaves no old payment there.
void TPurchasePaymentPage::FillHistory(TStringGrid* HistoryGrid) {
  const auto& entries = source_.Payments().Entries;
  HistoryGrid->SetColCount(kPageColumns);
  HistoryGrid->SetRowCount(entries.size() < 1 ? 2 : static_cast<int>(entries.size()) + 1);
  for (int c = 0; c < kPageColumns; ++c) {
    HistoryGrid->SetCells(c, 0, ufTranslateText(kPageTitles[c]));
    HistoryGrid->SetColWidths(c, c == 2 ? 160 : 110);
    HistoryGrid->SetCells(c, 1, "");
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    for (int c = 0; c < kPageColumns; ++c) HistoryGrid->SetCells(c, row, PaymentsGrid->Cells(c, row));
  }
  upWidenColumnsToText(HistoryGrid);
}

void TPurchasePaymentPage::btnNewPaymentClick(TComponent*) {
  std::string refusal;
  const std::size_t index = source_.Add(refusal);
  // A refusal of blanks alone stops the work without a message, so the message tests the trimmed
  // text and the return the untrimmed one.
  if (!ufTrimStr(refusal).empty()) ufInform(refusal);
  if (!refusal.empty()) return;
  PaymentsGrid->SetRowCount(static_cast<int>(source_.Payments().Entries.size()) + 2);
  // The new row is chosen before Changed, so the redraw that follows shows the new payment's
  // fields. Index 2 sits in row 3.
  PaymentsGrid->SetRow(static_cast<int>(index) + 1);
  source_.Changed();
  if (uDBEdtRef_No->CanFocus()) uDBEdtRef_No->SetFocus();
}

void TPurchasePaymentPage::btnDeletePaymentClick(TComponent*) {
  const int current = CurrentPayment();
  if (current < 0) return;
  if (!ufConfirm(ufTranslateText("Do you want to delete this payment?"))) return;
  const std::string refusal = source_.Delete(static_cast<std::size_t>(current));
  if (!refusal.empty()) {
    ufInform(refusal);
    return;
  }
  source_.Changed();
}

// Picking the kind the payment already has is no edit. After a refusal Changed still runs, because
// the redraw is what sets the combo back to the payment's own kind.
void TPurchasePaymentPage::dbcboTRAN_TYPEChange(TComponent*) {
  const int current = CurrentPayment();
  if (filling_ || current < 0 || dbcboTRAN_TYPE->ItemIndex() < 0) return;
  if (source_.Payments().Entries[static_cast<std::size_t>(current)].TypeIndex == dbcboTRAN_TYPE->ItemIndex()) return;
  const std::string refusal =
      source_.SetText(static_cast<std::size_t>(current), "TRAN_TYPE", std::to_string(dbcboTRAN_TYPE->ItemIndex()));
  if (!refusal.empty()) ufInform(refusal);
  source_.Changed();
}

// Tabbing through a field without typing must not mark the document as edited, so equal text
// returns early. Typing "25" over "25.00" does count as a difference and goes to the source. A
// refused value is reported and the redraw brings back the stored text.
void TPurchasePaymentPage::PaymentFieldExit(TComponent* Sender) {
  const int current = CurrentPayment();
  const std::string field = PaymentField(Sender);
  if (filling_ || current < 0 || field.empty()) return;
  const TPaymentEntry& e = source_.Payments().Entries[static_cast<std::size_t>(current)];
  auto* edit = dynamic_cast<TEdit*>(Sender);
  const std::string text = Sender == dbcboPaid_Type ? dbcboPaid_Type->Text() : (edit ? edit->Text() : std::string());
  if (text == FieldText(e, field)) return;
  const std::string refusal = source_.SetText(static_cast<std::size_t>(current), field, text);
  if (!refusal.empty()) {
    ufInform(refusal);
    upRefresh();
    return;
  }
  source_.Changed();
  // A bank without a GL account is named at once; the save refuses it.
  if (field == "BANK_NO") {
    // The bank number is already stored at this point; the message and the focus only send the
    // user back to it.
    if (const std::string message = LeaveRefusal(); !message.empty()) {
      ufInform(message);
      if (dbcboBANK_ACCT->CanFocus()) dbcboBANK_ACCT->SetFocus();
    }
  }
}

// Wraps the OnChanging handler found at the time of the call, so it must come after that handler
// is set, and a later plain assignment would drop the guard. The new handler keeps pointers to
// this page and to Pages, which both have to live as long as it can run.
void TPurchasePaymentPage::GuardLeaving(TPageControl* Pages, TTabSheet* Page) {
  TTabChangingEvent changing = Pages->OnChanging;
  Pages->OnChanging = [this, Pages, Page, changing](TComponent* Sender, bool& AllowChange) {
    if (Pages->ActivePage() == Page && !LeaveRefusal().empty()) {
      AllowChange = false;
      return;
    }
    if (changing) changing(Sender, AllowChange);
  };
}

// The grid's row is itself the selection, so a redraw is enough to show the clicked payment.
void TPurchasePaymentPage::PaymentsGridClick(TComponent*) { upRefresh(); }

void TPurchasePaymentPage::CommitTyped(TComponent* Control) {
  if (!PaymentField(Control).empty()) PaymentFieldExit(Control);
}

// Looks at the stored bank number of the chosen payment, not at the text in the edit, so typed
// text must be committed first. With the blank row chosen nothing is checked.
std::string TPurchasePaymentPage::LeaveRefusal() {
  const int current = CurrentPayment();
  if (current < 0) return {};
  return banks_.ufBankWithoutAccount(source_.Payments().Entries[static_cast<std::size_t>(current)].Line.Text("BANK_NO"));
}

}  // namespace norvik
