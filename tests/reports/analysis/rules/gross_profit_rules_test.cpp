// The gross-profit and commission figures without a company: margin, share
// of the total, float costs into money, the footer's average price and a
// commission with the currency rule.

#include <gtest/gtest.h>

#include <optional>

#include "platform/core/currency.h"
#include "reports/analysis/commission.h"
#include "reports/analysis/gross_profit.h"

namespace norvik {
namespace {

Currency GpMoney(double Amount) { return Currency::FromDouble(Amount); }

TEST(GrossProfitRulesTest, MarginAndShareFollowTheirZeroRules) {
  // Profit over sales in percent: 320 / 800 is 40. Zero sales give 0 instead of a division, and
  // two negative values give a positive margin, -50 / -200 being 25.
  EXPECT_DOUBLE_EQ(ufGrossMargin(GpMoney(320), GpMoney(800)), 40.0);
  EXPECT_DOUBLE_EQ(ufGrossMargin(GpMoney(-120), GpMoney(0)), 0.0);
  EXPECT_DOUBLE_EQ(ufGrossMargin(GpMoney(-50), GpMoney(-200)), 25.0);

  EXPECT_DOUBLE_EQ(*ufGrossShare(GpMoney(80), GpMoney(400), TZeroShare::Empty), 20.0);
  EXPECT_DOUBLE_EQ(*ufGrossShare(GpMoney(-80), GpMoney(400), TZeroShare::Zero), -20.0);
  // With a zero total the caller chooses the result: Empty gives no value, Zero gives 0. Under
  // Empty the result must be tested before it is dereferenced.
  EXPECT_EQ(ufGrossShare(GpMoney(80), GpMoney(0), TZeroShare::Empty), std::nullopt);
  EXPECT_EQ(ufGrossShare(GpMoney(80), GpMoney(0), TZeroShare::Zero), std::optional<double>(0.0));
}

TEST(GrossProfitRulesTest, FloatCostsBecomeMoneyAtTheNearestTenThousandthTiesToEven) {
  EXPECT_EQ(ufCostToCurrency(9 * 6.0), GpMoney(54));
  EXPECT_EQ(ufCostToCurrency(3 * 0.1), Currency::FromRaw(3000));
  // 0.03125 is exact in binary and makes 312.5 ten-thousandths, a true tie, so it goes to the even
  // 312.
  EXPECT_EQ(ufCostToCurrency(0.03125), Currency::FromRaw(312));
  EXPECT_EQ(ufCostToCurrency(-2 * 6.0), GpMoney(-12));
}

TEST(GrossProfitRulesTest, AveragePriceIsAmountOverQuantityAndNoneWithoutQuantity) {
  EXPECT_DOUBLE_EQ(*ufAveragePrice(GpMoney(190), 10), 19.0);
  // The signs cancel for a net return: -40 over -2 units is a price of 20.
  EXPECT_DOUBLE_EQ(*ufAveragePrice(GpMoney(-40), -2), 20.0);
  EXPECT_EQ(ufAveragePrice(GpMoney(40), 0), std::nullopt);
}

TEST(CommissionRulesTest, LineAndTotalsFollowTheCurrencyRule) {
  struct TCase {
    const char* Name;
    double Rate, RateFr, RateTo;
    TCommissionRule Rule;
    double Printed, Counted;
  };
  // The rule's flags are several currencies and conversion asked. 5 % of 900 is 45, and the rate 2
  // / 1 makes it 90. Counted is converted whenever there are several currencies, Printed only if
  // conversion is asked as well, so the second case prints 45 but counts 90. A zero rate leaves
  // the amount as it is.
  const TCase cases[] = {
      {"single currency", 5, 2, 1, {false, true}, 45, 45},
      {"several, no conversion asked", 5, 2, 1, {true, false}, 45, 90},
      {"several, conversion asked", 5, 2, 1, {true, true}, 90, 90},
      {"no line: no rate", 5, 0, 0, {true, true}, 45, 45},
      {"zero Rate_To leaves the amount", 5, 2, 0, {true, true}, 45, 45},
      {"rate 0", 0, 2, 1, {true, true}, 0, 0},
  };
  for (const TCase& c : cases) {
    const TCommission commission = ufCommission(GpMoney(1000), GpMoney(100), c.Rate, c.RateFr, c.RateTo, c.Rule);
    EXPECT_EQ(commission.Sales, GpMoney(900)) << c.Name;
    EXPECT_EQ(commission.Printed, GpMoney(c.Printed)) << c.Name;
    EXPECT_EQ(commission.Counted, GpMoney(c.Counted)) << c.Name;
  }
  // Four decimals: 333.33 at 3.333 % is 11.10988889, kept as 11.1099.
  EXPECT_EQ(ufCommission(GpMoney(333.33), Currency(), 3.333, 0, 0, {}).Printed, Currency::FromRaw(111099));
}

}  // namespace
}  // namespace norvik
