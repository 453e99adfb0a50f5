// The receivable, payable and sales-rep summaries through their pages for
// March 2026: the four amounts of a line, lines left out or printed blank,
// zero totals on each side, rep groups, and the five balance reports by key.

#include "reports/receivables/forms/balance_summary_reports.h"

#include <gtest/gtest.h>

#include "platform/print/quick_report.h"
#include "receivables_report_fixture.h"
#include "reporting/forms/print_launcher.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"

namespace norvik::test {
namespace {

using Texts = std::vector<std::string>;

TDateTime SummaryDay(int Month, int Day) { return EncodeDate(2026, Month, Day); }

class BalanceSummaryReportsTest : public ReceivablesReportTest {
 protected:
  // Stores the period as one "from,to" text under the name Date, then adds the criterion that
  // keeps the run to the T numbers. Type and Field must fit the report: the two table-based
  // summaries pass a bare CUST_NO or VEND_NO, the sales-rep one passes "SQL" with
  // Customer.Cust_No.
  static void March(const std::string& Key, const std::string& Field, const std::string& Type = "TABLE") {
    StoreValue(Key, "Date", "03/01/2026,03/31/2026");
    OnlyTestParties(Key, Field, Type);
  }
  // The recorder has to exist before Preview runs, since it collects what the preview puts out. A
  // report that printed nothing gives an empty model here instead of an index past the end of
  // Outputs.
  static TPageModel Pages(TReportForm& Report) {
    TReportOutputRecorder recorder;
    Report.qrpQuickReport->Preview();
    return recorder.Outputs.empty() ? TPageModel() : recorder.Outputs[0].Pages;
  }
  // Customer T1: an invoice of 100 in February, a receipt of 30 applied to it
  // in March, and a receipt of 20 left unapplied in February.
  static void CustomerOne() {
    TReportDocument invoice;
    invoice.Id = "I00071";
    invoice.PartyId = "T00001";
    invoice.InvoNo = "IN-1";
    invoice.Date = SummaryDay(2, 10);
    invoice.Total = ReportMoney(100);
    upAddReportInvoice(invoice);
    // The last two amounts are paid and applied. The 30 applied here has to agree with the
    // application line written below for the same receipt.
    upAddReportReceipt({"R00071", "T00001", "RC-1", SummaryDay(3, 10), ReportMoney(30), ReportMoney(30)});
    // With nothing applied, the whole 20 counts as prepaid, although it was received before the
    // period began.
    upAddReportReceipt({"R00072", "T00001", "RC-2", SummaryDay(2, 15), ReportMoney(20), ReportMoney(0)});
    // The ids tie the receipt to the invoice. Dated 10 March, the line falls in the period and
    // gives the customer a current amount of -30, so the total balance is 100 - 30 - 20 = 50.
    TReportApplication line;
    line.Id = "L00071";
    line.PaymentId = "R00071";
    line.DocumentId = "I00071";
    line.PartyId = "T00001";
    line.TranDate = SummaryDay(3, 10);
    line.Applied = ReportMoney(30);
    upAddReportReceiptLine(line);
  }
};

// T1 ends on 50 and T3 on -50, so the report total cancels out. This side prints that total as
// "0.00", while a zero amount inside a line prints blank.
TEST_F(BalanceSummaryReportsTest, ReceivableSummaryLinesAndATotalBalanceOfZero) {
  March("AccountsReceivableSummary", "CUST_NO");
  upAddReportCustomer("T00001", "T1", "Summary One");
  upAddReportCustomer("T00002", "T2", "Summary Two");  // all four zero: no line
  upAddReportCustomer("T00003", "T3", "Summary Three");
  CustomerOne();
  // Received within March but applied to nothing, the 50 shows as prepaid and leaves the current
  // column blank. T3 therefore owes 0 + 0 - 50 = -50.
  upAddReportReceipt({"R00073", "T00003", "RC-3", SummaryDay(3, 5), ReportMoney(50), ReportMoney(0)});

  TAccountsReceivableSummaryRpt report;
  const TPageModel model = Pages(report);
  SavePreviewShots(model, "receivable_summary");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustNo"), (Texts{"T1", "T3"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPreviousBalance"), (Texts{"100.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAccuPrePaid"), (Texts{"20.00", "50.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCurrent"), (Texts{"-30.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTotalBalance"), (Texts{"50.00", "-50.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblPreviousBalanceSfx"), Texts{"100.00"});
  // Column sum over both lines, 20 + 50.
  EXPECT_EQ(PrintedTexts(model, "qrpLblAccuPrePaidSfx"), Texts{"70.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblCurrentSfx"), Texts{"-30.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblTotalBalanceSfx"), Texts{"0.00"});
}

// One vendor is owed 40 and the other was paid 40 in advance, so the total balance is zero. Unlike
// the receivable summary, this report prints that total blank.
TEST_F(BalanceSummaryReportsTest, PayableSummaryLeavesAZeroTotalBalanceBlank) {
  March("AccountsPayableSummary", "VEND_NO");
  upAddReportVendor("W00001", "T1", "Vendor One");
  upAddReportVendor("W00002", "T2", "Vendor Two");
  TReportDocument bill;
  bill.Id = "B00071";
  bill.PartyId = "W00001";
  bill.InvoNo = "VI-1";
  bill.TranType = "RECEIVE";
  bill.Date = SummaryDay(2, 10);
  bill.Total = ReportMoney(40);
  upAddReportReceiving(bill);
  // A payment with nothing applied is prepaid in full, which gives T2 a line of -40.
  upAddReportPayment({"P00071", "W00002", "CK-1", SummaryDay(3, 3), ReportMoney(40), ReportMoney(0)});

  TAccountsPayableSummaryRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblPreviousBalance"), "Previous A/P");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTotalBalance"), (Texts{"40.00", "-40.00"}));
  // One empty text is expected, not an empty list: the total label is still on the page, with
  // nothing in it.
  EXPECT_EQ(PrintedTexts(model, "qrpLblTotalBalanceSfx"), Texts{""});
  EXPECT_EQ(PrintedTexts(model, "qrpLblPreviousBalanceSfx"), Texts{"40.00"});
}

// Customers come through a query here, hence the qualified field name. Unlike the receivable
// summary, a customer whose amounts are all zero keeps a line, as long as a rep is assigned.
TEST_F(BalanceSummaryReportsTest, SalesRepSummaryGroupsCustomersUnderTheirRepWithBlankLines) {
  March("AcctsReceivableSumSalesRep", "Customer.Cust_No", "SQL");
  upAddReportCustomer("T00001", "T1", "Summary One", "S00001");
  upAddReportCustomer("T00002", "T2", "Summary Two", "S00001");  // all zero: a line of blanks
  upAddReportCustomer("T00004", "T4", "Summary Four");          // no rep: not listed
  CustomerOne();

  TAcctsReceivableSumSalesRepRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSaleName"), Texts{"Sam Seller"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustNo"), (Texts{"T1", "T2"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTotalBalance"), (Texts{"50.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSaleNoSfx"), Texts{"<< S1>>"});
  // With one rep in the run, the rep's sum and the report total must agree on 50.
  EXPECT_EQ(PrintedTexts(model, "qrpLblRepTotalBalance"), Texts{"50.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblRepCurrent"), Texts{"-30.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblTotalBalanceSfx"), Texts{"50.00"});
}

TEST_F(BalanceSummaryReportsTest, EachBalanceReportRunsByItsKey) {
  TReportOutputRecorder recorder;
  const char* keys[] = {"AccountsReceivableDetail", "AccountsPayableDetail", "AccountsReceivableSummary",
                        "AccountsPayableSummary", "AcctsReceivableSumSalesRep"};
  // The rep is needed for the last key, because the sales-rep summary leaves out customers without
  // one.
  upAddReportCustomer("T00001", "T1", "Summary One", "S00001");
  for (const char* key : keys) {
    // The recorder lives through the whole loop and its outputs add up, so a run is judged by the
    // growth of one and not by the absolute count.
    const std::size_t before = recorder.Outputs.size();
    OpenReportByName(key, true);
    // Stops the test at the first key without output; otherwise back() below would read an empty
    // list or the pages of the previous report.
    ASSERT_EQ(recorder.Outputs.size(), before + 1) << key;
    EXPECT_FALSE(recorder.Outputs.back().Pages.Pages.empty()) << key;
  }
  // No message may have come up during the five runs, and the work tables they made in the id
  // folder must be gone again.
  EXPECT_TRUE(answers_.Texts().empty());
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

}  // namespace
}  // namespace norvik::test
