#include "platform/core/currency.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace norvik {
namespace {

using i128 = __int128;

// n / d rounded to the nearest integer, ties to even.
i128 DivRoundHalfEven(i128 n, i128 d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  i128 q = n / d;
  i128 r = n % d;  // same sign as n
  i128 twice = (r < 0 ? -r : r) * 2;
  if (twice > d || (twice == d && (q % 2 != 0))) q += (n < 0 ? -1 : 1);
  return q;
}

Currency Checked(i128 raw) {
  if (raw > INT64_MAX || raw < INT64_MIN) throw EInvalidOp();
  return Currency::FromRaw(static_cast<std::int64_t>(raw));
}

// The FPU's store of an extended value into a 64-bit integer: nearest, ties to even.
std::int64_t StoreInt64(long double v) {
  if (std::isnan(v) || v >= 9223372036854775808.0L || v < -9223372036854775808.0L) throw EInvalidOp();
  long double r = std::nearbyintl(v);  // default rounding mode: to nearest, ties to even
  if (r >= 9223372036854775808.0L || r < -9223372036854775808.0L) throw EInvalidOp();
  return static_cast<std::int64_t>(r);
}

}  // namespace

Currency Currency::FromInt64(std::int64_t whole) { return Checked(static_cast<i128>(whole) * kScale); }

Currency Currency::FromDouble(double value) {
  // Stored amounts are nearly always close to a whole unit (whole cents).
  // Below 2^50 units the product in double is within 1/16 of the exact one,
  // so when it lies within a quarter of an integer the extended product
  // rounds to that integer too; anything else (ties, near ties, large or
  // non-finite values) takes the extended store, whose rounding mode the
  // library's conversion fixed, at the cost of saving the FPU state.
  constexpr double kFastLimit = 1125899906842624.0;  // 2^50
  const double scaled = value * 10000.0;
  if (scaled > -kFastLimit && scaled < kFastLimit) {
    std::int64_t whole = static_cast<std::int64_t>(scaled);
    double rest = scaled - static_cast<double>(whole);
    if (rest > 0.5) {
      ++whole;
      rest -= 1.0;
    } else if (rest < -0.5) {
      --whole;
      rest += 1.0;
    }
    if (rest <= 0.25 && rest >= -0.25) return FromRaw(whole);
  }
  return FromRaw(StoreInt64(static_cast<long double>(value) * 10000.0L));
}

Currency Currency::operator-() const {
  if (raw_ == INT64_MIN) throw EInvalidOp();
  return FromRaw(-raw_);
}

Currency& Currency::operator+=(Currency other) {
  *this = Checked(static_cast<i128>(raw_) + other.raw_);
  return *this;
}

Currency& Currency::operator-=(Currency other) {
  *this = Checked(static_cast<i128>(raw_) - other.raw_);
  return *this;
}

Currency& Currency::operator*=(Currency other) {
  *this = Checked(DivRoundHalfEven(static_cast<i128>(raw_) * other.raw_, kScale));
  return *this;
}

Currency& Currency::operator/=(Currency other) {
  if (other.raw_ == 0) throw EZeroDivide();
  *this = Checked(DivRoundHalfEven(static_cast<i128>(raw_) * kScale, other.raw_));
  return *this;
}

Currency Currency::MulInt(Currency a, std::int64_t n) { return Checked(static_cast<i128>(a.raw_) * n); }

Currency Currency::DivInt(Currency a, std::int64_t n) {
  if (n == 0) throw EZeroDivide();
  return Checked(DivRoundHalfEven(a.raw_, n));
}

Currency RoundCurrency(Currency value, int decimals, TRoundingMode mode) {
  if (decimals >= 4) return value;
  if (decimals < 0) decimals = 0;
  std::int64_t unit = 1;
  for (int i = decimals; i < 4; ++i) unit *= 10;
  const i128 raw = value.Raw();
  i128 q = raw / unit;
  const i128 r = raw % unit;
  const i128 twice = (r < 0 ? -r : r) * 2;
  switch (mode) {
    case TRoundingMode::HalfEven:
      if (twice > unit || (twice == unit && q % 2 != 0)) q += raw < 0 ? -1 : 1;
      break;
    case TRoundingMode::HalfAwayFromZero:
      if (twice >= unit) q += raw < 0 ? -1 : 1;
      break;
    case TRoundingMode::TowardZero:
      break;
  }
  return Checked(q * unit);
}

std::int64_t Round(Currency value) {
  return static_cast<std::int64_t>(DivRoundHalfEven(value.Raw(), Currency::kScale));
}

std::int64_t Trunc(Currency value) { return value.Raw() / Currency::kScale; }

std::int64_t Round(double value) { return StoreInt64(static_cast<long double>(value)); }

std::int64_t Trunc(double value) {
  if (std::isnan(value) || value >= 9223372036854775808.0 || value <= -9223372036854777856.0)
    throw EInvalidOp();
  return static_cast<std::int64_t>(value);
}

Currency Abs(Currency value) { return value.Raw() < 0 ? -value : value; }

std::string ToString(Currency value) {
  const bool negative = value.Raw() < 0;
  unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(value.Raw())
                                    : static_cast<unsigned long long>(value.Raw());
  std::string text = std::to_string(mag / 10000);
  unsigned frac = static_cast<unsigned>(mag % 10000);
  if (frac != 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04u", frac);
    std::string f(buf);
    while (!f.empty() && f.back() == '0') f.pop_back();
    text += "." + f;
  }
  return negative ? "-" + text : text;
}

}  // namespace norvik
