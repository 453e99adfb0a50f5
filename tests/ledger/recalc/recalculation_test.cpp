// The recalculations: balances and on-hand quantities corrupted after
// invoices, credit memos, receipts, receivings, a debit memo, payments, a
// transfer, counts and a build come back exactly; a failure part-way leaves
// every table as it was; a run while another workstation holds the run lock
// is refused.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "common/company_lock.h"
#include "inventory/assembly_build.h"
#include "inventory/inventory_transactions.h"
#include "inventory/physical_count.h"
#include "ledger/recalculation.h"
#include "ledger/rules/ledger_company.h"
#include "recalc_rows.h"
#include "run_lock_holder.h"

namespace norvik::test {
namespace {

Currency M(double Value) { return Currency::FromDouble(Value); }

class RecalculationTest : public LedgerCompanyTest {
 protected:
  RecalculationTest() : rows(company) {}

  // The books of the scenario, as the forms would leave them.
  void Scenario() {
    rows.ZeroStock();
    // Purchases: a receiving (the bolts in fractions), a debit memo, a payment.
    r1 = rows.PurchaseDoc("R1", "RECEIVE", M(300),
                          {{"WIDGET", "MAIN", 50}, {"BOLT", "MAIN", 40}, {"BOLT", "MAIN", 0.1}, {"BOLT", "MAIN", 0.2}});
    d1 = rows.PurchaseDoc("D1", "DEBITMEMO", M(-30), {{"WIDGET", "MAIN", -5}});
    rows.Payment(M(200), r1, M(120));
    // Sales: two invoices, a credit memo (stored negative), an opening
    // balance, and a receipt applied to the first invoice with a discount.
    i1 = rows.SalesDoc("I1", "INVOICE", M(105), {{"WIDGET", "MAIN", 10}});
    i2 = rows.SalesDoc("I2", "INVOICE", M(31.5), {{"WIDGET", "EAST", 3}});
    m1 = rows.SalesDoc("M1", "CREDITMEMO", M(-21), {{"WIDGET", "MAIN", -2}});
    b1 = rows.SalesDoc("B1", "BEGBAL", M(50), {});
    rows.Receipt(M(150), i1, M(100), M(5));

    const TDateTime day = EncodeDate(2026, 3, 5);
    TInvTranService transfers;
    TInvTranLine move;
    move.PartNo = "WIDGET";
    ASSERT_TRUE(transfers.upLineDefaults(TInvTranType::Transfer, move));
    move.WhNo = "MAIN";
    move.ToWhNo = "EAST";
    move.AdjDate = day;
    move.QtyAdj = 7;
    const TInventoryResult moved = transfers.Save(TInvTranType::Transfer, {move});
    ASSERT_TRUE(moved) << moved.Message;

    TAssemblyBuild builds;
    TBuildRequest build;
    build.PartNo = "KIT";
    build.WhNo = "MAIN";
    build.RefNo = "B-1";
    build.Date = day;
    build.Qty = 2;
    const TInventoryResult built = builds.Record(build);
    ASSERT_TRUE(built) << built.Message;

    // Counts: the widgets in EAST, and the kits (an assembly) in MAIN.
    TPhysicalCount count;
    std::vector<TCountLine> lines;
    for (auto [part, wh, qty] : {std::tuple{"WIDGET", "EAST", 5.0}, std::tuple{"KIT", "MAIN", 1.0}}) {
      TCountLine line;
      line.PartNo = part;
      ASSERT_TRUE(count.upPartDefaults(line));
      line.WhNo = wh;
      line.Qty = qty;
      line.CountDate = day;
      line.Cost = 10.0;
      lines.push_back(line);
    }
    const TInventoryResult counted = count.Save(lines);
    ASSERT_TRUE(counted) << counted.Message;
  }

  TRecalcRows rows;
  std::string r1, d1, i1, i2, m1, b1;
};

TEST_F(RecalculationTest, BalancesComeBackFromDocumentsAndApplications) {
  ASSERT_NO_FATAL_FAILURE(Scenario());
  const std::string cust = company.CustomerId(), vend = company.VendorId();
  for (const auto& [table, key, id] : {std::tuple{"INVOHD.DB", "INVOHD_ID", i1}, std::tuple{"INVOHD.DB", "INVOHD_ID", i2},
                                       std::tuple{"INVOHD.DB", "INVOHD_ID", m1}, std::tuple{"RECEHD.DB", "RECEHD_ID", r1},
                                       std::tuple{"RECEHD.DB", "RECEHD_ID", d1}}) {
    rows.SetMoney(table, key, id, "BALANCE", M(777));
    rows.SetMoney(table, key, id, "OLD_BAL", M(-1));
  }
  rows.SetMoney("CUSTOMER.DB", "CUST_ID", cust, "CURR_BAL", M(999));
  rows.SetMoney("VENDOR.DB", "VEND_ID", vend, "CURR_BAL", M(-999));
  // A line whose number drifted from its header's.
  rows.SetText("INVODT.DB", "INVOHD_ID", i1, "INVO_NO", "X9");

  const TBalanceRecalcResult result = ufRecalculateBalances();
  EXPECT_EQ(result.Customers, 1);
  EXPECT_EQ(result.Vendors, 1);
  EXPECT_EQ(result.Documents, 6);

  // Documents 105 + 31.50 - 21 + 50 less the receipt: 45 unapplied and 105 applied.
  EXPECT_EQ(rows.Money("CUSTOMER.DB", "CUST_ID", cust, "CURR_BAL"), M(15.5));
  // 300 - 30 less the payment: 80 unapplied and 120 applied.
  EXPECT_EQ(rows.Money("VENDOR.DB", "VEND_ID", vend, "CURR_BAL"), M(70));
  const struct {
    const char* Table;
    const char* Key;
    std::string Id;
    double Balance;
  } documents[] = {{"INVOHD.DB", "INVOHD_ID", i1, 0},    {"INVOHD.DB", "INVOHD_ID", i2, 31.5},
                   {"INVOHD.DB", "INVOHD_ID", m1, -21},  {"INVOHD.DB", "INVOHD_ID", b1, 50},
                   {"RECEHD.DB", "RECEHD_ID", r1, 180},  {"RECEHD.DB", "RECEHD_ID", d1, -30}};
  for (const auto& d : documents) {
    EXPECT_EQ(rows.Money(d.Table, d.Key, d.Id, "BALANCE"), M(d.Balance)) << d.Id;
    EXPECT_EQ(rows.Money(d.Table, d.Key, d.Id, "OLD_BAL"), M(d.Balance)) << d.Id;
  }
  EXPECT_EQ(rows.Text("INVODT.DB", "INVOHD_ID", i1, "INVO_NO"), "I1");
}

TEST_F(RecalculationTest, OnHandComesBackFromEveryMovementRoundedToTheQuantityDecimals) {
  ASSERT_NO_FATAL_FAILURE(Scenario());
  // What the forms left: received, returned, sold, credited, moved, counted, built.
  const struct {
    const char* PartNo;
    const char* WhNo;
    double Qty;
  } expected[] = {{"WIDGET", "MAIN", 50 - 5 - 10 + 2 - 7},
                  {"WIDGET", "EAST", -3 + 7 + 1},
                  // 40 + 0.1 + 0.2 received, 8 built into kits: summed in
                  // floating point this is 32.300000000000004.
                  {"BOLT", "MAIN", 32.3},
                  // Two built, one counted away: the count of the assembly survives.
                  {"KIT", "MAIN", 1}};
  for (const auto& e : expected) rows.SetOnHand(e.PartNo, e.WhNo, 12345);

  const TOnHandRecalcResult result = ufRecalculateOnHand();
  EXPECT_EQ(result.Rows, 4);  // WIDGET in MAIN and EAST, KIT and BOLT in MAIN
  for (const auto& e : expected) EXPECT_EQ(rows.OnHand(e.PartNo, e.WhNo), e.Qty) << e.PartNo << " " << e.WhNo;
}

// A run that fails part-way leaves every table as it was and raises.
TEST_F(RecalculationTest, AFailurePartWayChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Scenario());
  const std::string cust = company.CustomerId();
  rows.SetMoney("CUSTOMER.DB", "CUST_ID", cust, "CURR_BAL", M(999));
  rows.SetMoney("INVOHD.DB", "INVOHD_ID", i1, "BALANCE", M(777));
  rows.SetMoney("INVOHD.DB", "INVOHD_ID", i2, "BALANCE", M(777));
  rows.SetOnHand("WIDGET", "MAIN", 12345);
  rows.SetOnHand("KIT", "MAIN", 54321);
  // Each run fails at its second write, after a first row was written.
  const std::function<void(const TRecalcHooks&)> runs[] = {[](const TRecalcHooks& h) { ufRecalculateBalances(h); },
                                                           [](const TRecalcHooks& h) { ufRecalculateOnHand(h); }};
  for (const auto& run : runs) {
    TRecalcHooks hooks;
    int writes = 0;
    hooks.BeforeWrite = [&](const std::string&) {
      if (++writes == 2) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(run(hooks), std::runtime_error);
    EXPECT_EQ(writes, 2);
  }
  EXPECT_EQ(rows.Money("CUSTOMER.DB", "CUST_ID", cust, "CURR_BAL"), M(999));
  EXPECT_EQ(rows.Money("INVOHD.DB", "INVOHD_ID", i1, "BALANCE"), M(777));
  EXPECT_EQ(rows.Money("INVOHD.DB", "INVOHD_ID", i2, "BALANCE"), M(777));
  EXPECT_EQ(rows.OnHand("WIDGET", "MAIN"), 12345);
  EXPECT_EQ(rows.OnHand("KIT", "MAIN"), 54321);
  // Afterwards a run goes through.
  ufRecalculateBalances();
  ufRecalculateOnHand();
  EXPECT_EQ(rows.Money("CUSTOMER.DB", "CUST_ID", cust, "CURR_BAL"), M(15.5));
  EXPECT_EQ(rows.OnHand("KIT", "MAIN"), 1);
}

TEST_F(RecalculationTest, ARunWhileAnotherWorkstationHoldsTheRunLockIsRefused) {
  rows.SetMoney("CUSTOMER.DB", "CUST_ID", company.CustomerId(), "CURR_BAL", M(999));
  rows.SetOnHand("WIDGET", "MAIN", 12345);
  TRunLockHolder other(ProgramSettings().gCompanyDir, kRunPostToGL);
  for (const std::function<void()>& run : {std::function<void()>([] { ufRecalculateBalances(); }),
                                            std::function<void()>([] { ufRecalculateOnHand(); })}) {
    try {
      run();
      ADD_FAILURE() << "the run was not refused";
    } catch (const ECompanyRunLocked& refusal) {
      EXPECT_NE(std::string(refusal.what()).find(kRunPostToGL), std::string::npos) << refusal.what();
    }
  }
  other.Release();
  EXPECT_EQ(rows.Money("CUSTOMER.DB", "CUST_ID", company.CustomerId(), "CURR_BAL"), M(999));
  EXPECT_EQ(rows.OnHand("WIDGET", "MAIN"), 12345);
}

}  // namespace
}  // namespace norvik::test
