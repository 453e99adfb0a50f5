// The figures of the inventory lists, the stock-level reports, the valuation
// and quantity list, the bill of material and the back-order fill over the
// fixture company with rows written for each case.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../inventory_levels_fixture.h"
#include "reports/inventory/back_order_fill.h"
#include "reports/inventory/build_documents.h"
#include "reports/inventory/inventory_lists.h"
#include "reports/inventory/stock_levels.h"
#include "reports/inventory/valuation.h"

namespace norvik::test {
namespace {

// Writes items, warehouse quantities, orders and components into a fresh fixture company, then
// calls the report calculations and checks the figures they read back. Rows have to be written
// before the calculation that should see them, since each call's result is a plain value that
// later rows don't change. The company also brings items of its own, so most cases look up their
// item by part number instead of relying on its position or on list sizes. The two
// InventoryListRulesTest cases need no company: they check text splitting and layout arithmetic on
// literal input.
class InventoryLevelsTest : public ::testing::Test, protected TLevelsCompany, public InventoryLevelsFixture {
 protected:
  // Bases are constructed in declaration order, so company and writer exist before
  // InventoryLevelsFixture asks the company for its warehouse ids and binds the writer. Listing
  // TLevelsCompany after the fixture would use both before their construction.
  InventoryLevelsTest() : InventoryLevelsFixture(company, writer) {}
  // Returns the first match, or null when the part is not listed. The pointer leads into Lines, so
  // the vector must outlive it; passing a temporary would leave it dangling.
  template <typename Line>
  static const Line* FindPart(const std::vector<Line>& Lines, const std::string& PartNo) {
    for (const Line& l : Lines) {
      if (l.Item.PartNo == PartNo) return &l;
    }
    return nullptr;
  }
};

// ---- Lists ------------------------------------------------------------------------------------

TEST_F(InventoryLevelsTest, InventoryListKeepsStockItemsWithAndWithoutCriteria) {
  const std::string bare = Item("NOSTOCK");
  // Item() gives NOSTOCK the unit EA by default, so it has to appear both without a criterion and
  // with this one.
  for (const char* criteria : {"", "(UNIT_MEAS = 'EA')"}) {
    SCOPED_TRACE(criteria);
    const std::vector<TInventoryListItem> list = ufInventoryList(criteria);
    EXPECT_EQ(FindPart(list, fixture::kServiceItem), nullptr);
    const TInventoryListItem* widget = FindPart(list, fixture::kStockItem);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->Warehouses.size(), 2u);
    EXPECT_DOUBLE_EQ(widget->OnHand, fixture::kStockItemMainQty + fixture::kStockItemEastQty);
    const TInventoryListItem* none = FindPart(list, "NOSTOCK");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->Warehouses.empty());
    // An item without warehouse rows is still listed, with zero on hand, rather than dropped as a
    // join on the warehouse table would do.
    EXPECT_EQ(none->OnHand, 0);
  }
  EXPECT_EQ(ufStockItemFilter(""), "(Part_Type = 'I')");
  // The criterion gets parentheses of its own even if it already has some. Without them an "or"
  // inside it would bind looser than the "and" and let other part types through.
  EXPECT_EQ(ufStockItemFilter("(A = 1)"), "(Part_Type = 'I') and ((A = 1))");
  // A criterion that no stock item meets lists nothing, never the service.
  EXPECT_TRUE(ufInventoryList("(PART_NO = 'INSTALL')").empty());
  (void)bare;
}

// The text is split at commas into exactly five slots: outer blanks are trimmed, missing captions
// stay empty and a sixth is dropped. An empty piece keeps its slot, so "A,,C" puts C third, not
// second.
TEST(InventoryListRulesTest, PriceLevelCaptions) {
  struct Case {
    const char* Text;
    std::array<std::string, 5> Captions;
  } cases[] = {
      {" Level A , Level B", {"Level A", "Level B", "", "", ""}},
      {"", {"", "", "", "", ""}},
      {"A,B,C,D,E,F", {"A", "B", "C", "D", "E"}},
      {"A,,C", {"A", "", "C", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(ufPriceLevelCaptions(c.Text), c.Captions) << c.Text;
}

// Empty lines are hidden and the shown ones move up, the first at 5 and the next ones 20 apart. In
// the cases with shown lines the band is 20 per line less 1: one gives 19, two give 39, four give
// 79.
TEST(InventoryListRulesTest, WarehouseAddressLinesAreSqueezedOut) {
  const TWarehouseAddressLayout third = ufWarehouseAddressLayout({"", "", "Main Street 3", ""});
  EXPECT_EQ(third.Shown, (std::array<bool, 4>{false, false, true, false}));
  EXPECT_EQ(third.Tops[2], 5);
  EXPECT_EQ(third.BandHeight, 19);
  EXPECT_EQ(third.CellHeight, 20);
  // With no line shown the band keeps a height of 18; the 20 x n - 1 pattern would give -1 here.
  EXPECT_EQ(ufWarehouseAddressLayout({"", "", "", ""}).BandHeight, 18);
  const TWarehouseAddressLayout all = ufWarehouseAddressLayout({"a", "b", "c", "d"});
  EXPECT_EQ(all.BandHeight, 79);
  EXPECT_EQ(all.Tops, (std::array<int, 4>{5, 25, 45, 65}));
  const TWarehouseAddressLayout two = ufWarehouseAddressLayout({"", "b", "", "d"});
  EXPECT_EQ(two.Tops[1], 5);
  EXPECT_EQ(two.Tops[3], 25);
  EXPECT_EQ(two.BandHeight, 39);
}

TEST_F(InventoryLevelsTest, AdjustmentDetailFoldsByDateAndKeepsOnlyAdjustments) {
  const std::string widget = company.ItemId(fixture::kStockItem);
  const std::string kit = company.ItemId(fixture::kAssemblyItem);
  // Every row gets a destination warehouse whatever its type, so only TranType tells a transfer
  // from an adjustment here.
  auto adjust = [&](const std::string& Id, const char* PartNo, const char* Type, TDateTime Date, double Qty,
                    double Cost) {
    TAdjustmentRow a;
    a.TranType = Type;
    a.AdjDate = Date;
    a.InventId = Id;
    a.PartNo = PartNo;
    a.WhhdId = main_;
    a.WhNo = fixture::kMainWarehouse;
    a.ToWhhdId = east_;
    a.Qty = Qty;
    a.PartCost = Cost;
    writer.Adjustment(a);
  };
  adjust(widget, fixture::kStockItem, "ADJUST", LevelsDay(3, 5), 2, 3.5);
  adjust(widget, fixture::kStockItem, "ADJUST", LevelsDay(3, 5), -1, 4);
  adjust(widget, fixture::kStockItem, "TRANSFER", LevelsDay(3, 5), 7, 4);
  adjust(widget, fixture::kStockItem, "RECEIPT", LevelsDay(3, 5), 9, 4);
  // The assembly's adjustment must stay out although its type and date fit; its 1 x 2 would raise
  // the day's sum from 3 to 5.
  adjust(kit, fixture::kAssemblyItem, "ADJUST", LevelsDay(3, 5), 1, 2);
  adjust(widget, fixture::kStockItem, "ADJUST", LevelsDay(3, 6), -5, 2);

  const TAdjustmentDetail detail = ufAdjustmentDetail("InventoryAdjustmentDetail");
  ASSERT_EQ(detail.Dates.size(), 2u);
  ASSERT_EQ(detail.Dates[0].Rows.size(), 2u);
  // Amounts are quantity times the row's own cost: 2 x 3.5 = 7 and -1 x 4 = -4, so 3 for the first
  // day. The second day adds -5 x 2 = -10, which makes the total -7.
  EXPECT_EQ(detail.Dates[0].Rows[0].Amount, Currency::FromDouble(7));
  EXPECT_EQ(detail.Dates[0].Rows[1].Amount, Currency::FromDouble(-4));
  EXPECT_EQ(detail.Dates[0].Sum, Currency::FromDouble(3));
  EXPECT_EQ(detail.Dates[1].Sum, Currency::FromDouble(-10));
  EXPECT_EQ(detail.Total, Currency::FromDouble(-7));
}

// ---- Stock levels -----------------------------------------------------------------------------

TEST_F(InventoryLevelsTest, ReorderAdviceComparesTheReorderLevelWithAllWarehouses) {
  const std::string low = Item("REORD1", {{"QTY_REORD", Variant(10.0)}, {"PURC_COST", Variant(2.5)}});
  Stock(low, "REORD1", 4);
  Stock(low, "REORD1", 5, true);
  // 6 + 4 equals the reorder level of 10, which is not yet low. Each warehouse alone is below 10,
  // so comparing per warehouse would wrongly list the item.
  const std::string even = Item("REORD2", {{"QTY_REORD", Variant(10.0)}});
  Stock(even, "REORD2", 6);
  Stock(even, "REORD2", 4, true);
  // Neither REORD3 nor REORD4 has stock, so both are below 3; only the assembly flag separates
  // them. An empty ASSEMBLY counts as not an assembly.
  Item("REORD3", {{"QTY_REORD", Variant(3.0)}, {"ASSEMBLY", Variant("Y")}});
  Item("REORD4", {{"QTY_REORD", Variant(3.0)}, {"ASSEMBLY", Variant("")}});

  const std::vector<TReorderLine> lines = ufReorderAdvice("ReorderAdvice");
  const TReorderLine* line = FindPart(lines, "REORD1");
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->OnHand, 9);
  // The amount is the reorder level times the purchase cost, 10 x 2.5, not the missing quantity of
  // 1 times that cost.
  EXPECT_EQ(line->Amount, Currency::FromDouble(25));
  EXPECT_EQ(FindPart(lines, "REORD2"), nullptr);
  EXPECT_EQ(FindPart(lines, "REORD3"), nullptr);
  const TReorderLine* empty = FindPart(lines, "REORD4");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->OnHand, 0);
}

TEST_F(InventoryLevelsTest, LowStockCountsOpenSalesOrderLinesAtLeastZero) {
  const std::string id = Item("LOW1", {{"QTY_MIN", Variant(5.0)}, {"UNIT_COST", Variant(1.5)}});
  Stock(id, "LOW1", 8);
  // Open quantity is ordered less shipped less cancelled: 10 - 3 - 1 = 6.
  SalesOrder(id, "LOW1", 10, 3, 1);
  SalesOrder(id, "LOW1", 5, 7, 0);        // over-shipped: adds 0
  SalesOrder(id, "LOW1", 50, 0, 0, LevelsDay(3, 10), "Best Customer", "PQ");  // a quotation
  const std::string kit = Item("LOWKIT", {{"QTY_MIN", Variant(5.0)}, {"ASSEMBLY", Variant("Y")}});
  (void)kit;

  const std::vector<TStockLevelLine> lines = ufStockLevels(TStockLevelKind::Low, "");
  const TStockLevelLine* line = FindPart(lines, "LOW1");
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->OnHand, 8);
  EXPECT_DOUBLE_EQ(line->OnOrder, 6);
  // 8 on hand is above the minimum of 5; the item is low only because the 6 on order leave 2.
  // Letting the over-shipped line count as -2 would give 4 instead.
  EXPECT_DOUBLE_EQ(line->Available, 2);
  // The value is the available quantity times the unit cost, 2 x 1.5, not the shortage of 3.
  EXPECT_DOUBLE_EQ(line->Value, 3);
  EXPECT_EQ(FindPart(lines, "LOWKIT"), nullptr);
  EXPECT_DOUBLE_EQ(ufOpenQty(5, 7, 0), 0);
}

TEST_F(InventoryLevelsTest, OverStockIsStrictlyAboveTheMaximum) {
  const std::string over = Item("OVER1", {{"QTY_MAX", Variant(10.0)}, {"UNIT_COST", Variant(2.0)}});
  Stock(over, "OVER1", 12);
  const std::string equal = Item("OVER2", {{"QTY_MAX", Variant(10.0)}});
  // 11 on hand exceeds the maximum of 10, but the open order brings the available quantity to
  // exactly 10, which is not over.
  Stock(equal, "OVER2", 11);
  SalesOrder(equal, "OVER2", 1, 0, 0);
  const std::string kit = Item("OVERKIT", {{"QTY_MAX", Variant(1.0)}, {"ASSEMBLY", Variant("Y")}});
  Stock(kit, "OVERKIT", 50);

  const std::vector<TStockLevelLine> lines = ufStockLevels(TStockLevelKind::Over, "");
  const TStockLevelLine* line = FindPart(lines, "OVER1");
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->Available, 12);
  EXPECT_DOUBLE_EQ(line->Excess, 2);
  // Here the value covers the excess only, 2 x 2, whereas the low-stock list values the whole
  // available quantity.
  EXPECT_DOUBLE_EQ(line->Value, 4);
  EXPECT_EQ(FindPart(lines, "OVER2"), nullptr);
  EXPECT_EQ(FindPart(lines, "OVERKIT"), nullptr);
}

// ---- Valuation and quantities -----------------------------------------------------------------

TEST_F(InventoryLevelsTest, ValuationLeavesOutWarehousesAndItemsWithoutStock) {
  // "AAA" sorts first: an item without stock prints nothing, also as the first.
  Item("AAA", {{"UNIT_COST", Variant(1.0)}});
  const std::string id = Item("VAL1", {{"UNIT_COST", Variant(2.5)}});
  Stock(id, "VAL1", 4);
  // A warehouse row with zero quantity gives no valuation line, so only MAIN remains.
  Stock(id, "VAL1", 0, true);

  const TItemValuation valuation = ufItemValuation("", "byPART_NO");
  // Stops the test on an empty list, since front() below would be undefined behaviour.
  ASSERT_FALSE(valuation.Items.empty());
  EXPECT_NE(valuation.Items.front().Item.PartNo, "AAA");
  const TValuationItem* item = nullptr;
  for (const TValuationItem& i : valuation.Items) {
    if (i.Item.PartNo == "VAL1") item = &i;
  }
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->Lines.size(), 1u);
  EXPECT_EQ(item->Lines[0].WhNo, fixture::kMainWarehouse);
  EXPECT_EQ(item->Lines[0].Cost, Currency::FromDouble(10));
  // The fixture's own items count in the total too, so it is compared with the sum of the listed
  // items instead of a fixed figure.
  Currency total;
  for (const TValuationItem& i : valuation.Items) total += i.Cost;
  EXPECT_EQ(valuation.Total, total);
}

TEST_F(InventoryLevelsTest, QuantityListSumsEveryOpenOrderLineUpToTheAsOfDate) {
  const std::string id = Item("QTY1", {{"UNIT_PRICE", Variant(3.0)}});
  Stock(id, "QTY1", 10);
  SalesOrder(id, "QTY1", 2, 0, 0, LevelsDay(3, 10));
  SalesOrder(id, "QTY1", 4, 2, 1, LevelsDay(3, 31));  // dated on the as-of date: 1 open
  SalesOrder(id, "QTY1", 9, 0, 0, LevelsDay(4, 1));   // after it
  SalesOrder(id, "QTY1", 9, 0, 0, LevelsDay(3, 1), "Best Customer", "PQ");
  PurchaseOrder(id, "QTY1", 8, 3, LevelsDay(3, 2));
  PurchaseOrder(id, "QTY1", 2, 5, LevelsDay(3, 2));  // over-received: adds 0

  const std::vector<TQuantityListItem> list = ufInventoryQuantityList("", LevelsDay(3, 31));
  const TQuantityListItem* item = FindPart(list, "QTY1");
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->Lines.size(), 1u);
  // 2 from the first order and 4 - 2 - 1 = 1 from the one on the as-of date; the later order and
  // the PQ document add nothing.
  EXPECT_DOUBLE_EQ(item->Lines[0].OnSo, 3);
  EXPECT_DOUBLE_EQ(item->Lines[0].OnPo, 5);
  // On hand less sales orders plus purchase orders: 10 - 3 + 5.
  EXPECT_DOUBLE_EQ(item->Lines[0].Expected, 12);
  // The sale value uses the on-hand quantity, 10 x 3, not the expected 12.
  EXPECT_EQ(item->Lines[0].SaleValue, Currency::FromDouble(30));
  EXPECT_DOUBLE_EQ(item->Expected, 12);
  // Without criteria every part type is listed.
  EXPECT_NE(FindPart(list, fixture::kServiceItem), nullptr);
}

// ---- Bill of material -------------------------------------------------------------------------

TEST_F(InventoryLevelsTest, BillOfMaterialTotalsComponentCosts) {
  const std::string kit = Item("BOM1", {{"ASSEMBLY", Variant("Y")}});
  const std::string a = Item("BOMA", {{"UNIT_COST", Variant(3.5)}});
  const std::string b = Item("BOMB", {{"UNIT_COST", Variant(10.0)}});
  Component(kit, a, "BOMA", 2);
  Component(kit, b, "BOMB", 1);
  Component(kit, "ZZZZZZ", "GONE", 5);  // not in the item table: adds nothing
  // An assembly without component lines is left out of the bill, which the loop below checks.
  Item("BOM2", {{"ASSEMBLY", Variant("Y")}});

  const std::vector<TBillAssembly> bill = ufBillOfMaterial("BillOfMaterialReport");
  const TBillAssembly* found = nullptr;
  for (const TBillAssembly& asm_ : bill) {
    EXPECT_NE(asm_.PartNo, "BOM2");
    if (asm_.PartNo == "BOM1") found = &asm_;
  }
  ASSERT_NE(found, nullptr);
  // The unknown component still has its line; it only adds no cost, so the total is 2 x 3.5 + 1 x
  // 10 = 17.
  ASSERT_EQ(found->Components.size(), 3u);
  EXPECT_EQ(found->TotalCost, Currency::FromDouble(17));
  // Component() writes no description, so this one has to come from the component's item row.
  EXPECT_EQ(found->Components[0].PartDesc, "BOMA desc");
}

// ---- Back-order fill --------------------------------------------------------------------------

TEST_F(InventoryLevelsTest, BackOrdersFillOldestFirstAndSpreadAssemblies) {
  const std::string id = Item("BO1");
  Stock(id, "BO1", 10);
  SalesOrder(id, "BO1", 6, 1, 0, LevelsDay(3, 5), "Other Customer");  // 5 open
  SalesOrder(id, "BO1", 5, 1, 0, LevelsDay(3, 1));                     // 4 open, oldest
  SalesOrder(id, "BO1", 4, 1, 0, LevelsDay(3, 9));                     // 3 open
  SalesOrder(id, "BO1", 9, 0, 0, LevelsDay(3, 2));                     // not shipped: no back order
  const std::string kit = Item("BOKIT", {{"ASSEMBLY", Variant("Y")}});
  const std::string a = Item("BOA");
  const std::string b = Item("BOB");
  Component(kit, a, "BOA", 3);
  Component(kit, b, "BOB", 1);
  SalesOrder(kit, "BOKIT", 3, 1, 0, LevelsDay(3, 3));
  const std::string plain = Item("BOPLAIN", {{"ASSEMBLY", Variant("")}});
  SalesOrder(plain, "BOPLAIN", 3, 1, 0, LevelsDay(3, 3));

  // TBackOrderItem holds PartNo directly, not in an Item member, so FindPart does not fit.
  auto find = [](const std::vector<TBackOrderItem>& Fill, const std::string& PartNo) -> const TBackOrderItem* {
    for (const TBackOrderItem& i : Fill) {
      if (i.PartNo == PartNo) return &i;
    }
    return nullptr;
  };
  // Read once and used for both fills below, so the two differ only by the criterion.
  const std::vector<TBackOrderRow> rows = ufBackOrderRows();
  const std::vector<TBackOrderItem> fill = ufBackOrderFill(rows, "");
  const TBackOrderItem* bo = find(fill, "BO1");
  ASSERT_NE(bo, nullptr);
  ASSERT_EQ(bo->Rows.size(), 3u);
  EXPECT_DOUBLE_EQ(bo->OnHand, 10);
  EXPECT_DOUBLE_EQ(bo->OnOrder, 12);
  // The orders were written out of date order but are served oldest first: 10 - 4 = 6, then 6 - 5
  // = 1, then 1 - 3 = -2. The balance may go negative; it is not held at zero.
  EXPECT_EQ((std::vector<double>{bo->Rows[0].Available, bo->Rows[1].Available, bo->Rows[2].Available}),
            (std::vector<double>{6, 1, -2}));
  EXPECT_DOUBLE_EQ(bo->FinalAvailable, -2);
  EXPECT_EQ(find(fill, "BOKIT"), nullptr);
  const TBackOrderItem* ca = find(fill, "BOA");
  const TBackOrderItem* cb = find(fill, "BOB");
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  // 3 - 1 = 2 kits are open, each needing 3 BOA and 1 BOB. The need appears under the components,
  // dated as the kit's order, and the kit itself has no entry.
  EXPECT_DOUBLE_EQ(ca->Rows.at(0).BoQty, 6);
  EXPECT_DOUBLE_EQ(cb->Rows.at(0).BoQty, 2);
  EXPECT_EQ(ca->Rows[0].PartDesc, "BOA desc");
  EXPECT_EQ(ca->Rows[0].SoDate, LevelsDay(3, 3));
  const TBackOrderItem* p = find(fill, "BOPLAIN");
  ASSERT_NE(p, nullptr);
  // With an empty ASSEMBLY flag the item keeps its own back order of 3 - 1 = 2 instead of being
  // spread over components.
  EXPECT_DOUBLE_EQ(p->OnOrder, 2);

  // A criterion on the customer lowers the back orders, not the stock.
  const std::vector<TBackOrderItem> other = ufBackOrderFill(rows, "(Cust_Name = 'Other Customer')");
  const TBackOrderItem* bo2 = find(other, "BO1");
  ASSERT_NE(bo2, nullptr);
  EXPECT_DOUBLE_EQ(bo2->OnOrder, 5);
  EXPECT_DOUBLE_EQ(bo2->OnHand, 10);
  // The kit's order is for the default customer, so its component needs disappear with it.
  EXPECT_EQ(find(other, "BOA"), nullptr);
}

}  // namespace
}  // namespace norvik::test
