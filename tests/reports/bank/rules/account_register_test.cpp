/*
 * Checks the bank account register on one small set of books, calling ufRegisterDetail for the
 * line-by-line register and ufRegisterSummary for its totals with the same March period.
 * RegisterBank varies only the beginning balance and its date, so a changed result comes from
 * where BAL_ASOF falls. The expected figures are worked by hand from RegisterBooks, whose
 * countable March items add 150 + 300 - 50 - 80 = 320. The remaining tests use smaller books for
 * the period's edges, another bank's rows and a bank with no rows.
 */
#include "reports/bank/account_register.h"

#include <gtest/gtest.h>

#include "bank_books.h"

namespace norvik {
namespace {

using namespace bank_test;

// BankId has to stay "B1", the id that the builders in bank_books.h put on their rows; with
// another id the register would pass over them. A BegBal of zero stands for a bank without a
// beginning balance.
TBankAccount RegisterBank(int BegBal, TDateTime AsOf) {
  TBankAccount bank;
  bank.BankId = "B1";
  bank.BankName = "First Bank";
  bank.BegBal = Money(BegBal);
  bank.BalAsOf = AsOf;
  return bank;
}

// The books of the register: a deposit on BAL_ASOF, movements and
// cashed checks in March, one deposit after it, and three batches that must
// change nothing.
TBankBooks RegisterBooks() {
  TBankBooks books;
  // The deposits of 28 February and 1 April lie one day outside March on either side, so they show
  // up at once if a bound of the period moves.
  books.Movements = {Movement("D", Day(2026, 2, 28), 200, "D1"), Movement("W", Day(2026, 3, 5), 50, "W1"),
                     Movement("D", Day(2026, 3, 31), 300, "D2"), Movement("D", Day(2026, 4, 1), 70, "D3")};
  books.CustomerBatches = {CashedCheck(Day(2026, 3, 10), 150, "C150")};
  books.VendorBatches = {CashedCheck(Day(2026, 3, 12), 80, "V80")};
  // Each of these three batches breaks one condition of a cashed check: the status code, the "GE"
  // header journal or the journal number. Their amounts differ and dwarf the others, so a wrong
  // balance tells which one was let in.
  TCheckBatch outstanding = CashedCheck(Day(2026, 3, 15), 1000, "X1");
  outstanding.StatusCode = 3;
  TCheckBatch otherJournal = CashedCheck(Day(2026, 3, 15), 2000, "X2");
  otherJournal.HeaderJourType = "AP";
  TCheckBatch noJournal = CashedCheck(Day(2026, 3, 15), 4000, "X3");
  noJournal.JourNo.clear();
  books.CustomerBatches.push_back(outstanding);
  books.CustomerBatches.push_back(otherJournal);
  books.VendorBatches.push_back(noJournal);
  return books;
}

TEST(AccountRegisterRules, DetailBringsForwardAndRunsTheBalance) {
  const TRegisterDetail detail = ufRegisterDetail(RegisterBank(1000, Day(2026, 2, 28)), RegisterBooks(), kMarch);
  EXPECT_EQ(detail.PreviousBalance, Money(1000));
  ASSERT_EQ(detail.Lines.size(), 4u);
  // Movements and cashed checks merge into one list by date: 1000 - 50 = 950, + 150 = 1100, - 80 =
  // 1020, + 300 = 1320. The deposit of 28 February is absent because it falls on BAL_ASOF.
  const int balances[] = {950, 1100, 1020, 1320};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(detail.Lines[i].Balance, Money(balances[i])) << i;
  EXPECT_EQ(detail.Lines[0].TransactionDesc, "Withdrawal");
  EXPECT_EQ(detail.Lines[0].TranNo, "W1");
  EXPECT_EQ(detail.Lines[1].TransactionDesc, "Cashed");
  EXPECT_EQ(detail.Lines[1].CheckNo, "C150");
  EXPECT_EQ(detail.Lines[2].Withdraw, Money(80));
  // Cashed customer checks count as deposits (150 + 300) and cashed vendor checks as withdrawals
  // (50 + 80).
  EXPECT_EQ(detail.SumDeposit, Money(450));
  EXPECT_EQ(detail.SumWithdraw, Money(130));
  EXPECT_EQ(detail.EndingBalance, Money(1320));
}

TEST(AccountRegisterRules, SummaryLineAddsTheFourKindsOfMovement) {
  const TRegisterSummary summary = ufRegisterSummary(RegisterBank(1000, Day(2026, 2, 28)), RegisterBooks(), kMarch);
  EXPECT_EQ(summary.PreviousBalance, Money(1000));
  // The summary keeps cashed checks apart from plain movements; 300 + 150 gives the detail's 450
  // of deposits and 50 + 80 its 130 of withdrawals.
  EXPECT_EQ(summary.Deposit, Money(300));
  EXPECT_EQ(summary.DepCash, Money(150));
  EXPECT_EQ(summary.Withdrawal, Money(50));
  EXPECT_EQ(summary.CheckCash, Money(80));
  EXPECT_EQ(summary.Balance, Money(1320));
}

// BEG_BAL holds BAL_ASOF's own movements: with BAL_ASOF inside the period
// both registers take only what follows it, and agree.
TEST(AccountRegisterRules, BeginningBalanceInsideThePeriodCountsOnlyLaterMovements) {
  const TBankAccount bank = RegisterBank(1000, Day(2026, 3, 10));
  const TRegisterDetail detail = ufRegisterDetail(bank, RegisterBooks(), kMarch);
  const TRegisterSummary summary = ufRegisterSummary(bank, RegisterBooks(), kMarch);
  EXPECT_EQ(detail.PreviousBalance, Money(1000));
  // Only the vendor check of 12 March and the deposit of 31 March follow BAL_ASOF: 1000 - 80 + 300
  // = 1220. The customer check of 10 March is already within BEG_BAL, hence the zero DepCash
  // below.
  ASSERT_EQ(detail.Lines.size(), 2u);
  EXPECT_EQ(detail.Lines[0].Date, Day(2026, 3, 12));
  EXPECT_EQ(detail.EndingBalance, Money(1220));
  EXPECT_EQ(summary.Balance, Money(1220));
  EXPECT_EQ(summary.DepCash, Currency());
  EXPECT_TRUE(ufRegisterBounds(bank, kMarch).ShowBeginning);
}

// The four beginning-balance cases: detail and summary end alike.
TEST(AccountRegisterRules, BeginningBalanceCases) {
  // Previous and Ending are whole amounts expected of both registers. Ending is Previous plus
  // March's 320, except for "inside", where BAL_ASOF is the period's last day and no movement is
  // left to add.
  struct Case {
    const char* Name;
    int BegBal;
    TDateTime AsOf;
    int Previous;
    int Ending;
    bool ShowBeginning;
  };
  const Case cases[] = {
      // No beginning balance: every movement before the period (200).
      {"none", 0, Day(2026, 1, 1), 200, 520, false},
      // Before the period: BEG_BAL plus the movements after BAL_ASOF.
      {"before", 1000, Day(2026, 2, 27), 1200, 1520, false},
      {"on the deposit", 1000, Day(2026, 2, 28), 1000, 1320, false},
      {"inside", 1000, Day(2026, 3, 31), 1000, 1000, true},
      // After the period: nothing brought forward.
      {"after", 1000, Day(2026, 4, 5), 0, 320, false},
  };
  for (const Case& c : cases) {
    const TBankAccount bank = RegisterBank(c.BegBal, c.AsOf);
    const TRegisterDetail detail = ufRegisterDetail(bank, RegisterBooks(), kMarch);
    const TRegisterSummary summary = ufRegisterSummary(bank, RegisterBooks(), kMarch);
    EXPECT_EQ(detail.PreviousBalance, Money(c.Previous)) << c.Name;
    EXPECT_EQ(summary.PreviousBalance, Money(c.Previous)) << c.Name;
    EXPECT_EQ(detail.EndingBalance, Money(c.Ending)) << c.Name;
    EXPECT_EQ(summary.Balance, Money(c.Ending)) << c.Name;
    EXPECT_EQ(ufRegisterBounds(bank, kMarch).ShowBeginning, c.ShowBeginning) << c.Name;
  }
}

TEST(AccountRegisterRules, PeriodBoundsAndOtherBanks) {
  // Both ends of the period are included: 5 on 1 March and 10 on 31 March count, while 20 on 1
  // April does not. The 500 belongs to bank B2 and must not reach B1.
  TBankBooks books;
  books.Movements = {Movement("W", Day(2026, 3, 31), 10), Movement("W", Day(2026, 4, 1), 20),
                     Movement("D", Day(2026, 3, 1), 5), Movement("X", Day(2026, 3, 2), 99)};
  TBankMovement other = Movement("D", Day(2026, 3, 3), 500);
  other.BankId = "B2";
  books.Movements.push_back(other);
  const TRegisterDetail detail = ufRegisterDetail(RegisterBank(0, 0), books, kMarch);
  // The row of another type lists without moving the balance.
  ASSERT_EQ(detail.Lines.size(), 3u);
  // Lines are ordered by date, so index 1 is the "X" row of 2 March; the balance is 5 - 10 = -5
  // without its 99.
  EXPECT_EQ(detail.Lines[1].Deposit, Currency());
  EXPECT_EQ(detail.EndingBalance, Money(-5));
  const TRegisterSummary summary = ufRegisterSummary(RegisterBank(0, 0), books, kMarch);
  EXPECT_EQ(summary.Withdrawal, Money(10));
  EXPECT_EQ(summary.Balance, Money(-5));
}

// With empty books the balance of 31 January must pass unchanged through the previous and ending
// figures, with zero sums and no lines.
TEST(AccountRegisterRules, BankWithoutMovementsKeepsItsBalance) {
  const TRegisterDetail detail = ufRegisterDetail(RegisterBank(700, Day(2026, 1, 31)), {}, kMarch);
  EXPECT_TRUE(detail.Lines.empty());
  EXPECT_EQ(detail.PreviousBalance, Money(700));
  EXPECT_EQ(detail.EndingBalance, Money(700));
  EXPECT_EQ(detail.SumDeposit, Currency());
}

}  // namespace
}  // namespace norvik
