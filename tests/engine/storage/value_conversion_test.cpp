/*
 * Checks the conversion of stored field values by building the raw bytes of a value, converting
 * them and comparing the resulting bytes. Small helpers encode values and describe fields; a large
 * table feeds them through one parameterized test under language zero, and further tests cover
 * short buffers, other languages and random round trips through text. Field conversion works in
 * place in one buffer, whereas the conversion of constants at the end writes to a separate result
 * area. Expected values are encoded by the same helpers as the inputs, so a change to a helper
 * shifts both sides.
 */
#include "engine/storage/value_conversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/bcd.h"
#include "engine/storage/field_types.h"
#include "platform/core/date_time.h"

namespace norvik {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Copies the object representation, so the bytes are in the host's order. Cases that spell out
// single bytes, such as 0x0201 giving 1, 2, expect the low byte first.
template <class T>
TBytes B(T Value) {
  TBytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &Value, sizeof(T));
  return bytes;
}
// The parameter type fixes the width. Passing -5 straight to the template would deduce int and
// yield four bytes where a small integer field holds two.
TBytes I16(std::int16_t V) {
  return B(V);
}
TBytes I32(std::int32_t V) {
  return B(V);
}
TBytes U16(std::uint16_t V) {
  return B(V);
}
// The parameter also turns integer literals into doubles, so F64(7) holds the floating-point
// pattern and not an int.
TBytes F64(double V) {
  return B(V);
}
// Takes the stored form, not the numeric value. The last decimal digit is the scale and the digits
// before it are the scaled number: 123.45 with scale 2 is 12345 followed by 2, so 123452. For
// negative values the scale digit is subtracted, giving -123452. With scale 4 the same value is
// 12345004.
TBytes Bcd(std::int64_t Stored) {
  return B(Stored);
}
// A boolean is stored in two bytes. Any nonzero value reads as true, as the case with 7 shows.
TBytes Bool(std::uint16_t V) {
  return B(V);
}
// Appends the terminating zero, which belongs to the stored text. Use Raw where a cut leaves no
// terminator.
TBytes Str(const std::string& S) {
  TBytes bytes(S.begin(), S.end());
  bytes.push_back(0);
  return bytes;
}
TBytes Raw(std::initializer_list<std::uint8_t> Bytes) {
  return TBytes(Bytes);
}
TBytes None() {
  return {};
}  // a cleared buffer

// Builds the day number with the library's own date functions, so the expectations hold no literal
// day counts.
std::int32_t DayOf(int Year, int Month, int Day) {
  return DateTimeToDateValue(EncodeDate(Year, Month, Day));
}
// A time is stored as milliseconds since midnight. For 13:05:09 that is 13 * 60 + 5 = 785 minutes,
// then 47109 seconds, then 47109000.
std::int32_t MsOf(int Hour, int Minute, int Second) {
  return ((Hour * 60 + Minute) * 60 + Second) * 1000;
}
// A timestamp is one double that counts milliseconds, with whole days multiplied in. The cast
// comes first so that the product is formed in floating point and not in 32-bit integers.
double StampOf(std::int32_t Day, std::int32_t Milliseconds) {
  return static_cast<double>(Day) * kMSecsPerDay + Milliseconds;
}

// Day and month are different and both below 13, so a conversion that swaps them yields another
// valid date and fails the comparison instead of passing unnoticed.
const std::int32_t kFeb3 = DayOf(2001, 2, 3);
const std::int32_t k1305 = MsOf(13, 5, 9);

// A field: type, stored size and scale.
struct TField {
  std::uint8_t Type;
  std::uint16_t Size;
  std::uint8_t Scale = 0;
};
// For types whose width follows from the type itself. Text and raw byte fields need an explicit
// size and use the two helpers below.
TField Of(std::uint8_t Type, std::uint8_t Scale = 0) {
  return {Type, StoredFieldWidth(Type, 0), Scale};
}
// The stored size includes one byte for the terminator, so 10 characters make a size of 11. The
// addition yields an int, and the braces would reject the narrowing without the cast.
TField StrField(std::uint16_t Characters) {
  return {kFieldString, static_cast<std::uint16_t>(Characters + 1)};
}
TField RawField(std::uint8_t Type, std::uint16_t Size) {
  return {Type, Size};
}

// One row of the matrix. The name becomes part of the test's name, so it must be unique and use
// only letters, digits and underscores.
struct TCase {
  const char* Name;
  TField Source;
  TBytes Value;
  TField Target;
  // The expected return value. It is checked apart from the bytes because a failed conversion also
  // has a defined buffer content.
  bool Ok;
  TBytes Expected;  // the start of the buffer; every byte after it must be zero
};

// Lets the test framework print a row by name in its messages instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& Out, const TCase& C) {
  return Out << C.Name;
}

// Built on the first call and then shared by reference. Under these settings dates read
// year-month-day and the decimal separator is a point, which is why "1,5" is rejected as a number.
const TLanguageSettings& NoLanguage() {
  static const TLanguageSettings settings = BuildLanguageSettings(0, 0);
  return settings;
}

// Runs one conversion and hands back the whole buffer, so callers can also look at the bytes
// behind the result. The value must not be longer than kValueBufferSize, since the copy does not
// check it.
TBytes Convert(const TField& Source, const TBytes& Value, const TField& Target, bool& Ok,
               const TLanguageSettings& Settings = NoLanguage()) {
  // Zero filling gives every byte behind the value a known content, which the comparison of the
  // full buffer relies on.
  TBytes buffer(kValueBufferSize, 0);
  std::copy(Value.begin(), Value.end(), buffer.begin());
  // Source and result share the buffer: the converted value overwrites the original at the start.
  Ok = ConvertFieldValue(Source.Type, Source.Size, Source.Scale, Target.Type, Target.Size,
                         Target.Scale, buffer, Settings);
  return buffer;
}

class ConvertFieldValueTest : public ::testing::TestWithParam<TCase> {};

TEST_P(ConvertFieldValueTest, ConvertsUnderLanguageZero) {
  const TCase& c = GetParam();
  bool ok = false;
  const TBytes buffer = Convert(c.Source, c.Value, c.Target, ok);
  EXPECT_EQ(ok, c.Ok);
  TBytes expected = c.Expected;
  // Padding with zeros makes the comparison cover the entire buffer. Text left over from "-32768"
  // behind the two bytes of a small integer would fail here, and an empty expectation demands a
  // fully cleared buffer.
  expected.resize(kValueBufferSize, 0);
  EXPECT_EQ(buffer, expected);
}

// Twenty letters, longer than the ten-character target. The cut is made at the stored size of 11
// bytes, so the letters a to k fill the field and no place inside it is left for a terminator.
const std::string kTwenty = "abcdefghijklmnopqrst";

// Failure normally clears the buffer, but bad date text leaves kDateTimeZeroDay, and bad timestamp
// text leaves that day at midnight. Conversions to integer types drop the fraction, so -2.7 gives
// -2, whereas decimals round halves away from zero: -2.5 gives -3, and 123.45 with one place gives
// 123.5. Raw copies stop at the shorter of both sizes. Text formatted from a date ignores the
// target size, so a four-character field still receives all ten characters. A BLOB source is left
// unchanged and reports success, but a BLOB target fails.
INSTANTIATE_TEST_SUITE_P(
    Matrix, ConvertFieldValueTest,
    ::testing::Values(
        // Text into every type.
        TCase{"StringToDate", StrField(20), Str("2001-02-03"), Of(kFieldDate), true, I32(kFeb3)},
        TCase{"StringMonth13ToDate", StrField(20), Str("2001-13-03"), Of(kFieldDate), false,
              I32(kDateTimeZeroDay)},
        TCase{"StringToBooleanTrue", StrField(20), Str("TrUe"), Of(kFieldBoolean), true, Bool(1)},
        TCase{"StringToBooleanFalse", StrField(20), Str("false"), Of(kFieldBoolean), true, Bool(0)},
        TCase{"StringNoBoolean", StrField(20), Str("yes"), Of(kFieldBoolean), false, None()},
        TCase{"StringToSmallInt", StrField(20), Str("-32768"), Of(kFieldSmallInt), true,
              I16(-32768)},
        TCase{"StringTooBigForSmallInt", StrField(20), Str("70000"), Of(kFieldSmallInt), false,
              None()},
        TCase{"StringToWord", StrField(20), Str("65535"), Of(kFieldWord), true, U16(65535)},
        TCase{"StringNegativeToWord", StrField(20), Str("-1"), Of(kFieldWord), false, None()},
        TCase{"StringToInteger", StrField(20), Str("123"), Of(kFieldInteger), true, I32(123)},
        TCase{"StringFractionToInteger", StrField(20), Str("12.5"), Of(kFieldInteger), false,
              None()},
        TCase{"StringTooBigForInteger", StrField(20), Str("2147483648"), Of(kFieldInteger), false,
              None()},
        TCase{"StringToFloat", StrField(20), Str("12.5"), Of(kFieldFloat), true, F64(12.5)},
        TCase{"StringNoFloat", StrField(20), Str("abc"), Of(kFieldFloat), false, None()},
        TCase{"StringToBcd", StrField(20), Str("12.345"), Of(kFieldBcd, 2), true, Bcd(12352)},
        TCase{"StringNoBcd", StrField(20), Str("1,5"), Of(kFieldBcd, 2), false, None()},
        TCase{"StringToBytesCut", StrField(20), Str("abc"), RawField(kFieldBytes, 2), true,
              Raw({'a', 'b'})},
        TCase{"StringToVarBytes", StrField(3), Str("abc"), RawField(kFieldVarBytes, 10), true,
              Str("abc")},
        TCase{"StringToTime", StrField(20), Str("13:05:09"), Of(kFieldTime), true, I32(k1305)},
        TCase{"StringNoTime", StrField(20), Str("25:00"), Of(kFieldTime), false, None()},
        TCase{"StringToTimeStamp", StrField(20), Str("2001-02-03 13:05:09"), Of(kFieldTimeStamp),
              true, F64(StampOf(kFeb3, k1305))},
        TCase{"StringNoTimeStamp", StrField(20), Str("soon"), Of(kFieldTimeStamp), false,
              F64(StampOf(kDateTimeZeroDay, 0))},
        TCase{"StringToBlob", StrField(20), Str("abc"), Of(kFieldBlob), false, None()},
        TCase{"StringCutToShorterString", StrField(20), Str(kTwenty), StrField(10), true,
              Raw({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k'})},
        TCase{"StringToLongerString", StrField(5), Str("abc"), StrField(20), true, Str("abc")},
        // Dates.
        TCase{"DateToString", Of(kFieldDate), I32(kFeb3), StrField(10), true, Str("2001-02-03")},
        TCase{"DateToShortStringWholeText", Of(kFieldDate), I32(kFeb3), StrField(4), true,
              Str("2001-02-03")},
        TCase{"DateZeroToString", Of(kFieldDate), I32(0), StrField(10), false, None()},
        TCase{"DateToTimeStamp", Of(kFieldDate), I32(kFeb3), Of(kFieldTimeStamp), true,
              F64(StampOf(kFeb3, 0))},
        TCase{"DateToBytes", Of(kFieldDate), I32(0x04030201), RawField(kFieldBytes, 2), true,
              Raw({1, 2})},
        TCase{"DateToInteger", Of(kFieldDate), I32(kFeb3), Of(kFieldInteger), false, None()},
        TCase{"DateToDateUnchanged", Of(kFieldDate), I32(kFeb3), Of(kFieldDate), true, I32(kFeb3)},
        // Booleans.
        TCase{"TrueToString", Of(kFieldBoolean), Bool(1), StrField(5), true, Str("True")},
        TCase{"FalseToString", Of(kFieldBoolean), Bool(0), StrField(5), true, Str("False")},
        TCase{"NonzeroBooleanIsTrue", Of(kFieldBoolean), Bool(7), StrField(5), true, Str("True")},
        TCase{"BooleanToSmallInt", Of(kFieldBoolean), Bool(1), Of(kFieldSmallInt), true, I16(1)},
        TCase{"BooleanToInteger", Of(kFieldBoolean), Bool(1), Of(kFieldInteger), true, I32(1)},
        TCase{"BooleanToWord", Of(kFieldBoolean), Bool(0), Of(kFieldWord), true, U16(0)},
        TCase{"BooleanToBcd", Of(kFieldBoolean), Bool(1), Of(kFieldBcd, 2), true, Bcd(1002)},
        TCase{"BooleanToFloat", Of(kFieldBoolean), Bool(1), Of(kFieldFloat), false, None()},
        TCase{"BooleanToBytes", Of(kFieldBoolean), Bool(1), RawField(kFieldBytes, 1), true,
              Raw({1})},
        // Small integers.
        TCase{"SmallIntToString", Of(kFieldSmallInt), I16(-5), StrField(10), true, Str("-5")},
        TCase{"SmallIntToBoolean", Of(kFieldSmallInt), I16(-7), Of(kFieldBoolean), true, Bool(1)},
        TCase{"SmallIntZeroToBoolean", Of(kFieldSmallInt), I16(0), Of(kFieldBoolean), true,
              Bool(0)},
        TCase{"SmallIntToInteger", Of(kFieldSmallInt), I16(-5), Of(kFieldInteger), true, I32(-5)},
        TCase{"SmallIntToFloat", Of(kFieldSmallInt), I16(-5), Of(kFieldFloat), true, F64(-5)},
        TCase{"SmallIntToBcd", Of(kFieldSmallInt), I16(-5), Of(kFieldBcd, 1), true, Bcd(-501)},
        TCase{"SmallIntToWord", Of(kFieldSmallInt), I16(300), Of(kFieldWord), true, U16(300)},
        TCase{"NegativeSmallIntToWord", Of(kFieldSmallInt), I16(-1), Of(kFieldWord), false, None()},
        TCase{"SmallIntToBytes", Of(kFieldSmallInt), I16(0x0201), RawField(kFieldBytes, 8), true,
              Raw({1, 2})},
        // Integers.
        TCase{"IntegerToString", Of(kFieldInteger), I32(-2147483647 - 1), StrField(20), true,
              Str("-2147483648")},
        TCase{"IntegerToSmallInt", Of(kFieldInteger), I32(-1234), Of(kFieldSmallInt), true,
              I16(-1234)},
        TCase{"IntegerTooBigForSmallInt", Of(kFieldInteger), I32(70000), Of(kFieldSmallInt), false,
              None()},
        TCase{"IntegerToWord", Of(kFieldInteger), I32(65535), Of(kFieldWord), true, U16(65535)},
        TCase{"IntegerTooBigForWord", Of(kFieldInteger), I32(65536), Of(kFieldWord), false, None()},
        TCase{"IntegerToFloat", Of(kFieldInteger), I32(123456789), Of(kFieldFloat), true,
              F64(123456789)},
        TCase{"IntegerToBcd", Of(kFieldInteger), I32(1234), Of(kFieldBcd, 0), true, Bcd(12340)},
        TCase{"IntegerToBoolean", Of(kFieldInteger), I32(1), Of(kFieldBoolean), false, None()},
        // Words.
        TCase{"WordToString", Of(kFieldWord), U16(65535), StrField(10), true, Str("65535")},
        TCase{"WordToBoolean", Of(kFieldWord), U16(65535), Of(kFieldBoolean), true, Bool(1)},
        TCase{"WordToSmallInt", Of(kFieldWord), U16(32767), Of(kFieldSmallInt), true, I16(32767)},
        TCase{"WordTooBigForSmallInt", Of(kFieldWord), U16(65535), Of(kFieldSmallInt), false,
              None()},
        TCase{"WordToInteger", Of(kFieldWord), U16(65535), Of(kFieldInteger), true, I32(65535)},
        TCase{"WordToFloat", Of(kFieldWord), U16(40000), Of(kFieldFloat), true, F64(40000)},
        TCase{"WordToBcd", Of(kFieldWord), U16(7), Of(kFieldBcd, 3), true, Bcd(70003)},
        // Floats.
        TCase{"FloatToString", Of(kFieldFloat), F64(0.1 + 0.2), StrField(30), true, Str("0.3")},
        TCase{"FloatToInteger", Of(kFieldFloat), F64(2.7), Of(kFieldInteger), true, I32(2)},
        TCase{"NegativeFloatToInteger", Of(kFieldFloat), F64(-2.7), Of(kFieldInteger), true,
              I32(-2)},
        TCase{"HugeFloatToInteger", Of(kFieldFloat), F64(1e12), Of(kFieldInteger), false, None()},
        TCase{"NotANumberToInteger", Of(kFieldFloat), F64(std::nan("")), Of(kFieldInteger), false,
              None()},
        TCase{"FloatTooBigForSmallInt", Of(kFieldFloat), F64(1e5), Of(kFieldSmallInt), false,
              None()},
        TCase{"FloatToWord", Of(kFieldFloat), F64(40000.9), Of(kFieldWord), true, U16(40000)},
        TCase{"FloatToBcdHalfAwayFromZero", Of(kFieldFloat), F64(-2.5), Of(kFieldBcd, 0), true,
              Bcd(-30)},
        TCase{"FloatToBcd", Of(kFieldFloat), F64(123.45), Of(kFieldBcd, 2), true, Bcd(123452)},
        TCase{"HugeFloatToBcd", Of(kFieldFloat), F64(1e300), Of(kFieldBcd, 2), false, None()},
        TCase{"FloatToBoolean", Of(kFieldFloat), F64(1), Of(kFieldBoolean), false, None()},
        // DECIMAL values.
        TCase{"BcdToString", Of(kFieldBcd, 2), Bcd(123452), StrField(20), true, Str("123.45")},
        TCase{"BcdTrailingZerosDropped", Of(kFieldBcd, 4), Bcd(150004), StrField(20), true,
              Str("1.5")},
        TCase{"BcdToInteger", Of(kFieldBcd, 2), Bcd(-123452), Of(kFieldInteger), true, I32(-123)},
        TCase{"BcdTooBigForSmallInt", Of(kFieldBcd, 0), Bcd(10000000), Of(kFieldSmallInt), false,
              None()},
        TCase{"BcdToWord", Of(kFieldBcd, 1), Bcd(6553591), Of(kFieldWord), true, U16(65535)},
        TCase{"BcdToFloat", Of(kFieldBcd, 2), Bcd(123452), Of(kFieldFloat), true, F64(123.45)},
        TCase{"BcdFewerPlaces", Of(kFieldBcd, 2), Bcd(123452), Of(kFieldBcd, 1), true, Bcd(12351)},
        TCase{"BcdFewerPlacesNegative", Of(kFieldBcd, 2), Bcd(-123452), Of(kFieldBcd, 1), true,
              Bcd(-12351)},
        TCase{"BcdMorePlaces", Of(kFieldBcd, 2), Bcd(123452), Of(kFieldBcd, 4), true,
              Bcd(12345004)},
        TCase{"BcdSameScale", Of(kFieldBcd, 2), Bcd(123452), Of(kFieldBcd, 2), true, Bcd(123452)},
        TCase{"BcdToDate", Of(kFieldBcd, 2), Bcd(123452), Of(kFieldDate), false, None()},
        // Times and timestamps.
        TCase{"TimeToString", Of(kFieldTime), I32(MsOf(8, 0, 0)), StrField(10), true,
              Str("08:00:00")},
        TCase{"TimeToTimeStamp", Of(kFieldTime), I32(MsOf(8, 0, 0)), Of(kFieldTimeStamp), true,
              F64(StampOf(kDateTimeZeroDay, MsOf(8, 0, 0)))},
        TCase{"TimeToDate", Of(kFieldTime), I32(MsOf(8, 0, 0)), Of(kFieldDate), false, None()},
        TCase{"TimeStampToString", Of(kFieldTimeStamp), F64(StampOf(kFeb3, k1305)), StrField(30),
              true, Str("2001-02-03 13:05:09")},
        TCase{"MidnightTimeStampToString", Of(kFieldTimeStamp), F64(StampOf(kFeb3, 0)),
              StrField(30), true, Str("2001-02-03")},
        TCase{"TimeStampToDate", Of(kFieldTimeStamp), F64(StampOf(kFeb3, k1305)), Of(kFieldDate),
              true, I32(kFeb3)},
        TCase{"TimeStampToTime", Of(kFieldTimeStamp), F64(StampOf(kFeb3, k1305)), Of(kFieldTime),
              true, I32(k1305)},
        TCase{"BadTimeStampToDate", Of(kFieldTimeStamp), F64(-1), Of(kFieldDate), false, None()},
        TCase{"TimeStampToBytes", Of(kFieldTimeStamp), F64(0.1), RawField(kFieldVarBytes, 3), true,
              Raw({0x9A, 0x99, 0x99})},
        // Raw bytes and BLOBs.
        TCase{"BytesToInteger", RawField(kFieldBytes, 4), Raw({1, 2, 3, 4}), Of(kFieldInteger),
              true, I32(0x04030201)},
        TCase{"BytesToString", RawField(kFieldBytes, 4), Raw({'a', 'b', 'c', 'd'}), StrField(2),
              true, Raw({'a', 'b', 'c'})},
        TCase{"BytesToShorterBytes", RawField(kFieldBytes, 4), Raw({1, 2, 3, 4}),
              RawField(kFieldBytes, 2), true, Raw({1, 2})},
        TCase{"VarBytesToDate", RawField(kFieldVarBytes, 2), Raw({1, 2}), Of(kFieldDate), true,
              Raw({1, 2})},
        TCase{"BytesToBlob", RawField(kFieldBytes, 4), Raw({1, 2, 3, 4}), Of(kFieldBlob), false,
              None()},
        TCase{"BlobIsNeverConverted", Of(kFieldBlob), Raw({9, 8, 7, 6, 5, 4, 3, 2}), StrField(10),
              true, Raw({9, 8, 7, 6, 5, 4, 3, 2})}),
    [](const ::testing::TestParamInfo<TCase>& Info) { return std::string(Info.param.Name); });

// The field size of 11 would hold the whole date, but the buffer has only 6 bytes. The text is cut
// to five characters plus the terminator, and the call still reports success. The limit thus comes
// from the buffer and not from the field.
TEST(ConvertFieldValueCutTest, ATextTargetNeverOverrunsTheBuffer) {
  std::array<std::uint8_t, 6> buffer{};
  const std::int32_t day = kFeb3;
  std::memcpy(buffer.data(), &day, sizeof(day));
  EXPECT_TRUE(ConvertFieldValue(kFieldDate, 4, 0, kFieldString, 11, 0, buffer, NoLanguage()));
  // Reading up to the first zero byte depends on the terminator lying inside the six bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), "2001-");
}

// ---- Under other languages -------------------------------------------------------

TEST(ConvertFieldValueLanguageTest, NumbersAndDatesUseTheLanguagesText) {
  // These settings use a decimal comma and the order day, month, year with dots. The cases run in
  // both directions, since parsing and formatting have to follow the same language.
  const TLanguageSettings de = BuildLanguageSettings(0x0407, 0);
  struct Case {
    TField Source;
    TBytes Value;
    TField Target;
    TBytes Expected;
  };
  const Case cases[] = {
      {StrField(20), Str("12,5"), Of(kFieldFloat), F64(12.5)},
      {Of(kFieldFloat), F64(-12.5), StrField(20), Str("-12,5")},
      {StrField(20), Str("1234,56"), Of(kFieldBcd, 2), Bcd(123456 * 10 + 2)},
      {Of(kFieldBcd, 2), Bcd(123452), StrField(20), Str("123,45")},
      {StrField(20), Str("03.02.2001"), Of(kFieldDate), I32(kFeb3)},
      {Of(kFieldTimeStamp), F64(StampOf(kFeb3, k1305)), StrField(30), Str("03.02.2001 13:05:09")},
  };
  for (const Case& c : cases) {
    bool ok = false;
    TBytes buffer = Convert(c.Source, c.Value, c.Target, ok, de);
    EXPECT_TRUE(ok);
    // Only the value's own bytes are compared here; the zeros behind it are covered by the matrix.
    buffer.resize(c.Expected.size());
    EXPECT_EQ(buffer, c.Expected);
  }
}

// Values printed into text and read back give the same stored value under
// every language; seeded and bounded.
TEST(ConvertFieldValueLanguageTest, TextRoundTrips) {
  std::mt19937 random(4711);
  // Day 0 is left out because it has no text form: converting it to a string fails in the matrix.
  std::uniform_int_distribution<std::int32_t> days(1, 3652059);
  // The last second of a day is 24 * 3600 - 1 = 86399. Whole seconds are drawn because the
  // expected time texts show nothing finer.
  std::uniform_int_distribution<std::int32_t> seconds(0, 86399);
  // At most eleven digits, so dividing by 100 gives a double whose decimal text has few enough
  // digits to read back to the identical bit pattern.
  std::uniform_int_distribution<std::int64_t> cents(-99'999'999'999, 99'999'999'999);
  for (std::uint16_t language :
       {std::uint16_t{0}, std::uint16_t{0x0407}, std::uint16_t{0x040C}, std::uint16_t{0x0809}}) {
    SCOPED_TRACE(language);
    const TLanguageSettings s = BuildLanguageSettings(language, 0);
    for (int i = 0; i < 200; ++i) {
      // One amount feeds both the float and the decimal value, so both types are tried with the
      // same number.
      const std::int64_t amount = cents(random);
      // The order must match the fields below, as the loop pairs both arrays by index. In the last
      // entry the scale digit takes the sign of the amount: -12345 becomes -123450 - 2 = -123452.
      const TBytes values[] = {
          I32(days(random)),
          I32(seconds(random) * 1000),
          F64(StampOf(days(random), seconds(random) * 1000)),
          F64(static_cast<double>(amount) / 100),
          Bcd(amount < 0 ? amount * 10 - 2 : amount * 10 + 2),
      };
      const TField fields[] = {Of(kFieldDate), Of(kFieldTime), Of(kFieldTimeStamp), Of(kFieldFloat),
                               Of(kFieldBcd, 2)};
      // Each value goes to text and back under the same settings. An assertion stops the test at
      // the first failed conversion, because the text would then be meaningless as input for the
      // way back.
      for (std::size_t k = 0; k < std::size(fields); ++k) {
        bool ok = false;
        const TBytes text = Convert(fields[k], values[k], StrField(60), ok, s);
        ASSERT_TRUE(ok) << "type " << int(fields[k].Type);
        TBytes back = Convert(StrField(60), text, fields[k], ok, s);
        ASSERT_TRUE(ok) << reinterpret_cast<const char*>(text.data());
        // The conversion returns the full buffer, so it is cut to the width of the original value
        // before the bytes are compared.
        back.resize(values[k].size());
        EXPECT_EQ(back, values[k]) << reinterpret_cast<const char*>(text.data());
      }
    }
  }
}

// ---- Filter constants -------------------------------------------------------------

TEST(ConvertConstantValueTest, ConvertsTheHandledPairs) {
  struct Case {
    const char* Name;
    std::uint8_t SourceType;
    TBytes Value;
    std::uint8_t TargetType;
    std::uint8_t TargetScale;
    bool Ok;
    TBytes Expected;  // empty: the result area is left as it was
  };
  const Case cases[] = {
      {"TimeStampToDate", kFieldTimeStamp, F64(StampOf(kFeb3, k1305)), kFieldDate, 0, true,
       I32(kFeb3)},
      {"DateToTimeStamp", kFieldDate, I32(kFeb3), kFieldTimeStamp, 0, true, F64(StampOf(kFeb3, 0))},
      {"IntegerToSmallInt", kFieldInteger, I32(-300), kFieldSmallInt, 0, true, I16(-300)},
      {"IntegerTooBigForSmallInt", kFieldInteger, I32(70000), kFieldSmallInt, 0, false, None()},
      {"FloatToSmallInt", kFieldFloat, F64(-2.7), kFieldSmallInt, 0, true, I16(-2)},
      {"BcdToSmallInt", kFieldBcd, Bcd(-123452), kFieldSmallInt, 0, true, I16(-123)},
      {"SmallIntToInteger", kFieldSmallInt, I16(-5), kFieldInteger, 0, true, I32(-5)},
      {"WordToInteger", kFieldWord, U16(65535), kFieldInteger, 0, true, I32(65535)},
      {"HugeFloatToInteger", kFieldFloat, F64(1e12), kFieldInteger, 0, false, None()},
      {"IntegerToFloat", kFieldInteger, I32(7), kFieldFloat, 0, true, F64(7)},
      {"BcdToFloat", kFieldBcd, Bcd(52), kFieldFloat, 0, true, F64(0.05)},
      {"WordToBcd", kFieldWord, U16(7), kFieldBcd, 2, true, Bcd(7002)},
      {"FloatToBcd", kFieldFloat, F64(-123.45), kFieldBcd, 2, true, Bcd(-123452)},
      {"SmallIntToWord", kFieldSmallInt, I16(-1), kFieldWord, 0, false, None()},
      {"IntegerToWord", kFieldInteger, I32(65535), kFieldWord, 0, true, U16(65535)},
      {"StringToDateNotHandled", kFieldString, Str("2001-02-03"), kFieldDate, 0, false, None()},
      {"DateToIntegerNotHandled", kFieldDate, I32(kFeb3), kFieldInteger, 0, false, None()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Eight bytes hold the widest results in the table, the double and the decimal. The nonzero
    // fill makes untouched bytes visible, which zeros would hide.
    TBytes result(8, 0xEE);
    EXPECT_EQ(ConvertConstantValue(c.SourceType, c.Value, c.TargetType, c.TargetScale, result),
              c.Ok);
    TBytes expected = c.Expected;
    // The fill value is expected behind the result. A two-byte integer must leave the other six
    // bytes alone, and a refused or overflowing conversion must leave all eight, unlike field
    // conversion, which clears its buffer.
    expected.resize(8, 0xEE);
    EXPECT_EQ(result, expected);
  }
}

}  // namespace
}  // namespace norvik
