// The first day of the fiscal year that holds a day.

#include <gtest/gtest.h>

#include "common/fiscal_year.h"

namespace norvik::test {
namespace {

TEST(FiscalYearTest, TheYearStartsOnTheFirstOfItsMonthOnOrBeforeTheDay) {
  struct Case {
    int Year, Month, Day;
    int StartingMonth;
    int StartYear, StartMonth;
  } cases[] = {
      {2026, 12, 16, 1, 2026, 1},  {2026, 1, 1, 1, 2026, 1},    // calendar years
      {2026, 3, 31, 4, 2025, 4},   {2026, 4, 1, 4, 2026, 4},    // April years, either side of the start
      {2024, 2, 29, 7, 2023, 7},   {2026, 12, 31, 12, 2026, 12},
      {2026, 6, 15, 0, 2026, 1},   {2026, 6, 15, 13, 2026, 1},  // a month outside 1..12 counts as January
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ufFiscalYearStart(EncodeDate(c.Year, c.Month, c.Day) + 0.75, c.StartingMonth),
              EncodeDate(c.StartYear, c.StartMonth, 1))
        << c.Year << "-" << c.Month << "-" << c.Day << " from month " << c.StartingMonth;
  }
}

}  // namespace
}  // namespace norvik::test
