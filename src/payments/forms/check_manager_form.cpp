/*
 * Lists the checks of one side, filtered by status and cash date, and moves the current check from
 * status to status. A change of record narrows the history table to that check and then enables
 * the buttons its status allows. An action copies the current row, asks the user, hands the change
 * to the store and reopens both tables so that the list shows what was written. The status names
 * loaded in FormShow are shared by these steps, so they must be in place before the check table is
 * opened.
 */
#include "payments/forms/check_manager_form.h"

#include <algorithm>
#include <cmath>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "ledger/ledger_tables.h"
#include "payments/forms/check_dialog.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"

namespace norvik {

namespace {

// One printer serves the windows of both sides. It is empty until upSetCheckListPrinter is called,
// and btnPrintClick does nothing while it is.
TCheckListPrinter& CheckListPrinter() {
  static TCheckListPrinter printer;
  return printer;
}

TDocumentStoreEnv ManagerStoreEnv() {
  TDocumentStoreEnv env;
  env.Translate = [](const std::string& English) { return ufTranslateText(English); };
  return env;
}

// A settings list, or its default when the row is empty.
std::vector<std::string> ChkSettingList(const std::string& Name, const char* Default) {
  std::string text = ufCompanySetting(Name, "RscMemo");
  if (Trim(text).empty()) text = Default;
  std::vector<std::string> items;
  for (const std::string& item : CommaListItems(text)) items.push_back(Trim(item));
  return items;
}

// Asks for a corrected status name when a stored one is not in the list.
bool AskCheckStatus(std::string& Text) {
  return InputQuery(ufTranslateText("For Developer Only."), ufTranslateText("Please enter correct check status."),
                    Text);
}

}  // namespace

void upSetCheckListPrinter(TCheckListPrinter Printer) { CheckListPrinter() = std::move(Printer); }

// Tables are only set up here; FormShow opens them. Events raised while the controls are being
// filled therefore meet an inactive table, and upFilterChecks returns at once.
TfrmChkManager::TfrmChkManager(TComponent* AOwner, TCheckSide Side)
    : TForm(AOwner, fsMDIChild), side_(Side), store_(Side, ManagerStoreEnv()) {
  const bool ar = Side == TCheckSide::Receivable;
  SetName(ar ? "frmChkManagerAR" : "frmChkManagerAP");
  SetCaption(ar ? "AR Check Management " : "AP Check Management ");
  SetClientWidth(900);
  SetClientHeight(560);

  tblChecks = new TCTable(this);
  tblChecks->SetName("tblChecks");
  tblChecks->SetDatabaseName("Norvikdbase");
  tblChecks->SetTableName(ufCheckSide(Side).CheckTable);
  srcChecks = new TDataSource(this);
  srcChecks->SetName("srcChecks");
  srcChecks->SetDataSet(tblChecks);
  tblHist = new TCTable(this);
  tblHist->SetName("tblHist");
  tblHist->SetDatabaseName("Norvikdbase");
  tblHist->SetTableName(kChkHistTable);
  // upShowHistory sets its range on this index, with the BAT_ID of the current check as the key.
  tblHist->SetIndexName("BAT_ID");
  srcHist = new TDataSource(this);
  srcHist->SetName("srcHist");
  srcHist->SetDataSet(tblHist);

  pnlButtons = MakeButtonPanel(this);
  // The five action buttons share one handler, which finds the action in the button's component
  // name. Renaming one of these buttons can therefore leave it without an action.
  const auto action = [this](TComponent* Sender) { btnDepositClick(Sender); };
  btnDeposit = AddSideButton(this, pnlButtons, "btnDeposit", "bDeposit", action);
  btnDiscount = AddSideButton(this, pnlButtons, "btnDiscount", "bDiscount", action);
  btnCash = AddSideButton(this, pnlButtons, "btnCash", "bCash", action);
  btnTransfer = AddSideButton(this, pnlButtons, "btnTransfer", "Transfer", action);
  btnBounce = AddSideButton(this, pnlButtons, "btnBounce", "Bounce", action);
  btnBack = AddSideButton(this, pnlButtons, "btnBack", "Back", Handler(this, &TfrmChkManager::btnBackClick));
  btnHistory =
      AddSideButton(this, pnlButtons, "btnHistory", "History", Handler(this, &TfrmChkManager::btnHistoryClick));
  btnPrint = AddSideButton(this, pnlButtons, "btnPrint", "&Print", Handler(this, &TfrmChkManager::btnPrintClick));
  btnHelp = AddSideButton(this, pnlButtons, "btnHelp", "&Help", Handler(this, &TfrmChkManager::btnHelpClick));
  btnClose = AddSideButton(this, pnlButtons, "btnClose", "Cl&ose", Handler(this, &TfrmChkManager::btnCloseClick));

  pnlHeader = MakeControl<TPanel>(this, this, "pnlHeader", 0, 0, 700, 40);
  pnlHeader->SetAlign(alTop);
  lblCheckStatus = MakeControl<TLabel>(this, pnlHeader, "lblCheckStatus", 10, 12, 90, 18);
  lblCheckStatus->SetCaption("Check Status");
  cbxCheckStatus = MakeControl<TComboBox>(this, pnlHeader, "cbxCheckStatus", 104, 9, 130, 22);
  cbxCheckStatus->SetStyle(csDropDownList);
  lblDateFrom = MakeControl<TLabel>(this, pnlHeader, "lblDateFrom", 250, 12, 110, 18);
  lblDateFrom->SetCaption("Cash Date From:");
  edtDateFrom = MakeControl<TcDateEdit>(this, pnlHeader, "edtDateFrom", 364, 9, 110, 22);
  lblDateTo = MakeControl<TLabel>(this, pnlHeader, "lblDateTo", 486, 12, 30, 18);
  lblDateTo->SetCaption("To:");
  edtDateTo = MakeControl<TcDateEdit>(this, pnlHeader, "edtDateTo", 520, 9, 110, 22);

  pnlGrid = MakeControl<TPanel>(this, this, "pnlGrid", 0, 40, 700, 500);
  pnlGrid->SetAlign(alClient);
  pnlHist = MakeControl<TPanel>(this, pnlGrid, "pnlHist", 0, 330, 700, 170);
  pnlHist->SetAlign(alBottom);
  auto* histTop = MakeControl<TPanel>(this, pnlHist, "pnlHistTop", 0, 0, 700, 32);
  histTop->SetAlign(alTop);
  histTop->SetColor(clNavy);
  lblHist = MakeControl<TLabel>(this, histTop, "lblHist", 6, 8, 200, 18);
  lblHist->SetCaption("  History");
  TFont white = lblHist->Font();
  white.Color = clWhite;
  lblHist->SetFont(white);
  btnCloseHist = MakeControl<TButton>(this, histTop, "btnCloseHist", 610, 3, 80, 25,
                                      Handler(this, &TfrmChkManager::btnCloseHistClick));
  btnCloseHist->SetCaption("&OK");
  btnCloseHist->SetAlign(alRight);
  grdHist = MakeDBControl<TDBGrid>(this, pnlHist, "grdHist", 0, 32, 700, 138, srcHist);
  grdHist->SetAlign(alClient);
  grdHist->SetReadOnly(true);
  grdHist->SetTag(11100);
  pnlHist->SetVisible(false);
  grdDetails = MakeDBControl<TDBGrid>(this, pnlGrid, "grdDetails", 0, 0, 700, 330, srcChecks);
  grdDetails->SetAlign(alClient);
  grdDetails->SetReadOnly(true);
  grdDetails->SetTag(10000);
  grdDetails->SetOptions(grdDetails->Options() - TDBGridOptions{dgEditing} +
                         TDBGridOptions{dgRowSelect, dgAlwaysShowSelection});
  grdDetails->SetFixedColor(ar ? clNavy : clTeal);

  cbxCheckStatus->OnChange = Handler(this, &TfrmChkManager::cbxCheckStatusChange);
  for (TcDateEdit* edit : {edtDateFrom, edtDateTo}) edit->OnEnter = Handler(this, &TfrmChkManager::edtDateFromEnter);
  edtDateFrom->OnExit = Handler(this, &TfrmChkManager::edtDateFromExit);
  edtDateTo->OnExit = Handler(this, &TfrmChkManager::edtDateToExit);
  // A null Field means that the current record changed or was reloaded, not that a single field
  // was edited.
  srcChecks->OnDataChange = [this](TDataSource*, TField* Field) {
    if (Field == nullptr) upCheckChanged();
  };
  SetHelpContext(ar ? 2301 : 2302);
  OnCreate = Handler(this, &TfrmChkManager::FormCreate);
  OnShow = Handler(this, &TfrmChkManager::FormShow);
  // Frees the window on close, where an MDI child would otherwise be minimized.
  OnClose = [](TComponent*, TCloseAction& Action) { Action = caFree; };
  grdDetails->OnResize = [this](TComponent*) { upStretchPartyColumn(); };
  OnResize = [this](TComponent*) { upStretchPartyColumn(); };
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  // Lets the form see a key before the focused control does, which the Enter-as-Tab handler above
  // depends on.
  SetKeyPreview(true);

  // The status combo: the side's criteria list, "All" first.
  for (const std::string& item :
       ChkSettingList(ar ? "Check_Status_AR_Criteria" : "Check_Status_AP_Criteria",
                   ar ? "All, Bounce, Cash, Deposit, Discount, Transfer, Received"
                      : "All, Bounce, Cash, Deposit, Discount, Transfer, Issued")) {
    cbxCheckStatus->Items().Add(item);
  }
  cbxCheckStatus->SetItemIndex(0);
  // The party field has to match the side's PartyName, by which upStretchPartyColumn finds the
  // column to widen.
  upSetupGrid(grdDetails, ar ? "ChkManageAR-grdDetails" : "ChkManageAP-grdDetails",
              ar ? "Check_No, Status, Check_Type, Last_Update, Cash_Date, Cust_Name, Check_Amt, Bank_Name"
                 : "Check_No, Status, Check_Type, Last_Update, Cash_Date, Vend_Name, Check_Amt, Bank_Name",
              "Chk No, Status, Type, UpDate, CashDate, Payer/Payee, Amount, Account", "8, 8, 8, 8, 8, 10, 10, 10");
  upSetupGrid(grdHist, "ChkManage-grdHistory", "Last_Update, Status, Ref_No, Jour_No, Note",
              "Last Update, Status, Document No., Journal No., Note", "8, 10, 10, 10, 30");
}

// This class's members are destroyed before the base class frees the controls. The handlers are
// detached first, so that a late resize, focus or data event cannot call into a half-destroyed
// form.
TfrmChkManager::~TfrmChkManager() {
  srcChecks->OnDataChange = nullptr;
  cbxCheckStatus->OnChange = nullptr;
  grdDetails->OnResize = nullptr;
  OnResize = nullptr;
  for (TcDateEdit* edit : {edtDateFrom, edtDateTo}) {
    edit->OnEnter = nullptr;
    edit->OnExit = nullptr;
  }
}

// Titles and sizes are matched to the fields by position; a missing title falls back to the field
// name, and a missing or unreadable size to 10.
void TfrmChkManager::upSetupGrid(TDBGrid* Grid, const std::string& Prefix, const char* DefaultFields,
                                 const char* DefaultTitles, const char* DefaultSizes) {
  const std::vector<std::string> fields = ChkSettingList(Prefix + "-Fields", DefaultFields);
  const std::vector<std::string> titles = ChkSettingList(Prefix + "-Displays", DefaultTitles);
  const std::vector<std::string> sizes = ChkSettingList(Prefix + "-Sizes", DefaultSizes);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TColumn* column = Grid->Columns().Add();
    column->SetFieldName(fields[i]);
    const std::string title = ufTranslateText(i < titles.size() ? titles[i] : fields[i]);
    column->SetTitleCaption(title);
    const int chars = i < sizes.size() ? StrToIntDef(sizes[i], 10) : 10;
    // Wide enough for its size in characters and for its title.
    column->SetWidth(std::max(chars * 9, static_cast<int>(title.size()) * 8 + 10));
    column->SetReadOnly(true);
  }
}

void TfrmChkManager::FormCreate(TComponent* /*Sender*/) {
  if (ProgramSettings().gLanguage != Taiwanese) {
    // Release does not destroy the form at once, so FormShow can still run; this flag makes it
    // return before it opens a table.
    refused_ = true;
    ShowMessage(ufTranslateText(kTaiwaneseOnly));
    Release();
    return;
  }
  upTranslateForm(this);
}

void TfrmChkManager::FormShow(TComponent* /*Sender*/) {
  if (refused_) return;
  upFillWorkArea(this);
  for (TcDateEdit* edit : {edtDateFrom, edtDateTo}) edit->SetrDateFormat(ProgramSettings().gDateFormat);
  const auto range = ufDefaultCashDateRange(std::floor(Date()));
  edtDateFrom->upSetDate(range.first);
  edtDateTo->upSetDate(range.second);
  // Opening the check table can already raise OnDataChange, which looks up the current status, so
  // the names are loaded first. An invalid list is reported, but the window still opens.
  names_ = TCheckStatusNames::Load();
  if (!names_.Valid()) ShowMessage(kCheckStatusListFault);
  if (!tblChecks->Active()) tblChecks->Open();
  // Opened before the filter is applied, because the refresh at the end of upFilterChecks reads
  // the history to set the Back and History buttons.
  upOpenHistory();
  upFilterChecks();
  upStretchPartyColumn();
}

// A table that is at its start and its end at once has no records. The empty result tells callers
// that there is no current check.
std::string TfrmChkManager::ufCurrentBatId() const {
  if (!tblChecks->Active() || (tblChecks->Eof() && tblChecks->Bof())) return {};
  return tblChecks->FieldByName("BAT_ID")->AsString();
}

void TfrmChkManager::upFilterChecks() {
  if (!tblChecks->Active()) return;
  // With a date or the status blank the previous filter stays in force.
  if (edtDateFrom->DateValue() == 0 || edtDateTo->DateValue() == 0 || Trim(cbxCheckStatus->Text()).empty()) return;
  // Index 0 is "All" and -1 means nothing is selected; both pass an empty status to the filter.
  const std::string status = cbxCheckStatus->ItemIndex() <= 0 ? std::string() : Trim(cbxCheckStatus->Text());
  tblChecks->SetFiltered(false);
  tblChecks->SetFilter(ufCheckListFilter(edtDateFrom->DateValue(), edtDateTo->DateValue(), status));
  tblChecks->SetFiltered(true);
  tblChecks->First();
  // Called directly, so that history and buttons are right even if moving to the first record
  // raised no event.
  upCheckChanged();
}

// A stored name that is not in the list can bring up the AskCheckStatus prompt. Since
// upCheckChanged calls this, the prompt can appear while the user merely moves through the list.
int TfrmChkManager::ufCurrentStatus() {
  if (ufCurrentBatId().empty()) return csUnknown;
  return ufCheckStatusOf(names_, tblChecks->FieldByName("STATUS")->AsString(), AskCheckStatus);
}

// Also called after a reopen, when the field objects may be new, so the text handler is set on
// each call.
void TfrmChkManager::upOpenHistory() {
  if (!tblHist->Active()) tblHist->Open();
  // The history note is a memo: the grid shows its text.
  if (TField* note = tblHist->FindField("Note")) {
    note->OnGetText = [](TField* Sender, std::string& Text, bool) { Text = Sender->AsString(); };
  }
}

void TfrmChkManager::upStretchPartyColumn() {
  // The party column takes the width the other columns leave.
  int others = 0;
  TColumn* party = nullptr;
  for (int i = 0; i < grdDetails->Columns().Count(); ++i) {
    TColumn* column = grdDetails->Columns()[i];
    if (SameText(column->FieldName(), ufCheckSide(side_).PartyName)) {
      party = column;
    } else {
      others += column->Width();
    }
  }
  // With a grid 1200 wide and 700 taken by the other columns, the party column gets 1200 - 700 -
  // 40 = 460. At a grid width of 900 the sum is 160, and the minimum of 220 applies.
  if (party != nullptr) party->SetWidth(std::max(220, grdDetails->Width() - others - 40));
}

void TfrmChkManager::upShowHistory() {
  if (!tblHist->Active()) return;
  const std::string batId = ufCurrentBatId();
  // The same key at both ends limits the history to the rows of this one check.
  tblHist->SetRange({Variant(batId)}, {Variant(batId)});
}

void TfrmChkManager::upCheckChanged() {
  // The range comes first: the button set-up and the panel test below both ask whether the history
  // is empty, and would otherwise answer for the previous check.
  upShowHistory();
  upSetActionButtons(ufCurrentStatus());
  // Hides the panel for a check without history. It is not brought back when a later check has
  // some; the History button does that.
  if (tblHist->Active() && tblHist->Eof() && tblHist->Bof()) pnlHist->SetVisible(false);
}

void TfrmChkManager::upSetActionButtons(int Status) {
  // Starts from everything disabled, so that no button keeps the state of the previous check.
  for (TButton* button : {btnDeposit, btnDiscount, btnCash, btnTransfer, btnBounce}) button->SetEnabled(false);
  const bool history = !ufCurrentBatId().empty() && tblHist->Active() && !(tblHist->Eof() && tblHist->Bof());
  btnBack->SetEnabled(history);
  btnHistory->SetEnabled(history);
  for (int action : ufAllowedActions(Status)) {
    switch (action) {
      case csDeposit: btnDeposit->SetEnabled(true); break;
      case csDiscount: btnDiscount->SetEnabled(true); break;
      case csCash: btnCash->SetEnabled(true); break;
      case csTransfer: btnTransfer->SetEnabled(true); break;
      case csBounce: btnBounce->SetEnabled(true); break;
      default: break;
    }
  }
}

void TfrmChkManager::cbxCheckStatusChange(TComponent* /*Sender*/) { upFilterChecks(); }

void TfrmChkManager::edtDateFromEnter(TComponent* Sender) {
  // Both date inputs share this one value; it holds the date of the input that has the focus, for
  // comparing and putting back on exit.
  if (auto* edit = dynamic_cast<TcDateEdit*>(Sender)) enteredDate_ = edit->DateValue();
}

// Checks the edited input and then the order of the pair, so one test serves both ends. Equal
// dates pass and give a range of a single day. On refusal the date from enteredDate_ is put back
// and the list keeps its filter.
bool TfrmChkManager::ufDateRangeAccepted(TcDateEdit* Edit) {
  auto putBack = [&](const char* Message) {
    ShowMessage(ufTranslateText(Message));
    Edit->upSetDate(enteredDate_);
    return false;
  };
  if (Trim(Edit->Text()).empty() || Edit->DateValue() == 0) return putBack("Date must not be empty...");
  if (edtDateFrom->DateValue() > edtDateTo->DateValue()) return putBack("Date To must be bigger than Date From...");
  return true;
}

void TfrmChkManager::edtDateFromExit(TComponent* /*Sender*/) {
  if (edtDateFrom->DateValue() == enteredDate_) return;
  if (ufDateRangeAccepted(edtDateFrom)) {
    // Taken over as the new starting value, so leaving the input again without a change does not
    // filter a second time.
    enteredDate_ = edtDateFrom->DateValue();
    upFilterChecks();
  }
}

void TfrmChkManager::edtDateToExit(TComponent* /*Sender*/) {
  if (edtDateTo->DateValue() == enteredDate_) return;
  if (ufDateRangeAccepted(edtDateTo)) {
    enteredDate_ = edtDateTo->DateValue();
    upFilterChecks();
  }
}

void TfrmChkManager::upReopen(const std::string& BatId) {
  tblChecks->Close();
  tblChecks->Open();
  upFilterChecks();
  // Comes after the filter, which goes to the first record. If the check no longer fits the
  // filter, such as a deposited check in a list of received ones, it is not found and the list
  // stays where the filter left it.
  if (!BatId.empty()) tblChecks->Locate("BAT_ID", Variant(BatId), {});
  tblHist->Close();
  upOpenHistory();
  // The reopened history has lost its range, so the range and the buttons are set once more.
  upCheckChanged();
}

void TfrmChkManager::btnDepositClick(TComponent* Sender) {
  const std::string name = UpperCase(Sender == nullptr ? std::string() : Sender->Name());
  int action = -1;
  if (name.find("DEPOSIT") != std::string::npos) {
    action = csDeposit;
  } else if (name.find("DISCOUNT") != std::string::npos) {
    action = csDiscount;
  } else if (name.find("CASH") != std::string::npos) {
    action = csCash;
  } else if (name.find("TRANSFER") != std::string::npos) {
    action = csTransfer;
  } else if (name.find("BOUNCE") != std::string::npos) {
    action = csBounce;
  }
  // Kept before the dialog opens, so that upReopen can return to this check whatever happens to
  // the cursor.
  const std::string batId = ufCurrentBatId();
  if (action < 0 || batId.empty()) return;
  TDocRow check;
  // Dialog and store work from this copy of the row, not from the table's cursor.
  upReadTableRow(*tblChecks, check);
  const int status = ufCurrentStatus();
  auto* dialog = new TfrmChkDialog(this);
  dialog->OffsetAcct = check.Text("OFFSET_ACCT");
  dialog->CheckStatus = status;
  dialog->Action = action;
  dialog->CheckAmt = check.Money("CHECK_AMT");
  try {
    // Signals that the action cannot be carried out by throwing; the message is shown, the dialog
    // freed, and the list left as it was.
    dialog->upSetupForAction();
  } catch (const Exception& refusal) {
    ShowMessage(refusal.Message);
    dialog->Free();
    return;
  }
  if (BeforeDialog) BeforeDialog(*dialog);
  if (dialog->ShowModal() == mrOk) {
    const TStoreResult result = store_.ChangeStatus(check, status, dialog->Change(), names_);
    if (!result) ShowMessage(result.Message);
  }
  dialog->Free();
  // Runs after Cancel and after a failed change too, so the list shows the stored state in each
  // case.
  upReopen(batId);
  if (grdDetails->CanFocus()) grdDetails->SetFocus();
}

void TfrmChkManager::btnBackClick(TComponent* /*Sender*/) {
  const std::string batId = ufCurrentBatId();
  if (batId.empty()) return;
  TDocRow check;
  upReadTableRow(*tblChecks, check);
  const int current = ufCurrentStatus();
  std::string fromName;
  // A false result means the roll back is refused. Otherwise fromName comes back as the status to
  // return to, which the question below shows.
  if (TStoreResult refused = store_.CheckRollBack(check, current, fromName); !refused) {
    ShowMessage(refused.Message);
    upReopen(batId);
    return;
  }
  if (!ufConfirm(ufTranslateText("Are you sure you want to roll back to status: ") + fromName)) {
    upReopen(batId);
    return;
  }
  // The store takes the target as an index into the status list, so the name is converted first; a
  // name not in the list goes through the same prompt as elsewhere.
  const int from = ufCheckStatusIndex(names_, fromName, AskCheckStatus);
  const TStoreResult result = store_.RollBack(check, current, from, names_);
  // Tests the text and not the result, so a message that comes with a successful roll back is
  // shown too.
  if (!result.Message.empty()) ShowMessage(result.Message);
  upReopen(batId);
}

void TfrmChkManager::btnHistoryClick(TComponent* /*Sender*/) {
  pnlHist->SetVisible(!pnlHist->Visible());
  if (grdDetails->CanFocus()) grdDetails->SetFocus();
}

void TfrmChkManager::btnCloseHistClick(TComponent* /*Sender*/) { pnlHist->SetVisible(false); }

void TfrmChkManager::btnPrintClick(TComponent* /*Sender*/) {
  // The printer gets the table itself, with the filter that is set on it, and the side's kind.
  if (CheckListPrinter()) CheckListPrinter()(tblChecks, ufCheckSide(side_).Kind);
}

void TfrmChkManager::btnHelpClick(TComponent* /*Sender*/) {
  // The same topic numbers as in SetHelpContext in the constructor; change them together.
  upShowHelp("Help/RIRADOR.HLP", side_ == TCheckSide::Receivable ? 2301 : 2302);
}

void TfrmChkManager::btnCloseClick(TComponent* /*Sender*/) { Close(); }

// Fixes the side for the base class, which derives the table, captions, settings names and colour
// from it.
TfrmChkManagerAR::TfrmChkManagerAR(TComponent* AOwner) : TfrmChkManager(AOwner, TCheckSide::Receivable) {}

TfrmChkManagerAP::TfrmChkManagerAP(TComponent* AOwner) : TfrmChkManager(AOwner, TCheckSide::Payable) {}

}  // namespace norvik
