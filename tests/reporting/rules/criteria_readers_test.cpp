// The criteria readers over the fixture company's report.db and rpt_gph.db:
// each reader's value, its default without a row and with an empty text.

#include "reporting/criteria_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "report_rows.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

class CriteriaReadersTest : public ::testing::Test {
 protected:
  TFixtureCompany company_;
  // Stops the date at 15 March 2024, which the as-of date and year defaults depend on.
  FixedClock clock_{2024, 3, 15};
};

std::string Text(int Value) {
  return std::to_string(Value);
}
// An exact match for bool. Without this overload a bool would be promoted to int and read as "1"
// or "0".
std::string Text(bool Value) {
  return Value ? "True" : "False";
}
// Written as year-month-day whatever gDateFormat is, so the expected dates need not follow the
// format of each case.
std::string Text(TDateTime Value) {
  return ufDateToSQL(Value);
}

TEST_F(CriteriaReadersTest, EachReaderGivesItsValueOrItsDefault) {
  // One table serves readers of different result types: read turns each result into text through
  // the Text overloads.
  struct Case {
    const char* what;
    std::vector<TReportRow> rows;  // written under the case's own caption
    // Becomes gDateFormat for the read, because the year reader depends on it. A stored 13 gives
    // 1924 under dfTaiwan (1911 added), 2001 under dfJapan (1988 added) and 13 under dfBritish.
    // The current year, used when the row is missing or empty, gets nothing added.
    TDateFormat format;
    std::function<std::string(const std::string& caption)> read;
    std::string expected;
  };
  // A missing row and an empty text are different cases: the ranking is 20 without a row but 0
  // with an empty one. RANKING goes before LEVEL, which is read only in its absence. For the
  // yes/no readers just a capital "N" means False, so "n" still gives True.
  const std::vector<Case> cases = {
      // No rows at all: the documented defaults.
      {"as-of date, no row", {}, dfAmerican, [](auto& c) { return Text(ufGetReportAsOfDate(c)); },
       "2024-03-15"},
      {"ranking, no row", {}, dfAmerican, [](auto& c) { return Text(ufGetReportRanking(c)); }, "20"},
      {"month, no row", {}, dfAmerican, [](auto& c) { return Text(ufGetReportMonth(c)); }, "12"},
      {"year, no row", {}, dfTaiwan, [](auto& c) { return Text(ufGetReportYear(c)); }, "2024"},
      {"department, no row", {}, dfAmerican, [](auto& c) { return Text(ufGetReportDepartment(c)); },
       "0"},
      {"zero balances, no row", {}, dfAmerican,
       [](auto& c) { return Text(ufIncludeZeroBalance(c)); }, "True"},
      {"currency, no row", {}, dfAmerican, [](auto& c) { return Text(ufConvertCurrency(c)); },
       "True"},
      {"criteria value, no row", {}, dfAmerican,
       [](auto& c) {
         // Filled beforehand to show that the reader writes "0" when it finds no row, and does not
         // leave the caller's text.
         std::string v = "x";
         upGetCriteriaValue(c, "BOX1", v);
         return v;
       },
       "0"},
      // Stored values.
      {"as-of date stored", {ValueRow("", "ASOFDATE", "12/31/2023")}, dfAmerican,
       [](auto& c) { return Text(ufGetReportAsOfDate(c)); }, "2023-12-31"},
      {"as-of date empty", {ValueRow("", "ASOFDATE", "")}, dfAmerican,
       [](auto& c) { return Text(ufGetReportAsOfDate(c)); }, "2024-03-15"},
      {"ranking empty", {ValueRow("", "RANKING", "")}, dfAmerican,
       [](auto& c) { return Text(ufGetReportRanking(c)); }, "0"},
      {"ranking first item", {ValueRow("", "RANKING", "15,x")}, dfAmerican,
       [](auto& c) { return Text(ufGetReportRanking(c)); }, "15"},
      {"level without ranking", {ValueRow("", "LEVEL", "3")}, dfAmerican,
       [](auto& c) { return Text(ufGetReportRanking(c)); }, "3"},
      {"ranking before level", {ValueRow("", "LEVEL", "3"), ValueRow("", "RANKING", "8")},
       dfAmerican, [](auto& c) { return Text(ufGetReportRanking(c)); }, "8"},
      {"graph ranking", {}, dfAmerican, [](auto& c) { return Text(ufGetGraphRanking(c)); }, "20"},
      {"year 13 under dfTaiwan", {ValueRow("", "YEAR", "13")}, dfTaiwan,
       [](auto& c) { return Text(ufGetReportYear(c)); }, "1924"},
      {"year 13 under dfJapan", {ValueRow("", "YEAR", "13")}, dfJapan,
       [](auto& c) { return Text(ufGetReportYear(c)); }, "2001"},
      {"year 13 elsewhere", {ValueRow("", "YEAR", "13")}, dfBritish,
       [](auto& c) { return Text(ufGetReportYear(c)); }, "13"},
      {"year empty under dfJapan", {ValueRow("", "YEAR", "")}, dfJapan,
       [](auto& c) { return Text(ufGetReportYear(c)); }, "2024"},
      {"month stored", {ValueRow("", "MONTH", "4")}, dfAmerican,
       [](auto& c) { return Text(ufGetReportMonth(c)); }, "4"},
      {"department stored", {ValueRow("", "DEPT", "3")}, dfAmerican,
       [](auto& c) { return Text(ufGetReportDepartment(c)); }, "3"},
      {"balance n", {ValueRow("", "BALANCE", "n")}, dfAmerican,
       [](auto& c) { return Text(ufIncludeZeroBalance(c)); }, "True"},
      {"balance N", {ValueRow("", "BALANCE", "N")}, dfAmerican,
       [](auto& c) { return Text(ufIncludeZeroBalance(c)); }, "False"},
      {"currency N", {ValueRow("", "CURRENCY", "N")}, dfAmerican,
       [](auto& c) { return Text(ufConvertCurrency(c)); }, "False"},
      {"criteria value first item", {ValueRow("", "BOX12", "NY-1234,rest")}, dfAmerican,
       [](auto& c) {
         std::string v;
         // Only the text before the first comma is returned, so "NY-1234,rest" gives "NY-1234".
         upGetCriteriaValue(c, "BOX12", v);
         return v;
       },
       "NY-1234"},
      {"graph as-of date", {}, dfAmerican, [](auto& c) { return Text(ufGetGraphAsOfDate(c)); },
       "2024-03-15"},
  };
  TProgramSettings& settings = ProgramSettings();
  const TDateFormat saved = settings.gDateFormat;
  int n = 0;
  for (const Case& c : cases) {
    // A caption of its own keeps each case apart. With a shared one, rows stored by an earlier
    // case would turn up in those that expect none.
    const std::string caption = "ReaderCase" + std::to_string(n++);
    for (TReportRow row : c.rows) {
      row.FormName = caption;
      AddReportRow(row);
    }
    settings.gDateFormat = c.format;
    EXPECT_EQ(c.read(caption), c.expected) << c.what;
  }
  // The settings are shared by the whole program, so the format is put back for whatever runs
  // next. A failed EXPECT_EQ does not leave the loop, so a mismatch still gets here.
  settings.gDateFormat = saved;
}

TEST_F(CriteriaReadersTest, ConversionErrorsPassOn) {
  AddReportRow(ValueRow("Bad", "MONTH", ""));
  AddReportRow(ValueRow("Bad", "DEPT", "x"));
  // The default month, 12, applies only when there is no row. An empty text is converted as it
  // stands and raises, whereas an empty ranking reads as 0.
  EXPECT_THROW(ufGetReportMonth("Bad"), EConvertError);
  EXPECT_THROW(ufGetReportDepartment("Bad"), EConvertError);
}

TEST_F(CriteriaReadersTest, PeriodComesFromTheFirstDateRowFound) {
  const auto period = [](const std::string& caption) {
    // Markers that show whether the reader wrote its arguments. Day 0 of a TDateTime is
    // 1899-12-30, so untouched dates come out as 1899-12-31 and 1900-01-01.
    TDateTime from = 1, to = 2;
    upGetReportPeriod(caption, from, to);
    return Text(from) + " " + Text(to);
  };
  TReportRow sqlRow = ValueRow("Sales", "Date", "01/01/2024,01/31/2024");
  sqlRow.TableType = "SQL";
  AddReportRow(sqlRow);
  EXPECT_EQ(period("Sales"), "2024-01-01 2024-01-31");

  // An empty NONE row hides the SQL row: the caller's dates stay.
  sqlRow.FormName = "Hidden";
  AddReportRow(sqlRow);
  // ValueRow leaves the table type at NONE, and that row is found before the SQL one. The search
  // ends there even though its text is empty.
  AddReportRow(ValueRow("Hidden", "Date", ""));
  EXPECT_EQ(period("Hidden"), "1899-12-31 1900-01-01");
  EXPECT_EQ(period("NoRows"), "1899-12-31 1900-01-01");

  AddReportRow(ValueRow("BadDate", "Date", "13/45/2024,01/31/2024"));
  TDateTime from = 1, to = 2;
  EXPECT_THROW(upGetReportPeriod("BadDate", from, to), EConvertError);
  // The first date fails to convert before the second is written, so the caller's value is still
  // there.
  EXPECT_EQ(to, 2);
}

TEST_F(CriteriaReadersTest, OnlyTheOrderReaderCutsTheInstanceSuffix) {
  TReportRow order;
  order.FormName = "AccountsPayableDetail";
  order.CriteriaType = "Order";
  order.FieldName = "x.CUST_ID";
  // Stored under the plain name, without the "_1" that the order reader is given below.
  AddReportRow(order);
  AddReportRow(ValueRow("AccountsPayableDetail", "RANKING", "5"));

  const TReportOrderRow row = ufReadOrderRow("AccountsPayableDetail_1", kReportTable);
  EXPECT_TRUE(row.Found);
  EXPECT_TRUE(row.IsSQL());
  EXPECT_EQ(row.FieldName, "x.CUST_ID");
  // The ranking reader looks for the caption with its suffix, finds no row and falls back to 20.
  // The 5 is reached only by the plain name.
  EXPECT_EQ(ufGetReportRanking("AccountsPayableDetail_1"), 20);
  EXPECT_EQ(ufGetReportRanking("AccountsPayableDetail"), 5);
  // A missing order row is reported through Found and raises nothing, so callers have to test it
  // before they use the other fields.
  EXPECT_FALSE(ufReadOrderRow("NoSuchReport", kReportTable).Found);

  TReportOrderRow table;
  table.Found = true;
  table.TableType = "TABLE";
  table.FieldName = "byCUST_ID";
  EXPECT_FALSE(table.IsSQL());
  // For a table the order is an index name, and the field to group by is what remains without its
  // leading "by".
  EXPECT_EQ(table.GroupField(), "CUST_ID");
}

}  // namespace
}  // namespace norvik::test
