// The payable batch without its form: the selection query's lines and the
// rows it selects on the fixture company, the threshold edit, grouping into
// checks, spreading a paid amount, and storing checks (one transaction,
// once per bill, refused when another workstation paid a bill first).

#include "payments/payable_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_table.h"
#include "payments/payment_records.h"
#include "payments/vendor_payment.h"
#include "common/rights.h"
#include "platform/data/field.h"
#include "support/company_tables.h"
#include "support/document_tables.h"
#include "support/fixture_company.h"
#include "payable_test_rows.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using TLines = std::vector<std::string>;

// One selection case: the criteria and the exact list of query lines they must produce. Name is
// printed on failure so the broken case can be told apart.
struct TSqlCase {
  const char* Name;
  TPayableCriteria Criteria;
  TLines Expected;
};

// The builder returns a list of lines, not one string, so " WHERE " and each " AND " are elements
// of their own and their surrounding spaces count in the comparison.
TEST(PayableQuery, LinesFollowTheCriteriaWithQuotedValues) {
  const std::string select = "SELECT * FROM \"Recehd.DB\"";
  TPayableCriteria invoiceFrom;
  invoiceFrom.SelectedInvoices = true;
  invoiceFrom.InvoiceFrom = "A100";
  TPayableCriteria due;
  due.DueBefore = EncodeDate(2005, 3, 20);
  TPayableCriteria vendors;
  vendors.SelectedVendors = true;
  vendors.VendorFrom = "O'Neil";
  // The single quote must come out doubled, which keeps the whole text inside one SQL literal. The
  // double quote needs no change there, so the OR stays part of the name being compared.
  vendors.VendorTo = "O'Neil\" OR 1=1";
  TPayableCriteria over;
  // A typed threshold takes the place of the default 0.00001 instead of adding a second condition,
  // and it is written with two decimals: "100" gives Balance > 100.00.
  over.BalanceOver = "100";
  TPayableCriteria ignored;  // ranges typed but "All" chosen
  ignored.InvoiceFrom = "X";
  ignored.VendorTo = "Y";
  TPayableCriteria taiwan;
  // Country 14 adds a condition no other case has, limiting the rows to RECEIVE transactions.
  // SelectionOnTheCompany shows the effect on stored rows.
  taiwan.Country = 14;
  const TSqlCase cases[] = {
      {"none", {}, {select, " WHERE ", "Balance > 0.00001"}},
      {"from invoice only", invoiceFrom, {select, " WHERE ", "Balance > 0.00001", " AND ", "Invo_No >= 'A100'"}},
      {"due date", due, {select, " WHERE ", "Balance > 0.00001", " AND ", "Due_Date <= '2005-03-20'"}},
      {"vendor range quoted",
       vendors,
       {select, " WHERE ", "Balance > 0.00001", " AND ", "Vend_Name >= 'O''Neil'", " AND ",
        "Vend_Name <= 'O''Neil\" OR 1=1'"}},
      {"threshold", over, {select, " WHERE ", "Balance > 100.00"}},
      {"ranges off", ignored, {select, " WHERE ", "Balance > 0.00001"}},
      {"country 14", taiwan, {select, " WHERE ", "Balance > 0.00001", " AND ", "Tran_Type = 'RECEIVE'"}},
  };
  for (const TSqlCase& c : cases) EXPECT_EQ(ufBuildSelectSQL(c.Criteria), c.Expected) << c.Name;
}

// Leaving the edit and building the query read the same typed text separately. Zero, empty and
// refused text all fall back to the threshold 0.00001, so the query still has a usable number.
// Accepted text is reformatted with two trailing spaces ("12.5" becomes "12.50  "), while refused
// text is reset to a plain "0.00".
TEST(PayableQuery, BalanceOverIsCheckedWhenLeft) {
  struct TCase {
    const char* Typed;
    bool Accepted;
    const char* Text;
    const char* Threshold;
  };
  const TCase cases[] = {
      {"-5", false, "0.00", "0.00001"}, {"0", true, "0.00  ", "0.00001"}, {"", true, "0.00  ", "0.00001"},
      {"100", true, "100.00  ", "100.00"}, {"12.5", true, "12.50  ", "12.50"}, {"abc", false, "0.00", "0.00001"},
  };
  for (const TCase& c : cases) {
    const TThresholdExit left = ufBalanceOverExit(c.Typed);
    EXPECT_EQ(left.Accepted, c.Accepted) << c.Typed;
    EXPECT_EQ(left.Text, c.Text) << c.Typed;
    if (!c.Accepted) {
      EXPECT_EQ(left.Message, "Criteria error, value must be greater than or equal to zero");
    }
    EXPECT_EQ(ufBalanceThreshold(c.Typed), c.Threshold) << c.Typed;
  }
}

// The groups hold positions in the input list, so skipped bills must not shift the numbering: with
// amounts 0, 5 and 0 the result is {{1}}, not {{0}}. A check ends when the vendor changes or the
// limit is reached, so seven bills at limit 5 give positions 0 to 4 and then 5 and 6.
TEST(PayableChecks, GroupingByVendorAndLimit) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, Currency>> Bills;
    int Limit;
    std::vector<std::vector<std::size_t>> Expected;
  };
  // Builds Count bills of 10 for a single vendor, so only the limit can split them.
  auto same = [](int Count, const char* Vendor = "V1") {
    return std::vector<std::pair<std::string, Currency>>(Count, {Vendor, Currency(10)});
  };
  const TCase cases[] = {
      {"five bills", same(5), 5, {{0, 1, 2, 3, 4}}},
      {"six bills", same(6), 5, {{0, 1, 2, 3, 4}, {5}}},
      {"seven bills", same(7), 5, {{0, 1, 2, 3, 4}, {5, 6}}},
      {"country 14", same(7), ufBillsPerCheck(14), {{0, 1, 2, 3, 4, 5, 6}}},
      {"two vendors", {{"V1", 10}, {"V2", 20}}, 5, {{0}, {1}}},
      {"nothing paid skipped", {{"V1", 0}, {"V1", 5}, {"V2", 0}}, 5, {{1}}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ufGroupChecks(c.Bills, c.Limit), c.Expected) << c.Name;
  EXPECT_EQ(ufBillsPerCheck(1), 5);
}

// Both rules compare totals only. A paid amount equal to the applied amount passes, and 50 against
// 60 is refused. Leaving the page needs at least one row, and neither amount may be zero.
TEST(PayableRules, PaidAmountAndPageLeave) {
  EXPECT_TRUE(ufPayablePaidAccepted(100, 100));
  const TApplyResult low = ufPayablePaidAccepted(50, 60);
  EXPECT_FALSE(low);
  EXPECT_EQ(low.Message, "Paid Amount must be larger than current Applied Amount...\r\rPlease re-enter amount.");
  // The arguments are the number of rows, the paid amount and the applied amount, as the two
  // refusals below show.
  EXPECT_TRUE(ufPayablePageLeave(2, 100, 60));
  EXPECT_EQ(ufPayablePageLeave(2, 100, 0).Message,
            "Paid amount or applied amount is zero...\r\rYou must enter paid amount  then apply payments before write check");
  EXPECT_EQ(ufPayablePageLeave(0, 100, 60).Message,
            "No record found...\r\rYou must enter criteria then click OK button.");
}

// ---- On the fixture company --------------------------------------------------------------------

class PayableBatchTest : public ::testing::Test {
 protected:
  // The settings are global, so each test starts by putting user and country in a known state. The
  // vendor's balance is fixed at 1000, which lets later tests write the expected balance as 1000
  // minus what was settled.
  PayableBatchTest() {
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gCountry = 1;
    vendor = company.VendorId();
    upSetCompanyFields("VENDOR.DB", vendor, {{"CURR_BAL", Variant(Currency(1000))}});
  }
  // ChecksPerVendorAndLimit switches the country to 14. Without this reset, a later test in the
  // same process would inherit it.
  ~PayableBatchTest() override { ProgramSettings().gCountry = 1; }

  void AddVendor(const std::string& Id, const std::string& Name) { upAddPayableVendor(Id, Name); }
  // An empty Vendor stands for the fixture company's own vendor.
  void AddBill(const std::string& Key, Currency Balance, const std::string& Vendor = "",
               TDateTime Due = EncodeDate(2026, 4, 1), const char* Kind = "RECEIVE") {
    upAddPayableBill(Key, Balance, Vendor.empty() ? vendor : Vendor, Due, Kind);
  }
  // Keeps the order of the application rows, so the result can check sorting as well as selection.
  static std::vector<std::string> Ids(const TPayableBatch& Batch) {
    std::vector<std::string> ids;
    for (const TApplyRow& r : Batch.Application().Rows()) ids.push_back(r.Id);
    return ids;
  }
  // Selected with no criteria, paid Paid spread automatically.
  void SelectAndPay(TPayableBatch& Batch, Currency Paid) {
    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE to stop before using a half-prepared batch.
    ASSERT_TRUE(Batch.CreateWorkTables());
    ASSERT_GT(Batch.Select({}), 0);
    Batch.Application().SetPaidTotal(Paid);
    ASSERT_TRUE(Batch.Application().upAutoApply(true));
    // Copies the applied amounts from the application into the bill work table, which the tests
    // then read through Bills().
    Batch.upStoreRows();
  }
  static int Rows(const char* Table) { return ufPayableRowCount(Table); }
  // A snapshot of the payment headers, payment lines, bills and vendors. Comparing two of them
  // shows whether a save changed any of these tables.
  std::string Stored() { return ufCompanySnapshot({"APPHD.DB", "APPDT.DB", "RECEHD.DB", "VENDOR.DB"}); }

  TFixtureCompany company;
  std::string vendor;
};

TEST_F(PayableBatchTest, SelectionOnTheCompany) {
  // B1 and B2 sit on either side of the default threshold: 0.0001 is above 0.00001 and is
  // selected, while a zero balance is not.
  AddBill("B1", Currency::FromDouble(0.0001));
  AddBill("B2", 0);
  AddBill("B3", 50, "", EncodeDate(2005, 3, 20));
  AddBill("B4", 50, "", EncodeDate(2005, 3, 21));
  AddVendor("V9", "O'Neil");
  AddBill("B5", 70, "V9");
  AddBill("B6", 30, "", EncodeDate(2026, 4, 1), "RETURN");
  TPayableBatch batch;
  ASSERT_TRUE(batch.CreateWorkTables());
  const std::filesystem::path folder = TPayableBatch::WorkFolder();
  EXPECT_TRUE(std::filesystem::exists(folder / (batch.BillTableName() + ".DAT"))) << folder;
  EXPECT_NE(batch.BillTableName(), batch.CheckTableName());

  EXPECT_EQ(batch.Select({}), 5);
  EXPECT_EQ(Ids(batch), (std::vector<std::string>{"B1", "B3", "B4", "B5", "B6"}));
  // 0.0001 + 50 + 50 + 70 + 30. The RETURN bill counts with its positive balance like the others.
  EXPECT_EQ(batch.TotalDue(), Currency::FromDouble(200.0001));

  TPayableCriteria due;
  // The due date is inclusive: B3 is due on this day and stays, B4 is due one day later and drops
  // out.
  due.DueBefore = EncodeDate(2005, 3, 20);
  // Each Select replaces the rows of the one before it, so the same batch can be reused with new
  // criteria.
  batch.Select(due);
  EXPECT_EQ(Ids(batch), (std::vector<std::string>{"B3"}));

  TPayableCriteria oneil;
  oneil.SelectedVendors = true;
  oneil.VendorFrom = oneil.VendorTo = "O'Neil";
  batch.Select(oneil);
  EXPECT_EQ(Ids(batch), (std::vector<std::string>{"B5"}));

  TPayableCriteria taiwan;
  taiwan.Country = 14;
  batch.Select(taiwan);
  // Only B6, the RETURN bill, is missing compared with the selection without criteria.
  EXPECT_EQ(Ids(batch), (std::vector<std::string>{"B1", "B3", "B4", "B5"}));

  batch.Select({});
  // B3 and B4 both have 50, so only the two ends of the order are checked: 0.0001 first and 70
  // last.
  batch.Sort("Balance");
  EXPECT_EQ(Ids(batch).front(), "B1");
  EXPECT_EQ(Ids(batch).back(), "B5");
  batch.Sort("Recehd_ID");
  EXPECT_EQ(Ids(batch).back(), "B6");
}

TEST_F(PayableBatchTest, WorkTablesGoWithTheBatch) {
  std::filesystem::path bills, checks;
  {
    TPayableBatch batch;
    ASSERT_TRUE(batch.CreateWorkTables());
    // The paths are taken while the batch is alive because the table names come from it. The files
    // are looked for again after the inner scope has destroyed it.
    bills = std::filesystem::path(TPayableBatch::WorkFolder()) / (batch.BillTableName() + ".DAT");
    checks = std::filesystem::path(TPayableBatch::WorkFolder()) / (batch.CheckTableName() + ".DAT");
    EXPECT_TRUE(std::filesystem::exists(bills));
    EXPECT_TRUE(std::filesystem::exists(checks));
  }
  EXPECT_FALSE(std::filesystem::exists(bills));
  EXPECT_FALSE(std::filesystem::exists(checks));
}

TEST_F(PayableBatchTest, SpreadingThePaidAmount) {
  AddBill("B1", 60);
  AddBill("B2", 70);
  TPayableBatch batch;
  // Of the 100 paid, B1 takes its full 60 and B2 gets the remaining 40 of its 70, so only B1 is
  // paid in full.
  ASSERT_NO_FATAL_FAILURE(SelectAndPay(batch, 100));
  TPaymentApplication& app = batch.Application();
  EXPECT_EQ(app.Rows()[0].Applied, Currency(60));
  EXPECT_EQ(app.Rows()[1].Applied, Currency(40));
  EXPECT_TRUE(app.Rows()[0].PaidInFull);
  EXPECT_FALSE(app.Rows()[1].PaidInFull);
  EXPECT_EQ(app.Remaining(), Currency(0));
  // The work table holds what the engine applied.
  ASSERT_TRUE(batch.Bills().Locate("RECEHD_ID", Variant("B2"), {}));
  EXPECT_EQ(batch.Bills().FieldByName("APPL_AMT")->AsCurrency(), Currency(40));
  ASSERT_TRUE(batch.Bills().Locate("RECEHD_ID", Variant("B1"), {}));
  EXPECT_TRUE(batch.Bills().FieldByName("PAY_TAG")->AsBoolean());
  // Nothing left to spread.
  EXPECT_EQ(app.upAutoApply(true).Message, "No paid amount remains for applying...");
  // Typed amounts: over the due amount, over the paid amount.
  app.upAutoApply(false);
  // The first limit is the bill's own due amount: 80 is more than the 70 open on B2.
  EXPECT_EQ(app.SetApplied(1, 80).Message,
            "Paid amount error...\r\rIt must be less than or equal to Balance Amount minus Discount Amount.");
  ASSERT_TRUE(app.SetApplied(0, 60));
  // The second limit is the paid total. With 60 already on B1 only 40 of the 100 is left, so 50 is
  // refused although B2 itself could take it.
  EXPECT_EQ(app.SetApplied(1, 50).Message, "Paid amount error...\r\rIt must be less than or equal to Total Paid Amount.");
  // Paid 0: tagging a bill makes the paid amount follow.
  TPayableBatch follow;
  // A second batch can select the same bills because the first was never saved and its amounts
  // exist only in its own work tables.
  ASSERT_TRUE(follow.CreateWorkTables());
  follow.Select({});
  follow.Application().SetPaidFollowsApplied(true);
  follow.Application().TagChange(0, true);
  EXPECT_EQ(follow.Application().PaidTotal(), Currency(60));
  // Nothing of it reached the company's bills.
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "B1").Money("APPL_AMT"), Currency(0));
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "B1").Text("APPHD_ID"), "");
}

TEST_F(PayableBatchTest, ChecksPerVendorAndLimit) {
  for (int i = 1; i <= 6; ++i) AddBill("A" + std::to_string(i), 10);
  AddVendor("V9", "Second Vendor");
  AddBill("C1", 20, "V9");
  TPayableBatch batch;
  // 80 covers every bill in full, six of 10 and one of 20, so no bill is left off a check for lack
  // of money.
  ASSERT_NO_FATAL_FAILURE(SelectAndPay(batch, 80));
  ASSERT_TRUE(batch.upBuildChecks(1));
  ASSERT_EQ(batch.CheckList().size(), 3u);
  EXPECT_EQ(batch.CheckList()[0].Bills.size(), 5u);
  EXPECT_EQ(batch.CheckList()[1].Bills.size(), 1u);
  // The fixture vendor's six bills fill one check of five and one of a single bill, which makes
  // the other vendor's check the third.
  EXPECT_EQ(batch.CheckList()[2].Header.Text("VEND_ID"), "V9");
  EXPECT_EQ(batch.CheckList()[0].Header.Money("PAID_AMT"), Currency(50));
  EXPECT_EQ(batch.CheckList()[2].Header.Text("PAY_NAME"), "Second Vendor");
  // The check work table and the bills' check keys.
  int checks = 0;
  for (batch.Checks().First(); !batch.Checks().Eof(); batch.Checks().Next()) ++checks;
  EXPECT_EQ(checks, 3);
  ASSERT_TRUE(batch.Bills().Locate("RECEHD_ID", Variant("C1"), {}));
  EXPECT_EQ(batch.Bills().FieldByName("APPHD_ID")->AsString(), batch.CheckList()[2].Key());

  ProgramSettings().gCountry = 14;
  // Building again replaces the earlier checks instead of adding to them. At this country's higher
  // limit the six bills fit on one check, so three checks become two.
  ASSERT_TRUE(batch.upBuildChecks(14));
  EXPECT_EQ(batch.CheckList().size(), 2u);
  EXPECT_EQ(batch.CheckList()[0].Header.Text("PAID_TYPE"), "");

  // Deleting a check takes its bills out of the batch.
  const std::size_t before = batch.RowCount();
  // The deleted check carried all six bills of 10, so the applied total falls from 80 to 20 and
  // the work table loses six rows.
  batch.upDeleteCheck(0);
  EXPECT_EQ(batch.CheckList().size(), 1u);
  EXPECT_EQ(batch.Application().AppliedTotal(), Currency(20));
  int bills = 0;
  for (batch.Bills().First(); !batch.Bills().Eof(); batch.Bills().Next()) ++bills;
  EXPECT_EQ(bills, static_cast<int>(before) - 6);
}

TEST_F(PayableBatchTest, DeletingACheckTakesItsBillsOut) {
  for (const char* key : {"B1", "B2", "B3"}) AddBill(key, 10);
  AddVendor("V9", "Second Vendor");
  AddBill("C1", 20, "V9");
  TPayableBatch batch;
  ASSERT_NO_FATAL_FAILURE(SelectAndPay(batch, 50));
  ASSERT_TRUE(batch.upBuildChecks(1));
  ASSERT_EQ(batch.CheckList().size(), 2u);
  ASSERT_EQ(batch.CheckList()[0].Bills.size(), 3u);
  // A copy is kept because the check leaves the list on the next line, and its key is needed later
  // to show that the work table row went too.
  const std::string deleted = batch.CheckList()[0].Key();
  batch.upDeleteCheck(0);
  // The batch keeps only the other vendor's check and bill.
  ASSERT_EQ(batch.CheckList().size(), 1u);
  EXPECT_EQ(batch.CheckList()[0].Header.Text("VEND_ID"), "V9");
  std::vector<std::string> left;
  for (batch.Bills().First(); !batch.Bills().Eof(); batch.Bills().Next()) {
    left.push_back(batch.Bills().FieldByName("RECEHD_ID")->AsString());
  }
  EXPECT_EQ(left, std::vector<std::string>{"C1"});
  EXPECT_FALSE(batch.Checks().Locate("APPHD_ID", Variant(deleted), {}));
  ASSERT_TRUE(batch.SaveAll());
  EXPECT_EQ(Rows("APPHD.DB"), 1);
  // Bills removed with their check are not paid by the save: they keep their balance of 10, while
  // C1 goes to zero.
  for (const char* key : {"B1", "B2", "B3"}) EXPECT_EQ(ufCompanyRow("RECEHD.DB", key).Money("BALANCE"), Currency(10));
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "C1").Money("BALANCE"), Currency(0));
}

TEST_F(PayableBatchTest, SelectStoresDiscountAndPaymentOnce) {
  AddBill("B1", 100);
  AddBill("B2", 40, "", EncodeDate(2026, 4, 2));
  TPayableBatch batch;
  ASSERT_TRUE(batch.CreateWorkTables());
  ASSERT_EQ(batch.Select({}), 2);
  TPaymentApplication& app = batch.Application();
  // 135 is the cash alone: 95 for B1 and 40 for B2. The discount of 5 is not part of it but still
  // settles B1, since 95 + 5 = 100.
  app.SetPaidTotal(135);
  ASSERT_TRUE(app.SetDiscount(0, 5));
  ASSERT_TRUE(app.SetApplied(0, 95));
  ASSERT_TRUE(app.SetApplied(1, 40));
  ASSERT_TRUE(batch.upBuildChecks(1));
  ASSERT_EQ(batch.CheckList().size(), 1u);
  const std::string key = batch.CheckList()[0].Key();

  // Save stores the check; Select after it pays nothing twice.
  ASSERT_TRUE(batch.SaveChecks({0}));
  const std::string afterSave = Stored();
  const TStoreResult all = batch.SaveAll();
  ASSERT_TRUE(all) << all.Message;
  EXPECT_EQ(Stored(), afterSave);

  const TDocRow bill = ufCompanyRow("RECEHD.DB", "B1");
  EXPECT_EQ(bill.Money("BALANCE"), Currency(0));
  EXPECT_TRUE(bill.Flag("PAY_TAG"));
  // The check key is written to the bill's row in the work table only. In the company's tables the
  // link between payment and bill is the APPDT line.
  EXPECT_EQ(bill.Text("APPHD_ID"), "");
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "B2").Money("BALANCE"), Currency(0));
  const std::vector<TDocRow> lines = ufCompanyRowsWhere("APPDT.DB", "APPHD_ID", key);
  ASSERT_EQ(lines.size(), 2u);
  for (const TDocRow& line : lines) {
    // The order of the stored lines is not assumed, so B1's line is picked out by its key.
    if (line.Text("RECEHD_ID") != "B1") continue;
    EXPECT_EQ(line.Money("ADJ_AMT"), Currency(5));
    EXPECT_EQ(line.Money("APPL_AMT"), Currency(95));
  }
  const TDocRow header = ufCompanyRow("APPHD.DB", key);
  EXPECT_EQ(header.Money("PAID_AMT"), Currency(135));
  EXPECT_EQ(header.Money("ADJ_AMT"), Currency(5));
  EXPECT_EQ(header.Money("BALANCE"), Currency(0));
  EXPECT_EQ(header.Text("BAT"), "N");
  // The vendor is owed less by the cash and the discount together: 135 + 5 = 140.
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", vendor).Money("CURR_BAL"), Currency(1000 - 140));
  // The stored payment keeps the rules every payment writer keeps.
  std::map<std::string, std::unique_ptr<TCTable>> open;
  // Opens each table on first request and hands back the same one afterwards. The map owns the
  // tables through pointers, so references given out earlier stay valid as more are added.
  const TTableOpener opener = [&](std::string_view Name) -> TCTable& {
    auto& table = open[std::string(Name)];
    if (!table) {
      table = std::make_unique<TCTable>(nullptr);
      upOpenCompanyTable(*table, Name);
    }
    return *table;
  };
  EXPECT_EQ(ufPaymentInvariantFaults(TPaymentSide::Payable, opener, key), std::vector<std::string>{});
}

TEST_F(PayableBatchTest, DiscountOnlyBillRidesOnItsVendorsCheck) {
  AddBill("B1", 100);
  AddBill("B2", 50);
  TPayableBatch batch;
  ASSERT_TRUE(batch.CreateWorkTables());
  batch.Select({});
  batch.Application().SetPaidTotal(100);
  ASSERT_TRUE(batch.Application().SetApplied(0, 100));
  // B2 gets a discount but no money. It still belongs on a check, because the same vendor already
  // has one for B1.
  ASSERT_TRUE(batch.Application().SetDiscount(1, 3));
  ASSERT_TRUE(batch.upBuildChecks(1));
  ASSERT_EQ(batch.CheckList().size(), 1u);
  EXPECT_EQ(batch.CheckList()[0].Bills.size(), 2u);
  EXPECT_EQ(batch.CheckList()[0].Header.Money("ADJ_AMT"), Currency(3));
  ASSERT_TRUE(batch.SaveAll());
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "B2").Money("BALANCE"), Currency(47));
  // 100 paid plus 3 discount. B2 itself drops by the discount only, from 50 to 47.
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", vendor).Money("CURR_BAL"), Currency(1000 - 103));
}

TEST_F(PayableBatchTest, PostingFlagFollowsTheCutOff) {
  struct TCase {
    TDateTime PaidDate;
    const char* Flag;
  };
  // Both sides of the boundary: a payment dated the day before the cut-off gets an empty flag, and
  // one dated on the cut-off day already gets "0".
  const TCase cases[] = {{fixture::CutOffDate() - 1, ""}, {fixture::CutOffDate(), "0"}};
  int n = 0;
  for (const TCase& c : cases) {
    const std::string key = "P" + std::to_string(++n);
    AddBill(key, 10);
    TPayableBatch batch;
    ASSERT_TRUE(batch.CreateWorkTables());
    // Exactly one row in each round: the bill of the first round was paid by its save and no
    // longer passes the balance threshold.
    ASSERT_EQ(batch.Select({}), 1);
    batch.Application().SetPaidTotal(10);
    batch.Application().upAutoApply(true);
    ASSERT_TRUE(batch.upBuildChecks(1));
    // The date can be set only after the checks are built, since it belongs to a check's header.
    batch.SetCheckField(0, "PAID_DATE", Variant::FromDate(c.PaidDate));
    ASSERT_TRUE(batch.SaveAll());
    EXPECT_EQ(ufCompanyRow("APPHD.DB", batch.CheckList()[0].Key()).Text("POST_FLAG"), c.Flag);
  }
}

TEST_F(PayableBatchTest, FailureInSelectStoresNothing) {
  AddBill("B1", 60);
  AddBill("B2", 70);
  AddVendor("V9", "Second Vendor");
  AddBill("C1", 20, "V9");
  const std::string before = Stored();
  TDocumentStoreEnv env;
  int writes = 0;
  // The hook runs before each table write and throws on the sixth, after some rows have already
  // been written. This is what shows that the earlier writes are rolled back across both vendors'
  // checks.
  env.BeforeWrite = [&](const std::string& Table) {
    if (++writes == 6) throw std::runtime_error("disk full in " + Table);
  };
  TPayableBatch batch(env);
  ASSERT_NO_FATAL_FAILURE(SelectAndPay(batch, 150));
  ASSERT_TRUE(batch.upBuildChecks(1));
  const TStoreResult failed = batch.SaveAll();
  EXPECT_FALSE(failed);
  // The exception does not escape SaveAll; its text comes back in the result's message.
  EXPECT_NE(failed.Message.find("disk full"), std::string::npos);
  EXPECT_EQ(Stored(), before);
  // The flag must stay false after the rollback, or the second attempt would skip the check as
  // already saved.
  EXPECT_FALSE(batch.CheckList()[0].Stored);
  // Tried again without the fault, everything is stored once.
  writes = -1000;
  ASSERT_TRUE(batch.SaveAll());
  // 60 + 70 for this vendor and 20 for V9, each taken off once in spite of the two attempts.
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", vendor).Money("CURR_BAL"), Currency(1000 - 130));
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", "V9").Money("CURR_BAL"), Currency(1000 - 20));
}

TEST_F(PayableBatchTest, RightsAreChecked) {
  AddBill("B1", 60);
  TPayableBatch batch;
  ASSERT_NO_FATAL_FAILURE(SelectAndPay(batch, 60));
  ASSERT_TRUE(batch.upBuildChecks(1));
  // Rights count only while a password is required, so the setting is turned on together with an
  // empty set of rights, after the checks have been built.
  ProgramSettings().gPasswordRequired = true;
  TUserRights none;
  upSetProgramRights(none);
  const std::string before = Stored();
  EXPECT_FALSE(batch.SaveAll());
  EXPECT_EQ(Stored(), before);
  // The setting is global and the fixture does not reset it. The checks above use EXPECT, so this
  // line is reached even when one of them fails.
  ProgramSettings().gPasswordRequired = false;
}

TEST_F(PayableBatchTest, AnotherWorkstationPaidTheBillFirst) {
  AddBill("B1", 60);
  TPayableBatch batch;
  ASSERT_NO_FATAL_FAILURE(SelectAndPay(batch, 60));
  ASSERT_TRUE(batch.upBuildChecks(1));

  // The payment is made in another process and waited for, so it is complete before this batch
  // saves. The batch still holds B1 as it was selected, with 60 open.
  ASSERT_EQ(ufPayElsewhere(company.CompanyFolder(), vendor, 60), "paid");
  const TStoreResult refused = batch.SaveAll();
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Refusal, TStoreRefusal::Changed);
  // The message names the bill by its number, which the test rows form as "R" plus the key.
  EXPECT_NE(refused.Message.find("RB1"), std::string::npos) << refused.Message;
  // Only the other workstation's payment is stored: the bill paid once.
  EXPECT_EQ(Rows("APPHD.DB"), 1);
  EXPECT_EQ(Rows("APPDT.DB"), 1);
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "B1").Money("BALANCE"), Currency(0));
  // 1000 less a single 60. A second payment from the refused batch would have left 880.
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", vendor).Money("CURR_BAL"), Currency(940));
}

}  // namespace
}  // namespace norvik::test
