/*
 * Lets an administrator keep users and what each may do: rows of a work table stand for menu
 * items, grouped on tabs, with boxes for opening, adding, modifying and deleting. One data source
 * feeds the grids, so they share a cursor and the active tab only changes the filter. Picking a
 * login name loads that user's stored rights into the rows; saving gathers the rows of all tabs
 * again and hands them over with the header's fields. editedUserId_ tells which stored user is
 * shown and is empty for a new one. changed_ and the table's edit state decide whether closing or
 * starting a new user asks to save first. building_ is above zero while the form fills itself, so
 * that its own writes do not count as the user's changes.
 */
#include "shell/users_form.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "common/forms/dictionary.h"
#include "common/forms/form_free_guard.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_service.h"
#include "shell/admin_forms.h"
#include "shell/data_root.h"
#include "shell/users_password.h"
#include "shell/users_rights.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

struct TTabDef {
  const char* name;
  const char* caption;
};
// The order is fixed by the code below: ufBoxEnabled knows Maintain and Activities as 1 and 2,
// Tabs[4] is shown or hidden with the reports right, and the last sheet is hidden. The names
// matter as well, since the text after "ts" gives the grid's name and the filter value: "tsFile"
// leads to "grdFile" and "mnuFile".
constexpr TTabDef kTabDefs[TfrmAccess::kTabs] = {
    {"tsFile", "File"},          {"tsMaintain", "Maintain"},
    {"tsActivities", "Activities"}, {"tsReporting", "Reports"},
    {"tsReportCategory", "Report Categories"}, {"tsUtility", "Utility"},
    {"tsHelp", "Help"},          {"tsOthers", "Others"},
    {"tsDrillDown", "Drill Down"}};

// The rows of every tab while the guard lives, the tab's filter afterwards.
class TAllRows {
 public:
  // The filter's former state is read before it is switched off, so a table that was unfiltered
  // stays so afterwards.
  explicit TAllRows(TTesselTable& Table) : table_(Table), filtered_(Table.Filtered()) {
    table_.SetFiltered(false);
  }
  // The cursor ends on the first row of the restored filter, so whoever uses the guard loses the
  // current row.
  ~TAllRows() {
    table_.SetFiltered(filtered_);
    table_.First();
  }
  // A copy would put the filter back a second time, possibly while another guard still needs all
  // rows.
  TAllRows(const TAllRows&) = delete;
  TAllRows& operator=(const TAllRows&) = delete;

 private:
  TTesselTable& table_;
  bool filtered_;
};

// The header's edits stand right of labels wide enough for "Confirm Password".
constexpr int kLabelWidth = 140;
constexpr int kEditLeft = 8 + kLabelWidth + 4;

TEdit* MakeEdit(TForm* form, TControl* parent, const char* name, int top, int maxLength) {
  auto* edit = MakeControl<TEdit>(form, parent, name, kEditLeft, top, 180, 21);
  edit->SetMaxLength(maxLength);
  return edit;
}

// Takes the untranslated text, so callers can still compare a message with its English wording.
void Inform(const std::string& text) { ufInform(ufTranslateText(text)); }

bool Editing(const TDataSet& Table) {
  return Table.State() == dsEdit || Table.State() == dsInsert;
}

// The form fills rows and edits itself while the guard lives.
class TBuilding {
 public:
  // A depth is counted instead of a flag because guards nest: upShowPickedUser holds one while
  // ClearPasswords takes another, so the count goes 1, 2, 1, and the inner end does not switch
  // change tracking back on.
  explicit TBuilding(int& Depth) : depth_(Depth) { ++depth_; }
  ~TBuilding() { --depth_; }
  TBuilding(const TBuilding&) = delete;
  TBuilding& operator=(const TBuilding&) = delete;

 private:
  int& depth_;
};

// Delete implies Modify, Modify implies Add.
void ApplyImplications(TDataSet& Access) {
  // Delete is tested first so that one pass carries the whole chain: with only Delete ticked,
  // Modify is set here and the next test then sets Add. Clearing a box clears no other.
  if (Access.FieldByName("Delete")->AsBoolean() && !Access.FieldByName("Modify")->AsBoolean()) {
    Access.FieldByName("Modify")->SetAsBoolean(true);
  }
  if (Access.FieldByName("Modify")->AsBoolean() && !Access.FieldByName("Add")->AsBoolean()) {
    Access.FieldByName("Add")->SetAsBoolean(true);
  }
}

// These serve both as field names of the work table and as column titles, so renaming one changes
// what the grid binds to.
constexpr const char* kBoxFields[] = {"Access", "Add", "Modify", "Delete"};

}  // namespace

// Only builds the controls and connects the handlers; the work table is prepared and filled in
// FormCreate.
TfrmAccess::TfrmAccess(TComponent* AOwner, TMainMenu* Menu)
    : TForm(AOwner), MainScale(ufMainScale()), menu_(Menu) {
  SetName("frmAccess");
  SetCaption("Access Control");
  SetHelpContext(2701);
  SetBorderStyle(bsDialog);
  SetKeyPreview(true);
  SetClientWidth(660);
  SetClientHeight(420);
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 560, 0, 100, 420);
  pnlButtons->SetAlign(alRight);
  pnlHeader = MakeControl<TPanel>(this, this, "pnlHeader", 0, 0, 560, 150);
  pnlHeader->SetAlign(alTop);
  const char* labels[] = {"User name", "Password", "Confirm Password", "Full name", "User ID"};
  // The step of 26 matches the tops given to the edits below: the third label stands at 10 + 52 =
  // 62, beside the edit at 60.
  for (int i = 0; i < 5; ++i) {
    auto* label = MakeControl<TLabel>(this, pnlHeader, "lbl" + std::to_string(i + 1), 8,
                                      10 + 26 * i, kLabelWidth, 17);
    label->SetCaption(labels[i]);
  }
  cboUser_Name = MakeControl<TComboBox>(this, pnlHeader, "cboUser_Name", kEditLeft, 8, 180, 21);
  cboUser_Name->SetMaxLength(20);
  cboUser_Name->OnChange = Handler(this, &TfrmAccess::cboUser_NameChange);
  edtPassword = MakeEdit(this, pnlHeader, "edtPassword", 34, 40);
  edtPassword->SetPasswordChar('*');
  edtPassword2 = MakeEdit(this, pnlHeader, "edtPassword2", 60, 40);
  edtPassword2->SetPasswordChar('*');
  edtUser_FullName = MakeEdit(this, pnlHeader, "edtUser_FullName", 86, 40);
  edtUser_Id = MakeEdit(this, pnlHeader, "edtUser_Id", 112, 6);
  // The id is shown but never typed; SaveUser writes back the one that the save put into the
  // entry.
  edtUser_Id->SetEnabled(false);
  btnAccessEquivalent = MakeControl<TButton>(this, pnlHeader, "btnAccessEquivalent", kEditLeft + 190, 8,
                                             210, 25, Handler(this, &TfrmAccess::btnAccessEquivalentClick));
  btnAccessEquivalent->SetCaption("Assign Access Equivalent");

  tblAccess = NewTable(this, "tblAccess", kSysDataFolder, "ACCESS.DB");
  scrAccess = new TDataSource(this);
  scrAccess->SetName("scrAccess");
  scrAccess->SetDataSet(tblAccess);
  tnbAccess = MakeControl<TPageControl>(this, this, "tnbAccess", 0, 150, 560, 270);
  tnbAccess->SetAlign(alClient);
  // Tabs that do not fit wrap into a second row: every one stays in reach.
  tnbAccess->SetMultiLine(true);
  tnbAccess->OnChange = Handler(this, &TfrmAccess::tnbAccessChange);
  for (int i = 0; i < kTabs; ++i) {
    auto* tab = new TTabSheet(this);
    tab->SetName(kTabDefs[i].name);
    tab->SetCaption(kTabDefs[i].caption);
    tab->SetPageControl(tnbAccess);
    Tabs[i] = tab;
    // The grid goes into Grids before SetUpGrid connects its events, because upToggleBox finds the
    // tab by looking the grid up there.
    const std::string base = std::string(kTabDefs[i].name).substr(2);
    auto* grid = MakeDBControl<TDBGrid>(this, tab, "grd" + base, 0, 0, 550, 240, scrAccess);
    grid->SetAlign(alClient);
    Grids[i] = grid;
    SetUpGrid(i, grid);
  }
  // The sheet is still created, so Tabs and Grids have an entry for each index below kTabs.
  Tabs[kTabs - 1]->SetTabVisible(false);

  // The three arrays run in parallel; a button added or moved in one must be moved in the others
  // too.
  const char* buttons[] = {"btnNew", "btnSave", "btnCancel", "btnDelete", "btnHelp", "btnClose"};
  const char* captions[] = {"&New", "&Save", "&Cancel", "D&elete", "&Help", "Cl&ose"};
  TButton** targets[] = {&btnNew, &btnSave, &btnCancel, &btnDelete, &btnHelp, &btnClose};
  for (int i = 0; i < 6; ++i) {
    *targets[i] = MakeControl<TButton>(this, pnlButtons, buttons[i], 10, 10 + 35 * i, 80, 25);
    (*targets[i])->SetCaption(captions[i]);
  }
  btnNew->OnClick = Handler(this, &TfrmAccess::btnNewClick);
  btnSave->OnClick = Handler(this, &TfrmAccess::btnSaveClick);
  btnCancel->OnClick = Handler(this, &TfrmAccess::btnCancelClick);
  btnDelete->OnClick = Handler(this, &TfrmAccess::btnDeleteClick);
  btnClose->OnClick = Handler(this, &TfrmAccess::btnCloseClick);

  tblUsers = NewTable(this, "tblUsers", kSysDataFolder, kUsersTableName);
  tblNorvikId = NewTable(this, "tblNorvikId", kSysDataFolder, "NORVIKID.DB");
  tblRsc = NewTable(this, "tblRsc", "Norvikdbase", "SYSRSC.DB");
  // Posting applies the implications once more, so a Modify box cleared under a ticked Delete
  // comes back when the row is posted.
  tblAccess->BeforePost = [this](TDataSet* DataSet) { tblAccessBeforePost(DataSet); };
  tblAccess->AfterInsert = [this](TDataSet* DataSet) { tblAccessAfterInsert(DataSet); };
  // The combo is left out because its own handler must first tell a new name from a stored one.
  for (TEdit* edit : {edtPassword, edtPassword2, edtUser_FullName}) {
    edit->OnChange = [this](TComponent*) { MarkChanged(); };
  }
  OnCreate = Handler(this, &TfrmAccess::FormCreate);
  OnClose = Handler(this, &TfrmAccess::FormClose);
}

void TfrmAccess::MarkChanged() {
  if (building_ == 0) changed_ = true;
}

// A ticked box leaves its row in edit until it is posted, so an open edit counts as a change too.
bool TfrmAccess::Changed() const { return changed_ || Editing(*tblAccess); }

void TfrmAccess::tblAccessBeforePost(TDataSet* DataSet) { ApplyImplications(*DataSet); }

// The rows are the fixed set made by upFillAccessRows. An insert that arrives while the form is
// not building is undone, and the cursor goes to the last row.
void TfrmAccess::tblAccessAfterInsert(TDataSet* DataSet) {
  if (building_ != 0) return;
  DataSet->Cancel();
  DataSet->Last();
}

// Drawing and toggling both ask here, so a box drawn grey also ignores clicks and Space. On the
// File tab, for example, "Access" can be ticked and "Add" cannot.
bool TfrmAccess::ufBoxEnabled(int Tab, const std::string& Flag) {
  // Only Maintain and Activities open forms that add, modify and delete.
  return Flag == "Access" || Tab == 1 || Tab == 2;
}

void TfrmAccess::SetUpGrid(int Tab, TDBGrid* Grid) {
  // The boxes are ticked by click or Space, never typed into.
  TColumn* name = Grid->Columns().Add();
  name->SetFieldName("Caption");
  name->SetTitleCaption("Name");
  name->SetWidth(200);
  name->SetReadOnly(true);
  for (const char* flag : kBoxFields) {
    TColumn* box = Grid->Columns().Add();
    box->SetFieldName(flag);
    box->SetTitleCaption(flag);
    box->SetTitleAlignment(taCenter);
    box->SetWidth(56);
    box->SetReadOnly(true);
  }
  TDBGridOptions options = Grid->Options();
  options.Exclude(dgIndicator);
  Grid->SetOptions(options);
  // Tab is captured by value because the handler outlives this call. Cells of non-boolean columns
  // return early and keep the grid's own drawing.
  Grid->OnDrawColumnCell = [Tab](TComponent* Sender, const TRect& Rect, int, TColumn* Column,
                                 TGridDrawState) {
    TField* field = Column->Field();
    if (field == nullptr || field->DataType() != ftBoolean) return;
    auto* grid = static_cast<TDBGrid*>(Sender);
    QPainter* painter = grid->Canvas()->Painter();
    const QRect cell(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
    painter->fillRect(cell, grid->palette().color(QPalette::Base));
    QStyleOptionButton option;
    // The box is square and never larger than its cell: a cell 56 wide and 12 high gives a side of
    // 12, one 20 high gives 16.
    const int side = std::min({16, cell.width(), cell.height()});
    option.rect = QRect(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
    option.state = field->AsBoolean() ? QStyle::State_On : QStyle::State_Off;
    if (ufBoxEnabled(Tab, field->FieldName())) option.state |= QStyle::State_Enabled;
    grid->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, grid);
  };
  Grid->OnCellClick = [this, Grid](TComponent*, TColumn*) { upToggleBox(Grid); };
  Grid->OnKeyDown = [this, Grid](TComponent*, Word& Key, TShiftState Shift) {
    if (Key != VK_SPACE || !Shift.Empty()) return;
    upToggleBox(Grid);
    // Zero marks the key as used, so the grid does not act on the same Space again.
    Key = 0;
  };
}

void TfrmAccess::upToggleBox(TDBGrid* Grid) {
  TField* field = Grid->SelectedField();
  const auto tab = std::find(Grids.begin(), Grids.end(), Grid) - Grids.begin();
  if (field == nullptr || field->DataType() != ftBoolean || tblAccess->IsEmpty() ||
      !ufBoxEnabled(static_cast<int>(tab), field->FieldName())) {
    return;
  }
  // The row must be in edit before a field is set. It is not posted here; moving on or SaveUser
  // does that.
  if (!Editing(*tblAccess)) tblAccess->Edit();
  field->SetAsBoolean(!field->AsBoolean());
}

// Needs the table's fields, so FormCreate calls it only after ufEmptyAccessTable has succeeded.
void TfrmAccess::upWatchAccessFlags() {
  tblAccess->FieldByName("Delete")->OnChange = [this](TField* Field) {
    if (Field->AsBoolean()) ApplyImplications(*tblAccess);
    MarkChanged();
  };
  tblAccess->FieldByName("Modify")->OnChange = [this](TField* Field) {
    if (Field->AsBoolean()) ApplyImplications(*tblAccess);
    MarkChanged();
  };
  tblAccess->FieldByName("Add")->OnChange = [this](TField*) { MarkChanged(); };
  // The Report Categories tab follows the Access box of the mnuReports row at once, without
  // waiting for the row to be posted.
  tblAccess->FieldByName("Access")->OnChange = [this](TField* Field) {
    if (tblAccess->FieldByName("Name")->AsString() == "mnuReports") {
      Tabs[4]->SetTabVisible(Field->AsBoolean());
    }
    MarkChanged();
  };
}

void TfrmAccess::FormCreate(TComponent*) {
  if (MainScale > 1.0) upScaleBy(*pnlButtons, 6, 5);
  upTranslateForm(this);
  // Only one workstation at a time rebuilds the work table.
  if (!ufEmptyAccessTable(*tblAccess)) {
    Inform("File is in use by another.");
    Close();
    return;
  }
  // Stays false when the work table could not be had, so FormClose then skips the question about
  // saving.
  opened_ = true;
  // Must stand before the rows are filled: otherwise tblAccessAfterInsert would cancel inserted
  // rows and the filling would count as a change.
  TBuilding building(building_);
  upWatchAccessFlags();
  upFillAccessRows(*tblAccess, *menu_, ufTranslateText("Unit Cost"),
                   ufGetRsc(*tblRsc, "ReportCategory", "RscMemo"));
  FillUserNames();
  tnbAccess->SetActivePageIndex(0);
  // Called directly so that the first tab's filter is set even if setting the page index raises no
  // event.
  tnbAccessChange(tnbAccess);
  UpdateButtons();
}

void TfrmAccess::FormClose(TComponent*, TCloseAction& Action) {
  // A refused save keeps the form open with what was typed.
  if (opened_ && !SaveChangesFirst()) {
    Action = caNone;
    return;
  }
  ClearPasswords();
  editedUserId_.clear();
  Action = caFree;
}

void TfrmAccess::tnbAccessChange(TComponent*) {
  // An index of -1, for no active page, is taken as the first tab. For "tsMaintain" the filter
  // becomes MenuItem = 'mnuMaintain'.
  const std::string tab = Tabs[std::max(0, tnbAccess->ActivePageIndex())]->Name();
  // The filter text comes from the tab's own name, never from typed text.
  tblAccess->SetFilter("MenuItem = " + QuotedStr("mnu" + tab.substr(2)));
  tblAccess->SetFiltered(true);
  tblAccess->First();
}

void TfrmAccess::FillUserNames() {
  // The typed name is kept aside because replacing the list may disturb the combo's text.
  const std::string shown = cboUser_Name->Caption();
  cboUser_Name->Items().Assign(ufOtherLoginNames(*tblUsers, {}));
  cboUser_Name->SetCaption(shown);
}

void TfrmAccess::ClearPasswords() {
  TBuilding building(building_);
  edtPassword->Clear();
  edtPassword2->Clear();
}

// Saving needs only a name, while deleting and copying rights need a user who is already stored.
void TfrmAccess::UpdateButtons() {
  btnSave->SetEnabled(!Trim(cboUser_Name->Caption()).empty());
  btnDelete->SetEnabled(!editedUserId_.empty());
  btnAccessEquivalent->SetEnabled(!editedUserId_.empty());
}

void TfrmAccess::cboUser_NameChange(TComponent*) {
  // Runs on every key typed into the combo. The stored rights are shown
  // again only when the name now names another user than the one shown:
  // typing a new login name keeps what was ticked and typed for it so far,
  // and picking again the name shown (leaving the combo does so once its
  // list was refilled by a save) keeps the user in edit.
  const std::string login = cboUser_Name->Caption();
  const std::string id = Trim(login).empty() ? std::string() : ufFindLoginName(*tblUsers, login);
  // While a stored user is shown, typing on to a name nobody has gives an empty id, which differs,
  // so the form turns to a new user with no rights. Further letters compare empty with empty and
  // keep the ticks.
  if (id != editedUserId_) {
    upShowPickedUser();
    return;
  }
  // A new login name is a user still to be saved.
  if (id.empty() && !Trim(login).empty() && building_ == 0) changed_ = true;
  UpdateButtons();
}

void TfrmAccess::upShowPickedUser() {
  TBuilding building(building_);
  const std::string login = cboUser_Name->Caption();
  // Set before upLoadUserRights, which reads it to choose whose rights to show.
  editedUserId_ = login.empty() ? std::string() : ufFindLoginName(*tblUsers, login);
  ClearPasswords();
  if (editedUserId_.empty()) {
    edtUser_FullName->Clear();
    edtUser_Id->Clear();
  } else {
    // Relies on ufFindLoginName having left tblUsers on the record it found.
    edtUser_FullName->SetCaption(tblUsers->FieldByName("User_Name")->AsString());
    edtUser_Id->SetCaption(editedUserId_);
  }
  // changed_ is set after this, so it has the last word whatever the loading did to it.
  upLoadUserRights();
  UpdateButtons();
  // A new login name is a user still to be saved.
  changed_ = !Trim(login).empty() && editedUserId_.empty();
}

void TfrmAccess::upLoadUserRights() {
  TBuilding building(building_);
  // An open edit belongs to the user shown before and is dropped, not posted, before the filter
  // changes.
  if (Editing(*tblAccess)) tblAccess->Cancel();
  // Rights span all tabs; under the active tab's filter the other rows would keep the previous
  // user's ticks.
  TAllRows all(*tblAccess);
  upShowUserRights(*tblAccess,
                   editedUserId_.empty() ? TUserRights{} : ufReadUserRights(editedUserId_));
  tblAccess->First();
  for (; !tblAccess->Eof(); tblAccess->Next()) {
    if (tblAccess->FieldByName("Name")->AsString() == "mnuReports") {
      Tabs[4]->SetTabVisible(tblAccess->FieldByName("Access")->AsBoolean());
    }
  }
}

// True means the caller may go on: nothing was changed, the changes were saved, or the user gave
// them up. False comes only from a refused save.
bool TfrmAccess::SaveChangesFirst() {
  if (!Changed()) return true;
  if (MessageDlg(ufTranslateText("Save changes?"), mtConfirmation, {mbYes, mbNo}, 0) == mrYes) {
    return SaveUser();
  }
  // Only the row in edit is undone. Rows already posted keep their ticks until rights are loaded
  // again, as btnNewClick does next.
  if (Editing(*tblAccess)) tblAccess->Cancel();
  changed_ = false;
  return true;
}

void TfrmAccess::btnNewClick(TComponent*) {
  if (!SaveChangesFirst()) return;
  cboUser_Name->SetCaption("");
  // Called directly because, for a new user not yet saved, the id is empty before and after, and
  // cboUser_NameChange would leave the typed fields standing.
  upShowPickedUser();
  if (cboUser_Name->CanFocus()) cboUser_Name->SetFocus();
}

void TfrmAccess::btnSaveClick(TComponent*) { SaveUser(); }

bool TfrmAccess::SaveUser() {
  // Without the post, the last ticked box and what it implies could be missing from the rights
  // gathered below.
  if (Editing(*tblAccess)) tblAccess->Post();
  TUserEntry entry{editedUserId_, Trim(cboUser_Name->Caption()), edtUser_FullName->Caption(),
                   edtPassword->Caption(), edtPassword2->Caption()};
  TUserRights rights;
  {
    TAllRows all(*tblAccess);
    // The second argument is true only when the signed-in user is editing their own stored rights.
    rights = ufRightsFromRows(*tblAccess, !editedUserId_.empty() &&
                                              editedUserId_ == ProgramSettings().gUserId);
  }
  const std::string refused = ufSaveUser(*tblUsers, *tblNorvikId, entry, rights);
  // Cleared on success and refusal alike, so after a refusal both passwords must be typed again.
  ClearPasswords();
  if (!refused.empty()) {
    Inform(refused);
    // The comparison works on the untranslated texts, so a changed wording in ufSaveUser must be
    // changed here too. Any other refusal sends the focus to the password.
    TControl* focus = refused == "Please enter full name."   ? edtUser_FullName
                      : refused == "Please enter user name." ? static_cast<TControl*>(cboUser_Name)
                                                             : edtPassword;
    if (focus->CanFocus()) focus->SetFocus();
    return false;
  }
  // For a new user the id is known only now. It is set before FillUserNames touches the combo, so
  // that a change event there finds the same user and does not reload the form.
  editedUserId_ = entry.UserId;
  edtUser_Id->SetCaption(editedUserId_);
  FillUserNames();
  UpdateButtons();
  if (editedUserId_ == ProgramSettings().gUserId && OnOwnRightsSaved) OnOwnRightsSaved();
  // Comes after the list is refilled, so nothing set on the way leaves the form marked as changed.
  changed_ = false;
  return true;
}

void TfrmAccess::btnCancelClick(TComponent*) {
  if (MessageDlg(ufTranslateText("Cancel all changes?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  // Reads the stored rights again. A login name not yet stored stays in the combo, so the form
  // still counts as changed.
  upShowPickedUser();
}

void TfrmAccess::btnDeleteClick(TComponent*) {
  if (editedUserId_.empty()) return;
  const std::string refused = ufDeleteUserRefusal(editedUserId_);
  if (!refused.empty()) {
    Inform(refused);
    return;
  }
  if (MessageDlg("Do you want to delete this user?", mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  // FindKey searches the fields of the current index, so the index is chosen before the id is
  // looked up.
  tblUsers->SetIndexName("");
  if (tblUsers->FindKey({Variant(editedUserId_)})) tblUsers->Delete();
  cboUser_Name->SetCaption("");
  FillUserNames();
  // With the name gone, the id no longer matches the deleted user's, so the handler goes on to
  // blank the fields and the rights.
  cboUser_NameChange(cboUser_Name);
}

void TfrmAccess::btnCloseClick(TComponent*) { Close(); }

// Writes the picked user's four rights straight into the stored record of the user in edit,
// without going through SaveUser.
void TfrmAccess::btnAccessEquivalentClick(TComponent*) {
  if (editedUserId_.empty()) return;
  auto* assign = new TfrmAssign(this);
  TFormFreeGuard release(assign);
  // The login in the combo is left out, so a user cannot be picked as their own source.
  assign->lbxUser_Name->Items().Assign(ufOtherLoginNames(*tblUsers, cboUser_Name->Caption()));
  if (assign->lbxUser_Name->Items().Count() > 0) assign->lbxUser_Name->SetItemIndex(0);
  if (assign->ShowModal() != mrOk || assign->lbxUser_Name->ItemIndex() < 0) return;
  if (MessageDlg("Replace current access rights?", mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  const std::string source =
      ufFindLoginName(*tblUsers, assign->lbxUser_Name->Items()[assign->lbxUser_Name->ItemIndex()]);
  if (source.empty()) return;
  const TUserRights rights = ufReadUserRights(source);
  tblUsers->SetIndexName("");
  // The search for the source may have moved tblUsers, so the user in edit must be found again;
  // otherwise the rights would go into another record.
  if (!tblUsers->FindKey({Variant(editedUserId_)})) return;
  tblUsers->Edit();
  tblUsers->FieldByName("AccessRights")->SetAsString(ufRightsText(rights.Access));
  tblUsers->FieldByName("ModifyRights")->SetAsString(ufRightsText(rights.Modify));
  tblUsers->FieldByName("DeleteRights")->SetAsString(ufRightsText(rights.Delete));
  tblUsers->FieldByName("AddRights")->SetAsString(ufRightsText(rights.Add));
  tblUsers->Post();
  // Brings the boxes in line with the stored record and drops a tick not yet posted.
  upLoadUserRights();
}

TfrmAssign::TfrmAssign(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmAssign");
  SetCaption("Assign Access Equivalent");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(260);
  SetClientHeight(220);
  lbxUser_Name = MakeControl<TListBox>(this, this, "lbxUser_Name", 8, 8, 244, 170);
  // btnOK is created only on the next line; the handler reads the member when it runs, so the
  // order does no harm.
  lbxUser_Name->OnDblClick = [this](TComponent*) { btnOK->Click(); };
  btnOK = MakeControl<TButton>(this, this, "btnOK", 90, 186, 75, 25);
  btnOK->SetCaption("&OK");
  btnOK->SetDefault(true);
  // Pressing the button ends ShowModal with this value, which btnAccessEquivalentClick tests
  // before it copies anything.
  btnOK->SetModalResult(mrOk);
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", 175, 186, 75, 25);
  btnCancel->SetCaption("&Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  // Comes last because it can only translate captions that are already set.
  upTranslateForm(this);
}

}  // namespace norvik
