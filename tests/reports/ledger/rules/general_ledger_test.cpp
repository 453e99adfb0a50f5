// The general ledger's fill on the base books: balances brought forward,
// the lines of the period with their running balances, the "BEGBAL" and
// description rules, the balance texts, and the cross-check that every
// account ends where the trial balance says it does.

#include "reports/ledger/general_ledger.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ledger_sources.h"
#include "platform/data/field.h"
#include "reports/ledger/trial_balance.h"
#include "support/books_builder.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Fills the general ledger from the fixture's books and copies the result tables into plain
// values, so each test can state a whole ledger as literals. Fill makes fresh source tables on
// every call, brings the balances forward, inserts the lines of the period and reads both back.
// Tests that add lines of their own must append them before they call Fill.
struct TLedgerLine {
  std::string AcctNo;
  std::string Date;  // yyyy-mm-dd
  std::string JourNo;
  std::string Desc;
  std::int64_t Debit = 0, Credit = 0, Balance = 0;  // cents
  bool operator==(const TLedgerLine&) const = default;
};

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// TLedgerLine; otherwise a failed comparison falls back to a generic dump.
void PrintTo(const TLedgerLine& Line, std::ostream* Out) {
  *Out << Line.AcctNo << " " << Line.Date << " " << Line.JourNo << " '" << Line.Desc << "' " << Line.Debit << "/"
       << Line.Credit << " = " << Line.Balance;
}

// Raw() counts ten-thousandths, so 125.50 is 1255000 raw and 12550 cents. The integer division
// drops anything below a cent, and a null amount reads as 0.
std::int64_t LineCents(const TField* Field) { return Field->IsNull() ? 0 : Field->AsCurrency().Raw() / 100; }

std::string DateText(TDateTime Date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(Date, y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

struct TLedger {
  std::map<std::string, std::int64_t> Previous;  // cents
  std::vector<TLedgerLine> Lines;                // by account, then date
};

TLedger Fill(TDateTime From, TDateTime To) {
  TLedgerSources s;
  const TGeneralLedgerSources sources{s.Chart, s.Lines, s.Headers, s.PreviousBal, s.Data};
  // Must come before InsertData, because the running balances start from the amounts brought
  // forward: 300 cents forward and a debit of 2000 give 2300.
  CalculatePreviousBalance(sources, From);
  InsertData(sources, From, To);
  TLedger ledger;
  for (s.Chart.First(); !s.Chart.Eof(); s.Chart.Next()) {
    // Both inner tables are read again for each chart account and must show only that account's
    // rows. Otherwise a line would be collected once per account and the expected ledgers would
    // not match.
    for (s.PreviousBal.First(); !s.PreviousBal.Eof(); s.PreviousBal.Next()) {
      ledger.Previous[s.PreviousBal.FieldByName("Acct_No")->AsString()] =
          LineCents(s.PreviousBal.FieldByName("PreviousBalance"));
    }
    for (s.Data.First(); !s.Data.Eof(); s.Data.Next()) {
      ledger.Lines.push_back({s.Data.FieldByName("Acct_No")->AsString(),
                              DateText(s.Data.FieldByName("Jour_Date")->AsDateTime()),
                              s.Data.FieldByName("Jour_No")->AsString(), s.Data.FieldByName("Jour_Desc")->AsString(),
                              LineCents(s.Data.FieldByName("Debit_Amt")), LineCents(s.Data.FieldByName("Credit_Amt")),
                              LineCents(s.Data.FieldByName("Balance"))});
    }
  }
  return ledger;
}

class GeneralLedgerFillTest : public ::testing::Test {
 protected:
  // The journal number of J<N>.
  std::string JourNo(int N) const {
    // N counts from 1, so J1 is element 0 of JournalIds(), and at() throws for a number out of
    // range. The index is set before FindKey because the key is looked up in the current index.
    TCTable headers(nullptr);
    upOpenCompanyTable(headers, "JOURHD.DB");
    headers.SetIndexFieldNames("JourHd_Id");
    headers.FindKey({Variant(books_.JournalIds().at(N - 1))});
    return headers.FieldByName("Jour_No")->AsString();
  }

  // Declared before books_, which is built on it; members are constructed in this order and
  // destroyed in reverse.
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
};

TEST_F(GeneralLedgerFillTest, MarchBringsBalancesForwardAndRunsEachAccountByItsNature) {
  const TLedger ledger = Fill(Day(3, 1), Day(3, 31));
  // Only lines before the period: 1110 (debit) and 3100 (credit), both positive.
  EXPECT_EQ(ledger.Previous, (std::map<std::string, std::int64_t>{{"1110", 100000}, {"3100", 100000}}));
  const std::string j2 = JourNo(2), j3 = JourNo(3), j4 = JourNo(4), j5 = JourNo(5);
  // A debit raises a debit account and lowers a credit one. 1110 runs 100000 - 1000 = 99000, then
  // + 6000 = 105000, while 1300 has nothing forward and goes to -6000. 3100 has a balance forward
  // but no line here, and the zero line on 6200 stays in.
  const std::vector<TLedgerLine> expected = {
      {"1110", "2026-03-15", j4, "Income tax", 0, 1000, 99000},
      {"1110", "2026-03-31", j5, "Receipt RCP-1", 6000, 0, 105000},
      {"1200", "2026-03-01", j2, "Invoice INV-1", 10500, 0, 10500},
      {"1200", "2026-03-31", j5, "Receipt RCP-1", 0, 6000, 4500},
      {"1300", "2026-03-01", j3, "Cost of INV-1", 0, 6000, -6000},
      {"2200", "2026-03-01", j2, "Invoice INV-1", 0, 500, 500},
      {"4100", "2026-03-01", j2, "Invoice INV-1", 0, 10000, 10000},
      {"5100", "2026-03-01", j3, "Cost of INV-1", 6000, 0, 6000},
      {"6200", "2026-03-10", "", "Zero line", 0, 0, 0},
      {"9100", "2026-03-15", j4, "Income tax", 1000, 0, 1000},
  };
  EXPECT_EQ(ledger.Lines, expected);
}

TEST_F(GeneralLedgerFillTest, BegBalLinesWithoutAmountsAreLeftOutAndEmptyDescriptionsTakeTheNote) {
  const std::string begbal = books_.JournalIds().at(0);
  AppendLine(begbal, "BEGBAL", "1120", Day(3, 5), Currency(), Currency(), "No amount");
  AppendLine(begbal, "BEGBAL", "1120", Day(3, 6), Cents(2000), Currency(), "With amount");
  // The empty description is the point of this line: it comes back as "Income tax", the text J4's
  // other lines carry.
  AppendLine(books_.JournalIds().at(3), JourNo(4), "1120", Day(3, 7), Currency(), Cents(500), "");
  // Before the period, a BEGBAL line is part of the balance brought forward.
  AppendLine(begbal, "BEGBAL", "1120", Day(2, 1), Cents(300), Currency(), "Earlier");
  const TLedger ledger = Fill(Day(3, 1), Day(3, 31));
  EXPECT_EQ(ledger.Previous.at("1120"), 300);
  std::vector<TLedgerLine> lines;
  for (const TLedgerLine& line : ledger.Lines) {
    if (line.AcctNo == "1120") lines.push_back(line);
  }
  // The line of 5 March is missing. The 300 from February starts the run: 300 + 2000 = 2300, then
  // 2300 - 500 = 1800.
  const std::vector<TLedgerLine> expected = {
      {"1120", "2026-03-06", "BEGBAL", "With amount", 2000, 0, 2300},
      {"1120", "2026-03-07", JourNo(4), "Income tax", 0, 500, 1800},
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(GeneralLedgerFillTest, EveryAccountEndsAtItsTrialBalanceNet) {
  const struct {
    TDateTime From, To;
  } periods[] = {{Day(3, 1), Day(3, 31)}, {Day(1, 1), Day(4, 30)}, {Day(3, 15), Day(4, 1)}, {Day(4, 2), Day(5, 1)}};
  for (const auto& period : periods) {
    const TLedger ledger = Fill(period.From, period.To);
    // Starting from the balances forward lets an account without lines end where it began. Each
    // line then overwrites its account's entry, so the last one by date wins.
    std::map<std::string, std::int64_t> last = ledger.Previous;
    for (const TLedgerLine& line : ledger.Lines) last[line.AcctNo] = line.Balance;
    TLedgerSources s;
    ParseTable({s.Chart, s.Lines, s.Work}, period.From, period.To);
    std::map<std::string, std::int64_t> net;  // by the account's nature
    // Rows that a filter would hide must be compared too.
    s.Work.SetFiltered(false);
    for (s.Work.First(); !s.Work.Eof(); s.Work.Next()) {
      if (ufSummaryRow(s.Work)) continue;
      const std::string acct = s.Work.FieldByName("Acct_No")->AsString();
      const std::int64_t debitNet = LineCents(s.Work.FieldByName("EndingDebit")) - LineCents(s.Work.FieldByName("EndingCredit"));
      s.Chart.FindKey({Variant(acct)});
      // The ledger states a balance as positive on the account's own side, so the net of a credit
      // account is negated: 500 of credit on 2200 gives a debit net of -500 and a result of 500.
      net[acct] = s.Chart.FieldByName("DEBI_ACCT")->AsBoolean() ? debitNet : -debitNet;
    }
    // Walking the fixture's chart instead of either result also checks accounts that are missing
    // from one or both.
    for (const auto& account : fixture::kChart) {
      if (account.Summary) continue;
      const auto trial = net.find(account.No);
      const auto ledgerEnd = last.find(account.No);
      const std::int64_t ends = ledgerEnd == last.end() ? 0 : ledgerEnd->second;
      if (trial != net.end()) {
        EXPECT_EQ(ends, trial->second) << account.No << " " << DateText(period.From);
      } else {
        // Not in the trial balance: nothing moved it in the period.
        const std::int64_t previous = ledger.Previous.contains(account.No) ? ledger.Previous.at(account.No) : 0;
        EXPECT_EQ(ends, previous) << account.No << " " << DateText(period.From);
      }
    }
  }
}

TEST(GeneralLedgerTextTest, BalancesCarryTheAustralianCreditSuffixOnly) {
  TReportFormats formats;
  // Fixed separators keep the expected texts independent of the machine's regional settings.
  formats.Locale.ThousandSeparator = ',';
  formats.Locale.DecimalSeparator = '.';
  formats.CurrencyDecimals = 2;
  // For Australia, a credit balance shows "cr" without a sign: a negative on a debit account or a
  // positive on a credit account. Other balances, zero included, end in two blanks of the same
  // width, and a credit account in debit keeps its minus. The other languages print the signed
  // number alone.
  const struct {
    std::int64_t Cents;
    bool DebitAccount;
    TLanguages Language;
    const char* Text;
  } cases[] = {
      {-12550, true, EnglishAustralia, "125.50cr"},   {12550, false, EnglishAustralia, "125.50cr"},
      {12550, true, EnglishAustralia, "125.50  "},    {0, true, EnglishAustralia, "0.00  "},
      {0, false, EnglishAustralia, "0.00  "},         {-12550, false, EnglishAustralia, "-125.50  "},
      {-12550, true, English, "-125.50"},             {12550, false, English, "125.50"},
      {123456789, true, EnglishUK, "1,234,567.89"},   {0, false, English, "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufLedgerBalanceText(Cents(c.Cents), c.DebitAccount, c.Language, formats), c.Text) << c.Cents;
  }
  // With 30 debit and 50 credit, a debit account goes 100 + 30 - 50 = 80 and a credit account 100
  // - 30 + 50 = 120.
  EXPECT_EQ(ufNextBalance(Cents(100), true, Cents(30), Cents(50)), Cents(80));
  EXPECT_EQ(ufNextBalance(Cents(100), false, Cents(30), Cents(50)), Cents(120));
  // One non-zero amount is enough to keep a row, so a line without movement still shows while its
  // account has a balance.
  EXPECT_EQ(ufZeroLineFilter(), "(Debit_Amt <> 0) or (Credit_Amt <> 0) or (Balance <> 0)");
}

}  // namespace
}  // namespace norvik::test
