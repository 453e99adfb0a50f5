#pragma once

// TfrmDepoMaster and its two forms, TfrmDeposit ("Make Deposit") and
// TfrmWithdrawal ("Make Withdrawal"): one DEPOSIT.DB row at a time, held in
// memory and written by the deposit store (payments/bank_records.h) when it
// is saved. The forms show the row, turn clicks into the store's calls and
// ask the questions; the rules are the store's.

#include <string>
#include <vector>

#include "payments/bank_records.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TcDateEdit;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TRadioGroup;

class TfrmDepoMaster : public TForm {
 public:
  TfrmDepoMaster(TComponent* AOwner, TDepositKind Kind);
  ~TfrmDepoMaster() override;

  // Sender: the clicked button, or nullptr from code (no questions, no
  // rights message).
  virtual void btnCancelClick(TComponent* Sender);
  virtual void btnSaveClick(TComponent* Sender);
  virtual void btnNewClick(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnFindClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnPrintClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void cboPlusBankExit(TComponent* Sender);
  // A date on or before the GL closing date is refused on leaving the box.
  void dbedtDateExit(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);

  // "Do you want to save this record?": true unless answered No.
  bool ufConfirmSave();
  void upEnableNavButtons();
  // Shows the row a drill-down request names (gDrillDownNo).
  void upOpenDrillDown();

  // The row as the controls hold it (read into the open deposit first).
  const TOpenDeposit& Deposit();
  bool Pending() const { return pending_; }
  TDepositStore& Store() { return store_; }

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
  TPanel* pnlFields;
  TEdit* dbedtDepositID;
  TLabel* lblNo;
  TEdit* udbedtNo;
  TLabel* lblDate;
  TcDateEdit* dbedtDate;
  TLabel* lblBank;
  TComboBox* cboPlusBank;
  TLabel* lblOffsetAccount;
  TComboBox* cboPlusOffsetAccount;
  TLabel* lblTotal;
  TEdit* udbedtTotal;
  TLabel* lblStaff;
  TComboBox* dbcboStaff;
  TLabel* lblNote;
  TEdit* udbedtNote;

 protected:
  // The subclass's controls follow the row shown, and its fields follow them.
  virtual void upShowKindControls() {}
  virtual void upReadKindControls() {}
  // Sets the type controls after every button action.
  virtual void upSetTypeControls() {}
  // Another row was shown.
  virtual void upRowShown() {}
  // The row's working copy.
  TOpenDeposit& Open() { return open_; }
  // A control changed: the row starts being edited once the guard allows it.
  void upControlChanged();
  // Shows the row's values in the controls.
  void upShowRow();
  // Chooses the offset account Account in its box (adding it when the list lacks it).
  void upShowOffset(const std::string& Account);
  std::string ufOffsetShown() const;
  void upStartNew(bool FromButton);
  void upShowKey(const std::string& Key);
  // The last step of the subclass's creation: the form translated and the
  // first row shown.
  void upFormCreated();

  TDepositKind kind_;
  bool showing_ = false;
  bool pending_ = false;

 private:
  bool ufReadControls();
  void upLoadLists();
  void upFocusField(const std::string& Field);
  void upAfterRowGone();
  TDepositStore store_;
  TOpenDeposit open_;
  std::vector<std::string> bankIds_;
  std::vector<std::string> accountNos_;
};

class TfrmDeposit : public TfrmDepoMaster {
 public:
  explicit TfrmDeposit(TComponent* AOwner);

  void btnCancelClick(TComponent* Sender) override;
  void btnSaveClick(TComponent* Sender) override;
  void btnNewClick(TComponent* Sender) override;
  void dbrgrDepositTypeClick(TComponent* Sender);

  TRadioGroup* dbrgrDepositType;
  TRadioGroup* dbrgrCashCheck;
  // The offset account of the shown non-receivables deposit.
  std::string RememberedOffset;

 protected:
  void upShowKindControls() override;
  void upReadKindControls() override;
  void upSetTypeControls() override;
  void upRowShown() override;
};

class TfrmWithdrawal : public TfrmDepoMaster {
 public:
  explicit TfrmWithdrawal(TComponent* AOwner);
  void btnSaveClick(TComponent* Sender) override;
};

}  // namespace norvik
