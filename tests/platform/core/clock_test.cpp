#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include "platform/core/date_time.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

TEST(Clock, FixedClockIsSeenAsLocalTimeAndReleased) {
  {
    test::FixedClock fixed(2024, 2, 29, 8, 30);
    // The fixed moment is the user's wall time: no time-zone shift.
    EXPECT_EQ(Date(), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(Now(), EncodeDate(2024, 2, 29) + EncodeTime(8, 30, 0, 0));
  }
  // Back on the system clock: never the fixed leap day again.
  EXPECT_GT(Date(), EncodeDate(2025, 1, 1));
}

}  // namespace
}  // namespace norvik
