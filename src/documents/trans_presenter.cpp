/*
 * Keeps a document form's state as plain values: events change the header state, the page, the
 * active side and the button flags, and the questions a form asks are answered from them.
 * HeaderStateChanged feeds the state that NewRefusal, GridExit and Pending read, and
 * AutoSaveAction and LeaveAction build on Pending. Saved and Cancelled reset flags and buttons but
 * not that state, so the header's return to browsing must still be reported for Pending to turn
 * false. A fixed table keyed by form name supplies print codes and bar-code switches.
 */
#include "documents/trans_presenter.h"

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

struct TFormPrint {
  const char* FormName;
  char Code;
  const char* KeyField;
  // A pointer to member and not a value, so the switch is read from the current settings on each
  // query.
  bool TProgramSettings::*BarCode;
};

// Some forms share a key field or a bar-code setting, so a row is found by its form name and not
// by those. The credit memo, for example, uses the invoice's switch.
constexpr TFormPrint kForms[] = {
    {"frmInvoice", 'I', "INVOHD_ID", &TProgramSettings::gBarCodeInvoice},
    {"frmPQ", 'Q', "SOHD_ID", &TProgramSettings::gBarCodeQuotation},
    {"frmSO", 'O', "SOHD_ID", &TProgramSettings::gBarCodeSaleOrder},
    {"frmCrMemo", 'C', "INVOHD_ID", &TProgramSettings::gBarCodeInvoice},
    {"frmReceive", 'R', "RECEHD_ID", &TProgramSettings::gBarCodeReceive},
    {"frmPO", 'P', "POHD_ID", &TProgramSettings::gBarCodePurchaseOrder},
    {"frmDbMemo", 'D', "RECEHD_ID", &TProgramSettings::gBarCodeReceive},
    {"frmLend", 'L', "SOHD_ID", &TProgramSettings::gBarCodeLend},
    {"frmRLend", 'X', "INVOHD_ID", &TProgramSettings::gBarCodeRLend},
    {"frmBorrow", 'F', "POHD_ID", &TProgramSettings::gBarCodeBorrow},
    {"frmRBorrow", 'Y', "RECEHD_ID", &TProgramSettings::gBarCodeRBorrow},
};

// The comparison is exact, including case. The result points into the static table and stays
// valid; a name without a row gives null, which callers must test.
const TFormPrint* FormOf(std::string_view FormName) {
  for (const TFormPrint& form : kForms) {
    if (FormName == form.FormName) return &form;
  }
  return nullptr;
}

}  // namespace

TTransPresenter::TTransPresenter(std::string FormName) : formName_(std::move(FormName)) {}

void TTransPresenter::HeaderStateChanged(TTransState State) {
  state_ = State;
  const bool editing = State != TTransState::Browse;
  buttons_.Party = State == TTransState::Insert;
  buttons_.Save = editing;
  buttons_.Cancel = editing;
}

// Only ever closes the combo; the next change to the insert state opens it again.
void TTransPresenter::LinePosted(bool PartyChosen) {
  if (PartyChosen) buttons_.Party = false;
}

std::string TTransPresenter::ufPartyIdField(std::string_view NameField) {
  std::string field(NameField);
  // Only a "_NAME" at the very end is replaced: in "CUST_NAME" it starts at 4, and 4 + 5 equals
  // the length 9, giving "CUST_ID". A field without that ending comes back unchanged.
  const std::size_t suffix = field.rfind("_NAME");
  if (suffix != std::string::npos && suffix + 5 == field.size()) field.replace(suffix, 5, "_ID");
  return field;
}

std::optional<std::string> TTransPresenter::ufPartyMissing(std::string_view NameField, std::string_view Name,
                                                           std::string_view Id) {
  if (!ufTrimStr(Name).empty() && !ufTrimStr(Id).empty()) return std::nullopt;
  // A name typed but not found leaves the key empty: that is no party either.
  if (SameText(NameField, "VEND_NAME")) return std::string("Please select a vendor.");
  return std::string("Please select a customer.");
}

void TTransPresenter::GridEnter() {
  active_ = TTransSource::Lines;
  buttons_.Delete = true;
}

void TTransPresenter::GridExit() {
  active_ = TTransSource::Header;
  // A document still being inserted has no next one to step to, so Next stays off until the header
  // leaves the insert state.
  buttons_.Next = state_ != TTransState::Insert;
  buttons_.Prior = true;
  buttons_.Find = true;
}

void TTransPresenter::PageShown(TTransPage Page) {
  page_ = Page;
  // The other pages leave the active side as it was.
  if (Page == TTransPage::Document) active_ = TTransSource::Header;
}

std::optional<std::string> TTransPresenter::NewRefusal(bool AddRight) const {
  // Outside the document page the right alone is not enough: a user with the add right is still
  // refused while the header is in the edit or browse state.
  const bool allowed = page_ == TTransPage::Document ? AddRight : AddRight && state_ == TTransState::Insert;
  if (!allowed) return std::string("You do not have the access right to add.");
  return std::nullopt;
}

void TTransPresenter::NewDone() {
  buttons_.Prior = true;
  buttons_.Next = false;
}

bool TTransPresenter::TakeGoLast() {
  // Reading the flag also clears it, so one cancel affects a single press of Next or Prior.
  const bool last = GoLastOnNavigate;
  GoLastOnNavigate = false;
  return last;
}

void TTransPresenter::NavigationDone(bool Forward, bool AtEnd, bool AtOtherEnd) {
  if (page_ == TTransPage::Document) active_ = TTransSource::Header;
  // Stepping forward onto the last of several documents turns Next off and Prior on. With one
  // document both ends are reached and both go off. Print and Delete are left as they were.
  if (AtEnd) {
    (Forward ? buttons_.Next : buttons_.Prior) = false;
    (Forward ? buttons_.Prior : buttons_.Next) = !AtOtherEnd;
    return;
  }
  buttons_.Next = true;
  buttons_.Prior = true;
  if (page_ == TTransPage::Document) {
    buttons_.Print = true;
    buttons_.Delete = true;
  }
}

void TTransPresenter::FindDone() {
  GoLastOnNavigate = false;
  buttons_.Next = true;
  buttons_.Prior = true;
}

void TTransPresenter::Saved() {
  DocumentModified = false;
  LinesChanged = false;
  buttons_.New = true;
  buttons_.Save = false;
  buttons_.Cancel = false;
}

void TTransPresenter::Cancelled(bool FromCode, bool HasCurrentRecord) {
  // Set on each cancel, so a later cancel that leaves a current record also drops an earlier
  // request to go last.
  GoLastOnNavigate = FromCode && !HasCurrentRecord;
  DocumentModified = false;
  LinesChanged = false;
  buttons_.Save = false;
  buttons_.Cancel = false;
}

bool TTransPresenter::Pending() const { return state_ != TTransState::Browse || DocumentModified; }

bool TTransPresenter::PageChangeRefused(bool NameEmpty, bool LineWithoutWarehouse, std::string& Message) const {
  Message.clear();
  // The empty name is tested first and leaves Message empty, so the caller must go by the result
  // and not by whether there is a text.
  if (NameEmpty) return true;
  if (LineWithoutWarehouse) Message = "Please select a Warehouse for this item.";
  return LineWithoutWarehouse;
}

TPendingAction TTransPresenter::AutoSaveAction(bool NameEmpty) const {
  return Pending() && !NameEmpty ? TPendingAction::Save : TPendingAction::None;
}

TPendingAction TTransPresenter::LeaveAction(bool NameEmpty) const {
  if (!Pending()) return TPendingAction::None;
  return NameEmpty ? TPendingAction::Cancel : TPendingAction::Save;
}

std::optional<std::string> TTransPresenter::TakeDrillDown(std::string& Request) const {
  // An empty form name would be found in any request, so it is ruled out first. A request for
  // another form is left untouched for that form to take.
  if (formName_.empty() || Request.find(formName_) == std::string::npos) return std::nullopt;
  // "1001", chr(2), "frmSO" gives "1001" to the form named frmSO.
  std::string number = Request.substr(0, Request.find('\x02'));
  Request.clear();
  return ufTrimStr(number);
}

bool TTransPresenter::BarCodeMove(bool LineInserting, std::string_view PartNo) const {
  return LineInserting && !ufTrimStr(PartNo).empty() && ufBarCodeSwitch(formName_);
}

std::string TTransPresenter::DeleteQuestion(std::string_view TranTypeText) const {
  // On the payment page the active side does not matter. A type text of "Credit Memo" gives "Do
  // you want to delete this Credit Memo?", and a blank one falls back to "entry".
  if (page_ == TTransPage::Payment) {
    const std::string kind = ufTrimStr(TranTypeText);
    return kind.empty() ? std::string("Do you want to delete this entry?") : "Do you want to delete this " + kind + "?";
  }
  return active_ == TTransSource::Lines ? "Do you want to delete this item?" : "Do you want to delete this transaction?";
}

TPrintCode TTransPresenter::ufPrintCode(std::string_view FormName) {
  const TFormPrint* form = FormOf(FormName);
  return form == nullptr ? TPrintCode{} : TPrintCode{form->Code, form->KeyField};
}

std::string TTransPresenter::ufRightsMenuName(std::string_view FormName) {
  // The first three characters are dropped without being compared: "frmPQ" gives "mnuPQ", and a
  // name of three characters or fewer gives just "mnu".
  std::string name = "mnu" + std::string(FormName.size() > 3 ? FormName.substr(3) : std::string_view());
  if (name == "mnuSO") return "mnuSOrder";
  if (name == "mnuPO") return "mnuPOrder";
  if (name == "mnuLend" || name == "mnuRLend" || name == "mnuBorrow" || name == "mnuRBorrow") return "mnuBLR";
  return name;
}

bool TTransPresenter::ufBarCodeSwitch(std::string_view FormName) {
  const TFormPrint* form = FormOf(FormName);
  // The null test must come first; a form without a row counts as switched off.
  return form != nullptr && ProgramSettings().*(form->BarCode);
}

}  // namespace norvik
