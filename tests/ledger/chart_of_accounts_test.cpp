// The chart of accounts over the fixture company's tables: saving accounts
// with their journal carry-over, the type-change and delete guards, and the
// first load of the beginning balances.

#include "ledger/chart_of_accounts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ledger/journal_writer.h"
#include "ledger_company.h"

namespace norvik::test {
namespace {

// Saves, deletes and loads accounts against the fixture company's tables, then reads the chart and
// the journal rows back to see what was written. Saves go through SaveRefusal, which hands over
// the account as it was and as it should become, so that a renumbering or a type change shows as
// the difference between the two. Post adds balanced journals, whose lines are what the
// type-change and delete guards look for. Loading the beginning balances gives the detail accounts
// an empty BB line, so tests that need such lines have to load first.
class ChartOfAccountsTest : public LedgerCompanyTest {
 protected:
  ChartOfAccountsTest() {
    // A TDateTime counts in days, so adding 0.5 makes it noon.
    context.Now = EncodeDate(2026, 3, 2) + 0.5;
    context.UserId = "100001";
    // This name is expected as Entry_By on the beginning balance header.
    context.UserName = "Manager";
  }

  TChartAccount Account(const char* No) {
    // The chart is read again on each call, so the copy returned shows the tables as they are now.
    // Fetch the account again after a save to see the change.
    const TChart chart = accounts.LoadChart();
    const std::size_t at = ufFindAccount(chart, No);
    EXPECT_NE(at, std::string::npos) << No;
    // EXPECT_NE does not stop the test, so a missing account yields a blank one instead of an
    // index past the end.
    return at == std::string::npos ? TChartAccount{} : chart[at];
  }

  // A home-currency journal of one debit and one credit.
  std::string Post(const char* Debit, const char* Credit, const char* Amount) {
    TJournal j;
    j.PostCode = std::string(kPostCodeHand);
    j.JourDate = EncodeDate(2026, 2, 1);
    j.TranDate = j.JourDate;
    j.Note = "Hand entry";
    TJournalLine dr;
    dr.AcctNo = Debit;
    dr.Amount = Amt(Amount);
    // Copied after the amount is set, so both sides carry the same figure and the journal
    // balances. Only the account and the side differ.
    TJournalLine cr = dr;
    cr.AcctNo = Credit;
    cr.Side = TJournalSide::Credit;
    j.Lines = {dr, cr};
    // The header key lets a test find this journal's lines again with Lines(key).
    return writer.Write(j).JourHdId;
  }

  // Refusal text of saving After over Before (or a new account).
  std::string SaveRefusal(const TChartAccount& After, const TChartAccount* Before) {
    try {
      // This is a real save, not a dry run: an empty result means that the account has been
      // written. Exceptions other than EChartError pass through and fail the test.
      accounts.upSaveAccount(After, Before, context);
    } catch (const EChartError& e) {
      return e.what();
    }
    return {};
  }

  TChartOfAccounts accounts;
  TJournalWriter writer;
  TChartWriteContext context;
};

TEST_F(ChartOfAccountsTest, NewAccountsTakeANumberInTheirRangeAndABeginningBalanceLine) {
  const TChartAccount summary = Account("1100");
  TChartAccount account = ufNewSubAccount(summary);
  // The proposal is 1100 without its trailing zeros. It sorts before 1100 and is itself out of
  // range, so it has to be completed before saving.
  EXPECT_EQ(account.AcctNo, "11");
  account.AcctName = "Petty Cash";
  const std::size_t before = accounts.LoadChart().size();
  // Leaving the number edit: the range of 1100's sub-accounts.
  const TChart chart = accounts.LoadChart();
  EXPECT_EQ(ufValidAccountNo(chart, "1150", 3, "1100", 1), "");
  EXPECT_EQ(ufValidAccountNo(chart, "1100", 3, "1100", 1), kOutOfRange);
  EXPECT_EQ(ufValidAccountNo(chart, "1200", 3, "1100", 1), kOutOfRange);
  // Saving checks uniqueness first, then the range.
  struct {
    const char* No;
    std::string_view Message;
  } const refused[] = {{"11", kOutOfRange},
                       {"1099", kOutOfRange},
                       {"1100", kDuplicatedNo},
                       {"1120", kDuplicatedNo},
                       {"", kAccountNoEmpty},
                       {"2150", "First digit must be 1"}};
  for (const auto& r : refused) {
    account.AcctNo = r.No;
    // 1100 shows the order of the checks: the range check alone calls it out of range, but saving
    // reports the duplicate first.
    EXPECT_EQ(SaveRefusal(account, nullptr), r.Message) << r.No;
  }
  // A level-2 account just before the deeper accounts of 1100's branch.
  TChartAccount level2 = ufNewSubAccount(Account("1000"));
  // 1105 sorts between 1100 and 1110. Accounts belong to the head that precedes them in number
  // order, so a level-2 account here would take over 1100's level-3 accounts.
  level2.AcctNo = "1105";
  EXPECT_EQ(SaveRefusal(level2, nullptr), kFollowedByLowerLevel);
  EXPECT_EQ(accounts.LoadChart().size(), before) << "nothing of a refused account is written";

  account.AcctNo = "1150";
  EXPECT_EQ(SaveRefusal(account, nullptr), "");
  const TChartAccount saved = Account("1150");
  EXPECT_EQ(saved.Level, 3);
  EXPECT_EQ(saved.SummAcct, "1100");
  EXPECT_FALSE(saved.GlChartId.empty());
  EXPECT_EQ(LinesWhere("Acct_No", "1150"),
            (std::vector<TLineSeen>{{"1150", "Petty Cash", saved.GlChartId, "", ""}}));
  // The beginning balances were not loaded in this test, so the single BB line comes from saving
  // the new account.
  const std::vector<TLineSeen> bb = LinesWhere("JourHd_Id", std::string(kBegBalJourHdId));
  EXPECT_EQ(bb.size(), 1u) << "the new account's empty BB line";
}

TEST_F(ChartOfAccountsTest, AnAccountWithJournalLinesNeverBecomesASummaryAccount) {
  TChartAccount office = Account("6200");
  TChartAccount asSummary = office;
  // Only this flag differs between the two copies, so the save is a pure change of type.
  asSummary.Summary = true;
  // Lines that net to zero: the account keeps them and stays a detail account.
  Post("6200", "1110", "50");
  Post("1110", "6200", "50");
  EXPECT_EQ(accounts.ufAccountBalance("6200", true), Currency(0));
  // The balance is 0, but two lines remain, so the refusal is about lines and not about a balance.
  EXPECT_EQ(SaveRefusal(asSummary, &office), kTypeChangeWithLines);
  Post("6200", "1110", "20");
  EXPECT_EQ(accounts.ufAccountBalance("6200", true), Amt("20"));
  // The second argument chooses the side that counts as positive: a net debit of 20 reads as 20
  // with true and as -20 with false.
  EXPECT_EQ(accounts.ufAccountBalance("6200", false), Amt("-20"));
  EXPECT_EQ(SaveRefusal(asSummary, &office), kTypeChangeWithBalance);
  // One line from each of the three journals. The refused saves removed none of them.
  EXPECT_EQ(LinesWhere("Acct_No", "6200").size(), 3u);
  EXPECT_FALSE(Account("6200").Summary);

  // An account with nothing but its empty BB line may become a summary account; the line goes.
  EXPECT_EQ(accounts.upLoadBeginningBalances(fixture::CutOffDate(), context) > 0, true);
  TChartAccount interest = Account("8100");
  EXPECT_EQ(LinesWhere("Acct_No", "8100").size(), 1u);

  TChartAccount interestSummary = interest;
  interestSummary.Summary = true;
  EXPECT_EQ(SaveRefusal(interestSummary, &interest), "");
  EXPECT_TRUE(Account("8100").Summary);
  EXPECT_TRUE(LinesWhere("Acct_No", "8100").empty());
  // And back: a detail account gets its BB line again.
  EXPECT_EQ(SaveRefusal(interest, &interestSummary), "");
  EXPECT_EQ(LinesWhere("Acct_No", "8100").size(), 1u);

  // A summary account with sub-accounts stays one.
  TChartAccount cash = Account("1100");
  TChartAccount cashDetail = cash;
  cashDetail.Summary = false;
  EXPECT_EQ(SaveRefusal(cashDetail, &cash), kTypeChangeWithSubAccounts);
}

TEST_F(ChartOfAccountsTest, RenumberingAndRenamingAreCarriedIntoTheJournalLines) {
  const std::string key = Post("6200", "1110", "75");
  TChartAccount office = Account("6200");
  TChartAccount renamed = office;
  renamed.AcctName = "Office Supplies";
  EXPECT_EQ(SaveRefusal(renamed, &office), "");
  TChartAccount renumbered = renamed;
  renumbered.AcctNo = "6300";
  // Each save starts from the result of the one before, so the renamed copy, not the original, is
  // the state before this one.
  EXPECT_EQ(SaveRefusal(renumbered, &renamed), "");
  EXPECT_TRUE(LinesWhere("Acct_No", "6200").empty());
  // The line takes the new number and name, while its chart id and the debit of 75 stay as they
  // were.
  EXPECT_EQ(Lines(key)[0], (TLineSeen{"6300", "Office Supplies", office.GlChartId, "75", ""}));
  EXPECT_EQ(Lines(key)[1].AcctName, "Cash on Hand") << "other accounts' lines keep theirs";

  TChartAccount cash = Account("1100");
  TChartAccount cashMoved = cash;
  cashMoved.AcctNo = "1150";
  EXPECT_EQ(SaveRefusal(cashMoved, &cash), kRenumberWithSubAccounts);
  TChartAccount outOfRange = Account("6300");
  TChartAccount outOfRangeMoved = outOfRange;
  outOfRangeMoved.AcctNo = "7300";
  EXPECT_EQ(SaveRefusal(outOfRangeMoved, &outOfRange), "First digit must be 6");
  // The refused move to 7300 has not reached the journal lines.
  EXPECT_EQ(Lines(key)[0].AcctNo, "6300");
}

TEST_F(ChartOfAccountsTest, DeleteGuardsKeepTheLedgerWhole) {
  // Needed first: the bank account's BB line, edited below, is created by this load.
  accounts.upLoadBeginningBalances(fixture::CutOffDate(), context);
  Post("6200", "1110", "10");
  // A beginning balance on the bank account.
  TCTable& lines = NewTable("JOURDT.DB");
  // FindKey searches by the chosen index, so this has to be set for "1120" to be matched as an
  // account number.
  lines.SetIndexName("byACCT_NO");
  lines.Open();
  // The journal above used only 6200 and 1110, so the one line found for 1120 is its BB line.
  ASSERT_TRUE(lines.FindKey({Variant(std::string("1120"))}));
  lines.Edit();
  lines.FieldByName("Debit_Amt")->SetAsCurrency(Amt("500"));
  lines.Post();
  lines.Close();
  struct {
    const char* No;
    std::string_view Message;
  } const cases[] = {
      {"3200", kNoDeleteCurrentEarnings}, {"3100", kNoDeleteRetainedEarnings},
      {"1000", kNoDeleteLevel1},          {"1120", kNoDeleteBeginningBalance},
      {"6200", kNoDeleteJournalLines},    {"1110", kNoDeleteJournalLines},
      {"1100", kNoDeleteSubAccounts},     {"8100", ""},
  };
  // 1120 has nothing but a BB line, yet the 500 on it blocks the delete. 8100 also has a BB line,
  // but an empty one, and may go.
  for (const auto& c : cases) EXPECT_EQ(accounts.ufDeleteRefusal(Account(c.No)), c.Message) << c.No;
  // Deleting applies the same guard itself, so a caller that skips ufDeleteRefusal still cannot
  // remove the account.
  EXPECT_THROW(accounts.upDeleteAccount(Account("6200")), EChartError);
  EXPECT_EQ(LinesWhere("Acct_No", "6200").size(), 2u) << "its BB line and the journal's";

  accounts.upDeleteAccount(Account("8100"));
  EXPECT_EQ(ufFindAccount(accounts.LoadChart(), "8100"), std::string::npos);
  EXPECT_TRUE(LinesWhere("Acct_No", "8100").empty()) << "its empty BB line went with it";
}

TEST_F(ChartOfAccountsTest, FirstLoadWritesOneBeginningBalanceLinePerDetailAccount) {
  EXPECT_FALSE(accounts.ufBeginningBalancesLoaded());
  const TChart chart = accounts.LoadChart();
  const auto details = std::count_if(chart.begin(), chart.end(),
                                     [](const TChartAccount& a) { return !a.Summary; });
  // The return value is the number of lines written, one for each account that is not a summary
  // account.
  EXPECT_EQ(accounts.upLoadBeginningBalances(fixture::CutOffDate(), context), details);
  EXPECT_TRUE(accounts.ufBeginningBalancesLoaded());
  const std::string key(kBegBalJourHdId);
  EXPECT_EQ(Header(key, "Jour_No"), "BEGBAL");
  EXPECT_EQ(Header(key, "Jour_Type"), "BB");
  EXPECT_EQ(Header(key, "Post_Code"), "GL");
  EXPECT_EQ(Header(key, "Entry_By"), "Manager");
  EXPECT_EQ(RowsOf("JOURHD.DB", key), 1);

  TCTable& lines = NewTable("JOURDT.DB");
  lines.Open();
  int count = 0;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    ++count;
    EXPECT_EQ(lines.FieldByName("JourHd_Id")->AsString(), key);
    EXPECT_EQ(lines.FieldByName("Jour_No")->AsString(), "BEGBAL");
    EXPECT_EQ(lines.FieldByName("Jour_Type")->AsString(), "BB");
    EXPECT_EQ(lines.FieldByName("Jour_Desc")->AsString(), "Beginning Balance");
    EXPECT_EQ(lines.FieldByName("Jour_Date")->AsDateTime(), fixture::CutOffDate());
    // The amounts are null, not zero, which is what makes this an empty line.
    EXPECT_TRUE(lines.FieldByName("Debit_Amt")->IsNull());
    EXPECT_TRUE(lines.FieldByName("Credit_Amt")->IsNull());
    const TChartAccount account = Account(lines.FieldByName("Acct_No")->AsString().c_str());
    EXPECT_FALSE(account.Summary);
    // The line points to its account by chart id as well as by number.
    EXPECT_EQ(lines.FieldByName("Glchart_Id")->AsString(), account.GlChartId);
  }
  lines.Close();
  EXPECT_EQ(count, details);
  TCTable& glchart = NewTable("GLCHART.DB");
  glchart.Open();
  for (glchart.First(); !glchart.Eof(); glchart.Next()) {
    const bool detail = glchart.FieldByName("ACCT_FLAG")->AsString() == "D";
    // Only detail accounts are stamped with the cut-off date; on a summary account the field reads
    // as 0.
    EXPECT_EQ(glchart.FieldByName("BAL_ASOF")->AsDateTime(), detail ? fixture::CutOffDate() : 0)
        << glchart.FieldByName("ACCT_NO")->AsString();
  }
  glchart.Close();

  // A second load returns 0 and adds no lines, so calling it again does not double the balances.
  EXPECT_EQ(accounts.upLoadBeginningBalances(fixture::CutOffDate(), context), 0) << "once only";
  EXPECT_EQ(RowsOf("JOURDT.DB", key), details);
}

TEST_F(ChartOfAccountsTest, AFailedLoadOfBeginningBalancesWritesNothing) {
  int posts = 0;
  accounts.JourDt().BeforePost = [&](TDataSet*) {
    // Four lines are posted before the fifth fails, so there is something to undo.
    if (++posts == 5) throw Exception("disk full");
  };
  EXPECT_THROW(accounts.upLoadBeginningBalances(fixture::CutOffDate(), context), Exception);
  // The header has to go as well, or the ledger would hold a beginning balance journal without
  // lines.
  EXPECT_EQ(RowsOf("JOURHD.DB", std::string(kBegBalJourHdId)), 0);
  EXPECT_EQ(RowsOf("JOURDT.DB", std::string(kBegBalJourHdId)), 0);
  TCTable& glchart = NewTable("GLCHART.DB");
  glchart.Open();
  for (glchart.First(); !glchart.Eof(); glchart.Next()) {
    EXPECT_TRUE(glchart.FieldByName("BAL_ASOF")->IsNull()) << glchart.FieldByName("ACCT_NO")->AsString();
  }
  glchart.Close();
  EXPECT_FALSE(accounts.ufBeginningBalancesLoaded());
  // The next attempt loads them all.
  accounts.JourDt().BeforePost = nullptr;
  // More than the four lines that got through before the failure.
  EXPECT_GT(accounts.upLoadBeginningBalances(fixture::CutOffDate(), context), 4);
  EXPECT_TRUE(accounts.ufBeginningBalancesLoaded());
}

}  // namespace
}  // namespace norvik::test
