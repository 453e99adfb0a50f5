// The print formats of the report forms: line amounts, totals, counts,
// quantities, prices, percentages and the period label, under a pinned locale.

#include "reports/common/report_formats.h"

#include <gtest/gtest.h>

#include "common/program_settings.h"
#include "platform/core/conversions.h"

namespace norvik::test {
namespace {

// Checks the texts that the format functions give for amounts, totals, quantities, prices and
// dates, mostly with settings fixed by Pinned() so that the workstation's locale plays no part.
// Cents() builds the amounts: Currency counts in units of 1/10000, so one cent is 100 raw units
// and Cents(123450) is 1,234.50.
Currency Cents(std::int64_t cents) { return Currency::FromRaw(cents * 100); }

// 2 currency decimals, "," and ".", no symbol, the "$1" pattern.
TReportFormats Pinned() {
  TReportFormats formats;
  formats.Locale = DefaultFormatSettings();
  formats.Locale.CurrencyString.clear();
  formats.CurrencyDecimals = 2;
  formats.QtyDecimals = 1;
  formats.PriceDecimals = 2;
  return formats;
}

TEST(ReportFormatsTest, AmountsTotalsAndCountsFollowTheirRules) {
  // The zero rules differ by kind: line amounts, quantities, prices and percentages go blank,
  // while a total prints 0.00 unless Blank is asked for. Blank depends on the value and not on the
  // rounded text, so one raw unit, 0.0001, prints as "0.00" on a line.
  const TReportFormats f = Pinned();
  struct Case {
    std::string got;
    std::string expected;
  } const cases[] = {
      {ufLineAmountText(Cents(0), f), ""},
      {ufLineAmountText(Cents(123450), f), "1,234.50"},
      {ufLineAmountText(Cents(-123450), f), "-1,234.50"},
      {ufLineAmountText(Currency::FromRaw(1), f), "0.00"},
      {ufTotalText(Cents(0), f), "0.00"},
      {ufTotalText(Cents(0), f, TZeroTotal::Blank), ""},
      {ufTotalText(Cents(123450), f), "1,234.50"},
      {ufTotalText(Cents(-123450), f), "-1,234.50"},
      {ufTotalText(Cents(-5), f, TZeroTotal::Blank), "-0.05"},
      {ufCountText(0), "0"},
      {ufCountText(12345), "12345"},
      {ufQtyText(2.5, f), "2.5"},
      {ufQtyText(1234.5, f), "1,234.5"},
      {ufQtyText(0, f), ""},
      {ufQtyText(-2.5, f), "-2.5"},
      {ufPriceText(0, f), ""},
      {ufPriceText(12.5, f), "12.50"},
      {ufPercentText(6, f), "6.00"},
      {ufPercentText(0, f), ""},
      {ufPercentText(-33.333333, f), "-33.33"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
  }
}

TEST(ReportFormatsTest, APositiveTotalIsLaidOutByTheCurrencyPatternWithoutSymbol) {
  TReportFormats f = Pinned();
  // The pattern places the (empty) symbol and its blank; the digits stay.
  const std::pair<int, std::string> patterns[] = {
      {0, "1,234.50"}, {1, "1,234.50"}, {2, " 1,234.50"}, {3, "1,234.50 "}};
  for (const auto& [pattern, text] : patterns) {
    // Patterns 0 and 1 put the symbol directly before or after the digits, 2 and 3 add a blank
    // between them. With an empty symbol only that blank remains, leading for 2 and trailing for
    // 3.
    f.Locale.CurrencyFormat = pattern;
    EXPECT_EQ(ufTotalText(Cents(123450), f), text) << pattern;
  }
  // A negative total takes the number format whatever the negative pattern.
  f.Locale.NegCurrFormat = 0;
  // The two functions part ways on negatives: the total keeps a minus sign, while ufCurrencyText
  // follows NegCurrFormat, where 0 means parentheses.
  EXPECT_EQ(ufTotalText(Cents(-123450), f), "-1,234.50");
  EXPECT_EQ(ufCurrencyText(Cents(-123450), f), "(1,234.50)");
}

TEST(ReportFormatsTest, SumsStayExact) {
  const TReportFormats f = Pinned();
  Currency sum;
  double floatSum = 0;
  for (int i = 0; i < 10; ++i) {
    // Ten additions of 0.10 give exactly 1.0000 in Currency but slightly less than 1 in a double,
    // which ufSumToCurrency has to round back to 1.00.
    sum = sum + Cents(10);
    floatSum += 0.10;
  }
  EXPECT_EQ(ufTotalText(sum, f), "1.00");
  EXPECT_EQ(ufSumToCurrency(floatSum), Cents(100));
  // -0.00005 is half a raw unit and rounds away from zero, to -1 raw.
  EXPECT_EQ(ufSumToCurrency(-0.00005), Currency::FromRaw(-1));
  // A line amount rounds only when printed: 0.005 shows as 0.01, the value keeps it.
  EXPECT_EQ(ufLineAmountText(Currency::FromRaw(50), f), "0.01");
}

TEST(ReportFormatsTest, TheCompanyFormatsComeFromTheSettingsObject) {
  // A local settings object, so the program's own settings need no restoring afterwards.
  TProgramSettings settings;
  settings.FormatSettings.CurrencyString = "$";
  settings.FormatSettings.ThousandSeparator = '.';
  settings.FormatSettings.DecimalSeparator = ',';
  settings.gPrintDecimals = 3;
  settings.gDecimal = 1;
  settings.gDecimalUP = 4;
  settings.gDateFormat = dfBritish;
  const TReportFormats f = ufReportFormats(settings);
  // The "$" set above is dropped: report formats carry no currency symbol.
  EXPECT_EQ(f.Locale.CurrencyString, "");
  EXPECT_EQ(ufTotalText(Cents(123450), f), "1.234,500");
  // 2.25 is exact in binary, so this is a true half, and it rounds up to 2,3 and not to the even
  // digit 2,2.
  EXPECT_EQ(ufQtyText(2.25, f), "2,3");
  EXPECT_EQ(ufPriceText(2.25, f), "2,2500");
  EXPECT_EQ(f.DateFormat, dfBritish);
}

TEST(ReportFormatsTest, ThePeriodLabelWritesBothDatesInTheCompanyFormat) {
  TReportFormats f = Pinned();
  EXPECT_EQ(ufPeriodText("Period : ", 0, 0, f), "Period : 12/30/1899 ~ 12/30/1899");
  EXPECT_EQ(ufPeriodText("Period : ", EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31), f),
            "Period : 3/1/2026 ~ 3/31/2026");
  f.DateFormat = dfBritish;
  // The British format puts the day first and adds no leading zeros, so 1 March is 1/3/2026.
  EXPECT_EQ(ufPeriodText("P ", EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31), f),
            "P 1/3/2026 ~ 31/3/2026");
}

}  // namespace
}  // namespace norvik::test
