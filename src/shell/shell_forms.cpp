#include "shell/shell_forms.h"

#include "shell/form_preferences_form.h"
#include "shell/gl_setup_form.h"
#include "shell/pick_list_form.h"
#include "shell/setup_form.h"
#include "shell/shell_services.h"
#include "shell/users_form.h"

namespace norvik {

void upRegisterShellForms(TShellServices& Services, std::function<TMainMenu*()> MainMenu) {
  TFormClass pickList;
  pickList.Create = [](TComponent* Owner) -> TForm* { return new TfrmDefault(Owner); };
  pickList.Run = [](TForm& Form, const std::string& CommandName) {
    const TPickList* list = ufFindPickList(CommandName);
    auto* form = dynamic_cast<TfrmDefault*>(&Form);
    if (list == nullptr || form == nullptr) return;
    form->upShowList(list->RscName, list->Heading, list->Longest);
  };
  Services.Forms.Register("frmDefault", std::move(pickList));

  TFormClass prefer;
  prefer.Create = [](TComponent* Owner) -> TForm* { return new TfrmPrefer(Owner); };
  Services.Forms.Register("frmPrefer", std::move(prefer));

  TFormClass access;
  access.Create = [MainMenu = std::move(MainMenu)](TComponent* Owner) -> TForm* {
    return new TfrmAccess(Owner, MainMenu());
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
}

}  // namespace norvik
