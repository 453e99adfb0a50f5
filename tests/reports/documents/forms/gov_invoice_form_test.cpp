// The government invoice on the fixture company, through its render log: the
// ten-line limit with its summary line, descriptions cut to 30 bytes, a line
// without quantity, the date split into era year, month and day by paper
// style, the tax marks, the totals on the document's last page and the total
// in words, and the PDF of code "T".

#include "reports/documents/forms/gov_invoice_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/forms/notice_boxes.h"
#include "invoice_rows.h"
#include "platform/print/page_model.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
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

// Writes invoices with government invoice fields into the fixture company and checks the printed
// result control by control. AddGovInvoice builds an invoice whose amounts follow from its line
// count, and Run prepares a new form over one invoice or all of them and returns its pages.
// Settings such as the paper style are therefore changed before Run is called. The last test goes
// through the print launcher instead, so it registers the forms itself and reads the recorded
// output and its PDF.
class GovInvoiceFormTest : public ::testing::Test {
 protected:
  GovInvoiceFormTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    QRPrinter().PageFraction = 1.0;
    ProgramSettings().gVoucherPaper = "Blank";
    // With this format the year prints as an era year counted from 1911, so 2001 becomes 90.
    ProgramSettings().gDateFormat = dfTaiwan;
  }

  // An invoice of Lines lines of 10.00 (quantity 4) with its government
  // invoice fields; Header adds or replaces fields.
  void AddGovInvoice(const std::string& Id, const std::string& No, int Lines, const TFieldValues& Header = {}) {
    // All totals scale with the line count at 5 percent tax: two lines give 20.00, 1.00 and 21.00.
    TFieldValues header = {{"SUBTOTAL", Cents(1000 * Lines)},
                           {"TAX_TOTAL", Cents(50 * Lines)},
                           {"TOTAL", Cents(1050 * Lines)},
                           {"IRS_NO", Variant("AB12345678")},
                           {"INSPECT_NO", Variant("IN-5")},
                           {"TAX_NO", Variant("12345675")},
                           {"TAX_TYPE_ID", Variant("1")},
                           {"IRS_DATE", Variant::FromDate(EncodeDate(2001, 3, 5))}};
    // The caller's fields go after the defaults, so for a field named twice the later value has to
    // win. The tests count on this when they pass their own TOTAL or TAX_TYPE_ID.
    header.insert(header.end(), Header.begin(), Header.end());
    std::vector<TInvoiceLineRow> lines;
    // Each line is consistent in itself: 4 at 2.50 makes the 1000 cents. The running number in the
    // description shows which lines were printed.
    for (int i = 0; i < Lines; ++i) lines.push_back({"WIDGET", "Widget " + std::to_string(i + 1), 4, 4, 2.5, 1000, "", ""});
    upAddInvoice(company_, Id, No, header, lines);
  }

  // The returned pages belong to the report inside form_, and the next call replaces that form.
  // Finish reading one result before calling Run again.
  const TPageModel& Run(const std::string& OnlyId = "") {
    form_ = std::make_unique<TIRSInvoiceRpt>(nullptr);
    if (!OnlyId.empty()) {
      // A range applies to the fields of the current index, so the index is chosen first. The same
      // id at both ends leaves just that invoice.
      form_->dbTblInvohd->SetIndexName("");
      form_->dbTblInvohd->SetRange({Variant(OnlyId)}, {Variant(OnlyId)});
    }
    EXPECT_TRUE(form_->qrpQuickReport->Prepare());
    const TPageModel* pages = form_->qrpQuickReport->PageModel();
    // Static, so that the reference returned for a missing page model stays valid after the call.
    static const TPageModel none;
    return pages == nullptr ? none : *pages;
  }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  // Declared after company_ and so destroyed before it, which means the form is gone before the
  // company whose tables it reads.
  std::unique_ptr<TIRSInvoiceRpt> form_;
};

TEST_F(GovInvoiceFormTest, TwelveLinesPrintNineAndOtherItemsAndTenLinesPrintAllTen) {
  AddGovInvoice("G00001", "INV-12", 12, {{"SUBTOTAL", Cents(12000)}});
  AddGovInvoice("G00002", "INV-10", 10);
  const TPageModel& twelve = Run("G00001");
  std::vector<std::string> codes(9, "WIDGET"), amounts(9, "10.00"), qtys(9, "4"), prices(9, "2.50");
  // The summary row carries only a description and an amount; its code, quantity and price stay
  // blank.
  codes.push_back("");
  amounts.push_back("30.00");
  qtys.push_back("");
  prices.push_back("");
  EXPECT_EQ(PrintedTexts(twelve, "qrpDBTxtItemCode"), codes);
  EXPECT_EQ(PrintedTexts(twelve, "qrpDBTxtAmount"), amounts);
  EXPECT_EQ(PrintedTexts(twelve, "qrpDBTxtQty"), qtys);
  EXPECT_EQ(PrintedTexts(twelve, "qrpDBTxtPriceEach"), prices);
  const std::vector<std::string> descriptions = PrintedTexts(twelve, "qrpDBTxtDescription");
  // Stops the test before entries 8 and 9 are read from a shorter list.
  ASSERT_EQ(descriptions.size(), 10u);
  EXPECT_EQ(descriptions[8], "Widget 9");
  EXPECT_EQ(descriptions[9], "Other Items(Refer to INV-12)");

  // Ten is the exact limit: the tenth line still prints as itself, with no summary row.
  const TPageModel& ten = Run("G00002");
  EXPECT_EQ(PrintedTexts(ten, "qrpDBTxtItemCode"), std::vector<std::string>(10, "WIDGET"));
  EXPECT_EQ(PrintedTexts(ten, "qrpDBTxtDescription").back(), "Widget 10");
  EXPECT_EQ(PrintedTexts(ten, "qrpDBTxtAmount"), std::vector<std::string>(10, "10.00"));
}

TEST_F(GovInvoiceFormTest, ALongDescriptionIsCutAndALineWithoutQuantityHasNoPrice) {
  // The second line has a quantity and price of zero but an amount of 5.00. Both zeros print blank
  // and the amount remains. The description of 40 characters must come out as its first 30.
  upAddInvoice(company_, "G00003", "INV-3", {{"SUBTOTAL", Cents(1500)}, {"TOTAL", Cents(1500)}},
               {{"WIDGET", std::string(40, 'd'), 1, 1, 10, 1000, "", ""}, {"INSTALL", "Labour", 0, 0, 0, 500, "", ""}});
  const TPageModel& pages = Run("G00003");
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtDescription"), (std::vector<std::string>{std::string(30, 'd'), "Labour"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtPriceEach"), (std::vector<std::string>{"10.00", ""}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtQty"), (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtAmount"), (std::vector<std::string>{"10.00", "5.00"}));
}

TEST_F(GovInvoiceFormTest, TheDateLabelsFollowThePaperStyleAndPreprintHidesCaptionsAndBoxes) {
  AddGovInvoice("G00004", "INV-4", 1);
  struct Case {
    const char* paper;
    std::vector<std::string> date;
  };
  // The date is 5 March 2001. Blank paper prints value and caption, Preprint the value alone, and
  // LetterHead the caption alone.
  const Case cases[] = {
      {"Blank", {"90  Year", "3  Month", "5  Day"}},
      {"Preprint", {"90", "3", "5"}},
      {"LetterHead", {"Year", "Month", "Day"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    // Set before Run, which builds a new form for each paper style.
    ProgramSettings().gVoucherPaper = c.paper;
    const TPageModel& pages = Run();
    std::vector<std::string> date;
    for (const char* control : {"qrplblYear", "qrplblMonth", "qrplblDay"}) {
      date.push_back(PrintedText(pages, 1, "qrpPageHeader1", control));
    }
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtIRSNo"), "AB12345678");
    // The mark follows from the default tax type "1"; the next test covers "2" and "4".
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpdbtxtTaxable"), "X");
    EXPECT_NE(PrintedText(pages, 1, "qrpPageFooter", "qrplblMoneyString"), "<none>");
    int shapes = 0;
    std::vector<std::string> labels;
    for (const TPrintedBand& band : pages.Page(1).Bands) {
      for (const TPrintedControl& control : band.Controls) {
        if (control.Kind == TQRComponentKind::Shape) ++shapes;
        if (control.Kind == TQRComponentKind::Label) labels.push_back(control.Name);
      }
    }
    if (std::string(c.paper) == "Preprint") {
      EXPECT_EQ(shapes, 0);
      // These four labels survive on preprinted paper because their text comes from the invoice;
      // fixed captions are gone. The names are compared in the order the bands and controls were
      // printed.
      EXPECT_EQ(labels, (std::vector<std::string>{"qrplblYear", "qrplblMonth", "qrplblDay", "qrplblMoneyString"}));
      EXPECT_EQ(PrintedText(pages, 1, "qrpSubDetail", "qrpDBTxtAmount"), "10.00");
    } else {
      EXPECT_GT(shapes, 0);
      EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader4", "qrpLblDescriptionTitle"), "Description");
    }
  }
}

TEST_F(GovInvoiceFormTest, TaxMarksTotalsAndTheTotalInWordsPerDocument) {
  ProgramSettings().gLanguage = EnglishUK;
  // The empty IRS_DATE replaces the default date, and the total is negative although the line is
  // not. This total is used for the printed figure and for its words.
  AddGovInvoice("G00005", "INV-5", 1,
                {{"TAX_TYPE_ID", Variant("2")}, {"TOTAL", Cents(-15000)}, {"IRS_DATE", Variant()}});
  AddGovInvoice("G00006", "INV-6", 40, {{"TAX_TYPE_ID", Variant("4")}});
  // No id is given, so both invoices print in one run, and their marks and totals must not mix.
  const TPageModel& pages = Run();
  // Forty lines still fit on one page because no more than ten rows print for an invoice. The
  // assertion also guards the reads of page 2 below.
  ASSERT_EQ(pages.PageCount(), 2);
  // The first invoice: zero tax only, a negative total in the number format,
  // the words of its absolute value, no date.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpdbtxtTaxable"), "");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpdbtxtZeroTax"), "X");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpdbtxtExempt"), "");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTotal"), "-150.00");
  const std::string words = PrintedText(pages, 1, "qrpPageFooter", "qrplblMoneyString");
  EXPECT_NE(words.find("One Hundred Fifty"), std::string::npos) << words;
  // The sign is left to the figure: -150.00 prints above, while the words carry no minus.
  EXPECT_EQ(words.find('-'), std::string::npos) << words;
  // Without a date the value part is empty, but the two spaces before the caption remain.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrplblYear"), "  Year");
  // The second starts on a new page with its own totals and no mark for type "4".
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageHeader1", "qrpDBTxtInvoiceNo"), "INV-6");
  for (const char* mark : {"qrpdbtxtTaxable", "qrpdbtxtZeroTax", "qrpdbtxtExempt"}) {
    EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", mark), "") << mark;
  }
  // Forty lines at 10.50 with tax make 420.00, and at 10.00 without tax 400.00.
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBTxtTotal"), "420.00");
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBTxtSubtotal"), "400.00");
  // Forty lines: ten print, the tenth for the other thirty-one.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtItemCode").size(), 11u);
}

TEST_F(GovInvoiceFormTest, CodeTPrintsTheOneInvoiceWhosePdfHoldsItsNumberAndTotal) {
  // Needed only here, as the other tests create the form directly without going through a document
  // code.
  upRegisterDocumentForms();
  ProgramSettings().gInvoicePrinter = "InvoiceJet";
  AddGovInvoice("G00007", "INV-7", 2);
  AddGovInvoice("G00008", "INV-8", 3);
  TTestPrinters printers;
  TReportOutputRecorder output;
  // The launcher is given the invoice's id, not its printed number; INV-7 is what has to appear on
  // the page.
  PrintDocumentByCode('T', "G00007");
  ASSERT_EQ(output.Outputs.size(), 1u);
  EXPECT_EQ(output.Outputs[0].PrinterName, "InvoiceJet");
  EXPECT_EQ(PrintedTexts(output.Outputs[0].Pages, "qrpDBTxtInvoiceNo"), std::vector<std::string>{"INV-7"});
  TempDir dir;
  const std::string pdf = dir.file("gov-invoice.pdf");
  output.Outputs[0].WritePdf(pdf);
  const std::vector<std::string> texts = PdfPageTexts(pdf);
  ASSERT_EQ(texts.size(), 1u);
  // The 21.00 is the total of two lines with tax, and "Year" is printed because the paper style is
  // Blank.
  for (const char* expected : {"AB12345678", "21.00", "INV-7", "Year"}) {
    EXPECT_NE(texts[0].find(expected), std::string::npos) << expected << " in\n" << texts[0];
  }
  EXPECT_EQ(texts[0].find("INV-8"), std::string::npos);
  // This writes a second copy for viewing; the checks above always read the temporary one.
  if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR")) output.Outputs[0].WritePdf(std::string(folder) + "/gov-invoice.pdf");
  for (const std::string& text : answers_.Texts()) ADD_FAILURE() << "message: " << text;
}

}  // namespace
}  // namespace norvik::test
