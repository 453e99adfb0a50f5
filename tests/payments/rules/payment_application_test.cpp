/*
 * Exercises the arithmetic of applying a payment to open documents, entirely in memory. Open
 * builds a TPaymentApplication from bare balances, the tests drive it by automatic application,
 * typed amounts, tags, discounts and clearing, and Applied and Tags turn its rows into plain
 * vectors for comparison. Rows and totals are two views of the same money, so tests check them
 * together. The last tests carry the totals into a header row and cover the helpers that derive
 * the pay type and look for open documents.
 */
#include "payments/payment_application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvik {
namespace {

// Documents 000001, 000002, ... with these balances before the payment.
TPaymentApplication Open(TPaymentVariant Variant, Currency Paid, const std::vector<Currency>& Balances,
                         const std::vector<Currency>& Discounts = {}) {
  TPaymentApplication app(ufApplicationPolicy(Variant));
  for (std::size_t i = 0; i < Balances.size(); ++i) {
    TApplyRow row;
    const std::string number = std::to_string(i + 1);
    row.Id = std::string(6 - number.size(), '0') + number;
    row.BalanceBefore = Balances[i];
    row.StoredBalance = Balances[i];
    if (i < Discounts.size()) row.Discount = Discounts[i];
    app.Rows().push_back(row);
  }
  Currency discounts = 0;
  for (Currency d : Discounts) discounts += d;
  app.SetTotals(Paid, 0, discounts);
  // A payment opened with 0 takes its paid amount from what is applied, which the payable
  // selection case of the tagging test relies on; with another amount the paid total stays as
  // given.
  app.SetPaidFollowsApplied(Paid == Currency(0));
  return app;
}

std::vector<Currency> Applied(const TPaymentApplication& App) {
  std::vector<Currency> out;
  for (const TApplyRow& r : App.Rows()) out.push_back(r.Applied);
  return out;
}

std::vector<bool> Tags(const TPaymentApplication& App) {
  std::vector<bool> out;
  for (const TApplyRow& r : App.Rows()) out.push_back(r.PaidInFull);
  return out;
}

// One automatic run: Expected and Tagged hold one entry per balance, in row order. A document is
// tagged when its balance is used up, so 10 applied on 50 leaves it untagged.
struct TAutoCase {
  const char* Name;
  TPaymentVariant Variant;
  Currency Paid;
  std::vector<Currency> Balances;
  std::vector<Currency> Expected;
  std::vector<bool> Tagged;
};

TEST(PaymentApplicationTest, AutoApplyFillsDocumentsInKeyOrderUntilTheMoneyRunsOut) {
  using V = TPaymentVariant;
  // A credit or debit memo has a negative balance and adds to the money left. For the receipt of
  // 100 on 60, -20, 30 and 50, the money left goes 40, 60, 30, and the last document gets 30 of
  // its 50. In the vendor payment the memo of -30 comes first and makes 130, just enough for 60
  // and 70.
  const std::vector<TAutoCase> cases = {
      {"receipt on three invoices", V::Receipt, 100, {60, 30, 50}, {60, 30, 10}, {true, true, false}},
      {"receipt with a credit memo second", V::Receipt, 100, {60, -20, 30, 50}, {60, -20, 30, 30},
       {true, true, true, false}},
      {"AR batch", V::ArBatch, 100, {60, 30, 50}, {60, 30, 10}, {true, true, false}},
      {"credit application", V::CreditApplication, 45, {60, 30}, {45, 0}, {false, false}},
      {"vendor payment on two receivings", V::VendorPayment, 100, {60, 70}, {60, 40}, {true, false}},
      {"vendor payment with a debit memo first", V::VendorPayment, 100, {-30, 60, 70}, {-30, 60, 70},
       {true, true, true}},
      {"payable selection", V::PayableSelection, 100, {60, 70}, {60, 40}, {true, false}},
      {"debit application", V::DebitApplication, 150, {100, 80}, {100, 50}, {true, false}},
  };
  for (const TAutoCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaymentApplication app = Open(c.Variant, c.Paid, c.Balances);
    EXPECT_TRUE(app.upAutoApply(true));
    EXPECT_EQ(Applied(app), c.Expected);
    EXPECT_EQ(Tags(app), c.Tagged);
    Currency total = 0;
    for (Currency a : c.Expected) total += a;
    EXPECT_EQ(app.AppliedTotal(), total);
    EXPECT_TRUE(app.Modified());

    // Switching it off gives every application back.
    EXPECT_TRUE(app.upAutoApply(false));
    EXPECT_EQ(Applied(app), std::vector<Currency>(c.Balances.size(), Currency(0)));
    EXPECT_EQ(app.AppliedTotal(), Currency(0));
  }
}

// The expected amounts follow from giving back before applying. After the cut to 70, 30 too much
// is applied: the first row returns 60 and can take 30, the second returns its 30 and takes it
// again, and so does the third with its 10, which makes 70.
TEST(PaymentApplicationTest, AutoApplyAgainSpreadsWhatIsLeftOverEveryDocumentTouched) {
  TPaymentApplication app = Open(TPaymentVariant::Receipt, 100, {60, 30, 50});
  ASSERT_TRUE(app.upAutoApply(true));
  // Less received than applied: the walk gives each application back and
  // spreads again, on to the last document touched.
  app.SetPaidTotal(70);
  ASSERT_TRUE(app.upAutoApply(true));
  EXPECT_EQ(Applied(app), (std::vector<Currency>{30, 30, 10}));
  EXPECT_EQ(app.AppliedTotal(), Currency(70));
  EXPECT_EQ(app.LastTouchedId(), "000003");
  // A later document typed first keeps what it holds when that is all
  // that is left.
  TPaymentApplication typed = Open(TPaymentVariant::Receipt, 100, {60, 30, 50});
  // 50 of the 100 is tied up in the third row, so the first can take only the other 50 of its 60
  // and the second finds nothing. The third then gives back 50 and takes it again.
  ASSERT_TRUE(typed.SetApplied(2, 50));
  ASSERT_TRUE(typed.upAutoApply(true));
  EXPECT_EQ(Applied(typed), (std::vector<Currency>{50, 0, 50}));
  EXPECT_EQ(typed.AppliedTotal(), Currency(100));
}

TEST(PaymentApplicationTest, PayableAutoPayRefusesWhenNothingIsLeftToApply) {
  // The first bill takes the whole 60. The second call finds nothing left, and this variant
  // answers with a message instead of spreading the money again.
  TPaymentApplication app = Open(TPaymentVariant::PayableSelection, 60, {60, 70});
  ASSERT_TRUE(app.upAutoApply(true));
  const TApplyResult again = app.upAutoApply(true);
  EXPECT_FALSE(again);
  EXPECT_EQ(again.Message, "No paid amount remains for applying...");
  EXPECT_EQ(Applied(app), (std::vector<Currency>{60, 0}));
}

// One amount typed on a single document. The four Currency members are filled by position in the
// table, so their order here must stay as it is: paid, balance, discount, typed.
struct TTypedCase {
  const char* Name;
  TPaymentVariant Variant;
  Currency Paid;
  Currency Balance;
  Currency Discount;
  Currency Typed;
  const char* Message;  // "" when accepted
};

TEST(PaymentApplicationTest, TypedAppliedAmountsAreCheckedWithEachVariantsTexts) {
  using V = TPaymentVariant;
  const std::string balance = "It must be less than or equal to Balance Amount minus Discount Amount.";
  // Each refused amount breaks a single rule, so the expected text does not depend on the order of
  // the checks. The vendor payment of 95 is within the paid 200 but above 100 - 10 = 90; the
  // receipt of 55 fits the balance of 60 but not the 50 received. On a negative balance the signs
  // turn round: -20 is accepted on -20, while 5 and -25 are refused.
  const std::vector<TTypedCase> cases = {
      {"receipt within the open amount", V::Receipt, 100, 60, 0, 60, ""},
      {"receipt above the open amount", V::Receipt, 100, 60, 0, 70, "Applied amount error...\r\r"},
      {"receipt above the received amount", V::Receipt, 50, 60, 0, 55,
       "Applied amount error...\r\rIt must be less than or equal to Received Paid Amount."},
      {"receipt below zero", V::Receipt, 100, 60, 0, -5, "Applied amount error...\r\rIt must be positive number."},
      {"receipt positive on a credit memo", V::Receipt, 100, -20, 0, 5,
       "Applied amount error...\r\rIt must be negative number."},
      {"receipt beyond a credit memo", V::Receipt, 100, -20, 0, -25, "Applied amount error...\r\r"},
      {"receipt on a credit memo", V::Receipt, 100, -20, 0, -20, ""},
      {"vendor payment above balance minus discount", V::VendorPayment, 200, 100, 10, 95,
       "Applied amount error...  "},
      {"vendor payment above the paid amount", V::VendorPayment, 50, 100, 0, 60,
       "Applied amount error...  It must be less than or equal to Paid Amount."},
      {"payable above the bill", V::PayableSelection, 100, 70, 0, 80, "Paid amount error...\r\r"},
      {"payable above the paid amount", V::PayableSelection, 50, 70, 0, 60,
       "Paid amount error...\r\rIt must be less than or equal to Total Paid Amount."},
      {"debit above the bill", V::DebitApplication, 150, 100, 0, 120, "Applied amount error...\r\r"},
      {"debit above the debit total", V::DebitApplication, 50, 100, 0, 60,
       "Applied amount error...\r\rIt must be less than or equal to Paid Amount."},
  };
  for (const TTypedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaymentApplication app = Open(c.Variant, c.Paid, {c.Balance}, {c.Discount});
    const TApplyResult result = app.SetApplied(0, c.Typed);
    std::string expected = c.Message;
    // A message ending in its separator names the balance rule.
    if (!expected.empty() && (expected.back() == '\r' || expected.back() == ' ')) expected += balance;
    if (expected.empty()) {
      EXPECT_TRUE(result) << result.Message;
      EXPECT_EQ(app.Rows()[0].Applied, c.Typed);
      EXPECT_EQ(app.AppliedTotal(), c.Typed);
    } else {
      EXPECT_FALSE(result);
      EXPECT_EQ(result.Message, expected);
      // Refused: the row and the totals are as before.
      EXPECT_EQ(app.Rows()[0].Applied, Currency(0));
      EXPECT_EQ(app.AppliedTotal(), Currency(0));
      EXPECT_FALSE(app.Modified());
    }
  }
}

TEST(PaymentApplicationTest, DiscountsAreCheckedAgainstBalanceMinusAppliedAndMoveThePartyBalance) {
  using V = TPaymentVariant;
  const std::string limit =
      "Discount amount error...\r\rIt must be less than or equal to Balance Amount minus Applied Amount.";
  // Applied is set before the discount is typed, since it uses up the room for it: 60 - 50 leaves
  // 10, so 15 is refused, while 100 - 90 leaves exactly the 10 that the vendor payment takes.
  struct TCase {
    const char* Name;
    TPaymentVariant Variant;
    Currency Balance, Applied, Typed;
    std::string Message;
  } cases[] = {
      {"receipt discount 5", V::Receipt, 60, 0, 5, ""},
      {"receipt discount above the open amount", V::Receipt, 60, 50, 15, limit},
      {"receipt negative discount", V::Receipt, 60, 0, -1, "Discount amount error...\r\rIt must be positive number."},
      {"credit memo positive discount", V::Receipt, -20, 0, 3,
       "Discount amount error...\r\rIt must be negative number."},
      {"debit discount 30 on 100 with 80 applied", V::DebitApplication, 100, 80, 30, limit},
      {"vendor payment discount", V::VendorPayment, 100, 90, 10, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaymentApplication app = Open(c.Variant, 1000, {c.Balance});
    if (c.Applied != Currency(0)) {
      ASSERT_TRUE(app.SetApplied(0, c.Applied));
    }
    const TApplyResult result = app.SetDiscount(0, c.Typed);
    if (c.Message.empty()) {
      EXPECT_TRUE(result) << result.Message;
      EXPECT_EQ(app.AdjTotal(), c.Typed);
      // Only the discount moves this figure, with its sign reversed: the vendor case has 90
      // applied and still gives -10.
      EXPECT_EQ(app.PartyBalanceChange(), -c.Typed);
      EXPECT_EQ(app.Rows()[0].PaidInFull, c.Balance - c.Applied - c.Typed == Currency(0));
    } else {
      EXPECT_EQ(result.Message, c.Message);
      EXPECT_EQ(app.Rows()[0].Discount, Currency(0));
      EXPECT_EQ(app.AdjTotal(), Currency(0));
      EXPECT_EQ(app.PartyBalanceChange(), Currency(0));
    }
  }
}

TEST(PaymentApplicationTest, TaggingAppliesWhatTheDocumentNeedsOrWhatIsLeft) {
  {
    SCOPED_TRACE("balance 100 with a discount of 10");
    TPaymentApplication app = Open(TPaymentVariant::VendorPayment, 200, {100}, {10});
    app.TagChange(0, true);
    EXPECT_EQ(app.Rows()[0].Applied, Currency(90));
    EXPECT_TRUE(app.Rows()[0].PaidInFull);
    app.TagChange(0, false);
    EXPECT_EQ(app.Rows()[0].Applied, Currency(0));
    EXPECT_EQ(app.AppliedTotal(), Currency(0));
  }
  {
    SCOPED_TRACE("less left than the document needs");
    TPaymentApplication app = Open(TPaymentVariant::Receipt, 40, {60});
    app.TagChange(0, true);
    EXPECT_EQ(app.Rows()[0].Applied, Currency(40));
    // Asking for the tag does not force it: 40 of 60 is applied, so the row stays untagged.
    EXPECT_FALSE(app.Rows()[0].PaidInFull);
  }
  {
    SCOPED_TRACE("payable selection with paid 0");
    TPaymentApplication app = Open(TPaymentVariant::PayableSelection, 0, {60, 70});
    app.TagChange(0, true);
    EXPECT_EQ(app.Rows()[0].Applied, Currency(60));
    EXPECT_EQ(app.PaidTotal(), Currency(60));
    // Typed amounts follow too, unchecked.
    ASSERT_TRUE(app.SetApplied(1, 20));
    EXPECT_EQ(app.PaidTotal(), Currency(80));
    app.upClearCurrentApply(0);
    EXPECT_EQ(app.PaidTotal(), Currency(20));
  }
}

TEST(PaymentApplicationTest, ClearingARowGivesBackItsApplicationAndDiscount) {
  TPaymentApplication app = Open(TPaymentVariant::Receipt, 100, {60, 30});
  ASSERT_TRUE(app.upAutoApply(true));
  ASSERT_TRUE(app.SetDiscount(1, 0));
  // Lowered from 30 to 25 first, because a discount of 5 fits only once 5 of the balance of 30 is
  // open.
  ASSERT_TRUE(app.SetApplied(1, 25));
  ASSERT_TRUE(app.SetDiscount(1, 5));
  app.upClearCurrentApply(1);
  EXPECT_EQ(app.Rows()[1].Applied, Currency(0));
  EXPECT_EQ(app.Rows()[1].Discount, Currency(0));
  EXPECT_FALSE(app.Rows()[1].PaidInFull);
  EXPECT_EQ(app.AppliedTotal(), Currency(60));
  EXPECT_EQ(app.AdjTotal(), Currency(0));
  EXPECT_EQ(app.PartyBalanceChange(), Currency(0));
}

TEST(PaymentApplicationTest, PayTypeFollowsTheAmountsWhereDerived) {
  // When derived, the type is named only if exactly one of the two amounts is not zero. When not
  // derived, the stored PAID_TYPE is returned as it is, which is why each header carries Visa.
  struct TCase {
    Currency Check, Cash;
    bool Derived;
    const char* Expected;
  } cases[] = {
      {50, 0, true, "Check"}, {0, 50, true, "Cash"}, {50, 50, true, ""},
      {0, 0, true, ""},       {50, 0, false, "Visa"},
  };
  for (const TCase& c : cases) {
    TDocRow header;
    header.Set("CHECK_AMT", c.Check);
    header.Set("CASH_AMT", c.Cash);
    header.Set("PAID_TYPE", "Visa");
    EXPECT_EQ(ufGetPaidType(header, c.Derived), c.Expected) << c.Check.ToDouble() << "/" << c.Cash.ToDouble();
  }
}

TEST(PaymentApplicationTest, HeaderTotalsFollowTheApplication) {
  TPaymentApplication app = Open(TPaymentVariant::Receipt, 100, {60, 30, 50});
  ASSERT_TRUE(app.upAutoApply(true));
  ASSERT_TRUE(app.SetApplied(2, 0));
  ASSERT_TRUE(app.SetDiscount(2, 5));
  TDocRow header;
  header.Set("CHECK_AMT", Currency(30));
  // The application brings 100 paid and 60 + 30 = 90 applied. The cash part is what the check of
  // 30 leaves of the 100, and BALANCE is 100 - 90 = 10; the discount of 5 goes to ADJ_AMT and does
  // not reduce it.
  upUpdateHeaderTotals(app, header, true);
  EXPECT_EQ(header.Money("PAID_AMT"), Currency(100));
  EXPECT_EQ(header.Money("CASH_AMT"), Currency(70));
  EXPECT_EQ(header.Money("CHECK_AMT"), Currency(30));
  EXPECT_EQ(header.Money("APPLIED"), Currency(90));
  EXPECT_EQ(header.Money("OLD_APPL"), Currency(90));
  EXPECT_EQ(header.Money("ADJ_AMT"), Currency(5));
  EXPECT_EQ(header.Money("BALANCE"), Currency(10));
  EXPECT_EQ(header.Text("PAID_TYPE"), "");
}

TEST(PaymentApplicationTest, CheckInvoiceLooksForOpenDocumentsOfAKind) {
  // A balance of 0 is not open, so only the negative kind is found. The kind is matched whatever
  // its letter case, and an unknown one returns false with a message.
  TPaymentApplication app = Open(TPaymentVariant::Receipt, 0, {0, -20});
  std::string message;
  EXPECT_FALSE(ufCheckInvoice(app.Rows(), "positive", &message));
  EXPECT_TRUE(ufCheckInvoice(app.Rows(), "NEGATIVE", &message));
  EXPECT_TRUE(message.empty());
  EXPECT_FALSE(ufCheckInvoice(app.Rows(), "other", &message));
  EXPECT_EQ(message, "For Developer only, ufCheckInvoice Parameter error!");
}

}  // namespace
}  // namespace norvik
