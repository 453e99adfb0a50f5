/*
 * Checks the validators and converters for field values written as text, then a few byte-level
 * helpers of the storage engine, against inputs with known answers. Limits stand beside the first
 * value past them, so an off-by-one error shows as a single failing row. The tests share no state
 * and can run in any order.
 */
#include "engine/storage/value_text.h"

#include <gtest/gtest.h>

#include "engine/storage/engine_utils.h"
#include "platform/core/exceptions.h"

namespace norvik {
namespace {

TEST(ValueText, IntegerTexts) {
  const struct {
    const char* text;
    // The ranges overlap without one holding the other: 65535 is a word but no small integer, and
    // -1 is the reverse.
    bool word, smallInt, integer;
  } cases[] = {
      {"0", true, true, true},
      {"65535", true, false, true},
      {"65536", false, false, true},
      {"-1", false, true, true},
      {"32767", true, true, true},
      {"32768", true, false, true},
      {"-32768", false, true, true},
      {"-32769", false, false, true},
      {"2147483647", false, false, true},
      {"2147483648", false, false, false},
      {"12a", false, false, false},
      {"", false, false, false},
      {"1.5", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidWordText(c.text), c.word) << c.text;
    EXPECT_EQ(IsValidSmallIntText(c.text), c.smallInt) << c.text;
    EXPECT_EQ(IsValidIntegerText(c.text), c.integer) << c.text;
  }
}

TEST(ValueText, NumberAndDateTextsFollowTheSettings) {
  TFormatSettings settings;
  // Comma and point are set on purpose: "1.5" and "2024-12-31 08:30" must fail below because they
  // do not follow these settings.
  settings.DecimalSeparator = ',';
  settings.DateSeparator = '.';
  settings.ShortDateFormat = "dd.mm.yyyy";
  settings.TimeSeparator = ':';
  EXPECT_TRUE(IsValidFloatText("1,5", settings));
  EXPECT_FALSE(IsValidFloatText("1.5", settings));
  EXPECT_TRUE(IsValidCurrencyText("-12,3456", settings));
  EXPECT_FALSE(IsValidCurrencyText("abc", settings));
  EXPECT_TRUE(IsValidDateText("31.12.2024", settings));
  EXPECT_FALSE(IsValidDateText("31.13.2024", settings));
  EXPECT_TRUE(IsValidTimeText("23:59:59", settings));
  EXPECT_FALSE(IsValidTimeText("24:61", settings));
  EXPECT_TRUE(IsValidDateTimeText("31.12.2024 08:30", settings));
  EXPECT_FALSE(IsValidDateTimeText("2024-12-31 08:30", settings));
}

TEST(ValueText, BooleanTexts) {
  EXPECT_EQ(BooleanText(true), "True");
  EXPECT_EQ(BooleanText(false), "False");
  for (const char* text : {"TRUE", "true", "tRuE"}) {
    EXPECT_TRUE(IsValidBooleanText(text));
    EXPECT_TRUE(TextToBoolean(text));
  }
  EXPECT_FALSE(TextToBoolean("False"));
  // The last text ends in a blank, which must not be trimmed away before the comparison.
  for (const char* text : {"", "1", "yes", "TRUE "}) EXPECT_FALSE(IsValidBooleanText(text));
  try {
    TextToBoolean("yes");
    // FAIL leaves the test at once. An exception of another type than EConvertError is not caught
    // here and fails the test too.
    FAIL() << "no error for yes";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'yes' is not a valid boolean value");
  }
}

TEST(EngineUtils, KeyCompressionHelpers) {
  const std::uint8_t a[] = {1, 2, 3, 0, 0, 0};
  const std::uint8_t b[] = {1, 2, 4, 0, 0, 0};
  // The arrays differ at index 2, so two bytes are shared; the equal zeros after it do not count.
  EXPECT_EQ(SamePrefixLength(a, b, 6), 2u);
  EXPECT_EQ(SamePrefixLength(a, a, 6), 6u);
  EXPECT_EQ(SamePrefixLength(a, a, 4), 4u);
  EXPECT_EQ(SamePrefixLength(a, b, 0), 0u);
  // The pointer names the last byte of the range and the count runs downwards: bytes 5, 4 and 3
  // are zero and byte 2 stops it. The next call stops at its length of 2 instead.
  EXPECT_EQ(ZeroRunBackwards(a + 5, 6), 3u);
  EXPECT_EQ(ZeroRunBackwards(a + 5, 2), 2u);
  EXPECT_EQ(ZeroRunBackwards(a + 2, 3), 0u);
  std::uint8_t c[] = {9, 9, 9, 9};
  ZeroBytes(c + 1, 2);
  // Each byte has its own decimal place, so one number checks all four: 9, 0, 0, 9 gives 9 + 9000
  // = 9009.
  EXPECT_EQ(c[0] + c[1] * 10 + c[2] * 100 + c[3] * 1000, 9009);
}

TEST(EngineUtils, IdentifierCharacters) {
  const struct {
    // Held as int so that bytes above 127 can be written plainly and a failure prints a number
    // rather than a character.
    int byte;
    bool start, ident;
  } cases[] = {{'A', true, true},  {'z', true, true},   {'_', true, true},   {'0', false, true},
               {'9', false, true}, {'$', false, false}, {128, false, false}, {129, true, true},
               {254, true, true},  {255, false, false}, {' ', false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsIdentStartChar(static_cast<char>(c.byte)), c.start) << c.byte;
    EXPECT_EQ(IsIdentChar(static_cast<char>(c.byte)), c.ident) << c.byte;
  }
  EXPECT_EQ(FlipBlobHandle(FlipBlobHandle(123456)), 123456);
  // INT32_MIN has no positive counterpart in 32 bits, so it has to come back unchanged.
  EXPECT_EQ(FlipBlobHandle(INT32_MIN), INT32_MIN);
}

}  // namespace
}  // namespace norvik
