/*
 * Runs the login dialog and, after a success, puts the user's rights in force.
 * upLoginAndApplyRights starts LoginUser where a password is required; LoginUser shows one dialog
 * up to kLoginTries times through ufTryLogin, which hands the typed name and password to ufCheck.
 * A match leaves the user's id and name in ProgramSettings, and the rights are read by that id, so
 * the login has to come first.
 */
#include "shell/login_form.h"

#include "common/forms/dictionary.h"
#include "common/forms/form_free_guard.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/menus.h"
#include "shell/users_password.h"
#include "shell/data_root.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

TLabel* MakeLabel(TForm* form, std::string_view name, const char* caption, int left, int top,
                  int width) {
  auto* label = MakeControl<TLabel>(form, form, name, left, top, width, 17);
  label->SetCaption(caption);
  return label;
}

// Finds a menu item by name at any depth.
TMenuItem* FindMenuItem(TMenuItem* parent, std::string_view name) {
  // Depth first: an item is compared before its submenu is searched, so the first match in menu
  // order wins, and nullptr means no item has the name.
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (item->Name() == name) return item;
    if (TMenuItem* found = FindMenuItem(item, name)) return found;
  }
  return nullptr;
}

}  // namespace

TfrmPassword::TfrmPassword(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmPassword");
  SetCaption("Log in");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  // With key preview the form's key handlers see a key before the focused edit does.
  SetKeyPreview(true);
  SetClientWidth(400);
  SetClientHeight(170);
  lblWelcome = MakeLabel(this, "lblWelcome", "Welcome to Norvik", 16, 10, 370);
  lblLogin = MakeLabel(this, "lblLogin", "Please log in. User name and Password are case sensitive.",
                       16, 32, 370);
  lblLogin_Name = MakeLabel(this, "lblLogin_Name", "User name", 16, 64, 90);
  edtLogin_Name = MakeControl<TEdit>(this, this, "edtLogin_Name", 110, 62, 270, 21);
  edtLogin_Name->SetMaxLength(20);
  lblPassword = MakeLabel(this, "lblPassword", "Password", 16, 94, 90);
  edtPassword = MakeControl<TEdit>(this, this, "edtPassword", 110, 92, 270, 21);
  edtPassword->SetPasswordChar('*');
  bbnOK = MakeControl<TBitBtn>(this, this, "bbnOK", 220, 130, 75, 25);
  bbnOK->SetKind(bkOK);
  bbnOK->SetCaption("OK");
  // Closing with mrOk is what ufTryLogin takes as an attempt; any other result counts as a cancel.
  bbnOK->SetModalResult(mrOk);
  bbnOK->SetDefault(true);
  bbnCancel = MakeControl<TBitBtn>(this, this, "bbnCancel", 305, 130, 75, 25);
  bbnCancel->SetKind(bkCancel);
  bbnCancel->SetModalResult(mrCancel);
  bbnCancel->SetCancel(true);
  tblUsers = NewTable(this, "tblUsers", kSysDataFolder, kUsersTableName);

  OnCreate = Handler(this, &TfrmPassword::FormCreate);
  OnShow = Handler(this, &TfrmPassword::FormShow);
  OnKeyDown = Handler(this, &TfrmPassword::FormKeyDown);
  OnKeyPress = Handler(this, &TfrmPassword::FormKeyPress);
}

void TfrmPassword::FormCreate(TComponent*) { upTranslateForm(this); }

void TfrmPassword::FormShow(TComponent*) { SetActiveControl(edtLogin_Name); }

void TfrmPassword::FormKeyDown(TComponent*, Word& Key, TShiftState) { upArrowAsTab(this, Key); }

void TfrmPassword::FormKeyPress(TComponent*, char& Key) {
  // Enter in the user name moves on to the password; in the password it logs
  // in (the OK button is the default), and on a button it clicks that button.
  if (Key == '\r' && ActiveControl() != edtLogin_Name) return;
  upEnterAsTab(this, Key);
}

TfrmPassword::TLoginResult TfrmPassword::ufTryLogin() {
  // ShowModal returns once the dialog closes; the edits keep their text, so each path out of here
  // has to clear the password.
  if (ShowModal() != mrOk) {
    edtPassword->Clear();
    return lrCancelled;
  }
  std::string password = edtPassword->Caption();
  // The guard is set up before anything that can throw, so the local copy is wiped on every way
  // out.
  TWipeGuard wipe(password);
  edtPassword->Clear();
  if (ufCheck(edtLogin_Name->Caption(), password)) return lrAccepted;
  ufInform(ufTranslateText("Please re-enter your user name and password."));
  // The dialog is reused for the next try, which therefore starts with both edits empty.
  edtLogin_Name->Clear();
  return lrWrong;
}

bool TfrmPassword::ufCheck(const std::string& LoginName, const std::string& Password) {
  // The settings are written only after a match; a wrong try leaves the user they held before.
  const std::optional<TLoginUser> user = ufVerifyLogin(*tblUsers, LoginName, Password);
  if (!user) return false;
  TProgramSettings& settings = ProgramSettings();
  settings.gUserId = user->UserId;
  settings.gUserName = user->UserName;
  upWipeText(settings.gUserPassword);
  return true;
}

bool LoginUser(const TLoginOptions& Options) {
  auto* dialog = new TfrmPassword(Options.Owner);
  // Frees the dialog on each return and when a try throws.
  TFormFreeGuard release(dialog);
  for (int attempt = 0; attempt < kLoginTries; ++attempt) {
    switch (dialog->ufTryLogin()) {
      case TfrmPassword::lrAccepted:
        return true;
      case TfrmPassword::lrCancelled:
        if (Options.Terminate) Options.Terminate();
        return false;
      case TfrmPassword::lrWrong:
        // Leaves only the switch; the loop goes on to the next try.
        break;
    }
  }
  if (Options.Terminate) Options.Terminate();
  return false;
}

bool upLoginAndApplyRights(const TLoginOptions& Options, const TMenuRightsTargets& Targets) {
  TProgramSettings& settings = ProgramSettings();
  if (settings.gPasswordRequired) {
    if (!LoginUser(Options)) return false;
    // Uses the gUserId that ufCheck has just stored.
    upSetProgramRights(ufReadUserRights(settings.gUserId));
  }
  if (Targets.Menu != nullptr) {
    // Looked up by name, so a menu without this item is simply left as it is.
    if (TMenuItem* access = FindMenuItem(Targets.Menu->Items(), "mnuAccessControl")) {
      access->SetVisible(settings.gPasswordRequired);
    }
  }
  ApplyMenuRights(Targets, settings.gAccessRights, settings.gPasswordRequired);
  return true;
}

}  // namespace norvik
