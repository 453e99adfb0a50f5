// The ranking reports through their pages: the gross-profit rankings with
// ranks, shares, printed sums and N from the ranking criterion; the sales
// and receiving rankings, also under an order field that interleaves the
// partners; the top and bottom sales with their tie orders and formats; the
// top items by stock printed whole per item; a ranking value that is not a
// number; two processes at once; the PDF.

#include "reports/analysis/forms/ranking_report_forms.h"

#include <gtest/gtest.h>

#include <memory>

#include "analysis_lines_fixture.h"
#include "platform/core/conversions.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

// Adds two customers to the lines fixture, so the tests have C001 to C003 to rank. Header writes
// documents with totals for the rankings by partner; the item rankings use SaleLines or the
// on-hand quantities instead.
class RankingReportsTest : public AnalysisLinesTest {
 protected:
  RankingReportsTest() {
    rows_.Customer("C00002", "C002", "Beta Stores");
    rows_.Customer("C00003", "C003", "Gamma Shop");
  }
  // A sales header with its cost total, on a day of March.
  void Header(const std::string& CustId, const std::string& TranType, double SubTotal, double Cost, int Day = 10) {
    TDocRowSet doc;
    doc.No = "K" + std::to_string(++documents_);
    doc.TranType = TranType;
    doc.Date = AnalysisDay(3, Day);
    doc.PartyId = CustId;
    doc.SubTotal = Currency::FromDouble(SubTotal);
    doc.TotalCost = Cost;
    rows_.Document(TDocKind::Sales, doc);
  }
  // C001 and C002 earn 300.00 each, C003 100.00; total 700.00.
  void ThreeCustomers() {
    // The tie between C001 and C002 is deliberate and their margins differ, 30 % and 60 %, so the
    // lines can be told apart when the gross profits are equal.
    Header(company_.CustomerId(), "INVOICE", 1000, 700);
    Header("C00002", "INVOICE", 500, 200);
    Header("C00003", "INVOICE", 400, 300);
  }
  // The value is the text of the criterion that says how many ranks to print. It stays stored, so
  // later reports in the same test see it until it is set again.
  static void Ranking(const std::string& Key, const std::string& Value) { SetReportValue(Key, "RANKING", Value); }
  // Sets the on-hand quantity of an item in a warehouse.
  static void OnHand(const std::string& PartNo, const std::string& WhNo, double Qty) {
    TCTable table(nullptr);
    upOpenCompanyTable(table, "WHDT.DB");
    for (table.First(); !table.Eof(); table.Next()) {
      // Only an existing row for the item and warehouse is changed. A pair without a row is passed
      // over silently, so tests must use warehouses that the fixture has already given the item.
      if (table.FieldByName("PART_NO")->AsString() != PartNo || table.FieldByName("WH_NO")->AsString() != WhNo) continue;
      table.Edit();
      table.FieldByName("QTY_ONHAND")->SetAsFloat(Qty);
      table.Post();
    }
  }
  void UnitCost(const std::string& PartNo, double Cost) {
    upSetCompanyFields("INVENTOR.DB", company_.ItemId(PartNo), {{"UNIT_COST", Variant(Cost)}});
  }
};

TEST_F(RankingReportsTest, GrossProfitByCustomerRanksTheFirstN) {
  // This customer would earn 800.00 and lead the list. Adding the type to the receivable types is
  // not enough for this ranking, unlike the gross profit analysis by region.
  ThreeCustomers();
  // A customer with cash sales only ranks nowhere here.
  AddArTranType("CASHSALE");
  rows_.Customer("C00004", "C004", "Delta Cash");
  Header("C00004", "CASHSALE", 900, 100);
  Ranking("GPARCustomer", "2");
  TGPARCustomerRpt report;
  const TPageModel model = Pages(report);
  // Equal gross profits: the key written last ranks first.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcRanking"), (Texts{"1", "2"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNo"), (Texts{"C002", "C001"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGrossProfit"), (Texts{"300.00", "300.00"}));
  // The share is taken from all ranked customers, also those below the cut: 300 / 700 is 42.86 %.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercent"), (Texts{"42.86", "42.86"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMargin"), (Texts{"60.00", "30.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblCustomerNoSfx"), Texts{"Total"});
  // The totals add up the printed ranks only, 300 + 300, leaving out the 100.00 of C003.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcGrossProfit"), Texts{"600.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcSalesAmount"), Texts{"1,500.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcCost"), Texts{"900.00"});
  // Comes from the unrounded figures, 600 / 700 = 85.71 %; adding the two printed shares would
  // give 85.72.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPercent"), Texts{"85.71"});
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblReportTitle"), " Gross Profit Analysis Ranking By Customer");
  SaveAnalysisPreviews(model, "GPARCustomer");
  const std::string pdf = PdfText("gparcustomer.pdf");
  EXPECT_NE(pdf.find("600.00"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("85.71"), std::string::npos) << pdf;
}

TEST_F(RankingReportsTest, RankingCountFromTheCriterion) {
  ThreeCustomers();
  struct TCase {
    const char* Name;
    const char* Value;  // nullptr: no RANKING row
    Texts Ranks;
    Texts PercentTotal;
  };
  // The order matters: a null value only skips the storing and does not remove a row, so the case
  // without a row has to run before the others.
  const TCase cases[] = {
      {"no row: up to 20", nullptr, {"1", "2", "3"}, {"100.00"}},
      {"above the key count", "9", {"1", "2", "3"}, {"100.00"}},
      {"first comma item", "1,5", {"1"}, {"42.86"}},
      {"empty: none", "", {}, {""}},
  };
  for (const TCase& c : cases) {
    if (c.Value != nullptr) Ranking("GPARCustomer", c.Value);
    TGPARCustomerRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcRanking"), c.Ranks) << c.Name;
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPercent"), c.PercentTotal) << c.Name;
    // The total line prints in each case, even when no rank does and its share is blank.
    EXPECT_EQ(PrintedTexts(model, "qrpLblCustomerNoSfx"), Texts{"Total"}) << c.Name;
  }
  // A value that is not a whole number stops the run with the conversion error.
  Ranking("GPARCustomer", "ten");
  TGPARCustomerRpt report;
  EXPECT_THROW(Pages(report), EConvertError);
  // One output for each of the four cases above; the run that threw must not have added a fifth.
  EXPECT_TRUE(recorder_.Outputs.size() == 4U);
}

TEST_F(RankingReportsTest, GrossProfitBySalesRepAndByProduct) {
  rows_.SalesRep("S00001", "S1", "Sam One");
  rows_.SalesRep("S00002", "S2", "Sue Two");
  TDocRowSet doc;
  // Sam sells at cost and earns 0, Sue earns 50 - 20 = 30, so Sue ranks first with the whole gross
  // profit although her sales are lower.
  for (const auto& [rep, amount, cost] : {std::tuple{"S00001", 100.0, 100.0}, {"S00002", 50.0, 20.0}}) {
    TDocRowSet header;
    header.No = std::string("P") + rep;
    header.TranType = "INVOICE";
    header.Date = AnalysisDay(3, 5);
    header.PartyId = company_.CustomerId();
    header.SaleId = rep;
    header.SubTotal = Currency::FromDouble(amount);
    header.TotalCost = cost;
    rows_.Document(TDocKind::Sales, header);
  }
  {
    TGPARSalesRepRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSaleNo"), (Texts{"S2", "S1"}));
    // A stored 0 percent prints.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercent"), (Texts{"100.00", "0.00"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcGrossProfit"), Texts{"30.00"});
  }
  // The documents written for the reps have no lines, so the two ranked items both come from this
  // sale.
  SaleLines(company_.CustomerId(), "INVOICE", {{"WIDGET", 2, 300}, {"BOLT", 10, 50}});
  TGPARProductRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo").size(), 2U);
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcRanking"), (Texts{"1", "2"}));
}

TEST_F(RankingReportsTest, SalesRankingFoldsPerCustomerUnderAnyOrder) {
  const std::string c1 = company_.CustomerId();
  // Interleaved by date: C001, C002, C001.
  Header(c1, "INVOICE", 1000, 0, 1);
  Header("C00002", "CREDITMEMO", -300, 0, 2);
  Header(c1, "CREDITMEMO", -200, 0, 3);
  // The run without a stored order has to come first, because the order stays stored once set. By
  // date the rows arrive as C001, C002, C001, and a sum that merged only neighbouring rows would
  // print C001 twice.
  for (const char* order : {"", "Invohd.Invo_Date"}) {
    if (*order != 0) StoreOrder("SARCustomer", order);
    TSARCustomerRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNo"), (Texts{"C001", "C002"})) << order;
    // Sales and returns are kept apart by the document type; C002 has a credit memo only, so its
    // sales are blank.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSalesAmount"), (Texts{"1,000.00", ""})) << order;
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSalesReturn"), (Texts{"-200.00", "-300.00"})) << order;
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtActualRevenue"), (Texts{"800.00", "-300.00"})) << order;
    // Shares are of the net total, 1000 - 200 - 300 = 500: C001 has 800 / 500 = 160 % and C002
    // -300 / 500 = -60 %, together 100 %.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercent"), (Texts{"160.00", "-60.00"})) << order;
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualRevenue"), Texts{"500.00"}) << order;
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPercent"), Texts{"100.00"}) << order;
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcRanking"), (Texts{"1", "2"})) << order;
    SaveAnalysisPreviews(model, "SARCustomer");
  }
}

TEST_F(RankingReportsTest, VendorRankingWithAnInterleavingOrderPrintsOneRowPerVendor) {
  rows_.Vendor("V00002", "V002", "Second Vendor");
  const std::string v1 = company_.VendorId();
  Receiving(v1, "Vendor One", "RECEIVE", 500);
  Receiving("V00002", "Second Vendor", "RECEIVE", 200);
  Receiving(v1, "Vendor One", "DEBITMEMO", -100);
  // An expense is not a purchase and must stay out; counted, it would lift V001 from 400.00 to
  // 1,399.00.
  Receiving(v1, "Vendor One", "AP EXPENSE", 999);
  // Sorted by amount: V001's debit memo, V002, then V001 again.
  StoreOrder("PARVendor", "Recehd.SubTotal");
  TPARVendorRpt report;
  const TPageModel model = Pages(report);
  // The vendors rank by net purchases, 500 - 100 = 400 before 200, whatever order the stored field
  // brings the rows in.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtVendorNo"), (Texts{"V001", "V002"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtActualPurchase"), (Texts{"400.00", "200.00"}));
  // A negative total prints in the number format.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPurchaseReturn"), Texts{"-100.00"});
  // Purchases are totalled before returns: 500 + 200 = 700.00, with the -100.00 in its own column.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcPurchaseAmount"), Texts{"700.00"});
}

TEST_F(RankingReportsTest, TopAndBottomSalesByValue) {
  // B and C tie at 300 in value but differ in quantity, so the value reports show the tie order
  // and the quantity report does not.
  SaleLines(company_.CustomerId(), "INVOICE", {{"A", 5, 500}, {"B", 3, 300}, {"C", 1, 300}});
  SaleLines(company_.CustomerId(), "CREDITMEMO", {{"D", -1, -20}});
  for (const char* key : {"TopSalesValue", "BottomSalesValue"}) Ranking(key, "2");
  // From the top, the higher item number wins a tie, so C takes the second place and B is cut off.
  EXPECT_EQ(PrintedTexts(PagesOf("TopSalesValue"), "qrpDBTxtItemNo"), (Texts{"A", "C"}));
  // No ranking is stored for this key, so the default count applies and all four items print.
  EXPECT_EQ(PrintedTexts(PagesOf("TopSalesQuantity"), "qrpDBTxtItemNo"), (Texts{"A", "B", "C", "D"}));
  Ranking("BottomSalesValue", "3");
  ProgramSettings().FormatSettings.NegCurrFormat = 0;
  const TPageModel bottom = PagesOf("BottomSalesValue");
  // From the bottom, a tie runs the other way: B comes before C.
  EXPECT_EQ(PrintedTexts(bottom, "qrpDBTxtItemNo"), (Texts{"D", "B", "C"}));
  // A negative value in the currency format, a positive one in the number format.
  EXPECT_EQ(PrintedTexts(bottom, "qrpDBTxtValue"), (Texts{"(20.00)", "300.00", "300.00"}));
  EXPECT_EQ(PrintedTexts(bottom, "qrpDBTxtQuantitySold"), (Texts{"-1.00", "3.00", "1.00"}));
  SaveAnalysisPreviews(bottom, "BottomSalesValue");
  // N = 0: an empty report, still printed.
  Ranking("BottomSalesQuantity", "");
  const std::size_t before = recorder_.Outputs.size();
  const TPageModel empty = PagesOf("BottomSalesQuantity");
  EXPECT_EQ(recorder_.Outputs.size(), before + 1);
  EXPECT_TRUE(PrintedTexts(empty, "qrpDBTxtItemNo").empty());
}

TEST_F(RankingReportsTest, TopItemsByStockPrintEachItemWhole) {
  OnHand("WIDGET", "MAIN", 10);
  OnHand("WIDGET", "EAST", 4);
  UnitCost("WIDGET", 2.5);
  OnHand("BOLT", "MAIN", 0);
  // The value is worked out per warehouse, 4 x 2.5 = 10.00 in EAST and 10 x 2.5 = 25.00 in MAIN,
  // and the items rank by the sum of 35.00.
  const TPageModel model = PagesOf("TopItmValue");
  // Neither the assembly nor the service item ranks; BOLT has no stock but ranks.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"), (Texts{"WIDGET", "BOLT"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtWarehouseNo"), (Texts{"EAST", "MAIN", "MAIN"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtValue"), (Texts{"10.00", "25.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNoSfx"), (Texts{"<<  WIDGET >>", "<<  BOLT >>"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQuantitySfx"), (Texts{"14.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtValueSfx"), (Texts{"35.00", ""}));
  // The count applies to items and not to warehouse rows: with N = 1 both rows of WIDGET still
  // print.
  Ranking("TopItmQuantity", "1");
  const TPageModel top = PagesOf("TopItmQuantity");
  EXPECT_EQ(PrintedTexts(top, "qrpDBTxtItemNo"), Texts{"WIDGET"});
  EXPECT_EQ(PrintedTexts(top, "qrpDBTxtQuantity"), (Texts{"4.00", "10.00"}));
  SaveAnalysisPreviews(model, "TopItmValue");
}

TEST_F(RankingReportsTest, TopItemsTiesNegativeStockAndNoRows) {
  OnHand("WIDGET", "MAIN", 10);
  OnHand("WIDGET", "EAST", 4);
  // Brings BOLT to 14, the same as WIDGET's 10 + 4, to force the tie.
  OnHand("BOLT", "MAIN", 14);
  // Equal totals: the item written last (the higher item number) first.
  EXPECT_EQ(PrintedTexts(PagesOf("TopItmQuantity"), "qrpDBTxtItemNo"), (Texts{"WIDGET", "BOLT"}));
  // Negative stock lowers the item's total.
  OnHand("WIDGET", "EAST", -4);
  EXPECT_EQ(PrintedTexts(PagesOf("TopItmQuantity"), "qrpDBTxtItemNo"), (Texts{"BOLT", "WIDGET"}));
  // WIDGET falls to 10 - 4 = 6, which puts it behind BOLT.
  EXPECT_EQ(PrintedTexts(PagesOf("TopItmQuantity"), "qrpDBTxtQuantitySfx"), (Texts{"14.00", "6.00"}));
  // Without any warehouse row: the no-data message, nothing printed.
  TCTable table(nullptr);
  upOpenCompanyTable(table, "WHDT.DB");
  // The cursor goes back to the first row before each delete, so no row can be skipped and the
  // loop ends when the table is empty.
  while (!table.IsEmpty()) {
    table.First();
    table.Delete();
  }
  table.Close();
  const std::size_t before = recorder_.Outputs.size();
  PagesOf("TopItmValue");
  // No new output and exactly one message: the run stops before printing. The two blanks in the
  // message are part of the program's text.
  EXPECT_EQ(recorder_.Outputs.size(), before);
  EXPECT_EQ(answers_.Texts(), Texts{"There is no data  to display"});
}

TEST_F(RankingReportsTest, TwoProcessesRunTheSalesRankingAtOnce) {
  // The same figures as in the folding test above, written before the processes start so that both
  // find them in the company tables.
  Header(company_.CustomerId(), "INVOICE", 1000, 0, 1);
  Header("C00002", "CREDITMEMO", -300, 0, 2);
  Header(company_.CustomerId(), "CREDITMEMO", -200, 0, 3);
  // Answers one step at a time, so the parent can hold both forms open together and free one
  // between two runs of the other.
  const auto body = [](StepChannel& channel) {
    std::unique_ptr<TSARCustomerRpt> report;
    for (std::string step = channel.Receive(); !step.empty() && step != "end"; step = channel.Receive()) {
      if (step == "create") {
        report = std::make_unique<TSARCustomerRpt>();
        channel.Send(report->WorkTables().NameOf(*report->dbtblWork));
      } else if (step == "run") {
        report->qrpQuickReport->Prepare();
        const Texts actual = PrintedTexts(*report->qrpQuickReport->PageModel(), "qrpDBTxtActualRevenue");
        const Texts percent = PrintedTexts(*report->qrpQuickReport->PageModel(), "qrpDBTxtPercent");
        // Both lists are measured before they are indexed; a wrong number of rows is reported as
        // text and shows up in the failed comparison.
        channel.Send(actual.size() == 2 && percent.size() == 2
                         ? actual[0] + " " + actual[1] + " " + percent[0] + " " + percent[1]
                         : "rows " + std::to_string(actual.size()));
      } else if (step == "free") {
        report.reset();
        channel.Send("freed");
      }
    }
  };
  ForkedProcess first(body);
  ForkedProcess second(body);
  // The two calls may be evaluated in either order, which does no harm, as only the difference
  // between the work table names counts.
  EXPECT_NE(first.Ask("create"), second.Ask("create"));
  EXPECT_EQ(first.Ask("run"), "800.00 -300.00 160.00 -60.00");
  EXPECT_EQ(second.Ask("run"), "800.00 -300.00 160.00 -60.00");
  EXPECT_EQ(first.Ask("free"), "freed");
  // Runs again after the first process has dropped its work table, which shows that freeing one
  // report leaves the other's table in place.
  EXPECT_EQ(second.Ask("run"), "800.00 -300.00 160.00 -60.00");
  EXPECT_EQ(second.Ask("free"), "freed");
  first.Send("end");
  second.Send("end");
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  // Checked after both processes have ended, so that a work table left behind by either one would
  // be found.
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

}  // namespace
}  // namespace norvik::test
