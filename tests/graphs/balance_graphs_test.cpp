// The balance and aging graphs: balances per vendor and customer, and the
// age buckets of the open receivings and invoices at the as-of date.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/program_settings.h"
#include "graphs/balance_graphs.h"
#include "graphs/ledger_graphs.h"
#include "platform/core/date_time.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

#include "ledger_graphs_fixture.h"

namespace norvik::test {
namespace {

using TRow = TComputedGraph::TRow;

// GoogleTest builds a new fixture for each test, so every test starts with one vendor, one
// customer and its own row numbering. The members are constructed in declaration order before the
// constructor body runs: the clock is fixed before the company is created, and rows_ is ready when
// the body writes through it.
class BalanceGraphsTest : public ::testing::Test {
 protected:
  BalanceGraphsTest() {
    upRegisterBalanceGraphs(ufKeepEnglish());
    rows_.Vendor("V00001", "V1", "Alpha Supplies");
    rows_.Customer("C00001", "C1", "Beta Stores");
  }
  // Writes one open receiving of vendor V00001. A Due of 0 means no due date, and Balance is in
  // whole currency units.
  void Receiving(TDateTime Due, TDateTime Date, int Balance) {
    TExtraFields values{{"RECEHD_ID", Variant(Id())},
                        {"VEND_ID", Variant(std::string("V00001"))},
                        {"TRAN_TYPE", Variant(std::string("RECEIVE"))},
                        {"RECE_DATE", Variant::FromDate(Date)},
                        {"BALANCE", Variant(Currency::FromInt64(Balance))}};
    // The field is left out of the row rather than written as day 0, so the graph has to fall back
    // to RECE_DATE.
    if (Due != 0) values.emplace_back("DUE_DATE", Variant::FromDate(Due));
    TDocumentRowsWriter::Row("RECEHD.DB", values);
  }
  void Invoice(TDateTime Due, TDateTime Date, int Balance) {
    TDocumentRowsWriter::Row("INVOHD.DB", {{"INVOHD_ID", Variant(Id())},
                                           {"CUST_ID", Variant(std::string("C00001"))},
                                           {"TRAN_TYPE", Variant(std::string("INVOICE"))},
                                           {"INVO_DATE", Variant::FromDate(Date)},
                                           {"DUE_DATE", Variant::FromDate(Due)},
                                           {"BALANCE", Variant(Currency::FromInt64(Balance))}});
  }
  // Receivings and invoices draw on the same counter, which is raised before use: the first id is
  // X10001, the next X10002.
  std::string Id() { return "X" + std::to_string(10000 + ++ids_); }

  FixedClock clock_{2026, 7, 20};
  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
  int ids_ = 0;
  // The aging tests place their documents relative to this day, so it must stay the same day as
  // the ASOFDATE text they set, 06/30/2026. It differs from the fixed clock's day.
  const TDateTime asOf_ = EncodeDate(2026, 6, 30);
};

TEST(GraphAgingBucketsTest, BoundariesOfBothTables) {
  struct Case {
    std::int64_t Days;
    int Creditor;
    int Debtor;
  };
  // The days sit on both sides of each bucket edge, such as 30 in bucket 0 and 31 in bucket 1. The
  // two tables part at both ends: day 0 is -1 (no bucket) for creditors but 0 for debtors, and day
  // 151 stays in 4 for creditors but moves to 5 for debtors.
  for (const Case& c : std::vector<Case>{{-3, -1, 0}, {0, -1, 0}, {1, 0, 0}, {30, 0, 0}, {31, 1, 1}, {60, 1, 1},
                                         {61, 2, 2}, {90, 2, 2}, {91, 3, 3}, {120, 3, 3}, {121, 4, 4}, {150, 4, 4},
                                         {151, 4, 5}, {100000, 4, 5}}) {
    EXPECT_EQ(ufCreditorAgingBucket(c.Days), c.Creditor) << c.Days;
    EXPECT_EQ(ufDebtorAgingBucket(c.Days), c.Debtor) << c.Days;
  }
  // The difference is 50.6 days, which must come out as 51; cutting off the fraction would give
  // 50.
  EXPECT_EQ(ufGraphAgeInDays(100.6, 50.0), 51);
}

TEST_F(BalanceGraphsTest, CreditorsAgeFromTheDueDateOrTheReceivingDate) {
  SetGraphValue("CreditorAgingSummary", "ASOFDATE", "06/30/2026");
  // Each balance is a different power of two, so a bucket's total tells exactly which receivings
  // went into it.
  Receiving(asOf_ - 30, asOf_ - 40, 1);
  Receiving(asOf_ - 31, asOf_ - 40, 2);
  Receiving(asOf_ - 120, asOf_ - 200, 4);
  Receiving(asOf_ - 121, asOf_ - 200, 8);
  Receiving(asOf_, asOf_ - 200, 16);       // due today: not past due
  Receiving(asOf_ + 5, asOf_ - 200, 32);   // not yet due
  Receiving(0, asOf_ - 65, 64);            // no due date: aged from its date
  const TComputedGraph graph = ComputeGraph("CreditorAgingSummary");
  // The whole table is compared, so the 16 and 32 that are not past due must appear in no row. The
  // 64 lands in 61~90 days because its receiving date is 65 days back.
  EXPECT_EQ(graph.Tables.at(0), (std::vector<TRow>{{"1~30 days", {1}},
                                                   {"31~60 days", {2}},
                                                   {"61~90 days", {64}},
                                                   {"91~120 days", {4}},
                                                   {">121 days", {8}}}));
}

TEST_F(BalanceGraphsTest, DebtorsAgeFromTheDueDateOrInvoiceDateByCountry) {
  SetGraphValue("DebtorsAgingSummary", "ASOFDATE", "06/30/2026");
  // Each invoice has a different age by each date, so changing the date used moves every amount.
  // The 1, for example, is 30 days old by due date but 151 by invoice date.
  Invoice(asOf_ - 30, asOf_ - 151, 1);
  Invoice(asOf_ - 150, asOf_ - 30, 2);
  Invoice(asOf_ - 151, asOf_ - 150, 4);
  const TComputedGraph byDue = ComputeGraph("DebtorsAgingSummary");
  EXPECT_EQ(byDue.Tables.at(0), (std::vector<TRow>{{"Current", {1}},
                                                   {"1 MTH", {0}},
                                                   {"2 MTHS", {0}},
                                                   {"3 MTHS", {0}},
                                                   {"4 MTHS", {2}},
                                                   {"5 MTHS +", {4}}}));
  // The same three invoices are computed again with only the country changed: 1 moves from Current
  // to 5 MTHS +, 2 from 4 MTHS to Current, and 4 from 5 MTHS + to 4 MTHS.
  ProgramSettings().gCountry = kCountryAgingByInvoiceDate;
  const TComputedGraph byInvoice = ComputeGraph("DebtorsAgingSummary");
  EXPECT_EQ(byInvoice.Tables.at(0).at(0), TRow("Current", {2}));
  EXPECT_EQ(byInvoice.Tables.at(0).at(4), TRow("4 MTHS", {4}));
  EXPECT_EQ(byInvoice.Tables.at(0).at(5), TRow("5 MTHS +", {1}));
}

TEST_F(BalanceGraphsTest, BalancesPerVendorAndPerCustomer) {
  rows_.Vendor("V00002", "V2", "Gamma Parts", {{"CURR_BAL", Variant(Currency::FromInt64(250))}});
  rows_.Vendor("V00003", "V3", "Delta Zero");
  rows_.Customer("C00002", "C2", "Omega Shop", {{"CURR_BAL", Variant(Currency::FromInt64(75))}});
  const TComputedGraph vendors = ComputeGraph("VendBalSum", true);
  std::vector<TRow> mine;
  // Rows of other vendors are passed over, and the kept ones stay in the graph's order, so the
  // comparison below checks the order as well as the balances.
  for (const TRow& row : vendors.Tables.at(0)) {
    if (row.first == "Gamma Parts" || row.first == "Delta Zero" || row.first == "Alpha Supplies") mine.push_back(row);
  }
  // Zero balances are written too; equal values list the vendor written last first.
  EXPECT_EQ(mine, (std::vector<TRow>{{"Gamma Parts", {250}}, {"Delta Zero", {0}}, {"Alpha Supplies", {0}}}));
  // Criteria reach the customer table as its filter.
  TReportRow name;
  // The form name must equal the key given to ComputeGraph below, which ties the criterion to that
  // graph.
  name.FormName = "CustomerBalanceSummary";
  name.TableType = "TABLE";
  name.FieldName = "CUST_NAME";
  name.Operator = "=";
  name.ParaMemo = "Omega Shop";
  name.FieldDes = "Customer is Omega Shop";
  AddReportRow(name, kGraphTable);
  // Beta Stores, written by the constructor, must be missing here, which shows that the criterion
  // narrowed the customers.
  EXPECT_EQ(ComputeGraph("CustomerBalanceSummary").Tables.at(0), (std::vector<TRow>{{"Omega Shop", {75}}}));
}

}  // namespace
}  // namespace norvik::test
