/*
 * Converts an amount by the ratio of two rates, returning it unchanged when that cannot be done,
 * and an era year to its calendar year.
 */
#include "reports/analysis/analysis_conversions.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace norvik {

namespace {

constexpr int kJapaneseEra = 1988;
constexpr int kTaiwaneseEra = 1911;

}  // namespace

Currency ufHomeAmount(Currency Amount, double RateFr, double RateTo) {
  if (RateFr == 0 || RateTo == 0 || !std::isfinite(RateFr) || !std::isfinite(RateTo)) return Amount;
  const long double raw = std::nearbyint(static_cast<long double>(Amount.Raw()) * RateFr / RateTo);
  constexpr auto kMax = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
  // Tested before the cast, which is undefined for values outside the integer's range.
  if (!std::isfinite(raw) || std::fabs(raw) >= kMax) return Amount;
  return Currency::FromRaw(static_cast<std::int64_t>(raw));
}

int ufCalendarYear(int Year, TDateFormat Format) {
  // Year 10 gives 1998.
  if (Format == dfJapan) return Year + kJapaneseEra;
  if (Format == dfTaiwan) return Year + kTaiwaneseEra;
  return Year;
}

}  // namespace norvik
