/*
 * Runs the bank readers over the tables of a small set of books and feeds what they return to the
 * forecast and reconciliation calculations. The fixture loads the check status codes and opens
 * nine tables by file name before the test body starts. The one test then checks the records read,
 * passes them on as bank, movements, batches, paid headers and reconciliations, and compares the
 * resulting balances with figures that follow from the books.
 */
#include "reports/bank/bank_tables.h"

#include <gtest/gtest.h>

#include "reporting/code_tables.h"
#include "reports/bank/bank_reconciliation.h"
#include "reports/bank/cash_flow.h"
#include "support/books_builder.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"

namespace norvik {
namespace {

// The bank of the fixture books read from its tables: BEG_BAL 500.00 as of
// 1 Jan, a cleared deposit of 30.00, an uncleared withdrawal of 15.00, a
// cashed customer check, an issued vendor check of 40.00 due 10 Apr and its
// uncleared payment, the reconciliation of 31 Mar from 500.00 to 530.00.
class BankTablesTest : public ::testing::Test {
 protected:
  BankTablesTest() : books_(company_) {
    upLoadCheckStatusCodes(test::books::kCheckStatuses);
    const auto open = [](TCTable& Table, const char* Name) { test::upOpenCompanyTable(Table, Name); };
    open(banks_, "BANK.DB");
    open(deposits_, "DEPOSIT.DB");
    open(arBatches_, "ARBATCH.DB");
    open(apBatches_, "APBATCH.DB");
    open(headers_, "JOURHD.DB");
    open(lines_, "JOURDT.DB");
    open(receipts_, "ARPHD.DB");
    open(payments_, "APPHD.DB");
    open(recons_, "RECON.DB");
  }

  // Declared ahead of books_, which is constructed from it, and ahead of the tables, which are
  // therefore destroyed before the company.
  test::TFixtureCompany company_;
  test::TBooksBuilder books_;
  TCTable banks_{nullptr}, deposits_{nullptr}, arBatches_{nullptr}, apBatches_{nullptr}, headers_{nullptr},
      lines_{nullptr}, receipts_{nullptr}, payments_{nullptr}, recons_{nullptr};
};

TEST_F(BankTablesTest, ReadsTheBooksAndComputesTheirBankFigures) {
  const std::vector<TBankAccount> banks = ufReadBanks(banks_);
  ASSERT_EQ(banks.size(), 1u);
  const TBankAccount& bank = banks[0];
  EXPECT_EQ(bank.BankNo, "B1");
  EXPECT_EQ(bank.BegBal, Currency(500));
  EXPECT_EQ(bank.BalAsOf, EncodeDate(2026, 1, 1));

  TBankBooks books;
  books.Movements = ufReadMovements(deposits_);
  books.CustomerBatches = ufReadBatches(arBatches_, headers_, lines_, "CUST_NAME", true);
  books.VendorBatches = ufReadBatches(apBatches_, headers_, lines_, "VEND_NAME", true);
  ASSERT_EQ(books.Movements.size(), 2u);
  EXPECT_TRUE(books.Movements[0].Cleared);
  ASSERT_EQ(books.VendorBatches.size(), 1u);
  EXPECT_EQ(books.VendorBatches[0].StatusCode, 7);
  EXPECT_EQ(books.VendorBatches[0].Name, "Vendor One");
  EXPECT_EQ(books.CustomerBatches[0].StatusCode, kCheckCashed);

  const TForecastByAccount forecast = ufForecastByAccount(bank, books, EncodeDate(2026, 4, 30));
  // 500.00 + 30.00 - 15.00 = 515.00: the uncleared withdrawal counts as well as the cleared
  // deposit.
  EXPECT_EQ(forecast.CurrentBalance, Currency(515));
  // The vendor check of 40.00 is due 10 Apr, within the forecast to 30 Apr: 515.00 - 40.00 =
  // 475.00.
  EXPECT_EQ(forecast.EndingForecast, Currency(475));

  const std::vector<TPaidHeader> receipts = ufReadPaidHeaders(receipts_, "CUST_NAME", "FLAG1");
  const std::vector<TPaidHeader> payments = ufReadPaidHeaders(payments_, "VEND_NAME", "FLAG");
  const std::vector<TReconciliation> recons = ufReadReconciliations(recons_);
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0].BankNo, "B1");
  const std::vector<TReconLine> lines =
      ufReconciliationLines(bank, {books.Movements, receipts, payments, recons}, EncodeDate(2026, 3, 31));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().FirstIndex, "A1");
  EXPECT_EQ(lines.back().FirstIndex, "B5");
  // The uncleared withdrawal and payment come off the reconciled balance: 530.00 - 15.00 - 40.00 =
  // 475.00, the same figure as the forecast's end.
  EXPECT_EQ(lines.back().Amount2, Currency(475));
}

}  // namespace
}  // namespace norvik
