/*
 * Shows business figures in read-only edits, refreshes them by timer or button, and opens the
 * records behind a figure. Figures, record grid and month list are three panels of which one is
 * visible at a time; the interval panel floats above them. A refresh delivers its results by edit
 * name, and a global flag keeps a second refresh and the drill-downs out meanwhile. Drill-downs
 * work on shared tables: a guard takes a table's state before it is changed and is dropped when
 * the drill-down closes.
 */
#include "snapshot/forms/snapshot_form.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <exception>

#include "common/date_text.h"
#include "common/forms/db_grid_cell.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/forms/underlined_edit.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "snapshot/forms/snapshot_controls.h"
#include "snapshot/forms/snapshot_report.h"

namespace norvik {

namespace {

// The program-wide update-running flag.
bool gSnapUpdating = false;

constexpr const char* kNoDetail = "There is no detail record for this option.";

// A figure's edits by column, in the rows Today, MTD and YTD (nullptr: no
// figure in that row).
struct TFigureColumn {
  const char* Caption;
  const char* Names[3];
};
// The names do double duty: a refresh finds the edit by its name, and the ending chooses the
// drill-down, so a renamed edit must change in both respects.
constexpr TFigureColumn kOrderColumns[] = {
    {"Sales Orders", {"edtSO_D", "edtSO_M", "edtSO_Y"}},
    {"Invoiced", {"edtInvoiced_D", "edtInvoiced_M", "edtInvoiced_Y"}},
    {"Open Orders", {nullptr, nullptr, "edtOpen_SO_Y"}},
    {"Purchase Orders", {"edtPO_D", "edtPO_M", "edtPO_Y"}},
    {"Purchase Received", {"edtReceived_D", "edtReceived_M", "edtReceived_Y"}},
    {"Open Orders", {nullptr, nullptr, "edtOpen_PO_Y"}},
};
constexpr TFigureColumn kPartyColumns[] = {
    {"Sales", {"edtInvoiced_AR_D", "edtInvoiced_AR_M", "edtInvoiced_AR_Y"}},
    {"Payments", {"edtPayment_AR_D", "edtPayment_AR_M", "edtPayment_AR_Y"}},
    {"Total A/R", {nullptr, nullptr, "edtTotal_AR_Y"}},
    {"Purchases", {"edtReceived_AP_D", "edtReceived_AP_M", "edtReceived_AP_Y"}},
    {"Payments", {"edtPayment_AP_D", "edtPayment_AP_M", "edtPayment_AP_Y"}},
    {"Total A/P", {nullptr, nullptr, "edtTotal_AP_Y"}},
};
constexpr const char* kRowCaptions[] = {"Today", "MTD", "YTD"};
constexpr std::pair<const char*, const char*> kTotals[] = {{"edtTotalAssets", "Total Assets"},
                                                           {"edtTotalLiabilities", "Total Liabilities"},
                                                           {"edtTotalEquity", "Total Equity"},
                                                           {"edtTotalInventory", "Total Inventory"},
                                                           {"edtTotalBankBalance", "Total Bank Balance"}};

constexpr int kRowCaptionWidth = 60;
constexpr int kFigureWidth = 120;
// The step is the figure width of 120 plus a gap of 6.
constexpr int kFigureStep = 126;
constexpr int kRowHeight = 28;

// "edtSO_Y" passes, while "edtSO_M" and "edtTotalAssets" do not.
bool IsYearFigure(const std::string& Name) { return Name.size() > 2 && Name.compare(Name.size() - 2, 2, "_Y") == 0; }

}  // namespace

bool TfrmSnapShot::ufUpdateRunning() { return gSnapUpdating; }

TfrmSnapShot::TfrmSnapShot(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmSnapShot");
  SetCaption("Financial Snapshot");
  SetClientWidth(kRowCaptionWidth + kFigureStep * 6 + 40);
  SetClientHeight(440);
  // Without a main window the tables are not fetched, and upUpdateFigures then finds no journal
  // table to work on.
  if (TfrmMain* main = ufMainWindow()) tables_ = ufSnapTables(main->DataModule());

  BuildDetailPanels();
  BuildMainPanel();
  BuildIntervalPanel();

  tmrAutoUpDate = new TTimer(this);
  tmrAutoUpDate->SetName("tmrAutoUpDate");
  // The timer stays off until FormShow starts it, so no update runs before the window is shown.
  tmrAutoUpDate->SetEnabled(false);
  tmrAutoUpDate->OnTimer = Handler(this, &TfrmSnapShot::tmrAutoUpDateTimer);

  OnCreate = Handler(this, &TfrmSnapShot::FormCreate);
  OnShow = Handler(this, &TfrmSnapShot::FormShow);
  OnActivate = Handler(this, &TfrmSnapShot::FormActivate);
  OnClose = [this](TComponent* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  OnDestroy = Handler(this, &TfrmSnapShot::FormDestroy);
}

TfrmSnapShot::~TfrmSnapShot() {
  // A drill-down still open gives its table back before the window goes.
  detailState_.reset();
  // A detail opened from the year list took its guard after this one, so the guards are released
  // in reverse order.
  yearState_.reset();
}

void TfrmSnapShot::BuildMainPanel() {
  pnlMain = MakeControl<TPanel>(this, this, "pnlMain", 0, 0, ClientWidth(), ClientHeight());
  pnlMain->SetAlign(alClient);
  pnlMain->SetCaption("");
  // With the present sizes this is 60 + 6 * 126 + 20 = 836.
  const int groupWidth = kRowCaptionWidth + kFigureStep * 6 + 20;
  auto figureEdit = [&](TControl* Parent, const std::string& Name, int Left, int Top) {
    auto* edit = MakeControl<TEdituBtn>(this, Parent, Name, Left, Top, kFigureWidth, 22);
    edit->SetReadOnly(true);
    // Year figures open the month list first; the others go straight to their records. The total
    // edits also get the second kind of handler here, and BuildMainPanel replaces or removes
    // handlers for them further down.
    if (IsYearFigure(Name)) {
      edit->OnEditButtonClick = [this](TComponent* Sender, const std::string& Text) {
        edtSO_YEditButtonClick(Sender, Text);
      };
      edit->OnKeyPress = [this](TComponent* Sender, char& Key) { edtSO_YKeyPress(Sender, Key); };
    } else {
      edit->OnEditButtonClick = [this](TComponent* Sender, const std::string& Text) {
        edtSO_MEditButtonClick(Sender, Text);
      };
      edit->OnKeyPress = [this](TComponent* Sender, char& Key) { edtSO_MKeyPress(Sender, Key); };
    }
    // The map is the way to reach an edit by name later, both for filling and for printing.
    figures_[Name] = edit;
    return edit;
  };
  auto grid = [&](const char* Name, const char* Caption, const TFigureColumn (&Columns)[6], int Top) {
    // The height covers four rows, one of column titles and three of figures, plus 16 for the
    // frame.
    auto* group = MakeControl<TGroupBox>(this, pnlMain, Name, 8, Top, groupWidth, kRowHeight * 4 + 16);
    group->SetCaption(Caption);
    for (int c = 0; c < 6; ++c) {
      auto* title = MakeControl<TLabel>(this, group, std::string(Name) + "Col" + std::to_string(c + 1),
                                        kRowCaptionWidth + 10 + c * kFigureStep, 20, kFigureWidth, 18);
      title->SetCaption(Columns[c].Caption);
      title->SetAlignment(taCenter);
    }
    for (int r = 0; r < 3; ++r) {
      // Row 0 holds the titles, so the figure rows start at 48, 76 and 104.
      const int top = 20 + kRowHeight * (r + 1);
      auto* caption = MakeControl<TLabel>(this, group, std::string(Name) + kRowCaptions[r], 10, top + 3,
                                          kRowCaptionWidth - 4, 18);
      caption->SetCaption(kRowCaptions[r]);
      for (int c = 0; c < 6; ++c) {
        if (Columns[c].Names[r] != nullptr) {
          figureEdit(group, Columns[c].Names[r], kRowCaptionWidth + 10 + c * kFigureStep, top);
        }
      }
    }
    return group;
  };
  grpOrders = grid("grpOrders", "", kOrderColumns, 8);
  grpParties = grid("grpParties", "", kPartyColumns, 8 + kRowHeight * 4 + 24);
  // Both grids take 28 * 4 + 24 = 136 with their gap, which puts the totals at 8 + 272 = 280.
  const int totalsTop = 8 + (kRowHeight * 4 + 24) * 2;
  grpTotals = MakeControl<TGroupBox>(this, pnlMain, "grpTotals", 8, totalsTop, groupWidth, kRowHeight * 2 + 24);
  grpTotals->SetCaption("");
  // The division drops the remainder: 816 / 5 gives a step of 163, and the edits are 153 wide.
  const int totalStep = (groupWidth - 20) / 5;
  for (int i = 0; i < 5; ++i) {
    // Skipping the first three letters turns "edtTotalAssets" into the label name
    // "lblTotalAssets".
    auto* caption = MakeControl<TLabel>(this, grpTotals, std::string("lbl") + (kTotals[i].first + 3),
                                        10 + i * totalStep, 20, totalStep - 10, 18);
    caption->SetCaption(kTotals[i].second);
    caption->SetAlignment(taCenter);
    TEdituBtn* edit = figureEdit(grpTotals, kTotals[i].first, 10 + i * totalStep, 20 + kRowHeight);
    edit->SetWidth(totalStep - 10);
  }
  // These two totals have no records to list here; their buttons lead to a main menu item instead.
  // The edits must already exist, because indexing the map with an unknown name would add a null
  // entry.
  figures_["edtTotalInventory"]->OnEditButtonClick = Handler(this, &TfrmSnapShot::edtTotalInventoryEditButtonClick);
  figures_["edtTotalBankBalance"]->OnEditButtonClick =
      Handler(this, &TfrmSnapShot::edtTotalBankBalanceEditButtonClick);
  for (const char* name : {"edtTotalAssets", "edtTotalLiabilities", "edtTotalEquity", "edtTotalInventory",
                           "edtTotalBankBalance", "edtOpen_SO_Y", "edtOpen_PO_Y", "edtTotal_AR_Y",
                           "edtTotal_AP_Y"}) {
    // Enter would otherwise start a drill-down from these figures, which are balances and not sums
    // of a day or month.
    figures_[name]->OnKeyPress = nullptr;
  }

  const int buttonsTop = totalsTop + kRowHeight * 2 + 34;
  struct TButtonSpec {
    // A reference to the member pointer, so the loop below can store the button it makes in the
    // form's own field.
    TButton*& Button;
    const char* Name;
    const char* Caption;
    void (TfrmSnapShot::*Click)(TComponent*);
  };
  const TButtonSpec buttons[] = {{btnSetup, "btnSetup", "&Setup", &TfrmSnapShot::btnSetupClick},
                                 {btnPrint, "btnPrint", "&Print", &TfrmSnapShot::btnPrintClick},
                                 {btnReUpdate, "btnReUpdate", "&Update", &TfrmSnapShot::btnReUpdateClick},
                                 {btnClose, "btnClose", "Close", nullptr}};
  // Four buttons in steps of 104 are set flush with the right edge of the groups: 836 + 8 - 416 =
  // 428, and the last one ends at 836.
  int left = groupWidth + 8 - 4 * 104;
  for (const TButtonSpec& b : buttons) {
    b.Button = MakeControl<TButton>(this, pnlMain, b.Name, left, buttonsTop, 96, 28);
    b.Button->SetCaption(b.Caption);
    if (b.Click != nullptr) b.Button->OnClick = Handler(this, b.Click);
    left += 104;
  }
  btnClose->OnClick = [this](TComponent*) { Close(); };
  // The progress panel fills the space left of the buttons: it ends at 420, 8 short of the first
  // one.
  pnlProgress = MakeControl<TPanel>(this, pnlMain, "pnlProgress", 8, buttonsTop, groupWidth - 4 * 104 - 8, 28);
  pnlProgress->SetCaption("");
  prgUpdate = MakeControl<TProgressBar>(this, pnlProgress, "prgUpdate", 4, 6, groupWidth - 4 * 104 - 16, 16);
  pnlProgress->Hide();
}

void TfrmSnapShot::BuildIntervalPanel() {
  pnlInterval = MakeControl<TPanel>(this, this, "pnlInterval", 0, 0, 300, 150);
  pnlInterval->SetCaption("");
  auto* title = MakeControl<TLabel>(this, pnlInterval, "lblInterval", 12, 10, 276, 18);
  title->SetCaption("Auto update interval");
  auto* minutes = MakeControl<TLabel>(this, pnlInterval, "lblMinutes", 12, 40, 70, 18);
  minutes->SetCaption("Minutes");
  sedtMinutes = MakeControl<TSpinEdit>(this, pnlInterval, "sedtMinutes", 86, 37, 64, 24);
  sedtMinutes->SetMinValue(0);
  // The largest entry is 1440 minutes and 59 seconds, or 86459 seconds; in milliseconds that still
  // fits an int, which the timer interval needs.
  sedtMinutes->SetMaxValue(1440);
  auto* seconds = MakeControl<TLabel>(this, pnlInterval, "lblSeconds", 160, 40, 60, 18);
  seconds->SetCaption("Seconds");
  sedtSeconds = MakeControl<TSpinEdit>(this, pnlInterval, "sedtSeconds", 224, 37, 64, 24);
  sedtSeconds->SetMinValue(0);
  sedtSeconds->SetMaxValue(59);
  // Both edits share one handler, which closes the panel when the focus leaves it.
  for (TSpinEdit* edit : {sedtMinutes, sedtSeconds}) edit->OnExit = Handler(this, &TfrmSnapShot::sedtMinutesExit);
  chkAutoUpdate = MakeControl<TCheckBox>(this, pnlInterval, "chkAutoUpdate", 12, 72, 200, 20);
  chkAutoUpdate->SetCaption("Auto Update");
  chkAutoUpdate->SetChecked(true);
  btnOK = MakeControl<TButton>(this, pnlInterval, "btnOK", 110, 108, 84, 28, Handler(this, &TfrmSnapShot::btnOKClick));
  btnOK->SetCaption("OK");
  btnCancel = MakeControl<TButton>(this, pnlInterval, "btnCancel", 204, 108, 84, 28,
                                   Handler(this, &TfrmSnapShot::btnCancelClick));
  btnCancel->SetCaption("Cancel");
  pnlInterval->Hide();
}

void TfrmSnapShot::BuildDetailPanels() {
  pnlDetail = MakeControl<TPanel>(this, this, "pnlDetail", 0, 0, ClientWidth(), ClientHeight());
  pnlDetail->SetAlign(alClient);
  pnlDetail->SetCaption("");
  auto* detailTop = MakeControl<TPanel>(this, pnlDetail, "pnlDetailTop", 0, 0, ClientWidth(), 32);
  detailTop->SetAlign(alTop);
  detailTop->SetCaption("");
  lblDetailTitle = MakeControl<TLabel>(this, detailTop, "lblDetailTitle", 10, 8, 500, 18);
  auto* detailBottom = MakeControl<TPanel>(this, pnlDetail, "pnlDetailBottom", 0, 0, ClientWidth(), 40);
  detailBottom->SetAlign(alBottom);
  detailBottom->SetCaption("");
  btnCloseDetail = MakeControl<TButton>(this, detailBottom, "btnCloseDetail", ClientWidth() - 100, 6, 90, 28,
                                        Handler(this, &TfrmSnapShot::btnCloseDetailClick));
  btnCloseDetail->SetCaption("OK");
  srcDetail = new TDataSource(this);
  srcDetail->SetName("srcDetail");
  grdDetailInfo = MakeControl<TDBGridCell>(this, pnlDetail, "grdDetailInfo", 0, 32, ClientWidth(), 300);
  grdDetailInfo->SetAlign(alClient);
  grdDetailInfo->SetReadOnly(true);
  const TDBGridOptions options = grdDetailInfo->Options();
  // The grid is for looking: cell editing is taken out of the options and the whole row is marked.
  grdDetailInfo->SetOptions(options - TDBGridOptions{dgEditing} + TDBGridOptions{dgRowSelect});
  grdDetailInfo->SetTag(11100);
  grdDetailInfo->SetDataSource(srcDetail);

  pnlYTD = MakeControl<TPanel>(this, this, "pnlYTD", 0, 0, ClientWidth(), ClientHeight());
  pnlYTD->SetAlign(alClient);
  pnlYTD->SetCaption("");
  auto* yearTop = MakeControl<TPanel>(this, pnlYTD, "pnlYTDTop", 0, 0, ClientWidth(), 32);
  yearTop->SetAlign(alTop);
  yearTop->SetCaption("");
  lblYTDTitle = MakeControl<TLabel>(this, yearTop, "lblYTDTitle", 10, 8, 500, 18);
  auto* yearBottom = MakeControl<TPanel>(this, pnlYTD, "pnlYTDBottom", 0, 0, ClientWidth(), 40);
  yearBottom->SetAlign(alBottom);
  yearBottom->SetCaption("");
  btnCloseYTD = MakeControl<TButton>(this, yearBottom, "btnCloseYTD", ClientWidth() - 100, 6, 90, 28,
                                     Handler(this, &TfrmSnapShot::btnCloseYTDClick));
  btnCloseYTD->SetCaption("OK");
  lsvDetails = MakeControl<TListView>(this, pnlYTD, "lsvDetails", 0, 32, ClientWidth(), 300);
  lsvDetails->SetAlign(alClient);
  // These titles and widths are starting values; edtSO_YEditButtonClick sets them again,
  // translated and fitted, each time the list opens.
  lsvDetails->SetColumns({"Year", "Month", "Total"}, {70, 60, 150},
                         {TListColumnAlign::Left, TListColumnAlign::Center, TListColumnAlign::Right});
  lsvDetails->OnDblClick = Handler(this, &TfrmSnapShot::lsvDetailsDblClick);
  QObject::connect(lsvDetails, &QTreeWidget::itemDoubleClicked, lsvDetails,
                   [this](QTreeWidgetItem*, int) { lsvDetailsDblClick(lsvDetails); });
  lsvDetails->OnKeyDown = [this](TComponent* Sender, Word& Key, TShiftState Shift) {
    lsvDetailsKeyDown(Sender, Key, Shift);
  };
}

TEdituBtn* TfrmSnapShot::Figure(const std::string& Name) const {
  const auto found = figures_.find(Name);
  // An unknown name gives nullptr, which callers have to test.
  return found == figures_.end() ? nullptr : found->second;
}

// ---- Opening and closing ---------------------------------------------------------------

void TfrmSnapShot::FormCreate(TComponent*) {
  if (TfrmMain* main = ufMainWindow()) {
    TTesselTable& settings = *main->DataModule().tblSysRsc;
    // Both settings are read once here; later changes of the interval go through upSetInterval,
    // which keeps the field and the stored value together.
    interval_ = ufSnapInterval(settings);
    multipleCurrency_ = ufSnapMultipleCurrency(settings);
  }
  // The figures keep their size (they are laid out for the smallest work
  // area); the window takes the main window's work area.
  gSnapUpdating = false;
  // The size is taken over just for a child window inside the main window, 5 short of the area on
  // both sides and at least 200.
  if (QWidget* area = BoundsWidget()->parentWidget(); area != nullptr && FormStyle() == fsMDIChild) {
    SetBounds(0, 0, std::max(area->width() - 5, 200), std::max(area->height() - 5, 200));
  }
}

void TfrmSnapShot::FormShow(TComponent*) {
  // The first tick comes one second after showing, whatever the stored interval is, so the window
  // appears before the first update starts. The timer handler then changes to the real interval.
  tmrAutoUpDate->SetInterval(1000);
  tmrAutoUpDate->SetEnabled(chkAutoUpdate->Checked());
  ShowPanel(pnlMain);
  upTranslateForm(this);
  // Only the Today figures offer their drill-down button.
  for (const auto& [name, edit] : figures_) {
    const bool today = name.size() > 2 && name.compare(name.size() - 2, 2, "_D") == 0;
    edit->SetrShowButton(today);
  }
}

void TfrmSnapShot::FormActivate(TComponent*) {}

void TfrmSnapShot::FormClose(TComponent*, TCloseAction& Action) {
  // The timer is stopped first, so that no tick reaches a form that is about to be freed.
  tmrAutoUpDate->SetEnabled(false);
  gSnapUpdating = false;
  Action = caFree;
}

void TfrmSnapShot::FormDestroy(TComponent*) {
  detailState_.reset();
  yearState_.reset();
}

// ---- Updates ---------------------------------------------------------------------------------

void TfrmSnapShot::tmrAutoUpDateTimer(TComponent*) {
  // With a stored interval of 300, the tick after one second sets the timer to 300000 milliseconds
  // and later ticks leave it alone.
  if (interval_ <= 0) {
    // A stored 0 gives the one update after opening and none after it.
    tmrAutoUpDate->SetEnabled(false);
  } else if (tmrAutoUpDate->Interval() != interval_ * 1000) {
    tmrAutoUpDate->SetInterval(interval_ * 1000);
  }
  // A tick that falls into a running update is skipped, not queued. The floor keeps the day and
  // drops any time part.
  if (!gSnapUpdating) upUpdateFigures(std::floor(Date()));
}

void TfrmSnapShot::btnReUpdateClick(TComponent*) {
  if (!gSnapUpdating) upUpdateFigures(std::floor(Date()));
}

// Runs one refresh from start to end. The flag is set before the computation and blocks the timer,
// the Update button and the drill-downs until the local object below is destroyed.
void TfrmSnapShot::upUpdateFigures(TDateTime Day) {
  if (gSnapUpdating || tables_.JOURDT == nullptr) return;
  SetButtonsEnabled(false);
  gSnapUpdating = true;
  // Its destructor ends the update on a normal return and on an exception alike; otherwise one
  // failure would leave the flag set and block further updates.
  struct TUpdateEnd {
    TfrmSnapShot* Form;
    ~TUpdateEnd() {
      Form->pnlProgress->Hide();
      gSnapUpdating = false;
      // The buttons come back just when the figures are showing; on a drill-down panel they stay
      // off until ShowPanel returns to the figures.
      Form->SetButtonsEnabled(Form->pnlMain->Visible());
    }
  } updateEnd{this};
  prgUpdate->SetMin(0);
  prgUpdate->SetMax(42);
  prgUpdate->SetStep(1);
  prgUpdate->SetPosition(0);
  pnlProgress->Show();
  TSnapOptions options;
  options.MultipleCurrency = multipleCurrency_;
  // The bank total comes from the main window, through a callback, and is a default amount when
  // there is no such window.
  options.BankTotal = [] {
    TfrmMain* main = ufMainWindow();
    return main != nullptr ? Currency::FromDouble(main->ufTotalBankBalance()) : Currency();
  };
  // Called with a finished figure, so edits fill one after another. A figure without an edit of
  // its name is not shown but still moves the bar.
  options.OnFigure = [this](const TSnapFigure& Figure) {
    if (TEdituBtn* edit = this->Figure(Figure.Name)) edit->SetText(Figure.Text);
    prgUpdate->StepIt();
  };
  ufSnapComputeFigures(tables_, Day, options);
}

Currency TfrmSnapShot::ufInventoryValue() { return ufSnapInventoryValue(tables_.Database); }

void TfrmSnapShot::SetButtonsEnabled(bool Enabled) {
  // Close is left out, so the window can be closed at any time.
  for (TButton* button : {btnSetup, btnPrint, btnReUpdate}) button->SetEnabled(Enabled);
}

void TfrmSnapShot::ShowPanel(TPanel* Panel) {
  for (TPanel* panel : {pnlMain, pnlDetail, pnlYTD}) panel->SetVisible(panel == Panel);
  // Returning to the figures during an update leaves the buttons off; the end of the update then
  // turns them on.
  SetButtonsEnabled(Panel == pnlMain && !gSnapUpdating);
}

// ---- The interval --------------------------------------------------------------------------

void TfrmSnapShot::RunTimerWhenChecked() { tmrAutoUpDate->SetEnabled(chkAutoUpdate->Checked() && interval_ > 0); }

void TfrmSnapShot::btnSetupClick(TComponent*) {
  pnlInterval->SetLeft(std::max((ClientWidth() - pnlInterval->Width()) / 2, 0));
  pnlInterval->SetTop(std::max((ClientHeight() - pnlInterval->Height()) / 2, 0));
  // An interval of 125 seconds shows as 2 minutes and 5 seconds.
  sedtMinutes->SetValue(interval_ / 60);
  sedtSeconds->SetValue(interval_ % 60);
  pnlInterval->Show();
  // The panel is a sibling of the full-size panels and has to be lifted above them to be seen.
  pnlInterval->Widget()->raise();
  sedtMinutes->SetFocus();
  // No update starts while the interval is being edited. OK, Cancel and leaving the panel each
  // call RunTimerWhenChecked, which starts the timer again if it should run.
  tmrAutoUpDate->SetEnabled(false);
}

void TfrmSnapShot::upSetInterval(int Seconds) {
  // The timer is touched just for a new value. A 0 is kept and stored but not given to the timer,
  // which RunTimerWhenChecked then leaves off.
  if (Seconds != interval_) {
    interval_ = Seconds;
    if (Seconds > 0) tmrAutoUpDate->SetInterval(Seconds * 1000);
  }
  if (TfrmMain* main = ufMainWindow()) upSnapStoreInterval(*main->DataModule().tblSysRsc, Seconds);
}

void TfrmSnapShot::btnOKClick(TComponent*) {
  pnlInterval->Hide();
  // The reverse of btnSetupClick: 2 minutes and 5 seconds give 125.
  upSetInterval(sedtMinutes->Value() * 60 + sedtSeconds->Value());
  RunTimerWhenChecked();
}

void TfrmSnapShot::btnCancelClick(TComponent*) {
  pnlInterval->Hide();
  RunTimerWhenChecked();
}

void TfrmSnapShot::sedtMinutesExit(TComponent*) {
  QWidget* focus = QApplication::focusWidget();
  // Moving between the panel's own controls, such as from the minutes to OK, keeps it open. Focus
  // going elsewhere closes it without storing the interval, as Cancel does.
  if (focus != nullptr && pnlInterval->Widget()->isAncestorOf(focus)) return;
  pnlInterval->Hide();
  RunTimerWhenChecked();
}

// ---- Printing -----------------------------------------------------------------------------------

void TfrmSnapShot::btnPrintClick(TComponent*) {
  const std::string subtitle =
      ufTranslateText("Date:") + " " + ufDateToText(ProgramSettings().gDateFormat, std::floor(Date()));
  // The report takes the texts from the edits as they stand, so it prints the last refresh and
  // computes nothing new. A name without an edit prints as empty.
  const std::vector<std::string> lines =
      ufSnapPrintLines(ufTranslateText("Financial Snapshot Report"), subtitle, [this](const std::string& Name) {
        TEdituBtn* edit = Figure(Name);
        return edit != nullptr ? edit->Text() : std::string();
      });
  // An existing report form is used again; otherwise a new one is made with this window as its
  // owner.
  auto* report = ufSnapShotReport() != nullptr ? ufSnapShotReport() : new TfrmSnapShotReport(this);
  report->upPrintSnapshot("ptPreview", &lines);
}

// ---- Drill-downs ---------------------------------------------------------------------------------

TCTable* TfrmSnapShot::SharedTable(const char* TableName) const {
  // The comparison list is in capitals, so the given name is raised to match. A table outside the
  // list gives nullptr, and the drill-down then does not open.
  const std::string name = UpperCase(TableName);
  const std::pair<const char*, TCTable*> tables[] = {
      {"SOHD.DB", tables_.SOHD},     {"INVODT.DB", tables_.INVODT}, {"POHD.DB", tables_.POHD},
      {"RECEDT.DB", tables_.RECEDT}, {"INVOHD.DB", tables_.INVOHD}, {"ARPHD.DB", tables_.ARPHD},
      {"RECEHD.DB", tables_.RECEHD}, {"APPHD.DB", tables_.APPHD}};
  for (const auto& [table, shared] : tables) {
    if (name == table) return shared;
  }
  return nullptr;
}

// Common gate of both kinds of drill-down. It refuses silently during an update, and with a
// message when the figure is blank or "0.00"; an amount such as "-5.00" passes.
bool TfrmSnapShot::DrillRefused(TEdituBtn* Figure) {
  if (gSnapUpdating) return true;
  const std::string text = Trim(Figure->Text());
  if (text.empty() || text == "0.00") {
    ufInform(ufTranslateText(kNoDetail));
    return true;
  }
  return false;
}

void TfrmSnapShot::edtSO_MEditButtonClick(TComponent* Sender, const std::string&) {
  auto* figure = dynamic_cast<TEdituBtn*>(Sender);
  if (figure == nullptr || DrillRefused(figure)) return;
  // Closing the detail looks at this flag, so it must be cleared here to lead back to the figures
  // and not to a year list.
  detailFromYearList_ = false;
  upShowDetail(figure, std::floor(Date()));
}

void TfrmSnapShot::edtSO_MKeyPress(TComponent* Sender, char& Key) {
  if (Key != '\r') return;
  // Clearing the key marks Enter as handled, so the edit does not act on it as well.
  Key = 0;
  edtSO_MEditButtonClick(Sender, "");
}

void TfrmSnapShot::edtSO_YEditButtonClick(TComponent* Sender, const std::string&) {
  auto* figure = dynamic_cast<TEdituBtn*>(Sender);
  if (figure == nullptr || DrillRefused(figure)) return;
  // The columns share the inner width: at 600 they become 184, 200 and 200. The lower limits keep
  // them readable in a narrow window.
  const int w = lsvDetails->Widget()->contentsRect().width() / 3;
  lsvDetails->SetColumnTitle(0, ufTranslateText("Year"));
  lsvDetails->SetColumnTitle(1, ufTranslateText("Month"));
  lsvDetails->SetColumnTitle(2, ufTranslateText("Total"));
  lsvDetails->SetColumnWidth(0, std::max(w - 16, 40));
  lsvDetails->SetColumnWidth(1, std::max(w, 40));
  lsvDetails->SetColumnWidth(2, std::max(w, 60));
  // The list is filled before its panel appears, and it gets the focus last so that Enter and
  // Escape work at once.
  upShowYearList(figure, std::floor(Date()));
  ShowPanel(pnlYTD);
  lsvDetails->SetFocus();
}

void TfrmSnapShot::edtSO_YKeyPress(TComponent* Sender, char& Key) {
  if (Key != '\r') return;
  Key = 0;
  edtSO_YEditButtonClick(Sender, "");
}

void TfrmSnapShot::upSetupGrid(const std::string& LayoutKey) {
  TfrmMain* main = ufMainWindow();
  if (main == nullptr) return;
  // This just hands the stored layout to the grid; the columns are built by the grid's own
  // upSetupGrid, which upShowDetail calls once the table is attached.
  const TSnapGridLayout layout = ufSnapGridLayout(*main->DataModule().tblSysRsc, LayoutKey);
  grdDetailInfo->SetrSetupGrid(false);
  grdDetailInfo->rUseColumns = false;
  grdDetailInfo->r_Fields = layout.Fields;
  grdDetailInfo->r_Displays = layout.Displays;
  grdDetailInfo->r_Sizes = layout.Sizes;
  grdDetailInfo->rStretch = true;
  grdDetailInfo->rStretchField = layout.StretchColumn;
}

// Shows the records behind a day or month figure: it borrows the shared table, narrows it to the
// date range and attaches it to the grid. Day picks the date or month, so the year list can ask
// for a past month. A figure without a drill entry or table leaves the window as it is.
void TfrmSnapShot::upShowDetail(TEdituBtn* Figure, TDateTime Day) {
  const TSnapDrill* drill = ufSnapDayMonthDrill(Figure->Name());
  TCTable* table = drill != nullptr ? SharedTable(drill->Table) : nullptr;
  if (table == nullptr) return;
  prgUpdate->SetMin(0);
  prgUpdate->SetMax(4);
  prgUpdate->SetPosition(0);
  lblDetailTitle->SetCaption(ufTranslateText(drill->Title));
  // The old guard has to go before a new one is made. Assigning directly would build the new guard
  // first, and it would record the table as the earlier drill-down had left it.
  detailState_.reset();
  try {
    detailState_ = std::make_unique<TTableStateGuard>(*table);
    // From here on the table's settings change, so the guard above must already hold the original
    // ones.
    upSnapDetachMaster(*table);
    if (!table->Active()) table->Open();
    prgUpdate->StepIt();
    // The date index is optional: without it the rows come in the table's current order, but the
    // filter below still picks the same ones.
    if (ufIndexExists(*table, drill->DateField)) table->SetIndexName(drill->DateField);
    // A month figure uses just the year and month of Day, so any day of May gives the whole of
    // May; a day figure covers Day itself.
    const TSnapRange range = drill->Month ? ufSnapMonthRange(YearOf(Day), MonthOf(Day))
                                          : ufSnapPeriodRange(TSnapPeriod::Today, Day);
    table->SetFilter(ufSnapRangeFilter(table->TableName(), drill->DateField, range));
    table->SetFiltered(true);
    prgUpdate->StepIt();
    upSetupGrid(drill->LayoutKey);
    // The grid is attached after the filter is on, so it does not show the unfiltered table first.
    srcDetail->SetDataSet(table);
    grdDetailInfo->upSetupGrid();
    prgUpdate->StepIt();
  } catch (...) {
    // The table gets its state back and the window stays on its figures.
    srcDetail->SetDataSet(nullptr);
    detailState_.reset();
    ShowPanel(detailFromYearList_ ? pnlYTD : pnlMain);
    // Cleared after the line above has used it to choose the panel to return to.
    detailFromYearList_ = false;
    throw;
  }
  ShowPanel(pnlDetail);
}

void TfrmSnapShot::btnCloseDetailClick(TComponent*) {
  // The grid lets go of the table before the guard puts back the old state; otherwise it would
  // follow those changes on screen.
  srcDetail->SetDataSet(nullptr);
  detailState_.reset();
  if (detailFromYearList_) {
    detailFromYearList_ = false;
    ShowPanel(pnlYTD);
    lsvDetails->SetFocus();
  } else {
    ShowPanel(pnlMain);
  }
}

// Fills the month list for the year of Day and remembers which month figure supplies the detail of
// a chosen row. The table stays borrowed until btnCloseYTDClick, also while a detail opened from
// the list is showing.
void TfrmSnapShot::upShowYearList(TEdituBtn* Figure, TDateTime Day) {
  const TSnapDrill* drill = ufSnapYearDrill(Figure->Name());
  TCTable* table = drill != nullptr ? SharedTable(drill->Table) : nullptr;
  if (table == nullptr) return;
  prgUpdate->SetMin(0);
  prgUpdate->SetMax(4);
  yearMonthFigure_ = this->Figure(drill->MonthFigure);
  lblYTDTitle->SetCaption(ufTranslateText(drill->Title));
  // As in upShowDetail, the earlier guard is released before the next one records the table's
  // state.
  yearState_.reset();
  yearState_ = std::make_unique<TTableStateGuard>(*table);
  lsvDetails->Clear();
  const int year = YearOf(Day);
  // The records are searched by the calendar year, while the list shows the year in the user's
  // date format. lsvDetailsDblClick turns the shown year back.
  const std::string yearText = std::to_string(ufToLocalYear(year, ProgramSettings().gDateFormat));
  try {
    for (const TYearMonthItems& item :
         ufSnapYearList(*table, drill->DateField, drill->AmountField, year, yearText, multipleCurrency_)) {
      // The cell order is fixed: lsvDetailsDblClick reads year, month and total from columns 0, 1
      // and 2.
      lsvDetails->AddRow({item.Year, item.Month, Trim(ufSnapAmountText(item.Total))});
    }
  } catch (...) {
    // A failing fill leaves the rows it made.
  }
  lsvDetails->SetSelected(0);
}

// Opens the records of the selected month. The row's texts are the sole source, so they are parsed
// and checked before a date is built from them.
void TfrmSnapShot::lsvDetailsDblClick(TComponent*) {
  const int row = lsvDetails->Selected();
  if (row < 0 || yearMonthFigure_ == nullptr) return;
  const std::string yearText = Trim(lsvDetails->Cell(row, 0));
  const std::string monthText = Trim(lsvDetails->Cell(row, 1));
  int localYear = 0;
  if (!TryStrToInt(yearText, localYear)) {
    ufInform(ufTranslateText("Invalid year:") + " " + yearText);
    return;
  }
  int month = 0;
  // EncodeDate needs a real month: "5" passes, while "0", "13" and text that is no number are
  // reported and stop here.
  if (!TryStrToInt(monthText, month) || month < 1 || month > 12) {
    ufInform(ufTranslateText("Invalid month:") + " " + monthText);
    return;
  }
  // This path goes to upShowDetail without DrillRefused, so it makes its own tests for a running
  // update and an empty total.
  if (gSnapUpdating) {
    ufInform(ufTranslateText("Auto update is in progress... Please wait."));
    return;
  }
  const std::string total = Trim(lsvDetails->Cell(row, 2));
  if (total.empty() || total == "0.00") {
    ufInform(ufTranslateText(kNoDetail));
    return;
  }
  const int year = ufToGregorianYear(localYear, ProgramSettings().gDateFormat);
  // Set before the call, because upShowDetail reads it on failure to return to the year list.
  detailFromYearList_ = true;
  // The first day stands for the whole month, since the month figure's range uses just year and
  // month.
  upShowDetail(yearMonthFigure_, EncodeDate(year, month, 1));
}

void TfrmSnapShot::lsvDetailsKeyDown(TComponent* Sender, Word& Key, TShiftState) {
  // Enter opens the selected month and Escape goes back to the figures; both keys are cleared as
  // handled.
  if (Key == VK_RETURN) {
    Key = 0;
    lsvDetailsDblClick(Sender);
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    btnCloseYTDClick(Sender);
  }
}

void TfrmSnapShot::btnCloseYTDClick(TComponent*) {
  ShowPanel(pnlMain);
  // The shared table gets its former state back once the list is left.
  yearState_.reset();
}

void TfrmSnapShot::edtTotalInventoryEditButtonClick(TComponent*, const std::string&) {
  // No records are opened in this window: the main window is given its own menu item, and nothing
  // happens without a main window.
  if (TfrmMain* main = ufMainWindow()) main->upButtonClick(main->MenuItem("mnuInventory"));
}

void TfrmSnapShot::edtTotalBankBalanceEditButtonClick(TComponent*, const std::string&) {
  if (TfrmMain* main = ufMainWindow()) main->upButtonClick(main->MenuItem("mnuBankAccount"));
}

void upRegisterSnapshotForms(TShellServices& Services) {
  // The form is registered under its name with a function that creates it, so the shell can open
  // it without knowing the class. The owner passed in is responsible for freeing it.
  Services.Forms.Register("frmSnapShot",
                          {[](TComponent* Owner) -> TForm* { return new TfrmSnapShot(Owner); }, {}, {}});
}

}  // namespace norvik
