// The chart-of-accounts wizard's rules on a company seeded from the delivered
// data: the sample copy by type letters, the minimal chart, the finish check,
// the physical-inventory accounts, the category in-use test, and a company
// with journal rows that never loses its chart.

#include "shell/gl_setup_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "gl_setup_fixture.h"
#include "seeded_root.h"
#include "shell/setup_rules.h"

namespace norvik::test {
namespace {

// The pinned points fit a run of 26 capitals, 26 small letters and 10 digits, so index 61 = 26 +
// 26 + 9 gives "9". An index outside 0 to 61 gives an empty string instead of an error.
TEST(GLSetupRules, TypeLettersFollowTheListIndex) {
  EXPECT_EQ(ufTypeLetter(0), "A");
  EXPECT_EQ(ufTypeLetter(4), "E");
  EXPECT_EQ(ufTypeLetter(26), "a");
  EXPECT_EQ(ufTypeLetter(61), "9");
  EXPECT_EQ(ufTypeLetter(62), "");
  EXPECT_EQ(ufTypeLetter(-1), "");
}

class GLSetupTest : public SeededRootTest {
 protected:
  // The two tables are only named here, not opened; opening is left to the tests and to the rules
  // they call. The data module has to be started in the initializer list because dbm is a
  // reference.
  GLSetupTest() : dbm(StartDataModule()) {
    samples.SetDatabaseName(kCompanyDatabase);
    samples.SetTableName("GLCHARTS.DB");
    glcat.SetDatabaseName(kCompanyDatabase);
    glcat.SetTableName("GLCAT.DB");
  }
  // A derived destructor runs before the base one, so both tables are closed while everything the
  // base fixture holds still exists.
  ~GLSetupTest() override {
    samples.Close();
    glcat.Close();
  }

  // The returned function reads the settings table at each call, so it sees a setting changed in
  // between. It captures the fixture by pointer and must not outlive it.
  TSettingValue Setting() {
    return [this](std::string_view Key) { return ufGetRsc(*dbm.tblSysRsc, Key, "RscData"); };
  }
  TChartTables Tables() {
    return {*dbm.tblGLChart, samples, *dbm.tblID, *dbm.tblJourHd, *dbm.tblJourDt};
  }
  // As a set it ignores row order and duplicates, so comparisons below speak of which accounts
  // exist, not how many rows hold them.
  std::set<std::string> Chart() { return ChartAccountNumbers(*dbm.tblGLChart); }
  // The sample accounts that Keep says belong in the chart.
  std::set<std::string> Samples(const std::function<bool(TDataSet&)>& Keep) {
    std::set<std::string> accounts;
    // The scan opens, walks and closes the table itself, so Keep may read the row it is given but
    // must not move or close the table.
    samples.Open();
    for (samples.First(); !samples.Eof(); samples.Next()) {
      if (Keep(samples)) accounts.insert(samples.FieldByName("ACCT_NO")->AsString());
    }
    samples.Close();
    return accounts;
  }
  // Just the exact text "Y" counts; a blank field makes an ordinary sample row.
  static bool IsDefault(TDataSet& Row) { return Row.FieldByName("Default")->AsString() == "Y"; }
  // One header with no journal line is enough for the tests that need a company with journals. The
  // table stays open afterwards.
  void AddJournalRow() {
    TCTable& jour = *dbm.tblJourHd;
    if (!jour.Active()) jour.Open();
    jour.Append();
    jour.FieldByName("JourHd_Id")->SetAsString("000001");
    jour.FieldByName("Jour_No")->SetAsString("J1");
    jour.Post();
  }

  TdbmMain& dbm;
  TCTable samples{nullptr};
  TCTable glcat{nullptr};
};

TEST_F(GLSetupTest, CreateMyOwnLeavesExactlyTheDefaultRows) {
  // Whatever the chart held before, the minimal chart is the Default rows.
  ASSERT_EQ(upCopySampleChart(Tables(), {true, "A", "E"}, Setting()), TChartCopyResult::Copied);
  // The chart now holds a full sample, so this second call has to remove rows as well as add them.
  // With the flag false the letters are left empty.
  EXPECT_EQ(upCopySampleChart(Tables(), {false, "", ""}, Setting()), TChartCopyResult::Copied);
  const std::set<std::string> defaults = Samples(IsDefault);
  // Without this guard an empty sample table would let the comparison below pass on two empty
  // sets.
  ASSERT_FALSE(defaults.empty());
  EXPECT_EQ(Chart(), defaults);

  // Every row got a record key of its own.
  std::set<std::string> ids;
  TCTable& chart = *dbm.tblGLChart;
  for (chart.First(); !chart.Eof(); chart.Next()) {
    ids.insert(chart.FieldByName("GLCHART_ID")->AsString());
  }
  // A key used twice collapses in the set: ten rows with one repeated key would give nine ids.
  EXPECT_EQ(ids.size(), defaults.size());
}

TEST_F(GLSetupTest, ASampleCopyTakesTheAccountsOfBothLetters) {
  ASSERT_EQ(upCopySampleChart(Tables(), {false, "", ""}, Setting()), TChartCopyResult::Copied);
  // Give a default account an opening balance: the copy clears it.
  TCTable& chart = *dbm.tblGLChart;
  // The number comes from the settings, so the test follows whatever cash account the seeded
  // company uses.
  const std::string cash = Setting()("AcctCash");
  if (!chart.Active()) chart.Open();
  for (chart.First(); !chart.Eof(); chart.Next()) {
    if (chart.FieldByName("ACCT_NO")->AsString() != cash) continue;
    chart.Edit();
    chart.FieldByName("BEG_BAL")->SetAsString("125");
    chart.Post();
  }

  ASSERT_EQ(upCopySampleChart(Tables(), {true, ufTypeLetter(0), ufTypeLetter(4)}, Setting()),
            TChartCopyResult::Copied);
  // Both fields are searched for a letter inside a longer text: owner "AB" with business "DE"
  // matches A and E, owner "AB" with business "D" does not. The search is case-sensitive, as "A"
  // and "a" are different list entries.
  auto matches = [](TDataSet& Row) {
    return Row.FieldByName("OWNER_TYPE")->AsString().find('A') != std::string::npos &&
           Row.FieldByName("BUSINESS_TYPE")->AsString().find('E') != std::string::npos;
  };
  const auto setting = Setting();
  // The Default mark alone does not keep a row in a sample copy; the settings must also pass the
  // account through ufIsDefaultAccount.
  auto kept = [&](TDataSet& Row) {
    return IsDefault(Row) && ufIsDefaultAccount(Row.FieldByName("ACCT_NO")->AsString(), setting);
  };
  std::set<std::string> expected = Samples(matches);
  const std::set<std::string> defaults = Samples(kept);
  // An account that both matches the letters and is kept as a default is counted once.
  expected.insert(defaults.begin(), defaults.end());
  EXPECT_EQ(Chart(), expected);
  // The chart held just the default rows before the copy, so if the two sets were equal, a copy
  // that did nothing would pass too.
  EXPECT_NE(expected, Samples(IsDefault));
  if (!chart.Active()) chart.Open();
  for (chart.First(); !chart.Eof(); chart.Next()) {
    if (chart.FieldByName("ACCT_NO")->AsString() == cash) {
      // A cleared balance is null, not zero.
      EXPECT_TRUE(chart.FieldByName("BEG_BAL")->IsNull());
    }
  }
}

TEST_F(GLSetupTest, ACompanyWithJournalRowsNeverLosesItsChart) {
  ASSERT_EQ(upCopySampleChart(Tables(), {true, "B", "A"}, Setting()), TChartCopyResult::Copied);
  const std::set<std::string> before = Chart();
  AddJournalRow();
  // The header row alone makes the journals count as not empty, though no line was added.
  EXPECT_FALSE(ufJournalsEmpty(*dbm.tblJourHd, *dbm.tblJourDt));
  // Neither "create my own" (also what the old Cancel did) nor another sample.
  EXPECT_EQ(upCopySampleChart(Tables(), {false, "", ""}, Setting()),
            TChartCopyResult::CompanyHasJournals);
  EXPECT_EQ(upCopySampleChart(Tables(), {true, "A", "E"}, Setting()),
            TChartCopyResult::CompanyHasJournals);
  // Compared after both refusals, so neither call may delete rows first and refuse afterwards.
  EXPECT_EQ(Chart(), before);
}

TEST_F(GLSetupTest, FinishIsBlockedByTheFirstMissingAccount) {
  ASSERT_EQ(upCopySampleChart(Tables(), {false, "", ""}, Setting()), TChartCopyResult::Copied);
  const TAccountCheckContext usa{15, false, false, false};
  // The untouched company passes, so each finding below comes from the one change made just before
  // it.
  EXPECT_EQ(ufFindMissingAccount(*dbm.tblGLChart, glcat, Setting(), usa), std::nullopt);

  // An empty Cash Account combo.
  auto noCash = [this](std::string_view Key) {
    // One key is replaced on the way through and the others still come from the table, so the
    // stored settings stay as they were.
    return Key == "AcctCash" ? std::string() : Setting()(Key);
  };
  const auto missing = ufFindMissingAccount(*dbm.tblGLChart, glcat, noCash, usa);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(ufMissingAccountText(*missing),
            "Cash Account :\rThis account is not found in Chart of Accounts.\r"
            "Please go to Chart of Accounts Tab to make correction.");

  // A summary account is not a posting account; a category's account is checked too.
  auto summaryBank = [this](std::string_view Key) {
    return Key == "AcctIssueBank" ? std::string("1000") : Setting()(Key);
  };
  // The first number of the context decides whether this account is checked: with 14 the summary
  // account is reported, with 15, as in usa, the same settings pass.
  const auto bank = ufFindMissingAccount(*dbm.tblGLChart, glcat, summaryBank,
                                         {14, false, false, false});
  ASSERT_TRUE(bank.has_value());
  EXPECT_EQ(bank->Label, "Issue Bank");
  EXPECT_EQ(ufFindMissingAccount(*dbm.tblGLChart, glcat, summaryBank, usa), std::nullopt);

  glcat.Open();
  glcat.First();
  glcat.Edit();
  // Category accounts are read from the table and not through the setting function, so the wrong
  // number has to be posted there. It is absent from the chart, which makes it the finding.
  glcat.FieldByName("AcctRevenue")->SetAsString("9999");
  glcat.Post();
  glcat.Close();
  const auto category = ufFindMissingAccount(*dbm.tblGLChart, glcat, Setting(), usa);
  ASSERT_TRUE(category.has_value());
  EXPECT_EQ(category->Label, "Revenue");
  EXPECT_EQ(category->AcctNo, "9999");
  EXPECT_EQ(category->Hint, "Please go to Inventory Category Tab to make correction.");
}

TEST_F(GLSetupTest, PhysicalAccountsComeAndGoButReferencedOnesStay) {
  ASSERT_EQ(upCopySampleChart(Tables(), {true, "A", "A"}, Setting()), TChartCopyResult::Copied);
  // The whole field must be "5", unlike the sample copy, which looks for a letter within the
  // field.
  auto physical = [](TDataSet& Row) { return Row.FieldByName("OWNER_TYPE")->AsString() == "5"; };
  const std::set<std::string> accounts = Samples(physical);
  // Two are needed because the last step keeps one account and must be seen to remove another.
  ASSERT_GE(accounts.size(), 2u);

  auto none = [](std::string_view) { return false; };
  // With the flag false the accounts are taken out, with true they are put in. The function passed
  // last tells whether an account is referenced; here none is, so all must go.
  upSetPhysicalAccounts(*dbm.tblGLChart, samples, *dbm.tblID, false, none);
  for (const std::string& a : accounts) EXPECT_FALSE(Chart().contains(a)) << a;
  upSetPhysicalAccounts(*dbm.tblGLChart, samples, *dbm.tblID, true, none);
  for (const std::string& a : accounts) EXPECT_TRUE(Chart().contains(a)) << a;

  const std::string used = *accounts.begin();
  // The callback claims just the first account, so that one survives the removal and the others
  // leave.
  upSetPhysicalAccounts(*dbm.tblGLChart, samples, *dbm.tblID, false,
                        [&](std::string_view a) { return a == used; });
  const std::set<std::string> after = Chart();
  for (const std::string& a : accounts) EXPECT_EQ(after.contains(a), a == used) << a;
}

TEST_F(GLSetupTest, ACategoryIsInUseWhenAnItemNamesIt) {
  TCTable& items = *dbm.tblInventory;
  EXPECT_FALSE(ufCategoryInUse(items, "General"));
  if (!items.Active()) items.Open();
  items.Append();
  items.FieldByName("INVENT_ID")->SetAsString("000001");
  items.FieldByName("PART_NO")->SetAsString("General");
  items.Post();
  // A part number that happens to be the category name is not a use.
  EXPECT_FALSE(ufCategoryInUse(items, "General"));
  // Edit changes the current row, which is expected to be the item just posted.
  items.Edit();
  items.FieldByName("GLCAT")->SetAsString("General");
  items.Post();
  EXPECT_TRUE(ufCategoryInUse(items, "General"));
  EXPECT_FALSE(ufCategoryInUse(items, "Other"));
}

TEST_F(GLSetupTest, PhysicalAccountsAddedInAFailedTransactionAreTakenBack) {
  ASSERT_EQ(upCopySampleChart(Tables(), {false, "", ""}, Setting()), TChartCopyResult::Copied);
  auto none = [](std::string_view) { return false; };
  // The accounts are removed first, so that 5100 can be seen to arrive inside the transaction and
  // to leave with it.
  upSetPhysicalAccounts(*dbm.tblGLChart, samples, *dbm.tblID, false, none);
  const std::set<std::string> before = Chart();
  ASSERT_FALSE(before.contains("5100"));

  const std::vector<TSettingRow> rows = {{"InventoryMethod", "RscData", "1"}};
  // The callback runs inside the transaction that writes the setting rows; its exception must undo
  // both and still reach the caller.
  EXPECT_THROW(upWriteSettingRows(*dbm.dbaseNorvik, *dbm.tblSysRsc, rows,
                                  [&] {
                                    upSetPhysicalAccounts(*dbm.tblGLChart, samples, *dbm.tblID,
                                                          true, none);
                                    // Proves that the account was really added before the throw;
                                    // otherwise the unchanged chart below would show nothing.
                                    ASSERT_TRUE(Chart().contains("5100"));
                                    throw std::runtime_error("a later step failed");
                                  }),
               std::runtime_error);
  EXPECT_EQ(Chart(), before);
  // The setting written in the same call is back at "0", so rows and setting stand or fall
  // together.
  EXPECT_EQ(ufGetRsc(*dbm.tblSysRsc, "InventoryMethod", "RscData"), "0");
}

TEST_F(GLSetupTest, AccountsInUseAreThoseOfCategoriesAndJournalLines) {
  // No journal line has been added yet, so these come from the categories; an account several
  // categories share appears once.
  EXPECT_EQ(ufAccountsInUse(glcat, *dbm.tblJourDt),
            (std::set<std::string>{"1300", "4100", "4200", "5010", "5020"}));
  TCTable& lines = *dbm.tblJourDt;
  if (!lines.Active()) lines.Open();
  lines.Append();
  lines.Fields()[0]->SetAsString("000001");
  lines.FieldByName("Acct_No")->SetAsString("6100");
  lines.Post();
  EXPECT_TRUE(ufAccountsInUse(glcat, *dbm.tblJourDt).contains("6100"));
  // The rule closes the category table again after reading it.
  EXPECT_FALSE(glcat.Active());
}

}  // namespace
}  // namespace norvik::test
