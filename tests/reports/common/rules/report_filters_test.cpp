// Conditions that reports build in code: every value quoted, dates in ISO form
// whatever the workstation's date format.

#include "reports/common/report_filters.h"

#include <gtest/gtest.h>

#include "common/program_settings.h"
#include "platform/core/exceptions.h"

namespace norvik::test {
namespace {

TEST(ReportFiltersTest, ValuesAreQuotedAndNamesChecked) {
  EXPECT_EQ(ufFieldCondition("CUST_NAME", "=", "O'Brien"), "(CUST_NAME = 'O''Brien')");
  EXPECT_EQ(ufFieldCondition("a.Job_No", "<>", "x') or (1=1"), "(a.Job_No <> 'x'') or (1=1')");
  EXPECT_THROW(ufFieldCondition("Job_No) or (1", "=", "x"), Exception);
  EXPECT_THROW(ufFieldCondition("Job_No", "= 1 or", "x"), Exception);
  EXPECT_EQ(ufJoinConditions({"(A = '1')", "", "(B = '2')"}), "(A = '1') and (B = '2')");
  EXPECT_EQ(ufJoinConditions({"", ""}), "");
}

TEST(ReportFiltersTest, DatesAreWrittenYearMonthDayUnderAnyDateFormat) {
  TProgramSettings& settings = ProgramSettings();
  const TFormatSettings saved = settings.FormatSettings;
  // A workstation whose short date uses "-" but is day-month-year.
  settings.FormatSettings.DateSeparator = '-';
  settings.FormatSettings.ShortDateFormat = "d-M-yyyy";
  EXPECT_EQ(ufDateCondition("Jour_Date", "<=", EncodeDate(2026, 3, 4)), "(Jour_Date <= '2026-03-04')");
  EXPECT_EQ(ufPeriodCondition("Jour_Date", EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)),
            "((Jour_Date >= '2026-03-01') and (Jour_Date <= '2026-03-31'))");
  settings.FormatSettings = saved;
}

}  // namespace
}  // namespace norvik::test
