/*
 * Checks the conventions for printing and reading dates, times, numbers and currency, and the
 * stored values behind the texts. Dates are stored as day numbers, times as milliseconds since
 * midnight, and timestamps as both combined in one double. Settings come from the fixed
 * conventions of language 0, from a table of locale items handed in by a test, or from the locale
 * data of a language. Tests of conversion build their expected values with Day, Ms and Stamp;
 * since Day itself goes through the code under test, its results are pinned to literal numbers as
 * well. A seeded round trip at the end ties printing and reading together.
 */
#include "engine/storage/language_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/field_types.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"

namespace norvik {
namespace {

// Windows language ids: the low ten bits give the language and the rest the region, so the two
// English ids share 0x09.
constexpr std::uint16_t kGerman = 0x0407;
constexpr std::uint16_t kFrench = 0x040C;
constexpr std::uint16_t kEnglishUk = 0x0809;
constexpr std::uint16_t kEnglishUs = 0x0409;

// Counts days with 1 January of year 1 as day 1.
std::int32_t Day(int Year, int Month, int DayOfMonth) {
  return DateTimeToDateValue(EncodeDate(Year, Month, DayOfMonth));
}

// For example 13:05:09 is ((13 * 60 + 5) * 60 + 9) * 1000 = 47109000. A full day is 86400000, well
// within 32 bits.
std::int32_t Ms(int Hour, int Minute, int Second, int Msec = 0) {
  return ((Hour * 60 + Minute) * 60 + Second) * 1000 + Msec;
}

// The cast makes the product a double: 730519 days are about 6.3e13 milliseconds, too many for 32
// bits but still exact in a double.
double Stamp(std::int32_t Day, std::int32_t Milliseconds) {
  return static_cast<double>(Day) * kMSecsPerDay + Milliseconds;
}

// Built on the first call and shared by the tests from then on, hence the const reference.
const TLanguageSettings& NoLanguage() {
  static const TLanguageSettings settings = BuildLanguageSettings(0, 0);
  return settings;
}

// ---- Language 0 -------------------------------------------------------------------

TEST(LanguageSettingsTest, LanguageZeroHasTheFixedConventions) {
  const TLanguageSettings& s = NoLanguage();
  EXPECT_EQ(s.CurrencyString, "");
  EXPECT_EQ(s.CurrencyFormat, 0);
  EXPECT_EQ(s.NegCurrFormat, 0);
  EXPECT_EQ(s.ThousandSeparator, ',');
  EXPECT_EQ(s.DecimalSeparator, '.');
  EXPECT_EQ(s.CurrencyDecimals, 2);
  EXPECT_EQ(s.DateSeparator, '-');
  EXPECT_EQ(s.ShortDateFormat, "yyyy-mm-dd");
  EXPECT_EQ(s.LongDateFormat, "dddd, mmmm dd, yyyy");
  EXPECT_EQ(s.TimeSeparator, ':');
  EXPECT_EQ(s.TimeAMString, "AM");
  EXPECT_EQ(s.TimePMString, "PM");
  EXPECT_EQ(s.ShortTimeFormat, "hh:mm");
  EXPECT_EQ(s.LongTimeFormat, "hh:mm:ss");
  // Month names are indexed from 0 for January and day names from 0 for Sunday.
  EXPECT_EQ(s.ShortMonthNames[0], "Jan");
  EXPECT_EQ(s.LongMonthNames[11], "December");
  EXPECT_EQ(s.ShortDayNames[0], "Sun");
  EXPECT_EQ(s.LongDayNames[6], "Saturday");
}

TEST(StoredDateTimeTest, DayNumbersFollowTheCalendar) {
  EXPECT_EQ(Day(1, 1, 1), 1);
  // The day on which a TDateTime is 0. Stored day numbers and TDateTime values differ by this
  // constant.
  EXPECT_EQ(Day(1899, 12, 30), kDateTimeZeroDay);
  // The last day that still prints; the test of the text forms shows 3652060 giving an empty text.
  EXPECT_EQ(Day(9999, 12, 31), 3652059);
  EXPECT_EQ(DateValueToDateTime(kDateTimeZeroDay), 0.0);
  EXPECT_EQ(DateValueToDateTime(Day(2001, 2, 3)), EncodeDate(2001, 2, 3));
  EXPECT_EQ(TimeValueToDateTime(Ms(6, 0, 0)), 0.25);
}

TEST(StoredDateTimeTest, DateTimesSplitIntoDayAndMilliseconds) {
  const TDateTime value = EncodeDate(2001, 2, 3) + EncodeTime(13, 5, 9, 250);
  EXPECT_EQ(DateTimeToDateValue(value), Day(2001, 2, 3));
  EXPECT_EQ(DateTimeToTimeValue(value), Ms(13, 5, 9, 250));
  EXPECT_EQ(DateTimeToTimeStampValue(value), Stamp(Day(2001, 2, 3), Ms(13, 5, 9, 250)));
  // A time of day is a binary fraction in a TDateTime and may lose its last bits on the way, so
  // this comparison allows for rounding.
  EXPECT_DOUBLE_EQ(TimeStampValueToDateTime(DateTimeToTimeStampValue(value)), value);

  // Before the zero day the time still counts forward from midnight.
  EXPECT_EQ(DateTimeToDateValue(-1.25), kDateTimeZeroDay - 1);
  // In a negative TDateTime the fraction is a size without a sign: -1.25 is one day before the
  // zero day, at 6:00. Rounding down to -2 would give the wrong day and 18:00.
  EXPECT_EQ(DateTimeToTimeValue(-1.25), Ms(6, 0, 0));
  EXPECT_EQ(TimeStampValueToDateTime(Stamp(kDateTimeZeroDay - 1, Ms(6, 0, 0))), -1.25);
}

TEST(StoredDateTimeTest, TimeStampsSplitOnlyWhenTheyHoldADay) {
  // Starting at -1 lets the zeros expected for the stamp 0.0 prove that both results were written.
  std::int32_t day = -1;
  std::int32_t time = -1;
  ASSERT_TRUE(SplitTimeStampValue(Stamp(Day(2001, 2, 3), Ms(8, 0, 0)), day, time));
  EXPECT_EQ(day, Day(2001, 2, 3));
  EXPECT_EQ(time, Ms(8, 0, 0));
  // Splitting asks less than printing does: day 0 is accepted here although it prints as an empty
  // text.
  ASSERT_TRUE(SplitTimeStampValue(0.0, day, time));
  EXPECT_EQ(day, 0);
  EXPECT_EQ(time, 0);
  // Refused are negative stamps, NaN, and 1e30, whose day number of about 1e22 would not fit in 32
  // bits.
  EXPECT_FALSE(SplitTimeStampValue(-1.0, day, time));
  EXPECT_FALSE(SplitTimeStampValue(std::numeric_limits<double>::quiet_NaN(), day, time));
  EXPECT_FALSE(SplitTimeStampValue(1e30, day, time));
}

TEST(TextFormsTest, LanguageZeroPrintsIsoDatesAnd24HourTimes) {
  const TLanguageSettings& s = NoLanguage();
  EXPECT_EQ(DateValueToText(Day(2001, 2, 3), s), "2001-02-03");
  EXPECT_EQ(TimeValueToText(Ms(13, 5, 9), s), "13:05:09");
  EXPECT_EQ(TimeValueToText(0, s), "00:00:00");
  EXPECT_EQ(TimeStampValueToText(Stamp(Day(2001, 2, 3), Ms(13, 5, 9)), s), "2001-02-03 13:05:09");
  // A stamp at midnight prints as a date alone.
  EXPECT_EQ(TimeStampValueToText(Stamp(Day(2001, 2, 3), 0), s), "2001-02-03");
  // Values that are no date or time print as nothing.
  EXPECT_EQ(DateValueToText(0, s), "");
  EXPECT_EQ(DateValueToText(3652060, s), "");
  EXPECT_EQ(TimeValueToText(-1, s), "");
  // The first value past 23:59:59.999, the last millisecond of a day.
  EXPECT_EQ(TimeValueToText(kMSecsPerDay, s), "");
  EXPECT_EQ(TimeStampValueToText(-5.0, s), "");
}

// Type selects both the parser and the unit of Stored, which is a double so that one field can
// hold the three kinds of value.
struct TParseCase {
  std::uint8_t Type;
  const char* Text;
  bool Ok;
  double Stored;  // day, milliseconds or timestamp value
};

class TextParseTest : public ::testing::TestWithParam<TParseCase> {};

TEST_P(TextParseTest, ParsesUnderLanguageZero) {
  const TParseCase& c = GetParam();
  const TLanguageSettings& s = NoLanguage();
  if (c.Type == kFieldDate) {
    std::int32_t day = 0;
    EXPECT_EQ(TextToDateValue(c.Text, s, day), c.Ok);
    // Checked after a failure too: a date that cannot be read must give the zero day. As day
    // starts at 0, the parser has to write that value itself.
    EXPECT_EQ(day, c.Stored);
  } else if (c.Type == kFieldTime) {
    std::int32_t milliseconds = 0;
    EXPECT_EQ(TextToTimeValue(c.Text, s, milliseconds), c.Ok);
    EXPECT_EQ(milliseconds, c.Stored);
  } else {
    double milliseconds = 0;
    EXPECT_EQ(TextToTimeStampValue(c.Text, s, milliseconds), c.Ok);
    EXPECT_EQ(milliseconds, c.Stored);
  }
}

// What a date reads as when its text is refused.
const std::int32_t kZero = kDateTimeZeroDay;

// Refused dates give the zero day, refused times 0, and refused timestamps the zero day at
// midnight. A time alone is a valid timestamp on the zero day, but a bad time after a good date
// discards the date as well. "1:05 PM" is 785 minutes, or 47100000 milliseconds.
INSTANTIATE_TEST_SUITE_P(
    LanguageZero, TextParseTest,
    ::testing::Values(
        TParseCase{kFieldDate, "2001-02-03", true, 730519.0},
        TParseCase{kFieldDate, "0001-01-01", true, 1.0},
        TParseCase{kFieldDate, "2000-02-29", true, 730179.0},
        TParseCase{kFieldDate, "2001-13-03", false, kZero},
        TParseCase{kFieldDate, "2001-02-29", false, kZero},
        TParseCase{kFieldDate, "03/02/2001", false, kZero},
        TParseCase{kFieldDate, "", false, kZero}, TParseCase{kFieldDate, "yesterday", false, kZero},
        TParseCase{kFieldTime, "13:05:09", true, 47109000.0},
        TParseCase{kFieldTime, "13:05", true, 47100000.0},
        TParseCase{kFieldTime, "1:05 PM", true, 47100000.0},
        TParseCase{kFieldTime, "24:00:00", false, 0.0}, TParseCase{kFieldTime, "12:60", false, 0.0},
        TParseCase{kFieldTime, "noon", false, 0.0},
        TParseCase{kFieldTimeStamp, "2001-02-03 13:05:09", true,
                   730519.0 * kMSecsPerDay + 47109000},
        TParseCase{kFieldTimeStamp, "2001-02-03", true, 730519.0 * kMSecsPerDay},
        TParseCase{kFieldTimeStamp, "13:05:09", true, 1.0 * kZero* kMSecsPerDay + 47109000},
        TParseCase{kFieldTimeStamp, "2001-02-03 25:00", false, 1.0 * kZero* kMSecsPerDay},
        TParseCase{kFieldTimeStamp, "soon", false, 1.0 * kZero* kMSecsPerDay}));

TEST(TextFormsTest, TheDayNumbersOfTheParseTableAreThoseOfTheCalendar) {
  // The parse table holds plain numbers; this ties them to calendar dates. The two lie 340 days
  // apart.
  EXPECT_EQ(Day(2001, 2, 3), 730519);
  EXPECT_EQ(Day(2000, 2, 29), 730179);
}

TEST(TextToDateTimeValueTest, ConvertsTheBufferInPlace) {
  const TLanguageSettings& s = NoLanguage();
  struct Case {
    std::uint8_t Type;
    const char* Text;
    bool Ok;
    std::vector<std::uint8_t> Value;
  };
  // The size follows the argument's type: 4 bytes for a day or a time and 8 for a timestamp. A
  // literal therefore needs its type written out, as in std::int32_t{0}.
  auto bytes = [](auto V) {
    std::vector<std::uint8_t> b(sizeof(V));
    std::memcpy(b.data(), &V, sizeof(V));
    return b;
  };
  const Case cases[] = {
      {kFieldDate, "2001-02-03", true, bytes(Day(2001, 2, 3))},
      {kFieldDate, "2001-13-03", false, bytes(kDateTimeZeroDay)},
      {kFieldTime, "13:05:09", true, bytes(Ms(13, 5, 9))},
      {kFieldTime, "99:00", false, bytes(std::int32_t{0})},
      {kFieldTimeStamp, "2001-02-03 08:00", true, bytes(Stamp(Day(2001, 2, 3), Ms(8, 0, 0)))},
      {kFieldTimeStamp, "x", false, bytes(Stamp(kDateTimeZeroDay, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    std::array<std::uint8_t, 32> buffer{};
    std::memcpy(buffer.data(), c.Text, std::strlen(c.Text) + 1);
    // Unreadable text returns false but is still replaced, by the same fallback values that the
    // single parsers give.
    EXPECT_EQ(TextToDateTimeValue(buffer, c.Type, s), c.Ok);
    std::vector<std::uint8_t> expected = c.Value;
    expected.resize(buffer.size(), 0);  // nothing of the text is left behind
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), expected);
  }

  // Other types are left alone.
  std::array<std::uint8_t, 16> text{'1', '2', 0};
  const auto before = text;
  // True here means that there was nothing to convert.
  EXPECT_TRUE(TextToDateTimeValue(text, kFieldInteger, s));
  EXPECT_EQ(text, before);

  // A buffer too small for the value is refused without a change.
  std::array<std::uint8_t, 4> small{'x', 0};
  // A timestamp needs 8 bytes and there are 4. Unlike unreadable text, this leaves the buffer as
  // it was, without a fallback value.
  EXPECT_FALSE(TextToDateTimeValue(small, kFieldTimeStamp, s));
  EXPECT_EQ(small[0], 'x');
}

// ---- Validity of constant texts -------------------------------------------------

TEST(IsValidValueTextTest, AcceptsTheConstantsOfEachType) {
  const TLanguageSettings& s = NoLanguage();
  struct Case {
    std::uint8_t Type;
    const char* Text;
    bool Valid;
  };
  // Empty text passes for the number and date types tried, and the words are recognized in either
  // case. DATE suits dates, TIME suits times, and a timestamp takes both as well as NOW. Numbers
  // must fit the type's range, and "12,5" fails because the decimal separator of language 0 is a
  // point.
  const Case cases[] = {
      {kFieldString, "anything at all", true},
      {kFieldBytes, "x", true},
      {kFieldVarBytes, "x", true},
      {kFieldSmallInt, "", true},
      {kFieldDate, "", true},
      {kFieldBoolean, "TRUE", true},
      {kFieldBoolean, "false", true},
      {kFieldBoolean, "yes", false},
      {kFieldSmallInt, "-32768", true},
      {kFieldSmallInt, "70000", false},
      {kFieldInteger, "2147483647", true},
      {kFieldInteger, "2147483648", false},
      {kFieldInteger, "12.5", false},
      {kFieldWord, "65535", true},
      {kFieldWord, "-1", false},
      {kFieldFloat, "12.5", true},
      {kFieldFloat, "12,5", false},
      {kFieldBcd, "-123.4567", true},
      {kFieldBcd, "1.2.3", false},
      {kFieldDate, "date", true},
      {kFieldDate, "2001-02-03", true},
      {kFieldDate, "TIME", false},
      {kFieldDate, "2001-02-30", false},
      {kFieldTime, "Time", true},
      {kFieldTime, "13:05:09", true},
      {kFieldTime, "NOW", false},
      {kFieldTimeStamp, "now", true},
      {kFieldTimeStamp, "DATE", true},
      {kFieldTimeStamp, "time", true},
      {kFieldTimeStamp, "2001-02-03", true},
      {kFieldTimeStamp, "2001-02-03 13:05:09", true},
      {kFieldTimeStamp, "13:05", true},
      {kFieldTimeStamp, "today", false},
      {kFieldBlob, "whatever", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidValueText(c.Text, c.Type, s), c.Valid)
        << "type " << int(c.Type) << " text '" << c.Text << "'";
  }
}

// A plain conversion to a narrower type would be risky for such words: 256 would lose its set bit.
TEST(NormalizeBooleanTest, EveryNonzeroWordIsTrue) {
  EXPECT_EQ(NormalizeBoolean(0), 0);
  EXPECT_EQ(NormalizeBoolean(1), 1);
  EXPECT_EQ(NormalizeBoolean(2), 1);
  EXPECT_EQ(NormalizeBoolean(65535), 1);
}

// ---- Settings from locale items -------------------------------------------------

// Locale items from a table; an item not in the table is missing.
TLocaleItemReader Items(std::map<TLocaleItem, std::string> Table) {
  // The reader owns the table, which is moved into it, so it may outlive the call that made it.
  // The index is ignored: a name item in the table would give the same text for each month or day.
  return [Table = std::move(Table)](TLocaleItem Item, int) -> std::optional<std::string> {
    const auto it = Table.find(Item);
    // No value means that the item is missing, which is not the same as an item that is present
    // but empty.
    if (it == Table.end()) return std::nullopt;
    return it->second;
  };
}

TEST(LocaleItemsTest, MissingItemsTakeTheirDefaults) {
  // These defaults are not the conventions of language 0: the date is M/d/yyyy instead of
  // yyyy-mm-dd, and the clock has 12 hours.
  const TLanguageSettings s = BuildLanguageSettings(Items({}));
  EXPECT_EQ(s.CurrencyString, "$");
  EXPECT_EQ(s.CurrencyFormat, 0);
  EXPECT_EQ(s.NegCurrFormat, 0);
  EXPECT_EQ(s.ThousandSeparator, ',');
  EXPECT_EQ(s.DecimalSeparator, '.');
  // A missing item gives 0 decimals, while one that is no number gives 2, as the next test shows.
  EXPECT_EQ(s.CurrencyDecimals, 0);
  EXPECT_EQ(s.DateSeparator, '/');
  EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(s.LongDateFormat, "dddd, MMMM dd, yyyy");
  EXPECT_EQ(s.TimeSeparator, ':');
  EXPECT_EQ(s.TimeAMString, "AM");
  EXPECT_EQ(s.TimePMString, "PM");
  EXPECT_EQ(s.ShortTimeFormat, "h:mm AMPM");
  EXPECT_EQ(s.LongTimeFormat, "h:mm:ss AMPM");
  EXPECT_EQ(s.ShortMonthNames[2], "Mar");
  EXPECT_EQ(s.LongDayNames[0], "Sunday");
}

TEST(LocaleItemsTest, NumberItemsThatAreNoNumberTakeTheSecondDefault) {
  const TLanguageSettings s = BuildLanguageSettings(Items({{TLocaleItem::ICurrDigits, "x"},
                                                           {TLocaleItem::ICurrency, "3"},
                                                           {TLocaleItem::INegCurr, "?"}}));
  EXPECT_EQ(s.CurrencyDecimals, 2);
  EXPECT_EQ(s.CurrencyFormat, 3);
  EXPECT_EQ(s.NegCurrFormat, 0);
}

TEST(LocaleItemsTest, SeparatorsAreSingleCharacters) {
  const TLanguageSettings s = BuildLanguageSettings(Items({{TLocaleItem::SThousand, ""},
                                                           {TLocaleItem::SDecimal, ","},
                                                           {TLocaleItem::SDate, ". "},
                                                           {TLocaleItem::STime, "."}}));
  EXPECT_EQ(s.ThousandSeparator, '\0');  // an empty item: no separator
  EXPECT_EQ(s.DecimalSeparator, ',');
  EXPECT_EQ(s.DateSeparator, '/');  // longer than one character: the default
  EXPECT_EQ(s.TimeSeparator, '.');
}

TEST(LocaleItemsTest, TimeFormatsFollowTheClockAndLeadingZeroItems) {
  // TLZero "1" asks for a leading zero in the hour and Time "1" for the 24-hour clock. The two are
  // independent, so the table goes through the four combinations.
  struct Case {
    const char* TLZero;
    const char* Time;
    const char* Short;
    const char* Long;
  };
  const Case cases[] = {
      {"0", "0", "h:mm AMPM", "h:mm:ss AMPM"},
      {"1", "0", "hh:mm AMPM", "hh:mm:ss AMPM"},
      {"0", "1", "h:mm", "h:mm:ss"},
      {"1", "1", "hh:mm", "hh:mm:ss"},
  };
  for (const Case& c : cases) {
    const TLanguageSettings s = BuildLanguageSettings(
        Items({{TLocaleItem::ITLZero, c.TLZero}, {TLocaleItem::ITime, c.Time}}));
    EXPECT_EQ(s.ShortTimeFormat, c.Short);
    EXPECT_EQ(s.LongTimeFormat, c.Long);
  }
}

TEST(LocaleItemsTest, DayNamesStartOnSunday) {
  // The reader puts the index it was asked for into the text, so the results show which index
  // filled which place.
  const TLanguageSettings s = BuildLanguageSettings([](TLocaleItem Item, int Index) {
    if (Item == TLocaleItem::SDayName)
      return std::optional<std::string>("day" + std::to_string(Index));
    if (Item == TLocaleItem::SAbbrevMonthName) {
      return std::optional<std::string>("m" + std::to_string(Index));
    }
    // Other items are missing, the short day names among them, so these fall back to their English
    // defaults.
    return std::optional<std::string>();
  });
  // The items count from Monday as 1 to Sunday as 7, while the array begins on Sunday. Index 7
  // therefore lands in place 0 and the others keep their number.
  EXPECT_EQ(s.LongDayNames[0], "day7");
  EXPECT_EQ(s.LongDayNames[1], "day1");
  EXPECT_EQ(s.LongDayNames[6], "day6");
  EXPECT_EQ(s.ShortDayNames[0], "Sun");
  EXPECT_EQ(s.ShortMonthNames[0], "m1");
  EXPECT_EQ(s.ShortMonthNames[11], "m12");
}

// ---- Languages from locale data -----------------------------------------------------

TEST(LocaleLanguagesTest, GermanFrenchAndBritishConventions) {
  const TLanguageSettings de = BuildLanguageSettings(kGerman, 0);
  EXPECT_EQ(de.DecimalSeparator, ',');
  EXPECT_EQ(de.ThousandSeparator, '.');
  EXPECT_EQ(de.DateSeparator, '.');
  EXPECT_EQ(de.ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(de.LongTimeFormat, "hh:mm:ss");
  // Currency signs and names are bytes of the language's code page, not UTF-8, and so are the
  // accented letters below.
  EXPECT_EQ(de.CurrencyString, "\x80");  // the euro sign in windows-1252
  EXPECT_EQ(de.CurrencyFormat, 3);       // 1 $
  EXPECT_EQ(de.NegCurrFormat, 8);        // -1 $
  EXPECT_EQ(de.CurrencyDecimals, 2);
  EXPECT_EQ(de.LongMonthNames[2], "M\xE4rz");
  EXPECT_EQ(de.LongDayNames[0], "Sonntag");

  const TLanguageSettings fr = BuildLanguageSettings(kFrench, 0);
  EXPECT_EQ(fr.DecimalSeparator, ',');
  EXPECT_EQ(fr.ThousandSeparator, '\xA0');  // a no-break space
  EXPECT_EQ(fr.DateSeparator, '/');
  EXPECT_EQ(fr.ShortDateFormat, "dd/MM/yyyy");
  // Place 1 is Monday, as place 0 holds Sunday.
  EXPECT_EQ(fr.LongDayNames[1], "lundi");

  const TLanguageSettings uk = BuildLanguageSettings(kEnglishUk, 0);
  EXPECT_EQ(uk.DecimalSeparator, '.');
  EXPECT_EQ(uk.DateSeparator, '/');
  EXPECT_EQ(uk.ShortDateFormat, "dd/MM/yyyy");
  EXPECT_EQ(uk.CurrencyString, "\xA3");
  EXPECT_EQ(uk.CurrencyFormat, 0);
  EXPECT_EQ(uk.LongTimeFormat, "hh:mm:ss");

  const TLanguageSettings us = BuildLanguageSettings(kEnglishUs, 0);
  // No leading zeros and a 12-hour clock, where the British settings have two digits and 24 hours.
  EXPECT_EQ(us.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(us.LongTimeFormat, "h:mm:ss AMPM");
}

TEST(LocaleLanguagesTest, AnIdWithoutLocaleDataTakesEveryDefault) {
  // Ends up with the same values as a reader whose items are all missing.
  const TLanguageSettings s = BuildLanguageSettings(0x00FF, 0);
  EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(s.CurrencyString, "$");
  EXPECT_EQ(s.CurrencyDecimals, 0);
}

TEST(LocaleLanguagesTest, TextsPrintInTheLanguage) {
  // One day and one time for the languages below, chosen so that day and month differ and the hour
  // lies after noon. Swapped parts or a lost PM would be seen.
  const std::int32_t day = Day(2001, 2, 3);
  const std::int32_t time = Ms(13, 5, 9);
  EXPECT_EQ(DateValueToText(day, BuildLanguageSettings(kGerman, 0)), "03.02.2001");
  EXPECT_EQ(DateValueToText(day, BuildLanguageSettings(kEnglishUk, 0)), "03/02/2001");
  EXPECT_EQ(DateValueToText(day, BuildLanguageSettings(kEnglishUs, 0)), "2/3/2001");
  EXPECT_EQ(TimeValueToText(time, BuildLanguageSettings(kFrench, 0)), "13:05:09");
  EXPECT_EQ(TimeValueToText(time, BuildLanguageSettings(kEnglishUs, 0)), "1:05:09 PM");
}

TEST(LocaleLanguagesTest, LongDatesKeepTheirLiteralText) {
  const TDateTime date = EncodeDate(2001, 2, 3);
  const TLanguageSettings es = BuildLanguageSettings(0x0C0A, 0);
  // The format "dddddd" stands for the long date. The "de" in it is literal text, although "d" is
  // also a format letter. The expected string is split after \xE1 because the letters "bad" would
  // otherwise be read as more hex digits of the escape.
  EXPECT_EQ(FormatDateTime("dddddd", date, es),
            "s\xE1"
            "bado, 3 de febrero de 2001");
  // Japanese text is double-byte: no trail byte may be read as a format letter.
  const TLanguageSettings ja = BuildLanguageSettings(0x0411, 0);
  EXPECT_EQ(FormatDateTime("dddddd", date, ja),
            Utf8ToCodePage("2001\u5E742\u67083\u65E5\u571F\u66DC\u65E5", 932));
  EXPECT_EQ(DateValueToText(Day(2001, 2, 3), ja), "2001/02/03");
}

// Dates, times and timestamps printed under a language read back as the same
// values; seeded, a few hundred values per language.
TEST(LocaleLanguagesTest, TextFormsRoundTrip) {
  std::mt19937 random(20011);
  std::uniform_int_distribution<std::int32_t> days(1, 3652059);
  // Whole seconds, since the printed times carry no milliseconds and could not give them back.
  std::uniform_int_distribution<std::int32_t> seconds(0, 86399);
  // The 0 has its type written out because the elements of the list must agree in type.
  for (std::uint16_t language : {std::uint16_t{0}, kGerman, kFrench, kEnglishUk, kEnglishUs}) {
    SCOPED_TRACE(language);
    const TLanguageSettings s = BuildLanguageSettings(language, 0);
    for (int i = 0; i < 300; ++i) {
      const std::int32_t day = days(random);
      const std::int32_t time = seconds(random) * 1000;
      // 0 lies outside the days drawn, so a parser that wrote nothing could not pass by chance.
      std::int32_t dayBack = 0;
      ASSERT_TRUE(TextToDateValue(DateValueToText(day, s), s, dayBack)) << DateValueToText(day, s);
      EXPECT_EQ(dayBack, day);
      std::int32_t timeBack = 0;
      ASSERT_TRUE(TextToTimeValue(TimeValueToText(time, s), s, timeBack));
      EXPECT_EQ(timeBack, time);
      const double stamp = Stamp(day, time);
      double stampBack = 0;
      // For a time of 0 the text is a date alone, and it must still read back as midnight of that
      // day.
      ASSERT_TRUE(TextToTimeStampValue(TimeStampValueToText(stamp, s), s, stampBack));
      // Exact equality is right here: stamps are whole milliseconds up to about 3.2e14, which a
      // double holds without rounding.
      EXPECT_EQ(stampBack, stamp);
    }
  }
}

}  // namespace
}  // namespace norvik
