/*
 * Turns a position in the range box and a day into a first and a last date by calendar arithmetic.
 * ufNamedDateRange starts both ends at today and hands them to the routine at that position, which
 * reads today from To and overwrites From and, where needed, To. Since To is both input and
 * output, a routine has to take what it needs from it before writing it. Some of the last and next
 * ranges just move To into the wanted month and let ufMonth or ufQuarter do the rest.
 */
#include "reporting/date_ranges.h"

#include "common/date_helpers.h"

namespace norvik {

namespace {

TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

// Month moved by Delta months (Delta may be negative), as year and month.
void ShiftMonth(int& Year, int& Month, int Delta) {
  // Counting months from year 0 lets one division carry the year: January 2024 less one month is
  // 24288 - 1 = 24287, which gives year 2023 and remainder 11, so December.
  int index = Year * 12 + (Month - 1) + Delta;
  Year = index / 12;
  Month = index % 12 + 1;
}

// The same day number in the month Delta months away, or that month's last
// day when it is shorter.
TDateTime SameDayIn(TDateTime Date, int Delta) {
  int year = YearOf(Date);
  int month = MonthOf(Date);
  const int day = DayOf(Date);
  ShiftMonth(year, month, Delta);
  // 31 March moved by -1 becomes 28 or 29 February, since EncodeDate has no 31 February to give.
  const int last = ufLdayofMonth(year, month);
  return Day(year, month, day < last ? day : last);
}

// A date's quarter by its month: up to 3, up to 6, up to 9, the rest.
int FirstMonthOfQuarter(int Month) {
  if (Month <= 3) return 1;
  if (Month <= 6) return 4;
  if (Month <= 9) return 7;
  return 10;
}

// Sunday of the week that holds Date.
TDateTime SundayOf(TDateTime Date) { return Date - DayOfWeek(Date) + 1; }

// A date in the month Delta months before or after Date's month (its first day).
TDateTime FirstDayMonthsAway(TDateTime Date, int Delta) {
  int year = YearOf(Date);
  int month = MonthOf(Date);
  ShiftMonth(year, month, Delta);
  // Day 1 exists in every month, so no shortening is needed here as it is in SameDayIn.
  return Day(year, month, 1);
}

}  // namespace

const std::array<std::string_view, kDateRangeCount>& DateRangeNames() {
  // The order is shared with kRoutines in ufNamedDateRange; a name moved or added here needs its
  // routine at the same index.
  static constexpr std::array<std::string_view, kDateRangeCount> names = {
      "Today",
      "This Week",
      "This Week-to-Date",
      "This Month",
      "This Month-to-Date",
      "This Calendar Quarter",
      "This Calendar Quarter-to-Date",
      "This Calendar Year",
      "This Calendar Year-to-Date",
      "Yesterday",
      "Last Week",
      "Last Week-to-Date",
      "Last Month",
      "Last Month-to-Date",
      "Last Calendar Quarter",
      "Last Calendar Quarter-to-Date",
      "Last Calendar Year",
      "Last Calendar Year-to-Date",
      "Next Week",
      "Next 4 Weeks",
      "Next Quarter",
      "Next Year",
  };
  return names;
}

int ufLdayofMonth(int Year, int Month) { return ufDaysOfMonth(Year, Month); }

void ufWeek(TDateTime& From, TDateTime& To) {
  // DayOfWeek counts from 1 for Sunday to 7 for Saturday. For a Wednesday (4) the week runs from
  // today - 3 to today + 3.
  const TDateTime today = To;
  From = SundayOf(today);
  To = today + (7 - DayOfWeek(today));
}

void ufWeekToDate(TDateTime& From, TDateTime& To) { From = SundayOf(To); }

void ufMonth(TDateTime& From, TDateTime& To) {
  const int year = YearOf(To);
  const int month = MonthOf(To);
  From = Day(year, month, 1);
  To = Day(year, month, ufLdayofMonth(year, month));
}

void ufMonthToDate(TDateTime& From, TDateTime& To) { From = Day(YearOf(To), MonthOf(To), 1); }

void ufQuarter(TDateTime& From, TDateTime& To) {
  const int year = YearOf(To);
  const int first = FirstMonthOfQuarter(MonthOf(To));
  From = Day(year, first, 1);
  // The quarter's last month is two after its first: May gives first = 4, so the range is 1 April
  // to 30 June.
  To = Day(year, first + 2, ufLdayofMonth(year, first + 2));
}

void ufQuarterToDate(TDateTime& From, TDateTime& To) {
  From = Day(YearOf(To), FirstMonthOfQuarter(MonthOf(To)), 1);
}

void ufYear(TDateTime& From, TDateTime& To) {
  const int year = YearOf(To);
  From = Day(year, 1, 1);
  To = Day(year, 12, 31);
}

void ufYearToDate(TDateTime& From, TDateTime& To) { From = Day(YearOf(To), 1, 1); }

void ufYesterDay(TDateTime& From, TDateTime& To) {
  To = To - 1;
  From = To;
}

void ufLWeek(TDateTime& From, TDateTime& To) {
  const TDateTime sunday = SundayOf(To);
  From = sunday - 7;
  To = sunday - 1;
}

void ufLWeekToDate(TDateTime& From, TDateTime& To) {
  From = SundayOf(To) - 7;
  To = To - 7;
}

void ufLMonth(TDateTime& From, TDateTime& To) {
  // Going to day 1 before calling ufMonth keeps the 29th to 31st from landing on a missing date;
  // ufMonth then sets both ends from the month alone.
  To = FirstDayMonthsAway(To, -1);
  ufMonth(From, To);
}

void ufLMonthToDate(TDateTime& From, TDateTime& To) {
  To = SameDayIn(To, -1);
  From = Day(YearOf(To), MonthOf(To), 1);
}

void ufLQuarter(TDateTime& From, TDateTime& To) {
  To = FirstDayMonthsAway(To, -3);
  ufQuarter(From, To);
}

void ufLQuarterToDate(TDateTime& From, TDateTime& To) {
  // ufQuarter moves To to the quarter's end, so the shifted day is kept and put back. From 31 May
  // 2023 this gives 1 January to 28 February 2023.
  const TDateTime then = SameDayIn(To, -3);
  To = then;
  ufQuarter(From, To);
  To = then;
}

void ufLYear(TDateTime& From, TDateTime& To) {
  const int year = YearOf(To) - 1;
  From = Day(year, 1, 1);
  To = Day(year, 12, 31);
}

void ufLYearToDate(TDateTime& From, TDateTime& To) {
  const int year = YearOf(To) - 1;
  const int month = MonthOf(To);
  const int last = ufLdayofMonth(year, month);
  const int day = DayOf(To);
  From = Day(year, 1, 1);
  // The limit matters for 29 February: in 2024 it ends the range at 28 February 2023.
  To = Day(year, month, day < last ? day : last);
}

void ufNWeek(TDateTime& From, TDateTime& To) {
  // Saturday of this week plus one day, which is next Sunday even when today is itself a Sunday.
  From = To + (7 - DayOfWeek(To)) + 1;
  To = From + 6;
}

void ufN4Weeks(TDateTime& From, TDateTime& To) {
  From = To + (7 - DayOfWeek(To)) + 1;
  // Both ends count, so 27 days on makes 28 days, four whole weeks.
  To = From + 27;
}

void ufNQuarter(TDateTime& From, TDateTime& To) {
  // The year carries over by itself: November 2023 becomes 1 February 2024, and ufQuarter makes it
  // January to March 2024.
  To = FirstDayMonthsAway(To, 3);
  ufQuarter(From, To);
}

void ufNYear(TDateTime& From, TDateTime& To) {
  const int year = YearOf(To) + 1;
  From = Day(year, 1, 1);
  To = Day(year, 12, 31);
}

TDateRange ufNamedDateRange(int Position, TDateTime Today) {
  using TRangeRoutine = void (*)(TDateTime&, TDateTime&);
  // Entry 0 is null because "Today" needs no routine; the test on Position below keeps it from
  // being called.
  static constexpr TRangeRoutine kRoutines[kDateRangeCount] = {
      nullptr,        ufWeek,        ufWeekToDate,     ufMonth,        ufMonthToDate,    ufQuarter,
      ufQuarterToDate, ufYear,       ufYearToDate,     ufYesterDay,    ufLWeek,          ufLWeekToDate,
      ufLMonth,       ufLMonthToDate, ufLQuarter,      ufLQuarterToDate, ufLYear,        ufLYearToDate,
      ufNWeek,        ufN4Weeks,     ufNQuarter,       ufNYear,
  };
  // DateOf drops the time of day, so the routines work on whole days.
  TDateRange range{DateOf(Today), DateOf(Today)};
  if (Position > 0 && Position < kDateRangeCount) kRoutines[Position](range.From, range.To);
  return range;
}

TDateRange ufNamedDateRange(int Position) { return ufNamedDateRange(Position, Date()); }

}  // namespace norvik
