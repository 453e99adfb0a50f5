// Balances over the period 1 to 31 March 2026 on the fixture company: the
// previous balance and the prepayments, the period's lines in their kinds,
// adjustments of every transaction type, the running-balance move, the
// summary row, and the cross-report rule that a detail's ending balance is
// the summary's total balance and the next period's previous balance.

#include "reports/receivables/party_balances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "reporting/code_tables.h"
#include "reporting/criteria_store.h"
#include "support/books_builder.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

Currency BalanceMoney(double Amount) { return Currency::FromDouble(Amount); }
TDateTime BalanceDay(int Month, int Day) { return EncodeDate(2026, Month, Day); }
// Both limits are dates without a time. April begins on the day after March ends, so that one
// period's ending balance can be compared with the next one's previous balance.
const TBalancePeriod kMarch = {BalanceDay(3, 1), BalanceDay(3, 31)};
const TBalancePeriod kApril = {BalanceDay(4, 1), BalanceDay(4, 30)};

// The detail's ending balance: previous balance - prepaid, moved by each line.
Currency DetailEnding(TPartyBooks& Books, const std::string& Party, const TBalancePeriod& Period) {
  const TPreviousBalance previous = ufPreviousBalance(Books, Party, Period);
  // A prepayment is money already received, so it lowers the starting balance. The lines must
  // therefore not bring in the same unapplied receipt again.
  Currency balance = previous.PreviousBalance - previous.AccuPrePaid;
  for (const TBalanceLine& line : ufPeriodLines(Books, Party, Period)) {
    // Documents and the other kinds of line move the balance differently, so the kind is passed as
    // a flag. An invoice of 100 followed by a payment of 98 and a discount of 2 comes back to
    // where it started.
    balance += ufBalanceMove(line.Kind == TBalanceLine::Document, line.Total, line.DiscountAmt, line.Payment);
  }
  return balance;
}

class PartyBalancesTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the customer and the transaction type codes are in place before
  // any lines are read.
  PartyBalancesTest() {
    upAddReportCustomer("T00001", "T1", "Balance One");
    upLoadTranTypeCodes();
  }

  // Total and Discount are stored separately; a discount does not reduce the Total given here.
  static void Invoice(const std::string& Id, TDateTime Date, double Total, const std::string& Type = "INVOICE",
                      double Discount = 0) {
    TReportDocument document;
    document.Id = Id;
    document.PartyId = "T00001";
    document.InvoNo = "N-" + Id;
    document.TranType = Type;
    document.Date = Date;
    document.Total = BalanceMoney(Total);
    document.Discount = BalanceMoney(Discount);
    upAddReportInvoice(document);
  }
  // Applied is stored as given. A test that also writes application lines has to keep it equal to
  // their sum, whatever the dates of those lines.
  static void Receipt(const std::string& Id, TDateTime Date, double Paid, double Applied) {
    upAddReportReceipt({Id, "T00001", "RC-" + Id, Date, BalanceMoney(Paid), BalanceMoney(Applied)});
  }
  // InvoNo and RefNo repeat the prefixes used by Invoice and Receipt. The tests find lines through
  // these numbers, so a change of prefix has to be made in both places.
  static void Apply(const std::string& Id, const std::string& Receipt, const std::string& Invoice,
                    TDateTime Date, double Applied, double Adjusted, const std::string& Type = "Payment") {
    TReportApplication line;
    line.Id = Id;
    line.PaymentId = Receipt;
    line.DocumentId = Invoice;
    line.PartyId = "T00001";
    line.InvoNo = "N-" + Invoice;
    line.RefNo = "RC-" + Receipt;
    line.TranType = Type;
    line.TranDate = Date;
    line.Applied = BalanceMoney(Applied);
    line.Adjusted = BalanceMoney(Adjusted);
    upAddReportReceiptLine(line);
  }

  TFixtureCompany company_;
  TBooksBuilder books_{company_};
};

// The February invoice comes in as the previous balance of 100, and its settlement in March is the
// one line of the period. The receipt is fully applied, so it adds nothing to the prepayments, and
// the balance ends at 100 - 0 - 100 = 0.
TEST_F(PartyBalancesTest, AnEarlierInvoicePaidInThePeriodIsBroughtForwardAndSettled) {
  Invoice("I00011", BalanceDay(2, 20), 100);
  Receipt("R00011", BalanceDay(3, 10), 100, 100);
  Apply("L00011", "R00011", "I00011", BalanceDay(3, 10), 100, 0);
  TPartyBooks books(TPartyKind::Customer);
  const TPreviousBalance previous = ufPreviousBalance(books, "T00001", kMarch);
  EXPECT_EQ(previous.PreviousBalance, BalanceMoney(100));
  EXPECT_EQ(previous.AccuPrePaid, Currency());
  const std::vector<TBalanceLine> lines = ufPeriodLines(books, "T00001", kMarch);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Kind, TBalanceLine::Application);
  // The invoice number followed by the letter of the line's kind, so that sorting puts the lines
  // of an invoice together and in the order of their kinds.
  EXPECT_EQ(lines[0].SortNo, "N-I00011B");
  EXPECT_EQ(lines[0].RefNo, "RC-R00011");
  EXPECT_EQ(lines[0].Payment, BalanceMoney(100));
  EXPECT_EQ(DetailEnding(books, "T00001", kMarch), Currency());
}

// Each case settles an invoice of 100 with 98 applied and 2 adjusted. The first two types give a
// payment line of 98 and a separate discount line of 2; the type "Discount" gives one line that
// carries the full 100 as discount. The balance comes to zero in each case.
TEST_F(PartyBalancesTest, AdjustmentsOfEveryTypeSettleTheirInvoiceAndCarryIntoTheNextPeriod) {
  struct {
    const char* Type;
    std::vector<char> Kinds;
    std::vector<double> Payments;
    std::vector<double> Discounts;
  } const cases[] = {
      {"Payment", {'A', 'B', 'C'}, {0, 98, 0}, {0, 0, 2}},            // code 6
      {"AP Adjustment", {'A', 'B', 'C'}, {0, 98, 0}, {0, 0, 2}},      // code 8
      {"Discount", {'A', 'B'}, {0, 0}, {0, 100}},                     // code 9
  };
  // Gives each case its own ids, because the three cases write into the same books.
  int n = 0;
  for (const auto& c : cases) {
    const std::string invoice = "I0002" + std::to_string(n);
    const std::string receipt = "R0002" + std::to_string(n);
    Invoice(invoice, BalanceDay(3, 5), 100);
    Receipt(receipt, BalanceDay(3, 6), 98, 98);
    Apply("L0002" + std::to_string(n), receipt, invoice, BalanceDay(3, 6), 98, 2, c.Type);
    // Opened after this case's documents are written, and anew for each case.
    TPartyBooks books(TPartyKind::Customer);
    std::vector<TBalanceLine> lines = ufPeriodLines(books, "T00001", kMarch);
    // The lines of earlier cases are still in the period, so the list is cut down to the invoice
    // of this case before the count is checked.
    std::erase_if(lines, [&](const TBalanceLine& line) { return line.SortNo.rfind("N-" + invoice, 0) != 0; });
    // Sorting by number and kind letter brings the lines into the order A, B, C in which the
    // expected values are written.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TBalanceLine& a, const TBalanceLine& b) { return a.SortNo < b.SortNo; });
    ASSERT_EQ(lines.size(), c.Kinds.size()) << c.Type;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].Kind, c.Kinds[i]) << c.Type << i;
      EXPECT_EQ(lines[i].Payment, BalanceMoney(c.Payments[i])) << c.Type << i;
      EXPECT_EQ(lines[i].DiscountAmt, BalanceMoney(c.Discounts[i])) << c.Type << i;
    }
    // This covers the whole customer, earlier cases included. It still comes to zero, since those
    // were settled too.
    EXPECT_EQ(DetailEnding(books, "T00001", kMarch), Currency()) << c.Type;
    // April starts where March ended.
    const TPreviousBalance april = ufPreviousBalance(books, "T00001", kApril);
    EXPECT_EQ(april.PreviousBalance - april.AccuPrePaid, DetailEnding(books, "T00001", kMarch)) << c.Type;
    ++n;
  }
}

// The balance is 0 - 50 prepaid - 50 credit memo + 100 beginning balance = 0. The receipt of 25
// March counts as prepayment and gives no period line; counted in both places, it would move the
// balance twice.
TEST_F(PartyBalancesTest, PrepaymentsCreditMemosAndBeginningBalancesMoveTheBalanceOnce) {
  Receipt("R00031", BalanceDay(3, 25), 50, 0);
  Receipt("R00032", BalanceDay(4, 2), 70, 0);  // after the to-date
  Invoice("I00031", BalanceDay(3, 12), -50, "CREDITMEMO");
  // The discount of 10 is there to show that it does not lower the document's move: the loop below
  // expects the Total itself.
  Invoice("I00032", BalanceDay(3, 13), 100, "BEGBAL", 10);
  TPartyBooks books(TPartyKind::Customer);
  EXPECT_EQ(ufPreviousBalance(books, "T00001", kMarch).AccuPrePaid, BalanceMoney(50));
  std::vector<TBalanceLine> lines = ufPeriodLines(books, "T00001", kMarch);
  // The two documents alone; neither of the receipts appears as a line.
  ASSERT_EQ(lines.size(), 2u);
  for (const TBalanceLine& line : lines) {
    EXPECT_EQ(ufBalanceMove(line.Kind == TBalanceLine::Document, line.Total, line.DiscountAmt, line.Payment),
              line.Total) << line.Type;
  }
  // A discount line moves the balance by its discount.
  EXPECT_EQ(ufBalanceMove(false, Currency(), BalanceMoney(2), Currency()), BalanceMoney(-2));
  EXPECT_EQ(DetailEnding(books, "T00001", kMarch), BalanceMoney(0));
}

TEST_F(PartyBalancesTest, APeriodHoldsItsLastDayWhateverTheTime) {
  // 15.0 / 24 is three in the afternoon. Compared directly with the to-date, which is midnight,
  // that time would fall outside the period.
  EXPECT_TRUE(ufInPeriod(BalanceDay(3, 31) + 15.0 / 24, kMarch));
  EXPECT_TRUE(ufInPeriod(BalanceDay(3, 1), kMarch));
  EXPECT_FALSE(ufInPeriod(BalanceDay(4, 1), kMarch));
  // Late on the day before the period starts: the time of day must not round it up into March.
  EXPECT_FALSE(ufInPeriod(BalanceDay(2, 28) + 0.99, kMarch));
}

// The total is 100 previous - 30 current - 20 prepaid = 50. The receipt of 15 February counts as
// prepaid although it is older than the period, because nothing of it was applied.
TEST_F(PartyBalancesTest, TheSummaryRowSplitsPreviousCurrentAndPrepaid) {
  Invoice("I00041", BalanceDay(2, 10), 100);
  Receipt("R00041", BalanceDay(3, 10), 30, 30);
  Apply("L00041", "R00041", "I00041", BalanceDay(3, 10), 30, 0);
  Receipt("R00042", BalanceDay(2, 15), 20, 0);
  TPartyBooks books(TPartyKind::Customer);
  const TBalanceSummary row = ufBalanceSummary(books, "T00001", kMarch);
  EXPECT_EQ(row.PreviousBalance, BalanceMoney(100));
  EXPECT_EQ(row.Current, BalanceMoney(-30));
  EXPECT_EQ(row.AccuPrePaid, BalanceMoney(20));
  EXPECT_EQ(row.TotalBalance, BalanceMoney(50));
  EXPECT_FALSE(row.AllZero());
  // An id without documents gives a row of zeros and no failure.
  EXPECT_TRUE(ufBalanceSummary(books, "NOBODY", kMarch).AllZero());
}

// Every customer and vendor of the fixture, with the tests' documents too.
TEST_F(PartyBalancesTest, EveryDetailEndsOnItsSummaryTotal) {
  Invoice("I00051", BalanceDay(2, 10), 100);
  Invoice("I00052", BalanceDay(3, 10), 80);
  // Of the 150 paid, 95 is applied in March and 25 in April, so 30 stays unapplied. The stored 120
  // covers both months, which makes the split between them depend on the dates of the lines.
  Receipt("R00051", BalanceDay(3, 12), 150, 120);
  Apply("L00051", "R00051", "I00051", BalanceDay(3, 12), 95, 5, "Payment");
  // Outside March but inside April, so the two periods have to treat the same receipt differently.
  Apply("L00052", "R00051", "I00052", BalanceDay(4, 3), 25, 1, "AR Adjustment");
  for (const TPartyKind kind : {TPartyKind::Customer, TPartyKind::Vendor}) {
    // Supplies the master table and its id field, so that one loop body serves both customers and
    // vendors.
    const TPartyTables& tables = ufPartyTables(kind);
    TCTable master(nullptr);
    master.SetDatabaseName(kCompanyDatabase);
    master.SetTableName(tables.Master);
    master.Open();
    TPartyBooks books(kind);
    int parties = 0;
    for (master.First(); !master.Eof(); master.Next(), ++parties) {
      const std::string id = master.FieldByName(tables.IdField)->AsString();
      for (const TBalancePeriod& period : {kMarch, kApril}) {
        // Compares two ways of reaching the balance, line by line and by summary, instead of fixed
        // amounts. It therefore also holds for parties whose documents come from the base books.
        EXPECT_EQ(DetailEnding(books, id, period), ufBalanceSummary(books, id, period).TotalBalance) << id;
      }
    }
    // Without this, an empty master table would pass, because the loop would compare nothing.
    EXPECT_GE(parties, 1);
  }
}

}  // namespace
}  // namespace norvik::test
