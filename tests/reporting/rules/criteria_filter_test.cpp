// Criteria to SQL and table filters: the condition of each operator and kind,
// the quoting and the refusals, the filter of a form's rows, the splices into
// query text, and the criteria lines.

#include "reporting/criteria_filter.h"

#include <gtest/gtest.h>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/core/conversions.h"
#include "platform/core/string_list.h"
#include "report_rows.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

TEST(CriterionConditionTest, EachOperatorBuildsItsConditionAndBadRowsBuildNothing) {
  // A table filter takes its date in the system's format, so the expected text is computed. The
  // SQL cases can spell theirs out, because there the date is written as year-month-day.
  const std::string sysDate = ufFormatToSysDate("12/31/98", dfAmerican);
  // The operators do not read as in SQL: "[]" is one of the list, "][" none of it, "<>" an
  // inclusive range and "><" the outside of one. So "<>" with 10,20 gives AMOUNT >= 10 and AMOUNT
  // <= 20, not an inequality.
  struct Case {
    TCriterionRow row;
    // Empty when the row is refused: an unknown operator, a field name with a semicolon, two dots
    // or a leading digit, a value that is not the number or date its type asks for, a range with
    // one end, or no value at all.
    std::string expected;
  } const cases[] = {
      // Table filters.
      {{"CUST_ID", "STRING", "TABLE", "[]", "'A'"}, "(([CUST_ID]='A'))"},
      {{"CUST_ID", "STRING", "TABLE", "[]", "'A','B'"}, "(([CUST_ID]='A') or ([CUST_ID]='B'))"},
      {{"CUST_ID", "STRING", "TABLE", "][", "'A','B'"}, "(([CUST_ID]<>'A') and ([CUST_ID]<>'B'))"},
      {{"AMOUNT", "INTEGER", "TABLE", "<>", "10,20"}, "((AMOUNT >= 10) and (AMOUNT <= 20))"},
      {{"AMOUNT", "FLOAT", "TABLE", "><", "1.5,2"}, "((AMOUNT < 1.5) or (AMOUNT > 2))"},
      {{"INVO_DATE", "DATE", "TABLE", "=", "12/31/98"}, "(INVO_DATE = '" + sysDate + "')"},
      // SQL.
      {{"a.CUST_ID", "STRING", "SQL", "[]", "'C001','C002'"}, "(a.CUST_ID in ('C001','C002'))"},
      {{"a.CUST_ID", "STRING", "sql", "][", "'C001'"}, "(not(a.CUST_ID in ('C001')))"},
      {{"CUST_NAME", "STRING", "SQL", "<>", "'A','M'"}, "((CUST_NAME >= 'A') and (CUST_NAME <= 'M'))"},
      {{"INVO_DATE", "DATE", "SQL", "=", "12/31/98"}, "(INVO_DATE = '1998-12-31')"},
      {{"INVO_DATE", "date", "SQL", "<>", "01/01/99,01/31/99"},
       "((INVO_DATE >= '1999-01-01') and (INVO_DATE <= '1999-01-31'))"},
      {{"INVO_DATE", "DATE", "SQL", "[]", "01/01/99,02/01/99"},
       "(INVO_DATE in ('1999-01-01','1999-02-01'))"},
      {{"QTY", "FLOAT", "SQL", ">", " 2.5 "}, "(QTY > 2.5)"},
      {{"QTY", "INTEGER", "SQL", "<", "-3"}, "(QTY < -3)"},
      {{"LEVEL", "INTEGER", "SQL", "[]", "1, 2,3"}, "(LEVEL in (1,2,3))"},
      {{"CUST_NAME", "STRING", "SQL", "=", "'Smith, John'"}, "(CUST_NAME = 'Smith, John')"},
      // Quotes inside texts are doubled; unquoted texts are quoted.
      {{"CUST_NAME", "STRING", "SQL", "=", "'O'Brien'"}, "(CUST_NAME = 'O''Brien')"},
      {{"CUST_NAME", "STRING", "TABLE", "[]", "'O'Brien','A'"},
       "(([CUST_NAME]='O''Brien') or ([CUST_NAME]='A'))"},
      {{"CUST_NAME", "STRING", "SQL", "=", "x') or (1=1"}, "(CUST_NAME = 'x'') or (1=1')"},
      // Refused: nothing is built.
      {{"CUST_ID", "STRING", "SQL", "; d", "'A'"}, ""},
      {{"CUST_ID", "STRING", "SQL", "!=", "'A'"}, ""},
      {{"A;B", "STRING", "SQL", "=", "'A'"}, ""},
      {{"a.b.c", "STRING", "SQL", "=", "'A'"}, ""},
      {{"1ST", "STRING", "SQL", "=", "'A'"}, ""},
      {{"QTY", "INTEGER", "SQL", "=", "1;drop table x"}, ""},
      {{"QTY", "INTEGER", "SQL", "=", "1 or 1=1"}, ""},
      {{"INVO_DATE", "DATE", "SQL", "=", "tomorrow"}, ""},
      {{"AMOUNT", "INTEGER", "SQL", "<>", "10"}, ""},
      {{"CUST_ID", "STRING", "SQL", "=", ""}, ""},
  };
  // The comparison is on the exact text, brackets and blanks included, so a change in the layout
  // of a condition fails here even if its meaning stays the same.
  for (const Case& c : cases) {
    EXPECT_EQ(ufCriterionCondition(c.row, dfAmerican), c.expected)
        << c.row.FieldName << " " << c.row.Operator << " " << c.row.Values;
  }
}

TEST(CriterionConditionTest, ValueItemsAndClipping) {
  // Items come back without their outer quotes, and blanks around the commas are dropped.
  EXPECT_EQ(ufValueItems("'a','b' ,'c'"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ufValueItems("1, 2,3"), (std::vector<std::string>{"1", "2", "3"}));
  // A quote inside a text does not end the item; the item is returned with that quote single, and
  // doubling it is left to the building of the condition.
  EXPECT_EQ(ufValueItems("'O'Brien'"), (std::vector<std::string>{"O'Brien"}));
  // No text gives no items, not one empty item.
  EXPECT_EQ(ufValueItems(""), (std::vector<std::string>{}));

  struct Clip {
    const char* values;
    int width;
    const char* expected;
  } const clips[] = {
      {"'ABCDEFG'", 4, "'ABCD'"},
      {"'AB','ABCDEFG'", 4, "'AB','ABCD'"},
      {"'ABCD'", 4, "'ABCD'"},           // at most W + 2: unchanged
      {"'AB','CD'", 8, "'AB','CD'"},     // a short list is left as it is
      {"'ABCDEFG',", 4, "'ABCD'"},       // a comma that ended the text is dropped
      {"'ABCDEFG'", -1, "'ABCDEFG'"},    // width unknown
  };
  // The whole text is measured first, and only one longer than the width plus two quotes is cut.
  // 'AB','CD' has 9 characters, within 8 + 2, and stays. 'AB','ABCDEFG' has 14, over 4 + 2, so
  // each item is cut to 4 and the short one keeps its length.
  for (const Clip& c : clips) EXPECT_EQ(ufClipStringValues(c.values, c.width), c.expected) << c.values;

  // Both ends belong to the range. The blank before the last bracket is part of the text, which
  // sets it apart from the condition that the "<>" operator builds.
  EXPECT_EQ(ufDateRangeCondition("INVO_DATE", "01/01/99", "01/31/99", dfAmerican),
            "((INVO_DATE >= '1999-01-01') and (INVO_DATE <= '1999-01-31') )");
  // A field name that cannot stand in SQL gives an empty condition, as it does for a criteria row.
  EXPECT_EQ(ufDateRangeCondition("INVO_DATE;x", "01/01/99", "01/31/99", dfAmerican), "");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
}

TEST(QuerySpliceTest, WhereAndOrderByGoWhereTheReportTextExpectsThem) {
  // F stands for the added condition. Without a where clause it gets a line of its own before the
  // first group by or order by, or at the end. With one it is joined by "and", and an existing
  // "or" is bracketed first: and binds tighter, so A=1 or B=2 and F would test F only beside B=2.
  // An 'or' inside quotes and a field named ORDERED are not taken for keywords.
  struct Case {
    std::vector<std::string> sql;
    std::vector<std::string> expected;
  } const cases[] = {
      {{"select * from INVOHD", "order by INVO_NO"},
       {"select * from INVOHD", "Where F", "order by INVO_NO"}},
      {{"select a from T where A=1", "group by X"}, {"select a from T where A=1 and F", "group by X"}},
      {{"select a from T where A=1 or B=2"}, {"select a from T where (A=1 or B=2) and F"}},
      {{"select a from T where NAME='or' and B=2"}, {"select a from T where NAME='or' and B=2 and F"}},
      {{"select a from T WHERE ORDERED=1"}, {"select a from T WHERE ORDERED=1 and F"}},
      {{"select a from T", "group by X", "order by X"}, {"select a from T", "Where F", "group by X", "order by X"}},
      {{"select a from T"}, {"select a from T", "Where F"}},
  };
  for (const Case& c : cases) {
    TTesselQuery query(nullptr);
    // The report texts are kept line by line, and the splice works on whole lines, so the test
    // adds and compares them in that form.
    for (const std::string& line : c.sql) query.SQL().Add(line);
    upSpliceWhere(query, "F");
    std::vector<std::string> lines;
    for (int i = 0; i < query.SQL().Count(); ++i) lines.push_back(query.SQL()[i]);
    EXPECT_EQ(lines, c.expected) << c.sql[0];
  }

  TTesselQuery query(nullptr);
  query.SQL().Add("select * from INVOHD");
  query.SQL().Add("ORDER BY DOC_NO");
  // The new field goes in front of the fields already there, so rows are grouped by CUST_ID first
  // and keep the DOC_NO order within each customer.
  EXPECT_EQ(upSpliceOrderBy(query, "CUST_ID"), "CUST_ID");
  EXPECT_EQ(query.SQL()[1], "ORDER BY CUST_ID, DOC_NO");

  TTesselQuery plain(nullptr);
  plain.SQL().Add("select * from INVOHD a");
  // The returned name has lost its alias, while the query text keeps a.CUST_ID.
  EXPECT_EQ(upSpliceOrderBy(plain, "a.CUST_ID"), "CUST_ID");
  EXPECT_EQ(plain.SQL()[1], "Order by a.CUST_ID");
  EXPECT_EQ(upSpliceOrderBy(plain, "a.CUST_ID; drop"), "");
  EXPECT_EQ(upSpliceOrderBy(plain, ""), "");
  // Neither the refused field nor the empty one added a line.
  EXPECT_EQ(plain.SQL().Count(), 2);
}

class CriteriaFilterTest : public ::testing::Test {
 protected:
  // Builds a row for the "Sales" form. Des is filled by default because a row without a
  // description is not in force; pass "" to get such a row.
  static TReportRow Criterion(std::string Field, std::string Type, std::string Op,
                              std::string Values, std::string Des = "set") {
    TReportRow row;
    row.FormName = "Sales";
    row.FieldName = std::move(Field);
    row.FieldType = std::move(Type);
    row.Operator = std::move(Op);
    row.ParaMemo = std::move(Values);
    row.FieldDes = std::move(Des);
    return row;
  }
  // Builds the date range row. Values holds both dates in one text with a comma between them, and
  // On is the switch that puts the range in force.
  static TReportRow Range(std::string Values, bool On = true, std::string TableType = "SQL") {
    TReportRow row;
    row.FormName = "Sales";
    row.CriteriaType = "DATERANGE";
    row.TableType = std::move(TableType);
    row.FieldName = "INVO_DATE";
    row.FieldType = "DATE";
    row.ParaMemo = std::move(Values);
    row.DateRange = On;
    return row;
  }
  static std::string Filter(const std::string& Caption = "Sales") {
    // Starts with a text so that a call which left its argument untouched, instead of emptying it,
    // would be noticed.
    std::string filter = "stale";
    upGetReportCriteria(Caption, filter);
    return filter;
  }

  TFixtureCompany company_;
};

TEST_F(CriteriaFilterTest, RowsWithDescriptionsJoinWithTheDateRange) {
  EXPECT_EQ(Filter(), "");
  // An operator that builds no condition drops only its own row; the rows after it still count.
  AddReportRow(Criterion("CUST_ID", "STRING", "??", "'C0'"));
  AddReportRow(Criterion("CUST_ID", "STRING", "=", "'C1'"));
  AddReportRow(Criterion("SALE_ID", "STRING", "=", "'S1'", ""));  // no description: not in force
  // A parameter row adds no condition even with its description filled.
  TReportRow parameter = ValueRow("Sales", "RANKING", "5");
  parameter.FieldDes = "Top 5";
  AddReportRow(parameter);
  EXPECT_EQ(Filter(), "(CUST_ID = 'C1')");
  // The suffix of a second instance of the form is cut from the caption, so "Sales_2" reads the
  // rows of "Sales".
  EXPECT_EQ(Filter("Sales_2"), "(CUST_ID = 'C1')");

  AddReportRow(Range("01/01/99,01/31/99"));
  EXPECT_EQ(Filter(), "(CUST_ID = 'C1') and ((INVO_DATE >= '1999-01-01') and "
                      "(INVO_DATE <= '1999-01-31') )");
}

TEST_F(CriteriaFilterTest, DateRangeAddsNothingWhenOffOrOpen) {
  struct Case {
    TReportRow range;
    std::string expected;
  } const cases[] = {
      {Range("01/01/99,01/31/99"), "((INVO_DATE >= '1999-01-01') and (INVO_DATE <= '1999-01-31') )"},
      {Range("01/01/99,01/31/99", false), ""},
      {Range("01/01/99,"), ""},
      {Range("01/01/99,01/31/99", true, "NONE"), ""},
  };
  int n = 0;
  // Taken by value because the cases are const and each needs a form name of its own: Range0,
  // Range1 and so on. Under one name the first range would still be in force for the later cases.
  for (Case c : cases) {
    c.range.FormName = "Range" + std::to_string(n++);
    AddReportRow(c.range);
    EXPECT_EQ(Filter(c.range.FormName), c.expected) << c.range.FormName;
  }
}

TEST_F(CriteriaFilterTest, StringValuesAreCutToTheDictionaryWidth) {
  // CUSTOMER.CUST_NO is 6 bytes wide.
  AddReportRow(Criterion("a.CUST_NO", "STRING", "[]", "'C001','C0000001'"));
  // 'C0000001' is cut to six characters and 'C001' stays as it is. The width is found although the
  // field name carries the alias "a.".
  EXPECT_EQ(Filter(), "(a.CUST_NO in ('C001','C00000'))");
}

TEST_F(CriteriaFilterTest, AQuoteInAValueGivesAValidQueryReturningItsRow) {
  {
    TCTable customers(nullptr);
    customers.SetDatabaseName(kCompanyDatabase);
    customers.SetTableName("CUSTOMER.DB");
    customers.Open();
    ASSERT_TRUE(customers.Locate("CUST_NO", Variant(std::string(fixture::kCustomerNo)), {}));
    customers.Edit();
    // Gives a known customer a name with a quote. The table object goes out of scope at the end of
    // this block, before the query reads the row.
    customers.FieldByName("CUST_NAME")->SetAsString("O'Brien");
    customers.Post();
  }
  // The criteria row holds the name with a single quote, as a user would type it; the filter
  // doubles it. Without that the quote would end the SQL text early and the query could not run.
  AddReportRow(Criterion("CUST_NAME", "STRING", "=", "'O'Brien'"));
  TTesselQuery query(nullptr);
  query.SetDatabaseName(kCompanyDatabase);
  query.SQL().Add("select CUST_NO, CUST_NAME from CUSTOMER");
  upApplyReportCriteriaToQuery("Sales", query);
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName("CUST_NO")->AsString(), fixture::kCustomerNo);
  EXPECT_EQ(query.FieldByName("CUST_NAME")->AsString(), "O'Brien");
}

TEST_F(CriteriaFilterTest, AnEmptyFilterLeavesTheQueryAlone) {
  TTesselQuery query(nullptr);
  query.SetDatabaseName(kCompanyDatabase);
  query.SQL().Add("select CUST_NO from CUSTOMER");
  // Opened first, so that the checks below also tell whether a call closed the query.
  query.Open();
  upApplyReportCriteriaToQuery("Sales", query);
  // An empty condition must not leave a bare "Where" in the text, so the SQL keeps its one line.
  upAddWhereToQuery(query, "");
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(query.SQL().Count(), 1);

  upAddWhereToQuery(query, "(CUST_NO = 'none')");
  // The query is open again under its new text: the count of 0 comes from the added condition,
  // which matches no customer.
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(query.SQL()[1], "Where (CUST_NO = 'none')");
  EXPECT_EQ(query.RecordCount(), 0);
}

TEST_F(CriteriaFilterTest, CriteriaLinesListTheRowsThatHoldValues) {
  TReportRow customer = Criterion("CUST_ID", "STRING", "[]", "'C001','C002'");
  customer.FieldDesName = "Customer";
  // The Name fields fix the order of the lines. The rows are added as b, c, a, yet the ranking, a,
  // is listed first.
  customer.Name = "b";
  AddReportRow(customer);
  TReportRow empty = Criterion("SALE_ID", "STRING", "=", "");
  empty.Name = "c";
  AddReportRow(empty);
  TReportRow ranking = ValueRow("Sales", "RANKING", "10");
  ranking.CriteriaType = "Criteria";
  ranking.FieldDesName = "Ranking";
  ranking.Name = "a";
  AddReportRow(ranking);

  const auto lines = getCriteriaDesc("Sales");
  // Three rows are stored but only two listed, because SALE_ID holds no value.
  ASSERT_EQ(lines->Count(), 2);
  EXPECT_EQ((*lines)[0], "Criteria: Ranking 10");
  EXPECT_EQ((*lines)[1], "Criteria: Customer 'C001','C002'");
  // The caption is used as it stands here: unlike the filter, this reader does not cut the
  // instance suffix, so "Sales_1" finds no rows.
  EXPECT_EQ(getCriteriaDesc("Sales_1")->Count(), 0);
}

}  // namespace
}  // namespace norvik::test
