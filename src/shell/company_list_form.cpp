/*
 * Runs the dialog that adds or deletes a company. upPrepare sets the mode, and FormShow then opens
 * the tables for it. In new mode a typed name passes through TakeName, which finds an id and
 * appends a row; SaveCompany builds the folder before it posts that row, and the switch to the new
 * company and the wizard follow. In delete mode the combo moves tblCompany, and btnDeleteClick
 * removes the company it stands on. nextId_ links TakeName with tblCompanyNewRecord, which reads
 * it while the row is being appended.
 */
#include "shell/company_list_form.h"

#include <filesystem>
#include <memory>

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/settings_lists.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "shell/company_rules.h"
#include "shell/data_module.h"
#include "shell/gl_setup_form.h"
#include "shell/main_window.h"
#include "shell/wait_message_form.h"

namespace norvik {

namespace {

namespace fs = std::filesystem;

std::string RowId(TCTable& Table) { return Trim(Table.FieldByName("CompanyId")->AsString()); }
std::string RowName(TCTable& Table) { return Trim(Table.FieldByName("CompanyName")->AsString()); }

// An id that is not valid, or a link or file in the folder's place, makes ufCompanyFolder throw
// and counts as no folder. SaveCompany then tries to build it and shows the same refusal as its
// error.
bool FolderExists(const std::string& Id) {
  try {
    std::error_code ignored;
    return fs::is_directory(ufCompanyFolder(ProgramSettings().gExeDir, Id), ignored);
  } catch (const ECompanyError&) {
    return false;
  }
}

// The wait window of a creation: shown while it lives, gone also on failure.
class TWaitWindow {
 public:
  // The form has no owner, so the destructor has to free it. Repaint draws it at once, because the
  // creation that follows runs in this thread without going back to the message loop.
  explicit TWaitWindow(const std::string& Text) : form_(new TfrmWaitMsg(nullptr)) {
    form_->DoCreate();
    form_->Msg->SetCaption(Text);
    form_->ProgressBar->SetMin(0);
    form_->ProgressBar->SetStep(1);
    form_->Show();
    form_->Repaint();
  }
  ~TWaitWindow() {
    form_->Hide();
    form_->Free();
  }
  TWaitWindow(const TWaitWindow&) = delete;
  TWaitWindow& operator=(const TWaitWindow&) = delete;
  void Step(const std::string& Name) {
    form_->Msg->SetCaption(ufTranslateText("Copying...") + " " + Name);
    form_->ProgressBar->StepIt();
    form_->Repaint();
  }

 private:
  TfrmWaitMsg* form_;
};

}  // namespace

TfrmCompany::TfrmCompany(TComponent* AOwner, const TCompanyHost& Host) : TCompanyDialog(AOwner, Host) {
  SetName("frmCompany");
  SetCaption("New Company");
  SetHelpContext(1601);
  tblCompany->OnNewRecord = Handler(this, &TfrmCompany::tblCompanyNewRecord);
  tblCur = new TCTable(this);
  tblCur->SetName("tblCur");
  // The currencies come from the open company, so this table has to be closed before the program
  // switches to another one.
  tblCur->SetDatabaseName(kCompanyDatabase);
  tblCur->SetTableName("CUR.DB");
  srcCur = new TDataSource(this);
  srcCur->SetName("srcCur");
  srcCur->SetDataSet(tblCur);

  dbcboCompanyName->OnExit = Handler(this, &TfrmCompany::dbcboCompanyNameExit);
  dbcboCompanyName->OnChange = Handler(this, &TfrmCompany::dbcboCompanyNameChange);
  DBComboBoxPlusHOME_CUR_ID = MakeDBControl<TDBLookupComboBox>(
      this, this, "DBComboBoxPlusHOME_CUR_ID", 120, ufOwnControlsTop(), 200, 21, srcCompany, "HOME_CUR_ID");
  DBComboBoxPlusHOME_CUR_ID->SetListSource(srcCur);
  DBComboBoxPlusHOME_CUR_ID->SetKeyField("CUR_ID");
  DBComboBoxPlusHOME_CUR_ID->SetListField("CUR_ID;CUR_DESC");

  DBComboBoxPlusHOME_CUR_ID->SetEnabled(false);
  const char* names[] = {"btnNew", "btnSave", "btnDelete", "btnClose"};
  const char* captions[] = {"&New", "&Save", "&Delete", "&Close"};
  TButton** buttons[] = {&btnNew, &btnSave, &btnDelete, &btnClose};
  for (int i = 0; i < 4; ++i) {
    *buttons[i] = MakeControl<TButton>(this, pnlControls, names[i], 20 + 100 * i, 12, 80, 25);
    (*buttons[i])->SetCaption(captions[i]);
  }
  btnNew->OnClick = Handler(this, &TfrmCompany::btnNewClick);
  btnSave->OnClick = Handler(this, &TfrmCompany::btnSaveClick);
  btnDelete->OnClick = Handler(this, &TfrmCompany::btnDeleteClick);
  btnClose->OnClick = Handler(this, &TfrmCompany::btnCloseClick);
  // Esc closes the dialog as Close does.
  btnClose->SetCancel(true);

  OnCreate = Handler(this, &TfrmCompany::FormCreate);
  OnShow = Handler(this, &TfrmCompany::FormShow);
  OnClose = Handler(this, &TfrmCompany::FormClose);
}

// Has to run before the form is shown, since FormShow goes by newMode_. A new name is typed
// freely, while in delete mode only a name from the list can be picked.
void TfrmCompany::upPrepare(bool NewMode) {
  newMode_ = NewMode;
  btnNew->SetVisible(false);
  btnDelete->SetVisible(!NewMode);
  if (NewMode) {
    dbcboCompanyName->SetStyle(csSimple);
    return;
  }
  SetCaption(ufTranslateText("Delete Company"));
  dbcboCompanyName->SetStyle(csDropDownList);
  for (TControl* control : std::initializer_list<TControl*>{btnSave, btnNew, lblStartup, dbchkStartup}) {
    control->SetVisible(false);
  }
}

void TfrmCompany::upExecute(bool NewMode) {
  upPrepare(NewMode);
  ShowModal();
}

void TfrmCompany::FormCreate(TComponent*) {
  // A new company takes the language, country and home currency of the open one.
  upCreateCompanyDialog();
  dbcboCompanyName->SetCaption(" ");
}

void TfrmCompany::FormShow(TComponent*) {
  upArrangeButtons();
  tblCompany->Open();
  tblLookupCompanyName->Open();
  tblCur->Open();
  DBComboBoxPlusHOME_CUR_ID->LoadList();
  if (newMode_) {
    dbcboCompanyName->SetCaption("");
    nextId_ = {};
    return;
  }
  upFillNames();
  ShowCurrentName();
}

void TfrmCompany::FormClose(TComponent*, TCloseAction& Action) {
  tblCur->Close();
  upCloseCompanyDialog(Action);
}

void TfrmCompany::tblCompanyNewRecord(TDataSet* DataSet) {
  const TProgramSettings& settings = ProgramSettings();
  DataSet->FieldByName("CompanyId")->SetAsString(nextId_);
  DataSet->FieldByName("StartUp")->SetAsBoolean(false);
  const int language = ufLanguageToIndex(settings.gLanguage);
  const int country = ufCountryToIndex(settings.gCountry);
  // An index past the end of the loaded list leaves the field empty, and btnSaveClick then asks
  // for it instead of saving.
  if (language < DBComboBoxPlusLanguage->Items().Count()) {
    DataSet->FieldByName("Language")->SetAsString(DBComboBoxPlusLanguage->Items()[language]);
  }
  if (country < DBComboBoxPlusCountry->Items().Count()) {
    DataSet->FieldByName("Country")->SetAsString(DBComboBoxPlusCountry->Items()[country]);
  }
  DataSet->FieldByName("HOME_CUR_ID")->SetAsString(settings.gHomeCurrency);
}

void TfrmCompany::ShowCurrentName() {
  dbcboCompanyName->SetCaption(tblCompany->IsEmpty() ? std::string() : RowName(*tblCompany));
  upUpdateStartupBox();
}

bool TfrmCompany::TakeName(const std::string& Name) {
  // Drops the row of a name entered before, so that changing the name does not leave a second new
  // row.
  if (tblCompany->State() == dsInsert) tblCompany->Cancel();
  if (!newMode_) {
    // When no name matches, the table stays on its row and ShowCurrentName puts that row's name
    // back in the combo; the result is true in both cases.
    tblCompany->Locate("CompanyName", Variant(Name), {loCaseInsensitive});
    ShowCurrentName();
    return true;
  }
  // Brings in names added elsewhere since the table was opened. The comparison ignores case, so
  // "Acme" is refused when "ACME" exists.
  tblLookupCompanyName->Refresh();
  if (tblLookupCompanyName->Locate("CompanyName", Variant(Name), {loCaseInsensitive})) {
    ufInform(ufTranslateText("The company name already exists.") + "\n" +
             ufTranslateText("Please enter a different company name."));
    dbcboCompanyName->SetCaption("");
    dbcboCompanyName->SetFocus();
    return false;
  }
  // The next id is the highest number in use plus one, past any folder
  // already below the data root.
  std::vector<std::string> ids;
  for (tblLookupCompanyName->First(); !tblLookupCompanyName->Eof(); tblLookupCompanyName->Next()) {
    ids.push_back(RowId(*tblLookupCompanyName));
  }
  // Set before Append, because tblCompanyNewRecord copies it into the row during that call.
  nextId_ = ufNextCompanyId(ids, ProgramSettings().gExeDir);
  tblCompany->Append();
  tblCompany->FieldByName("CompanyName")->SetAsString(Name);
  upUpdateStartupBox();
  return true;
}

void TfrmCompany::dbcboCompanyNameExit(TComponent*) {
  const std::string name = Trim(dbcboCompanyName->Text());
  if (name.empty()) {
    // The focus has already reached the control being entered: leaving for
    // Close or Delete without a name ends the dialog.
    if (ActiveControl() == btnClose || ActiveControl() == btnDelete) {
      Close();
      return;
    }
    ufInform(ufTranslateText("Please enter company name."));
    dbcboCompanyName->SetFocus();
    return;
  }
  // The row for this name is already there: taking it again would cancel it and lose the address
  // typed into it. The comparison minds case, so a change from "acme" to "Acme" does start a new
  // row.
  if (newMode_ && tblCompany->State() == dsInsert && RowName(*tblCompany) == name) return;
  TakeName(name);
}

void TfrmCompany::dbcboCompanyNameChange(TComponent*) {
  // In new mode a half-typed name must not start anything; it is taken on leaving the combo or on
  // Save.
  if (newMode_) return;
  const std::string name = Trim(dbcboCompanyName->Text());
  if (!name.empty() && tblCompany->Active()) {
    tblCompany->Locate("CompanyName", Variant(name), {loCaseInsensitive});
  }
  upUpdateStartupBox();
}

void TfrmCompany::btnNewClick(TComponent*) {
  if (tblCompany->State() == dsInsert) tblCompany->Cancel();
  dbcboCompanyName->SetCaption("");
  dbcboCompanyName->SetFocus();
}

void TfrmCompany::LogAudit(const std::string& Type, const std::string& Note) {
  host_.DataModule->LogAuditEntry(ufTranslateText(Caption()), ufTranslateText(Type), "", "", "", Note);
}

void TfrmCompany::btnSaveClick(TComponent*) {
  const std::string name = Trim(dbcboCompanyName->Text());
  if (name.empty()) {
    ufInform(ufTranslateText("Please enter company name."));
    dbcboCompanyName->SetFocus();
    return;
  }
  // If the row being inserted is not that of the typed name, TakeName starts it here; a refused
  // name ends the save with its message already shown.
  if (newMode_ && !(tblCompany->State() == dsInsert && RowName(*tblCompany) == name) && !TakeName(name)) return;
  if (DBComboBoxPlusHOME_CUR_ID->Enabled() && Trim(tblCompany->FieldByName("HOME_CUR_ID")->AsString()).empty()) {
    ufInform(ufTranslateText("Please enter home currency."));
    return;
  }
  if (Trim(tblCompany->FieldByName("Language")->AsString()).empty()) {
    ufInform(ufTranslateText("Please select Language."));
    return;
  }
  if (Trim(tblCompany->FieldByName("Country")->AsString()).empty()) {
    ufInform(ufTranslateText("Please select Country."));
    return;
  }
  if (!SaveCompany()) return;
  if (!newMode_) return;
  // The dialog goes once the chart-of-accounts wizard is done.
  Close();
  RunWizard();
}

bool TfrmCompany::SaveCompany() {
  const TProgramSettings& settings = ProgramSettings();
  if (!ufEditing()) tblCompany->Edit();
  const std::string items[] = {tblCompany->FieldByName("Language")->AsString(),
                               tblCompany->FieldByName("Country")->AsString()};
  // A text not in the list gives -1, for which ufLanguageFolder returns no folder, so only the
  // common default data is copied.
  tblCompany->FieldByName("LanguageIndex")->SetAsInteger(DBComboBoxPlusLanguage->Items().IndexOf(items[0]));
  tblCompany->FieldByName("CountryIndex")->SetAsInteger(DBComboBoxPlusCountry->Items().IndexOf(items[1]));
  const std::string id = RowId(*tblCompany);
  const std::string name = RowName(*tblCompany);
  const int languageIndex = tblCompany->FieldByName("LanguageIndex")->AsInteger();
  const int countryIndex = tblCompany->FieldByName("CountryIndex")->AsInteger();

  TBusyCursor busy;
  bool built = false;
  if (!FolderExists(id)) {
    // The folder first: a company whose folder cannot be built keeps no row.
    TWaitWindow wait(ufTranslateText("Creating Company") + ": " + name);
    try {
      upCreateCompanyFolder(settings.gExeDir, id,
                            {.LanguageIndex = languageIndex, .OnProgress = [&](const std::string& Item) {
                               wait.Step(Item);
                             }});
      built = true;
    } catch (const std::exception& E) {
      std::error_code ignored;
      // upDeleteCompanyFolder takes away the half-built folder, and with it the row of this id if
      // the list already holds one.
      if (fs::is_directory(settings.gExeDir + id, ignored)) {
        try {
          upDeleteCompanyFolder(settings.gExeDir, id);
        } catch (const ECompanyError&) {
          // Nothing of it is kept in the list; the folder is passed over next time.
        }
      }
      // The new row goes before the message is shown, so nothing of the failed company is left to
      // be posted.
      if (newMode_) tblCompany->Cancel();
      MessageDlg(E.what(), mtError, {mbOK}, 0);
      return false;
    }
  }
  // The new company becomes the start-up one only now that its folder stands.
  if (newMode_) tblCompany->FieldByName("StartUp")->SetAsBoolean(true);
  tblCompany->Post();
  if (newMode_) upKeepOnlyStartUp(*tblCompany);
  if (!newMode_) {
    if (built) LogAudit("Add", name);
    return true;
  }

  // The program moves to the new company; the dialog's tables follow it.
  tblCompany->Close();
  tblLookupCompanyName->Close();
  tblCur->Close();
  upSwitchCompany(host_, {id, languageIndex, countryIndex});
  // The dialog expects this table closed, and the switch may have opened it.
  host_.DataModule->tblCompany->Close();
  tblCompany->Open();
  // Opening puts the table on its first row; this goes back to the new company by its id.
  tblCompany->Locate("CompanyId", Variant(id), {});
  tblLookupCompanyName->Open();
  upSetRsc(*host_.DataModule->tblSysRsc, "SampleOwnershipType", "RscData", "");
  ProgramSettings().gRetentionTaxMode = false;
  LogAudit("Add", name);
  return true;
}

void TfrmCompany::btnDeleteClick(TComponent*) {
  if (!tblCompany->Active() || tblCompany->IsEmpty()) return;
  const std::string id = RowId(*tblCompany);
  const std::string name = RowName(*tblCompany);
  // The refusal is asked before the confirmation, so nobody is asked about a company that cannot
  // be deleted.
  const std::string refusal = ufDeleteCompanyRefusal(
      {id, tblCompany->FieldByName("StartUp")->AsBoolean(), ProgramSettings().gCompanyId});
  if (!refusal.empty()) {
    ufInform(ufTranslateText(refusal));
    return;
  }
  if (!ufConfirm(ufTranslateText("Delete company and its data?"))) return;
  TBusyCursor busy;
  try {
    upDeleteCompanyFolder(ProgramSettings().gExeDir, id);
  } catch (const ECompanyError& E) {
    ufInform(ufTranslateText(E.what()));
    return;
  }
  LogAudit("Delete", name);
  // The rules removed the row with the folder.
  tblCompany->Close();
  tblCompany->Open();
  // upFillNames keeps the text of the deleted company in the combo; ShowCurrentName then replaces
  // it with the name of the current row, or with nothing when the list is empty.
  upFillNames();
  ShowCurrentName();
}

void TfrmCompany::btnCloseClick(TComponent*) {
  if (tblCompany->State() == dsInsert && Trim(dbcboCompanyName->Text()).empty()) tblCompany->Cancel();
  bool saved = false;
  if (tblCompany->Active() && !tblCompany->IsEmpty()) {
    const std::string id = RowId(*tblCompany);
    // A row whose company has no folder yet: build it, or drop the row.
    if (ufIsValidCompanyId(id) && !FolderExists(id)) {
      if (ufConfirm(ufTranslateText("Save new company?"))) {
        // A failed save does not keep the dialog open: it still closes, and saved stays false so
        // that no wizard appears.
        saved = SaveCompany();
      } else if (tblCompany->State() == dsInsert) {
        tblCompany->Cancel();
      } else {
        if (ufEditing()) tblCompany->Cancel();
        tblCompany->Delete();
      }
    }
  }
  // Whatever is still being edited here is kept, such as a changed address of a company that has
  // its folder.
  if (ufEditing()) tblCompany->Post();
  Close();
  if (saved && newMode_) RunWizard();
}

void TfrmCompany::RunWizard() {
  std::unique_ptr<TForm> wizard(new TfrmGLSetup(Application));
  wizard->ShowModal();
}

}  // namespace norvik
