#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace norvik {
namespace {

TEST(Clock, FixedClockIsSeenAndReleased) {
  using namespace std::chrono;
  {
    test::FixedClock fixed(2024, 2, 29, 8, 30);
    const auto days = floor<std::chrono::days>(ClockNow());
    EXPECT_EQ(year_month_day(days), year(2024) / 2 / 29);
  }
  // Back on the system clock: never the fixed leap day again.
  EXPECT_GT(ClockNow(), sys_days(year(2025) / 1 / 1));
}

}  // namespace
}  // namespace norvik
