#pragma once

// TTesselPasswordDialog: the small dialog in which the user gives the
// passwords of scrambled tables to a session. The rules (which buttons are
// enabled, what each does to the session's password list) are the engine
// layer's TPasswordDialogLogic; this form holds the controls. The password
// is never shown (the edit echoes '*') and never logged.

#include <string>

#include "engine/query/dataset/password.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TTesselSession;

class TTesselPasswordDialog : public TForm {
  Q_OBJECT
 public:
  TTesselPasswordDialog(TComponent* AOwner, TTesselSession& Session);

  TGroupBox* GroupBox1;
  TEdit* Edit;
  TButton* AddButton;
  TButton* RemoveButton;
  TButton* RemoveAllButton;
  TButton* OKButton;
  TButton* CancelButton;

  // True once Add gave a password to the session in this dialog.
  bool PasswordAdded() const { return logic_.PasswordAdded(); }

  void EditChange(TComponent* Sender);
  void AddButtonClick(TComponent* Sender);
  void RemoveButtonClick(TComponent* Sender);
  void RemoveAllButtonClick(TComponent* Sender);
  void OKButtonClick(TComponent* Sender);

 private:
  void UpdateButtons();
  // Empties the edit and puts the focus back in it.
  void ClearEdit();

  TPasswordDialogLogic logic_;
};

// The session prompt that shows the dialog modally; true when it closed with OK.
class TPasswordDialogPrompt : public TPasswordPrompt {
 public:
  bool Execute(TTesselSession& Session) override;
};

// Makes the dialog the prompt Session shows when a scrambled table needs a
// password (start-up calls it for the default session).
void upInstallPasswordDialog(TTesselSession& Session);

}  // namespace norvik
