/*
 * Shows a count sheet of items by warehouse, lets quantity and unit cost be edited, and saves it
 * under an as-of date. The data lives in rows_ and the grid only displays it: each accepted edit
 * goes through upSetCell into rows_ and the total, and the save is given rows_. While showing_ is
 * set, the form is writing cells itself and the grid's edit event is ignored. upExecute drives the
 * whole life of the form, from the set-up check through the modal loop to Free.
 */
#include "ledger/forms/ending_inventory_form.h"

#include <cmath>
#include <exception>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "platform/core/conversions.h"
#include "platform/core/format_settings.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"

namespace norvik {

namespace {

constexpr int kPhyendHelp = 1330;

// Drops any time of day, so that dates are compared as whole days.
TDateTime TodayDate() { return std::floor(Date()); }

// Writes no thousands separators, so upSetCell can read the text back as a number: 1250.5 gives
// 1250.5 and 3 gives 3. A cost of 0.33333 shows as 0.3333, but rows_ keeps the full value until
// the cell is edited.
std::string QuantityText(double Value) { return FormatFloat("0.####", Value, DefaultFormatSettings()); }

std::string DateText(TDateTime Value) { return ufDateToText(ProgramSettings().gDateFormat, Value); }

}  // namespace

TfrmPhyend::TfrmPhyend(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmPhyend");
  SetCaption("Ending Physical Inventory");
  SetHelpContext(kPhyendHelp);
  SetBorderStyle(bsDialog);
  SetClientWidth(760);
  SetClientHeight(500);

  auto* asOf = MakeControl<TLabel>(this, this, "lblAsOfDate", 12, 15, 110, 18);
  asOf->SetCaption("As Of Date");
  edtAsOfDate = MakeControl<TcDateEdit>(this, this, "edtAsOfDate", 130, 12, 130, 22);
  edtAsOfDate->SetrDateFormat(ProgramSettings().gDateFormat);
  edtAsOfDate->upSetDate(TodayDate());
  edtAsOfDate->OnExit = Handler(this, &TfrmPhyend::edtAsOfDateExit);
  auto* last = MakeControl<TLabel>(this, this, "lblLastAsOfDate", 290, 15, 150, 18);
  last->SetCaption("Last As Of Date");
  lblLastAsOfDateDisplay = MakeControl<TLabel>(this, this, "lblLastAsOfDateDisplay", 450, 15, 140, 18);
  lblMessage1 = MakeControl<TLabel>(this, this, "lblMessage1", 12, 44, 736, 18);
  lblMessage2 = MakeControl<TLabel>(this, this, "lblMessage2", 12, 64, 736, 18);

  grdPhyend = MakeLineGrid(this, this, "grdPhyend",
                           {{"Item No", 120}, {"Description", 250}, {"Warehouse", 100}, {"Qty On Hand", 110},
                            {"Unit Cost", 110}});
  grdPhyend->SetAlign(alNone);
  grdPhyend->SetBounds(12, 90, 736, 350);
  // Refusing the selection is what keeps item, description and warehouse from being edited.
  grdPhyend->OnSelectCell = [](TComponent*, int Col, int, bool& CanSelect) {
    CanSelect = Col == colQty || Col == colCost;
  };
  grdPhyend->OnSetEditText = [this](TComponent*, int Col, int Row, const std::string& Value) {
    if (!showing_) upSetCell(Col, Row, Value);
  };

  auto* total = MakeControl<TLabel>(this, this, "lblTotal", 12, 458, 110, 18);
  total->SetCaption("Total");
  lblTotalDisplay = MakeControl<TLabel>(this, this, "lblTotalDisplay", 130, 458, 160, 18);
  btnOK = MakeControl<TButton>(this, this, "btnOK", 480, 454, 84, 26, Handler(this, &TfrmPhyend::btnOKClick));
  btnOK->SetCaption("&OK");
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", 572, 454, 84, 26,
                                   Handler(this, &TfrmPhyend::btnCancelClick));
  btnCancel->SetCaption("&Cancel");
  btnCancel->SetCancel(true);
  btnHelp = MakeControl<TButton>(this, this, "btnHelp", 664, 454, 84, 26, Handler(this, &TfrmPhyend::btnHelpClick));
  btnHelp->SetCaption("&Help");
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  SetKeyPreview(true);
  upTranslateForm(this);
  // These captions are set after upTranslateForm because they are already translated, the second
  // one from two separately translated parts.
  lblMessage1->SetCaption(ufTranslateText("This option is for Physical Inventory Count method only."));
  lblMessage2->SetCaption(ufTranslateText("Run this option only once at the end of each period") + " " +
                          ufTranslateText("to obtain the sales cost."));

  rows_ = ufEndingRows();
  // Filling the cells must not run upSetCell, which would replace the loaded values with their
  // rounded texts.
  showing_ = true;
  // One title row plus the items, with a blank row when there are none: 40 items give 41 rows.
  grdPhyend->SetRowCount(std::max<int>(2, static_cast<int>(rows_.size()) + 1));
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grdPhyend->SetCells(colPartNo, row, rows_[i].PartNo);
    grdPhyend->SetCells(colPartDesc, row, rows_[i].PartDesc);
    grdPhyend->SetCells(colWhNo, row, rows_[i].WhNo);
    grdPhyend->SetCells(colQty, row, QuantityText(rows_[i].QtyOnHand));
    grdPhyend->SetCells(colCost, row, QuantityText(rows_[i].UnitCost));
  }
  showing_ = false;
  // Starts in an editable column, as the first column can't be selected.
  grdPhyend->SetCol(colQty);
  upShowLastJournal();
  upShowTotal();
  if (TfrmMain* main = ufMainWindow()) main->upPlaceDialog(this, "CENTER");
}

void TfrmPhyend::upShowLastJournal() {
  const std::optional<TEndingJournal> last = ufLastEndingJournal();
  lblLastAsOfDateDisplay->SetCaption(last ? DateText(last->JourDate) : std::string());
}

void TfrmPhyend::upShowTotal() { lblTotalDisplay->SetCaption(ufAmountCellText(ufEndingTotal(rows_))); }

// Grid row 1 is rows_[0]. The range check turns away the title row and the blank row of an empty
// count, neither of which has an entry in rows_.
void TfrmPhyend::upSetCell(int Col, int Row, const std::string& Text) {
  if (Row < 1 || Row > static_cast<int>(rows_.size()) || (Col != colQty && Col != colCost)) return;
  TEndingRow& row = rows_[static_cast<std::size_t>(Row - 1)];
  // Keeps the write to the cell from coming back here through OnSetEditText.
  showing_ = true;
  grdPhyend->SetCells(Col, Row, Text);
  showing_ = false;
  // Typing 12x over 12 leaves 12 in rows_ and in the total. A cleared cell keeps its number too,
  // so an item counted as none needs a typed 0.
  double value = 0;
  // A text that is not a number keeps the row's value until it is typed again.
  if (!TryStrToFloat(Trim(Text), value, DefaultFormatSettings())) return;
  (Col == colQty ? row.QtyOnHand : row.UnitCost) = value;
  upShowTotal();
}

// Free runs whether or not the dialog was shown, so the form must be created with new and not be
// touched after this call.
void TfrmPhyend::upExecute() {
  if (ufCheckSetup()) ShowModal();
  Free();
}

bool TfrmPhyend::ufCheckSetup() {
  const std::string refusal = ufEndingSetupRefusal(TodayDate());
  if (refusal.empty()) return true;
  upTellTranslated(refusal);
  return false;
}

// Reads the text with the same date format setting that DateText writes with, and cuts the result
// to a whole day.
TDateTime TfrmPhyend::ufAsOfDate() const {
  return std::floor(ufDateTextToDate(Trim(edtAsOfDate->Text()), ProgramSettings().gDateFormat));
}

bool TfrmPhyend::ufDateAccepted() {
  const TDateTime asOf = ufAsOfDate();
  const std::string refusal = ufEndingDateRefusal(asOf, TodayDate());
  if (refusal.empty()) return true;
  upTellTranslated(refusal);
  edtAsOfDate->SetFocus();
  return false;
}

void TfrmPhyend::edtAsOfDateExit(TComponent*) {
  // Cancel must stay reachable while the date is refused, as a refusal puts the focus back in the
  // field.
  if (btnCancel->Focused()) return;
  ufDateAccepted();
}

// Answering No to either question leaves the dialog open with the edits still in rows_.
void TfrmPhyend::btnOKClick(TComponent*) {
  // The date is checked again here: it may have been refused on leaving the
  // field and OK pressed without changing it.
  if (!ufDateAccepted()) return;
  const TDateTime asOf = ufAsOfDate();
  const std::string question = ufTranslateText("You have made changes to the Ending Inventory as of") + " " +
                               DateText(asOf) + ". " +
                               ufTranslateText("Are you sure you want to save this value to the journal?");
  if (MessageDlg(question, mtConfirmation, {mbYes, mbNo}, 0) != mrYes) return;
  // With a last journal of 10 March, an as-of date of 31 March asks this second question, while 30
  // April adds a journal without it.
  if (ufEndingReplacesLast(asOf)) {
    const std::optional<TEndingJournal> last = ufLastEndingJournal();
    const std::string overwrite = ufTranslateText("You have made changes to the Ending Inventory journal entry") +
                                  " " + ufTranslateText("created on") + " " +
                                  (last ? DateText(last->JourDate) : std::string()) + ".  " +
                                  ufTranslateText("Do you want to overwrite this entry?");
    if (MessageDlg(overwrite, mtConfirmation, {mbYes, mbNo}, 0) != mrYes) return;
  }
  try {
    // The date is checked once more inside the save, so a refusal can still arrive here as an
    // exception.
    ufSaveEndingInventory(asOf, rows_, TodayDate());
  } catch (const std::exception& failure) {
    upTellTranslated(failure.what());
    // The last journal may have changed since the dialog opened, so its date is read again.
    upShowLastJournal();
    return;
  }
  SetModalResult(mrOk);
}

// The question comes even when nothing was edited, and also on Esc, which presses this button.
void TfrmPhyend::btnCancelClick(TComponent*) {
  if (ufAskTranslated("Do you want to exit without save?")) SetModalResult(mrCancel);
}

void TfrmPhyend::btnHelpClick(TComponent*) { upShowHelp("", kPhyendHelp); }

TFormClass ufEndingInventoryFormClass() {
  TFormClass phyend;
  phyend.Create = [](TComponent* Owner) -> TForm* { return new TfrmPhyend(Owner); };
  // The form frees itself at the end of upExecute, so Form is no longer valid when Run returns. A
  // form of another type is left alone.
  phyend.Run = [](TForm& Form, const std::string&) {
    if (auto* form = dynamic_cast<TfrmPhyend*>(&Form)) form->upExecute();
  };
  return phyend;
}

}  // namespace norvik
