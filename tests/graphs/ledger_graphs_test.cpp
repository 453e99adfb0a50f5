// The ledger and profit graphs over the fixture company: the period rows of
// income and expense, budget and net worth, the month-to-date profit and
// loss, and the condensed income statement of a period.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "graphs/graph_computation.h"
#include "graphs/graph_dispatch.h"
#include "graphs/graph_tables.h"
#include "graphs/ledger_graphs.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "reporting/rules/report_rows.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

#include "ledger_graphs_fixture.h"

namespace norvik::test {
namespace {

using TRow = TComputedGraph::TRow;

// Posts journal lines, budgets, invoices and bills to a fixture company, runs a ledger graph
// through ComputeGraph and compares the rows it wrote with sums worked out by hand. The setting is
// fixed: the year starts in April and the clock stands at 15 February 2027, so the current fiscal
// year runs from April 2026 to March 2027 and June is period 3. Criteria and documents have to be
// stored before ComputeGraph, because the computation runs inside that call and its tables are
// gone when it returns. IncomeByPeriodTest adds a date range and a way to shrink the chart of
// accounts.
class LedgerGraphsTest : public ::testing::Test {
 protected:
  // The members exist before this body runs, so clock and company are in place. Registration has
  // to precede the first ComputeGraph, which looks the computation up.
  LedgerGraphsTest() {
    ProgramSettings().gFiscalYearStartingMonth = 4;
    upRegisterLedgerGraphs(ufKeepEnglish());
  }
  // Posts one side of an entry: credits raise income and liabilities, debits raise assets, costs
  // and expenses.
  void Line(const std::string& Acct, int Y, int M, int D, double Debit, double Credit) {
    rows_.JournalLine(Acct, EncodeDate(Y, M, D), Currency::FromDouble(Debit), Currency::FromDouble(Credit));
  }

  // Declared first, so the date is fixed before the company and its rows are built and is released
  // after them.
  FixedClock clock_{2027, 2, 15};
  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
};

TEST_F(LedgerGraphsTest, IncomeAndExpenseByMonthWritesTwelvePeriodsOfTheFiscalYear) {
  Line("4100", 2026, 5, 10, 0, 100);    // period 2 income
  Line("4200", 2026, 5, 20, 30, 0);     // a return lowers it
  Line("5100", 2027, 1, 5, 40, 0);      // period 10 cost
  Line("6200", 2026, 4, 1, 25, 0);      // period 1 expenses
  Line("8100", 2026, 4, 30, 5, 0);      // other expenses count as expenses
  Line("4100", 2026, 3, 31, 0, 999);    // the fiscal year before
  Line("4100", 2027, 4, 1, 0, 999);     // the fiscal year after
  // Posted in June, inside the year, to accounts that belong to none of the three columns; a leak
  // would show in period 3, which must stay zero.
  for (const char* acct : {"1110", "2100", "3100", "7100", "9100"}) Line(acct, 2026, 6, 1, 77, 0);
  const TComputedGraph graph = ComputeGraph("IncomeExpensebyMonth");
  ASSERT_EQ(graph.Tables.size(), 1u);
  const std::vector<TRow>& rows = graph.Tables[0];
  ASSERT_EQ(rows.size(), 12u);
  for (std::size_t p = 0; p < rows.size(); ++p) {
    EXPECT_EQ(rows[p].first, "Period" + std::to_string(p + 1));
    std::vector<double> expected{0, 0, 0};
    // The columns are income, cost and expenses. Period 1 is 25 + 5 = 30, period 2 is 100 - 30 =
    // 70, and January is period 10 when April is period 1.
    if (p == 0) expected = {0, 0, 30};
    if (p == 1) expected = {70, 0, 0};
    if (p == 9) expected = {0, 40, 0};
    EXPECT_EQ(rows[p].second, expected) << rows[p].first;
  }
}

// Each row holds the budget first and the actual amount second; the 500 posted to cost account
// 5100 in the same month must stay out of the actual column.
TEST_F(LedgerGraphsTest, BudgetAgainstActualReadsOnlyExpenseBudgetsOfTheYear) {
  rows_.Budget("6200", 2026, 3, Currency::FromInt64(70));
  rows_.Budget("8100", 2026, 3, Currency::FromInt64(5));
  rows_.Budget("6200", 2025, 3, Currency::FromInt64(1000));  // another year
  rows_.Budget("4100", 2026, 3, Currency::FromInt64(1000));  // not an expense
  rows_.Budget("6200", 2026, 13, Currency::FromInt64(1000)); // no such period
  Line("6200", 2026, 6, 3, 40, 0);
  Line("8100", 2026, 6, 4, 10, 2);
  Line("5100", 2026, 6, 4, 500, 0);
  const std::vector<TRow> rows = ComputeGraph("BudgetActualbyMonth").Tables.at(0);
  ASSERT_EQ(rows.size(), 12u);
  // Budget is 70 + 5 = 75; actual is 40 + (10 - 2) = 48, the credit on 8100 lowering its debit.
  EXPECT_EQ(rows[2], TRow("Period3", {75, 48}));
  for (std::size_t p : {0u, 1u, 3u, 11u}) EXPECT_EQ(rows[p].second, std::vector<double>({0, 0}));
}

// Each row holds net worth, assets and liabilities as the movement of that period, not a running
// balance: period 2 is 0 - 200 = -200, not 300. With an as-of date in June the rows stop at period
// 3.
TEST_F(LedgerGraphsTest, NetWorthWritesThePeriodsUpToTheAsOfDate) {
  SetGraphValue("NetWorthbyMonth", "ASOFDATE", "06/10/2026");
  Line("1110", 2026, 4, 5, 500, 0);
  Line("2100", 2026, 5, 1, 0, 200);
  Line("1110", 2026, 6, 10, 30, 0);   // on the as-of date
  Line("1110", 2026, 6, 11, 70, 0);   // after it
  Line("1110", 2026, 3, 31, 1000, 0); // the fiscal year before
  Line("4100", 2026, 5, 1, 0, 900);   // not a balance-sheet account
  const std::vector<TRow> rows = ComputeGraph("NetWorthbyMonth").Tables.at(0);
  EXPECT_EQ(rows, (std::vector<TRow>{{"Period1", {500, 500, 0}}, {"Period2", {-200, 0, 200}},
                                     {"Period3", {30, 30, 0}}}));
}

// The as-of date is a criterion and wins over the fixed clock, which stands in 2027. The counted
// range is 1 to 15 March 2026, both ends included.
TEST_F(LedgerGraphsTest, ProfitAndLossCountsTheMonthUpToTheAsOfDate) {
  SetGraphValue("ProfitandLoss", "ASOFDATE", "03/15/2026");
  TDocRowSet invoice;
  invoice.Date = EncodeDate(2026, 3, 2);
  invoice.Lines.push_back({.PartNo = "WIDGET", .Qty = 100, .ExtPrice = Currency::FromInt64(1000), .UnitCost = 6});
  // A service line: its unit cost of 9 must not reach Total Cost, which would otherwise be 489.
  invoice.Lines.push_back({.PartNo = "LABOUR", .PartType = "S", .Qty = 1, .ExtPrice = Currency(), .UnitCost = 9});
  rows_.Document(TDocKind::Sales, invoice);
  TDocRowSet memo;
  memo.TranType = "CREDITMEMO";
  memo.Date = EncodeDate(2026, 3, 15);
  memo.Lines.push_back({.PartNo = "WIDGET", .Qty = -20, .ExtPrice = Currency::FromInt64(-200), .UnitCost = 6});
  rows_.Document(TDocKind::Sales, memo);
  // The day after the as-of date, the month before, and the same month a year earlier.
  for (const TDateTime date : {EncodeDate(2026, 3, 16), EncodeDate(2026, 2, 10), EncodeDate(2025, 3, 10)}) {
    TDocRowSet outside;
    outside.Date = date;
    outside.Lines.push_back({.PartNo = "WIDGET", .Qty = 1, .ExtPrice = Currency::FromInt64(5000), .UnitCost = 6});
    rows_.Document(TDocKind::Sales, outside);
  }
  for (const auto& [date, amount] : std::vector<std::pair<TDateTime, int>>{{EncodeDate(2026, 3, 1), 150},
                                                                          {EncodeDate(2026, 3, 16), 999}}) {
    TDocRowSet bill;
    bill.TranType = "AP EXPENSE";
    bill.Date = date;
    const std::string id = rows_.Document(TDocKind::Purchase, bill);
    // A bill has a single expense line here, so the bill's id can serve as the line's key too.
    TDocumentRowsWriter::Row("EXPEDT.DB", {{"EXPEDT_ID", Variant(id)},
                                           {"RECEHD_ID", Variant(id)},
                                           {"ACCT_DESC", Variant(std::string("Rent"))},
                                           {"AMOUNT", Variant(Currency::FromInt64(amount))}});
  }
  const TComputedGraph graph = ComputeGraph("ProfitandLoss");
  ASSERT_EQ(graph.Tables.size(), 2u);
  // Income is 1000 - 200 = 800, cost is (100 - 20) * 6 = 480, gross profit 320, and net income 320
  // - 150 = 170.
  EXPECT_EQ(graph.Tables[0], (std::vector<TRow>{{"Gross Profit", {320}},
                                                {"Total Income", {800}},
                                                {"Total Cost", {480}},
                                                {"Total Expenses", {150}},
                                                {"Net Income", {170}}}));
  // The second table splits the income of 800 into its parts: 480 + 150 + 170.
  EXPECT_EQ(graph.Tables[1],
            (std::vector<TRow>{{"Total Cost", {480}}, {"Total Expenses", {150}}, {"Net Income", {170}}}));
}

// Runs the period statement for April to June 2026. The base constructor has finished by the time
// the criterion is stored, so the company is already there.
class IncomeByPeriodTest : public LedgerGraphsTest {
 protected:
  IncomeByPeriodTest() { SetGraphValue("IncomeExpensebyPeriod", "Date", "04/01/2026,06/30/2026"); }
  // Removes accounts from the company's chart while leaving their journal lines, which lets a test
  // choose the sections the statement finds.
  static void DeleteAccounts(std::initializer_list<const char*> Numbers) {
    TCTable chart(nullptr);
    chart.SetDatabaseName(kCompanyDatabase);
    chart.SetTableName("Glchart.DB");
    chart.Open();
    // Delete leaves the cursor on the following row, so the loop advances only when nothing was
    // deleted; a Next after Delete would skip an account.
    for (chart.First(); !chart.Eof();) {
      const std::string no = chart.FieldByName("Acct_No")->AsString();
      if (std::find(Numbers.begin(), Numbers.end(), no) != Numbers.end()) {
        chart.Delete();
      } else {
        chart.Next();
      }
    }
  }
};

TEST_F(IncomeByPeriodTest, SectionsWithGrossAndNetProfit) {
  Line("4100", 2026, 4, 10, 0, 1000);
  Line("5100", 2026, 5, 10, 400, 0);
  Line("6200", 2026, 6, 30, 100, 0);
  Line("8100", 2026, 6, 1, 50, 0);
  Line("6200", 2026, 7, 1, 5000, 0);  // after the period
  Line("9100", 2026, 6, 1, 70, 0);    // not in the statement
  const TComputedGraph graph = ComputeGraph("IncomeExpensebyPeriod");
  EXPECT_FALSE(graph.Loss);
  // Gross profit is 1000 - 400 = 600 and net profit 600 - 100 = 500. Other expenses get their own
  // row and do not lower Net Profit. The 100 posted on 30 June shows that the end date counts.
  EXPECT_EQ(graph.Tables.at(0), (std::vector<TRow>{{"Gross Profit", {600}},
                                                   {"Net Profit", {500}},
                                                   {"Cost", {400}},
                                                   {"Expenses", {100}},
                                                   {"Other Expenses", {50}}}));
}

TEST_F(IncomeByPeriodTest, TheLastSectionOfTheChartCountsItsLastAccount) {
  // Without these two accounts no later section follows to close the one holding 8100, so its
  // total has to be written at the end of the chart.
  DeleteAccounts({"9000", "9100"});
  Line("4100", 2026, 4, 10, 0, 1000);
  Line("8100", 2026, 6, 1, 50, 0);
  const TComputedGraph graph = ComputeGraph("IncomeExpensebyPeriod");
  ASSERT_FALSE(graph.Tables.at(0).empty());
  EXPECT_EQ(graph.Tables[0].back(), TRow("Other Expenses", {50}));
}

// Cost of 300 against income of 100 gives -200 and raises the flag.
TEST_F(IncomeByPeriodTest, LossSetsTheFlagAndNoSectionWritesNothing) {
  Line("4100", 2026, 4, 10, 0, 100);
  Line("5100", 2026, 4, 11, 300, 0);
  const TComputedGraph loss = ComputeGraph("IncomeExpensebyPeriod");
  EXPECT_TRUE(loss.Loss);
  EXPECT_EQ(loss.Tables.at(0).at(0), TRow("Gross Profit", {-200}));

  DeleteAccounts({"5100"});  // only income is left in the period
  const TComputedGraph income = ComputeGraph("IncomeExpensebyPeriod");
  // The table still exists but has no rows, not even Gross Profit, although the income of 100 is
  // still posted.
  EXPECT_TRUE(income.Tables.at(0).empty());
}

}  // namespace
}  // namespace norvik::test
