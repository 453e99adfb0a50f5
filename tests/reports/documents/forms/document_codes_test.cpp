// Every sales, purchase and lending document prints by its code through the
// print launcher: the one document asked for, on its group's printer; a
// "Custom" lending group still prints the standard form; one PDF per
// family holds its title, number and total.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/forms/notice_boxes.h"
#include "document_rows.h"
#include "platform/print/printer_settings.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/documents/forms/document_forms.h"
#include "support/render_log.h"
#include "support/report_class_recorder.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Runs one table of document codes through the print launcher and checks what reaches the printer
// or a PDF. For each case AddDocuments writes two documents of the kind, and the test prints one
// by its id, so the other shows up if the print is not limited. The recorder has to exist before
// the launcher is called, and since it keeps earlier outputs, the looping tests compare its size
// before and after each print. The same amounts are used for every kind, which lets the expected
// total stay a plain text in the table.
struct TCodeCase {
  // The letter also starts the ids and numbers of the case's documents, so it must be unique in
  // the table.
  char code;
  const TDocumentTables* tables;
  const char* dateField;
  const char* title;
  // Chooses the party fields of the header: CUST_ID and CUST_NAME when true, VEND_ID and VEND_NAME
  // when false.
  bool customer;
  const char* total;  // "" when the document prints no total
};

// The tests below pick entries by position: 1 is the quotation, 6 the purchase order and 7 the
// lending. Add new codes at the end, or correct those indexes too.
const TCodeCase kCodes[] = {
    {'O', &kSalesOrders, "SO_DATE", "Sales Order", true, "105.00"},
    {'Q', &kQuotations, "SO_DATE", "Quotation", true, "105.00"},
    {'E', &kInvoices, "INVO_DATE", "Packing List", true, ""},
    {'C', &kCreditMemos, "INVO_DATE", "Credit Memo", true, "105.00"},
    {'D', &kDebitMemos, "RECE_DATE", "Debit Memo", false, "105.00"},
    {'R', &kReceivings, "RECE_DATE", "RECEIVING", false, "105.00"},
    {'P', &kPurchaseOrders, "PO_DATE", "Purchase Order", false, "105.00"},
    {'L', &kLendings, "SO_DATE", "LEND", true, "105.00"},
    {'X', &kLendReturns, "INVO_DATE", "Return Lending", true, "105.00"},
    {'F', &kBorrowings, "PO_DATE", "BORROW", false, "105.00"},
    {'Y', &kBorrowReturns, "RECE_DATE", "Return Borrowing", false, "105.00"},
};

class DocumentCodesTest : public ::testing::Test {
 protected:
  DocumentCodesTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    upRegisterDocumentForms();
    TProgramSettings& s = ProgramSettings();
    s.gCompanyName = "Norvik Test Co";
    for (std::string* printer : {&s.gInvoicePrinter, &s.gSOPrinter, &s.gPQPrinter, &s.gPOPrinter, &s.gReceivePrinter,
                                 &s.gLendPrinter, &s.gRLendPrinter, &s.gBorrowPrinter, &s.gRBorrowPrinter}) {
      *printer = "InvoiceJet";
    }
  }

  // Two documents of the case's kind: "<code>-1" and "<code>-2".
  void AddDocuments(const TCodeCase& Case) {
    for (int n = 1; n <= 2; ++n) {
      // The amounts agree with each other: 100.00 plus 5 percent tax of 5.00 gives the 105.00
      // listed in kCodes. Change them together.
      TFieldValues header = {{Case.dateField, Variant::FromDate(EncodeDate(2026, 3, 10))},
                             {"SUBTOTAL", Cents(10000)},
                             {"TAX_RATE", Variant(5.0)},
                             {"TAX_TOTAL", Cents(500)},
                             {"TOTAL", Cents(10500)}};
      if (Case.customer) {
        header.push_back({"CUST_ID", Variant(company_.CustomerId())});
        header.push_back({"CUST_NAME", Variant("Fixture Customer")});
      } else {
        header.push_back({"VEND_ID", Variant(company_.VendorId())});
        header.push_back({"VEND_NAME", Variant("Fixture Vendor")});
      }
      upAddDocument(company_, *Case.tables, Id(Case, n), std::string(1, Case.code) + "-" + std::to_string(n), header,
                    {{"WIDGET", {{"QTY", Variant(2.0)}, {"QTY_ORDER", Variant(2.0)}, {"EXT_PRICE", Cents(10000)}}}});
    }
  }
  // Code O and number 2 give "O00002". The leading letter keeps ids apart where two kinds share a
  // header table, as sales orders and quotations share SOHD.DB. The single digit position holds
  // only for N up to 9.
  static std::string Id(const TCodeCase& Case, int N) { return std::string(1, Case.code) + "0000" + std::to_string(N); }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
};

TEST_F(DocumentCodesTest, EachCodePrintsItsOneDocumentOnItsGroupsPrinter) {
  TTestPrinters printers;
  TReportOutputRecorder output;
  for (const TCodeCase& c : kCodes) {
    SCOPED_TRACE(std::string("code ") + c.code);
    AddDocuments(c);
    const std::size_t before = output.Outputs.size();
    // The second document is asked for, so a print that simply took the first one would fail on
    // the number below.
    PrintDocumentByCode(c.code, Id(c, 2));
    ASSERT_EQ(output.Outputs.size(), before + 1);
    const TRecordedOutput& printed = output.Outputs.back();
    EXPECT_EQ(printed.Kind, TRecordedOutputKind::Print);
    EXPECT_EQ(printed.PrinterName, "InvoiceJet");
    EXPECT_FALSE(printed.DisplayPrintDialog);
    // One title in the whole output means one document on one page; a second document would add
    // another entry.
    EXPECT_EQ(PrintedTexts(printed.Pages, "qrpLblTitle"), std::vector<std::string>{c.title});
    const std::vector<std::string> numbers = PrintedTexts(printed.Pages, "qrpDBTxtNo");
    ASSERT_EQ(numbers.size(), 1u);
    // The number is searched for inside the printed text, which may hold more than the number
    // itself.
    EXPECT_NE(numbers[0].find(std::string(1, c.code) + "-2"), std::string::npos) << numbers[0];
  }
  for (const std::string& text : answers_.Texts()) ADD_FAILURE() << "message: " << text;
}

TEST_F(DocumentCodesTest, ACustomLendingGroupPrintsTheStandardForm) {
  // Set before printing, and only for this test's lending; the title expected is the same as in
  // the table.
  ProgramSettings().gLendPaper = "Custom";
  AddDocuments(kCodes[7]);
  TTestPrinters printers;
  TReportOutputRecorder output;
  PrintDocumentByCode('L', Id(kCodes[7], 1));
  ASSERT_EQ(output.Outputs.size(), 1u);
  EXPECT_EQ(PrintedTexts(output.Outputs[0].Pages, "qrpLblTitle"), std::vector<std::string>{"LEND"});
}

TEST_F(DocumentCodesTest, OnePdfPerFamilyHoldsTitleNumberAndTotal) {
  struct Family {
    const char* name;
    // Only codes with a total belong here. An empty total, as for code E, would be found in any
    // text and so check nothing.
    std::size_t code;  // into kCodes
  };
  const Family families[] = {{"sales", 1}, {"purchase", 6}, {"lending", 7}};
  TTestPrinters printers;
  TReportOutputRecorder output;
  TempDir dir;
  for (const Family& family : families) {
    SCOPED_TRACE(family.name);
    const TCodeCase& c = kCodes[family.code];
    AddDocuments(c);
    const std::size_t before = output.Outputs.size();
    PrintDocumentByCode(c.code, Id(c, 1));
    ASSERT_EQ(output.Outputs.size(), before + 1);
    std::string pdf = dir.file(std::string(family.name) + ".pdf");
    // With the variable set, the PDF goes to that folder instead of the temporary one, and the
    // checks below read it from there.
    if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR")) {
      pdf = std::string(folder) + "/" + family.name + ".pdf";
    }
    output.Outputs.back().WritePdf(pdf);
    const std::vector<std::string> texts = PdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), 1u);
    for (const std::string& expected : {std::string(c.title), std::string(1, c.code) + "-1", std::string(c.total)}) {
      EXPECT_NE(texts[0].find(expected), std::string::npos) << expected << " in\n" << texts[0];
    }
    // The sibling document was written to the same tables, so its number would appear here if the
    // range were not applied.
    EXPECT_EQ(texts[0].find(std::string(1, c.code) + "-2"), std::string::npos);
  }
}

}  // namespace
}  // namespace norvik::test
