#pragma once

// The DECIMAL stored form: one signed 64-bit integer whose decimal digits are the value's
// digits without a separator, followed by one more digit, the scale (0..9); the sign is the
// value's sign. 123.45 at scale 2 is 123452, -0.5 at scale 1 is -51, 7 at scale 0 is 70.
// Zero is always stored without a sign, so equal values have equal stored forms.

#include <cstdint>
#include <string>

#include "platform/core/currency.h"

namespace norvik {

inline constexpr std::uint8_t kMaxDecimalScale = 9;

// Value rounded half away from zero to Scale places, then stored. Exact for values of up
// to 15 significant digits. Raises ERangeError when Scale is above 9, and EInvalidOp for
// NaN, infinities and values whose stored form does not fit 64 bits.
std::int64_t FloatToBcdComp(std::uint8_t Scale, double Value);
double BcdCompToFloat(std::int64_t Stored);

// The same for currency values. The stored scale is Scale (up to 9: currency's four places
// are padded with zeros), so every value of a field keeps the field's scale. Raises
// ERangeError when Scale is above 9 and EInvalidOp when the stored form does not fit.
std::int64_t CurrencyToBcdComp(std::uint8_t Scale, Currency Value);
// Stored forms with more than 4 places are rounded half away from zero to 4 places.
// Raises EInvalidOp when the value does not fit a currency.
Currency BcdCompToCurrency(std::int64_t Stored);

// Rounding half away from zero to Scale places. RoundFloat works on the value's decimal
// digits (15 significant), so 1.005 rounds to 1.01 as written; RoundCurrency is exact and
// leaves values alone for Scale 4 and above.
double RoundFloat(std::uint8_t Scale, double Value);
Currency RoundCurrency(std::uint8_t Scale, Currency Value);

// "##############0", followed for Scale > 0 by "." and Scale zeros.
std::string DecimalFormatMask(std::uint8_t Scale);

// Base to the power Count: 1 for Count 0, Base for Base 0 or Count 1. PowerCurrency rounds
// every product to 4 places as currency multiplication does.
double PowerFloat(unsigned Count, double Base);
Currency PowerCurrency(unsigned Count, Currency Base);

}  // namespace norvik
