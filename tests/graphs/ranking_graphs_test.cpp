// The ranking graphs and the top and bottom item graphs: the first N kept,
// returns and debit memos lowering the totals, the tie rules, and the stock
// of an item summed over its warehouses.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphs/item_graphs.h"
#include "graphs/ranking_graphs.h"
#include "ledger_graphs_fixture.h"
#include "platform/core/date_time.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using TRow = TComputedGraph::TRow;

// Writes sales, receivings and stock into a fixture company, sets the RANKING criterion of a graph
// and checks which entries it keeps and with what totals. The helpers write table rows directly,
// so amounts, costs and document types are exactly what a test passes in. ComputeGraph then runs
// the graph and returns its rows, either in the order written or, when asked, through the byValue
// index. Legends reduces such a result to its names for tests where the values do not matter.
// Criteria and rows must be stored before the run they are meant to affect.
std::vector<std::string> Legends(const TComputedGraph& Graph) {
  std::vector<std::string> legends;
  for (const TRow& row : Graph.Tables.at(0)) legends.push_back(row.first);
  return legends;
}

// Registers both graph families and one sales agent before each test; gtest builds a new object
// per test, so the id counter and the shared invoice start afresh.
class RankingGraphsTest : public ::testing::Test {
 protected:
  RankingGraphsTest() {
    upRegisterRankingGraphs();
    upRegisterItemGraphs();
    rows_.SalesRep("S00001", "R1", "Rita Rep");
  }
  // Writes a header without lines, so customer and agent graphs must take sales and cost from
  // SUBTOTAL and TOTAL_COST. Each sale belongs to agent S00001. Returns are passed with negative
  // amounts and costs.
  void Sale(const std::string& CustId, const std::string& Type, int SubTotal, double Cost = 0) {
    TDocumentRowsWriter::Row("INVOHD.DB", {{"INVOHD_ID", Variant(Id())},
                                           {"CUST_ID", Variant(CustId)},
                                           {"SALE_ID", Variant(std::string("S00001"))},
                                           {"TRAN_TYPE", Variant(Type)},
                                           {"INVO_DATE", Variant::FromDate(EncodeDate(2026, 3, 1))},
                                           {"SUBTOTAL", Variant(Currency::FromInt64(SubTotal))},
                                           {"TOTAL_COST", Variant(Cost)}});
  }
  // The receiving carries its vendor's name, as the entry form leaves it.
  void Receiving(const std::string& VendId, const std::string& Type, int SubTotal) {
    TDocumentRowsWriter::Row("RECEHD.DB", {{"RECEHD_ID", Variant(Id())},
                                           {"VEND_ID", Variant(VendId)},
                                           {"VEND_NAME", Variant(std::string("Victor"))},
                                           {"TRAN_TYPE", Variant(Type)},
                                           {"SUBTOTAL", Variant(Currency::FromInt64(SubTotal))}});
  }
  // One invoice line of the item; the invoice header is written once.
  void Sold(const std::string& PartNo, double Qty, int Value) {
    if (invoice_.empty()) {
      invoice_ = Id();
      TDocumentRowsWriter::Row("INVOHD.DB", {{"INVOHD_ID", Variant(invoice_)},
                                             {"TRAN_TYPE", Variant(std::string("INVOICE"))}});
    }
    TDocumentRowsWriter::Row("INVODT.DB", {{"INVODT_ID", Variant(Id())},
                                           {"INVOHD_ID", Variant(invoice_)},
                                           {"PART_NO", Variant(PartNo)},
                                           {"QTY", Variant(Qty)},
                                           {"EXT_PRICE", Variant(Currency::FromInt64(Value))}});
  }
  // Writes one item and one row per warehouse, tied by INVENT_ID. The unit cost sits on the item
  // and the quantities on the warehouse rows, so a stock value needs both tables.
  void Stock(const std::string& PartNo, double UnitCost, const std::vector<std::pair<std::string, double>>& Whs) {
    const std::string invent = Id();
    TDocumentRowsWriter::Row("INVENTOR.DB", {{"INVENT_ID", Variant(invent)},
                                             {"PART_NO", Variant(PartNo)},
                                             {"PART_TYPE", Variant(std::string("I"))},
                                             {"UNIT_COST", Variant(UnitCost)}});
    for (const auto& [wh, qty] : Whs) {
      TDocumentRowsWriter::Row("WHDT.DB", {{"WHDT_ID", Variant(Id())},
                                           {"INVENT_ID", Variant(invent)},
                                           {"PART_NO", Variant(PartNo)},
                                           {"WH_NO", Variant(wh)},
                                           {"QTY_ONHAND", Variant(qty)}});
    }
  }
  // Removes the criterion row itself, which is a different case from an empty value: without the
  // row the graph falls back to its default count.
  static void DropRanking(const std::string& Key) {
    TCTable table(nullptr);
    table.SetDatabaseName(kCompanyDatabase);
    table.SetTableName(kGraphTable);
    table.Open();
    for (table.First(); !table.Eof();) {
      const std::string type = table.FieldByName("RscFieldType")->AsString();
      // The type is compared in both spellings, and the form name limits the deletion to this one
      // graph.
      if (table.FieldByName("RscFormName")->AsString() == Key && (type == "Ranking" || type == "RANKING")) {
        // The cursor moves to the next row by itself after Delete, so Next belongs in the other
        // branch only.
        table.Delete();
      } else {
        table.Next();
      }
    }
  }
  // One counter serves the rows of different tables. Starting at Y10001 keeps the ids equally
  // long, so they also sort in the order they were made.
  std::string Id() { return "Y" + std::to_string(10000 + ++ids_); }

  FixedClock clock_{2026, 3, 31};
  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
  int ids_ = 0;
  std::string invoice_;
};

// Covers three states of the criterion: a number keeps that many, an empty value keeps none, and a
// missing row keeps 20.
TEST_F(RankingGraphsTest, FirstNCustomersByTheRankingCriterion) {
  for (int i = 1; i <= 25; ++i) {
    const std::string id = "K" + std::to_string(10000 + i);
    rows_.Customer(id, "N" + std::to_string(i), "Customer " + std::to_string(i));
    Sale(id, "INVOICE", i * 10);
  }
  const std::string key = "SaleAnalysisRankingCustomer";
  SetGraphValue(key, "RANKING", "10");
  const TComputedGraph ten = ComputeGraph(key, true);
  ASSERT_EQ(ten.Tables.at(0).size(), 10u);
  // Customer i sold i * 10, so the ten largest run from 25 with 250 down to 16 with 160.
  EXPECT_EQ(ten.Tables[0].front(), TRow("Customer 25", {250}));
  EXPECT_EQ(ten.Tables[0].back(), TRow("Customer 16", {160}));
  SetGraphValue(key, "RANKING", "");
  EXPECT_TRUE(ComputeGraph(key).Tables.at(0).empty());
  DropRanking(key);
  // 20 of the 25 customers, the default count.
  EXPECT_EQ(ComputeGraph(key).Tables.at(0).size(), 20u);
}

// Document types decide what counts: invoices and credit memos for sales, receivings and debit
// memos for purchases. GOVINVOICE, BEGBAL and AP EXPENSE carry large amounts here so that a
// wrongly counted one would change the ranking or the total.
TEST_F(RankingGraphsTest, ReturnsAndDebitMemosLowerTheTotals) {
  rows_.Customer("K00001", "A", "Alpha");
  rows_.Customer("K00002", "B", "Bravo");
  rows_.Customer("K00003", "C", "Charlie");
  Sale("K00001", "INVOICE", 1000, 600);
  Sale("K00001", "CREDITMEMO", -200, -120);
  Sale("K00002", "INVOICE", 300, 100);
  Sale("K00002", "GOVINVOICE", 5000, 0);  // its last document counts nowhere
  Sale("K00003", "INVOICE", 50, 10);
  Sale("K00003", "BEGBAL", 7000, 0);
  rows_.Vendor("W00001", "V", "Victor");
  Receiving("W00001", "RECEIVE", 500);
  Receiving("W00001", "DEBITMEMO", -100);
  Receiving("W00001", "AP EXPENSE", 900);
  // These strings are lookup keys, so their spelling must match the registered graphs exactly.
  for (const char* key : {"SaleAnalysisRankingCustomer", "GrossProfitAnalysisRankCustomer",
                          "PurchaseAnalysicRankingVendor", "SalesAnalysisRankingAgent",
                          "GrossProfitAnalysisRankAgent"}) {
    SetGraphValue(key, "RANKING", "10");
  }
  // Alpha is 1000 - 200 = 800; Bravo and Charlie keep just their plain invoices.
  EXPECT_EQ(ComputeGraph("SaleAnalysisRankingCustomer", true).Tables.at(0),
            (std::vector<TRow>{{"Alpha", {800}}, {"Bravo", {300}}, {"Charlie", {50}}}));
  // Profit is sales less cost: Alpha 800 - (600 - 120) = 320, Bravo 300 - 100, Charlie 50 - 10.
  EXPECT_EQ(ComputeGraph("GrossProfitAnalysisRankCustomer", true).Tables.at(0),
            (std::vector<TRow>{{"Alpha", {320}}, {"Bravo", {200}}, {"Charlie", {40}}}));
  // The agent gets the three customers together: 800 + 300 + 50 = 1150.
  EXPECT_EQ(ComputeGraph("SalesAnalysisRankingAgent", true).Tables.at(0), (std::vector<TRow>{{"Rita Rep", {1150}}}));
  // 500 received less the debit memo of 100.
  EXPECT_EQ(ComputeGraph("PurchaseAnalysicRankingVendor", true).Tables.at(0), (std::vector<TRow>{{"Victor", {400}}}));
}

// With room for one of two customers at 100, K00002 displaces K00001. The bottom item graphs
// settle ties the other way, in favour of the lower item number.
TEST_F(RankingGraphsTest, EqualValuesKeepTheKeyLaterInTheQueryOrder) {
  rows_.Customer("K00001", "A", "Alpha");
  rows_.Customer("K00002", "B", "Bravo");
  Sale("K00001", "INVOICE", 100);
  Sale("K00002", "INVOICE", 100);
  SetGraphValue("SaleAnalysisRankingCustomer", "RANKING", "1");
  EXPECT_EQ(Legends(ComputeGraph("SaleAnalysisRankingCustomer")), std::vector<std::string>{"Bravo"});
}

TEST_F(RankingGraphsTest, TopAndBottomSalesKeepTheirNItems) {
  for (int i = 1; i <= 30; ++i) {
    char part[8];
    // The padding to two digits makes text order equal number order, which the tie between P01,
    // P02 and P03 relies on.
    std::snprintf(part, sizeof part, "P%02d", i);
    Sold(part, i, i * 10);
    if (i % 2 == 0) Sold(part, 1, 1);  // an item's lines are summed
  }
  SetGraphValue("TopSalesValue", "RANKING", "10");
  const TComputedGraph top = ComputeGraph("TopSalesValue", true);
  ASSERT_EQ(top.Tables.at(0).size(), 10u);
  // P30 has 300 plus its extra line of 1; P21 is odd and has no extra line, so it stays at 210.
  EXPECT_EQ(top.Tables[0].front(), TRow("P30", {301}));
  EXPECT_EQ(top.Tables[0].back(), TRow("P21", {210}));
  // A count above the number of items sold returns the 30 there are.
  SetGraphValue("TopSalesQuantity", "RANKING", "40");
  EXPECT_EQ(ComputeGraph("TopSalesQuantity").Tables.at(0).size(), 30u);
  // Three items share the lowest value: the lower item numbers stay.
  Sold("P02", 0, -11);
  // P02 falls to 20 + 1 - 11 = 10 and P03 to 30 - 20 = 10, level with P01. The zero quantities
  // leave the quantity ranking untouched.
  Sold("P03", 0, -20);
  SetGraphValue("BottomSalesByValue", "RANKING", "2");
  EXPECT_EQ(ComputeGraph("BottomSalesByValue", true).Tables.at(0),
            (std::vector<TRow>{{"P01", {10}}, {"P02", {10}}}));
  SetGraphValue("BottomSalesQuantity", "RANKING", "1");
  EXPECT_EQ(ComputeGraph("BottomSalesQuantity", true).Tables.at(0), (std::vector<TRow>{{"P01", {1}}}));
}

TEST_F(RankingGraphsTest, StockGraphsSumTheWarehousesOfAnItem) {
  // The stock is 10 + 5 + 1 = 16, worth 1600 at a unit cost of 100.
  Stock("ZZ-ONE", 100, {{"MAIN", 10}, {"EAST", 5}, {"WEST", 1}});
  Stock("ZZ-NONE", 9, {{"MAIN", 0}});
  // A generous count leaves room for the item without stock, which ranks low but must still be
  // listed with 0.
  SetGraphValue("TopItmValue", "RANKING", "100");
  SetGraphValue("TopItmQuantity", "RANKING", "100");
  const TComputedGraph value = ComputeGraph("TopItmValue");
  const TComputedGraph quantity = ComputeGraph("TopItmQuantity");
  for (const auto& [graph, one] : {std::pair{&value, 1600.0}, std::pair{&quantity, 16.0}}) {
    const std::vector<std::string> legends = Legends(*graph);
    // One row per item; grouping by warehouse would list ZZ-ONE three times.
    EXPECT_EQ(std::count(legends.begin(), legends.end(), "ZZ-ONE"), 1);
    EXPECT_EQ(std::count(legends.begin(), legends.end(), "ZZ-NONE"), 1);
    // Other items of the company may be in the result, so rows are found by legend, not by
    // position.
    for (const TRow& row : graph->Tables.at(0)) {
      if (row.first == "ZZ-ONE") {
        EXPECT_EQ(row.second, std::vector<double>{one});
      }
      if (row.first == "ZZ-NONE") {
        EXPECT_EQ(row.second, std::vector<double>{0});
      }
    }
    // The names outlive the tables: ComputeGraph has already destroyed its TGraphTables, and that
    // must have removed them from the database.
    for (const std::string& name : graph->Names) EXPECT_FALSE(TableExistsInCompany(name)) << name;
  }
  SetGraphValue("TopItmValue", "RANKING", "1");
  EXPECT_EQ(ComputeGraph("TopItmValue").Tables.at(0), (std::vector<TRow>{{"ZZ-ONE", {1600}}}));
}

}  // namespace
}  // namespace norvik::test
