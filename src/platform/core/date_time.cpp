/*
 * Converts calendar dates and clock times to and from a double that counts days, with the time of
 * day as its fraction. Encoding computes a day number from 0001-01-01 and shifts it by kDateDelta;
 * decoding first rounds the value to a time stamp of whole milliseconds, then splits that. The
 * fraction is a magnitude even below zero, so -1.25 is day -1 at 06:00, and code that joins a date
 * and a time subtracts the time when the day is negative. The month and year helpers decode,
 * adjust and encode again.
 */
#include "platform/core/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "platform/core/clock.h"

namespace norvik {
namespace {

constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Days from 0001-01-01 (day 1) of a valid date.
std::int64_t DayNumber(int year, int month, int day) {
  const int leap = IsLeapYear(year) ? 1 : 0;
  std::int64_t d = day;
  for (int m = 0; m < month - 1; ++m) d += kMonthDays[leap][m];
  const std::int64_t i = year - 1;
  // The quotients count the leap days in the years already past. For 2000-03-01, i is 1999 and d
  // is 31 + 29 + 1 = 61, so the result is 729635 + 499 - 19 + 4 + 61 = 730180.
  return i * 365 + i / 4 - i / 100 + i / 400 + d;
}

// The library's DecodeDate of a day count from 0001-01-01 (day 1); false when
// outside years 1..9999.
bool DecodeDayNumber(std::int64_t days, int& year, int& month, int& day) {
  if (days <= 0 || days > DayNumber(9999, 12, 31)) {
    year = month = day = 0;
    return false;
  }
  std::int64_t t = days - 1;
  std::int64_t y = 1;
  constexpr std::int64_t d400 = 146097, d100 = 36524, d4 = 1461;
  y += (t / d400) * 400;
  t %= d400;
  std::int64_t i = t / d100;
  std::int64_t dd = t % d100;
  // The last day of a 400-year cycle makes its fourth century one day longer, so the division
  // yields 4. Day 146097 gives i = 4, dd = 0; stepping back to i = 3, dd = 36524 leads to
  // 0400-12-31.
  if (i == 4) {
    --i;
    dd += d100;
  }
  y += i * 100;
  y += (dd / d4) * 4;
  dd %= d4;
  i = dd / 365;
  dd %= 365;
  // The same correction for 31 December of a leap year: day 1461 gives i = 4, dd = 0 and becomes
  // the fourth year with dd = 365.
  if (i == 4) {
    --i;
    dd += 365;
  }
  y += i;
  year = static_cast<int>(y);
  const int leap = IsLeapYear(year) ? 1 : 0;
  int m = 0;
  while (dd >= kMonthDays[leap][m]) {
    dd -= kMonthDays[leap][m];
    ++m;
  }
  month = m + 1;
  day = static_cast<int>(dd) + 1;
  return true;
}

// Days a time stamp can hold: its 32-bit day count must not wrap into the calendar.
constexpr double kMaxStampDays = static_cast<double>(INT32_MAX - kDateDelta);

// Milliseconds of the value, rounded to the nearest as the FPU stored them.
bool TotalMilliseconds(TDateTime value, std::int64_t& ms) {
  // Checked before the cast, which is undefined for a value that does not fit. The rounding below
  // can carry into the next day: a tenth of a millisecond before midnight becomes the next day at
  // 00:00.
  if (!std::isfinite(value) || std::fabs(value) >= kMaxStampDays) return false;
  ms = static_cast<std::int64_t>(std::nearbyintl(static_cast<long double>(value) * 86400000.0L));
  return true;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

int DaysInAYear(int year) { return IsLeapYear(year) ? 366 : 365; }

// On failure result is left untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInAMonth(year, month))
    return false;
  result = static_cast<double>(DayNumber(year, month, day) - kDateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
      msec < 0 || msec >= 1000)
    return false;
  // The sum is a whole number that a double holds exactly, so only the division rounds.
  result = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime r;
  if (!TryEncodeTime(hour, minute, second, msec, r))
    throw EConvertError("Invalid argument to time encode");
  return r;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& result) {
  TDateTime d, t;
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, msec, t))
    return false;
  // 1899-12-29 06:00 is day -1 and fraction 0.25, stored as -1.25.
  result = d >= 0 ? d + t : d - t;
  return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec) {
  TDateTime d = EncodeDate(year, month, day);
  TDateTime t = EncodeTime(hour, minute, second, msec);
  return d >= 0 ? d + t : d - t;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  TTimeStamp ts;
  std::int64_t ms;
  if (!TotalMilliseconds(value, ms)) return ts;
  // Splitting the magnitude keeps Time within 0..86399999 and puts the sign on the day alone:
  // -1.25 is -108000000 ms, hence day -1 and 21600000 ms.
  std::int64_t mag = ms < 0 ? -ms : ms;
  std::int64_t days = mag / kMillisecondsPerDay;
  ts.Time = static_cast<std::int32_t>(mag % kMillisecondsPerDay);
  ts.Date = static_cast<std::int32_t>((ms < 0 ? -days : days) + kDateDelta);
  return ts;
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  if (stamp.Time < 0 || stamp.Date <= 0)
    throw EConvertError("'" + std::to_string(stamp.Date) + "." + std::to_string(stamp.Time) +
                        "' is not a valid timestamp");
  const double day = static_cast<double>(stamp.Date - kDateDelta);
  const double frac = stamp.Time / 86400000.0;
  return day >= 0 ? day + frac : day - frac;
}

// Returns whether the year is a leap year, not whether decoding succeeded; a date outside years
// 1..9999 also returns false, with all outputs zero.
bool DecodeDateFully(TDateTime value, int& year, int& month, int& day, int& dayOfWeek) {
  TTimeStamp ts = DateTimeToTimeStamp(value);
  if (!DecodeDayNumber(ts.Date, year, month, day)) {
    dayOfWeek = 0;
    return false;
  }
  dayOfWeek = static_cast<int>(ts.Date % 7) + 1;
  return IsLeapYear(year);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int dow;
  DecodeDateFully(value, year, month, day, dow);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  TTimeStamp ts = DateTimeToTimeStamp(value);
  int t = ts.Time;
  hour = t / 3600000;
  t %= 3600000;
  minute = t / 60000;
  t %= 60000;
  second = t / 1000;
  msec = t % 1000;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
}

// Sunday is 1 and Saturday 7, because day 1 of the count is a Monday.
int DayOfWeek(TDateTime value) { return DateTimeToTimeStamp(value).Date % 7 + 1; }

// Monday is 1 and Sunday 7.
int DayOfTheWeek(TDateTime value) { return (DateTimeToTimeStamp(value).Date - 1) % 7 + 1; }

int YearOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return y;
}
int MonthOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return m;
}
int DayOf(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return d;
}
int HourOf(TDateTime value) {
  int h, n, s, z;
  DecodeTime(value, h, n, s, z);
  return h;
}
int MinuteOf(TDateTime value) {
  int h, n, s, z;
  DecodeTime(value, h, n, s, z);
  return n;
}
int SecondOf(TDateTime value) {
  int h, n, s, z;
  DecodeTime(value, h, n, s, z);
  return s;
}
int MilliSecondOf(TDateTime value) {
  int h, n, s, z;
  DecodeTime(value, h, n, s, z);
  return z;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }
TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime Now() {
  const std::int64_t localMs = LocalNow().time_since_epoch().count();
  // Unix day 0 (1970-01-01) is TDateTime 25569.
  const std::int64_t dayMs = 86400000;
  // Rounds down before 1970 so that rest stays non-negative: -1 ms gives day -1 and rest 86399999.
  std::int64_t days = localMs >= 0 ? localMs / dayMs : -((-localMs + dayMs - 1) / dayMs);
  std::int64_t rest = localMs - days * dayMs;
  return static_cast<double>(days + 25569) + rest / 86400000.0;
}

// Date and Time each read the clock, so separate calls can straddle midnight; for a matching pair,
// split one Now().
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() { return TimeOf(Now()); }
int CurrentYear() { return YearOf(Now()); }

TDateTime IncMonth(TDateTime value, int months) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  // Counting months from year 0 makes the year carry a plain division. 2024-01-31 plus one month
  // gives 24289, so year 2024, month 2, and the day is cut to 29. Results outside years 1..9999
  // make EncodeDate throw.
  int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  if (d > DaysInAMonth(y, m)) d = DaysInAMonth(y, m);
  TDateTime r = EncodeDate(y, m, d);
  TDateTime t = TimeOf(value);
  return r >= 0 ? r + t : r - t;
}

TDateTime IncYear(TDateTime value, int years) { return IncMonth(value, years * 12); }
TDateTime IncDay(TDateTime value, int days) { return value + days; }

int DaysBetween(TDateTime a, TDateTime b) {
  // As the library: through time stamps, so the day parts and times both count.
  TTimeStamp ta = DateTimeToTimeStamp(a), tb = DateTimeToTimeStamp(b);
  // Stamps put both values on one even scale, which raw doubles lack below zero: -1.75 and 0.25
  // differ by 2 but lie 12 hours apart, so the answer is 0. Only full 24-hour spans count, in
  // either argument order.
  std::int64_t ma = static_cast<std::int64_t>(ta.Date) * kMillisecondsPerDay + ta.Time;
  std::int64_t mb = static_cast<std::int64_t>(tb.Date) * kMillisecondsPerDay + tb.Time;
  std::int64_t diff = ma > mb ? ma - mb : mb - ma;
  return static_cast<int>(diff / kMillisecondsPerDay);
}

// A value outside years 1..9999 decodes to zeros, which EncodeDate rejects with EConvertError.
TDateTime StartOfTheMonth(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime value) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  // The last millisecond of the month, the finest step a time stamp keeps.
  return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}

TDateTime StartOfTheYear(TDateTime value) { return EncodeDate(YearOf(value), 1, 1); }
TDateTime EndOfTheYear(TDateTime value) {
  return EncodeDateTime(YearOf(value), 12, 31, 23, 59, 59, 999);
}

bool IsSameDay(TDateTime a, TDateTime b) {
  return DateTimeToTimeStamp(a).Date == DateTimeToTimeStamp(b).Date;
}

int CompareDate(TDateTime a, TDateTime b) {
  const int da = DateTimeToTimeStamp(a).Date, db = DateTimeToTimeStamp(b).Date;
  return da < db ? -1 : da > db ? 1 : 0;
}

}  // namespace norvik
