// The order reports' figures without a company: the order-line currency
// rule, a shipped line in the customer's and the grand total, open
// quantities and the back-order mark and amount.

#include "reports/orders/order_amounts.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/core/currency.h"

namespace norvik {
namespace {

Currency OrderMoney(double Amount) {
  return Currency::FromDouble(Amount);
}

TEST(OrderAmountsTest, OrderLineRulePrintsByCriterionAndCountsInHomeCurrency) {
  struct TCase {
    const char* Name;
    TRateFr RateFr;
    double RateTo;
    TCurrencySwitches Switches;
    double Printed, Counted;
  };
  const TCase cases[] = {
      {"criterion N: printed as stored, counted at home", 30, 1, {true, false}, 100, 3000},
      {"criterion Y: both at home", 30, 1, {true, true}, 3000, 3000},
      {"single currency: nothing converts", 30, 1, {false, true}, 100, 100},
      {"no Rate_fr adds unconverted", std::nullopt, 1, {true, true}, 100, 100},
      {"Rate_fr 0 adds unconverted", 0, 1, {true, true}, 100, 100},
      {"Rate_to 0 adds unconverted", 30, 0, {true, true}, 100, 100},
  };
  for (const TCase& c : cases) {
    const TOrderLineAmount amount =
        ufOrderLineAmount(OrderMoney(100), c.RateFr, c.RateTo, c.Switches);
    EXPECT_EQ(amount.Printed, OrderMoney(c.Printed)) << c.Name;
    EXPECT_EQ(amount.Counted, OrderMoney(c.Counted)) << c.Name;
    const TOrderLineValue value = ufOrderLineValue(100, c.RateFr, c.RateTo, c.Switches);
    EXPECT_DOUBLE_EQ(value.Printed, c.Printed) << c.Name;
    EXPECT_DOUBLE_EQ(value.Counted, c.Counted) << c.Name;
  }
}

// Customer C001: a USD line of 50.00 and a EUR line of 10.00 at 30/1. The
// customer's total and the grand total add the same home amounts; a EUR line
// without a rate stays in both totals, unconverted.
TEST(OrderAmountsTest, ShippedLinesCountTheSameHomeAmountInGroupAndGrandTotal) {
  const auto totals = [](TRateFr EurRate) {
    const TOrderLineAmount usd = ufShippingLineAmount(OrderMoney(50), 1, 1, true);
    const TOrderLineAmount eur = ufShippingLineAmount(OrderMoney(10), EurRate, 1, true);
    EXPECT_EQ(eur.Printed, OrderMoney(10));
    return usd.Counted + eur.Counted;
  };
  EXPECT_EQ(totals(30), OrderMoney(350));
  EXPECT_EQ(totals(std::nullopt), OrderMoney(60));
  // Single currency: the stored amount.
  EXPECT_EQ(ufShippingLineAmount(OrderMoney(10), 30, 1, false).Counted, OrderMoney(10));
}

// WIDGET: 10 ordered 3 shipped, 5 ordered 7 shipped, 4 ordered none shipped.
TEST(OrderAmountsTest, OpenQuantityNeverGoesBelowZeroAndMarksPartShippedLines) {
  struct TLine {
    double Qty, Ship, Cancel;
    double Open;
    const char* Mark;
  };
  const TLine lines[] = {{10, 3, 0, 7, "B"}, {5, 7, 0, 0, ""}, {4, 0, 0, 4, ""}, {10, 3, 7, 0, ""}};
  double onOrder = 0;
  for (const TLine& l : lines) {
    EXPECT_DOUBLE_EQ(ufOpenQuantity(l.Qty, l.Ship, l.Cancel), l.Open) << l.Qty << "/" << l.Ship;
    EXPECT_EQ(ufBackOrderMark(l.Qty, l.Ship, l.Cancel), l.Mark) << l.Qty << "/" << l.Ship;
    onOrder += ufOpenQuantity(l.Qty, l.Ship, l.Cancel);
  }
  EXPECT_DOUBLE_EQ(onOrder, 11);
}

TEST(OrderAmountsTest, BackOrderIsPriceTimesOpenQuantityByTheOrderRates) {
  const TBackOrder plain = ufBackOrder(5, 2, 0, 2.50, std::nullopt, 0, {true, true});
  EXPECT_DOUBLE_EQ(plain.Quantity, 3);
  EXPECT_DOUBLE_EQ(plain.Amount.Printed, 7.50);
  const TBackOrder euro = ufBackOrder(5, 2, 1, 2.50, 30, 1, {true, false});
  EXPECT_DOUBLE_EQ(euro.Quantity, 2);
  EXPECT_DOUBLE_EQ(euro.Amount.Printed, 5);
  EXPECT_DOUBLE_EQ(euro.Amount.Counted, 150);
}

}  // namespace
}  // namespace norvik
