#include "shell/program.h"

#include <memory>

#include "common/forms/dic_dictionary.h"
#include "common/forms/password_dialog.h"
#include "common/program_settings.h"
#include "engine/query/dataset/session.h"
#include "platform/ui/application.h"
#include "shell/company_work.h"
#include "shell/data_module.h"
#include "shell/access_rights_menu.h"
#include "shell/exception_handler.h"
#include "shell/login_form.h"
#include "shell/shell_forms.h"
#include "shell/main_window.h"
#include "shell/splash_form.h"
#include "shell/structure_upgrade_form.h"
#include "shell/users_table.h"

namespace norvik {

namespace {

// Frees a form when the start leaves early.
struct TFormOwner {
  TForm* form = nullptr;
  ~TFormOwner() {
    if (form != nullptr) form->Free();
  }
};

// The login loop and the access list applied to the main window's menu and
// toolbar, unless the caller plugged in its own.
void upInstallLoginServices(TShellServices& Services) {
  if (!Services.LoginUser) {
    Services.LoginUser = [](TfrmMain& Main) {
      // The main window ends the program itself when the login fails.
      if (!LoginUser(TLoginOptions{&Main, {}})) return false;
      upSetProgramRights(ufReadUserRights(ProgramSettings().gUserId));
      return true;
    };
  }
  if (!Services.ApplyMenuRights) {
    Services.ApplyMenuRights = [](TfrmMain& Main, const TStringList& Rights) {
      TMenuRightsTargets targets;
      targets.Menu = Main.mnuMain;
      targets.ToolButtons.assign(Main.ToolButtons().begin(), Main.ToolButtons().end());
      targets.SnapshotButton = Main.spbSnapShot;
      ApplyMenuRights(targets, Rights, ProgramSettings().gPasswordRequired);
    };
  }
}

}  // namespace

int RunProgram(const TProgramOptions& Options, TShellServices& Services) {
  // The program's dictionary lives while the data module does.
  TDictionaryScope dictionaryScope(nullptr);
  // Made outside CreateForm: the application's main form, the one it shows
  // and the MDI frame of the child forms, is the main window.
  auto* splash = new TfrmSplashMain(Application);
  splash->DoCreate();
  TFormOwner splashOwner{splash};
  splash->Show();
  splash->ProgressBar->StepIt();
  Application->ProcessMessages();

  upInstallPasswordDialog(DefaultSession());
  upLoadScrambleKeys(ufIniFileName(Options.Places));

  std::unique_ptr<TdbmMain> dbm = std::make_unique<TdbmMain>(nullptr, Options.Places);
  SetDictionaryLoader(DicDbLoader(*dbm->tblDic));
  // A pending table structure upgrade runs before the main tables open.
  dbm->OnUpgradeTables = [](int LanguageIndex) {
    std::unique_ptr<TfrmStruc> form(new TfrmStruc(nullptr));
    return form->ufUpgradeTables(LanguageIndex);
  };
  upRecoverCompanyWork(ufDataRoot(Options.Places));  // what a crash left half done
  try {
    dbm->dbmMainCreate(TOpenMode::StartUp);
  } catch (const std::exception& E) {
    splash->Hide();
    Application->ShowException(E);
    return 1;
  }

  TExceptionHandler handler;
  handler.SetErrorRowWriter([&dbm](const TErrorRow& Row) {
    dbm->AppendErrorRow(Row.ErrorCode, Row.ClassName, Row.Message, Row.UserId, Row.Date);
  });

  upInstallLoginServices(Services);
  // The registry outlives this run: it reaches the main window through a
  // shared slot that is emptied when the window goes.
  auto mainSlot = std::make_shared<TfrmMain*>(nullptr);
  upRegisterShellForms(Services, [mainSlot] { return *mainSlot; });
  TfrmMain* main = nullptr;
  Application->CreateForm(main, *dbm, Services);
  *mainSlot = main;
  TFormOwner mainOwner{main};
  struct TSlotReset {
    std::shared_ptr<TfrmMain*> Slot;
    ~TSlotReset() { *Slot = nullptr; }
  } slotReset{mainSlot};
  dbm->OnReLogin = [main] { main->upReLogin(); };
  splash->ProgressBar->StepIt();
  splashOwner.form = nullptr;  // the main window frees it when it has shown
  main->SetSplash(splash);
  main->SetHeight(Screen->Height());
  main->SetWindowState(wsMaximized);
  if (Options.RunLoop) {
    Application->Run();
  } else {
    main->Show();
    Application->ProcessMessages();
  }
  if (!Options.ScreenshotFile.empty() && main->Showing()) {
    main->grab().save(QString::fromStdString(Options.ScreenshotFile));
  }
  return 0;
}

}  // namespace norvik
