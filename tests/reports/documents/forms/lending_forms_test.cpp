// The lending and borrowing forms on the fixture company, through their
// render logs: the tax the form computes, the signature row and its
// half-page rule, the currency beside the total, the company block closing
// up and a borrowing over two pages.

#include "reports/documents/forms/lending_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/forms/notice_boxes.h"
#include "document_rows.h"
#include "platform/print/print_controls.h"
#include "platform/print/printer_settings.h"
#include "platform/ui/message_service.h"
#include "support/render_log.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Stores lendings and borrowings in a fixture company, prints them through their form classes and
// compares the text and position of the printed controls with fixed values. Settings and printer
// are shared state: the fixture's constructor gives them known values, and a test changes what it
// needs before it builds its run. Results are looked up by page, band and control name. The last
// test prints nothing and measures the signature row of two newly built forms.
const char* const kLendingRules[] = {"qrpHrzPageFooter", "qrpHrz1PageFooter", "qrpHrz2PageFooter",
                                     "qrpHrz3PageFooter", "qrpHrz4PageFooter"};

class LendingFormsTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the values set here replace any that
  // opening the company left in the shared settings. Each test gets a new fixture and so starts
  // from these values again.
  LendingFormsTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    QRPrinter().PageFraction = 1.0;
    TProgramSettings& s = ProgramSettings();
    s.gCompanyName = "Norvik Test Co";
    s.gCompanyAdd1 = "1 Harbour Road";
    s.gCompanyAdd2 = "Dock 2";
    s.gCompanyPhone = "555-0100";
    s.gCompanyFax = "555-0199";
    // Has to follow upPinDocumentLocale, which sets the invoice paper to "Letter".
    s.gInvoicePaper = "Blank";
    s.gPOPaper = "Blank";
  }

  // A lending of subtotal 100.00, discount 10.00 at 5 %, whose stored tax
  // total (99.99) disagrees with what the form computes.
  void AddLending(const std::string& Id, const std::string& No, int Lines = 1, std::int64_t TotalCents = 9450) {
    // The header amounts do not follow the number of lines: 40 lines of 100.00 still go under a
    // subtotal of 100.00. The currency is stored on the lines alone.
    std::vector<TDocumentLine> lines;
    for (int i = 0; i < Lines; ++i) {
      lines.push_back({"WIDGET", {{"QTY", Variant(1.0)}, {"EXT_PRICE", Cents(10000)}, {"CUR_ID", Variant("EUR")}}});
    }
    // The default total fits the computed tax, not the stored one: 100.00 - 10.00 = 90.00, 5 % of
    // that is 4.50, together 94.50.
    upAddDocument(company_, kLendings, Id, No,
                  {{"CUST_ID", Variant(company_.CustomerId())}, {"CUST_NAME", Variant("Fixture Customer")},
                   {"TAX_NO", Variant("TX-9")}, {"SO_DATE", Variant::FromDate(EncodeDate(2026, 3, 10))},
                   {"SUBTOTAL", Cents(10000)}, {"DISC_AMT", Cents(1000)}, {"TAX_RATE", Variant(5.0)},
                   {"TAX_TOTAL", Cents(9999)}, {"TOTAL", Cents(TotalCents)}},
                  lines);
  }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
};

TEST_F(LendingFormsTest, TheFormComputesTheTaxAndPrintsTotalsInTheNumberFormat) {
  // The stored tax total is not read: the form's (100.00 - 10.00) x 5 % stands.
  AddLending("L00001", "LD-1");
  // Same subtotal, discount and rate, but a stored total of -50.00: the tax stays 4.50 while the
  // total prints as stored, with a leading minus sign.
  AddLending("L00002", "LD-2", 1, -5000);
  TDocumentRun<TLendFormRpt> run;
  const TPageModel& pages = run.Run();
  ASSERT_EQ(pages.PageCount(), 2);
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtTax"), (std::vector<std::string>{"4.50", "4.50"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtTotal"), (std::vector<std::string>{"94.50", "-50.00"}));
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtSubtotal"), "100.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtDiscount"), "10.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblTax"), "Tax  @ 5.00%");
  // Labelled lines with the separator.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblTitle"), "LEND");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtNo"), " :  LD-1");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtCustName"), " :  Fixture Customer");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtTaxNo"), " :  TX-9");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtPageNo"), " :  1");
}

TEST_F(LendingFormsTest, TheStripKeepsItsColumnsOnEveryPaperAndPreprintBlanksItsTitles) {
  AddLending("L00001", "LD-1");
  // "Blank" prints titles, separator and company name, "LetterHead" leaves out the company name,
  // and "Preprint" leaves out all three.
  for (const char* paper : {"Blank", "LetterHead", "Preprint"}) {
    SCOPED_TRACE(paper);
    ProgramSettings().gInvoicePaper = paper;
    TDocumentRun<TLendFormRpt> run;
    const TPageModel& pages = run.Run();
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader3", "qrpDBTxtExpectDate"), "");
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader3", "qrpDBTxtSaleName"), "");
    const bool preprint = std::string(paper) == "Preprint";
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader2", "qrpLblExpectDateTitle"),
              preprint ? "<none>" : "Exp. Ret. Date");
    // Preprinted paper: no separator, no company block.
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtNo"), preprint ? "LD-1" : " :  LD-1");
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblCompanyName"),
              std::string(paper) == "Blank" ? "Norvik Test Co" : "<none>");
  }
}

TEST_F(LendingFormsTest, HalfPageWrittenInCapitalsHidesTheSignatureRulesOnEveryPage) {
  AddLending("L00001", "LD-1", 40);
  struct Case {
    const char* pageSize;
    bool rulesOnLastPage;
  };
  // Case matters in the size: "HALF-PAGE" turns the rules off, while "half-page" prints them just
  // as a full page does.
  const Case cases[] = {{"HALF-PAGE", false}, {"half-page", true}, {"FULL-PAGE", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageSize);
    ProgramSettings().gInvoicePageSize = c.pageSize;
    TDocumentRun<TLendFormRpt> run;
    const TPageModel& pages = run.Run();
    // Stops the test on a wrong count, since the loop below dereferences the footer of page 2. The
    // size changes the rules here, not the number of pages.
    ASSERT_EQ(pages.PageCount(), 2);
    for (const char* rule : kLendingRules) {
      EXPECT_EQ(pages.Page(1).Band("qrpPageFooter")->Control(rule), nullptr) << rule << " on page 1";
      EXPECT_EQ(pages.Page(2).Band("qrpPageFooter")->Control(rule) != nullptr, c.rulesOnLastPage) << rule;
    }
    // The captions print on every page.
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblManager"), "Manager:");
  }
}

TEST_F(LendingFormsTest, TheCurrencyBesideTheTotalOnlyWithMultipleCurrency) {
  AddLending("L00001", "LD-1");
  for (const bool multiple : {false, true}) {
    SCOPED_TRACE(multiple ? "multiple currency" : "one currency");
    // The lines carry EUR in both passes, so the setting alone decides. When it is off the control
    // still prints, but empty.
    ProgramSettings().gMultipleCurrency = multiple;
    TDocumentRun<TLendFormRpt> run;
    EXPECT_EQ(PrintedText(run.Run(), 1, "qrpPageFooter", "qrpDBTxtCur_ID"), multiple ? "EUR" : "");
  }
}

TEST_F(LendingFormsTest, EmptyCompanyLinesMovePhoneAndFaxRowsUp) {
  AddLending("L00001", "LD-1");
  TProgramSettings& s = ProgramSettings();
  // Design tops: address 1 at 26, address 2 at 41, phone row 56, fax row 71.
  struct Case {
    const char* name;
    std::string add1, add2, phone;
    double addr2, phoneRow, faxRow;
    const char* phoneCaption;
  };
  // Rows are 15 apart and move up one row for an empty line above them. Without address 1, address
  // 2 goes from 41 to 26, the phone row from 56 to 41 and the fax row from 71 to 56. Without a
  // phone number the fax row alone moves, from 71 to 56.
  const Case cases[] = {
      {"full", "1 Harbour Road", "Dock 2", "555-0100", 41, 56, 71, "Phone"},
      {"no Add2", "1 Harbour Road", "", "555-0100", 41, 41, 56, "Phone"},
      {"no Add1", "", "Dock 2", "555-0100", 26, 41, 56, "Phone"},
      {"no phone", "1 Harbour Road", "Dock 2", "", 41, 56, 56, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass assigns all three, because the settings outlive it: the empty Add2 of the second
    // case would otherwise remain in the third.
    s.gCompanyAdd1 = c.add1;
    s.gCompanyAdd2 = c.add2;
    s.gCompanyPhone = c.phone;
    TDocumentRun<TLendFormRpt> run;
    const TPageModel& pages = run.Run();
    EXPECT_EQ(ufTopInBand(pages, "qrpPageHeader1", "qrpLblAddr2"), c.addr2);
    EXPECT_EQ(ufTopInBand(pages, "qrpPageHeader1", "qrpLblCompanyPhone"), c.phoneRow);
    EXPECT_EQ(ufTopInBand(pages, "qrpPageHeader1", "qrpLblPhone"), c.phoneRow);
    EXPECT_EQ(ufTopInBand(pages, "qrpPageHeader1", "qrpLblFax"), c.faxRow);
    EXPECT_EQ(ufTopInBand(pages, "qrpPageHeader1", "qrpLblFaxNo"), c.faxRow);
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblCompanyPhone"), c.phoneCaption);
    // The value prints its separator also without a number.
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblPhone"), " :  " + c.phone);
  }
}

TEST_F(LendingFormsTest, TwoPageBorrowingSignsAndTotalsOnItsLastPageWithTheCurrencyOnBoth) {
  ProgramSettings().gMultipleCurrency = true;
  std::vector<TDocumentLine> lines;
  // Forty lines reach a second page, and 40 x 2.50 makes the stored subtotal of 100.00. The header
  // has no TAX_TOTAL, so the 5.00 expected below is 100.00 x 5 %.
  for (int i = 0; i < 40; ++i) {
    lines.push_back({"WIDGET", {{"QTY", Variant(1.0)}, {"EXT_PRICE", Cents(250)}, {"CUR_ID", Variant("EUR")}}});
  }
  upAddDocument(company_, kBorrowings, "B00001", "BR-1",
                {{"VEND_ID", Variant(company_.VendorId())}, {"VEND_NAME", Variant("Fixture Vendor")},
                 {"VEND_PHON1", Variant("555-0777")}, {"SUBTOTAL", Cents(10000)}, {"TAX_RATE", Variant(5.0)},
                 {"TOTAL", Cents(10500)}},
                lines);
  TDocumentRun<TBorrowFormRpt> run;
  const TPageModel& pages = run.Run();
  ASSERT_EQ(pages.PageCount(), 2);
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTotal"), "<none>");
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBTxtTotal"), "105.00");
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBTxtTax"), "5.00");
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpLblTax"), "tax @ 5.00%");
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtCur_ID"), (std::vector<std::string>{"EUR", "EUR"}));
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtVendPhon1"), " :  555-0777");
  EXPECT_EQ(pages.Page(1).Band("qrpPageFooter")->Control("qrpHrzPageFooter"), nullptr);
  const TPrintedBand& footer = *pages.Page(2).Band("qrpPageFooter");
  const TPrintedControl* caption = footer.Control("qrpLblPurchaseRep");
  const TPrintedControl* rule = footer.Control("qrpHrzPageFooter");
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(caption->Text, "Purchase Rep:");
  // The footer's left edge is subtracted to get positions within the band. The rule starts 2 after
  // the caption and runs to 748.
  EXPECT_EQ(caption->Rect.Left - footer.Rect.Left, 435);
  EXPECT_EQ(rule->Rect.Left, caption->Rect.Right() + 2);
  EXPECT_EQ(rule->Rect.Right() - footer.Rect.Left, 748);
}

TEST_F(LendingFormsTest, FiveSignaturesShareTheRowByTheirCaptionsWidths) {
  TLendFormRpt lend(nullptr);
  TReturnBorrowingFormRpt back(nullptr);
  for (TLendingDocumentRpt* form : std::vector<TLendingDocumentRpt*>{&lend, &back}) {
    SCOPED_TRACE(form->Caption());
    int widths = 0;
    for (std::size_t i = 0; i < 5; ++i) widths += form->SignatureCaption(i)->Width();
    // In a row of 748, five captions and five rules, each followed by a gap of 2, leave 748 - 20 =
    // 728 for captions and rules. If the captions take 300, a rule gets 428 x 0.2 = 85.6, rounded
    // to 86.
    const int w = static_cast<int>(Round((728 - widths) * 0.2));
    int x = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      TQRLabel* caption = form->SignatureCaption(i);
      TQRShape* rule = form->SignatureRule(i);
      EXPECT_GT(caption->Width(), 0);
      EXPECT_EQ(caption->Left(), x) << i;
      EXPECT_EQ(rule->Left(), caption->Left() + caption->Width() + 2) << i;
      // The last rule also takes a remainder: with w = 86 it is 662 % 5 = 2, so 88.
      EXPECT_EQ(rule->Width(), i < 4 ? w : w + ((748 - w) % 5)) << i;
      // Steps by w, not by the rule's own width; the two can differ only for the last rule, after
      // which x is not read.
      x = rule->Left() + w + 2;
    }
  }
}

}  // namespace
}  // namespace norvik::test
