#pragma once

// The post-dated check manager: TfrmChkManager and its two variants,
// TfrmChkManagerAR (customer checks) and TfrmChkManagerAP (vendor checks).
// It lists the side's checks by cash date and status, offers the changes the
// selected check's status allows through TfrmChkDialog, shows the check's
// history and rolls its last change back. Every change and roll back is
// written by the check status store (payments/check_status.h) in one
// transaction; the list is filtered by an expression and writes no row.

#include <functional>
#include <memory>
#include <string>

#include "payments/check_status.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TcDateEdit;
class TComboBox;
class TCTable;
class TDataSet;
class TDataSource;
class TDBGrid;
class TLabel;
class TPanel;
class TfrmChkDialog;

// Prints the check list over the manager's table as it is filtered and
// ordered; Kind "AR" or "AP". The report library installs it.
using TCheckListPrinter = std::function<void(TDataSet* Table, const std::string& Kind)>;
void upSetCheckListPrinter(TCheckListPrinter Printer);

class TfrmChkManager : public TForm {
 public:
  TfrmChkManager(TComponent* AOwner, TCheckSide Side);
  ~TfrmChkManager() override;

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void cbxCheckStatusChange(TComponent* Sender);
  void edtDateFromEnter(TComponent* Sender);
  void edtDateFromExit(TComponent* Sender);
  void edtDateToExit(TComponent* Sender);
  // All five action buttons: the action is read from the button's name.
  void btnDepositClick(TComponent* Sender);
  void btnBackClick(TComponent* Sender);
  void btnHistoryClick(TComponent* Sender);
  void btnCloseHistClick(TComponent* Sender);
  void btnPrintClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);

  // Applies the list filter (cash dates, status, checks only).
  void upFilterChecks();
  // Buttons for Status: actions it allows, Back and History with history rows.
  void upSetActionButtons(int Status);
  // The status of the current check (Unknown when the list is empty).
  int ufCurrentStatus();
  const TCheckStatusNames& Names() const { return names_; }
  // Called with the dialog before it is shown modally (tests answer it).
  std::function<void(TfrmChkDialog&)> BeforeDialog;

  TCTable* tblChecks;
  TDataSource* srcChecks;
  TCTable* tblHist;
  TDataSource* srcHist;
  TPanel* pnlHeader;
  TLabel* lblCheckStatus;
  TComboBox* cbxCheckStatus;
  TLabel* lblDateFrom;
  TcDateEdit* edtDateFrom;
  TLabel* lblDateTo;
  TcDateEdit* edtDateTo;
  TPanel* pnlButtons;
  TButton* btnDeposit;
  TButton* btnDiscount;
  TButton* btnCash;
  TButton* btnTransfer;
  TButton* btnBounce;
  TButton* btnBack;
  TButton* btnHistory;
  TButton* btnPrint;
  TButton* btnHelp;
  TButton* btnClose;
  TPanel* pnlGrid;
  TDBGrid* grdDetails;
  TPanel* pnlHist;
  TLabel* lblHist;
  TDBGrid* grdHist;
  TButton* btnCloseHist;

 protected:
  TCheckSide side_;

 private:
  void upSetupGrid(TDBGrid* Grid, const std::string& Prefix, const char* DefaultFields, const char* DefaultTitles,
                   const char* DefaultSizes);
  void upCheckChanged();
  void upOpenHistory();
  void upStretchPartyColumn();
  void upShowHistory();
  // The current check, located again by BatId after the table was re-read.
  void upReopen(const std::string& BatId);
  bool ufDateRangeAccepted(TcDateEdit* Edit);
  std::string ufCurrentBatId() const;
  TCheckStatusStore store_;
  TCheckStatusNames names_;
  TDateTime enteredDate_ = 0;
  bool refused_ = false;
};

class TfrmChkManagerAR : public TfrmChkManager {
 public:
  explicit TfrmChkManagerAR(TComponent* AOwner);
};

class TfrmChkManagerAP : public TfrmChkManager {
 public:
  explicit TfrmChkManagerAP(TComponent* AOwner);
};

}  // namespace norvik
