/*
 * Lets the user move between companies while two tables stay in step: the lookup table turns the
 * chosen name into an id, and the company table is then placed on that id for the data-bound
 * controls. Edits are posted before the cursor leaves a row, and OK or Close also copies a changed
 * row into the program settings. OK then reads what it needs from the row, closes both tables and
 * hands over to the company switch. Showing the form places it on the running company, so OK stays
 * disabled until another one is picked.
 */
#include "shell/open_company_form.h"

#include <filesystem>

#include "common/forms/dictionary.h"
#include "common/forms/settings_lists.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "shell/company_rules.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

namespace fs = std::filesystem;

std::string Field(TCTable& Table, const char* Name) { return Table.FieldByName(Name)->AsString(); }

}  // namespace

TfrmOpenCo::TfrmOpenCo(TComponent* AOwner, const TCompanyHost& Host) : TCompanyDialog(AOwner, Host) {
  SetName("frmOpenCo");
  SetCaption("Open Company");
  SetHelpContext(1602);
  // Existing names only: no row without an id can come from here.
  dbcboCompanyName->SetStyle(csDropDownList);
  dbcboCompanyName->OnChange = Handler(this, &TfrmOpenCo::dbcboCompanyNameChange);
  dbcboCompanyName->OnExit = Handler(this, &TfrmOpenCo::dbcboCompanyNameExit);
  dbedtHOME_CUR_ID =
      MakeDBControl<TDBEdit>(this, this, "dbedtHOME_CUR_ID", 120, ufOwnControlsTop(), 80, 21, srcCompany, "HOME_CUR_ID");
  dbedtHOME_CUR_ID->SetEnabled(false);

  btnOpen = MakeControl<TButton>(this, pnlControls, "btnOpen", 120, 12, 80, 25,
                                 Handler(this, &TfrmOpenCo::btnOpenClick));
  btnOpen->SetCaption("&OK");
  btnClose = MakeControl<TButton>(this, pnlControls, "btnClose", 220, 12, 80, 25,
                                  Handler(this, &TfrmOpenCo::btnCloseClick));
  btnClose->SetCaption("Cl&ose");

  OnCreate = Handler(this, &TfrmOpenCo::FormCreate);
  OnShow = Handler(this, &TfrmOpenCo::FormShow);
  OnClose = Handler(this, &TfrmOpenCo::FormClose);
}

void TfrmOpenCo::FormCreate(TComponent*) { upCreateCompanyDialog(); }

// The company table is opened and placed first, because the caption is read from its current row.
// OK starts disabled since that row is the company already running.
void TfrmOpenCo::FormShow(TComponent*) {
  upArrangeButtons();
  tblCompany->Open();
  tblCompany->Locate("CompanyId", Variant(ProgramSettings().gCompanyId), {});
  tblLookupCompanyName->Open();
  upFillNames();
  dbcboCompanyName->SetCaption(Trim(Field(*tblCompany, "CompanyName")));
  dbcboCompanyName->SetFocus();
  btnOpen->SetEnabled(false);
  upUpdateStartupBox();
}

void TfrmOpenCo::FormClose(TComponent*, TCloseAction& Action) { upCloseCompanyDialog(Action); }

void TfrmOpenCo::dbcboCompanyNameChange(TComponent*) {
  const std::string name = Trim(dbcboCompanyName->Text());
  // A blank or unknown name returns before anything moves, so the row, the edits and the state of
  // the OK button stay as they were.
  if (name.empty() || !tblLookupCompanyName->Locate("CompanyName", Variant(name), {loCaseInsensitive})) return;
  // Edits made to the previous company are stored here, while the cursor is still on its row.
  if (ufEditing()) tblCompany->Post();
  tblCompany->Locate("CompanyId", Variant(Field(*tblLookupCompanyName, "CompanyId")), {});
  // The stored display texts follow the lists of the company now open.
  const int language = tblCompany->FieldByName("LanguageIndex")->AsInteger();
  const int country = tblCompany->FieldByName("CountryIndex")->AsInteger();
  // An index outside the list is skipped, as indexing Items() with it would be out of range. With
  // three languages, 0 to 2 are accepted while -1 and 3 leave the stored text alone. The row is
  // opened for editing only if at least one index is usable.
  const bool haveLanguage = language >= 0 && language < DBComboBoxPlusLanguage->Items().Count();
  const bool haveCountry = country >= 0 && country < DBComboBoxPlusCountry->Items().Count();
  if (haveLanguage || haveCountry) {
    tblCompany->Edit();
    if (haveLanguage) tblCompany->FieldByName("Language")->SetAsString(DBComboBoxPlusLanguage->Items()[language]);
    if (haveCountry) tblCompany->FieldByName("Country")->SetAsString(DBComboBoxPlusCountry->Items()[country]);
    tblCompany->Post();
  }
  btnOpen->SetEnabled(Trim(Field(*tblCompany, "CompanyId")) != ProgramSettings().gCompanyId);
  upUpdateStartupBox();
}

void TfrmOpenCo::dbcboCompanyNameExit(TComponent*) {
  // Leaving the combo blank brings the focus back after the message, so the user can't go on
  // without a name.
  if (Trim(dbcboCompanyName->Text()).empty()) {
    ShowMessage(ufTranslateText("Please enter company name."));
    dbcboCompanyName->SetFocus();
    return;
  }
  upUpdateStartupBox();
}

void TfrmOpenCo::upPostHeader() {
  // Without a pending edit the settings keep their header, so merely looking at a company changes
  // nothing in them.
  if (!ufEditing()) return;
  tblCompany->Post();
  TProgramSettings& settings = ProgramSettings();
  std::string name = Field(*tblCompany, "CompanyName");
  const TLanguages language = settings.gLanguage;
  // For these three languages the registration field is joined to the name with a space: a
  // CompanyName of "Acme" and a ROC_NO of "123" give "Acme 123".
  if (language == EnglishUK || language == CastellanoChile || language == EspanolMexico) {
    name += " " + Field(*tblCompany, "ROC_NO");
  }
  settings.gCompanyName = name;
  settings.gCompanyAdd1 = Field(*tblCompany, "ADD1");
  settings.gCompanyAdd2 = Field(*tblCompany, "ADD2");
  settings.gCompanyAdd3 = Field(*tblCompany, "ADD3");
  settings.gCompanyAdd4 = Field(*tblCompany, "Add4");
  settings.gCompanyPhone = Field(*tblCompany, "PHONE");
  settings.gCompanyFax = Field(*tblCompany, "FAX");
}

// The inner block ends before the message is shown, so the busy cursor is gone by then. Each path
// leaves one text in message, which is shown after the form is hidden.
void TfrmOpenCo::btnOpenClick(TComponent*) {
  std::string message;
  {
    TBusyCursor busy;
    upPostHeader();
    const std::string id = Trim(Field(*tblCompany, "CompanyId"));
    bool present = false;
    try {
      // The error_code overload makes a failed check count as "not a folder" instead of throwing.
      std::error_code ignored;
      present = fs::is_directory(ufCompanyFolder(ProgramSettings().gExeDir, id), ignored);
    } catch (const ECompanyError&) {
      // A row without a valid id names no company folder.
    }
    if (present) {
      message = ufTranslateText("Current company is") + " " + Trim(Field(*tblCompany, "CompanyName"));
      // The message and the choice are built before the tables close, since their fields can't be
      // read from a closed table.
      const TCompanyChoice choice{id, tblCompany->FieldByName("LanguageIndex")->AsInteger(),
                                  tblCompany->FieldByName("CountryIndex")->AsInteger()};
      tblCompany->Close();
      tblLookupCompanyName->Close();
      try {
        upSwitchCompany(host_, choice);
      } catch (const ELoginRefused&) {
        // The program went back to the company it was on.
        message = ufTranslateText(kNotLoggedInMessage);
      }
      // The switch opened the list anew; this dialog leaves it open as it found it.
      companyTableWasOpen_ = host_.DataModule->tblCompany->Active();
    } else {
      message = ufTranslateText("Company data not found.");
    }
  }
  Hide();
  ShowMessage(message);
  Close();
}

void TfrmOpenCo::btnCloseClick(TComponent*) {
  upPostHeader();
  Close();
}

}  // namespace norvik
