#pragma once

// TfrmGlInqu: the journal lines of one account in one month, from the
// period history of the chart of accounts; a line drills down into the
// journal entry form.

#include <vector>

#include "ledger/account_history.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TEdit;
class TStringGrid;

class TfrmGlInqu : public TForm {
 public:
  explicit TfrmGlInqu(TComponent* AOwner);
  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnPriorClick(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnDetailsClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  // Takes the period request of the chart form when there is one.
  void upHandleRequest();

  TEdit* uedtYear;
  TEdit* uedtMonth;
  TEdit* uedtAcctNoName;
  TEdit* uedtBegBal;
  TEdit* uedtEndBal;
  TStringGrid* grdGlInqu;
  TButton* btnPrior;
  TButton* btnNext;
  TButton* btnDetails;
  TButton* btnHelp;
  TButton* btnClose;

  const std::vector<TInquiryLine>& Lines() const { return lines_; }

 private:
  void upUpdateButtons();
  std::vector<TInquiryLine> lines_;
};

}  // namespace norvik
