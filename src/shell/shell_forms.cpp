/*
 * Fills the dispatcher's registry with one TFormClass per shell form: Create builds the form, and
 * Run, where set, passes the command name on to the form's own entry. Forms that need the main
 * window call the captured MainWindow inside Create or a later event, so registration itself never
 * asks for it. The import and export forms are added last, to the same registry.
 */
#include "shell/shell_forms.h"

#include "shell/backup_form.h"
#include "shell/company_list_form.h"
#include "shell/form_preferences_form.h"
#include "shell/gl_setup_form.h"
#include "shell/import_export_forms.h"
#include "shell/main_window.h"
#include "shell/open_company_form.h"
#include "shell/pick_list_form.h"
#include "shell/setup_form.h"
#include "shell/shell_services.h"
#include "shell/users_form.h"

namespace norvik {

namespace {

// Without a main window both members are null, so a host can still be built and passed on.
TCompanyHost HostOf(TfrmMain* Main) { return {Main != nullptr ? &Main->DataModule() : nullptr, Main}; }

}  // namespace

void upRegisterShellForms(TShellServices& Services, std::function<TfrmMain*()> MainWindow) {
  TFormClass pickList;
  pickList.Create = [](TComponent* Owner) -> TForm* { return new TfrmDefault(Owner); };
  pickList.Run = [](TForm& Form, const std::string& CommandName) {
    const TPickList* list = ufFindPickList(CommandName);
    auto* form = dynamic_cast<TfrmDefault*>(&Form);
    // A command that names no pick list, or a form of another class, ends here before any list is
    // shown.
    if (list == nullptr || form == nullptr) return;
    form->upShowList(list->RscName, list->Heading, list->Longest);
  };
  Services.Forms.Register("frmDefault", std::move(pickList));

  TFormClass prefer;
  // MainWindow is captured by copy because the stored function outlives this call and its
  // parameter.
  prefer.Create = [MainWindow](TComponent* Owner) -> TForm* {
    auto* form = new TfrmPrefer(Owner);
    form->OnShowLayout = [MainWindow](std::string_view FormName, std::string_view Caption) {
      // The window is looked up at each request; while there is none, the request does nothing.
      if (TfrmMain* main = MainWindow()) main->upShowLayoutForm(FormName, Caption);
    };
    return form;
  };
  Services.Forms.Register("frmPrefer", std::move(prefer));

  TFormClass access;
  access.Create = [MainWindow](TComponent* Owner) -> TForm* {
    TfrmMain* main = MainWindow();
    return new TfrmAccess(Owner, main != nullptr ? main->mnuMain : nullptr);
  };
  Services.Forms.Register("frmAccess", std::move(access));

  TFormClass setup;
  setup.Create = [](TComponent* Owner) -> TForm* { return new TfrmSetup(Owner); };
  setup.Run = [](TForm& Form, const std::string& CommandName) {
    if (auto* form = dynamic_cast<TfrmSetup*>(&Form)) form->upShowSetup(CommandName);
  };
  Services.Forms.Register("frmSetup", std::move(setup));

  TFormClass glSetup;
  glSetup.Create = [](TComponent* Owner) -> TForm* { return new TfrmGLSetup(Owner); };
  Services.Forms.Register("frmGLSetup", std::move(glSetup));

  // New and delete company share the dialog; the command name tells the mode.
  TFormClass company;
  company.Create = [MainWindow](TComponent* Owner) -> TForm* { return new TfrmCompany(Owner, HostOf(MainWindow())); };
  company.Run = [](TForm& Form, const std::string& CommandName) {
    // The match is case-sensitive and may lie anywhere in the name: "mnuNewCompany" gives true,
    // while a name without it, even an empty one, gives false and so the delete mode.
    if (auto* form = dynamic_cast<TfrmCompany*>(&Form)) form->upExecute(CommandName.find("mnuNewCompany") != std::string::npos);
  };
  Services.Forms.Register("frmCompany", std::move(company));

  TFormClass openCompany;
  openCompany.Create = [MainWindow](TComponent* Owner) -> TForm* {
    return new TfrmOpenCo(Owner, HostOf(MainWindow()));
  };
  Services.Forms.Register("frmOpenCo", std::move(openCompany));

  TFormClass backup;
  backup.Create = [MainWindow](TComponent* Owner) -> TForm* { return new TfrmBackup(Owner, HostOf(MainWindow())); };
  Services.Forms.Register("frmBackup", std::move(backup));

  upRegisterImportExportForms(Services);
}

}  // namespace norvik
