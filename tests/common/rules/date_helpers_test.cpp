/*
 * Holds the date helpers to answers worked out separately: month lengths against the platform's
 * calendar, fiscal year membership against fixed cases and an arithmetic model, and literal
 * expectations for date texts, payment terms, default document dates and due dates. Where a rule
 * depends on a company setting, the test writes it through Settings() before the call, because the
 * helper takes no argument for it. Where it depends on today, a FixedClock is set up first. The
 * due date tests work on one appended record in memory, whose fields are overwritten from case to
 * case.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/date_helpers.h"
#include "platform/data/fields.h"
#include "settings_fixture.h"
#include "support/memory_dataset.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using DateHelpersTest = ProgramSettingsTest;

TEST_F(DateHelpersTest, MonthLengthsFollowTheGregorianRule) {
  // The calendar of the platform is the model: every month of every year.
  for (int year = 1; year <= 9999; ++year) {
    ASSERT_EQ(ufIsLeapYear(year), IsLeapYear(year)) << year;
    for (int month = 1; month <= 12; ++month) {
      // The two helpers take their arguments in opposite orders, month first here and year first
      // in ufDaysOfMonth, so swapping them compiles and gives wrong lengths.
      ASSERT_EQ(ufDaysInMonth(month, year), DaysInAMonth(year, month)) << year << "-" << month;
      ASSERT_EQ(ufDaysOfMonth(year, month), DaysInAMonth(year, month)) << year << "-" << month;
    }
  }
  // 1900 and 2100 divide by 100 but not by 400, so their February has 28 days; 2000 divides by 400
  // and has 29.
  EXPECT_EQ(ufDaysInMonth(2, 1900), 28);
  EXPECT_EQ(ufDaysInMonth(2, 2000), 29);
  EXPECT_EQ(ufDaysInMonth(2, 2100), 28);
  // A month outside 1 to 12 gives 30 days instead of raising.
  for (int month : {0, 13, -1, 99}) EXPECT_EQ(ufDaysInMonth(month, 2024), 30) << month;
}

TEST_F(DateHelpersTest, DateParts) {
  // The added 0.75 is 18:00, so the parts must come from the whole day and ignore the time.
  TDateTime date = EncodeDate(2024, 2, 29) + 0.75;
  EXPECT_EQ(ufDatePart('D', date), 29);
  EXPECT_EQ(ufDatePart('M', date), 2);
  EXPECT_EQ(ufDatePart('Y', date), 2024);
  // The part letter is case-sensitive, and an unknown letter gives 0 instead of an error.
  EXPECT_EQ(ufDatePart('d', date), 0);
  EXPECT_EQ(ufDatePart('X', date), 0);
  EXPECT_EQ(ufYearOf(date), 2024);
  EXPECT_EQ(ufMonthOf(date), 2);
}

TEST_F(DateHelpersTest, FiscalYearBoundsAreMidnightsAndInclusive) {
  struct Case {
    int Start;
    // Ref selects the fiscal year and Date is tested against it. With start month 4 and Ref 10
    // February 2024, the year runs from 1 April 2023 to midnight of 31 March 2024, so noon on that
    // last day is already outside.
    TDateTime Ref, Date;
    bool In;
  } const cases[] = {
      {4, EncodeDate(2024, 2, 10), EncodeDate(2023, 4, 1), true},
      {4, EncodeDate(2024, 2, 10), EncodeDate(2023, 3, 31), false},
      {4, EncodeDate(2024, 2, 10), EncodeDate(2024, 3, 31), true},
      {4, EncodeDate(2024, 2, 10), EncodeDate(2024, 3, 31) + 0.5, false},
      {4, EncodeDate(2024, 2, 10), EncodeDate(2024, 4, 1), false},
      {4, EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 1), true},
      {4, EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 31), true},
      {4, EncodeDate(2024, 4, 1), EncodeDate(2024, 3, 31), false},
      {3, EncodeDate(2023, 5, 1), EncodeDate(2024, 2, 29), true},  // leap February ends it
      {1, EncodeDate(2024, 6, 1), EncodeDate(2024, 12, 31), true},
      {1, EncodeDate(2024, 6, 1), EncodeDate(2025, 1, 1), false},
      {0, EncodeDate(2024, 6, 1), EncodeDate(2024, 1, 1), true},
      {13, EncodeDate(2024, 6, 1), EncodeDate(2024, 1, 1), true},  // bad month: calendar year
      {13, EncodeDate(2024, 6, 1), EncodeDate(2023, 12, 31), false},
  };
  for (const Case& c : cases) {
    Settings().gFiscalYearStartingMonth = static_cast<std::uint16_t>(c.Start);
    EXPECT_EQ(ufInFiscalYear(c.Date, c.Ref), c.In)
        << c.Start << " " << ufYearOf(c.Ref) << "-" << ufMonthOf(c.Ref) << " "
        << ufYearOf(c.Date) << "-" << ufMonthOf(c.Date) << "-" << ufDatePart('D', c.Date);
  }
}

// Model: a whole day lies in a fiscal year numbered by how many fiscal years
// have begun since year 0.
TEST_F(DateHelpersTest, FiscalYearAgreesWithAMonthCountModel) {
  // The fixed seed makes a failing pair come back on the next run.
  std::mt19937 random(20241);
  std::uniform_int_distribution<int> day(static_cast<int>(EncodeDate(1990, 1, 1)),
                                         static_cast<int>(EncodeDate(2040, 12, 31)));
  // A shift of up to 400 days either way is longer than a year, so pairs fall both inside and
  // outside the same fiscal year.
  std::uniform_int_distribution<int> shift(-400, 400);
  for (int start = 1; start <= 12; ++start) {
    Settings().gFiscalYearStartingMonth = static_cast<std::uint16_t>(start);
    // Integer division turns a month count into a year number. With start 4, February 2024 gives
    // (24288 + 2 - 4) / 12 = 2023, and April 2024 gives 24288 / 12 = 2024.
    auto fiscalYear = [start](TDateTime d) {
      return (ufYearOf(d) * 12 + ufMonthOf(d) - start) / 12;
    };
    for (int i = 0; i < 300; ++i) {
      TDateTime ref = day(random);
      // Both dates are whole days, as the model ignores the time while ufInFiscalYear does not on
      // the last day of the year.
      TDateTime date = ref + shift(random);
      ASSERT_EQ(ufInFiscalYear(date, ref), fiscalYear(date) == fiscalYear(ref))
          << start << " " << ref << " " << date;
    }
  }
}

TEST_F(DateHelpersTest, ValidDateTexts) {
  struct {
    const char* Text;
    TDateFormat Format;
    bool Valid;
  } const cases[] = {
      {"", dfAmerican, true},          {"31/12/1998", dfBritish, true},
      {"31/04/1998", dfBritish, false}, {"abc", dfAmerican, false},
      {"2/29/2100", dfAmerican, false}, {"2/29/2000", dfAmerican, true},
      {"87/12/31", dfTaiwan, true},     {"12/31", dfAmerican, false},
  };
  // An empty text counts as valid. A day the calendar lacks, such as 31 April or 29 February 2100,
  // is refused, and so is a text without a year.
  for (const auto& c : cases) EXPECT_EQ(ufIsValidDate(c.Text, c.Format), c.Valid) << c.Text;
}

TEST_F(DateHelpersTest, TermDays) {
  struct {
    const char* Term;
    int Days;
  } const cases[] = {
      {"NET 30", 30},  {"  NET 30  ", 30}, {"NET  45", 45}, {"COD", 0},
      {"30 DAYS", 0},  {"NET 3O", 0},      {"NET", 0},      {"", 0},
      {"NET -5", 0},   {"NET 99999999999", 0}, {"2/10 NET 30", 0}, {"NET 0", 0},
  };
  // Days count only when the trimmed term is NET followed by a plain positive number. "NET 3O"
  // ends in a letter, "2/10 NET 30" does not begin with NET, and 99999999999 does not fit an int,
  // so all three give 0.
  for (const auto& c : cases) EXPECT_EQ(ufGetTermDays(c.Term), c.Days) << c.Term;
}

TEST_F(DateHelpersTest, NewRecordsAreDatedAfterTheClosingDate) {
  struct {
    // The expected date is the later of today and the day after closing. Whole days are compared:
    // 18:00 on the closing date still moves to the next day.
    TDateTime Today, Closing, Expected;
  } const cases[] = {
      {EncodeDate(2024, 5, 10), EncodeDate(2024, 4, 30), EncodeDate(2024, 5, 10)},
      {EncodeDate(2024, 5, 10), EncodeDate(2024, 5, 10), EncodeDate(2024, 5, 11)},
      {EncodeDate(2024, 5, 10), EncodeDate(2024, 6, 30), EncodeDate(2024, 7, 1)},
      {EncodeDate(2024, 2, 28), EncodeDate(2024, 2, 28), EncodeDate(2024, 2, 29)},
      {EncodeDate(2024, 5, 10) + 0.75, EncodeDate(2024, 5, 10), EncodeDate(2024, 5, 11)},
      {EncodeDate(2024, 5, 10), 1, EncodeDate(2024, 5, 10)},  // the blank setting: no closing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufDefaultDocumentDate(c.Today, c.Closing), c.Expected) << c.Today << " " << c.Closing;
  }
  // The overload without arguments takes today from the clock and the closing date from the
  // settings, so both are fixed before it runs.
  FixedClock clock(2024, 12, 31);
  Settings().gGLClosingDate = EncodeDate(2024, 12, 31);
  EXPECT_EQ(ufDefaultDocumentDate(), EncodeDate(2025, 1, 1));
  Settings().gGLClosingDate = EncodeDate(2024, 11, 30);
  EXPECT_EQ(ufDefaultDocumentDate(), EncodeDate(2024, 12, 31));
}

class DueDateTest : public DateHelpersTest {
 protected:
  DueDateTest() {
    table.FieldDefs().Add("INVO_DATE", ftDate);
    table.FieldDefs().Add("Term", ftString, 20);
    table.FieldDefs().Add("Due_Date", ftDate);
    table.Open();
    // The appended record stays pending, which lets the tests set fields without calling Edit.
    table.Append();
  }
  TMemoryDataSet table;
};

TEST_F(DueDateTest, NetTermsAddTheirDaysAcrossMonthEndsAndLeapDays) {
  struct {
    TDateTime Invoice;
    const char* Term;
    TDateTime Due;
  } const cases[] = {
      {EncodeDate(2024, 1, 15), "NET 30", EncodeDate(2024, 2, 14)},
      {EncodeDate(2024, 1, 31), "net 30", EncodeDate(2024, 3, 1)},
      {EncodeDate(2023, 1, 31), "NET 30", EncodeDate(2023, 3, 2)},
      {EncodeDate(2024, 2, 15), " NET 14 ", EncodeDate(2024, 2, 29)},
      {EncodeDate(2100, 2, 15), "NET 14", EncodeDate(2100, 3, 1)},
      {EncodeDate(2024, 12, 15), "NET 30", EncodeDate(2025, 1, 14)},
      {EncodeDate(2024, 5, 7), "COD", EncodeDate(2024, 5, 7)},
  };
  for (const auto& c : cases) {
    table.FieldByName("INVO_DATE")->SetAsDateTime(c.Invoice);
    table.FieldByName("Term")->SetAsString(c.Term);
    // From the second case on, Due_Date still holds the previous result, so this also shows that
    // an existing due date is replaced here. For 31 January 2024, 29 days reach 29 February and
    // the thirtieth reaches 1 March.
    upSetDueDate(&table, "INVO_DATE");
    EXPECT_EQ(table.FieldByName("Due_Date")->AsDateTime(), c.Due) << c.Term << " " << c.Invoice;
  }
}

TEST_F(DueDateTest, TaiwanFillsOnlyAnEmptyDueDateWithToday) {
  Settings().gCountry = kCountryTaiwan;
  FixedClock clock(2024, 7, 9);
  table.FieldByName("INVO_DATE")->SetAsDateTime(EncodeDate(2024, 1, 15));
  // These terms would give 14 February 2024, so a result of 9 July proves that they are ignored
  // for this country.
  table.FieldByName("Term")->SetAsString("NET 30");
  upSetDueDate(&table, "INVO_DATE");
  EXPECT_EQ(table.FieldByName("Due_Date")->AsDateTime(), EncodeDate(2024, 7, 9));
  table.FieldByName("Due_Date")->SetAsDateTime(EncodeDate(2024, 8, 1));
  upSetDueDate(&table, "INVO_DATE");
  EXPECT_EQ(table.FieldByName("Due_Date")->AsDateTime(), EncodeDate(2024, 8, 1));
}

}  // namespace
}  // namespace norvik::test
