// The entry forms offscreen: Print saves a new document and its code prints
// the matching document form, limited to that document. The quotation's
// and the lending's pages, shown in the preview window, are painted at
// 1280x800 and 1024x768 into NORVIK_SCREENSHOT_DIR when it is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../../../documents/forms/trans_form_driver.h"
#include "common/program_settings.h"
#include "documents/forms/trans_form.h"
#include "documents/purchase_trans_document.h"
#include "documents/sales_trans_document.h"
#include "invoice_rows.h"
#include "platform/print/report_preview.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "reports/documents/forms/document_forms.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/render_log.h"
#include "support/report_class_recorder.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Drives the entry forms as a user would, from choosing the party to clicking Print, and checks
// the document form that comes out. The fixture fills the program settings and opens the main
// window, which each entry form is then created with. Every case types one line, prints without
// clicking Save, and compares the recorded pages with the number the form shows. Two of the cases
// also pass their recorded pages to ShowPreview, which opens them at two window sizes.
class DocumentEntryPrintTest : public ::testing::Test {
 protected:
  DocumentEntryPrintTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gDecimal = 2;
    s.gCompanyName = "Norvik Test Co";
    s.gCompanyAdd1 = "1 Harbour Road";
    s.gCompanyPhone = "555-0100";
    s.gInvoicePaper = "Blank";
    s.gPQPaper = "Blank";
    s.gSOPaper = "Blank";
    s.gPOPaper = "Blank";
    s.gReceivePaper = "Blank";
    for (std::string* printer : {&s.gInvoicePrinter, &s.gSOPrinter, &s.gPQPrinter, &s.gPOPrinter, &s.gReceivePrinter,
                                 &s.gLendPrinter, &s.gBorrowPrinter}) {
      *printer = "InvoiceJet";
    }
    upRegisterDocumentForms();
    // CreateForm fills main_, which is null until here, so nothing may use the window earlier.
    Application->CreateForm(main_, company_.DataModule(), services_);
    main_->Show();
    ProcessEvents();
  }
  // The window was created with company_'s data module and services_. Freeing it in the destructor
  // body comes before those members are destroyed, so it never outlives them.
  ~DocumentEntryPrintTest() override {
    main_->Free();
    ProcessEvents();
  }

  // The preview of the pages at a screen size, painted into the screenshot folder.
  static void ShowPreview(const TPageModel& Pages, const std::string& Name, int Width, int Height) {
    auto* preview = new TQRPreview(nullptr, Pages, [] {});
    preview->SetBounds(0, 0, Width, Height);
    ShowFormForTest(preview);
    ProcessEvents();
    // The page count is checked on every run, while the picture is only taken when the folder is
    // set. The quotation at the larger size is saved as quotation-preview-1280x800.png.
    EXPECT_EQ(preview->PageCount(), Pages.PageCount());
    if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR")) {
      const std::string file = Name + "-preview-" + std::to_string(Width) + "x" + std::to_string(Height) + ".png";
      EXPECT_TRUE(SaveScreenshot(preview->BoundsWidget()->window(), (std::filesystem::path(folder) / file).string()));
    }
    // The preview has no owner, so it has to be freed here.
    preview->Free();
    ProcessEvents();
  }

  TFixtureCompany company_;
  TShellServices services_;
  TfrmMain* main_ = nullptr;
  TScriptedAnswerer answers_;
};

TEST_F(DocumentEntryPrintTest, PrintOnEachEntryFormSavesTheDocumentAndPrintsItsForm) {
  struct Case {
    const char* name;
    // A factory rather than a ready document, because the form takes each one over through a
    // unique_ptr and the cases array is const.
    std::function<std::unique_ptr<TTransDocument>()> document;
    const char* party;
    const char* title;
    bool screenshot;
  };
  const Case cases[] = {
      {"quotation", [] { return std::make_unique<TSalesTransDocument>(TSalesKind::Quotation); }, "Fixture Customer",
       "Quotation", true},
      {"sales-order", [] { return std::make_unique<TSalesTransDocument>(TSalesKind::SalesOrder); },
       "Fixture Customer", "Sales Order", false},
      {"lending", [] { return std::make_unique<TSalesTransDocument>(TSalesKind::Lending); }, "Fixture Customer", "LEND",
       true},
      {"purchase-order", [] { return std::make_unique<TPurchaseTransDocument>(TPurchaseKind::PurchaseOrder); },
       "Fixture Vendor", "Purchase Order", false},
      {"borrowing", [] { return std::make_unique<TPurchaseTransDocument>(TPurchaseKind::Borrowing); },
       "Fixture Vendor", "BORROW", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestPrinters printers;
    // A new recorder for each case, so exactly one output is expected every time, not a growing
    // number.
    TReportOutputRecorder output;
    auto* form = new TfrmTrans(main_, c.document());
    form->DoCreate();
    ShowFormForTest(form);
    // The same box takes the customer or the vendor, whatever its name says. The test calls the
    // change handler itself after setting the text.
    form->dbcboCust_Id->SetText(c.party);
    form->dbcboCust_IdChange(form->dbcboCust_Id);
    ProcessEvents();
    TypeTransCell(form, 1, "PART_NO", "WIDGET");
    TypeTransCell(form, 1, "QTY", "3");
    // Save must be enabled first; otherwise finding it disabled after Print would not show that
    // Print did the saving.
    ASSERT_TRUE(form->btnSave->Enabled());
    ClickControl(form->btnPrint);
    ProcessEvents();
    for (const std::string& text : answers_.Texts()) ADD_FAILURE() << "message: " << text;
    EXPECT_FALSE(form->btnSave->Enabled()) << "Print saved the document first";
    ASSERT_EQ(output.Outputs.size(), 1u);
    const TPageModel& pages = output.Outputs[0].Pages;
    EXPECT_EQ(output.Outputs[0].PrinterName, "InvoiceJet");
    EXPECT_EQ(PrintedTexts(pages, "qrpLblTitle"), std::vector<std::string>{c.title});
    const std::vector<std::string> numbers = PrintedTexts(pages, "qrpDBTxtNo");
    ASSERT_EQ(numbers.size(), 1u);
    // The test never enters a number, so it reads the one in the form and looks for it in the
    // printed text. The single entry asserted above shows that no other document was printed along
    // with it.
    EXPECT_NE(numbers[0].find(form->dbedtTRAN_NO->Text()), std::string::npos) << numbers[0];
    EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtPartNo"), std::vector<std::string>{"WIDGET"});
    // Only the quotation and the lending are shown in the preview; the other cases end with the
    // checks on the recorded pages.
    if (c.screenshot) {
      ShowPreview(pages, c.name, 1280, 800);
      ShowPreview(pages, c.name, 1024, 768);
    }
    form->Close();
    ProcessEvents();
  }
}

}  // namespace
}  // namespace norvik::test
