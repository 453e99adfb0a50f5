#pragma once

// TDateTime: the class library's date-time value, a double counting days since
// 30 December 1899 (day 0), the fraction being the time of day. Days before the
// zero are negative; their fraction still counts forward from midnight
// (-1.25 is 29 December 1899, 06:00), as the library's routines read it.
//
// Dates follow the proleptic Gregorian calendar, years 1 to 9999. "Today" and
// "now" come from platform/core/clock.h, so tests can fix them.

#include <cstdint>

#include "platform/core/exceptions.h"

namespace norvik {

using TDateTime = double;

inline constexpr std::int32_t kDateDelta = 693594;  // days from 0001-01-01 (day 1) to 1899-12-30
inline constexpr std::int32_t kHoursPerDay = 24;
inline constexpr std::int32_t kMinsPerDay = 24 * 60;
inline constexpr std::int32_t kSecsPerDay = 24 * 60 * 60;
inline constexpr std::int32_t kMillisecondsPerDay = 24 * 60 * 60 * 1000;
// TDateTime of 1 January 0001 and of 31 December 9999 23:59:59.999.
inline constexpr double kMinDateTime = -693593.0;
inline constexpr double kMaxDateTime = 2958465.99999;

// The library's time stamp: Date = days since 1 January 0001 plus one
// (so 1899-12-30 is 693594), Time = milliseconds since midnight.
struct TTimeStamp {
  std::int32_t Time = 0;
  std::int32_t Date = 0;
};

// ---- Calendar -----------------------------------------------------------------

// Gregorian rule: divisible by 4, except centuries not divisible by 400.
bool IsLeapYear(int year);
// Days of a month (1..12) in a year; 0 for a month out of range.
int DaysInAMonth(int year, int month);
int DaysInAYear(int year);

// ---- Encoding and decoding ------------------------------------------------------

// EncodeDate raises EConvertError "Invalid argument to date encode" for a year
// outside 1..9999, a month outside 1..12 or a day not in the month.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// EncodeTime raises EConvertError "Invalid argument to time encode" unless
// hour < 24, minute < 60, second < 60, msec < 1000.
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& result);

// Decoding rounds the value to the nearest millisecond first, as the library
// did, so 0.99999999999 decodes as the next day at midnight. A value outside
// years 1..9999 decodes as zeros.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
// Also the day of the week (1 = Sunday .. 7 = Saturday); returns whether the year is a leap year.
bool DecodeDateFully(TDateTime value, int& year, int& month, int& day, int& dayOfWeek);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);

TTimeStamp DateTimeToTimeStamp(TDateTime value);
// Raises EConvertError "'<Date>.<Time>' is not a valid timestamp" for a
// negative time or a date <= 0.
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);

// 1 = Sunday .. 7 = Saturday (SysUtils.DayOfWeek).
int DayOfWeek(TDateTime value);
// ISO: 1 = Monday .. 7 = Sunday (DateUtils.DayOfTheWeek).
int DayOfTheWeek(TDateTime value);

int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);
int MilliSecondOf(TDateTime value);

// The date part (truncated toward zero) and the time part (absolute fraction).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// ---- Today and now (from ClockNow) -----------------------------------------------

// The clock's time point is read as the local wall time written in UTC, the way
// tests fix it; the program's system clock is turned to local time first.
TDateTime Now();
TDateTime Date();
TDateTime Time();
int CurrentYear();

// ---- Arithmetic ----------------------------------------------------------------

// Adds months, keeping the time of day; a day past the end of the target
// month becomes its last day (31 January + 1 month = 28/29 February).
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime IncYear(TDateTime value, int years = 1);
TDateTime IncDay(TDateTime value, int days = 1);
// Whole days between two values (absolute, fractions dropped).
int DaysBetween(TDateTime a, TDateTime b);
TDateTime StartOfTheMonth(TDateTime value);
// The last day of the month at 23:59:59.999.
TDateTime EndOfTheMonth(TDateTime value);
TDateTime StartOfTheYear(TDateTime value);
TDateTime EndOfTheYear(TDateTime value);
bool IsSameDay(TDateTime a, TDateTime b);
// -1, 0, 1 comparing only the dates.
int CompareDate(TDateTime a, TDateTime b);

}  // namespace norvik
