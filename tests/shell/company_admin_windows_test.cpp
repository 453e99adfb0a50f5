// The import and export windows as children of the main window: opened
// through the commands they show in its work area, once each; closing one
// frees it and releases its menu check; Close All closes them through their
// own close (an unsaved import asks first); the window menu arranges them;
// each fills the work area below the toolbar.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <filesystem>
#include <fstream>

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/zip/zip_archive.h"
#include "seeded_root.h"
#include "shell/backup_form.h"
#include "shell/document_layout_form.h"
#include "shell/export_form.h"
#include "shell/form_preferences_form.h"
#include "shell/import_form.h"
#include "shell/main_window.h"
#include "shell/shell_forms.h"

namespace norvik::test {
namespace {

class AdminWindowsTest : public SeededRootTest {
 protected:
  AdminWindowsTest() {
    upRegisterShellForms(services, [this] { return main_; });
    StartDataModule();
    Application->CreateForm(main_, DataModule(), services);
    main_->Show();
    ProcessEvents();
  }
  ~AdminWindowsTest() override {
    if (main_ != nullptr) main_->Free();
    ProcessEvents();
  }

  // Chooses a command of the main window as the menu does.
  void Choose(const char* Command) {
    main_->MenuItem(Command)->Click();
    ProcessEvents();
  }
  // The child's frame in the work area.
  static QRect Bounds(const TForm& Form) { return {Form.Left(), Form.Top(), Form.Width(), Form.Height()}; }
  int Customers() {
    TCTable table(nullptr);
    table.SetDatabaseName(kCompanyDatabase);
    table.SetTableName("Customer.DB");
    table.Open();
    return table.RecordCount();
  }

  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(AdminWindowsTest, ImportAndExportOpenOnceInTheWorkAreaAndCloseFromIt) {
  Choose("mnuImportTbl");
  Choose("mnuExport");
  Choose("mnuExport");  // re-shown, not made again
  QPointer<TForm> import = main_->ChildForm("frmImport");
  QPointer<TForm> exportForm = main_->ChildForm("frmExport");
  ASSERT_FALSE(import.isNull());
  ASSERT_FALSE(exportForm.isNull());
  EXPECT_EQ(main_->ChildForms().size(), 2u);
  EXPECT_EQ(main_->MDIChildCount(), 2);
  for (TForm* form : {import.data(), exportForm.data()}) {
    EXPECT_EQ(form->FormStyle(), fsMDIChild) << form->Name();
    ASSERT_NE(form->MDISubWindow(), nullptr) << form->Name();
    EXPECT_EQ(form->MDISubWindow()->mdiArea(), main_->MDIArea()) << form->Name();
    EXPECT_TRUE(form->MDISubWindow()->isVisible()) << form->Name();
    EXPECT_FALSE(form->isWindow()) << form->Name();
  }
  EXPECT_EQ(main_->ActiveMDIChild(), exportForm.data());
  EXPECT_TRUE(main_->MenuItem("mnuImportTbl")->Checked());
  EXPECT_TRUE(main_->MenuItem("mnuExport")->Checked());

  // Choosing import again with a form open asks to close them all; No keeps both.
  answers.Answer(mrNo);
  Choose("mnuImportTbl");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Close all forms that currently open?"});
  EXPECT_EQ(main_->ChildForm("frmImport"), import.data());

  // The window menu arranges them side by side.
  Choose("mnuVertical");
  const int half = main_->MDIArea()->viewport()->width() / 2;
  EXPECT_EQ(Bounds(*import).width(), half);
  EXPECT_EQ(Bounds(*exportForm).width(), half);
  EXPECT_NE(Bounds(*import).left(), Bounds(*exportForm).left());

  // Opening a form restores a minimized one.
  import->SetWindowState(wsMinimized);
  Choose("mnuExport");
  EXPECT_EQ(import->WindowState(), wsNormal);

  // Closing the export frees it and releases its menu check.
  auto* close = dynamic_cast<TButton*>(exportForm->FindComponent("btnClose"));
  ASSERT_NE(close, nullptr);
  close->Click();
  ProcessEvents();
  EXPECT_TRUE(exportForm.isNull());
  EXPECT_EQ(main_->ChildForm("frmExport"), nullptr);
  EXPECT_EQ(main_->MDIChildCount(), 1);
  EXPECT_FALSE(main_->MenuItem("mnuExport")->Checked());
  EXPECT_TRUE(main_->MenuItem("mnuImportTbl")->Checked());

  // Close All closes the rest at once.
  Choose("mnuExport");
  ASSERT_EQ(main_->MDIChildCount(), 2);
  main_->mnuCloseAllClick(main_->MenuItem("mnuCloseAll"));
  EXPECT_EQ(main_->MDIChildCount(), 0);
  EXPECT_TRUE(import.isNull());
  EXPECT_TRUE(main_->ChildForms().empty());
  EXPECT_FALSE(main_->MenuItem("mnuImportTbl")->Checked());
  EXPECT_FALSE(main_->MenuItem("mnuExport")->Checked());
  for (TSpeedButton* button : main_->ToolButtons()) EXPECT_FALSE(button->Down()) << button->Name();
  EXPECT_EQ(answers.Texts().size(), 1u);
}

// Close All goes through the import window's own close: rows imported and not
// saved are offered for saving, and "No" undoes them.
TEST_F(AdminWindowsTest, CloseAllAsksAboutAnUnsavedImportAndNoUndoesIt) {
  const std::filesystem::path file = dir.path() / "in.txt";
  std::ofstream(file) << "\"Acme\"\r\n\"Bolt\"\r\n";
  const int before = Customers();
  Choose("mnuImportTbl");
  auto* import = dynamic_cast<TfrmImport*>(main_->ChildForm("frmImport"));
  ASSERT_NE(import, nullptr);
  import->EdtFrom->SetCaption(file.string());
  import->cboTo->SetItemIndex(0);
  import->cboToChange(import->cboTo);
  import->strLstFieldDesc->SetItemIndex(import->strLstFieldDesc->Items().IndexOf("CUST_NAME"));
  import->btnForthward->Click();
  answers.Answer(mrNo);  // not the grid
  import->btnImport->Click();
  ASSERT_EQ(Customers(), before + 2);

  answers.Answer(mrNo);  // "Would you like to save?"
  Choose("mnuCloseAll");
  EXPECT_EQ(answers.Texts().back(), "Would you like to save?");
  EXPECT_EQ(main_->ChildForm("frmImport"), nullptr);
  EXPECT_EQ(Customers(), before);
}

// A restore that is cancelled at its warning or finds no archive still leaves
// its audit row, saying why nothing was restored.
TEST_F(AdminWindowsTest, EveryRestoreLeavesItsAuditRowAlsoWhenCancelled) {
  const TModalHook saved = SetModalHook([this](TForm* Form) {
    auto* form = dynamic_cast<TfrmBackup*>(Form);
    ASSERT_NE(form, nullptr);
    answers.Answer(mrCancel);
    form->btnRestore->Click();
    form->rgrRestoreDrive->SetItemIndex(TfrmBackup::kOtherFolder);
    form->edtRestoreArchive->SetCaption((dir.path() / "none.zip").string());
    answers.Answer(mrYes);
    form->btnRestore->Click();
    form->btnClose->Click();
  });
  Choose("mnuBackup");
  SetModalHook(saved);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Restore will replace your current data with backup data.",
                                                       "Restore will replace your current data with backup data.",
                                                       "Could not find the archive file."}));
  TCTable& log = *DataModule().tblAuditLog;
  log.Refresh();
  std::vector<std::string> restores;
  for (log.First(); !log.Eof(); log.Next()) {
    if (log.FieldByName("type")->AsString() == "Restore") restores.push_back(log.FieldByName("note")->AsString());
  }
  EXPECT_EQ(restores, (std::vector<std::string>{"Company 00 not restored: cancelled",
                                                "Company 00 not restored: Could not find the archive file."}));
}

// A damaged archive is refused with a message that says what the user can do
// (pick another archive or back up again), not a repair tool that is not there.
TEST_F(AdminWindowsTest, ADamagedArchiveIsRefusedWithAMessageNamingWhatCanBeDone) {
  const std::filesystem::path damaged = dir.path() / "damaged.zip";
  {
    std::ofstream out(damaged, std::ios::binary);
    out << "PK\x03\x04 this is no zip archive at all";
  }
  const TModalHook saved = SetModalHook([&](TForm* Form) {
    auto* form = dynamic_cast<TfrmBackup*>(Form);
    ASSERT_NE(form, nullptr);
    form->rgrRestoreDrive->SetItemIndex(TfrmBackup::kOtherFolder);
    form->edtRestoreArchive->SetCaption(damaged.string());
    answers.Answer(mrYes);
    form->btnRestore->Click();
    form->btnClose->Click();
  });
  Choose("mnuBackup");
  SetModalHook(saved);
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"Restore will replace your current data with backup data.",
                                      "The archive file is corrupted.\n"
                                      "Restore from another archive, or make a new backup."}));
  for (const int code : {zip::kZipArchiveCorrupted, 160}) {
    answers.Clear();
    EXPECT_EQ(ufZipResultMessage(code, "restore"), 2);
    ASSERT_EQ(answers.Texts().size(), 1U);
    EXPECT_EQ(answers.Texts().front().find("Fix"), std::string::npos) << answers.Texts().front();
  }
}

TEST_F(AdminWindowsTest, ImportAndExportFillTheWorkAreaBelowTheToolbar) {
  main_->SetBounds(40, 30, 900, 640);
  ProcessEvents();
  QWidget* area = main_->MDIArea();
  ASSERT_NE(area, nullptr);
  const struct {
    const char* Command;
    const char* Form;
    const char* Focused;
  } windows[] = {{"mnuImportTbl", "frmImport", "EdtFrom"}, {"mnuExport", "frmExport", "cboTo"}};
  for (const auto& window : windows) {
    Choose(window.Command);
    TForm* form = main_->ChildForm(window.Form);
    ASSERT_NE(form, nullptr) << window.Form;
    // Its top left at the work area's, 4 pixels short of its width and height.
    EXPECT_EQ(Bounds(*form), QRect(0, 0, area->width() - 4, area->height() - 4)) << window.Form;
    EXPECT_EQ(form->MDISubWindow()->mapToGlobal(QPoint(0, 0)), area->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(form->ActiveControl() != nullptr ? form->ActiveControl()->Name() : "", window.Focused);
    // Grown with the screen, but its text in the font of the main window.
    ASSERT_NE(form->ActiveControl(), nullptr);
    EXPECT_EQ(form->ActiveControl()->Widget()->font().pointSize(), main_->Widget()->font().pointSize())
        << window.Form;
    EXPECT_EQ(form->Widget()->font().pointSize(), main_->Widget()->font().pointSize()) << window.Form;
    // Showing it again places it again but does not scale it any further.
    auto* close = dynamic_cast<TControl*>(form->FindComponent("btnClose"));
    ASSERT_NE(close, nullptr);
    const QSize button = close->Widget()->size();
    form->Hide();
    main_->SetBounds(60, 50, 800, 600);
    ProcessEvents();
    form->Show();
    ProcessEvents();
    EXPECT_EQ(Bounds(*form), QRect(0, 0, area->width() - 4, area->height() - 4)) << window.Form;
    EXPECT_EQ(close->Widget()->size(), button);
    form->Close();
    ProcessEvents();
    main_->SetBounds(40, 30, 900, 640);
    ProcessEvents();
  }
}

// The layout editor that Form Preferences opens through the main window
// shows in the work area too and exists once.
TEST_F(AdminWindowsTest, TheLayoutEditorOpensOnceInTheWorkArea) {
  Choose("mnuPrefer");
  auto* prefer = dynamic_cast<TfrmPrefer*>(main_->ChildForm("frmPrefer"));
  ASSERT_NE(prefer, nullptr);
  prefer->btnCustomizeClick(0);
  prefer->btnCustomizeClick(1);
  ProcessEvents();
  auto* layout = dynamic_cast<TfrmLayout*>(main_->ChildForm("frmLayout"));
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->FormStyle(), fsMDIChild);
  // The open editor is shown as it is, still on the first form's layout.
  EXPECT_EQ(layout->FormName(), PreferenceRows()[0].LayoutForm);
  EXPECT_EQ(main_->MDIChildCount(), 2);

  main_->mnuCloseAllClick(nullptr);
  ProcessEvents();
  EXPECT_EQ(main_->MDIChildCount(), 0);
}

}  // namespace
}  // namespace norvik::test
