// The analysis kit without a company: value formats, key marks, the
// classification by transaction-type code, sold and returned sums, roll-up,
// the fold by key, the home-currency rule and the era year.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/currency.h"
#include "reporting/code_tables.h"
#include "reports/analysis/analysis_conversions.h"
#include "reports/analysis/analysis_formats.h"
#include "reports/analysis/analysis_sums.h"

namespace norvik {
namespace {

TReportFormats KitFormats() {
  TReportFormats formats;
  formats.Locale.ThousandSeparator = ',';
  formats.Locale.DecimalSeparator = '.';
  formats.Locale.CurrencyString.clear();
  formats.Locale.CurrencyFormat = 0;
  formats.Locale.NegCurrFormat = 1;
  formats.Locale.CurrencyDecimals = 2;
  formats.CurrencyDecimals = 2;
  formats.QtyDecimals = 2;
  formats.PriceDecimals = 3;
  return formats;
}

Currency Money(double Amount) { return Currency::FromDouble(Amount); }

TEST(AnalysisFormatsTest, EveryFormatPrintsItsValuesAndNothingForZero) {
  struct TCase {
    TValueFormat Format;
    double Value;
    const char* Text;
  };
  // The Fixed formats print no thousands separator, the Number formats do. The digit in a name
  // limits the significant digits and applies before the two decimals: under Number27, 1234567.891
  // is first cut to seven digits, 1234568, and then printed as 1,234,568.00.
  const TCase cases[] = {
      {TValueFormat::Amount, 1234.5, "1,234.50"},
      {TValueFormat::Amount, -200, "-200.00"},
      {TValueFormat::Amount, 0, ""},
      {TValueFormat::Total, 500, "500.00"},
      {TValueFormat::Total, -5, "-5.00"},
      {TValueFormat::Total, 0, ""},
      {TValueFormat::Currency, 1234.5, "1,234.50"},
      {TValueFormat::Currency, 0, ""},
      {TValueFormat::Quantity, 1234.5, "1,234.50"},
      {TValueFormat::Quantity, 0, ""},
      {TValueFormat::UnitPrice, 2.5, "2.500"},
      {TValueFormat::Fixed7, 12345.6, "12345.60"},
      {TValueFormat::Fixed4, 40, "40.00"},
      {TValueFormat::Fixed4, 0, ""},
      {TValueFormat::Fixed15, 12345.6, "12345.60"},
      {TValueFormat::Number2, 12345.678, "12,345.68"},
      {TValueFormat::Number27, 1234567.891, "1,234,568.00"},
      {TValueFormat::Number2, 0, ""},
  };
  const TReportFormats formats = KitFormats();
  for (const TCase& c : cases) {
    EXPECT_EQ(ufValueText(c.Format, c.Value, formats), c.Text) << static_cast<int>(c.Format) << " " << c.Value;
  }
  // The overload for Currency must give the same text as the one for double.
  EXPECT_EQ(ufValueText(TValueFormat::Amount, Money(1234.5), formats), "1,234.50");
  EXPECT_EQ(ufValueText(TValueFormat::Fixed7, Money(12345.6), formats), "12345.60");
}

// Fixed4 keeps four significant digits. 12345.6 has five digits before the point, so it can't be
// written in fixed form and turns into 1.235E followed by an exponent. 1234.5 still fits, but is
// rounded to 1235 before its two decimals are added.
TEST(AnalysisFormatsTest, FixedFourTurnsScientificPastFourIntegerDigits) {
  const TReportFormats formats = KitFormats();
  const std::string text = ufValueText(TValueFormat::Fixed4, 12345.6, formats);
  EXPECT_NE(text.find('E'), std::string::npos) << text;
  // A result of 0 means that the text starts with 1.235; the exponent's exact spelling is left
  // open.
  EXPECT_EQ(text.rfind("1.235", 0), 0U) << text;
  // Four significant digits: the fraction rounds away first.
  EXPECT_EQ(ufValueText(TValueFormat::Fixed4, 1234.5, formats), "1235.00");
}

TEST(AnalysisFormatsTest, KeyMarksWithTwoOneOrNoBlanks) {
  EXPECT_EQ(ufKeyMarkText("C001", 2), "<<  C001  >>");
  EXPECT_EQ(ufKeyMarkText("C001", 1), "<< C001 >>");
  EXPECT_EQ(ufKeyMarkText("C001", 0), "<<C001>>");
}

TEST(AnalysisSumsTest, ClassifiesSalesAndPurchaseCodes) {
  struct TCase {
    int Code;
    TTranClass Sales;
    TTranClass Purchase;
  };
  // A code counts on one side at most: credit memos are returns for sales only, debit memos for
  // purchases only. Opening balances, own types and unknown codes fall to Other, which the sums
  // ignore.
  const TCase cases[] = {
      {1, TTranClass::Other, TTranClass::Other},     // BEGBAL
      {2, TTranClass::Returned, TTranClass::Other},  // CREDITMEMO
      {3, TTranClass::Other, TTranClass::Returned},  // DEBITMEMO
      {4, TTranClass::Sold, TTranClass::Other},      // INVOICE
      {5, TTranClass::Other, TTranClass::Sold},      // RECEIVE
      {6, TTranClass::Other, TTranClass::Other},     // the company's first own type
      {0, TTranClass::Other, TTranClass::Other},     // unknown
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ufClassifyTranCode(TClassifier::Sales, c.Code), c.Sales) << c.Code;
    EXPECT_EQ(ufClassifyTranCode(TClassifier::Purchase, c.Code), c.Purchase) << c.Code;
  }
  // Classification by name looks the type up in the loaded codes, so this load has to come first.
  // INVOICE is built in and also listed here; it must keep its built-in code and stay Sold, while
  // CASHSALE gets an own code and so is Other.
  upLoadTranTypeCodes("CASHSALE, INVOICE");
  EXPECT_EQ(ufClassifyTranType(TClassifier::Sales, "INVOICE"), TTranClass::Sold);
  EXPECT_EQ(ufClassifyTranType(TClassifier::Sales, "CASHSALE"), TTranClass::Other);
  EXPECT_EQ(ufClassifyTranType(TClassifier::Sales, "invoice"), TTranClass::Other);  // exact, case-sensitive
  EXPECT_EQ(ufClassifyTranType(TClassifier::Purchase, "DEBITMEMO"), TTranClass::Returned);
}

TEST(AnalysisSumsTest, ReturnsReduceActualAlikeStoredNegativeOrPositive) {
  // Returns may be stored with either sign. Returned keeps the sign as stored, but Actual always
  // goes down by the absolute value: 1000 less 200 is 800 in both passes.
  for (const double returned : {-200.0, 200.0}) {
    TSoldReturned sums;
    sums.Add(TTranClass::Sold, Money(1000), 10);
    // The quantity follows the sign of the amount, -2 or 2, and QtyActual is 10 less 2 either way.
    sums.Add(TTranClass::Returned, Money(returned), returned / 100);
    // The Other class must leave every sum alone, or Actual would be 850.
    sums.Add(TTranClass::Other, Money(50), 1);
    EXPECT_EQ(sums.Sold, Money(1000));
    EXPECT_EQ(sums.Returned, Money(returned));
    EXPECT_EQ(sums.Actual, Money(800)) << returned;
    EXPECT_DOUBLE_EQ(sums.QtyActual, 8);
  }
  TSoldReturned onlyReturns;
  onlyReturns.Add(TTranClass::Returned, Money(-300));
  // With no sales at all the actual value goes negative instead of stopping at zero.
  EXPECT_EQ(onlyReturns.Actual, Money(-300));
}

TEST(AnalysisSumsTest, RollUpMovesClosedGroupsOutwardAndResets) {
  // Two nested groups, 0 the inner and 1 the outer, with the total behind them. CloseGroup adds a
  // level to the next one outward and clears it, so inner groups have to be closed before the
  // outer one; otherwise their sums would miss it.
  TRollUp<TSoldReturned> sums(2);
  sums.Group(0).Add(TTranClass::Sold, Money(10));
  sums.CloseGroup(0);
  EXPECT_EQ(sums.Group(0), TSoldReturned());
  sums.Group(0).Add(TTranClass::Returned, Money(-4));
  sums.CloseGroup(0);
  // Two inner groups have been closed so far, with actual values of 10 and -4.
  EXPECT_EQ(sums.Group(1).Actual, Money(6));
  // A group's returns stored positive: the outer level adds the groups'
  // actual values, it does not recompute them from its own sums.
  sums.Group(0).Add(TTranClass::Returned, Money(5));
  sums.CloseGroup(0);
  EXPECT_EQ(sums.Group(1).Returned, Money(1));
  // 6 from before plus -5 from this group is 1. Recomputing from the outer sums, 10 sold and 1
  // returned, would give 9, because the stored signs -4 and 5 partly cancel there.
  EXPECT_EQ(sums.Group(1).Actual, Money(1));
  sums.CloseGroup(1);
  EXPECT_EQ(sums.Total().Sold, Money(10));
  EXPECT_EQ(sums.Total().Returned, Money(1));
  EXPECT_EQ(sums.Total().Actual, Money(1));
  EXPECT_EQ(sums.Group(1), TSoldReturned());
  sums.Reset();
  EXPECT_EQ(sums.Total(), TSoldReturned());
}

TEST(AnalysisSumsTest, FoldAggregatesByKeyWhateverTheOrder) {
  const std::vector<std::pair<std::string, int>> rows = {{"C2", 5}, {"C1", 3}, {"C3", 1}, {"C2", 7}, {"C1", 1}};
  const auto fold = ufFoldByKey<std::string, int>(
      rows, [](const auto& Row) { return Row.first; }, [](int& Sum, const auto& Row) { Sum += Row.second; });
  // One row for each key, in the order in which the keys first appear: C2 is 5 + 7 and C1 is 3 +
  // 1. Comparing only with the previous row would split both keys, since their rows aren't
  // adjacent.
  const std::vector<std::pair<std::string, int>> expected = {{"C2", 12}, {"C1", 4}, {"C3", 1}};
  EXPECT_EQ(fold.Rows(), expected);
}

TEST(AnalysisConversionsTest, HomeAmountConvertsOrLeavesTheAmount) {
  struct TCase {
    double Amount;
    double RateFr;
    double RateTo;
    double Home;
  };
  // The home amount is Amount x RateFr / RateTo, kept to four decimals. Ties go to the even digit:
  // 0.0002 / 4 is half a ten-thousandth and becomes 0, while 0.0006 / 4 is one and a half and
  // becomes 0.0002. When a rate is zero or the result doesn't fit a Currency, the amount comes
  // back unchanged and nothing is thrown.
  const TCase cases[] = {
      {100, 30, 1, 3000},           // one EUR is 30 USD
      {100, 1, 3, 33.3333},         // four decimals
      {0.0002, 1, 4, 0.0000},       // half of a ten-thousandth rounds to even
      {0.0006, 1, 4, 0.0002},       // 1.5 ten-thousandths rounds to even
      {100, 0, 1, 100},             // no rate: unconverted
      {100, 30, 0, 100},            // division fails: unconverted
      {900000000000000, 1e10, 1, 900000000000000},  // out of range: unconverted
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ufHomeAmount(Money(c.Amount), c.RateFr, c.RateTo), Money(c.Home))
        << c.Amount << " " << c.RateFr << "/" << c.RateTo;
  }
}

TEST(AnalysisConversionsTest, EraYearsBecomeCalendarYears) {
  // The era year is an offset: 38 + 1988 and 115 + 1911 both give 2026. In the other two formats
  // the year passes through unchanged.
  EXPECT_EQ(ufCalendarYear(38, dfJapan), 2026);
  EXPECT_EQ(ufCalendarYear(115, dfTaiwan), 2026);
  EXPECT_EQ(ufCalendarYear(2026, dfAmerican), 2026);
  EXPECT_EQ(ufCalendarYear(2026, dfBritish), 2026);
}

}  // namespace
}  // namespace norvik
