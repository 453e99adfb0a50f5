// The gross-profit analyses through their pages: the keyed reports' lines,
// margins, shares and totals with their formats, the per-document report,
// the four cuts by item with their sort orders and the footer's average
// price, two processes at once, a fill that fails, and the PDF.

#include "reports/analysis/forms/gross_profit_report_forms.h"

#include <gtest/gtest.h>

#include <memory>

#include "analysis_report_fixture.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/database_error.h"
#include "platform/print/bands.h"
#include "reporting/forms/print_launcher.h"
#include "reports/analysis/forms/product_gross_profit_forms.h"
#include "support/forked_process.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Header writes documents with totals only, for the reports by customer, region, sales rep and
// document; LinesDoc writes documents with lines, for the cuts by item. Both store through rows_
// and number their documents from the shared counter documents_, so a number is not used twice
// within a test.
class GrossProfitReportsTest : public AnalysisReportTest {
 protected:
  // A sales header with its cost total.
  std::string Header(const std::string& CustId, const std::string& TranType, double SubTotal, double Cost,
                     const std::string& Region = "", const std::string& SaleId = "") {
    TDocRowSet doc;
    doc.No = "G" + std::to_string(++documents_);
    doc.TranType = TranType;
    doc.Date = AnalysisDay(3, 10);
    doc.PartyId = CustId;
    doc.Region = Region;
    doc.SaleId = SaleId;
    // The amounts are taken with the sign the caller gives: a credit memo must be passed as
    // negative sales and negative cost, or it would raise the totals.
    doc.SubTotal = Currency::FromDouble(SubTotal);
    doc.TotalCost = Cost;
    return rows_.Document(TDocKind::Sales, doc);
  }
  // A sales document of lines (the header's amounts are the lines' sums).
  void LinesDoc(const std::string& CustId, const std::string& TranType, TDateTime Date,
                std::vector<TDocLineRow> Lines, const std::string& SaleId = "") {
    TDocRowSet doc;
    doc.No = "L" + std::to_string(++documents_);
    doc.TranType = TranType;
    doc.Date = Date;
    doc.PartyId = CustId;
    // Any customer other than the fixture's gets this one name, so a third customer in a test
    // would print as Beta Stores too.
    doc.PartyName = CustId == company_.CustomerId() ? "Fixture Customer" : "Beta Stores";
    doc.SaleId = SaleId;
    // The lines are taken by reference because the item ids are written back into them. Only the
    // sales amount is summed for the header; the cost stays on the lines as a unit cost.
    for (TDocLineRow& line : Lines) {
      doc.SubTotal += line.ExtPrice;
      // The items of the fixture, whose descriptions the reports read from the item master.
      if (line.PartNo == "WIDGET" || line.PartNo == "BOLT") line.InventId = company_.ItemId(line.PartNo);
    }
    // Has to follow the loop, since the vector is empty for practical purposes once it is moved
    // from.
    doc.Lines = std::move(Lines);
    rows_.Document(TDocKind::Sales, doc);
  }
  static TDocLineRow Line(const std::string& PartNo, double Qty, double Price, double Cost,
                          const std::string& Desc = "") {
    TDocLineRow line;
    line.PartNo = PartNo;
    line.PartDesc = Desc;
    line.Qty = Qty;
    line.UnitPrice = Price;
    // The extended price carries the sign of the quantity: -2 at 20.00 gives -40.00. Cost is given
    // per unit, so the reports have to multiply it by the quantity themselves.
    line.ExtPrice = Currency::FromDouble(Qty * Price);
    line.UnitCost = Cost;
    return line;
  }
  // C001: an invoice of 1,000.00 (cost 600.00) and a credit memo of -200.00
  // (cost -120.00); C002 "Beta Stores": an invoice of 200.00 (cost 120.00);
  // an opening balance that never counts.
  void TwoCustomers() {
    // Without the opening balance the net figures are 800.00 sales and 480.00 cost for C001, and
    // 200.00 and 120.00 for C002, 400.00 gross profit in all. The opening balance is large enough
    // to upset every total if it were counted.
    rows_.Customer("C00002", "C002", "Beta Stores");
    Header(company_.CustomerId(), "INVOICE", 1000, 600);
    Header(company_.CustomerId(), "CREDITMEMO", -200, -120);
    Header("C00002", "INVOICE", 200, 120);
    Header("C00002", "BEGBAL", 5000, 10);
  }
};

TEST_F(GrossProfitReportsTest, CustomerLinesMarginsSharesAndTotals) {
  TwoCustomers();
  TGPACustomerRpt report;
  const TPageModel model = Pages(report);
  // Sorted by name: Beta Stores, then Fixture Customer.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustNo"), (Texts{"C002", "C001"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSalesAmount"), (Texts{"200.00", "800.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCost"), (Texts{"120.00", "480.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGrossProfit"), (Texts{"80.00", "320.00"}));
  // Margin is gross profit over the customer's own sales: 80 / 200 and 320 / 800 both give 40 %.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMargin"), (Texts{"40.00", "40.00"}));
  // Share is gross profit over the gross profit of all customers: 80 / 400 is 20 % and 320 / 400
  // is 80 %.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercent"), (Texts{"20.00", "80.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblCustNoSfx"), Texts{"Total"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcSalesAmount"), Texts{"1,000.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcGrossProfit"), Texts{"400.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPercent"), Texts{"100.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMarginSfx"), Texts{""});
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblReportTitle"), " Gross Profit Analysis By Customer");

  // A stored order picks the work table's other index; a second run starts afresh.
  TReportRow order;
  // The row is tied to the report by its form name, and FieldName carries the index to use. By
  // customer number C001 comes first, the reverse of the order by name above, so the change is
  // visible.
  order.FormName = "GPACustomer";
  order.CriteriaType = "Order";
  order.TableType = "TABLE";
  order.FieldName = "byCust_No";
  order.Name = "dbtblGPANCust";
  AddReportRow(order);
  // Runs the same form object again on purpose: sums or work rows left from the first run would
  // show in the lines or in the total share.
  const TPageModel again = Pages(report);
  EXPECT_EQ(PrintedTexts(again, "qrpDBTxtCustNo"), (Texts{"C001", "C002"}));
  EXPECT_EQ(PrintedTexts(again, "qrpDBCalcPercent"), Texts{"100.00"});
}

TEST_F(GrossProfitReportsTest, TheStoredPeriodLimitsTheDocuments) {
  TwoCustomers();
  // Dated in April, while the documents of TwoCustomers are all dated 10 March. If the period were
  // ignored, C001 would show 1,799.00 instead of 800.00.
  Sale(company_.CustomerId(), "INVOICE", 999, AnalysisDay(4, 20));
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(kReportTable);
  table.Open();
  // Fatal, because Edit would otherwise change whatever row the cursor stands on. The search needs
  // both fields, as a report has more than one kind of criterion.
  ASSERT_TRUE(table.Locate("RscFormName;RscCriteriaType", Variant::FromArray({Variant("GPACustomer"), Variant("DATERANGE")}),
                           {}));
  table.Edit();
  // The period is stored as two dates with a comma between them and leading zeros; the page prints
  // it without the zeros and with a tilde.
  table.FieldByName("RscParaMemo")->SetAsString("03/01/2026,03/31/2026");
  table.Post();
  TGPACustomerRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSalesAmount"), (Texts{"200.00", "800.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblPeriod"), Texts{"Period : 3/1/2026 ~ 3/31/2026"});
}

TEST_F(GrossProfitReportsTest, ZeroSalesZeroTotalAndNegativeTotals) {
  rows_.Customer("C00002", "C002", "Beta Stores");
  // Fixture Customer: sales sum to 0 with a cost of 60; Beta Stores earns 60.
  Header(company_.CustomerId(), "INVOICE", 100, 60);
  Header(company_.CustomerId(), "CREDITMEMO", -100, 0);
  Header("C00002", "INVOICE", 100, 40, "EAST");
  {
    // The block ends the form's life before the region report is built on the same documents.
    TGPACustomerRpt report;
    const TPageModel model = Pages(report);
    // Amounts of zero print as blanks. Fixture Customer has 100 - 100 = 0 sales against a cost of
    // 60, so its line still shows a gross profit of -60.00.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSalesAmount"), (Texts{"100.00", ""}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCost"), (Texts{"40.00", "60.00"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGrossProfit"), (Texts{"60.00", "-60.00"}));
    // With zero sales there is nothing to divide by, so the margin is blank. The shares are blank
    // on both lines for the same reason: the total gross profit is 60 - 60 = 0.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMargin"), (Texts{"60.00", ""}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercent"), (Texts{"", ""}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPercent"), Texts{""});
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcGrossProfit"), Texts{""});
  }
  {
    TGPARegionRpt report;
    const TPageModel model = Pages(report);
    // Regions run in descending order, which puts the empty region of Fixture Customer last.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtArea"), (Texts{"EAST", ""}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercent"), (Texts{"", ""}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPercent"), Texts{""});
  }
  // Negative totals: the gross profit in the number format, the customer
  // report's sales in the currency format whatever the sign.
  Header(company_.CustomerId(), "CREDITMEMO", -300, -100);
  // Format 0 puts negative currency in parentheses, which makes it easy to tell from the minus
  // sign of the number format. Sales are now 0 + 100 - 300 = -200 and costs 60 + 40 - 100 = 0, so
  // both totals are -200 and differ only in format.
  ProgramSettings().FormatSettings.NegCurrFormat = 0;
  TGPACustomerRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcSalesAmount"), Texts{"(200.00)"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcGrossProfit"), Texts{"-200.00"});
}

TEST_F(GrossProfitReportsTest, RegionsDescendOwnTypesCountAndLargeSharesTurnScientific) {
  // Makes CASHSALE a receivable type of the company, so that the report counts the document below.
  // BEGBAL stays out, which is why no WEST line is expected.
  AddArTranType("CASHSALE");
  rows_.Customer("C00002", "C002", "Beta Stores");
  const std::string c1 = company_.CustomerId();
  // Gross profits 123.456 and -122.456: a total of 1 and a share of 12,345.6 %.
  Header(c1, "INVOICE", 200, 76.544, "NORTH");
  Header("C00002", "CASHSALE", 100, 222.456, "EAST");
  Header(c1, "BEGBAL", 100, 0, "WEST");
  TGPARegionRpt regions;
  const TPageModel byRegion = Pages(regions);
  EXPECT_EQ(PrintedTexts(byRegion, "qrpDBTxtArea"), (Texts{"NORTH", "EAST"}));
  const Texts shares = PrintedTexts(byRegion, "qrpDBTxtPercent");
  ASSERT_EQ(shares.size(), 2U);
  // The share of 12,345.6 % has more digits than the region report's format holds, so it turns to
  // scientific notation. Only the start is compared, which leaves the way the exponent is written
  // open.
  EXPECT_EQ(shares[0].rfind("1.235E", 0), 0U) << shares[0];
  // Margins stay within the format: 123.456 / 200 is 61.73 % and -122.456 / 100 is -122.46 %.
  EXPECT_EQ(PrintedTexts(byRegion, "qrpDBTxtMargin"), (Texts{"61.73", "-122.46"}));
  EXPECT_EQ(PrintedTexts(byRegion, "qrpLblAreaSfx"), Texts{"Total"});

  TGPACustomerRpt customers;
  // The customer report prints the same shares with two fixed decimals. Beta Stores comes first by
  // name, so the negative share leads here.
  EXPECT_EQ(PrintedTexts(Pages(customers), "qrpDBTxtPercent"), (Texts{"-12245.60", "12345.60"}));
}

TEST_F(GrossProfitReportsTest, SalesRepsAndDocuments) {
  rows_.SalesRep("S00001", "S1", "Sam One");
  rows_.SalesRep("S00002", "S2", "Ann Two");
  const std::string c1 = company_.CustomerId();
  Header(c1, "INVOICE", 1000, 600, "", "S00001");
  Header(c1, "CREDITMEMO", -200, -120, "", "S00001");
  Header(c1, "INVOICE", 50, 80, "", "S00002");
  Header(c1, "INVOICE", 0, 10, "", "S00002");
  Header(c1, "INVOICE", 300, 100, "", "S09999");  // a rep missing from the master drops out
  TGPASalesRepRpt reps;
  const TPageModel byRep = Pages(reps);
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBTxtSaleName"), (Texts{"Ann Two", "Sam One"}));
  // Documents are summed per rep before the margin is taken: Ann has -30 - 10 = -40 on sales of
  // 50, hence -80 %, and Sam has 400 - 80 = 320 on 800, hence 40 %.
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBTxtGrossProfit"), (Texts{"-40.00", "320.00"}));
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBTxtMargin"), (Texts{"-80.00", "40.00"}));
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBCalcGrossProfit"), Texts{"280.00"});
  // This report has no share column at all, so the component itself must be absent and not merely
  // blank.
  EXPECT_EQ(reps.FindComponent("qrpDBTxtPercent"), nullptr);

  TGPAInvoiceRpt invoices;
  const TPageModel byDoc = Pages(invoices);
  EXPECT_EQ(PrintedTexts(byDoc, "qrpDBTxtType"),
            (Texts{"INVOICE", "CREDITMEMO", "INVOICE", "INVOICE", "INVOICE"}));
  // One line per document in the order they were written. The invoice of the unknown rep is
  // included here, which is why this report totals 480.00 and the one by rep 280.00.
  EXPECT_EQ(PrintedTexts(byDoc, "qrpDBCalcGrossProfitSfx"), (Texts{"400.00", "-80.00", "-30.00", "-10.00", "200.00"}));
  // The document of no sales has no margin, not the one printed before it.
  EXPECT_EQ(PrintedTexts(byDoc, "qrpDBCalcMargin"), (Texts{"40.00", "40.00", "-60.00", "", "66.67"}));
  EXPECT_EQ(PrintedTexts(byDoc, "qrpDBCalcAmount"), Texts{"1,150.00"});
  EXPECT_EQ(PrintedTexts(byDoc, "qrpDBCalcCost"), Texts{"670.00"});
  EXPECT_EQ(PrintedTexts(byDoc, "qrpDBCalcGrossProfit"), Texts{"480.00"});
  // A second run of the same form has to give the same total; a running sum that was not reset
  // would print 960.00.
  EXPECT_EQ(PrintedTexts(Pages(invoices), "qrpDBCalcGrossProfit"), Texts{"480.00"});
}

TEST_F(GrossProfitReportsTest, ItemAndCustomerCutAveragesLinesAndSortsItemsDown) {
  rows_.Customer("C00002", "C002", "Beta Stores");
  const std::string c1 = company_.CustomerId();
  LinesDoc(c1, "INVOICE", AnalysisDay(3, 1), {Line("WIDGET", 1, 10, 6, "Widget"), Line("WIDGET", 9, 20, 6, "Widget")});
  // Neither line has a quantity or amount, but they are treated differently: the one without an
  // item number makes no row, while BOLT gets a row for C001 with blank figures.
  LinesDoc(c1, "INVOICE", AnalysisDay(3, 2), {Line("", 0, 0, 0, "a text line"), Line("BOLT", 0, 0, 0, "Bolt")});
  LinesDoc("C00002", "INVOICE", AnalysisDay(3, 3), {Line("BOLT", 4, 5, 1, "Bolt")});
  TGPAProductCustomerRpt report;
  const TPageModel model = Pages(report);
  // The item prints once per group and the customer once per row, so there are two items against
  // three customers.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPartNo"), (Texts{"WIDGET", "BOLT"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNo"), (Texts{"C001", "C002", "C001"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerName"), (Texts{"Fixture Customer", "Beta Stores", "Fixture Customer"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDescription"), (Texts{"Widget", "Bolt"}));
  // The average is the plain mean of the line prices, (10 + 20) / 2 = 15.00, and not the amount
  // over the quantity, which would be 190 / 10 = 19.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAveragePrice"), (Texts{"15.00", "5.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTotalQuantity"), (Texts{"10.00", "4.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTotalAmount"), (Texts{"190.00", "20.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTotalCost"), (Texts{"60.00", "4.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGrossProfit"), (Texts{"130.00", "16.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNameSfx"), (Texts{"<< WIDGET >>", "<< BOLT >>"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcGrossProfitSfx"), Texts{"146.00"});

  // A credit-memo line of -2 lowers quantity, amount and, at its unit cost, cost.
  LinesDoc(c1, "CREDITMEMO", AnalysisDay(3, 4), {Line("WIDGET", -2, 20, 6, "Widget")});
  // A fresh form reads the documents again. The memo takes 2 off the quantity, 2 x 20 = 40 off the
  // amount and 2 x 6 = 12 off the cost, so gross profit falls from 130 to 102.
  TGPAProductCustomerRpt withMemo;
  const TPageModel memo = Pages(withMemo);
  EXPECT_EQ(PrintedTexts(memo, "qrpDBTxtTotalQuantity")[0], "8.00");
  EXPECT_EQ(PrintedTexts(memo, "qrpDBTxtTotalAmount")[0], "150.00");
  EXPECT_EQ(PrintedTexts(memo, "qrpDBTxtTotalCost")[0], "48.00");
  EXPECT_EQ(PrintedTexts(memo, "qrpDBTxtGrossProfit")[0], "102.00");
}

TEST_F(GrossProfitReportsTest, ItemSummaryDetailAndSalesRepCuts) {
  rows_.SalesRep("S00001", "S1", "Sam One");
  rows_.SalesRep("S00002", "S2", "Ann Two");
  const std::string c1 = company_.CustomerId();
  // The lines carry no description of their own, so the names checked below can only come from the
  // item master.
  LinesDoc(c1, "INVOICE", AnalysisDay(3, 1), {Line("WIDGET", 1, 10, 6), Line("BOLT", 2, 3, 1)}, "S00001");
  LinesDoc(c1, "INVOICE", AnalysisDay(3, 9), {Line("WIDGET", 9, 20, 6)}, "S00001");
  LinesDoc(c1, "INVOICE", AnalysisDay(3, 5), {Line("WIDGET", 2, 5, 6)}, "S00002");

  TGPAProductSummaryRpt summary;
  const TPageModel bySummary = Pages(summary);
  EXPECT_EQ(PrintedTexts(bySummary, "qrpDBTxtItemNo"), (Texts{"BOLT", "WIDGET"}));
  EXPECT_EQ(PrintedTexts(bySummary, "qrpDBTxtSalesAmount"), (Texts{"6.00", "200.00"}));
  // WIDGET sells for 10 + 180 + 10 = 200 at a cost of 12 x 6 = 72, which leaves 128.00; BOLT
  // leaves 6 - 2 = 4.00.
  EXPECT_EQ(PrintedTexts(bySummary, "qrpDBTxtGrossProfit"), (Texts{"4.00", "128.00"}));
  EXPECT_EQ(PrintedTexts(bySummary, "qrpDBCalcPercent"), Texts{"100.00"});
  EXPECT_EQ(PrintedTexts(bySummary, "qrpLblDescriptionSfx"), Texts{"Total"});
  EXPECT_EQ(PrintedTexts(bySummary, "qrpDBTxtDescription"), (Texts{"Bolt", "Widget"}));

  // Lines of an item from the lowest gross profit up, whatever their dates.
  TGPAProductDetailRpt detail;
  const TPageModel byLine = Pages(detail);
  EXPECT_EQ(PrintedTexts(byLine, "qrpDBTxtItemNo"), (Texts{"BOLT", "WIDGET"}));
  EXPECT_EQ(PrintedTexts(byLine, "qrpDBTxtDescription"), (Texts{"Bolt", "Widget"}));
  EXPECT_EQ(PrintedTexts(byLine, "qrpDBTxtCustomer")[0], "Fixture Customer");
  // BOLT has the first figure. The WIDGET lines follow as 10 - 12 = -2, 10 - 6 = 4 and 180 - 54 =
  // 126, which by date would be the 5th, the 1st and the 9th.
  EXPECT_EQ(PrintedTexts(byLine, "qrpDBTxtGrossProfit"), (Texts{"4.00", "-2.00", "4.00", "126.00"}));
  EXPECT_EQ(PrintedTexts(byLine, "qrpDBTxtInvoiceDateSfx"), (Texts{"<< BOLT >>", "<< WIDGET >>"}));
  EXPECT_EQ(PrintedTexts(byLine, "qrpDBCalcQty"), (Texts{"2.00", "12.00"}));
  EXPECT_EQ(PrintedTexts(byLine, "qrpDBCalcGrossProfitSfx"), Texts{"132.00"});

  // The item footer's average price is amount over quantity: 200 / 12.
  TGPAProductSalesRepRpt reps;
  const TPageModel byRep = Pages(reps);
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBTxtAgentName"), (Texts{"Sam One", "Sam One", "Ann Two"}));
  // The rows by rep use the mean of the line prices, so Sam's WIDGET shows (10 + 20) / 2 = 15.00,
  // while the footer below weighs by quantity.
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBTxtAveragePrice"), (Texts{"3.00", "15.00", "5.00"}));
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBCalcAveragePrice"), (Texts{"3.00", "16.67"}));
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBTxtAgentNameSfx"), (Texts{"<<  BOLT  >>", "<<  WIDGET  >>"}));
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBCalcTotalAmountSfx"), Texts{"206.00"});
  SaveAnalysisPreviews(byRep, "gpa_product_salesrep");
  SaveAnalysisPreviews(byLine, "gpa_product_detail");
}

TEST_F(GrossProfitReportsTest, AFailingFillEndsTheRunAndDeletesTheWorkTable) {
  TwoCustomers();
  // For the life of the scope the class name leads to this factory, so a report opened by name
  // gets a form prepared to fail. The form is otherwise the real one.
  TReportClassScope scope("TGPACustomerRpt", [](TComponent* Owner) -> TForm* {
    auto* form = new TGPACustomerRpt(Owner);
    // Shared, because the handler lives on in the form after the factory has returned and its
    // local variables are gone.
    auto posts = std::make_shared<int>(0);
    form->dbtblWork->BeforePost = [posts](TDataSet*) {
      // Fails on the second row and not the first, so that the work table already holds data when
      // the run breaks off.
      if (++*posts == 2) throw EDatabaseError("Injected write failure");
    };
    return form;
  });
  // The error has to reach the caller. After it nothing may have been printed, and the work
  // table's files must be gone although the fill never finished.
  EXPECT_THROW(OpenReportByName("GPACustomer", true), EDatabaseError);
  EXPECT_TRUE(recorder_.Outputs.empty());
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

TEST_F(GrossProfitReportsTest, TwoProcessesRunTheCustomerReportAtOnce) {
  TwoCustomers();
  // Runs in each child process and does one step per message, so the parent decides how the two
  // runs interleave. Every known step sends exactly one answer; an empty message or "end" leaves
  // the loop.
  const auto body = [](StepChannel& channel) {
    std::unique_ptr<TGPACustomerRpt> report;
    for (std::string step = channel.Receive(); !step.empty() && step != "end"; step = channel.Receive()) {
      if (step == "create") {
        report = std::make_unique<TGPACustomerRpt>();
        channel.Send(report->WorkTables().NameOf(*report->dbtblWork));
      } else if (step == "run") {
        report->qrpQuickReport->Prepare();
        const Texts gp = PrintedTexts(*report->qrpQuickReport->PageModel(), "qrpDBTxtGrossProfit");
        // The row count is checked before indexing, so a wrong count goes back as readable text
        // and fails the comparison in the parent.
        channel.Send(gp.size() == 2 ? gp[0] + " " + gp[1] : "rows " + std::to_string(gp.size()));
      } else if (step == "free") {
        report.reset();
        channel.Send("freed");
      }
    }
  };
  ForkedProcess first(body);
  ForkedProcess second(body);
  const std::string firstName = first.Ask("create");
  // Both forms exist before either one runs, so their work tables are there at the same time and
  // must have different names.
  const std::string secondName = second.Ask("create");
  EXPECT_EQ(firstName.rfind("tmp", 0), 0U) << firstName;
  EXPECT_NE(firstName, secondName);
  EXPECT_EQ(first.Ask("run"), "80.00 320.00");
  EXPECT_EQ(second.Ask("run"), "80.00 320.00");
  EXPECT_EQ(first.Ask("free"), "freed");
  // The first process has deleted its work table by now; the second can only repeat its figures if
  // its own table was left alone.
  EXPECT_EQ(second.Ask("run"), "80.00 320.00");
  EXPECT_EQ(second.Ask("free"), "freed");
  // Both children wait for their next step, so they must be told to end before Wait is called, or
  // the parent would wait for ever.
  first.Send("end");
  second.Send("end");
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

TEST_F(GrossProfitReportsTest, CustomerPdfHoldsTheFigures) {
  TwoCustomers();
  TGPACustomerRpt report;
  const TPageModel model = Pages(report);
  TempDir dir;
  // Pages must have run first: the PDF is written from the last recorded output, so this covers
  // the same run as the page model.
  recorder_.Outputs.back().WritePdf(dir.file("gpa_customer.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("gpa_customer.pdf"));
  ASSERT_EQ(pages.size(), 1U);
  for (const char* text : {"Analysis By Customer", "Beta Stores", "320.00", "100.00", "Total"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  SaveAnalysisPreviews(model, "gpa_customer");
}

}  // namespace
}  // namespace norvik::test
