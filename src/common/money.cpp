/*
 * Rounds and converts money amounts. A rate arrives as a double and is turned into a decimal
 * fraction, so that 0.1 enters the calculation as 1/10 and not as its binary approximation.
 * ufConvertMoney multiplies and divides in 128-bit integers and rounds once at the end, falling
 * back to long double if a product overflows. An amount that cannot be converted comes back
 * unchanged, with no error signalled. The exchange functions add the currency check and take the
 * decimals from the program settings.
 */
#include "common/money.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "common/program_settings.h"

namespace norvik {

namespace {

using i128 = __int128;

// A finite double as Mantissa x 10^-Scale, the mantissa of at most 15
// significant digits without trailing zeros.
struct TDecimal {
  std::int64_t Mantissa = 0;
  // 1.25 is mantissa 125 with scale 2; 1500 is mantissa 15 with scale -2.
  int Scale = 0;
};

std::optional<TDecimal> DecimalOf(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == 0) return TDecimal{};
  char text[40];
  std::snprintf(text, sizeof text, "%.14e", value);
  // "-d.dddddddddddddde+XX"
  char* exponentAt = nullptr;
  std::int64_t mantissa = 0;
  bool negative = false;
  int digits = 0;
  for (char* p = text; *p != '\0'; ++p) {
    if (*p == '-' && digits == 0) {
      negative = true;
    } else if (*p >= '0' && *p <= '9') {
      mantissa = mantissa * 10 + (*p - '0');
      ++digits;
    } else if (*p == 'e') {
      exponentAt = p + 1;
      break;
    }
  }
  if (exponentAt == nullptr) return std::nullopt;
  // For 0.25 the text is 2.50000000000000e-01: 15 digits and exponent -1 give scale 15, and
  // dropping 13 zeros leaves 25 with scale 2.
  int scale = (digits - 1) - static_cast<int>(std::strtol(exponentAt, nullptr, 10));
  while (mantissa != 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    --scale;
  }
  return TDecimal{negative ? -mantissa : mantissa, scale};
}

// After a false result value holds a wrapped product and must not be used.
bool Multiply(i128& value, i128 factor) { return !__builtin_mul_overflow(value, factor, &value); }

bool MultiplyByPowerOfTen(i128& value, int exponent) {
  for (int i = 0; i < exponent; ++i) {
    if (!Multiply(value, 10)) return false;
  }
  return true;
}

// Numerator / Denominator (Denominator > 0) to the nearest integer, halves away from zero.
i128 DivideRounded(i128 numerator, i128 denominator) {
  i128 quotient = numerator / denominator;
  i128 remainder = numerator % denominator;
  if (remainder < 0) remainder = -remainder;
  // The sign comes from the numerator because the quotient may be 0: -1 / 2 has quotient 0 and
  // remainder 1, and gives -1.
  if (remainder * 2 >= denominator) quotient += numerator < 0 ? -1 : 1;
  return quotient;
}

std::int64_t UnitOf(int decimals) {
  std::int64_t unit = 1;
  for (int i = decimals; i < 4; ++i) unit *= 10;
  return unit;
}

int ClampDecimals(int decimals) { return decimals < 0 ? 0 : (decimals > 4 ? 4 : decimals); }

}  // namespace

int ufMoneyDecimals(TMoneyKind Kind) {
  const TProgramSettings& s = ProgramSettings();
  return ClampDecimals(Kind == TMoneyKind::UnitPrice ? s.gDecimalUP : s.gDecimal);
}

Currency ufRoundTo(int Decimals, Currency Value) {
  return RoundCurrency(Value, ClampDecimals(Decimals), TRoundingMode::HalfAwayFromZero);
}

Currency ufRoundMoney(Currency Value, TMoneyKind Kind) {
  return ufRoundTo(ufMoneyDecimals(Kind), Value);
}

Currency ufConvertMoney(Currency Amount, double Numerator, double Denominator, int Decimals) {
  const std::optional<TDecimal> top = DecimalOf(Numerator);
  const std::optional<TDecimal> bottom = DecimalOf(Denominator);
  if (!top || !bottom || bottom->Mantissa == 0) return Amount;
  // For 10.00 x 1.25 / 3 at 2 decimals, raw 100000 x 125 = 12500000 stands over 3 x 100, raised by
  // 10^2 to 30000; that rounds to 417 hundredths, raw 41700 or 4.17.
  const std::int64_t unit = UnitOf(ClampDecimals(Decimals));
  i128 numerator = Amount.Raw();
  i128 denominator = bottom->Mantissa;
  bool fits = Multiply(numerator, top->Mantissa) && Multiply(denominator, unit);
  // Mantissas with their scales: bring both sides to the same power of ten.
  const int shift = bottom->Scale - top->Scale;
  fits = fits && (shift >= 0 ? MultiplyByPowerOfTen(numerator, shift)
                             : MultiplyByPowerOfTen(denominator, -shift));
  // A negative Denominator hands its sign to the numerator, since DivideRounded needs a positive
  // divisor.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  if (fits) {
    const i128 units = DivideRounded(numerator, denominator) * unit;
    if (units > INT64_MAX || units < INT64_MIN) return Amount;
    return Currency::FromRaw(static_cast<std::int64_t>(units));
  }
  // Out of the exact range (rates of many digits on huge amounts): long double.
  const long double value = Amount.ToLongDouble() * Numerator / Denominator;
  if (!std::isfinite(value) || std::fabs(value) >= Currency::Max().ToLongDouble()) return Amount;
  return ufRoundTo(Decimals, Currency::FromDouble(static_cast<double>(value)));
}

bool ufIsForeignCurrency(std::string_view CurrencyId) {
  const TProgramSettings& s = ProgramSettings();
  return s.gMultipleCurrency && !CurrencyId.empty() && CurrencyId != s.gHomeCurrency;
}

Currency ufExchangeAmount(std::string_view CurrencyId, Currency Amount, double RateFr,
                          double RateTo, TMoneyKind Kind) {
  if (!ufIsForeignCurrency(CurrencyId)) return Amount;
  return ufConvertMoney(Amount, RateTo, RateFr, ufMoneyDecimals(Kind));
}

Currency ufExchangeAmountBack(std::string_view CurrencyId, Currency Amount, double RateFr,
                              double RateTo, TMoneyKind Kind) {
  if (!ufIsForeignCurrency(CurrencyId)) return Amount;
  // The rates swap places compared with ufExchangeAmount. Both directions round, so a round trip
  // can lose: at 0 decimals with RateFr 3 and RateTo 1, 10 becomes 3 and returns as 9.
  return ufConvertMoney(Amount, RateFr, RateTo, ufMoneyDecimals(Kind));
}

}  // namespace norvik
