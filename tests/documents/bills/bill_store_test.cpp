// Bills against the fixture company: the due amount spread over expense
// accounts and jobs, payments entered on the bill and cut to its balance,
// the vendor's balance, the posting of a bill and its payments (and that a
// second run draws no number), the number check, cancel, delete guards and
// a failed save that leaves nothing behind.

#include "documents/bill_store.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/posting.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Amounts are written as text and parsed with the default format settings, so 39.99 needs no
// double literal and no case depends on the program's separators.
Currency Amt(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

// One expense line for NewBill. An empty JobNo leaves the line without a job.
struct TExpense {
  const char* AcctNo;
  const char* Amount;
  const char* JobNo;
};

// Gives each case a fixture company, a store working on it, and helpers that read the tables
// directly. Expectations can so be checked against what was written and not against what the bill
// object in memory says.
class BillStoreTest : public ::testing::Test {
 protected:
  BillStoreTest() {
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gCountry = 24;
    s.gReceiveNo = "Sequential";
    // The payment environment is handed to NewPayment, Load and Cancel. Its date is fixed so that
    // results do not change with the day of the run.
    env.TypeList = ufPaymentTypeList("");
    env.FirstPaidType = "Check";
    env.Now = EncodeDate(2026, 3, 10);
    // Job J1 and bank BK1 are what the expense lines and payments below refer to; the bank's
    // account 1120 is later expected on the payment header.
    Append("JOB.DB", {{"JOB_ID", Variant("JB0001")}, {"JOB_NO", Variant("J1")}, {"JOB_DESC", Variant("Job one")}});
    Append("BANK.DB", {{"BANK_ID", Variant("BK0001")}, {"BANK_NO", Variant("BK1")}, {"BANK_NAME", Variant("First")},
                       {"ACCT_NO", Variant("1120")}});
    vendorName = Field("VENDOR.DB", company.VendorId(), "VEND_NAME");
    // Cases compare with this starting balance, so they hold whatever the fixture vendor owes at
    // first.
    vendorBalance0 = VendorBalance();
  }

  // Hands out one table object per name and refreshes it on reuse, so rows the store has written
  // since are seen. The cursor and index are shared by all callers, and the search goes by name
  // alone: Ids matters only on the first opening.
  TCTable& Open(std::string_view Name, bool Ids = false) {
    for (auto& t : open) {
      if (t->TableName() == Name) {
        t->Refresh();
        return *t;
      }
    }
    auto t = std::make_unique<TCTable>(nullptr);
    t->SetDatabaseName(Ids ? "dbaseID" : "Norvikdbase");
    t->SetTableName(std::string(Name));
    t->Open();
    // The tables are held by pointer, so references given out earlier stay valid when the vector
    // grows.
    open.push_back(std::move(t));
    return *open.back();
  }

  // Posts a row straight into the table, without the store's checks or numbering.
  void Append(const char* Table, const std::vector<std::pair<const char*, Variant>>& Values) {
    TCTable& t = Open(Table);
    t.Append();
    for (const auto& [name, value] : Values) t.FieldByName(name)->SetAsVariant(value);
    t.Post();
  }

  // Finds a row by its primary key. "(none)" tells a missing row from an empty field, and the
  // delete and rollback checks rely on that. Currency fields go through ToString, so a hundred
  // reads "100" and not "100.00".
  std::string Field(const char* Table, const std::string& Key, const char* Name) {
    TCTable& t = Open(Table);
    // The table object is shared, so the index is set back to the primary one before the key
    // search.
    t.SetIndexName("");
    if (!t.FindKey({Variant(Key)})) return "(none)";
    TField* f = t.FieldByName(Name);
    return f->DataType() == ftCurrency ? ToString(f->AsCurrency()) : f->AsString();
  }

  // Rows of Table whose Field holds Value.
  int Count(const char* Table, const char* Name, const std::string& Value) {
    TCTable& t = Open(Table);
    t.SetIndexName("");
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) n += t.FieldByName(Name)->AsString() == Value ? 1 : 0;
    return n;
  }

  int Rows(const char* Table) {
    TCTable& t = Open(Table);
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) ++n;
    return n;
  }

  // A snapshot of the number counters by name; two equal snapshots show that no number was drawn
  // in between.
  std::map<std::string, std::string> Counters() {
    std::map<std::string, std::string> values;
    TCTable& t = Open("ID.DB", true);
    for (t.First(); !t.Eof(); t.Next()) {
      values[t.FieldByName("ID_NAME")->AsString()] = t.FieldByName("Value")->AsString();
    }
    return values;
  }

  // Reads the stored vendor row each time, so it shows what a save really wrote.
  Currency VendorBalance() { return Amt(Field("VENDOR.DB", company.VendorId(), "CURR_BAL").c_str()); }

  // A new bill of the fixture vendor dated 2026-03-10, due Total, spread as
  // Lines says.
  TBill NewBill(const char* Total, const std::vector<TExpense>& Lines) {
    TBill bill;
    EXPECT_TRUE(store.NewBill(bill));
    bill.Header.Set("RECE_DATE", Variant::FromDate(EncodeDate(2026, 3, 10)));
    EXPECT_TRUE(store.SelectVendor(bill, vendorName));
    // The due amount has to come before the lines: without one, expense lines are refused, and an
    // account typed on a line takes what is still left of it.
    EXPECT_EQ(ufSetBillDueAmount(bill, Amt(Total)), "");
    for (const TExpense& e : Lines) {
      std::size_t i = 0;
      EXPECT_TRUE(store.NewLine(bill, i));
      TDocRow account;
      const bool found = store.FindDetailAccount(e.AcctNo, account);
      EXPECT_EQ(ufSetExpenseAccount(bill, i, e.AcctNo, found ? &account : nullptr), "") << e.AcctNo;
      // The account has already filled the line with the rest of the due amount, so the wanted
      // amount is set after it: with 100 due, a first line gets 100 and is then put to 60.
      EXPECT_EQ(ufSetExpenseAmount(bill, i, Amt(e.Amount)), "");
      upSetExpenseJob(bill, i, e.JobNo);
      bill.Lines[i].Set("ACCT_DESC", std::string("Expense ") + e.AcctNo);
    }
    return bill;
  }

  // Adds one payment and returns its index in the entries. Type 0 keeps the type a new payment
  // starts with and is paid from bank BK1; type 3 is used below as a discount.
  std::size_t Pay(TBill& Bill, int Type, const char* Typed) {
    std::size_t i = 0;
    EXPECT_TRUE(store.NewPayment(Bill, env, i));
    TPaymentEntry& e = Bill.Payments.Entries[i];
    e.Line.Set("PAID_DATE", Variant::FromDate(EncodeDate(2026, 3, 12)));
    // Numbered by position, CHK1 and CHK2; the audit case looks for these texts.
    e.Line.Set("REF_NO", "CHK" + std::to_string(i + 1));
    if (Type == 0) e.Line.Set("BANK_NO", "BK1");
    if (Type != 0) upSetPaymentType(ufPaidBill(Bill), Bill.Payments, i, Type, env);
    // Typed is only a request: the amount is cut to the open balance of the bill, so callers check
    // what was entered.
    upEnterPaymentAmount(ufPaidBill(Bill), Bill.Payments, i, Amt(Typed));
    return i;
  }

  // Members are destroyed in reverse order, so the open tables go before the company whose files
  // they read. Keep company first and open last.
  TFixtureCompany company;
  TBillStore store;
  TPaymentEnv env;
  std::string vendorName;
  Currency vendorBalance0;
  std::vector<std::unique_ptr<TCTable>> open;
};

TEST_F(BillStoreTest, TheDueAmountMustBeSpreadExactlyOverTheExpenseLines) {
  // 60 + 40 equals the due 100, so the bill is accepted; unpaid, it raises the vendor's balance by
  // the full amount.
  TBill bill = NewBill("100", {{"6100", "60", ""}, {"6200", "40", "J1"}});
  TStoreResult saved = store.Save(bill);
  ASSERT_TRUE(saved) << saved.Message;
  const std::string key = bill.Key();
  EXPECT_EQ(Field("RECEHD.DB", key, "TRAN_TYPE"), "AP EXPENSE");
  EXPECT_EQ(Field("RECEHD.DB", key, "SUBTOTAL"), "100");
  EXPECT_EQ(Field("RECEHD.DB", key, "BALANCE"), "100");
  EXPECT_EQ(Field("RECEHD.DB", key, "APPL_AMT"), "0");
  EXPECT_EQ(Field("RECEHD.DB", key, "POST_FLAG"), "0");
  EXPECT_EQ(Field("EXPEDT.DB", bill.Lines[1].Text("EXPEDT_ID"), "JOB_NO"), "J1");
  EXPECT_EQ(Field("EXPEDT.DB", bill.Lines[1].Text("EXPEDT_ID"), "ACCT_NAME"), "Office Expenses");
  EXPECT_EQ(Field("EXPEDT.DB", bill.Lines[0].Text("EXPEDT_ID"), "RECEHD_ID"), key);
  EXPECT_EQ(VendorBalance(), vendorBalance0 + Amt("100"));

  // 60 + 39.99 is 99.99, one cent short, which is enough for a refusal. The underscore is there
  // because short is a keyword.
  TBill short_ = NewBill("100", {{"6100", "60", ""}, {"6200", "39.99", "J1"}});
  TStoreResult refused = store.Save(short_);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Message, "Invalid accounts distribution.\rThe sum of all Expenses must equal to Due Amount.");
  // The refusal must come before anything is written: no header under this key, and the vendor
  // owes the first bill alone.
  EXPECT_EQ(Field("RECEHD.DB", short_.Key(), "RECEHD_ID"), "(none)");
  EXPECT_EQ(VendorBalance(), vendorBalance0 + Amt("100"));

  // A negative due amount is refused, typed or stored.
  EXPECT_EQ(ufSetBillDueAmount(short_, Amt("-5")), "Please enter positive value.");
  EXPECT_EQ(short_.Header.Money("TOTAL"), Amt("100"));
  TBill negative = NewBill("0", {});
  // Set directly in the header, past the check made on typing, so that Save has to refuse it by
  // itself.
  negative.Header.Set("TOTAL", Amt("-5"));
  EXPECT_EQ(store.Save(negative).Message, "Please enter positive value.");
  EXPECT_EQ(Field("RECEHD.DB", negative.Key(), "RECEHD_ID"), "(none)");
}

TEST_F(BillStoreTest, AnAccountFillsTheRestOfTheDueAmountAndOnlyDetailAccountsAreTaken) {
  TBill bill = NewBill("100", {{"6100", "60", ""}});
  std::size_t i = 0;
  ASSERT_TRUE(store.NewLine(bill, i));
  TDocRow account;
  ASSERT_TRUE(store.FindDetailAccount("6200", account));
  EXPECT_EQ(ufSetExpenseAccount(bill, i, "6200", &account), "");
  // The due 100 less the 60 on the first line.
  EXPECT_EQ(bill.Lines[i].Money("AMOUNT"), Amt("40"));
  EXPECT_EQ(bill.Header.Money("SUBTOTAL"), Amt("100"));
  // A line with an amount keeps it.
  ASSERT_TRUE(store.FindDetailAccount("8100", account));
  EXPECT_EQ(ufSetExpenseAccount(bill, 0, "8100", &account), "");
  EXPECT_EQ(bill.Lines[0].Money("AMOUNT"), Amt("60"));
  // A summary account or an unknown one is no expense account.
  EXPECT_FALSE(store.FindDetailAccount("6000", account));
  EXPECT_FALSE(store.FindDetailAccount("6999", account));
  EXPECT_EQ(ufSetExpenseAccount(bill, 0, "6000", nullptr), "Invalid account number.");
  EXPECT_EQ(ufSetExpenseAmount(bill, 0, Amt("-1")), "Please enter positive value.");
  // A bill without a due amount takes no expense lines, as there is nothing to spread.
  TBill empty;
  EXPECT_EQ(ufExpenseLinesRefusal(empty), "Please enter Due Amount.");
}

TEST_F(BillStoreTest, APaymentIsCutToTheBalanceAndBothPostWithTheVendorSettled) {
  TBill bill = NewBill("100", {{"6100", "60", ""}, {"6200", "40", "J1"}});
  // Saved unpaid first, so the second save has to add a payment to a stored bill and take the
  // vendor's balance back down.
  ASSERT_TRUE(store.Save(bill));
  // 150 against an open balance of 100 becomes 100 on the line and on the payment header, and the
  // bill is settled.
  const std::size_t p = Pay(bill, 0, "150");
  EXPECT_EQ(bill.Payments.Entries[p].Line.Money("APPL_AMT"), Amt("100"));
  EXPECT_EQ(bill.Payments.Entries[p].Header.Money("PAID_AMT"), Amt("100"));
  EXPECT_EQ(bill.Header.Money("BALANCE"), Amt("0"));
  TStoreResult saved = store.Save(bill);
  ASSERT_TRUE(saved) << saved.Message;
  const std::string key = bill.Key();
  const std::string line = bill.Payments.Entries[p].Line.Text("APPDT_ID");
  const std::string header = bill.Payments.Entries[p].Line.Text("APPHD_ID");
  EXPECT_EQ(Field("RECEHD.DB", key, "BALANCE"), "0");
  EXPECT_EQ(Field("APPHD.DB", header, "PAID_AMT"), "100");
  EXPECT_EQ(Field("APPHD.DB", header, "APPLIED"), "100");
  // Nobody typed this account; it is the one of bank BK1.
  EXPECT_EQ(Field("APPHD.DB", header, "ACCT_NO"), "1120");
  EXPECT_EQ(Field("APPDT.DB", line, "RECEHD_ID"), key);
  EXPECT_EQ(VendorBalance(), vendorBalance0);

  // A bill with a payment is not deleted, and nothing is written for it.
  const int history = Rows("DELHIST.DB");
  // The row count of DELHIST.DB is taken before the attempt, because a delete that succeeds leaves
  // a row there.
  TStoreResult refused = store.Delete(bill);
  EXPECT_EQ(refused.Refusal, TStoreRefusal::HasPayments);
  EXPECT_EQ(refused.Message, "This transaction had payments.\rPlease delete the payments first.");
  EXPECT_EQ(Rows("DELHIST.DB"), history);
  EXPECT_EQ(Field("RECEHD.DB", key, "RECEHD_ID"), key);

  const TPostingOutcome first = ufPostToGeneralLedger();
  EXPECT_FALSE(first.Errors);
  // The bill and the payment header are one document each; the payment's line is not counted on
  // its own.
  EXPECT_EQ(first.Posted, 2);
  const std::string billJournal = Field("RECEHD.DB", key, "JOURHD_ID");
  const std::string paymentJournal = Field("APPHD.DB", header, "JOURHD_ID");
  EXPECT_EQ(Field("JOURHD.DB", billJournal, "Post_Code"), "BL");
  EXPECT_EQ(Field("JOURHD.DB", paymentJournal, "Jour_Type"), "CD");
  EXPECT_EQ(Field("JOURHD.DB", billJournal, "Total_Debit_Amt"), "100");
  EXPECT_EQ(Field("JOURHD.DB", paymentJournal, "Total_Credit_Amt"), "100");
  // The job goes with its expense line into the journal.
  EXPECT_EQ(Count("JOURDT.DB", "JOB_NO", "J1"), 1);
  // Posting writes journals and leaves the vendor's balance alone; the two saves had already moved
  // it up and down by 100.
  EXPECT_EQ(VendorBalance(), vendorBalance0);
}

TEST_F(BillStoreTest, TwoKindsOfPaymentPostOnceAndASecondRunDrawsNoNumber) {
  TBill bill = NewBill("100", {{"6100", "60", ""}, {"6200", "40", "J1"}});
  // Both payments are entered before the first save, so bill and payments are stored together: 70
  // + 30 settles the 100.
  Pay(bill, 0, "70");
  Pay(bill, 3, "30");  // a discount
  EXPECT_EQ(bill.Header.Money("BALANCE"), Amt("0"));
  ASSERT_TRUE(store.Save(bill));
  const TPaymentEntry& payment = bill.Payments.Entries[0];
  const TPaymentEntry& discount = bill.Payments.Entries[1];
  // The payment is journalled through its header; only the discount line is
  // an adjustment of its own.
  EXPECT_EQ(Field("APPDT.DB", payment.Line.Text("APPDT_ID"), "POST_FLAG"), "");
  EXPECT_EQ(Field("APPHD.DB", payment.Line.Text("APPHD_ID"), "POST_FLAG"), "0");
  EXPECT_EQ(Field("APPDT.DB", discount.Line.Text("APPDT_ID"), "POST_FLAG"), "0");
  // A discount moves no money, so it gets no payment header.
  EXPECT_EQ(Field("APPHD.DB", discount.Line.Text("APPHD_ID"), "APPHD_ID"), "(none)");
  EXPECT_EQ(VendorBalance(), vendorBalance0);

  const TPostingOutcome first = ufPostToGeneralLedger();
  EXPECT_FALSE(first.Errors);
  EXPECT_EQ(first.Posted, 3);  // the bill, the payment, the discount
  EXPECT_EQ(Field("APPDT.DB", discount.Line.Text("APPDT_ID"), "POST_FLAG"), "1");
  const int journals = Rows("JOURHD.DB");
  // Taken after the first run. A second run that drew a number without using it would leave the
  // journals equal and show up only in the counters.
  const auto counters = Counters();
  const TPostingOutcome second = ufPostToGeneralLedger();
  EXPECT_FALSE(second.Errors);
  EXPECT_EQ(second.Posted, 0);
  EXPECT_EQ(Rows("JOURHD.DB"), journals);
  EXPECT_EQ(Counters(), counters);
}

TEST_F(BillStoreTest, EditingTheDueAmountAfterAPaymentKeepsWhatWasPaid) {
  TBill bill = NewBill("100", {{"6100", "100", ""}});
  Pay(bill, 0, "30");
  ASSERT_TRUE(store.Save(bill));
  EXPECT_EQ(VendorBalance(), vendorBalance0 + Amt("70"));
  // Loaded into a fresh bill, so that what was paid has to come from the tables and not from the
  // object that was saved.
  TBill again;
  ASSERT_TRUE(store.Load(bill.Key(), again, env));
  ASSERT_EQ(again.Payments.Entries.size(), 1u);
  EXPECT_EQ(again.Header.Money("APPL_AMT"), Amt("30"));
  EXPECT_EQ(ufSetBillDueAmount(again, Amt("120")), "");
  // The single line has to follow the new due amount, or the save would be refused as not spread
  // exactly.
  EXPECT_EQ(ufSetExpenseAmount(again, 0, Amt("120")), "");
  // 120 due less the 30 already paid.
  EXPECT_EQ(again.Header.Money("BALANCE"), Amt("90"));
  ASSERT_TRUE(store.Save(again));
  EXPECT_EQ(Field("RECEHD.DB", bill.Key(), "BALANCE"), "90");
  EXPECT_EQ(Field("RECEHD.DB", bill.Key(), "OLD_BAL"), "90");
  // The vendor's balance moves by the difference: it stood 70 above the start, and the save adds
  // 20, not another 90.
  EXPECT_EQ(VendorBalance(), vendorBalance0 + Amt("90"));
}

TEST_F(BillStoreTest, ABillNumberIsOneBillsButAReceivingMayShareIt) {
  TBill first = NewBill("10", {{"6100", "10", ""}});
  ASSERT_TRUE(store.Save(first));
  TBill second = NewBill("10", {{"6100", "10", ""}});
  // Replaces the number the second bill drew with the one the first bill has stored.
  second.Header.Set("RECE_NO", first.Number());
  TStoreResult refused = store.Save(second);
  EXPECT_EQ(refused.Refusal, TStoreRefusal::NumberExists);
  EXPECT_EQ(refused.Message, "No. " + first.Number() + " already exist.\rPlease enter a different number.");
  // Receivings are kept in the same table as bills, so the number check has to look at the
  // transaction type too. The row is appended directly, as only its number and type matter here.
  Append("RECEHD.DB", {{"RECEHD_ID", Variant("RC0001")}, {"RECE_NO", Variant("R-77")},
                       {"TRAN_TYPE", Variant("RECEIVE")}});
  second.Header.Set("RECE_NO", "R-77");
  EXPECT_TRUE(store.Save(second));
}

TEST_F(BillStoreTest, CancellingANewBillGivesItsNumberBack) {
  TBill bill;
  ASSERT_TRUE(store.NewBill(bill));
  const std::string number = bill.Number();
  // The bill was never saved, so its number is free again, and the next new bill has to draw the
  // same one and leave no gap.
  ASSERT_TRUE(store.Cancel(bill, env));
  TBill next;
  ASSERT_TRUE(store.NewBill(next));
  EXPECT_EQ(next.Number(), number);
}

TEST_F(BillStoreTest, DeletingABillTakesItsLinesBalanceAndJournal) {
  TBill bill = NewBill("100", {{"6100", "60", ""}, {"6200", "40", "J1"}});
  ASSERT_TRUE(store.Save(bill));
  ASSERT_FALSE(ufPostToGeneralLedger().Errors);
  const std::string key = bill.Key();
  const std::string journal = Field("RECEHD.DB", key, "JOURHD_ID");
  // Posting has written to the stored header since the save, the journal's key among it, so the
  // bill is loaded again before it is deleted.
  ASSERT_TRUE(store.Load(key, bill, env));
  ASSERT_TRUE(store.Delete(bill));
  EXPECT_EQ(Field("RECEHD.DB", key, "RECEHD_ID"), "(none)");
  EXPECT_EQ(Count("EXPEDT.DB", "RECEHD_ID", key), 0);
  EXPECT_EQ(VendorBalance(), vendorBalance0);
  // The history row is found under the journal's key and holds the key of the deleted bill.
  EXPECT_EQ(Field("DELHIST.DB", journal, "RECEHD_ID"), key);
  // The journal is looked for only after another posting run, so the case does not say that the
  // delete alone removes it.
  ASSERT_FALSE(ufPostToGeneralLedger().Errors);
  EXPECT_EQ(Field("JOURHD.DB", journal, "JourHd_Id"), "(none)");
}

TEST_F(BillStoreTest, PaymentsWriteAuditRowsWhenTheyAreAddedChangedOrDeleted) {
  // Gives each audit row as one text: type, table, document number, note and form. Rows for tables
  // other than the two payment tables are skipped, so audit rows of other kinds do not disturb the
  // comparison.
  auto rows = [this] {
    std::vector<std::string> out;
    TCTable& audit = Open("AUDITLOG.DB", true);
    for (audit.First(); !audit.Eof(); audit.Next()) {
      const std::string table = audit.FieldByName("table_name")->AsString();
      if (table != "APPHD" && table != "APPDT") continue;
      out.push_back(audit.FieldByName("type")->AsString() + " " + table + " " +
                    audit.FieldByName("doc_no")->AsString() + " " + audit.FieldByName("note")->AsString() + " " +
                    audit.FieldByName("form_name")->AsString());
    }
    return out;
  };
  // The note starts with the vendor's name cut to 30 characters; the amount follows it.
  const std::string note = vendorName.substr(0, 30) + ", ";
  TBill bill = NewBill("100", {{"6100", "100", ""}});
  Pay(bill, 0, "40");
  Pay(bill, 3, "10");  // a discount: no money, no payment header
  ASSERT_TRUE(store.Save(bill));
  // Order matters in the comparison: the header is logged before its line, and the discount has a
  // line only.
  std::vector<std::string> expected{"Add APPHD CHK1 " + note + "40 Bill", "Add APPDT CHK1 " + note + "40 Bill",
                                    "Add APPDT CHK2 " + note + "10 Bill"};
  EXPECT_EQ(rows(), expected);

  // Saved again unchanged: nothing more; a changed amount: that payment.
  ASSERT_TRUE(store.Save(bill));
  EXPECT_EQ(rows().size(), 3u);
  // From 40 to 30; header and line both carry the amount, so each gets an Edit row, while the
  // untouched discount gets none.
  upEnterPaymentAmount(ufPaidBill(bill), bill.Payments, 0, Amt("30"));
  ASSERT_TRUE(store.Save(bill));
  expected.push_back("Edit APPHD CHK1 " + note + "30 Bill");
  expected.push_back("Edit APPDT CHK1 " + note + "30 Bill");
  EXPECT_EQ(rows(), expected);

  // Removing the entry changes the bill in memory; the rows are compared after the save. They come
  // line first, then header, the reverse of adding, with the last saved amount of 30.
  ASSERT_EQ(ufDeletePayment(ufPaidBill(bill), bill.Payments, 0), "");
  ASSERT_TRUE(store.Save(bill));
  expected.push_back("Delete APPDT CHK1 " + note + "30 Bill");
  expected.push_back("Delete APPHD CHK1 " + note + "30 Bill");
  EXPECT_EQ(rows(), expected);
}

TEST_F(BillStoreTest, AFailedSaveLeavesNoBillPaymentOrBalanceBehind) {
  // The hook is given a table name and throws at VENDOR.DB, which makes the save fail partway. The
  // store has to take back whatever it had written by then.
  TBillStore failing({{}, {}, [](const std::string& Table) {
                        if (Table == "VENDOR.DB") throw std::runtime_error("disk full");
                      }});
  TBill bill = NewBill("100", {{"6100", "100", ""}});
  Pay(bill, 0, "40");
  TStoreResult result = failing.Save(bill);
  // The exception does not leave Save: it comes back as a refusal that carries the exception's
  // text.
  EXPECT_EQ(result.Refusal, TStoreRefusal::Failed);
  EXPECT_EQ(result.Message, "disk full");
  EXPECT_EQ(Field("RECEHD.DB", bill.Key(), "RECEHD_ID"), "(none)");
  EXPECT_EQ(Count("EXPEDT.DB", "RECEHD_ID", bill.Key()), 0);
  EXPECT_EQ(Count("APPDT.DB", "RECEHD_ID", bill.Key()), 0);
  EXPECT_EQ(VendorBalance(), vendorBalance0);
  // The objects in memory must be as they were too. With IsNew cleared, the next save would treat
  // rows that were never stored as existing ones.
  EXPECT_TRUE(bill.IsNew);
  EXPECT_TRUE(bill.Payments.Entries[0].IsNew);
  // The same bill saves once the fault is gone.
  EXPECT_TRUE(store.Save(bill));
}

}  // namespace
}  // namespace norvik::test
