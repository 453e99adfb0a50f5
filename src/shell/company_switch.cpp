/*
 * Moves the running program to another company by rewriting the settings and re-opening the data
 * module on them, and restores the former company if that fails. The same re-open serves callers
 * that need the databases disconnected for a while. Helpers convert languages and countries to
 * list indexes and keep the start-up flag on one company.
 */
#include "shell/company_switch.h"

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// Indexes 0 to 18 are probed by the reverse lookups.
constexpr int kListSize = 19;

// Re-opens the data module on the company the settings name. WithLogin off
// keeps the user who is logged in: the company did not change.
void ReOpen(TdbmMain& Dbm, bool WithLogin) {
  std::function<void()> login = std::move(Dbm.OnReLogin);
  // A moved-from std::function has no guaranteed state, so the hook is cleared explicitly; nothing
  // can log in through it during the re-open.
  Dbm.OnReLogin = nullptr;
  // Puts the hook back on return and on an exception alike, so upSwitchCompany can still call it
  // afterwards.
  struct TPutBack {
    TdbmMain& dbm;
    std::function<void()>& login;
    ~TPutBack() { dbm.OnReLogin = std::move(login); }
  } putBack{Dbm, login};
  Dbm.tblCompany->Close();
  Dbm.dbmMainCreate(TOpenMode::ReOpen);
  if (WithLogin && login) login();
}

void FollowCompany(TfrmMain* Main) {
  if (Main == nullptr) return;
  Main->cTranslator->SetrLanguage(ProgramSettings().gLanguage);
  Main->upSetCaption(Main->CaptionText());
}

}  // namespace

void upSwitchCompany(const TCompanyHost& Host, const TCompanyChoice& Choice) {
  TProgramSettings& settings = ProgramSettings();
  // A full copy, because re-opening may change far more than the fields set here.
  const TProgramSettings before = settings;
  settings.gCompanyId = Choice.CompanyId;
  settings.gCompanyDir = settings.gExeDir + Choice.CompanyId;
  // Must precede the next assignment, or both fields would hold the new language.
  settings.gPreviousLanguage = settings.gLanguage;
  settings.gLanguage = ufIndexToLanguage(Choice.LanguageIndex);
  settings.gCountry = ufIndexToCountry(Choice.CountryIndex);
  try {
    ReOpen(*Host.DataModule, false);
    // The login comes once the company is open; a failure before it, or a
    // login refused, leaves the user logged in on the previous company.
    if (Host.DataModule->OnReLogin) Host.DataModule->OnReLogin();
  } catch (...) {
    // Restored before the second ReOpen, which opens whatever company the settings name.
    settings = before;
    try {
      ReOpen(*Host.DataModule, false);
    } catch (...) {
      // The first error is the one to report.
    }
    FollowCompany(Host.Main);
    // Rethrows the first error, even if the second re-open failed too.
    throw;
  }
  FollowCompany(Host.Main);
}

void upReopenCompany(const TCompanyHost& Host) {
  ReOpen(*Host.DataModule, false);
  FollowCompany(Host.Main);
}

TCompanyDisconnected::TCompanyDisconnected(const TCompanyHost& Host) : host_(Host) {
  TdbmMain& dbm = *host_.DataModule;
  for (TTesselDatabase* database : {dbm.dbaseNorvik, dbm.dbaseID, dbm.dbaseSysData}) {
    database->SetConnected(false);
  }
}

TCompanyDisconnected::~TCompanyDisconnected() {
  // An exception leaving a destructor would end the program, so a failed re-open is shown instead.
  try {
    upReopenCompany(host_);
  } catch (const std::exception& E) {
    Application->ShowException(E);
  }
}


// Tries each index and returns the first match, or 2 if none matches.
int ufLanguageToIndex(TLanguages Language) {
  for (int i = 0; i < kListSize; ++i) {
    if (ufIndexToLanguage(i) == Language) return i;
  }
  return 2;
}

int ufCountryToIndex(TCountry Country) {
  for (int i = 0; i < kListSize; ++i) {
    if (ufIndexToCountry(i) == Country) return i;
  }
  return 0;
}

bool ufShowsRegistrationNo(TLanguages Language) {
  return Language == EnglishUK || Language == Korean || Language == Taiwanese || Language == CastellanoChile ||
         Language == EspanolMexico;
}

std::string ufRegistrationNoCaption(TLanguages Language) {
  // Korean gives "Tax ID"; EnglishUK and languages that hide the number give "Registration No.".
  return ufShowsRegistrationNo(Language) && Language != EnglishUK ? "Tax ID" : "Registration No.";
}

// The cursor must stand on the company to keep. With it on 02 and both 01 and 02 flagged, only 01
// is rewritten; the flag of 02 itself is never set here.
void upKeepOnlyStartUp(TCTable& Company) {
  if (Company.State() == dsEdit || Company.State() == dsInsert) Company.Post();
  const std::string id = Company.FieldByName("CompanyId")->AsString();
  for (Company.First(); !Company.Eof(); Company.Next()) {
    if (Company.FieldByName("CompanyId")->AsString() == id) continue;
    if (!Company.FieldByName("StartUp")->AsBoolean()) continue;
    Company.Edit();
    Company.FieldByName("StartUp")->SetAsBoolean(false);
    Company.Post();
  }
  Company.Locate("CompanyId", Variant(id), {});
}

}  // namespace norvik
