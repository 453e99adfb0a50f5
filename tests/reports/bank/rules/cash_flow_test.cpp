/*
 * Checks the cash flow rules on books built in memory, without tables. A shared bank and set of
 * books go through the current balance, the forecast by check, the forecast by cash date and the
 * grand total over banks. The tests vary the beginning balance, the order of the batches or a
 * check's bank, and the expected amounts follow from the same few movements and checks.
 */
#include "reports/bank/cash_flow.h"

#include <gtest/gtest.h>

#include "bank_books.h"

namespace norvik {
namespace {

using namespace bank_test;

// Lies between the checks due 10 Apr, which the forecasts take in, and the vendor check due 5 May,
// which they leave out.
const TDateTime kAsOf = Day(2026, 4, 30);

TCheckBatch CashedBatch(int Debit, int Credit) {
  // The check amount of 9999 must not reach a balance: a cashed check counts through its journal
  // lines, here the "GE" line that has a journal number.
  TCheckBatch batch = CashedCheck(Day(2026, 1, 1), 9999);
  batch.JournalLines = {{"GE", "J1", Money(Debit), Money(Credit)},
                        {"GE", "", Money(7000), Money(7000)},  // without journal number
                        {"AP", "J1", Money(9000), Money(9000)}};
  return batch;
}

TBankAccount ForecastBank() {
  TBankAccount bank;
  bank.BankId = "B1";
  return bank;
}

// The forecast: current balance 500.00, three checks due 10 Apr and
// a vendor check due after the as-of date.
TBankBooks ForecastBooks() {
  TBankBooks books;
  // With no beginning balance both movements count, even the withdrawal dated after kAsOf: 500 -
  // 200, then + 300 - 100 from the cashed journals, gives the 500.00.
  books.Movements = {Movement("D", Day(2025, 6, 1), 500), Movement("W", Day(2027, 1, 1), 200)};
  books.CustomerBatches = {CashedBatch(300, 0), OutstandingCheck(3, Day(2026, 4, 10), 100, "101"),
                           OutstandingCheck(5, Day(2026, 4, 10), 150, "102")};
  books.VendorBatches = {CashedBatch(0, 100), OutstandingCheck(7, Day(2026, 4, 10), 50, "201"),
                         OutstandingCheck(7, Day(2026, 5, 5), 60, "202")};
  return books;
}

TEST(CashFlowRules, CurrentBalanceFromMovementsAndCashedJournals) {
  EXPECT_EQ(ufCurrentBalance(ForecastBank(), ForecastBooks(), kAsOf), Money(500));
  TBankAccount withBeginning = ForecastBank();
  withBeginning.BegBal = Money(1000);
  // Dated on or before the as-of date: BEG_BAL plus movements from BAL_ASOF on.
  withBeginning.BalAsOf = Day(2026, 1, 1);
  // The deposit of 1 Jun 2025 lies before BAL_ASOF and drops out, the withdrawal of 2027 stays:
  // 1000 - 200 + 300 - 100 = 1000.
  EXPECT_EQ(ufCurrentBalance(withBeginning, ForecastBooks(), kAsOf), Money(1000 - 200 + 300 - 100));
  // Dated after the as-of date: ignored, every movement counts.
  withBeginning.BalAsOf = Day(2026, 5, 1);
  EXPECT_EQ(ufCurrentBalance(withBeginning, ForecastBooks(), kAsOf), Money(500));
}

TEST(CashFlowRules, ByAccountRunsThroughChecksDueByTheAsOfDate) {
  const TForecastByAccount forecast = ufForecastByAccount(ForecastBank(), ForecastBooks(), kAsOf);
  EXPECT_EQ(forecast.CurrentBalance, Money(500));
  ASSERT_EQ(forecast.Lines.size(), 3u);
  // From 500 the receivables add and the payable subtracts: 500 + 100 = 600, + 150 = 750, - 50 =
  // 700.
  const int balances[] = {600, 750, 700};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(forecast.Lines[i].Balance, Money(balances[i])) << i;
  EXPECT_EQ(forecast.Lines[2].CheckNo, "201");
  EXPECT_EQ(forecast.Lines[2].NotesPayable, Money(50));
  EXPECT_EQ(forecast.SumReceivable, Money(250));
  EXPECT_EQ(forecast.SumPayable, Money(50));
  const TForecastGrandTotal total = ufForecastGrandTotal({forecast});
  EXPECT_EQ(total.CurrentBalance, Money(500));
  EXPECT_EQ(total.EndingForecast, Money(700));
  EXPECT_EQ(total.Difference, Money(200));
}

TEST(CashFlowRules, GrandTotalLeavesOutBanksWithoutOutstandingChecks) {
  TForecastByAccount idle = ufForecastByAccount(ForecastBank(), {}, kAsOf);
  // Set by hand on a forecast without lines, so that a total taking this bank in would show 1400
  // instead of 500.
  idle.CurrentBalance = Money(900);
  const TForecastGrandTotal total =
      ufForecastGrandTotal({ufForecastByAccount(ForecastBank(), ForecastBooks(), kAsOf), idle});
  EXPECT_EQ(total.CurrentBalance, Money(500));
  EXPECT_EQ(total.Difference, Money(200));
}

// One line per cash date, whatever the batch table's order: a check of
// another date between two of 10 Apr does not split them.
TEST(CashFlowRules, ByCashDateAddsEveryCheckOfTheDate) {
  for (bool interleaved : {false, true}) {
    TBankBooks books = ForecastBooks();
    if (interleaved) {
      // Position 2 is between checks 101 and 102, because the cashed batch stands at 0 and check
      // 101 at 1.
      books.CustomerBatches.insert(books.CustomerBatches.begin() + 2,
                                   OutstandingCheck(3, Day(2026, 4, 20), 40, "103"));
    }
    const TForecastByDate forecast = ufForecastByDate(ForecastBank(), books, kAsOf);
    ASSERT_EQ(forecast.Lines.size(), interleaved ? 2u : 1u);
    const TForecastDateLine& line = forecast.Lines[0];
    EXPECT_EQ(line.CashDate, Day(2026, 4, 10));
    EXPECT_EQ(line.NotesReceivable, Money(250));
    EXPECT_EQ(line.NoOfCheckReceivable, 2);
    EXPECT_EQ(line.NotesPayable, Money(50));
    EXPECT_EQ(line.NoOfCheckPayable, 1);
    EXPECT_EQ(line.Balance, Money(700));
    // The check of 20 Apr adds its 40 to the later line, so the first line stays at 700 and the
    // end moves to 740.
    EXPECT_EQ(forecast.EndingForecast, Money(interleaved ? 740 : 700));
    EXPECT_EQ(forecast.CountReceivable, interleaved ? 3 : 2);
  }
}

TEST(CashFlowRules, VendorOnlyDateAndOtherBanks) {
  TBankBooks books;
  books.VendorBatches = {OutstandingCheck(7, Day(2026, 4, 2), 30, "301"),
                         OutstandingCheck(3, Day(2026, 4, 2), 999, "302")};  // not a vendor status
  TCheckBatch elsewhere = OutstandingCheck(7, Day(2026, 4, 2), 500, "303");
  elsewhere.BankId = "B2";
  books.VendorBatches.push_back(elsewhere);
  const TForecastByDate forecast = ufForecastByDate(ForecastBank(), books, kAsOf);
  ASSERT_EQ(forecast.Lines.size(), 1u);
  EXPECT_EQ(forecast.Lines[0].NotesPayable, Money(30));
  EXPECT_EQ(forecast.Lines[0].NoOfCheckReceivable, 0);
  // Starting from a balance of zero, only the 30 of check 301 is paid out; a forecast may end
  // below zero.
  EXPECT_EQ(forecast.EndingForecast, Money(-30));
}

}  // namespace
}  // namespace norvik
