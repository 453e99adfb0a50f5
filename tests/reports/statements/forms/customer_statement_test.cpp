// The open-item customer statement through its pages for March 2026: its
// lines in order with the running balance, the aging boxes on the last page
// of each customer's statement, a customer with nothing to show, pages
// numbered per statement, and the bill address closed up.

#include "reports/statements/forms/customer_statement_report.h"

#include <gtest/gtest.h>

#include "statement_report_fixture.h"
#include "support/render_log.h"

namespace norvik::test {
namespace {

// Drives the open-item form from books to printed text: tests write customers and documents into
// the fixture company, build the form, and read named controls back from the page model or, for an
// empty selection, the message shown. The inherited fixture has already stored the period and a
// filter on customer numbers from 'T' to 'TZ', which T1 and T2 meet. The books must be filled
// before the preview, because the pages are captured at that moment.
class CustomerStatementTest : public StatementReportTest {};

TEST_F(CustomerStatementTest, LinesRunningBalanceAndAgingBoxes) {
  upAddStatementCustomerOne();
  upAddReportCustomer("T00002", "T2", "Statement Two");  // nothing open, nothing in March

  TCustomerStatementRpt report;
  const TPageModel model = PreviewPages(*report.qrpQuickReport);
  // A hard stop, since the checks below address page 2 directly. Statement Two gets its page
  // although it has no lines.
  ASSERT_EQ(model.PageCount(), 2);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustName"), (StatementTexts{"Statement One", "Statement Two"}));
  // CM-1 stands ahead of RC-2 here, while ufStatementLines returns RC-2 first for the same books,
  // so the page order is not simply the order of that list.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtRefNo"),
            (StatementTexts{"CM-1", "RC-2", "IN-2", "RC-3", "IN-3", "IN-4", "RC-5", "RC-5", "RC-6", "IN-5", "IN-6"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTranType"),
            (StatementTexts{"CREDITMEMO", "Payment", "INVOICE", "Payment", "INVOICE", "INVOICE", "Payment",
                            "Discount", "Discount", "INVOICE", "INVOICE"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoApply"),
            (StatementTexts{"", "", "IN-2", "IN-2", "IN-3", "IN-4", "IN-4", "IN-4", "IN-4", "IN-5", "IN-6"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDebit"),
            (StatementTexts{"", "", "200.00", "", "150.00", "300.00", "", "", "", "", "80.00"}));
  // RC-5 takes two rows, 100.00 paid and 5.00 discount; with the 5.00 of RC-6 they bring IN-4 from
  // 300.00 down to the 190.00 due.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCredit"),
            (StatementTexts{"25.00", "30.00", "", "200.00", "", "", "100.00", "5.00", "5.00", "30.00", ""}));
  // Zero prints on an invoice line only; the negative invoice is due as it stands.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmtDue"),
            (StatementTexts{"-25.00", "-30.00", "0.00", "", "150.00", "190.00", "", "", "", "-30.00", "80.00"}));
  // Accumulates the amounts due: -25 - 30 + 0 + 150 + 190 - 30 + 80 = 335. IN-2 repeats -55.00
  // because it adds nothing, and the rows applied to an invoice stay blank because its amount due
  // already reflects them.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBalance"),
            (StatementTexts{"-25.00", "-55.00", "-55.00", "", "95.00", "285.00", "", "", "", "255.00", "335.00"}));

  // The boxes: Total = Current + Overdue; an empty statement shows zeros and no total.
  EXPECT_EQ(PrintedText(model, 1, "qrpPageFooter", "qrpDBTxtCurrentAmt"), "255.00");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageFooter", "qrpDBTxtOverdueAmt"), "80.00");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageFooter", "qrpDBTxtTotalAmt"), "335.00");
  EXPECT_EQ(PrintedText(model, 2, "qrpPageFooter", "qrpDBTxtCurrentAmt"), "0.00");
  EXPECT_EQ(PrintedText(model, 2, "qrpPageFooter", "qrpDBTxtOverdueAmt"), "0.00");
  EXPECT_EQ(PrintedText(model, 2, "qrpPageFooter", "qrpDBTxtTotalAmt"), "");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPage"), (StatementTexts{"1", "1"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPeriodEnding"), (StatementTexts{"3/31/2026", "3/31/2026"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtStatementDate"), (StatementTexts{"4/15/2026", "4/15/2026"}));
  // A preview alone stamps nothing.
  EXPECT_EQ(StatementDateOf("T00001"), 0);
  EXPECT_EQ(StatementDateOf("T00002"), 0);
  EXPECT_TRUE(answers_.Texts().empty());
}

TEST_F(CustomerStatementTest, AThreePageStatementNumbersItsPagesAndShowsTheBoxesOnItsLastPage) {
  upAddReportCustomer("T00001", "T1", "Long Statement");
  for (int i = 1; i <= 60; ++i) {
    // Counting from 101 keeps the numbers three digits long, so their text order and numeric order
    // agree.
    const std::string n = std::to_string(100 + i);
    upAddStatementDocument("D00" + n, "T00001", "IN-" + n, "INVOICE", StatementDay(3, 10), 10, 10);
  }
  upAddReportCustomer("T00002", "T2", "Short Statement");
  upAddStatementDocument("D00900", "T00002", "IN-900", "INVOICE", StatementDay(3, 1), 7, 7);

  TCustomerStatementRpt report;
  const TPageModel model = PreviewPages(*report.qrpQuickReport);
  ASSERT_EQ(model.PageCount(), 4);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPage"), (StatementTexts{"1", "2", "3", "1"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustName"),
            (StatementTexts{"Long Statement", "Long Statement", "Long Statement", "Short Statement"}));
  // Two texts from four pages: the total is absent from pages 1 and 2, not merely blank there.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTotalAmt"), (StatementTexts{"600.00", "7.00"}));
  // The 60 invoices of 10.00 are dated inside the period and count as current; IN-900 falls on its
  // first day and is overdue.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCurrentAmt"), (StatementTexts{"600.00", "0.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtOverdueAmt"), (StatementTexts{"0.00", "7.00"}));
  for (int page : {1, 2}) {
    EXPECT_EQ(PrintedText(model, page, "qrpPageFooter", "qrpShpTotal"), "<none>") << page;
    EXPECT_EQ(PrintedText(model, page, "qrpPageFooter", "qrpLblTotal"), "<none>") << page;
  }
  EXPECT_NE(PrintedText(model, 3, "qrpPageFooter", "qrpLblTotal"), "<none>");
  // 60 + 1 references; a line dropped or repeated at a page break would change the count.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtRefNo").size(), 61u);
}

TEST_F(CustomerStatementTest, EmptyBillAddressLinesCloseUpAndPrePrintedPaperKeepsTheBoxes) {
  upAddReportCustomer("T00001", "T1", "Address One");
  upSetStatementRowText("CUSTOMER.DB", "CUST_ID", "T00001", "BILL_ADD2", "Second line");
  upSetStatementRowText("CUSTOMER.DB", "CUST_ID", "T00001", "BILL_ADD3", "Third line");
  upSetStatementRowText("CUSTOMER.DB", "CUST_ID", "T00001", "BILL_ADD4", "Fourth line");
  upAddReportCustomer("T00002", "T2", "Address Two");
  upSetStatementRowText("CUSTOMER.DB", "CUST_ID", "T00002", "BILL_ADD1", "Only line");
  // Set before the form is built, so it applies whether the form reads it on construction or while
  // laying out pages.
  ProgramSettings().gStatementPaper = "preprint";

  TCustomerStatementRpt report;
  const TPageModel model = PreviewPages(*report.qrpQuickReport);
  ASSERT_EQ(model.PageCount(), 2);
  const TPrintedBand* first = model.Page(1).Band("qrpPageHeader1");
  const TPrintedBand* second = model.Page(2).Band("qrpPageHeader1");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The three lines take the first three places.
  EXPECT_EQ(first->Control("qrpDBTxtBillAddr2")->Rect.Top, second->Control("qrpDBTxtBillAddr1")->Rect.Top);
  EXPECT_EQ(first->Control("qrpDBTxtBillAddr2")->Text, "Second line");
  EXPECT_EQ(first->Control("qrpDBTxtBillAddr3")->Rect.Top, first->Control("qrpDBTxtBillAddr2")->Rect.Top + 15);
  EXPECT_EQ(first->Control("qrpDBTxtBillAddr4")->Rect.Top, first->Control("qrpDBTxtBillAddr3")->Rect.Top + 15);
  EXPECT_EQ(first->Control("qrpDBTxtBillAddr4")->Text, "Fourth line");
  EXPECT_EQ(second->Control("qrpDBTxtBillAddr1")->Text, "Only line");
  // Pre-printed paper: the captions are on the paper, the boxes still print.
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblStatementDate"), "<none>");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader2", "qrpLblDateTitle"), "<none>");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageFooter", "qrpLblCurrent"), "Current");
  EXPECT_EQ(PrintedText(model, 2, "qrpPageFooter", "qrpDBTxtCurrentAmt"), "0.00");
}

// No customer is added, so the stored filter matches nothing. The message is compared exactly,
// including its two spaces before "to".
TEST_F(CustomerStatementTest, NoCustomerSelectedShowsTheNoDataMessage) {
  TCustomerStatementRpt report;
  TReportOutputRecorder recorder;
  report.qrpQuickReport->Print();
  EXPECT_TRUE(recorder.Outputs.empty());
  EXPECT_EQ(answers_.Texts(), StatementTexts{"There is no data  to display"});
}

}  // namespace
}  // namespace norvik::test
