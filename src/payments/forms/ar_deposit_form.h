#pragma once

// TfrmARDep ("Make AR Deposits"): customer receipts waiting for the bank
// are ticked into a deposit, which gets its bank and staff member. The
// deposit and its ticks are held by the AR deposit store
// (payments/ar_deposits.h) and written when the user moves on (Next,
// Prior, New, Save, Close); the form shows them and asks the questions.

#include <string>
#include <vector>

#include "payments/ar_deposits.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TcDateEdit;
class TComboBox;
class TCTable;
class TDBLookupDialog;
class TEdit;
class TLabel;
class TPanel;
class TTickGrid;

class TfrmARDep : public TForm {
 public:
  explicit TfrmARDep(TComponent* AOwner);
  ~TfrmARDep() override;

  // Sender: the clicked button, or nullptr from code.
  void btnNextClick(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnNewClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnFindClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void dbgrdARPHDTagChange(int Row, bool Ticked);
  void dbgrdARPHDExit(TComponent* Sender);
  void dblkpcbopBankExit(TComponent* Sender);
  void dblkpcbopStaffExit(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);

  // Writes the deposit when a tick or a field changed since it was loaded
  // or written; false when the write was refused (the deposit stays).
  bool upWriteDeposit();

  const TOpenARDeposit& Deposit() const { return open_; }
  TARDepositStore& Store() { return store_; }
  // The bank list's BANK_IDs, in the order of "Deposit To".
  const std::vector<std::string>& BankIds() const { return bankIds_; }

  TPanel* pnlButtons;
  TButton* btnNext;
  TButton* btnPrior;
  TButton* btnFind;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnPrint;
  TButton* btnHelp;
  TButton* btnClose;
  TPanel* pnlHeader;
  TLabel* lblTranNo;
  TEdit* dbedtTranNo;
  TLabel* lblDate;
  TcDateEdit* dbedtDate;
  TLabel* lblBank;
  TComboBox* dblkpcbopBank;
  TLabel* lblStaff;
  TComboBox* dblkpcbopStaff;
  TLabel* lblAmount;
  TEdit* dbedtAmount;
  TLabel* lblNote;
  TEdit* dbedtNote;
  TTickGrid* dbgrdARPHD;
  TCTable* tblFind;
  TDBLookupDialog* dblkpDialog;

 private:
  void upLoadLists();
  void upShow();
  void upShowGrid();
  void upEnableButtons();
  // A new deposit, or (without the add right) the last stored one.
  void upStartNew();
  void upShowKey(const std::string& Key);
  // Leaves the deposit shown: a new one that takes no receipt gives its
  // number back.
  void upLeaveUntouchedNew();
  // The refusal's message (the rights message when it has none).
  void upTellRefusal(const TStoreResult& Refused);

  TARDepositStore store_;
  TOpenARDeposit open_;
  std::vector<std::string> bankIds_;
  bool showing_ = false;
  bool cancelDone_ = false;
};

}  // namespace norvik
