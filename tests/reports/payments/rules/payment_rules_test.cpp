// The payment reports' rules against the fixture company: the application
// detail rows (the payment's amounts on its first row only, a payment
// without applications, a deleted document), the summary sums by
// transaction-type code, the check analysis runs, the amount forms and the
// by-method period filter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "reports/payments/apply_details.h"
#include "reports/payments/check_lists.h"
#include "reports/payments/payment_formats.h"
#include "reports/payments/payment_summaries.h"
#include "support/books_builder.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Fixture rows and expected values both go through this one conversion, so EXPECT_EQ compares
// Currency with Currency and never a rounded amount with a raw double.
Currency PayMoney(double Amount) { return Currency::FromDouble(Amount); }
Variant PayDay(int Month, int Day) { return Variant::FromDate(EncodeDate(2026, Month, Day)); }

class PaymentRulesTest : public ::testing::Test {
 protected:
  // Adds the SQL lines in order and opens the query, so the caller gets a dataset that is ready to
  // read. It is static so that the captureless lambda in the check analysis test can call it too.
  static void Query(TTesselQuery& Query, const std::vector<std::string>& Lines) {
    Query.SetDatabaseName(kCompanyDatabase);
    for (const std::string& line : Lines) Query.SQL().Add(line);
    Query.Open();
  }

  // Must stay above books_, which is built from it: members are constructed in declaration order
  // and destroyed in reverse, so the company outlives the books.
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
};

// A vendor payment of 500.00 (discount 10.00, unapplied 20.00) applied to
// three receivings, the third since deleted, and a payment without
// applications, both dated before the base books' payment of 1 Apr.
void WriteVendorPayments() {
  // Only R10001 and R10002 get a receiving. The third application below points at R19999, which
  // has no row here, and that is how the deleted document is represented.
  upAddReportRow("RECEHD.DB", {{"RECEHD_ID", "R10001"}, {"INVO_NO", "VI-1"}, {"TRAN_TYPE", "RECEIVE"}});
  upAddReportRow("RECEHD.DB", {{"RECEHD_ID", "R10002"}, {"INVO_NO", "VI-2"}, {"TRAN_TYPE", "AP EXPENSE"}});
  // The header agrees with its applications: 300 + 150 + 30 = 480 applied plus 20 unapplied gives
  // the 500 paid, and 6 + 4 + 0 gives the discount of 10. Change one side and the other has to
  // follow.
  upAddReportRow("APPHD.DB", {{"APPHD_ID", "P10001"}, {"VEND_ID", "W00001"}, {"VEND_NAME", "Alpha"},
                              {"REF_NO", "CK-500"}, {"PAID_TYPE", "Check"}, {"TRAN_TYPE", "Payment"},
                              {"PAID_DATE", PayDay(3, 10)}, {"PAID_AMT", PayMoney(500)},
                              {"CHECK_AMT", PayMoney(500)}, {"ADJ_AMT", PayMoney(10)},
                              {"BALANCE", PayMoney(20)}});
  const struct {
    const char* Id;
    const char* Document;
    double Applied;
    double Discount;
  } lines[] = {{"L10001", "R10001", 300, 6}, {"L10002", "R10002", 150, 4}, {"L10003", "R19999", 30, 0}};
  for (const auto& line : lines) {
    upAddReportRow("APPDT.DB", {{"APPDT_ID", line.Id}, {"APPHD_ID", "P10001"}, {"RECEHD_ID", line.Document},
                                {"VEND_ID", "W00001"}, {"REF_NO", "CK-500"}, {"TRAN_TYPE", "Payment"},
                                {"APPL_AMT", PayMoney(line.Applied)}, {"ADJ_AMT", PayMoney(line.Discount)}});
  }
  // No APPDT row is written for P10002, so its whole 75 is still unapplied and BALANCE equals
  // PAID_AMT.
  upAddReportRow("APPHD.DB", {{"APPHD_ID", "P10002"}, {"VEND_ID", "W00001"}, {"VEND_NAME", "Alpha"},
                              {"REF_NO", "CASH-1"}, {"PAID_TYPE", "Cash"}, {"TRAN_TYPE", "Payment"},
                              {"PAID_DATE", PayDay(3, 11)}, {"PAID_AMT", PayMoney(75)},
                              {"CASH_AMT", PayMoney(75)}, {"BALANCE", PayMoney(75)}});
}

// Runs the fill as a pipeline: the header query supplies the payments, the APPDT table their
// applications, and the work table receives one row per application, or a single row for a payment
// that has none. The work rows are then compared field by field in the order they were written.
TEST_F(PaymentRulesTest, ApplyDetailPutsThePaymentsAmountsOnItsFirstRowOnly) {
  WriteVendorPayments();
  TTesselQuery headers(nullptr);
  Query(headers, ufApplyDetailSQL(TApplyDetailKind::PayableByDate));
  TCTable lines(nullptr);
  lines.SetDatabaseName(kCompanyDatabase);
  lines.SetTableName("APPDT.DB");
  // With this index the applications of one payment lie next to each other, whatever order they
  // were added in.
  lines.SetIndexName("APPHD_ID");
  lines.Open();
  TCTable work(nullptr);
  TWorkTables tables;  // dropped before the table component goes
  // An ASSERT rather than an EXPECT, because everything after it reads the work table and would
  // only add misleading failures if it had not been created.
  ASSERT_TRUE(tables.Create(work, ufApplyDetailWorkDef(TApplyDetailKind::PayableByDate)));
  work.Open();
  upFillApplyDetail(TApplyDetailKind::PayableByDate, headers, lines, work);

  struct TRow {
    std::string Ref, Document, Type;
    double Paid, Adj, Balance, Applied, Disc;
  };
  // Rows follow the payment dates: 10 Mar, 11 Mar, then 1 Apr. The deleted document keeps its id
  // in the row. CASH-1 has an empty type although its header says "Payment", so the type column
  // reflects the application and not the header.
  const std::vector<TRow> expected = {
      {"CK-500", "R10001", "Payment", 500, 10, 20, 300, 6},
      {"CK-500", "R10002", "Payment", 0, 0, 0, 150, 4},
      {"CK-500", "R19999", "Payment", 0, 0, 0, 30, 0},
      {"CASH-1", "", "", 75, 0, 75, 0, 0},
      {"1000", "R00002", "Payment", 40, 0, 0, 40, 0},  // the base books' payment
  };
  // The loop below steps with Next and never tests for the end of the table, so the row count has
  // to be right before it starts.
  ASSERT_EQ(work.RecordCount(), static_cast<int>(expected.size()));
  work.First();
  Currency paid;
  for (const TRow& row : expected) {
    SCOPED_TRACE(row.Ref + " " + row.Document);
    EXPECT_EQ(work.FieldByName("Ref_No")->AsString(), row.Ref);
    EXPECT_EQ(work.FieldByName("Recehd_ID")->AsString(), row.Document);
    EXPECT_EQ(work.FieldByName("Tran_Type")->AsString(), row.Type);
    EXPECT_EQ(work.FieldByName("Paid_Amt")->AsCurrency(), PayMoney(row.Paid));
    EXPECT_EQ(work.FieldByName("Adj_Amt")->AsCurrency(), PayMoney(row.Adj));
    EXPECT_EQ(work.FieldByName("Balance")->AsCurrency(), PayMoney(row.Balance));
    EXPECT_EQ(work.FieldByName("Appl_Amt")->AsCurrency(), PayMoney(row.Applied));
    EXPECT_EQ(work.FieldByName("Appl_Disc")->AsCurrency(), PayMoney(row.Disc));
    // Date and vendor name are expected on every row, the continuation rows included. Only the
    // payment's amounts are held back after the first row.
    EXPECT_FALSE(work.FieldByName("Paid_Date")->IsNull());
    EXPECT_FALSE(work.FieldByName("Vend_Name")->AsString().empty());
    paid += work.FieldByName("Paid_Amt")->AsCurrency();
    work.Next();
  }
  // Every sum counts each payment once.
  EXPECT_EQ(paid, PayMoney(615));

  TCTable documents(nullptr);
  documents.SetDatabaseName(kCompanyDatabase);
  documents.SetTableName("RECEHD.DB");
  documents.Open();
  // The lookup by id returns the receiving's own INVO_NO and TRAN_TYPE. An id without a row, and
  // an empty id, give empty texts instead of an error.
  EXPECT_EQ(ufAppliedDocument(documents, "R10002").No, "VI-2");
  EXPECT_EQ(ufAppliedDocument(documents, "R10002").Type, "AP EXPENSE");
  EXPECT_EQ(ufAppliedDocument(documents, "R19999").No, "");  // deleted
  EXPECT_EQ(ufAppliedDocument(documents, "").Type, "");
}

// Two vendors share a name and differ only in id and number. If the rows were grouped by name
// alone, their payments would run together under one vendor.
TEST_F(PaymentRulesTest, ByVendorRowsKeepTheVendorIdSoVendorsOfOneNameStayApart) {
  upAddReportVendor("W10001", "T1", "Same Vendor");
  upAddReportVendor("W10002", "T2", "Same Vendor");
  for (const char* id : {"P20001", "P20002", "P20003"}) {
    // P20001 and P20003 belong to W10001, and P20002 between them to W10002. Payment id order
    // would therefore mix the vendors, so the expected order can only come from sorting on the
    // vendor id.
    const bool first = std::string(id) != "P20002";
    upAddReportRow("APPHD.DB", {{"APPHD_ID", id}, {"VEND_ID", first ? "W10001" : "W10002"},
                                {"VEND_NAME", "Same Vendor"}, {"REF_NO", id}, {"PAID_DATE", PayDay(3, 1)},
                                {"PAID_AMT", PayMoney(10)}});
  }
  // Two applications on P20002 give W10002 a first row and a continuation row. The other two
  // payments have no applications and take one row each.
  upAddReportRow("APPDT.DB", {{"APPDT_ID", "L20001"}, {"APPHD_ID", "P20002"}, {"RECEHD_ID", "R00001"}});
  upAddReportRow("APPDT.DB", {{"APPDT_ID", "L20002"}, {"APPHD_ID", "P20002"}, {"RECEHD_ID", "R00002"}});
  TTesselQuery headers(nullptr);
  Query(headers, ufApplyDetailSQL(TApplyDetailKind::PayableByVendor));
  TCTable lines(nullptr);
  lines.SetDatabaseName(kCompanyDatabase);
  lines.SetTableName("APPDT.DB");
  lines.SetIndexName("APPHD_ID");
  lines.Open();
  TCTable work(nullptr);
  TWorkTables tables;  // dropped before the table component goes
  ASSERT_TRUE(tables.Create(work, ufApplyDetailWorkDef(TApplyDetailKind::PayableByVendor)));
  work.Open();
  upFillApplyDetail(TApplyDetailKind::PayableByVendor, headers, lines, work);
  std::vector<std::string> ids, numbers;
  for (work.First(); !work.Eof(); work.Next()) {
    // The base books' payments are in the work table as well. They are skipped so that the two
    // lists hold this test's vendors only.
    if (work.FieldByName("Vend_Name")->AsString() != "Same Vendor") continue;
    ids.push_back(work.FieldByName("Vend_Id")->AsString());
    numbers.push_back(work.FieldByName("Vend_No")->AsString());
  }
  // Ordered by name, then id: W10001's two payments before W10002's, whose
  // second row (its second application) keeps the id but no number.
  EXPECT_EQ(ids, (std::vector<std::string>{"W10001", "W10001", "W10002", "W10002"}));
  // T1 appears twice because its rows are two separate payments, each with a first row of its own.
  // The blank marks the second row of a single payment.
  EXPECT_EQ(numbers, (std::vector<std::string>{"T1", "T1", "T2", ""}));
}

// Table-driven: each case feeds its payments to a fresh TPaymentSums and reads the party's
// columns. With code 6, cash, check and an accepted adjustment go to their own columns, and the
// total is the sum of the four columns, as in 20 - 5 = 15 for the payable case.
TEST(PaymentSumsTest, EachCodeFillsItsColumnAndTheTotalAddsThemUp) {
  struct {
    const char* Name;
    bool Receivable;
    // The braces below fill each payment by position: cash, check, adjustment, paid amount, code.
    // The code 9 case has adjustment 1 and paid 8, and expects 8 as the discount. The code 0 case
    // ignores its adjustment of 3 and totals 10 + 15 + 25 = 50, so the paid amount counts on top
    // of cash and check.
    std::vector<TPaymentAmounts> Payments;
    Currency Cash, Check, Discount, Others, Total;
  } const cases[] = {
      {"two checks and cash of code 6",
       false,
       {{Currency(), PayMoney(100), Currency(), PayMoney(100), 6},
        {Currency(), PayMoney(50), Currency(), PayMoney(50), 6},
        {PayMoney(30), Currency(), Currency(), PayMoney(30), 6}},
       PayMoney(30), PayMoney(150), Currency(), Currency(), PayMoney(180)},
      {"payable code 6 adds a negative adjustment",
       false,
       {{PayMoney(20), Currency(), PayMoney(-5), PayMoney(20), 6}},
       PayMoney(20), Currency(), PayMoney(-5), Currency(), PayMoney(15)},
      {"receivable code 6 ignores a negative adjustment",
       true,
       {{PayMoney(20), Currency(), PayMoney(-5), PayMoney(20), 6}},
       PayMoney(20), Currency(), Currency(), Currency(), PayMoney(20)},
      {"receivable code 6 adds a positive adjustment",
       true,
       {{PayMoney(20), Currency(), PayMoney(2.5), PayMoney(20), 6}},
       PayMoney(20), Currency(), PayMoney(2.5), Currency(), PayMoney(22.5)},
      {"code 9 is a discount of its paid amount",
       false,
       {{Currency(), Currency(), PayMoney(1), PayMoney(8), 9}},
       Currency(), Currency(), PayMoney(8), Currency(), PayMoney(8)},
      {"an unknown code adds its paid amount to Others beside cash and check",
       true,
       {{PayMoney(10), PayMoney(15), PayMoney(3), PayMoney(25), 0}},
       PayMoney(10), PayMoney(15), Currency(), PayMoney(25), PayMoney(50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Built anew for each case, since the sums accumulate and would carry over. The flag decides
    // what a negative adjustment does under code 6: -5 is counted for payables and dropped for
    // receivables.
    TPaymentSums sums(c.Receivable);
    for (const TPaymentAmounts& payment : c.Payments) sums.Add(payment);
    EXPECT_EQ(sums.Party(psCash), c.Cash);
    EXPECT_EQ(sums.Party(psCheck), c.Check);
    EXPECT_EQ(sums.Party(psDiscount), c.Discount);
    EXPECT_EQ(sums.Party(psOthers), c.Others);
    EXPECT_EQ(sums.Party(psTotal), c.Total);
  }
}

// Sums live on two levels. PartyDone adds the party's sums to the date and clears them, and
// DateDone clears the date. PartyDone has to be called for the last party too before the date is
// read, or its amounts would be missing.
TEST(PaymentSumsTest, PartySumsMoveIntoTheDateAndStartAgain) {
  TPaymentSums sums(false);
  sums.Add({PayMoney(30), Currency(), Currency(), PayMoney(30), 6});
  sums.PartyDone();
  sums.Add({Currency(), PayMoney(70), Currency(), PayMoney(70), 6});
  // 70 and not 100: the first party's 30 has already moved to the date.
  EXPECT_EQ(sums.Party(psTotal), PayMoney(70));
  EXPECT_EQ(sums.Party(psCash), Currency());
  sums.PartyDone();
  EXPECT_EQ(sums.Date(psCash), PayMoney(30));
  EXPECT_EQ(sums.Date(psCheck), PayMoney(70));
  EXPECT_EQ(sums.Date(psTotal), PayMoney(100));
  sums.DateDone();
  EXPECT_EQ(sums.Date(psTotal), Currency());
}

// A row stands for consecutive checks of one customer, so the same data gives four rows in one
// sort order and five in another. The test runs both orders over the same batches.
TEST_F(PaymentRulesTest, CheckAnalysisGivesOneRowPerRunOfOneParty) {
  // Lee's check of 0 still counts as a check: 150 / 3 = 50 by customer, and 50 / 2 = 25 for the
  // later run by date. Ng's negative check keeps its sign in both sum and average.
  const struct {
    const char* Id;
    const char* Cust;
    const char* Name;
    double Amount;
    int Day;
  } checks[] = {{"C10001", "T00001", "Lee", 100, 1}, {"C10002", "T00002", "Wu", 40, 2},
                {"C10003", "T00001", "Lee", 50, 3},  {"C10004", "T00001", "Lee", 0, 4},
                {"C10005", "T00003", "Ng", -10, 5}};
  for (const auto& check : checks) {
    upAddReportRow("ARBATCH.DB", {{"BAT_ID", check.Id}, {"Tran_Type", "C"}, {"Cust_ID", check.Cust},
                                  {"Cust_Name", check.Name}, {"Check_Amt", PayMoney(check.Amount)},
                                  {"Check_Date", PayDay(1, check.Day)}});
  }
  // A batch that is not a check stays out.
  upAddReportRow("ARBATCH.DB", {{"BAT_ID", "C10009"}, {"Tran_Type", "B"}, {"Cust_ID", "T00001"},
                                {"Check_Amt", PayMoney(999)}});
  // The defaulted comparison lets EXPECT_EQ compare whole vectors of rows, order included.
  struct TAnalysis {
    std::string Name;
    int Count;
    Currency Sum, Average;
    bool operator==(const TAnalysis&) const = default;
  };
  const auto analyse = [](const std::string& Order) {
    std::vector<std::string> sql = ufCheckAnalysisSQL(false);
    // Swaps the sort order by overwriting the last SQL line, so this relies on ufCheckAnalysisSQL
    // ending with its complete Order by clause on a line of its own.
    sql.back() = Order;
    TTesselQuery query(nullptr);
    Query(query, sql);
    TCTable work(nullptr);
    TWorkTables tables;
    tables.Create(work, ufCheckAnalysisWorkDef(false));
    work.Open();
    upFillCheckAnalysis(false, query, work);
    // The rows are copied into plain values because the query and the work table are gone once the
    // lambda returns.
    std::vector<TAnalysis> rows;
    for (work.First(); !work.Eof(); work.Next()) {
      rows.push_back({work.FieldByName("Cust_Name")->AsString(), work.FieldByName("No_Check")->AsInteger(),
                      work.FieldByName("Check_Amt")->AsCurrency(), work.FieldByName("Average_Amt")->AsCurrency()});
    }
    return rows;
  };
  // By customer id: the base books' customer first, then one row per customer.
  EXPECT_EQ(analyse("Order by Cust_ID"),
            (std::vector<TAnalysis>{{"Customer One", 1, PayMoney(20), PayMoney(20)},
                                    {"Lee", 3, PayMoney(150), PayMoney(50)},
                                    {"Wu", 1, PayMoney(40), PayMoney(40)},
                                    {"Ng", 1, PayMoney(-10), PayMoney(-10)}}));
  // By check date: Lee's checks are split by Wu's.
  EXPECT_EQ(analyse("Order by Check_Date"),
            (std::vector<TAnalysis>{{"Lee", 1, PayMoney(100), PayMoney(100)},
                                    {"Wu", 1, PayMoney(40), PayMoney(40)},
                                    {"Lee", 2, PayMoney(50), PayMoney(25)},
                                    {"Ng", 1, PayMoney(-10), PayMoney(-10)},
                                    {"Customer One", 1, PayMoney(20), PayMoney(20)}}));
}

// All four forms write a positive amount alike, so only the negative text tells them apart: Number
// and CurrencyNumber use a minus sign, Currency and NumberCurrency the parentheses chosen by
// NegCurrFormat.
TEST(PaymentFormatsTest, AmountFormsFollowTheSign) {
  // Every separator and currency setting the expected texts depend on is set here, so the result
  // does not vary with the regional settings of the machine.
  TReportFormats formats;
  formats.Locale.ThousandSeparator = ',';
  formats.Locale.DecimalSeparator = '.';
  formats.Locale.CurrencyDecimals = 2;
  formats.Locale.CurrencyString.clear();
  formats.Locale.CurrencyFormat = 0;
  formats.Locale.NegCurrFormat = 0;  // "(1.00)"
  const Currency plus = PayMoney(1234.5), minus = PayMoney(-1234.5);
  struct {
    TAmountForm Form;
    std::string Positive, Negative;
  } const cases[] = {
      {TAmountForm::Number, "1,234.50", "-1,234.50"},
      {TAmountForm::Currency, "1,234.50", "(1,234.50)"},
      {TAmountForm::CurrencyNumber, "1,234.50", "-1,234.50"},
      {TAmountForm::NumberCurrency, "1,234.50", "(1,234.50)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufAmountFormText(plus, c.Form, formats), c.Positive);
    EXPECT_EQ(ufAmountFormText(minus, c.Form, formats), c.Negative);
    // Zero gives an empty text in every form when the last argument is left at its default.
    EXPECT_EQ(ufAmountFormText(Currency(), c.Form, formats), "");
  }
  // Passing false as the last argument turns the blanking off, and zero is written out with its
  // decimals.
  EXPECT_EQ(ufAmountFormText(Currency(), TAmountForm::Number, formats, false), "0.00");
}

// The comparisons are >= and <=, so payments dated 1 March and 31 March both belong to the period.
// The text is compared exactly, including the outer parentheses, which keep the condition whole
// when it is joined to others.
TEST(PaymentMethodFilterTest, BothEndsOfThePeriodAreIncludedInIsoDates) {
  EXPECT_EQ(ufPaymentMethodFilter(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)),
            "((Paid_Date >= '2026-03-01') and (Paid_Date <= '2026-03-31'))");
}

}  // namespace
}  // namespace norvik::test
