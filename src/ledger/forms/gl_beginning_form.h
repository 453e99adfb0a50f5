#pragma once

// TfrmGlBeg: the beginning-balance journal, one line per detail account
// with its opening debit or credit. Opened from the chart of accounts with
// an account request, which appends the account's line when it has none.

#include "ledger/beginning_balances.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TEdit;
class TLabel;
class TStringGrid;

class TfrmGlBeg : public TForm {
 public:
  explicit TfrmGlBeg(TComponent* AOwner);
  enum TColumn { colAcctNo, colAcctName, colDebit, colCredit };

  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnNextClick(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnConfirmClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void upHandleAccountRequest();
  void upUpdateButtons();
  // Sets an amount cell as typing it does (the other side empties).
  void upSetCell(int Col, int Row, const std::string& Text);

  TEdit* dbedtNote;
  TLabel* lblMessage;
  TStringGrid* ItemsGrid;
  TEdit* dbedtTotal_Debit_Amt;
  TEdit* dbedtTotal_Credit_Amt;
  TLabel* lblEntryBy;
  TLabel* lblConfirmBy;
  TButton* btnConfirm;
  TButton* btnNext;
  TButton* btnPrior;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnHelp;
  TButton* btnClose;

 private:
  void upShowJournal();
  bool ufReadGrid();
  void upSetPending(bool Pending);
  TBeginningBalances service_;
  TBegBalJournal journal_;
  bool pending_ = false;
  bool showing_ = false;
};

}  // namespace norvik
