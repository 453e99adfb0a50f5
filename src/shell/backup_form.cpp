/*
 * Runs backup and restore from a dialog with two tabs. Each run takes the archive path from its
 * tab's drive group, disconnects the company where its files are involved, and calls the backup or
 * restore rules with callbacks that drive the status line and progress bar. Backup failures arrive
 * as exceptions, restore failures mostly as a TRestoreResult, and both end in a message box. Local
 * guard objects reset the controls on every way out.
 */
#include "shell/backup_form.h"

#include <QFileDialog>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"
#include "shell/backup_rules.h"
#include "shell/company_rules.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/restore_rules.h"

namespace norvik {

namespace {

namespace fs = std::filesystem;

std::string T(std::string_view Text) { return ufTranslateText(Text); }

// What the user can do about a damaged archive.
constexpr const char* kMsgChooseAnotherArchive = "Restore from another archive, or make a new backup.";

// One row of the message table: the codes that share a text, the value to return for them, and the
// kind of box to show.
struct TZipMessage {
  std::vector<int> Codes;
  int Result;
  TMsgDlgType Box;
  std::string Text;
};

}  // namespace

// Codes of 0 or less, and 10, 30 and 140, return without a message. Other codes are looked up in
// the table, and one that is not listed gets the general error text and 2. Code 40, for example,
// shows an information box and returns 1.
int ufZipResultMessage(int Code, const std::string& Operation) {
  if (Code <= 0) return 0;
  if (Code == 10 || Code == 30 || Code == 140) return 1;
  const std::string op = Operation;
  // Built on each call because the texts contain the operation and the translations current at
  // that moment.
  const TZipMessage table[] = {
      {{40}, 1, mtInformation, T("Some files were skipped while") + " " + op + "."},
      {{100}, 2, mtError, T("Could not find the archive file.")},
      {{110, 160}, 2, mtError, T("The archive file is corrupted.") + "\n" + T(kMsgChooseAnotherArchive)},
      {{120}, 2, mtError, T("Ran out of memory while") + " " + op + "."},
      {{150}, 2, mtError, T("Disk full while") + " " + op + "."},
      {{180}, 2, mtError,
       T("Another application is currently performing a similar task.") + "\n" +
           T("Wait until the other application has completed its operation")},
      {{190}, 2, mtInformation, op + " " + T("operation was aborted.")},
      {{200}, 2, mtError, T("Test failed - Errors in the archive.")},
      {{210}, 2, mtError, T("No files ended up being tested in the archive.")},
      {{240}, 2, mtError, T("The XCDZIP.DLL or the XCDUNZIP.DLL file could not be found.")},
      {{280}, 2, mtError, T("Problem with the temporary file.")},
      {{350}, 2, mtError, T("Attempt to remove parent directory.")},
      {{370}, 2, mtError, T("Names repeated in archive after discarding pathnames.")},
      {{380}, 2, mtError,
       T("Could not update the Zip archive date.") + "\n" + T("Archive only contains directories or is empty.")},
      {{400}, 2, mtError, T("Could not access the Zip file or one of the files to process")},
      {{410}, 2, mtError,
       T("Attempt to work with a multiple-disk Zip archive") + ",\n" + T("but not in multidisk mode.")},
  };
  for (const TZipMessage& row : table) {
    if (std::find(row.Codes.begin(), row.Codes.end(), Code) == row.Codes.end()) continue;
    MessageDlg(row.Text, row.Box, {mbOK}, 0);
    return row.Result;
  }
  MessageDlg(T("An error occurred while") + " " + op + " " + T("the chosen files."), mtError, {mbOK}, 0);
  return 2;
}

// Keeps its own copy of Host. The controls are built with English captions here; FormCreate
// translates them and fills the drive groups.
TfrmBackup::TfrmBackup(TComponent* AOwner, const TCompanyHost& Host) : TForm(AOwner), host_(Host) {
  SetName("frmBackup");
  SetCaption("Backup/Restore");
  SetHelpContext(1604);
  SetBorderStyle(bsDialog);
  SetClientWidth(420);
  SetClientHeight(260);

  PageCtrlBackupRestore = MakeControl<TPageControl>(this, this, "PageCtrlBackupRestore", 0, 0, 420, 180);
  PageCtrlBackupRestore->OnChange = Handler(this, &TfrmBackup::PageCtrlBackupRestoreChange);
  // Describes one tab by the addresses of the form's member pointers, so that a single loop can
  // create both tabs with the same layout and store each control in its member.
  struct TPage {
    TTabSheet** Sheet;
    const char* Name;
    const char* Caption;
    TButton** Run;
    const char* RunName;
    const char* RunCaption;
    TRadioGroup** Drive;
    const char* DriveName;
    TEdit** Path;
    const char* PathName;
    TButton** Browse;
    const char* BrowseName;
  };
  const TPage pages[] = {
      {&tsBackup, "tsBackup", "Backup", &btnBackup, "btnBackup", "&Backup", &rgrBackupDrive, "rgrBackupDrive",
       &edtBackupFolder, "edtBackupFolder", &btnBackupFolder, "btnBackupFolder"},
      {&tsRestore, "tsRestore", "Restore", &btnRestore, "btnRestore", "&Restore", &rgrRestoreDrive,
       "rgrRestoreDrive", &edtRestoreArchive, "edtRestoreArchive", &btnRestoreArchive, "btnRestoreArchive"},
  };
  for (const TPage& page : pages) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName(page.Name);
    sheet->SetCaption(page.Caption);
    sheet->SetPageControl(PageCtrlBackupRestore);
    *page.Sheet = sheet;
    *page.Drive = MakeControl<TRadioGroup>(this, sheet, page.DriveName, 8, 8, 280, 80);
    (*page.Drive)->SetCaption("Drive:");
    *page.Path = MakeControl<TEdit>(this, sheet, page.PathName, 8, 100, 250, 21);
    *page.Browse = MakeControl<TButton>(this, sheet, page.BrowseName, 262, 98, 26, 25);
    (*page.Browse)->SetCaption("...");
    *page.Run = MakeControl<TButton>(this, sheet, page.RunName, 300, 16, 90, 25);
    (*page.Run)->SetCaption(page.RunCaption);
  }
  // The loop above has just set these pointers; before it they hold no control, so the handlers
  // cannot be attached earlier.
  btnBackup->OnClick = Handler(this, &TfrmBackup::btnBackupClick);
  btnRestore->OnClick = Handler(this, &TfrmBackup::btnRestoreClick);
  btnBackupFolder->OnClick = Handler(this, &TfrmBackup::btnBackupFolderClick);
  btnRestoreArchive->OnClick = Handler(this, &TfrmBackup::btnRestoreArchiveClick);

  btnClose = MakeControl<TButton>(this, this, "btnClose", 220, 190, 80, 25, Handler(this, &TfrmBackup::btnCloseClick));
  btnClose->SetCaption("&Close");
  btnHelp = MakeControl<TButton>(this, this, "btnHelp", 310, 190, 80, 25, Handler(this, &TfrmBackup::btnHelpClick));
  btnHelp->SetCaption("&Help");
  StatusBar1 = MakeControl<TPanel>(this, this, "StatusBar1", 0, 230, 420, 30);
  StatusBar1->SetAlign(alBottom);
  StatusLb = MakeControl<TLabel>(this, StatusBar1, "StatusLb", 4, 6, 250, 17);
  StatusLb->SetCaption("");
  ProgressBar1 = MakeControl<TProgressBar>(this, StatusBar1, "ProgressBar1", 260, 6, 150, 17);
  // The range is 0 to 100 because the zip callbacks pass their percentage on unchanged.
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(100);
  ProgressBar1->SetStep(5);

  OnCreate = Handler(this, &TfrmBackup::FormCreate);
  OnClose = Handler(this, &TfrmBackup::FormClose);
}

void TfrmBackup::FormCreate(TComponent*) {
  // The dialog is centred when no form is active and goes to the left otherwise.
  if (host_.Main != nullptr) host_.Main->upPlaceDialog(this, Screen->ActiveForm() == nullptr ? "Center" : "Left");
  upTranslateForm(this);
  PageCtrlBackupRestore->SetActivePage(tsBackup);
  // No removable-disk spanning: the data root's backup folder, or a folder
  // the user picks.
  for (TRadioGroup* group : {rgrBackupDrive, rgrRestoreDrive}) {
    // The order of the items must match kHardDrive (0) and kOtherFolder (1), which the handlers
    // compare with ItemIndex.
    group->Items().Assign({T("Hard Drive"), T("Other Folder")});
    group->SetItemIndex(kHardDrive);
  }
}

// With caFree the form is destroyed after closing, so a pointer to it must not be used afterwards.
void TfrmBackup::FormClose(TComponent*, TCloseAction& Action) { Action = caFree; }

// The drive choice travels one way, from the backup tab to the restore tab, and on every page
// change. A different choice made on the restore tab is therefore overwritten when the user leaves
// that tab and comes back.
void TfrmBackup::PageCtrlBackupRestoreChange(TComponent*) {
  rgrRestoreDrive->SetItemIndex(rgrBackupDrive->ItemIndex());
}

// Serves as the OnEntry callback of both runs. The bar goes back to 0 for each entry, and the form
// never answers false.
bool TfrmBackup::ShowEntry(const std::string& EntryName) {
  StatusLb->SetCaption(EntryName);
  ProgressBar1->SetPosition(0);
  return true;
}

// The form caption and the type are stored translated, the note as given. Table, record and
// document stay empty because the action concerns the whole company.
void TfrmBackup::LogAudit(const std::string& Type, const std::string& Note) {
  host_.DataModule->LogAuditEntry(T(Caption()), T(Type), "", "", "", Note);
}

void TfrmBackup::btnBackupClick(TComponent*) {
  btnBackup->SetEnabled(false);
  // The destructor runs on every return and also when an exception leaves the handler, so the
  // button cannot stay disabled.
  struct TAfterRun {
    TfrmBackup& form;
    ~TAfterRun() {
      form.StatusLb->SetCaption("");
      form.ProgressBar1->SetPosition(0);
      form.btnBackup->SetEnabled(true);
    }
  } afterRun{*this};
  TBusyCursor busy;
  const TProgramSettings& settings = ProgramSettings();
  const std::string root = settings.gExeDir;
  const std::string id = settings.gCompanyId;
  // Written before the folder is checked and the archive made, so the row records the attempt and
  // says nothing about its success.
  LogAudit("Backup", "");
  std::string archive;
  if (rgrBackupDrive->ItemIndex() == kOtherFolder) {
    const std::string folder = Trim(edtBackupFolder->Text());
    std::error_code ignored;
    // The error_code overload answers false for a path that cannot be examined, where the other
    // one would throw. The folder must exist already; it is not created here.
    if (folder.empty() || !fs::is_directory(folder, ignored)) {
      ShowMessage(T("Cannot create directory:") + " " + folder);
      return;
    }
    // Folder "/mnt/disk" and company "AB" give "/mnt/disk/AB.zip". An archive name left empty
    // stands for the hard drive choice below.
    archive = (fs::path(folder) / (id + ".zip")).string();
  }
  zip::TZipOptions options;
  options.OnEntry = [this](const std::string& Name) { return ShowEntry(Name); };
  options.OnStatus = [this](int Percent) { ProgressBar1->SetPosition(Percent); };
  bool done = false;
  try {
    // Declared inside the try block so that it is destroyed before a catch handler runs; the error
    // boxes therefore also appear after the disconnection has ended.
    TCompanyDisconnected disconnected(host_);
    if (archive.empty()) {
      upBackupCompany(root, id, options);
      // The name is needed only for the closing message, as upBackupCompany works out the same one
      // itself.
      archive = ufBackupArchiveName(root, id);
    } else {
      upBackupCompanyTo(root, id, archive, options);
    }
    done = true;
  } catch (const zip::EZipError& E) {
    ufZipResultMessage(E.Code(), T("backup"));
  } catch (const ECompanyError& E) {
    MessageDlg(T(E.what()), mtError, {mbOK}, 0);
  }
  // Told once the company is open again.
  if (done) MessageDlg(T("Backup complete. The archive is:") + "\n" + archive, mtInformation, {mbOK}, 0);
}

// The id starts as the open company's and is passed by reference, so the audit row names the
// company of a picked archive once RunRestore has accepted it.
void TfrmBackup::btnRestoreClick(TComponent*) {
  // RunRestore disables the button while it works, so a call that arrives during a restore ends
  // here without a second warning or audit row.
  if (!btnRestore->Enabled()) return;
  std::string id = ProgramSettings().gCompanyId;
  TRestoreResult result;
  if (MessageDlg(T("Restore will replace your current data with backup data."), mtWarning, {mbYes, mbCancel}, 0) ==
      mrYes) {
    result = RunRestore(id);
  } else {
    result.Message = "cancelled";
  }
  // Every restore leaves its audit row, also one cancelled or refused.
  LogAudit("Restore", ufRestoreAuditNote(id, result));
}

// Shows the message for each outcome itself and returns the result for the audit note. The early
// exits put the untranslated text in the result, while the box shows the translation.
TRestoreResult TfrmBackup::RunRestore(std::string& id) {
  btnRestore->SetEnabled(false);
  struct TAfterRun {
    TfrmBackup& form;
    ~TAfterRun() {
      form.StatusLb->SetCaption("");
      form.ProgressBar1->SetPosition(0);
      form.btnRestore->SetEnabled(true);
    }
  } afterRun{*this};
  TBusyCursor busy;
  const TProgramSettings& settings = ProgramSettings();
  const std::string root = settings.gExeDir;
  // This default path is not checked here; if the file is missing, the ArchiveMissing case below
  // tells the user.
  std::string archive = ufBackupArchiveName(root, id);
  if (rgrRestoreDrive->ItemIndex() == kOtherFolder) {
    archive = Trim(edtRestoreArchive->Text());
    std::error_code ignored;
    if (archive.empty() || !fs::is_regular_file(archive, ignored)) {
      MessageDlg(T(kMsgArchiveMissing), mtInformation, {mbOK}, 0);
      return {TRestoreOutcome::ArchiveMissing, kMsgArchiveMissing};
    }
    std::string archiveId;
    try {
      archiveId = ufArchiveCompanyId(archive);
    } catch (const zip::EZipError& E) {
      ufZipResultMessage(E.Code(), T("restore"));
      return {TRestoreOutcome::Failed, "the archive cannot be read"};
    }
    // An empty id means no company could be taken from the archive, so it is refused before
    // anything is disconnected or replaced.
    if (archiveId.empty()) {
      MessageDlg(T(kMsgArchiveOutsideCompany), mtError, {mbOK}, 0);
      return {TRestoreOutcome::Refused, kMsgArchiveOutsideCompany};
    }
    // Set only after the checks have passed, so a refused or unreadable archive is logged under
    // the open company.
    id = archiveId;
  }
  zip::TZipOptions options;
  options.OnEntry = [this](const std::string& Name) { return ShowEntry(Name); };
  options.OnStatus = [this](int Percent) { ProgressBar1->SetPosition(Percent); };
  TRestoreResult result;
  {
    // The open company's tables let go of its files while they are replaced.
    std::optional<TCompanyDisconnected> disconnected;
    // Only a restore of the open company needs the disconnection: with "AB" open, an archive of
    // "CD" leaves it connected. The optional ends with this block, before the result is shown.
    if (id == settings.gCompanyId) disconnected.emplace(host_);
    result = ufRestoreCompany(root, id, archive, {.Zip = options});
  }
  switch (result.Outcome) {
    case TRestoreOutcome::Restored:
      MessageDlg(T("Restore complete: company") + " " + id + ".", mtInformation, {mbOK}, 0);
      break;
    case TRestoreOutcome::ArchiveMissing:
      MessageDlg(T(kMsgArchiveMissing), mtInformation, {mbOK}, 0);
      break;
    // Covers the remaining outcomes, such as Refused and Failed, whose reason is in the result's
    // message.
    default:
      MessageDlg(T(result.Message), mtError, {mbOK}, 0);
      break;
  }
  return result;
}

// A cancelled dialog returns an empty string and keeps the path entered before; the drive group
// changes to Other Folder in either case.
void TfrmBackup::btnBackupFolderClick(TComponent*) {
  const QString folder = QFileDialog::getExistingDirectory(this, ToQString(T("Backup")));
  if (!folder.isEmpty()) edtBackupFolder->SetCaption(FromQString(folder));
  rgrBackupDrive->SetItemIndex(kOtherFolder);
}

// Only fills in the path; whether it names a usable archive is decided when the restore runs.
void TfrmBackup::btnRestoreArchiveClick(TComponent*) {
  const QString file =
      QFileDialog::getOpenFileName(this, ToQString(T("Restore")), QString(), "Zip (*.zip)");
  if (!file.isEmpty()) edtRestoreArchive->SetCaption(FromQString(file));
  rgrRestoreDrive->SetItemIndex(kOtherFolder);
}

void TfrmBackup::btnCloseClick(TComponent*) { Close(); }

void TfrmBackup::btnHelpClick(TComponent*) { Application->HelpContext(HelpContext()); }

}  // namespace norvik
