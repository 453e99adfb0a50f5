/*
 * Lets the user enter, browse, change and delete checks one at a time, for customers or vendors
 * depending on side_. The store does the reading and writing, while open_ holds the check on
 * screen: upShowRow copies it into the controls and upReadControls copies them back. A changed
 * control runs upControlChanged, which sets modified_ and has upSetEditable work out the buttons
 * again. That reaction is muted by showing_ while the form fills its own controls, and by locked_
 * while the store does not allow editing. New, Next, Prior and Find go through ufLeaveCheck first,
 * so entries are saved or given up by consent.
 */
#include "payments/forms/check_entry_form.h"

#include <cmath>

#include "common/forms/date_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "ledger/ledger_tables.h"
#include "payments/forms/check_dialog.h"
#include "platform/core/conversions.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"

namespace norvik {

namespace {

constexpr int kEntryCaptionLeft = 12;
constexpr int kEntryControlLeft = 150;
constexpr int kEntryRowStep = 32;

// Gives the store its translator. The form shows the messages the store returns as they are, but
// translates its own texts itself.
TDocumentStoreEnv EntryStoreEnv() {
  TDocumentStoreEnv env;
  env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  return env;
}

}  // namespace

TfrmCheckEntry::TfrmCheckEntry(TComponent* AOwner, TCheckSide Side)
    : TfrmNewMaster(AOwner), side_(Side), store_(Side, EntryStoreEnv()) {
  const bool ar = Side == TCheckSide::Receivable;
  SetName(ar ? "frmCheckEntryAR" : "frmCheckEntryAP");
  SetCaption(ar ? "AR Check Entry" : "AP CheckEntry");
  open_.Side = Side;
  int row = 0;
  // Uses the current row without moving on, so each caption has to be made before place() is
  // called for its control. Row 1, for example, puts the caption at 49 and the control at 46.
  auto caption = [this, &row](const char* Name, const char* Text) {
    auto* label = MakeControl<TLabel>(this, pnlBackground, Name, kEntryCaptionLeft, 17 + row * kEntryRowStep, 134, 18);
    label->SetCaption(Text);
    return label;
  };
  auto place = [&row](TControl* Control) {
    Control->SetTop(14 + row * kEntryRowStep);
    ++row;
  };
  lblCheckNo = caption("lblCheckNo", "Check No.");
  edtCheckNo = MakeControl<TEdit>(this, pnlBackground, "edtCheckNo", kEntryControlLeft, 0, 200, 22);
  edtCheckNo->SetMaxLength(20);
  place(edtCheckNo);
  lblCashDate = caption("lblCashDate", "Cash Date");
  edtCashDate = MakeControl<TcDateEdit>(this, pnlBackground, "edtCashDate", kEntryControlLeft, 0, 140, 22);
  place(edtCashDate);
  lblCheckType = caption("lblCheckType", "Check Type");
  cbxCheckType = MakeControl<TComboBox>(this, pnlBackground, "cbxCheckType", kEntryControlLeft, 0, 200, 22);
  place(cbxCheckType);
  lblCustVend = caption("lblCustVend", ar ? "Customer" : "Vendor");
  cbxCustVend = MakeControl<TComboBox>(this, pnlBackground, "cbxCustVend", kEntryControlLeft, 0, 300, 22);
  cbxCustVend->SetStyle(csDropDownList);
  place(cbxCustVend);
  lblCheckAmt = caption("lblCheckAmt", "Check Amount");
  edtCheckAmt = MakeControl<TEdit>(this, pnlBackground, "edtCheckAmt", kEntryControlLeft, 0, 140, 22);
  place(edtCheckAmt);
  lblBankName = caption("lblBankName", ar ? "Pay Bank" : "Issue Bank");
  cbxBankName = MakeControl<TComboBox>(this, pnlBackground, "cbxBankName", kEntryControlLeft, 0, 200, 22);
  cbxBankName->SetStyle(csDropDownList);
  place(cbxBankName);
  lblOffsetAcct = caption("lblOffsetAcct", "Offset Account");
  cbxOffsetAcct = MakeControl<TComboBox>(this, pnlBackground, "cbxOffsetAcct", kEntryControlLeft, 0, 200, 22);
  cbxOffsetAcct->SetStyle(csDropDownList);
  place(cbxOffsetAcct);
  lblStatus = caption("lblStatus", "Check Status");
  edtStatus = MakeControl<TEdit>(this, pnlBackground, "edtStatus", kEntryControlLeft, 0, 200, 22);
  // The status is for display only: it is never read back into the row, and upSetEditable leaves
  // this box disabled.
  edtStatus->SetReadOnly(true);
  edtStatus->SetEnabled(false);
  place(edtStatus);

  const TNotifyEvent changed = [this](TComponent*) { upControlChanged(); };
  edtCheckNo->OnChange = changed;
  edtCheckAmt->OnChange = changed;
  edtCashDate->OnChange = changed;
  for (TComboBox* combo : {cbxCheckType, cbxCustVend, cbxBankName, cbxOffsetAcct}) combo->OnChange = changed;
  edtCheckAmt->OnKeyPress = [](TComponent*, char& Key) { upNumericKeyPress(Key); };
  for (TControl* input : Inputs()) input->OnKeyUp = Handler(this, &TfrmCheckEntry::edtStatusKeyUp);
  SetHelpContext(ar ? 2401 : 2402);
  OnCreate = Handler(this, &TfrmCheckEntry::FormCreate);
  OnShow = Handler(this, &TfrmCheckEntry::FormShow);
}

// The handlers hold a pointer to this form. Taking them off first keeps a change raised during
// teardown from running upControlChanged on an object already being destroyed.
TfrmCheckEntry::~TfrmCheckEntry() {
  edtCheckNo->OnChange = nullptr;
  edtCheckAmt->OnChange = nullptr;
  edtCashDate->OnChange = nullptr;
  for (TComboBox* combo : {cbxCheckType, cbxCustVend, cbxBankName, cbxOffsetAcct}) combo->OnChange = nullptr;
}

std::vector<TControl*> TfrmCheckEntry::Inputs() const {
  return {edtCheckNo, edtCashDate, cbxCheckType, cbxCustVend, edtCheckAmt, cbxBankName, cbxOffsetAcct, edtStatus};
}

void TfrmCheckEntry::FormCreate(TComponent* /*Sender*/) {
  if (ProgramSettings().gCountry != kCountryTaiwan) {
    // Release() frees the form later rather than on the spot, so FormShow may still arrive; this
    // flag makes it return before it fills anything.
    refused_ = true;
    ShowMessage(ufTranslateText(kTaiwaneseOnly));
    Release();
    return;
  }
  upTranslateForm(this);
}

void TfrmCheckEntry::FormShow(TComponent* /*Sender*/) {
  if (refused_) return;
  upFillWorkArea(this);
  // Clearing and filling the lists may raise OnChange, which must not count as the user's edit. It
  // is switched off again before upStartNew.
  showing_ = true;
  edtCashDate->SetrDateFormat(ProgramSettings().gDateFormat);
  const TCheckSideDef& def = store_.Def();
  cbxCustVend->Items().Clear();
  // The name index puts the customers or vendors in order of name.
  for (const std::string& name : ufCheckListColumn(def.PartyTable, side_ == TCheckSide::Receivable ? "byCust_Name"
                                                                                                    : "byVend_Name",
                                                   def.PartyName)) {
    cbxCustVend->Items().Add(name);
  }
  cbxBankName->Items().Clear();
  for (const std::string& bank : ufCheckListColumn("BANK.DB", "byBANK_NO", "BANK_NO")) cbxBankName->Items().Add(bank);
  cbxOffsetAcct->Items().Clear();
  for (const std::string& account : ufCheckListColumn("GLCHART.DB", "byACCT_NO", "ACCT_NO", true)) {
    cbxOffsetAcct->Items().Add(account);
  }
  cbxCheckType->Items().Clear();
  for (const std::string& type : CommaListItems(ufCompanySetting("Check-Check_Type", "RscMemo"))) {
    // Blank entries of the comma list, as between two commas in a row, are left out.
    if (!Trim(type).empty()) cbxCheckType->Items().Add(Trim(type));
  }
  showing_ = false;
  upStartNew();
}

// When the store refuses a new check, the form falls back to the last stored one. If there is none
// either, it stays as it is.
void TfrmCheckEntry::upStartNew() {
  TOpenCheck check;
  if (TStoreResult made = store_.NewCheck(check); !made) {
    if (!made.Message.empty()) ShowMessage(made.Message);
    const std::vector<std::string> keys = store_.ufKeys();
    if (!keys.empty()) upShowCheck(keys.back());
    return;
  }
  open_ = std::move(check);
  upShowRow();
  if (edtCheckNo->CanFocus()) edtCheckNo->SetFocus();
}

void TfrmCheckEntry::upShowCheck(const std::string& BatId) {
  // Loaded into a local first, so a failed load leaves the open check and the screen unchanged.
  TOpenCheck check;
  if (TStoreResult loaded = store_.Load(BatId, check); !loaded) {
    ShowMessage(loaded.Message);
    return;
  }
  open_ = std::move(check);
  upShowRow();
}

void TfrmCheckEntry::upShowRow() {
  showing_ = true;
  const TDocRow& row = open_.Row;
  auto choose = [](TComboBox* Combo, const std::string& Value) {
    int index = Combo->Items().IndexOf(Value);
    // These are drop-down lists and can only show what they contain. A stored value that has since
    // left its table is added, as otherwise the box would be blank and upReadControls would write
    // that blank over the value. An empty value selects nothing.
    if (index < 0 && !Value.empty()) {
      Combo->Items().Add(Value);
      index = Combo->Items().IndexOf(Value);
    }
    Combo->SetItemIndex(index);
  };
  edtCheckNo->SetText(row.Text("CHECK_NO"));
  // 0 stands for no date here, and upReadControls turns a 0 back into Null.
  edtCashDate->upSetDate(row.Has("CASH_DATE") ? row.Date("CASH_DATE") : 0);
  cbxCheckType->SetText(row.Text("CHECK_TYPE"));
  choose(cbxCustVend, row.Text(store_.Def().PartyName));
  const Variant amount = row.Get("CHECK_AMT");
  // A missing amount shows as a blank, which keeps it apart from an amount of zero.
  edtCheckAmt->SetText(amount.IsEmpty() || amount.IsNull() ? std::string() : ufAmountCellText(row.Money("CHECK_AMT")));
  choose(cbxBankName, Trim(row.Text("BANK_NO")));
  choose(cbxOffsetAcct, Trim(row.Text("OFFSET_ACCT")));
  edtStatus->SetText(open_.IsNew ? std::string(kNewCheckStatus) : row.Text("STATUS"));
  showing_ = false;
  // Cleared before upSetEditable, which reads it to set the Save and Cancel buttons.
  modified_ = false;
  upSetEditable();
  upEnableNavButtons();
}

void TfrmCheckEntry::upReadControls() {
  TDocRow& row = open_.Row;
  row.Set("CHECK_NO", Trim(edtCheckNo->Text()));
  const TDateTime cash = edtCashDate->DateValue();
  // Only the whole day is stored; the time of day is cut off.
  row.Set("CASH_DATE", cash == 0 ? Variant::Null() : Variant::FromDate(std::floor(cash)));
  row.Set("CHECK_TYPE", Trim(cbxCheckType->Text()));
  // No selection is stored as an empty name, not as whatever text the box may hold.
  row.Set(store_.Def().PartyName, cbxCustVend->ItemIndex() < 0 ? std::string() : cbxCustVend->Text());
  // Stays empty unless the text yields an amount, and is then stored as Null rather than as 0.
  std::optional<Currency> amount;
  ufReadAmountCell(edtCheckAmt->Text(), amount);
  row.Set("CHECK_AMT", amount ? Variant(*amount) : Variant::Null());
  row.Set("BANK_NO", cbxBankName->ItemIndex() < 0 ? std::string() : cbxBankName->Text());
  row.Set("OFFSET_ACCT", cbxOffsetAcct->ItemIndex() < 0 ? std::string() : cbxOffsetAcct->Text());
}

void TfrmCheckEntry::upSetEditable() {
  locked_ = !store_.Editable(open_);
  for (TControl* input : Inputs()) {
    // The number and status boxes are left out: the status box stays disabled, and the number box
    // is made read-only instead. It can thus still take the focus in a locked check, and a key
    // pressed there brings up the message in edtStatusKeyUp.
    if (input != edtCheckNo && input != edtStatus) input->SetEnabled(!locked_);
  }
  edtCheckNo->SetReadOnly(locked_);
  // Complete() judges the row, not the controls, so the row has to catch up with the screen first.
  upReadControls();
  const bool complete = store_.Complete(open_.Row);
  // A new check can be saved as soon as it is complete; a stored one also needs a change.
  btnSave->SetEnabled(!locked_ && complete && (modified_ || open_.IsNew));
  btnCancel->SetEnabled(!locked_ && modified_);
  btnDelete->SetEnabled(!locked_ && !open_.IsNew);
}

void TfrmCheckEntry::upEnableNavButtons() {
  const std::vector<std::string> keys = store_.ufKeys();
  const auto at = std::find(keys.begin(), keys.end(), open_.Key());
  // A check that is not in the key list counts as standing after the last one, so Prior is open to
  // it and Next is not. With keys A, B and C, A has only Next, B has both and C has only Prior.
  btnPrior->SetEnabled(!keys.empty() && (at == keys.end() || at != keys.begin()));
  btnNext->SetEnabled(at != keys.end() && at + 1 != keys.end());
}

void TfrmCheckEntry::upControlChanged() {
  if (showing_ || locked_) return;
  modified_ = true;
  upSetEditable();
}

void TfrmCheckEntry::edtStatusKeyUp(TComponent* /*Sender*/, Word& /*Key*/, TShiftState /*Shift*/) {
  if (locked_) ShowMessage(ufTranslateText(kCheckLocked));
}

bool TfrmCheckEntry::ufSave() {
  upReadControls();
  // Tested here too, although the Save button needs a complete check, because ufLeaveCheck calls
  // this for half-entered ones.
  if (!store_.Complete(open_.Row)) {
    ShowMessage(ufTranslateText(kEnterAllData));
    return false;
  }
  const TStoreResult saved = store_.Save(open_);
  if (!saved) {
    ShowMessage(saved.Message);
    return false;
  }
  // Shows the row as it stands after saving, clears modified_ and updates the navigation buttons.
  upShowRow();
  return true;
}

// Returns true when the form may move to another check. An unchanged check passes at once and a
// changed one is saved without asking; the question comes only when saving fails.
bool TfrmCheckEntry::ufLeaveCheck() {
  if (!modified_) return true;
  if (ufSave()) return true;
  upReadControls();
  // A check that cannot be saved is not left half-entered: it is given up
  // after the question, or the form stays on it.
  if (!ufConfirm(ufTranslateText("Do you want to Cancel all change?"))) return false;
  modified_ = false;
  return true;
}

void TfrmCheckEntry::btnNewClick(TComponent* /*Sender*/) {
  if (!ufLeaveCheck()) return;
  upStartNew();
}

void TfrmCheckEntry::btnSaveClick(TComponent* /*Sender*/) {
  if (locked_) return;
  ufSave();
}

void TfrmCheckEntry::btnCancelClick(TComponent* Sender) {
  // A null Sender marks a call from code and skips the question.
  if (Sender != nullptr && !ufConfirm(ufTranslateText("Do you want to Cancel all change?"))) return;
  if (open_.IsNew) {
    upStartNew();
  } else {
    // Edits already sit in open_.Row, since each change copies the controls there, so undoing them
    // takes a fresh load from the store.
    upShowCheck(open_.Key());
  }
}

void TfrmCheckEntry::btnDeleteClick(TComponent* /*Sender*/) {
  if (locked_ || open_.IsNew) return;
  if (!ufConfirm(ufTranslateText("Are you sure you want to delete current check record?"))) return;
  const TStoreResult deleted = store_.Delete(open_);
  // A message is shown even when the deletion succeeded; only a failure stops here and keeps the
  // check on screen.
  if (!deleted.Message.empty()) ShowMessage(deleted.Message);
  if (!deleted) return;
  const std::vector<std::string> keys = store_.ufKeys();
  // The deleted check has to be replaced on screen: by the last one stored, or by a new one when
  // none is left.
  if (keys.empty()) {
    upStartNew();
  } else {
    upShowCheck(keys.back());
  }
}

void TfrmCheckEntry::btnNextClick(TComponent* /*Sender*/) {
  if (!ufLeaveCheck()) return;
  // Read after ufLeaveCheck, because saving there may have added the current check to the keys.
  const std::vector<std::string> keys = store_.ufKeys();
  const auto at = std::find(keys.begin(), keys.end(), open_.Key());
  if (at != keys.end() && at + 1 != keys.end()) upShowCheck(*(at + 1));
  upEnableNavButtons();
}

void TfrmCheckEntry::btnPriorClick(TComponent* /*Sender*/) {
  if (!ufLeaveCheck()) return;
  const std::vector<std::string> keys = store_.ufKeys();
  const auto at = std::find(keys.begin(), keys.end(), open_.Key());
  // From a check that is not in the list, Prior goes to the last stored one. With keys A, B and C
  // that is C; from C it goes to B, and from A it does not move.
  if (at == keys.end() && !keys.empty()) {
    upShowCheck(keys.back());
  } else if (at != keys.end() && at != keys.begin()) {
    upShowCheck(*(at - 1));
  }
  upEnableNavButtons();
}

void TfrmCheckEntry::btnFindClick(TComponent* /*Sender*/) {
  if (!ufLeaveCheck()) return;
  std::string number;
  if (!InputQuery(ufTranslateText("Select a Record"), ufTranslateText("Check No."), number)) return;
  // Loads the checks in key order until a number matches, so the first of several equal numbers
  // wins. The comparison is exact apart from outer blanks. A check that fails to load is passed
  // over, and without a match the form stays where it is.
  for (const std::string& key : store_.ufKeys()) {
    TOpenCheck check;
    if (store_.Load(key, check) && Trim(check.Row.Text("CHECK_NO")) == Trim(number)) {
      open_ = std::move(check);
      upShowRow();
      return;
    }
  }
}

void TfrmCheckEntry::btnHelpClick(TComponent* /*Sender*/) {
  // The topic numbers are the same as those given to SetHelpContext in the constructor; change
  // both together.
  upShowHelp("Help/RIRADOR.HLP", side_ == TCheckSide::Receivable ? 2401 : 2402);
}

TfrmCheckEntryAR::TfrmCheckEntryAR(TComponent* AOwner) : TfrmCheckEntry(AOwner, TCheckSide::Receivable) {}

TfrmCheckEntryAP::TfrmCheckEntryAP(TComponent* AOwner) : TfrmCheckEntry(AOwner, TCheckSide::Payable) {}

}  // namespace norvik
