// The periodic cost run's arithmetic: period days and unit costs.

#include <gtest/gtest.h>

#include "ledger/cost_run.h"

namespace norvik {
namespace {

// Feeds hand-made figures into the cost arithmetic and compares unit costs, ending quantity and
// period dates with values worked out by hand. No company tables are used; input that cannot be
// computed is expected to throw ECostRunRefused.
TEST(CostRunArithmetic, MethodsValueEndingStockAndSalesDifferently) {
  // Beginning 10 at 4.00, received 10 for 80.00, 10 sold: ending 10.
  const TCostFigures f{10, 4, 10, 80, 0, 0, 10};
  const struct {
    int Method;
    double EndCost, AvgCost;
  } cases[] = {{3, 8, 4}, {2, 4, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Method);
    const TCostResult r = ufPeriodCost(c.Method, f, 2);
    EXPECT_DOUBLE_EQ(r.EndCost, c.EndCost);
    EXPECT_DOUBLE_EQ(r.AvgCost, c.AvgCost);
    EXPECT_DOUBLE_EQ(r.EndQty, 10);
  }
}

TEST(CostRunArithmetic, NoSalesKeepTheBeginningCostForSales) {
  const TCostResult r = ufPeriodCost(3, TCostFigures{10, 4, 10, 80, 0, 0, 0}, 2);
  // With nothing sold there is no quantity to divide by, so the beginning cost is kept.
  EXPECT_DOUBLE_EQ(r.AvgCost, 4);
  EXPECT_DOUBLE_EQ(r.EndCost, 6);  // (40 + 80) / 20
}

TEST(CostRunArithmetic, WrongMethodIsRefusedNotFatal) {
  for (int method : {0, 1, 4}) {
    EXPECT_THROW(ufPeriodCost(method, TCostFigures{}, 2), ECostRunRefused) << method;
  }
}

TEST(CostRunArithmetic, PeriodDaysFollowTheOpenFiscalYear) {
  // A fiscal year starting in July 2025, run in February 2026.
  const TDateTime cutOff = EncodeDate(2025, 7, 1);
  const struct {
    int P;
    TDateTime First, Last;
  } cases[] = {{1, EncodeDate(2025, 7, 1), EncodeDate(2025, 7, 31)},
               {6, EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31)},
               {8, EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28)},
               {12, EncodeDate(2026, 6, 1), EncodeDate(2026, 6, 30)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.P);
    // Periods count months from the cut-off date: period 8 lies seven months after July 2025,
    // which is February 2026.
    const TCostPeriod p = ufCostPeriod(c.P, cutOff);
    EXPECT_EQ(p.First, c.First);
    EXPECT_EQ(p.Last, c.Last);
  }
  for (int bad : {0, 13, -1}) EXPECT_THROW(ufCostPeriod(bad, cutOff), ECostRunRefused) << bad;
}

}  // namespace
}  // namespace norvik
