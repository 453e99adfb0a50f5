// Assembly builds and unbuilds, and the item card's figures (quantities per
// warehouse, bill-of-material checks and roll-up cost) on the fixture company.

#include <gtest/gtest.h>

#include "inventory/assembly_build.h"
#include "inventory/inventory_transactions.h"
#include "inventory/item_figures.h"
#include "inventory_rows.h"
#include "masters/item_service.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using namespace inventory;

// A request for ASM that is complete as it stands; tests that need a bad or an early one change a
// single field afterwards.
TBuildRequest Request(TBuildType Type, const char* Wh, double Qty) {
  TBuildRequest r;
  r.Type = Type;
  r.PartNo = "ASM";
  r.WhNo = Wh;
  r.RefNo = "R1";
  r.Date = EncodeDate(2026, 3, 2);
  r.Qty = Qty;
  return r;
}

// Stock for the build tests, put on top of the fixture company. The 5 of A cover two assemblies,
// which take 4, but not three, which take 6; the refusal and the success below both rest on that.
class BuildTest : public ::testing::Test {
 protected:
  BuildTest() {
    // ASM: 2 of A per assembly, 8 on hand in MAIN at 10.00; A costs 6.00.
    AddItem("ZA0001", "A", "I", "N", 6);
    AddItem("ZA0002", "ASM", "I", "Y", 10);
    // The bill row is tied by ids, first the assembly ZA0002, then its component ZA0001.
    AddComponentRow("ZB0001", "ZA0002", "ZA0001", "A", 2);
    TInvTranService stock;
    // AddItem makes no warehouse rows, so this adjustment brings in the first stock and must
    // follow the items. EXPECT is used because gtest's ASSERT macros return from the function,
    // which a constructor does not allow.
    EXPECT_TRUE(stock.Save(TInvTranType::Adjust, {Adjust("A", 5, 6), Adjust("ASM", 8, 10)}));
  }
  // Cost is given equal to the item's own UNIT_COST, so that taking the stock in leaves the
  // averages at 6 and 10.
  static TInvTranLine Adjust(const char* Part, double Qty, double Cost) {
    TInvTranLine line;
    line.PartNo = Part;
    line.WhNo = "MAIN";
    line.AdjDate = EncodeDate(2026, 3, 1);
    line.QtyAdj = Qty;
    line.PartCost = Cost;
    return line;
  }
  // Declared before company, so the date is fixed before the company is built and until after it
  // is gone.
  FixedClock clock{2026, 3, 2};
  TFixtureCompany company;
};

TEST_F(BuildTest, ABuildNeedsEveryComponentAndReaveragesTheAssembly) {
  TAssemblyBuild builds;
  // 3 need 6 of A; 5 are on hand.
  TInventoryResult refused = builds.Record(Request(TBuildType::Build, "MAIN", 3));
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Message,
            "There are not enough components available to build the requested number of units.");
  // A refusal leaves no header behind and takes nothing from stock.
  EXPECT_TRUE(Rows("BUILDHD.DB").empty());
  EXPECT_DOUBLE_EQ(StockQty("A", "MAIN"), 5);

  // Building 2: (10 x 8 + 12 x 2) / 10 = 10.40.
  std::string id;
  ASSERT_TRUE(builds.Record(Request(TBuildType::Build, "MAIN", 2), &id));
  // The 12 in the sum is the component cost of one assembly, 2 of A at 6.00; the 8 old units keep
  // their 10.00.
  EXPECT_DOUBLE_EQ(ItemNumber("ASM", "UNIT_COST"), 10.4);
  EXPECT_DOUBLE_EQ(StockQty("ASM", "MAIN"), 10);
  // 5 on hand less 2 x 2 used leaves 1.
  EXPECT_DOUBLE_EQ(StockQty("A", "MAIN"), 1);
  auto headers = Rows("BUILDHD.DB");
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0]["BUILDHD_ID"], id);
  EXPECT_EQ(headers[0]["TRAN_TYPE"], "BUILD");
  // The header holds the cost of one assembly, not the 24 of the whole build.
  EXPECT_DOUBLE_EQ(Num(headers[0]["PART_COST"]), 12);
  EXPECT_DOUBLE_EQ(Num(headers[0]["QTY_BUILD"]), 2);
  EXPECT_EQ(headers[0]["POST_FLAG"], "0");
  auto lines = Rows("BUILDDT.DB");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["BUILDHD_ID"], id);
  EXPECT_EQ(lines[0]["PART_NO"], "A");
  // The line holds the quantity for the whole build: 2 per assembly x 2 built.
  EXPECT_DOUBLE_EQ(Num(lines[0]["QTY_REQ"]), 4);

  // With 6 of A on hand 3 are built and A is used up.
  SetStockQty("A", "MAIN", 6);
  // 3 x 2 needs exactly the 6 on hand, so an equal quantity is enough. The row of A stays at 0;
  // StockQty would give -1 if it had been deleted.
  ASSERT_TRUE(builds.Record(Request(TBuildType::Build, "MAIN", 3)));
  EXPECT_DOUBLE_EQ(StockQty("A", "MAIN"), 0);
  EXPECT_DOUBLE_EQ(StockQty("ASM", "MAIN"), 13);
}

TEST_F(BuildTest, AnUnbuildReturnsComponentsAlsoWhereTheyHadNoRow) {
  TInvTranService transfers;
  TInvTranLine move;
  move.PartNo = "ASM";
  move.WhNo = "MAIN";
  move.ToWhNo = "EAST";
  move.AdjDate = EncodeDate(2026, 3, 1);
  move.QtyAdj = 2;
  // Gives EAST 2 of ASM and leaves 6 in MAIN. Only the assembly moves, so EAST still has no row
  // for A, which the -1 below confirms.
  ASSERT_TRUE(transfers.Save(TInvTranType::Transfer, {move}));
  ASSERT_DOUBLE_EQ(StockQty("A", "EAST"), -1);

  TAssemblyBuild builds;
  TInventoryResult refused = builds.Record(Request(TBuildType::Unbuild, "EAST", 3));
  // Stock is judged in the request's own warehouse: 3 is more than the 2 in EAST, although MAIN
  // holds 6.
  EXPECT_EQ(refused.Message, "You cannot unbuild more parts than you have on hand!");
  ASSERT_TRUE(builds.Record(Request(TBuildType::Unbuild, "EAST", 1)));
  EXPECT_DOUBLE_EQ(StockQty("ASM", "EAST"), 1);
  // The row is made by the unbuild and holds 1 x 2 of A.
  EXPECT_DOUBLE_EQ(StockQty("A", "EAST"), 2);
  auto headers = Rows("BUILDHD.DB");
  // Just the accepted unbuild has a header; the refused one wrote none.
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0]["TRAN_TYPE"], "UNBUILD");
}

TEST_F(BuildTest, ChecksComeInTheFormsOrderAndADateBeforeTheCutOffTakesNoFlag) {
  TAssemblyBuild builds;
  // Change spoils one field of a good request, and Field is the name the refusal must report. The
  // lambdas capture nothing, so they convert to plain function pointers.
  struct Case {
    void (*Change)(TBuildRequest&);
    const char* Field;
  };
  const Case cases[] = {
      {[](TBuildRequest& r) { r.PartNo.clear(); }, "PART_NO"},
      {[](TBuildRequest& r) { r.WhNo.clear(); }, "WH_NO"},
      {[](TBuildRequest& r) { r.RefNo.clear(); }, "REF_NO"},
      {[](TBuildRequest& r) { r.Date = 0; }, "DATE"},
      {[](TBuildRequest& r) { r.Qty = 0; }, "QTY"},
      {[](TBuildRequest& r) { r.PartNo = "A"; }, "PART_NO"},
  };
  for (const Case& c : cases) {
    // A fresh request for each case, so that one case's change does not carry over into the next.
    // The last case names A, an existing item that is no assembly, and is reported under PART_NO
    // just like an empty part.
    TBuildRequest r = Request(TBuildType::Build, "MAIN", 1);
    c.Change(r);
    EXPECT_EQ(builds.Record(r).Field, c.Field);
  }
  EXPECT_TRUE(Rows("BUILDHD.DB").empty());
  TBuildRequest early = Request(TBuildType::Build, "MAIN", 1);
  // The build is still accepted, but its POST_FLAG stays empty, where a build dated 2 March 2026
  // gets "0".
  early.Date = EncodeDate(2025, 12, 30);
  ASSERT_TRUE(builds.Record(early));
  EXPECT_EQ(Rows("BUILDHD.DB").at(0)["POST_FLAG"], "");
}

TEST_F(BuildTest, AFailedBuildWritesNothing) {
  TInventoryEnv env;
  // Throws as soon as the build is about to write its component lines.
  env.BeforeWrite = [](const std::string& Table) {
    if (Table == "BUILDDT.DB") throw std::runtime_error("disk full");
  };
  TAssemblyBuild builds(env);
  // The exception comes back as a failed result instead of leaving Record.
  EXPECT_FALSE(builds.Record(Request(TBuildType::Build, "MAIN", 2)));
  EXPECT_TRUE(Rows("BUILDHD.DB").empty());
  // Stock and cost are still the fixture's own figures, so no part of the build remains.
  EXPECT_DOUBLE_EQ(StockQty("A", "MAIN"), 5);
  EXPECT_DOUBLE_EQ(StockQty("ASM", "MAIN"), 8);
  EXPECT_DOUBLE_EQ(ItemNumber("ASM", "UNIT_COST"), 10);
}

// ---- The item card's figures ----

void AddOrderLine(const char* Table, const char* Key, const char* Id, const std::string& InventId,
                  const std::string& WhhdId, const char* Kind, double Qty, const char* DoneField, double Done) {
  TRowsTable lines(Table);
  lines->Append();
  // Key is made a std::string so that the text is compared and not the pointers. Any key other
  // than SO takes the purchase order columns. All lines share the header id H1, and no header row
  // is added for it.
  lines->FieldByName(std::string(Key) == "SO" ? "SOHD_ID" : "POHD_ID")->SetAsString("H1");
  lines->FieldByName(std::string(Key) == "SO" ? "SODT_ID" : "PODT_ID")->SetAsString(Id);
  lines->FieldByName("INVENT_ID")->SetAsString(InventId);
  lines->FieldByName("WHHD_ID")->SetAsString(WhhdId);
  lines->FieldByName("TRAN_TYPE")->SetAsString(Kind);
  lines->FieldByName("QTY")->SetAsFloat(Qty);
  // DoneField names the column of the quantity already handled, QTY_SHIP for sales lines and
  // QTY_RECE for purchase lines.
  lines->FieldByName(DoneField)->SetAsFloat(Done);
  lines->FieldByName("QTY_CANCEL")->SetAsFloat(0);
  lines->Post();
}

// No fixed clock is needed here, since the history test passes its date in.
class ItemFiguresTest : public ::testing::Test {
 protected:
  TFixtureCompany company;
};

TEST_F(ItemFiguresTest, QuantitiesListEveryWarehouseAndOverShippedLinesCountNothing) {
  const std::string bolt = company.ItemId(fixture::kComponentItem);
  const std::string main = company.WarehouseId(fixture::kMainWarehouse);
  AddOrderLine("SODT.DB", "SO", "S1", bolt, main, "SO", 4, "QTY_SHIP", 1);
  AddOrderLine("SODT.DB", "SO", "S2", bolt, main, "SO", 5, "QTY_SHIP", 8);  // over-shipped
  AddOrderLine("SODT.DB", "SO", "S3", bolt, main, "QUOTE", 9, "QTY_SHIP", 0);
  AddOrderLine("PODT.DB", "PO", "P1", bolt, main, "PO", 10, "QTY_RECE", 2);
  const std::vector<TItemQuantity> rows = ufItemQuantities(bolt);
  // One row for each warehouse, also where the item has no stock row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].WhNo, "EAST");  // no WHDT row: zeros
  EXPECT_DOUBLE_EQ(rows[0].OnHand, 0);
  EXPECT_DOUBLE_EQ(rows[0].ExpeOH, 0);
  EXPECT_EQ(rows[1].WhNo, "MAIN");
  EXPECT_DOUBLE_EQ(rows[1].OnHand, 500);
  // S1 leaves 4 - 1 = 3 open. S2 would give 5 - 8 = -3 but counts as 0, and the quote S3 is no
  // order, so its 9 are left out.
  EXPECT_DOUBLE_EQ(rows[1].OnSo, 3);
  EXPECT_DOUBLE_EQ(rows[1].Avail, 497);
  EXPECT_DOUBLE_EQ(rows[1].OnPo, 8);
  // 500 on hand - 3 on sales orders + 8 still to be received.
  EXPECT_DOUBLE_EQ(rows[1].ExpeOH, 505);
}

TEST_F(ItemFiguresTest, TheBillOfMaterialRefusesAssembliesAndTheBeginningItemAndRollsUpItsCost) {
  AddItem("ZB0009", "OPENING", "B", "N", 0);
  std::vector<std::string> messages;
  TMasterEnv env;
  // Messages are collected here, so each refusal can be checked to have told the user something.
  env.Inform = [&](const std::string& M) { messages.push_back(M); };
  TItemService items(env, company.CompanyFolder());
  items.Open();
  ASSERT_TRUE(items.ShowRecord(company.ItemId(fixture::kAssemblyItem)));
  for (const char* part : {fixture::kAssemblyItem, "OPENING", fixture::kServiceItem}) {
    // Cleared for each part, so the count of one below belongs to this refusal alone.
    messages.clear();
    EXPECT_FALSE(items.AddComponent(part, 1)) << part;
    EXPECT_EQ(messages.size(), 1u) << part;
  }
  // Ends the work on the shown item without saving it, before its cost is computed.
  items.Cancel();
  // 4 bolts at 0.50.
  EXPECT_DOUBLE_EQ(ufAssemblyCost(company.ItemId(fixture::kAssemblyItem)), 2);
  EXPECT_DOUBLE_EQ(ufAssemblyCost(company.ItemId(fixture::kStockItem)), 0);
}

}  // namespace
}  // namespace norvik::test

namespace norvik::test {
namespace {

using namespace inventory;

// Adds a receipt line together with a header of its own, tied by RECEHD_ID: Id "1" gives header H1
// and receipt number R1.
void AddReceivingLine(const char* Id, const std::string& InventId, TDateTime Date, double Qty, double Price,
                      const char* Currency, double RateFr) {
  TRowsTable lines("RECEDT.DB");
  lines->Append();
  lines->FieldByName("RECEHD_ID")->SetAsString(std::string("H") + Id);
  lines->FieldByName("RECEDT_ID")->SetAsString(Id);
  lines->FieldByName("INVENT_ID")->SetAsString(InventId);
  lines->FieldByName("RECE_DATE")->SetAsDateTime(Date);
  lines->FieldByName("QTY")->SetAsFloat(Qty);
  lines->FieldByName("UNIT_PRICE")->SetAsFloat(Price);
  // The parameter Currency hides the type of the same name, but lookup before :: skips variables,
  // so this still means the type.
  lines->FieldByName("EXT_PRICE")->SetAsCurrency(Currency::FromDouble(Qty * Price));
  lines->FieldByName("CUR_ID")->SetAsString(Currency);
  lines->FieldByName("RATE_FR")->SetAsFloat(RateFr);
  lines->FieldByName("RATE_TO")->SetAsFloat(1);
  lines->Post();
  // The history takes the document number and the vendor's name from this row, so a line alone
  // would not be enough.
  TRowsTable headers("RECEHD.DB");
  headers->Append();
  headers->FieldByName("RECEHD_ID")->SetAsString(std::string("H") + Id);
  headers->FieldByName("RECE_NO")->SetAsString(std::string("R") + Id);
  headers->FieldByName("VEND_NAME")->SetAsString("Fixture Vendor");
  headers->FieldByName("RECE_DATE")->SetAsDateTime(Date);
  headers->Post();
}

TEST_F(ItemFiguresTest, HistoryTotalsCountThisYearConvertedAndSkipLaterYears) {
  const std::string bolt = company.ItemId(fixture::kComponentItem);
  AddReceivingLine("1", bolt, EncodeDate(2027, 1, 5), 1, 9, "USD", 1);    // a later year: skipped
  AddReceivingLine("2", bolt, EncodeDate(2026, 3, 1), 10, 2, "EUR", 30);  // this month, 20 EUR = 600 USD
  AddReceivingLine("3", bolt, EncodeDate(2026, 1, 15), 5, 10, "USD", 1);  // this year
  AddReceivingLine("4", bolt, EncodeDate(2025, 12, 1), 7, 1, "USD", 1);   // last year: the walk ends
  const TItemHistory history = ufItemHistory(bolt, EncodeDate(2026, 3, 2));
  ASSERT_TRUE(history.Purchase.HasLast);
  // The newest receipt is still the last one shown, although its 2027 date keeps it out of the
  // totals.
  EXPECT_EQ(history.Purchase.LastDocNo, "R1");
  EXPECT_EQ(history.Purchase.LastParty, "Fixture Vendor");
  EXPECT_EQ(history.Purchase.MtdAmount, Currency(600));
  EXPECT_DOUBLE_EQ(history.Purchase.MtdQty, 10);
  // 600 from March and 5 x 10 = 50 from January. The quantity is 10 + 5 = 15; the 7 received in
  // 2025 are not in it.
  EXPECT_EQ(history.Purchase.YtdAmount, Currency(650));
  EXPECT_DOUBLE_EQ(history.Purchase.YtdQty, 15);
  // The test adds receipts only, so the sales side has no last document.
  EXPECT_FALSE(history.Sales.HasLast);
  TItemHistorySide foreign;
  foreign.HasLast = true;
  foreign.LastCurrency = "EUR";
  foreign.LastPrice = 2;
  // The price is shown in its own currency with two decimals, not converted.
  EXPECT_EQ(ufHistoryPriceText(foreign), "EUR 2.00");
}

}  // namespace
}  // namespace norvik::test
