#pragma once

// TfrmAcctRec ("Bank Reconciliation"): one bank account against its
// statement. The account's unreconciled rows are listed on four tabs and
// ticked; the statement ending balance and the bank's charge, interest and
// adjustment are typed; the totals, the cleared balance and the
// discrepancy follow. Ticks and amounts stay in the form until the save
// (payments/bank_reconciliation.h), which needs a discrepancy of exactly 0.

#include <array>
#include <string>
#include <vector>

#include "payments/bank_reconciliation.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TcDateEdit;
class TComboBox;
class TEdit;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;
class TTickGrid;

class TfrmAcctRec : public TForm {
 public:
  explicit TfrmAcctRec(TComponent* AOwner);
  ~TfrmAcctRec() override;

  void dblkpcboBankExit(TComponent* Sender);
  void uEdtOpenBalExit(TComponent* Sender);
  void uEdtStEndBalExit(TComponent* Sender);
  // Leaving the service charge, interest or adjustment box.
  void upEntryExit(TReconEntryKind Kind);
  void btnMarkAllClick(TComponent* Sender);
  void btnUnMarkAllClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void tbnAcctReconChange(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  // A row of a list ticked or unticked.
  void upTickChange(TReconList List, int Row, bool Ticked);

  void upResetForm();
  void upComputeDiscrepancy();
  void upEnableMarkButtons();

  const TOpenReconciliation& Reconciliation() const { return open_; }
  TReconciliationStore& Store() { return store_; }
  // The list of the tab shown.
  TReconList ShownList() const;

  TPanel* pnlTop;
  TLabel* lblBank;
  TComboBox* dblkpcboBank;
  TLabel* lblOpenBal;
  TEdit* uEdtOpenBal;
  TLabel* lblStEndBal;
  TEdit* uEdtStEndBal;
  std::array<TLabel*, kReconEntries> lblEntries{};
  TEdit* uEdtServChrg;
  TEdit* uEdtIntrstEarn;
  TEdit* uEdtAdjust;
  TComboBox* dblkpServChrg;
  TComboBox* dblkpIntrstEarn;
  TComboBox* dblkpDiff;
  TcDateEdit* cdtmDate1;
  TcDateEdit* cdtmDate2;
  TcDateEdit* cdtmDate3;
  TPageControl* tbnAcctRecon;
  std::array<TTabSheet*, kReconLists> tabs{};
  TTickGrid* dbgrdDepandCrdt;
  TTickGrid* dbgrdNonAPWdrw;
  TTickGrid* dbgrdChkandPay;
  TTickGrid* dbgrdChecks;
  TPanel* pnlTotals;
  TEdit* uEdtClearDep;
  TLabel* lblClearDep;
  TEdit* uEdtNonAPWdrw;
  TLabel* lblNonAPWdrw;
  TEdit* uEdtClearPay;
  TLabel* lblClearPay;
  TEdit* uEdtClearBal;
  TEdit* uEdtEndBal;
  TEdit* uEdtDiff;
  TPanel* pnlButtons;
  TButton* btnMarkAll;
  TButton* btnUnMarkAll;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnClose;
  TButton* btnHelp;

 private:
  TEdit* EntryEdit(TReconEntryKind Kind) const;
  TComboBox* EntryAccount(TReconEntryKind Kind) const;
  TTickGrid* Grid(TReconList List) const;
  void upLoadLists();
  void upFillGrid(TReconList List);
  void upShowTotals();
  // The entry's amount typed (true), refused with its message (false).
  void upEntryChanged(TReconEntryKind Kind);
  void upEntryAccountChanged(TReconEntryKind Kind);
  void upEntryDateChanged(TReconEntryKind Kind);
  // Saves; false when refused (the message shown).
  bool ufSave();

  TReconciliationStore store_;
  TOpenReconciliation open_;
  std::vector<std::string> accountNos_;
  bool showing_ = false;
};

}  // namespace norvik
