#pragma once

// TfrmBackup: backup and restore of the open company. A backup writes the
// company's folder with its ID subfolder and the system folder into one zip
// archive, below the data root's "backup" folder or in a folder the user
// picks; the previous archive is replaced only by a complete one. A restore
// takes such an archive back through a staging folder, all or nothing, and
// only when no other workstation uses the company. While either runs, the
// program's databases are disconnected; the company opens again afterwards.
// Archives do not span removable disks.

#include <string>

#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "shell/company_switch.h"
#include "shell/restore_rules.h"

namespace norvik {

// What a result code of the zip component means to the user: 0 nothing
// happened wrong, 1 done with or without a note, 2 failed. Shows the code's
// message; Operation is the translated "backup" or "restore".
int ufZipResultMessage(int Code, const std::string& Operation);

class TfrmBackup : public TForm {
  Q_OBJECT
 public:
  TfrmBackup(TComponent* AOwner, const TCompanyHost& Host);

  // Items of the drive groups.
  static constexpr int kHardDrive = 0;
  static constexpr int kOtherFolder = 1;

  TPageControl* PageCtrlBackupRestore;
  TTabSheet* tsBackup;
  TTabSheet* tsRestore;
  TButton* btnBackup;
  TRadioGroup* rgrBackupDrive;
  // The folder of the archive when "Other Folder" is chosen.
  TEdit* edtBackupFolder;
  TButton* btnBackupFolder;
  TButton* btnRestore;
  TRadioGroup* rgrRestoreDrive;
  // The archive to restore when "Other Folder" is chosen.
  TEdit* edtRestoreArchive;
  TButton* btnRestoreArchive;
  TButton* btnClose;
  TButton* btnHelp;
  TPanel* StatusBar1;
  TLabel* StatusLb;
  TProgressBar* ProgressBar1;

  void FormCreate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void PageCtrlBackupRestoreChange(TComponent* Sender);
  void btnBackupClick(TComponent* Sender);
  void btnRestoreClick(TComponent* Sender);
  void btnBackupFolderClick(TComponent* Sender);
  void btnRestoreArchiveClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);

 private:
  // Shows each entry in the status line as it goes.
  bool ShowEntry(const std::string& EntryName);
  void LogAudit(const std::string& Type, const std::string& Note);
  // The restore after the warning was answered Yes, with its messages; Id
  // becomes the company of an archive picked as a file.
  TRestoreResult RunRestore(std::string& id);

  TCompanyHost host_;
};

}  // namespace norvik
