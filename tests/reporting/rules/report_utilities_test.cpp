// Fiscal arithmetic, the history test, transaction-type captions, typed dates
// and chart bounds.

#include "reporting/report_utilities.h"

#include <gtest/gtest.h>

#include "common/notices.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "reporting/criteria_store.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Sets the first fiscal month for the test and puts it back.
class FiscalMonth {
 public:
  // The initializer list reads the old month before the body overwrites it. Tests hold the object
  // in a block, so the old month returns at the closing brace, also when blocks nest: after an
  // inner FiscalMonth(0) the outer value 1 is back.
  explicit FiscalMonth(int Month) : saved_(ProgramSettings().gFiscalYearStartingMonth) {
    ProgramSettings().gFiscalYearStartingMonth = static_cast<std::uint16_t>(Month);
  }
  ~FiscalMonth() { ProgramSettings().gFiscalYearStartingMonth = saved_; }

 private:
  std::uint16_t saved_;
};

// The clock stands at 15 February 2000, before an April start. The current fiscal year therefore
// carries the number 1999 and runs from April 1999 to March 2000, which is why March 2000 is
// inside it and March 1999 is not.
TEST(FiscalArithmeticTest, PeriodsFollowTheFirstFiscalMonth) {
  FixedClock clock(2000, 2, 15);
  {
    FiscalMonth april(4);
    EXPECT_EQ(ufCurrentFiscalYear(), 1999);
    EXPECT_TRUE(ufInCurrentFiscalYear(3, 2000));
    EXPECT_FALSE(ufInCurrentFiscalYear(4, 2000));
    EXPECT_TRUE(ufInCurrentFiscalYear(4, 1999));
    EXPECT_FALSE(ufInCurrentFiscalYear(3, 1999));
    // With April as period 1, the months April to December lose 3 and January to March gain 9: 12
    // becomes 9, and 3 becomes 12.
    EXPECT_EQ(ufMonthToFiscalPeriod(3), 12);
    EXPECT_EQ(ufMonthToFiscalPeriod(4), 1);
    EXPECT_EQ(ufMonthToFiscalPeriod(12), 9);
    // Both arguments are passed by reference. The period goes in and comes back as a calendar
    // month, and the year is overwritten with the calendar year of that month. Period 10 is the
    // first one past December, so it falls in 2000, while period 9 is still December 1999.
    int period = 10, year = 0;
    upFiscalPeriodToMonth(period, year);
    EXPECT_EQ(period, 1);
    EXPECT_EQ(year, 2000);
    period = 9;
    upFiscalPeriodToMonth(period, year);
    EXPECT_EQ(period, 12);
    EXPECT_EQ(year, 1999);
  }
  for (int start : {1, 0}) {  // a month not set counts as January
    FiscalMonth january(start);
    EXPECT_EQ(ufCurrentFiscalYear(), 2000);
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(ufMonthToFiscalPeriod(m), m);
    EXPECT_TRUE(ufInCurrentFiscalYear(12, 2000));
    EXPECT_FALSE(ufInCurrentFiscalYear(1, 2001));
    int period = 5, year = 0;
    upFiscalPeriodToMonth(period, year);
    EXPECT_EQ(period, 5);
    EXPECT_EQ(year, 2000);
  }
}

// The type is matched without regard to case, as "invoice" shows. A type with no caption of its
// own, such as "LEND", comes back unchanged.
TEST(ReportTextsTest, TransactionTypeCaptions) {
  struct Case {
    const char* type;
    const char* caption;
  } const cases[] = {
      {"invoice", "Invoice"},        {"CREDITMEMO", "Credit Memo"}, {"Receive", "Receive"},
      {"AP EXPENSE", "AP EXPENSE"},  {"DEBITMEMO", "Debit Memo"},   {"BEGBAL", "Beginning Balance"},
      {"LEND", "LEND"},
  };
  for (const Case& c : cases) EXPECT_EQ(ufTranTypeCaption(c.type), c.caption) << c.type;
  // The optional function receives the caption and not the raw type, so "INVOICE" arrives as
  // "Invoice". For "LEND" its result is not used, and the type itself is returned.
  EXPECT_EQ(ufTranTypeCaption("INVOICE", [](std::string_view t) { return "<" + std::string(t) + ">"; }),
            "<Invoice>");
  EXPECT_EQ(ufTranTypeCaption("LEND", [](std::string_view) { return std::string("x"); }), "LEND");
}

TEST(ReportTextsTest, TypedDatesAreCheckedAgainstTheCompanyFormat) {
  std::vector<std::string> shown;
  // The sink collects the notices in a list as long as it is in scope, so the test can compare
  // their texts.
  TNoticeSinkScope sink([&](TNoticeKind, const std::string& text) { shown.push_back(text); });
  TProgramSettings& settings = ProgramSettings();
  const TDateFormat saved = settings.gDateFormat;
  struct Case {
    TDateFormat format;
    const char* text;
    const char* normalised;  // "" when refused
  } const cases[] = {
      {dfBritish, "31/12/1998", "12/31/1998"},
      {dfBritish, "31/13/1998", ""},
      {dfBritish, "29/02/1999", ""},
      {dfBritish, "29/02/2000", "02/29/2000"},
      {dfAmerican, "12/31/98", "12/31/98"},
      {dfAmerican, "12/x/98", ""},
      {dfAmerican, "12/31", ""},
  };
  // A valid British text is turned round to month first, 31/12/1998 to 12/31/1998, and 29/02
  // passes in 2000 but not in 1999. An American text is kept as typed, two-digit year included.
  for (const Case& c : cases) {
    settings.gDateFormat = c.format;
    shown.clear();
    // The filler shows that a refused text empties the output and does not leave the former
    // content in it.
    std::string normalised = "stale";
    const bool valid = ufCheckDateText(c.text, normalised);
    EXPECT_EQ(valid, *c.normalised != '\0') << c.text;
    EXPECT_EQ(normalised, c.normalised) << c.text;
    EXPECT_EQ(shown, valid ? std::vector<std::string>{} : std::vector<std::string>{"Invalid date input!"})
        << c.text;
  }
  settings.gDateFormat = saved;
}

// A bound of 10 or -10 stands in when no value lies on that side of zero: -5, -2, -8 give a
// maximum of 10. The count limits what is read, so 40 is ignored with a count of 2, and a count of
// 9 over two values stops at the end of the list.
TEST(ChartBoundsTest, BoundsOverTheFirstValues) {
  struct Case {
    std::vector<double> values;
    int count;
    double max;
    double min;
  } const cases[] = {
      {{-5, -2, -8}, 3, 10, -8},
      {{3, 7, 1}, 3, 7, -10},
      {{3, -7, 40}, 2, 3, -7},
      {{0, 0}, 2, 10, -10},
      {{}, 5, 10, -10},
      {{4, 9}, 9, 9, -10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ufMaxChartValue(c.values, c.count), c.max);
    EXPECT_EQ(ufMinChartValue(c.values, c.count), c.min);
  }
  upDoNothing();
}

class JourhidtTest : public ::testing::Test {
 protected:
  // Stores the closing date as the text of a day number, the form in which the test later passes
  // the result of EncodeDate.
  void SetClosed(const std::string& DayNumber) {
    TCTable settings(nullptr);
    settings.SetDatabaseName(kCompanyDatabase);
    settings.SetTableName("SYSRSC.DB");
    upSetRsc(settings, "LastYearEndCloseDate", "RscData", DayNumber);
  }
  TFixtureCompany company_;
  FixedClock clock_{2026, 6, 15};
};

TEST_F(JourhidtTest, HistoryCountsOnlyAfterACloseInTheCurrentFiscalYear) {
  FiscalMonth january(1);
  const bool hasHistory = [] {
    TCTable t(nullptr);
    t.SetDatabaseName(kCompanyDatabase);
    t.SetTableName("JourHidt.DB");
    return t.Exists();
  }();
  // Rules out a missing history table as the reason for a false result below.
  ASSERT_TRUE(hasHistory);
  SetClosed("");
  EXPECT_FALSE(ufDataInJourhidt());
  // The first day of the fiscal year is the boundary and belongs to it: a close on 31 December
  // 2025 does not count, one on 1 January 2026 does.
  const int firstDay = static_cast<int>(EncodeDate(2026, 1, 1));
  SetClosed(std::to_string(firstDay - 1));
  EXPECT_FALSE(ufDataInJourhidt());
  SetClosed(std::to_string(firstDay));
  EXPECT_TRUE(ufDataInJourhidt());
  {
    // The stored close date is still 1 January 2026, so the false result comes from the unset
    // month alone.
    FiscalMonth none(0);
    EXPECT_FALSE(ufDataInJourhidt());
  }
  {
    FiscalMonth july(7);  // the fiscal year began on 1 July 2025
    SetClosed(std::to_string(static_cast<int>(EncodeDate(2025, 7, 1))));
    EXPECT_TRUE(ufDataInJourhidt());
  }
}

}  // namespace
}  // namespace norvik::test
