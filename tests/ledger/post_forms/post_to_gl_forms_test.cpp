// The Post To GL command from the main window on a seeded company: the
// question, the wait window and the error log, which fills the main
// window's work area with its grid and keeps its close button in sight.
// NORVIK_SCREENSHOT_DIR set: the wait window and the error log are also
// painted into PNG files there, named by the screen's size.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ledger/account_verifier.h"
#include "ledger/forms/post_to_gl_form.h"
#include "ledger/posting.h"
#include "platform/ui/application.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/std_controls.h"
#include "shell/main_window.h"
#include "shell/seeded_root.h"
#include "shell/shell_services.h"
#include "shell/wait_message_form.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

class PostToGLFormsTest : public SeededRootTest {
 protected:
  PostToGLFormsTest() { upRegisterPostToGL(services); }
  ~PostToGLFormsTest() override {
    if (main_ != nullptr) main_->Free();
    ProcessEvents();
  }
  TfrmMain& Main() {
    if (main_ == nullptr) {
      StartDataModule();
      Application->CreateForm(main_, DataModule(), services);
      // As the program shows it: filling the screen.
      main_->SetBounds(0, 0, Screen->Width(), Screen->Height());
      main_->SetWindowState(wsMaximized);
      main_->Show();
      ProcessEvents();
    }
    return *main_;
  }
  static void Screenshot(QWidget* Widget, const std::string& Name) {
    const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
    if (folder == nullptr) return;
    fs::create_directories(folder);
    const std::string size = std::to_string(Screen->Width()) + "x" + std::to_string(Screen->Height());
    EXPECT_TRUE(SaveScreenshot(Widget, (fs::path(folder) / (Name + "-" + size + ".png")).string()));
  }
  // The control's rectangle in the form's client co-ordinates lies inside it.
  static void ExpectInside(TForm* Form, TControl* Control) {
    const QPoint at = Control->Widget()->mapTo(Form->Widget(), QPoint(0, 0));
    EXPECT_GE(at.x(), 0) << Control->Name();
    EXPECT_GE(at.y(), 0) << Control->Name();
    EXPECT_LE(at.x() + Control->Width(), Form->ClientWidth()) << Control->Name();
    EXPECT_LE(at.y() + Control->Height(), Form->ClientHeight()) << Control->Name();
  }

  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(PostToGLFormsTest, ARunWithAnEmptyAccountShowsTheErrorLogOverTheWorkArea) {
  Main();
  ProgramSettings().gAcctCash = "";
  answers.Answer(mrYes).Answer(mrOk);
  services.PostToGeneralLedger();
  ProcessEvents();
  const std::vector<std::string> texts = answers.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "Posting is finished.\nDocuments posted: 0\nErrors logged: 1\n\n" + std::string(kMsgPostingErrors) +
                         "\n" + kMsgReviewErrorLog);
  auto* log = dynamic_cast<TfrmErrLog*>(Main().ChildForm("frmErrLog"));
  ASSERT_NE(log, nullptr);
  ProcessEvents();
  // The work area of the main window, less a small margin.
  EXPECT_GE(log->Width(), Main().ClientWidth() - 20);
  EXPECT_GE(log->ClientHeight(), 200);
  for (TControl* control : std::initializer_list<TControl*>{log->btnClose, log->grdErrorLog, log->mmoErrorLogMessage}) {
    EXPECT_TRUE(control->Showing()) << control->Name();
    ExpectInside(log, control);
  }
  EXPECT_GE(log->grdErrorLog->Width(), log->ClientWidth() - 4);
  // The close button at the right.
  EXPECT_GE(log->btnClose->Widget()->mapTo(log->Widget(), QPoint(0, 0)).x() + log->btnClose->Width(),
            log->ClientWidth() - 20);
  EXPECT_EQ(GridColumn(log->grdErrorLog, 1).front(), "");
  Screenshot(Main().Widget()->window(), "error-log");
  // The message column shows its text whole.
  EXPECT_GE(log->grdErrorLog->Columns()[2]->Width(), 200);
  // Closed, it is gone, not minimized.
  ClickControl(log->btnClose);
  ProcessEvents();
  EXPECT_EQ(Main().ChildForm("frmErrLog"), nullptr);
}

TEST_F(PostToGLFormsTest, ACleanRunSaysWhatItDidAndStillOffersTheEmptyLog) {
  Main();
  // No to the log: the run's message is the last word.
  answers.Answer(mrYes).Answer(mrNo);
  services.PostToGeneralLedger();
  ProcessEvents();
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[1],
            "Posting is finished.\nDocuments posted: 0\nErrors logged: 0\n\nDo you want to open the error log?");
  EXPECT_EQ(Main().ChildForm("frmErrLog"), nullptr);
  // Yes: the log opens, empty.
  answers.Clear();
  answers.Answer(mrYes).Answer(mrYes);
  services.PostToGeneralLedger();
  ProcessEvents();
  auto* log = dynamic_cast<TfrmErrLog*>(Main().ChildForm("frmErrLog"));
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->grdErrorLog->DataSource()->DataSet()->RecordCount(), 0);
  ClickControl(log->btnClose);
  ProcessEvents();
}

TEST_F(PostToGLFormsTest, TheWaitWindowShowsTheStepAndIsCentred) {
  Main();
  std::unique_ptr<TfrmWaitMsg> wait(new TfrmWaitMsg(nullptr));
  wait->Msg->SetCaption("Posting Cash Disbursements Ref. No.: P0000012345");
  wait->ProgressBar->SetMax(5);
  wait->ProgressBar->SetPosition(3);
  wait->Show();
  ProcessEvents();
  ExpectInside(wait.get(), wait->Msg);
  const QRect screen(0, 0, Screen->Width(), Screen->Height());
  const QPoint centre = wait->Widget()->frameGeometry().center();
  EXPECT_LE(std::abs(centre.x() - screen.center().x()), 20);
  EXPECT_LE(std::abs(centre.y() - screen.center().y()), 40);
  Screenshot(wait->Widget(), "post-to-gl-wait");
  wait->Hide();
}

}  // namespace
}  // namespace norvik::test
