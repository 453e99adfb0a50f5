/*
 * Decides which payment an entry form shows next, opens the document behind a grid row and builds
 * the currency line. The moves work on a list of keys in ascending order and find a missing key's
 * place by binary search, so an unsorted list would give wrong neighbours. upMoveOnAfterRefusal
 * tells the user, lets ufMoveOnTarget choose the index, then runs one of the form's steps.
 */
#include "payments/forms/payment_moves.h"

#include <algorithm>

#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/main_window.h"

namespace norvik {

// The place of Key is taken before it is erased, because afterwards the following key slides into
// that same index. From A, B, C without B, place is 1: Next gives 1 (now C) and Prior gives 0 (A).
// Without C, Next finds place 2 equal to the size, asks, and wraps to 0 on OK.
int ufMoveOnTarget(std::vector<std::string>& Keys, const std::string& Key, TPaymentMove Move) {
  auto T = [](const std::string& English) { return ufTranslateText(English); };
  const auto place = static_cast<int>(std::lower_bound(Keys.begin(), Keys.end(), Key) - Keys.begin());
  if (auto at = std::find(Keys.begin(), Keys.end(), Key); at != Keys.end()) Keys.erase(at);
  if (Keys.empty()) return -1;
  auto ask = [&](const std::string& Where, const std::string& Question) {
    return MessageDlg(T(Where) + "  " + T(Question), mtConfirmation, mbOKCancel, 0) == mrOk;
  };
  if (Move == TPaymentMove::Next) {
    if (place < static_cast<int>(Keys.size())) return place;
    return ask("The record is at the end of table", "Go to First record or Cancel?") ? 0 : -1;
  }
  if (place <= 0) {
    return ask("The record is at beginning of table", "Go to last record or Cancel?")
               ? static_cast<int>(Keys.size()) - 1
               : -1;
  }
  // Prior steps back without a question; Other has no direction of its own, so the user confirms
  // first.
  if (Move == TPaymentMove::Prior ||
      MessageDlg(T("Go to previous record or Cancel?"), mtConfirmation, mbOKCancel, 0) != mrCancel) {
    return place - 1;
  }
  return -1;
}

int ufPaymentIndex(const std::vector<std::string>& Keys, const std::string& Key) {
  if (Key.empty()) return -1;
  auto at = std::find(Keys.begin(), Keys.end(), Key);
  if (at != Keys.end()) return static_cast<int>(at - Keys.begin());
  // For 10, 20, 30 and a missing 25 the search gives 2, so the result is 1 (20). A key before the
  // first gives -1, which a step of one forward turns into the first payment.
  return static_cast<int>(std::lower_bound(Keys.begin(), Keys.end(), Key) - Keys.begin()) - 1;
}

int ufStepIndex(const std::vector<std::string>& Keys, const std::string& Before, const std::string& Current,
                int Step) {
  if (auto at = std::find(Keys.begin(), Keys.end(), Before); at != Keys.end()) {
    // The result may be -1 or one past the end; upShowPaymentAt clamps it.
    return static_cast<int>(at - Keys.begin()) + Step;
  }
  // Next goes on past Current, Prior to Current itself (to the one before
  // where it stood when it is not stored).
  return ufPaymentIndex(Keys, Current) + (Step > 0 ? Step : 0);
}

void upMoveOnAfterRefusal(std::vector<std::string> Keys, const std::string& Key, TPaymentMove Move, bool& TableEmpty,
                          const TMoveOnSteps& Steps) {
  ufInform(ufTranslateText("Could not edit this record because other changing it...") + Steps.Separator +
           ufTranslateText("Please close that module or select other record."));
  const int target = ufMoveOnTarget(Keys, Key, Move);
  TableEmpty = Keys.empty();
  // An empty list also gives target -1, so it is tested first; otherwise the form would close
  // instead of starting a new payment.
  if (Keys.empty()) {
    Steps.StartNew();
  } else if (target < 0) {
    Steps.Close();
  } else {
    Steps.Show(Keys[target]);
  }
}

void upDrillIntoDocument(const TDocRow& Document, const char* NumberField, std::initializer_list<TDrillTarget> Targets,
                         char Separator, const std::function<void()>& Save) {
  const std::string number = ufTrimStr(Document.Text(NumberField));
  if (number.empty()) return;
  const std::string kind = UpperCaseText(ufTrimStr(Document.Text("TRAN_TYPE")));
  auto target = std::find_if(Targets.begin(), Targets.end(), [&](const TDrillTarget& t) { return kind == t.Kind; });
  if (target == Targets.end()) return;
  auto* main = dynamic_cast<TfrmMain*>(norvik::Application->MainForm());
  if (main == nullptr) return;
  // Save comes after the checks, so a row that cannot be opened saves nothing. The drill text must
  // be set before the click, since the opened form looks for it when it is activated.
  Save();
  ProgramSettings().gDrillDownNo = number + Separator + target->Form;
  main->upButtonClick(main->MenuItem(target->Command));
}

std::string ufPaymentCurrencyLine(TPaymentStore& Store, TDocRow& Header, bool Stored, const char* PartyTable,
                                  const char* PartyKey, std::string& CurrencyId) {
  const TProgramSettings& s = ProgramSettings();
  if (!s.gMultipleCurrency) return {};
  std::string rateFr, rateTo;
  if (Stored) {
    CurrencyId = ufTrimStr(Header.Text("CUR_ID"));
    rateFr = Header.Text("RATE_FR");
    rateTo = Header.Text("RATE_TO");
  } else {
    TDocRow party, currency;
    if (!Store.FindRow(PartyTable, PartyKey, Header.Text(PartyKey), party)) return {};
    CurrencyId = ufTrimStr(party.Text("CUR_ID"));
    if (CurrencyId.empty() || !Store.FindRow("CUR.DB", "CUR_ID", CurrencyId, currency)) return {};
    rateFr = currency.Text("RATE_FR");
    rateTo = currency.Text("RATE_TO");
    // Showing the line of a new payment also changes its header, so the rates shown are the ones
    // saved with it.
    Header.Set("CUR_ID", CurrencyId);
    Header.Set("RATE_FR", currency.Get("RATE_FR"));
    Header.Set("RATE_TO", currency.Get("RATE_TO"));
  }
  if (ufTrimStr(rateFr).empty() || ufTrimStr(rateTo).empty()) return {};
  // With RATE_TO 1, currency USD, RATE_FR 32 and home currency NTD the line reads "1 USD = 32
  // NTD".
  return rateTo + " " + CurrencyId + " = " + rateFr + " " + s.gHomeCurrency;
}

}  // namespace norvik
