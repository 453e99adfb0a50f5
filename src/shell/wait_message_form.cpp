/*
 * Builds a borderless, screen-centred window of 280 by 85 whose panel holds a word-wrapped label
 * above a progress bar, and translates its texts when the form is created. The bar runs from 0 to
 * 100, so callers scale their steps to that or set other limits.
 */
#include "shell/wait_message_form.h"

#include "common/forms/translator.h"
#include "platform/ui/control_builders.h"

namespace norvik {

TfrmWaitMsg::TfrmWaitMsg(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmWaitMsg");
  SetBorderStyle(bsNone);
  SetPosition(poScreenCenter);
  SetClientWidth(280);
  SetClientHeight(85);
  pnlWaitMsg = MakeControl<TPanel>(this, this, "pnlWaitMsg", 0, 0, 280, 85);
  pnlWaitMsg->SetAlign(alClient);
  pnlWaitMsg->SetBevelInner(bvLowered);
  Msg = MakeControl<TLabel>(this, pnlWaitMsg, "Msg", 16, 18, 249, 26);
  Msg->SetAutoSize(false);
  Msg->SetWordWrap(true);
  ProgressBar = MakeControl<TProgressBar>(this, pnlWaitMsg, "ProgressBar", 16, 53, 249, 13);
  ProgressBar->SetMin(0);
  ProgressBar->SetMax(100);
  OnCreate = Handler(this, &TfrmWaitMsg::FormCreate);
}

void TfrmWaitMsg::FormCreate(TComponent* /*Sender*/) {
  upTranslateForm(this);
}

}  // namespace norvik
