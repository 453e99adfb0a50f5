/*
 * Lets the user calculate the costs of one fiscal period, look at them in a grid and write them. A
 * successful calculation fills rows_, days_ and period_ and opens Preview and Update; Update hands
 * the same three to ufUpdateCost. The enabled states of the buttons, with period_ and updated_,
 * keep that order. Exceptions from either run are caught here and shown as messages, so the dialog
 * stays open for another try.
 */
#include "ledger/forms/cost_run_form.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "ledger/ledger_tables.h"
#include "platform/core/conversions.h"
#include "platform/core/format_settings.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// The dialog's height without and with the result grid.
constexpr int kCalCostShortHeight = 116;
constexpr int kCalCostTallHeight = 440;

// Shows at least two and at most four decimals: with comma and point as separators, 1234.5 gives
// 1,234.50 and 2.34567 gives 2.3457.
std::string CostCellText(double Value) { return FormatFloat("#,##0.00##", Value, DefaultFormatSettings()); }

}  // namespace

TfrmCalCost::TfrmCalCost(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmCalCost");
  SetCaption("Calculate Cost");
  SetBorderStyle(bsDialog);
  SetClientWidth(720);
  SetClientHeight(kCalCostShortHeight);

  lblPeriod = MakeControl<TLabel>(this, this, "lblPeriod", 12, 15, 70, 18);
  lblPeriod->SetCaption("Period");
  edtPeriod = MakeControl<TEdit>(this, this, "edtPeriod", 90, 12, 60, 22);
  edtPeriod->OnExit = Handler(this, &TfrmCalCost::edtPeriodExit);
  lblFrom = MakeControl<TLabel>(this, this, "lblFrom", 180, 15, 60, 18);
  lblFrom->SetCaption("From");
  edtFrom = MakeControl<TEdit>(this, this, "edtFrom", 245, 12, 130, 22);
  lblTo = MakeControl<TLabel>(this, this, "lblTo", 400, 15, 40, 18);
  lblTo->SetCaption("To");
  edtTo = MakeControl<TEdit>(this, this, "edtTo", 445, 12, 130, 22);
  // Both days are derived from the period, so they can't be typed; upSetupFromTo fills them.
  for (TEdit* day : {edtFrom, edtTo}) {
    day->SetReadOnly(true);
    day->SetEnabled(false);
  }
  tpbCosting = MakeControl<TProgressBar>(this, this, "tpbCosting", 12, 46, 696, 16);
  tpbCosting->SetMin(0);
  tpbCosting->SetMax(100);
  tpbCosting->Hide();

  // Button is a reference to the form's own pointer field, so the loop below sets btnCalculate and
  // the others directly.
  struct TButtonSpec {
    TButton*& Button;
    const char* Name;
    const char* Caption;
    void (TfrmCalCost::*Click)(TComponent*);
  };
  const TButtonSpec buttons[] = {{btnCalculate, "btnCalculate", "C&alculate", &TfrmCalCost::btnCalculateClick},
                                 {btnPreview, "btnPreview", "&Preview", &TfrmCalCost::btnPreviewClick},
                                 {btnUpdate, "btnUpdate", "&Update", &TfrmCalCost::btnUpdateClick},
                                 {btnCancel, "btnCancel", "&Cancel", &TfrmCalCost::btnCancelClick},
                                 {btnClose, "btnClose", "Cl&ose", &TfrmCalCost::btnCloseClick},
                                 {btnHelp, "btnHelp", "&Help", &TfrmCalCost::btnHelpClick}};
  // Each step of 118 is a button of 108 and a gap of 10; the sixth button runs from 602 to 710,
  // inside the width of 720.
  int left = 12;
  for (const TButtonSpec& b : buttons) {
    b.Button = MakeControl<TButton>(this, this, b.Name, left, 74, 108, 28, Handler(this, b.Click));
    b.Button->SetCaption(b.Caption);
    left += 118;
  }
  // Esc cancels; after the update, when Cancel is off, it closes.
  btnCancel->SetCancel(true);
  btnClose->SetCancel(true);
  // There are no rows to show or write until Calculate has succeeded.
  btnPreview->SetEnabled(false);
  btnUpdate->SetEnabled(false);

  // The columns must stay in the order of TColumn, because upFillGrid addresses the cells by its
  // values.
  grdCosting = MakeLineGrid(this, this, "grdCosting",
                            {{"Part No", 120}, {"Cost", 80}, {"OnHand Cost", 90}, {"On Hand Qty", 90},
                             {"Beginning Cost", 100}, {"Beginning Qty", 100}, {"Recv Amount", 100},
                             {"Recv Qty", 80}, {"Net Sale Qty", 90}, {"Adjust Amt", 90}, {"Adjust Qty", 80}});
  grdCosting->SetAlign(alNone);
  grdCosting->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing});
  grdCosting->SetBounds(12, 114, 696, kCalCostTallHeight - 126);
  grdCosting->Hide();

  OnKeyPress = [this](TComponent*, char& Key) {
    // A focused button is pressed by Enter, as a dialog's buttons are;
    // elsewhere Enter moves on.
    if (auto* button = dynamic_cast<TButton*>(ActiveControl()); button != nullptr && Key == '\r') {
      // Clearing the key keeps the Enter that pressed the button from being handled a second time.
      Key = 0;
      button->Click();
      return;
    }
    upEnterAsTab(this, Key);
  };
  // Without key preview the form's OnKeyPress would not see keys typed into a focused control.
  SetKeyPreview(true);
  upTranslateForm(this);

  // The period follows the counter once it holds one; the first run chooses it.
  const TCostRunCounter counter = ufCostRunCounter();
  edtPeriod->SetText(std::to_string(counter.Period));
  edtPeriod->SetEnabled(!counter.Stored);
  upSetupFromTo();
  if (TfrmMain* main = ufMainWindow()) main->upPlaceDialog(this, "CENTER");
}

// Zero can stand for "no period" because valid ones start at 1: " 7 " gives 7, while "13" and
// "abc" give 0.
int TfrmCalCost::ufPeriod() const {
  int p = 0;
  return TryStrToInt(Trim(edtPeriod->Text()), p) && p >= 1 && p <= 12 ? p : 0;
}

// On a wrong period only the two texts are cleared and days_ keeps its former value, so callers
// must test the result before using days_.
bool TfrmCalCost::upSetupFromTo() {
  const int p = ufPeriod();
  if (p == 0) {
    edtFrom->SetText("");
    edtTo->SetText("");
    return false;
  }
  days_ = ufCostPeriod(p, ufOpenFiscalYearStart(std::floor(Date())));
  edtFrom->SetText(ufCompanyDateText(days_.First));
  edtTo->SetText(ufCompanyDateText(days_.Last));
  return true;
}

// Leaving for Cancel or Close skips the check; otherwise a wrong period would pull the focus back
// and hold the user in the dialog.
void TfrmCalCost::edtPeriodExit(TComponent*) {
  if (btnCancel->Focused() || btnClose->Focused()) return;
  if (upSetupFromTo()) return;
  upTellTranslated(kMsgWrongPeriod);
  edtPeriod->SetFocus();
}

void TfrmCalCost::btnCalculateClick(TComponent*) {
  if (!upSetupFromTo()) {
    upTellTranslated(kMsgWrongPeriod);
    // The field is disabled when the period comes from a stored counter, and then the focus stays
    // where it is.
    if (edtPeriod->Enabled()) edtPeriod->SetFocus();
    return;
  }
  try {
    // When this raises, rows_ is not assigned and the buttons stay as they were, so Calculate can
    // be pressed again.
    rows_ = ufCalculateCost(ProgramSettings().gCostingMethod, days_, ProgramSettings().gDecimalUP);
  } catch (const std::exception& refusal) {
    // A refused run writes nothing; the program goes on.
    upTellTranslated(refusal.what());
    return;
  }
  // The figures belong to this period: it is fixed from here on.
  period_ = ufPeriod();
  edtPeriod->SetEnabled(false);
  upFillGrid();
  // Calculate works once per dialog, which keeps rows_, days_ and period_ belonging together until
  // the update.
  btnCalculate->SetEnabled(false);
  btnPreview->SetEnabled(true);
  btnUpdate->SetEnabled(true);
  tpbCosting->Hide();
  btnUpdate->SetFocus();
}

void TfrmCalCost::upFillGrid() {
  // Row 0 holds the titles, so rows_[0] goes to row 1. The minimum of 2 keeps one blank row under
  // the titles when nothing was calculated; 25 items need 26 rows.
  grdCosting->SetRowCount(std::max<int>(2, static_cast<int>(rows_.size()) + 1));
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const TCostRow& r = rows_[i];
    const int row = static_cast<int>(i) + 1;
    // The values follow TColumn. The leading 0 only fills the place of the part number, which is
    // written as text, and the loop starts after it.
    const double values[colCount] = {0,
                                     r.Result.AvgCost,
                                     r.Result.EndCost,
                                     r.Result.EndQty,
                                     r.Figures.BeginCost,
                                     r.Figures.BeginQty,
                                     r.Figures.InAmt,
                                     r.Figures.In,
                                     r.Figures.Out,
                                     r.Figures.AdjAmt,
                                     r.Figures.Adj};
    grdCosting->SetCells(colPartNo, row, r.PartNo);
    for (int col = colAvgCost; col < colCount; ++col) grdCosting->SetCells(col, row, CostCellText(values[col]));
  }
}

// Going from 116 to 440 adds 324, so the top edge moves up by 162, but not above 0. A call that
// changes nothing gives a difference of 0 and leaves the dialog in place.
void TfrmCalCost::upShowGrid(bool Show) {
  const int before = ClientHeight();
  grdCosting->SetVisible(Show);
  SetClientHeight(Show ? kCalCostTallHeight : kCalCostShortHeight);
  // The dialog grows and shrinks about its middle, so it stays centred and
  // on the screen.
  if (Showing()) SetTop(std::max(0, Top() - (ClientHeight() - before) / 2));
}

void TfrmCalCost::btnPreviewClick(TComponent*) {
  upShowGrid(true);
  grdCosting->SetFocus();
}

void TfrmCalCost::btnUpdateClick(TComponent*) {
  // A second click after a successful update, or a call before any calculation, must not write
  // anything.
  if (updated_ || period_ == 0) return;
  btnPreview->SetEnabled(false);
  btnCancel->SetEnabled(false);
  upShowGrid(false);
  tpbCosting->SetPosition(0);
  tpbCosting->Show();
  try {
    ufUpdateCost(rows_, days_, period_);
  } catch (const std::exception& failure) {
    // Nothing was written: the update may be tried again, or the form left.
    tpbCosting->Hide();
    // Update was never switched off, so a retry sends the same rows_ without a new calculation.
    btnPreview->SetEnabled(true);
    btnCancel->SetEnabled(true);
    upTellTranslated(failure.what());
    return;
  }
  tpbCosting->SetPosition(100);
  // Set only after ufUpdateCost has returned, since Close reports mrOk on the strength of it.
  updated_ = true;
  btnUpdate->SetEnabled(false);
  btnClose->SetFocus();
}

void TfrmCalCost::btnCancelClick(TComponent*) {
  if (ufAskTranslated("Are you sure ?")) SetModalResult(mrCancel);
}

// The modal result tells the opener whether costs were written, not which button was used.
void TfrmCalCost::btnCloseClick(TComponent*) { SetModalResult(updated_ ? mrOk : mrCancel); }

void TfrmCalCost::btnHelpClick(TComponent*) { upShowHelp("", HelpContext()); }

}  // namespace norvik
