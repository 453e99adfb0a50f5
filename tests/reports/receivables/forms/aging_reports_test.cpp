// The four aging reports through their pages: lines, group footers, report
// totals and the ratio line, the vendor detail's running balance, the
// no-data message, preview then print, and the runs by key.

#include "reports/receivables/forms/aging_reports.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/query/dataset/program_table.h"
#include "platform/print/quick_report.h"
#include "receivables_report_fixture.h"
#include "reporting/forms/print_launcher.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using Texts = std::vector<std::string>;

TDateTime AgeDay(int Year, int Month, int Day) { return EncodeDate(Year, Month, Day); }

class AgingReportsTest : public ReceivablesReportTest {
 protected:
  // Writes an invoice or a receiving from the same arguments, depending on Customer. Fields not
  // set here, such as Balance, keep the defaults of TReportDocument. Credit and debit memos are
  // passed with a negative Total.
  static void Document(bool Customer, const std::string& Id, const std::string& Party,
                       const std::string& No, const std::string& Type, TDateTime Date, double Total) {
    TReportDocument document;
    document.Id = Id;
    document.PartyId = Party;
    document.InvoNo = No;
    document.TranType = Type;
    document.Date = Date;
    document.Total = ReportMoney(Total);
    Customer ? upAddReportInvoice(document) : upAddReportReceiving(document);
  }

  // The pages of one preview of Report.
  static TPageModel PreviewPages(TReportForm& Report) {
    TReportOutputRecorder recorder;
    Report.qrpQuickReport->Preview();
    if (recorder.Outputs.empty()) return {};
    return recorder.Outputs[0].Pages;
  }
};

// Expected lines as of 31 March: IN-1 is 21 days old with 100 - 60 = 40 open, CM-1 is 39 days old
// with -50, and RC-1 shows its unapplied 100 - 60 as a prepayment of -40.
TEST_F(AgingReportsTest, CustomerDetailListsOpenItemsWithPrepaymentsAndTotalsPerCustomer) {
  const std::string key = "CustomerAgingDetail";
  // Criteria are stored as text under the report's key and must be in place before the preview.
  // The page header prints the same date without the leading zero.
  StoreValue(key, "ASOFDATE", "03/31/2026");
  OnlyTestParties(key, "CUST_NO");
  upAddReportCustomer("T00001", "T1", "Aging One");
  upAddReportCustomer("T00002", "T2", "Aging Two");
  Document(true, "I50001", "T00001", "IN-1", "INVOICE", AgeDay(2026, 3, 10), 100);
  Document(true, "I50002", "T00001", "CM-1", "CREDITMEMO", AgeDay(2026, 2, 20), -50);
  Document(true, "I50003", "T00001", "IN-9", "INVOICE", AgeDay(2026, 4, 1), 70);  // after the as-of date
  // The last two amounts are what was received and how much of it has been applied. The applied 60
  // has to match the application line written next.
  upAddReportReceipt({"R50001", "T00001", "RC-1", AgeDay(2026, 3, 15), ReportMoney(100), ReportMoney(60)});
  TReportApplication line;
  line.Id = "L50001";
  line.PaymentId = "R50001";
  line.DocumentId = "I50001";
  line.PartyId = "T00001";
  line.TranDate = AgeDay(2026, 3, 20);
  line.Applied = ReportMoney(60);
  upAddReportReceiptLine(line);
  // The second customer's invoice is settled: it gets no group at all.
  Document(true, "I50004", "T00002", "IN-2", "INVOICE", AgeDay(2026, 3, 1), 30);
  upAddReportReceipt({"R50002", "T00002", "RC-2", AgeDay(2026, 3, 2), ReportMoney(30), ReportMoney(30)});
  // The same record is used again for the second customer, so every field that differs is set
  // anew. TranDate stays at 20 March, which is still before the as-of date.
  line.Id = "L50002";
  line.Applied = ReportMoney(30);
  line.PaymentId = "R50002";
  line.DocumentId = "I50004";
  line.PartyId = "T00002";
  upAddReportReceiptLine(line);

  // Held by pointer so that the report can be destroyed in the middle of the test, before the
  // check for leftover files.
  auto report = std::make_unique<TCustomerAgingDetailRpt>();
  TReportOutputRecorder recorder;
  report->qrpQuickReport->Preview();
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  // A reference into the recorder's list, not a copy: no further preview may be recorded while it
  // is in use.
  const TPageModel& model = recorder.Outputs[0].Pages;
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblAsofDate"), "As of Date : 3/31/2026");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustNo"), Texts{"T1"});
  // Document number order: the credit memo, the invoice, the receipt.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtNo"), (Texts{"CM-1", "IN-1", "RC-1"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtType"), (Texts{"CREDITMEMO", "INVOICE", "Prepayment"}));
  // The invoice and the receipt, 21 and 16 days old, share the column up to 30 days. The memo is
  // in the next one, so its cell here is blank.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxt30"), (Texts{"", "40.00", "-40.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxt31"), (Texts{"-50.00", "", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBalance"), (Texts{"-50.00", "40.00", "-40.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblCustNoSfx"), Texts{"<< T1 >>"});
  // 40 - 40 = 0, and this report prints a zero total as a blank. The balance footer below keeps
  // only the memo's -50.
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroup30Sfx"), Texts{""});
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroup31Sfx"), Texts{"-50.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroupBalanceSfx"), Texts{"-50.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblTotal30Sfx"), Texts{""});
  EXPECT_EQ(PrintedTexts(model, "qrpLblTotalBalanceSfx"), Texts{"-50.00"});

  TempDir dir;
  recorder.Outputs[0].WritePdf(dir.file("aging.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("aging.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  // The page text is attached to the failure message, since a bare "not found" would not show what
  // the PDF contains.
  EXPECT_NE(pages[0].find("Prepayment"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("-40.00"), std::string::npos) << pages[0];
  SavePreviewShots(model, "customer_aging_detail", {{1280, 800}, {1024, 768}});
  // The report has to be gone before the folder is checked, because its temporary files are
  // expected to disappear with it.
  report.reset();
  EXPECT_TRUE(IdFolderTmpFiles().empty());
  EXPECT_TRUE(answers_.Texts().empty());
}

// Separates two kinds of nothing: Aging One has open items that add up to zero and still gets a
// line, while Aging Three has no items and gets none.
TEST_F(AgingReportsTest, CustomerSummaryPrintsALineOfBlanksForItemsThatCancelAndTheRatioLine) {
  const std::string key = "CustomerAgingSummary";
  StoreValue(key, "ASOFDATE", "03/31/2026");
  OnlyTestParties(key, "CUST_NO");
  upAddReportCustomer("T00001", "T1", "Aging One");
  upAddReportCustomer("T00002", "T2", "Aging Two");
  upAddReportCustomer("T00003", "T3", "Aging Three");
  Document(true, "I60001", "T00001", "IN-1", "INVOICE", AgeDay(2026, 3, 10), 100);
  // Nothing of this receipt is applied, so the invoice of 100 stays open and the full 100 stands
  // against it in the same age column.
  upAddReportReceipt({"R60001", "T00001", "RC-1", AgeDay(2026, 3, 15), ReportMoney(100), ReportMoney(0)});
  // These three invoices are 11, 39 and 131 days old on 31 March, so they fill the first, second
  // and last columns and leave the 61 column empty.
  Document(true, "I60002", "T00002", "IN-2", "INVOICE", AgeDay(2026, 3, 20), 25);
  Document(true, "I60003", "T00002", "IN-3", "INVOICE", AgeDay(2026, 2, 20), 25);
  Document(true, "I60004", "T00002", "IN-4", "INVOICE", AgeDay(2025, 11, 20), 50);

  TCustomerAgingSummaryRpt report;
  const TPageModel model = PreviewPages(report);
  ASSERT_EQ(model.PageCount(), 1);
  SavePreviewShots(model, "customer_aging_summary");
  // By name: One, (Three has nothing open), Two.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustNo"), (Texts{"T1", "T2"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxt30"), (Texts{"", "25.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBalance"), (Texts{"", "100.00"}));
  // The three arrays run in parallel, and the column texts are parts of the label names. A ratio
  // is the column's total over the balance total: 25 / 100 = 0.25. An empty column prints a blank
  // total but a ratio of 0.00.
  const char* columns[] = {"30", "31", "61", "90", "Balance"};
  const char* totals[] = {"25.00", "25.00", "", "50.00", "100.00"};
  const char* ratios[] = {"0.25", "0.25", "0.00", "0.50", "1.00"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(PrintedTexts(model, std::string("qrpLblTotal") + columns[i] + "Sfx"), Texts{totals[i]}) << i;
    EXPECT_EQ(PrintedTexts(model, std::string("qrpLblRatio") + columns[i] + "Sfx"), Texts{ratios[i]}) << i;
  }
  // The summary equals the detail summed per customer.
  StoreValue("CustomerAgingDetail", "ASOFDATE", "03/31/2026");
  // Criteria belong to one report key, so the detail needs the date and the customer limit stored
  // again under its own.
  OnlyTestParties("CustomerAgingDetail", "CUST_NO");
  TCustomerAgingDetailRpt detail;
  const TPageModel lines = PreviewPages(detail);
  EXPECT_EQ(PrintedTexts(lines, "qrpLblGroupBalanceSfx"), (Texts{"", "100.00"}));
}

// Vendor detail lines carry a running balance instead of the item's own: 10, then 10 - 4 = 6, then
// 6 + 6 = 12. It starts again at 100 for the second vendor and ends at 0 after the unapplied
// payment.
TEST_F(AgingReportsTest, VendorDetailRunsABalancePerVendorAndTheSummarySkipsVendorsThatCancel) {
  for (const std::string key : {"VendorAgingDetail", "VendorAgingSummary"}) {
    StoreValue(key, "ASOFDATE", "03/31/2026");
    OnlyTestParties(key, "VEND_NO");
  }
  upAddReportVendor("W00001", "T1", "Vendor One");
  upAddReportVendor("W00002", "T2", "Vendor Two");
  Document(false, "B70001", "W00001", "A1", "RECEIVE", AgeDay(2026, 3, 10), 10);
  Document(false, "B70002", "W00001", "A2", "DEBITMEMO", AgeDay(2026, 3, 11), -4);
  // 78 days old on 31 March, so it lands in the 61 column while A1 and A2, at 21 and 20 days,
  // share the first one.
  Document(false, "B70003", "W00001", "A3", "RECEIVE", AgeDay(2026, 1, 12), 6);
  Document(false, "B70004", "W00002", "B1", "RECEIVE", AgeDay(2026, 3, 10), 100);
  upAddReportPayment({"P70001", "W00002", "CK-1", AgeDay(2026, 3, 12), ReportMoney(100), ReportMoney(0)});

  TVendorAgingDetailRpt detail;
  const TPageModel model = PreviewPages(detail);
  SavePreviewShots(model, "vendor_aging_detail");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtNo"), (Texts{"A1", "A2", "A3", "B1", "CK-1"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBalance"), (Texts{"10.00", "6.00", "12.00", "100.00", "0.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblCustNoSfx"), (Texts{"<< T1 >>", "<< T2 >>"}));
  // A zero balance prints as 0.00 here, whereas the age columns of the same footer turn blank at
  // zero.
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroupBalanceSfx"), (Texts{"12.00", "0.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroup30Sfx"), (Texts{"6.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroup61Sfx"), (Texts{"6.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblTotal30Sfx"), Texts{"6.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblTotalBalanceSfx"), Texts{"12.00"});

  TVendorAgingSummaryRpt summary;
  const TPageModel rows = PreviewPages(summary);
  // Vendor Two's 100 - 100 cancels and the vendor is left out altogether, unlike the customer
  // summary, which prints a line of blanks in that case.
  EXPECT_EQ(PrintedTexts(rows, "qrpDBTxtCustNo"), Texts{"T1"});
  EXPECT_EQ(PrintedTexts(rows, "qrpDBTxtBalance"), Texts{"12.00"});
}

// No as-of date is stored, and the first run comes before any test customer exists. The later part
// previews and prints from one report object to show that the second run is not affected by the
// first.
TEST_F(AgingReportsTest, NoCustomerShowsTheNoDataMessageAndPreviewThenPrintGiveTheSamePages) {
  OnlyTestParties("CustomerAgingDetail", "CUST_NO");
  {
    TCustomerAgingDetailRpt report;
    TReportOutputRecorder recorder;
    report.qrpQuickReport->Preview();
    EXPECT_TRUE(recorder.Outputs.empty());
    // The text is compared exactly, so the two spaces between "data" and "to" are part of the
    // expected message.
    EXPECT_EQ(answers_.Texts(), Texts{"There is no data  to display"});
  }
  upAddReportCustomer("T00001", "T1", "Aging One");
  Document(true, "I80001", "T00001", "IN-1", "INVOICE", AgeDay(2026, 3, 10), 100);
  TCustomerAgingDetailRpt report;
  TReportOutputRecorder recorder;
  report.qrpQuickReport->Preview();
  report.qrpQuickReport->Print();
  ASSERT_EQ(recorder.Outputs.size(), 2u);
  // The dumps turn each set of pages into comparable text, so a difference anywhere on the pages
  // fails the test.
  EXPECT_EQ(recorder.Outputs[0].Pages.Dump(), recorder.Outputs[1].Pages.Dump());
  // Today (15 Apr) is the as-of date without a stored one: 36 days.
  EXPECT_EQ(PrintedTexts(recorder.Outputs[1].Pages, "qrpDBTxt31"), Texts{"100.00"});
}

// Opens every report by its key alone, as a check that the key leads to a report that produces
// pages. The contents are not compared here.
TEST_F(AgingReportsTest, EachReportRunsByItsKey) {
  // The base books hold an open invoice; a bill still unpaid joins them.
  upAddReportVendor("W00001", "T1", "Vendor One");
  TReportDocument bill;
  bill.Id = "B90001";
  bill.PartyId = "W00001";
  bill.ReceNo = "RC-9";
  bill.TranType = "RECEIVE";
  bill.Date = AgeDay(2026, 4, 1);
  bill.Total = ReportMoney(10);
  bill.Balance = ReportMoney(10);
  upAddReportReceiving(bill);
  TReportOutputRecorder recorder;
  const char* keys[] = {"CustomerAgingDetail", "CustomerAgingSummary", "VendorAgingDetail",
                        "VendorAgingSummary", "OpenInvoiceCustomer", "UnpaidBillVendor"};
  for (const char* key : keys) {
    // One recorder collects all the runs, so the count before each run shows whether that key
    // added exactly one output.
    const std::size_t before = recorder.Outputs.size();
    OpenReportByName(key, true);
    // Has to stop the test on failure: without a new output, back() would return the previous
    // report's pages, or nothing at all on the first run.
    ASSERT_EQ(recorder.Outputs.size(), before + 1) << key;
    EXPECT_FALSE(recorder.Outputs.back().Pages.Pages.empty()) << key;
  }
  EXPECT_TRUE(answers_.Texts().empty());
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

}  // namespace
}  // namespace norvik::test
