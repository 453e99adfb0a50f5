/*
 * Checks the lines of a bank reconciliation: the A groups lead from the opening to the ending
 * statement balance through cleared items, and the B groups go on from there to the book balance
 * through uncleared ones. ReconBooks holds the sources, which each test uses as they are or alters
 * before calling ufReconciliationLines. Rows and Amount turn the lines into text, so that order,
 * keys and amounts can be compared in one step.
 */
#include "reports/bank/bank_reconciliation.h"

#include <gtest/gtest.h>

#include "bank_books.h"

namespace norvik {
namespace {

using namespace bank_test;

const TDateTime kReconDate = Day(2026, 3, 31);

TBankAccount ReconBank(const char* Id, const char* No) {
  TBankAccount bank;
  bank.BankId = Id;
  bank.BankNo = No;
  return bank;
}

// Headers refer to their bank by BankNo, while movements use BankId, so the bank under test needs
// both. RefNo is left unset, which is why these items print without a reference.
TPaidHeader Paid(TDateTime Date, int Amount, const char* BankNo, const char* ReconId, bool Cleared,
                 const char* Name) {
  TPaidHeader header;
  header.PaidDate = Date;
  header.PaidAmt = Money(Amount);
  header.BankNo = BankNo;
  header.ReconId = ReconId;
  header.Cleared = Cleared;
  header.Name = Name;
  header.AcctNo = "1010";
  return header;
}

// An item counts as cleared for a reconciliation with both the flag and the matching id set; this
// helper sets the two together.
TBankMovement Cleared(TBankMovement Row, const char* ReconId) {
  Row.ReconId = ReconId;
  Row.Cleared = true;
  return Row;
}

// The reconciliation: statement 1,000.00 to 1,200.00.
struct ReconBooks {
  // D1 is the one cleared movement. D2 lies in the previous year to test date order, and the zero
  // deposit D0 must produce no line at all.
  std::vector<TBankMovement> Movements{Cleared(Movement("D", Day(2026, 3, 3), 300, "D1"), "R1"),
                                       Movement("D", Day(2025, 12, 20), 50, "D2"),
                                       Movement("W", Day(2026, 3, 9), 15, "W1"),
                                       Movement("D", Day(2026, 3, 9), 0, "D0")};
  std::vector<TPaidHeader> Receipts{Paid(Day(2026, 1, 5), 25, "N1", "", false, "Customer A")};
  std::vector<TPaidHeader> Payments{Paid(Day(2026, 3, 4), 100, "N1", "R1", true, "Vendor A"),
                                    Paid(Day(2026, 3, 20), 80, "N1", "", false, "Vendor B")};
  // Bank, date, reconciliation id, opening and ending balance.
  std::vector<TReconciliation> Recons{{"B1", kReconDate, "R1", Money(1000), Money(1200)}};
  TReconSources Sources() const { return {Movements, Receipts, Payments, Recons}; }
};

// A missing amount becomes "-", which keeps it distinct from a real zero, shown as "0". The cast
// drops any fraction, so the books here use whole amounts.
std::string Amount(const std::optional<Currency>& Value) {
  return Value ? std::to_string(static_cast<long long>(Value->ToDouble())) : "-";
}

// Each line as group|DateIndex|caption|ref|amount1|amount2.
std::vector<std::string> Rows(const std::vector<TReconLine>& Lines) {
  std::vector<std::string> rows;
  for (const TReconLine& line : Lines) {
    rows.push_back(line.FirstIndex + "|" + line.DateIndex + "|" + line.Messages + "|" + line.RefNo + "|" +
                   Amount(line.Amount1) + "|" + Amount(line.Amount2));
  }
  return rows;
}

// The A side runs 1000 + 300 - 100 = 1200 and the B side 1200 + 75 - 80 - 15 = 1180. Within a
// group DateIndex sets the order: a heading has the shortest key, items add their date, and totals
// follow since letters sort after digits, as "B2026-03-20" before "BA". Group A4 has no items and
// therefore only its heading, without totals.
TEST(BankReconciliationRules, GroupsRunFromTheStatementToTheBooks) {
  const ReconBooks books;
  const std::vector<std::string> expected = {
      "A1||Reconcile Open Balance||-|1000",
      "A1|AZA|||-|-",
      "A2||Add: Cleared Deposits||-|-",
      "A2|A2026-03-03||D1|300|-",
      "A2|ZA|||-|300",
      "A2|ZB|||-|1300",
      "A3||Less: Cleared Payments||-|-",
      "A3|A2026-03-04|||100|-",
      "A3|ZA|||-|100",
      "A3|ZB|||-|1200",
      "A4||Less: Cleared Non-AP Withdraws||-|-",
      "A5||Ending Balance as per Bank Statement||-|1200",
      "A5|AZA|||-|-",
      "B1|A|Balance as per Bank Statement||-|1200",
      "B1|AZA|||-|-",
      "B1|BA|Add: Deposit not credited by bank||-|-",
      "B1|BA2025-12-20||D2|50|-",
      "B1|BA2026-01-05|||25|-",
      "B1|BZA|||-|75",
      "B1|BZB|||-|1275",
      "B3||Less: Unpresented Checks||-|-",
      "B3|B2026-03-20|||80|-",
      "B3|BA|||-|80",
      "B3|ZB|||-|1195",
      "B4||Less: Unpresented Non-AP Withdraw||-|-",
      "B4|B2026-03-09||W1|15|-",
      "B4|ZA|||-|15",
      "B4|ZB|||-|1180",
      "B5||Balance as per Bank Account||-|1180",
  };
  const std::vector<TReconLine> lines = ufReconciliationLines(ReconBank("B1", "N1"), books.Sources(), kReconDate);
  EXPECT_EQ(Rows(lines), expected);
  EXPECT_EQ(lines.front().ReconId, "R1");
}

// Items of a group print by date across years, whatever order they were
// written in.
TEST(BankReconciliationRules, ItemsSortByDateAcrossYears) {
  ReconBooks books;
  books.Movements = {Movement("D", Day(2026, 2, 1), 1, "Feb26"), Movement("D", Day(2025, 11, 30), 2, "Nov25"),
                     Movement("D", Day(2026, 1, 15), 3, "Jan26")};
  books.Receipts.clear();
  const std::vector<TReconLine> lines = ufReconciliationLines(ReconBank("B1", "N1"), books.Sources(), kReconDate);
  std::vector<std::string> refs;
  for (const TReconLine& line : lines) {
    // Amount1 is filled on item lines only, so this test skips the headings and totals of the
    // group.
    if (line.FirstIndex == "B1" && line.Amount1) refs.push_back(line.RefNo);
  }
  EXPECT_EQ(refs, (std::vector<std::string>{"Nov25", "Jan26", "Feb26"}));
}

TEST(BankReconciliationRules, BankWithoutReconciliationPrintsOnlyTheAdjustmentSide) {
  const ReconBooks books;
  const std::vector<TReconLine> lines =
      ufReconciliationLines(ReconBank("B1", "N1"), books.Sources(), Day(2026, 3, 30));
  // No reconciliation is dated 30 March, so the A side is gone and B starts from an explicit zero
  // instead of a statement balance. The uncleared items still count: 75 - 80 - 15 = -20.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().FirstIndex, "B1");
  EXPECT_EQ(lines.front().Amount2, Currency());
  EXPECT_EQ(lines.back().Amount2, Money(75 - 80 - 15));
  // A bank lacking either its number or its id yields no lines, not even headings.
  EXPECT_TRUE(ufReconciliationLines(ReconBank("B1", ""), books.Sources(), kReconDate).empty());
  EXPECT_TRUE(ufReconciliationLines(ReconBank("", "N1"), books.Sources(), kReconDate).empty());
}

TEST(BankReconciliationRules, FilterQuotesTheBankAndWritesTheDateYearFirst) {
  // The quote inside the bank id is doubled so that it does not end the string literal in the
  // filter.
  EXPECT_EQ(ufReconFilter("B'1", Day(2026, 3, 31)), "(BANK_ID = 'B''1') and (TRAN_DATE = '2026-03-31')");
  const TWorkTableDef def = ufReconciliationTableDef();
  for (const TWorkField& field : def.Fields) {
    if (field.Name == "DateIndex") {
      // The longest keys, such as "BA2025-12-20", take 2 + 10 = 12 characters; a narrower field
      // would cut off the day and spoil the date order.
      EXPECT_GE(field.Size, 12);
    }
  }
}

}  // namespace
}  // namespace norvik
