#pragma once

// Two conversions the analyses share.
//   - A line's amount in the home currency: amount x Rate_Fr / Rate_To,
//     rounded to four decimals (ties to even, as the old runtime stored
//     floats into money). A rate pair that cannot convert leaves the amount
//     as it is: Rate_Fr empty or 0, Rate_To 0, or a result out of range.
//   - A stored year in the company's era: the Japanese date format counts
//     years from 1988, the Taiwanese from 1911; other formats are calendar
//     years already.

#include "common/locale.h"
#include "platform/core/currency.h"

namespace norvik {

Currency ufHomeAmount(Currency Amount, double RateFr, double RateTo);

int ufCalendarYear(int Year, TDateFormat Format);

}  // namespace norvik
