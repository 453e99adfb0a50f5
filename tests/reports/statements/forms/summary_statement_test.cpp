// The period summary statement through its pages for March 2026: the
// reconciliation on the statement's last page, the references with their
// type prefix, a customer without documents, and a statement over two pages.

#include "reports/statements/forms/summary_statement_report.h"

#include <gtest/gtest.h>

#include "statement_report_fixture.h"
#include "support/render_log.h"

namespace norvik::test {
namespace {

// Checks the summary form by previewing it over books filled in the test and reading the page
// model by page, band and control name. One customer's documents run from rows in the body to the
// sums in the page footer, so the tests compare both ends and also the cases where the footer has
// nothing to show. Data must be in place before the preview; the last test prints instead, because
// printing is what could leave stamps behind.
class SummaryStatementTest : public StatementReportTest {};

TEST_F(SummaryStatementTest, ReconciliationReferencesAndACustomerWithoutDocuments) {
  upAddReportCustomer("T00001", "T1", "Summary One");  // no documents at all
  upSetStatementRowText("CUSTOMER.DB", "CUST_ID", "T00001", "CUST_PHON1", "555-0101");
  upAddSummaryCustomerThree();

  TSummaryCustStatementRpt report;
  const TPageModel model = PreviewPages(*report.qrpQuickReport);
  ASSERT_EQ(model.PageCount(), 2);
  // Summary One: one empty line, a zero previous balance printed, no amounts.
  EXPECT_EQ(model.Page(1).BandCount("qrpDetail"), 1);
  EXPECT_EQ(model.Page(1).BandCount("qrpSubDetail"), 0);
  // Without documents the page number stays blank and only the colon that leads the header values
  // remains.
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpDBTxtPageNo"), ": ");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpDBTxtPhone"), ": 555-0101");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageFooter", "qrpDBTxtSumTotal"), "");
  EXPECT_NE(PrintedText(model, 1, "qrpPageHeader3", "qrpDBTxtPrevBalance"), "");

  // Summary Three.
  EXPECT_EQ(PrintedText(model, 2, "qrpPageHeader1", "qrpDBTxtPageNo"), ": 1");
  EXPECT_EQ(PrintedText(model, 2, "qrpPageHeader1", "qrpDBTxtPeriod"), ": 3/1/2026 ~ 3/31/2026");
  // The prefix comes from the document type and is joined directly to the number: INVOICE with 33A
  // gives IN33A, BEGBAL with 35A gives BEGB35A. The BEGBAL row prints its reference but leaves its
  // amount columns blank.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtRefNo"), (StatementTexts{"IN33A", "CR34A", "BEGB35A"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSubTotal"), (StatementTexts{"200.00", "-50.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTax"), (StatementTexts{"10.00", "-2.50", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDiscount"), (StatementTexts{"3.00", "", ""}));
  // Row totals are subtotal plus tax less discount: 200.00 + 10.00 - 3.00 = 207.00, and -50.00 -
  // 2.50 = -52.50 for the credit memo.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTotal"), (StatementTexts{"207.00", "-52.50", ""}));
  const std::pair<const char*, const char*> amounts[] = {
      {"PreviousBalance", "70.00"}, {"ApplyAmt", "20.00"}, {"PayDisc", "1.00"},
      {"Subtotal", "200.00"},       {"Return", "-50.00"},  {"Tax", "7.50"},
      {"Discount", "3.00"},         {"AccuPrePaid", "30.00"}, {"Total", "173.50"},
  };
  // Each field name completes a footer control name, so "Tax" reads qrpDBTxtSumTax. Its 7.50 is
  // 10.00 from the invoice less 2.50 from the credit memo.
  for (const auto& [field, text] : amounts) {
    EXPECT_EQ(PrintedText(model, 2, "qrpPageFooter", std::string("qrpDBTxtSum") + field), text) << field;
  }
  // The return amount carries its own minus sign, so the caption says it is added.
  EXPECT_EQ(PrintedText(model, 2, "qrpPageFooter", "qrpLblReturn"), "Return (+)");
  EXPECT_EQ(StatementDateOf("T00003"), 0);
}

TEST_F(SummaryStatementTest, TwoPagesHideTheAmountsOnTheFirst) {
  upAddReportCustomer("T00001", "T1", "Many Documents");
  for (int i = 1; i <= 45; ++i) {
    const std::string n = std::to_string(100 + i);
    // A fresh document on each pass, so no field carries over from the invoice before. Subtotal
    // and total are both given, as 10.00, and 45 of them make the 450.00 expected on page 2.
    TReportDocument invoice;
    invoice.Id = "D00" + n;
    invoice.PartyId = "T00001";
    invoice.InvoNo = n;
    invoice.Date = StatementDay(3, 5);
    invoice.Subtotal = StatementMoney(10);
    invoice.Total = StatementMoney(10);
    upAddReportInvoice(invoice);
  }
  TSummaryCustStatementRpt report;
  const TPageModel model = PreviewPages(*report.qrpQuickReport);
  ASSERT_EQ(model.PageCount(), 2);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPageNo"), (StatementTexts{": 1", ": 2"}));
  EXPECT_EQ(PrintedText(model, 1, "qrpPageFooter", "qrpDBTxtSumTotal"), "<none>");
  // Only the amount is left off the first page; its caption still prints, unlike in the open-item
  // statement, which drops the caption as well.
  EXPECT_EQ(PrintedText(model, 1, "qrpPageFooter", "qrpLblTotal"), "Total");
  EXPECT_EQ(PrintedText(model, 2, "qrpPageFooter", "qrpDBTxtSumTotal"), "450.00");
  EXPECT_EQ(PrintedText(model, 2, "qrpPageFooter", "qrpDBTxtSumSubtotal"), "450.00");
}

// An empty selection still goes out as one page with no message, where the open-item statement
// shows a message and outputs nothing. The empty stamp list matters because this is a real print,
// not a preview.
TEST_F(SummaryStatementTest, NoCustomerSelectedPrintsOnePageAndStampsNothing) {
  TSummaryCustStatementRpt report;
  TReportOutputRecorder recorder;
  report.qrpQuickReport->Print();
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  EXPECT_EQ(recorder.Outputs[0].Pages.PageCount(), 1);
  EXPECT_TRUE(report.PendingStamps().empty());
  EXPECT_TRUE(answers_.Texts().empty());
}

}  // namespace
}  // namespace norvik::test
