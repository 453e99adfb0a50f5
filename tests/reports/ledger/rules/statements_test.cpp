// The account-tree statements' fill on the base books: the income
// statement's rows, sums and percents in March 2026, the tree's keys and
// indentation, the year-to-date and previous-year windows (journal and
// history), 29 February, the balance sheets with the net profit on the
// current-earnings row, and the filters after the fill.

#include "reports/ledger/statements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "ledger_sources.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "support/books_builder.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// One work-table row: key, flag, level, amounts in cents per column,
// percents rounded to hundredths.
struct TStmtRow {
  std::string Indexing;
  std::string Flag;
  int Level = 0;
  std::vector<std::int64_t> Amounts;
  std::vector<double> Percents;
  std::string Name;
};

// The statement's tables as a member form holds them.
class TStatementTables {
 public:
  explicit TStatementTables(TStatementMember Member) : layout_(ufStatementLayout(Member)) {
    Bind(Chart, "GLCHART.DB");
    Chart.Open();
    Bind(Lines, "JOURDT.DB");
    Lines.Open();
    Bind(History, "JOURHIDT.DB");
    History.Open();
    Work.SetIndexName("byAcctNo");
    tables_.Create(Work, ufStatementTableDef(layout_));
    Work.Open();
  }

  TCTable Chart{nullptr};
  TCTable Lines{nullptr};
  TCTable History{nullptr};
  TCTable Work{nullptr};

  // The rows in print order ("byAcctNo"), as the filter leaves them.
  std::vector<TStmtRow> Rows() {
    std::vector<TStmtRow> rows;
    for (Work.First(); !Work.Eof(); Work.Next()) {
      TStmtRow row{Work.FieldByName("Indexing")->AsString(), Work.FieldByName("Acct_Flag")->AsString(),
                   Work.FieldByName("Level")->AsInteger(), {}, {}, Work.FieldByName("Acct_Name")->AsString()};
      for (const TStatementColumn& column : layout_.Columns) {
        row.Amounts.push_back(Work.FieldByName(column.Amount)->AsCurrency().Raw() / 100);
        row.Percents.push_back(std::round(Work.FieldByName(column.Percent)->AsFloat() * 100) / 100);
      }
      rows.push_back(row);
    }
    return rows;
  }

 private:
  static void Bind(TCTable& Table, const char* Name) {
    Table.SetDatabaseName(kCompanyDatabase);
    Table.SetTableName(Name);
    Table.SetIndexName("byACCT_NO");
  }
  TStatementLayout layout_;
  TWorkTables tables_;
};

const TStmtRow* Find(const std::vector<TStmtRow>& Rows, const std::string& Indexing) {
  const auto at = std::find_if(Rows.begin(), Rows.end(), [&](const TStmtRow& r) { return r.Indexing == Indexing; });
  return at == Rows.end() ? nullptr : &*at;
}

void AddChartAccount(const char* No, const char* Name, int Level, const char* Flag, bool Debit) {
  TCTable chart(nullptr);
  upOpenCompanyTable(chart, "GLCHART.DB");
  chart.Append();
  chart.FieldByName("GLCHART_ID")->SetAsString(std::string("T") + No);
  chart.FieldByName("ACCT_NO")->SetAsString(No);
  chart.FieldByName("ACCT_NAME")->SetAsString(Name);
  chart.FieldByName("ACCT_LEVE")->SetAsInteger(Level);
  chart.FieldByName("ACCT_FLAG")->SetAsString(Flag);
  chart.FieldByName("DEBI_ACCT")->SetAsBoolean(Debit);
  chart.Post();
  chart.Close();
}

void AddHistoryLine(const char* Id, const char* AcctNo, TDateTime Date, Currency Debit, Currency Credit) {
  TCTable lines(nullptr);
  upOpenCompanyTable(lines, "JOURHIDT.DB");
  lines.Append();
  lines.FieldByName("JourHd_Id")->SetAsString("H00009");
  lines.FieldByName("JourDt_Id")->SetAsString(Id);
  lines.FieldByName("Acct_No")->SetAsString(AcctNo);
  lines.FieldByName("Jour_Date")->SetAsDateTime(Date);
  if (Debit != Currency()) lines.FieldByName("Debit_Amt")->SetAsCurrency(Debit);
  if (Credit != Currency()) lines.FieldByName("Credit_Amt")->SetAsCurrency(Credit);
  lines.Post();
  lines.Close();
}

class StatementFillTest : public ::testing::Test {
 protected:
  // Fills Member for the run; the rows in print order.
  std::vector<TStmtRow> Fill(TStatementMember Member, TDateTime From, TDateTime To, bool History = false) {
    TStatementTables tables(Member);
    TStatementRun run;
    run.From = From;
    run.To = To;
    run.DataInJourhidt = History;
    run.CurrentEarnings = "3200";
    figures_ = ParseStatement({tables.Chart, tables.Lines, &tables.History, tables.Work}, Member, run);
    return tables.Rows();
  }

  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  TStatementFigures figures_;
};

TEST_F(StatementFillTest, IncomeStatementOfMarchGivesTheTreeWithSumsAndPercents) {
  const std::vector<TStmtRow> rows = Fill(TStatementMember::IComeStatement, Day(3, 1), Day(3, 31));
  struct TWant {
    const char* Indexing;
    const char* Flag;
    int Level;
    std::int64_t Cents;
    double Percent;
    const char* Name;
  };
  // Print order: each section's heading, its accounts, its total row.
  const TWant want[] = {
      {"4000", "S", 1, 10000, 0, "    Revenues"},
      {"4100", "D", 2, 10000, 100, "        Sales"},
      {"500", "D", 1, 10000, 100, "    Total Revenues"},
      {"5000", "S", 1, 6000, 0, "    Cost"},
      {"5100", "D", 2, 6000, 60, "        Cost of Goods Sold"},
      {"600", "D", 1, 6000, 60, "    Total Cost"},
      {"6000", "S", 1, 0, 0, "    Expenses"},
      {"6200", "D", 2, 0, 0, "        Office Expenses"},  // its zero line lies in March
      {"700", "D", 1, 0, 0, "    Total Expenses"},
      {"7000", "S", 1, 0, 0, "    Other Income"},
      {"800", "D", 1, 0, 0, "    Total Other Income"},
      {"8000", "S", 1, 0, 0, "    Other Expenses"},
      {"900", "D", 1, 0, 0, "    Total Other Expenses"},
      {"9000", "S", 1, 1000, 0, "    Income Tax"},
      {"9100", "D", 2, 1000, 10, "        Income Tax Expense"},
      {"~", "D", 1, 1000, 10, "    Total Income Tax"},  // the subtree runs to the chart's end
  };
  ASSERT_EQ(rows.size(), std::size(want));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Indexing, want[i].Indexing) << i;
    EXPECT_EQ(rows[i].Flag, want[i].Flag) << want[i].Indexing;
    EXPECT_EQ(rows[i].Level, want[i].Level) << want[i].Indexing;
    EXPECT_EQ(rows[i].Amounts, std::vector<std::int64_t>{want[i].Cents}) << want[i].Indexing;
    EXPECT_EQ(rows[i].Percents, std::vector<double>{want[i].Percent}) << want[i].Indexing;
    EXPECT_EQ(rows[i].Name, want[i].Name) << want[i].Indexing;
  }
  const std::int64_t sections[] = {10000, 6000, 0, 0, 0, 1000};
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(figures_.SectionSum(0, s).Raw() / 100, sections[s - 1]) << s;
  EXPECT_EQ(figures_.ProfitThrough(0, 2), Cents(4000));
  EXPECT_EQ(figures_.ProfitThrough(0, 3), Cents(4000));
  EXPECT_EQ(figures_.ProfitThrough(0, 5), Cents(4000));
  EXPECT_EQ(figures_.NetProfit(0), Cents(3000));
  EXPECT_DOUBLE_EQ(figures_.Percent(figures_.NetProfit(0), 0, 6), 30.0);
}

TEST_F(StatementFillTest, TreeKeysIndentationAndSubtreeSums) {
  // A level-1 account 4150 right after 4000's subtree, a level-3 summary
  // with a level-5 detail account under 6000, and the chart's last account
  // inside 9000's subtree.
  AddChartAccount("4150", "Royalties", 1, "D", false);
  AddChartAccount("6300", "Travel", 2, "S", true);
  AddChartAccount("6310", "Trips", 3, "S", true);
  AddChartAccount("6311", "Air", 5, "D", true);
  AddChartAccount("9900", "Deferred Tax", 2, "D", true);
  AppendLine("", "R1", "4150", Day(3, 5), Currency(), Cents(2000), "Royalty");
  AppendLine("", "T1", "6311", Day(3, 6), Cents(700), Currency(), "Flight");
  AppendLine("", "D1", "9900", Day(3, 7), Cents(300), Currency(), "Deferred");
  const std::vector<TStmtRow> rows = Fill(TStatementMember::IComeStatement, Day(3, 1), Day(3, 31));
  std::vector<std::string> keys;
  for (const TStmtRow& r : rows) keys.push_back(r.Indexing);
  // 4000's total row takes "415" and comes before 4150.
  const std::vector<std::string> revenue(keys.begin(), keys.begin() + 4);
  EXPECT_EQ(revenue, (std::vector<std::string>{"4000", "4100", "415", "4150"}));
  EXPECT_EQ(Find(rows, "415")->Amounts[0], 10000);  // 4150 stays out of 4000's sums
  EXPECT_EQ(Find(rows, "4150")->Percents[0], 16.67);  // of revenue 120.00
  EXPECT_EQ(figures_.SectionSum(0, 1), Cents(12000));
  EXPECT_EQ(Find(rows, "6300")->Amounts[0], 700);
  EXPECT_EQ(Find(rows, "6310")->Amounts[0], 700);
  EXPECT_EQ(Find(rows, "6311")->Name, std::string(21, ' ') + "Air");  // level 5: four blanks past level 4
  EXPECT_EQ(Find(rows, "6310")->Name, std::string(13, ' ') + "Trips");
  EXPECT_EQ(Find(rows, "9000")->Amounts[0], 1300);  // the chart's last account counts
  EXPECT_EQ(Find(rows, "~")->Amounts[0], 1300);
  EXPECT_EQ(figures_.NetProfit(0), Cents(12000 - 6000 - 700 - 1300));
}

TEST_F(StatementFillTest, YearToDateAndPreviousYearWindows) {
  AppendLine("", "Y1", "7100", Day(2, 15), Currency(), Cents(100), "February");
  AppendLine("", "Y2", "7100", Day(3, 10), Currency(), Cents(200), "March");
  AppendLine("", "Y3", "7100", Day(4, 1), Currency(), Cents(400), "April");
  AppendLine("", "Y4", "7100", EncodeDate(2025, 12, 20), Currency(), Cents(800), "December");
  AppendLine("", "Y5", "7200", EncodeDate(2025, 3, 10), Currency(), Cents(1600), "A year back");
  AddHistoryLine("H00010", "7200", EncodeDate(2025, 3, 31), Currency(), Cents(3200));
  // A line of the period's last day with a time of day belongs to it.
  AppendLine("", "Y6", "7200", Day(3, 31) + 0.75, Currency(), Cents(6400), "Evening");
  struct TCase {
    const char* Name;
    TStatementMember Member;
    TDateTime From, To;
    bool History;
    const char* Acct;
    std::vector<std::int64_t> Amounts;  // empty: no row
  };
  const TCase cases[] = {
      // 15 Feb in the year to date only, 10 Mar in both, 1 Apr in neither.
      {"ytd", TStatementMember::IncomeStatementYTD, Day(3, 1), Day(3, 31), false, "7100", {200, 300}},
      // A period that begins in the previous fiscal year: its earlier lines
      // count in the period column only.
      {"ytd across years", TStatementMember::IncomeStatementYTD, EncodeDate(2025, 12, 1), Day(2, 28), false, "7100",
       {900, 100}},
      // A year back from the journal before any close...
      {"yearly journal", TStatementMember::IncomeStatementYearly, Day(3, 1), Day(3, 31), false, "7200", {6400, 1600}},
      {"yearly this year", TStatementMember::IncomeStatementYearly, Day(3, 1), Day(3, 31), false, "7100", {200, 0}},
      // ...and from the history table after it, the journal's old lines ignored.
      {"yearly history", TStatementMember::IncomeStatementYearly, Day(3, 1), Day(3, 31), true, "7200", {6400, 3200}},
      {"yearly history 4100", TStatementMember::IncomeStatementYearly, Day(6, 1), Day(6, 30), true, "4100",
       {0, 25000}},
      {"no line in a window", TStatementMember::IncomeStatementYearly, Day(5, 1), Day(5, 31), false, "7100", {}},
  };
  for (const TCase& c : cases) {
    const std::vector<TStmtRow> rows = Fill(c.Member, c.From, c.To, c.History);
    const TStmtRow* row = Find(rows, c.Acct);
    if (c.Amounts.empty()) {
      EXPECT_EQ(row, nullptr) << c.Name;
      continue;
    }
    ASSERT_NE(row, nullptr) << c.Name;
    EXPECT_EQ(row->Amounts, c.Amounts) << c.Name;
  }
}

TEST_F(StatementFillTest, TwentyNinthOfFebruaryLooksBackToTheTwentyEighth) {
  EXPECT_EQ(ufOneYearBefore(EncodeDate(2024, 2, 29)), EncodeDate(2023, 2, 28));
  EXPECT_EQ(ufOneYearBefore(EncodeDate(2026, 3, 31)), EncodeDate(2025, 3, 31));
  EXPECT_EQ(ufOneYearBefore(EncodeDate(2025, 2, 28)), EncodeDate(2024, 2, 28));
  AppendLine("", "L1", "7100", EncodeDate(2023, 2, 28), Currency(), Cents(500), "Last day");
  AppendLine("", "L2", "1110", EncodeDate(2023, 2, 28), Cents(500), Currency(), "Last day");
  const std::vector<TStmtRow> income =
      Fill(TStatementMember::IncomeStatementYearly, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29));
  ASSERT_NE(Find(income, "7100"), nullptr);
  EXPECT_EQ(Find(income, "7100")->Amounts, (std::vector<std::int64_t>{0, 500}));
  const std::vector<TStmtRow> balance =
      Fill(TStatementMember::BalanceSheetYearlyTD, EncodeDate(2024, 2, 29), EncodeDate(2024, 2, 29));
  ASSERT_NE(Find(balance, "1110"), nullptr);
  EXPECT_EQ(Find(balance, "1110")->Amounts, (std::vector<std::int64_t>{500, 500}));
  EXPECT_EQ(Find(balance, "3200")->Amounts, (std::vector<std::int64_t>{500, 500}));
}

TEST_F(StatementFillTest, BalanceSheetCarriesTheNetProfitIntoCurrentEarnings) {
  struct TCase {
    TDateTime AsOf;
    std::vector<std::pair<const char*, std::int64_t>> Rows;
    std::int64_t Assets;
  };
  const TCase cases[] = {
      {Day(3, 31), {{"1110", 105000}, {"1200", 4500}, {"1300", -6000}, {"2200", 500}, {"3100", 100000},
                    {"3200", 3000}}, 103500},
      {Day(4, 30), {{"1110", 101000}, {"3200", -1000}}, 99500},
      // Lines after the date count in neither the balances nor the profit.
      {Day(2, 28), {{"1110", 100000}, {"3100", 100000}, {"3200", 0}}, 100000},
  };
  for (const TCase& c : cases) {
    const std::vector<TStmtRow> rows = Fill(TStatementMember::BalanceSheetMTD, c.AsOf, c.AsOf);
    for (const auto& [acct, cents] : c.Rows) {
      ASSERT_NE(Find(rows, acct), nullptr) << acct;
      EXPECT_EQ(Find(rows, acct)->Amounts[0], cents) << acct;
    }
    EXPECT_EQ(figures_.SectionSum(0, 1), Cents(c.Assets));
    EXPECT_EQ(figures_.LiabilitiesPlusEquity(0), Cents(c.Assets));
    EXPECT_EQ(Find(rows, "4100"), nullptr);  // the income side stays out
    EXPECT_NE(Find(rows, "400"), nullptr);   // the total row of 3000 before 4000
  }
  // The income statement's net profit up to the date is the current earnings.
  Fill(TStatementMember::IComeStatement, EncodeDate(2025, 1, 1), Day(3, 31));
  EXPECT_EQ(figures_.NetProfit(0), Cents(3000));
  // Percents: assets of total assets, the other sections of liabilities plus equity.
  const std::vector<TStmtRow> rows = Fill(TStatementMember::BalanceSheetMTD, Day(3, 31), Day(3, 31));
  EXPECT_EQ(Find(rows, "1110")->Percents[0], 101.45);
  EXPECT_EQ(Find(rows, "3100")->Percents[0], 96.62);
  EXPECT_EQ(Find(rows, "1000")->Percents[0], 0);  // a heading row
}

TEST_F(StatementFillTest, CurrentEarningsReplacesItsOwnBalance) {
  AppendLine("", "C1", "3200", Day(3, 20), Currency(), Cents(777), "Posted by hand");
  AppendLine("", "C2", "1110", Day(3, 20), Cents(777), Currency(), "Posted by hand");
  const std::vector<TStmtRow> rows = Fill(TStatementMember::BalanceSheetMTD, Day(3, 31), Day(3, 31));
  EXPECT_EQ(Find(rows, "3200")->Amounts[0], 3000);
  // Assets grew by the posting, liabilities plus equity did not.
  EXPECT_EQ(figures_.SectionSum(0, 1), Cents(103500 + 777));
  EXPECT_EQ(figures_.LiabilitiesPlusEquity(0), Cents(103500));
}

TEST_F(StatementFillTest, YearlyBalanceSheetTakesHistoryForBalancesAndTheJournalForProfit) {
  // As of 31 Mar 2026 against 31 Mar 2025. The close moved 30 Jun 2025's
  // sale to history: 1110 counts it, the net profit does not.
  const std::vector<TStmtRow> closed =
      Fill(TStatementMember::BalanceSheetYearlyTD, Day(3, 31), Day(3, 31), true);
  EXPECT_EQ(Find(closed, "1110")->Amounts, (std::vector<std::int64_t>{130000, 0}));
  EXPECT_EQ(Find(closed, "3200")->Amounts, (std::vector<std::int64_t>{3000, 0}));
  const std::vector<TStmtRow> open = Fill(TStatementMember::BalanceSheetYearlyTD, Day(3, 31), Day(3, 31), false);
  EXPECT_EQ(Find(open, "1110")->Amounts, (std::vector<std::int64_t>{105000, 0}));
}

TEST_F(StatementFillTest, FiltersAfterTheFill) {
  using M = TStatementMember;
  struct TCase {
    M Member;
    int Level;
    bool IncludeZero;
    int Department;
    const char* Filter;
  };
  const TCase cases[] = {
      {M::IComeStatement, 20, true, 0, "(LEVEL <= 20)"},
      {M::IComeStatement, 3, false, 0, "((LEVEL <= 3)) and ((MTDAmt <>  0))"},
      {M::IncomeStatementYTD, 3, false, 0, "((LEVEL <= 3)) and ((MTDAmt <> 0) or (YTDAmt <> 0))"},
      {M::IncomeStatementYearly, 2, true, 4, "((LEVEL <= 2)) and ((DEPARTMENT = 4))"},
      {M::BalanceSheetMTD, 1, false, 0, "((LEVEL <= 1)) and ((MTDAmt <> 0))"},
      {M::BalanceSheetYearlyTD, 2, false, 0, "(LEVEL <= 2) and ((YTDAmt <> 0) or (LastYearAmt <> 0))"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ufStatementRunFilter(c.Member, c.Level, c.IncludeZero, c.Department), c.Filter);
  }
  // The filters select what the design says on the filled table.
  TStatementTables tables(M::IComeStatement);
  TStatementRun run;
  run.From = Day(3, 1);
  run.To = Day(3, 31);
  ParseStatement({tables.Chart, tables.Lines, nullptr, tables.Work}, M::IComeStatement, run);
  const auto keys = [&](const std::string& Filter) {
    tables.Work.SetFilter(Filter);
    tables.Work.SetFiltered(true);
    std::vector<std::string> out;
    for (const TStmtRow& r : tables.Rows()) out.push_back(r.Indexing);
    return out;
  };
  EXPECT_EQ(keys(ufStatementRunFilter(M::IComeStatement, 20, false, 0)),
            (std::vector<std::string>{"4000", "4100", "500", "5000", "5100", "600", "9000", "9100", "~"}));
  EXPECT_EQ(keys(ufStatementRunFilter(M::IComeStatement, 1, true, 0)),
            (std::vector<std::string>{"4000", "500", "5000", "600", "6000", "700", "7000", "800", "8000", "900",
                                      "9000", "~"}));
  EXPECT_EQ(keys(ufStatementRunFilter(M::IComeStatement, 20, true, 0)).size(), 16u);
  // Departments: the last digit; summary and total rows carry none.
  EXPECT_EQ(keys("(LEVEL <= 20) and ((DEPARTMENT = 0))"),
            (std::vector<std::string>{"4100", "5100", "6200", "9100"}));
}

TEST_F(StatementFillTest, DepartmentIsTheAccountNumbersLastDigit) {
  AddChartAccount("6101", "Office North", 2, "D", true);
  AddChartAccount("610A", "Office Annex", 2, "D", true);
  AppendLine("", "P1", "6101", Day(3, 3), Cents(100), Currency(), "North");
  AppendLine("", "P2", "610A", Day(3, 3), Cents(200), Currency(), "Annex");
  TStatementTables tables(TStatementMember::IComeStatement);
  TStatementRun run;
  run.From = Day(3, 1);
  run.To = Day(3, 31);
  const TStatementFigures figures =
      ParseStatement({tables.Chart, tables.Lines, nullptr, tables.Work}, TStatementMember::IComeStatement, run);
  const auto keys = [&](int Department) {
    tables.Work.SetFilter(ufStatementRunFilter(TStatementMember::IComeStatement, 20, true, Department));
    tables.Work.SetFiltered(true);
    std::vector<std::string> out;
    for (const TStmtRow& r : tables.Rows()) out.push_back(r.Indexing);
    return out;
  };
  // Summary, heading and total rows carry no department; a letter counts as 0.
  EXPECT_EQ(keys(1), std::vector<std::string>{"6101"});
  EXPECT_EQ(keys(0).size(), 18u);  // no department chosen: every row
  tables.Work.SetFilter("(DEPARTMENT = 0)");
  std::vector<std::string> zero;
  for (const TStmtRow& r : tables.Rows()) zero.push_back(r.Indexing);
  EXPECT_EQ(zero, (std::vector<std::string>{"4100", "5100", "610A", "6200", "9100"}));
  // The section totals cover every department.
  EXPECT_EQ(figures.SectionSum(0, 3), Cents(300));
}

}  // namespace
}  // namespace norvik::test
