// Aging as of a date against the fixture company: the buckets by age, what
// an application dated after the as-of date leaves open, prepayments and
// adjustments, the summary rows of both sides, the ratio line, and the
// Malaysian vendor side that dates applications by their payment date.

#include "reports/receivables/aging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/locale.h"
#include "common/program_settings.h"
#include "support/books_builder.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

Currency AgingMoney(double Amount) { return Currency::FromDouble(Amount); }
TDateTime AgingDay(int Year, int Month, int Day) { return EncodeDate(Year, Month, Day); }
// Shared by the tests below. The expected days and buckets are worked out from this date, so
// moving it changes nearly all of them.
const TDateTime kAsOf = EncodeDate(2026, 3, 31);

// Tests write documents, receipts and applications into the books and then read them back through
// Items as of kAsOf. Customer and vendor carry the same number T1, but are looked up by their ids
// T00001 and W00001.
class AgingRulesTest : public ::testing::Test {
 protected:
  AgingRulesTest() {
    upAddReportCustomer("T00001", "T1", "Aging One");
    upAddReportVendor("W00001", "T1", "Aging Vendor");
  }

  // Neither a balance nor a due date is set. The aging has to get the open amount from the total
  // and the dated applications, and the age from the document date.
  static void Invoice(const std::string& Id, TDateTime Date, double Total,
                      const std::string& Type = "INVOICE") {
    TReportDocument document;
    document.Id = Id;
    document.PartyId = "T00001";
    document.InvoNo = "N-" + Id;
    document.TranType = Type;
    document.Date = Date;
    document.Total = AgingMoney(Total);
    upAddReportInvoice(document);
  }

  // Books and options are made anew on each call. A test can therefore write more documents or
  // change the country between two calls, and the second call takes account of it.
  static std::vector<TAgingItem> Items(TPartyKind Kind, const std::string& Party) {
    TPartyBooks books(Kind);
    return ufAgingItems(books, Party, ufAgingOptions(Kind, kAsOf));
  }

  // Must stay declared before books_, which is built from it; members are constructed in the order
  // of their declaration.
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
};

// The cases sit on both sides of each limit: 30 days is still bucket 0 and 31 is bucket 1, 60 and
// 61 part buckets 1 and 2, 90 and 91 part buckets 2 and 3. A year typed as 1726 gives 109573 days
// and belongs in the open-ended last bucket.
TEST(AgingBucketTest, AgesFallIntoTheirBucketsAndAWrongCenturyGoesToTheLast) {
  struct {
    TDateTime Date;
    std::int64_t Days;
    int Bucket;
  } const cases[] = {
      {AgingDay(2026, 3, 31), 0, 0},   {AgingDay(2026, 3, 1), 30, 0},  {AgingDay(2026, 2, 28), 31, 1},
      {AgingDay(2026, 1, 30), 60, 1},  {AgingDay(2026, 1, 29), 61, 2}, {AgingDay(2025, 12, 31), 90, 2},
      {AgingDay(2025, 12, 30), 91, 3}, {AgingDay(1726, 3, 31), 109573, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufAgeInDays(kAsOf, c.Date), c.Days) << c.Days;
    EXPECT_EQ(ufAgingBucket(ufAgeInDays(kAsOf, c.Date)), c.Bucket) << c.Days;
  }
  // A date with a time of day still counts whole days.
  EXPECT_EQ(ufAgeInDays(kAsOf, AgingDay(2026, 3, 30) + 0.25), 1);
  // A day count far beyond any date stays in range.
  EXPECT_EQ(ufAgingBucket(ufAgeInDays(kAsOf, -1.0e12)), 3);
}

TEST_F(AgingRulesTest, DocumentsAgeByTheirDateAndNothingAfterTheAsOfDateIsRead) {
  const TDateTime dates[] = {AgingDay(2026, 3, 31), AgingDay(2026, 3, 1),   AgingDay(2026, 2, 28),
                             AgingDay(2026, 1, 30), AgingDay(2026, 1, 29),  AgingDay(2025, 12, 31),
                             AgingDay(2025, 12, 30), AgingDay(2026, 4, 1)};
  // Amounts run from 10 to 17, so each one identifies its invoice in the checks below. The eighth
  // invoice, dated 1 April, lies one day after the as-of date and must not come back.
  for (int i = 0; i < 8; ++i) Invoice("I1000" + std::to_string(i), dates[i], 10 + i);
  const std::vector<TAgingItem> items = Items(TPartyKind::Customer, "T00001");
  // Stops the test when the count is wrong, because the loop below reads seven items by index.
  ASSERT_EQ(items.size(), 7u);
  const int buckets[] = {0, 0, 1, 1, 2, 2, 3};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(items[i].Bucket, buckets[i]) << i;
    EXPECT_EQ(items[i].Open, AgingMoney(10 + i)) << i;
    EXPECT_EQ(items[i].Number, "N-I1000" + std::to_string(i));
    EXPECT_EQ(items[i].TranType, "INVOICE");
    EXPECT_FALSE(items[i].Payment);
  }
}

// What is open is worked out from the applications dated up to 31 March. Receipt R20002 is used up
// by its 95 applied and gives no item, just as the invoice it settles gives none.
TEST_F(AgingRulesTest, ReceiptsApplicationsAndAdjustmentsLeaveWhatIsOpenAtTheAsOfDate) {
  Invoice("I20001", AgingDay(2026, 3, 10), 100);  // 60 applied on 31 Mar, 40 on 1 Apr
  Invoice("I20002", AgingDay(2026, 3, 10), 100);  // 95 + 5 adjustment: settled
  Invoice("I20003", AgingDay(2026, 2, 20), -50, "CREDITMEMO");
  // The receipt is stored as fully applied, yet 40 of it is expected to be open: the stored figure
  // includes the application of 1 April, so the dated lines have to decide.
  upAddReportReceipt({"R20001", "T00001", "RC-1", AgingDay(2026, 3, 15), AgingMoney(100), AgingMoney(100)});
  upAddReportReceipt({"R20002", "T00001", "RC-2", AgingDay(2026, 3, 12), AgingMoney(95), AgingMoney(95)});
  TReportApplication line;
  line.PartyId = "T00001";
  // One line record serves the three calls. Apart from the party, which stays the same, each field
  // set in it is overwritten on every call, so nothing is left over from the previous one.
  auto apply = [&](const char* Id, const char* Payment, const char* Document, TDateTime Date,
                   double Applied, double Adjusted) {
    line.Id = Id;
    line.PaymentId = Payment;
    line.DocumentId = Document;
    line.TranDate = Date;
    line.Applied = AgingMoney(Applied);
    line.Adjusted = AgingMoney(Adjusted);
    upAddReportReceiptLine(line);
  };
  // An application dated on the as-of date itself counts; the one below, a day later, does not.
  apply("L20001", "R20001", "I20001", AgingDay(2026, 3, 31), 60, 0);
  apply("L20002", "R20001", "I20001", AgingDay(2026, 4, 1), 40, 0);
  // The adjustment of 5 settles the invoice together with the 95, but does not use up any of the
  // receipt. Counted against the receipt too, it would leave a difference of 5 there.
  apply("L20003", "R20002", "I20002", AgingDay(2026, 3, 12), 95, 5);

  const std::vector<TAgingItem> items = Items(TPartyKind::Customer, "T00001");
  ASSERT_EQ(items.size(), 3u);
  // The receipt: 100 paid, 60 applied by the as-of date: -40, aged from 15 Mar.
  EXPECT_TRUE(items[0].Payment);
  EXPECT_EQ(items[0].Number, "RC-1");
  EXPECT_EQ(items[0].Open, AgingMoney(-40));
  EXPECT_EQ(items[0].Date, AgingDay(2026, 3, 15));
  EXPECT_EQ(items[0].Bucket, 0);
  // The application of 1 Apr reduces nothing yet.
  EXPECT_EQ(items[1].Number, "N-I20001");
  EXPECT_EQ(items[1].Open, AgingMoney(40));
  // The credit memo ages as a negative amount; 95 + 5 settled gives no line.
  EXPECT_EQ(items[2].Number, "N-I20003");
  EXPECT_EQ(items[2].Open, AgingMoney(-50));
  // From 20 February to 31 March is 39 days, so the credit memo falls into the second bucket.
  EXPECT_EQ(items[2].Bucket, 1);
}

// An invoice of 100 and an unapplied payment of 100 lie in the same bucket and cancel out. The
// customer side then returns a row of zeros, the vendor side no row. A customer without items gets
// no row either, so a zero row means that there are open items behind it.
TEST_F(AgingRulesTest, SummaryRowsAreTheItemsSummedAndOnlyACustomerKeepsARowThatCancelsOut) {
  Invoice("I30001", AgingDay(2026, 3, 20), 100);
  // Nothing is applied, so invoice and receipt stay two separate open items instead of settling
  // each other.
  upAddReportReceipt({"R30001", "T00001", "RC-3", AgingDay(2026, 3, 25), AgingMoney(100), AgingMoney(0)});
  TReportDocument bill;
  bill.Id = "B30001";
  bill.PartyId = "W00001";
  bill.InvoNo = "VI-1";
  bill.TranType = "RECEIVE";
  bill.Date = AgingDay(2026, 3, 20);
  bill.Total = AgingMoney(100);
  upAddReportReceiving(bill);
  upAddReportPayment({"P30001", "W00001", "CK-1", AgingDay(2026, 3, 25), AgingMoney(100), AgingMoney(0)});

  const std::vector<TAgingItem> customer = Items(TPartyKind::Customer, "T00001");
  ASSERT_EQ(customer.size(), 2u);
  const std::optional<TAgingAmounts> row = ufAgingSummary(TPartyKind::Customer, customer);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(*row, TAgingAmounts{});
  const std::vector<TAgingItem> vendor = Items(TPartyKind::Vendor, "W00001");
  ASSERT_EQ(vendor.size(), 2u);
  EXPECT_FALSE(ufAgingSummary(TPartyKind::Vendor, vendor).has_value());
  EXPECT_FALSE(ufAgingSummary(TPartyKind::Customer, {}).has_value());

  // A summary row is the sum of the detail lines per bucket.
  const std::vector<TAgingItem> items = {{false, "A", "INVOICE", 0, 0, AgingMoney(10)},
                                         {false, "B", "INVOICE", 0, 2, AgingMoney(7.5)},
                                         {true, "C", "", 0, 0, AgingMoney(-4)}};
  TAgingAmounts expected;
  // 10 from item A less the payment of 4 from item C, both in bucket 0.
  expected.Add(0, AgingMoney(6));
  expected.Add(2, AgingMoney(7.5));
  EXPECT_EQ(ufAgingSummary(TPartyKind::Vendor, items), expected);
}

// The four buckets are divided by their sum, here 25 / 100 and 50 / 100. The fifth value is the
// total against itself, which is 1 as long as there is a total.
TEST(AgingRatioTest, RatiosAreFractionsOfTheBalanceTotalAndZeroWithoutOne) {
  TAgingAmounts totals;
  totals.Add(0, AgingMoney(25));
  totals.Add(1, AgingMoney(25));
  totals.Add(3, AgingMoney(50));
  const auto ratios = ufAgingRatios(totals);
  const double expected[] = {0.25, 0.25, 0, 0.5, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ratios[i], AgingMoney(expected[i])) << i;
  TAgingAmounts zero;
  // The buckets hold amounts, but their sum is zero. The ratios must then be zero, with no
  // division by the total.
  zero.Add(0, AgingMoney(30));
  zero.Add(3, AgingMoney(-30));
  for (const Currency ratio : ufAgingRatios(zero)) EXPECT_EQ(ratio, Currency());
  // A third keeps four decimals.
  TAgingAmounts thirds;
  thirds.Add(0, AgingMoney(1));
  thirds.Add(1, AgingMoney(2));
  EXPECT_EQ(ufAgingRatios(thirds)[0], AgingMoney(0.3333));
}

// The application carries two dates on either side of the as-of date: Tran_Date is 2 April, the
// payment date 30 March. Which one is read decides whether the bill is settled or still open.
TEST_F(AgingRulesTest, AMalaysianVendorsApplicationCountsByItsPaymentDate) {
  TReportDocument bill;
  bill.Id = "B40001";
  bill.PartyId = "W00001";
  bill.InvoNo = "VI-4";
  bill.TranType = "RECEIVE";
  bill.Date = AgingDay(2026, 3, 1);
  bill.Total = AgingMoney(100);
  upAddReportReceiving(bill);
  upAddReportPayment({"P40001", "W00001", "CK-4", AgingDay(2026, 3, 30), AgingMoney(100), AgingMoney(100)});
  TReportApplication line;
  line.Id = "M40001";
  line.PaymentId = "P40001";
  line.DocumentId = "B40001";
  line.PartyId = "W00001";
  line.TranDate = AgingDay(2026, 4, 2);
  line.PaidDate = AgingDay(2026, 3, 30);
  line.Applied = AgingMoney(100);
  upAddReportPaymentLine(line);

  // Elsewhere the line is dated 2 Apr: bill and payment both still open.
  EXPECT_EQ(Items(TPartyKind::Vendor, "W00001").size(), 2u);
  // Set after the first reading on purpose: the same books are read again, and the country is the
  // one thing that differs.
  ProgramSettings().gCountry = kCountryMalaysia;
  EXPECT_TRUE(Items(TPartyKind::Vendor, "W00001").empty());
  // The customer side keeps Tran_Date whatever the country.
  EXPECT_FALSE(ufAgingOptions(TPartyKind::Customer, kAsOf).ApplicationsByPaidDate);
}

}  // namespace
}  // namespace norvik::test
