// Services hold no stock: the cost run gives them no row, also when they
// are sold or stand in an assembly's bill of material.

#include <gtest/gtest.h>

#include <algorithm>

#include "cost_run_fixture.h"

namespace norvik::test {
namespace {

TEST_F(CostRunTest, ServicesSoldGetNoCostRow) {
  Sell(March(5), {{fixture::kServiceItem, 1, "50"}, {fixture::kStockItem, 2, "50", "4"}});
  const std::vector<TCostRow> rows = Calculate();
  const std::string service = company.ItemId(fixture::kServiceItem);
  EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [&](const TCostRow& Row) { return Row.InventId == service; }))
      << "a service sold once would show an on-hand of -1";
  EXPECT_EQ(RowOf(rows, fixture::kStockItem).Figures.Out, 2);
}

}  // namespace
}  // namespace norvik::test
