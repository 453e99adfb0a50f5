// The age of an open document and the Australian due-by-today filter.

#include "reports/receivables/open_items.h"

#include <gtest/gtest.h>

namespace norvik::test {
namespace {

TEST(OpenItemAgeTest, AgesCountFromTheDueDateOrTheDocumentDate) {
  const TDateTime today = EncodeDate(2026, 4, 15);
  const TDateTime documentDate = EncodeDate(2026, 3, 16);
  struct {
    const char* Case;
    TDateTime Due;
    bool FromDocumentDate;
    std::int64_t Age;
  } const cases[] = {
      {"due in ten days", EncodeDate(2026, 4, 25), false, -10},
      {"due today", today, false, 0},
      {"due ten days ago", EncodeDate(2026, 4, 5), false, 10},
      {"no due date", 0, false, 30},
      {"Australia, due later", EncodeDate(2026, 4, 25), true, 30},
      {"Australia, no due date", 0, true, 30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufOpenItemAge(today, documentDate, c.Due, c.FromDocumentDate), c.Age) << c.Case;
  }
  // The time of day on either side does not count.
  EXPECT_EQ(ufOpenItemAge(today + 0.9, documentDate + 0.1, 0, false), 30);
}

TEST(OpenItemAgeTest, TheDueByTodayFilterWritesTheDateYearFirst) {
  EXPECT_EQ(ufDueByTodayFilter(EncodeDate(2026, 4, 5)), "(Due_Date <= '2026-04-05')");
}

}  // namespace
}  // namespace norvik::test
