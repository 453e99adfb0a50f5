#include "documents/totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/conversions.h"
#include "platform/core/format_settings.h"

namespace norvik {
namespace {

Currency M(std::string_view text) { return StrToCurr(text, TFormatSettings{}); }
std::string S(Currency c) { return ToString(c); }

struct TLineCase {
  const char* Key = "";
  const char* Type = "I";
  double Qty = 1;
  const char* Price = "0";
  std::optional<double> Disc = std::nullopt;
  double LiRate = 0;
  const char* Code = "";
  const char* TaxOf = "";
  // Expected.
  const char* Ext = "0";
  const char* Tax = "0";
};

struct TTotalsCase {
  const char* Name;
  int Country;
  bool Retention = false;
  int Decimals = 2;
  double Rate = 0;
  double RateRet = 0;
  const char* Disc = "0";
  const char* Charge = "0";
  const char* Applied = "0";
  std::vector<TLineCase> Lines;
  // Expected header.
  const char* SubTotal;
  const char* TaxAble;
  const char* TaxExempt;
  const char* LiTaxTotal;
  const char* Taxable;
  const char* TaxTotal;
  const char* TaxTotalRet;
  const char* Total;
  const char* Balance;
};

void PrintTo(const TTotalsCase& c, std::ostream* os) { *os << c.Name; }

TDocument DocumentOf(const TTotalsCase& c) {
  TDocument doc;
  doc.Header.TaxRate = c.Rate;
  doc.Header.TaxRateRet = c.RateRet;
  doc.Header.DiscAmt = M(c.Disc);
  doc.Header.CharAmt = M(c.Charge);
  doc.Header.ApplAmt = M(c.Applied);
  for (const TLineCase& l : c.Lines) {
    TDocumentLine line;
    line.Key = l.Key;
    line.PartType = l.Type;
    line.Qty = l.Qty;
    line.UnitPrice = M(l.Price);
    line.DiscPct = l.Disc;
    line.LiTaxRate = l.LiRate;
    line.TaxCode = l.Code;
    line.TaxItemOf = l.TaxOf;
    doc.Lines.push_back(line);
  }
  return doc;
}

TTotalsSettings SettingsOf(const TTotalsCase& c) {
  TTotalsSettings s = TTotalsSettings::ForCountry(c.Country);
  s.RetentionTax = c.Retention;
  s.AmountDecimals = c.Decimals;
  s.TaxableItems = {"I"};
  return s;
}

// Every figure below is worked by hand from the rules: A = QTY x PRICE x
// (100 - DISC) / 100 (country 14: x DISC / 100, empty = 100), EXT and TAX
// rounded half away from zero to the amount decimals.
const std::vector<TTotalsCase>& TotalsCases() {
  static const std::vector<TTotalsCase> cases = {
      // USA, mode 0: line tax is the header rate on code "Y" lines (the line
      // rate is ignored); the header tax is the rate on TAX_ABLE, not the sum
      // of line taxes.
      // 3 x 19.99 = 59.97, tax 8.25% = 4.947525 -> 4.95; 2 x 5 x 90% = 9.00,
      // code E -> 0; 7.125 -> 7.13 (tie away from zero), tax 0.5878125 -> 0.59;
      // 0.65 three times, tax 0.053625 -> 0.05 each. SUB 78.05, TAX_ABLE 69.05,
      // Li 5.69; TAX 8.25% x 69.05 = 5.696625 -> 5.70; TOTAL 78.05 + 5.70 + 5 - 2
      // = 86.75; BAL 76.75; TAXABLE 78.05 - 2 + 5.69 = 81.74.
      {.Name = "usa_mode0",
       .Country = 15,
       .Rate = 8.25,
       .Disc = "2",
       .Charge = "5",
       .Applied = "10",
       .Lines = {{.Qty = 3, .Price = "19.99", .Code = "Y", .Ext = "59.97", .Tax = "4.95"},
                 {.Qty = 2, .Price = "5", .Disc = 10, .LiRate = 99, .Code = "E", .Ext = "9", .Tax = "0"},
                 {.Qty = 1, .Price = "7.125", .Code = "Y", .Ext = "7.13", .Tax = "0.59"},
                 {.Qty = 1, .Price = "0.65", .Code = "Y", .Ext = "0.65", .Tax = "0.05"},
                 {.Qty = 1, .Price = "0.65", .Code = "Y", .Ext = "0.65", .Tax = "0.05"},
                 {.Qty = 1, .Price = "0.65", .Code = "Y", .Ext = "0.65", .Tax = "0.05"}},
       .SubTotal = "78.05", .TaxAble = "69.05", .TaxExempt = "9", .LiTaxTotal = "5.69", .Taxable = "81.74",
       .TaxTotal = "5.7", .TaxTotalRet = "0", .Total = "86.75", .Balance = "76.75"},
      // Chile, mode 0, no decimals, retention on (it never enters mode 0 totals):
      // 3 x 3333.3 x 92.5% = 9249.9075 -> 9250, line tax 19% = 1757.482425 -> 1757;
      // 3000 untaxed. TAX 19% x 9250 = 1757.5 -> 1758; TOTAL 12250 + 1758 = 14008;
      // BAL 14008 - 1000 = 13008; TAXABLE 12250 + 1757 = 14007.
      {.Name = "chile_mode0",
       .Country = 19,
       .Retention = true,
       .Decimals = 0,
       .Rate = 19,
       .RateRet = 10,
       .Applied = "1000",
       .Lines = {{.Qty = 3, .Price = "3333.3", .Disc = 7.5, .LiRate = 19, .Ext = "9250", .Tax = "1757"},
                 {.Qty = 1, .Price = "3000", .Ext = "3000", .Tax = "0"}},
       .SubTotal = "12250", .TaxAble = "9250", .TaxExempt = "3000", .LiTaxTotal = "1757", .Taxable = "14007",
       .TaxTotal = "1758", .TaxTotalRet = "0", .Total = "14008", .Balance = "13008"},
      // Australia, mode 0 elsewhere: the header tax is the sum of line taxes and
      // the header rate is ignored. 2 x 45.45 = 90.90, tax 9.09; 3 x 12.10 x 95%
      // = 34.485 -> 34.49. TOTAL 125.39 + 9.09 + 2.50 - 1 = 135.98; TAXABLE
      // 125.39 - 1 + 9.09 = 133.48.
      {.Name = "australia_mode0",
       .Country = 18,
       .Rate = 7,
       .Disc = "1",
       .Charge = "2.5",
       .Lines = {{.Qty = 2, .Price = "45.45", .LiRate = 10, .Ext = "90.9", .Tax = "9.09"},
                 {.Qty = 3, .Price = "12.10", .Disc = 5, .Ext = "34.49", .Tax = "0"}},
       .SubTotal = "125.39", .TaxAble = "90.9", .TaxExempt = "34.49", .LiTaxTotal = "9.09", .Taxable = "133.48",
       .TaxTotal = "9.09", .TaxTotalRet = "0", .Total = "135.98", .Balance = "135.98"},
      // Mode 1: SUBTOTAL 100, DISC 10, rate 5, charge 2 -> TAXABLE 90, TAX 4.5,
      // TOTAL 96.5, BAL 96.5 - 50 = 46.5.
      {.Name = "other_mode1",
       .Country = 24,
       .Rate = 5,
       .Disc = "10",
       .Charge = "2",
       .Applied = "50",
       .Lines = {{.Qty = 4, .Price = "25", .Ext = "100", .Tax = "0"}},
       .SubTotal = "100", .TaxAble = "0", .TaxExempt = "100", .LiTaxTotal = "0", .Taxable = "90",
       .TaxTotal = "4.5", .TaxTotalRet = "0", .Total = "96.5", .Balance = "46.5"},
      // Mode 1 with line taxes, a decimal quantity and a negative (credit) line:
      // 2.5 x 1.01 = 2.525 -> 2.53, tax 3% = 0.07575 -> 0.08; -2 x 10.125 =
      // -20.25, tax 10% = -2.025 -> -2.03. SUB -17.72, Li -1.95; TAX 5% x -17.72
      // = -0.886 -> -0.89; TAXABLE -17.72 - 1.95 = -19.67; TOTAL -19.67 - 0.89 = -20.56.
      {.Name = "other_mode1_line_taxes",
       .Country = 24,
       .Rate = 5,
       .Lines = {{.Qty = 2.5, .Price = "1.01", .LiRate = 3, .Ext = "2.53", .Tax = "0.08"},
                 {.Qty = -2, .Price = "10.125", .LiRate = 10, .Ext = "-20.25", .Tax = "-2.03"}},
       .SubTotal = "-17.72", .TaxAble = "-17.72", .TaxExempt = "0", .LiTaxTotal = "-1.95", .Taxable = "-19.67",
       .TaxTotal = "-0.89", .TaxTotalRet = "0", .Total = "-20.56", .Balance = "-20.56"},
      // Brazil, mode 2: 10 x 12.34 x 95% = 117.23, tax 15% = 17.5845 -> 17.58;
      // 100. TAX 12% x (217.23 - 5) = 25.4676 -> 25.47; TAXABLE 212.23 + 17.58 =
      // 229.81; TOTAL 229.81 + 25.47 + 3 = 258.28.
      {.Name = "brazil_mode2",
       .Country = 1,
       .Rate = 12,
       .Disc = "5",
       .Charge = "3",
       .Lines = {{.Qty = 10, .Price = "12.34", .Disc = 5, .LiRate = 15, .Ext = "117.23", .Tax = "17.58"},
                 {.Qty = 1, .Price = "100", .Ext = "100", .Tax = "0"}},
       .SubTotal = "217.23", .TaxAble = "117.23", .TaxExempt = "100", .LiTaxTotal = "17.58", .Taxable = "229.81",
       .TaxTotal = "25.47", .TaxTotalRet = "0", .Total = "258.28", .Balance = "258.28"},
      // Vietnam, mode 3: 3 x 1.333 = 3.999 -> 4.00, tax 5% = 0.19995 -> 0.20;
      // 2 x 50 x 90% = 90. TAXABLE 94 - 2 + 0.20 = 92.20; TAX 10% = 9.22; TOTAL
      // 92.20 + 9.22 + 1 = 102.42.
      {.Name = "vietnam_mode3",
       .Country = 16,
       .Rate = 10,
       .Disc = "2",
       .Charge = "1",
       .Lines = {{.Qty = 3, .Price = "1.333", .LiRate = 5, .Ext = "4", .Tax = "0.2"},
                 {.Qty = 2, .Price = "50", .Disc = 10, .Ext = "90", .Tax = "0"}},
       .SubTotal = "94", .TaxAble = "4", .TaxExempt = "90", .LiTaxTotal = "0.2", .Taxable = "92.2",
       .TaxTotal = "9.22", .TaxTotalRet = "0", .Total = "102.42", .Balance = "102.42"},
      // Mexico with retention, mode 1: SUB 233.33, TAXABLE 233.33 - 3.33 = 230;
      // TAX 16% = 36.80; RET 10.6667% x 230 = 24.533341 -> 24.53; TOTAL 230 +
      // 36.80 + 4 - 24.53 = 246.27.
      {.Name = "mexico_retention",
       .Country = 9,
       .Retention = true,
       .Rate = 16,
       .RateRet = 10.6667,
       .Disc = "3.33",
       .Charge = "4",
       .Lines = {{.Qty = 2, .Price = "100", .Ext = "200", .Tax = "0"},
                 {.Qty = 1, .Price = "33.33", .Ext = "33.33", .Tax = "0"}},
       .SubTotal = "233.33", .TaxAble = "0", .TaxExempt = "233.33", .LiTaxTotal = "0", .Taxable = "230",
       .TaxTotal = "36.8", .TaxTotalRet = "24.53", .Total = "246.27", .Balance = "246.27"},
      // Tax items, mode 1: A2 is 7.5% of A1's 100 = 7.50; the tax item T4 is not
      // attached and carries nothing (its quantity and percentage are ignored).
      // SUB 100 + 7.50 + 33.33 = 140.83; TAX 5% = 7.0415 -> 7.04; TOTAL 147.87.
      {.Name = "tax_items",
       .Country = 24,
       .Rate = 5,
       .Lines = {{.Key = "A1", .Type = "I", .Qty = 2, .Price = "50", .Ext = "100", .Tax = "0"},
                 {.Key = "A2", .Type = "T", .Qty = 1, .Price = "7.5", .TaxOf = "A1", .Ext = "7.5", .Tax = "0"},
                 {.Key = "A3", .Type = "S", .Qty = 1, .Price = "33.33", .Ext = "33.33", .Tax = "0"},
                 {.Key = "A4", .Type = "t", .Qty = 3, .Price = "7.5", .Ext = "0", .Tax = "0"}},
       .SubTotal = "140.83", .TaxAble = "0", .TaxExempt = "140.83", .LiTaxTotal = "0", .Taxable = "140.83",
       .TaxTotal = "7.04", .TaxTotalRet = "0", .Total = "147.87", .Balance = "147.87"},
      // Country 14: the discount column is the share charged, empty = 100%:
      // 2 x 10 -> 20; 2 x 10 x 80% -> 16. TAX 5% x 36 = 1.80.
      {.Name = "taiwan_discount",
       .Country = 14,
       .Rate = 5,
       .Lines = {{.Qty = 2, .Price = "10", .Ext = "20", .Tax = "0"},
                 {.Qty = 2, .Price = "10", .Disc = 80, .Ext = "16", .Tax = "0"}},
       .SubTotal = "36", .TaxAble = "0", .TaxExempt = "36", .LiTaxTotal = "0", .Taxable = "36",
       .TaxTotal = "1.8", .TaxTotalRet = "0", .Total = "37.8", .Balance = "37.8"},
      // Elsewhere the same column is the discount: 2 x 10 x (100 - 20)% = 16.
      {.Name = "discount_elsewhere",
       .Country = 24,
       .Rate = 5,
       .Lines = {{.Qty = 2, .Price = "10", .Disc = 20, .Ext = "16", .Tax = "0"}},
       .SubTotal = "16", .TaxAble = "0", .TaxExempt = "16", .LiTaxTotal = "0", .Taxable = "16",
       .TaxTotal = "0.8", .TaxTotalRet = "0", .Total = "16.8", .Balance = "16.8"},
  };
  return cases;
}

class DocumentTotals : public ::testing::TestWithParam<TTotalsCase> {};

TEST_P(DocumentTotals, LinesAndHeaderFollowTheCountrysTaxMode) {
  const TTotalsCase& c = GetParam();
  TDocument doc = DocumentOf(c);
  upRecalcTotals(doc, SettingsOf(c));
  for (std::size_t i = 0; i < c.Lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(S(doc.Lines[i].ExtPrice), c.Lines[i].Ext);
    EXPECT_EQ(S(doc.Lines[i].TaxAmt), c.Lines[i].Tax);
  }
  const TDocumentHeader& h = doc.Header;
  EXPECT_EQ(S(h.SubTotal), c.SubTotal);
  EXPECT_EQ(S(h.TaxAble), c.TaxAble);
  EXPECT_EQ(S(h.TaxExempt), c.TaxExempt);
  EXPECT_EQ(S(h.LiTaxTotal), c.LiTaxTotal);
  EXPECT_EQ(S(h.Taxable), c.Taxable);
  EXPECT_EQ(S(h.TaxTotal), c.TaxTotal);
  EXPECT_EQ(S(h.TaxTotalRet), c.TaxTotalRet);
  EXPECT_EQ(S(h.Total), c.Total);
  EXPECT_EQ(S(h.Balance), c.Balance);
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentTotals, ::testing::ValuesIn(TotalsCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DocumentTotalsRules, TaxModeFollowsTheCountry) {
  const std::vector<std::pair<int, int>> modes = {{1, 2},  {17, 2}, {20, 2}, {7, 0},  {15, 0}, {18, 0},
                                                  {19, 0}, {16, 3}, {14, 1}, {9, 1},  {0, 1},  {24, 1}};
  for (auto [country, mode] : modes) EXPECT_EQ(ufTaxModeOfCountry(country), mode) << "country " << country;
  EXPECT_TRUE(ufRetentionTaxApplies(true, "INVOICE"));
  EXPECT_TRUE(ufRetentionTaxApplies(true, "CREDITMEMO"));
  EXPECT_TRUE(ufRetentionTaxApplies(true, "PQ"));
  EXPECT_FALSE(ufRetentionTaxApplies(true, "SO"));
  EXPECT_FALSE(ufRetentionTaxApplies(false, "INVOICE"));
}

// Without the switch (a sales order, or a company without retention) the
// same document carries no retention: TOTAL 230 + 36.80 + 4 = 270.80.
TEST(DocumentTotalsRules, RetentionOnlyWhereItApplies) {
  const TTotalsCase& mexico = TotalsCases()[7];
  ASSERT_STREQ(mexico.Name, "mexico_retention");
  TTotalsSettings s = SettingsOf(mexico);
  s.RetentionTax = false;
  TDocument doc = DocumentOf(mexico);
  upRecalcTotals(doc, s);
  EXPECT_EQ(S(doc.Header.TaxTotalRet), "0");
  EXPECT_EQ(S(doc.Header.Total), "270.8");
}

// A document whose stored figures are stale (the header sums and line
// amounts of another state) comes out of a recomputation exactly as a fresh
// one, and so does one recomputed again after a line changed.
TEST(DocumentTotalsRules, RecomputationAfterALineChangesEqualsAFreshComputation) {
  const TTotalsCase& base = TotalsCases()[4];
  ASSERT_STREQ(base.Name, "other_mode1_line_taxes");
  const TTotalsSettings s = SettingsOf(base);
  auto same = [](const TDocument& a, const TDocument& b) {
    for (std::size_t i = 0; i < a.Lines.size(); ++i) {
      EXPECT_EQ(a.Lines[i].ExtPrice, b.Lines[i].ExtPrice);
      EXPECT_EQ(a.Lines[i].TaxAmt, b.Lines[i].TaxAmt);
    }
    const TDocumentHeader &x = a.Header, &y = b.Header;
    for (auto field : {&TDocumentHeader::SubTotal, &TDocumentHeader::TaxAble, &TDocumentHeader::TaxExempt,
                       &TDocumentHeader::LiTaxTotal, &TDocumentHeader::Taxable, &TDocumentHeader::TaxTotal,
                       &TDocumentHeader::TaxTotalRet, &TDocumentHeader::Total, &TDocumentHeader::Balance,
                       &TDocumentHeader::TotalCost, &TDocumentHeader::CommAmt})
      EXPECT_EQ(S(x.*field), S(y.*field));
  };

  TDocument edited = DocumentOf(base);
  upRecalcTotals(edited, s);
  // The same line edited twice: only the last values count.
  edited.Lines[1].Qty = 5;
  upRecalcTotals(edited, s);
  edited.Lines[1].Qty = -3;
  edited.Lines[1].LiTaxRate = 7;
  upRecalcTotals(edited, s);

  TDocument fresh = DocumentOf(base);
  fresh.Lines[1].Qty = -3;
  fresh.Lines[1].LiTaxRate = 7;
  fresh.Header.LiTaxTotal = M("999");  // a running sum left behind
  fresh.Header.TaxAble = M("-5");
  fresh.Header.SubTotal = M("12");
  fresh.Lines[0].ExtPrice = M("1");
  upRecalcTotals(fresh, s);
  same(edited, fresh);
  // -3 x 10.125 = -30.375 -> -30.38, tax 7% = -2.12625 -> -2.13; with 2.53 and
  // 0.08: SUB -27.85, Li -2.05.
  EXPECT_EQ(S(fresh.Header.SubTotal), "-27.85");
  EXPECT_EQ(S(fresh.Header.LiTaxTotal), "-2.05");
}

TEST(DocumentTotalsRules, CostAndCommissionRoundToTheirDecimals) {
  TTotalsSettings s = TTotalsSettings::ForCountry(24);
  s.UnitPriceDecimals = 3;
  TDocument doc;
  doc.Header.CommRate = 2.5;
  doc.Lines.resize(2);
  doc.Lines[0].Qty = 3;
  doc.Lines[0].UnitPrice = M("10");
  doc.Lines[0].UnitCost = M("1.1115");  // 3 x 1.1115 = 3.3345 -> 3.335 (3 decimals)
  doc.Lines[1].Qty = 1;
  doc.Lines[1].UnitPrice = M("11.5");
  doc.Lines[1].UnitCost = M("2.0004");  // 2.0004 -> 2.000
  upRecalcTotals(doc, s);
  // 3.335 + 2.000 = 5.335 -> 5.34; commission 2.5% x 41.50 = 1.0375 -> 1.04.
  EXPECT_EQ(S(doc.Header.TotalCost), "5.34");
  EXPECT_EQ(S(doc.Header.CommAmt), "1.04");
}

TDocument TaxItemDocument() {
  TDocument doc;
  auto add = [&](const char* key, const char* type, double qty, const char* price) {
    TDocumentLine line;
    line.Key = key;
    line.PartType = type;
    line.Qty = qty;
    line.UnitPrice = M(price);
    doc.Lines.push_back(line);
  };
  add("K1", "I", 2, "50");   // 100
  add("K2", "T", 1, "10");   // 10% of the line before
  add("K3", "S", 1, "20");   // a service: not in TaxableItems
  add("K4", "T", 1, "10");
  return doc;
}

TTotalsSettings TaxItemSettings() {
  TTotalsSettings s = TTotalsSettings::ForCountry(24);
  s.TaxableItems = {"I", "A"};
  return s;
}

TEST(DocumentTotalsRules, TaxItemAttachesOnlyAfterATaxableLine) {
  const TTotalsSettings s = TaxItemSettings();
  TDocument doc = TaxItemDocument();
  EXPECT_EQ(ufCalcTaxItem(doc, 1, s), "");
  EXPECT_EQ(ufCalcTaxItem(doc, 3, s), "Invalid input.\rTax item must immediately follows a taxable item.");
  EXPECT_EQ(S(doc.Lines[1].ExtPrice), "10");
  EXPECT_TRUE(doc.Lines[0].TaxFlag);
  EXPECT_TRUE(doc.Lines[1].TaxFlag);
  EXPECT_FALSE(doc.Lines[2].TaxFlag);
  EXPECT_FALSE(doc.Lines[3].TaxFlag);
  EXPECT_EQ(S(doc.Lines[3].ExtPrice), "0");
  EXPECT_EQ(S(doc.Header.SubTotal), "130");
  EXPECT_TRUE(ufHasTaxItems(doc));
  // A tax item as the first line has no line before it.
  TDocument first;
  first.Lines.push_back(doc.Lines[1]);
  EXPECT_EQ(ufCalcTaxItem(first, 0, s), "Invalid input.\rTax item must immediately follows a taxable item.");
  // No tax item while the tax-included switch is on.
  TDocument incl = TaxItemDocument();
  incl.Header.TaxIncl = true;
  EXPECT_EQ(ufCalcTaxItem(incl, 1, s), "You have selected tax included.\rCannot add tax item.");
  EXPECT_FALSE(ufHasTaxItems(incl));
  EXPECT_EQ(S(incl.Lines[1].ExtPrice), "0");
}

// The tax item goes with the line it taxes, wherever other lines are put.
TEST(DocumentTotalsRules, TaxItemFollowsItsTaxableLineByLinkNotPosition) {
  const TTotalsSettings s = TaxItemSettings();
  TDocument doc = TaxItemDocument();
  ASSERT_EQ(ufCalcTaxItem(doc, 1, s), "");
  // A line inserted between the taxable line and its tax item.
  TDocumentLine inserted;
  inserted.Key = "K5";
  inserted.PartType = "I";
  inserted.Qty = 1;
  inserted.UnitPrice = M("70");
  doc.Lines.insert(doc.Lines.begin() + 1, inserted);  // K1 K5 K2 K3 K4
  doc.Lines[0].Qty = 3;                                // K1 = 150
  upRecalcTotals(doc, s);
  EXPECT_EQ(S(doc.Lines[2].ExtPrice), "15");  // 10% of K1's 150, not of K5's 70
  EXPECT_FALSE(doc.Lines[1].TaxFlag);

  // Deleting K1 takes its tax item K2 along and leaves K5 in place.
  upDeleteLine(doc, 0, s);
  ASSERT_EQ(doc.Lines.size(), 3u);
  EXPECT_EQ(doc.Lines[0].Key, "K5");
  EXPECT_EQ(doc.Lines[1].Key, "K3");
  EXPECT_EQ(doc.Lines[2].Key, "K4");
  EXPECT_EQ(S(doc.Header.SubTotal), "90");  // 70 + 20 + 0

  // Deleting a tax item leaves its taxable line without the flag.
  TDocument other = TaxItemDocument();
  ASSERT_EQ(ufCalcTaxItem(other, 1, s), "");
  upDeleteLine(other, 1, s);
  ASSERT_EQ(other.Lines.size(), 3u);
  EXPECT_EQ(other.Lines[0].Key, "K1");
  EXPECT_FALSE(other.Lines[0].TaxFlag);
  EXPECT_EQ(S(other.Header.SubTotal), "120");
}

TDocumentLine PriceLine(double qty, const char* price, std::optional<double> disc) {
  TDocumentLine line;
  line.Qty = qty;
  line.UnitPrice = M(price);
  line.DiscPct = disc;
  return line;
}

// Gross prices turned net by discounts, with the round-off in the charge; off
// again gives back every discount (an empty one too) and the charge.
TEST(DocumentTotalsRules, TaxIncludedOnThenOffRestoresDiscountsAndCharge) {
  const TTotalsSettings s = TTotalsSettings::ForCountry(24);
  TDocument doc;
  doc.Header.TaxRate = 5;
  doc.Header.CharAmt = M("3");
  doc.Lines = {PriceLine(2, "10.5", 10), PriceLine(1, "1234.56", std::nullopt), PriceLine(3, "7.99", std::nullopt)};
  upRecalcTotals(doc, s);
  ASSERT_EQ(S(doc.Header.SubTotal), "1277.43");  // 18.90 + 1234.56 + 23.97
  // Off while it is off leaves every discount alone.
  doc.Lines[0].PrevDisc = 50;
  upTaxIncludedOff(doc, s);
  EXPECT_EQ(doc.Lines[0].DiscPct, 10);

  const TTaxIncludedResult on = ufTaxIncludedOn(doc, s);
  EXPECT_TRUE(on.Accepted);
  EXPECT_TRUE(doc.Header.TaxIncl);
  // D = 1.05. Line 1: N = 18.90 / 1.05 = 18; full 21; (21 - 18) / 21 = 14.2857%
  // -> 14.29, amount 21 x 85.71% = 17.9991 -> 18.00. Line 2: N = 1175.7714;
  // (1234.56 - 1175.7714) / 1234.56 = 4.7619% -> 4.76, amount 1234.56 x 95.24%
  // = 1175.7949 -> 1175.79. Line 3: N = 22.8286, 4.76%, 23.97 x 95.24% =
  // 22.8290 -> 22.83. SUB 1216.62, TAX 5% = 60.831 -> 60.83, TOTAL 1216.62 +
  // 60.83 + 3 = 1280.45; R = 1277.43 - 1280.45 + 3 - 0 = -0.02.
  EXPECT_EQ(doc.Lines[0].DiscPct, 14.29);
  EXPECT_EQ(doc.Lines[1].DiscPct, 4.76);
  EXPECT_EQ(doc.Lines[2].DiscPct, 4.76);
  EXPECT_EQ(S(doc.Header.SubTotal), "1216.62");
  EXPECT_EQ(S(doc.Header.CharAmt), "2.98");
  EXPECT_EQ(doc.Header.CharDesc, "Adjustment");
  EXPECT_EQ(S(doc.Header.Total), "1280.43");
  EXPECT_EQ(on.Message, "Due to round off discrepancy\ran amount of -0.02 is addedd to Adjustment");
  // On while it is on converts nothing a second time.
  EXPECT_TRUE(ufTaxIncludedOn(doc, s).Accepted);
  EXPECT_EQ(doc.Lines[0].DiscPct, 14.29);
  EXPECT_EQ(S(doc.Header.CharAmt), "2.98");

  upTaxIncludedOff(doc, s);
  EXPECT_FALSE(doc.Header.TaxIncl);
  EXPECT_EQ(doc.Lines[0].DiscPct, 10);
  EXPECT_EQ(doc.Lines[1].DiscPct, std::nullopt);
  EXPECT_EQ(doc.Lines[2].DiscPct, std::nullopt);
  EXPECT_EQ(S(doc.Header.CharAmt), "3");
  EXPECT_EQ(doc.Header.CharDesc, "");
  // 1277.43, TAX 5% = 63.8715 -> 63.87, TOTAL 1277.43 + 63.87 + 3 = 1344.30.
  EXPECT_EQ(S(doc.Header.SubTotal), "1277.43");
  EXPECT_EQ(S(doc.Header.Total), "1344.3");
}

// Country 14 keeps the share charged in the discount column; a charge with a
// description of its own keeps it, translated phrases make the notice.
TEST(DocumentTotalsRules, TaxIncludedInCountry14AndWithRetention) {
  TTotalsSettings s = TTotalsSettings::ForCountry(14);
  s.Translate = [](std::string_view text) { return "<" + std::string(text) + ">"; };
  TDocument doc;
  doc.Header.TaxRate = 5;
  doc.Header.CharDesc = "Freight";
  doc.Lines = {PriceLine(1, "1234.56", std::nullopt), PriceLine(2, "10.5", 10)};
  upRecalcTotals(doc, s);
  ASSERT_EQ(S(doc.Header.SubTotal), "1236.66");  // 1234.56 + 2 x 10.5 x 10% = 2.10

  const TTaxIncludedResult on = ufTaxIncludedOn(doc, s);
  // Line 1: N = 1175.7714, full (100%) 1234.56, 100 - 4.7619 = 95.2381 ->
  // 95.24, amount 1175.79. Line 2: N = 2.10 / 1.05 = 2, full 21, 100 - 90.4762
  // -> 9.52, amount 21 x 9.52% = 1.9992 -> 2.00. SUB 1177.79, TAX 58.8895 ->
  // 58.89, TOTAL 1236.68, R = 1236.66 - 1236.68 = -0.02.
  EXPECT_EQ(doc.Lines[0].DiscPct, 95.24);
  EXPECT_EQ(doc.Lines[1].DiscPct, 9.52);
  EXPECT_EQ(S(doc.Header.CharAmt), "-0.02");
  EXPECT_EQ(on.Message, "<Due to round off discrepancy>\r<an amount of> -0.02 <is addedd to> Freight");
  upTaxIncludedOff(doc, s);
  EXPECT_EQ(doc.Lines[0].DiscPct, std::nullopt);
  EXPECT_EQ(doc.Lines[1].DiscPct, 10);
  EXPECT_EQ(S(doc.Header.CharAmt), "0");
  EXPECT_EQ(doc.Header.CharDesc, "Freight");

  // With retention the divisor is 1 + 5% - 2% = 1.03: N = 1234.56 / 1.03 =
  // 1198.6019, (1234.56 - 1198.6019) / 1234.56 = 2.9126% -> 2.91.
  TTotalsSettings mexico = TTotalsSettings::ForCountry(9);
  mexico.RetentionTax = true;
  TDocument ret;
  ret.Header.TaxRate = 5;
  ret.Header.TaxRateRet = 2;
  ret.Lines = {PriceLine(1, "1234.56", std::nullopt)};
  EXPECT_TRUE(ufTaxIncludedOn(ret, mexico).Accepted);
  EXPECT_EQ(ret.Lines[0].DiscPct, 2.91);
}

TEST(DocumentTotalsRules, TaxIncludedIsRefusedWithTaxItems) {
  const TTotalsSettings s = TaxItemSettings();
  TDocument doc = TaxItemDocument();
  ASSERT_EQ(ufCalcTaxItem(doc, 1, s), "");
  const TTaxIncludedResult on = ufTaxIncludedOn(doc, s);
  EXPECT_FALSE(on.Accepted);
  EXPECT_FALSE(doc.Header.TaxIncl);
  EXPECT_EQ(on.Message, "You have tax item.\rCannot select tax included.");
  EXPECT_EQ(doc.Lines[0].DiscPct, std::nullopt);
  EXPECT_EQ(S(doc.Header.SubTotal), "130");
}

TEST(DocumentTotalsRules, ValidationsRefuseWithTheirMessages) {
  const TTotalsSettings s = TTotalsSettings::ForCountry(24);
  const std::string tooHigh = "Invalid discount value.\rMaximum discount is 100%";
  const std::string negative = "Invalid discount value.\rPlease enter value between 0.00 and 100.00";
  EXPECT_EQ(ufDiscountRefusal(100.01, s), tooHigh);
  EXPECT_EQ(ufDiscountRefusal(-0.01, s), negative);
  EXPECT_EQ(ufDiscountRefusal(std::nan(""), s), negative);
  EXPECT_EQ(ufDiscountRefusal(100, s), "");
  EXPECT_EQ(ufDiscountRefusal(0, s), "");
  EXPECT_EQ(ufDiscountRefusal(std::nullopt, s), "");
  EXPECT_EQ(ufUnitPriceRefusal(-0.0001, s), "Invalid Price.\rPrice cannot be negative.");
  EXPECT_EQ(ufUnitPriceRefusal(std::nan(""), s), "Invalid Price.\rPrice cannot be negative.");
  EXPECT_EQ(ufUnitPriceRefusal(0, s), "");
  EXPECT_EQ(ufRetentionRateRefusal(10.5, 10, s), "Retention Tax cannot be greater than sale tax.");
  EXPECT_EQ(ufRetentionRateRefusal(10, 10, s), "");
}

}  // namespace
}  // namespace norvik
