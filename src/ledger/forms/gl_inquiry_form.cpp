/*
 * Shows the journal lines of one account for one month, read-only, and opens the journal behind a
 * line. The period arrives as text in the shared setting gDrillDownNo; upHandleRequest parses it,
 * fills the header edits, loads lines_ and copies them to the grid. Grid row n shows lines_[n -
 * 1], and the buttons and the drill-down rely on that match. Details writes a new request to the
 * same setting and opens the journal form through the main menu.
 */
#include "ledger/forms/gl_inquiry_form.h"

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "ledger/forms/gl_account_form.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "ledger/journal.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/main_window.h"

namespace norvik {

namespace {
constexpr int kInquiryHelp = 1906;
}

TfrmGlInqu::TfrmGlInqu(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmGlInqu");
  SetCaption("Account Inquiry");
  SetHelpContext(kInquiryHelp);
  SetClientWidth(860);
  SetClientHeight(480);
  TPanel* buttons = MakeButtonPanel(this);
  btnPrior = AddSideButton(this, buttons, "btnPrior", "Prio&r", Handler(this, &TfrmGlInqu::btnPriorClick));
  btnNext = AddSideButton(this, buttons, "btnNext", "Nex&t", Handler(this, &TfrmGlInqu::btnNextClick));
  btnDetails = AddSideButton(this, buttons, "btnDetails", "&Details", Handler(this, &TfrmGlInqu::btnDetailsClick));
  btnHelp = AddSideButton(this, buttons, "btnHelp", "&Help", Handler(this, &TfrmGlInqu::btnHelpClick));
  btnClose = AddSideButton(this, buttons, "btnClose", "Cl&ose", Handler(this, &TfrmGlInqu::btnCloseClick));
  auto* header = MakeControl<TPanel>(this, this, "pnlHeader", 0, 0, 740, 66);
  header->SetAlign(alTop);
  auto edit = [&](const char* Name, const char* Caption, int Left, int Top, int Width) {
    // Name + 4 skips the "uedt" prefix, so "uedtYear" gets a label named "lblYear"; each name
    // passed in must start with four such letters.
    auto* label = MakeControl<TLabel>(this, header, std::string("lbl") + (Name + 4), Left, Top + 3, 90, 18);
    label->SetCaption(Caption);
    auto* control = MakeControl<TEdit>(this, header, Name, Left + 92, Top, Width, 22);
    control->SetReadOnly(true);
    return control;
  };
  uedtYear = edit("uedtYear", "Year", 8, 8, 50);
  uedtMonth = edit("uedtMonth", "Month", 160, 8, 40);
  uedtAcctNoName = edit("uedtAcctNoName", "Account", 310, 8, 300);
  uedtBegBal = edit("uedtBegBal", "Beginning", 8, 36, 120);
  uedtEndBal = edit("uedtEndBal", "Ending", 310, 36, 120);
  grdGlInqu = MakeLineGrid(this, this, "grdGlInqu",
                           {{"Date", 100}, {"Journal No", 100}, {"Description", 260}, {"Debit", 110}, {"Credit", 110}});
  grdGlInqu->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goColSizing});
  // A double click reaches btnDetailsClick even while the Details button is disabled, which is why
  // that handler repeats the checks.
  grdGlInqu->OnDblClick = Handler(this, &TfrmGlInqu::btnDetailsClick);
  grdGlInqu->OnClick = [this](TComponent*) { upUpdateButtons(); };
  OnShow = [this](TComponent*) { upFillWorkArea(this); };
  OnActivate = Handler(this, &TfrmGlInqu::FormActivate);
  OnClose = Handler(this, &TfrmGlInqu::FormClose);
  upTranslateForm(this);
  // This writes to the edits and the grid, so it has to come after all of them are made.
  upHandleRequest();
}

// Returns with the form unchanged when the setting holds no request this form can parse, and
// leaves the text there for whichever form it is meant for. A parsed request is cleared at once,
// so that the next activation does not take it again.
void TfrmGlInqu::upHandleRequest() {
  TInquiryRequest request;
  if (!ufParseInquiryRequest(ProgramSettings().gDrillDownNo, request)) return;
  ProgramSettings().gDrillDownNo.clear();
  uedtYear->SetText(request.Year);
  uedtMonth->SetText(request.Month);
  uedtAcctNoName->SetText(request.AcctNoName);
  uedtBegBal->SetText(request.BegBal);
  uedtEndBal->SetText(request.EndBal);
  int year = 0, month = 0;
  // The header shows the request as it came, but the query needs real numbers and a month from 1
  // to 12.
  if (!TryStrToInt(request.Year, year) || !TryStrToInt(request.Month, month) || month < 1 || month > 12) return;
  // Two-digit years are those of the history rows (this century).
  if (year < 100) year += 2000;
  // The year may be written in the calendar of the date format, while the query takes a Gregorian
  // one.
  year = ufToGregorianYear(year, ProgramSettings().gDateFormat);
  lines_ = ufAccountInquiry(request.AcctNo, year, month);
  // One heading row plus the lines, but at least 2 rows: 5 lines give 6 rows, and none give the
  // heading and one row. That row is blanked next, since without lines nothing else would
  // overwrite its old text.
  grdGlInqu->SetRowCount(std::max<int>(2, static_cast<int>(lines_.size()) + 1));
  for (int col = 0; col < grdGlInqu->ColCount(); ++col) grdGlInqu->SetCells(col, 1, "");
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grdGlInqu->SetCells(0, row, ufDateToText(ProgramSettings().gDateFormat, lines_[i].JourDate));
    grdGlInqu->SetCells(1, row, lines_[i].JourNo);
    grdGlInqu->SetCells(2, row, lines_[i].JourDesc);
    grdGlInqu->SetCells(3, row, ufAmountCellText(lines_[i].Debit));
    grdGlInqu->SetCells(4, row, ufAmountCellText(lines_[i].Credit));
  }
  grdGlInqu->SetRow(1);
  upUpdateButtons();
}

// With 3 lines, row 1 turns Prior off and row 3 turns Next off. The row range is tested before
// lines_ is indexed, because the grid keeps an empty row 1 when there are no lines. Details stays
// off for a beginning balance, which has no journal to open.
void TfrmGlInqu::upUpdateButtons() {
  const int row = grdGlInqu->Row();
  const int count = static_cast<int>(lines_.size());
  btnPrior->SetEnabled(count > 0 && row > 1);
  btnNext->SetEnabled(count > 0 && row < count);
  btnDetails->SetEnabled(count > 0 && row >= 1 && row <= count &&
                         lines_[static_cast<std::size_t>(row - 1)].JourType != kJourTypeBeginningBalance);
}

void TfrmGlInqu::FormActivate(TComponent*) {
  // The inquiry follows the chart form's current account and month.
  if (TfrmMain* main = ufMainWindow()) {
    // The chart form writes its request to gDrillDownNo first, so that upHandleRequest below finds
    // the current period; without a chart form only a request already waiting is taken.
    if (auto* chart = dynamic_cast<TfrmGlAcct*>(main->ChildForm("frmGlAcct"))) chart->upSetInquiryDrillDown();
  }
  upHandleRequest();
}

void TfrmGlInqu::FormClose(TComponent*, TCloseAction& Action) { Action = caFree; }

void TfrmGlInqu::btnPriorClick(TComponent*) {
  if (grdGlInqu->Row() > 1) grdGlInqu->SetRow(grdGlInqu->Row() - 1);
  upUpdateButtons();
}

void TfrmGlInqu::btnNextClick(TComponent*) {
  if (grdGlInqu->Row() < static_cast<int>(lines_.size())) grdGlInqu->SetRow(grdGlInqu->Row() + 1);
  upUpdateButtons();
}

void TfrmGlInqu::btnDetailsClick(TComponent*) {
  const int row = grdGlInqu->Row();
  // The blank row of an empty grid ends here, as do rows outside lines_.
  if (row < 1 || row > static_cast<int>(lines_.size())) return;
  const TInquiryLine& line = lines_[static_cast<std::size_t>(row - 1)];
  if (line.JourType == kJourTypeBeginningBalance) {
    upTellTranslated(std::string(kNoDrillDownBeginningBalance));
    return;
  }
  // The request is the journal key, the separator \x02 and the name of the target form.
  // TfrmJournal looks for that name and takes the text before the separator, so key 57 travels as
  // 57, \x02, frmJournal. It must be set before the menu click that brings up the form.
  ProgramSettings().gDrillDownNo = line.JourHdId + '\x02' + "frmJournal";
  if (TfrmMain* main = ufMainWindow()) main->upButtonClick(main->MenuItem("mnuJournal"));
}

void TfrmGlInqu::btnCloseClick(TComponent*) { Close(); }

void TfrmGlInqu::btnHelpClick(TComponent*) { upShowHelp("", kInquiryHelp); }

}  // namespace norvik
