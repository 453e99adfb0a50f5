/*
 * Checks dates held as a day count whose fraction is the time of day, with day 0 on 30 December
 * 1899. Encoding is tested against known day numbers and then against decoding. The two directions
 * treat bad input differently: EncodeDate and EncodeTime throw EConvertError, while
 * DecodeDateFully returns false and sets its outputs to zero. Decoded dates are packed into one
 * decimal number, such as 20240229, so that a single comparison covers year, month and day.
 */
#include "platform/core/date_time.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/temp_dir.h"

namespace norvik {
namespace {

TEST(DateTime, LeapYearsFollowTheGregorianRule) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{1600, true}, {1700, false}, {1800, false}, {1900, false}, {2000, true},
               {2004, true}, {2023, false}, {2024, true},  {2100, false}, {2400, true}, {1, false}, {4, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DaysInAMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
    EXPECT_EQ(DaysInAYear(c.year), c.leap ? 366 : 365);
  }
  // TryEncodeDate reports an impossible date through its result, where EncodeDate throws.
  TDateTime d;
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(2100, 2, 29, d));
}

TEST(DateTime, EncodeAndDecodeKnownDays) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  // This day and the one on the next line are the two ends of the supported calendar, 1 January of
  // year 1 and 31 December 9999.
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
  EXPECT_THROW(EncodeDate(2001, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDate(2001, 4, 31), EConvertError);
  try {
    EncodeDate(2001, 2, 29);
    // Reached only if nothing was thrown; without it a missing exception would let the test pass.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Invalid argument to date encode");
  }
  try {
    EncodeTime(24, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Invalid argument to time encode");
  }
  // Every day from 1890 to 2110 survives a round trip, and the weekdays advance.
  int prevDow = DayOfWeek(EncodeDate(1889, 12, 31));
  // Whole days are exact in floating point at this size, so stepping by 1 gathers no error. ASSERT
  // ends the test at the first bad day instead of reporting up to some 80,000 of them.
  for (TDateTime d = EncodeDate(1890, 1, 1); d <= EncodeDate(2110, 12, 31); d += 1) {
    int y, m, dd;
    DecodeDate(d, y, m, dd);
    ASSERT_EQ(EncodeDate(y, m, dd), d);
    const int dow = DayOfWeek(d);
    // Weekdays run from 1 to 7, so 7 % 7 + 1 wraps to 1.
    ASSERT_EQ(dow, prevDow % 7 + 1);
    prevDow = dow;
  }
  // DayOfWeek counts from Sunday as 1, DayOfTheWeek from Monday as 1, so the same Saturday is 7 in
  // one and 6 in the other.
  EXPECT_EQ(DayOfWeek(EncodeDate(2001, 2, 3)), 7);      // Saturday
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2001, 2, 3)), 6);   // ISO Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
}

TEST(DateTime, TimesAndNegativeDates) {
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_DOUBLE_EQ(EncodeTime(13, 5, 9, 0), (13 * 3600 + 5 * 60 + 9) / 86400.0);
  int h, n, s, z;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, z);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 235959999);
  // A negative value's fraction counts forward from midnight: -1.25 = 29 Dec 1899 06:00.
  int y, m, d;
  DecodeDateTime(-1.25, y, m, d, h, n, s, z);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  // Before day 0 the time is subtracted from the day number: day -1 at 06:00 is -1 - 0.25.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  // Decoding rounds to the millisecond: a hair before midnight is the next day.
  DecodeDateTime(36526.0 - 1e-10, y, m, d, h, n, s, z);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
  EXPECT_EQ(h + n + s + z, 0);
  const TTimeStamp ts = DateTimeToTimeStamp(EncodeDateTime(2001, 2, 3, 13, 5, 9, 0));
  // The stamp's day is the date value plus 693594, here 36925 + 693594, which makes 1 January of
  // year 1 day 1. Its time is in milliseconds: 13:05:09 is 47109 seconds.
  EXPECT_EQ(ts.Date, 730519);
  EXPECT_EQ(ts.Time, 47109000);
  EXPECT_DOUBLE_EQ(TimeStampToDateTime(ts), EncodeDateTime(2001, 2, 3, 13, 5, 9, 0));
  // Day 0 of the stamp lies just before the calendar's first day.
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{0, 0}), EConvertError);
  EXPECT_EQ(DateOf(-1.25), -1);
  EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
}

TEST(DateTime, ValuesOutsideTheCalendarDecodeAsZeros) {
  // The time stamp counts days in 32 bits: a larger value must not wrap into a
  // day of the calendar (2^32 + 45000 would otherwise read as 15 March 2023).
  const double cases[] = {4294967296.0 + 45000, -4294967296.0 + 45000, 3e9,     -3e9, 1e11,
                          5e11,                 1e300,                 2958466, -693594,
                          std::numeric_limits<double>::quiet_NaN()};
  for (double value : cases) {
    // Starting from -1 shows that the zeros were written by the call and not left over.
    int y = -1, m = -1, d = -1, dow = -1;
    EXPECT_FALSE(DecodeDateFully(value, y, m, d, dow)) << value;
    EXPECT_EQ(y * 10000 + m * 100 + d, 0) << value;
    EXPECT_EQ(dow, 0) << value;
  }
  // The calendar's own ends still decode.
  int y, m, d;
  // Both values are noon on an end day. For the negative one the fraction still counts forward, so
  // -693593.5 belongs to day -693593.
  DecodeDate(2958465.5, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
  DecodeDate(-693593.5, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
}

TEST(DateTime, MonthArithmetic) {
  int y, m, d;
  // The step defaults to one month, and a day the target month lacks is cut to its last day: 31
  // January becomes 29 February in 2024 and 28 February in 2023.
  DecodeDate(IncMonth(EncodeDate(2024, 1, 31)), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
  DecodeDate(IncMonth(EncodeDate(2023, 1, 31)), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20230228);
  DecodeDate(IncMonth(EncodeDate(2024, 3, 15), -3), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20231215);
  DecodeDate(IncYear(EncodeDate(2024, 2, 29)), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20250228);
  EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(2024, 1, 10, 6, 0, 0, 0)), EncodeDateTime(2024, 2, 10, 6, 0, 0, 0));
  EXPECT_EQ(StartOfTheMonth(EncodeDate(2024, 2, 17)), EncodeDate(2024, 2, 1));
  EXPECT_EQ(DateOf(EndOfTheMonth(EncodeDate(2024, 2, 17))), EncodeDate(2024, 2, 29));
  // The order of the arguments does not matter, since the later date comes first here and the
  // result is still positive. Part days are dropped: the next case spans 1.25 days and gives 1.
  EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), 29);
  EXPECT_EQ(DaysBetween(EncodeDateTime(2024, 3, 1, 6, 0, 0, 0), EncodeDate(2024, 2, 29)), 1);
  EXPECT_EQ(CompareDate(EncodeDateTime(2024, 3, 1, 23, 0, 0, 0), EncodeDate(2024, 3, 1)), 0);
  EXPECT_TRUE(IsSameDay(EncodeDateTime(2024, 3, 1, 23, 0, 0, 0), EncodeDate(2024, 3, 1)));
}

TEST(DateTime, TodayComesFromTheClock) {
  // Has to exist before the calls below, which take their time from it.
  test::FixedClock clock(2024, 2, 29, 8, 30);
  EXPECT_EQ(Date(), EncodeDate(2024, 2, 29));
  // The tolerance is in days, so 1e-9 is under a tenth of a millisecond.
  EXPECT_NEAR(Time(), EncodeTime(8, 30, 0, 0), 1e-9);
  EXPECT_NEAR(Now(), EncodeDateTime(2024, 2, 29, 8, 30, 0, 0), 1e-9);
  EXPECT_EQ(CurrentYear(), 2024);
}

}  // namespace
}  // namespace norvik
