// The cost run over the company's tables: the costs of a period from the
// receivings, invoices and stock movements, written into the invoices (posted
// ones reposted with the new cost of sales), the items and the period
// counter, all or nothing under the run lock.

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/company_lock.h"
#include "cost_run_fixture.h"
#include "ledger/ending_inventory.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// WIDGET begins March with 10 at 4.00, receives 10 for 80.00 and sells 10 on
// an invoice already posted without a cost. KIT (4 BOLT, which begins with
// 100 at 1.50) sells 2 on an unposted invoice, BOLT 4 on one in EUR. One
// WIDGET line is dated in February but entered in March, one in April.
class CostRunScenarioTest : public CostRunTest {
 protected:
  void SetUp() override {
    SetEnding(fixture::kStockItem, 10, 4);
    SetEnding(fixture::kComponentItem, 100, 1.5);
    Receive(fixture::kStockItem, March(5), 10, "80");
    posted = Sell(March(10), {{fixture::kStockItem, 10, "250"}});
    ASSERT_EQ(Post().Posted, 1);
    ASSERT_EQ(InvoiceField(posted, "POST_FLAG"), "1");
    kit = Sell(March(20), {{fixture::kAssemblyItem, 2, "60"}});
    euro = Sell(March(25), {{fixture::kComponentItem, 4, "2"}}, "0", kEuro);
    late = Sell(EncodeDate(2026, 2, 25), {{fixture::kStockItem, 1, "25"}}, "0", {}, March(2));
    april = Sell(EncodeDate(2026, 4, 2), {{fixture::kStockItem, 1, "25"}});
  }
  std::string posted, kit, euro, late, april;
};

TEST_F(CostRunScenarioTest, MethodsValueTheEndingStockAndTheSalesFromTheTables) {
  const struct {
    int Method;
    double EndCost, AvgCost;
  } cases[] = {{3, 8, 4}, {2, 4, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Method);
    const std::vector<TCostRow> rows = Calculate(c.Method);
    const TCostRow& widget = RowOf(rows, fixture::kStockItem);
    EXPECT_EQ(widget.Figures.BeginQty, 10);
    EXPECT_EQ(widget.Figures.In, 10);
    EXPECT_EQ(widget.Figures.InAmt, 80);
    EXPECT_EQ(widget.Figures.Out, 10);
    EXPECT_EQ(widget.Result.EndQty, 10);
    EXPECT_EQ(widget.Result.EndCost, c.EndCost);
    EXPECT_EQ(widget.Result.AvgCost, c.AvgCost);
    // The two kits sold are eight bolts sold, besides the four sold alone.
    const TCostRow& bolt = RowOf(rows, fixture::kComponentItem);
    EXPECT_EQ(bolt.Figures.Out, 12);
    EXPECT_EQ(bolt.Result.AvgCost, 1.5);
    EXPECT_EQ(bolt.Result.EndQty, 88);
    const TCostRow& kitRow = RowOf(rows, fixture::kAssemblyItem);
    EXPECT_EQ(kitRow.Result.AvgCost, 6);
    EXPECT_EQ(kitRow.Result.EndCost, 6);
  }
}

TEST_F(CostRunScenarioTest, UpdateCostsTheLinesAndThePostedInvoiceRepostsWithTheNewCostOfSales) {
  EXPECT_EQ(JournalOf(posted, "SA"), (Journal{"Cr 4100 250", "Dr 1200 250"}));
  const TCostUpdateResult result = Update(Calculate());
  EXPECT_EQ(result.Reposted, 1);
  EXPECT_EQ(result.LinesCosted, 4);

  EXPECT_EQ(LineCost(posted + "1"), "4");
  EXPECT_EQ(InvoiceField(posted, "POST_FLAG"), "2");
  // An assembly's line costs its components' cost of sales.
  EXPECT_EQ(LineCost(kit + "1"), "6");
  EXPECT_EQ(InvoiceField(kit, "TOTAL_COST"), "12");
  EXPECT_EQ(InvoiceField(kit, "POST_FLAG"), "0");
  // A line in EUR gets the home cost 1.50 in EUR.
  EXPECT_EQ(LineCost(euro + "1"), "0.05");
  EXPECT_EQ(InvoiceField(euro, "TOTAL_COST"), "0.2");
  // Dated before the period but entered in it: the beginning cost.
  EXPECT_EQ(LineCost(late + "1"), "4");
  EXPECT_EQ(InvoiceField(late, "TOTAL_COST"), "4");
  EXPECT_EQ(LineCost(april + "1"), "0");

  EXPECT_EQ(ItemField(fixture::kStockItem, "END_COST"), "8");
  EXPECT_EQ(ItemField(fixture::kStockItem, "END_QTY"), "10");
  EXPECT_EQ(ItemField(fixture::kComponentItem, "END_QTY"), "88");
  EXPECT_EQ(ItemField(fixture::kAssemblyItem, "END_COST"), "6");
  EXPECT_EQ(PeriodCounter(), "4");

  EXPECT_EQ(Post().Posted, 5);
  EXPECT_EQ(JournalOf(posted, "SA"), (Journal{"Cr 4100 250", "Cr 1300 40", "Dr 1200 250", "Dr 5100 40"}));
  EXPECT_EQ(JournalsOf(posted), 1) << "the old journal is replaced";
  EXPECT_EQ(InvoiceField(posted, "POST_FLAG"), "1");
  EXPECT_EQ(JournalOf(euro, "SA"), (Journal{"Cr 4100 60", "Cr 1300 6", "Dr 1200 60", "Dr 5100 6"}));
  EXPECT_EQ(JournalOf(kit, "SA"), (Journal{"Cr 4100 60", "Cr 1300 12", "Dr 1200 60", "Dr 5100 12"}));
  ExpectTrialBalanceNetsToZero();
}

TEST_F(CostRunScenarioTest, AFailureLeavesEveryTableAsBefore) {
  const std::vector<TCostRow> rows = Calculate();
  const auto before = SnapshotAll();
  gCostRunAfterUpdateHook = [] { throw std::runtime_error("disk full"); };
  EXPECT_THROW(Update(rows), std::runtime_error);
  ExpectTablesAsBefore(before);
  gCostRunAfterUpdateHook = nullptr;

  {
    TCompanyRunLock other(company.CompanyFolder(), kRunPostToGL);
    EXPECT_THROW(Update(rows), ECompanyRunLocked);
    ExpectTablesAsBefore(before);
  }
  Update(rows);
  EXPECT_EQ(InvoiceField(posted, "POST_FLAG"), "2");
}

TEST_F(CostRunTest, TheEndingInventoryFailingLeavesEveryTableAsBefore) {
  const TDateTime asOf = EncodeDate(2026, 5, 20);
  const TDateTime today = EncodeDate(2026, 6, 30);
  std::vector<TEndingRow> count = ufEndingRows();
  for (TEndingRow& r : count) {
    r.QtyOnHand = 7;
    r.UnitCost = 9;
  }
  ufSaveEndingInventory(asOf, count, today);
  for (TEndingRow& r : count) r.UnitCost = 11;
  // The rerun in the same month would replace the journal, move no stock
  // but change the items' cost.
  const auto before = SnapshotAll();
  gEndingAfterJournalHook = [] { throw std::runtime_error("disk full"); };
  EXPECT_THROW(ufSaveEndingInventory(EncodeDate(2026, 5, 31), count, today), std::runtime_error);
  gEndingAfterJournalHook = nullptr;
  ExpectTablesAsBefore(before);
}

TEST_F(CostRunTest, TheFirstRunBeginsFromTheCostOfWhatWasSoldAndSkipsTransfers) {
  // February: 20 received for 80, 10 sold for 250 at a cost of 4, 5 received
  // at 4 by a stock receipt, 50 moved between warehouses.
  const TDateTime feb = EncodeDate(2026, 2, 10);
  Receive(fixture::kStockItem, feb, 20, "80");
  Sell(feb, {{fixture::kStockItem, 10, "250", "4"}});
  Move("RECEIPT", fixture::kStockItem, feb, 5, 0, 4);
  Move("TRANSFER", fixture::kStockItem, feb, 50, 3);
  // March: a receipt of 10 at 8, a transfer of 7, an adjustment of -2 at 4.
  Move("RECEIPT", fixture::kStockItem, March(3), 10, 1, 8);
  Move("TRANSFER", fixture::kStockItem, March(4), 7, 3);
  Move("ADJUST", fixture::kStockItem, March(6), -2, 4);

  const std::vector<TCostRow> rows = Calculate();
  const TCostRow& widget = RowOf(rows, fixture::kStockItem);
  EXPECT_EQ(widget.Begin, 15);
  EXPECT_EQ(widget.Figures.BeginQty, 15);
  EXPECT_EQ(widget.Figures.BeginCost, 4);  // (80 - 40 + 20) / 15
  EXPECT_EQ(widget.Figures.Adj, 8);
  EXPECT_EQ(widget.Figures.AdjAmt, 72);  // 80 - 8
  EXPECT_EQ(widget.Result.EndQty, 23);
  EXPECT_EQ(widget.Result.EndCost, 5.74);  // (60 + 72) / 23
  EXPECT_EQ(widget.Result.AvgCost, 4);
}

TEST_F(CostRunTest, AFiscalYearStartingInJulyRunInFebruaryTakesItsOwnMonths) {
  FixedClock clock(2026, 2, 15);
  const TDateTime today = EncodeDate(2026, 2, 15);
  ProgramSettings().gFiscalYearStartingMonth = 7;
  const struct {
    TDateTime CutOff;
    TDateTime Start;
  } cases[] = {{EncodeDate(2025, 7, 1), EncodeDate(2025, 7, 1)},
               // The books not set up yet: the fiscal year that holds today.
               {EncodeDate(2099, 12, 30), EncodeDate(2025, 7, 1)}};
  for (const auto& c : cases) {
    ProgramSettings().gGLCutOffDate = c.CutOff;
    EXPECT_EQ(ufOpenFiscalYearStart(today), c.Start);
  }
  ProgramSettings().gGLCutOffDate = EncodeDate(2025, 7, 1);
  const TCostPeriod first = ufCostPeriod(1, ufOpenFiscalYearStart(today));
  EXPECT_EQ(first.First, EncodeDate(2025, 7, 1));
  const TCostPeriod feb = ufCostPeriod(8, ufOpenFiscalYearStart(today));
  EXPECT_EQ(feb.First, EncodeDate(2026, 2, 1));
  EXPECT_EQ(feb.Last, EncodeDate(2026, 2, 28));

  Sell(EncodeDate(2025, 7, 20), {{fixture::kStockItem, 3, "75", "4"}});
  const std::string sale = Sell(EncodeDate(2026, 2, 3), {{fixture::kStockItem, 2, "50"}});
  SetEnding(fixture::kStockItem, 10, 5);
  const std::vector<TCostRow> rows = ufCalculateCost(3, feb, fixture::kDecimals);
  EXPECT_EQ(RowOf(rows, fixture::kStockItem).Figures.Out, 2);
  ufUpdateCost(rows, feb, 8);
  EXPECT_EQ(LineCost(sale + "1"), "5");
  EXPECT_EQ(PeriodCounter(), "9");
}

TEST_F(CostRunTest, AWrongMethodOrPeriodIsRefusedAndWritesNothing) {
  Sell(March(10), {{fixture::kStockItem, 10, "250"}});
  const auto before = SnapshotAll();
  for (int method : {0, 1, 4}) EXPECT_THROW(Calculate(method), ECostRunRefused) << method;
  const std::vector<TCostRow> rows = Calculate();
  for (int period : {0, 13}) EXPECT_THROW(ufUpdateCost(rows, MarchDays(), period), ECostRunRefused) << period;
  ExpectTablesAsBefore(before);
}

}  // namespace
}  // namespace norvik::test
