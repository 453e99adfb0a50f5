/*
 * Runs the table upgrade behind a wait window: the options carry a callback that turns each
 * progress report into a new caption and one step of the bar.
 */
#include "shell/structure_upgrade_form.h"

#include <memory>

#include "common/forms/dictionary.h"
#include "common/locale.h"
#include "common/program_settings.h"
#include "platform/ui/application.h"
#include "shell/structure_upgrade_rules.h"
#include "shell/wait_message_form.h"

namespace norvik {

TfrmStruc::TfrmStruc(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmStruc");
  SetCaption("Modify Data Structure");
}

bool TfrmStruc::ufUpgradeTables(int LanguageIndex) {
  std::unique_ptr<TfrmWaitMsg> wait(new TfrmWaitMsg(this));
  wait->DoCreate();
  wait->Msg->SetCaption(ufTranslateText("Verifying Data..."));
  wait->ProgressBar->SetMin(0);
  wait->ProgressBar->SetStep(1);
  wait->Show();
  wait->Repaint();
  TBusyCursor busy;
  TStructureUpgradeOptions options;
  options.DataRoot = ProgramSettings().gExeDir;
  options.EnglishUK = ufIndexToLanguage(LanguageIndex) == EnglishUK;
  // The callback holds wait by reference, which stays valid because the upgrade runs within this
  // method.
  options.OnProgress = [&wait](const std::string& Text) {
    wait->Msg->SetCaption(Text);
    wait->ProgressBar->StepIt();
    wait->Repaint();
  };
  // The qualifier is needed: without it the name would find this class's own method.
  return norvik::ufUpgradeTables(options);
}

}  // namespace norvik
