// Inventory transaction batches and the physical count on the fixture
// company: moving average cost, warehouse rows created where missing, the
// posting flag, and saves that are all or nothing.

#include <gtest/gtest.h>

#include <stdexcept>

#include "inventory/inventory_transactions.h"
#include "inventory/physical_count.h"
#include "inventory_rows.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using namespace inventory;

// Saves stock batches through TInvTranService and counted quantities through TPhysicalCount, then
// reads the outcome back from the ADJUST.DB rows, the warehouse quantities and the item's unit
// cost. The tests share one starting point, 30 WIDGET in MAIN at 4.00, and the expected averages
// and on-hand figures follow from it by hand arithmetic. Several tests save more than one batch in
// a row, so the order of saves matters: later expectations build on the stock and cost that
// earlier batches left. Refusals and failures are checked by showing that those same figures did
// not move.
const TDateTime kMarch = EncodeDate(2026, 3, 2);

// Returns a snapshot, so a test has to call it again after a later save. The tests index the rows
// by position and rely on them coming back in the order they were saved.
std::vector<TRow> AdjustRows() { return Rows("ADJUST.DB"); }

// Price and cost are optional so that {} can mean "not given", which differs from 0: an adjustment
// with no cost is refused below.
TInvTranLine Line(const char* Part, const char* Wh, double Qty, std::optional<double> Price,
                  std::optional<double> Cost = {}, const char* ToWh = "") {
  TInvTranLine line;
  line.PartNo = Part;
  line.WhNo = Wh;
  line.ToWhNo = ToWh;
  line.AdjDate = kMarch;
  line.QtyAdj = Qty;
  line.UnitPrice = Price;
  line.PartCost = Cost;
  return line;
}

class StockBatchTest : public ::testing::Test {
 protected:
  StockBatchTest() {
    // WIDGET: 30 on hand, all in MAIN, at 4.00.
    SetStockQty(fixture::kStockItem, fixture::kMainWarehouse, 30);
    // Here -1 stands for "no row", not for a quantity: after 12 are transferred to EAST the test
    // expects 12 there, not 11.
    SetStockQty(fixture::kStockItem, fixture::kSecondWarehouse, -1);
    SetItemNumbers(fixture::kStockItem, {{"UNIT_COST", 4}});
  }
  // Members are built in declaration order and before the constructor body, so the date is fixed
  // before the company is built, and both exist when the body sets the stock.
  FixedClock clock{2026, 3, 2};
  TFixtureCompany company;
};

TEST_F(StockBatchTest, ReceiptsAndAdjustmentsReaverageTheCostIssuesDoNot) {
  TInvTranService service;
  ASSERT_TRUE(service.Save(TInvTranType::Receipt, {Line("widget", "MAIN", 10, 6.0)}));
  // (30 x 4.00 + 10 x 6.00) / 40 = 4.50. The part was given in lower case and still reaches
  // WIDGET.
  EXPECT_DOUBLE_EQ(ItemNumber("WIDGET", "UNIT_COST"), 4.5);
  EXPECT_DOUBLE_EQ(StockQty("WIDGET", "MAIN"), 40);
  auto rows = AdjustRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["TRAN_TYPE"], "RECEIPT");
  EXPECT_DOUBLE_EQ(Num(rows[0]["OLD_ONHA"]), 30);
  EXPECT_DOUBLE_EQ(Num(rows[0]["NEW_ONHA"]), 40);
  EXPECT_DOUBLE_EQ(Num(rows[0]["UNIT_PRICE"]), 6);
  EXPECT_EQ(rows[0]["POST_FLAG"], "0");
  EXPECT_EQ(rows[0]["WH_NO"], "MAIN");

  // Two lines of one item: the second sees what the first left. An issue
  // stores a negative quantity and keeps the cost; an adjustment dated before
  // the cut-off date takes no posting flag.
  TInvTranLine early = Line("WIDGET", "MAIN", -5, {}, 4.5);
  early.AdjDate = EncodeDate(2025, 12, 20);
  ASSERT_TRUE(service.Save(TInvTranType::Adjust, {Line("WIDGET", "MAIN", 10, {}, 9.0), early}));
  // (4.5 x 40 + 9 x 10) / 50 = 5.40, then (5.4 x 50 - 4.5 x 5) / 45 = 5.50
  EXPECT_DOUBLE_EQ(ItemNumber("WIDGET", "UNIT_COST"), 5.5);
  ASSERT_TRUE(service.Save(TInvTranType::Issue, {Line("WIDGET", "MAIN", 7, 10.0, 5.5)}));
  EXPECT_DOUBLE_EQ(ItemNumber("WIDGET", "UNIT_COST"), 5.5);
  // 30 + 10 from the receipt, + 10 - 5 from the adjustments, - 7 issued = 38.
  EXPECT_DOUBLE_EQ(StockQty("WIDGET", "MAIN"), 38);
  rows = AdjustRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_DOUBLE_EQ(Num(rows[1]["OLD_ONHA"]), 40);
  EXPECT_DOUBLE_EQ(Num(rows[2]["OLD_ONHA"]), 50);
  EXPECT_EQ(rows[2]["POST_FLAG"], "");
  // The caller passes an issue as a positive 7; the sign is turned when the row is stored.
  EXPECT_DOUBLE_EQ(Num(rows[3]["QTY_ADJ"]), -7);
  EXPECT_EQ(rows[3]["POST_FLAG"], "0");
}

TEST_F(StockBatchTest, ATransferCreatesTheMissingRowAndIsNeverFlagged) {
  TInvTranService service;
  ASSERT_TRUE(service.Save(TInvTranType::Transfer, {Line("WIDGET", "MAIN", 12, {}, {}, "EAST")}));
  EXPECT_DOUBLE_EQ(StockQty("WIDGET", "MAIN"), 18);
  EXPECT_DOUBLE_EQ(StockQty("WIDGET", "EAST"), 12);
  // A transfer leaves the item's total at 18 + 12 = 30, so there is nothing to average again.
  EXPECT_DOUBLE_EQ(ItemNumber("WIDGET", "UNIT_COST"), 4);
  auto rows = AdjustRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["TRAN_TYPE"], "TRANSFER");
  EXPECT_EQ(rows[0]["TO_WH_NO"], "EAST");
  EXPECT_EQ(rows[0]["POST_FLAG"], "");
  // The on-hand column stays blank on a transfer row, unlike the 30 that a receipt stores.
  EXPECT_EQ(rows[0]["OLD_ONHA"], "");
  // The source of a transfer may go below zero and also gets a row.
  ASSERT_TRUE(service.Save(TInvTranType::Transfer, {Line("BOLT", "EAST", 3, {}, {}, "MAIN")}));
  // BOLT had no EAST row, so it starts from 0 and ends at -3, while MAIN goes from 500 to 503.
  EXPECT_DOUBLE_EQ(StockQty("BOLT", "EAST"), -3);
  EXPECT_DOUBLE_EQ(StockQty("BOLT", "MAIN"), 503);
}

TEST_F(StockBatchTest, ALineThatCannotBeSavedRefusesTheBatchAndNamesTheLine) {
  struct Case {
    TInvTranType Type;
    TInvTranLine Bad;
    std::string Field;
  };
  // Each case breaks one thing and names the column to be reported. A service item is refused on
  // PART_NO just like an unknown part, and an adjustment without a cost on PART_COST.
  const Case cases[] = {
      {TInvTranType::Receipt, Line("WIDGET", "NOWHERE", 1, 5.0), "WH_NO"},
      {TInvTranType::Receipt, Line("NOSUCH", "MAIN", 1, 5.0), "PART_NO"},
      {TInvTranType::Receipt, Line(fixture::kServiceItem, "MAIN", 1, 5.0), "PART_NO"},
      {TInvTranType::Transfer, Line("WIDGET", "MAIN", 1, {}, {}, "NOWHERE"), "TO_WH_NO"},
      {TInvTranType::Adjust, Line("WIDGET", "MAIN", 1, {}, {}), "PART_COST"},
  };
  for (const Case& c : cases) {
    TInvTranService service;
    // The first line carries a price, a cost and a target warehouse so that it is valid for all
    // three types. The blank line in the middle is not refused, but it still counts: the bad line
    // is reported as row 2, counted from 0.
    const TInventoryResult result =
        service.Save(c.Type, {Line("WIDGET", "MAIN", 1, 5.0, 5.0, "EAST"), TInvTranLine{}, c.Bad});
    EXPECT_FALSE(result) << c.Field;
    EXPECT_EQ(result.Row, 2) << c.Field;
    EXPECT_EQ(result.Field, c.Field);
    EXPECT_FALSE(result.Message.empty());
    EXPECT_TRUE(AdjustRows().empty()) << c.Field;
    // The valid first line would have changed MAIN if lines were saved one at a time. As nothing
    // is written, the next case starts from 30 again.
    EXPECT_DOUBLE_EQ(StockQty("WIDGET", "MAIN"), 30) << c.Field;
  }
}

TEST_F(StockBatchTest, AFailurePartWayWritesNothing) {
  for (const char* failing : {"ADJUST.DB", "WHDT.DB", "INVENTOR.DB"}) {
    // Counted afresh for each table, so the failure comes on the second write of that table, when
    // the first line has already made its own.
    int writes = 0;
    TInventoryEnv env;
    // The second line's write of the table fails.
    env.BeforeWrite = [&](const std::string& Table) {
      // The name is compared first, so writes to other tables do not advance the counter.
      if (Table == failing && ++writes == 2) throw std::runtime_error("disk full");
    };
    TInvTranService service(env);
    const std::vector<TInvTranLine> lines = {Line("WIDGET", "MAIN", 10, 6.0), Line("BOLT", "EAST", 5, 1.0)};
    const TInventoryResult result = service.Save(TInvTranType::Receipt, lines);
    EXPECT_FALSE(result) << failing;
    // The exception does not leave Save; its text comes back as the result's message.
    EXPECT_EQ(result.Message, "disk full");
    EXPECT_TRUE(AdjustRows().empty()) << failing;
    EXPECT_DOUBLE_EQ(StockQty("WIDGET", "MAIN"), 30) << failing;
    // Still -1: the EAST row that the second line needed has not been left behind.
    EXPECT_DOUBLE_EQ(StockQty("BOLT", "EAST"), -1) << failing;
    EXPECT_DOUBLE_EQ(ItemNumber("WIDGET", "UNIT_COST"), 4) << failing;
  }
  // The same lines save once nothing fails.
  TInvTranService service;
  // This service has no hook. It shows that the failed attempts left nothing that blocks a later
  // save.
  EXPECT_TRUE(service.Save(TInvTranType::Receipt, {Line("WIDGET", "MAIN", 10, 6.0), Line("BOLT", "EAST", 5, 1.0)}));
  EXPECT_DOUBLE_EQ(StockQty("BOLT", "EAST"), 5);
}

TEST_F(StockBatchTest, LineDefaultsFollowTheTypeAndTheClosingDate) {
  TInvTranService service;
  TInvTranLine line;
  line.PartNo = "widget";
  ASSERT_TRUE(service.upLineDefaults(TInvTranType::Adjust, line));
  EXPECT_EQ(line.PartNo, "WIDGET");
  EXPECT_EQ(line.PartDesc, "Widget");
  // An adjustment takes the current average as its cost. The -1 fallback makes a cost that was
  // never filled in fail the comparison.
  EXPECT_DOUBLE_EQ(line.PartCost.value_or(-1), 4);
  EXPECT_EQ(line.AdjDate, EncodeDate(2026, 3, 2));
  // The closing date now lies after the clock's 2 March, so the default date moves from today to
  // the day after closing, 11 March.
  ProgramSettings().gGLClosingDate = EncodeDate(2026, 3, 10);
  TInvTranLine receipt;
  receipt.PartNo = "WIDGET";
  ASSERT_TRUE(service.upLineDefaults(TInvTranType::Receipt, receipt));
  EXPECT_EQ(receipt.AdjDate, EncodeDate(2026, 3, 11));
  EXPECT_DOUBLE_EQ(receipt.UnitPrice.value_or(-1), 6);  // PURC_COST
  // A date in the closed period refuses the line.
  EXPECT_EQ(ufInvTranLineCheck(TInvTranType::Receipt, Line("WIDGET", "MAIN", 1, 1.0), 0).Field, "ADJ_DATE");
  TInvTranLine service_item;
  service_item.PartNo = fixture::kServiceItem;
  EXPECT_EQ(service.upLineDefaults(TInvTranType::Receipt, service_item).Message, "Invalid item number.");
}

// ---- Physical count ----

TCountLine Count(const char* Part, const char* Wh, double Qty, double Cost) {
  TCountLine line;
  line.PartNo = Part;
  line.WhNo = Wh;
  // The quantity found on the shelf, not a difference; saving works out the difference from the
  // warehouse row.
  line.Qty = Qty;
  line.Cost = Cost;
  line.CountDate = kMarch;
  return line;
}

TEST_F(StockBatchTest, ACountSetsTheWarehouseAndWritesTheDifference) {
  SetStockQty("WIDGET", "MAIN", 15);
  TInvTranService transfers;
  ASSERT_TRUE(transfers.Save(TInvTranType::Receipt, {Line("WIDGET", "EAST", 25, 4.0)}));
  // Set after the receipt, because a receipt averages the cost again and would overwrite it.
  SetItemNumbers("WIDGET", {{"UNIT_COST", 5}});
  // An earlier count date makes WIDGET an item counted before, which is why its row is expected
  // with flag "0" and not "1".
  SetItemDate("WIDGET", "COUNT_DATE", EncodeDate(2026, 1, 5));
  const std::size_t before = AdjustRows().size();

  TPhysicalCount count;
  std::vector<TCountLine> lines = {Count("WIDGET", "MAIN", 12, 5)};
  ASSERT_TRUE(count.Save(lines));
  EXPECT_DOUBLE_EQ(StockQty("WIDGET", "MAIN"), 12);
  // 12 counted in MAIN plus the 25 that EAST holds: QTY_COUNT covers the whole item, not just the
  // counted warehouse.
  EXPECT_DOUBLE_EQ(ItemNumber("WIDGET", "QTY_COUNT"), 37);
  EXPECT_DOUBLE_EQ(ItemNumber("WIDGET", "UNIT_COST"), 5);
  auto rows = AdjustRows();
  ASSERT_EQ(rows.size(), before + 1);
  TRow& row = rows.back();
  EXPECT_EQ(row["TRAN_TYPE"], "ADJUST");
  EXPECT_DOUBLE_EQ(Num(row["OLD_ONHA"]), 15);
  EXPECT_DOUBLE_EQ(Num(row["QTY_ADJ"]), -3);
  EXPECT_DOUBLE_EQ(Num(row["NEW_ONHA"]), 12);
  EXPECT_DOUBLE_EQ(Num(row["PART_COST"]), 5);
  EXPECT_EQ(row["POST_FLAG"], "0");

  // A counted cost different from the average revalues the counted stock only:
  // 10 at 6.00 here and 25 elsewhere at 5.00 give (60 + 125) / 35 = 5.29.
  lines = {Count("WIDGET", "MAIN", 10, 6)};
  ASSERT_TRUE(count.Save(lines));
  // 185 / 35 = 5.2857, kept to two decimals.
  EXPECT_DOUBLE_EQ(ItemNumber("WIDGET", "UNIT_COST"), 5.29);
}

TEST_F(StockBatchTest, OnlyTheRowsOfNeverCountedItemsAreStoredPosted) {
  SetItemDate("WIDGET", "COUNT_DATE", EncodeDate(2026, 1, 5));
  TPhysicalCount count;
  // BOLT was never counted and comes first; WIDGET after it was counted before.
  std::vector<TCountLine> lines = {Count("BOLT", "EAST", 40, 0.5), Count("WIDGET", "MAIN", 28, 4)};
  lines[1].CountDate = 0;  // an empty date takes the default
  ASSERT_TRUE(count.Save(lines));
  auto rows = AdjustRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["PART_NO"], "BOLT");
  EXPECT_EQ(rows[0]["POST_FLAG"], "1");
  // A warehouse without a row: the row is made, the whole count is the difference.
  EXPECT_DOUBLE_EQ(Num(rows[0]["OLD_ONHA"]), 0);
  EXPECT_DOUBLE_EQ(Num(rows[0]["QTY_ADJ"]), 40);
  EXPECT_DOUBLE_EQ(StockQty("BOLT", "EAST"), 40);
  EXPECT_EQ(rows[1]["PART_NO"], "WIDGET");
  EXPECT_EQ(rows[1]["POST_FLAG"], "0");
  EXPECT_DOUBLE_EQ(Num(rows[1]["QTY_ADJ"]), -2);
  // Save writes the default date back into the caller's lines, so the vector must not be const.
  EXPECT_EQ(lines[1].CountDate, kMarch);
}

TEST_F(StockBatchTest, ACountLineWithAnUnknownWarehouseRefusesTheCount) {
  TPhysicalCount count;
  std::vector<TCountLine> lines = {Count("BOLT", "MAIN", 40, 0.5), Count("WIDGET", "NOWHERE", 28, 4)};
  const TInventoryResult result = count.Save(lines);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.Row, 1);
  EXPECT_EQ(result.Field, "WH_NO");
  EXPECT_TRUE(AdjustRows().empty());
  // The valid BOLT line comes first, yet its count of 40 is not applied: one bad line holds back
  // the whole count.
  EXPECT_DOUBLE_EQ(StockQty("BOLT", "MAIN"), 500);
}

}  // namespace
}  // namespace norvik::test
