// The stock movement collector and the stock card and stock status figures
// over the fixture company: the period's scenario of WIDGET (a receiving
// before the period, a transfer before it and one inside it, an invoice on the
// last day, a receiving after it) and of the assembly KIT of 4 BOLT built
// before and inside the period.

#include <gtest/gtest.h>

#include <string>

#include "common/program_settings.h"
#include "reports/inventory/stock_card.h"
#include "reports/inventory/stock_movements.h"
#include "reports/inventory/stock_status.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

#include "../stock_scenario.h"

namespace norvik::test {
namespace {

// The company and its writer come before the scenario that writes into them.
struct TStockMovementsCompany {
  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
};

class StockMovementsTest : public ::testing::Test, protected TStockMovementsCompany, protected TStockScenario {
 protected:
  StockMovementsTest() : TStockScenario(company_, rows_) {}

  static TDateTime Day(int Month, int D) { return StockDay(Month, D); }
  TStockPeriod March(bool HeaderDates = false) const { return {Day(3, 1), Day(3, 31), HeaderDates}; }

  // The scenario of WIDGET, KIT and BOLT around March 2026.
  void WriteScenario() {
    WriteWidgetScenario();
    WriteKitScenario();
  }

  static const TStockCardItem* CardItem(const std::vector<TStockCardItem>& Card, const std::string& PartNo) {
    for (const TStockCardItem& item : Card) {
      if (item.PartNo == PartNo) return &item;
    }
    return nullptr;
  }
};

TEST_F(StockMovementsTest, StockCardListsThePeriodWithRunningBalancesAndTransfers) {
  WriteScenario();
  const TStockMovements movements = ufCollectStockMovements(ufReadStockSources(), March());
  const auto card = ufStockCard(movements);

  const TStockCardItem* widget = CardItem(card, fixture::kStockItem);
  ASSERT_NE(widget, nullptr);
  ASSERT_EQ(widget->Warehouses.size(), 2u);
  // EAST sorts before MAIN by warehouse number.
  const TStockCardWarehouse& east = widget->Warehouses[0];
  const TStockCardWarehouse& main = widget->Warehouses[1];
  EXPECT_EQ(main.WhNo, fixture::kMainWarehouse);
  EXPECT_DOUBLE_EQ(main.PrevBal, 8);
  ASSERT_EQ(main.Lines.size(), 3u);
  const struct {
    TStockLineKind Kind;
    double In, Out, Adj, Balance, TotalCost;
  } expected[] = {{TStockLineKind::Receiving, 5, 0, 0, 13, 20},
                  {TStockLineKind::TransferFrom, 0, 0, -5, 8, -20},
                  {TStockLineKind::Invoice, 0, 3, 0, 5, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    const TStockCardLine& l = main.Lines[i];
    EXPECT_EQ(l.Line.Kind, expected[i].Kind) << i;
    EXPECT_DOUBLE_EQ(l.Line.In, expected[i].In) << i;
    EXPECT_DOUBLE_EQ(l.Line.Out, expected[i].Out) << i;
    EXPECT_DOUBLE_EQ(l.Line.Adj, expected[i].Adj) << i;
    EXPECT_DOUBLE_EQ(l.Balance, expected[i].Balance) << i;
    EXPECT_DOUBLE_EQ(l.TotalCost, expected[i].TotalCost) << i;
  }
  EXPECT_EQ(main.Lines[0].Line.Company, "Acme Supply");
  EXPECT_EQ(main.Lines[2].Line.Company, "Best Customer");
  EXPECT_DOUBLE_EQ(main.Lines[2].Line.UPrice, 9);

  EXPECT_DOUBLE_EQ(east.PrevBal, 2);
  ASSERT_EQ(east.Lines.size(), 1u);
  EXPECT_EQ(east.Lines[0].Line.Kind, TStockLineKind::TransferTo);
  EXPECT_DOUBLE_EQ(east.Lines[0].Balance, 7);

  EXPECT_DOUBLE_EQ(widget->In, 5);
  EXPECT_DOUBLE_EQ(widget->Out, 3);
  EXPECT_DOUBLE_EQ(widget->Adj, 0);
  EXPECT_DOUBLE_EQ(widget->Balance, 12);
}

TEST_F(StockMovementsTest, BuildsLowerTheirComponentsBeforeThePeriodAsInsideIt) {
  WriteScenario();
  const TStockMovements movements = ufCollectStockMovements(ufReadStockSources(), March());
  const auto card = ufStockCard(movements);

  const TStockCardItem* kit = CardItem(card, fixture::kAssemblyItem);
  ASSERT_NE(kit, nullptr);
  ASSERT_EQ(kit->Warehouses.size(), 1u);
  EXPECT_DOUBLE_EQ(kit->Warehouses[0].PrevBal, 3);
  EXPECT_FALSE(kit->Warehouses[0].PrevShown);
  ASSERT_EQ(kit->Warehouses[0].Lines.size(), 1u);
  EXPECT_DOUBLE_EQ(kit->Warehouses[0].Lines[0].Line.Asm, 5);
  EXPECT_DOUBLE_EQ(kit->Warehouses[0].Lines[0].Balance, 8);

  // The component's previous on-hand is what was bought less what the build
  // before the period used (40 - 3 x 4), not raised by the kit's on-hand.
  const TStockCardItem* bolt = CardItem(card, fixture::kComponentItem);
  ASSERT_NE(bolt, nullptr);
  ASSERT_EQ(bolt->Warehouses.size(), 1u);
  EXPECT_DOUBLE_EQ(bolt->Warehouses[0].PrevBal, 28);
  EXPECT_TRUE(bolt->Warehouses[0].PrevShown);
  ASSERT_EQ(bolt->Warehouses[0].Lines.size(), 1u);
  EXPECT_EQ(bolt->Warehouses[0].Lines[0].Line.Kind, TStockLineKind::Component);
  EXPECT_DOUBLE_EQ(bolt->Warehouses[0].Lines[0].Line.Asm, 20);
  EXPECT_DOUBLE_EQ(bolt->Warehouses[0].Lines[0].Balance, 8);
  EXPECT_DOUBLE_EQ(bolt->Balance, 8);

  // An unbuild before the period gives the components back.
  Build(Day(2, 25), 1, "UNBUILD");
  const TStockMovements after = ufCollectStockMovements(ufReadStockSources(), March());
  EXPECT_DOUBLE_EQ(after.Find(bolt_, fixture::kMainWarehouse)->PrevBal, 32);
  EXPECT_DOUBLE_EQ(after.Find(kit_, fixture::kMainWarehouse)->PrevBal, 2);
}

TEST_F(StockMovementsTest, StockStatusByItemSumsTheSameMovements) {
  WriteScenario();
  const TStockSources sources = ufReadStockSources();
  const auto items = ufStockStatusByItem(sources, ufCollectStockMovements(sources, March()));
  auto find = [&](const char* PartNo) -> const TStockStatItem& {
    for (const TStockStatItem& item : items) {
      if (item.Item.PartNo == PartNo) return item;
    }
    ADD_FAILURE() << PartNo;
    return items.front();
  };
  const TStockStatItem& kit = find(fixture::kAssemblyItem);
  ASSERT_EQ(kit.Rows.size(), 1u);
  EXPECT_DOUBLE_EQ(kit.Rows[0].PrevBal, 3);
  EXPECT_DOUBLE_EQ(kit.Rows[0].Asm, 5);
  EXPECT_DOUBLE_EQ(kit.OnHand, 8);

  const TStockStatItem& bolt = find(fixture::kComponentItem);
  ASSERT_EQ(bolt.Rows.size(), 1u);
  EXPECT_DOUBLE_EQ(bolt.Rows[0].PrevBal, 28);
  EXPECT_DOUBLE_EQ(bolt.Rows[0].Asm, 20);
  EXPECT_DOUBLE_EQ(bolt.OnHand, 8);

  const TStockStatItem& widget = find(fixture::kStockItem);
  ASSERT_EQ(widget.Rows.size(), 2u);
  const TStockBalance& east = widget.Rows[0];
  const TStockBalance& main = widget.Rows[1];
  EXPECT_EQ(main.WhNo, fixture::kMainWarehouse);
  EXPECT_DOUBLE_EQ(main.PrevBal, 8);
  EXPECT_DOUBLE_EQ(main.In, 5);
  EXPECT_DOUBLE_EQ(main.Out, 3);
  EXPECT_DOUBLE_EQ(main.Adj, -5);
  EXPECT_DOUBLE_EQ(ufStockStatOnHand(main, false), 5);
  EXPECT_DOUBLE_EQ(east.PrevBal, 2);
  EXPECT_DOUBLE_EQ(east.Adj, 5);
  EXPECT_DOUBLE_EQ(ufStockStatOnHand(east, false), 7);
  EXPECT_DOUBLE_EQ(widget.Adj, 0);
  EXPECT_DOUBLE_EQ(widget.OnHand, 12);
}

TEST_F(StockMovementsTest, TheCountryDecidesWhichDatePlacesAMovement) {
  // An invoice dated 31 March whose line was entered on 1 April, and a
  // receiving exactly on each edge of the period.
  Invoice(Day(3, 31), 2, {{"TRAN_DATE", Variant::FromDate(Day(4, 1))}});
  Receive(widget_, fixture::kStockItem, Day(2, 28), 1, 4);
  Receive(widget_, fixture::kStockItem, Day(3, 1), 2, 4);
  Receive(widget_, fixture::kStockItem, Day(3, 31), 4, 4);
  Receive(widget_, fixture::kStockItem, Day(4, 1), 8, 4);
  const TStockSources sources = ufReadStockSources();
  const struct {
    bool HeaderDates;
    double In, Out;
    std::size_t Lines;
  } cases[] = {{false, 6, 0, 2}, {true, 6, 2, 3}};
  for (const auto& c : cases) {
    const TStockMovements m = ufCollectStockMovements(sources, March(c.HeaderDates));
    const TStockBalance* main = m.Find(widget_, fixture::kMainWarehouse);
    ASSERT_NE(main, nullptr);
    EXPECT_DOUBLE_EQ(main->PrevBal, 1) << c.HeaderDates;
    EXPECT_DOUBLE_EQ(main->In, c.In) << c.HeaderDates;
    EXPECT_DOUBLE_EQ(main->Out, c.Out) << c.HeaderDates;
    EXPECT_EQ(m.Lines.size(), c.Lines) << c.HeaderDates;
  }
  // The line printed under the country rule carries the header's date.
  const TStockMovements m = ufCollectStockMovements(sources, March(true));
  EXPECT_DOUBLE_EQ(m.Lines.back().Date, Day(3, 31));
}

TEST_F(StockMovementsTest, MovementsAtAWarehouseWithoutAStockRowAreLeftOut) {
  // WIDGET has no row at a third warehouse; only a transfer's destination
  // places stock at such a warehouse.
  TAdjustmentRow adj;
  adj.AdjDate = Day(3, 5);
  adj.InventId = bolt_;
  adj.PartNo = fixture::kComponentItem;
  adj.WhhdId = east_;  // BOLT has no EAST row
  adj.WhNo = fixture::kSecondWarehouse;
  adj.Qty = 9;
  rows_.Adjustment(adj);
  const TStockMovements m = ufCollectStockMovements(ufReadStockSources(), March());
  EXPECT_EQ(m.Find(bolt_, fixture::kSecondWarehouse), nullptr);
  EXPECT_TRUE(m.Lines.empty());
}

TEST_F(StockMovementsTest, StockStatusByVendorNetsTransfersAndLeavesAssembliesOut) {
  WriteScenario();
  const TStockStatusVendor report = ufStockStatusByVendor(ufReadStockSources(), March());
  ASSERT_EQ(report.Vendors.size(), 1u);
  const TStockVendorGroup& vendor = report.Vendors[0];
  EXPECT_EQ(vendor.VendNo, fixture::kVendorNo);
  const TStockVendorLine* widget = nullptr;
  for (const TStockVendorLine& line : vendor.Lines) {
    EXPECT_NE(line.Item.PartNo, fixture::kAssemblyItem);
    if (line.Item.PartNo == fixture::kStockItem) widget = &line;
  }
  ASSERT_NE(widget, nullptr);
  EXPECT_DOUBLE_EQ(widget->PrevBal, 10);
  EXPECT_DOUBLE_EQ(widget->In, 5);
  EXPECT_DOUBLE_EQ(widget->Out, 3);
  EXPECT_DOUBLE_EQ(widget->Adj, 0);
  EXPECT_DOUBLE_EQ(widget->OnHand, 12);
  EXPECT_DOUBLE_EQ(report.OnHand, vendor.OnHand);
}

// An assembly that is also a component (CRATE holds 2 KIT): builds of KIT
// raise it, builds of CRATE lower it, before the period and inside it; the
// card's component line lowers KIT's balance and the summary's Assembly
// cell is the net of the two.
TEST_F(StockMovementsTest, ASubAssemblyRisesByItsBuildsAndFallsByThoseThatUseIt) {
  const std::string crate = "CRATE1";
  TDocumentRowsWriter::Row("INVENTOR.DB", {{"INVENT_ID", Variant(crate)},
                                           {"PART_NO", Variant(std::string("CRATE"))},
                                           {"PART_TYPE", Variant(std::string("I"))},
                                           {"ASSEMBLY", Variant(std::string("Y"))}});
  TDocumentRowsWriter::Row("WHDT.DB", {{"WHDT_ID", Variant(std::string("WCRATE"))},
                                       {"INVENT_ID", Variant(crate)},
                                       {"WHHD_ID", Variant(main_)},
                                       {"WH_NO", Variant(std::string(fixture::kMainWarehouse))}});
  TDocumentRowsWriter::Row("ASMDT.DB", {{"ASMDT_ID", Variant(std::string("ACRATE"))},
                                        {"LINK_ID", Variant(crate)},
                                        {"INVENT_ID", Variant(kit_)},
                                        {"PART_NO", Variant(std::string(fixture::kAssemblyItem))},
                                        {"QTY", Variant(2)}});
  auto buildCrate = [&](TDateTime Date) {
    TBuildRow b;
    b.Date = Date;
    b.InventId = crate;
    b.PartNo = "CRATE";
    b.WhhdId = main_;
    b.WhNo = fixture::kMainWarehouse;
    b.QtyBuild = 1;
    rows_.Build(b);
  };
  Receive(bolt_, fixture::kComponentItem, Day(1, 10), 40, 1);
  Build(Day(2, 20), 5);
  buildCrate(Day(2, 25));
  Build(Day(3, 20), 2);
  buildCrate(Day(3, 22));

  const TStockSources sources = ufReadStockSources();
  const TStockMovements movements = ufCollectStockMovements(sources, March());
  const TStockBalance* kit = movements.Find(kit_, fixture::kMainWarehouse);
  ASSERT_NE(kit, nullptr);
  EXPECT_TRUE(kit->Assembly);
  EXPECT_DOUBLE_EQ(kit->PrevBal, 3);  // 5 built, 2 used by the crate
  EXPECT_DOUBLE_EQ(kit->Asm, 0);      // 2 built, 2 used
  EXPECT_DOUBLE_EQ(ufStockStatOnHand(*kit, true), 3);
  EXPECT_DOUBLE_EQ(ufStockStatOnHand(*movements.Find(crate, fixture::kMainWarehouse), true), 2);
  EXPECT_DOUBLE_EQ(ufStockStatOnHand(*movements.Find(bolt_, fixture::kMainWarehouse), false), 12);

  const auto card = ufStockCard(movements);
  const TStockCardItem* kitCard = CardItem(card, fixture::kAssemblyItem);
  ASSERT_NE(kitCard, nullptr);
  ASSERT_EQ(kitCard->Warehouses.size(), 1u);
  const auto& lines = kitCard->Warehouses[0].Lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Line.Kind, TStockLineKind::Build);
  EXPECT_DOUBLE_EQ(lines[0].Balance, 5);
  EXPECT_EQ(lines[1].Line.Kind, TStockLineKind::Component);
  EXPECT_DOUBLE_EQ(lines[1].Line.Asm, 2);
  EXPECT_DOUBLE_EQ(lines[1].Balance, 3);
}

}  // namespace
}  // namespace norvik::test
