// The commission report through its pages: invoices of the period by sales
// rep, the commission and its totals, the currency rule, the period read
// afresh in every run, the stored order and criteria, and the PDF.

#include "reports/analysis/forms/commission_report_form.h"

#include <gtest/gtest.h>

#include "analysis_report_fixture.h"
#include "platform/print/bands.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Runs the commission report against invoices written straight into the document tables and
// compares the text printed by each named control with worked amounts. A test first stores the
// period and any currency, order or criterion rows under the report's key, then writes its
// invoices and previews the form through Pages, which hands back the recorded page model. The
// stored rows and the program settings are the only inputs besides the documents, so they must be
// in place before the preview. Two tests also write the recorded output as a PDF and search its
// text.
constexpr const char* kCommissionKey = "CommissionReport";

class CommissionReportTest : public AnalysisReportTest {
 protected:
  // The base fixture sets the print formats but not the currency settings, so both are pinned
  // here. Every test starts with USD as home currency and conversion off, whatever ran before.
  CommissionReportTest() {
    rows_.SalesRep("S00001", "S1", "Sam One");
    ProgramSettings().gHomeCurrency = "USD";
    ProgramSettings().gMultipleCurrency = false;
  }
  // ProgramSettings outlives the test. Without this reset, a test that turns several currencies on
  // would leave them on for tests of other fixtures in the same process.
  ~CommissionReportTest() override { ProgramSettings().gMultipleCurrency = false; }

  // An invoice (or another type) of the fixture customer with its commission
  // fields and, when a currency is given, one line in it.
  void Invoice(const std::string& No, TDateTime Date, double SubTotal, double Disc, double Rate,
               const std::string& SaleId = "S00001", const std::string& TranType = "INVOICE",
               const std::string& CurId = "", double RateFr = 0, double RateTo = 0) {
    TDocRowSet doc;
    doc.No = No;
    doc.TranType = TranType;
    doc.Date = Date;
    doc.PartyId = company_.CustomerId();
    doc.PartyName = "Fixture Customer";
    doc.SaleId = SaleId;
    doc.SubTotal = Currency::FromDouble(SubTotal);
    doc.Extra = {{"DISC_AMT", Variant(Currency::FromDouble(Disc))}, {"COMM_RATE", Variant(Rate)}};
    // The currency and its rates sit on the line, not on the header. An invoice written without
    // CurId therefore has no currency to print or convert from.
    if (!CurId.empty()) {
      TDocLineRow line;
      line.PartNo = "WIDGET";
      line.Qty = 1;
      line.ExtPrice = doc.SubTotal;
      line.CurId = CurId;
      line.RateFr = RateFr;
      line.RateTo = RateTo;
      doc.Lines.push_back(line);
    }
    rows_.Document(TDocKind::Sales, doc);
  }
  // Both ends of the period are stored in one value, separated by a comma, and both days belong to
  // the period.
  static void StoreMarchPeriod() { SetReportValue(kCommissionKey, "Date", "03/01/2026,03/31/2026"); }
};

TEST_F(CommissionReportTest, InvoicesOfThePeriodByRepWithTheirCommissions) {
  StoreMarchPeriod();
  Invoice("I001", AnalysisDay(3, 1), 1000, 100, 5);          // the first day
  Invoice("I002", AnalysisDay(3, 31), 200, 0, 10);           // the last day
  Invoice("I003", AnalysisDay(3, 15), 300, 0, 0, "");        // no rep, rate 0
  // The unknown rep is not dropped: this invoice lands in the same blank group as I003, which has
  // no rep at all.
  Invoice("I004", AnalysisDay(3, 16), 50, 0, 10, "S09999");  // a rep missing from the master
  // This credit memo lies inside the period and has a rep, so only its type can keep it out.
  Invoice("C001", AnalysisDay(3, 10), -500, 0, 5, "S00001", "CREDITMEMO");
  Invoice("I005", AnalysisDay(4, 1), 700, 0, 5);
  Invoice("I006", AnalysisDay(2, 28), 700, 0, 5);

  TCommissionReportRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSalesRepNo"), (Texts{"", "S1"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSalesRepName"), (Texts{"", "Sam One"}));
  // The blank group comes before S1, and invoices run by number inside each group.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceNo"), (Texts{"I003", "I004", "I001", "I002"}));
  // The commission is taken on the subtotal less the discount: I001 gives 1000 - 100 = 900.00, and
  // 5 percent of that is the 45.00 expected below.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCommissionableSales"), (Texts{"300.00", "50.00", "900.00", "200.00"}));
  // A rate of zero prints as blank, not as 0.00, and so does the commission it yields.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCommRates"), (Texts{"", "10.00", "5.00", "10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCommAmt"), (Texts{"", "5.00", "45.00", "20.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerSfx"), (Texts{"<<  >>", "<< S1 >>"}));
  // The blank group holds only the 5.00 of I004; S1 has 45.00 + 20.00 = 65.00. Together they make
  // the 70.00 of the report total.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmountSfx"), (Texts{"5.00", "65.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmountSfx1"), Texts{"70.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCurrSfx1"), Texts{"USD"});
  EXPECT_TRUE(PrintedTexts(model, "qrpDBTxtCurr").empty());
  EXPECT_EQ(PrintedTexts(model, "qrpLblInvoDate"), Texts{"Invoice date : 3/1/2026 ~ 3/31/2026"});

  // Without a stored period the next run has zero dates, not this run's.
  SetReportValue(kCommissionKey, "Date", "");
  EXPECT_TRUE(Pages(report).Pages.empty());
  EXPECT_EQ(answers_.Texts(), Texts{"There is no data  to display"});
}

TEST_F(CommissionReportTest, LinesConvertOnlyWhenAskedTotalsAlwaysWithSeveralCurrencies) {
  StoreMarchPeriod();
  ProgramSettings().gMultipleCurrency = true;
  // The rates 2 and 1 convert by 2 / 1, so the commission of 45.00 in EUR becomes 90.00 in the
  // home currency.
  Invoice("I001", AnalysisDay(3, 5), 1000, 100, 5, "S00001", "INVOICE", "EUR", 2, 1);
  Invoice("I002", AnalysisDay(3, 6), 200, 0, 10);  // no lines: no currency, no conversion
  struct TCase {
    const char* Currency;
    Texts Lines;
  };
  // The stored CURRENCY value changes only the line of I001, 45.00 or 90.00. I002 has no currency
  // and prints 20.00 in both cases.
  const TCase cases[] = {{"N", {"45.00", "20.00"}}, {"Y", {"90.00", "20.00"}}};
  for (const TCase& c : cases) {
    SetReportValue(kCommissionKey, "CURRENCY", c.Currency);
    TCommissionReportRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCommAmt"), c.Lines) << c.Currency;
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCurr"), (Texts{"EUR", ""})) << c.Currency;
    // The rep's total is 90.00 + 20.00 = 110.00 even in the "N" case, where the lines above it
    // print 45.00 and 20.00 and so do not add up to it.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmountSfx"), Texts{"110.00"}) << c.Currency;
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCurrSfx"), Texts{"USD"}) << c.Currency;
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmountSfx1"), Texts{"110.00"}) << c.Currency;
    // The PDF is checked in the "N" case, where the unconverted 45.00 and the converted 110.00
    // must appear on the same page.
    if (std::string(c.Currency) == "N") {
      TempDir dir;
      recorder_.Outputs.back().WritePdf(dir.file("commission.pdf"));
      const std::vector<std::string> pages = PdfPageTexts(dir.file("commission.pdf"));
      ASSERT_EQ(pages.size(), 1U);
      for (const char* text : {"Commission Report", "Sam One", "900.00", "45.00", "110.00", "EUR"}) {
        EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
      }
      SaveAnalysisPreviews(model, "commission_report");
    }
  }
}

// With a single invoice the gap between line and total is the conversion alone: 900.00 at 5
// percent is 45.00 on the line and 45.00 * 2 / 1 = 90.00 in the total.
TEST_F(CommissionReportTest, TheTotalOfARepHoldsTheLineConvertedToTheHomeCurrency) {
  StoreMarchPeriod();
  ProgramSettings().gMultipleCurrency = true;
  SetReportValue(kCommissionKey, "CURRENCY", "N");
  Invoice("I001", AnalysisDay(3, 5), 1000, 100, 5, "S00001", "INVOICE", "EUR", 2, 1);
  TCommissionReportRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCommAmt"), Texts{"45.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmountSfx"), Texts{"90.00"});
  TempDir dir;
  recorder_.Outputs.back().WritePdf(dir.file("commission_rep.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("commission_rep.pdf"));
  ASSERT_EQ(pages.size(), 1U);
  for (const char* text : {"45.00", "90.00"}) EXPECT_NE(pages[0].find(text), std::string::npos) << text;
}

TEST_F(CommissionReportTest, TheStoredOrderSortsEachRepsInvoicesAndCriteriaFilterTheRows) {
  StoreMarchPeriod();
  rows_.SalesRep("S00002", "S2", "Sue Two");
  // I002 is written first and has the earlier date, so the order by number and the stored order
  // give different sequences for S1.
  Invoice("I002", AnalysisDay(3, 1), 100, 0, 10);
  Invoice("I001", AnalysisDay(3, 20), 100, 0, 20);
  Invoice("I003", AnalysisDay(3, 2), 100, 0, 30, "S00002");
  {
    TCommissionReportRpt report;
    EXPECT_EQ(PrintedTexts(Pages(report), "qrpDBTxtInvoiceNo"), (Texts{"I001", "I002", "I003"}));
  }
  TReportRow order;
  order.FormName = kCommissionKey;
  order.CriteriaType = "Order";
  order.TableType = "TABLE";
  // The stored name carries a "by" prefix that the group's data field, SALE_NO1, does not have.
  order.FieldName = "bySALE_NO1";
  order.Name = "dbtblCommission";
  AddReportRow(order);
  {
    TCommissionReportRpt report;
    // Checked before the preview: the stored order has already reached the group once the form is
    // constructed.
    EXPECT_EQ(report.qrpGroup->DataField(), "SALE_NO1");
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceNo"), (Texts{"I002", "I001", "I003"}));
    // S1 earns 10.00 + 20.00 and S2 earns 30.00, each on 100.00, so the subtotals match by value
    // while the rates differ.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmountSfx"), (Texts{"30.00", "30.00"}));
  }
  TReportRow criterion;
  criterion.FormName = kCommissionKey;
  criterion.TableType = "TABLE";
  criterion.FieldName = "SALE_NO";
  criterion.FieldDesName = "Sales Rep. No.";
  criterion.Operator = "=";
  // The value carries its own quotes because it is stored as an SQL literal.
  criterion.ParaMemo = "'S2'";
  criterion.FieldDes = "= 'S2'";
  criterion.Name = "Criteria1";
  AddReportRow(criterion);
  TCommissionReportRpt report;
  const TPageModel model = Pages(report);
  // The order row is still stored, so the criterion is applied together with it. Only S2's invoice
  // remains and the report total falls from 60.00 to 30.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceNo"), Texts{"I003"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmountSfx1"), Texts{"30.00"});
}

}  // namespace
}  // namespace norvik::test
