#pragma once

// What the main window needs of the other subsystems: the child-form classes
// the dispatcher opens, found by form name ("frmInvoice"), and the runs the
// main window starts (posting, recalculation, the bank total). The program's
// entry fills one TShellServices as the subsystems come; a command whose form
// or run is missing is shown disabled.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/string_list.h"

namespace norvik {

class TComponent;
class TForm;
class TfrmMain;

// A child-form class: how to create it and, where the dispatcher needs them,
// its entry and its save-before-switching handler.
struct TFormClass {
  // Creates the form (owner: the application; an MDI child of the main
  // window unless it is shown modally). Translates and scales itself.
  std::function<TForm*(TComponent* Owner)> Create;
  // The entry the dispatcher calls instead of showing the form: the setup
  // dialog's page (upShowSetup), the company form's upExecute (new or delete
  // by the command name), the ending inventory's upExecute, the year-end run
  // (RunYearEndClose) and the pick-list form's list (upShowList).
  std::function<void(TForm& Form, const std::string& CommandName)> Run;
  // The deactivation handler of a document form: saves a changed document;
  // raises (after its own message) when the document cannot be saved.
  std::function<void(TForm& Form)> AutoSave;
};

class TFormRegistry {
 public:
  void Register(const std::string& FormName, TFormClass Class);
  // The class registered under FormName (compared without regard to case), or nullptr.
  const TFormClass* Find(std::string_view FormName) const;

 private:
  std::map<std::string, TFormClass> classes_;
};

struct TShellServices {
  TFormRegistry Forms;
  // Posts every unposted document; asks its own question and shows the wait window.
  std::function<void()> PostToGeneralLedger;
  // Recalculates the customer and vendor balances the same way.
  std::function<void()> RecalculateBalances;
  // The sum of the balances of all bank accounts; 0 on any failure.
  std::function<double()> GetTotalBankBalance;
  // The login loop when the company requires a password: true once a user
  // logged in (and the user's rights lists are loaded).
  std::function<bool(TfrmMain& Main)> LoginUser;
  // Turns an access list into menu and toolbar states.
  std::function<void(TfrmMain& Main, const TStringList& Rights)> ApplyMenuRights;
};

}  // namespace norvik
