#pragma once

// The named date ranges of the report selection form: 22 calendar ranges
// relative to today, by their position in the range box. Weeks run from
// Sunday to Saturday, quarters and years are calendar ones; the fiscal year
// plays no part. Each routine is called with To = today and sets From (and
// To where the range does not end today).

#include <array>
#include <string_view>

#include "platform/core/date_time.h"

namespace norvik {

inline constexpr int kDateRangeCount = 22;
// The range the selection form opens with ("This Month-to-Date") and the one
// unchecking "Customize" selects ("Today").
inline constexpr int kDefaultDateRange = 4;
inline constexpr int kTodayDateRange = 0;

// The English names, in the order of the range box.
const std::array<std::string_view, kDateRangeCount>& DateRangeNames();

// The last day of the month (Gregorian leap years).
int ufLdayofMonth(int Year, int Month);

void ufWeek(TDateTime& From, TDateTime& To);
void ufWeekToDate(TDateTime& From, TDateTime& To);
void ufMonth(TDateTime& From, TDateTime& To);
void ufMonthToDate(TDateTime& From, TDateTime& To);
void ufQuarter(TDateTime& From, TDateTime& To);
void ufQuarterToDate(TDateTime& From, TDateTime& To);
void ufYear(TDateTime& From, TDateTime& To);
void ufYearToDate(TDateTime& From, TDateTime& To);
void ufYesterDay(TDateTime& From, TDateTime& To);
void ufLWeek(TDateTime& From, TDateTime& To);
void ufLWeekToDate(TDateTime& From, TDateTime& To);
void ufLMonth(TDateTime& From, TDateTime& To);
void ufLMonthToDate(TDateTime& From, TDateTime& To);
void ufLQuarter(TDateTime& From, TDateTime& To);
void ufLQuarterToDate(TDateTime& From, TDateTime& To);
void ufLYear(TDateTime& From, TDateTime& To);
void ufLYearToDate(TDateTime& From, TDateTime& To);
void ufNWeek(TDateTime& From, TDateTime& To);
void ufN4Weeks(TDateTime& From, TDateTime& To);
void ufNQuarter(TDateTime& From, TDateTime& To);
void ufNYear(TDateTime& From, TDateTime& To);

struct TDateRange {
  TDateTime From = 0;
  TDateTime To = 0;
};
// The range at Position (0..21) for the day Today; a position outside the
// list gives Today to Today.
TDateRange ufNamedDateRange(int Position, TDateTime Today);
// The same for the program clock's today.
TDateRange ufNamedDateRange(int Position);

}  // namespace norvik
