#pragma once

// The amount handlers the payment entry forms share (vendor payments and
// customer receipts): the paid and cash amounts typed, the check amount with
// its check dialog, and a value typed into a document cell of the grid. A
// form binds them to its open payment, its party's balance box and its own
// steps (how it marks the payment changed, shows the header's totals,
// shows the payment again, formats money).

#include <functional>
#include <string>
#include <vector>

#include "payments/forms/check_form.h"
#include "payments/payment_store.h"

namespace norvik {

class TDBAddress;
class TEdit;
class TPanel;
class TProgressBar;

// The paid, applied and still to apply totals of App shown in three edits.
void upShowApplyTotals(const TPaymentApplication& App, TEdit* Paid, TEdit* Applied, TEdit* ToApply,
                       const std::function<std::string(Currency)>& MoneyText);

// The text of a computed column Field of a payment's document Row in the
// grid: the paid tag, the applied amount, the discount, the balance before
// the payment, the total and the document's dates. False for a column the
// document holds as text itself.
bool ufApplyCellText(const TApplyRow& Row, const std::string& Field, std::string& Text);

// The progress bar of a long walk over the payment's rows: it shows (in
// its panel) only for more than a few rows.
void upStartPaymentProgress(TPanel* Panel, TProgressBar* Bar, int Min, int Max, int Step);
void upStepPaymentProgress(TPanel* Panel, TProgressBar* Bar);

struct TPaymentAmountHooks {
  TOpenPayment* Payment = nullptr;
  // The party's balance as the form shows it.
  TDBAddress* Balance = nullptr;
  // Set while the form fills its controls: their events are not the user's.
  bool* Filling = nullptr;
  std::function<std::string(const std::string&)> Translate;
  std::function<std::string(Currency)> MoneyText;
  // Whether the header may be changed now (open period, the right).
  std::function<bool()> Editable;
  std::function<void()> MarkModified;
  // After an accepted amount: the header's totals written and shown.
  std::function<void()> ShowHeaderTotals;
  // The whole payment shown again, and the grid alone.
  std::function<void()> Refresh;
  std::function<void()> FillGrid;
  // A new check row of the payment (its key drawn by the store).
  std::function<TStoreResult(TDocRow& Row)> NewCheck;
};

class TPaymentAmounts {
 public:
  TPaymentAmounts() = default;
  explicit TPaymentAmounts(TPaymentAmountHooks Hooks) : h_(std::move(Hooks)) {}

  // An amount typed into Edit (the paid amount or its cash part) that moves
  // the paid total by the amount typed minus Old. Refused under Title: Old
  // goes back into the edit, the message is shown and the focus returns.
  // Accepted: the paid total, the header's totals and the balance shown
  // follow.
  void PaidAmountExit(TEdit* Edit, Currency Old, const char* Title);

  // Leaving the check amount Edit: a negative amount is refused (focus
  // back); a changed one, on an editable header, becomes the header's
  // CHECK_AMT and opens the check dialog (EditChecks).
  void CheckAmountExit(TEdit* Edit, Currency Old, const std::function<void()>& EditChecks);
  // The check button: the amount typed (refused when negative) becomes the
  // header's CHECK_AMT and the check dialog opens.
  void CheckButtonClick(TEdit* Edit, const std::function<void()>& EditChecks);

  // Shows the check dialog of kind Dialog over the payment's checks until
  // Accept takes the total it gives back.
  template <class Dialog>
  void EditChecks(TComponent* Owner, const std::vector<TDocRow>& Banks,
                  const std::function<bool(Currency)>& Accept) {
    TOpenPayment& p = *h_.Payment;
    if (NegativeCheck(p.Header.Money("CHECK_AMT"))) return;
    upRunCheckDialog<Dialog>(
        Owner, p.Checks, p.StoredChecks, Banks, p.Header.Money("CHECK_AMT"),
        [this] { return NewCheckRow(); }, Accept);
  }
  // The check dialog's total: refused (the message shown, false) when the
  // payment would then pay less than it applies; accepted, the balance
  // shown, CHECK_AMT, the paid total and the header's totals follow and
  // OldCheck becomes the total.
  bool AcceptCheckTotal(Currency CheckTotal, Currency& OldCheck);

  // A value typed into the document cell Field of Row (0 first). On a
  // header that may not be changed the grid is filled again. The tag
  // column TagField goes to TagChange; an applied amount or a discount is
  // checked by the engine (a refusal shown), and an accepted discount moves
  // the balance shown. True when the amounts may have changed: the form
  // then shows them.
  bool GridCell(int Row, const std::string& Field, const std::string& Text, const char* TagField,
                const std::function<void(int, bool)>& TagChange);

 private:
  // Shows the message for a negative check amount; true when negative.
  bool NegativeCheck(Currency Amount) const;
  // A new check row; the store's refusal shown.
  TDocRow NewCheckRow() const;
  TPaymentAmountHooks h_;
};

}  // namespace norvik
