/*
 * Checks the Currency amount type, a signed 64-bit count of ten-thousandths, from conversion out
 * of double through arithmetic, rounding and text. Many expected values are given as raw counts
 * through C, so they do not depend on the conversion being tested. The same rules run through the
 * tests: ties go to the even neighbour unless a mode says otherwise, a result outside 64 bits
 * raises EInvalidOp, and a zero divisor raises EZeroDivide. Which operand types the operators
 * accept is settled by static_asserts, so a break there stops the build instead of failing a test.
 */
#include "platform/core/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace norvik {
namespace {

// Takes ten-thousandths, not units: C(12345) is 1.2345, while Currency(3) is three whole units,
// raw 30000.
Currency C(std::int64_t raw) { return Currency::FromRaw(raw); }

TEST(Currency, FromDoubleRoundsTiesToEven) {
  struct Case {
    double value;
    std::int64_t raw;
  } cases[] = {
      // Exact ties (k/32 is a binary fraction): to even.
      {0.03125, 312},    {0.09375, 938},      {-0.03125, -312},   {0.15625, 1562},
      // The double nearest 0.00005 lies just above it, so it rounds up as the FPU did.
      {0.00005, 1},      {-0.00005, -1},
      // ... and the one nearest 0.00015 just below it.
      {0.00015, 1},      {-0.00015, -1},
      {1.23456, 12346},  {2.5, 25000},        {0.1, 1000},
      {0.3, 3000},       {-7.77777, -77778},  {922337203685477.0, 9223372036854770000},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.value;
  // 1e15 units would need a raw count of 1e19, above the 64-bit limit of about 9.22e18. NaN
  // compares false with every bound, so it has to be refused as well and not slip past a range
  // test.
  EXPECT_THROW(Currency::FromDouble(1e15), EInvalidOp);
  EXPECT_THROW(Currency::FromDouble(-1e15), EInvalidOp);
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
}

// FromDouble takes amounts near a whole unit without the extended store; the
// result must be the extended store's for every double, near ties and the
// edge of that shortcut included.
TEST(Currency, FromDoubleMatchesTheExtendedStore) {
  // The reference result: scale in long double, then round with nearbyintl. That function follows
  // the current rounding mode, ties to even by default, so the mode must not be changed before
  // this test.
  auto extended = [](double value) {
    return static_cast<std::int64_t>(std::nearbyintl(static_cast<long double>(value) * 10000.0L));
  };
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(88);
  std::vector<double> values = {0.0, -0.0, 1e-300, 0.25e-4, 0.75e-4, 112589990684.2624, -112589990684.2624,
                                112589990684.26239, 9e14, -9e14, 4.5e-5, 1.25e-5, 3.75e-5};
  for (int i = 0; i < 20000; ++i) {
    // Runs from -1e12 to just under 1e12. It is read as hundredths in the next push and as
    // ten-thousandths in the one after.
    const auto cents = static_cast<std::int64_t>(random() % 2000000000000ULL) - 1000000000000LL;
    values.push_back(static_cast<double>(cents) / 100.0);
    // Quarters and halves of a unit, and a step either side of them.
    const double near = static_cast<double>(cents) / 10000.0 + ((random() % 4) + 1) * 0.25e-4;
    // With cents 12345 and an offset of 0.5e-4 the value is about 1.23455, which scales to about
    // 12345.5, a near tie. The two nextafter calls then move by a single representable double.
    values.push_back(near);
    values.push_back(std::nextafter(near, 1e300));
    values.push_back(std::nextafter(near, -1e300));
    // Any bits of a double in range.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 90) - 100) *
                     (random() % 2 ? 1 : -1));
  }
  for (double value : values) {
    // Below this bound the scaled value stays under 9e18, so the cast to 64 bits in the reference
    // is defined.
    if (std::fabs(value) >= 9e14) continue;
    // Hexfloat prints the double exactly; the default six digits could not tell neighbouring
    // values apart.
    EXPECT_EQ(Currency::FromDouble(value).Raw(), extended(value)) << std::hexfloat << value;
  }
}

TEST(Currency, SumsAreExactAndOverflowRaises) {
  Currency sum;
  // Each step adds raw 1000, so ten of them make exactly 10000. The same sum in double ends just
  // below 1.
  for (int i = 0; i < 10; ++i) sum += Currency::FromDouble(0.1);
  EXPECT_EQ(sum, Currency(1));
  EXPECT_EQ(Currency(5) - C(1), C(49999));
  EXPECT_EQ(Currency::Max() - Currency::Max(), Currency());
  EXPECT_THROW(Currency::Max() + C(1), EInvalidOp);
  EXPECT_THROW(Currency::Min() - C(1), EInvalidOp);
  // The raw range has one more negative value than positive ones, so Min has no opposite.
  EXPECT_THROW(-Currency::Min(), EInvalidOp);
  EXPECT_EQ(-Currency::Max(), C(-INT64_MAX));
  // 922337203685477 units is the last whole amount that fits: one more would need raw
  // 9223372036854780000, beyond the maximum of 9223372036854775807.
  EXPECT_EQ(Currency::FromInt64(922337203685477), C(9223372036854770000));
  EXPECT_THROW(Currency::FromInt64(922337203685478), EInvalidOp);
}

TEST(Currency, ProductsAndQuotientsRoundTiesToEven) {
  // 1.0001 * 0.5 = 0.50005 -> 0.5000 (tie, even); 1.0003 * 0.5 = 0.50015 -> 0.5002.
  EXPECT_EQ(C(10001) * C(5000), C(5000));
  EXPECT_EQ(C(10003) * C(5000), C(5002));
  EXPECT_EQ(C(-10003) * C(5000), C(-5002));
  EXPECT_EQ(Currency(3) * Currency(4), Currency(12));
  // An integer factor multiplies the raw count directly, with no division by 10000 and so no
  // rounding.
  EXPECT_EQ(C(12345) * 3, C(37035));
  EXPECT_EQ(4 * C(12345), C(49380));
  // 1 / 3 = 0.33333.. -> 0.3333; 2 / 3 -> 0.6667; 0.0001 / 2 = 0.00005 -> 0.0000; 0.0003 / 2 -> 0.0002.
  EXPECT_EQ(Currency(1) / Currency(3), C(3333));
  EXPECT_EQ(Currency(2) / Currency(3), C(6667));
  EXPECT_EQ(C(1) / 2, C(0));
  EXPECT_EQ(C(3) / 2, C(2));
  EXPECT_EQ(C(-3) / 2, C(-2));
  EXPECT_EQ(Currency(10) / 4, C(25000));
  EXPECT_THROW(Currency(1) / Currency(), EZeroDivide);
  EXPECT_THROW(Currency(1) / 0, EZeroDivide);
  EXPECT_THROW(Currency::Max() * Currency(2), EInvalidOp);
  EXPECT_THROW(Currency::Max() * 2, EInvalidOp);
  // Large operands keep every digit (no trip through double).
  EXPECT_EQ(C(9000000000000000000) * C(10000), C(9000000000000000000));
}

// A fractional factor is refused at compile time instead of being cut to an
// integer (amount * 1.5 used to compute amount * 1).
template <class T>
concept MultipliesMoney = requires(Currency c, T t) { c * t; };
template <class T>
concept MultipliesMoneyFromTheLeft = requires(Currency c, T t) { t * c; };
template <class T>
concept DividesMoney = requires(Currency c, T t) { c / t; };
// The concepts see only whether an overload accepts the type. The operators must therefore drop
// out of overload resolution for floating types; an error raised inside their bodies would not
// make these false.
static_assert(!MultipliesMoney<double> && !MultipliesMoney<float> && !MultipliesMoney<long double>);
static_assert(!DividesMoney<double> && !DividesMoney<float>);
static_assert(!MultipliesMoneyFromTheLeft<double> && MultipliesMoneyFromTheLeft<long long>);
static_assert(MultipliesMoney<int> && MultipliesMoney<long long> && MultipliesMoney<std::size_t>);
static_assert(MultipliesMoney<Currency> && DividesMoney<Currency> && DividesMoney<unsigned>);

TEST(Currency, IntegersOfEveryWidthMultiplyAndDivideExactly) {
  EXPECT_EQ(C(12345) * 3u, C(37035));
  EXPECT_EQ(C(12345) * std::size_t{2}, C(24690));
  EXPECT_EQ(2LL * C(12345), C(24690));
  EXPECT_EQ(C(12345) * std::int16_t{-2}, C(-24690));
  // The quotients here are 1.5, 2.5 and 3.5 ten-thousandths, which go to 2, 2 and 4, whatever the
  // divisor's type.
  EXPECT_EQ(C(3) / 2LL, C(2));
  EXPECT_EQ(C(5) / 2u, C(2));
  EXPECT_EQ(C(7) / std::size_t{2}, C(4));
  EXPECT_THROW(C(1) / 0u, EZeroDivide);
}

TEST(Currency, RoundingToDecimalsAndIntegers) {
  EXPECT_EQ(RoundCurrency(C(23450), 2), C(23400));   // 2.345 -> 2.34
  EXPECT_EQ(RoundCurrency(C(23550), 2), C(23600));   // 2.355 -> 2.36
  EXPECT_EQ(RoundCurrency(C(23450), 2, TRoundingMode::HalfAwayFromZero), C(23500));
  EXPECT_EQ(RoundCurrency(C(-23450), 2, TRoundingMode::HalfAwayFromZero), C(-23500));
  EXPECT_EQ(RoundCurrency(C(-23459), 2, TRoundingMode::TowardZero), C(-23400));
  // 2.3451 is past the tie, so it goes up to 2.35 where 2.345 went down to 2.34.
  EXPECT_EQ(RoundCurrency(C(23451), 2), C(23500));
  EXPECT_EQ(RoundCurrency(C(15000), 0), C(20000));
  EXPECT_EQ(RoundCurrency(C(25000), 0), C(20000));
  EXPECT_EQ(RoundCurrency(C(12345), 4), C(12345));
  EXPECT_EQ(Round(C(25000)), 2);
  EXPECT_EQ(Round(C(35000)), 4);
  EXPECT_EQ(Round(C(-25000)), -2);
  EXPECT_EQ(Round(C(25001)), 3);
  EXPECT_EQ(Trunc(C(-27000)), -2);
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(-3.5), -4);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_THROW(Round(1e19), EInvalidOp);
  EXPECT_EQ(Abs(C(-5)), C(5));
}

TEST(Currency, PlainText) {
  EXPECT_EQ(ToString(C(125000)), "12.5");
  EXPECT_EQ(ToString(C(-1)), "-0.0001");
  EXPECT_EQ(ToString(Currency()), "0");
  // Min cannot be negated in 64 bits, so its digits need a path that does not rely on that.
  EXPECT_EQ(ToString(Currency::Min()), "-922337203685477.5808");
  EXPECT_EQ(ToString(Currency::Max()), "922337203685477.5807");
}

}  // namespace
}  // namespace norvik
