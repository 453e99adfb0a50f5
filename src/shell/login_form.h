#pragma once

// The login: the dialog TfrmPassword, the loop LoginUser (five tries; Cancel
// ends the program) and upLoginAndApplyRights, which the main window runs
// after a company opens (and again after a company switch). Passwords are
// checked against the stored hash and wiped from the edits and from memory
// at once; the program keeps no copy of the logged-in user's password.

#include <functional>

#include "engine/query/dataset/program_table.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "shell/access_rights_menu.h"

namespace norvik {

class TfrmPassword : public TForm {
  Q_OBJECT
 public:
  explicit TfrmPassword(TComponent* AOwner);

  TLabel* lblWelcome;
  TLabel* lblLogin;
  TLabel* lblLogin_Name;
  TEdit* edtLogin_Name;
  TLabel* lblPassword;
  TEdit* edtPassword;
  TBitBtn* bbnOK;
  TBitBtn* bbnCancel;
  TCTable* tblUsers;

  enum TLoginResult : int { lrWrong = 0, lrAccepted = 1, lrCancelled = 2 };
  // Shows the dialog once and checks what was typed.
  TLoginResult ufTryLogin();

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void FormKeyPress(TComponent* Sender, char& Key);

 private:
  // The id and name of the row whose login name and password match, else false.
  bool ufCheck(const std::string& LoginName, const std::string& Password);
};

inline constexpr int kLoginTries = 5;

struct TLoginOptions {
  TComponent* Owner = nullptr;
  // Ends the program (Cancel, or the fifth wrong try). Not called on success.
  std::function<void()> Terminate;
};

// Up to five tries; true after a success. Cancel or five failures call
// Terminate and give false.
bool LoginUser(const TLoginOptions& Options);

// The login of a company that requires passwords, then the user's rights:
// the four lists read for the user, the program-wide lists set and the access
// list applied to the menu and toolbar; "mnuAccessControl" shows only while
// passwords are required. Without a required password no dialog shows and
// every command is granted. False when the login failed (Terminate was called).
bool upLoginAndApplyRights(const TLoginOptions& Options, const TMenuRightsTargets& Targets);

}  // namespace norvik
