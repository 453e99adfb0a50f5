// The AR check batch and credit memo application rules against the fixture
// company: the check amount rule and deleting a check the applications
// need; a batch saved with its checks as what it received, lowering the
// customer's balance, and deleted; credit memos ticked, applied, saved as
// used, shown again with their balances only in memory, cleared and the
// application deleted; a failure in the middle of either save; a memo
// another workstation changed meanwhile. The receipt invariants hold after
// every save.

#include "payments/ar_batch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/storage/data_session.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "batch_test_rows.h"

namespace norvik::test {
namespace {

// Tests work on one customer of a fresh company. A payment is opened and filled in memory, saved
// through the store, and then checked against the stored rows. Invoices and memos have fixed
// numbers, so balances can be compared as lists in the same order.
class ArBatchStoreTest : public ::testing::Test {
 protected:
  // A cut-off date of 0 means that saved batches get an empty posting flag. Tests about the flag
  // set their own date.
  ArBatchStoreTest() {
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gLanguage = English;
    ProgramSettings().gCountry = 1;
    ProgramSettings().gGLCutOffDate = 0;
    customerId = company.CustomerId();
  }
  // The settings outlive the test object, so a cut-off date set by one test is cleared here for
  // the next.
  ~ArBatchStoreTest() override { ProgramSettings().gGLCutOffDate = 0; }

  // Balances go to the invoice numbers in order, so at most three may be given.
  void AddInvoices(std::vector<Currency> Balances) {
    for (std::size_t i = 0; i < Balances.size(); ++i) upAddSalesDocument(customerId, invoices[i], "INVOICE", Balances[i]);
  }
  // Memos carry negative balances, as they are owed to the customer. Ticking them yields the
  // positive amounts 40 and 60.
  void AddMemos() {
    upAddSalesDocument(customerId, memos[0], "CREDITMEMO", -40);
    upAddSalesDocument(customerId, memos[1], "CREDITMEMO", -60);
  }
  // Writes the balance straight to the customer's row. It need not equal the sum of the invoices;
  // the tests only follow how it changes.
  void SetCustomerBalance(Currency Balance) {
    upSetCompanyFields("CUSTOMER.DB", customerId, {{"CURR_BAL", Variant(Balance)}});
  }
  Currency CustomerBalance() { return ufCompanyRow("CUSTOMER.DB", customerId).Money("CURR_BAL"); }
  // Adds one non-fatal failure for each fault, so a single run shows all the broken rules.
  void ExpectInvariants(TPaymentStore& Store) {
    for (const std::string& f : Store.InvariantFaults(TPaymentSide::Receivable)) ADD_FAILURE() << f;
  }
  // A new batch of the customer with checks of these amounts, applied
  // automatically.
  void NewBatch(TArBatchStore& Store, TOpenPayment& Batch, std::vector<Currency> Checks) {
    // The batch is an output parameter because the ASSERT macros need a function that returns
    // void.
    ASSERT_TRUE(Store.NewPayment(TPaymentVariant::ArBatch, customerId, Batch));
    for (Currency amount : Checks) {
      TDocRow check;
      ASSERT_TRUE(Store.NewBatchRow(Batch, "B", check));
      // The check number is built from the amount, so checks of different amounts in a batch get
      // different numbers.
      check.Set("CHECK_NO", "C" + ToString(amount));
      check.Set("CHECK_AMT", amount);
      Batch.Checks.push_back(check);
    }
    // Comes after the last check has been added, since the sum of the check rows becomes the
    // amount there is to apply.
    upApplyCheckTotal(Batch);
  }
  // A new credit application of the customer with both memos ticked.
  void NewApplication(TArBatchStore& Store, TOpenPayment& Application, TCreditSelection& Credits) {
    ASSERT_TRUE(Store.NewPayment(TPaymentVariant::CreditApplication, customerId, Application));
    ASSERT_TRUE(Store.LoadCredits(Application, Credits));
    ASSERT_EQ(Credits.Rows().size(), 2u);
    // Each tick adds the memo's amount to the application's paid total, so the two together bring
    // it to 40 + 60 = 100.
    for (std::size_t i = 0; i < 2; ++i) ASSERT_TRUE(Credits.TagChange(i, true, Application.Application));
  }
  // Must run after the ticks are final and before Save. It hands the selection to the store and
  // makes the batch rows of type "I" match the ticked memos. The callback has to return a row and
  // can't report failure, so it throws.
  static void Sync(TArBatchStore& Store, TOpenPayment& Application, TCreditSelection& Credits) {
    Store.SetCredits(&Credits);
    Credits.upSyncCreditRows(Application, [&] {
      TDocRow row;
      if (!Store.NewBatchRow(Application, "I", row)) throw std::runtime_error("no batch row");
      return row;
    });
  }

  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  std::string customerId;
  const std::vector<std::string> invoices{"900001", "900002", "900003"};
  // For tests that add just two invoices, so that the third number, which has no row there, isn't
  // looked up.
  const std::vector<std::string> twoInvoices{"900001", "900002"};
  const std::vector<std::string> memos{"910001", "910002"};
};

TEST(ArBatchRulesTest, TabHeightFollowsTheScaleFactor) {
  struct Case {
    double Scale;
    int TabHeight, Expected;
  };
  // The result is not a plain product: at scale 1.0 a height of 23 gives 27 and 20 gives 24, and
  // 1.25 gives the same 27 for 23. The cases pin these values, including a scale below 1.
  for (const Case& c : {Case{1.25, 23, 27}, Case{1.0, 23, 27}, Case{1.0, 20, 24}, Case{1.5, 20, 28}, Case{0.8, 25, 18}}) {
    EXPECT_EQ(ufArTabHeight(c.Scale, c.TabHeight), c.Expected) << c.Scale << " " << c.TabHeight;
  }
}

TEST_F(ArBatchStoreTest, CheckAmountRuleAndDeletingACheckTheApplicationsNeed) {
  AddInvoices({60, 30, 50});
  TArBatchStore store;
  TOpenPayment batch;
  NewBatch(store, batch, {100, 50});
  TPaymentApplication& app = batch.Application;
  ASSERT_TRUE(app.SetApplied(0, 60));
  ASSERT_TRUE(app.SetApplied(1, 30));
  // Leaves 20 of the third invoice open, so 120 of the 150 received are applied and there is room
  // of 30 for the cases below.
  ASSERT_TRUE(app.SetApplied(2, 30));
  ASSERT_EQ(app.AppliedTotal(), Currency(120));

  struct Case {
    Currency Old, New;
    const char* Refusal;  // null: accepted
  };
  // The cases run on one application, so an accepted change carries over. From 150, changing 50 to
  // 10 would leave 110 for 120 applied and is refused. Changing 50 to 20 leaves exactly 120, which
  // is still enough. It stands last because it lowers the total.
  const Case cases[] = {
      {50, 10, "Check amount error... \r\rIt must be bigger than or equal to current Applied Amount."},
      {50, -5, "Check amount error... \r\rIt must be positive number."},
      {0, 0, nullptr},    // a new check of 0
      {0, -5, "Check amount error... \r\rIt must be positive number."},
      {50, 20, nullptr},  // 120 received, 120 applied
  };
  for (const Case& c : cases) {
    const Currency before = app.PaidTotal();
    const TApplyResult result = ufCheckAmountAccepted(app, c.Old, c.New);
    if (c.Refusal) {
      EXPECT_FALSE(result) << ToString(c.New);
      EXPECT_EQ(result.Message, c.Refusal);
      EXPECT_EQ(app.PaidTotal(), before);
    } else {
      EXPECT_TRUE(result) << result.Message;
      // Acceptance moves the paid total itself by the difference between the new and the old
      // amount. A refusal must leave it alone.
      EXPECT_EQ(app.PaidTotal(), before + c.New - c.Old);
    }
  }
  // Undoes the last case, so that the paid total again equals the two check rows of 100 and 50,
  // which the cases didn't change.
  ASSERT_TRUE(ufCheckAmountAccepted(app, 20, 50));
  ASSERT_EQ(app.PaidTotal(), Currency(150));

  // Deleting the 100 check leaves 50 for 120 applied: No keeps everything,
  // Yes spreads 50 again from the first invoice on.
  int asked = 0;
  // The callback stands for the question put to the user. It counts its calls, so the test can
  // tell a question answered No from a deletion refused without asking.
  EXPECT_FALSE(upDeleteCheck(batch, 0, [&] { ++asked; return false; }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(batch.Checks.size(), 2u);
  EXPECT_EQ(app.PaidTotal(), Currency(150));
  EXPECT_EQ(ufApplied(app), (std::vector<Currency>{60, 30, 30}));
  EXPECT_TRUE(upDeleteCheck(batch, 0, [&] { ++asked; return true; }));
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(batch.Checks.size(), 1u);
  EXPECT_EQ(batch.Checks[0].Money("CHECK_AMT"), Currency(50));
  EXPECT_EQ(app.PaidTotal(), Currency(50));
  // The 50 that remain don't cover the first invoice of 60, so it takes them all and the others
  // get nothing.
  EXPECT_EQ(ufApplied(app), (std::vector<Currency>{50, 0, 0}));
  // A check the applications do not need goes without a question.
  EXPECT_TRUE(store.NewBatchRow(batch, "B", batch.Checks.emplace_back()));
  // The new check has no amount, so removing it leaves 50 for 50 applied. The callback would
  // answer No, so the deletion succeeding shows that it wasn't consulted.
  EXPECT_TRUE(upDeleteCheck(batch, 1, [&] { ++asked; return false; }));
  EXPECT_EQ(asked, 2);
}

TEST_F(ArBatchStoreTest, BatchStoresItsChecksAsWhatItReceivedAndLowersTheCustomerBalance) {
  AddInvoices({60, 30, 50});
  SetCustomerBalance(300);
  ProgramSettings().gGLCutOffDate = EncodeDate(2026, 1, 1);
  TArBatchStore store;
  TOpenPayment batch;
  NewBatch(store, batch, {100, 50});
  // The total is lowered to 120 just for the automatic application, which spreads it as 60, 30 and
  // 30. Raising it to 150 afterwards applies nothing more, so 30 stay unapplied for the BALANCE
  // check below.
  batch.Application.SetPaidTotal(120);
  batch.Application.upAutoApply(true);
  batch.Application.SetPaidTotal(150);
  const std::string key = batch.Key();
  ASSERT_TRUE(store.Save(batch));

  const TDocRow h = ufCompanyRow("ARPHD.DB", key);
  EXPECT_EQ(h.Text("BAT"), "Y");
  EXPECT_EQ(h.Money("PAID_AMT"), Currency(150));
  EXPECT_EQ(h.Money("CHECK_AMT"), Currency(150));
  // A batch receives checks alone, so the whole amount is in CHECK_AMT.
  EXPECT_EQ(h.Money("CASH_AMT"), Currency(0));
  EXPECT_EQ(h.Money("APPLIED"), Currency(120));
  EXPECT_EQ(h.Money("BALANCE"), Currency(30));
  EXPECT_EQ(h.Text("POST_FLAG"), "0");
  EXPECT_EQ(h.Text("TRAN_TYPE"), "Payment");
  const std::vector<TDocRow> checks = ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key);
  ASSERT_EQ(checks.size(), 2u);
  for (const TDocRow& check : checks) {
    EXPECT_EQ(check.Text("TRAN_TYPE"), "B");
    EXPECT_FALSE(check.Text("BAT_NO").empty());
    EXPECT_EQ(check.Text("CUST_ID"), customerId);
  }
  EXPECT_EQ(ufBalances(invoices), (std::vector<Currency>{0, 0, 20}));
  // The customer's balance falls by all that was received, 300 - 150, and not just by the 120
  // applied.
  EXPECT_EQ(CustomerBalance(), Currency(150));
  ExpectInvariants(store);

  // Deleting it gives the customer, the invoices and the checks back.
  ASSERT_TRUE(store.Delete(batch));
  // A row without values is how a missing record shows.
  EXPECT_TRUE(ufCompanyRow("ARPHD.DB", key).Values().empty());
  EXPECT_TRUE(ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key).empty());
  EXPECT_TRUE(ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key).empty());
  EXPECT_EQ(ufBalances(invoices), (std::vector<Currency>{60, 30, 50}));
  EXPECT_EQ(CustomerBalance(), Currency(300));
}

TEST_F(ArBatchStoreTest, BatchPostingFlagFollowsTheCutOffAndItsChecksOfZeroGoWithIt) {
  AddInvoices({60});
  struct Case {
    TDateTime CutOff;
    const char* Flag;
  };
  // The batch is dated 15 March 2026.
  for (const Case& c : {Case{EncodeDate(2026, 3, 1), "0"}, Case{EncodeDate(2026, 3, 15), "0"},
                        Case{EncodeDate(2026, 3, 16), ""}, Case{0, ""}}) {
    ProgramSettings().gGLCutOffDate = c.CutOff;
    TArBatchStore store;
    TOpenPayment batch;
    NewBatch(store, batch, {0});
    ASSERT_TRUE(store.Save(batch));
    const std::string key = batch.Key();
    EXPECT_EQ(ufCompanyRow("ARPHD.DB", key).Text("POST_FLAG"), c.Flag) << c.CutOff;
    ExpectInvariants(store);
    // A pre-payment whose only check is 0 still takes its check row along.
    ASSERT_EQ(ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key).size(), 1u);
    ASSERT_TRUE(store.Delete(batch));
    EXPECT_TRUE(ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key).empty());
  }
}

TEST_F(ArBatchStoreTest, CreditMemosAreUsedAtTheSaveAndOpenAgainWhenTheApplicationGoes) {
  AddInvoices({60, 50});
  AddMemos();
  SetCustomerBalance(70);
  TArBatchStore store;
  TOpenPayment application;
  TCreditSelection credits;
  NewApplication(store, application, credits);
  TPaymentApplication& app = application.Application;
  EXPECT_EQ(app.PaidTotal(), Currency(100));
  app.upAutoApply(true);
  // Credits are spread in invoice order: 60 close the first, and the remaining 40 go to the second
  // invoice of 50.
  EXPECT_EQ(ufApplied(app), (std::vector<Currency>{60, 40}));
  // Unticking the 60 memo would leave 40 for 100 applied.
  const TApplyResult refused = credits.TagChange(1, false, app);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Message, "Paid amount error...\rIt must be lager than current appllied amount.");
  EXPECT_TRUE(credits.Rows()[1].Tagged);
  EXPECT_EQ(app.PaidTotal(), Currency(100));
  // Nothing is stored while the application is open.
  EXPECT_EQ(ufBalances(memos), (std::vector<Currency>{-40, -60}));

  application.Header.Set("TRAN_TYPE", "Credit Adjustment");
  // Without this step the save would have no batch rows for the ticked memos.
  Sync(store, application, credits);
  const std::string key = application.Key();
  const TStoreResult saved = store.Save(application);
  ASSERT_TRUE(saved) << saved.Message;

  const TDocRow h = ufCompanyRow("ARPHD.DB", key);
  EXPECT_EQ(h.Text("BAT"), "C");
  EXPECT_EQ(h.Money("PAID_AMT"), Currency(100));
  // The credit used is stored in the cash amount, since no check rows of type "B" exist.
  EXPECT_EQ(h.Money("CASH_AMT"), Currency(100));
  EXPECT_EQ(h.Money("CHECK_AMT"), Currency(0));
  EXPECT_EQ(h.Text("POST_FLAG"), "");
  for (const std::string& m : memos) {
    const TDocRow memo = ufCompanyRow("INVOHD.DB", m);
    EXPECT_EQ(memo.Money("BALANCE"), Currency(0)) << m;
    EXPECT_TRUE(memo.Flag("CRED_TAG")) << m;
    EXPECT_EQ(memo.Text("BAT_ID"), "") << m;
  }
  std::vector<Currency> taken;
  for (const TDocRow& row : ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key)) {
    EXPECT_EQ(row.Text("TRAN_TYPE"), "I");
    // The rows hold what each memo gave as a positive amount, although the memo's own balance is
    // negative.
    taken.push_back(row.Money("CHECK_AMT"));
  }
  EXPECT_EQ(taken, (std::vector<Currency>{40, 60}));
  EXPECT_EQ(ufBalances(twoInvoices), (std::vector<Currency>{0, 10}));
  // No money changed hands: the customer's balance stays.
  EXPECT_EQ(CustomerBalance(), Currency(70));
  ExpectInvariants(store);

  // Shown again: the memos show what they gave, only in memory; another
  // process reading the memos sees them used.
  TOpenPayment shown;
  TCreditSelection shownCredits;
  ASSERT_TRUE(store.Load(TPaymentVariant::CreditApplication, key, shown));
  ASSERT_TRUE(store.LoadCredits(shown, shownCredits));
  ASSERT_EQ(shownCredits.Rows().size(), 2u);
  // The stored balances are 0 by now. LoadCredits shows what this application took, so the user
  // can untick a memo and see its value.
  EXPECT_EQ(shownCredits.Rows()[0].Balance, Currency(-40));
  EXPECT_EQ(shownCredits.Rows()[1].Balance, Currency(-60));
  EXPECT_TRUE(shownCredits.Rows()[0].Tagged && shownCredits.Rows()[1].Tagged);
  // Folder and keys are copied into locals before the fork, and the child works from these.
  const std::string folder = company.CompanyFolder();
  const std::vector<std::string> memoKeys = memos;
  ForkedProcess reader([&](StepChannel& Channel) {
    // Its own registry: the engine's shared one came with the fork, with the
    // parent's open files, whose descriptions (and locks) it would share.
    TFileList registry;
    TDataSession session(&registry);
    TDataDirectory* files = session.OpenDirectory("Company", folder);
    std::string seen;
    {
      TCTable table(nullptr);
      table.SetDataDirectory(files);
      table.SetTableName("INVOHD.DB");
      table.Open();
      for (const std::string& k : memoKeys) {
        // A memo that isn't found adds nothing, so the text gets shorter and the comparison in the
        // parent fails.
        if (table.FindKey({Variant(k)})) seen += ToString(table.FieldByName("BALANCE")->AsCurrency()) + ";";
      }
      table.Close();
    }
    session.CloseDirectory(files);
    Channel.Send(seen);
  });
  EXPECT_EQ(reader.Receive(), ToString(Currency(0)) + ";" + ToString(Currency(0)) + ";");
  EXPECT_EQ(reader.Wait(), 0);

  // Clearing the 60 memo: No leaves tick and totals; Yes spreads 40 again.
  EXPECT_FALSE(shownCredits.upClearCredit(1, shown.Application, [] { return false; }));
  EXPECT_TRUE(shownCredits.Rows()[1].Tagged);
  EXPECT_EQ(shown.Application.PaidTotal(), Currency(100));
  EXPECT_EQ(shown.Application.AppliedTotal(), Currency(100));
  // Giving up the 60 memo leaves 40 to spread from the start: the first invoice gets 40 and the
  // second loses its share.
  EXPECT_TRUE(shownCredits.upClearCredit(1, shown.Application, [] { return true; }));
  EXPECT_FALSE(shownCredits.Rows()[1].Tagged);
  EXPECT_EQ(shown.Application.PaidTotal(), Currency(40));
  EXPECT_EQ(ufApplied(shown.Application), (std::vector<Currency>{40, 0}));
  // The batch rows still list both memos, so they are matched to the ticks again before the save.
  // Afterwards the 60 memo is open and one row remains.
  Sync(store, shown, shownCredits);
  ASSERT_TRUE(store.Save(shown));
  EXPECT_EQ(ufBalances(memos), (std::vector<Currency>{0, -60}));
  EXPECT_FALSE(ufCompanyRow("INVOHD.DB", memos[1]).Flag("CRED_TAG"));
  EXPECT_EQ(ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key).size(), 1u);
  EXPECT_EQ(ufBalances(twoInvoices), (std::vector<Currency>{20, 50}));
  ExpectInvariants(store);

  // Deleting the application opens its memo again and removes everything of it.
  ASSERT_TRUE(store.LoadCredits(shown, shownCredits));
  shownCredits.upUntagAllCredits();
  ASSERT_TRUE(store.Delete(shown));
  EXPECT_EQ(ufBalances(memos), (std::vector<Currency>{-40, -60}));
  for (const std::string& m : memos) EXPECT_FALSE(ufCompanyRow("INVOHD.DB", m).Flag("CRED_TAG"));
  EXPECT_TRUE(ufCompanyRow("ARPHD.DB", key).Values().empty());
  EXPECT_TRUE(ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key).empty());
  EXPECT_TRUE(ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key).empty());
  EXPECT_EQ(ufBalances(twoInvoices), (std::vector<Currency>{60, 50}));
  // Neither saving, changing nor deleting the application moved the customer's balance.
  EXPECT_EQ(CustomerBalance(), Currency(70));
}

TEST_F(ArBatchStoreTest, FailureInTheMiddleOfEitherSaveWritesNothing) {
  AddInvoices({60, 50});
  AddMemos();
  // Each save fails at its n-th row, then succeeds on retry.
  for (const char* failAt : {"ARPDT.DB", "ARBATCH.DB", "INVOHD.DB"}) {
    for (TPaymentVariant variant : {TPaymentVariant::ArBatch, TPaymentVariant::CreditApplication}) {
      bool fail = true;
      // The flag is switched while the store is in use: the same store first fails at the chosen
      // table and then works.
      TArBatchStore store(ufFailingWriteEnv(fail, failAt));
      TOpenPayment payment;
      TCreditSelection credits;
      if (variant == TPaymentVariant::ArBatch) {
        NewBatch(store, payment, {30, 20});
      } else {
        NewApplication(store, payment, credits);
      }
      payment.Application.upAutoApply(true);
      if (variant == TPaymentVariant::CreditApplication) Sync(store, payment, credits);
      // Taken after the credits are synced and just before the save, so any difference afterwards
      // comes from the failed save.
      const std::string before = ufBatchTables();
      const TStoreResult failed = store.Save(payment);
      EXPECT_FALSE(failed) << failAt;
      EXPECT_EQ(failed.Message, "disk full");
      EXPECT_EQ(ufBatchTables(), before) << failAt;
      fail = false;
      // The same open payment is saved again without a reload, so a failed save must also leave
      // the payment in memory fit for another try.
      ASSERT_TRUE(store.Save(payment)) << failAt;
      ExpectInvariants(store);
      if (variant == TPaymentVariant::CreditApplication) {
        EXPECT_EQ(ufBalances(memos), (std::vector<Currency>{0, 0}));
        ASSERT_TRUE(store.LoadCredits(payment, credits));
        credits.upUntagAllCredits();
      }
      // Deleting fails the same way and writes nothing either.
      fail = true;
      const std::string saved = ufBatchTables();
      EXPECT_FALSE(store.Delete(payment));
      EXPECT_EQ(ufBatchTables(), saved) << failAt;
      fail = false;
      ASSERT_TRUE(store.Delete(payment));
      // Each round has to end with the starting balances, because the next table and variant run
      // on the same company.
      EXPECT_EQ(ufBalances(memos), (std::vector<Currency>{-40, -60}));
      EXPECT_EQ(ufBalances(twoInvoices), (std::vector<Currency>{60, 50}));
    }
  }
}

TEST_F(ArBatchStoreTest, MemoChangedByAnotherWorkstationRefusesTheSave) {
  AddInvoices({60, 50});
  AddMemos();
  TArBatchStore store;
  TOpenPayment application;
  TCreditSelection credits;
  NewApplication(store, application, credits);
  application.Application.upAutoApply(true);
  Sync(store, application, credits);
  // Another application took 10 of the 60 memo meanwhile.
  upSetCompanyFields("INVOHD.DB", memos[1], {{"BALANCE", Variant(Currency(-50))}});
  // Taken after the foreign change, so the comparison expects that change to survive and nothing
  // to be added to it.
  const std::string before = ufBatchTables();
  const TStoreResult refused = store.Save(application);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Message.find("was changed by another user"), std::string::npos) << refused.Message;
  EXPECT_EQ(ufBatchTables(), before);
}

}  // namespace
}  // namespace norvik::test
