/*
 * Checks the conversions between text and dates, times, floats, currency, integers and booleans,
 * mostly through tables of input and expected output. Rejected table rows are usually tried
 * through both forms of a parser: the Try form must return false, and the raising form must give
 * the exact message, which ErrorOf catches. Parsed dates and times are decoded into fixed text by
 * Ymd and Hms, so those checks do not lean on the formatter. Settings are passed to the calls, but
 * the clock and the current code page are shared state: tests fix the clock with a scoped object,
 * and the one that changes the code page sets it back.
 */
#include "platform/core/conversions.h"

#include <gtest/gtest.h>

#include "platform/core/code_page.h"

#include <cmath>
#include <limits>

#include "support/temp_dir.h"

namespace norvik {
namespace {

// The tables count on these defaults: month/day/year dates, a 12-hour clock, '.' for decimals, ','
// for thousands and '$' for currency.
const TFormatSettings& US() { return DefaultFormatSettings(); }

// Sets three fields; the others, such as the time separator and the two-digit-year window, keep
// the defaults of TFormatSettings.
TFormatSettings Settings(std::string shortDate, char dateSep, char decimal = '.') {
  TFormatSettings fs;
  fs.ShortDateFormat = std::move(shortDate);
  fs.DateSeparator = dateSep;
  fs.DecimalSeparator = decimal;
  return fs;
}

// The conversion error message of a failing call, or "" when it did not raise.
template <typename F>
std::string ErrorOf(F&& f) {
  // Another exception type is not caught here and fails the test by itself. A call that should
  // raise but doesn't yields "", which then differs from the expected message.
  try {
    f();
  } catch (const EConvertError& e) {
    return e.Message;
  }
  return "";
}

// Pads the year to four digits, so year 1 shows as 0001 and can't pass for 2001.
std::string Ymd(TDateTime d) {
  int y, m, dd;
  DecodeDate(d, y, m, dd);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
  return buf;
}

// Prints the milliseconds too, which shows whether ".5" was read as 5 or as 500.
std::string Hms(TDateTime d) {
  int h, n, s, z;
  DecodeTime(d, h, n, s, z);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", h, n, s, z);
  return buf;
}

// ---- Dates ----------------------------------------------------------------------

TEST(StrToDate, OrdersSeparatorsAndTwoDigitYears) {
  test::FixedClock clock(2026, 6, 15);  // window 50: two-digit years 1976..2075
  // The order of day, month and year comes from the short date format, and the separator from its
  // own field. The three settings cover the three orders, so "01-02-03" under ymd starts with the
  // year.
  const TFormatSettings mdy = Settings("M/d/yyyy", '/');
  const TFormatSettings dmy = Settings("dd.MM.yyyy", '.');
  const TFormatSettings ymd = Settings("yyyy-mm-dd", '-');
  // Years of one or two digits go through the window: 75 gives 2075, 76 gives 1976 (2026 - 50) and
  // 1 gives 2001. Three digits are taken as written, so 001 is year 1. A missing year comes from
  // the clock. One trailing separator is accepted, but a different separator, trailing text or a
  // fifth year digit is refused. 1900 is no leap year, 2000 is one.
  struct Case {
    const TFormatSettings* fs;
    const char* text;
    const char* expected;  // "" = invalid
  } cases[] = {
      {&mdy, "2/3/2001", "2001-02-03"},
      {&mdy, "02/03/2001", "2001-02-03"},
      {&mdy, " 2 / 3 / 2001 ", "2001-02-03"},
      {&mdy, "2/3/01", "2001-02-03"},
      {&mdy, "2/3/75", "2075-02-03"},
      {&mdy, "2/3/76", "1976-02-03"},
      {&mdy, "2/3/1", "2001-02-03"},
      {&mdy, "2/3/001", "0001-02-03"},
      {&mdy, "2/3", "2026-02-03"},
      {&mdy, "2/3/2001/", "2001-02-03"},
      {&mdy, "2/29/2024", "2024-02-29"},
      {&mdy, "2/29/2023", ""},
      {&mdy, "2/29/1900", ""},
      {&mdy, "2/29/2000", "2000-02-29"},
      {&mdy, "13/1/2001", ""},
      {&mdy, "2-3-2001", ""},
      {&mdy, "2/3/2001x", ""},
      {&mdy, "", ""},
      {&mdy, "2", ""},
      {&mdy, "2/3/20011", ""},
      {&dmy, "3.2.2001", "2001-02-03"},
      {&dmy, "31.12.99", "1999-12-31"},
      {&dmy, "31.12.75", "2075-12-31"},
      {&dmy, "31.12", "2026-12-31"},
      {&dmy, "31/12/1999", ""},
      {&ymd, "2001-02-03", "2001-02-03"},
      {&ymd, "01-02-03", "2001-02-03"},
      {&ymd, "2001-2-3", "2001-02-03"},
      {&ymd, "02-03", "2026-02-03"},
      {&ymd, "2001-13-03", ""},
      {&ymd, "9999-12-31", "9999-12-31"},
  };
  for (const Case& c : cases) {
    // A marker that no row expects; the check for it below proves that a failed parse leaves the
    // caller's variable alone.
    TDateTime d = -7;
    const bool ok = TryStrToDate(c.text, d, *c.fs);
    if (*c.expected) {
      EXPECT_TRUE(ok) << c.text;
      EXPECT_EQ(Ymd(d), c.expected) << c.text;
    } else {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(d, -7) << c.text;
      EXPECT_EQ(ErrorOf([&] { StrToDate(c.text, *c.fs); }),
                std::string("'") + c.text + "' is not a valid date");
    }
  }
  // Window 0 keeps the current century.
  TFormatSettings noWindow = mdy;
  // Under the window of 50 the same text would give 1999.
  noWindow.TwoDigitYearCenturyWindow = 0;
  EXPECT_EQ(Ymd(StrToDate("2/3/99", noWindow)), "2099-02-03");
  // Another year moves the window.
  test::FixedClock later(2090, 1, 1);
  // The window now starts at 2090 - 50 = 2040, so 40 is its first year and 39 moves on to 2139.
  // The newer clock counts although the first one is still in scope.
  EXPECT_EQ(Ymd(StrToDate("2/3/40", mdy)), "2040-02-03");
  EXPECT_EQ(Ymd(StrToDate("2/3/39", mdy)), "2139-02-03");
}

TEST(StrToTime, TwentyFourHourAndAmPm) {
  // With an AM or PM mark the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12, and 13 PM and
  // 0:30 AM are refused. The mark may stand before or after the time and needs no blank. Without
  // one the hour runs from 0 to 23, and a lone number is an hour.
  struct Case {
    const char* text;
    const char* expected;  // "" = invalid
  } cases[] = {
      {"13:05:09", "13:05:09.000"},
      {"13:05", "13:05:00.000"},
      {"13", "13:00:00.000"},
      {" 1 : 5 : 9 ", "01:05:09.000"},
      {"1:05 PM", "13:05:00.000"},
      {"1:05pm", "13:05:00.000"},
      {"12:00 AM", "00:00:00.000"},
      {"12:00 PM", "12:00:00.000"},
      {"12:30:15 am", "00:30:15.000"},
      {"PM 1:05", "13:05:00.000"},
      {"AM 11:59:59", "11:59:59.000"},
      {"13:00 PM", ""},
      {"0:30 AM", ""},
      {"13:05:09.5", "13:05:09.005"},  // the library reads milliseconds as a number
      {"13:05:09.250", "13:05:09.250"},
      {"24:00", ""},
      {"12:60", ""},
      {"12:30:60", ""},
      {"12:", ""},
      {"12:30x", ""},
      {"", ""},
      {"PM", ""},
  };
  for (const Case& c : cases) {
    TDateTime t = -7;
    const bool ok = TryStrToTime(c.text, t, US());
    if (*c.expected) {
      EXPECT_TRUE(ok) << c.text;
      EXPECT_EQ(Hms(t), c.expected) << c.text;
    } else {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(ErrorOf([&] { StrToTime(c.text, US()); }),
                std::string("'") + c.text + "' is not a valid time");
    }
  }
  // Other AM/PM strings of the settings are accepted besides AM and PM.
  TFormatSettings fs;
  fs.TimeAMString = "vorm.";
  fs.TimePMString = "nachm.";
  // The separator also occurs inside both marks, so "3.15 nachm." checks that the final dot is
  // read as part of the mark.
  fs.TimeSeparator = '.';
  EXPECT_EQ(Hms(StrToTime("3.15 nachm.", fs)), "15:15:00.000");
  EXPECT_EQ(Hms(StrToTime("3.15 PM", fs)), "15:15:00.000");
}

TEST(StrToDateTime, DateTimeOrTimeAlone) {
  test::FixedClock clock(2026, 6, 15);
  TDateTime v;
  ASSERT_TRUE(TryStrToDateTime("2/3/2001 1:05:09 PM", v, US()));
  EXPECT_EQ(Ymd(v) + " " + Hms(v), "2001-02-03 13:05:09.000");
  ASSERT_TRUE(TryStrToDateTime("2/3/2001", v, US()));
  EXPECT_EQ(Ymd(v) + " " + Hms(v), "2001-02-03 00:00:00.000");
  ASSERT_TRUE(TryStrToDateTime("13:30", v, US()));  // a time alone is day 0
  EXPECT_EQ(Ymd(v) + " " + Hms(v), "1899-12-30 13:30:00.000");
  // Before 1899-12-30 the time is subtracted, so it still decodes forward from midnight.
  ASSERT_TRUE(TryStrToDateTime("12/29/1899 6:00", v, US()));
  // Day -1 is 1899-12-29 and 6:00 is a quarter of a day, so the value is -1 - 0.25, not -0.75.
  EXPECT_DOUBLE_EQ(v, -1.25);
  const TFormatSettings ymd = Settings("yyyy-mm-dd", '-');
  ASSERT_TRUE(TryStrToDateTime("2001-02-03 13:05", v, ymd));
  EXPECT_EQ(Ymd(v) + " " + Hms(v), "2001-02-03 13:05:00.000");
  EXPECT_FALSE(TryStrToDateTime("2001-02-30 13:05", v, ymd));
  EXPECT_FALSE(TryStrToDateTime("2/3/2001 25:00", v, US()));
  // As the library: nothing is checked after a time that scanned.
  EXPECT_TRUE(TryStrToDateTime("2/3/2001 10:00 xyz", v, US()));
  // The date parser alone refuses a time after the date, unlike the combined one.
  EXPECT_FALSE(TryStrToDate("2/3/2001 10:00", v, US()));
  EXPECT_EQ(ErrorOf([] { StrToDateTime("tomorrow", US()); }),
            "'tomorrow' is not a valid date and time");
  EXPECT_EQ(StrToDateTimeDef("x", 5.5, US()), 5.5);
}

// ---- FormatDateTime -------------------------------------------------------------

TEST(FormatDateTime, EveryFormatLetter) {
  // Year, month, day, hour, minute, second and millisecond all differ, so a letter that prints the
  // wrong field shows up. The other value has hour 0, for the 12 AM case.
  const TDateTime v = EncodeDateTime(2001, 2, 3, 13, 5, 9, 7);
  const TDateTime morning = EncodeDateTime(2009, 11, 22, 0, 7, 0, 0);
  // An AM/PM mark later in the format already turns h into a 12-hour field: 13 prints as 1 and 0
  // as 12. The mark copies the case of the format, while ampm takes the text of the settings. The
  // letter m means minutes right after h and the month elsewhere; n means minutes in either place.
  // Quoted text is copied unread. The c format drops the time at midnight.
  struct Case {
    TDateTime value;
    const char* format;
    const char* expected;
  } cases[] = {
      {v, "", "2/3/2001 1:05:09 PM"},
      {v, "c", "2/3/2001 1:05:09 PM"},
      {EncodeDate(2001, 2, 3), "c", "2/3/2001"},
      {v, "d dd ddd dddd", "3 03 Sat Saturday"},
      {v, "ddddd", "2/3/2001"},
      {v, "dddddd", "Saturday, February 03, 2001"},
      {v, "m mm mmm mmmm", "2 02 Feb February"},
      {v, "yy yyyy y", "01 2001 01"},
      {v, "h hh n nn s ss z zzz", "13 13 5 05 9 09 7 007"},
      {v, "hh:mm:ss", "13:05:09"},
      {v, "h:m", "13:5"},
      {v, "hh:mm mm", "13:05 02"},     // only the m right after h is minutes
      {v, "hh:mm am/pm", "01:05 pm"},
      {v, "hh:mm AM/PM", "01:05 PM"},
      {v, "h:mm a/p", "1:05 p"},
      {v, "h:mm ampm", "1:05 PM"},
      {morning, "h:nn AM/PM", "12:07 AM"},
      {morning, "hh:nn", "00:07"},
      {v, "t", "1:05 PM"},
      {v, "tt", "1:05:09 PM"},
      {v, "aaa aaaa", "Sat Saturday"},
      {v, "yyyy/mm/dd", "2001/02/03"},
      {v, "'Date:' dd \"of\" mmmm", "Date: 03 of February"},
      {v, "x'hh'x", "xhhx"},
      {v, "yyyymmdd", "20010203"},
      {EncodeDate(1, 1, 1), "yyyy-mm-dd", "0001-01-01"},
      {EncodeDate(9999, 12, 31), "dddd", "Friday"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateTime(c.format, c.value, US()), c.expected) << c.format;

  // Separators come from the settings.
  TFormatSettings de = Settings("dd.MM.yyyy", '.');
  // The '/' and ':' of a format stand for the separators of the settings, so "dd/mm/yyyy hh:nn"
  // prints with dots throughout.
  de.TimeSeparator = '.';
  de.LongTimeFormat = "hh:mm:ss";
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", v, de), "03.02.2001 13.05");
  EXPECT_EQ(DateToStr(v, de), "03.02.2001");
  EXPECT_EQ(TimeToStr(v, de), "13.05.09");
  EXPECT_EQ(DateTimeToStr(v, de), "03.02.2001 13.05.09");
}

TEST(FormatDateTime, ValuesOutsideTheCalendarPrintNoNames) {
  // Such a value decodes as zeros; it has no month or weekday to name.
  for (double value : {-693600.0, -1e7, 3e9, 2958466.0}) {
    // The limits are tested closely: 2958466 is the day after 9999-12-31, and -693600 is seven
    // days before 0001-01-01. The numeric fields print zeros, and the six name fields print
    // nothing between their bars.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd|mmm|mmmm|ddd|dddd|aaa|aaaa", value, US()),
              "0000-00-00||||||")
        << value;
  }
}

TEST(FormatDateTime, LanguageZeroForms) {
  TFormatSettings l0 = Settings("yyyy-mm-dd", '-');
  l0.LongTimeFormat = "hh:mm:ss";
  const TDateTime v = EncodeDateTime(2001, 2, 3, 13, 5, 9, 0);
  EXPECT_EQ(DateToStr(v, l0), "2001-02-03");
  EXPECT_EQ(TimeToStr(v, l0), "13:05:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2001, 2, 3), l0), "2001-02-03");
  TDateTime back;
  // The text holds whole seconds and the value has no milliseconds, so the round trip loses
  // nothing.
  ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(v, l0), back, l0));
  EXPECT_DOUBLE_EQ(back, v);
}

TEST(FormatDateTime, DoubleByteTextIsNeverReadAsFormatLetters) {
  // In Shift-JIS the character for "year" ends in the byte 'N' (minutes).
  SetCurrentCodePage(kCodePageShiftJis);
  // Minute 8 differs from the other fields, so a trail byte wrongly read as the minutes letter
  // would put an 8 in the text.
  const TDateTime v = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);
  const std::string year = "\x94N", month = "\x8c\x8e";
  EXPECT_EQ(FormatDateTime("yyyy" + year + "m" + month, v, DefaultFormatSettings()),
            "2024" + year + "5" + month);
  // The code page outlives this test, so it must be set back. The check above is an EXPECT because
  // a failed ASSERT would return before this line.
  SetCurrentCodePage(kCodePageWindows1252);
  // Under a single-byte code page the same bytes are a letter again.
  EXPECT_EQ(FormatDateTime("\x94N", v, DefaultFormatSettings()), "\x94" "8");
}

// ---- Floats ---------------------------------------------------------------------

TEST(FloatToStr, GeneralFormatFifteenDigits) {
  // Values are rounded to 15 significant digits and trailing zeros dropped, so 0.1 + 0.2 prints as
  // 0.3. 1E14 still fits in 15 digits, while 1E15 needs 16 and switches to the exponent form. At
  // the small end 0.0001 is written out and 1E-5 is not. Negative zero loses its sign.
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0.1 + 0.2, "0.3"},
      {1e15, "1E15"},
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {1e-5, "1E-5"},
      {1e-4, "0.0001"},
      {0.00012345, "0.00012345"},
      {-0.0, "0"},
      {0.0, "0"},
      {1e300, "1E300"},
      {-1.5e-300, "-1.5E-300"},
      {1.7976931348623157e308, "1.79769313486232E308"},
      {5e-324, "4.94065645841247E-324"},
      {123456789012345678.0, "1.23456789012346E17"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {-2.5, "-2.5"},
      {100, "100"},
      {9.9999999999999999e22, "1E23"},
      {0.999999999999999944, "1"},
      {123.456, "123.456"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value, US()), c.expected) << c.value;
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  // General output has no thousand separators, so the decimal comma is the one change here.
  EXPECT_EQ(FloatToStr(-1234.5, comma), "-1234,5");
  EXPECT_EQ(FloatToStr(1.5e-10, comma), "1,5E-10");
}

TEST(FloatToStrF, FixedNumberExponentCurrency) {
  // For ffExponent the last number is the least count of exponent digits: 2 gives +03, while 0
  // gives a plain -4. The one before it counts significant digits.
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffExponent, 4, 2, US()), "1.235E+03");
  EXPECT_EQ(FloatToStrF(-0.00012, TFloatFormat::ffExponent, 3, 0, US()), "-1.20E-4");
  EXPECT_EQ(FloatToStrF(1234567.125, TFloatFormat::ffNumber, 15, 2, US()), "1,234,567.13");
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffFixed, 15, 0, US()), "1235");
  EXPECT_EQ(FloatToStrF(0.5, TFloatFormat::ffFixed, 15, 3, US()), "0.500");
  // A negative value that rounds to zero keeps its minus, whereas negative zero two lines below
  // does not.
  EXPECT_EQ(FloatToStrF(-0.001, TFloatFormat::ffFixed, 15, 2, US()), "-0.00");
  EXPECT_EQ(FloatToStrF(0.0, TFloatFormat::ffFixed, 15, 2, US()), "0.00");
  EXPECT_EQ(FloatToStrF(-0.0, TFloatFormat::ffNumber, 15, 1, US()), "0.0");
  EXPECT_EQ(FloatToStrF(1e20, TFloatFormat::ffFixed, 15, 2, US()), "1E20");  // too many digits
  EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffGeneral, 6, 0, US()), "1234.57");
  // Four digits before the point exceed a precision of 3, so the exponent form takes over; with 6
  // the value was written out.
  EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffGeneral, 3, 2, US()), "1.23E03");
  EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, US()), "($1,234.50)");
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffCurrency, 15, 2, US()), "$1,234.50");
  TFormatSettings eu;
  eu.CurrencyString = "EUR";
  // Format 3 puts the amount first, then a blank and the currency text. Negative format 8 does the
  // same with a leading minus, where the default uses parentheses.
  eu.CurrencyFormat = 3;
  eu.NegCurrFormat = 8;
  eu.ThousandSeparator = '.';
  eu.DecimalSeparator = ',';
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffCurrency, 15, 2, eu), "1.234,50 EUR");
  EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, eu), "-1.234,50 EUR");
}

// Sections run positive, negative, zero, and are chosen after rounding: -0.001 becomes 0.00 and
// lands in the zero section. Without such a section it falls back to the first one and keeps its
// minus.
TEST(FormatFloat, FormatStrings) {
  // A 0 forces a digit and a # leaves it out when not needed, but digits before the point are not
  // cut: "0.00" prints all of 1234567.89. Ties round away from zero, judged on the stored value:
  // 0.125 is exact and gives 0.13. E+ writes the sign of a positive exponent and E- leaves it out.
  struct Case {
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {"0.00", 1234567.891, "1234567.89"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0", 999.5, "1,000"},
      {"#.##", 1, "1"},
      {"#.##", 0.5, ".5"},
      {"0.##", 1.5, "1.5"},
      {"#", 0, ""},
      {"0", 0.5, "1"},        // half away from zero
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 0.125, "0.13"},
      {"0.00", 2.675, "2.67"},  // the double lies below 2.675
      {"00000", 12.5, "00013"},
      {"000.000", 2.675, "002.675"},
      {".00", 12.5, "12.50"},
      {"0.00E+00", 1234567.891, "1.23E+06"},
      {"0.00E+00", -0.001, "-1.00E-03"},
      {"0.00E-00", 1234.5, "1.23E03"},
      {"0.###E-0", 0.125, "1.25E-1"},
      {"0.00E+00", 0, "0.00E+00"},
      {"#,##0.00;(#,##0.00);zero", 1234.5, "1,234.50"},
      {"#,##0.00;(#,##0.00);zero", -1234.5, "(1,234.50)"},
      {"#,##0.00;(#,##0.00);zero", 0, "zero"},
      {"#,##0.00;(#,##0.00);zero", -0.001, "zero"},  // rounds to zero: the zero section
      {"0.00", -0.001, "-0.00"},                     // no zero section: the minus stays
      {"0.00;(0.00)", -0.001, "-0.00"},
      {"0.0;;\"nil\"", -2.25, "-2.3"},               // an empty section falls back to the first
      {"\"$\"#,##0.00", -5, "-$5.00"},
      {"'Total: '0.0", 3.14159, "Total: 3.1"},
      {"0.0 %", 12.34, "12.3 %"},
      {"", 0.1 + 0.2, "0.3"},
      {"0.000000000000000000", 0.1, "0.100000000000000006"},  // 18 digits, as the extended value showed
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFloat(c.format, c.value, US()), c.expected) << c.format << " " << c.value;
  TFormatSettings eu;
  eu.ThousandSeparator = '.';
  eu.DecimalSeparator = ',';
  // The comma and point in the pattern are placeholders; the printed characters come from the
  // settings.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, eu), "1.234.567,89");
}

TEST(StrToFloat, WhatParses) {
  // Blanks around the number are skipped, but a tab is refused. One side of the point may be
  // empty, not both. Thousand separators are refused even where they are well placed, and 1e400
  // fails instead of turning into infinity.
  struct Case {
    const char* text;
    double value;
    bool ok;
  } cases[] = {
      {"1.5", 1.5, true},          {" -1.5 ", -1.5, true},      {"+2", 2, true},
      {".5", 0.5, true},           {"5.", 5, true},             {"1e3", 1000, true},
      {"1E-3", 0.001, true},       {"-1.25e+2", -125, true},    {"0", 0, true},
      {"1,5", 0, false},           {"1,000", 0, false},         {"", 0, false},
      {" ", 0, false},             {".", 0, false},             {"-", 0, false},
      {"1e", 0, false},            {"1.2.3", 0, false},         {"abc", 0, false},
      {"1.5x", 0, false},          {"INF", 0, false},           {"NAN", 0, false},
      {"$1", 0, false},            {"1e400", 0, false},         {"\t1", 0, false},
  };
  for (const Case& c : cases) {
    double v = -7;
    EXPECT_EQ(TryStrToFloat(c.text, v, US()), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(ErrorOf([&] { StrToFloat(c.text, US()); }),
                std::string("'") + c.text + "' is not a valid floating point value");
    }
  }
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  EXPECT_DOUBLE_EQ(StrToFloat("1,5", comma), 1.5);
  double v;
  EXPECT_FALSE(TryStrToFloat("1.5", v, comma));
  // Round trips of printed values (15 digits come back within the last digit).
  for (double d : {0.1, 1.0 / 3, 123456.789, 1e-20, -9.87654321e200})
    EXPECT_NEAR(StrToFloat(FloatToStr(d, US()), US()), d, std::fabs(d) * 1e-14);
}

// ---- Currency text --------------------------------------------------------------

TEST(CurrencyText, StrToCurrRoundsTiesToEvenAndCurrToStrDropsZeros) {
  // Raw is the amount times 10000, so 12.5 is 125000. Ties go to the even unit: 1.00005 is 10000.5
  // units and gives 10000, while 1.00015 is 10001.5 and gives 10002. The largest amounts have 19
  // digits, more than a double can carry, so they must not pass through one.
  struct Case {
    const char* text;
    std::int64_t raw;
    const char* printed;
  } cases[] = {
      {"12.5", 125000, "12.5"},
      {"-12.50", -125000, "-12.5"},
      {"0", 0, "0"},
      {"-0", 0, "0"},
      {"0.0001", 1, "0.0001"},
      {"1.00005", 10000, "1"},       // tie: to even
      {"1.00015", 10002, "1.0002"},  // tie: to even
      {"1.000051", 10001, "1.0001"},
      {"-1.00005", -10000, "-1"},
      {"2.99999", 30000, "3"},
      {"1e2", 1000000, "100"},
      {"1.5E-3", 15, "0.0015"},
      {"123456789.1234", 1234567891234, "123456789.1234"},
      {"922337203685477.5807", INT64_MAX, "922337203685477.5807"},
      {"-922337203685477.5808", INT64_MIN, "-922337203685477.5808"},
      {"0.00005", 0, "0"},
      {"0.00015", 2, "0.0002"},
  };
  for (const Case& c : cases) {
    const Currency v = StrToCurr(c.text, US());
    EXPECT_EQ(v.Raw(), c.raw) << c.text;
    EXPECT_EQ(CurrToStr(v, US()), c.printed) << c.text;
  }
  // The first text is one unit above the largest amount.
  for (const char* bad : {"922337203685477.5808", "1e20", "abc", "", "1,5", "12.5.1"})
    EXPECT_EQ(ErrorOf([&] { StrToCurr(bad, US()); }),
              std::string("'") + bad + "' is not a valid floating point value");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345678), TFloatFormat::ffCurrency, 2, US()), "$1,234.57");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(-12345), TFloatFormat::ffFixed, 2, US()), "-1.23");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345), TFloatFormat::ffNumber, 0, US()), "1");
  EXPECT_EQ(FormatCurr("#,##0.00", Currency::FromRaw(12345678901), US()), "1,234,567.89");
  EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(125), US()), "0.01");
  // Raw -150 is exactly -0.015, a tie that prints as -0.02. The nearest double lies slightly
  // closer to zero and would round to -0.01.
  EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(-150), US()), "-0.02");
  EXPECT_EQ(FloatToCurr(2.5).Raw(), 25000);
  EXPECT_EQ(ErrorOf([] { FloatToCurr(1e300); }), "'1E300' is not a valid currency value");
}

// ---- Integers -------------------------------------------------------------------

TEST(StrToInt, WhatParses) {
  // Hexadecimal may start with $, 0x or x, after an optional sign. It may fill all 32 bits, so
  // $FFFFFFFF is -1, while $100000000 needs a 33rd and fails. Leading blanks are skipped but a
  // trailing one is refused, unlike for floats.
  struct Case {
    const char* text;
    int value;
    bool ok;
  } cases[] = {
      {"0", 0, true},           {"123", 123, true},         {"-123", -123, true},
      {"+7", 7, true},          {"  42", 42, true},         {"$FF", 255, true},
      {"0x1f", 31, true},       {"x10", 16, true},          {"-$10", -16, true},
      {"$FFFFFFFF", -1, true},  {"2147483647", 2147483647, true},
      {"-2147483648", INT32_MIN, true},
      {"2147483648", 0, false}, {"$100000000", 0, false},   {"42 ", 0, false},
      {"", 0, false},           {"-", 0, false},            {"1.0", 0, false},
      {"12a", 0, false},        {"1e3", 0, false},          {"$", 0, false},
      {"\t1", 0, false},
  };
  for (const Case& c : cases) {
    int v = -7;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(ErrorOf([&] { StrToInt(c.text); }),
                std::string("'") + c.text + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", 9), 9);
  EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
}

TEST(Conversions, BooleansAndTextHelpers) {
  bool b;
  // b has no start value; && reads it after a successful parse and not otherwise.
  EXPECT_TRUE(TryStrToBool("true", b, US()) && b);
  EXPECT_TRUE(TryStrToBool("FALSE", b, US()) && !b);
  EXPECT_TRUE(TryStrToBool("-1", b, US()) && b);
  EXPECT_EQ(ErrorOf([] { StrToBool("yes", US()); }), "'yes' is not a valid boolean value");
  EXPECT_EQ(BoolToStr(true, true), "True");
  // Without the second argument the result is numeric: -1 for true, which TryStrToBool reads back
  // above.
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  // Ignoring case, c sorts before D. A comparison by bytes would stop at the first letter and give
  // the opposite order.
  EXPECT_EQ(CompareText("abc", "ABD") < 0, true);
  EXPECT_TRUE(SameText("Now", "NOW"));
}

}  // namespace
}  // namespace norvik
