// The receivable and payable details through their pages for March 2026:
// the brought-forward balance and prepaid, the period's lines with their
// running balance, zero totals on both sides, and the PDF.

#include "reports/receivables/forms/balance_detail_reports.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/print/quick_report.h"
#include "receivables_report_fixture.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using Texts = std::vector<std::string>;

TDateTime DetailDay(int Month, int Day) { return EncodeDate(2026, Month, Day); }

class BalanceDetailReportsTest : public ReceivablesReportTest {
 protected:
  // Stores the period as one text, first and last day separated by a comma, and limits the report
  // to the test's own parties. Both reports read it from their own key, so it is called with that
  // key before the report is built.
  static void March(const std::string& Key, const std::string& Field) {
    StoreValue(Key, "Date", "03/01/2026,03/31/2026");
    OnlyTestParties(Key, Field);
  }
  // Uses the caller's recorder, which must already exist, so that the test can still write the PDF
  // from the recorded output afterwards. Without any output the result is an empty model.
  static TPageModel Pages(TReportForm& Report, TReportOutputRecorder& Recorder) {
    Report.qrpQuickReport->Preview();
    return Recorder.Outputs.empty() ? TPageModel() : Recorder.Outputs.back().Pages;
  }
};

// Detail One starts at 100 brought forward less 50 prepaid, so at 50. The memo of -50 brings it to
// 0 and the application of 100 to -100. Detail Three has no lines in March and keeps its 30.
TEST_F(BalanceDetailReportsTest, ReceivableDetailBringsTheBalanceForwardAndRunsItDownTheLines) {
  March("AccountsReceivableDetail", "CUST_NO");
  upAddReportCustomer("T00001", "T1", "Detail One");
  upAddReportCustomer("T00002", "T2", "Detail Two");  // nothing at all: no group
  upAddReportCustomer("T00003", "T3", "Detail Three");
  TReportDocument invoice;
  invoice.Id = "I00061";
  invoice.PartyId = "T00001";
  invoice.InvoNo = "IN-1";
  invoice.Date = DetailDay(2, 20);
  invoice.Total = ReportMoney(100);
  upAddReportInvoice(invoice);
  // The record is reused from here on, so values left over from the previous document count unless
  // they are overwritten.
  invoice.Id = "I00062";
  invoice.InvoNo = "CM-1";
  invoice.TranType = "CREDITMEMO";
  invoice.Date = DetailDay(3, 5);
  invoice.Total = ReportMoney(-50);
  invoice.Subtotal = ReportMoney(-50);
  upAddReportInvoice(invoice);
  upAddReportReceipt({"R00061", "T00001", "RC-1", DetailDay(3, 10), ReportMoney(100), ReportMoney(100)});
  // Nothing of RC-2 is applied, so it yields no line. Its 50 shows up as the prepaid amount in the
  // group header.
  upAddReportReceipt({"R00062", "T00001", "RC-2", DetailDay(3, 20), ReportMoney(50), ReportMoney(0)});
  TReportApplication line;
  // Ties receipt R00061 to invoice I00061. The applied 100 matches the applied amount on the
  // receipt, and the line's date in March puts it among the period's lines.
  line.Id = "L00061";
  line.PaymentId = "R00061";
  line.DocumentId = "I00061";
  line.PartyId = "T00001";
  line.InvoNo = "IN-1";
  line.RefNo = "RC-1";
  line.TranDate = DetailDay(3, 10);
  line.Applied = ReportMoney(100);
  upAddReportReceiptLine(line);
  // The third customer's invoice of 30 is before the period and still open.
  invoice.Id = "I00063";
  invoice.PartyId = "T00003";
  invoice.InvoNo = "IN-3";
  invoice.TranType = "INVOICE";
  invoice.Date = DetailDay(1, 5);
  invoice.Total = ReportMoney(30);
  // Clears the -50 left in the record by the credit memo.
  invoice.Subtotal = ReportMoney(0);
  upAddReportInvoice(invoice);

  auto report = std::make_unique<TAccountsReceivableDetailRpt>();
  TReportOutputRecorder recorder;
  const TPageModel model = Pages(*report, recorder);
  ASSERT_EQ(model.PageCount(), 1);
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblPeriod"), "Period : 3/1/2026 ~ 3/31/2026");
  // By name: One, Three; Two has nothing.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustNo"), (Texts{"T1", "T3"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPreviousBalance"), (Texts{"100.00", "30.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAccuPrePaid"), (Texts{"50.00", "0.00"}));
  // The credit memo, then the application under the invoice's number.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtRefNo"), (Texts{"CM-1", "RC-1"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTotal"), (Texts{"-50.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPayment"), (Texts{"", "100.00"}));
  // Only Detail One has lines: 100 - 50 - 50 = 0, then 0 - 100 = -100.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBalance"), (Texts{"0.00", "-100.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblCustNoSfx"), (Texts{"<< T1 >>", "<< T3 >>"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBalanceSfx"), (Texts{"-100.00", "30.00"}));
  // Totals of zero print on the receivable side.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPayment"), (Texts{"100.00", "0.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcTaxSfx"), Texts{"0.00"});
  // The two group balances added up: -100 + 30 = -70.
  EXPECT_EQ(PrintedTexts(model, "qrpLblReportBalance"), Texts{"-70.00"});

  TempDir dir;
  // Outputs[0] is sure to exist, because the page count check above would have stopped the test on
  // an empty model.
  recorder.Outputs[0].WritePdf(dir.file("detail.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("detail.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("-100.00"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Balance from previous period"), std::string::npos) << pages[0];
  SavePreviewShots(model, "receivable_detail", {{1280, 800}, {1024, 768}});
  report.reset();
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

// A single bill from before the period, so the group has a brought-forward balance but no lines
// and no prepaid. Where the receivable detail prints 0.00 for these, the payable detail prints
// blanks.
TEST_F(BalanceDetailReportsTest, PayableDetailLeavesZeroTotalsAndAnEmptyPrepaidLineOut) {
  March("AccountsPayableDetail", "VEND_NO");
  upAddReportVendor("W00001", "T1", "Vendor One");
  TReportDocument bill;
  bill.Id = "B00061";
  bill.PartyId = "W00001";
  bill.InvoNo = "VI-1";
  bill.TranType = "RECEIVE";
  bill.Date = DetailDay(2, 10);
  bill.Total = ReportMoney(80);
  upAddReportReceiving(bill);

  TAccountsPayableDetailRpt report;
  TReportOutputRecorder recorder;
  const TPageModel model = Pages(report, recorder);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPreviousBalance"), Texts{"80.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAccuPrePaid"), Texts{""});
  const TPrintedBand* header = model.Page(1).Band("qrpGroupHeader");
  // The band is checked before its height is read, since a missing header would otherwise crash
  // the test run instead of failing this one test.
  ASSERT_NE(header, nullptr);
  // The exact height shows that the band closes up when the prepaid line is empty, which a blank
  // text alone would not prove.
  EXPECT_EQ(header->Rect.Height, 18);
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPayment"), Texts{""});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPaymentSfx"), Texts{""});
  // With no lines in March, the closing balance is the 80 brought forward, unchanged.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBalanceSfx"), Texts{"80.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblReportBalance"), Texts{"80.00"});
}

}  // namespace
}  // namespace norvik::test
