/*
 * Pins down how money is rounded and converted between a document currency and the home currency.
 * The fixture sets NTD as home currency with two decimals for amounts and four for unit prices,
 * and single tests change these settings to show their effect. Inputs and expectations are both
 * parsed from text, so the comparisons are exact.
 */
#include <gtest/gtest.h>

#include "common/money.h"
#include "platform/core/conversions.h"
#include "settings_fixture.h"

namespace norvik::test {
namespace {

// Parsing text keeps a binary double out of the test values; a literal such as 2.345 would already
// be slightly off before rounding.
Currency Cash(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

class MoneyTest : public ProgramSettingsTest {
 protected:
  MoneyTest() {
    Settings().gMultipleCurrency = true;
    Settings().gHomeCurrency = "NTD";
    Settings().gDecimal = 2;
    Settings().gDecimalUP = 4;
  }
};

TEST_F(MoneyTest, RoundingGoesHalfAwayFromZeroToTheCompanysDecimals) {
  struct {
    const char* Value;
    int Decimals;
    const char* Rounded;
  } const cases[] = {
      {"2.345", 2, "2.35"},   {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"}, {"0.005", 2, "0.01"},
      {"2.25", 1, "2.3"},     {"-2.25", 1, "-2.3"},   {"7.5", 0, "8"},      {"1.23456", 4, "1.2346"},
      {"1.2345", 9, "1.2345"}, {"1.2345", -1, "1"},
  };
  for (const auto& c : cases) {
    // The decimals come first, then the value. Nine decimals leave 1.2345 as it is, and -1 acts
    // like 0 and gives 1.
    EXPECT_EQ(ufRoundTo(c.Decimals, Cash(c.Value)), Cash(c.Rounded)) << c.Value << " " << c.Decimals;
  }
  EXPECT_EQ(ufRoundMoney(Cash("12.3456")), Cash("12.35"));
  EXPECT_EQ(ufRoundMoney(Cash("12.34567"), TMoneyKind::UnitPrice), Cash("12.3457"));
  Settings().gDecimal = 1;  // the blank setting reads as 1
  EXPECT_EQ(ufRoundMoney(Cash("12.35")), Cash("12.4"));
}

TEST_F(MoneyTest, ConversionAtThirtyToOneBothWaysRoundsOnceToTheKindsDecimals) {
  // One USD costs 30 NTD: rate from 30, rate to 1.
  struct {
    // Back multiplies by 30 and the other direction divides by 30. 100 / 30 = 3.333... becomes
    // 3.33 as an amount and 3.3333 as a unit price.
    bool Back;  // document currency to home currency
    const char* Amount;
    TMoneyKind Kind;
    const char* Converted;
  } const cases[] = {
      {true, "10", TMoneyKind::Amount, "300"},
      {true, "0.3333", TMoneyKind::Amount, "10"},      // 9.999
      {true, "33.3333", TMoneyKind::Amount, "1000"},   // 999.999
      {true, "-1.01", TMoneyKind::Amount, "-30.3"},
      {true, "0.1234", TMoneyKind::UnitPrice, "3.702"},
      {false, "300", TMoneyKind::Amount, "10"},
      {false, "100", TMoneyKind::Amount, "3.33"},
      {false, "0.15", TMoneyKind::Amount, "0.01"},     // exactly 0.005: a tie, away from zero
      {false, "-0.15", TMoneyKind::Amount, "-0.01"},
      {false, "0.14", TMoneyKind::Amount, "0"},
      {false, "100", TMoneyKind::UnitPrice, "3.3333"},
      {false, "1000000000", TMoneyKind::Amount, "33333333.33"},
  };
  for (const auto& c : cases) {
    const Currency amount = Cash(c.Amount);
    const Currency converted = c.Back ? ufExchangeAmountBack("USD", amount, 30, 1, c.Kind)
                                      : ufExchangeAmount("USD", amount, 30, 1, c.Kind);
    EXPECT_EQ(converted, Cash(c.Converted)) << (c.Back ? "back " : "") << c.Amount;
  }
}

TEST_F(MoneyTest, RatesCountByTheirDecimalValueNotTheirBinaryArtefact) {
  // 0.1 and 0.7 have no exact double: 1.05 x 0.1 = 0.105 and 0.35 / 0.7 = 0.5 exactly.
  EXPECT_EQ(ufExchangeAmountBack("USD", Cash("1.05"), 0.1, 1), Cash("0.11"));
  EXPECT_EQ(ufExchangeAmountBack("USD", Cash("0.0035"), 1, 0.7, TMoneyKind::UnitPrice),
            Cash("0.005"));
  // This direction multiplies by the second rate and divides by the first: 2.01 x 0.1 / 0.2 is a
  // tie at two decimals and goes up.
  EXPECT_EQ(ufExchangeAmount("USD", Cash("2.01"), 0.2, 0.1), Cash("1.01"));  // 1.005
  // ufConvertMoney multiplies by its first rate, divides by its second and rounds to the given
  // decimals: 1 x 1 / 3 at four places.
  EXPECT_EQ(ufConvertMoney(Cash("1"), 1, 3, 4), Cash("0.3333"));
  EXPECT_EQ(ufConvertMoney(Cash("2"), 1, 3, 4), Cash("0.6667"));
  // The quotient of these rates would be 1e600, beyond a double, and the amount comes back
  // unchanged.
  EXPECT_EQ(ufConvertMoney(Cash("1"), 1e300, 1e-300, 2), Cash("1")) << "no finite result";
  // A large amount at rates of fifteen digits.
  EXPECT_EQ(ufConvertMoney(Cash("900000000000"), 1.0 / 3, 1.0 / 7, 2), Cash("2100000000000"));
}

TEST_F(MoneyTest, AmountsStayUnchangedWhereNothingIsConverted) {
  // More than two decimals make stray rounding visible: an amount that went through the
  // two-decimal rounding would come back as 100.12.
  const Currency amount = Cash("100.12345");
  // Each direction divides by a different rate: the second one here, the first one in
  // ufExchangeAmount below.
  EXPECT_EQ(ufExchangeAmountBack("USD", amount, 30, 0), amount) << "a division by rate 0";
  EXPECT_EQ(ufExchangeAmount("USD", amount, 0, 1), amount);
  EXPECT_EQ(ufExchangeAmountBack("NTD", amount, 30, 1), amount) << "home currency";
  EXPECT_EQ(ufExchangeAmountBack("", amount, 30, 1), amount) << "no currency";
  EXPECT_FALSE(ufIsForeignCurrency("NTD"));
  EXPECT_TRUE(ufIsForeignCurrency("USD"));
  // With the setting off no currency is foreign, so even USD is left unconverted.
  Settings().gMultipleCurrency = false;
  EXPECT_EQ(ufExchangeAmountBack("USD", amount, 30, 1), amount) << "multiple currencies off";
  EXPECT_FALSE(ufIsForeignCurrency("USD"));
}

}  // namespace
}  // namespace norvik::test
