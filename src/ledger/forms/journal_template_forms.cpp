/*
 * Runs the two modal dialogs behind ufAskTemplateName and ufPickTemplate, which hand back a
 * trimmed name or a template key, and an empty string when the dialog did not end with mrOk. In
 * TfrmTemCopy both grids depend on list_: upFill loads it and writes element i to row i + 1,
 * ChosenKey maps the current row back to an element, and upShowLines loads that template's lines
 * by its key. A change to the stored templates therefore has to be followed by upFill, as
 * btnDeleteClick does.
 */
#include "ledger/forms/journal_template_forms.h"

#include <memory>

#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// Replaces the options MakeLineGrid set: goEditing, goTabs and goAlwaysShowEditor drop out, and
// goRowSelect marks the whole row.
void ReadOnlyGrid(TStringGrid* Grid) {
  Grid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goColSizing});
}

// Without a main window the dialog keeps the position it has.
void PlaceDialog(TForm* Dialog) {
  if (TfrmMain* main = ufMainWindow()) main->upPlaceDialog(Dialog, "CENTER");
}

}  // namespace

TfrmTemName::TfrmTemName(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmTemName");
  SetCaption("Template Name");
  SetBorderStyle(bsDialog);
  SetClientWidth(300);
  SetClientHeight(110);
  auto* label = MakeControl<TLabel>(this, this, "lblTemplateName", 12, 14, 270, 18);
  label->SetCaption("Template Name");
  edtTemplateName = MakeControl<TEdit>(this, this, "edtTemplateName", 12, 36, 276, 22);
  edtTemplateName->SetMaxLength(40);
  bbnOK = MakeControl<TButton>(this, this, "bbnOK", 112, 72, 84, 26, Handler(this, &TfrmTemName::bbnOKClick));
  bbnOK->SetCaption("&OK");
  bbnOK->SetDefault(true);
  bbnCancel = MakeControl<TButton>(this, this, "bbnCancel", 204, 72, 84, 26,
                                   Handler(this, &TfrmTemName::bbnCancelClick));
  bbnCancel->SetCaption("&Cancel");
  bbnCancel->SetCancel(true);
  upTranslateForm(this);
  PlaceDialog(this);
}

// A refused name keeps the dialog open with the text still in the box; mrOk is set only when
// ufNameRefusal returns an empty text.
void TfrmTemName::bbnOKClick(TComponent*) {
  if (std::string refusal = templates_.ufNameRefusal(edtTemplateName->Text()); !refusal.empty()) {
    upTellTranslated(refusal);
    edtTemplateName->SetFocus();
    return;
  }
  SetModalResult(mrOk);
}

void TfrmTemName::bbnCancelClick(TComponent*) { SetModalResult(mrCancel); }

TfrmTemCopy::TfrmTemCopy(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmTemCopy");
  SetCaption("Copy Journal Template");
  SetBorderStyle(bsDialog);
  SetClientWidth(640);
  SetClientHeight(320);
  auto* buttons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 0, 640, 40);
  buttons->SetAlign(alBottom);
  btnOK = MakeControl<TButton>(this, buttons, "btnOK", 360, 7, 84, 26, Handler(this, &TfrmTemCopy::btnOKClick));
  btnOK->SetCaption("&OK");
  btnOK->SetDefault(true);
  btnDelete = MakeControl<TButton>(this, buttons, "btnDelete", 452, 7, 84, 26,
                                   Handler(this, &TfrmTemCopy::btnDeleteClick));
  btnDelete->SetCaption("D&elete");
  btnCancel = MakeControl<TButton>(this, buttons, "btnCancel", 544, 7, 84, 26,
                                   Handler(this, &TfrmTemCopy::btnCancelClick));
  btnCancel->SetCaption("&Cancel");
  btnCancel->SetCancel(true);
  auto* top = MakeControl<TPanel>(this, this, "pnlTemplates", 0, 0, 640, 140);
  top->SetAlign(alTop);
  grdHeader = MakeLineGrid(this, top, "grdHeader",
                           {{"Template Name", 180}, {"Journal Type", 150}, {"Total Debit", 90}, {"Total Credit", 90},
                            {"Create Date", 90}});
  ReadOnlyGrid(grdHeader);
  grdHeader->OnDblClick = Handler(this, &TfrmTemCopy::grdHeaderDblClick);
  grdHeader->OnClick = [this](TComponent*) { upShowLines(); };
  grdItems = MakeLineGrid(this, this, "grdItems",
                          {{"Account No.", 90}, {"Account Name", 140}, {"Journal Description", 170}, {"Debit", 80},
                           {"Credit", 80}, {"Job No.", 60}});
  ReadOnlyGrid(grdItems);
  // Disabled, the lower grid takes neither focus nor clicks, so the row of the upper grid alone
  // decides what is chosen.
  grdItems->SetEnabled(false);
  upTranslateForm(this);
  upFill();
  PlaceDialog(this);
}

void TfrmTemCopy::upFill() {
  list_ = templates_.ufList();
  // Row 0 holds the titles, so 3 templates need 4 rows; an empty list still gets 2, the titles and
  // one blank row.
  grdHeader->SetRowCount(std::max<int>(2, static_cast<int>(list_.size()) + 1));
  // Row 1 is cleared first because after the last template is deleted no loop pass overwrites it,
  // and it would go on showing the deleted one.
  for (int col = 0; col < grdHeader->ColCount(); ++col) grdHeader->SetCells(col, 1, "");
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grdHeader->SetCells(0, row, list_[i].Name);
    grdHeader->SetCells(1, row, list_[i].JourTypeDesc);
    grdHeader->SetCells(2, row, ufAmountCellText(list_[i].TotalDebit));
    grdHeader->SetCells(3, row, ufAmountCellText(list_[i].TotalCredit));
    grdHeader->SetCells(4, row, DateToStr(list_[i].JourDate, DefaultFormatSettings()));
  }
  // The row is set before upShowLines runs, since that finds its template through ChosenKey, which
  // reads the row.
  grdHeader->SetRow(1);
  btnOK->SetEnabled(!list_.empty());
  btnDelete->SetEnabled(!list_.empty());
  upShowLines();
}

// Row 2 gives list_[1]. The title row and the blank row of an empty list (row 1 with a size of 0)
// fall outside the range and give an empty key.
std::string TfrmTemCopy::ChosenKey() const {
  const int row = grdHeader->Row();
  if (row < 1 || row > static_cast<int>(list_.size())) return {};
  return list_[static_cast<std::size_t>(row - 1)].JourHdId;
}

// No choice and a key that ufLoad does not find end alike: lines stays empty and the grid shows
// one blank row.
void TfrmTemCopy::upShowLines() {
  std::vector<TEntryLine> lines;
  if (const std::string key = ChosenKey(); !key.empty()) {
    if (std::optional<TJournalTemplate> chosen = templates_.ufLoad(key)) lines = chosen->Lines;
  }
  grdItems->SetRowCount(std::max<int>(2, static_cast<int>(lines.size()) + 1));
  for (int col = 0; col < grdItems->ColCount(); ++col) grdItems->SetCells(col, 1, "");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grdItems->SetCells(0, row, lines[i].AcctNo);
    grdItems->SetCells(1, row, lines[i].AcctName);
    grdItems->SetCells(2, row, lines[i].JourDesc);
    grdItems->SetCells(3, row, ufAmountCellText(lines[i].Debit));
    grdItems->SetCells(4, row, ufAmountCellText(lines[i].Credit));
    grdItems->SetCells(5, row, lines[i].JobNo);
  }
}

// Double clicks in the upper grid come here too, so one on the blank row leaves the dialog open.
void TfrmTemCopy::btnOKClick(TComponent*) {
  if (!ChosenKey().empty()) SetModalResult(mrOk);
}

void TfrmTemCopy::grdHeaderDblClick(TComponent* Sender) { btnOKClick(Sender); }

void TfrmTemCopy::btnCancelClick(TComponent*) { SetModalResult(mrCancel); }

// A refused delete shows its reason and leaves list_ and the grids as they were. After a delete,
// upFill reads the templates again, goes back to the first row and disables OK and Delete if none
// are left.
void TfrmTemCopy::btnDeleteClick(TComponent*) {
  const std::string key = ChosenKey();
  if (key.empty() || !ufAskTranslated(std::string(kTemplateDeleteQuestion))) return;
  try {
    templates_.upDelete(key);
  } catch (const EJournalEntryRefused& refused) {
    upTellTranslated(refused.what());
    return;
  }
  upFill();
}

std::string ufAskTemplateName(TForm*) {
  std::unique_ptr<TfrmTemName> dialog(new TfrmTemName(nullptr));
  if (dialog->ShowModal() != mrOk) return {};
  return Trim(dialog->edtTemplateName->Text());
}

// The key is copied out while the dialog still lives, because list_ goes with it when the
// unique_ptr frees it on return.
std::string ufPickTemplate(TForm*) {
  std::unique_ptr<TfrmTemCopy> dialog(new TfrmTemCopy(nullptr));
  if (dialog->ShowModal() != mrOk) return {};
  return dialog->ChosenKey();
}

}  // namespace norvik
