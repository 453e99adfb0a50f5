/*
 * Edits the beginning balance journal: a grid line per account with a debit or a credit, a note,
 * totals, and a confirmation that locks the entry. journal_ is the working copy; ufReadGrid brings
 * typed text into it and upShowJournal writes it out again, so the grid must be read before it is
 * redrawn or typed amounts are lost. pending_ marks unsaved changes, and showing_ keeps the form's
 * own updates from counting as typing. An account requested through gDrillDownNo is picked up on
 * opening and on activation.
 */
#include "ledger/forms/gl_beginning_form.h"

#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

namespace {
constexpr int kBegBalHelp = 1905;
}

TfrmGlBeg::TfrmGlBeg(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmGlBeg");
  SetCaption("GL Account Beginning Balance");
  SetHelpContext(kBegBalHelp);
  SetClientWidth(820);
  SetClientHeight(480);
  TPanel* buttons = MakeButtonPanel(this);
  btnNext = AddSideButton(this, buttons, "btnNext", "Nex&t", Handler(this, &TfrmGlBeg::btnNextClick));
  btnPrior = AddSideButton(this, buttons, "btnPrior", "Prio&r", Handler(this, &TfrmGlBeg::btnPriorClick));
  btnSave = AddSideButton(this, buttons, "btnSave", "&Save", Handler(this, &TfrmGlBeg::btnSaveClick));
  btnCancel = AddSideButton(this, buttons, "btnCancel", "&Cancel", Handler(this, &TfrmGlBeg::btnCancelClick));
  btnDelete = AddSideButton(this, buttons, "btnDelete", "D&elete", Handler(this, &TfrmGlBeg::btnDeleteClick));
  btnHelp = AddSideButton(this, buttons, "btnHelp", "&Help", Handler(this, &TfrmGlBeg::btnHelpClick));
  btnClose = AddSideButton(this, buttons, "btnClose", "Cl&ose", Handler(this, &TfrmGlBeg::btnCloseClick));

  auto* header = MakeControl<TPanel>(this, this, "pnlHeader", 0, 0, 700, 60);
  header->SetAlign(alTop);
  auto* noteLabel = MakeControl<TLabel>(this, header, "lblNote", 8, 11, 80, 18);
  noteLabel->SetCaption("Note");
  dbedtNote = MakeControl<TEdit>(this, header, "dbedtNote", 90, 8, 400, 22);
  dbedtNote->SetMaxLength(80);
  dbedtNote->OnChange = [this](TComponent*) {
    if (!showing_) upSetPending(true);
  };
  lblMessage = MakeControl<TLabel>(this, header, "lblMessage", 8, 36, 500, 18);

  auto* footer = MakeControl<TPanel>(this, this, "pnlFooter", 0, 0, 700, 64);
  footer->SetAlign(alBottom);
  auto* total = MakeControl<TLabel>(this, footer, "lblTotal", 230, 9, 80, 18);
  total->SetCaption("Total");
  dbedtTotal_Debit_Amt = MakeControl<TEdit>(this, footer, "dbedtTotal_Debit_Amt", 320, 6, 120, 22);
  dbedtTotal_Debit_Amt->SetReadOnly(true);
  dbedtTotal_Credit_Amt = MakeControl<TEdit>(this, footer, "dbedtTotal_Credit_Amt", 450, 6, 120, 22);
  dbedtTotal_Credit_Amt->SetReadOnly(true);
  lblEntryBy = MakeControl<TLabel>(this, footer, "lblEntryBy", 8, 38, 220, 18);
  lblConfirmBy = MakeControl<TLabel>(this, footer, "lblConfirmBy", 230, 38, 220, 18);
  btnConfirm = MakeControl<TButton>(this, footer, "btnConfirm", 480, 33, 90, 26,
                                    Handler(this, &TfrmGlBeg::btnConfirmClick));
  btnConfirm->SetCaption("Confirm");

  ItemsGrid = MakeLineGrid(this, this, "ItemsGrid",
                           {{"Account No", 110}, {"Account Name", 240}, {"Debit", 120}, {"Credit", 120}});
  ItemsGrid->OnSetEditText = [this](TComponent*, int Col, int Row, const std::string& Value) {
    if (!showing_) upSetCell(Col, Row, Value);
  };
  // Account number and name come from the journal line, so the cursor may enter just the two
  // amount columns.
  ItemsGrid->OnSelectCell = [](TComponent*, int Col, int, bool& CanSelect) {
    CanSelect = Col == colDebit || Col == colCredit;
  };
  OnShow = [this](TComponent*) { upFillWorkArea(this); };
  OnActivate = Handler(this, &TfrmGlBeg::FormActivate);
  OnClose = Handler(this, &TfrmGlBeg::FormClose);
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  SetKeyPreview(true);
  upTranslateForm(this);
  // Loaded and shown before the request is handled, because upHandleAccountRequest reads the grid
  // back into journal_.
  journal_ = service_.ufLoad();
  upShowJournal();
  upHandleAccountRequest();
}

void TfrmGlBeg::upSetPending(bool Pending) {
  pending_ = Pending;
  btnSave->SetEnabled(Pending);
  btnCancel->SetEnabled(Pending);
}

void TfrmGlBeg::upShowJournal() {
  showing_ = true;
  dbedtNote->SetText(journal_.Note);
  // Grid row i + 1 belongs to Lines[i]. With no lines one row still remains under the header, so
  // row 1 is blanked to keep old text from staying there.
  ItemsGrid->SetRowCount(std::max<int>(2, static_cast<int>(journal_.Lines.size()) + 1));
  for (int col = 0; col < ItemsGrid->ColCount(); ++col) ItemsGrid->SetCells(col, 1, "");
  for (std::size_t i = 0; i < journal_.Lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    ItemsGrid->SetCells(colAcctNo, row, journal_.Lines[i].AcctNo);
    ItemsGrid->SetCells(colAcctName, row, journal_.Lines[i].AcctName);
    ItemsGrid->SetCells(colDebit, row, ufAmountCellText(journal_.Lines[i].Debit));
    ItemsGrid->SetCells(colCredit, row, ufAmountCellText(journal_.Lines[i].Credit));
  }
  upRecomputeBegBalTotals(journal_);
  dbedtTotal_Debit_Amt->SetText(ufAmountCellText(journal_.TotalDebit));
  dbedtTotal_Credit_Amt->SetText(ufAmountCellText(journal_.TotalCredit));
  lblEntryBy->SetCaption(ufTranslateText("Entry by") + " " + journal_.EntryBy);
  showing_ = false;
  upUpdateButtons();
}

// Works by position, so the grid must show the current lines. An unreadable cell makes the result
// false, but the note, the other cells and the totals are still brought up to date.
bool TfrmGlBeg::ufReadGrid() {
  journal_.Note = dbedtNote->Text();
  bool valid = true;
  for (std::size_t i = 0; i < journal_.Lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    // The read stands before the && so that it runs even after an earlier failure; the other way
    // round, one bad cell would keep the later ones from being read.
    valid = ufReadAmountCell(ItemsGrid->Cells(colDebit, row), journal_.Lines[i].Debit) && valid;
    valid = ufReadAmountCell(ItemsGrid->Cells(colCredit, row), journal_.Lines[i].Credit) && valid;
  }
  upRecomputeBegBalTotals(journal_);
  return valid;
}

// Rows outside the journal and columns other than the amounts are ignored. Unreadable text stays
// in the cell as typed, and btnSaveClick refuses it later.
void TfrmGlBeg::upSetCell(int Col, int Row, const std::string& Text) {
  if (Row < 1 || Row > static_cast<int>(journal_.Lines.size())) return;
  if (Col != colDebit && Col != colCredit) return;
  showing_ = true;
  ItemsGrid->SetCells(Col, Row, Text);
  std::optional<Currency> amount;
  if (ufReadAmountCell(Text, amount)) {
    ItemsGrid->SetCells(Col, Row, ufAmountCellText(amount));
    // A line carries one side: entering 250 as debit blanks a credit of 100. A blank or zero entry
    // leaves the other side as it is.
    if (amount && *amount != Currency(0)) ItemsGrid->SetCells(Col == colDebit ? colCredit : colDebit, Row, "");
  }
  showing_ = false;
  ufReadGrid();
  dbedtTotal_Debit_Amt->SetText(ufAmountCellText(journal_.TotalDebit));
  dbedtTotal_Credit_Amt->SetText(ufAmountCellText(journal_.TotalCredit));
  upSetPending(true);
}

void TfrmGlBeg::upUpdateButtons() {
  const int count = static_cast<int>(journal_.Lines.size());
  const int row = ItemsGrid->Row();
  // With three lines, row 1 allows Next, row 3 allows Prior and row 2 allows both.
  btnPrior->SetEnabled(count > 0 && row > 1);
  btnNext->SetEnabled(count > 0 && row < count);
  const bool mayModify = ufHasModifyRight(kBegBalRightsName, TRightAdd::ModifyOnly);
  // A name in ConfirmBy is what makes the journal confirmed. That locks the grid, the note and
  // Delete, and Unconfirm is enabled just for the user of that name.
  const bool confirmed = !journal_.ConfirmBy.empty();
  lblMessage->SetCaption(confirmed ? ufTranslateText(std::string(kBegBalConfirmed)) : std::string());
  lblConfirmBy->SetVisible(confirmed);
  lblConfirmBy->SetCaption(ufTranslateText("Confirm by") + " " + journal_.ConfirmBy);
  btnConfirm->SetCaption(ufTranslateText(confirmed ? "Unconfirm" : "Confirm"));
  btnConfirm->SetEnabled(mayModify && (!confirmed || journal_.ConfirmBy == ProgramSettings().gUserName));
  ItemsGrid->SetEnabled(mayModify && !confirmed);
  dbedtNote->SetReadOnly(!mayModify || confirmed);
  btnDelete->SetEnabled(mayModify && !confirmed && count > 0);
  btnSave->SetEnabled(pending_);
  btnCancel->SetEnabled(pending_);
}

void TfrmGlBeg::upHandleAccountRequest() {
  TBegBalRequest request;
  if (!ufParseBegBalRequest(ProgramSettings().gDrillDownNo, request)) return;
  // Cleared once taken, so that the next activation does not handle the same request again.
  ProgramSettings().gDrillDownNo.clear();
  if (pending_) btnSaveClick(nullptr);
  ufReadGrid();
  const std::size_t before = journal_.Lines.size();
  const std::size_t index = service_.upLineFor(journal_, request);
  // upLineFor may add a line for the account. A grown line count shows that it did, and the change
  // is then marked as unsaved.
  const bool added = journal_.Lines.size() != before;
  upShowJournal();
  if (added) upSetPending(true);
  // Set after upShowJournal, which gives the grid the row of a newly added line. The cursor goes
  // to the side that matches the account's nature.
  ItemsGrid->SetRow(static_cast<int>(index) + 1);
  ItemsGrid->SetCol(request.DebitNatured ? colDebit : colCredit);
  upUpdateButtons();
}

void TfrmGlBeg::FormActivate(TComponent*) { upHandleAccountRequest(); }

void TfrmGlBeg::FormClose(TComponent*, TCloseAction& Action) {
  if (pending_) {
    btnSaveClick(nullptr);
    // btnSaveClick clears pending_ on success, so a flag still set means the save was refused. The
    // form then stays open with the input.
    if (pending_) {
      Action = caNone;
      return;
    }
  }
  Action = caFree;
}

void TfrmGlBeg::btnNextClick(TComponent*) {
  // Stops at the last line, as btnPriorClick stops at row 1 and keeps off the header.
  ItemsGrid->SetRow(std::min<int>(ItemsGrid->Row() + 1, static_cast<int>(journal_.Lines.size())));
  upUpdateButtons();
}

void TfrmGlBeg::btnPriorClick(TComponent*) {
  ItemsGrid->SetRow(std::max(ItemsGrid->Row() - 1, 1));
  upUpdateButtons();
}

void TfrmGlBeg::btnSaveClick(TComponent*) {
  // Unreadable input ends the save with pending_ still set, which FormClose relies on to keep the
  // form open.
  if (!ufReadGrid()) {
    upTellTranslated("This is not an valid input!");
    return;
  }
  try {
    service_.upSave(journal_, TBegBalContext::Current());
  } catch (const EBegBalRefused& refused) {
    upTellTranslated(refused.what());
    ItemsGrid->SetCol(colCredit);
    return;
  }
  upSetPending(false);
  upShowJournal();
}

// A null Sender skips the question. Loading the journal again discards the working copy, and the
// pending mark goes with it.
void TfrmGlBeg::btnCancelClick(TComponent* Sender) {
  if (Sender != nullptr && !ufAskTranslated("Cancel all changes?")) return;
  journal_ = service_.ufLoad();
  upSetPending(false);
  upShowJournal();
}

void TfrmGlBeg::btnDeleteClick(TComponent*) {
  const int row = ItemsGrid->Row();
  if (row < 1 || row > static_cast<int>(journal_.Lines.size())) return;
  if (!ufAskTranslated("Do you want to delete this record?")) return;
  // Brings amounts typed on the other lines into journal_ first, as upShowJournal below redraws
  // the whole grid from it.
  ufReadGrid();
  // The line stays (every detail account has one); its amounts go.
  journal_.Lines[static_cast<std::size_t>(row - 1)].Debit.reset();
  journal_.Lines[static_cast<std::size_t>(row - 1)].Credit.reset();
  upShowJournal();
  // The removal is so far in the working copy alone: Save stores it and Cancel brings the amounts
  // back.
  upSetPending(true);
}

// One button confirms and unconfirms. The grid is read first so that the service gets the amounts
// on screen; after a refusal the pending mark stays as it was, so closing still tries to save.
void TfrmGlBeg::btnConfirmClick(TComponent*) {
  if (!ufReadGrid()) return;
  try {
    service_.upToggleConfirm(journal_, TBegBalContext::Current());
  } catch (const EBegBalRefused& refused) {
    upTellTranslated(refused.what());
    return;
  }
  upSetPending(false);
  upShowJournal();
}

void TfrmGlBeg::btnCloseClick(TComponent*) { Close(); }

void TfrmGlBeg::btnHelpClick(TComponent*) { upShowHelp("", kBegBalHelp); }

}  // namespace norvik
