/*
 * Builds the password dialog's controls and passes their events to logic_, which decides what
 * happens to the session. Typing hands the text to logic_, and the buttons then act on what it was
 * last given. After most events UpdateButtons copies the enabled states back to the controls. A
 * session reaches the dialog through its PasswordPrompt pointer, whose Execute runs one dialog per
 * call.
 */
#include "common/forms/password_dialog.h"

#include <algorithm>

#include "common/forms/form_free_guard.h"
#include "engine/query/dataset/session.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

constexpr int kPasswordButtonWidth = 75;
constexpr int kPasswordButtonHeight = 25;

// A copy of the typed password does not linger in freed memory.
void Wipe(std::string& text) {
  // The fill comes first, because clear only resets the length and would leave nothing for the
  // fill to cover.
  std::fill(text.begin(), text.end(), '\0');
  text.clear();
}

}  // namespace

TTesselPasswordDialog::TTesselPasswordDialog(TComponent* AOwner, TTesselSession& Session)
    : TForm(AOwner), logic_(Session) {
  SetName("TesselPasswordDialog");
  SetCaption("Enter password");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(273);
  SetClientHeight(132);

  GroupBox1 = MakeControl<TGroupBox>(this, this, "GroupBox1", 8, 6, 257, 84);
  GroupBox1->SetCaption("Password");
  Edit = MakeControl<TEdit>(this, GroupBox1, "Edit", 12, 20, 233, 21);
  Edit->SetPasswordChar('*');
  Edit->OnChange = Handler(this, &TTesselPasswordDialog::EditChange);
  AddButton = MakeControl<TButton>(this, GroupBox1, "AddButton", 12, 50, kPasswordButtonWidth,
                                   kPasswordButtonHeight, Handler(this, &TTesselPasswordDialog::AddButtonClick));
  AddButton->SetCaption("&Add");
  RemoveButton = MakeControl<TButton>(this, GroupBox1, "RemoveButton", 91, 50, kPasswordButtonWidth,
                                      kPasswordButtonHeight,
                                      Handler(this, &TTesselPasswordDialog::RemoveButtonClick));
  RemoveButton->SetCaption("&Remove");
  RemoveAllButton = MakeControl<TButton>(this, GroupBox1, "RemoveAllButton", 170, 50,
                                         kPasswordButtonWidth, kPasswordButtonHeight,
                                         Handler(this, &TTesselPasswordDialog::RemoveAllButtonClick));
  RemoveAllButton->SetCaption("Re&move all");
  OKButton = MakeControl<TButton>(this, this, "OKButton", 110, 99, kPasswordButtonWidth, kPasswordButtonHeight,
                                  Handler(this, &TTesselPasswordDialog::OKButtonClick));
  OKButton->SetCaption("&OK");
  OKButton->SetDefault(true);
  OKButton->SetModalResult(mrOk);
  CancelButton = MakeControl<TButton>(this, this, "CancelButton", 190, 99, kPasswordButtonWidth,
                                      kPasswordButtonHeight);
  CancelButton->SetCaption("Cancel");
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);

  SetActiveControl(Edit);
  // Sets the starting states, and comes last because it uses buttons created above.
  UpdateButtons();
}

// RemoveAllButton is left out, so its enabled state does not follow the typed text.
void TTesselPasswordDialog::UpdateButtons() {
  AddButton->SetEnabled(logic_.AddEnabled());
  RemoveButton->SetEnabled(logic_.RemoveEnabled());
  OKButton->SetEnabled(logic_.OKEnabled());
}

void TTesselPasswordDialog::ClearEdit() {
  Edit->Clear();
  Edit->SetFocus();
}

void TTesselPasswordDialog::EditChange(TComponent*) {
  std::string text = Edit->Text();
  logic_.EditChange(text);
  // Only this local copy is wiped, and only after logic_ has read it.
  Wipe(text);
  UpdateButtons();
}

void TTesselPasswordDialog::AddButtonClick(TComponent*) {
  // No text is passed: logic_ works with what the last EditChange gave it, so it has to act before
  // ClearEdit empties the edit.
  logic_.AddButtonClick();
  ClearEdit();
  UpdateButtons();
}

void TTesselPasswordDialog::RemoveButtonClick(TComponent*) {
  logic_.RemoveButtonClick();
  ClearEdit();
  UpdateButtons();
}

// Unlike Add and Remove, keeps the typed text in the edit.
void TTesselPasswordDialog::RemoveAllButtonClick(TComponent*) {
  logic_.RemoveAllButtonClick();
  Edit->SetFocus();
}

void TTesselPasswordDialog::OKButtonClick(TComponent*) {
  logic_.OKButtonClick();
}

bool TPasswordDialogPrompt::Execute(TTesselSession& Session) {
  // The dialog has no owner to free it, so the guard takes it at once.
  auto* dialog = new TTesselPasswordDialog(nullptr, Session);
  TFormFreeGuard release(dialog);
  return dialog->ShowModal() == mrOk;
}

void upInstallPasswordDialog(TTesselSession& Session) {
  // The prompt holds nothing of its own, so one serves every session.
  static TPasswordDialogPrompt prompt;
  // The session stores a bare pointer, which stays valid after this function returns because
  // prompt is static.
  Session.PasswordPrompt = &prompt;
}

}  // namespace norvik
