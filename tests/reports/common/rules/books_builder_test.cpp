// The base books of the report tests: every table the reports read holds
// rows, the journals balance as written, and the code lists and history
// answer the report framework's questions.

#include "support/books_builder.h"

#include <gtest/gtest.h>

#include <map>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/clock.h"
#include "platform/data/field.h"
#include "reporting/code_tables.h"
#include "reporting/report_utilities.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Checks the base books that TBooksBuilder writes into a fixture company, both by reading the
// tables back and by asking the report helpers. Constructing books_ is the whole setup. The report
// form tests count on the same journal lines, so a change to the builder's figures has to be
// carried into both.
class BooksBuilderTest : public ::testing::Test {
 protected:
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
};

TEST_F(BooksBuilderTest, EveryTableTheReportsReadHoldsRows) {
  for (const std::string& table : BooksTables()) EXPECT_GT(ufRowCount(table), 0) << table;
  EXPECT_EQ(books_.JournalIds().size(), 6u);
}

TEST_F(BooksBuilderTest, TheJournalsHoldTheBaseLinesAndBalance) {
  TCTable lines(nullptr);
  upOpenCompanyTable(lines, "JOURDT.DB");
  Currency debit, credit;
  int count = 0, zero = 0;
  std::map<std::string, Currency> net;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    ++count;
    const Currency d = lines.FieldByName("Debit_Amt")->AsCurrency();
    const Currency c = lines.FieldByName("Credit_Amt")->AsCurrency();
    // A line with neither debit nor credit is legal in the books and is counted apart, because it
    // would not show in the sums.
    if (d == Currency() && c == Currency()) ++zero;
    debit = debit + d;
    credit = credit + c;
    // The map starts an unseen account at zero, so each line adds debit - credit to the account's
    // running net.
    net[lines.FieldByName("Acct_No")->AsString()] =
        net[lines.FieldByName("Acct_No")->AsString()] + d - c;
  }
  EXPECT_EQ(count, 14);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(debit, Currency(1275));
  EXPECT_EQ(credit, Currency(1275));
  // An account without lines would read as zero here, so these non-zero figures also prove that
  // the accounts were used.
  EXPECT_EQ(net["1110"], Currency(1010));  // 1000 - 10 + 60 - 40
  EXPECT_EQ(net["1200"], Currency(45));
  // A credit balance comes out negative because the net is debit - credit.
  EXPECT_EQ(net["4100"], Currency(-100));
  EXPECT_EQ(ufCompanyField("JOURHD.DB", "000000", "Jour_No"), "BEGBAL");
  EXPECT_EQ(ufRowCount("JOURHIDT.DB"), 2);
}

TEST_F(BooksBuilderTest, CodeListsHistoryAndTodayAnswer) {
  // The code list is loaded before the lookups that depend on it; the check status codes below
  // follow the same order.
  upLoadTranTypeCodes();
  EXPECT_EQ(ufTranTypeCode("INVOICE"), 4);
  EXPECT_EQ(ufTranTypeCode("Payment"), 6);
  EXPECT_EQ(ufTranTypeCode("AP Adjustment"), 8);
  EXPECT_EQ(ufTranTypeCode("Discount"), 9);
  EXPECT_EQ(ufTranTypeCode("Other"), 0);
  upLoadCheckStatusCodes();
  EXPECT_EQ(ufCheckStatusCode("Received"), 0);
  EXPECT_EQ(ufCheckStatusCode("Cashed"), 2);
  EXPECT_EQ(ufCheckStatusCode("Redeposited"), 5);
  EXPECT_EQ(ufCheckStatusCode("Issued"), 7);
  EXPECT_TRUE(ufDataInJourhidt());
  EXPECT_EQ(ufCurrentFiscalYear(), 2026);
  EXPECT_EQ(ufCompanyFieldWhere("BANK.DB", "BANK_NO", "B1", "Check_No"), books::kNextCheckNo);
  EXPECT_EQ(ProgramSettings().FormatSettings.CurrencyString, "");
}

}  // namespace
}  // namespace norvik::test
