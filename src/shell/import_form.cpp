/*
 * Lets the user load a text file into the chosen table and then decide whether the rows stay. The
 * import button opens a transaction, or joins the one still open, and hands the file and the
 * selected names to the free function upImportTextFile. ImportPending tells the buttons and the
 * closing code that a decision is due, while pending_ owns the transaction itself. Save ends in
 * upSaveImport, Cancel in upUndoImport, and closing with undecided rows asks which of the two to
 * run.
 */
#include "shell/import_form.h"

#include <filesystem>
#include <memory>

#include "common/counters.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "platform/core/date_time.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "shell/data_module.h"
#include "shell/import_table.h"
#include "shell/users_table.h"

namespace norvik {

TfrmImport::TfrmImport(TComponent* AOwner) : TfrmFieldPicker(AOwner, "frmImport", "Table Import") {
  btnCancel = MakeControl<TButton>(this, pnlButtons, "btnCancel", 8, 12, 75, 25,
                                   Handler(this, &TfrmImport::btnCancelClick));
  btnCancel->SetCaption("&Cancel");
  btnImport = MakeControl<TButton>(this, pnlButtons, "btnImport", 100, 12, 75, 25,
                                   Handler(this, &TfrmImport::btnImportClick));
  btnImport->SetCaption("&Import");
  // Stays off until a field is picked; the shared pick handlers enable it through ActionButton.
  btnImport->SetEnabled(false);
  btnSave = MakeControl<TButton>(this, pnlButtons, "btnSave", 192, 12, 75, 25,
                                 Handler(this, &TfrmImport::btnSaveClick));
  btnSave->SetCaption("&Save");
  btnClose = MakeControl<TButton>(this, pnlButtons, "btnClose", 284, 12, 75, 25,
                                  Handler(this, &TfrmImport::btnCloseClick));
  btnClose->SetCaption("Cl&ose");
  lblFrom->SetCaption("Import from:");
  lblTo->SetCaption("Import to:");
  // Caching is why saving and undoing have a second step besides the transaction: CommitUpdates or
  // CancelUpdates on the table.
  tblImport->SetCachedUpdates(true);
  tblID = NewTable(this, "tblID", kIdDatabaseName, "ID.DB");
  cboTo->OnEnter = Handler(this, &TfrmImport::cboToEnter);
  OnCreate = Handler(this, &TfrmImport::FormCreate);
  OnClose = Handler(this, &TfrmImport::FormClose);
}

// The index counts in the order of ImportTargets, the order in which FormCreate fills the combo,
// so the items must not be sorted or filtered. An index outside the list throws std::out_of_range.
std::string TfrmImport::ufTableOfItem(int Index) const {
  return std::string(ImportTargets().at(static_cast<std::size_t>(Index)).TableName);
}

std::string TfrmImport::BrowseFolder() const { return ProgramSettings().gExeDir; }

void TfrmImport::FormCreate(TComponent*) {
  upTranslateForm(this);
  for (const TImportTarget& target : ImportTargets()) cboTo->Items().Add(ufTranslateText(target.Text));
  tblFields->Open();
}

// Checks the file as soon as the user turns to the table combo and sends the focus back to Browse
// when it is missing. A path that is not a regular file, such as a folder, is also cleared from
// the edit.
void TfrmImport::cboToEnter(TComponent*) {
  const std::string file = EdtFrom->Caption();
  std::string message;
  if (file.empty()) {
    message = "Please select the SDT File to Import!";
  } else if (!std::filesystem::is_regular_file(file)) {
    message = "Selected SDT File does not exist!";
    EdtFrom->Clear();
  }
  if (message.empty()) return;
  ufInform(ufTranslateText(message));
  btnBrowse->SetFocus();
}

void TfrmImport::btnImportClick(TComponent*) {
  if (EdtFrom->Caption().empty()) {
    ufInform(ufTranslateText("Cannot Import with unknown File Name.") + "\r\n" +
             ufTranslateText("Please select the File to Import."));
    EdtFrom->SetFocus();
    return;
  }
  // Without a chosen field nothing could be filled: nothing is written.
  if (SelectedNames.empty() || !tblImport->Active()) {
    ufInform(ufTranslateText("Please select an item in the List"));
    return;
  }
  // The rows stay in one transaction until Save keeps them or Cancel (or
  // "No" on closing) drops them; a failure while writing drops every unsaved
  // row, a refused file writes nothing and leaves earlier rows as they are.
  const bool fresh = !pending_;
  // A second import before Save joins the open transaction, so one Save or Cancel decides about
  // the rows of both.
  if (fresh) pending_ = std::make_unique<TImportTransaction>(*tblImport);
  try {
    upImportTextFile(SelectedNames, EdtFrom->Caption());
  } catch (const EImportError&) {
    // Only a transaction opened by this click is dropped here. One from an earlier import holds
    // rows the user has not decided about yet, and it stays open.
    if (fresh) upUndoImport();
    throw;
  } catch (...) {
    upUndoImport();
    throw;
  }
  ImportPending = true;
  if (MessageDlg(ufTranslateText("Would you like to see the imported data?"), mtInformation, {mbYes, mbNo}, 0) ==
      mrYes) {
    // With Save and Import hidden under the grid view, the rows are decided through Cancel or by
    // closing the window.
    dbgrdImport->SetVisible(true);
    EdtDataType->SetVisible(false);
    btnSave->SetVisible(false);
    btnImport->SetVisible(false);
  }
}

void TfrmImport::upImportTextFile(const std::vector<std::string>& Names, const std::string& FileName) {
  TImportEvents events;
  events.NextKey = [this](const std::string& Counter) { return ufGetNextNo(*tblID, Counter); };
  events.OnMismatch = [](const std::string& Message) { ufInform(Message); };
  // Read once per file, so a single time goes with the whole import.
  events.Now = Now();
  // The qualifier is required: without it the name finds this member, which hides the free
  // function.
  norvik::upImportTextFile(*tblImport, Names, FileName, events);
}

void TfrmImport::upSaveImport() {
  try {
    // A row still being edited in the table is posted first, so that the commit includes it.
    tblImport->PostIfEditing();
    if (pending_) pending_->Commit();
  } catch (...) {
    upUndoImport();
    throw;
  }
  pending_.reset();
  tblImport->CommitUpdates();
}

void TfrmImport::upUndoImport() {
  ImportPending = false;
  // Destroying the uncommitted transaction is what rolls the rows back; there is no separate
  // rollback call. After a successful Commit the same reset only releases the object.
  pending_.reset();
  if (tblImport->Active()) tblImport->CancelUpdates();
}

void TfrmImport::btnSaveClick(TComponent*) {
  if (!ImportPending) return;
  if (!tblImport->Active()) {
    ufInform(ufTranslateText("Please select the table to save first!"));
    return;
  }
  // Cleared before saving: if that fails, upSaveImport has already undone the rows, and closing
  // must not ask about them.
  ImportPending = false;
  upSaveImport();
}

void TfrmImport::btnCancelClick(TComponent*) {
  if (!tblImport->Active()) {
    ImportPending = false;
    ufInform(ufTranslateText("Please select the table to cancel first!"));
    return;
  }
  // Rows the user keeps on "No" are still unsaved: closing asks about them.
  if (MessageDlg(ufTranslateText("Would you like to Cancel All Change?"), mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
    return;
  }
  // Undoing also clears ImportPending, so the Close below does not ask whether to save.
  upUndoImport();
  Close();
}

void TfrmImport::btnCloseClick(TComponent*) { Close(); }

void TfrmImport::ShowPicking() {
  dbgrdImport->SetVisible(false);
  EdtDataType->SetVisible(true);
  btnSave->SetVisible(true);
  btnImport->SetVisible(true);
}

void TfrmImport::FormClose(TComponent*, TCloseAction& Action) {
  // Set before the early return, so the window is freed on closing whether or not rows are
  // pending.
  Action = caFree;
  if (!ImportPending) return;
  ShowPicking();
  ImportPending = false;
  if (MessageDlg(ufTranslateText("Would you like to save?"), mtInformation, {mbYes, mbNo}, 0) == mrYes) {
    upSaveImport();
  } else {
    // Rows the user declined to keep do not stay in the table.
    upUndoImport();
  }
}

}  // namespace norvik
