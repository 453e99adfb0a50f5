// The figures of both customer statements for March 2026, computed from the
// books without any page: the open-item lines with their amounts due and the
// aging sums, and the summary statement's reconciliation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../statement_books.h"
#include "reporting/code_tables.h"
#include "reports/statements/open_item_statement.h"
#include "reports/statements/summary_statement.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Feeds small sets of books to the statement functions and compares the returned lines and sums
// directly, with no form involved. The open-item tests go from ufStatementLines to TStatementSums,
// which splits the lines into current and overdue by this period; the summary tests take lines and
// balance together from ufSummaryStatement. Both bounds are days of the period: its first day
// decides what is overdue, and its last day is the cut-off for documents and applications. Books
// are written first and TPartyBooks is opened on them afterwards.
const TStatementPeriod kMarch{StatementDay(3, 1), StatementDay(3, 31)};

class StatementRulesTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so the type codes are loaded with the company
  // already in place. company_ has to stay declared before books_, which is constructed from it.
  StatementRulesTest() { upLoadTranTypeCodes(books::kArTranTypes); }
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
};

// One expected line: reference, sort key, description, apply, credit, debit, amount due, balance.
struct TExpectedLine {
  const char* RefNo;
  // A line applied to an invoice carries that invoice's number, which keeps RC-3 with IN-2.
  // Unapplied items carry their own number behind a space, and a space sorts ahead of letters.
  const char* InvoNo;
  const char* TranType;
  const char* InvoApply;
  double Credit;
  double Debit;
  double AmtDue;
  // The line's own contribution, not a running figure; the running balance is built up by
  // TStatementSums.
  double Balance;
};

TEST_F(StatementRulesTest, OpenItemLinesOfMarch) {
  upAddStatementCustomerOne();
  TPartyBooks books(TPartyKind::Customer);
  const std::vector<TStatementLine> lines = ufStatementLines(books, "T00001", kMarch, "Discount");
  // IN-4 shows the arithmetic of an amount due: 300 less 100 paid and two discounts of 5 leaves
  // 190. The applied lines themselves have nothing due, so the reductions are not counted twice.
  const std::vector<TExpectedLine> expected = {
      {"RC-2", " RC-2", "Payment", "", 30, 0, -30, -30},
      {"CM-1", " CM-1", "CREDITMEMO", "", 25, 0, -25, -25},
      // Paid by an application of the period: listed with nothing due.
      {"IN-2", "IN-2", "INVOICE", "IN-2", 0, 200, 0, 0},
      {"RC-3", "IN-2", "Payment", "IN-2", 200, 0, 0, 0},
      // The application of 2 April is after the cut-off: open by all of it.
      {"IN-3", "IN-3", "INVOICE", "IN-3", 0, 150, 150, 150},
      {"IN-4", "IN-4", "INVOICE", "IN-4", 0, 300, 190, 190},
      {"RC-5", "IN-4", "Payment", "IN-4", 100, 0, 0, 0},
      {"RC-5", "IN-4", "Discount", "IN-4", 5, 0, 0, 0},
      {"RC-6", "IN-4", "Discount", "IN-4", 5, 0, 0, 0},
      // A total below zero is due as it stands, not as 0.00.
      {"IN-5", "IN-5", "INVOICE", "IN-5", 30, 0, -30, -30},
      {"IN-6", "IN-6", "INVOICE", "IN-6", 0, 80, 80, 80},
  };
  // Must stop the test on a mismatch, because the loop indexes both lists by the same position.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    const TStatementLine& line = lines[i];
    const TExpectedLine& want = expected[i];
    EXPECT_EQ(line.RefNo, want.RefNo);
    EXPECT_EQ(line.InvoNo, want.InvoNo);
    EXPECT_EQ(line.TranType, want.TranType);
    EXPECT_EQ(line.InvoApply, want.InvoApply);
    EXPECT_EQ(line.Credit, StatementMoney(want.Credit));
    EXPECT_EQ(line.Debit, StatementMoney(want.Debit));
    EXPECT_EQ(line.AmtDue, StatementMoney(want.AmtDue));
    EXPECT_EQ(line.Balance, StatementMoney(want.Balance));
  }
  // Having an invoice in InvoApply is not enough: RC-3 is applied to IN-2 and is still no invoice
  // line.
  EXPECT_TRUE(ufInvoiceLine(lines[2].TranType, lines[2].InvoApply));
  EXPECT_FALSE(ufInvoiceLine(lines[3].TranType, lines[3].InvoApply));
  EXPECT_FALSE(ufInvoiceLine(lines[1].TranType, lines[1].InvoApply));
}

TEST_F(StatementRulesTest, TotalIsCurrentPlusOverdueWithTheFromDateOverdue) {
  upAddStatementCustomerOne();
  TPartyBooks books(TPartyKind::Customer);
  TStatementSums sums;
  for (const TStatementLine& line : ufStatementLines(books, "T00001", kMarch, "Discount")) {
    sums.Add(line.Date, line.AmtDue, line.Balance, kMarch);
  }
  EXPECT_EQ(sums.Overdue(), StatementMoney(80));
  EXPECT_EQ(sums.Current(), StatementMoney(255));
  EXPECT_EQ(sums.Running(), StatementMoney(335));
  EXPECT_EQ(sums.Running(), sums.Current() + sums.Overdue());

  // The from-date itself is overdue, the day after is current, a time of day
  // does not move a line.
  TStatementSums edge;
  // 0.75 of a day is 18:00 on 1 March. Compared with its time it would lie after the from-date and
  // turn current, so only the day may count.
  edge.Add(StatementDay(3, 1) + 0.75, StatementMoney(10), StatementMoney(10), kMarch);
  edge.Add(StatementDay(3, 2), StatementMoney(7), StatementMoney(7), kMarch);
  edge.Add(StatementDay(3, 31) + 0.5, StatementMoney(1), StatementMoney(1), kMarch);
  EXPECT_EQ(edge.Overdue(), StatementMoney(10));
  // 7 from 2 March plus 1 from midday on 31 March.
  EXPECT_EQ(edge.Current(), StatementMoney(8));
  edge.Clear();
  EXPECT_EQ(edge.Running(), Currency());
}

TEST_F(StatementRulesTest, ACustomerWithoutOpenItemsHasNoLines) {
  upAddReportCustomer("T00002", "T2", "Statement Two");
  upAddStatementDocument("D00021", "T00002", "IN-21", "INVOICE", StatementDay(1, 5), 60, 0);
  // Settled in full on 1 February, before the period begins, so neither the invoice nor its
  // payment is listed. IN-2 in the March lines is also paid up but stays listed, because its
  // application falls inside the period.
  upAddStatementApplication("L00021", "D00021", "T00002", "IN-21", "RC-21", StatementDay(2, 1), 60);
  TPartyBooks books(TPartyKind::Customer);
  EXPECT_TRUE(ufStatementLines(books, "T00002", kMarch, "Discount").empty());
}

TEST_F(StatementRulesTest, SummaryReconcilesThePreviousBalanceToTheTotal) {
  const std::string c = "T00003";
  upAddSummaryCustomerThree();
  // After the period: left out.
  upAddStatementDocument("D00036", c, "IN-36", "INVOICE", StatementDay(4, 1), 999, 999);

  TPartyBooks books(TPartyKind::Customer);
  const TSummaryStatement statement = ufSummaryStatement(books, c, kMarch, 2);
  // The figures tie together as 70 - 20 - 1 + 200 - 50 + 7.50 - 3 - 30 = 173.50. The return is
  // already negative, whereas payments, discounts and prepaid amounts are held as positive figures
  // and subtracted.
  TSummaryBalance want;
  want.PreviousBalance = StatementMoney(70);
  want.ApplyAmt = StatementMoney(20);
  want.PayDisc = StatementMoney(1);
  want.Subtotal = StatementMoney(200);
  want.Return = StatementMoney(-50);
  want.Tax = StatementMoney(7.5);
  want.Discount = StatementMoney(3);
  want.AccuPrePaid = StatementMoney(30);
  want.Total = StatementMoney(173.5);
  EXPECT_EQ(statement.Balance, want);
  ASSERT_EQ(statement.Lines.size(), 3u);
  // The reference is stored without its type prefix; the printed page shows IN33A for this line.
  EXPECT_EQ(statement.Lines[0].RefNo, "33A");
  EXPECT_EQ(statement.Lines[0].CustName, "Summary Three");
  EXPECT_EQ(statement.Lines[0].Discount, StatementMoney(3));
  EXPECT_EQ(statement.Lines[0].Total, StatementMoney(207));
  EXPECT_EQ(statement.Lines[1].RefNo, "34A");
  EXPECT_EQ(statement.Lines[2].Type, "BEGBAL");
  EXPECT_EQ(statement.Lines[1].Tax, StatementMoney(-2.5));
}

TEST_F(StatementRulesTest, SummaryTaxIsRoundedPerDocument) {
  const std::string c = "T00004";
  upAddReportCustomer(c, "T4", "Summary Four");
  for (const char* id : {"D00041", "D00042"}) {
    TReportDocument invoice;
    invoice.Id = id;
    invoice.PartyId = c;
    invoice.InvoNo = id;
    invoice.Date = StatementDay(3, 5);
    invoice.Tax = Currency::FromDouble(0.125);  // 0.13 each once rounded
    upAddReportInvoice(invoice);
  }
  TPartyBooks books(TPartyKind::Customer);
  // Rounding first gives 0.13 + 0.13 = 0.26; adding first would give 0.25. The half cent goes up,
  // as rounding it to the even cent would give 0.12 each and 0.24.
  EXPECT_EQ(ufSummaryStatement(books, c, kMarch, 2).Balance.Tax, StatementMoney(0.26));
}

// Needs no books, hence no fixture. Seven and ten letters give the first two, six give the first
// four and eight give the last four, while a single letter or an empty text comes back unchanged.
TEST(SummaryRefPrefix, ByTheLengthOfTheTypeText) {
  const std::pair<const char*, const char*> cases[] = {
      {"INVOICE", "IN"}, {"CREDITMEMO", "CR"}, {"BEGBAL", "BEGB"}, {"ABCDEFGH", "EFGH"}, {"X", "X"}, {"", ""},
  };
  for (const auto& [type, prefix] : cases) EXPECT_EQ(ufSummaryRefPrefix(type), prefix) << type;
}

}  // namespace
}  // namespace norvik::test
