/*
 * Checks the deposit and withdrawal lists, which join receipt or payment headers with bank
 * movements, and then the grouping of their rows by account. Both tests share kMovements and pass
 * ChartName as the account name lookup. The rows returned by a list function go on to
 * ufBankListGroups, which gives a subtotal per account and sets the grand total through its second
 * argument.
 */
#include "reports/bank/bank_lists.h"

#include <gtest/gtest.h>

#include "bank_books.h"

namespace norvik {
namespace {

using namespace bank_test;

// Knows one account only, so rows on "1020" show what a failed lookup leaves: an empty name.
std::string ChartName(const std::string& AcctNo) { return AcctNo == "1010" ? "Cash in Bank" : ""; }

TBankMovement OnAccount(TBankMovement Row, const char* Debit, const char* Credit) {
  Row.DebitAcct = Debit;
  Row.CreditAcct = Credit;
  return Row;
}

TPaidHeader Header(TDateTime Date, int Amount, const char* AcctNo, const char* RefNo) {
  TPaidHeader header;
  header.PaidDate = Date;
  header.PaidAmt = Money(Amount);
  header.AcctNo = AcctNo;
  header.RefNo = RefNo;
  header.Name = "Someone";
  return header;
}

// Deposits carry their account on the debit side and the withdrawal on the credit side, which is
// where the lists look for it. D3 falls after March and must not be listed.
const std::vector<TBankMovement> kMovements = {
    OnAccount(Movement("D", Day(2026, 3, 2), 100, "D1"), "1010", ""),
    OnAccount(Movement("D", Day(2026, 3, 3), 40, "D2"), "1020", ""),
    OnAccount(Movement("D", Day(2026, 4, 1), 999, "D3"), "1010", ""),
    OnAccount(Movement("W", Day(2026, 3, 4), 30, "W1"), "", "1010")};

TEST(BankListRules, DepositListTakesReceiptsOnlyOutsideEnglish) {
  const std::vector<TPaidHeader> receipts = {Header(Day(2026, 3, 5), 60, "1010", "R1"),
                                             Header(Day(2026, 2, 28), 70, "1010", "R0")};
  // In English the list holds movements alone, D1 and D2; R1 is left out although it lies in
  // March.
  const auto english = ufDepositListRows(receipts, kMovements, kMarch, true, ChartName);
  ASSERT_EQ(english.size(), 2u);
  EXPECT_EQ(english[0].RefNo, "D1");
  EXPECT_EQ(english[0].AcctName, "Cash in Bank");
  EXPECT_EQ(english[1].AcctName, "");
  const auto other = ufDepositListRows(receipts, kMovements, kMarch, false, ChartName);
  ASSERT_EQ(other.size(), 3u);
  // Receipts come before movements whatever their dates: R1 of 5 March precedes D1 of 2 March. R0
  // is dated before the period and drops out.
  EXPECT_EQ(other[0].RefNo, "R1");
  EXPECT_EQ(other[0].Name, "Someone");
  Currency total;
  const auto groups = ufBankListGroups(other, total);
  ASSERT_EQ(groups.size(), 2u);
  // Account 1010 joins receipt and movement, 60 + 100 = 160; 1020 has only D2.
  EXPECT_EQ(groups[0].Subtotal, Money(160));
  EXPECT_EQ(groups[1].Subtotal, Money(40));
  EXPECT_EQ(total, Money(200));
}

TEST(BankListRules, WithdrawalListSkipsPaymentsWithoutAccount) {
  const std::vector<TPaidHeader> payments = {Header(Day(2026, 3, 6), 20, "1010", "P1"),
                                             Header(Day(2026, 3, 7), 500, "", "P2"),
                                             Header(Day(2026, 3, 8), 5, "1020", "P3")};
  const auto rows = ufWithdrawalListRows(payments, kMovements, kMarch, ChartName);
  // P1, P3 and W1 remain, payments first. P2 has no account, so its 500 is missing from the total
  // too.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].RefNo, "W1");
  EXPECT_EQ(rows[2].AcctNo, "1010");
  EXPECT_EQ(rows[2].Name, "");
  Currency total;
  const auto groups = ufBankListGroups(rows, total);
  // The rows run 1010, 1020, 1010, yet form two groups: 20 + 30 and 5, in all 55.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].AcctNo, "1010");
  EXPECT_EQ(groups[0].Subtotal + groups[1].Subtotal, total);
  EXPECT_EQ(total, Money(55));
}

}  // namespace
}  // namespace norvik
