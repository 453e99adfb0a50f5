/*
 * Edits one journal at a time: entry_ is the working copy, and the header controls and the grid
 * are its view. upShowEntry copies entry_ to the screen and ufReadControls copies the screen back.
 * Two flags steer this: showing_ silences change events while the form fills its own controls, and
 * pending_ marks unsaved edits. The New, Next, Prior and Find buttons and closing go through
 * upSaveOrCancelPending first. Numbering, saving, deleting and confirming belong to service_,
 * whose refusals arrive as EJournalEntryRefused and are shown as messages.
 */
#include "ledger/forms/journal_form.h"

#include <algorithm>
#include <cmath>

#include "common/forms/date_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "ledger/chart_of_accounts.h"
#include "ledger/forms/journal_template_forms.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "ledger/ledger_tables.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "reporting/forms/print_launcher.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

constexpr const char* kJournalCaption = "Journal Entry";
constexpr int kJournalHelp = 2101;

// The journal voucher goes to the print launcher with the code "J".
void upPrintDocument(const std::string& Code, const std::string& Key) {
  // The qualified name picks the launcher's function, which takes a single character, and not this
  // helper of the same name. The length test keeps Code[0] from being read on an empty code.
  if (!Code.empty()) norvik::upPrintDocument(Code[0], Key);
}

TLabel* CaptionLabel(TForm* Form, TControl* Parent, const std::string& Name, const std::string& Caption, int Left,
                     int Top) {
  auto* label = MakeControl<TLabel>(Form, Parent, Name, Left, Top + 3, 110, 18);
  label->SetCaption(Caption);
  return label;
}

// Who writes, with audit rows through the main window.
TEntryContext FormContext() {
  TEntryContext context = TEntryContext::Current();
  context.Audit = [](const std::string& Kind, const std::string& Table, const std::string& Id,
                     const std::string& No, const std::string& Note) {
    upLogAudit(ufTranslateText(kJournalCaption), Kind, Table, Id, No, Note);
  };
  return context;
}

}  // namespace

TfrmJournal::TfrmJournal(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmJournal");
  SetCaption(kJournalCaption);
  SetHelpContext(kJournalHelp);
  SetClientWidth(960);
  SetClientHeight(580);

  pnlButtons = MakeButtonPanel(this);
  btnNew = AddSideButton(this, pnlButtons, "btnNew", "&New", Handler(this, &TfrmJournal::btnNewClick));
  btnSave = AddSideButton(this, pnlButtons, "btnSave", "&Save", Handler(this, &TfrmJournal::btnSaveClick));
  btnCancel = AddSideButton(this, pnlButtons, "btnCancel", "&Cancel", Handler(this, &TfrmJournal::btnCancelClick));
  btnDelete = AddSideButton(this, pnlButtons, "btnDelete", "D&elete", Handler(this, &TfrmJournal::btnDeleteClick));
  btnDeleteLine =
      AddSideButton(this, pnlButtons, "btnDeleteLine", "Delete &Line", Handler(this, &TfrmJournal::btnDeleteLineClick));
  btnFind = AddSideButton(this, pnlButtons, "btnFind", "&Find", Handler(this, &TfrmJournal::btnFindClick));
  btnPrior = AddSideButton(this, pnlButtons, "btnPrior", "Prio&r", Handler(this, &TfrmJournal::btnPriorClick));
  btnNext = AddSideButton(this, pnlButtons, "btnNext", "Nex&t", Handler(this, &TfrmJournal::btnNextClick));
  btnPrint = AddSideButton(this, pnlButtons, "btnPrint", "&Print", Handler(this, &TfrmJournal::btnPrintClick));
  btnSaveAsTemplate = AddSideButton(this, pnlButtons, "btnSaveAsTemplate", "Save As Te&mplate",
                                    Handler(this, &TfrmJournal::btnSaveAsTemplateClick));
  btnCopyFromTemplate = AddSideButton(this, pnlButtons, "btnCopyFromTemplate", "Copy From Temp&late",
                                      Handler(this, &TfrmJournal::btnCopyFromTemplateClick));
  btnHelp = AddSideButton(this, pnlButtons, "btnHelp", "&Help", Handler(this, &TfrmJournal::btnHelpClick));
  btnClose = AddSideButton(this, pnlButtons, "btnClose", "Cl&ose", Handler(this, &TfrmJournal::btnCloseClick));

  pnlHeader = MakeControl<TPanel>(this, this, "pnlHeader", 0, 0, 780, 92);
  pnlHeader->SetAlign(alTop);
  CaptionLabel(this, pnlHeader, "lblJour_Type_Desc", "Journal Type", 8, 8);
  dbcboJour_Type_Desc = MakeControl<TComboBox>(this, pnlHeader, "dbcboJour_Type_Desc", 120, 8, 220, 22);
  dbcboJour_Type_Desc->SetStyle(csDropDownList);
  // The position of a description in this list is also used to find its type code, see TypeCodes.
  dbcboJour_Type_Desc->Items().Assign(CommaListItems(ufCompanySetting("JournalTypeDesc", "RscMemo")));
  dbcboJour_Type_Desc->OnChange = Handler(this, &TfrmJournal::dbcboJour_Type_DescChange);
  CaptionLabel(this, pnlHeader, "lblJour_No", "Journal No.", 360, 8);
  dbedtJour_No = MakeControl<TEdit>(this, pnlHeader, "dbedtJour_No", 470, 8, 140, 22);
  // Filling the edit from upShowEntry fires this as well; upSetPending ignores it while showing_
  // is set.
  dbedtJour_No->OnChange = [this](TComponent*) { upSetPending(); };
  CaptionLabel(this, pnlHeader, "lblJour_Date", "Date", 8, 36);
  dbedtJour_Date = MakeControl<TcDateEdit>(this, pnlHeader, "dbedtJour_Date", 120, 36, 120, 22);
  dbedtJour_Date->SetrDateFormat(ProgramSettings().gDateFormat);
  dbedtJour_Date->OnChange = [this](TComponent*) { upSetPending(); };
  CaptionLabel(this, pnlHeader, "lblNote", "Note", 360, 36);
  dbedbNote = MakeControl<TEdit>(this, pnlHeader, "dbedbNote", 470, 36, 300, 22);
  dbedbNote->SetMaxLength(80);
  dbedbNote->OnChange = [this](TComponent*) { upSetPending(); };
  lblMessage = MakeControl<TLabel>(this, pnlHeader, "lblMessage", 8, 66, 600, 18);
  // The font is copied, recoloured and set as a whole, which keeps the label's other font
  // settings.
  lblMessage->SetFont([&] {
    TFont font = lblMessage->Font();
    font.Color = clRed;
    return font;
  }());

  pnlFooter = MakeControl<TPanel>(this, this, "pnlFooter", 0, 0, 780, 64);
  pnlFooter->SetAlign(alBottom);
  CaptionLabel(this, pnlFooter, "lblTotal", "Total", 300, 6);
  dbedtTotal_Debit_Amt = MakeControl<TEdit>(this, pnlFooter, "dbedtTotal_Debit_Amt", 410, 6, 120, 22);
  dbedtTotal_Debit_Amt->SetReadOnly(true);
  dbedtTotal_Credit_Amt = MakeControl<TEdit>(this, pnlFooter, "dbedtTotal_Credit_Amt", 540, 6, 120, 22);
  dbedtTotal_Credit_Amt->SetReadOnly(true);
  lblEntryBy = MakeControl<TLabel>(this, pnlFooter, "lblEntryBy", 8, 36, 250, 18);
  lblConfirmBy = CaptionLabel(this, pnlFooter, "lblConfirmBy", "Confirm by", 300, 33);
  lblConfirmName = MakeControl<TLabel>(this, pnlFooter, "lblConfirmName", 410, 36, 150, 18);
  btnConfirm = MakeControl<TButton>(this, pnlFooter, "btnConfirm", 570, 32, 90, 26,
                                    Handler(this, &TfrmJournal::btnConfirmClick));
  btnConfirm->SetCaption("Confirm");

  ItemsGrid = MakeLineGrid(this, this, "ItemsGrid",
                           {{"Account No", 100}, {"Account Name", 150}, {"Description", 200}, {"Debit", 100},
                            {"Credit", 100}, {"Job No", 80}});
  // upSetCell writes cells itself, with showing_ set, so this test stops an edit event from
  // calling it again in the middle of its work.
  ItemsGrid->OnSetEditText = [this](TComponent*, int Col, int Row, const std::string& Value) {
    if (!showing_) upSetCell(Col, Row, Value);
  };

  // The chart is read once, here, for the lookups in upSetCell. Summary accounts are left out, so
  // typing the number of one finds no name.
  for (const TChartAccount& account : TChartOfAccounts().LoadChart()) {
    if (!account.Summary) accounts_.push_back({account.AcctNo, {account.GlChartId, account.AcctName}});
  }
  OnShow = [this](TComponent*) { upFillWorkArea(this); };
  OnActivate = Handler(this, &TfrmJournal::FormActivate);
  OnClose = Handler(this, &TfrmJournal::FormClose);
  // With key preview on, the form sees a key before the focused control does, which lets Enter
  // move on as Tab would.
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  SetKeyPreview(true);
  upTranslateForm(this);

  // A user who may add starts with a new journal; others see the last one.
  const std::vector<std::string> keys = service_.ufJournalKeys();
  // With no journals at all there is nothing to show, so even a user without the right to add gets
  // a new one.
  if (ufHasModifyRight(kJournalRightsName, TRightAdd::AlsoAdd) || keys.empty()) {
    upStartNew();
  } else {
    upShowJournal(keys.back());
  }
}

// The combo's item index is looked up in this list, so the JournalType and JournalTypeDesc
// settings must name the types in the same order. An entry added to one alone shifts the codes
// that follow it.
std::vector<std::string> TfrmJournal::TypeCodes() const {
  return CommaListItems(ufCompanySetting("JournalType", "RscMemo"));
}

// Reads the controls first, so the caller sees what is on the screen and not the entry as last
// loaded. Whether all amounts were readable is not reported here.
const TJournalEntry& TfrmJournal::Entry() {
  ufReadControls();
  return entry_;
}

// Marks the entry as changed by the user. Switching on the two buttons directly spares a full
// upShowEditState, which asks the service for all journal keys, on each keystroke.
void TfrmJournal::upSetPending() {
  if (showing_) return;
  pending_ = true;
  btnSave->SetEnabled(true);
  btnCancel->SetEnabled(true);
}

// Keeps an empty line at the bottom for typing. When a cell of the last row holds text, one row is
// added: with 3 rows and row 2 filled, the grid grows to 4. A grid with only its heading also
// gains a row.
void TfrmJournal::upEnsureBlankRow() {
  const int last = ItemsGrid->RowCount() - 1;
  bool blank = last >= 1;
  for (int col = 0; blank && col < ItemsGrid->ColCount(); ++col) blank = Trim(ItemsGrid->Cells(col, last)).empty();
  if (!blank) ItemsGrid->SetRowCount(ItemsGrid->RowCount() + 1);
}

// Writes one cell and all that follows from it: account name, opposite amount, description, spare
// row, pending mark and totals. The heading row is ignored.
void TfrmJournal::upSetCell(int Col, int Row, const std::string& Text) {
  if (Row < 1) return;
  const bool wasShowing = showing_;
  showing_ = true;
  ItemsGrid->SetCells(Col, Row, Text);
  if (Col == colAcctNo) {
    // The match ignores case, and the number is then rewritten as the chart spells it: a100
    // becomes A100 if the chart has that. An unknown number stays as typed, with an empty name.
    auto found = std::find_if(accounts_.begin(), accounts_.end(),
                              [&](const auto& a) { return SameText(a.first, Trim(Text)); });
    ItemsGrid->SetCells(colAcctName, Row, found == accounts_.end() ? std::string() : found->second.Name);
    if (found != accounts_.end()) ItemsGrid->SetCells(colAcctNo, Row, found->first);
  }
  // A line holds one side only: an amount on one side empties the other.
  std::optional<Currency> amount;
  // Text that cannot be read as an amount stays in the cell as typed, and ufReadControls reports
  // it when the entry is saved. A zero or an empty amount leaves the other side alone; 20 typed
  // under Credit empties a Debit of 50.
  if ((Col == colDebit || Col == colCredit) && ufReadAmountCell(Text, amount)) {
    ItemsGrid->SetCells(Col, Row, ufAmountCellText(amount));
    if (amount && *amount != Currency(0)) ItemsGrid->SetCells(Col == colDebit ? colCredit : colDebit, Row, "");
  }
  // A new line takes the description of the line above it.
  if (Col != colJourDesc && Row > 1 && Trim(ItemsGrid->Cells(colJourDesc, Row)).empty() && !Trim(Text).empty()) {
    ItemsGrid->SetCells(colJourDesc, Row, ItemsGrid->Cells(colJourDesc, Row - 1));
  }
  upEnsureBlankRow();
  // The old value is put back, not plain false, so a call made while the form is filling stays
  // silent. It has to come before upSetPending, which does nothing while showing_ is set.
  showing_ = wasShowing;
  upSetPending();
  ufReadControls();
  upShowTotals();
}

// Rebuilds entry_ from the screen and recomputes its totals. The result is false when an amount
// cell cannot be read, but entry_ is replaced even then, so callers that go on to store the entry
// need to test it.
bool TfrmJournal::ufReadControls() {
  entry_.JourNo = Trim(dbedtJour_No->Text());
  entry_.JourDate = dbedtJour_Date->DateValue();
  entry_.Note = dbedbNote->Text();
  // The type is fixed once a journal is stored; its combo is enabled for a new entry only.
  if (entry_.New) {
    entry_.JourTypeDesc = dbcboJour_Type_Desc->Text();
    entry_.JourType = ufJournalTypeAt(dbcboJour_Type_Desc->ItemIndex(), TypeCodes());
  }
  std::vector<TEntryLine> lines;
  bool valid = true;
  for (int row = 1; row < ItemsGrid->RowCount(); ++row) {
    TEntryLine line;
    const std::size_t index = static_cast<std::size_t>(row - 1);
    if (index < entry_.Lines.size()) line.JourDtId = entry_.Lines[index].JourDtId;
    line.AcctNo = Trim(ItemsGrid->Cells(colAcctNo, row));
    line.AcctName = ItemsGrid->Cells(colAcctName, row);
    line.JourDesc = ItemsGrid->Cells(colJourDesc, row);
    line.JobNo = Trim(ItemsGrid->Cells(colJobNo, row));
    // The read stands to the left of && on purpose: the other way round, one bad cell would stop
    // the later amounts from being read.
    valid = ufReadAmountCell(ItemsGrid->Cells(colDebit, row), line.Debit) && valid;
    valid = ufReadAmountCell(ItemsGrid->Cells(colCredit, row), line.Credit) && valid;
    // The account name does not count, as it only follows from the number. The amounts are tested
    // for being present, not for being zero, so a line that holds a zero amount is kept.
    const bool blank = line.AcctNo.empty() && line.JourDesc.empty() && line.JobNo.empty() && !line.Debit &&
                       !line.Credit;
    if (!blank) lines.push_back(std::move(line));
  }
  entry_.Lines = std::move(lines);
  upRecomputeTotals(entry_);
  return valid;
}

// Only displays the totals; upRecomputeTotals must have run on entry_ before.
void TfrmJournal::upShowTotals() {
  dbedtTotal_Debit_Amt->SetText(ufAmountCellText(entry_.TotalDebit));
  dbedtTotal_Credit_Amt->SetText(ufAmountCellText(entry_.TotalCredit));
}

// Copies entry_ to the screen and counts it as unchanged from then on. Callers with edits still to
// save must set pending_ again afterwards.
void TfrmJournal::upShowEntry() {
  showing_ = true;
  const std::vector<std::string> descs = dbcboJour_Type_Desc->Items().ToVector();
  // Stays -1, no selection, when the entry's description is not in the list. The comparison
  // ignores case and outer spaces.
  int index = -1;
  for (int i = 0; i < static_cast<int>(descs.size()); ++i) {
    if (SameText(Trim(descs[static_cast<std::size_t>(i)]), Trim(entry_.JourTypeDesc))) index = i;
  }
  dbcboJour_Type_Desc->SetItemIndex(index);
  dbedtJour_No->SetText(entry_.JourNo);
  dbedtJour_Date->upSetDate(entry_.JourDate);
  dbedbNote->SetText(entry_.Note);
  // Heading, lines and one spare row for typing: 3 lines give 5 rows. The cells are then emptied,
  // since they may still hold the journal shown before.
  ItemsGrid->SetRowCount(static_cast<int>(entry_.Lines.size()) + 2);
  for (int row = 1; row < ItemsGrid->RowCount(); ++row) {
    for (int col = 0; col < ItemsGrid->ColCount(); ++col) ItemsGrid->SetCells(col, row, "");
  }
  for (std::size_t i = 0; i < entry_.Lines.size(); ++i) {
    const TEntryLine& line = entry_.Lines[i];
    const int row = static_cast<int>(i) + 1;
    ItemsGrid->SetCells(colAcctNo, row, line.AcctNo);
    ItemsGrid->SetCells(colAcctName, row, line.AcctName);
    ItemsGrid->SetCells(colJourDesc, row, line.JourDesc);
    ItemsGrid->SetCells(colDebit, row, ufAmountCellText(line.Debit));
    ItemsGrid->SetCells(colCredit, row, ufAmountCellText(line.Credit));
    ItemsGrid->SetCells(colJobNo, row, line.JobNo);
  }
  lblEntryBy->SetCaption(ufTranslateText("Entry by") + " " + entry_.EntryBy);
  upRecomputeTotals(entry_);
  upShowTotals();
  // Both flags are settled before upShowEditState, which reads pending_ for the New, Save and
  // Cancel buttons.
  showing_ = false;
  pending_ = false;
  upShowEditState();
}

// Sets each button and control from three things: the edit state of entry_, the pending_ flag and
// the place of the entry among the stored keys. It has to run again whenever one of them changes.
void TfrmJournal::upShowEditState() {
  const TEntryEditState state = ufEntryEditState(entry_, ProgramSettings().gGLClosingDate);
  const bool editable = state == TEntryEditState::Editable;
  const std::vector<std::string> keys = service_.ufJournalKeys();
  const auto at = std::find(keys.begin(), keys.end(), entry_.JourHdId);
  // A new journal that nobody has touched needs no other new one.
  btnNew->SetEnabled(!entry_.New || pending_);
  btnSave->SetEnabled(editable && pending_);
  btnCancel->SetEnabled(editable && pending_);
  btnDelete->SetEnabled(editable && !entry_.New);
  btnDeleteLine->SetEnabled(editable);
  btnPrint->SetEnabled(!entry_.New);
  // With keys 10, 11 and 12, entry 12 has Prior on and Next off, and entry 10 the reverse. From a
  // new journal Prior leads to the last stored one, so any key is enough, and there is no Next.
  btnPrior->SetEnabled(!keys.empty() && (entry_.New || at != keys.begin()));
  btnNext->SetEnabled(!entry_.New && at != keys.end() && at + 1 != keys.end());
  dbcboJour_Type_Desc->SetEnabled(entry_.New);
  btnCopyFromTemplate->SetEnabled(entry_.New && templates_.ufAny());
  lblMessage->SetCaption(ufTranslateText(std::string(ufEditStateMessage(state))));
  ItemsGrid->SetEnabled(editable);
  dbedtJour_No->SetEnabled(editable);
  dbedtJour_Date->SetEnabled(editable);
  dbedbNote->SetReadOnly(!editable);
  const bool confirmed = !entry_.ConfirmBy.empty();
  lblConfirmBy->SetVisible(confirmed);
  lblConfirmName->SetVisible(confirmed);
  lblConfirmName->SetCaption(entry_.ConfirmBy);
  btnConfirm->SetCaption(ufTranslateText(confirmed ? "Unconfirm" : "Confirm"));
  // A confirmed entry is not editable but can be unconfirmed, so both states pass. In other states
  // the button stays off even if ufMayToggleConfirm agrees.
  btnConfirm->SetEnabled(
      ufMayToggleConfirm(entry_, ProgramSettings().gUserName, ProgramSettings().gGLClosingDate) &&
      (state == TEntryEditState::Editable || state == TEntryEditState::Confirmed));
}

void TfrmJournal::upStartNew() {
  // A new journal that is dropped gives its number back.
  if (entry_.New && !entry_.JourHdId.empty()) service_.upReleaseNumber(entry_);
  entry_ = service_.upNewJournal(TJournalDates::Current(), TEntryContext::Current());
  upShowEntry();
  // The constructor comes through here before the form is on the screen, when the combo cannot
  // take the focus yet.
  if (dbcboJour_Type_Desc->Showing()) dbcboJour_Type_Desc->SetFocus();
}

// A key that cannot be loaded leaves the present entry on the screen without a message; callers
// that want one check the key beforehand.
void TfrmJournal::upShowJournal(const std::string& JourHdId) {
  if (std::optional<TJournalEntry> loaded = service_.ufLoad(JourHdId)) {
    entry_ = *loaded;
    upShowEntry();
  }
}

// Tells whether the form may leave the present entry. Nothing pending is a yes. A new journal
// without a type is dropped and its number released, with no attempt to save it. Otherwise the
// entry is saved, and false means that the save was refused and the edits are still on the screen.
bool TfrmJournal::upSaveOrCancelPending() {
  if (!pending_) return true;
  if (Trim(dbcboJour_Type_Desc->Text()).empty() && entry_.New) {
    service_.upReleaseNumber(entry_);
    pending_ = false;
    return true;
  }
  // The null Sender keeps btnSaveClick from starting a new journal, so the saved one stays current
  // and Next or Prior move on from it. Success shows in pending_, which is cleared only after the
  // service has accepted the entry.
  btnSaveClick(nullptr);
  return !pending_;
}

void TfrmJournal::dbcboJour_Type_DescChange(TComponent*) {
  if (showing_) return;
  // A choice without a type code gives a message and does not mark the entry as changed.
  if (ufJournalTypeAt(dbcboJour_Type_Desc->ItemIndex(), TypeCodes()).empty()) {
    upTellTranslated(std::string(kJournalTypeEmpty));
    return;
  }
  upSetPending();
}

// Saves what is on the screen. Unreadable amounts stop it before the service is called; a refusal
// from the service leaves pending_ set, so the user can correct the entry and save again.
void TfrmJournal::btnSaveClick(TComponent* Sender) {
  if (!ufReadControls()) {
    upTellTranslated("This is not an valid input!");
    return;
  }
  const TEntryContext context = FormContext();
  // Taken before the save, because the choice below depends on what the entry was before it was
  // stored.
  const bool wasNew = entry_.New;
  try {
    service_.upSave(entry_, TJournalDates::Current(), context);
  } catch (const EJournalEntryRefused& refused) {
    upTellTranslated(refused.what());
    // Takes the user to the amount columns, where an unbalanced entry has to be put right.
    if (std::string(refused.what()) == kOutOfBalance) ItemsGrid->SetCol(colDebit);
    return;
  }
  pending_ = false;
  // A new journal saved with the button: the next one starts at once.
  if (wasNew && Sender != nullptr) {
    upStartNew();
  } else {
    upShowEntry();
  }
}

// Drops the edits, asking first unless Sender is null. A stored journal is simply loaded again. A
// new one gives its number back, and the user gets a fresh journal or the last stored one, by the
// same rule as in the constructor.
void TfrmJournal::btnCancelClick(TComponent* Sender) {
  if (Sender != nullptr && !ufAskTranslated("Cancel all changes?")) return;
  pending_ = false;
  if (entry_.New) {
    service_.upReleaseNumber(entry_);
    const std::vector<std::string> keys = service_.ufJournalKeys();
    if (keys.empty() || ufHasModifyRight(kJournalRightsName, TRightAdd::AlsoAdd)) {
      upStartNew();
    } else {
      upShowJournal(keys.back());
    }
    return;
  }
  upShowJournal(entry_.JourHdId);
}

void TfrmJournal::btnNewClick(TComponent*) {
  if (!upSaveOrCancelPending()) return;
  upStartNew();
}

void TfrmJournal::btnDeleteClick(TComponent*) {
  // The right is checked before the question, so nobody is asked about a deletion that would then
  // be turned down.
  if (!ufHasDeleteRight(kJournalRightsName)) {
    upTellTranslated(std::string(kNoDeleteRight));
    return;
  }
  if (entry_.New || !ufAskTranslated("Do you want to delete this transaction?")) return;
  const TEntryContext context = FormContext();
  try {
    service_.upDelete(entry_, TJournalDates::Current(), context);
  } catch (const EJournalEntryRefused& refused) {
    upTellTranslated(refused.what());
    return;
  }
  pending_ = false;
  // The keys are read after the deletion, so the deleted journal is no candidate; the last one
  // left is shown, not the neighbour.
  const std::vector<std::string> keys = service_.ufJournalKeys();
  if (keys.empty()) {
    upStartNew();
  } else {
    upShowJournal(keys.back());
  }
}

void TfrmJournal::btnDeleteLineClick(TComponent*) {
  const int row = ItemsGrid->Row();
  if (row < 1 || row >= ItemsGrid->RowCount()) return;
  if (!ufAskTranslated("Do you want to delete this item?")) return;
  ufReadControls();
  const std::size_t index = static_cast<std::size_t>(row - 1);
  if (index < entry_.Lines.size()) entry_.Lines.erase(entry_.Lines.begin() + static_cast<std::ptrdiff_t>(index));
  const bool pending = true;
  // upShowEntry clears pending_, yet the removed line is not stored. The flag is therefore set
  // again, and the second upShowEditState switches Save and Cancel back on.
  upShowEntry();
  pending_ = pending;
  upShowEditState();
}

void TfrmJournal::btnNextClick(TComponent*) {
  if (!upSaveOrCancelPending()) return;
  // Read after the pending save, so that a journal stored just now is already among the keys.
  const std::vector<std::string> keys = service_.ufJournalKeys();
  auto at = std::find(keys.begin(), keys.end(), entry_.JourHdId);
  if (at != keys.end() && at + 1 != keys.end()) upShowJournal(*(at + 1));
}

void TfrmJournal::btnPriorClick(TComponent*) {
  if (!upSaveOrCancelPending()) return;
  const std::vector<std::string> keys = service_.ufJournalKeys();
  auto at = std::find(keys.begin(), keys.end(), entry_.JourHdId);
  // Prior from a new journal goes to the last journal.
  if (at == keys.end() && !keys.empty()) {
    upShowJournal(keys.back());
  } else if (at != keys.end() && at != keys.begin()) {
    upShowJournal(*(at - 1));
  }
}

void TfrmJournal::btnFindClick(TComponent*) {
  if (!upSaveOrCancelPending()) return;
  const std::string number = Trim(dbedtJour_No->Text());
  const std::string key = service_.ufFindNumber(number);
  if (key.empty()) {
    upTellTranslated("Cannot drill down to selected number.");
    return;
  }
  upShowJournal(key);
}

void TfrmJournal::btnPrintClick(TComponent*) {
  if (!entry_.New) upPrintDocument("J", entry_.JourHdId);
}

void TfrmJournal::btnCloseClick(TComponent*) { Close(); }

void TfrmJournal::btnHelpClick(TComponent*) { upShowHelp("", kJournalHelp); }

// One call both confirms and unconfirms. The controls are read first so that the service works on
// the entry as shown, and a refusal leaves the screen and pending_ as they were.
void TfrmJournal::btnConfirmClick(TComponent*) {
  if (!ufReadControls()) return;
  const TEntryContext context = FormContext();
  try {
    service_.upToggleConfirm(entry_, TJournalDates::Current(), context);
  } catch (const EJournalEntryRefused& refused) {
    upTellTranslated(refused.what());
    return;
  }
  pending_ = false;
  upShowEntry();
}

void TfrmJournal::btnSaveAsTemplateClick(TComponent*) {
  // Templates have no right of their own: a new journal asks for the right to add, a stored one
  // for the right to modify.
  const TRightAdd add = entry_.New ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly;
  if (!ufHasModifyRight(kJournalRightsName, add)) return;
  ufReadControls();
  if (templates_.ufExists(entry_.JourHdId) && !ufAskTranslated(std::string(kTemplateReplace))) return;
  // OnAskTemplateName, when set, takes the place of the dialog. An empty name ends the action
  // without saving.
  const std::string name = OnAskTemplateName ? OnAskTemplateName() : ufAskTemplateName(this);
  if (Trim(name).empty()) return;
  try {
    templates_.upSaveAsTemplate(entry_, name, std::floor(Date()));
  } catch (const EJournalEntryRefused& refused) {
    upTellTranslated(refused.what());
  }
  // The first template ever saved makes copying possible, so the Copy From Template button may
  // have to change.
  upShowEditState();
}

// Fills the present entry from a template that the user picks, or that OnPickTemplate supplies
// when set. An empty key means that none was chosen, and the focus goes back to the journal type.
void TfrmJournal::btnCopyFromTemplateClick(TComponent*) {
  const std::string key = OnPickTemplate ? OnPickTemplate() : ufPickTemplate(this);
  if (key.empty()) {
    dbcboJour_Type_Desc->SetFocus();
    return;
  }
  try {
    std::optional<TJournalTemplate> chosen = templates_.ufLoad(key);
    if (!chosen) throw EJournalEntryRefused(std::string(kTemplateCopyFailed));
    // Brings what the user has already typed into entry_ before the template is copied onto it.
    ufReadControls();
    upCopyTemplate(*chosen, entry_);
    upShowEntry();
  } catch (const Exception&) {
    upTellTranslated(std::string(kTemplateCopyFailed));
    return;
  }
  // upShowEntry has just cleared the flag, but the copied lines are not stored yet.
  pending_ = true;
  upShowEditState();
  // Comes after upShowEditState, which would switch the button on again for a new entry.
  btnCopyFromTemplate->SetEnabled(false);
}

// Takes a request left in gDrillDownNo by another form, as the account inquiry does. A text that
// does not name frmJournal is left for its own form. The key is copied out before the clear,
// because request refers to the setting itself.
void TfrmJournal::upHandleDrillDown() {
  std::string& request = ProgramSettings().gDrillDownNo;
  if (request.find("frmJournal") == std::string::npos) return;
  const std::string key = request.substr(0, request.find('\x02'));
  request.clear();
  upSaveOrCancelPending();
  // Tested here because upShowJournal says nothing about a key it cannot load.
  if (!service_.ufLoad(key)) {
    upTellTranslated("Cannot drill down to selected number.");
    return;
  }
  upShowJournal(key);
}

void TfrmJournal::FormActivate(TComponent*) {
  upHandleDrillDown();
  // Other forms may have changed the closing date, the journals or the templates in the meantime,
  // and the buttons depend on all three.
  upShowEditState();
}

void TfrmJournal::FormClose(TComponent*, TCloseAction& Action) {
  // A refused save cancels the closing, so the user does not lose the edits.
  if (!upSaveOrCancelPending()) {
    Action = caNone;
    return;
  }
  // A new journal that was never saved gives its number back before the form is freed.
  if (entry_.New) service_.upReleaseNumber(entry_);
  Action = caFree;
}

}  // namespace norvik
