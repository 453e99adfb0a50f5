#pragma once

// TfrmYearEnd: the "Close Fiscal Year" command. The dispatcher creates the
// form hidden and calls RunYearEndClose: the refusals of the set-up, the
// offer of a backup (through the main window's backup command), the
// company's warning, then the close itself with the wait window, and its
// outcome. The close is ledger/year_end's.

#include "platform/ui/form.h"

namespace norvik {

struct TFormClass;

class TfrmYearEnd : public TForm {
 public:
  explicit TfrmYearEnd(TComponent* AOwner);

  void FormCreate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void RunYearEndClose();
};

// The dispatcher's class of TfrmYearEnd.
TFormClass ufYearEndFormClass();

}  // namespace norvik
