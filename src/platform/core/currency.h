#pragma once

// Currency: the class library's fixed-point money type, a 64-bit integer that
// counts units of 1/10,000. Business code keeps amounts in it and never in
// double.
//
// Arithmetic follows what the library's compiler emitted on the 80x87 with its
// default rounding mode: every result that is not exact is rounded to the
// nearest unit, ties to even ("banker's rounding"). That applies to
// Currency * Currency, Currency / Currency, Currency / integer and the
// conversion from double. Sums, differences and Currency * integer are exact.
// A result outside the range raises EInvalidOp, as the FPU store did; a
// division by zero raises EZeroDivide.

#include <compare>
#include <concepts>
#include <cstdint>
#include <string>

#include "platform/core/exceptions.h"

namespace norvik {

// The library's floating-point exceptions (its math-error family).
class EMathError : public Exception {
 public:
  using Exception::Exception;
};
// "Invalid floating point operation": a value out of range for its target.
class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
  using EMathError::EMathError;
};
// "Floating point division by zero".
class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
  using EMathError::EMathError;
};

class Currency {
 public:
  static constexpr std::int64_t kScale = 10'000;

  constexpr Currency() = default;
  // A whole amount: Currency(5) is 5.0000. Implicit, as the library converted
  // integers to Currency silently.
  constexpr Currency(int whole) : raw_(static_cast<std::int64_t>(whole) * kScale) {}
  // A double must say how it is rounded: FromDouble (this stops 2.5 becoming 2 via int).
  Currency(double) = delete;

  // From the raw count of 1/10,000 units.
  static constexpr Currency FromRaw(std::int64_t raw) {
    Currency c;
    c.raw_ = raw;
    return c;
  }
  // A whole amount from a 64-bit integer; EInvalidOp when it does not fit.
  static Currency FromInt64(std::int64_t whole);
  // From a double, value * 10,000 rounded to the nearest unit, ties to even
  // (0.03125 -> 0.0312). The double's exact value decides: the double nearest
  // 0.00005 lies above it (-> 0.0001), the one nearest 0.00015 below (-> 0.0001);
  // exact decimal text goes through StrToCurr instead. EInvalidOp for NaN,
  // infinities and values out of range.
  static Currency FromDouble(double value);

  constexpr std::int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }
  long double ToLongDouble() const { return static_cast<long double>(raw_) / kScale; }

  static constexpr Currency Min() { return FromRaw(INT64_MIN); }
  static constexpr Currency Max() { return FromRaw(INT64_MAX); }

  constexpr auto operator<=>(const Currency&) const = default;
  constexpr bool operator==(const Currency&) const = default;

  Currency operator-() const;
  Currency operator+() const { return *this; }
  Currency& operator+=(Currency other);
  Currency& operator-=(Currency other);
  Currency& operator*=(Currency other);
  Currency& operator/=(Currency other);

  friend Currency operator+(Currency a, Currency b) { return a += b; }
  friend Currency operator-(Currency a, Currency b) { return a -= b; }
  // Product rounded to the unit, ties to even.
  friend Currency operator*(Currency a, Currency b) { return a *= b; }
  // Quotient rounded to the unit, ties to even.
  friend Currency operator/(Currency a, Currency b) { return a /= b; }
  // Exact product with an integer of any width (EInvalidOp on overflow).
  template <std::integral N>
  friend Currency operator*(Currency a, N n) { return MulInt(a, static_cast<std::int64_t>(n)); }
  template <std::integral N>
  friend Currency operator*(N n, Currency a) { return MulInt(a, static_cast<std::int64_t>(n)); }
  // Quotient by an integer, rounded to the unit, ties to even.
  template <std::integral N>
  friend Currency operator/(Currency a, N n) { return DivInt(a, static_cast<std::int64_t>(n)); }
  // A fractional factor would otherwise be cut to an integer on the way in
  // (amount * 1.5 == amount * 1): it must say how it is rounded.
  template <std::floating_point F>
  friend Currency operator*(Currency, F) = delete;
  template <std::floating_point F>
  friend Currency operator*(F, Currency) = delete;
  template <std::floating_point F>
  friend Currency operator/(Currency, F) = delete;

 private:
  static Currency MulInt(Currency a, std::int64_t n);
  static Currency DivInt(Currency a, std::int64_t n);
  std::int64_t raw_ = 0;
};

enum class TRoundingMode {
  HalfEven,      // banker's rounding: the library's Round() and FPU stores
  HalfAwayFromZero,
  TowardZero,
};

// Rounds to a number of decimals (0..4); decimals >= 4 returns the value.
// RoundCurrency(2.345, 2) == 2.34 (ties to even); with HalfAwayFromZero, 2.35.
Currency RoundCurrency(Currency value, int decimals, TRoundingMode mode = TRoundingMode::HalfEven);

// The library's Round and Trunc of a Currency: Round(2.5) == 2, Round(3.5) == 4,
// Round(-2.5) == -2; Trunc(-2.7) == -2.
std::int64_t Round(Currency value);
std::int64_t Trunc(Currency value);
// The library's Round of a floating value: nearest, ties to even; EInvalidOp out of range.
std::int64_t Round(double value);
// Truncation toward zero; EInvalidOp out of range.
std::int64_t Trunc(double value);

// Abs of an amount.
Currency Abs(Currency value);

// A plain decimal text of the value with '.' and up to four decimals, trailing
// zeros dropped ("12.5", "-0.0001", "0"). For messages and tests; user-facing
// text goes through CurrToStr with format settings.
std::string ToString(Currency value);

}  // namespace norvik
