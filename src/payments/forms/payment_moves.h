#pragma once

// What the payment entry forms (receipts, vendor payments) share about
// their payment's place among the stored ones and its currency line: where
// to go when the payment to show cannot be shown, and the line that shows
// the payment's currency and rates.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "payments/payment_store.h"

namespace norvik {

class TComponent;

// How the form came to the payment it could not show.
enum class TPaymentMove { Next, Prior, Other };

// The payment Key could not be shown (another workstation deleted or holds
// it): Key is taken out of Keys and the user is asked where to go on, by
// Move. Gives the index in Keys to show, or -1 when the form closes.
int ufMoveOnTarget(std::vector<std::string>& Keys, const std::string& Key, TPaymentMove Move);

// The form and command that open a document of one kind (its TRAN_TYPE).
struct TDrillTarget {
  const char* Kind;
  const char* Form;
  const char* Command;
};

// Drills into Document (its number in NumberField): when its kind has a
// target, Save runs and the target's command opens the form on the
// document, told through gDrillDownNo (number, Separator, form name).
void upDrillIntoDocument(const TDocRow& Document, const char* NumberField, std::initializer_list<TDrillTarget> Targets,
                         char Separator, const std::function<void()>& Save);

// How the form came to the payment: by the button Sender (Next, Prior or
// another).
inline TPaymentMove ufMoveOf(const TComponent* Sender, const TComponent* Next, const TComponent* Prior) {
  return Sender == Next ? TPaymentMove::Next : Sender == Prior ? TPaymentMove::Prior : TPaymentMove::Other;
}

// What a form does on moving from a payment it could not show.
struct TMoveOnSteps {
  // No payment is left: a new one.
  std::function<void()> StartNew;
  // The user cancelled the move: the form closes.
  std::function<void()> Close;
  std::function<void(const std::string& Key)> Show;
  // What stands between the two lines of the message.
  const char* Separator = "  ";
};

// Tells the user that the payment Key could not be shown (another
// workstation deleted or holds it: nothing of it is pending here) and moves
// on among Keys as Move says (ufMoveOnTarget) through Steps. TableEmpty
// says, before the step runs, whether no payment is left.
void upMoveOnAfterRefusal(std::vector<std::string> Keys, const std::string& Key, TPaymentMove Move, bool& TableEmpty,
                          const TMoveOnSteps& Steps);

// The same for a payment entry form: no payment left starts a new one, a
// cancelled move closes the form, a payment to go to is shown as the button
// Sender that led here would show it.
template <class Form>
void upMoveOnFrom(Form& F, std::vector<std::string> Keys, const std::string& Key, TComponent* Sender) {
  upMoveOnAfterRefusal(std::move(Keys), Key, ufMoveOf(Sender, F.btnNext, F.btnPrior), F.TableEmpty,
                       {.StartNew =
                            [&F] {
                              F.Payment() = TOpenPayment{};
                              F.btnNewClick(nullptr);
                            },
                        .Close = [&F] { F.Close(); },
                        .Show = [&F, Sender](const std::string& Next) { F.upShowCurrent(Next, Sender); }});
}

// The place of the payment Key among Keys (key order); a payment no longer
// stored takes the place of the one before it; -1 without a payment.
int ufPaymentIndex(const std::vector<std::string>& Keys, const std::string& Key);

// Where Next (Step 1) or Prior (Step -1) goes among Keys after the payment
// Before was left (saved or undone): beside Before while it is stored,
// else beside Current, the payment shown now (empty: none).
int ufStepIndex(const std::vector<std::string>& Keys, const std::string& Before, const std::string& Current,
                int Step);

// Shows the payment at Index of Keys (clamped) as the button Sender would,
// with Next and Prior enabled where there is one more.
template <class Form>
void upShowPaymentAt(Form& F, const std::vector<std::string>& Keys, int Index, TComponent* Sender) {
  F.TableEmpty = Keys.empty();
  if (Keys.empty()) return;
  const int last = static_cast<int>(Keys.size()) - 1;
  Index = Index < 0 ? 0 : Index > last ? last : Index;
  F.upShowCurrent(Keys[Index], Sender);
  F.btnNext->SetEnabled(Index < last);
  F.btnPrior->SetEnabled(Index > 0);
}

// Shows the payment Next (Step 1) or Prior (Step -1) from Before, which was
// just left (Current: the payment shown now), as the button Sender would,
// or as that button when Sender is null. Prior from a new payment (FromNew)
// shows the last one stored.
template <class Form>
void upShowStepFrom(Form& F, const std::vector<std::string>& Keys, const std::string& Before,
                    const std::string& Current, int Step, bool FromNew, TComponent* Sender) {
  const int index = FromNew && Step < 0 ? static_cast<int>(Keys.size()) - 1 : ufStepIndex(Keys, Before, Current, Step);
  TComponent* button = Step > 0 ? F.btnNext : F.btnPrior;
  upShowPaymentAt(F, Keys, index, Sender != nullptr ? Sender : button);
}

// The currency line of a payment ("rate-to id = rate-from home"): a stored
// payment (Stored) shows its own CUR_ID and rates; a new one the currency
// of its party (PartyTable, PartyKey) with that currency's rates, which
// are written into the header. Empty with multiple currencies off, or when
// the party has no currency or a rate is missing. CurrencyId: the
// payment's currency (left as it was when none could be read).
std::string ufPaymentCurrencyLine(TPaymentStore& Store, TDocRow& Header, bool Stored, const char* PartyTable,
                                  const char* PartyKey, std::string& CurrencyId);

}  // namespace norvik
