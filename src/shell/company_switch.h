#pragma once

// What the company dialogs share: the data module and main window they work
// on, switching the running program to another company, and re-opening the
// current one after its files were replaced.

#include <string>

#include "common/locale.h"

namespace norvik {

class TdbmMain;
class TfrmMain;
class TCTable;

// The program parts the company dialogs act on. Main is nullptr where no main
// window exists.
struct TCompanyHost {
  TdbmMain* DataModule = nullptr;
  TfrmMain* Main = nullptr;
};

// The company to switch to, with the list positions of its language and
// country as COMPANY.DB stores them.
struct TCompanyChoice {
  std::string CompanyId;
  int LanguageIndex = 2;
  int CountryIndex = 0;
};

// Makes Choice the program's company: the company id, folder, language and
// country change, the data module re-opens on it (databases, settings, main
// tables, then the login through its re-login event), and the main window's
// translator and caption follow. When the company cannot be opened, or
// nobody logs in to it, the program goes back to the company it was on and
// the error reaches the caller.
void upSwitchCompany(const TCompanyHost& Host, const TCompanyChoice& Choice);

// Opens the current company again, without a new login: after a backup or a
// restore, which take its databases away while they run.
void upReopenCompany(const TCompanyHost& Host);

// The data module's three databases disconnected while the guard lives, so no
// table of the program holds the company's files; the company is opened again
// at the end, also when the work raised.
class TCompanyDisconnected {
 public:
  explicit TCompanyDisconnected(const TCompanyHost& Host);
  ~TCompanyDisconnected();
  TCompanyDisconnected(const TCompanyDisconnected&) = delete;
  TCompanyDisconnected& operator=(const TCompanyDisconnected&) = delete;

 private:
  TCompanyHost host_;
};

// Positions of a language and a country in the company list's lists; 2
// (English) and 0 when they are not there.
int ufLanguageToIndex(TLanguages Language);
int ufCountryToIndex(TCountry Country);

// True for the languages whose company dialogs show the registration number.
bool ufShowsRegistrationNo(TLanguages Language);
// Its caption: "Tax ID" for the languages that call it so.
std::string ufRegistrationNoCaption(TLanguages Language);

// Clears StartUp on every row of the company table but the current one, and
// returns to that row (the table is positioned on it and posted).
void upKeepOnlyStartUp(TCTable& Company);

}  // namespace norvik
