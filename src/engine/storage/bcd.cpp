#include "engine/storage/bcd.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/exceptions.h"

namespace norvik {
namespace {

using Int128 = __int128;

// A non-negative decimal integer as text; the value is Digits * 10^-Scale.
struct ScaledDigits {
  bool Negative = false;
  std::string Digits = "0";
};

// |Value| rounded half away from zero to Scale places, as the digits of the value times
// 10^Scale. Works on the 15 significant digits of the value's decimal text, so that a value
// reads back as written (1.005 is 1.005, not 1.00499999999999989...).
ScaledDigits RoundedDigits(double Value, unsigned Scale) {
  ScaledDigits result;
  if (Value == 0) return result;
  char text[40];
  std::snprintf(text, sizeof text, "%.14e", std::fabs(Value));
  std::string mantissa;  // 15 digits d.dddddddddddddd without the point
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') mantissa += *p;
  }
  const long exponent = std::strtol(p + 1, nullptr, 10);
  const long kept = exponent + 1 + static_cast<long>(Scale);  // digits at or above 10^-Scale
  std::string digits;
  if (kept >= static_cast<long>(mantissa.size())) {
    digits = mantissa + std::string(static_cast<std::size_t>(kept) - mantissa.size(), '0');
  } else if (kept >= 0) {
    digits = mantissa.substr(0, static_cast<std::size_t>(kept));
    if (mantissa[static_cast<std::size_t>(kept)] >= '5') {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
      } else {
        ++digits[i - 1];
      }
    }
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return result;  // rounds to zero: no sign
  result.Digits = digits.substr(first);
  result.Negative = Value < 0;
  return result;
}

void CheckScale(std::uint8_t Scale) {
  if (Scale > kMaxDecimalScale) {
    throw ERangeError("Decimal scale " + std::to_string(Scale) + " is out of range");
  }
}

Int128 Pow10(unsigned N) {
  Int128 result = 1;
  while (N-- > 0) result *= 10;
  return result;
}

std::int64_t CheckedInt64(Int128 Value) {
  if (Value > INT64_MAX || Value < INT64_MIN) throw EInvalidOp();
  return static_cast<std::int64_t>(Value);
}

// Value / Unit rounded half away from zero (Unit > 0).
Int128 DivideHalfAway(Int128 Value, Int128 Unit) {
  Int128 quotient = Value / Unit;
  const Int128 remainder = Value % Unit;
  if (remainder * 2 >= Unit) ++quotient;
  if (remainder * 2 <= -Unit) --quotient;
  return quotient;
}

// The stored form of Magnitude * 10^-Scale with the given sign.
std::int64_t StoredForm(bool Negative, Int128 Magnitude, std::uint8_t Scale) {
  const Int128 stored = Magnitude * 10 + Scale;
  return CheckedInt64(Magnitude == 0 ? Int128(Scale) : (Negative ? -stored : stored));
}

// Splits a stored form into sign, digits (the value times 10^Scale) and scale.
struct StoredParts {
  bool Negative;
  Int128 Magnitude;
  unsigned Scale;
};
StoredParts SplitStored(std::int64_t Stored) {
  const Int128 value = Stored;
  const Int128 magnitude = value < 0 ? -value : value;
  return {Stored < 0, magnitude / 10, static_cast<unsigned>(magnitude % 10)};
}

double ScaledDigitsToDouble(bool Negative, const std::string& Digits, unsigned Scale) {
  // "digits e-scale" needs no decimal separator, so no locale can disturb it.
  const std::string text = Digits + "e-" + std::to_string(Scale);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return Negative ? -value : value;
}

std::string Int128ToText(Int128 Value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(Value % 10)));
    Value /= 10;
  } while (Value > 0);
  return text;
}

}  // namespace

std::int64_t FloatToBcdComp(std::uint8_t Scale, double Value) {
  CheckScale(Scale);
  if (!std::isfinite(Value)) throw EInvalidOp();
  const ScaledDigits rounded = RoundedDigits(Value, Scale);
  // 19 digits exceed every 64-bit stored form once the scale digit is appended.
  if (rounded.Digits.size() > 18) throw EInvalidOp();
  Int128 magnitude = 0;
  for (const char c : rounded.Digits) magnitude = magnitude * 10 + (c - '0');
  return StoredForm(rounded.Negative, magnitude, Scale);
}

double BcdCompToFloat(std::int64_t Stored) {
  const StoredParts parts = SplitStored(Stored);
  return ScaledDigitsToDouble(parts.Negative, Int128ToText(parts.Magnitude), parts.Scale);
}

std::int64_t CurrencyToBcdComp(std::uint8_t Scale, Currency Value) {
  CheckScale(Scale);
  const Int128 raw = Value.Raw();
  Int128 scaled;  // the value times 10^Scale
  if (Scale <= 4) {
    scaled = DivideHalfAway(raw, Pow10(4 - Scale));
  } else {
    scaled = raw * Pow10(Scale - 4);
  }
  return StoredForm(scaled < 0, scaled < 0 ? -scaled : scaled, Scale);
}

Currency BcdCompToCurrency(std::int64_t Stored) {
  const StoredParts parts = SplitStored(Stored);
  Int128 raw;
  if (parts.Scale <= 4) {
    raw = parts.Magnitude * Pow10(4 - parts.Scale);
  } else {
    raw = DivideHalfAway(parts.Magnitude, Pow10(parts.Scale - 4));
  }
  return Currency::FromRaw(CheckedInt64(parts.Negative ? -raw : raw));
}

double RoundFloat(std::uint8_t Scale, double Value) {
  if (Value == 0 || !std::isfinite(Value)) return Value;
  // Values that keep 15 or more significant digits at this scale need no rounding.
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(Value))));
  if (magnitude + 1 + Scale >= 15) return Value;
  const ScaledDigits rounded = RoundedDigits(Value, Scale);
  return ScaledDigitsToDouble(rounded.Negative, rounded.Digits, Scale);
}

Currency RoundCurrency(std::uint8_t Scale, Currency Value) {
  if (Scale >= 4) return Value;
  const Int128 unit = Pow10(4 - Scale);
  return Currency::FromRaw(CheckedInt64(DivideHalfAway(Value.Raw(), unit) * unit));
}

std::string DecimalFormatMask(std::uint8_t Scale) {
  std::string mask(14, '#');
  mask += '0';
  if (Scale > 0) mask += '.' + std::string(Scale, '0');
  return mask;
}

double PowerFloat(unsigned Count, double Base) {
  if (Count == 0) return 1;
  double result = Base;
  if (Base == 0) return result;
  for (unsigned i = 1; i < Count; ++i) result *= Base;
  return result;
}

Currency PowerCurrency(unsigned Count, Currency Base) {
  if (Count == 0) return Currency(1);
  Currency result = Base;
  if (Base == Currency()) return result;
  for (unsigned i = 1; i < Count; ++i) result = result * Base;
  return result;
}

}  // namespace norvik
