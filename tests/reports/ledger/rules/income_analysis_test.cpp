// The income and expense analyses' and the budget statements' fills on the
// base books: the two groups of each side with shares of the grand total,
// the year-to-date and previous-year windows (29 February), the budget
// period of the current fiscal year, the budget beside the actual month,
// the MONTH criterion and the filters after the fill.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "common/program_settings.h"
#include "ledger_sources.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "reports/ledger/income_analysis.h"
#include "reports/ledger/statements.h"
#include "support/books_builder.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// One work-table row: key, flag, amounts in cents and percents rounded to
// hundredths per column.
struct TAnaRow {
  std::string Indexing;
  std::string Flag;
  std::vector<std::int64_t> Amounts;
  std::vector<double> Percents;
};

std::vector<TAnaRow> ReadRows(TCTable& Work, const TStatementLayout& Layout) {
  std::vector<TAnaRow> rows;
  for (Work.First(); !Work.Eof(); Work.Next()) {
    TAnaRow row{Work.FieldByName("Indexing")->AsString(),
                Work.FieldByName("Acct_Flag")->AsString(),
                {},
                {}};
    for (const TStatementColumn& column : Layout.Columns) {
      row.Amounts.push_back(Work.FieldByName(column.Amount)->AsCurrency().Raw() / 100);
      row.Percents.push_back(std::round(Work.FieldByName(column.Percent)->AsFloat() * 100) / 100);
    }
    rows.push_back(row);
  }
  return rows;
}

const TAnaRow* FindRow(const std::vector<TAnaRow>& Rows, const std::string& Indexing) {
  const auto at = std::find_if(Rows.begin(), Rows.end(),
                               [&](const TAnaRow& r) { return r.Indexing == Indexing; });
  return at == Rows.end() ? nullptr : &*at;
}

std::vector<std::string> Keys(const std::vector<TAnaRow>& Rows) {
  std::vector<std::string> keys;
  for (const TAnaRow& row : Rows) keys.push_back(row.Indexing);
  return keys;
}

void AddBudget(const char* AcctNo, int Year, int Month, std::int64_t CentsValue) {
  TCTable budget(nullptr);
  upOpenCompanyTable(budget, "BUDGET.DB");
  budget.Append();
  budget.FieldByName("ACCT_NO")->SetAsString(AcctNo);
  budget.FieldByName("YEAR")->SetAsInteger(Year);
  budget.FieldByName("MONTH")->SetAsInteger(Month);
  budget.FieldByName("BUDGET")->SetAsCurrency(Cents(CentsValue));
  budget.Post();
  budget.Close();
}

// Sets the first fiscal month for the test's lifetime.
class TFiscalStart {
 public:
  explicit TFiscalStart(int Month) : saved_(ProgramSettings().gFiscalYearStartingMonth) {
    ProgramSettings().gFiscalYearStartingMonth = Month;
  }
  ~TFiscalStart() { ProgramSettings().gFiscalYearStartingMonth = saved_; }
  TFiscalStart(const TFiscalStart&) = delete;
  TFiscalStart& operator=(const TFiscalStart&) = delete;

 private:
  int saved_;
};

class IncomeAnalysisFillTest : public ::testing::Test {
 protected:
  // Fills a member (or, with Statement, the budget income statement); the
  // rows in print order.
  std::vector<TAnaRow> Fill(TAnalysisMember Member, TDateTime From, TDateTime To,
                            TBudgetPeriod Budget = {}, bool Statement = false) {
    const TStatementLayout layout = Statement
                                        ? ufStatementLayout(TStatementMember::IncomeBudgetStatement)
                                        : ufAnalysisLayout(Member);
    TCTable chart(nullptr), lines(nullptr), budget(nullptr), work(nullptr);
    Bind(chart, "GLCHART.DB", "byACCT_NO");
    Bind(lines, "JOURDT.DB", "byACCT_NO");
    Bind(budget, "BUDGET.DB", "");
    TWorkTables tables;
    work.SetIndexName("byAcctNo");
    tables.Create(work, ufStatementTableDef(layout));
    work.Open();
    const TStatementSources sources{chart, lines, nullptr, work};
    if (Statement) {
      TStatementFill text;
      figures_ = ParseBudgetTable(sources, budget, layout, Budget, text);
    } else {
      TAnalysisRun run;
      run.From = From;
      run.To = To;
      run.Budget = Budget;
      figures_ = ParseAnalysis(sources, &budget, Member, run);
    }
    return ReadRows(work, layout);
  }

  static void Bind(TCTable& Table, const char* Name, const char* Index) {
    Table.SetDatabaseName(kCompanyDatabase);
    Table.SetTableName(Name);
    Table.SetIndexName(Index);
    Table.Open();
  }

  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  TStatementFigures figures_;
};

// Expenses 600.00 in March (60.00 on 6100) and other expenses 400.00.
void AddMarchExpenses() {
  AppendLine("", "E1", "6100", Day(3, 5), Cents(6000), Currency(), "Adjustment");
  AppendLine("", "E2", "6200", Day(3, 6), Cents(54000), Currency(), "Office");
  AppendLine("", "E3", "8100", Day(3, 7), Cents(40000), Currency(), "Interest");
}

TEST_F(IncomeAnalysisFillTest, ExpenseSharesAreOfTheGrandTotalOfBothGroups) {
  AddMarchExpenses();
  const std::vector<TAnaRow> rows =
      Fill(TAnalysisMember::ExpenseAnalysisMTD, Day(3, 1), Day(3, 31));
  struct TWant {
    const char* Indexing;
    const char* Flag;
    std::int64_t Cents;
    double Percent;
  };
  // Each group's heading, its accounts and its total row; 5100 (cost) and
  // 9100 (income tax) have March lines and stay out.
  const TWant want[] = {
      {"6000", "S", 60000, 0}, {"6100", "D", 6000, 6},  {"6200", "D", 54000, 54},
      {"700", "D", 60000, 60}, {"8000", "S", 40000, 0}, {"8100", "D", 40000, 40},
      {"900", "D", 40000, 40},
  };
  ASSERT_EQ(rows.size(), std::size(want)) << ::testing::PrintToString(Keys(rows));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Indexing, want[i].Indexing) << i;
    EXPECT_EQ(rows[i].Flag, want[i].Flag) << want[i].Indexing;
    EXPECT_EQ(rows[i].Amounts, std::vector<std::int64_t>{want[i].Cents}) << want[i].Indexing;
    EXPECT_EQ(rows[i].Percents, std::vector<double>{want[i].Percent}) << want[i].Indexing;
  }
  EXPECT_EQ(figures_.SectionSum(0, 1), Cents(60000));
  EXPECT_EQ(figures_.SectionSum(0, 2), Cents(40000));
  EXPECT_EQ(figures_.GrandTotal(0), Cents(100000));
  EXPECT_DOUBLE_EQ(figures_.Percent(figures_.SectionSum(0, 2), 0, 2), 40.0);
}

TEST_F(IncomeAnalysisFillTest, EachSideKeepsToItsTwoDigits) {
  AddMarchExpenses();
  AppendLine("", "O1", "7100", Day(3, 8), Currency(), Cents(2500), "Other income");
  struct TCase {
    TAnalysisMember Member;
    std::vector<std::string> Keys;
  };
  const TCase cases[] = {
      // 5xxx, 7xxx and 9xxx never: 7000's total row closes 6000's subtree.
      {TAnalysisMember::ExpenseAnalysisMTD, {"6000", "6100", "6200", "700", "8000", "8100", "900"}},
      // 5xxx, 6xxx and 8xxx never; 5000 closes 4000's subtree, 8000 7000's.
      {TAnalysisMember::IncomeAnalysisMTD, {"4000", "4100", "500", "7000", "7100", "800"}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Keys(Fill(c.Member, Day(3, 1), Day(3, 31))), c.Keys) << ufAnalysisKey(c.Member);
  }
  // Income 100.00 and other income 25.00 of a grand total of 125.00.
  const std::vector<TAnaRow> income =
      Fill(TAnalysisMember::IncomeAnalysisMTD, Day(3, 1), Day(3, 31));
  EXPECT_EQ(FindRow(income, "4100")->Percents[0], 80);
  EXPECT_EQ(FindRow(income, "7100")->Percents[0], 20);
  // Without other income the one group is the whole: 100 percent.
  const std::vector<TAnaRow> one = Fill(TAnalysisMember::IncomeAnalysisMTD, Day(3, 1), Day(3, 7));
  EXPECT_EQ(FindRow(one, "4100")->Percents[0], 100);
  EXPECT_EQ(figures_.GrandTotal(0), figures_.SectionSum(0, 1));
}

TEST_F(IncomeAnalysisFillTest, FiscalYearAndPreviousYearWindows) {
  const TFiscalStart april(4);
  AppendLine("", "W1", "6200", EncodeDate(2023, 3, 31), Cents(100), Currency(),
             "Before the fiscal year");
  AppendLine("", "W2", "6200", EncodeDate(2023, 4, 1), Cents(200), Currency(), "First day");
  AppendLine("", "W3", "6200", EncodeDate(2024, 2, 15), Cents(400), Currency(), "To-date");
  AppendLine("", "W4", "6200", EncodeDate(2024, 2, 16), Cents(800), Currency(), "After");
  AppendLine("", "W5", "6100", EncodeDate(2023, 2, 28), Cents(1600), Currency(), "A year back");
  AppendLine("", "W6", "6100", EncodeDate(2024, 2, 29), Cents(3200), Currency(), "Leap day");
  AppendLine("", "W7", "6100", EncodeDate(2023, 3, 1), Cents(6400), Currency(),
             "After a year back");
  struct TCase {
    const char* Name;
    TAnalysisMember Member;
    TDateTime From, To;
    const char* Acct;
    std::vector<std::int64_t> Amounts;
  };
  const TCase cases[] = {
      // The fiscal-year column covers 1 Apr 2023 to 15 Feb 2024; 31 Mar 2023
      // is in the period only.
      {"ytd",
       TAnalysisMember::ExpenseAnalysisYTD,
       EncodeDate(2023, 3, 1),
       EncodeDate(2024, 2, 15),
       "6200",
       {700, 600}},
      // A period ending 29 Feb 2024 compares with one ending 28 Feb 2023.
      {"yearly leap day",
       TAnalysisMember::ExpenseAnalysisYearly,
       EncodeDate(2024, 2, 1),
       EncodeDate(2024, 2, 29),
       "6100",
       {3200, 1600}},
      // A period longer than a year: its own lines never count a year back.
      {"yearly long",
       TAnalysisMember::ExpenseAnalysisYearly,
       EncodeDate(2023, 3, 1),
       EncodeDate(2024, 3, 31),
       "6100",
       {9600, 1600}},
  };
  for (const TCase& c : cases) {
    const std::vector<TAnaRow> rows = Fill(c.Member, c.From, c.To);
    const TAnaRow* row = FindRow(rows, c.Acct);
    ASSERT_NE(row, nullptr) << c.Name;
    EXPECT_EQ(row->Amounts, c.Amounts) << c.Name;
  }
}

TEST_F(IncomeAnalysisFillTest, BudgetPeriodIsOfTheCurrentFiscalYear) {
  struct TCase {
    int Year, Month, Day;  // today
    int Start;             // first fiscal month
    int Period;
    TBudgetPeriod Want;
  };
  const TCase cases[] = {
      {2026, 4, 15, 7, 3, {3, 2025, 9, 2025}},
      {2026, 4, 15, 7, 9, {9, 2025, 3, 2026}},
      {2026, 4, 15, 7, 12, {12, 2025, 6, 2026}},
      // Early in the calendar year the fiscal year that began last year.
      {2026, 2, 15, 4, 10, {10, 2025, 1, 2026}},
      {2026, 4, 15, 1, 3, {3, 2026, 3, 2026}},
      {2026, 4, 15, 1, 0, {0, 2026, 0, 2026}},
  };
  for (const TCase& c : cases) {
    const FixedClock clock(c.Year, c.Month, c.Day);
    const TFiscalStart start(c.Start);
    const TBudgetPeriod period = ufBudgetPeriod(c.Period);
    EXPECT_EQ(period.Period, c.Want.Period);
    EXPECT_EQ(period.FiscalYear, c.Want.FiscalYear) << c.Start << "/" << c.Period;
    EXPECT_EQ(period.Month, c.Want.Month) << c.Start << "/" << c.Period;
    EXPECT_EQ(period.Year, c.Want.Year) << c.Start << "/" << c.Period;
  }
}

TEST_F(IncomeAnalysisFillTest, BudgetBesideTheActualMonth) {
  const TFiscalStart july(7);
  // Period 3 of the fiscal year 2025 is September 2025.
  AppendLine("", "B1", "6200", EncodeDate(2025, 9, 10), Cents(30000), Currency(), "September");
  AppendLine("", "B2", "6200", EncodeDate(2024, 9, 10), Cents(99900), Currency(), "A year before");
  AddBudget("6200", 2025, 3, 40000);
  AddBudget("6200", 2026, 3, 77700);  // another fiscal year
  AddBudget("6100", 2025, 3, 50000);  // a budget and no line
  AddBudget("8100", 2025, 4, 12300);  // another period
  const TBudgetPeriod period = ufBudgetPeriod(3);
  const std::vector<TAnaRow> rows = Fill(TAnalysisMember::ExpenseBudget, 0, 0, period);
  EXPECT_EQ(Keys(rows), (std::vector<std::string>{"6000", "6100", "6200", "700", "8000", "900"}));
  EXPECT_EQ(FindRow(rows, "6100")->Amounts, (std::vector<std::int64_t>{0, 50000}));
  EXPECT_EQ(FindRow(rows, "6200")->Amounts, (std::vector<std::int64_t>{30000, 40000}));
  EXPECT_EQ(FindRow(rows, "6200")->Percents, (std::vector<double>{100, 44.44}));
  EXPECT_EQ(FindRow(rows, "6100")->Percents, (std::vector<double>{0, 55.56}));
  EXPECT_EQ(figures_.GrandTotal(1), Cents(90000));

  // The budget statement: the income side's sections, the budget in column 2.
  AddBudget("4300", 2025, 3, 20000);
  const std::vector<TAnaRow> statement = Fill(TAnalysisMember::ExpenseBudget, 0, 0, period, true);
  ASSERT_NE(FindRow(statement, "4300"), nullptr);
  EXPECT_EQ(FindRow(statement, "4300")->Amounts, (std::vector<std::int64_t>{0, 20000}));
  EXPECT_EQ(FindRow(statement, "6100")->Amounts, (std::vector<std::int64_t>{0, 50000}));
  // Percents of the actual and the budget revenue.
  EXPECT_EQ(FindRow(statement, "6100")->Percents, (std::vector<double>{0, 250}));
  EXPECT_EQ(figures_.NetProfit(1), Cents(20000 - 90000));
  EXPECT_EQ(FindRow(statement, "8100"), nullptr);
}

TEST_F(IncomeAnalysisFillTest, MonthCriterionAndFilters) {
  struct TMonthCase {
    const char* Value;  // nullptr: no row
    bool Valid;
    int Month;
  };
  const TMonthCase months[] = {
      {nullptr, true, 12}, {"", true, 12},   {" 3 ", true, 3},
      {"11", true, 11},    {"x", false, 12}, {"3.5", false, 12},
  };
  int n = 0;
  for (const TMonthCase& c : months) {
    const std::string caption = "MonthCase" + std::to_string(n++);
    if (c.Value != nullptr) SetReportValue(caption, "MONTH", c.Value);
    int month = 0;
    std::string text;
    EXPECT_EQ(ufReadReportMonth(caption, month, text), c.Valid) << caption;
    EXPECT_EQ(month, c.Month) << caption;
  }

  using M = TAnalysisMember;
  struct TFilterCase {
    M Member;
    bool IncludeZero;
    const char* Filter;
  };
  const TFilterCase filters[] = {
      {M::ExpenseAnalysisMTD, true, "(LEVEL <= 3)"},
      {M::IncomeAnalysisMTD, false, "(LEVEL <= 3) and (MTDAmt <> 0)"},
      {M::ExpenseAnalysisYTD, false, "(LEVEL <= 3) and ((MTDAmt <> 0) or (YTDAmt <> 0))"},
      {M::IncomeAnalysisYearly, false, "(LEVEL <= 3) and ((YTDAmt <> 0) or (LastYearAmt <> 0))"},
      {M::IncomeBudget, false, "(LEVEL <= 3) and ((MTDAmt <> 0) or (BudgetAmt <> 0))"},
  };
  for (const TFilterCase& c : filters) {
    EXPECT_EQ(ufAnalysisRunFilter(c.Member, 3, c.IncludeZero), c.Filter) << ufAnalysisKey(c.Member);
  }
  EXPECT_EQ(ufStatementRunFilter(TStatementMember::IncomeBudgetStatement, 2, false, 0),
            "(LEVEL <= 2) and ((MTDAmt <> 0) or (BudgetAmt <> 0))");
}

}  // namespace
}  // namespace norvik::test
