// Pricing and entry of a sales line on plain rows: the price by level and
// currency, the cost by method and when it is asked for, the tax code by
// mode, the default warehouse, the minimum-stock warning, and a number typed
// again that changes nothing.

#include <gtest/gtest.h>

#include <map>

#include "common/program_settings.h"
#include "documents/line_entry.h"
#include "documents/pricing.h"
#include "platform/core/conversions.h"

namespace norvik::test {
namespace {

Currency Money(double Value) { return Currency::FromDouble(Value); }

TSalesRow Item() {
  TSalesRow item;
  item.Set("INVENT_ID", "I00001");
  item.Set("PART_NO", "WIDGET");
  item.Set("PART_DESC", "Widget  ");
  item.Set("PART_TYPE", "I");
  item.Set("UNIT_MEAS", "EA");
  item.Set("TAX_CODE", "Y");
  item.Set("UNIT_PRICE", 10.0);
  item.Set("UNIT_PRICE_A", 11.0);
  item.Set("UNIT_PRICE_B", 12.0);
  item.Set("UNIT_PRICE_C", 13.0);
  item.Set("UNIT_PRICE_D", 14.0);
  item.Set("UNIT_PRICE_E", 15.0);
  item.Set("UNIT_COST", 6.0);
  item.Set("STANDARD_COST", 7.0);
  item.Set("QTY_MIN", 90.0);
  return item;
}

TSalesRow Header(const char* Currency, double RateFr, double RateTo, const char* Level) {
  TSalesRow h;
  h.Set("CUR_ID", Currency);
  h.Set("RATE_FR", RateFr);
  h.Set("RATE_TO", RateTo);
  h.Set("PRICE_LEVEL", Level);
  return h;
}

class PricingTest : public ::testing::Test {
 protected:
  PricingTest() : saved(ProgramSettings()) {
    TProgramSettings& s = ProgramSettings();
    s.gHomeCurrency = "USD";
    s.gMultipleCurrency = true;
    s.gDecimal = 2;
    s.gDecimalUP = 2;
    s.gPrintDecimals = 2;
    s.gAmountMask = "#,##0.00";
    s.gCountry = 24;
    s.gTaxMode = 1;
  }
  ~PricingTest() override { ProgramSettings() = saved; }
  TProgramSettings saved;
};

TEST_F(PricingTest, UnitPriceByLevelAndCurrency) {
  const THistoryPrice history = [](const std::string& Cust, const std::string& Part) {
    return Cust == "C1" && Part == "WIDGET" ? Money(9.5) : Money(0);
  };
  struct Case {
    bool Levels;
    const char* Level;
    const char* Currency;
    double RateFr, RateTo;
    const char* Cust;
    double Expected;
  } cases[] = {
      {false, "C", "EUR", 30, 1, "C1", 0.33},    // no levels: UNIT_PRICE 10 x 1/30
      {true, "", "", 1, 1, "C1", 10},            // empty level: UNIT_PRICE
      {true, "c", "EUR", 30, 1, "C1", 0.43},     // level C in EUR: 13 x 1/30 = 0.4333
      {true, " C ", "EUR", 1, 2, "C1", 26},      // trimmed and upper-cased
      {true, "C", "USD", 30, 1, "C1", 13},       // home currency: not converted
      {true, "H", "EUR", 30, 1, "C1", 9.5},      // history price, not converted
      {true, "H", "", 1, 1, "C2", 0},            // never bought: 0
      {true, "E", "", 1, 1, "C1", 15},
  };
  for (const Case& c : cases) {
    TPricingSettings settings;
    settings.MultiplePriceLevel = c.Levels;
    EXPECT_EQ(ufSalesUnitPrice(Item(), Header(c.Currency, c.RateFr, c.RateTo, c.Level), c.Cust, "WIDGET", settings,
                               history),
              Money(c.Expected))
        << c.Level << " " << c.Currency;
  }
  EXPECT_EQ(ufPriceOfLevel(Item(), 2, Header("EUR", 30, 1, "")), Money(0.43));
}

TEST_F(PricingTest, UnitCostByMethodAndWhenItIsAsked) {
  const TSalesRow eur = Header("EUR", 30, 1, "");
  EXPECT_EQ(ufSalesUnitCost(Item(), Header("", 1, 1, ""), 0), Money(6));
  EXPECT_EQ(ufSalesUnitCost(Item(), eur, 0), Money(0.2));
  EXPECT_EQ(ufSalesUnitCost(Item(), Header("", 1, 1, ""), 1), Money(7));
  EXPECT_EQ(ufSalesUnitCost(Item(), Header("", 1, 1, ""), 2), Money(0));
  EXPECT_EQ(ufSalesUnitCost(Item(), Header("", 1, 1, ""), 3), Money(0));
  EXPECT_EQ(ufSalesUnitCost(Item(), Header("", 1, 1, ""), 7), Money(6));

  struct Case {
    TSalesKind Kind;
    const char* Type;
    const char* PartNo;
    int Method;
    double Cost, OnHand;
    bool Asks;
  } cases[] = {
      {TSalesKind::Invoice, "I", "W", 0, 0, 100, true},     // no cost
      {TSalesKind::Invoice, "I", "W", 0, 5, 100, false},    // cost and stock
      {TSalesKind::Invoice, "I", "W", 0, 5, 0, true},       // cost, no stock
      {TSalesKind::CreditMemo, "i", "W", 1, 0, 10, true},
      {TSalesKind::Invoice, "I", "W", 2, 0, 0, false},      // periodic methods never ask
      {TSalesKind::Invoice, "S", "W", 0, 0, 0, false},      // services never
      {TSalesKind::SalesOrder, "I", "W", 0, 0, 0, false},   // orders never
      {TSalesKind::Invoice, "I", " ", 0, 0, 0, false},      // no part number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ufAsksForCost(c.Kind, c.Type, c.PartNo, c.Method, Money(c.Cost), c.OnHand), c.Asks)
        << c.Type << c.Method << " " << c.Cost << " " << c.OnHand;
  }
  for (const char* bad : {"0", "-1", "abc", ""}) EXPECT_FALSE(ufParseUnitCost(bad)) << bad;
  EXPECT_EQ(ufParseUnitCost(" 4.25 "), Money(4.25));
}

TEST_F(PricingTest, TaxCodeByModeAndTaxId) {
  struct Case {
    int Mode, Country;
    const char* TaxNo;
    const char* Expected;
  } cases[] = {
      {3, 16, "", "Y"},        {3, 16, "T-1", "Y"},     {0, 15, "T-1", "Y"}, {0, 19, "T-1", "Y"},
      {0, 7, "", "Y"},         {0, 7, "T-1", "E"},      {1, 24, "", "OLD"},  {2, 1, "T-1", "OLD"},
  };
  for (const Case& c : cases) {
    TPricingSettings settings;
    settings.TaxMode = c.Mode;
    settings.Country = c.Country;
    EXPECT_EQ(ufSalesTaxCode(settings, "Y", c.TaxNo, "OLD"), c.Expected) << c.Mode << "/" << c.Country;
  }
}

TEST_F(PricingTest, MinimumStockWarningText) {
  EXPECT_EQ(ufMinimumStockWarning(" WIDGET ", 85, 90, {}),
            "On hand quantity is below minimum.\rItem WIDGET on hand is 85.00 and minimum quantity is 90.00");
  EXPECT_EQ(ufMinimumStockWarning("WIDGET", 90, 90, {}), "");
  EXPECT_EQ(ufMinimumStockWarning("WIDGET", -2.5, 1, {}),
            "On hand quantity is below minimum.\rItem WIDGET on hand is -2.50 and minimum quantity is 1.00");
  // A blank minimum is no minimum, also below zero.
  EXPECT_EQ(ufMinimumStockWarning("WIDGET", -2.5, 0, {}), "");
}

// Reads of the company from maps.
class TFakeSource : public TLineEntrySource {
 public:
  std::map<std::string, TSalesRow> Items;
  std::map<std::string, double> Stock;  // INVENT_ID + "/" + WHHD_ID
  int ItemReads = 0;
  std::optional<TSalesRow> FindItem(const std::string& PartNo) override {
    ++ItemReads;
    auto it = Items.find(UpperCase(PartNo));
    return it == Items.end() ? std::nullopt : std::optional<TSalesRow>(it->second);
  }
  Currency HistoryPrice(const std::string&, const std::string&) override { return Money(8); }
  double ItemOnHand(const std::string& InventId) override {
    double total = 0;
    for (const auto& [key, qty] : Stock) total += key.rfind(InventId + "/", 0) == 0 ? qty : 0;
    return total;
  }
  double WarehouseOnHand(const std::string& InventId, const std::string& WhhdId) override {
    auto it = Stock.find(InventId + "/" + WhhdId);
    return it == Stock.end() ? 0 : it->second;
  }
  std::string WarehouseNo(const std::string& WhhdId) override { return WhhdId == "W1" ? "MAIN" : ""; }
  std::string WarehouseId(const std::string& WhNo) override { return SameText(WhNo, "EAST") ? "W2" : ""; }
  double TaxRate(const std::string& TaxCode) override { return TaxCode == "Y" ? 8 : 0; }
};

class LineEntryTest : public PricingTest {
 protected:
  LineEntryTest() {
    source.Items["WIDGET"] = Item();
    TSalesRow tax = Item();
    tax.Set("PART_NO", "VAT");
    tax.Set("PART_TYPE", "T");
    source.Items["VAT"] = tax;
    source.Stock["I00001/W1"] = 100;
    settings.MultipleWarehouse = true;
    settings.MultiplePriceLevel = true;
    settings.TaxMode = 3;
    settings.Country = 16;
    doc.Kind = TSalesKind::Invoice;
    doc.Header = Header("EUR", 30, 1, "C");
    doc.Header.Set("DEF_WH_ID", "W1");
    doc.Header.Set("DISC_RATE", 5.0);
    doc.Header.Set("CUST_ID", "C1");
    TSalesRow line;
    line.Set("INVODT_ID", "L1");
    doc.Lines.push_back(line);
  }
  TFakeSource source;
  TPricingSettings settings;
  TSalesDocument doc;
};

TEST_F(LineEntryTest, AnItemFillsTheLineAndTheSameNumberAgainChangesNothing) {
  TSalesLineEntry entry(source, settings);
  const TPartNoResult first = entry.ValidatePartNo(doc, 0, "widget");
  ASSERT_EQ(first.Outcome, TPartNoOutcome::Accepted);
  const TSalesRow& line = doc.Lines[0];
  EXPECT_EQ(line.Text("PART_DESC"), "Widget");
  EXPECT_EQ(line.Text("INVENT_ID"), "I00001");
  EXPECT_EQ(line.Text("UNIT_MEAS"), "EA");
  EXPECT_EQ(line.Text("TAX_CODE"), "Y");
  EXPECT_DOUBLE_EQ(line.Number("LI_TAX_RATE"), 8);
  EXPECT_EQ(line.Text("WHHD_ID"), "W1");
  EXPECT_EQ(line.Text("WH_NO"), "MAIN");
  EXPECT_DOUBLE_EQ(line.Number("DISC_PCT"), 5);
  EXPECT_DOUBLE_EQ(line.Number("UNIT_PRICE"), 0.43);
  EXPECT_EQ(line.Money("UNIT_COST"), Money(0.2));
  EXPECT_FALSE(first.AskCost) << "cost and stock on hand";

  // Changed by hand, then the same number typed again in another case.
  doc.Lines[0].Set("UNIT_PRICE", 99.0);
  doc.Lines[0].Set("PART_DESC", "typed");
  const int reads = source.ItemReads;
  EXPECT_EQ(entry.ValidatePartNo(doc, 0, " WIDGET").Outcome, TPartNoOutcome::Unchanged);
  EXPECT_DOUBLE_EQ(doc.Lines[0].Number("UNIT_PRICE"), 99);
  EXPECT_EQ(doc.Lines[0].Text("PART_DESC"), "typed");
  EXPECT_EQ(source.ItemReads, reads);
}

TEST_F(LineEntryTest, UnknownItemsTaxItemsAndTheCostQuestion) {
  TSalesLineEntry entry(source, settings);
  EXPECT_EQ(entry.ValidatePartNo(doc, 0, "NOPE").Outcome, TPartNoOutcome::NotFound);
  EXPECT_EQ(doc.Lines[0].Text("PART_NO"), "");

  doc.Header.Set("TAX_INCL", true);
  const TPartNoResult tax = entry.ValidatePartNo(doc, 0, "VAT");
  EXPECT_EQ(tax.Outcome, TPartNoOutcome::Refused);
  EXPECT_EQ(tax.Message, "You have selected tax included.\rCannot add tax item.");
  doc.Header.Set("TAX_INCL", false);

  source.Items["WIDGET"].Set("UNIT_COST", 0.0);
  const TPartNoResult asked = entry.ValidatePartNo(doc, 0, "WIDGET");
  ASSERT_TRUE(asked.AskCost);
  entry.upApplyEnteredCost(doc, 0, Money(6));
  EXPECT_EQ(doc.Lines[0].Money("UNIT_COST"), Money(0.2)) << "6 USD in EUR at 30/1";

  // An empty number takes the item's keys off the line.
  EXPECT_EQ(entry.ValidatePartNo(doc, 0, "").Outcome, TPartNoOutcome::Cleared);
  EXPECT_EQ(doc.Lines[0].Text("INVENT_ID"), "");
  EXPECT_EQ(doc.Lines[0].Text("WH_NO"), "");
}

TEST_F(LineEntryTest, QuantityBelowMinimumWarnsAndKeepsTheQuantity) {
  TSalesLineEntry entry(source, settings);
  entry.ValidatePartNo(doc, 0, "WIDGET");
  doc.Lines[0].Set("QTY", 5.0);
  EXPECT_EQ(entry.QtyExitWarning(doc, 0), "") << "100 - 5 = 95 is above 90";
  doc.Lines[0].Set("QTY", 15.0);
  EXPECT_EQ(entry.QtyExitWarning(doc, 0),
            "On hand quantity is below minimum.\rItem WIDGET on hand is 85.00 and minimum quantity is 90.00");
  EXPECT_DOUBLE_EQ(doc.Lines[0].Number("QTY"), 15);
  // A saved line of 10 is already out of the stored on-hand.
  doc.OldLines["L1"] = ufOldLineOf(doc.Lines[0]);
  doc.OldLines["L1"].Qty = 10;
  EXPECT_EQ(entry.QtyExitWarning(doc, 0), "") << "100 - 15 + 10 = 95";
  // Orders move no stock and warn about none.
  doc.Kind = TSalesKind::SalesOrder;
  doc.Lines[0].Set("QTY", 50.0);
  EXPECT_EQ(entry.QtyExitWarning(doc, 0), "");
}

TEST_F(LineEntryTest, WarehouseNumberAndTaxCodeTypedIntoTheLine) {
  TSalesLineEntry entry(source, settings);
  entry.ValidatePartNo(doc, 0, "WIDGET");
  doc.Lines[0].Set("WH_NO", "east");
  entry.upWarehouseExit(doc, 0);
  EXPECT_EQ(doc.Lines[0].Text("WHHD_ID"), "W2");
  doc.Lines[0].Set("TAX_CODE", "N");
  entry.upTaxCodeChanged(doc, 0);
  EXPECT_DOUBLE_EQ(doc.Lines[0].Number("LI_TAX_RATE"), 0);

  // Without multiple warehouses the line keeps no warehouse of its own.
  TPricingSettings single = settings;
  single.MultipleWarehouse = false;
  TSalesLineEntry plain(source, single);
  TSalesLineEntry(source, single).ValidatePartNo(doc, 0, "");
  plain.ValidatePartNo(doc, 0, "WIDGET");
  EXPECT_EQ(doc.Lines[0].Text("WHHD_ID"), "");
}

}  // namespace
}  // namespace norvik::test

namespace norvik::test {
namespace {

TEST_F(PricingTest, ATaxItemEnteredAfterATaxableLineTaxesItOnlyWhenItsTypeIsListed) {
  TSalesDocument doc;
  TSalesRow widget;
  widget.Set("INVODT_ID", "L1");
  widget.Set("PART_TYPE", "I");
  widget.Set("QTY", 2.0);
  widget.Set("UNIT_PRICE", 10.0);
  TSalesRow vat;
  vat.Set("INVODT_ID", "L2");
  vat.Set("PART_TYPE", "T");
  vat.Set("QTY", 1.0);
  vat.Set("UNIT_PRICE", 5.0);
  doc.Lines = {widget, vat};
  EXPECT_EQ(ufAttachSalesTaxItem(doc, 1, {"S"}),
            "Invalid input.\rTax item must immediately follows a taxable item.");
  EXPECT_EQ(doc.Lines[1].Money("EXT_PRICE"), Currency(0));
  EXPECT_EQ(ufAttachSalesTaxItem(doc, 1, {"S", "I"}), "");
  EXPECT_EQ(doc.Lines[1].Money("EXT_PRICE"), Money(1));
  EXPECT_TRUE(doc.Lines[0].Flag("TAX_FLAG"));
  EXPECT_EQ(doc.Header.Money("SUBTOTAL"), Money(21));
  // The link holds when the taxable line's quantity changes.
  doc.Lines[0].Set("QTY", 4.0);
  upRecalcSalesDocument(doc);
  EXPECT_EQ(doc.Lines[1].Money("EXT_PRICE"), Money(2));
}

}  // namespace
}  // namespace norvik::test
