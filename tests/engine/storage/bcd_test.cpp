/*
 * Checks the conversions between floats or currencies and a stored 64-bit integer, along with the
 * rounding and power helpers. The stored form is the value times 10^scale, rounded half away from
 * zero, with the scale appended as the last decimal digit and the sign put on the whole. The tests
 * share no state, so their order does not matter.
 */
#include "engine/storage/bcd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/exceptions.h"

namespace norvik {
namespace {

// 123.45 at scale 2 becomes 12345, then 12345 * 10 + 2 = 123452. A value that rounds to zero loses
// its sign, so -0.001 gives 2 and not -2. As doubles, 1.005 and 2.675 lie slightly below their
// decimal form and must still round away from zero.
TEST(Bcd, FloatToStoredForm) {
  const struct {
    int scale;
    double value;
    std::int64_t stored;
  } cases[] = {
      {2, 123.45, 123452},  {2, -123.45, -123452},
      {1, -0.5, -51},       {0, 7, 70},
      {0, 2.5, 30},         {0, -2.5, -30},
      {0, 0.4, 0},          {0, -0.4, 0},
      {2, 0.05, 52},        {2, 0, 2},
      {2, -0.001, 2},       {4, 0.00005, 14},
      {2, 1.005, 1012},     {2, 2.675, 2682},
      {2, -2.675, -2682},   {1, 0.25, 31},
      {3, 0.1 + 0.2, 3003}, {4, 1234.56789, 123456794},
      {2, 99.995, 100002},  {0, 999999999999999, 9999999999999990},
      {3, -0.0005, -13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToBcdComp(static_cast<std::uint8_t>(c.scale), c.value), c.stored)
        << c.value << " at scale " << c.scale;
  }
}

// The last digit selects the divisor, so 0 and 4 both mean zero, once at scale 0 and once at scale
// 4.
TEST(Bcd, StoredFormToFloat) {
  const struct {
    std::int64_t stored;
    double value;
  } cases[] = {{123452, 123.45},
               {-123452, -123.45},
               {52, 0.05},
               {-51, -0.5},
               {70, 7},
               {0, 0},
               {4, 0},
               {14, 0.0001},
               {123456794, 1234.5679},
               {9999999999999990, 999999999999999}};
  for (const auto& c : cases) EXPECT_EQ(BcdCompToFloat(c.stored), c.value) << c.stored;
}

// Raw 1235 at scale 2 is 0.1235, which rounds to 12 and is stored as 122. Above scale 4 the digits
// are filled up with zeros: 1.5 at scale 6 is 1500000, stored as 15000006.
TEST(Bcd, CurrencyStoredForms) {
  const struct {
    int scale;
    std::int64_t raw;  // 1/10,000 units
    std::int64_t stored;
  } cases[] = {
      {2, 1234500, 123452}, {2, -1234500, -123452}, {0, 25000, 30}, {0, -25000, -30},
      {2, 1235, 122},       {2, -1235, -122},       {4, 1, 14},     {3, 0, 3},
      {6, 15000, 15000006}, {1, -4999, -51},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CurrencyToBcdComp(static_cast<std::uint8_t>(c.scale), Currency::FromRaw(c.raw)),
              c.stored)
        << c.raw << " at scale " << c.scale;
  }
  const struct {
    std::int64_t stored;
    std::int64_t raw;
  } back[] = {{123452, 1234500}, {-51, -5000},     {70, 70000},
              {14, 1},           {1234566, 1235},  // 0.123456 rounds half away from zero to 0.1235
              {-1234566, -1235}, {15000006, 15000}};
  for (const auto& c : back) EXPECT_EQ(BcdCompToCurrency(c.stored).Raw(), c.raw) << c.stored;
}

TEST(Bcd, StoredFormsKeepValueOrder) {
  // All values of one field share its scale, so stored forms order like values.
  for (std::uint8_t scale = 0; scale <= 4; ++scale) {
    // Starting from the lowest integer lets the first comparison pass.
    std::int64_t previous = std::numeric_limits<std::int64_t>::min();
    for (int digits = -2000; digits <= 2000; ++digits) {
      const double value = digits / std::pow(10.0, scale);
      const std::int64_t stored = FloatToBcdComp(scale, value);
      // This holds across zero too: at scale 4 the values -0.0001, 0 and 0.0001 give -14, 4 and
      // 14.
      EXPECT_GT(stored, previous) << value;
      EXPECT_EQ(BcdCompToFloat(stored), value);
      // A currency holds four decimals, so up to scale 4 both conversions must arrive at the same
      // integer.
      EXPECT_EQ(CurrencyToBcdComp(scale, Currency::FromDouble(value)), stored);
      previous = stored;
    }
  }
}

// A double as large as 1e20 has no decimals to round and comes back unchanged, as does a currency
// at scale 4 or above.
TEST(Bcd, Rounding) {
  const struct {
    int scale;
    double value;
    double rounded;
  } floats[] = {{0, 2.5, 3},          {0, -2.5, -3},    {0, 0.49, 0},    {2, 1.005, 1.01},
                {2, -1.005, -1.01},   {2, 0.285, 0.29}, {1, 0.04, 0},    {3, 2.0005, 2.001},
                {4, 0.00015, 0.0002}, {0, 0, 0},        {2, 1e20, 1e20}, {2, 123.4, 123.4}};
  for (const auto& c : floats) {
    EXPECT_EQ(RoundFloat(static_cast<std::uint8_t>(c.scale), c.value), c.rounded)
        << c.value << " at scale " << c.scale;
  }
  const struct {
    int scale;
    std::int64_t raw;
    std::int64_t rounded;
  } currencies[] = {{0, 25000, 30000}, {0, -25000, -30000}, {0, 24999, 20000}, {2, 1250, 1300},
                    {2, -1250, -1300}, {3, 5, 10},          {4, 12345, 12345}, {9, -7, -7}};
  for (const auto& c : currencies) {
    EXPECT_EQ(RoundCurrency(static_cast<std::uint8_t>(c.scale), Currency::FromRaw(c.raw)).Raw(),
              c.rounded)
        << c.raw << " at scale " << c.scale;
  }
}

// The scale must fit one digit, so 10 raises ERangeError. A stored form that leaves 64 bits raises
// EInvalidOp: 1e17 at scale 2 would need 1e20.
TEST(Bcd, OutOfRange) {
  EXPECT_THROW(FloatToBcdComp(10, 1), ERangeError);
  EXPECT_THROW(CurrencyToBcdComp(10, Currency(1)), ERangeError);
  EXPECT_THROW(FloatToBcdComp(2, 1e17), EInvalidOp);
  EXPECT_THROW(FloatToBcdComp(2, std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
  EXPECT_THROW(FloatToBcdComp(0, std::numeric_limits<double>::infinity()), EInvalidOp);
  EXPECT_THROW(CurrencyToBcdComp(9, Currency::Max()), EInvalidOp);
  // Stored 922337203685477580 at scale 0 is far beyond what a currency holds.
  EXPECT_THROW(BcdCompToCurrency(std::numeric_limits<std::int64_t>::max() - 7), EInvalidOp);
  // The lowest integer has no positive counterpart in 64 bits. Its last digit gives scale 8, and
  // the remaining 922337203685477580 is divided by 10^8.
  EXPECT_EQ(BcdCompToFloat(std::numeric_limits<std::int64_t>::min()), -9223372036.8547758);
}

// The exponent comes first and the base second, so PowerFloat(3, -2) is (-2)^3. Exponent 0 gives 1
// even for base 0.
TEST(Bcd, MaskAndPowers) {
  EXPECT_EQ(DecimalFormatMask(0), "##############0");
  EXPECT_EQ(DecimalFormatMask(3), "##############0.000");
  EXPECT_EQ(PowerFloat(0, 0.1), 1);
  EXPECT_EQ(PowerFloat(0, 0), 1);
  EXPECT_EQ(PowerFloat(5, 0), 0);
  EXPECT_EQ(PowerFloat(1, 7.5), 7.5);
  EXPECT_EQ(PowerFloat(3, -2), -8);
  EXPECT_EQ(PowerCurrency(0, Currency(3)), Currency(1));
  EXPECT_EQ(PowerCurrency(3, Currency(-2)), Currency(-8));
  // Each product is rounded to 4 places: 0.0123^2 = 0.00015129 -> 0.0002, * 0.0123 -> 0.
  EXPECT_EQ(PowerCurrency(2, Currency::FromRaw(123)).Raw(), 2);
  EXPECT_EQ(PowerCurrency(3, Currency::FromRaw(123)).Raw(), 0);
}

}  // namespace
}  // namespace norvik
