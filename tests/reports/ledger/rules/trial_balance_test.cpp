// The trial balance's fill on the base books: its detail rows, its summary
// rows over each subtree (the chart's last account included), and the
// account-tree walk it shares with the statements.

#include "reports/ledger/trial_balance.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ledger/journal.h"
#include "ledger/journal_writer.h"
#include "ledger_sources.h"
#include "platform/data/field.h"
#include "reports/ledger/account_tree.h"
#include "support/books_builder.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// One work-table row: flag, amounts in cents (the ending fields -1 when empty), counts.
struct TBRow {
  std::string AcctNo;
  std::string Flag;
  std::int64_t BegDr = 0, BegCr = 0, CurDr = 0, CurCr = 0;
  int NumDr = 0, NumCr = 0;
  std::int64_t EndDr = -1, EndCr = -1;
  bool operator==(const TBRow&) const = default;
};

void PrintTo(const TBRow& Row, std::ostream* Out) {
  *Out << Row.AcctNo << " " << Row.Flag << " beg " << Row.BegDr << "/" << Row.BegCr << " cur " << Row.CurDr << "/"
       << Row.CurCr << " #" << Row.NumDr << "/" << Row.NumCr << " end " << Row.EndDr << "/" << Row.EndCr;
}

std::int64_t RowCents(const TField* Field, std::int64_t Empty = 0) {
  return Field->IsNull() ? Empty : Field->AsCurrency().Raw() / 100;
}

std::vector<TBRow> Rows(TCTable& Work) {
  std::vector<TBRow> rows;
  Work.SetFiltered(false);
  for (Work.First(); !Work.Eof(); Work.Next()) {
    rows.push_back({Work.FieldByName("Acct_No")->AsString(), Work.FieldByName("Acct_Flag")->AsString(),
                    RowCents(Work.FieldByName("BeginningDebit")), RowCents(Work.FieldByName("BeginningCredit")),
                    RowCents(Work.FieldByName("CurrentDebit")), RowCents(Work.FieldByName("CurrentCredit")),
                    Work.FieldByName("NumberDebit")->AsInteger(), Work.FieldByName("NumberCredit")->AsInteger(),
                    RowCents(Work.FieldByName("EndingDebit"), -1), RowCents(Work.FieldByName("EndingCredit"), -1)});
  }
  return rows;
}

class TrialBalanceFillTest : public ::testing::Test {
 protected:
  std::vector<TBRow> Fill(TDateTime From, TDateTime To) {
    TLedgerSources sources;
    ParseTable({sources.Chart, sources.Lines, sources.Work}, From, To);
    return Rows(sources.Work);
  }

  TFixtureCompany company_;
  TBooksBuilder books_{company_};
};

TEST_F(TrialBalanceFillTest, MarchGivesTheHandComputedDetailAndSummaryRows) {
  // 3100 has lines only before the period and 6200 only a zero line in it
  // (and one after): neither gets a row, and their summaries none either.
  const std::vector<TBRow> expected = {
      {"1000", "S", 100000, 0, 16500, 13000, 2, 3, 109500, 6000},
      {"1100", "S", 100000, 0, 6000, 1000, 1, 1, 105000, 0},
      {"1110", "D", 100000, 0, 6000, 1000, 1, 1, 105000, -1},
      {"1200", "D", 0, 0, 10500, 6000, 1, 1, 4500, -1},
      {"1300", "D", 0, 0, 0, 6000, 0, 1, -1, 6000},
      {"2000", "S", 0, 0, 0, 500, 0, 1, 0, 500},
      {"2200", "D", 0, 0, 0, 500, 0, 1, -1, 500},
      {"4000", "S", 0, 0, 0, 10000, 0, 1, 0, 10000},
      {"4100", "D", 0, 0, 0, 10000, 0, 1, -1, 10000},
      {"5000", "S", 0, 0, 6000, 0, 1, 0, 6000, 0},
      {"5100", "D", 0, 0, 6000, 0, 1, 0, 6000, -1},
      {"9000", "S", 0, 0, 1000, 0, 1, 0, 1000, 0},
      {"9100", "D", 0, 0, 1000, 0, 1, 0, 1000, -1},
  };
  EXPECT_EQ(Fill(Day(3, 1), Day(3, 31)), expected);
}

TEST_F(TrialBalanceFillTest, PeriodEdgesZeroNetsAndBalancedEndings) {
  // Two journals in March that cancel on 7100 and 8100: active, net zero.
  TJournalWriter writer;
  for (int day : {20, 21}) {
    TJournal journal;
    journal.PostCode = std::string(kPostCodeHand);
    journal.Note = "Swap";
    journal.JourDate = journal.TranDate = Day(3, day);
    journal.Lines.resize(2);
    journal.Lines[0].AcctNo = day == 20 ? "7100" : "8100";
    journal.Lines[1].AcctNo = day == 20 ? "8100" : "7100";
    journal.Lines[1].Side = TJournalSide::Credit;
    journal.Lines[0].Amount = journal.Lines[1].Amount = Cents(2500);
    writer.Write(journal);
  }
  struct TCase {
    const char* Name;
    TDateTime From, To;
    std::vector<TBRow> Only;  // rows that must be there, as they are
    std::vector<std::string> Absent;
  };
  const TCase cases[] = {
      // A line on the to-date belongs to the period; the day after it does not.
      {"to-date", Day(3, 2), Day(3, 31), {{"1200", "D", 10500, 0, 0, 6000, 0, 1, 4500, -1}}, {"4100", "6200"}},
      // A line on the from-date counts; the balance before it is the beginning.
      {"from-date", Day(3, 31), Day(4, 1),
       {{"1110", "D", 100000, 1000, 6000, 4000, 1, 1, 101000, -1}, {"6200", "D", 0, 0, 4000, 0, 1, 0, 4000, -1}},
       {"9100"}},
      // A zero net leaves both ending fields empty (credit reads zero), and
      // the summaries of 7000 and 8000 appear.
      {"zero net", Day(3, 1), Day(3, 31),
       {{"7100", "D", 0, 0, 2500, 2500, 1, 1, -1, 0}, {"8100", "D", 0, 0, 2500, 2500, 1, 1, -1, 0},
        {"7000", "S", 0, 0, 2500, 2500, 1, 1, 0, 0}, {"8000", "S", 0, 0, 2500, 2500, 1, 1, 0, 0}},
       {"3000", "6000"}},
      // Every line in the period: ending debits equal ending credits.
      {"whole year", Day(1, 1), Day(12, 31), {{"3100", "D", 0, 0, 0, 100000, 0, 1, -1, 100000}}, {}},
  };
  for (const TCase& c : cases) {
    const std::vector<TBRow> rows = Fill(c.From, c.To);
    for (const TBRow& want : c.Only) {
      const auto it = std::find_if(rows.begin(), rows.end(), [&](const TBRow& r) { return r.AcctNo == want.AcctNo; });
      ASSERT_NE(it, rows.end()) << c.Name << " " << want.AcctNo;
      EXPECT_EQ(*it, want) << c.Name;
    }
    for (const std::string& absent : c.Absent) {
      EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [&](const TBRow& r) { return r.AcctNo == absent; }))
          << c.Name << " " << absent;
    }
    std::int64_t endDr = 0, endCr = 0;
    for (const TBRow& r : rows) {
      if (r.Flag != "D") continue;
      endDr += std::max<std::int64_t>(r.EndDr, 0);
      endCr += std::max<std::int64_t>(r.EndCr, 0);
    }
    if (std::string(c.Name) == "whole year") {
      EXPECT_EQ(endDr, endCr) << c.Name;
    }
  }
}

TEST_F(TrialBalanceFillTest, EachSummaryRowSumsTheDetailRowsOfItsWholeSubtree) {
  const std::vector<TBRow> rows = Fill(Day(1, 1), Day(4, 30));
  // The subtree of a summary account: the detail rows that follow it up to
  // the next account of its level or higher, in the chart's order.
  const auto& chart = fixture::kChart;
  for (std::size_t i = 0; i < std::size(chart); ++i) {
    if (!chart[i].Summary) continue;
    TBRow sum{chart[i].No, "S"};
    sum.EndDr = sum.EndCr = 0;
    bool any = false;
    for (std::size_t j = i + 1; j < std::size(chart) && chart[j].Level > chart[i].Level; ++j) {
      for (const TBRow& r : rows) {
        if (r.AcctNo != chart[j].No || r.Flag != "D") continue;
        any = true;
        sum.BegDr += r.BegDr, sum.BegCr += r.BegCr, sum.CurDr += r.CurDr, sum.CurCr += r.CurCr;
        sum.NumDr += r.NumDr, sum.NumCr += r.NumCr;
        sum.EndDr += std::max<std::int64_t>(r.EndDr, 0), sum.EndCr += std::max<std::int64_t>(r.EndCr, 0);
      }
    }
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const TBRow& r) { return r.AcctNo == chart[i].No; });
    if (!any) {
      EXPECT_EQ(it, rows.end()) << chart[i].No;
      continue;
    }
    ASSERT_NE(it, rows.end()) << chart[i].No;
    EXPECT_EQ(*it, sum);
  }
}

TEST_F(TrialBalanceFillTest, SearchRangeFindsTheSubtreeEndAndComesBack) {
  TLedgerSources sources;
  struct TCase {
    const char* AcctNo;
    int Level;
    const char* Filter;
    std::optional<std::string> Bound;
  };
  const TCase cases[] = {
      {"1000", 1, "", "2000"},
      {"1100", 2, "", "1200"},
      {"1300", 2, "", "1400"},
      {"9000", 1, "", std::nullopt},  // the last head: to the end of the chart
      {"8000", 1, "(ACCT_NO < '9')", std::nullopt},  // the end of the filtered chart
  };
  for (const TCase& c : cases) {
    sources.Chart.SetFilter(c.Filter);
    sources.Chart.SetFiltered(*c.Filter != 0);
    ASSERT_TRUE(sources.Chart.FindKey({Variant(c.AcctNo)})) << c.AcctNo;
    std::string bound = "stale";
    EXPECT_EQ(SearchRange(sources.Chart, c.AcctNo, c.Level, bound), c.Bound.has_value()) << c.AcctNo;
    EXPECT_EQ(bound, c.Bound.value_or("")) << c.AcctNo;
    EXPECT_EQ(sources.Chart.FieldByName("ACCT_NO")->AsString(), c.AcctNo);
  }
  EXPECT_EQ(ufSubtreeCondition("Acct_No", "1000", true, "2000"), "(Acct_No < '2000') and (Acct_No > '1000')");
  EXPECT_EQ(ufSubtreeCondition("Acct_No", "9000", false, ""), "(Acct_No > '9000')");
  EXPECT_EQ(ufSubtreeCondition("Acct_No", "1'0", true, "2"), "(Acct_No < '2') and (Acct_No > '1''0')");
}

}  // namespace
}  // namespace norvik::test
