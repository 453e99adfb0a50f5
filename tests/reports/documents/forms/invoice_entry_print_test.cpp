// The invoice entry form offscreen: a new invoice is saved by Print, whose
// print launcher prints the invoice form limited to that document. The
// printed pages, shown in the preview window, are painted at 1280x800 and
// 1024x768 into NORVIK_SCREENSHOT_DIR when it is set, beside their PDF.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../../../documents/forms/trans_form_driver.h"
#include "common/program_settings.h"
#include "documents/forms/trans_form.h"
#include "documents/sales_trans_document.h"
#include "invoice_rows.h"
#include "platform/print/report_preview.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_dialogs.h"
#include "reports/documents/forms/document_forms.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/render_log.h"
#include "support/report_class_recorder.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Enters an invoice through the real entry form, prints it from there and checks the recorded
// pages against what the form shows. The fixture first sets the user, numbering, printer and
// company, then registers the document forms and creates the main window that hosts the entry
// form. The test types one line, presses Print and answers the print dialog through a modal hook,
// so the output lands in the recorder. Those recorded pages then feed ShowPreview at two screen
// sizes.
class InvoiceEntryPrintTest : public ::testing::Test {
 protected:
  InvoiceEntryPrintTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gInvoiceNo = "Sequential";
    s.gDecimal = 2;
    s.gInvoicePrinter = "InvoiceJet";
    s.gCompanyName = "Norvik Test Co";
    s.gCompanyAdd1 = "1 Harbour Road";
    s.gCompanyPhone = "555-0100";
    upRegisterDocumentForms();
    Application->CreateForm(main_, company_.DataModule(), services_);
    main_->Show();
    ProcessEvents();
  }
  ~InvoiceEntryPrintTest() override {
    // The main form is freed in the destructor's body because members are destroyed after it:
    // company_ and services_, which the form was given, still exist here.
    main_->Free();
    ProcessEvents();
  }

  // The preview of the pages at a screen size, painted into the screenshot folder.
  static void ShowPreview(const TPageModel& Pages, int Width, int Height) {
    auto* preview = new TQRPreview(nullptr, Pages, [] {});
    preview->SetBounds(0, 0, Width, Height);
    ShowFormForTest(preview);
    ProcessEvents();
    EXPECT_EQ(preview->PageCount(), Pages.PageCount());
    if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR")) {
      const std::string name = "invoice-preview-" + std::to_string(Width) + "x" + std::to_string(Height) + ".png";
      EXPECT_TRUE(SaveScreenshot(preview->BoundsWidget()->window(), (std::filesystem::path(folder) / name).string()));
    }
    // The preview has no owner (nullptr), so it is freed by hand, and the events are run before
    // the next size is shown.
    preview->Free();
    ProcessEvents();
  }

  TFixtureCompany company_;
  TShellServices services_;
  TfrmMain* main_ = nullptr;
  TScriptedAnswerer answers_;
};

TEST_F(InvoiceEntryPrintTest, PrintSavesTheInvoiceAndPrintsItThroughCodeI) {
  TTestPrinters printers;
  TReportOutputRecorder output;
  auto* form = new TfrmTrans(main_, std::make_unique<TSalesTransDocument>(TSalesKind::Invoice));
  form->DoCreate();
  ShowFormForTest(form);
  ChooseFixtureCustomer(form);
  TypeTransCell(form, 1, "PART_NO", "WIDGET");
  TypeTransCell(form, 1, "QTY", "3");
  // An enabled Save proves the typed invoice is still unsaved; without this, the disabled Save
  // checked after printing would prove nothing.
  ASSERT_TRUE(form->btnSave->Enabled());

  bool asked = false;
  const TModalHook previous = SetModalHook([&](TForm* Dialog) {
    auto* choice = dynamic_cast<TfrmPrintDO_Invo*>(Dialog);
    ASSERT_NE(choice, nullptr);
    asked = true;
    // OK is pressed from inside the hook. A failed ASSERT above leaves just this lambda, so asked
    // stays false and the test fails further down as well.
    choice->btnOKClick(choice->btnOK);
  });
  ClickControl(form->btnPrint);
  ProcessEvents();
  // The hook captures the local variable asked by reference, so the previous hook goes back before
  // that variable ends.
  SetModalHook(previous);
  EXPECT_TRUE(asked);
  for (const std::string& text : answers_.Texts()) ADD_FAILURE() << "message: " << text;
  EXPECT_FALSE(form->btnSave->Enabled()) << "Print saved the invoice first";

  ASSERT_EQ(output.Outputs.size(), 1u);
  const TPageModel& pages = output.Outputs[0].Pages;
  EXPECT_EQ(output.Outputs[0].PrinterName, "InvoiceJet");
  // The number and the total are compared with the form's own fields, so the test does not depend
  // on which number the sequence gives out. The amount is fixed: 3 pieces come to 30.00, or 10.00
  // each.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtNo"), std::vector<std::string>{form->dbedtTRAN_NO->Text()});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtPartNo"), std::vector<std::string>{"WIDGET"});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtShipped"), std::vector<std::string>{"3.00"});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtAmount"), std::vector<std::string>{"30.00"});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtTotal"), std::vector<std::string>{form->dbedtTOTAL->Text()});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtCompany"), std::vector<std::string>{"Fixture Customer"});

  if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR")) {
    output.Outputs[0].WritePdf((std::filesystem::path(folder) / "invoice.pdf").string());
  }
  ShowPreview(pages, 1280, 800);
  ShowPreview(pages, 1024, 768);
  form->Close();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
