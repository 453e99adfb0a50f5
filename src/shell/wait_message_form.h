#pragma once

// The wait window of long runs: a borderless message with a progress bar.
// Callers set the text of Msg and the bar, show and repaint the window, step
// the bar as the work proceeds, and finally hide and free it.

#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TfrmWaitMsg : public TForm {
 public:
  explicit TfrmWaitMsg(TComponent* AOwner);

  void FormCreate(TComponent* Sender);

  TPanel* pnlWaitMsg;
  TLabel* Msg;
  TProgressBar* ProgressBar;
};

}  // namespace norvik
