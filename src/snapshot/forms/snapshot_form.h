#pragma once

// TfrmSnapShot: the financial snapshot window. It shows the company's key
// figures (snapshot_figures.h) for today, the month and the year, refreshes
// them on a timer and on "Update", drills from a Today or MTD figure into the
// documents behind it and from a YTD figure into a twelve-month list, and
// prints the figures through TfrmSnapShotReport. One instance, opened by the
// main window's "mnuSnapshot" and its toolbar button; it only reads.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/ui/form.h"
#include "snapshot/snapshot_figures.h"

namespace norvik {

class TButton;
class TCheckBox;
class TCTable;
class TDataSource;
class TDBGridCell;
class TEdituBtn;
class TGroupBox;
class TLabel;
class TListView;
class TPanel;
class TProgressBar;
class TSpinEdit;
class TTimer;
struct TShellServices;

class TfrmSnapShot : public TForm {
 public:
  explicit TfrmSnapShot(TComponent* AOwner);
  ~TfrmSnapShot() override;

  // Whether an update runs anywhere in the program.
  static bool ufUpdateRunning();

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void FormDestroy(TComponent* Sender);
  void btnReUpdateClick(TComponent* Sender);
  void btnSetupClick(TComponent* Sender);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void sedtMinutesExit(TComponent* Sender);
  void tmrAutoUpDateTimer(TComponent* Sender);
  void btnPrintClick(TComponent* Sender);
  void edtSO_MEditButtonClick(TComponent* Sender, const std::string& Text);
  void edtSO_MKeyPress(TComponent* Sender, char& Key);
  void edtSO_YEditButtonClick(TComponent* Sender, const std::string& Text);
  void edtSO_YKeyPress(TComponent* Sender, char& Key);
  void btnCloseDetailClick(TComponent* Sender);
  void btnCloseYTDClick(TComponent* Sender);
  void lsvDetailsDblClick(TComponent* Sender);
  void lsvDetailsKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void edtTotalInventoryEditButtonClick(TComponent* Sender, const std::string& Text);
  void edtTotalBankBalanceEditButtonClick(TComponent* Sender, const std::string& Text);

  void upUpdateFigures(TDateTime Date);
  void upSetInterval(int Seconds);
  void upShowDetail(TEdituBtn* Figure, TDateTime Date);
  void upShowYearList(TEdituBtn* Figure, TDateTime Date);
  Currency ufInventoryValue();

  int Interval() const { return interval_; }
  TEdituBtn* Figure(const std::string& Name) const;

  // Main panel.
  TPanel* pnlMain;
  TGroupBox* grpOrders;
  TGroupBox* grpParties;
  TGroupBox* grpTotals;
  TButton* btnSetup;
  TButton* btnPrint;
  TButton* btnReUpdate;
  TButton* btnClose;
  TPanel* pnlProgress;
  TProgressBar* prgUpdate;
  // Interval panel.
  TPanel* pnlInterval;
  TSpinEdit* sedtMinutes;
  TSpinEdit* sedtSeconds;
  TCheckBox* chkAutoUpdate;
  TButton* btnOK;
  TButton* btnCancel;
  // Day and month detail panel.
  TPanel* pnlDetail;
  TLabel* lblDetailTitle;
  TDBGridCell* grdDetailInfo;
  TDataSource* srcDetail;
  TButton* btnCloseDetail;
  // Year panel.
  TPanel* pnlYTD;
  TLabel* lblYTDTitle;
  TListView* lsvDetails;
  TButton* btnCloseYTD;
  TTimer* tmrAutoUpDate;

 private:
  void BuildMainPanel();
  void BuildIntervalPanel();
  void BuildDetailPanels();
  // Brings one panel to the front; Setup, Print and Update work on the main
  // panel only.
  void ShowPanel(TPanel* Panel);
  void SetButtonsEnabled(bool Enabled);
  void RunTimerWhenChecked();
  // A drill-down's refusals: an update running, a figure without detail.
  bool DrillRefused(TEdituBtn* Figure);
  TCTable* SharedTable(const char* TableName) const;
  void upSetupGrid(const std::string& LayoutKey);

  int interval_ = kSnapDefaultInterval;
  bool multipleCurrency_ = false;
  std::map<std::string, TEdituBtn*> figures_;
  TSnapTables tables_;
  std::unique_ptr<TTableStateGuard> detailState_;
  std::unique_ptr<TTableStateGuard> yearState_;
  TEdituBtn* yearMonthFigure_ = nullptr;
  bool detailFromYearList_ = false;
};

// Adds the snapshot window to the main window's forms.
void upRegisterSnapshotForms(TShellServices& Services);

}  // namespace norvik
