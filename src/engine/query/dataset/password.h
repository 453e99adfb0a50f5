#pragma once

// The table-password dialog's side that is not about controls: what a
// session asks when a scrambled table needs a password it does not hold, and
// the dialog's rules (which buttons are enabled, what each one does). The
// dialog itself is a form of the user interface layer over this logic.

#include <string>
#include <string_view>

namespace norvik {

class TTesselSession;

// Asks the user for table passwords for a session.
class TPasswordPrompt {
 public:
  virtual ~TPasswordPrompt() = default;
  // Runs the dialog; true when it closed with OK.
  virtual bool Execute(TTesselSession& Session) = 0;
};

// The dialog's behaviour over its edit and its four buttons.
class TPasswordDialogLogic {
 public:
  explicit TPasswordDialogLogic(TTesselSession& Session) : session_(Session) {}
  ~TPasswordDialogLogic();
  TPasswordDialogLogic(const TPasswordDialogLogic&) = delete;
  TPasswordDialogLogic& operator=(const TPasswordDialogLogic&) = delete;

  // The edit's text changed.
  void EditChange(std::string_view Text);
  const std::string& Text() const { return text_; }

  bool AddEnabled() const { return !text_.empty(); }
  bool RemoveEnabled() const { return !text_.empty(); }
  bool OKEnabled() const { return !text_.empty() || passwordAdded_; }
  bool PasswordAdded() const { return passwordAdded_; }

  // Each clears the edit where the dialog does; the form then focuses it.
  void AddButtonClick();
  void RemoveButtonClick();
  void RemoveAllButtonClick();
  // Adds the typed text; the form then closes with OK.
  void OKButtonClick();

 private:
  void ClearText();

  TTesselSession& session_;
  std::string text_;
  bool passwordAdded_ = false;
};

}  // namespace norvik
