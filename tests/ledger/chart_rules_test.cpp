// Rules of the chart of accounts over a chart in number order.

#include "ledger/chart_rules.h"

#include <gtest/gtest.h>

namespace norvik::test {
namespace {

// Checks the chart rules on a small chart held in memory, with no tables involved. Acct builds
// single accounts and SampleChart lines them up in number order, which the rules depend on: an
// account's branch is the run of deeper levels that follows it. The rules answer with a refusal
// text, and an empty text means that the change is allowed.
TChartAccount Acct(const char* No, int Level, bool Summary, const char* Summ = "",
                   const char* Id = "") {
  TChartAccount a;
  // Without an id the number doubles as the id. A test passes its own id where the two must be
  // told apart.
  a.GlChartId = *Id != '\0' ? Id : No;
  a.AcctNo = No;
  a.AcctName = std::string("Account ") + No;
  a.Level = Level;
  a.Summary = Summary;
  a.SummAcct = Summ;
  return a;
}

// 1(S) > 1100(S) > 1110, 1190; 1200(S) > 1210; 2(S) > 2100; 9(S) > 9100.
TChart SampleChart() {
  // The tests address accounts by position, for example 1 for 1100, 2 for 1110 and 8 for the class
  // 9 head, so inserting an account shifts their expectations.
  return {Acct("1", 1, true),           Acct("1100", 2, true, "1"), Acct("1110", 3, false, "1100"),
          Acct("1190", 3, false, "1100"), Acct("1200", 2, true, "1"), Acct("1210", 3, false, "1200"),
          Acct("2", 1, true),           Acct("2100", 2, false, "2"), Acct("9", 1, true),
          Acct("9100", 2, false, "9")};
}

TEST(ChartRulesTest, NumbersMustLieInTheirSummarysRangeAndBeforeNoDeeperAccount) {
  const TChart chart = SampleChart();
  struct {
    const char* No;
    int Level;
    const char* Summ;
    int Class;
    std::string_view Message;
  } const cases[] = {
      {"1150", 3, "1100", 1, ""},
      {"1100", 3, "1100", 1, kOutOfRange},
      {"1200", 3, "1100", 1, kOutOfRange},
      {"1099", 3, "1100", 1, kOutOfRange},
      {"11", 3, "1100", 1, kOutOfRange},  // the proposal itself lies below the summary
      {" 1195", 3, "1100", 1, ""},
      {"2150", 3, "1100", 1, "First digit must be 1"},
      {"", 3, "1100", 1, "First digit must be 1"},
      // A level-2 account under "1" ends before the class 2 head.
      {"1300", 2, "1", 1, ""},
      {"1195", 2, "1", 1, ""},
      {"1105", 2, "1", 1, kFollowedByLowerLevel},  // "1110" of 1100's branch follows
      {"1205", 2, "1", 1, kFollowedByLowerLevel},
      {"2", 2, "1", 1, "First digit must be 1"},
      {"1999", 2, "1", 1, ""},
      // Class 9: nothing follows the head, so the range is open up to "A".
      {"9500", 2, "9", 9, ""},
      {"9", 2, "9", 9, kOutOfRange},
      {"2050", 2, "2", 2, ""},
      {"3000", 2, "2", 2, "First digit must be 2"},
  };
  for (const auto& c : cases) {
    // Numbers compare as text, so "11" sorts before "1100" and "1999" before "2". The first digit
    // is checked before the range: "2150" and even an empty number get the digit message. 1195 is
    // allowed on level 2 because 1200, which follows it, is no deeper, while 1205 is followed by
    // 1210 on level 3.
    EXPECT_EQ(ufValidAccountNo(chart, c.No, c.Level, c.Summ, c.Class), c.Message)
        << "'" << c.No << "' level " << c.Level << " under " << c.Summ;
  }
}

TEST(ChartRulesTest, HierarchyFollowsTheNumberOrder) {
  const TChart chart = SampleChart();
  // The result is a position in the chart. The branch of 1100 ends before 1200, the next account
  // on its own level.
  EXPECT_EQ(ufLastSubAccount(chart, 1), 3u) << "1100 ends at 1190";
  EXPECT_EQ(ufLastSubAccount(chart, 0), 5u) << "1 ends at 1210";
  EXPECT_EQ(ufLastSubAccount(chart, 8), 9u) << "9 ends with the chart";
  EXPECT_EQ(ufLastSubAccount(chart, 2), 2u) << "a detail account has none";
  EXPECT_TRUE(ufHasSubAccounts(chart, "1100"));
  EXPECT_FALSE(ufHasSubAccounts(chart, "1190"));
  EXPECT_FALSE(ufHasSubAccounts(chart, "9100"));
  // A number that is not in the chart has no sub-accounts; it is not an error.
  EXPECT_FALSE(ufHasSubAccounts(chart, "4711"));

  const TChartAccount proposal = ufNewSubAccount(chart[1]);
  EXPECT_EQ(proposal.AcctNo, "11");
  EXPECT_EQ(proposal.Level, 3);
  EXPECT_EQ(proposal.SummAcct, "1100");
  // Acct sets no type, so this comes from the account class, here the leading 1.
  EXPECT_EQ(proposal.AcctType, "Assets");
  EXPECT_EQ(ufTrimTrailingZeros("1.000"), "1");
  EXPECT_EQ(ufTrimTrailingZeros("4010"), "401");
  EXPECT_EQ(ufAcctNoName(chart[2]), "    1110 Account 1110");

  struct {
    const char* No;
    int Class;
  } const classes[] = {{"1100", 1}, {" 9", 9}, {"0100", 0}, {"A1", 0}, {"", 0}};
  // Leading blanks are skipped. Whatever does not then start with 1 to 9 gives 0, including an
  // empty number.
  for (const auto& c : classes) EXPECT_EQ(ufAccountClass(c.No), c.Class) << c.No;
  EXPECT_EQ(ufAccountClassCaption(7), "Other Income");
  EXPECT_EQ(ufAccountClassFilter(1), "(ACCT_NO >= '1') and (ACCT_NO < '2')");
  // No digit follows 9, so the last class has no upper bound.
  EXPECT_EQ(ufAccountClassFilter(9), "(ACCT_NO >= '9' )");
}

TEST(ChartRulesTest, NumbersAreUniqueIgnoringCaseAndNeverEmpty) {
  TChart chart = SampleChart();
  chart.push_back(Acct("1abc", 3, false, "1200", "X1"));
  // The id "new" matches no account, so the number is judged as that of a new account.
  EXPECT_EQ(ufAccountNoInvalid(chart, "", "new"), kAccountNoEmpty);
  EXPECT_EQ(ufAccountNoInvalid({}, "", "new"), "") << "the first account of an empty chart";
  EXPECT_EQ(ufAccountNoInvalid(chart, "1110", "new"), kDuplicatedNo);
  EXPECT_EQ(ufAccountNoInvalid(chart, "1ABC", "new"), kDuplicatedNo);
  // The id X1 belongs to the account that already holds this number, so it does not collide with
  // itself.
  EXPECT_EQ(ufAccountNoInvalid(chart, "1ABC", "X1"), "") << "its own number";
  EXPECT_EQ(ufAccountNoInvalid(chart, "1120", "new"), "");

  EXPECT_EQ(ufRenumberRefusal(chart, chart[1], "1150"), kRenumberWithSubAccounts);
  // Keeping the same number is no renumbering, so the sub-accounts do not matter.
  EXPECT_EQ(ufRenumberRefusal(chart, chart[1], "1100"), "");
  EXPECT_EQ(ufRenumberRefusal(chart, chart[2], "1115"), "") << "a detail account";
}

TEST(ChartRulesTest, TypeChangesKeepSubAccountsAndJournalLines) {
  const TChart chart = SampleChart();
  const TAccountLines none{};
  // The first flag says that lines exist, the second that they leave a balance.
  const TAccountLines netZero{true, false};
  const TAccountLines balance{true, true};
  struct {
    std::size_t Index;
    bool ToSummary;
    TAccountLines Lines;
    std::string_view Message;
  } const cases[] = {
      {1, false, none, kTypeChangeWithSubAccounts},  // 1100 has 1110 and 1190
      {8, false, none, kTypeChangeWithSubAccounts},
      {2, true, none, ""},
      {2, true, balance, kTypeChangeWithBalance},
      {2, true, netZero, kTypeChangeWithLines},  // lines that net to zero stay as well
      {2, false, balance, ""},                   // no change
      {1, true, balance, ""},
  };
  for (const auto& c : cases) {
    // The present type is read from the account itself, so asking for the type it already has
    // passes whatever its lines are.
    EXPECT_EQ(ufTypeChangeRefusal(chart, chart[c.Index], c.ToSummary, c.Lines), c.Message)
        << chart[c.Index].AcctNo << (c.ToSummary ? " to summary" : " to detail");
  }
}

}  // namespace
}  // namespace norvik::test
