/*
 * Runs the entry windows for bank deposits and withdrawals: a shared base builds the controls,
 * moves one record between the store and the screen and handles the buttons, and two subclasses
 * add what differs by kind. A record loaded or started by the store lands in open_, upShowRow puts
 * it on the controls, and ufReadControls brings the controls back into it before a save. Two flags
 * steer this: showing_ marks changes made by code, so that they are not taken for edits, and
 * pending_ marks a user's edit that is not saved yet. New, Next, Prior and Find settle a changed
 * record through ResolvePending before another one takes its place.
 */
#include "payments/forms/deposit_forms.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/print_launcher.h"

namespace norvik {

namespace {

constexpr int kCaptionLeft = 12;
constexpr int kControlLeft = 150;
// Field rows start at 14 + row * 30, so the total on row 4 stands at 134; labels sit 3 lower to
// line up with the text in the box.
constexpr int kRowStep = 30;


// The store translates its own messages through this hook, so they go straight to ufInform, while
// English texts written in the forms go through upTellTranslated or ufTranslateText.
TDocumentStoreEnv FormStoreEnv() {
  TDocumentStoreEnv env;
  env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  return env;
}

// The rows of a list table: the key and the text shown.
struct TListRow {
  std::string Key, Text;
};
// Rows come in the order of Index, which becomes the order in the combo box. Filter is compared
// with ACCT_FLAG alone, so a table without that field must pass null. A missing table gives an
// empty list and the form still opens.
std::vector<TListRow> ReadList(const char* Table, const char* Index, const char* Filter,
                               const std::function<TListRow(TCTable&)>& Row) {
  TCTable table(nullptr);
  table.SetDatabaseName("Norvikdbase");
  table.SetTableName(Table);
  std::vector<TListRow> rows;
  if (!table.Exists()) return rows;
  table.SetIndexName(Index);
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) {
    if (Filter != nullptr && table.FieldByName("ACCT_FLAG")->AsString() != Filter) continue;
    rows.push_back(Row(table));
  }
  table.Close();
  return rows;
}

}  // namespace

// ---- TfrmDepoMaster ----

TfrmDepoMaster::TfrmDepoMaster(TComponent* AOwner, TDepositKind Kind)
    : TForm(AOwner, fsMDIChild), kind_(Kind), store_(FormStoreEnv()) {
  const TDepositKindDef& def = ufDepositKind(Kind);
  SetName(def.FormName);
  SetCaption(def.Caption);
  SetClientWidth(720);
  SetClientHeight(420);
  open_.Kind = Kind;

  pnlButtons = MakeButtonPanel(this);
  btnNext = AddSideButton(this, pnlButtons, "btnNext", "Nex&t", Handler(this, &TfrmDepoMaster::btnNextClick));
  btnPrior = AddSideButton(this, pnlButtons, "btnPrior", "P&rior", Handler(this, &TfrmDepoMaster::btnPriorClick));
  btnFind = AddSideButton(this, pnlButtons, "btnFind", "&Find", Handler(this, &TfrmDepoMaster::btnFindClick));
  btnNew = AddSideButton(this, pnlButtons, "btnNew", "&New", [this](TComponent* Sender) { btnNewClick(Sender); });
  btnSave = AddSideButton(this, pnlButtons, "btnSave", "&Save", [this](TComponent* Sender) { btnSaveClick(Sender); });
  btnCancel =
      AddSideButton(this, pnlButtons, "btnCancel", "&Cancel", [this](TComponent* Sender) { btnCancelClick(Sender); });
  btnDelete = AddSideButton(this, pnlButtons, "btnDelete", "D&elete", Handler(this, &TfrmDepoMaster::btnDeleteClick));
  btnPrint = AddSideButton(this, pnlButtons, "btnPrint", "&Print", Handler(this, &TfrmDepoMaster::btnPrintClick));
  btnHelp = AddSideButton(this, pnlButtons, "btnHelp", "&Help", Handler(this, &TfrmDepoMaster::btnHelpClick));
  btnClose = AddSideButton(this, pnlButtons, "btnClose", "Cl&ose", Handler(this, &TfrmDepoMaster::btnCloseClick));

  pnlFields = MakeControl<TPanel>(this, this, "pnlFields", 0, 0, 560, 420);
  pnlFields->SetAlign(alClient);
  auto caption = [this](const char* Name, const char* Text, int Row) {
    auto* label = MakeControl<TLabel>(this, pnlFields, Name, kCaptionLeft, 14 + Row * kRowStep + 3, 134, 18);
    label->SetCaption(Text);
    return label;
  };
  const bool deposit = Kind == TDepositKind::Deposit;
  dbedtDepositID = MakeControl<TEdit>(this, pnlFields, "dbedtDepositID", kControlLeft, 0, 60, 22);
  // Hidden: upShowRow writes the record key here, and ufReadControls does not read it back, so the
  // control cannot change the key.
  dbedtDepositID->SetVisible(false);
  lblNo = caption("lblNo", deposit ? "Deposit No" : "Withdrawal No", 0);
  udbedtNo = MakeControl<TEdit>(this, pnlFields, "udbedtNo", kControlLeft, 14, 140, 22);
  udbedtNo->SetMaxLength(10);
  lblDate = caption("lblDate", deposit ? "Deposit Date" : "Withdrawal Date", 1);
  dbedtDate = MakeControl<TcDateEdit>(this, pnlFields, "dbedtDate", kControlLeft, 14 + kRowStep, 140, 22);
  dbedtDate->SetrDateFormat(ProgramSettings().gDateFormat);
  lblBank = caption("lblBank", deposit ? "Deposit Bank" : "Withdrawal Bank", 2);
  cboPlusBank = MakeControl<TComboBox>(this, pnlFields, "cboPlusBank", kControlLeft, 14 + 2 * kRowStep, 380, 22);
  // A pick-only list: the choice is always a position in the items, which the parallel lists
  // bankIds_ and accountNos_ turn back into a key.
  cboPlusBank->SetStyle(csDropDownList);
  lblOffsetAccount = caption("lblOffsetAccount", "Offset Account", 3);
  cboPlusOffsetAccount =
      MakeControl<TComboBox>(this, pnlFields, "cboPlusOffsetAccount", kControlLeft, 14 + 3 * kRowStep, 380, 22);
  cboPlusOffsetAccount->SetStyle(csDropDownList);
  lblTotal = caption("lblTotal", deposit ? "Deposit Total" : "Withdrawal Total", 4);
  udbedtTotal = MakeControl<TEdit>(this, pnlFields, "udbedtTotal", kControlLeft, 14 + 4 * kRowStep, 140, 22);
  lblStaff = caption("lblStaff", "Staff", 5);
  dbcboStaff = MakeControl<TComboBox>(this, pnlFields, "dbcboStaff", kControlLeft, 14 + 5 * kRowStep, 240, 22);
  dbcboStaff->SetStyle(csDropDownList);
  lblNote = caption("lblNote", "Note", 6);
  udbedtNote = MakeControl<TEdit>(this, pnlFields, "udbedtNote", kControlLeft, 14 + 6 * kRowStep, 380, 22);
  udbedtNote->SetMaxLength(40);

  // These inputs share one handler, so the edit guard runs on the first change whichever of them
  // was touched.
  const TNotifyEvent changed = [this](TComponent*) { upControlChanged(); };
  for (TEdit* edit : {udbedtNo, udbedtTotal, udbedtNote}) edit->OnChange = changed;
  dbedtDate->OnChange = changed;
  for (TComboBox* combo : {cboPlusBank, cboPlusOffsetAccount, dbcboStaff}) combo->OnChange = changed;
  cboPlusBank->OnExit = Handler(this, &TfrmDepoMaster::cboPlusBankExit);
  dbedtDate->OnExit = Handler(this, &TfrmDepoMaster::dbedtDateExit);

  SetHelpContext(deposit ? 2201 : 2202);
  OnShow = [this](TComponent*) { upFillWorkArea(this); };
  OnActivate = Handler(this, &TfrmDepoMaster::FormActivate);
  OnClose = Handler(this, &TfrmDepoMaster::FormClose);
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  // As in the VCL, the form's OnKeyPress sees keys typed into a control only with key preview on;
  // without it Enter would not act as Tab.
  SetKeyPreview(true);
  // The lists must be filled before a row is shown, because upShowRow finds the bank and the
  // offset account by their position in them. The subclass constructors show the first row right
  // after this.
  upLoadLists();
}

// The form's own members, such as bankIds_, are gone before the base class is destroyed. A change
// or loss of focus raised by a control after that would run a handler on a half-destroyed form, so
// the handlers are unhooked first.
TfrmDepoMaster::~TfrmDepoMaster() {
  for (TEdit* edit : {udbedtNo, udbedtTotal, udbedtNote}) edit->OnChange = nullptr;
  dbedtDate->OnChange = nullptr;
  for (TComboBox* combo : {cboPlusBank, cboPlusOffsetAccount, dbcboStaff}) combo->OnChange = nullptr;
  cboPlusBank->OnExit = nullptr;
  dbedtDate->OnExit = nullptr;
}

// Called by the subclass constructors as their last step and not by the base constructor: showing
// a row calls kind-specific overrides, and virtual calls reach a subclass only once the base part
// is complete.
void TfrmDepoMaster::upFormCreated() {
  upTranslateForm(this);
  // A user who may add starts with a new row; others see the last one.
  if (ufHasModifyRight(open_.Def().RightsName, TRightAdd::AlsoAdd)) {
    // False keeps a refusal silent while the form is opening; the controls then simply stay empty.
    upStartNew(false);
  } else {
    const std::vector<std::string> keys = store_.ufKeys(kind_);
    if (!keys.empty()) upShowKey(keys.back());
  }
  upEnableNavButtons();
}

// Keeps two pairs in step: item i of a combo box belongs to entry i of bankIds_ or accountNos_.
// Whoever adds to one side must add to the other, or a different bank or account would be stored
// than the one shown.
void TfrmDepoMaster::upLoadLists() {
  bankIds_.clear();
  cboPlusBank->Items().Clear();
  for (const TListRow& row : ReadList("BANK.DB", "byBANK_NO", nullptr, [](TCTable& T) {
         return TListRow{T.FieldByName("BANK_ID")->AsString(), T.FieldByName("BANK_NO")->AsString() + "  " +
                                                                   T.FieldByName("BANK_NAME")->AsString() + "  " +
                                                                   T.FieldByName("BANK_ACCT_NAME")->AsString()};
       })) {
    bankIds_.push_back(row.Key);
    // Trimmed because an empty first or last part leaves its two separating spaces at the end of
    // the text.
    cboPlusBank->Items().Add(Trim(row.Text));
  }
  accountNos_.clear();
  cboPlusOffsetAccount->Items().Clear();
  // Only accounts flagged "D" are offered, the detail accounts; one outside them can still join
  // the list through upShowOffset.
  for (const TListRow& row : ReadList("GLCHART.DB", "byACCT_NO", "D", [](TCTable& T) {
         return TListRow{T.FieldByName("ACCT_NO")->AsString(),
                         T.FieldByName("ACCT_NO")->AsString() + "  " + T.FieldByName("ACCT_NAME")->AsString()};
       })) {
    accountNos_.push_back(row.Key);
    cboPlusOffsetAccount->Items().Add(row.Text);
  }
  // Staff needs no key list: the name shown is also the value stored.
  dbcboStaff->Items().Clear();
  for (const TListRow& row : ReadList("SALESMAN.DB", "bySALE_NAME", nullptr, [](TCTable& T) {
         return TListRow{T.FieldByName("SALE_NAME")->AsString(), T.FieldByName("SALE_NAME")->AsString()};
       })) {
    dbcboStaff->Items().Add(row.Text);
  }
}

// Selects Account in the offset box, adding it to the box and to accountNos_ when it is unknown:
// with 3 accounts listed, a new one becomes item 3. An empty account clears the choice.
void TfrmDepoMaster::upShowOffset(const std::string& Account) {
  auto at = std::find(accountNos_.begin(), accountNos_.end(), Account);
  if (at == accountNos_.end() && !Account.empty()) {
    // An account outside the detail list (changed since) still shows.
    accountNos_.push_back(Account);
    cboPlusOffsetAccount->Items().Add(Account);
    // push_back may move the vector's storage and invalidate the old iterator, so the position is
    // taken anew.
    at = accountNos_.end() - 1;
  }
  cboPlusOffsetAccount->SetItemIndex(at == accountNos_.end() ? -1 : static_cast<int>(at - accountNos_.begin()));
}

// Goes through accountNos_ because the box shows the number together with the name. No choice
// gives an empty account.
std::string TfrmDepoMaster::ufOffsetShown() const {
  const int index = cboPlusOffsetAccount->ItemIndex();
  return index < 0 || index >= static_cast<int>(accountNos_.size()) ? std::string()
                                                                      : accountNos_[static_cast<std::size_t>(index)];
}

// Writes open_ to the controls and drops whatever was typed and not yet read into the row.
// showing_ stays on meanwhile so that the change handlers ignore these writes, and its earlier
// value is put back at the end, so a call made while it is already on does not switch it off too
// early.
void TfrmDepoMaster::upShowRow() {
  const bool wasShowing = showing_;
  showing_ = true;
  const TDocRow& row = open_.Row;
  dbedtDepositID->SetText(open_.Key());
  udbedtNo->SetText(open_.Number());
  dbedtDate->upSetDate(row.Has("DATE") ? row.Date("DATE") : 0);
  // A bank that is not in the list shows as no choice, unlike an unknown account or staff name,
  // which is added to its box.
  const auto bank = std::find(bankIds_.begin(), bankIds_.end(), row.Text("BANK_ID"));
  cboPlusBank->SetItemIndex(bank == bankIds_.end() ? -1 : static_cast<int>(bank - bankIds_.begin()));
  upShowOffset(row.Text(open_.Def().OffsetField));
  // An amount never entered shows as an empty box, not as zero.
  const Variant amount = row.Get("AMOUNT");
  udbedtTotal->SetText(amount.IsEmpty() || amount.IsNull() ? std::string()
                                                            : ufAmountCellText(row.Money("AMOUNT")));
  const std::string staff = row.Text("STAFF");
  int staffIndex = dbcboStaff->Items().IndexOf(staff);
  // A name no longer in the staff table is added to the box, so that an old record keeps showing
  // it and the next read of the controls does not lose it.
  if (staffIndex < 0 && !staff.empty()) {
    dbcboStaff->Items().Add(staff);
    staffIndex = dbcboStaff->Items().IndexOf(staff);
  }
  dbcboStaff->SetItemIndex(staffIndex);
  udbedtNote->SetText(row.Text("NOTE"));
  upShowKindControls();
  showing_ = wasShowing;
  // Cleared before the buttons are set, since Save and Cancel are enabled from it.
  pending_ = false;
  upEnableNavButtons();
}

// Copies the controls into open_.Row. The result is false only when the total cannot be read as an
// amount; the other fields are written even then.
bool TfrmDepoMaster::ufReadControls() {
  TDocRow& row = open_.Row;
  row.Set("TRAN_NO", Trim(udbedtNo->Text()));
  const TDateTime date = dbedtDate->DateValue();
  // A date value of 0 means no date and is stored as null. Otherwise the fraction, the time of
  // day, is cut off: 45000.75 becomes 45000.
  row.Set("DATE", date == 0 ? Variant::Null() : Variant::FromDate(std::floor(date)));
  const int bank = cboPlusBank->ItemIndex();
  row.Set("BANK_ID", bank < 0 || bank >= static_cast<int>(bankIds_.size()) ? std::string()
                                                                            : bankIds_[static_cast<std::size_t>(bank)]);
  row.Set(open_.Def().OffsetField, ufOffsetShown());
  std::optional<Currency> amount;
  const bool valid = ufReadAmountCell(udbedtTotal->Text(), amount);
  row.Set("AMOUNT", amount ? Variant(*amount) : Variant::Null());
  row.Set("STAFF", dbcboStaff->ItemIndex() < 0 ? std::string() : dbcboStaff->Text());
  row.Set("NOTE", udbedtNote->Text());
  upReadKindControls();
  return valid;
}

// With an edit pending the row is first refreshed from the controls, so the caller sees what is
// typed though not saved. An unreadable total is not reported here; the amount is whatever
// ufReadControls stored.
const TOpenDeposit& TfrmDepoMaster::Deposit() {
  if (pending_) ufReadControls();
  return open_;
}

// Only the first change after a row is shown gets past this line; once pending_ is set, later ones
// need no new check.
void TfrmDepoMaster::upControlChanged() {
  if (showing_ || pending_) return;
  // The edit guard: without the right, in a closed period or on a
  // withdrawal the check manager wrote, the change is undone.
  const TStoreResult allowed = store_.CheckEdit(open_);
  if (!allowed) {
    if (!allowed.Message.empty()) ufInform(allowed.Message);
    // The typed value has not been read into open_.Row yet, so showing the row again is what
    // undoes the change. A refusal without a message is undone silently.
    upShowRow();
    return;
  }
  pending_ = true;
  upEnableNavButtons();
}

// Sets the buttons from the position of the record among the stored keys. With keys 1, 2, 3,
// record 1 has only Next, 2 has both and 3 only Prior. A new record has no Next, but has Prior as
// soon as anything is stored, since that leads to the last record.
void TfrmDepoMaster::upEnableNavButtons() {
  const std::vector<std::string> keys = store_.ufKeys(kind_);
  const auto at = std::find(keys.begin(), keys.end(), open_.Key());
  const bool stored = !open_.IsNew && at != keys.end();
  btnPrior->SetEnabled(!keys.empty() && (!stored || at != keys.begin()));
  btnNext->SetEnabled(stored && at + 1 != keys.end());
  // A new row nobody has touched keeps New off, as another press would only replace one blank row
  // with the next.
  btnNew->SetEnabled(!open_.IsNew || pending_);
  btnDelete->SetEnabled(!open_.IsNew);
  btnSave->SetEnabled(pending_);
  btnCancel->SetEnabled(pending_ || open_.IsNew);
  btnPrint->SetEnabled(!open_.IsNew || pending_);
}

bool TfrmDepoMaster::ufConfirmSave() {
  return ufAskTranslated("Do you want to save this record?");
}

// A changed row is saved after the question, or cancelled; false when a
// save was refused (the row stays).
static bool ResolvePending(TfrmDepoMaster& Form) {
  // An unchanged row is cancelled too, without a question, so that a new one left blank is given
  // up before the form moves on.
  if (!Form.Pending()) {
    Form.btnCancelClick(nullptr);
    return true;
  }
  if (Form.ufConfirmSave()) {
    Form.btnSaveClick(nullptr);
    // btnSaveClick returns nothing, so pending_ tells the outcome: a refusal leaves it set.
    // Declining the question about a reconciled record cancels the edit and clears it, so that
    // counts as settled.
    return !Form.Pending();
  }
  Form.btnCancelClick(nullptr);
  return true;
}

// The new row is built aside in fresh, so a refusal leaves open_ and the controls untouched. It
// does not settle the row shown before; the callers save or cancel that first. FromButton decides
// whether a refusal is told and whether the number box gets the focus.
void TfrmDepoMaster::upStartNew(bool FromButton) {
  TOpenDeposit fresh;
  const TStoreResult made = store_.NewDeposit(kind_, fresh);
  if (!made) {
    if (FromButton) ufInform(made.Message);
    return;
  }
  open_ = std::move(fresh);
  // The order matters: upRowShown lets the subclass note the offset of the row, upShowRow fills
  // the controls, and upSetTypeControls then locks them to suit the row's type.
  upRowShown();
  upShowRow();
  upSetTypeControls();
  if (FromButton && udbedtNo->CanFocus()) udbedtNo->SetFocus();
}

// A key that cannot be loaded is passed over silently and the present row stays, because open_ is
// replaced only after a successful load.
void TfrmDepoMaster::upShowKey(const std::string& Key) {
  TOpenDeposit loaded;
  if (!store_.Load(kind_, Key, loaded)) return;
  open_ = std::move(loaded);
  upRowShown();
  upShowRow();
  upSetTypeControls();
}

// In the New, Save and Cancel handlers a null Sender marks a call from code. Here it keeps the
// missing right and a refused new row silent.
void TfrmDepoMaster::btnNewClick(TComponent* Sender) {
  if (!ufHasModifyRight(open_.Def().RightsName, TRightAdd::AlsoAdd)) {
    if (Sender != nullptr) upTellTranslated("You do not have the access right to add.");
    return;
  }
  if (pending_ && !ResolvePending(*this)) return;
  // A new row left untouched gives its number back before the next one.
  if (open_.IsNew && !open_.Key().empty()) store_.Cancel(open_);
  upStartNew(Sender != nullptr);
}

// Checks run from the cheapest to the store: readable total, reconciled question, field rules,
// save. Each refusal returns with pending_ unchanged, which the callers use to see that the save
// did not happen. A new row is tried even when untouched; a stored one without changes is left
// alone.
void TfrmDepoMaster::btnSaveClick(TComponent* Sender) {
  if (!pending_ && !open_.IsNew) return;
  if (!ufReadControls()) {
    upTellTranslated("Please input total!");
    upFocusField("AMOUNT");
    return;
  }
  if (ufDepositReconciled(open_.Row) && pending_ &&
      !ufAskTranslated("This record has been Reconciled, are you sure you want to change!")) {
    // Answering no gives up the edit as a whole instead of returning to it.
    btnCancelClick(nullptr);
    return;
  }
  std::string field;
  // Besides the message the check hands back the name of the offending field, which upFocusField
  // turns into a control.
  const std::string refusal = ufDepositFieldRefusal(kind_, open_.Row, field);
  if (!refusal.empty()) {
    upTellTranslated(refusal);
    upFocusField(field);
    return;
  }
  // Taken before the save, because afterwards open_ need no longer count as new.
  const bool wasNew = open_.IsNew;
  const TStoreResult saved = store_.Save(open_);
  if (!saved) {
    ufInform(saved.Message);
    if (saved.Refusal == TStoreRefusal::NoBankAccount) upFocusField("BANK_ID");
    return;
  }
  pending_ = false;
  // After the Save button a new record makes room for the next blank one. A call from code stays
  // on the saved record; btnPrintClick depends on this, since it prints open_.Key() right after
  // saving.
  if (wasNew && Sender != nullptr) {
    upStartNew(false);
  } else {
    upRowShown();
    upShowRow();
  }
  upSetTypeControls();
}

// Only a user's click is asked to confirm; calls from code have settled that already. A new row
// disappears and another takes its place, while a stored one is shown again.
void TfrmDepoMaster::btnCancelClick(TComponent* Sender) {
  if (Sender != nullptr && !ufAskTranslated("Are you sure you want to cancel?")) return;
  const bool wasNew = open_.IsNew;
  const TStoreResult cancelled = store_.Cancel(open_);
  pending_ = false;
  if (!cancelled) {
    ufInform(cancelled.Message);
    return;
  }
  if (wasNew) {
    upAfterRowGone();
  } else {
    upRowShown();
    upShowRow();
  }
  upSetTypeControls();
}

// The row shown went (cancelled while new, deleted): the last row shows, or
// a new one starts when there is none.
void TfrmDepoMaster::upAfterRowGone() {
  const std::vector<std::string> keys = store_.ufKeys(kind_);
  if (keys.empty()) {
    upStartNew(false);
    // A new row was started and is already shown. Otherwise open_ is put on the controls as it
    // stands, so that the two agree.
    if (open_.IsNew && !open_.Key().empty()) return;
    upRowShown();
    upShowRow();
    return;
  }
  upShowKey(keys.back());
}

void TfrmDepoMaster::btnNextClick(TComponent*) {
  // Key and state are noted first, because settling the row can replace open_: cancelling a new
  // one already shows the last record.
  const std::string current = open_.Key();
  const bool wasNew = open_.IsNew;
  if (!ResolvePending(*this)) return;
  // Read after settling, since a save or a cancel can change which keys are stored.
  const std::vector<std::string> keys = store_.ufKeys(kind_);
  const auto at = std::find(keys.begin(), keys.end(), current);
  if (wasNew || at == keys.end() || at + 1 == keys.end()) {
    upEnableNavButtons();
    return;
  }
  upShowKey(*(at + 1));
}

void TfrmDepoMaster::btnPriorClick(TComponent*) {
  const std::string current = open_.Key();
  const bool wasNew = open_.IsNew;
  if (!ResolvePending(*this)) return;
  const std::vector<std::string> keys = store_.ufKeys(kind_);
  if (keys.empty()) return;
  const auto at = std::find(keys.begin(), keys.end(), current);
  // From a new row, or one no longer stored, Prior leads to the last record; from the first record
  // it stays put.
  if (wasNew || at == keys.end()) {
    upShowKey(keys.back());
  } else if (at != keys.begin()) {
    upShowKey(*(at - 1));
  } else {
    upEnableNavButtons();
  }
}

void TfrmDepoMaster::btnFindClick(TComponent*) {
  if (store_.ufKeys(kind_).empty()) {
    upTellTranslated("At the beginning of table.");
    return;
  }
  // Read before the row is settled, because cancelling writes the old number back into this box.
  // Typing the number counts as an edit, so the save question comes before the search.
  const std::string number = Trim(udbedtNo->Text());
  if (!ResolvePending(*this)) return;
  const std::string key = store_.ufFindNumber(kind_, number);
  if (key.empty()) {
    upTellTranslated("Cannot drill down to selected number.");
    return;
  }
  upShowKey(key);
}

void TfrmDepoMaster::btnDeleteClick(TComponent*) {
  if (TStoreResult refused = store_.CheckDelete(open_); !refused) {
    if (!refused.Message.empty()) ufInform(refused.Message);
    return;
  }
  if (!ufAskTranslated("Are you sure you want to Delete this Record ?")) return;
  // Asks about the record as stored, not as edited on screen, because the stored one is what gets
  // deleted.
  if (ufDepositReconciled(open_.Stored) &&
      !ufAskTranslated("This record has been Reconciled, are you sure you want to delete!")) {
    return;
  }
  const TStoreResult deleted = store_.Delete(open_);
  if (!deleted) {
    if (!deleted.Message.empty()) ufInform(deleted.Message);
    return;
  }
  pending_ = false;
  upAfterRowGone();
  upSetTypeControls();
}

void TfrmDepoMaster::btnPrintClick(TComponent*) {
  if (pending_) {
    // Saved first so that the printout matches the screen. If pending_ is still set the save was
    // refused and nothing prints.
    btnSaveClick(nullptr);
    if (pending_) return;
  }
  if (open_.IsNew) return;
  upPrintDocument(open_.Def().PrintCode, open_.Key());
}

void TfrmDepoMaster::btnHelpClick(TComponent*) { upShowHelp("", HelpContext()); }

void TfrmDepoMaster::btnCloseClick(TComponent*) { Close(); }

// When the focus goes to Cancel the edit is dropped at once, without the bank check, so a refused
// bank cannot hold the user in the box. Otherwise a bank the store refuses is cleared and the
// focus returns here.
void TfrmDepoMaster::cboPlusBankExit(TComponent*) {
  if (QApplication::focusWidget() == btnCancel->Widget()) {
    btnCancelClick(nullptr);
    return;
  }
  const int index = cboPlusBank->ItemIndex();
  if (index < 0 || index >= static_cast<int>(bankIds_.size())) return;
  const std::string refusal = store_.ufBankAccountRefusal(bankIds_[static_cast<std::size_t>(index)]);
  if (refusal.empty()) return;
  ufInform(refusal);
  cboPlusBank->SetItemIndex(-1);
  if (cboPlusBank->CanFocus()) cboPlusBank->SetFocus();
}

// Only an edited record is checked, so stepping through old records of a closed period raises no
// message. An empty date passes here. A refused date stays in the box and only the focus comes
// back.
void TfrmDepoMaster::dbedtDateExit(TComponent*) {
  if (!pending_ || QApplication::focusWidget() == btnCancel->Widget()) return;
  const TDateTime date = dbedtDate->DateValue();
  if (date == 0 || !ufInClosedPeriod(std::floor(date))) return;
  ufInform(ufTranslateText("Transaction date must be after the GL closing date.") + " " +
           ufDateToText(ProgramSettings().gDateFormat, ProgramSettings().gGLClosingDate));
  if (dbedtDate->CanFocus()) dbedtDate->SetFocus();
}

void TfrmDepoMaster::upFocusField(const std::string& Field) {
  TControl* control = nullptr;
  if (Field == "BANK_ID") control = cboPlusBank;
  // One box serves both fields, as the kind of record decides which side the offset account is on.
  // A field name not listed here leaves the focus where it is.
  if (Field == "DEBIT_ACCT" || Field == "CREDIT_ACCT") control = cboPlusOffsetAccount;
  if (Field == "AMOUNT") control = udbedtTotal;
  if (Field == "STAFF") control = dbcboStaff;
  if (control != nullptr && control->CanFocus()) control->SetFocus();
}

void TfrmDepoMaster::FormActivate(TComponent*) { upOpenDrillDown(); }

// Runs at each activation and takes a request only when it contains this form's name. The number
// is the part before the character \x02, or the whole text when there is none.
void TfrmDepoMaster::upOpenDrillDown() {
  std::string& request = ProgramSettings().gDrillDownNo;
  if (request.find(Name()) == std::string::npos) return;
  const std::string number = Trim(request.substr(0, request.find('\x02')));
  // request refers to the shared setting itself, so clearing it here keeps the next activation
  // from opening the same record again.
  request.clear();
  if (number.empty()) return;
  if (pending_) btnSaveClick(nullptr);
  const std::string key = store_.ufFindNumber(kind_, number);
  if (key.empty()) {
    upTellTranslated("Cannot drill down to selected number.");
    return;
  }
  upShowKey(key);
}

void TfrmDepoMaster::FormClose(TComponent*, TCloseAction& Action) {
  if (pending_ && ufConfirmSave()) {
    // The null Sender keeps a saved new record from being followed by another blank one while the
    // form closes. If the save is refused, caNone keeps the form open with the edit.
    btnSaveClick(nullptr);
    if (pending_) {
      Action = caNone;
      return;
    }
  }
  // A new row that is not kept gives its number back; no other row starts.
  if (open_.IsNew && !open_.Key().empty()) store_.Cancel(open_);
  pending_ = false;
  Action = caFree;
}

// ---- TfrmDeposit ----

TfrmDeposit::TfrmDeposit(TComponent* AOwner) : TfrmDepoMaster(AOwner, TDepositKind::Deposit) {
  dbrgrDepositType = MakeControl<TRadioGroup>(this, pnlFields, "dbrgrDepositType", kControlLeft, 14 + 7 * kRowStep + 6,
                                              240, 74);
  dbrgrDepositType->SetCaption("Deposit Type");
  dbrgrDepositType->Items().Add("Accounts Receivable");
  dbrgrDepositType->Items().Add("Non Accounts Receivable");
  dbrgrCashCheck = MakeControl<TRadioGroup>(this, pnlFields, "dbrgrCashCheck", kControlLeft + 250,
                                            14 + 7 * kRowStep + 6, 130, 74);
  dbrgrCashCheck->SetCaption("Cash / Check");
  dbrgrCashCheck->Items().Add("Cash");
  dbrgrCashCheck->Items().Add("Check");
  dbrgrDepositType->OnClick = Handler(this, &TfrmDeposit::dbrgrDepositTypeClick);
  dbrgrCashCheck->OnClick = [this](TComponent*) { upControlChanged(); };

  // Countries 14 and 15 tell receivables deposits from others; elsewhere
  // every deposit here is a non-receivables one.
  const TCountry country = ProgramSettings().gCountry;
  if (country == kCountryTaiwan) {
    SetCaption("Make Deposit");
    dbrgrCashCheck->SetEnabled(false);
  } else if (country == kCountryUSA) {
    SetCaption("Make Deposit");
    dbrgrCashCheck->SetVisible(false);
  } else {
    // Without the type choice its group is hidden, and the cash or check group moves left into the
    // free place.
    SetCaption("Non-AR Deposit Slip");
    dbrgrDepositType->SetVisible(false);
    dbrgrCashCheck->SetLeft(dbrgrDepositType->Left());
  }
  upFormCreated();
}

// "T" selects the first button and "F" the second; anything else selects neither, so a type not
// yet chosen stays visible as such.
void TfrmDeposit::upShowKindControls() {
  const std::string isAR = Open().Row.Text("IsAR");
  dbrgrDepositType->SetItemIndex(isAR == "T" ? 0 : (isAR == "F" ? 1 : -1));
  const std::string isCash = Open().Row.Text("IsCash");
  dbrgrCashCheck->SetItemIndex(isCash == "T" ? 0 : (isCash == "F" ? 1 : -1));
}

// With no button selected the row's value is left alone, so an undecided field is not turned into
// "F".
void TfrmDeposit::upReadKindControls() {
  if (dbrgrDepositType->ItemIndex() >= 0) Open().Row.Set("IsAR", dbrgrDepositType->ItemIndex() == 0 ? "T" : "F");
  if (dbrgrCashCheck->ItemIndex() >= 0) Open().Row.Set("IsCash", dbrgrCashCheck->ItemIndex() == 0 ? "T" : "F");
}

// Notes the account that dbrgrDepositTypeClick can return to. Only a stored deposit outside
// receivables has one; for a new or a receivables deposit it is empty.
void TfrmDeposit::upRowShown() {
  if (Open().IsNew) {
    RememberedOffset.clear();
  } else if (Open().Row.Text("IsAR") == "F") {
    RememberedOffset = Open().Row.Text("CREDIT_ACCT");
  } else {
    RememberedOffset.clear();
  }
}

// Where the country tells the types apart, a receivables deposit gets its offset account from the
// program, so that box and the cash or check choice are locked.
void TfrmDeposit::upSetTypeControls() {
  const bool locked = ufDepositTypeByCountry(ProgramSettings().gCountry) && Open().Row.Text("IsAR") == "T";
  dbrgrCashCheck->SetEnabled(!locked);
  cboPlusOffsetAccount->SetEnabled(!locked);
}

void TfrmDeposit::dbrgrDepositTypeClick(TComponent*) {
  if (showing_) return;
  upControlChanged();
  // The edit guard refused the change and upShowRow has already put the old type back, so the
  // offset must stay as it is.
  if (!pending_) return;
  const TCountry country = ProgramSettings().gCountry;
  // The offset is now set by code; with showing_ on, these writes are not handled as further
  // edits.
  showing_ = true;
  // Switching a stored deposit with offset 4100 to receivables shows the receivables account, and
  // switching back brings 4100 again. A new deposit starts with no account, so the user has to
  // choose one.
  if (dbrgrDepositType->ItemIndex() == 1) {
    dbrgrCashCheck->SetEnabled(true);
    cboPlusOffsetAccount->SetEnabled(true);
    if (Open().IsNew) {
      upShowOffset("");
    } else if (ufOffsetShown() != RememberedOffset) {
      upShowOffset(RememberedOffset);
    }
  } else if (dbrgrDepositType->ItemIndex() == 0 && ufDepositTypeByCountry(country)) {
    if (country == kCountryTaiwan) dbrgrCashCheck->SetEnabled(false);
    cboPlusOffsetAccount->SetEnabled(false);
    const std::string offset = ufReceivablesOffset(country);
    if (ufOffsetShown() != offset) upShowOffset(offset);
  }
  showing_ = false;
}

void TfrmDeposit::btnCancelClick(TComponent* Sender) { TfrmDepoMaster::btnCancelClick(Sender); }
void TfrmDeposit::btnSaveClick(TComponent* Sender) { TfrmDepoMaster::btnSaveClick(Sender); }
void TfrmDeposit::btnNewClick(TComponent* Sender) { TfrmDepoMaster::btnNewClick(Sender); }

// ---- TfrmWithdrawal ----

TfrmWithdrawal::TfrmWithdrawal(TComponent* AOwner) : TfrmDepoMaster(AOwner, TDepositKind::Withdrawal) {
  // There are no controls of its own to build, but the first row still has to be shown from here,
  // once the base part is complete.
  upFormCreated();
}

void TfrmWithdrawal::btnSaveClick(TComponent* Sender) { TfrmDepoMaster::btnSaveClick(Sender); }

}  // namespace norvik
