// The entry forms print their one-record documents through the print
// launcher, offscreen: the journal entry form's Print prints the shown
// journal's voucher on the journal printer; the physical count's save,
// answered Yes to the reconciliation question, prints the count sheet from
// the books before the count. Each printed output opens in the preview
// window, which is painted at 1280x800 and 1024x768 into
// NORVIK_SCREENSHOT_DIR when it is set, beside the output's PDF.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "inventory/forms/inventory_forms.h"
#include "inventory/forms/physical_count_form.h"
#include "ledger/forms/journal_form.h"
#include "ledger/forms/ledger_forms.h"
#include "masters/forms/master_forms.h"
#include "platform/print/report_preview.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "reports/documents/forms/document_forms.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/render_log.h"
#include "support/report_class_recorder.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Drives the journal and physical count forms as a user would and checks the pages they print.
// Open() starts a form from its menu command in the test main window, the test fills it in and
// clicks its buttons, and a TReportOutputRecorder takes the printed output. The recorder has to
// exist before the click that prints. Preview() then shows the recorded pages in the preview
// window.
class SlipEntryPrintTest : public ShellTest {
 protected:
  // The form registrations go into services_, which Open() hands to the main window, so they have
  // to be done before a test opens a form.
  SlipEntryPrintTest() {
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gUserName = "Manager";
    ProgramSettings().gCompanyName = "Norvik Test Co";
    upRegisterMasterForms(services_);
    upRegisterLedgerForms(services_);
    upRegisterInventoryForms(services_);
    upRegisterDocumentForms();
  }
  // The main window was given services_ and company_'s data module, so it is freed here, before
  // those members are destroyed.
  ~SlipEntryPrintTest() override { upFreeTestMainWindow(main_); }

  template <class Form>
  Form* Open(const char* Command, const char* FormName) {
    return ufOpenFromMenu<Form>(ufTestMainWindow(main_, company_.DataModule(), services_), Command, FormName);
  }

  // The output opens in the preview window; painted at two screen sizes,
  // with its PDF, when screenshots are asked for.
  static void Preview(const TRecordedOutput& Output, const std::string& Name) {
    // Without the variable both window sizes are still shown and their page counts checked; only
    // the files are left out.
    const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
    if (folder != nullptr) Output.WritePdf((std::filesystem::path(folder) / (Name + ".pdf")).string());
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      auto* preview = new TQRPreview(nullptr, Output.Pages, [] {});
      preview->SetBounds(0, 0, width, height);
      ShowFormForTest(preview);
      ProcessEvents();
      EXPECT_EQ(preview->PageCount(), Output.Pages.PageCount());
      if (folder != nullptr) {
        const std::string file = Name + "-preview-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        EXPECT_TRUE(SaveScreenshot(preview->BoundsWidget()->window(), (std::filesystem::path(folder) / file).string()));
      }
      // The preview has no owner, so it is freed by hand. Events are processed once more so that
      // nothing pending from this window runs into the next size.
      preview->Free();
      ProcessEvents();
    }
  }

  // Types Text into the grid's cell of column Column on the current line.
  static void TypeCountCell(TDBGridCell* Grid, int Column, const std::string& Text) {
    // The column is selected and the grid focused before editing starts, so that the in-place
    // editor opens on the wanted cell.
    Grid->SetSelectedIndex(Column);
    FocusControlForTest(Grid);
    Grid->SetEditorMode(true);
    // Selecting the old text makes the typed text replace it; otherwise it could be added to what
    // the cell already shows.
    if (auto* editor = qobject_cast<QLineEdit*>(Grid->InplaceEditor())) editor->selectAll();
    TypeText(Text);
    // Ends the edit so that the text reaches the cell and does not stay in the editor.
    Grid->CommitEditor();
  }

  // Declared before company_, so the company is already built under the fixed date of 2 March
  // 2026.
  FixedClock clock_{2026, 3, 2};
  TFixtureCompany company_;
  TShellServices services_;
  TfrmMain* main_ = nullptr;
};

TEST_F(SlipEntryPrintTest, TheJournalEntrysPrintPrintsTheShownJournalsVoucher) {
  ProgramSettings().gJournalPrinter = "JournalJet";
  auto* form = Open<TfrmJournal>("mnuJournal", "frmJournal");
  ASSERT_NE(form, nullptr);
  // The number is read before saving, because the form has moved off this journal by the time Save
  // is done; btnPrior below goes back to it.
  const std::string number = form->dbedtJour_No->Text();
  form->dbcboJour_Type_Desc->SetItemIndex(0);
  form->dbedbNote->SetText("Cash sale");
  // Two lines that balance, 100 debit on 1110 against 100 credit on 4100, so that the journal can
  // be saved.
  form->upSetCell(TfrmJournal::colAcctNo, 1, "1110");
  form->upSetCell(TfrmJournal::colJourDesc, 1, "Till");
  form->upSetCell(TfrmJournal::colDebit, 1, "100");
  form->upSetCell(TfrmJournal::colAcctNo, 2, "4100");
  form->upSetCell(TfrmJournal::colCredit, 2, "100");
  ClickControl(form->btnSave);
  // A refused save would show a message, so its text is reported here before the test goes on to
  // print.
  ASSERT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  ClickControl(form->btnPrior);

  TTestPrinters printers;
  TReportOutputRecorder output;
  ClickControl(form->btnPrint);
  ProcessEvents();
  // Any message during printing counts as a failure, and its text is put in the test log.
  for (const std::string& text : answers.Texts()) ADD_FAILURE() << "message: " << text;
  ASSERT_EQ(output.Outputs.size(), 1u);
  const TPageModel& pages = output.Outputs[0].Pages;
  EXPECT_EQ(output.Outputs[0].PrinterName, "JournalJet");
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtJour_No"), std::vector<std::string>{number});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtAcct_No"), (std::vector<std::string>{"1110", "4100"}));
  // The second line has only a credit, so its debit prints blank and not as 0.00.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtDebit_Amt"), (std::vector<std::string>{"100.00", ""}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtTotal_Credit_Amt"), std::vector<std::string>{"100.00"});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtNote"), std::vector<std::string>{"Cash sale"});
  Preview(output.Outputs[0], "journal-voucher");
}

TEST_F(SlipEntryPrintTest, TheCountsPrintAnswerPrintsTheSheetFromTheBooksBeforeTheCount) {
  // Sets the quantity in the books to 100, so that the counted 97 leaves a known difference.
  upSetCompanyFields("INVENTOR.DB", company_.ItemId("WIDGET"), {{"QTY_ONHAND", Variant(100.0)}});
  auto* form = Open<TfrmPhyCont>("mnuPhyCont", "frmPhyCont");
  ASSERT_NE(form, nullptr);
  ClickControl(form->btnNew);
  TypeCountCell(form->grdLines, 0, "WIDGET");
  TypeCountCell(form->grdLines, 2, "MAIN");
  TypeCountCell(form->grdLines, 3, "97");
  TTestPrinters printers;
  TReportOutputRecorder output;
  // The question comes up inside the click on Save, so the answer has to be queued beforehand.
  answers.Answer(mrYes);
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Do you want to print Reconciliation report?"});
  ASSERT_EQ(output.Outputs.size(), 1u);
  const TPageModel& pages = output.Outputs[0].Pages;
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtItemNo"), std::vector<std::string>{"WIDGET"});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtBookQty"), std::vector<std::string>{"100.00"});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtActualQty"), std::vector<std::string>{"97.00"});
  // The variance is counted minus book, 97 - 100 = -3. A sheet made from books already set to the
  // count would show 97.00 and no variance, so these figures prove the order.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtVariance"), std::vector<std::string>{"-3.00"});
  // An empty grid is the sign that the save went through after printing.
  EXPECT_EQ(form->LineCount(), 0) << "the count was saved after the sheet printed";
  Preview(output.Outputs[0], "count-sheet");
}

}  // namespace
}  // namespace norvik::test
