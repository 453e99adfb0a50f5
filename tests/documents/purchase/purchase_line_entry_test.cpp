// Purchase line entry on plain rows: the item's last purchase cost
// proposed in the document's currency, the tax code by tax mode, the
// header's discount for a line without one, the default warehouse, the
// one-unit default of a scanned line and the maximum-stock warning.

#include "documents/purchase_line_entry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "common/program_settings.h"

namespace norvik::test {
namespace {

// Answers the line entry's lookups from memory: items come from a map that tests edit between
// calls, and both on-hand questions get the one onHand figure, whatever item or warehouse is asked
// for.
class TFakePurchaseSource : public TLineEntrySource {
 public:
  std::optional<TDocRow> FindItem(const std::string& PartNo) override {
    // Item numbers are found in any case.
    std::string key = PartNo;
    // The cast through unsigned char is needed because toupper is undefined for a negative char.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = items.find(key);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  Currency HistoryPrice(const std::string&, const std::string&) override { return Currency(0); }
  double ItemOnHand(const std::string&) override { return onHand; }
  double WarehouseOnHand(const std::string&, const std::string&) override { return onHand; }
  std::string WarehouseNo(const std::string& WhhdId) override { return WhhdId == "W00001" ? "MAIN" : ""; }
  std::string WarehouseId(const std::string& WhNo) override { return WhNo == "MAIN" ? "W00001" : ""; }
  double TaxRate(const std::string& TaxCode) override { return TaxCode == "S5" ? 5 : 0; }

  // Keys must be upper case, since FindItem raises the asked number before looking it up: "box"
  // finds "BOX", but an entry stored as "Box" would not be found.
  std::map<std::string, TDocRow> items;
  double onHand = 0;
};

class PurchaseLineEntryTest : public ::testing::Test {
 protected:
  PurchaseLineEntryTest() {
    ProgramSettings().gMultipleCurrency = true;
    ProgramSettings().gHomeCurrency = "USD";
    TDocRow item;
    item.Set("PART_NO", "BOX");
    item.Set("INVENT_ID", "I00001");
    item.Set("PART_TYPE", "I");
    // The trailing blanks are deliberate: the line is expected to receive "Box" without them.
    item.Set("PART_DESC", "Box  ");
    item.Set("UNIT_MEAS", "EA");
    item.Set("TAX_CODE", "S5");
    item.Set("PURC_COST", 300.0);
    item.Set("QTY_MAX", 0.0);
    source.items["BOX"] = item;
    settings.DefaultWarehouse = "W00001";
    doc.Header.Set("DISC_RATE", 3.0);
    doc.Header.Set("RATE_FR", 1.0);
    doc.Header.Set("RATE_TO", 1.0);
    doc.Lines.emplace_back();
    doc.Lines.back().Set("RECEDT_ID", "L00001");
  }
  ~PurchaseLineEntryTest() override { ProgramSettings() = saved; }

  // Copied while the members are initialised, before the constructor body changes the global
  // settings, so the destructor can put back the values from before the test.
  TProgramSettings saved = ProgramSettings();
  TFakePurchaseSource source;
  TPurchaseEntrySettings settings;
  TPurchaseDocument doc;
};

TEST_F(PurchaseLineEntryTest, AnItemFillsTheLineWithItsConvertedPurchaseCost) {
  // RATE_TO stays 1 throughout. EUR at 30 turns the cost of 300 into 300 / 30 = 10, while a blank
  // currency or the home currency USD keeps 300, even with a rate of 30.
  struct Case {
    const char* Currency;
    double RateFr;
    double Expected;
  } cases[] = {{"", 1, 300}, {"USD", 30, 300}, {"EUR", 30, 10}};
  for (const Case& c : cases) {
    // The row must be emptied each round; with BOX left in it, "box" would count as the same
    // number and nothing would be filled in.
    doc.Lines[0] = TDocRow{};
    doc.Header.Set("CUR_ID", c.Currency);
    doc.Header.Set("RATE_FR", c.RateFr);
    TPurchaseLineEntry entry(source, settings);
    EXPECT_EQ(entry.ValidatePartNo(doc, 0, "box").Outcome, TPartNoOutcome::Accepted);
    EXPECT_DOUBLE_EQ(doc.Lines[0].Number("UNIT_PRICE"), c.Expected) << c.Currency;
    EXPECT_EQ(doc.Lines[0].Text("PART_NO"), "BOX");
    EXPECT_EQ(doc.Lines[0].Text("PART_DESC"), "Box");
    EXPECT_EQ(doc.Lines[0].Text("WH_NO"), "MAIN");
    EXPECT_DOUBLE_EQ(doc.Lines[0].Number("DISC_PCT"), 3) << "the header's discount";
  }
  // The same number in another case changes nothing; an unknown one opens the lookup.
  TPurchaseLineEntry entry(source, settings);
  // The 7 is a marker: the header is still in EUR at 30, so filling the line again would replace
  // it with 10.
  doc.Lines[0].Set("UNIT_PRICE", 7.0);
  EXPECT_EQ(entry.ValidatePartNo(doc, 0, "Box").Outcome, TPartNoOutcome::Unchanged);
  EXPECT_DOUBLE_EQ(doc.Lines[0].Number("UNIT_PRICE"), 7);
  EXPECT_EQ(entry.ValidatePartNo(doc, 0, "NOPE").Outcome, TPartNoOutcome::NotFound);
  // A line with discount 0 keeps it.
  doc.Lines[0] = TDocRow{};
  // A stored 0 is not the same as a missing field: the rows above had no DISC_PCT and took the
  // header's 3.
  doc.Lines[0].Set("DISC_PCT", 0.0);
  entry.ValidatePartNo(doc, 0, "BOX");
  EXPECT_DOUBLE_EQ(doc.Lines[0].Number("DISC_PCT"), 0);
}

TEST_F(PurchaseLineEntryTest, TheTaxCodeFollowsTheTaxModeAndTheVendorsTaxId) {
  struct Case {
    int TaxMode, Country;
    const char* TaxNo;
    const char* Expected;
  } cases[] = {{0, 24, "", "S5"}, {0, 24, "12-345", "E"}, {0, 15, "12-345", "S5"},
               {3, 24, "12-345", "S5"}, {1, 24, "", ""}, {2, 24, "", ""}};
  for (const Case& c : cases) {
    settings.TaxMode = c.TaxMode;
    settings.Country = c.Country;
    doc.Header.Set("TAX_NO", c.TaxNo);
    doc.Lines[0] = TDocRow{};
    TPurchaseLineEntry entry(source, settings);
    entry.ValidatePartNo(doc, 0, "BOX");
    EXPECT_EQ(doc.Lines[0].Text("TAX_CODE"), c.Expected) << c.TaxMode << " " << c.Country << " " << c.TaxNo;
  }
}

TEST_F(PurchaseLineEntryTest, ScannedLinesTakeOneUnitAndTheMaximumIsWarnedAbout) {
  settings.BarCode = true;
  TPurchaseLineEntry entry(source, settings);
  entry.ValidatePartNo(doc, 0, "BOX");
  EXPECT_DOUBLE_EQ(doc.Lines[0].Number("QTY"), 1);
  doc.Kind = TPurchaseKind::DebitMemo;
  // Emptied so that BOX is a new number again and the quantity is proposed afresh, now with the
  // debit memo's sign.
  doc.Lines[0] = TDocRow{};
  entry.ValidatePartNo(doc, 0, "BOX");
  EXPECT_DOUBLE_EQ(doc.Lines[0].Number("QTY"), -1) << "a debit memo returns";

  // On hand 4, the line 6 of which 2 were saved: 8 against a maximum of 7.
  doc.Kind = TPurchaseKind::Receiving;
  doc.Lines[0].Set("QTY", 6.0);
  source.onHand = 4;
  // Changed in the source after the entry has read the item, so the warning has to look the
  // maximum up again at each call.
  source.items["BOX"].Set("QTY_MAX", 7.0);
  EXPECT_EQ(entry.QtyExitWarning(doc, 0, 2),
            "On hand quantity exceeds maximum.\rItem BOX on hand is 8.00 and maximum quantity is 7.00");
  // A blank maximum is no maximum.
  source.items["BOX"].Set("QTY_MAX", 0.0);
  EXPECT_EQ(entry.QtyExitWarning(doc, 0, 2), "");
  // The limit itself is allowed: 4 + 6 - 2 = 8 does not exceed a maximum of 8.
  source.items["BOX"].Set("QTY_MAX", 8.0);
  EXPECT_EQ(entry.QtyExitWarning(doc, 0, 2), "");
  // Orders move no stock and are never warned about.
  doc.Kind = TPurchaseKind::PurchaseOrder;
  source.items["BOX"].Set("QTY_MAX", 0.0);
  EXPECT_EQ(entry.QtyExitWarning(doc, 0, 0), "");
}

}  // namespace
}  // namespace norvik::test
