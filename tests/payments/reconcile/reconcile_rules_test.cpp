// The AR deposit store and the bank reconciliation store against the
// fixture company: receipts gathered into deposits by their exact number,
// the deposit's fields from its ticked receipts, nothing written before the
// deposit is, the reconciliation's arithmetic, save checks and stamps, and
// all-or-nothing writes, also with another workstation in between.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "common/program_settings.h"
#include "common/rights.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "payments/ar_deposits.h"
#include "payments/bank_balance.h"
#include "payments/bank_reconciliation.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "reconcile_test_rows.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

std::string Field(const char* Table, const std::string& Key, const char* Name) {
  return ufCompanyField(Table, Key, Name);
}

// A second workstation: its own session over the company's files.
class TReconWorkstation {
 public:
  // Opens the company's files through a session of its own. The ID directory is the folder name
  // with ID put straight after it, without a separator: "data/co" gives "data/coID".
  explicit TReconWorkstation(const std::string& Folder) {
    session_.LockRetryCount = 50;
    session_.LockWaitTime = 5;
    company_ = session_.OpenDirectory("Company", Folder);
    ids_ = session_.OpenDirectory("ID", Folder + "ID");
  }
  // Both directories are closed here while session_ still exists, since members are destroyed only
  // after this body has run.
  ~TReconWorkstation() {
    session_.CloseDirectory(ids_);
    session_.CloseDirectory(company_);
  }
  // Makes a store use this workstation's directories: the flag chooses between the ID directory
  // and the company's. The function keeps a pointer to this object, so the workstation must
  // outlive each store made from the environment.
  TDocumentStoreEnv Env() {
    TDocumentStoreEnv env;
    env.Bind = [this](TCTable& Table, bool Id) { Table.SetDataDirectory(Id ? ids_ : company_); };
    return env;
  }

 private:
  TDataSession session_;
  TDataDirectory* company_ = nullptr;
  TDataDirectory* ids_ = nullptr;
};

// Lets a store work normally until it is about to write the named table, then throws. Tables
// written earlier in the same operation have been changed by then, so the tests can see whether
// those changes are undone. The name is kept as a bare pointer, which is fine for the literals
// passed here.
TDocumentStoreEnv FailingOn(const char* Table) {
  TDocumentStoreEnv env;
  env.BeforeWrite = [Table](const std::string& Name) {
    if (Name == Table) throw std::runtime_error("disk full");
  };
  return env;
}

// Common ground for both stores: a bank to work with, country 0, and a date fixed before the
// company is set up.
class ReconcileRulesTest : public ::testing::Test {
 protected:
  ReconcileRulesTest() {
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gCountry = 0;
    AddReconBank();
  }
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
};

// ---- AR deposits ----

class ARDepositStoreTest : public ReconcileRulesTest {
 protected:
  TARDepositStore store;
  // Gives the receipts in list order, with a star after the key of a ticked one, so order and
  // ticks are compared at once: "R00001*" is ticked, "R00003" is not.
  static std::vector<std::string> Listed(const TOpenARDeposit& Deposit) {
    std::vector<std::string> keys;
    for (const TDepositReceipt& receipt : Deposit.Receipts) keys.push_back(receipt.Key() + (receipt.Ticked ? "*" : ""));
    return keys;
  }
};

TEST_F(ARDepositStoreTest, TickedReceiptsMakeTheDepositWhateverRowIsCurrentAndWritingMarksThem) {
  AddReceipt("R00001", 100, "");
  AddReceipt("R00002", 250, "F");
  // This one already belongs to deposit 999: it must not be offered, and its number must survive
  // the write.
  AddReceipt("R00003", 70, "T", "999");
  // Turns blank flags into F. It runs before the snapshot below, since it does write to the
  // receipts.
  ASSERT_TRUE(store.upOfferReceipts());
  EXPECT_EQ(Field("ARPHD.DB", "R00001", "FLAG1"), "F") << "a blank receipt is offered";

  TOpenARDeposit deposit;
  ASSERT_TRUE(store.NewDeposit(deposit));
  EXPECT_EQ(Listed(deposit), (std::vector<std::string>{"R00001", "R00002"}));
  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"});
  // The number is the position in the deposit's receipt list, not a key. 100 + 250 = 350, and
  // unticking position 0 leaves 250.
  ASSERT_TRUE(store.Tick(deposit, 0, true));
  ASSERT_TRUE(store.Tick(deposit, 1, true));
  EXPECT_EQ(deposit.Total(), Currency(350));
  ASSERT_TRUE(store.Tick(deposit, 0, false));
  EXPECT_EQ(deposit.Row.Money("AMOUNT"), Currency(250));
  EXPECT_TRUE(deposit.BankMissing());
  // The refusal comes back as a message in the result and leaves the deposit open, so the bank can
  // be set on the same object and the write tried again.
  EXPECT_EQ(store.Write(deposit).Message, kBankMissingMessage);
  ASSERT_TRUE(store.SetBank(deposit, "B00001"));
  // The bank's account is debited and the account for money not yet deposited is credited.
  EXPECT_EQ(deposit.Row.Text("DEBIT_ACCT"), "1120");
  EXPECT_EQ(deposit.Row.Text("CREDIT_ACCT"), "1130");
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"}), before) << "ticks stay in memory";

  // Ticking again after the bank is set must bring the amount back to 350 and keep the accounts.
  ASSERT_TRUE(store.Tick(deposit, 0, true));
  ASSERT_TRUE(store.SetStaff(deposit, "Ann"));
  const std::string key = deposit.Key();
  const std::string number = deposit.Number();
  const TStoreResult written = store.Write(deposit);
  ASSERT_TRUE(written) << written.Message;
  EXPECT_EQ(Field("DEPOSIT.DB", key, "AMOUNT"), "350");
  EXPECT_EQ(Field("DEPOSIT.DB", key, "TRAN_TYPE"), "D");
  EXPECT_EQ(Field("DEPOSIT.DB", key, "IsAR"), "A");
  EXPECT_EQ(Field("DEPOSIT.DB", key, "FLAG"), "F");
  EXPECT_EQ(Field("DEPOSIT.DB", key, "DEBIT_ACCT"), "1120");
  EXPECT_EQ(Field("DEPOSIT.DB", key, "CREDIT_ACCT"), "1130");
  EXPECT_EQ(Field("DEPOSIT.DB", key, "STAFF"), "Ann");
  EXPECT_EQ(Field("DEPOSIT.DB", key, "POST_FLAG"), "0") << "dated on or after the cut-off";
  for (const char* receipt : {"R00001", "R00002"}) {
    EXPECT_EQ(Field("ARPHD.DB", receipt, "FLAG1"), "T");
    EXPECT_EQ(Field("ARPHD.DB", receipt, "Deposit_No"), number);
  }
  EXPECT_EQ(Field("ARPHD.DB", "R00003", "Deposit_No"), "999");

  // A new deposit no longer lists them; the written one shows them ticked.
  TOpenARDeposit next;
  ASSERT_TRUE(store.NewDeposit(next));
  EXPECT_TRUE(next.Receipts.empty());
  EXPECT_EQ(Listed(deposit), (std::vector<std::string>{"R00001*", "R00002*"}));

  // The deposit counts once in the bank balance: 1,000 + 350.
  TBankBalanceRules rules;
  rules.Today = EncodeDate(2026, 3, 15);
  TBankBalanceReader reader(rules);
  const std::vector<TBankAccountRow> banks = reader.ufBankAccounts();
  ASSERT_EQ(banks.size(), 1u);
  // 1,350 and not 1,700: the two receipts do not count again beside the deposit they went into.
  EXPECT_EQ(reader.ufGetBankBalance(banks[0]), Currency(1350));
}

TEST_F(ARDepositStoreTest, ADepositsReceiptsAreFoundByTheirExactNumberAndShowingWritesNothing) {
  // Number 12 is the beginning of number 123, so a search by partial text would mix up the two
  // deposits' receipts.
  AddDepositRow("A00012", "D", 100, {{"TRAN_NO", Variant("12")}, {"IsAR", Variant("A")}});
  AddDepositRow("A00123", "D", 40, {{"TRAN_NO", Variant("123")}, {"IsAR", Variant("A")}});
  AddReceipt("R00001", 100, "T", "12");
  AddReceipt("R00002", 40, "T", "123");
  AddReceipt("R00003", 5, "F");
  EXPECT_EQ(store.ufKeys(), (std::vector<std::string>{"A00012", "A00123"}));
  EXPECT_EQ(store.ufFindNumber("12"), "A00012");

  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"});
  TOpenARDeposit deposit;
  ASSERT_TRUE(store.Load("A00012", deposit));
  // The deposit's own receipt comes ticked, followed by the free one that could still be added.
  // R00002 belongs to 123 and is absent.
  EXPECT_EQ(Listed(deposit), (std::vector<std::string>{"R00001*", "R00003"}));
  // Loads over the same object, which stands for moving on from deposit 12 without a change.
  ASSERT_TRUE(store.Load("A00123", deposit));
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"}), before) << "showing and leaving writes nothing";
  EXPECT_EQ(Field("ARPHD.DB", "R00001", "FLAG1"), "T");

  // Unticking the receipt of deposit 12 gives it back; 123's stays.
  ASSERT_TRUE(store.Load("A00012", deposit));
  // Position 0 is R00001, the only ticked receipt.
  ASSERT_TRUE(store.Tick(deposit, 0, false));
  ASSERT_TRUE(store.Write(deposit));
  EXPECT_EQ(Field("ARPHD.DB", "R00001", "FLAG1"), "F");
  EXPECT_EQ(Field("ARPHD.DB", "R00001", "Deposit_No"), "");
  EXPECT_EQ(Field("ARPHD.DB", "R00002", "FLAG1"), "T");
  // Losing its last receipt leaves a written deposit in the table with amount 0 and no bank
  // account, whereas a new deposit without receipts is not stored at all.
  EXPECT_EQ(Field("DEPOSIT.DB", "A00012", "AMOUNT"), "0");
  EXPECT_EQ(Field("DEPOSIT.DB", "A00012", "DEBIT_ACCT"), "");

  // Deleting deposit 12 frees nothing of 123.
  ASSERT_TRUE(store.Tick(deposit, 0, true));
  // The stored deposit has no bank account any more, so one is set before it is written with a
  // receipt again.
  ASSERT_TRUE(store.SetBank(deposit, "B00001"));
  ASSERT_TRUE(store.Write(deposit));
  ASSERT_TRUE(store.Delete(deposit));
  EXPECT_EQ(Field("DEPOSIT.DB", "A00012", "DEPOSIT_ID"), "(none)");
  EXPECT_EQ(Field("ARPHD.DB", "R00001", "FLAG1"), "F");
  EXPECT_EQ(Field("ARPHD.DB", "R00002", "Deposit_No"), "123");
}

TEST_F(ARDepositStoreTest, AnUntouchedNewDepositLeavesNoRowAndAReconciledOneIsNotDeleted) {
  AddReceipt("R00001", 100, "F");
  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"});
  TOpenARDeposit deposit;
  ASSERT_TRUE(store.NewDeposit(deposit));
  ASSERT_TRUE(store.SetBank(deposit, "B00001"));
  // Write reports success but stores nothing: a bank alone does not make a deposit. IsNew stays
  // true, so the object still counts as unwritten.
  ASSERT_TRUE(store.Write(deposit)) << "a new deposit without receipts is not kept";
  EXPECT_TRUE(deposit.IsNew);
  ASSERT_TRUE(store.Cancel(deposit));
  // After Cancel of a new deposit the object is empty, which the missing key shows.
  EXPECT_TRUE(deposit.Key().empty());
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"}), before);

  AddDepositRow("A00001", "D", 100,
                {{"IsAR", Variant("A")}, {"JOURHD_ID", Variant("J00009")}, {"JOUR_NO", Variant("9")}});
  AddReceipt("R00002", 100, "T", "TA00001");
  ASSERT_TRUE(store.Load("A00001", deposit));
  // Set after Load, so the object in memory still says F; Delete has to read the stored row to
  // refuse.
  upSetCompanyFields("DEPOSIT.DB", "A00001", {{"FLAG", Variant("T")}});
  EXPECT_EQ(store.Delete(deposit).Message, kReconciledNoDelete);
  EXPECT_EQ(Field("DEPOSIT.DB", "A00001", "FLAG"), "T");
  upSetCompanyFields("DEPOSIT.DB", "A00001", {{"FLAG", Variant("F")}});
  ASSERT_TRUE(store.Delete(deposit));
  EXPECT_EQ(Field("ARPHD.DB", "R00002", "FLAG1"), "F");
  // Freeing a receipt also resets its Deposit field, not just the flag and the number.
  EXPECT_EQ(Field("ARPHD.DB", "R00002", "Deposit"), "False");
  // Deleting a deposit that has a journal entry leaves that entry's id in the deletion history.
  EXPECT_EQ(ufCompanyFieldWhere("DELHIST.DB", "JourHd_Id", "J00009", "JourHd_Id"), "J00009");
}

TEST_F(ARDepositStoreTest, AFailedOrStaleWriteWritesNothingAndRightsAreChecked) {
  AddReceipt("R00001", 100, "F");
  AddReceipt("R00002", 50, "F");
  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"});
  // Each of the two tables fails once, so whichever is written first, its change has to be undone
  // when the other one fails.
  for (const char* table : {"ARPHD.DB", "DEPOSIT.DB"}) {
    SCOPED_TRACE(table);
    TARDepositStore failing(FailingOn(table));
    TOpenARDeposit deposit;
    ASSERT_TRUE(failing.NewDeposit(deposit));
    failing.Tick(deposit, 0, true);
    failing.Tick(deposit, 1, true);
    failing.SetBank(deposit, "B00001");
    // The store catches the exception and returns its text as the message; nothing is thrown at
    // the caller.
    EXPECT_EQ(failing.Write(deposit).Message, "disk full");
    EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"}), before);
  }

  // Another workstation took a receipt since it was listed.
  TOpenARDeposit deposit;
  ASSERT_TRUE(store.NewDeposit(deposit));
  store.Tick(deposit, 0, true);
  store.Tick(deposit, 1, true);
  store.SetBank(deposit, "B00001");
  // Stands for the other workstation: the stored receipt changes after the deposit has listed it
  // as free.
  upSetCompanyFields("ARPHD.DB", "R00002", {{"FLAG1", Variant("T")}, {"Deposit_No", Variant("77")}});
  const std::string taken = ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"});
  // One taken receipt refuses the whole deposit, although R00001 is still free. Writing the rest
  // would store an amount the user did not see.
  EXPECT_EQ(store.Write(deposit).Refusal, TStoreRefusal::Changed);
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "ARPHD.DB"}), taken);

  // The rights go while the deposit is already open, so each call has to check for itself.
  upDenyRights(kARDepositRights);
  EXPECT_EQ(store.Tick(deposit, 0, false).Refusal, TStoreRefusal::NoRight);
  // R00002 is still taken, yet the answer is NoRight and not Changed: the right is checked before
  // the stored rows are compared.
  EXPECT_EQ(store.Write(deposit).Refusal, TStoreRefusal::NoRight);
  EXPECT_EQ(store.CheckDelete(deposit).Refusal, TStoreRefusal::NoRight);
  TOpenARDeposit fresh;
  EXPECT_FALSE(store.NewDeposit(fresh));
}

// ---- Reconciliation ----

class ReconciliationStoreTest : public ReconcileRulesTest {
 protected:
  // The base constructor has already added the bank. Of the four deposit rows only D00001 and
  // D00002 may be listed: D00003 is reconciled and D00004 belongs to another bank. Their amounts,
  // 999 and 888, would stand out in a wrong total.
  ReconciliationStoreTest() {
    AddDepositRow("D00001", "D", 200);
    AddDepositRow("D00002", "W", 50, {{"FLAG", Variant("")}});
    AddDepositRow("D00003", "D", 999, {{"FLAG", Variant("T")}});
    AddDepositRow("D00004", "D", 888, {{"BANK_ID", Variant("B00002")}});
    upAddTableRow("APPHD.DB", {{"APPHD_ID", Variant("P00001")}, {"REF_NO", Variant("CHK1")}, {"BANK_NO", Variant("B1")},
                             {"PAID_AMT", Variant(Currency(120))}, {"PAID_DATE", Day(2026, 2, 10)},
                             {"VEND_NAME", Variant("Supplies Co")}, {"FLAG", Variant("F")}});
    AddReceipt("R00001", 100, "F");
  }
  // The reconciliation: every row ticked, the three entries typed.
  TOpenReconciliation Prepared(TReconciliationStore& Store) {
    TOpenReconciliation recon;
    // The bank is asked for as b1 and stored as B1, so Open must find it in either case. EXPECT is
    // used because gtest's ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(Store.Open("b1", 0, recon));
    for (std::size_t l = 0; l < kReconLists; ++l) EXPECT_TRUE(Store.MarkAll(recon, static_cast<TReconList>(l), true));
    recon.Opening = Currency(1000);
    // Each entry is amount, account and date. The 14th is a day before the fixed clock, so a save
    // that used today's date would be noticed. The statement balance stays unset for the caller to
    // fill in.
    recon.Entry(TReconEntryKind::ServiceCharge) = {Currency(10), "6200", EncodeDate(2026, 3, 14)};
    recon.Entry(TReconEntryKind::Interest) = {Currency(5), "7100", EncodeDate(2026, 3, 14)};
    recon.Entry(TReconEntryKind::Adjustment) = {Currency(-2), "6100", EncodeDate(2026, 3, 14)};
    return recon;
  }
  TReconciliationStore store;
};

TEST_F(ReconciliationStoreTest, TheBankEntriesMoveTheBankAsTheyMoveTheClearedBalance) {
  struct Case {
    TReconEntryKind Kind;
    int Amount;
    const char* Type;
    const char* Debit;
    const char* Credit;
    int Stored;
  };
  // Money leaving the bank is a W that debits the given account and credits the bank's; money
  // coming in is a D the other way round. The sign of an adjustment picks the type, and the stored
  // amount has no sign: -2 becomes a W of 2.
  const Case cases[] = {
      {TReconEntryKind::ServiceCharge, 10, "W", "6200", "1120", 10},
      {TReconEntryKind::Interest, 5, "D", "1120", "6200", 5},
      {TReconEntryKind::Adjustment, 4, "D", "1120", "6200", 4},
      {TReconEntryKind::Adjustment, -2, "W", "6200", "1120", 2},
  };
  for (const Case& c : cases) {
    const TDocRow row = ufReconEntryRow(c.Kind, {Currency(c.Amount), "6200", 0}, "1120");
    SCOPED_TRACE(c.Amount);
    EXPECT_EQ(row.Text("TRAN_TYPE"), c.Type);
    EXPECT_EQ(row.Text("DEBIT_ACCT"), c.Debit);
    EXPECT_EQ(row.Text("CREDIT_ACCT"), c.Credit);
    EXPECT_EQ(row.Money("AMOUNT"), Currency(c.Stored));
  }
  EXPECT_EQ(ufReconEntryRefusal(TReconEntryKind::ServiceCharge, Currency(-1)), "Negative Service charge is not allowed!");
  EXPECT_EQ(ufReconEntryRefusal(TReconEntryKind::Interest, Currency(-1)), "Negative Interest Earned is not allowed!");
  // An empty text means the amount is accepted. Only the adjustment may be negative.
  EXPECT_EQ(ufReconEntryRefusal(TReconEntryKind::Adjustment, Currency(-1)), "");
}

TEST_F(ReconciliationStoreTest, TheSaveNeedsAStatementAccountsAndNoDiscrepancyThenStampsAndWritesAll) {
  TOpenReconciliation recon = Prepared(store);
  EXPECT_FALSE(recon.OpeningFixed) << "LAST_BAL 0: the opening balance is typed";
  EXPECT_EQ(recon.List(TReconList::Deposits).size(), 1u);
  EXPECT_EQ(recon.List(TReconList::Withdrawals).size(), 1u) << "an empty FLAG is not reconciled";
  EXPECT_EQ(recon.List(TReconList::Payments).size(), 1u);
  EXPECT_EQ(recon.List(TReconList::Receipts).size(), 1u);
  TReconTotals totals = recon.Totals();
  // The receipt counts among the deposits: 200 + 100 = 300 from two rows.
  EXPECT_EQ(totals.Deposits, Currency(300));
  EXPECT_EQ(totals.DepositCount, 2);
  EXPECT_EQ(totals.Withdrawals, Currency(50));
  EXPECT_EQ(totals.Payments, Currency(120));
  // 1,000 + 300 + 5 = 1,305 in and 50 + 120 + 10 + 2 = 182 out leave 1,123.
  EXPECT_EQ(totals.ClearedBalance, Currency(1123));
  // Without a statement balance there is no discrepancy at all, which is not the same as one of 0;
  // the value may be read only once StatementEnd is set.
  EXPECT_FALSE(totals.Discrepancy);

  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "APPHD.DB", "ARPHD.DB", "BANK.DB", "RECON.DB"});
  EXPECT_EQ(store.Save(recon).Message, kStatementRequired);
  recon.StatementEnd = Currency(1120);
  EXPECT_EQ(*recon.Totals().Discrepancy, Currency(-3));
  EXPECT_EQ(store.Save(recon).Message, kDiscrepancyNotZero);
  recon.StatementEnd = Currency(1123);
  // The statement agrees by now, so the missing account is the only thing left to refuse.
  recon.Entry(TReconEntryKind::ServiceCharge).Account.clear();
  EXPECT_EQ(store.Save(recon).Message, "Please select an Account to Reconsile.");
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "APPHD.DB", "ARPHD.DB", "BANK.DB", "RECON.DB"}), before);

  recon.Entry(TReconEntryKind::ServiceCharge).Account = "6200";
  // Receives the key of the new RECON row, by which the stamped rows and the entries are found
  // below.
  std::string reconId;
  const TStoreResult saved = store.Save(recon, &reconId);
  ASSERT_TRUE(saved) << saved.Message;
  // The flag's name travels with the table, because receipts carry the mark in FLAG1 and the
  // others in FLAG.
  for (const auto& [table, key, flag] : {std::tuple{"DEPOSIT.DB", "D00001", "FLAG"}, {"DEPOSIT.DB", "D00002", "FLAG"},
                                         {"APPHD.DB", "P00001", "FLAG"}, {"ARPHD.DB", "R00001", "FLAG1"}}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Field(table, key, flag), "T");
    EXPECT_EQ(Field(table, key, "RECON_ID"), reconId);
    EXPECT_EQ(Field(table, key, "CLEAR"), "True");
  }
  EXPECT_EQ(Field("DEPOSIT.DB", "D00003", "RECON_ID"), "") << "already reconciled before";
  // The three entries, reconciled, with their accounts.
  std::vector<std::string> entries;
  TCTable deposits(nullptr);
  upOpenCompanyTable(deposits, "DEPOSIT.DB");
  for (deposits.First(); !deposits.Eof(); deposits.Next()) {
    // The ticked rows carry the same RECON_ID, but their keys begin with D. Skipping them leaves
    // the entries written by the save.
    if (deposits.FieldByName("RECON_ID")->AsString() != reconId || deposits.FieldByName("DEPOSIT_ID")->AsString()[0] == 'D') {
      continue;
    }
    EXPECT_EQ(deposits.FieldByName("FLAG")->AsString(), "T");
    EXPECT_EQ(deposits.FieldByName("POST_FLAG")->AsString(), "0");
    EXPECT_TRUE(deposits.FieldByName("CLEAR")->AsBoolean());
    // The date typed for the entry, not the 15th on which it is saved.
    EXPECT_EQ(deposits.FieldByName("DATE")->AsDateTime(), EncodeDate(2026, 3, 14));
    entries.push_back(deposits.FieldByName("TRAN_TYPE")->AsString() + " " +
                      ToString(deposits.FieldByName("AMOUNT")->AsCurrency()) + " " +
                      deposits.FieldByName("DEBIT_ACCT")->AsString() + "/" +
                      deposits.FieldByName("CREDIT_ACCT")->AsString());
  }
  deposits.Close();
  // Sorted so that the check does not depend on the order in which the entries were written.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"D 5 1120/7100", "W 10 6200/1120", "W 2 6100/1120"}));
  EXPECT_EQ(Field("BANK.DB", "B00001", "LAST_BAL"), "1123");
  EXPECT_EQ(Field("RECON.DB", reconId, "OPEN_BALA"), "1000");
  EXPECT_EQ(Field("RECON.DB", reconId, "END_BALA"), "1123");
  EXPECT_EQ(Field("RECON.DB", reconId, "DIFFERENCE"), "0");

  // The book balance agrees: 1,000 + 200 + 100 + 5 - 50 - 120 - 10 - 2, and
  // the 999 reconciled earlier.
  TBankBalanceRules rules;
  rules.Today = EncodeDate(2026, 3, 15);
  TBankBalanceReader reader(rules);
  EXPECT_EQ(reader.ufGetBankBalance(reader.ufBankAccounts().at(0)), Currency(1123 + 999));

  // The next reconciliation opens on LAST_BAL with nothing left to clear.
  TOpenReconciliation next;
  // Opens again from the tables, so the balance and the empty lists come from what was saved and
  // not from the earlier object.
  ASSERT_TRUE(store.Open("B1", 0, next));
  EXPECT_TRUE(next.OpeningFixed);
  EXPECT_EQ(*next.Opening, Currency(1123));
  for (const auto& list : next.Lists) EXPECT_TRUE(list.empty());
}

TEST_F(ReconciliationStoreTest, AFailureInTheSaveWritesNothingAndCountryFifteenListsNoReceipts) {
  // Each table is made to fail in its own pass. A save that kept earlier changes would differ from
  // the snapshot, and the next pass would also find rows missing from its lists.
  for (const char* table : {"ARPHD.DB", "DEPOSIT.DB", "BANK.DB", "RECON.DB"}) {
    SCOPED_TRACE(table);
    TReconciliationStore failing(FailingOn(table));
    // Prepared ticks and types everything afresh, which works in each pass because the one before
    // left nothing behind.
    TOpenReconciliation recon = Prepared(failing);
    recon.StatementEnd = Currency(1123);
    const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "APPHD.DB", "ARPHD.DB", "BANK.DB", "RECON.DB"});
    EXPECT_EQ(failing.Save(recon).Message, "disk full");
    EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "APPHD.DB", "ARPHD.DB", "BANK.DB", "RECON.DB"}), before);
  }
  TOpenReconciliation recon;
  ASSERT_TRUE(store.Open("B1", kCountryUSA, recon));
  // R00001 is still unreconciled, as the failed saves wrote nothing, so only the country can be
  // the reason for the empty list.
  EXPECT_TRUE(recon.List(TReconList::Receipts).empty());

  upDenyRights(kReconRights);
  EXPECT_EQ(store.Tick(recon, TReconList::Deposits, 0, true).Refusal, TStoreRefusal::NoRight);
  // With the statement equal to the cleared balance there is no discrepancy, so the refusal can be
  // put down to the missing right.
  recon.StatementEnd = recon.Totals().ClearedBalance;
  EXPECT_EQ(store.Save(recon).Refusal, TStoreRefusal::NoRight);
}

TEST_F(ReconciliationStoreTest, TwoWorkstationsReconcilingTheSameAccountRefuseTheSecondSave) {
  TOpenReconciliation mine;
  // Opened and ticked before the other process starts, so this copy still shows the deposit as
  // open when the other save is done.
  ASSERT_TRUE(store.Open("B1", 0, mine));
  ASSERT_TRUE(store.Tick(mine, TReconList::Deposits, 0, true));
  mine.Opening = Currency(1000);
  // The opening 1,000 and the ticked deposit of 200 make 1,200, so this save would pass its own
  // checks.
  mine.StatementEnd = Currency(1200);

  const std::string folder = company.CompanyFolder();
  // The other workstation is a process of its own with its own session, so the two share nothing
  // but the files. It makes no gtest checks; it sends its result as text and the parent judges it.
  ForkedProcess other([&](StepChannel& Channel) {
    // Declared before the store, so it is destroyed after it; the store's environment points back
    // to it.
    TReconWorkstation w(folder);
    TReconciliationStore theirs(w.Env());
    TOpenReconciliation recon;
    TStoreResult r = theirs.Open("B1", 0, recon);
    if (r) r = theirs.Tick(recon, TReconList::Deposits, 0, true);
    recon.Opening = Currency(1000);
    recon.StatementEnd = Currency(1200);
    // Each step runs only if the one before succeeded, so the text sent tells of the first
    // refusal.
    if (r) r = theirs.Save(recon);
    Channel.Send(r ? "saved" : "refused: " + r.Message);
  });
  ASSERT_EQ(other.Receive(), "saved");
  // Waiting for the process to end makes the order certain: the other save is complete before this
  // one is tried.
  ASSERT_EQ(other.Wait(), 0);
  const std::string theirs = Field("DEPOSIT.DB", "D00001", "RECON_ID");
  ASSERT_FALSE(theirs.empty());

  const TStoreResult refused = store.Save(mine);
  EXPECT_EQ(refused.Refusal, TStoreRefusal::Changed);
  // The message names the number of the deposit that changed, TD00001, so the user can tell which
  // row was taken.
  EXPECT_NE(refused.Message.find("TD00001"), std::string::npos) << refused.Message;
  // Nothing of the refused save: their stamp, their balance, their one row.
  EXPECT_EQ(Field("DEPOSIT.DB", "D00001", "RECON_ID"), theirs);
  // Both sides would store 1,200, so the balance alone does not tell whose save it was; the stamp
  // above and the single RECON row do.
  EXPECT_EQ(Field("BANK.DB", "B00001", "LAST_BAL"), "1200");
  TCTable recons(nullptr);
  upOpenCompanyTable(recons, "RECON.DB");
  EXPECT_EQ(recons.RecordCount(), 1);
  recons.Close();
}

}  // namespace
}  // namespace norvik::test
