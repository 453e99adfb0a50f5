// The receipt rules apart from the form: which pay types count as checks,
// the check rows when the check dialog opens and closes, moved checks, the
// country 8 deposit-bank rule, the AR deposit mark, and the amounts a
// receipt's header accepts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payments/payment_application.h"
#include "payments/payment_records.h"

namespace norvik {
namespace {

// Builds a check row in memory, with no store behind it. The defaults describe a received check
// that has no number yet, so a test names just the field its rule looks at.
TDocRow Check(Currency Amount, const std::string& Number = "", const std::string& Status = "Received") {
  TDocRow row;
  row.Set("CHECK_AMT", Amount);
  row.Set("CHECK_NO", Number);
  row.Set("STATUS", Status);
  return row;
}

// The cell's text is looked for inside the check words, not the other way round, so the fragment
// "heck" counts. Case and outer blanks don't matter. The empty text must be false even though it
// is found inside any string.
TEST(ReceiptRules, PayTypeCountsAsCheckWhenFoundInsideCheckCheque) {
  const std::pair<const char*, bool> cases[] = {
      {"Check", true}, {" cheque ", true}, {"CHEQUE", true}, {"Cash", false},
      {"", false},     {"Credit Card", false}, {"heck", true},
  };
  for (const auto& [text, check] : cases) EXPECT_EQ(ufPayTypeIsCheck(text), check) << text;
}

// A lone check is raised to the payment's check amount but not lowered: 300 becomes 500 and 600
// stays. Two rows of 100.25 stay as they are and total 200.50, although that is below the 500.
TEST(ReceiptRules, CheckRowsWhenTheDialogOpens) {
  struct Case {
    const char* Name;
    std::vector<Currency> Before;
    Currency PaymentCheck;
    std::vector<Currency> After;
    Currency Total;
    bool Modified;
  };
  const Case cases[] = {
      {"no check yet", {}, 500, {500}, 500, true},
      {"one below is raised", {300}, 500, {500}, 500, true},
      {"one above stays", {600}, 500, {600}, 600, false},
      {"several are summed", {Currency::FromDouble(100.25), Currency::FromDouble(100.25)}, 500,
       {Currency::FromDouble(100.25), Currency::FromDouble(100.25)}, Currency::FromDouble(200.50), false},
  };
  for (const Case& c : cases) {
    std::vector<TDocRow> checks;
    for (Currency amount : c.Before) checks.push_back(Check(amount, "1"));
    bool modified = false;
    // The callback supplies the new row when there is none. The flag starts as false, so a true
    // afterwards can only come from this call.
    const Currency total = upOpenCheckRows(checks, c.PaymentCheck, [] { return Check(0); }, modified);
    std::vector<Currency> after;
    for (const TDocRow& row : checks) after.push_back(row.Money("CHECK_AMT"));
    EXPECT_EQ(after, c.After) << c.Name;
    EXPECT_EQ(total, c.Total) << c.Name;
    EXPECT_EQ(modified, c.Modified) << c.Name;
  }
}

TEST(ReceiptRules, ZeroRowsGoAndMissingNumbersAndMovedChecksAreFound) {
  std::vector<TDocRow> checks{Check(0, "1"), Check(50, ""), Check(0, ""), Check(20, "7")};
  // The numbers are tested before the zero rows go, because the removal shifts the indexes.
  EXPECT_FALSE(ufCheckNumberMissing(checks[0]));
  EXPECT_TRUE(ufCheckNumberMissing(checks[1]));
  EXPECT_FALSE(ufCheckNumberMissing(checks[3]));
  // A zero amount removes the row with or without a number. The rows of 50 and 20 remain, which
  // gives the 70 below.
  upRemoveZeroRows(checks);
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(ufSumCheckAmounts(checks), Currency(70));

  EXPECT_FALSE(ufCheckStatusMoved(checks, "Received"));
  checks.push_back(Check(10, "8", ""));  // no status yet: not moved
  EXPECT_FALSE(ufCheckStatusMoved(checks, "Received"));
  checks.push_back(Check(10, "9", "Deposited"));
  EXPECT_TRUE(ufCheckStatusMoved(checks, "Received"));
  // An empty status is treated differently by the two rules: it doesn't count as moved above, yet
  // such a row can't be edited here.
  EXPECT_TRUE(ufCheckRowEditable(Check(1, "", "Issued"), "Received", "Issued"));
  EXPECT_FALSE(ufCheckRowEditable(Check(1, "", "Deposited"), "Received", "Issued"));
  EXPECT_FALSE(ufCheckRowEditable(Check(1, "", ""), "Received", "Issued"));
}

// The answer is false just when country 8, a cheque, cash above zero and an empty bank come
// together. The other cases change one of these four and pass.
TEST(ReceiptRules, CountryEightNeedsADepositBankForChequesWithCash) {
  struct Case {
    int Country;
    const char* PayType;
    Currency Cash;
    const char* Bank;
    bool Given;
  };
  const Case cases[] = {
      {8, "Cheque", 50, "", false}, {8, "Cheque", 50, "B1", true}, {8, "Cheque", 0, "", true},
      {8, "Cash", 50, "", true},    {1, "Cheque", 50, "", true},
  };
  for (const Case& c : cases) {
    TDocRow h;
    h.Set("PAID_TYPE", c.PayType);
    h.Set("CASH_AMT", c.Cash);
    h.Set("BANK_NO", c.Bank);
    EXPECT_EQ(ufDepositBankGiven(c.Country, h), c.Given) << c.Country << " " << c.PayType << " " << c.Bank;
  }
}

TEST(ReceiptRules, OfferedToDepositsOnlyWhenTheReceiptsOwnBankExistsAndAnAccountIsSet) {
  struct Case {
    const char* Bank;
    const char* Account;
    bool Exists;
    const char* Flag;
  };
  const Case cases[] = {{"B1", "1120", true, "F"}, {"B1", "", true, ""}, {"", "1120", true, ""}, {"B9", "1120", false, ""}};
  for (const Case& c : cases) {
    TDocRow h;
    h.Set("BANK_NO", c.Bank);
    h.Set("ACCT_NO", c.Account);
    h.Set("FLAG1", "");
    // Whether the bank exists is passed in by the caller. The B9 case has a bank and an account
    // and still gets no mark, because the flag says the bank is missing.
    upMarkForDeposit(h, c.Exists);
    EXPECT_EQ(h.Text("FLAG1"), c.Flag) << c.Bank << "/" << c.Account;
  }
}

// An amount equal to the applied total passes; one below it is refused. A negative amount is
// refused by its sign first: -1 fails although 99 covers the applied 0.
TEST(ReceiptRules, HeaderAmountsAreCheckedAgainstWhatIsApplied) {
  EXPECT_TRUE(ufPaidAmountAccepted("Paid amount error...", 120, 120, 100));
  EXPECT_EQ(ufPaidAmountAccepted("Paid amount error...", 50, 50, 100).Message,
            "Paid amount error...  It must be bigger than or equal to current Applied Amount.");
  EXPECT_EQ(ufPaidAmountAccepted("Cash amount error...", -1, 99, 0).Message,
            "Cash amount error...  It must be positive number.");
  EXPECT_TRUE(ufCheckTotalAccepted(100, 100, 100));
  EXPECT_EQ(ufCheckTotalAccepted(-5, 0, 0).Message, "Check amount error...  It must be positive number.");
  EXPECT_EQ(ufCheckTotalAccepted(50, 50, 100).Message,
            "Total check details amount is less than the current Applied amount.  Please re-enter check details.  ");
}

}  // namespace
}  // namespace norvik
