/*
 * Turns amounts typed on a payment form into changes of the payment's application totals, its
 * header and the balance shown, and formats those figures for display. The amount handlers work on
 * the change between the old and the typed value, so the paid total can cover several sources. A
 * new total is tested against what is already applied before it is stored, and the balance moves
 * only after acceptance. The form is reached through the callbacks and pointers in h_, while the
 * free functions at the top keep no state.
 */
#include "payments/forms/payment_amounts.h"

#include "common/date_text.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "payments/forms/address_list_box.h"
#include "payments/payment_application.h"
#include "payments/vendor_payment.h"
#include "platform/core/conversions.h"
#include "platform/ui/std_controls.h"

namespace norvik {

namespace {

// Fewer rows than this go by without a progress bar.
constexpr int kPaymentProgressRows = 25;

}  // namespace

// The third box is what is paid but not yet applied: 100 paid with 60 applied shows 40.
void upShowApplyTotals(const TPaymentApplication& App, TEdit* Paid, TEdit* Applied, TEdit* ToApply,
                       const std::function<std::string(Currency)>& MoneyText) {
  Paid->SetText(MoneyText(App.PaidTotal()));
  Applied->SetText(MoneyText(App.AppliedTotal()));
  ToApply->SetText(MoneyText(App.PaidTotal() - App.AppliedTotal()));
}

// Returns false with Text untouched for a field it does not know. Field names match in any case.
bool ufApplyCellText(const TApplyRow& Row, const std::string& Field, std::string& Text) {
  auto is = [&Field](const char* Name) { return SameText(Field, Name); };
  if (is("PAY_TAG")) {
    Text = Row.PaidInFull ? "X" : "";
  } else if (is("APPL_AMT")) {
    Text = ufMoneyText(Row.Applied);
  } else if (is("ADJ_AMT")) {
    Text = ufMoneyText(Row.Discount);
  } else if (is("BALANCE")) {
    Text = ufMoneyText(Row.BalanceBefore);
  } else if (is("TOTAL")) {
    Text = ufMoneyText(Row.Document.Money("TOTAL"));
  } else if (is("RECE_DATE") || is("DUE_DATE") || is("DISC_DATE")) {
    Text = ufDateToText(ProgramSettings().gDateFormat, Row.Document.Date(Field));
  } else {
    return false;
  }
  return true;
}

void upStartPaymentProgress(TPanel* Panel, TProgressBar* Bar, int Min, int Max, int Step) {
  Bar->SetMin(Min);
  Bar->SetMax(Max);
  Bar->SetStep(Step);
  Bar->SetPosition(Min);
  // The threshold looks at Max alone, so 25 rows leave a hidden panel hidden and 26 show it.
  if (!Panel->Visible() && Max > kPaymentProgressRows) Panel->SetVisible(true);
}

void upStepPaymentProgress(TPanel* Panel, TProgressBar* Bar) {
  if (Panel->Visible() && Bar->Max() > kPaymentProgressRows) Bar->StepIt();
}

// Old is this box's amount before the edit. With a paid total of 500, Old 100 and 150 typed, 550
// is what gets tested against the applied total.
void TPaymentAmounts::PaidAmountExit(TEdit* Edit, Currency Old, const char* Title) {
  const Currency typed = ufTypedAmount(Edit->Text());
  // Leaving the box unchanged must not mark the payment as modified.
  if (typed == Old) return;
  if (!h_.Editable()) {
    h_.Refresh();
    return;
  }
  h_.MarkModified();
  TPaymentApplication& app = h_.Payment->Application;
  const Currency paid = app.PaidTotal() + typed - Old;
  const TApplyResult accepted =
      ufPaidAmountAccepted(Title, typed, paid, app.AppliedTotal(), h_.Translate);
  if (!accepted) {
    *h_.Filling = true;
    Edit->SetText(h_.MoneyText(Old));
    *h_.Filling = false;
    ufInform(accepted.Message);
    if (Edit->CanFocus()) Edit->SetFocus();
    return;
  }
  app.SetPaidTotal(paid);
  h_.ShowHeaderTotals();
  // What more is paid lowers the party's balance shown.
  h_.Balance->upChangeBalance(typed - Old);
}

// True means the amount was refused and the user told; zero passes.
bool TPaymentAmounts::NegativeCheck(Currency Amount) const {
  if (Amount >= Currency(0)) return false;
  ufInform(h_.Translate("Negative check amount is not allowed."));
  return true;
}

// A failure is only shown as a message; the row is returned either way.
TDocRow TPaymentAmounts::NewCheckRow() const {
  TDocRow row;
  const TStoreResult made = h_.NewCheck(row);
  if (!made) ufInform(made.Message);
  return row;
}

void TPaymentAmounts::CheckAmountExit(TEdit* Edit, Currency Old,
                                      const std::function<void()>& EditChecks) {
  const Currency typed = ufTypedAmount(Edit->Text());
  if (NegativeCheck(typed)) {
    if (Edit->CanFocus()) Edit->SetFocus();
    return;
  }
  if (typed == Old || !h_.Editable()) return;
  // The header must hold the new amount before EditChecks runs.
  h_.Payment->Header.Set("CHECK_AMT", typed);
  EditChecks();
}

// Unlike leaving the box, the button runs EditChecks for an unchanged amount too.
void TPaymentAmounts::CheckButtonClick(TEdit* Edit, const std::function<void()>& EditChecks) {
  const Currency typed = ufTypedAmount(Edit->Text());
  if (NegativeCheck(typed)) return;
  h_.Payment->Header.Set("CHECK_AMT", typed);
  EditChecks();
}

// On refusal the header, paid total, balance and OldCheck all keep their values.
bool TPaymentAmounts::AcceptCheckTotal(Currency CheckTotal, Currency& OldCheck) {
  h_.MarkModified();
  TPaymentApplication& app = h_.Payment->Application;
  const Currency paid = app.PaidTotal() - OldCheck + CheckTotal;
  const TApplyResult accepted =
      ufCheckTotalAccepted(CheckTotal, paid, app.AppliedTotal(), h_.Translate);
  if (!accepted) {
    ufInform(accepted.Message);
    return false;
  }
  h_.Balance->upChangeBalance(CheckTotal - OldCheck);
  h_.Payment->Header.Set("CHECK_AMT", CheckTotal);
  app.SetPaidTotal(paid);
  h_.ShowHeaderTotals();
  // Moves the baseline forward; otherwise a second acceptance would count the same difference
  // again.
  OldCheck = CheckTotal;
  return true;
}

// True means the end was reached, even if the amount was refused; a bad row, a locked payment or a
// tag cell gives false.
bool TPaymentAmounts::GridCell(int Row, const std::string& Field, const std::string& Text,
                               const char* TagField,
                               const std::function<void(int, bool)>& TagChange) {
  TPaymentApplication& app = h_.Payment->Application;
  if (Row < 0 || Row >= static_cast<int>(app.Rows().size())) return false;
  // The edit guard: a payment in a closed period, or without the right, is
  // not changed.
  if (!h_.Editable()) {
    h_.FillGrid();
    return false;
  }
  auto is = [&Field](const char* Name) { return SameText(ufTrimStr(Field), Name); };
  if (is(TagField)) {
    const std::string mark = ufTrimStr(Text);
    // Empty, "0" and "False" in any case clear the tag; other text, such as "X", sets it.
    TagChange(Row, !mark.empty() && mark != "0" && !SameText(mark, "False"));
    return false;
  }
  if (is("APPL_AMT")) {
    const TApplyResult result = app.SetApplied(Row, ufTypedAmount(Text));
    if (!result) ufInform(result.Message);
  } else if (is("ADJ_AMT")) {
    // Read before SetDiscount overwrites it. The balance then moves by what the row really holds:
    // from 5 to 8 is a change of 3.
    const Currency old = app.Rows()[Row].Discount;
    const TApplyResult result = app.SetDiscount(Row, ufTypedAmount(Text));
    if (!result) {
      ufInform(result.Message);
    } else {
      h_.Balance->upChangeBalance(app.Rows()[Row].Discount - old);
    }
  }
  return true;
}

}  // namespace norvik
