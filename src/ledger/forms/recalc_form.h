#pragma once

// The two recalculation commands of the Utility menu. "Recalculate Balance"
// asks first and runs with the wait window; "Recalculate OnHand" opens
// TfrmCalStock, whose OK runs the recalculation of the on-hand quantities
// with its progress bar. The runs are ledger/recalculation's; these only ask,
// show progress and report a refusal or a failure.

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TLabel;
class TProgressBar;
struct TFormClass;

class TfrmCalStock : public TForm {
 public:
  explicit TfrmCalStock(TComponent* AOwner);

  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnOkClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);

  TLabel* lblMessage;
  TProgressBar* ProgressBar;
  TButton* btnOk;
  TButton* btnCancel;
};

// The dispatcher's class of TfrmCalStock.
TFormClass ufCalStockFormClass();

// The "Recalculate Balance" command: the question, the wait window, the run.
void upRecalculateBalancesCommand();

}  // namespace norvik
