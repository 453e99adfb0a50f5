// Stock movements and builds written by the inventory services, then posted
// by Post To GL: the rows carry what the posting reads, and every journal
// balances.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "inventory/assembly_build.h"
#include "inventory/inventory_transactions.h"
#include "inventory_rows.h"
#include "ledger/account_verifier.h"
#include "ledger/posting.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using namespace inventory;

// One journal as "Dr 1300 60.00" / "Cr 5300 60.00" lines, in any order.
using TJournalSeen = std::multiset<std::string>;

std::map<std::string, TJournalSeen> JournalsSeen() {
  std::map<std::string, TJournalSeen> journals;
  for (const TRow& line : Rows("JOURDT.DB")) {
    const std::string debit = line.at("Debit_Amt");
    const std::string side = debit.empty() ? "Cr " : "Dr ";
    const double amount = Num(debit.empty() ? line.at("Credit_Amt") : debit);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    journals[line.at("JourHd_Id")].insert(side + line.at("Acct_No") + " " + text);
  }
  return journals;
}

TInvTranLine Line(const char* Part, double Qty, double Price, double Cost) {
  TInvTranLine line;
  line.PartNo = Part;
  line.WhNo = "MAIN";
  line.AdjDate = EncodeDate(2026, 3, 1);
  line.QtyAdj = Qty;
  line.UnitPrice = Price;
  line.PartCost = Cost;
  return line;
}

TPostingOutcome Post() {
  TPostingHooks hooks;
  return ufPostToGeneralLedger(hooks);
}

TEST(InventoryPostingTest, ReceiptsAdjustmentsAndBuildsPostBalancedJournalsOnce) {
  FixedClock clock{2026, 3, 2};
  TFixtureCompany company;
  const std::string inventory = TFixtureCompany::Account("AcctInventory");
  const std::string receipt = TFixtureCompany::Account("AcctInventoryReceipt");
  const std::string adjust = TFixtureCompany::Account("AcctInventoryAdjust");

  TInvTranService stock;
  // A receipt of 10 at 6.00 is valued at its unit price.
  ASSERT_TRUE(stock.Save(TInvTranType::Receipt, {Line("WIDGET", 10, 6, 6)}));
  // 8 bolts at 2.00 come in by adjustment; 2 kits then take 8 bolts.
  ASSERT_TRUE(stock.Save(TInvTranType::Adjust, {Line("BOLT", 8, 0, 2)}));
  // The kits take the bolts at their average cost after the adjustment.
  char used[32];
  std::snprintf(used, sizeof used, "%.2f", 8 * ItemNumber("BOLT", "UNIT_COST"));
  TBuildRequest build;
  build.PartNo = "KIT";
  build.WhNo = "MAIN";
  build.RefNo = "B1";
  build.Date = EncodeDate(2026, 3, 2);
  build.Qty = 2;
  ASSERT_TRUE(TAssemblyBuild().Record(build));

  const TPostingOutcome outcome = Post();
  EXPECT_TRUE(outcome.Verified);
  EXPECT_FALSE(outcome.Errors);
  EXPECT_TRUE(TPostingErrorLog().Rows().empty());

  const std::map<std::string, TJournalSeen> journals = JournalsSeen();
  std::multiset<TJournalSeen> seen;
  for (const auto& [key, lines] : journals) seen.insert(lines);
  const std::multiset<TJournalSeen> expected = {
      {"Dr " + inventory + " 60.00", "Cr " + receipt + " 60.00"},
      {"Dr " + inventory + " 16.00", "Cr " + adjust + " 16.00"},
      // The kit and the bolts share the inventory account of their category.
      {"Dr " + inventory + " " + used, "Cr " + inventory + " " + used},
  };
  EXPECT_EQ(seen, expected);
  for (const TRow& row : Rows("ADJUST.DB")) EXPECT_EQ(row.at("POST_FLAG"), "1") << row.at("PART_NO");
  for (const TRow& row : Rows("BUILDHD.DB")) EXPECT_EQ(row.at("POST_FLAG"), "1");

  // A second run finds nothing to post.
  EXPECT_EQ(Post().Posted, 0);
  EXPECT_EQ(JournalsSeen().size(), journals.size());
}

}  // namespace
}  // namespace norvik::test
