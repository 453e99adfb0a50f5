// The six yearly graphs over the fixture company: twelve month rows in
// calendar order, zeros included; the criteria choosing whose documents
// count; opening balances left out of the receiving graphs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "graphs/forms/graph_display_forms.h"
#include "graphs/graph_dispatch.h"
#include "graphs/graph_tables.h"
#include "graphs/yearly_graphs.h"
#include "platform/chart/chart_model.h"
#include "platform/chart/chart_view.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "reporting/rules/report_rows.h"
#include "support/document_rows_writer.h"
#include "shell/shell_fixture.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"

namespace norvik::test {
namespace {

// Stores dated sales and receivings, picks a year and checks the twelve month rows that a yearly
// graph writes. RunGraph finds the computation by key, runs it into its own tables and copies each
// row into a TYgRow before those tables go. For the sales graphs Value is the gross profit and
// Value2 the sales; for the receiving graphs Value is the amount received. The last test takes the
// same path but hands the tables to a display form and reads the chart. Documents and criteria
// must be in place before the computation runs.
struct TYgRow {
  std::string Legend;
  double Value = 0;
  double Value2 = 0;
};

// Registers the yearly graphs for the length of one test and numbers its documents from a counter
// shared by sales and receivings.
class YearlyGraphsTest : public ::testing::Test {
 protected:
  YearlyGraphsTest() { upRegisterYearlyGraphs({}); }
  // The registry outlives the test object, so each yearly class is registered again with an empty
  // maker; otherwise the computations would stay available to later tests.
  ~YearlyGraphsTest() override {
    for (const TYearlyGraphDef& def : ufYearlyGraphDefs()) RegisterGraphComputation(def.ClassName, {});
  }

  // Has to be called for each graph key, since the criterion is stored per graph.
  void Year(const std::string& Key, int Value) { SetReportValue(Key, "YEAR", std::to_string(Value), kGraphTable); }

  // Header totals and lines are set independently: the customer test passes just totals, the
  // product test passes a line as well. The day is fixed at 12, so a document is placed by month
  // and year alone.
  void Sale(const std::string& Cust, const std::string& TranType, int Year, int Month, double SubTotal,
            double TotalCost, const std::vector<TDocLineRow>& Lines = {}) {
    TDocRowSet doc;
    doc.No = "G" + std::to_string(++docs_);
    doc.TranType = TranType;
    doc.Date = EncodeDate(static_cast<unsigned short>(Year), static_cast<unsigned short>(Month), 12);
    doc.PartyId = Cust;
    doc.SubTotal = Currency::FromDouble(SubTotal);
    doc.TotalCost = TotalCost;
    doc.Lines = Lines;
    rows_.Document(TDocKind::Sales, doc);
  }
  // Puts the whole amount on a single line of the stock item, so the vendor graph and the product
  // graph must arrive at the same monthly total.
  void Receive(const std::string& Vend, const std::string& TranType, int Month, double Total) {
    TDocRowSet doc;
    doc.No = "R" + std::to_string(++docs_);
    doc.TranType = TranType;
    doc.Date = EncodeDate(2026, static_cast<unsigned short>(Month), 12);
    doc.PartyId = Vend;
    doc.SubTotal = Currency::FromDouble(Total);
    TDocLineRow line;
    line.PartNo = fixture::kStockItem;
    line.InventId = company_.ItemId(fixture::kStockItem);
    line.Qty = 1;
    line.ExtPrice = doc.SubTotal;
    doc.Lines = {line};
    rows_.Document(TDocKind::Purchase, doc);
  }

  // Runs the graph's registered computation into fresh tables; the rows in
  // the order written.
  static std::vector<TYgRow> RunGraph(const std::string& Key) {
    const TGraphDispatchRow* row = ufFindGraph(Key);
    EXPECT_NE(row, nullptr) << Key;
    std::unique_ptr<TGraphComputation> computation = ufMakeGraphComputation(row->Computation);
    EXPECT_NE(computation, nullptr) << Key;
    TGraphTables tables(row->Display, computation->Order());
    TGraphRun run;
    run.Key = Key;
    run.Tables = &tables;
    computation->Run(run);
    std::vector<TYgRow> rows;
    TCTable table(nullptr);
    tables.Bind(table);
    table.Open();
    for (table.First(); !table.Eof(); table.Next()) {
      TYgRow r;
      r.Legend = table.FieldByName("Legend")->AsString();
      r.Value = table.FieldByName("GraphValue")->AsFloat();
      // The second value column is optional; for a graph without it Value2 keeps its 0.
      if (const TField* second = table.FindField("GraphValue2")) r.Value2 = second->AsFloat();
      rows.push_back(r);
    }
    return rows;
  }

  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
  int docs_ = 0;
};

// Serves both as the legends expected in the tables and as the labels expected on the chart; May,
// June and July carry no point.
const std::vector<std::string> kYgLegends = {"Jan.", "Feb.", "Mar.", "Apr.", "May",  "June",
                                             "July", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

// The one sale lies in 2025, so a graph that ignored its YEAR criterion would show 100 in March.
// Comparing the whole legend list checks the count and the order of the months together.
TEST_F(YearlyGraphsTest, AYearWithoutDocumentsWritesTwelveZeroMonthsInOrder) {
  Sale(company_.CustomerId(), "INVOICE", 2025, 3, 100, 40);
  for (const char* key : {"YearlySalesByCustomer", "YearlySalesByAgent", "YearlySalesByArea", "YearlySalesByProduct",
                          "YearlyPurchaseProduct", "YearlyPurchaseVendor"}) {
    Year(key, 2026);
    const std::vector<TYgRow> rows = RunGraph(key);
    std::vector<std::string> legends;
    for (const TYgRow& row : rows) {
      legends.push_back(row.Legend);
      EXPECT_EQ(row.Value, 0) << key << " " << row.Legend;
      EXPECT_EQ(row.Value2, 0) << key << " " << row.Legend;
    }
    EXPECT_EQ(legends, kYgLegends) << key;
  }
}

// Two customers are chosen and their months are added up. The other January documents each fail
// one condition: a customer not chosen, an opening balance, and the year before.
TEST_F(YearlyGraphsTest, SalesByCustomerShowsTheJointMonthlyTotalsOfTheChosenCustomers) {
  const std::string c1 = company_.CustomerId();
  rows_.Customer("C00002", "C002", "Second");
  rows_.Customer("C00003", "C003", "Left Out");
  Sale(c1, "INVOICE", 2026, 1, 500, 320);
  Sale("C00002", "INVOICE", 2026, 1, 200, 150);
  Sale("C00002", "CREDITMEMO", 2026, 7, -100, -60);
  Sale("C00003", "INVOICE", 2026, 1, 999, 0);
  Sale(c1, "BEGBAL", 2026, 1, 777, 0);
  Sale(c1, "INVOICE", 2025, 1, 555, 0);
  TReportRow chosen;
  chosen.FormName = "YearlySalesByCustomer";
  chosen.FieldName = "Customer.Cust_ID";
  chosen.FieldDes = "Customer";
  chosen.FieldDesName = "Customer";
  chosen.Operator = "[]";
  // The list is stored as quoted ids separated by commas, and the operator [] goes with such a
  // list.
  chosen.ParaMemo = "'" + c1 + "','C00002'";
  AddReportRow(chosen, kGraphTable);
  Year("YearlySalesByCustomer", 2026);

  const std::vector<TYgRow> rows = RunGraph("YearlySalesByCustomer");
  ASSERT_EQ(rows.size(), 12U);
  // January sales are 500 + 200 = 700, and the profit is (500 - 320) + (200 - 150) = 230.
  EXPECT_DOUBLE_EQ(rows[0].Value2, 700);  // sales
  EXPECT_DOUBLE_EQ(rows[0].Value, 230);   // gross profit
  EXPECT_DOUBLE_EQ(rows[6].Value2, -100);
  // A return lowers both: -100 - (-60) = -40.
  EXPECT_DOUBLE_EQ(rows[6].Value, -40);
  for (std::size_t m : {1U, 2U, 3U, 4U, 5U, 7U, 8U, 9U, 10U, 11U}) EXPECT_EQ(rows[m].Value2, 0) << m;
}

TEST_F(YearlyGraphsTest, SalesByProductTakesTheLineProfit) {
  TDocLineRow line;
  line.PartNo = fixture::kStockItem;
  line.InventId = company_.ItemId(fixture::kStockItem);
  line.Qty = 2;
  line.ExtPrice = Currency(100);
  line.UnitCost = 30.5;
  Sale(company_.CustomerId(), "INVOICE", 2026, 3, 100, 61, {line});
  Year("YearlySalesByProduct", 2026);
  const std::vector<TYgRow> rows = RunGraph("YearlySalesByProduct");
  ASSERT_EQ(rows.size(), 12U);
  // The line gives 100 - 2 * 30.5 = 39. The header cost of 61 is the same figure, so the document
  // agrees with itself.
  EXPECT_DOUBLE_EQ(rows[2].Value, 39);
  EXPECT_DOUBLE_EQ(rows[2].Value2, 100);
}

// March is 80 - 30 = 50; counting the opening balance would make it 950. November sits at index
// 10.
TEST_F(YearlyGraphsTest, ReceivingGraphsRunJanuaryToDecemberWithoutOpeningBalances) {
  const std::string v1 = company_.VendorId();
  Receive(v1, "RECEIVE", 3, 80);
  Receive(v1, "DEBITMEMO", 3, -30);
  Receive(v1, "BEGBAL", 3, 900);
  Receive(v1, "RECEIVE", 11, 40);
  for (const char* key : {"YearlyPurchaseVendor", "YearlyPurchaseProduct"}) {
    Year(key, 2026);
    const std::vector<TYgRow> rows = RunGraph(key);
    ASSERT_EQ(rows.size(), 12U) << key;
    EXPECT_EQ(rows[0].Legend, "Jan.") << key;
    EXPECT_EQ(rows[11].Legend, "Dec.") << key;
    EXPECT_DOUBLE_EQ(rows[2].Value, 50) << key;
    EXPECT_DOUBLE_EQ(rows[10].Value, 40) << key;
  }
}

TEST_F(YearlyGraphsTest, DisplayThreeShowsJanuaryToDecemberInOrder) {
  // The form needs a running application, so this comes before the display is made.
  EnsureShellApplication();
  Sale(company_.CustomerId(), "INVOICE", 2026, 2, 900, 300);
  Sale(company_.CustomerId(), "INVOICE", 2026, 11, 400, 100);
  Year("YearlySalesByCustomer", 2026);
  const TGraphDispatchRow* row = ufFindGraph("YearlySalesByCustomer");
  std::unique_ptr<TGraphComputation> computation = ufMakeGraphComputation(row->Computation);
  TGraphTables tables(row->Display, computation->Order());
  TGraphRun run;
  run.Key = row->Key;
  run.Tables = &tables;
  computation->Run(run);
  // The display is built on the filled tables, so the computation has to run first and the tables
  // must stay alive as long as the view.
  TfrmGphTableBase* view(ufMakeGraphDisplay(
      row->Display, nullptr, tables, {std::string(row->TopTitle), std::string(row->BottomTitle),
                                      std::string(row->LeftTitle)},
      0, false));
  view->SetBounds(0, 0, 1280, 800);
  view->Show();
  EXPECT_EQ(view->Chart1->Model().Labels(), kYgLegends);
  // Point 1 of the first series is February, with a gross profit of 900 - 300 = 600.
  EXPECT_DOUBLE_EQ(view->Chart1->Model().Value(0, 1), 600);
  upScreenshotForm(view, "yearly-sales-by-customer");
  // The test frees the form itself, while the tables it shows still exist, and then lets pending
  // events run.
  view->Free();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
