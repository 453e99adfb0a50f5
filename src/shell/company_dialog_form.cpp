/*
 * Lays out the fields that the company dialogs have in common and ties them to the current row of
 * COMPANY.DB. The constructor makes tables and controls but opens nothing; that is left to the
 * derived dialog. upCreateCompanyDialog and upCloseCompanyDialog belong together, because the
 * first closes the data module's own company table and the second opens it again. Two tables read
 * the same file: one holds the row on screen, the other can be searched and walked.
 */
#include "shell/company_dialog_form.h"

#include <algorithm>
#include <vector>

#include "common/forms/message_helpers.h"
#include "common/forms/settings_lists.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "shell/data_module.h"
#include "shell/admin_forms.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

TCTable* NewCompanyTable(TComponent* Owner, const char* Name, const char* IndexName = "") {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName(kSysDataDatabase);
  table->SetTableName("COMPANY.DB");
  if (*IndexName != '\0') table->SetIndexName(IndexName);
  return table;
}

}  // namespace

TCompanyDialog::TCompanyDialog(TComponent* AOwner, const TCompanyHost& Host) : TForm(AOwner), host_(Host) {
  SetBorderStyle(bsDialog);
  SetClientWidth(420);
  SetClientHeight(390);
  tblCompany = NewCompanyTable(this, "tblCompany");
  // A second cursor on the same file: walking the names or looking for a duplicate here leaves the
  // row in tblCompany, and with it the edits on screen, where it is.
  tblLookupCompanyName = NewCompanyTable(this, "tblLookupCompanyName", "byCompanyName");
  srcCompany = new TDataSource(this);
  srcCompany->SetName("srcCompany");
  srcCompany->SetDataSet(tblCompany);

  auto* lblCompanyName = MakeControl<TLabel>(this, this, "lblCompanyName", 8, 11, 110, 17);
  lblCompanyName->SetCaption("Company Name");
  dbcboCompanyName = MakeControl<TComboBox>(this, this, "dbcboCompanyName", 120, 8, 280, 21);
  dbcboCompanyName->SetMaxLength(50);
  lblStartup = MakeControl<TLabel>(this, this, "lblStartup", 8, 37, 110, 17);
  lblStartup->SetCaption("Startup");
  dbchkStartup = MakeDBControl<TDBCheckBox>(this, this, "dbchkStartup", 120, 35, 20, 21, srcCompany, "StartUp");
  dbchkStartup->OnExit = Handler(this, &TCompanyDialog::dbchkStartupExit);

  struct TRow {
    const char* Label;
    TDBEdit** Edit;
    const char* Name;
    const char* Field;
    int Length;
  };
  const TRow rows[] = {
      {"Address", &dbedtADD1, "dbedtADD1", "ADD1", 40}, {"", &dbedtADD2, "dbedtADD2", "ADD2", 40},
      {"", &dbedtADD3, "dbedtADD3", "ADD3", 40},        {"", &dbedtADD4, "dbedtADD4", "Add4", 40},
      {"Phone", &dbedtPHONE, "dbedtPHONE", "PHONE", 20}, {"Fax", &dbedtFAX, "dbedtFAX", "FAX", 20},
      {"", &dbedtROC_NO, "dbedtROC_NO", "ROC_NO", 20},
  };
  const TLanguages language = ProgramSettings().gLanguage;
  const bool registrationNo = ufShowsRegistrationNo(language);
  int top = 60;
  // The rows start at 60 and are 26 apart, which puts the registration number at 216. When it is
  // shown the lists begin at 242, otherwise they move up to 216.
  for (const TRow& row : rows) {
    auto* label = MakeControl<TLabel>(this, this, std::string("lbl") + row.Field, 8, top + 3, 110, 17);
    label->SetCaption(row.Label);
    *row.Edit = MakeDBControl<TDBEdit>(this, this, row.Name, 120, top, 280, 21, srcCompany, row.Field);
    (*row.Edit)->SetMaxLength(row.Length);
    if (row.Edit == &dbedtROC_NO) lblROC_NO = label;
    // A hidden registration number leaves no empty line.
    if (row.Edit != &dbedtROC_NO || registrationNo) top += 26;
  }
  lblROC_NO->SetName("lblROC_NO");
  lblROC_NO->SetCaption(ufRegistrationNoCaption(language));
  lblROC_NO->SetVisible(registrationNo);
  dbedtROC_NO->SetVisible(registrationNo);

  const std::pair<const char*, const char*> labels[] = {
      {"lblLanguage", "Language"}, {"lblCountry", "Country"}, {"lblHOME_CUR_ID", "Home Currency"}};
  const int listsTop = top;
  for (const auto& [name, caption] : labels) {
    auto* label = MakeControl<TLabel>(this, this, name, 8, top + 3, 110, 17);
    label->SetCaption(caption);
    top += 26;
  }
  // The first two of the three label rows belong to the combos made here; the third is left to the
  // derived dialog. With the lists at 242 its control goes to 294.
  ownControlsTop_ = listsTop + 2 * 26;
  DBComboBoxPlusLanguage =
      MakeDBControl<TDBComboBox>(this, this, "DBComboBoxPlusLanguage", 120, listsTop, 200, 21, srcCompany, "Language");
  DBComboBoxPlusCountry =
      MakeDBControl<TDBComboBox>(this, this, "DBComboBoxPlusCountry", 120, listsTop + 26, 200, 21, srcCompany,
                                 "Country");
  // A company keeps the language and country it was made with.
  DBComboBoxPlusLanguage->SetEnabled(false);
  DBComboBoxPlusCountry->SetEnabled(false);

  pnlControls = MakeControl<TPanel>(this, this, "pnlControls", 0, 340, 420, 50);
  pnlControls->SetAlign(alBottom);

  // Enter, Up and Down move between the fields; the name combo keeps its
  // arrows for its list. Released keys go to the coach tips.
  SetKeyPreview(true);
  OnKeyDown = [this](TComponent*, Word& Key, TShiftState) {
    if (ActiveControl() != dbcboCompanyName) upArrowAsTab(this, Key);
  };
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTabBesideButtons(this, Key); };
  OnKeyUp = [this](TComponent*, Word& Key, TShiftState) {
    if (host_.Main != nullptr) host_.Main->upCoachKeyUp(Key);
  };
}

void TCompanyDialog::upCreateCompanyDialog() {
  TCTable& company = *host_.DataModule->tblCompany;
  // Remembered before the close, since upCloseCompanyDialog opens the table again only if it was
  // open here.
  companyTableWasOpen_ = company.Active();
  company.Close();
  if (host_.Main != nullptr) host_.Main->upPlaceDialog(this, Screen->ActiveForm() == nullptr ? "Center" : "Left");
  // The growth by 6/5, which makes 80 pixels 96, has to come before upArrangeButtons, because that
  // measures the buttons as they are.
  if (ufMainScale() > 1.0) upScaleBy(*pnlControls, 6, 5);
  TCTable& rsc = *host_.DataModule->tblSysRsc;
  upLoadRscDBComboBox(*DBComboBoxPlusLanguage, rsc, "Language", "RSCMEMO", false);
  upLoadRscDBComboBox(*DBComboBoxPlusCountry, rsc, "Country", "RSCMEMO", false);
  upTranslateForm(this);
}

void TCompanyDialog::upCloseCompanyDialog(TCloseAction& Action) {
  tblCompany->Close();
  tblLookupCompanyName->Close();
  if (companyTableWasOpen_) host_.DataModule->tblCompany->Open();
  Action = caFree;
}

void TCompanyDialog::upFillNames() {
  std::vector<std::string> names;
  if (!tblLookupCompanyName->Active()) tblLookupCompanyName->Open();
  // Refresh picks up rows that were added or deleted through another table object since this one
  // was opened.
  tblLookupCompanyName->Refresh();
  for (tblLookupCompanyName->First(); !tblLookupCompanyName->Eof(); tblLookupCompanyName->Next()) {
    names.push_back(Trim(tblLookupCompanyName->FieldByName("CompanyName")->AsString()));
  }
  // The text is saved and put back around the change of items; a caller that wants another name
  // shown sets it afterwards.
  const std::string text = dbcboCompanyName->Text();
  dbcboCompanyName->Items().Assign(names);
  dbcboCompanyName->SetCaption(text);
}

// Measures the visible buttons first and places them in a second pass. Two buttons of 80 with the
// gap of 10 take 170, so in a client width of 420 they start at 125 and 215.
void TCompanyDialog::upArrangeButtons() {
  std::vector<TControl*> shown;
  int total = 0;
  for (int i = 0; i < pnlControls->ControlCount(); ++i) {
    TControl* button = pnlControls->Controls(i);
    if (!button->Visible()) continue;
    shown.push_back(button);
    total += button->Width();
  }
  // Also keeps size() - 1 below from wrapping around on an empty list.
  if (shown.empty()) return;
  constexpr int kGap = 10;
  total += kGap * static_cast<int>(shown.size() - 1);
  int left = std::max(0, (ClientWidth() - total) / 2);
  for (TControl* button : shown) {
    button->SetLeft(left);
    button->SetTop(std::max(0, (pnlControls->Height() - button->Height()) / 2));
    left += button->Width() + kGap;
  }
}

// Goes by what the box shows at this moment, so it has to run again after the row or the flag
// changes.
void TCompanyDialog::upUpdateStartupBox() { dbchkStartup->SetEnabled(!dbchkStartup->Checked()); }

void TCompanyDialog::dbchkStartupExit(TComponent*) {
  if (!dbchkStartup->Checked() || !tblCompany->Active() || tblCompany->IsEmpty()) return;
  TField* startUp = tblCompany->FieldByName("StartUp");
  // The box can be checked while the field still says false; the field is then set here, in an
  // edit opened only if none is running.
  if (!startUp->AsBoolean()) {
    if (!ufEditing()) tblCompany->Edit();
    startUp->SetAsBoolean(true);
  }
  upKeepOnlyStartUp(*tblCompany);
  upUpdateStartupBox();
}

bool TCompanyDialog::ufEditing() const {
  return tblCompany->State() == dsEdit || tblCompany->State() == dsInsert;
}

std::string TCompanyDialog::ufRowText(const char* FieldName) const {
  return Trim(tblCompany->FieldByName(FieldName)->AsString());
}

}  // namespace norvik
