#pragma once

// TfrmGlAcct: the chart of accounts. The navigator lists the accounts of
// one class; the General page edits an account (saved through the chart's
// rules with what it carries into the journal lines), the History page
// shows its 13 months, the Budget page its twelve periods. The beginning
// balance form and the account inquiry open from here.

#include <string>
#include <vector>

#include "ledger/account_history.h"
#include "ledger/budgets.h"
#include "ledger/chart_of_accounts.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TCheckBox;
class TcDateEdit;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;
class TPageControl;
class TRadioGroup;
class TStringGrid;
class TTabSheet;

class TfrmGlAcct : public TForm {
 public:
  explicit TfrmGlAcct(TComponent* AOwner);

  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void tctGlacctChange(TComponent* Sender);
  void dbgrdNavigatorClick(TComponent* Sender);
  void pctCustChange(TComponent* Sender);
  void dblkpSummaryAccChange(TComponent* Sender);
  void btnNewClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnPriorClick(TComponent* Sender);
  void btnNextClick(TComponent* Sender);
  void btnBegBalClick(TComponent* Sender);
  void btnDetailClick(TComponent* Sender);
  void btnAllocateClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);

  // Shows the account by number (switching to its class); false when absent.
  bool upShowAccountNo(const std::string& AcctNo);
  // Writes the period request of the history row the form stands on.
  void upSetInquiryDrillDown();
  // Sets a budget cell as typing it does (saved at once, annual follows).
  void upSetBudgetCell(int Period, const std::string& Text);

  TComboBox* tctGlacct;
  TListBox* dbgrdNavigator;
  TPageControl* pctCust;
  TTabSheet* tshGeneral;
  TTabSheet* tshHistory;
  TTabSheet* tshBudget;
  TEdit* dbedtGlAcctNo;
  TEdit* dbedtACCT_NAME;
  TComboBox* dblkpSummaryAcc;
  TRadioGroup* rgpACCT_FLAG;
  TCheckBox* chkDEBI_ACCT;
  TcDateEdit* dbedtBAL_ASOF;
  TLabel* lblBegBalValue;
  TButton* btnBegBal;
  TStringGrid* dbgrdHistory;
  TStringGrid* grdBudget;
  TEdit* edtAnnualBudget;
  TButton* btnAllocate;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnPrior;
  TButton* btnNext;
  TButton* btnDetail;
  TButton* btnHelp;
  TButton* btnClose;

  const std::vector<THistoryRow>& History() const { return history_; }

 private:
  void upReloadChart();
  void upFillNavigator();
  void upShowAccount(std::size_t Index);
  void upShowControls();
  void upEnableByType();
  void upFillHistory();
  void upFillBudget();
  void upAuditBudget();
  bool ufReadAccount(TChartAccount& Account);
  std::size_t CurrentIndex() const;

  TChartOfAccounts service_;
  TChart chart_;
  std::vector<std::size_t> shown_;  // chart indexes of the navigator's rows
  int classDigit_ = 1;
  std::string currentNo_;
  TChartAccount edit_;
  bool addMode_ = false;
  bool budgetChanged_ = false;
  bool filling_ = false;
  std::vector<THistoryRow> history_;
  int budgetYear_ = 0;
  TBudgetPeriods budget_{};
  std::vector<std::size_t> summaries_;
};

}  // namespace norvik
