/*
 * Checks the routines that turn dates into text and back in the program's date formats, and the
 * dataset fields that show dates through them. The table-driven tests run rows of input through a
 * routine and compare results, while a random round trip ties writing, reading and converting
 * together. The routines take their system format and separator from the shared Settings(), so a
 * test that changes one does so before the call that depends on it. Reading a bad text gives date
 * 0, which in turn is written as empty text. Messages meant for the user are caught by a
 * NoticeRecorder.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/date_text.h"
#include "notice_recorder.h"
#include "platform/data/fields.h"
#include "settings_fixture.h"
#include "support/memory_dataset.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using DateTextTest = ProgramSettingsTest;

// The two directions widen short years differently. Read as a Taiwan year, 87 gives 87 + 1911 =
// 1998, but ufToLocalYear first takes 87 as 1987 and gives 1987 - 1911 = 76. The Japanese offset
// is 1988, so 10 reads as 1998.
TEST_F(DateTextTest, EraYears) {
  struct {
    int Year;
    TDateFormat Format;
    // The rows near 1000 pin where the era formats switch. ufToGregorianYear gives 999 + 1988 =
    // 2987, but takes 1900 off 1000 first: 1000 - 1900 + 1988 = 1088. ufToLocalYear still adds
    // 1900 to 1000 and no longer to 1001. In the other formats 10 becomes 2010, 11 becomes 1911
    // and 100 stays as it is.
    int Gregorian, Local;
  } const cases[] = {
      {87, dfTaiwan, 1998, 76},  {1998, dfTaiwan, 2009, 87},  {98, dfTaiwan, 2009, 87},
      {10, dfJapan, 1998, -78},     {1998, dfJapan, 2086, 10},   {1000, dfJapan, 1088, 912},
      {999, dfJapan, 2987, 911},    {1001, dfJapan, 1089, -987}, {1980, dfJapan, 2068, -8},
      {1900, dfTaiwan, 1911, -11},  {0, dfAmerican, 2000, 2000}, {10, dfBritish, 2010, 2010},
      {11, dfYMD, 1911, 1911},      {99, dfAmerican, 1999, 1999}, {100, dfAmerican, 100, 100},
      {1998, dfWin_Date, 1998, 1998},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Year) + " " + std::to_string(c.Format));
    EXPECT_EQ(ufToGregorianYear(c.Year, c.Format), c.Gregorian);
    EXPECT_EQ(ufToLocalYear(c.Year, c.Format), c.Local);
  }
  // A year before the era's start keeps a readable (negative) era year that reads back.
  EXPECT_EQ(ufDateToText(dfJapan, EncodeDate(1980, 5, 6)), "-8/5/6");
  // The leading minus has to be read as the sign of the year, not as a separator: -8 + 1988 =
  // 1980.
  EXPECT_EQ(ufDateTextToDate("-8/5/6", dfJapan), EncodeDate(1980, 5, 6));
}

TEST_F(DateTextTest, DateToText) {
  const TDateTime newYearsEve = EncodeDate(1998, 12, 31);
  struct {
    TDateTime Date;
    TDateFormat Format;
    char Separator;
    const char* Text;
  } const cases[] = {
      {newYearsEve, dfAmerican, '/', "12/31/1998"},
      {newYearsEve, dfBritish, '/', "31/12/1998"},
      {newYearsEve, dfYMD, '/', "1998/12/31"},
      {newYearsEve, dfTaiwan, '/', "87/12/31"},
      {newYearsEve, dfJapan, '/', "10/12/31"},
      {newYearsEve, dfWin_Date, '/', "12/31/1998"},
      {newYearsEve, dfAmerican, '-', "12-31-1998"},
      {newYearsEve, df__DMY, '-', "31-12-1998"},  // the system separator, not the format's
      {newYearsEve, dfUnKnown, '/', "12/31/1998"},
      {newYearsEve, static_cast<TDateFormat>(99), '/', "12/31/1998"},
      {newYearsEve + 0.75, dfBritish, '/', "31/12/1998"},
      {EncodeDate(2001, 3, 5), dfAmerican, '/', "3/5/2001"},
      {EncodeDate(1899, 12, 31), dfAmerican, '/', "12/31/1899"},
      {0, dfAmerican, '/', ""},
      {-5, dfBritish, '/', ""},
      {0, dfWin_Date, '/', ""},
      {1e9, dfAmerican, '/', ""},  // past year 9999
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " " + std::to_string(c.Format));
    // Set for each row because the text takes its separator from here, even for a format such as
    // df__DMY.
    Settings().FormatSettings.DateSeparator = c.Separator;
    EXPECT_EQ(ufDateToText(c.Format, c.Date), c.Text);
    EXPECT_EQ(ufFormatDate(c.Format, c.Date), c.Text);
  }
  // The checks below must not depend on the separator the last row left behind.
  Settings().FormatSettings.DateSeparator = '/';
  EXPECT_EQ(ufDateToAmerican(newYearsEve), "12/31/1998");
  EXPECT_EQ(ufDateToAmerican(0), "");
  // SQL text pads month and day to two digits and uses dashes although the system separator is now
  // a slash.
  EXPECT_EQ(ufDateToSQL(EncodeDate(2001, 3, 5)), "2001-03-05");
  EXPECT_EQ(ufDateToSQL(newYearsEve + 0.5), "1998-12-31");
  // Pins today to a leap day, so the texts do not depend on when the test runs. The Taiwan year is
  // 2024 - 1911 = 113.
  FixedClock clock(2024, 2, 29);
  EXPECT_EQ(ufTodayText(dfBritish), "29/2/2024");
  EXPECT_EQ(ufTodayText(dfTaiwan), "113/2/29");
  EXPECT_EQ(ufTodayText(dfWin_Date), "2/29/2024");
}

// Each part is checked against its own range: months 1 to 12, days 1 to 31, and 1899 is accepted
// where 1898 is not. Only dfWin_Date turns down 30 February here, which dfBritish lets through.
TEST_F(DateTextTest, EncodeDateText) {
  struct {
    int Year, Month, Day;
    TDateFormat Format;
    const char* Text;
  } const cases[] = {
      {1998, 13, 1, dfAmerican, ""}, {1898, 1, 1, dfAmerican, ""},   {1998, 0, 1, dfAmerican, ""},
      {1998, 1, 32, dfAmerican, ""}, {1998, 1, 0, dfAmerican, ""},   {1899, 1, 1, dfAmerican, "1/1/1899"},
      {1998, 2, 30, dfBritish, "30/2/1998"},  // month and day are not tested together
      {1998, 2, 30, dfWin_Date, ""},         {1998, 2, 3, dfWin_Date, "2/3/1998"},
      {2024, 7, 9, dfKorean, "2024/7/9"},    {2024, 7, 9, dfJapan, "36/7/9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufEncodeDateText(c.Year, c.Month, c.Day, c.Format), c.Text)
        << c.Year << "-" << c.Month << "-" << c.Day << " " << c.Format;
  }
}

TEST_F(DateTextTest, TextToDate) {
  struct {
    const char* Text;
    TDateFormat Format;
    // 0 is the answer for a text that is no date. That covers too few parts, empty or non-numeric
    // parts, a day the month lacks, a year past 9999 and a number too large for an int.
    TDateTime Date;
  } const cases[] = {
      {"31/12/98", dfBritish, EncodeDate(1998, 12, 31)},
      {"1/2/10", dfAmerican, EncodeDate(2010, 1, 2)},
      {"87/12/31", dfTaiwan, EncodeDate(1998, 12, 31)},
      {"10/12/31", dfJapan, EncodeDate(1998, 12, 31)},
      {"1998.12.31", dfYMD, EncodeDate(1998, 12, 31)},
      {"1998-12-31", df__YMD, EncodeDate(1998, 12, 31)},
      {" 12 / 31 / 1998 ", dfAmerican, EncodeDate(1998, 12, 31)},
      {"1/2/2003/4", dfAmerican, EncodeDate(2003, 1, 2)},  // after the third part: ignored
      {"12/31/1998", dfWin_Date, EncodeDate(1998, 12, 31)},
      {"29/2/2000", dfBritish, EncodeDate(2000, 2, 29)},
      {"31/04/1998", dfBritish, 0},
      {"29/2/1900", dfBritish, 0},
      {"12/31", dfAmerican, 0},
      {"", dfAmerican, 0},
      {"", dfWin_Date, 0},
      {"xyz", dfAmerican, 0},
      {"ab/cd/ef", dfAmerican, 0},
      {"12//1998", dfAmerican, 0},
      {"13/13/1998", dfAmerican, 0},
      {"1/1/99999", dfAmerican, 0},
      {"31/12/1998", dfWin_Date, 0},
      {"99999999999/1/1", dfYMD, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " " + std::to_string(c.Format));
    EXPECT_EQ(ufDateTextToDate(c.Text, c.Format), c.Date);
  }
  int year = 0, month = 0, day = 0;
  // An unreadable text still fills all three parts, with day 0, 30 December 1899. Packed as year *
  // 10000 + month * 100 + day that is 18991230.
  upDecodeDateText("xyz", year, month, day, dfAmerican);
  EXPECT_EQ(year * 10000 + month * 100 + day, 18991230);
  upDecodeDateText("31/4/98", year, month, day, dfBritish);
  EXPECT_EQ(year * 10000 + month * 100 + day, 19980431);  // parts are not range-tested
}

// Each routine reads the text in one format and writes it in another, so a bad date must come out
// as empty text and not as day 0 of 1899. Reading 31/12/1998 month first fails, since there is no
// month 31.
TEST_F(DateTextTest, BetweenTexts) {
  EXPECT_EQ(ufDateTextToSQL("12/31/1998", dfAmerican), "1998-12-31");
  EXPECT_EQ(ufDateTextToSQL("xyz", dfAmerican), "");
  EXPECT_EQ(ufDateTextToSQL("", dfAmerican), "");
  EXPECT_EQ(ufFormatToSysDate("31/04/1998", dfBritish), "");
  EXPECT_EQ(ufFormatToSysDate("31/12/1998", dfBritish), "12/31/1998");
  EXPECT_EQ(ufFormatToSysDate("", dfBritish), "");
  EXPECT_EQ(ufSysDateToFormat("12/31/1998", dfTaiwan), "87/12/31");
  EXPECT_EQ(ufSysDateToFormat("31/12/1998", dfTaiwan), "");
  EXPECT_EQ(ufSysDateToFormat("", dfTaiwan), "");
  EXPECT_EQ(ufAmericanToFormat("12/31/1998", dfBritish), "31/12/1998");
  EXPECT_EQ(ufAmericanToFormat("31/12/1998", dfBritish), "");
  EXPECT_EQ(ufAmericanToSysDate("3/1/1999"), "3/1/1999");
  EXPECT_EQ(ufAmericanToSysDate("x"), "");
}

// Conversion moves the parts of the text around and touches the year only when an era is involved:
// from American to Taiwan, 98 is widened to 1998 and becomes 87. A fourth part is dropped without
// a message.
TEST_F(DateTextTest, ConvertDateText) {
  struct {
    TDateFormat From, To;
    const char* Text;
    const char* Result;
  } const cases[] = {
      {dfAmerican, dfTaiwan, "12/31/1998", "87/12/31"},
      {dfTaiwan, dfBritish, "87/12/31", "31/12/1998"},
      {dfAmerican, dfTaiwan, "12/31/98", "87/12/31"},
      {dfJapan, dfTaiwan, "10/12/31", "10/12/31"},  // between eras the year text stays
      {dfBritish, dfYMD, "31/12/1998", "1998/12/31"},
      {dfWin_Date, dfBritish, "12/31/1998", "31/12/1998"},
      {dfAmerican, dfBritish, "", ""},
      {dfAmerican, dfBritish, "12/31/1998/7", "31/12/1998"},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each row shows that this very conversion raised no message.
    NoticeRecorder notices;
    EXPECT_EQ(ufConvertDateText(c.From, c.To, c.Text), c.Result) << c.Text;
    EXPECT_TRUE(notices.texts.empty()) << c.Text;
  }
  NoticeRecorder notices;
  // With only two parts there is nothing to rearrange, so the user is told and the result is
  // empty.
  EXPECT_EQ(ufConvertDateText(dfAmerican, dfBritish, "12/31"), "");
  EXPECT_EQ(notices.texts, std::vector<std::string>{"Invalid Date."});
  // A year that is no number cannot be turned into an era year.
  EXPECT_THROW(ufConvertDateText(dfAmerican, dfTaiwan, "12/31/abc"), EConvertError);
  // Neither format has an era, so the year is carried over as text and need not be a number.
  EXPECT_EQ(ufConvertDateText(dfAmerican, dfBritish, "12/31/abc"), "31/12/abc");
}

// The separator picks the family: slash gives dfDMY, dash df_YMD, dot df__DMY. The order of the
// parts picks the member, whatever the case or number of the letters. A mask that fits none falls
// back to dfMDY with one message.
TEST_F(DateTextTest, DateFormatOfAMask) {
  struct {
    const char* Mask;
    TDateFormat Format;
    // The wording tells the failures apart: no known separator, letters that form no date, or
    // known letters in an unsupported order such as dd/yy/MM.
    const char* Message;  // nullptr: none
  } const cases[] = {
      {"dd.MM.yyyy", df__DMY, nullptr},
      {"yyyy-MM-dd", df_YMD, nullptr},
      {"MM/dd/yy", dfMDY, nullptr},
      {"dd/MM/yyyy", dfDMY, nullptr},
      {"M-d-yyyy", df_MDY, nullptr},
      {"yy.mm.dd", df__YMD, nullptr},
      {"d/M/yy", dfDMY, nullptr},
      {"ddMMyyyy", dfMDY,
       "For Developer only, ufGetDateFormatName error... Unknown date seperator..."},
      {"", dfMDY, "For Developer only, ufGetDateFormatName error... Unknown date seperator..."},
      {"dd/yy/MM", dfMDY, "For Developer only, ufGetDateFormatName error..."},
      {"xx/yy/zz", dfMDY, "For Developer only, ufGetDateFormatName error... Unknown date format..."},
  };
  for (const auto& c : cases) {
    NoticeRecorder notices;
    EXPECT_EQ(ufGetDateFormatName(c.Mask), c.Format) << c.Mask;
    if (c.Message == nullptr) {
      EXPECT_TRUE(notices.texts.empty()) << c.Mask;
    } else {
      EXPECT_EQ(notices.texts, std::vector<std::string>{c.Message}) << c.Mask;
    }
  }
  Settings().FormatSettings.ShortDateFormat = "dd-MMM-yyyy";
  NoticeRecorder notices;
  // The same mask gave df__DMY in the table. With a month name in the system's short date format,
  // the mask no longer counts and the answer is dfMDY.
  EXPECT_EQ(ufGetDateFormatName("dd.MM.yyyy"), dfMDY);
  EXPECT_EQ(notices.texts, std::vector<std::string>{
                               "Unsupported date format... dd-MMM-yyyy\r\rPlease set it to "
                               "mm/dd/yyyy in Win95 Regional Setting."});
}

// Padding only lengthens a text: a number already wider than asked for is returned whole.
TEST_F(DateTextTest, SmallRoutinesAndShortDateNormalisation) {
  EXPECT_EQ(ufPadZero("7", 3), "007");
  EXPECT_EQ(ufPadZero("1234", 3), "1234");
  EXPECT_EQ(ufPadZero("", 2), "00");
  std::string text = "1998.12-31 x";
  upUnifySeparators(text, "/");
  // The blank and the letter are replaced as well as the dot and the dash, hence the two slashes
  // at the end. An empty separator leaves the text alone.
  EXPECT_EQ(text, "1998/12/31//");
  text = "1.2";
  upUnifySeparators(text, "");
  EXPECT_EQ(text, "1.2");

  // Normalising widens the year to yyyy and cuts month names to MM, leaving single M and d and
  // quoted text as they are.
  struct {
    const char* Format;
    const char* Normalised;
  } const formats[] = {
      {"M/d/yy", "M/d/yyyy"},         {"dd-MMM-yyyy", "dd-MM-yyyy"}, {"MMMM d, y", "MM d, yyyy"},
      {"yyyy.MM.dd", "yyyy.MM.dd"},   {"d 'de' MMM yy", "d 'de' MM yyyy"},
  };
  for (const auto& f : formats) {
    Settings().FormatSettings.ShortDateFormat = f.Format;
    EXPECT_TRUE(ufCheckShortDateFormat());
    EXPECT_EQ(Settings().FormatSettings.ShortDateFormat, f.Normalised) << f.Format;
  }
  // The first date conversion normalises, and the system date text follows.
  Settings().FormatSettings.ShortDateFormat = "d/MMM/yy";
  // The month shows as 03 because MMM was cut to MM during this very call; no one called
  // ufCheckShortDateFormat after the format was set.
  EXPECT_EQ(ufDateToText(dfWin_Date, EncodeDate(1998, 3, 1)), "1/03/1998");
  EXPECT_EQ(Settings().FormatSettings.ShortDateFormat, "d/MM/yyyy");
}

// Every format reads back what it writes, and converting a format's text to
// another format gives that format's own text of the same date.
TEST_F(DateTextTest, TextsReadBackAndConvertBetweenFormats) {
  // The fixed seed draws the same dates on each run, so a failure can be repeated.
  std::mt19937 random(1998);
  // From the start of the Japanese era, so every format's year reads back.
  std::uniform_int_distribution<int> day(static_cast<int>(EncodeDate(1989, 1, 1)),
                                         static_cast<int>(EncodeDate(2900, 12, 31)));
  for (char separator : {'/', '-', '.'}) {
    Settings().FormatSettings.DateSeparator = separator;
    for (int i = 0; i < 60; ++i) {
      // The last year drawn, 2900, is 912 in the Japanese era and 989 in the Taiwan one. Both stay
      // under 1000, from where ufToGregorianYear would take 1900 off and the text would no longer
      // read back.
      TDateTime date = day(random);
      for (int f = 0; f <= dfUnKnown; ++f) {
        auto format = static_cast<TDateFormat>(f);
        std::string text = ufDateToText(format, date);
        ASSERT_EQ(ufDateTextToDate(text, format), date) << text << " " << f;
        ASSERT_EQ(ufSysDateToFormat(ufFormatToSysDate(text, format), format), text);
        if (format == dfWin_Date) continue;
        for (int t = 0; t <= dfUnKnown; ++t) {
          auto to = static_cast<TDateFormat>(t);
          // Between two eras the year text is kept, so 10/12/31 stays as it is from Japan to
          // Taiwan, while the same day written for Taiwan is 87/12/31. Those pairs cannot match
          // and are left out.
          bool bothEras = (format == dfJapan || format == dfTaiwan) &&
                          (to == dfJapan || to == dfTaiwan) && to != format;
          if (bothEras) continue;
          ASSERT_EQ(ufConvertDateText(format, to, text), ufDateToText(to, date))
              << text << " " << f << "->" << t;
        }
      }
    }
  }
}

// Gives each test a table with a date, a time and a date-time field, all under the program's date
// text hook.
class DateFieldTest : public DateTextTest {
 protected:
  DateFieldTest() {
    table.FieldDefs().Add("D", ftDate);
    table.FieldDefs().Add("T", ftTime);
    table.FieldDefs().Add("DT", ftDateTime);
    table.SetDateTextHook(&hook);
    table.Open();
    // Opens a new record, so the tests can set field values at once and need not post them.
    table.Append();
  }
  // Declared before the table, which holds a pointer to it, so that it is destroyed after the
  // table.
  TProgramDateTextHook hook;
  TMemoryDataSet table;
};

TEST_F(DateFieldTest, DateFieldsShowAndTakeTextInTheProgramDateFormat) {
  TField* date = table.FieldByName("D");
  EXPECT_EQ(date->AsString(), "");
  date->SetAsDateTime(EncodeDate(1999, 3, 1));
  // Only the setting changes between these checks. The field keeps its date, and its text follows
  // gDateFormat on each read.
  Settings().gDateFormat = dfAmerican;
  EXPECT_EQ(date->AsString(), "3/1/1999");
  EXPECT_EQ(date->DisplayText(), "3/1/1999");
  Settings().gDateFormat = dfBritish;
  EXPECT_EQ(date->AsString(), "1/3/1999");
  static_cast<TDateTimeField*>(date)->SetDisplayFormat("yyyy");
  EXPECT_EQ(date->DisplayText(), "1/3/1999");  // whatever its display format
  Settings().gDateFormat = dfTaiwan;
  EXPECT_EQ(date->Text(), "88/3/1");

  Settings().gDateFormat = dfBritish;
  date->SetAsString("31/12/1998");
  EXPECT_EQ(date->AsDateTime(), EncodeDate(1998, 12, 31));
  // A refused text must leave the previous value in place, while empty text clears the field to
  // null.
  EXPECT_THROW(date->SetAsString("31/13/1998"), EConvertError);
  EXPECT_EQ(date->AsDateTime(), EncodeDate(1998, 12, 31));
  EXPECT_THROW(date->SetAsString("xyz"), EConvertError);
  date->SetAsString("");
  EXPECT_TRUE(date->IsNull());
}

TEST_F(DateFieldTest, TimeAndDateTimeFieldsKeepTheLibrarysText) {
  Settings().gDateFormat = dfBritish;
  TField* time = table.FieldByName("T");
  time->SetAsString("10:30");
  EXPECT_EQ(time->AsDateTime(), EncodeTime(10, 30, 0, 0));
  TField* both = table.FieldByName("DT");
  // Month 31 would be refused if this text were read in the British format, so its success shows
  // that the hook leaves date-time fields alone.
  both->SetAsString("12/31/1998 10:30");
  EXPECT_EQ(both->AsDateTime(), EncodeDateTime(1998, 12, 31, 10, 30, 0, 0));
  EXPECT_EQ(both->AsString(), "12/31/1998 10:30:00 AM");
}

TEST_F(DateFieldTest, WithoutAHookDateFieldsKeepTheLibrarysText) {
  // The same field type as before, now without the hook: gDateFormat is British, yet the text is
  // read and written month first.
  table.SetDateTextHook(nullptr);
  Settings().gDateFormat = dfBritish;
  TField* date = table.FieldByName("D");
  date->SetAsString("12/31/1998");
  EXPECT_EQ(date->AsString(), "12/31/1998");
}

}  // namespace
}  // namespace norvik::test
