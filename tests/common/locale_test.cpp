/*
 * Checks the date format, language and country lookups of common/locale.h against fixed texts. A
 * table gives the expected answers for the formats listed in it, and another test changes the
 * program's format settings to show which answers follow them. Two things decide the answers
 * besides the arguments: those settings, reached through Settings(), and the current code page,
 * which limits the letters that can be held. A test that needs special values sets them before it
 * calls a lookup.
 */
#include <gtest/gtest.h>

#include "common/locale.h"
#include "platform/core/code_page.h"
#include "settings_fixture.h"

namespace norvik::test {
namespace {

using LocaleTest = ProgramSettingsTest;

// One format's expected answers. The separator, mask and font are compared whole, while the two
// lists need only begin with the text given here.
struct FormatRow {
  TDateFormat Format;
  const char* Separator;
  const char* Mask;
  const char* Font;
  const char* FirstDay;    // start of the day list
  const char* FirstMonth;  // start of the month list
};

// Every format with its own values; the system rows are checked apart below.
constexpr FormatRow kFormats[] = {
    {dfAmerican, "/", "mm/dd/yyyy", "Times New Roman", "SUN, MON,", "January, February,"},
    {dfANSI, "/", "yy/mm/dd", "Times New Roman", "SUN,", "January,"},
    {dfBrazil, "/", "dd/mm/yyyy", "Times New Roman", "B-1, B-2,", "B-M1, B-M2,"},
    {dfBritish, "/", "dd/mm/yyyy", "Times New Roman", "SUN,", "January,"},
    {dfChinese, "/", "yy/mm/dd", "Times New Roman", "?,?,", "??,??,"},
    {dfDMY, "/", "dd/mm/yyyy", "Times New Roman", "SUN,", "January,"},
    {dfEnglishCanada, "/", "dd/mm/yyyy", "Times New Roman", "SUN,", "January,"},
    {dfFrench, "/", "dd/mm/yyyy", "Times New Roman", "F-1,", "F-M1,"},
    {dfFrenchCanada, "/", "yy/mm/dd", "Times New Roman", "SUN,", "January,"},
    {dfGerman, "/", "dd/mm/yyyy", "Times New Roman", "G-1,", "G-M1,"},
    {dfItalian, "/", "dd/mm/yyyy", "Times New Roman", "SUN,", "January,"},
    {dfJapan, "-", "yy-mm-dd", "?? ????", "?, ?,", "1, 2, 3,"},
    {dfKorean, "/", "yy/mm/dd", "Times New Roman", "???, ???,", "1?, 2?,"},
    {dfMDY, "/", "mm/dd/yyyy", "Times New Roman", "SUN,", "January,"},
    {dfSpanish, "/", "dd/mm/yyyy", "Times New Roman", "Dom, Lun,", "Enero, Febrero,"},
    {dfTaiwan, "/", "yy/mm/dd", "Arial", "?, ?,", "??, ??,"},
    {dfUSA, "/", "mm/dd/yyyy", "Times New Roman", "SUN,", "January,"},
    {dfVietnam, "-", "dd-mm-yyyy", "Heo May 1.1", "C.Nh?t, T.Hai,", "T.Gi\xEAng, T.Hai,"},
    {dfYMD, "/", "yy/mm/dd", "Times New Roman", "SUN,", "January,"},
    {df_MDY, "-", "mm-dd-yy", "Times New Roman", "SUN,", "January,"},
    {df_DMY, "-", "dd-mm-yyyy", "Times New Roman", "SUN,", "January,"},
    {df_YMD, "-", "yy-mm-dd", "Times New Roman", "SUN,", "January,"},
    {df__MDY, ".", "mm.dd.yy", "Times New Roman", "Sun, Mon,", "January, February,"},
    {df__DMY, ".", "dd.mm.yy", "Times New Roman", "Sun,", "January,"},
    {df__YMD, ".", "yy.mm.dd", "Times New Roman", "Sun,", "January,"},
};

// In windows-1252 the CJK letters cannot be held and read as '?'; the lists keep
// their punctuation, so the table shows their shape.
TEST_F(LocaleTest, EveryFormatHasItsSeparatorMaskFontAndNameLists) {
  for (const FormatRow& row : kFormats) {
    SCOPED_TRACE(static_cast<int>(row.Format));
    EXPECT_EQ(ufGetDateSeparator(row.Format), row.Separator);
    EXPECT_EQ(ufGetDateMask(row.Format), row.Mask);
    EXPECT_EQ(ufGetDateFormatFont(row.Format), row.Font);
    // With position 0, rfind can match only at the very start, so this is a prefix test: 0 means
    // that the list begins with FirstDay, and a mismatch gives npos.
    EXPECT_EQ(ufGetFormatDayNames(row.Format).rfind(row.FirstDay, 0), 0u)
        << ufGetFormatDayNames(row.Format);
    EXPECT_EQ(ufGetFormatMonthNames(row.Format).rfind(row.FirstMonth, 0), 0u)
        << ufGetFormatMonthNames(row.Format);
  }
}

TEST_F(LocaleTest, NameListsHoldSevenDaysAndTwelveMonths) {
  // Counts the commas and adds one, so seven names need six commas and a text without commas
  // counts as one item. A comma after the last name would make eight.
  auto count = [](const std::string& text) {
    int items = 1;
    for (char c : text) items += c == ',';
    return items;
  };
  // Runs over the numbers rather than the table, so formats without a row are covered too;
  // dfUnKnown, 26, is included.
  for (int f = 0; f <= dfUnKnown; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(count(ufGetFormatDayNames(static_cast<TDateFormat>(f))), 7);
    EXPECT_EQ(count(ufGetFormatMonthNames(static_cast<TDateFormat>(f))), 12);
  }
  EXPECT_EQ(ufGetFormatMonthNames(dfAmerican),
            "January, February, March, April, May, June, July, August, September, October, "
            "November, December");
  // The Japanese day list keeps its trailing blank.
  EXPECT_EQ(ufGetFormatDayNames(dfJapan).back(), ' ');
}

TEST_F(LocaleTest, SystemRowsFollowTheProgramsFormatSettingsOfTheMoment) {
  Settings().FormatSettings.DateSeparator = '-';
  Settings().FormatSettings.ShortDateFormat = "dd-MM-yyyy";
  Settings().FormatSettings.ShortDayNames = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  Settings().FormatSettings.LongMonthNames[0] = "Januar";
  EXPECT_EQ(ufGetDateSeparator(dfWin_Date), "-");
  EXPECT_EQ(ufGetDateSeparator(dfUnKnown), "-");
  EXPECT_EQ(ufGetDateMask(dfWin_Date), "dd-MM-yyyy");
  EXPECT_EQ(ufGetDateMask(dfUnKnown), "dd-MM-yyyy");
  // df__DMY has its own separator and mask but takes its day names from ShortDayNames, so its row
  // in the table holds only while those settings are unchanged.
  EXPECT_EQ(ufGetFormatDayNames(df__DMY), "Su, Mo, Tu, We, Th, Fr, Sa");
  EXPECT_EQ(ufGetFormatMonthNames(dfWin_Date).rfind("Januar, February", 0), 0u);
  EXPECT_EQ(ufGetDayNames("short"), "Su, Mo, Tu, We, Th, Fr, Sa");
  // The word is matched without regard to case. The long names still read Sunday to Saturday
  // because only the short ones were replaced above.
  EXPECT_EQ(ufGetDayNames("LONG"),
            "Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday");
  EXPECT_EQ(ufGetMonthNames("Short").rfind("Jan, Feb, Mar", 0), 0u);
  EXPECT_EQ(ufGetMonthNames("").rfind("Januar, February", 0), 0u);
  // A value past the enumeration behaves as dfUnKnown.
  EXPECT_EQ(ufGetDateMask(static_cast<TDateFormat>(200)), "dd-MM-yyyy");
  EXPECT_EQ(ufGetDateFormatFont(static_cast<TDateFormat>(200)), "Times New Roman");
}

TEST_F(LocaleTest, CjkListsAndTheJapaneseFontComeInTheInstalledCodePage) {
  ASSERT_TRUE(SetCurrentCodePage(kCodePageShiftJis));
  EXPECT_EQ(ufGetDateFormatFont(dfJapan), "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
  EXPECT_EQ(ufGetLanguageFont(Japanese), ufGetDateFormatFont(dfJapan));
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  EXPECT_EQ(CodePageToUtf8(ufGetFormatDayNames(dfTaiwan)), "日, 一, 二, 三, 四, 五, 六");
  ASSERT_TRUE(SetCurrentCodePage(kCodePageUtf8));
  EXPECT_EQ(ufGetFormatDayNames(dfVietnam), "C.Nhật, T.Hai, T.Ba, T.Tư, T.Năm, T.Sáu, T.Bảy");
  EXPECT_EQ(ufGetFormatMonthNames(dfKorean).rfind("1월, 2월", 0), 0u);
  EXPECT_EQ(ufGetFormatDayNames(dfChinese), "日,一,二,三,四,五,六");
}

TEST_F(LocaleTest, LanguageFontsCountriesAndLanguageNames) {
  EXPECT_EQ(ufGetLanguageFont(Taiwanese), "Arial");
  EXPECT_EQ(ufGetLanguageFont(Vietnamese), "Heo May 1.1");
  EXPECT_EQ(ufGetLanguageFont(English), "Times New Roman");
  struct {
    int Number;
    const char* Name;
  } const countries[] = {{0, "China"},      {14, "Taiwan"}, {15, "USA"},  {20, "Columbia"},
                         {21, "Greece"},    {22, ""},       {23, ""},     {24, "Other"},
                         {25, ""},          {127, ""},      {128 + 14, "Taiwan"}};
  // The row 128 + 14 must give the same name as plain 14: the 128 on top of a country number does
  // not count.
  for (const auto& c : countries) EXPECT_EQ(ufGetCountryName(c.Number), c.Name) << c.Number;
  EXPECT_EQ(LanguageName(English), "English");
  EXPECT_EQ(LanguageName(Swidish), "Swidish");
  EXPECT_EQ(LanguageName(CastellanoGuatemal), "CastellanoGuatemal");
  EXPECT_EQ(LanguageName(static_cast<TLanguages>(41)), "");
  for (int i = 0; i < kLanguageCount; ++i) {
    auto language = static_cast<TLanguages>(i);
    // The round trip works only while the names differ: if two languages shared one, the search
    // would return the same language for both, and one of them would fail.
    EXPECT_EQ(LanguageFromName(LanguageName(language)), language);
  }
  EXPECT_EQ(LanguageFromName("english"), std::nullopt);
  // Pins the numbers behind the names, so an enumerator inserted before one of these would shift
  // it and fail here.
  EXPECT_EQ(static_cast<int>(English), 8);
  EXPECT_EQ(static_cast<int>(Others), 40);
  EXPECT_EQ(static_cast<int>(dfUnKnown), 26);
}

}  // namespace
}  // namespace norvik::test
