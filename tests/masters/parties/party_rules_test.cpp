// The customer and vendor rules on the fixture company: what keeps a party
// from being deleted, what goes with it, when its currency stays, the
// defaults of a new one, the number test on every save path, and the
// History and Aging figures from its documents and payments.

#include <gtest/gtest.h>

#include <functional>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "masters/aging.h"
#include "masters/customer_service.h"
#include "masters/vendor_service.h"
#include "party_rows.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Collects what the services ask, tell and audit, so that a test can compare it. The callbacks
// hold a pointer to this object, so a service built from Env must not outlive the test; here each
// one is a local of the test body.
class PartyRulesTest : public ::testing::Test {
 protected:
  // Each call returns a new environment, but all of them write to the same three lists. Two
  // services in one test therefore share them, and a test clears a list before the step it wants
  // to check.
  TMasterEnv Env() {
    TMasterEnv env;
    // Notes the question first and then answers it with answerYes, which stays true in the tests
    // here, so every question is answered Yes.
    env.Confirm = [this](const std::string& Question) {
      questions.push_back(Question);
      return answerYes;
    };
    env.Inform = [this](const std::string& Message) { messages.push_back(Message); };
    // Keeps three of the six arguments, joined by blanks as type, table and id. The ship-to test
    // searches this text for the table name.
    env.Audit = [this](const std::string&, const std::string& Type, const std::string& Table, const std::string& Id,
                       const std::string&, const std::string&) { audits.push_back(Type + " " + Table + " " + Id); };
    return env;
  }
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::vector<std::string> audits;
  bool answerYes = true;
};

// Stands at namespace level so that the lambdas in the case tables can use it without a capture.
const Currency kFifty = Currency(50);

// ---- Deletes ---------------------------------------------------------------------------------------

struct DeleteCase {
  // Shown by SCOPED_TRACE when a check fails, to tell which case it was.
  const char* Name;
  // Brings the party into the state of the case; gets the party's key once the company has been
  // built.
  std::function<void(const std::string& Id)> Setup;
  const char* Refusal;  // empty: deleted
};

// Runs one delete per case, each on a company of its own. A balance, or a document, receipt or
// batch that is not fully posted, must block it with the matching message; posted rows alone must
// not.
TEST_F(PartyRulesTest, ACustomerWithABalanceOrAPendingDocumentStaysAndOneWithPostedDocumentsOnlyGoes) {
  const char* pending = "Cannot delete this record, because pending transaction exist";
  // Shared by the cases whose posting flag is "0" or "2". A flag of "1" counts as posted and does
  // not block, so "2" shows that the rule is not simply a test for "0".
  const DeleteCase cases[] = {
      {"balance", [](const std::string& Id) { SetMoney("CUSTOMER.DB", "CUST_ID", Id, "CURR_BAL", kFifty); },
       "Can not delete the record, because of open balance"},
      {"unposted invoice", [](const std::string& Id) { AddCustomerDoc(Id, {.No = "I1", .PostFlag = "0"}); }, pending},
      {"changed posted invoice", [](const std::string& Id) { AddCustomerDoc(Id, {.No = "I1", .PostFlag = "2"}); },
       pending},
      {"unposted receipt", [](const std::string& Id) { AddReceipt(Id, {.RefNo = "R1", .PostFlag = "0"}); }, pending},
      {"unposted batch", [](const std::string& Id) { AddBatch("ARBATCH.DB", "CUST_ID", Id, "0"); }, pending},
      {"posted documents only",
       [](const std::string& Id) {
         // All three kinds of row are present with flag "1" and without a balance, so the case
         // proves that their mere existence is no obstacle.
         AddCustomerDoc(Id, {.No = "I1", .PostFlag = "1"});
         AddReceipt(Id, {.RefNo = "R1", .PostFlag = "1"});
         AddBatch("ARBATCH.DB", "CUST_ID", Id, "1");
       },
       ""},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Built anew for each case. With a shared company the balance set by the first case would
    // still be there in the later ones and hide their own reason for refusal.
    TFixtureCompany company;
    const std::string id = company.CustomerId();
    c.Setup(id);
    // The lists belong to the test object and live through the whole loop, so texts of the case
    // before must go.
    messages.clear();
    questions.clear();
    TCustomerService customers(Env());
    customers.Open();
    ASSERT_TRUE(customers.ShowRecord(id));
    const bool deleted = customers.Delete();
    // An empty Refusal turns into the expected result true, any other text into false.
    EXPECT_EQ(deleted, std::string(c.Refusal).empty());
    // Looks the customer up again: the id is empty once the row is gone. In the balance case both
    // sides are false, in the posted case both are true.
    EXPECT_EQ(company.CustomerId().empty(), deleted);
    if (deleted) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(questions, std::vector<std::string>{"Are you sure you want to delete this record?"});
    } else {
      EXPECT_EQ(messages, std::vector<std::string>{c.Refusal});
      EXPECT_TRUE(questions.empty()) << "refused before the question";
    }
  }
}

// The vendor counterpart, with receivings, payments and the vendor's batch table. The balance
// message says "this record" where the customer's says "the record", so the two texts can't be
// shared.
TEST_F(PartyRulesTest, AVendorWithABalanceOrAPendingReceivingPaymentOrBatchStays) {
  const char* pending = "Cannot delete this record, because pending transaction exist";
  const DeleteCase cases[] = {
      {"balance", [](const std::string& Id) { SetMoney("VENDOR.DB", "VEND_ID", Id, "CURR_BAL", kFifty); },
       "Can not delete this record, because of open balance"},
      {"unposted receiving", [](const std::string& Id) { AddVendorDoc(Id, {.No = "P1", .PostFlag = "0"}); }, pending},
      {"changed posted receiving", [](const std::string& Id) { AddVendorDoc(Id, {.No = "P1", .PostFlag = "2"}); },
       pending},
      {"pending payment", [](const std::string& Id) { AddPayment(Id, {.RefNo = "K1", .PostFlag = "2"}); }, pending},
      {"pending batch", [](const std::string& Id) { AddBatch("APBATCH.DB", "VEND_ID", Id, "0"); }, pending},
      {"posted documents only",
       [](const std::string& Id) {
         // Has no batch row, unlike the customer's case, so posted vendor batches are not covered
         // here.
         AddVendorDoc(Id, {.No = "P1", .PostFlag = "1"});
         AddPayment(Id, {.RefNo = "K1", .PostFlag = "1"});
       },
       ""},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFixtureCompany company;
    const std::string id = company.VendorId();
    c.Setup(id);
    // Only the messages are compared below, so the questions may pile up over the cases.
    messages.clear();
    TVendorService vendors(Env());
    vendors.Open();
    ASSERT_TRUE(vendors.ShowRecord(id));
    const bool deleted = vendors.Delete();
    EXPECT_EQ(deleted, std::string(c.Refusal).empty());
    EXPECT_EQ(company.VendorId().empty(), deleted);
    if (!deleted) {
      EXPECT_EQ(messages, std::vector<std::string>{c.Refusal});
    }
  }
}

// Follows ship-to rows through adding, deleting, cancelling and the delete of their customer, with
// a second customer's row as the control that must survive each step.
TEST_F(PartyRulesTest, ShipToRowsComeAndGoOnTheirOwnAndGoWithTheirCustomer) {
  TFixtureCompany company;
  const std::string id = company.CustomerId();
  TCustomerService customers(Env());
  customers.Open();
  // A second customer whose delivery address must stay.
  ASSERT_TRUE(customers.New(true));
  customers.Table().FieldByName("CUST_NO")->SetAsString("C002");
  ASSERT_TRUE(customers.Save());
  customers.Cancel();
  // The key is given during the save, so it is read back from the table by the customer number.
  const std::string other = MasterText("CUSTOMER.DB", "CUST_NO", "C002", "CUST_ID");
  ASSERT_FALSE(other.empty());
  // Goes past the service and so leaves no audit entry, which matters for the count at the end.
  AddShipTo(other, "W1", "Other's warehouse");

  ASSERT_TRUE(customers.ShowRecord(id));
  // Adds two rows through the service, which gives the first two ship-to audit entries.
  for (const char* no : {"S1", "S2"}) {
    ASSERT_TRUE(customers.ShipToNew());
    customers.ShipTo().FieldByName("SHIPTO_NO")->SetAsString(no);
    customers.ShipTo().FieldByName("SHIPTO_DESC")->SetAsString(std::string("Dock ") + no);
    ASSERT_TRUE(customers.ShipToSave());
  }
  EXPECT_EQ(ShipToCount(id), 2);
  // The table holds three rows by now, one of them the other customer's, so a count of 2 shows
  // that the service limits its view to the customer shown.
  EXPECT_EQ(customers.ShipTo().RecordCount(), 2) << "the customer's rows only";

  // A delete on the ship-to rows deletes the row, never the customer.
  questions.clear();
  ASSERT_TRUE(customers.ShipToDelete());
  EXPECT_EQ(questions, std::vector<std::string>{"Are you sure you want to Delete this Record ?"});
  // One row of two is left, and the checks after it make sure that the customer is still stored
  // and still on screen.
  EXPECT_EQ(ShipToCount(id), 1);
  EXPECT_EQ(company.CustomerId(), id);
  EXPECT_FALSE(customers.AddMode());
  EXPECT_EQ(customers.Table().FieldByName("CUST_ID")->AsString(), id);

  // A new row cancelled is not written.
  ASSERT_TRUE(customers.ShipToNew());
  customers.ShipTo().FieldByName("SHIPTO_NO")->SetAsString("S3");
  // Drops the row before any save, so S3 adds neither a record nor an audit entry.
  customers.ShipToCancel();
  EXPECT_EQ(ShipToCount(id), 1);

  // The customer's delete takes its delivery addresses along, and only them.
  ASSERT_TRUE(customers.ShowRecord(id));
  ASSERT_TRUE(customers.Delete());
  EXPECT_TRUE(company.CustomerId().empty());
  EXPECT_EQ(ShipToCount(id), 0);
  EXPECT_EQ(ShipToCount(other), 1);
  int shipToAudits = 0;
  // The search is case-sensitive, and a hit adds 1. Saving S1 and S2 and deleting one row makes 3;
  // the row that goes with the customer is not counted under this table.
  for (const std::string& audit : audits) shipToAudits += audit.find("shipto.DB") != std::string::npos;
  EXPECT_EQ(shipToAudits, 3) << "two adds and a delete";
}

// A customer that is not saved yet can't own delivery addresses: ShipToNew returns false and says
// why, instead of saving the customer by itself.
TEST_F(PartyRulesTest, ANewCustomersShipToWaitsForTheCustomerToBeSaved) {
  TFixtureCompany company;
  TCustomerService customers(Env());
  customers.Open();
  ASSERT_TRUE(customers.New(true));
  EXPECT_FALSE(customers.ShipToNew());
  EXPECT_EQ(messages, std::vector<std::string>{"Please save the customer first."});
}

// Changes the currency freely at first, then gives one customer a receipt and another a balance,
// and expects the change to be refused for either reason alone.
TEST_F(PartyRulesTest, TheCurrencyStaysOnceAReceiptOrABalanceExists) {
  TFixtureCompany company;
  const std::string id = company.CustomerId();
  TCustomerService customers(Env());
  customers.Open();
  ASSERT_TRUE(customers.ShowRecord(id));
  EXPECT_TRUE(customers.ufCurrencyChangeAllowed()) << "no documents yet";
  customers.Table().Edit();
  customers.Table().FieldByName("CUR_ID")->SetAsString(fixture::kForeignCurrency);
  // Saves the foreign currency, so that writing the home currency in the receipt step is a real
  // change.
  ASSERT_TRUE(customers.Save());
  EXPECT_EQ(MasterText("CUSTOMER.DB", "CUST_ID", id, "CUR_ID"), fixture::kForeignCurrency);

  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step == 0 ? "a receipt" : "a balance");
    if (step == 0) {
      // The receipt has the default posting flag "1", so a posted receipt locks the currency as
      // well, though it does not block a delete.
      AddReceipt(id, {.RefNo = "R1", .Paid = kFifty});
    } else {
      // Another customer with a balance and nothing else.
      ASSERT_TRUE(customers.New(true));
      customers.Table().FieldByName("CUST_NO")->SetAsString("C009");
      ASSERT_TRUE(customers.Save());
      customers.Cancel();
      const std::string other = MasterText("CUSTOMER.DB", "CUST_NO", "C009", "CUST_ID");
      SetMoney("CUSTOMER.DB", "CUST_ID", other, "CURR_BAL", kFifty);
      // SetMoney wrote through a table object of its own, so the service's table has to read its
      // rows again before the record is shown.
      customers.Table().Refresh();
      ASSERT_TRUE(customers.ShowRecord(other));
    }
    // Kept for the comparison after the attempt, since a refused change must leave the field as it
    // was.
    const std::string shown = customers.Table().FieldByName("CUR_ID")->AsString();
    EXPECT_FALSE(customers.ufCurrencyChangeAllowed());
    messages.clear();
    customers.Table().Edit();
    // The refusal comes while the field is being set, not at the save: the message is given and
    // EAbort stops the assignment.
    EXPECT_THROW(customers.Table().FieldByName("CUR_ID")->SetAsString(fixture::kHomeCurrency), EAbort);
    EXPECT_EQ(messages, std::vector<std::string>{"Can not change, because transaction exist!"});
    EXPECT_EQ(customers.Table().FieldByName("CUR_ID")->AsString(), shown);
    customers.Cancel();
  }
  // A new customer's currency is free.
  ASSERT_TRUE(customers.New(true));
  EXPECT_TRUE(customers.ufCurrencyChangeAllowed());
  customers.Table().FieldByName("CUR_ID")->SetAsString(fixture::kForeignCurrency);
}

// ---- New records and the number test --------------------------------------------------------------

TEST_F(PartyRulesTest, NewPartiesTakeTheFirstListItemsAndTheCompanyDefaults) {
  // Fixes today's date, so that the creation date of a new customer can be compared with 15 June
  // 2026 below.
  FixedClock clock(2026, 6, 15);
  TFixtureCompany company;
  TProgramSettings& settings = ProgramSettings();
  {
    TCTable rsc(nullptr);
    rsc.SetDatabaseName("Norvikdbase");
    rsc.SetTableName("SYSRSC.DB");
    rsc.Open();
    // The setting is a list, and a new customer takes its first item: "25, 31" gives "25" where a
    // closing date is filled in at all.
    upSetRsc(rsc, "CustClosingDate", "RscMemo", "25, 31");
    rsc.Close();
  }
  struct Case {
    TCountry Country;
    const char* ShipVia;
    const char* CloseDate;
  };
  // Countries 15 and 7 expect a ship-via and no closing date, 14 and 0 the reverse, so each rule
  // is tried with two countries on either side.
  for (const Case& c : {Case{15, "Pickup", ""}, Case{14, "", "25"}, Case{0, "", "25"}, Case{7, "Pickup", ""}}) {
    SCOPED_TRACE(int(c.Country));
    // Changes the program-wide settings through a reference, so it must come before New, where the
    // defaults are taken.
    settings.gCountry = c.Country;
    TCustomerService customers(Env());
    customers.Open();
    ASSERT_TRUE(customers.New(true));
    TCTable& row = customers.Table();
    EXPECT_EQ(row.FieldByName("SHIP_VIA")->AsString(), c.ShipVia);
    EXPECT_EQ(row.FieldByName("CLOSE_DATE")->AsString(), c.CloseDate);
    EXPECT_EQ(row.FieldByName("TERM")->AsString(), "Due on receipt");
    EXPECT_EQ(row.FieldByName("CUST_TYPE")->AsString(), "Retail");
    EXPECT_EQ(row.FieldByName("REGION")->AsString(), "East");
    EXPECT_EQ(row.FieldByName("AcctAccountsReceivable")->AsString(), "1200");
    EXPECT_EQ(row.FieldByName("AcctNotesReceivable")->AsString(), "1210");
    EXPECT_EQ(row.FieldByName("CUR_ID")->AsString(), fixture::kHomeCurrency);
    EXPECT_EQ(row.FieldByName("WHHD_ID")->AsString(), company.WarehouseId(fixture::kMainWarehouse));
    EXPECT_EQ(row.FieldByName("CREA_DATE")->AsDateTime(), EncodeDate(2026, 6, 15));
    EXPECT_EQ(row.FieldByName("CURR_BAL")->AsCurrency(), Currency());
    customers.Cancel();
  }
  // Set explicitly, since the loop above ended with country 7. The 1099 type must still be filled
  // in under country 14.
  settings.gCountry = 14;
  TVendorService vendors(Env());
  vendors.Open();
  ASSERT_TRUE(vendors.New(true));
  TCTable& row = vendors.Table();
  EXPECT_EQ(row.FieldByName("A1099_TYPE")->AsString(), "0") << "also where the box is not shown";
  EXPECT_EQ(row.FieldByName("TERM")->AsString(), "Due on receipt");
  EXPECT_EQ(row.FieldByName("VEND_TYPE")->AsString(), "Supplier");
  EXPECT_EQ(row.FieldByName("AcctAccountsPayable")->AsString(), "2100");
  EXPECT_EQ(row.FieldByName("AcctNotesPayable")->AsString(), "2110");
  // The discount is stored as the two decimals it shows.
  row.FieldByName("VEND_NO")->SetAsString("V002");
  // Chosen so that rounding shows: 2.456 is stored as 2.46, while cutting it off would give 2.45.
  row.FieldByName("DISC_RATE")->SetAsFloat(2.456);
  ASSERT_TRUE(vendors.Save());
  EXPECT_EQ(MasterText("VENDOR.DB", "VEND_NO", "V002", "DISC_RATE"), "2.46");
}

// Tries two bad numbers on four ways of saving, eight attempts in all. Each must return false,
// give the one fitting message and leave the new record open.
TEST_F(PartyRulesTest, EverySavePathRefusesAnEmptyOrTakenNumber) {
  TFixtureCompany company;
  TCustomerService customers(Env());
  customers.Open();
  // Implicit saves: a move answered Yes, a save without question (closing,
  // switching forms); each keeps the record on screen, unsaved.
  const std::function<bool(TMasterService&)> paths[] = {
      [](TMasterService& S) { return S.Save(); },
      [](TMasterService& S) { return S.Prior(); },
      [](TMasterService& S) { return S.Next(); },
      [](TMasterService& S) { return S.SaveWithoutQuestion(); },
  };
  // Lower-case "c001" has to count as taken, so the test for duplicates ignores case; a number of
  // blanks only has to count as empty.
  const std::pair<const char*, const char*> numbers[] = {
      {"c001", "Duplicated no., Please enter an unique no.!"}, {"  ", "Customer No. can not be empty!"}};
  for (const auto& path : paths) {
    for (const auto& [number, message] : numbers) {
      SCOPED_TRACE(number);
      ASSERT_TRUE(customers.New(true));
      customers.Table().FieldByName("CUST_NAME")->SetAsString("Someone");
      customers.Table().FieldByName("CUST_NO")->SetAsString(number);
      messages.clear();
      // Prior and Next save because the question is answered Yes, and they must not leave the
      // record when that save fails.
      EXPECT_FALSE(path(customers));
      EXPECT_EQ(messages, std::vector<std::string>{message});
      EXPECT_EQ(customers.Table().State(), dsInsert) << "still on screen";
      customers.Cancel();
    }
  }
  TCTable check(nullptr);
  check.SetDatabaseName("Norvikdbase");
  check.SetTableName("CUSTOMER.DB");
  check.Open();
  // Counts through a separate table: after eight refused saves only the fixture's own customer is
  // stored, so no attempt left a row behind.
  EXPECT_EQ(check.RecordCount(), 1);
  check.Close();

  // A number with a quote is a number like any other.
  ASSERT_TRUE(customers.New(true));
  customers.Table().FieldByName("CUST_NO")->SetAsString("O'B");
  ASSERT_TRUE(customers.Save());
  // Differs from the stored O'B only in case, so the duplicate test must cope with the quote and
  // the case together.
  customers.Table().FieldByName("CUST_NO")->SetAsString("o'b");
  messages.clear();
  EXPECT_FALSE(customers.Save());
  EXPECT_EQ(messages, std::vector<std::string>{"Duplicated no., Please enter an unique no.!"});
  customers.Cancel();
  const std::string id = MasterText("CUSTOMER.DB", "CUST_NO", "O'B", "CUST_ID");
  // The second argument names the column to search, so the record is found by its number instead
  // of its key.
  ASSERT_TRUE(customers.ShowRecord("O'B", "CUST_NO"));
  // The unposted document has a quote in its number too, and the delete must still find it and
  // refuse.
  AddCustomerDoc(id, {.No = "Q'1", .PostFlag = "0"});
  messages.clear();
  EXPECT_FALSE(customers.Delete());
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot delete this record, because pending transaction exist"});
}

TEST_F(PartyRulesTest, TheVendorsCreditAvailableIsTheLimitLessTheBalance) {
  TFixtureCompany company;
  TVendorService vendors(Env());
  vendors.Open();
  ASSERT_TRUE(vendors.ShowRecord(company.VendorId()));
  // Without a limit the result has no value at all, which is different from a credit of zero.
  EXPECT_FALSE(vendors.CreditAvailable().has_value()) << "no limit: empty";
  vendors.Table().Edit();
  vendors.Table().FieldByName("CRED_LIMI")->SetAsCurrency(Currency(1000));
  // Nothing is saved between these steps, so the figure follows the row as it is being edited:
  // 1000 - 300 = 700.
  vendors.Table().FieldByName("CURR_BAL")->SetAsCurrency(Currency(300));
  EXPECT_EQ(vendors.CreditAvailable(), Currency(700));
  vendors.Table().FieldByName("CURR_BAL")->SetAsCurrency(Currency(1200));
  // A balance above the limit gives a negative figure and is not raised to zero: 1000 - 1200 =
  // -200.
  EXPECT_EQ(vendors.CreditAvailable(), Currency(-200));
  vendors.Cancel();
  // A type longer than the field is refused with its size, not cut.
  vendors.Table().Edit();
  messages.clear();
  // "Contractors" has 11 letters and the field takes 10. As with the currency, the message comes
  // first and EAbort ends the assignment.
  EXPECT_THROW(vendors.Table().FieldByName("VEND_TYPE")->SetText("Contractors"), EAbort);
  EXPECT_EQ(messages, std::vector<std::string>{"Maximum size is 10 bytes."});
  vendors.Cancel();
}

// ---- History and aging ------------------------------------------------------------------------------

TEST(PartyAgingTest, DocumentsAgeByDueDateAndInTaiwanByDocumentDate) {
  const TDateTime today = EncodeDate(2026, 6, 15);
  struct Case {
    int DueDaysAgo;
    int DocDaysAgo;
    TCountry Country;
    const char* Bucket;
  };
  // The pairs sit on the bucket edges: 30 days overdue is still 1-30, and 31 falls in 31-60. A
  // negative first number means not due yet. In the rows for country 14 the second number decides,
  // so 40 days overdue with a document of today is Current.
  const Case cases[] = {
      {0, 30, 15, "Current"},  {-10, 30, 15, "Current"}, {1, 30, 15, "1-30"},   {30, 60, 15, "1-30"},
      {31, 60, 15, "31-60"},   {60, 90, 15, "31-60"},    {61, 90, 15, "61-90"}, {90, 90, 15, "61-90"},
      {91, 120, 15, "91+"},    {400, 430, 15, "91+"},    {0, 30, 14, "1-30"},   {-20, 95, 14, "91+"},
      {40, 0, 14, "Current"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.DueDaysAgo) + " days overdue, country " + std::to_string(c.Country));
    TAgingFigures figures;
    // Turns the day counts back into dates: 31 days ago becomes today - 31, and -10 becomes a date
    // ten days ahead.
    const int age = ufDocumentAge(today, today - c.DueDaysAgo, today - c.DocDaysAgo, c.Country);
    upAddToAging(figures, age, Currency(10));
    const std::pair<const char*, Currency> buckets[] = {{"Current", figures.Current},
                                                        {"1-30", figures.Days1To30},
                                                        {"31-60", figures.Days31To60},
                                                        {"61-90", figures.Days61To90},
                                                        {"91+", figures.Over90}};
    // Checks all five buckets, so the amount must land in the expected one and the others must
    // stay zero.
    for (const auto& [name, amount] : buckets) {
      EXPECT_EQ(amount, std::string(name) == c.Bucket ? Currency(10) : Currency()) << name;
    }
  }
  // A time of day on the due date does not move the bucket; a document
  // without a due date ages from its own date.
  EXPECT_EQ(ufDocumentAge(today + 0.75, today - 1 + 0.2, today - 5, 15), 1);
  EXPECT_EQ(ufDocumentAge(today, 0, today - 45, 15), 45);
}

// Gives one customer documents whose age by due date differs from that by document date, so the
// two country rules lead to different sums from the same rows.
TEST_F(PartyRulesTest, TheAgingPageSumsOpenBalancesByAgeAndShowsUnappliedPayments) {
  FixedClock clock(2026, 6, 15);
  TFixtureCompany company;
  const TDateTime today = EncodeDate(2026, 6, 15);
  const std::string cust = company.CustomerId();
  // Due today, so Current by due date, but 30 days old and thus 1-30 by document date.
  AddCustomerDoc(cust, {.No = "A", .Date = today - 30, .Due = today, .Total = 100, .Balance = 100});
  // Its balance of 40 counts, not the total of 70. It is 1 day overdue but 31 days old, so it
  // moves from 1-30 to 31-60 in Taiwan.
  AddCustomerDoc(cust, {.No = "B", .Date = today - 31, .Due = today - 1, .Total = 70, .Balance = 40});
  AddCustomerDoc(cust, {.No = "C", .Date = today - 121, .Due = today - 91, .Total = 300, .Balance = 300});
  AddCustomerDoc(cust, {.No = "M", .Date = today - 5, .Due = today - 5, .Total = -20, .Balance = -20,
                        .Type = "CREDITMEMO"});
  // Paid in full. At 40 days overdue it would fall in 31-60, which must stay zero because the
  // balance is what is summed.
  AddCustomerDoc(cust, {.No = "P", .Date = today - 50, .Due = today - 40, .Total = 80, .Balance = 0});
  // Leaves 100 - 30 = 70 unapplied, while R2 is fully applied and adds nothing.
  AddReceipt(cust, {.RefNo = "R1", .Date = today - 3, .Paid = 100, .Applied = 30});
  AddReceipt(cust, {.RefNo = "R2", .Date = today - 2, .Paid = 50, .Applied = 50});
  // Another customer's rows count for nobody else.
  AddCustomerDoc("ZZZ", {.No = "X", .Date = today, .Due = today, .Total = 999, .Balance = 999});
  AddReceipt("ZZZ", {.RefNo = "RX", .Date = today, .Paid = 999});

  TCustomerService customers(Env());
  customers.Open();
  ASSERT_TRUE(customers.ShowRecord(cust));
  TAgingFigures figures = customers.Aging(Date(), 15);
  EXPECT_EQ(figures.Current, Currency(100));
  EXPECT_EQ(figures.Days1To30, Currency(40 - 20)) << "the credit memo lowers its bucket";
  EXPECT_EQ(figures.Days31To60, Currency());
  EXPECT_EQ(figures.Over90, Currency(300));
  EXPECT_EQ(figures.Unapplied, Currency(70));
  // In Taiwan by the document date.
  figures = customers.Aging(Date(), 14);
  EXPECT_EQ(figures.Current, Currency());
  // A comes in with 100 by its document date, B leaves for the next bucket, and the credit memo
  // takes off 20, which makes 80.
  EXPECT_EQ(figures.Days1To30, Currency(100 - 20));
  EXPECT_EQ(figures.Days31To60, Currency(40));
  EXPECT_EQ(figures.Over90, Currency(300));

  // The vendor side reads receivings and payments.
  const std::string vend = company.VendorId();
  // Due long before its own date on purpose: by due date it is 91 days old and falls in 91+, by
  // document date it would be in 1-30.
  AddVendorDoc(vend, {.No = "V1", .Date = today - 10, .Due = today - 91, .Total = 55, .Balance = 55});
  AddPayment(vend, {.RefNo = "K1", .Date = today, .Paid = 25, .Applied = 5});
  TVendorService vendors(Env());
  vendors.Open();
  ASSERT_TRUE(vendors.ShowRecord(vend));
  figures = vendors.Aging(Date(), 15);
  EXPECT_EQ(figures.Over90, Currency(55));
  EXPECT_EQ(figures.Unapplied, Currency(20));
}

TEST_F(PartyRulesTest, TheHistoryPageCountsThisYearsDocumentsAndOpenOrders) {
  // Makes June 2026 the current month and 2026 the current year for the sums below.
  FixedClock clock(2026, 6, 15);
  TFixtureCompany company;
  const std::string cust = company.CustomerId();
  AddCustomerDoc(cust, {.No = "OLD", .Date = EncodeDate(2025, 12, 20), .Total = 500});
  AddCustomerDoc(cust, {.No = "MAY", .Date = EncodeDate(2026, 5, 3), .Total = 200});
  AddCustomerDoc(cust, {.No = "JUN", .Date = EncodeDate(2026, 6, 2), .Total = 100});
  AddCustomerDoc(cust, {.No = "CR", .Date = EncodeDate(2026, 6, 10), .Total = -30, .Type = "CREDITMEMO"});
  // Written last but the oldest by date, so the last document must be found by its date and not by
  // the order of the rows.
  AddCustomerDoc(cust, {.No = "ANC", .Date = EncodeDate(2024, 1, 2), .Total = 900});
  AddReceipt(cust, {.RefNo = "R-OLD", .Date = EncodeDate(2026, 1, 5), .Paid = 10});
  AddReceipt(cust, {.RefNo = "R-NEW", .Date = EncodeDate(2026, 6, 1), .Paid = 75});
  // Ordered 10, shipped 4, cancelled 6: 10 - 4 - 6 leaves 0, so cancelled quantities must be taken
  // off as well.
  AddOrderLine(true, cust, "SO", 10, 4, 6, 9);      // nothing open
  // 5 - 2 - 0 leaves 3, and 3 at a price of 10 gives the 30 expected in OrdersOpen.
  AddOrderLine(true, cust, "SO", 5, 2, 0, 10);      // 3 open at 10
  AddOrderLine(true, cust, "QUOTE", 5, 0, 0, 100);  // not an order
  // Of these four headers only this one counts for the month, 40. The year adds the 60 from
  // February and makes 100, without the quote and the order of 2025.
  AddOrder(true, cust, "SO", EncodeDate(2026, 6, 1), 40);
  AddOrder(true, cust, "SO", EncodeDate(2026, 2, 1), 60);
  AddOrder(true, cust, "QUOTE", EncodeDate(2026, 6, 3), 1000);
  AddOrder(true, cust, "SO", EncodeDate(2025, 11, 1), 80);

  TCustomerService customers(Env());
  customers.Open();
  ASSERT_TRUE(customers.ShowRecord(cust));
  const THistoryFigures figures = customers.History(Date());
  EXPECT_EQ(figures.LastDocNo, "CR");
  EXPECT_EQ(figures.LastDocType, "CREDITMEMO");
  EXPECT_EQ(figures.LastDocAmount, Currency(-30));
  EXPECT_EQ(figures.LastDocDate, EncodeDate(2026, 6, 10));
  // The credit memo is negative and lowers the sales: 100 - 30 = 70 for June, and with the 200
  // from May 270 for the year.
  EXPECT_EQ(figures.SalesMTD, Currency(100 - 30));
  EXPECT_EQ(figures.SalesYTD, Currency(200 + 100 - 30)) << "December of last year and older left out";
  EXPECT_EQ(figures.LastPaymentNo, "R-NEW");
  EXPECT_EQ(figures.LastPaymentAmount, Currency(75));
  // The key comes from the running counter in the row helpers, so only its presence can be
  // checked.
  EXPECT_FALSE(figures.LastPaymentId.empty());
  EXPECT_EQ(figures.OrdersOpen, Currency(30));
  EXPECT_EQ(figures.OrdersMTD, Currency(40));
  EXPECT_EQ(figures.OrdersYTD, Currency(100));
  // Limit 10,000 less the balance 0 less the open orders.
  EXPECT_EQ(customers.CreditAvailable(figures), Currency(10000 - 30));

  // A party without documents: empty boxes and zero sums.
  TVendorService vendors(Env());
  vendors.Open();
  ASSERT_TRUE(vendors.ShowRecord(company.VendorId()));
  // The customer's rows are still in the company, so the empty result also shows that the vendor's
  // history does not pick them up.
  const THistoryFigures none = vendors.History(Date());
  EXPECT_TRUE(none.LastDocNo.empty());
  EXPECT_TRUE(none.LastPaymentId.empty());
  EXPECT_EQ(none.SalesYTD, Currency());
  EXPECT_EQ(none.OrdersOpen, Currency());
}

}  // namespace
}  // namespace norvik::test
