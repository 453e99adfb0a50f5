// The debit memo application's rules and store against the fixture company:
// a record saved with its batch rows, lines and balances, shown again with
// the memos' and bills' values only in memory, a memo cleared (given back
// what it gave, not its total), the record deleted; a discount moving the
// vendor's balance; a failure in the middle of the save or the delete; two
// workstations taking the same memo. The payment invariants hold after
// every save.

#include "payments/debit_apply.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "debit_test_rows.h"

namespace norvik::test {
namespace {

class DebitApplyTest : public ::testing::Test {
 protected:
  DebitApplyTest() {
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gLanguage = English;
    ProgramSettings().gCountry = 1;
    ProgramSettings().gGLCutOffDate = 0;
    vendorId = company.VendorId();
    upSetCompanyFields("VENDOR.DB", vendorId, {{"CURR_BAL", Variant(Currency(500))}});
  }
  ~DebitApplyTest() override { ProgramSettings().gGLCutOffDate = 0; }

  // Memos of -100 and -50 (the second with a total of -70: 20 of it went
  // elsewhere before), a bill of 200 and one of another kind.
  void AddDocuments() {
    upAddPurchaseDocument(vendorId, memos[0], "DEBITMEMO", -100);
    upAddPurchaseDocument(vendorId, memos[1], "DEBITMEMO", -50, -70);
    upAddPurchaseDocument(vendorId, bills[0], "RECEIVE", 200);
    upAddPurchaseDocument(vendorId, "930009", "AP EXPENSE", 40);
  }
  Currency VendorBalance() { return ufCompanyRow("VENDOR.DB", vendorId).Money("CURR_BAL"); }
  void ExpectInvariants(TPaymentStore& Store) {
    for (const std::string& f : Store.InvariantFaults(TPaymentSide::Payable)) ADD_FAILURE() << f;
  }
  static void Sync(TDebitApplyStore& Store, TOpenPayment& Record, TDebitSelection& Debits) {
    Store.SetDebits(&Debits);
    upSyncDebitRows(Debits, Record, [&] {
      TDocRow row;
      if (!Store.NewBatchRow(Record, row)) throw std::runtime_error("no batch row");
      return row;
    });
  }
  // A new record of the vendor with both memos tagged and 120 applied to the bill.
  static void NewRecord(TDebitApplyStore& Store, const std::string& VendId, TOpenPayment& Record,
                        TDebitSelection& Debits) {
    ASSERT_TRUE(Store.NewPayment(TPaymentVariant::DebitApplication, VendId, Record));
    ASSERT_TRUE(Store.LoadDebits(Record, Debits));
    ASSERT_EQ(Debits.Rows().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) ASSERT_TRUE(Debits.TagChange(i, true, Record.Application));
    ASSERT_EQ(Record.Application.Rows().size(), 1u);  // only the receiving is offered
    ASSERT_TRUE(Record.Application.SetApplied(0, 120));
    Sync(Store, Record, Debits);
  }

  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  std::string vendorId;
  const std::vector<std::string> memos{"920001", "920002"};
  const std::vector<std::string> bills{"930001"};
};

TEST_F(DebitApplyTest, RecordIsSavedShownClearedAndDeleted) {
  AddDocuments();
  TDebitApplyStore store;
  TOpenPayment record;
  TDebitSelection debits;
  NewRecord(store, vendorId, record, debits);
  // Nothing reaches the stored documents before the save.
  EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{-100, -50}));
  ASSERT_TRUE(store.Save(record));
  const std::string key = record.Key();

  const TDocRow h = ufCompanyRow("APPHD.DB", key);
  EXPECT_EQ(h.Text("BAT"), "D");
  EXPECT_EQ(h.Text("TRAN_TYPE"), "Debit Adjustment");
  EXPECT_EQ(h.Text("PAID_TYPE"), "");
  EXPECT_EQ(h.Money("PAID_AMT"), Currency(150));
  EXPECT_EQ(h.Money("APPLIED"), Currency(120));
  EXPECT_EQ(h.Money("BALANCE"), Currency(30));
  EXPECT_EQ(ufTakenAmounts(key), (std::vector<Currency>{100, 50}));
  for (const TDocRow& row : ufCompanyRowsWhere("APBATCH.DB", "APPHD_ID", key)) {
    EXPECT_EQ(row.Text("VEND_ID"), vendorId);
    EXPECT_FALSE(ufTrimStr(row.Text("BAT_NO")).empty());
  }
  for (const std::string& m : memos) {
    const TDocRow memo = ufCompanyRow("RECEHD.DB", m);
    EXPECT_EQ(memo.Money("BALANCE"), Currency(0)) << m;
    EXPECT_TRUE(memo.Flag("PAY_TAG")) << m;
    EXPECT_EQ(ufTrimStr(memo.Text("APPHD_ID")), "") << m;
  }
  const std::vector<TDocRow> lines = ufCompanyRowsWhere("APPDT.DB", "APPHD_ID", key);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Money("APPL_AMT"), Currency(120));
  EXPECT_EQ(lines[0].Text("TRAN_TYPE"), "Payment");
  const TDocRow bill = ufCompanyRow("RECEHD.DB", bills[0]);
  EXPECT_EQ(bill.Money("BALANCE"), Currency(80));
  EXPECT_EQ(bill.Money("APPL_AMT"), Currency(0));
  EXPECT_EQ(bill.Money("ADJ_AMT"), Currency(0));
  EXPECT_EQ(ufTrimStr(bill.Text("APPDT_ID")), "");
  // The memos moved the vendor's balance when they were entered.
  EXPECT_EQ(VendorBalance(), Currency(500));
  ExpectInvariants(store);

  // Shown again: memos and bill as before the record, in memory only; another
  // process reads what is stored.
  TOpenPayment shown;
  TDebitSelection shownDebits;
  ASSERT_TRUE(store.Load(TPaymentVariant::DebitApplication, key, shown));
  ASSERT_TRUE(store.LoadDebits(shown, shownDebits));
  ASSERT_EQ(shownDebits.Rows().size(), 2u);
  EXPECT_EQ(shownDebits.Rows()[0].Balance, Currency(-100));
  EXPECT_EQ(shownDebits.Rows()[1].Balance, Currency(-50));
  EXPECT_TRUE(shownDebits.Rows()[0].Tagged && shownDebits.Rows()[1].Tagged);
  ASSERT_EQ(shown.Application.Rows().size(), 1u);
  EXPECT_EQ(shown.Application.Rows()[0].BalanceBefore, Currency(200));
  EXPECT_EQ(shown.Application.Rows()[0].Applied, Currency(120));
  EXPECT_EQ(shown.Application.PaidTotal(), Currency(150));
  const std::string folder = company.CompanyFolder();
  const std::vector<std::string> read{memos[0], memos[1], bills[0]};
  ForkedProcess reader([&](StepChannel& Channel) {
    TOtherWorkstation workstation(folder);
    Channel.Send(workstation.Balances("RECEHD.DB", read));
  });
  EXPECT_EQ(reader.Receive(), ToString(Currency(0)) + ";" + ToString(Currency(0)) + ";" + ToString(Currency(80)) + ";");
  EXPECT_EQ(reader.Wait(), 0);

  // The -50 memo cannot simply be untagged: 100 would not cover 120.
  const TApplyResult refused = shownDebits.TagChange(1, false, shown.Application);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Message, "Paid amount error...\rIt must be lager than current appllied amount.");
  // Clearing it: No keeps everything, Yes spreads 100 again.
  EXPECT_FALSE(shownDebits.upClearCredit(1, shown.Application, [] { return false; }));
  EXPECT_TRUE(shownDebits.Rows()[1].Tagged);
  EXPECT_EQ(shown.Application.PaidTotal(), Currency(150));
  EXPECT_TRUE(shownDebits.upClearCredit(1, shown.Application, [] { return true; }));
  EXPECT_EQ(shown.Application.PaidTotal(), Currency(100));
  EXPECT_EQ(shown.Application.Rows()[0].Applied, Currency(100));
  Sync(store, shown, shownDebits);
  ASSERT_TRUE(store.Save(shown));
  // The memo gets back what it gave (50), not its total (-70).
  EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{0, -50}));
  EXPECT_FALSE(ufCompanyRow("RECEHD.DB", memos[1]).Flag("PAY_TAG"));
  EXPECT_EQ(ufTakenAmounts(key), (std::vector<Currency>{100}));
  EXPECT_EQ(ufDocumentBalances(bills), (std::vector<Currency>{100}));
  EXPECT_EQ(ufCompanyRow("APPHD.DB", key).Money("BALANCE"), Currency(0));
  ExpectInvariants(store);

  // Deleting the record opens its memo again and removes everything of it.
  ASSERT_TRUE(store.LoadDebits(shown, shownDebits));
  shownDebits.upUntagAllCredits();
  ASSERT_TRUE(store.Delete(shown));
  EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{-100, -50}));
  for (const std::string& m : memos) EXPECT_FALSE(ufCompanyRow("RECEHD.DB", m).Flag("PAY_TAG")) << m;
  EXPECT_TRUE(ufCompanyRow("APPHD.DB", key).Values().empty());
  EXPECT_TRUE(ufCompanyRowsWhere("APBATCH.DB", "APPHD_ID", key).empty());
  EXPECT_TRUE(ufCompanyRowsWhere("APPDT.DB", "APPHD_ID", key).empty());
  EXPECT_EQ(ufDocumentBalances(bills), (std::vector<Currency>{200}));
  EXPECT_EQ(VendorBalance(), Currency(500));
}

TEST_F(DebitApplyTest, DiscountLowersTheVendorBalanceByItsChange) {
  AddDocuments();
  TDebitApplyStore store;
  TOpenPayment record;
  TDebitSelection debits;
  NewRecord(store, vendorId, record, debits);
  ASSERT_TRUE(record.Application.SetDiscount(0, 30));
  ASSERT_TRUE(store.Save(record));
  EXPECT_EQ(VendorBalance(), Currency(470));
  EXPECT_EQ(ufDocumentBalances(bills), (std::vector<Currency>{50}));
  ExpectInvariants(store);
  // Another workstation moves the vendor's balance; lowering the discount
  // to 10 adds back 20 to what is stored now.
  upSetCompanyFields("VENDOR.DB", vendorId, {{"CURR_BAL", Variant(Currency(1000))}});
  ASSERT_TRUE(store.LoadDebits(record, debits));
  ASSERT_TRUE(record.Application.SetDiscount(0, 10));
  Sync(store, record, debits);
  ASSERT_TRUE(store.Save(record));
  EXPECT_EQ(VendorBalance(), Currency(1020));
  ASSERT_TRUE(store.LoadDebits(record, debits));
  debits.upUntagAllCredits();
  ASSERT_TRUE(store.Delete(record));
  EXPECT_EQ(VendorBalance(), Currency(1030));
}

TEST_F(DebitApplyTest, FailureInTheMiddleOfTheSaveOrDeleteWritesNothing) {
  AddDocuments();
  for (const char* failAt : {"APPHD.DB", "APPDT.DB", "APBATCH.DB", "RECEHD.DB"}) {
    bool fail = true;
    TDebitApplyStore store(ufFailingWriteEnv(fail, failAt));
    TOpenPayment record;
    TDebitSelection debits;
    NewRecord(store, vendorId, record, debits);
    const std::string before = ufDebitTables();
    const TStoreResult failed = store.Save(record);
    EXPECT_FALSE(failed) << failAt;
    EXPECT_EQ(failed.Message, "disk full");
    EXPECT_EQ(ufDebitTables(), before) << failAt;
    fail = false;
    ASSERT_TRUE(store.Save(record)) << failAt;
    ExpectInvariants(store);
    EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{0, 0}));

    fail = true;
    ASSERT_TRUE(store.LoadDebits(record, debits));
    debits.upUntagAllCredits();
    const std::string saved = ufDebitTables();
    EXPECT_FALSE(store.Delete(record)) << failAt;
    EXPECT_EQ(ufDebitTables(), saved) << failAt;
    fail = false;
    ASSERT_TRUE(store.Delete(record)) << failAt;
    EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{-100, -50}));
    EXPECT_EQ(ufDocumentBalances(bills), (std::vector<Currency>{200}));
  }
}

TEST_F(DebitApplyTest, SecondWorkstationTakingTheSameMemoIsRefused) {
  AddDocuments();
  const std::string folder = company.CompanyFolder();
  const std::string vendor = vendorId;
  ForkedProcess other([&](StepChannel& Channel) {
    TOtherWorkstation workstation(folder);
    TDebitApplyStore store(workstation.Env());
    TOpenPayment record;
    TDebitSelection debits;
    bool ok = store.NewPayment(TPaymentVariant::DebitApplication, vendor, record) && store.LoadDebits(record, debits);
    ok = ok && debits.Rows().size() == 2u && debits.TagChange(0, true, record.Application);
    Channel.Send(ok ? "loaded" : "error");
    if (Channel.Receive() == "save") {
      Sync(store, record, debits);
      const TStoreResult r = store.Save(record);
      Channel.Send(r ? "saved " + record.Key() : "error " + r.Message);
    }
  });
  ASSERT_EQ(other.Receive(), "loaded");
  TDebitApplyStore store;
  TOpenPayment record;
  TDebitSelection debits;
  NewRecord(store, vendorId, record, debits);
  const std::string saved = other.Ask("save");
  ASSERT_EQ(saved.substr(0, 6), "saved ") << saved;
  ASSERT_EQ(other.Wait(), 0);

  const TStoreResult refused = store.Save(record);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Message, "Document R920001 was changed by another user.\r"
                             "Nothing was saved. Please open the payment again.");
  // Nothing of this workstation's record was written.
  EXPECT_EQ(ufCompanyRow("APPHD.DB", record.Key()).Values().size(), 0u);
  EXPECT_TRUE(ufCompanyRowsWhere("APPDT.DB", "APPHD_ID", record.Key()).empty());
  EXPECT_TRUE(ufCompanyRowsWhere("APBATCH.DB", "APPHD_ID", record.Key()).empty());
  EXPECT_EQ(ufDocumentBalances(bills), (std::vector<Currency>{200}));
  // Only the other workstation's record took the memo.
  EXPECT_EQ(ufTakenAmounts(saved.substr(6)), (std::vector<Currency>{100}));
  EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{0, -50}));
  ExpectInvariants(store);
}

}  // namespace
}  // namespace norvik::test
