// The document layout editor offscreen, opened from the company setup's
// "Customize..." button: heights and grid edits kept by OK, thrown away by
// Cancel, a wrong number refused, Default written at once, and a save that
// fails part-way leaving the table as it was.

#include "reports/layouts/form_custom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../documents/forms/invoice_rows.h"
#include "common/forms/notice_boxes.h"
#include "platform/core/exceptions.h"
#include "platform/print/printer_settings.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "reporting/forms/layout_store.h"
#include "shell/data_module.h"
#include "shell/setup_form.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_class_recorder.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Drives the layout editor as a user would and compares its boxes and grid with the rows stored in
// the table. The editor is modal, so the test's work is handed to a hook that runs while the
// window is up; code after Open runs once it has closed. Edits live in the editor until OK or
// Default writes them, which is why many tests read the table both during and after the dialog.
// Answers to its questions are queued before Open, as nobody is there to give them later.
class FormCustomTest : public ::testing::Test {
 protected:
  FormCustomTest() {
    EnsureTestApplication();
    // The company setup reaches the editor through this hook. It is shared by the whole program,
    // so the destructor clears it.
    upRegisterFormCustomHook();
  }
  ~FormCustomTest() override {
    SetModalHook(previous_);
    upSetFormCustomizeHook(nullptr);
  }

  // Opens the editor of a kind as the setup's button does; Work runs while it is shown.
  void Open(const std::string& Kind, std::function<void(TfrmFormCustom&)> Work) {
    previous_ = SetModalHook([Work](TForm* Form) {
      auto* editor = dynamic_cast<TfrmFormCustom*>(Form);
      // The cast fails if another form is shown. The assertion then leaves only the hook, not the
      // test.
      ASSERT_NE(editor, nullptr);
      Work(*editor);
      // Work that does not close the editor itself would leave it without a result, so it is
      // cancelled here. Any result already set, such as OK, is kept.
      if (editor->ModalResult() == mrNone) editor->SetModalResult(mrCancel);
    });
    TfrmFormCustom editor(nullptr);
    // Setting the kind also shows the editor and comes back after it is closed, so the hook must
    // be in place before this.
    editor.upSetFormKind(Kind);
  }

  // Read from the table each time, so edits the editor has not yet saved do not show up here.
  static std::vector<TFormLayoutRow> Stored() { return ufLoadFormLayout("InvoiceCMZForm"); }

  // The stored Column of the invoice number.
  static int NumberColumn(const std::vector<TFormLayoutRow>& Rows) {
    for (const TFormLayoutRow& row : Rows) {
      // A row without a column gives -1, the same as a missing row.
      if (row.ComponentName == "qrpDBTxtInvoiceNo") return row.Column.value_or(-1);
    }
    return -1;
  }

  // Types a header height and the invoice number's column, as the user does.
  static void EditHeaderAndNumberColumn(TfrmFormCustom& Editor, const char* Header, const char* Column) {
    Editor.edtHeader->SetText(Header);
    // Setting the text does not count as leaving the box, so the exit handler that converts the
    // number is called by hand.
    Editor.edtHeaderExit(Editor.edtHeader);
    // Grid column 4 holds the layout's Column value, the one NumberColumn reads back from the
    // table.
    Editor.grdLayout->SetCells(4, LineOf(Editor, "Invoice No"), Column);
  }

  // A write that fails after its third row.
  static TLayoutSaveOptions FailingWrite() {
    return {[](std::size_t Index) {
      // Index counts from zero, so 2 is the third row. By then the save is under way, which makes
      // the tests show that earlier rows are taken back too.
      if (Index == 2) throw std::runtime_error("disk full");
    }};
  }

  static double HeaderOf(const std::vector<TFormLayoutRow>& Rows) {
    const TFormLayoutRow* row = ufLayoutSectionRow(Rows, "1");
    return row == nullptr ? -1 : row->BandHeight.value_or(-1);
  }

  // The grid line of a caption.
  static int LineOf(TfrmFormCustom& Editor, const std::string& Caption) {
    for (int r = 1; r < Editor.grdLayout->RowCount(); ++r) {
      if (Editor.grdLayout->Cells(0, r) == Caption) return r;
    }
    return -1;
  }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  TModalHook previous_;
};

TEST_F(FormCustomTest, LoadsTheKindsFirstLayoutWithItsHeightsAndCaptionedFieldRows) {
  // The kind is given in small letters here and in capitals elsewhere; both must open the invoice.
  Open("iv", [](TfrmFormCustom& Editor) {
    EXPECT_EQ(Editor.Caption(), "Customize Form - Invoice");
    EXPECT_EQ(Editor.cboFormName->Items().Count(), 3);
    EXPECT_EQ(Editor.FormName(), "InvoiceCMZForm");
    // The designed height is 224 / 96 = 2.3333 inches, shown with two decimals.
    EXPECT_EQ(Editor.edtHeader->Text(), "2.33");
    for (int r = 1; r < Editor.grdLayout->RowCount(); ++r) {
      EXPECT_FALSE(Editor.grdLayout->Cells(0, r).empty()) << "no rows without a caption";
      // Grid column 1 holds the section. The header band has its own edit box and must not appear
      // as a grid line too.
      EXPECT_NE(Editor.grdLayout->Cells(1, r), "1") << "no band rows";
    }
    EXPECT_GT(LineOf(Editor, "Invoice No"), 0);
  });
}

TEST_F(FormCustomTest, OkKeepsTheHeaderAndGridEditsAndCancelWithYesKeepsNothing) {
  Open("IV", [](TfrmFormCustom& Editor) {
    EditHeaderAndNumberColumn(Editor, "1.50", "44");
    Editor.btnOKClick(Editor.btnOK);
  });
  std::vector<TFormLayoutRow> rows = Stored();
  EXPECT_DOUBLE_EQ(HeaderOf(rows), 1.5);
  EXPECT_EQ(NumberColumn(rows), 44);

  const std::vector<TFormLayoutRow> before = Stored();
  // The answer for the question that Cancel asks about the unsaved edits.
  answers_.Answer(mrYes);
  Open("IV", [](TfrmFormCustom& Editor) {
    EditHeaderAndNumberColumn(Editor, "3.00", "70");
    Editor.btnCancelClick(Editor.btnCancel);
    EXPECT_EQ(Editor.ModalResult(), mrCancel);
  });
  // The whole layout is compared, so a change to any other row would be noticed as well.
  EXPECT_EQ(Stored(), before);
}

TEST_F(FormCustomTest, ANumberThatDoesNotConvertIsRefusedAndTheValueKept) {
  Open("IV", [this](TfrmFormCustom& Editor) {
    const double header = Editor.HeaderHeight();
    Editor.edtHeader->SetText("abc");
    Editor.edtHeaderExit(Editor.edtHeader);
    // The text is wrong but the last good height stays in force.
    EXPECT_EQ(Editor.HeaderHeight(), header);
    // Checked first because back() on an empty list is undefined.
    ASSERT_FALSE(answers_.Texts().empty());
    EXPECT_EQ(answers_.Texts().back(), "'abc' is not a valid floating number!");
  });
}

TEST_F(FormCustomTest, DefaultWritesTheDesignAtOnceAndCancelDoesNotBringTheEditsBack) {
  Open("IV", [](TfrmFormCustom& Editor) {
    Editor.edtHeader->SetText("1.50");
    Editor.edtHeaderExit(Editor.edtHeader);
    Editor.btnOKClick(Editor.btnOK);
  });
  // The stored height must differ from the design at this point, or the test could not tell
  // whether Default wrote anything.
  ASSERT_DOUBLE_EQ(HeaderOf(Stored()), 1.5);
  answers_.Answer(mrYes);
  Open("IV", [](TfrmFormCustom& Editor) {
    // An unsaved edit that Default has to discard: the column ends at the design's 1, not at 70.
    Editor.grdLayout->SetCells(4, LineOf(Editor, "Invoice No"), "70");
    Editor.btnDefaultClick(Editor.btnDefault);
    EXPECT_EQ(Editor.edtHeader->Text(), "2.33");
    Editor.btnCancelClick(Editor.btnCancel);
  });
  const std::vector<TFormLayoutRow> rows = Stored();
  // The table keeps the full 2.3333, not the rounded 2.33 of the edit box, hence the narrow
  // tolerance.
  EXPECT_NEAR(HeaderOf(rows), 224.0 / 96, 1e-9) << "the default stays";
  EXPECT_EQ(NumberColumn(rows), 1);
}

TEST_F(FormCustomTest, ASaveThatFailsHalfWayWritesNothingAndKeepsTheEditsPending) {
  const std::vector<TFormLayoutRow> before = Stored();
  Open("IV", [&before](TfrmFormCustom& Editor) {
    EditHeaderAndNumberColumn(Editor, "1.50", "44");
    const int line = LineOf(Editor, "Invoice No");
    // Set after the edits and before the click, so that only the save is made to fail.
    Editor.SaveOptions = FailingWrite();
    EXPECT_THROW(Editor.btnOKClick(Editor.btnOK), std::runtime_error);
    EXPECT_EQ(Editor.ModalResult(), mrNone) << "the editor stays open";
    // Read while the editor is still open: the rows written before the failure must already be
    // gone.
    EXPECT_EQ(Stored(), before);
    EXPECT_DOUBLE_EQ(Editor.HeaderHeight(), 1.5);
    EXPECT_EQ(Editor.grdLayout->Cells(4, line), "44");
    // Once the write goes through, the pending edits land.
    Editor.SaveOptions = {};
    // The same edits are saved without being typed again, which shows the failed attempt did not
    // drop them.
    Editor.btnOKClick(Editor.btnOK);
    EXPECT_EQ(Editor.ModalResult(), mrOk);
  });
  const std::vector<TFormLayoutRow> rows = Stored();
  EXPECT_DOUBLE_EQ(HeaderOf(rows), 1.5);
  EXPECT_EQ(NumberColumn(rows), 44);
}

TEST_F(FormCustomTest, ADefaultThatFailsHalfWayWritesNothingAndShowsTheStoredLayout) {
  Open("IV", [](TfrmFormCustom& Editor) {
    EditHeaderAndNumberColumn(Editor, "1.50", "44");
    Editor.btnOKClick(Editor.btnOK);
  });
  const std::vector<TFormLayoutRow> before = Stored();
  // The saved 44 differs from the default 1 and from the unsaved 70, so the later checks can tell
  // the three states apart.
  ASSERT_EQ(NumberColumn(before), 44);
  answers_.Answer(mrYes);
  Open("IV", [&before](TfrmFormCustom& Editor) {
    const int line = LineOf(Editor, "Invoice No");
    Editor.grdLayout->SetCells(4, line, "70");
    Editor.edtFooter->SetText("0.75");
    Editor.edtFooterExit(Editor.edtFooter);
    Editor.SaveOptions = FailingWrite();
    EXPECT_THROW(Editor.btnDefaultClick(Editor.btnDefault), std::runtime_error);
    EXPECT_EQ(Stored(), before) << "no default row written";
    // Default throws the unsaved edits away first, as it does when it succeeds.
    EXPECT_EQ(Editor.grdLayout->Cells(4, LineOf(Editor, "Invoice No")), "44");
    EXPECT_EQ(Editor.edtHeader->Text(), "1.50");
    // The footer edit was never saved, so after the reload its box shows the stored height again.
    EXPECT_NE(Editor.edtFooter->Text(), "0.75");
    Editor.SaveOptions = {};
    Editor.btnCancelClick(Editor.btnCancel);
  });
  EXPECT_EQ(Stored(), before);
}

// Stands in for the preview window and the printer and fails once it has
// recorded what it was given.
class TFailingOutput : public TReportOutputRecorder {
 public:
  void Preview(TQuickReport& Report, const TPageModel& Pages) override {
    // Recording comes first, so the test can still see which paper the report was given before the
    // failure.
    TReportOutputRecorder::Preview(Report, Pages);
    throw Exception("The preview window failed");
  }
};

TEST_F(FormCustomTest, PreviewAndTestPrintRunTheCmzInvoiceOnTheInvoiceGroupsPrinterAndPaper) {
  // The test changes the shared printer settings, so they are kept here and put back at the end.
  const TQRPrinterSettings saved = QRPrinter();
  TTestPrinters printers;
  upAddInvoice(company_, "I00001", "INV-1", ufInvoiceTotals(), {{"WIDGET", "Widget", 3, 2, 50, 10000, "", ""}});
  // The invoice group as the company setup stores it; other groups differ.
  upSetSetting("InvoicePrinter", "RscMemo", "InvoiceJet");
  upSetSetting("InvoicePageSize", "RscData", "HALF-PAGE");
  // Three copies are stored, yet each run below is expected to print one.
  upSetSetting("InvoiceNumberOfCopy", "RscData", "3");
  upSetSetting("POPrinter", "RscMemo", "ReceiveJet");
  upSetSetting("POPageSize", "RscData", "FULL-PAGE");
  // The program settings are filled from the stored rows, so they are loaded after the rows have
  // been written.
  company_.DataModule().LoadCompanySettings();
  ASSERT_EQ(ProgramSettings().gInvoicePrinter, "InvoiceJet");

  struct Case {
    const char* Button;
    TRecordedOutputKind Kind;
  };
  for (const Case& c : {Case{"Preview", TRecordedOutputKind::Preview}, Case{"Test Print", TRecordedOutputKind::Print}}) {
    SCOPED_TRACE(c.Button);
    // Printer settings from the first round would let the second pass without the editor setting
    // anything.
    QRPrinter() = TQRPrinterSettings();
    TReportOutputRecorder output;
    Open("IV", [&c](TfrmFormCustom& Editor) {
      c.Kind == TRecordedOutputKind::Preview ? Editor.btnPreviewClick(Editor.btnPreview)
                                             : Editor.btnTestPrintClick(Editor.btnTestPrint);
    });
    ASSERT_EQ(output.Outputs.size(), 1u);
    const TRecordedOutput& out = output.Outputs.front();
    EXPECT_EQ(out.Kind, c.Kind);
    EXPECT_EQ(out.PrinterName, "InvoiceJet");
    // HALF-PAGE means half of a full page.
    EXPECT_DOUBLE_EQ(out.PageFraction, 0.5);
    EXPECT_EQ(out.Copies, 1);
    EXPECT_EQ(PrintedTexts(out.Pages, "qrpDBTxtInvoiceNo"), std::vector<std::string>{"INV-1"}) << "the CMZ invoice";
    // Afterwards the printer is back on full pages.
    EXPECT_EQ(QRPrinter().PrinterName, "InvoiceJet");
    // Only the paper goes back to full size; the chosen printer stays selected.
    EXPECT_DOUBLE_EQ(QRPrinter().PageFraction, 1.0);
    EXPECT_EQ(QRPrinter().Copies, 1);
  }

  // Also when the preview fails.
  QRPrinter() = TQRPrinterSettings();
  TFailingOutput failing;
  Open("IV", [](TfrmFormCustom& Editor) {
    EXPECT_THROW(Editor.btnPreviewClick(Editor.btnPreview), Exception);
  });
  ASSERT_EQ(failing.Outputs.size(), 1u);
  // The report ran on half a page, and the full page was restored although the preview threw.
  EXPECT_DOUBLE_EQ(failing.Outputs.front().PageFraction, 0.5);
  EXPECT_EQ(QRPrinter().PrinterName, "InvoiceJet");
  EXPECT_DOUBLE_EQ(QRPrinter().PageFraction, 1.0);
  QRPrinter() = saved;
}

// The editor as large as the work area of a 1024 x 768 and a 1280 x 800
// screen: every control inside the window, none over another. With
// NORVIK_SCREENSHOT_DIR set it is painted there.
TEST_F(FormCustomTest, TheEditorFitsTheWorkAreaOfSmallAndLargeScreens) {
  struct Size {
    int Width;
    int Height;
  };
  for (const Size size : {Size{1024, 768}, Size{1280, 800}}) {
    const std::string name = std::to_string(size.Width) + "x" + std::to_string(size.Height);
    SCOPED_TRACE(name);
    Open("IV", [&size, &name](TfrmFormCustom& Editor) {
      // The work area below the main window's menu and toolbar.
      Editor.SetBounds(0, 0, size.Width - 4, size.Height - 120);
      // The controls must be laid out for the new size before their places are read.
      Editor.AlignControls();
      QWidget* client = Editor.ClientWidget();
      const QRect area = client->rect();
      std::vector<std::pair<std::string, QRect>> placed;
      for (const auto* widget : client->findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || !widget->isVisible()) continue;
        const auto* control = dynamic_cast<const TControl*>(widget);
        // Panels are passed over because they hold other controls and would overlap them by
        // design.
        if (control == nullptr || dynamic_cast<const TPanel*>(widget) != nullptr) continue;
        // A control inside a panel has coordinates relative to that panel, so its corner is mapped
        // to the window's client area first.
        const QRect rect(widget->mapTo(client, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(area.contains(rect)) << widget->objectName().toStdString() << " is cut";
        // Each control is compared with those placed before it, which covers each pair once.
        for (const auto& [other, otherRect] : placed) {
          EXPECT_FALSE(rect.intersects(otherRect)) << widget->objectName().toStdString() << " over " << other;
        }
        placed.emplace_back(widget->objectName().toStdString(), rect);
      }
      // If the filter above skipped controls by mistake, the overlap checks would pass too easily;
      // the exact count prevents that. It has to change when a named control is added or removed.
      EXPECT_EQ(placed.size(), 18u) << "every control counted";
      EXPECT_GT(Editor.grdLayout->Width(), size.Width / 2) << "the grid takes the room";
      if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(SaveScreenshot(&Editor, std::string(folder) + "/form_custom_" + name + ".png"));
      }
    });
  }
}

TEST_F(FormCustomTest, TheSetupsCustomizeButtonOpensTheEditorWhileThePaperIsCustom) {
  std::string opened;
  // Records the layout the editor opened with and closes it at once; other modal forms are left
  // alone.
  previous_ = SetModalHook([&opened](TForm* Form) {
    if (auto* editor = dynamic_cast<TfrmFormCustom*>(Form)) {
      opened = editor->FormName();
      editor->SetModalResult(mrCancel);
    }
  });
  auto* setup = new TfrmSetup(nullptr);
  // The form is created and filled before its controls are looked up by name.
  setup->DoCreate();
  setup->upPrepareSetup("");
  auto* paper = dynamic_cast<TRadioGroup*>(setup->FindComponent("InvoicePaper"));
  auto* customize = dynamic_cast<TButton*>(setup->FindComponent("btnInvoiceCustomize"));
  ASSERT_NE(paper, nullptr);
  ASSERT_NE(customize, nullptr);
  paper->SetItemIndex(1);
  // The click handler is called by hand after the index is set, as it is what turns the button on
  // or off. Index 1 leaves it disabled, index 3 enables it.
  setup->PaperClick(0);
  EXPECT_FALSE(customize->Enabled());
  paper->SetItemIndex(3);
  setup->PaperClick(0);
  EXPECT_TRUE(customize->Enabled());
  // The editor opens and closes within this call, so the recorded name can be checked right after.
  customize->Click();
  EXPECT_EQ(opened, "InvoiceCMZForm");
  delete setup;
}

}  // namespace
}  // namespace norvik::test
