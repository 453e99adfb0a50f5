// The payment store against the fixture company: a receipt applied, saved,
// reloaded, saved unchanged, narrowed and deleted, with the invariants after
// each step; a failure injected part-way through a save; two workstations
// applying to one invoice; a vendor payment over receivings and a debit memo.

#include "payments/payment_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "platform/core/currency.h"
#include "platform/data/field.h"
#include "support/company_tables.h"
#include "support/document_tables.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Every row of a company table as text, by its primary key.
using TTableText = std::map<std::string, std::string>;

// Through Files when given (a session of its own, which reads what the files
// hold now), else through the data module's databases.
TTableText ReadTable(const char* Name, TDataDirectory* Files = nullptr, TDataDirectory* Ids = nullptr) {
  // Files and Ids are the two directories of one session: a table that ufIsIdTable names is opened
  // from Ids, the others from Files. A caller that passes Files has to pass Ids as well when such
  // a table is read.
  TCTable table(nullptr);
  const bool id = ufIsIdTable(Name);
  if (Files) {
    table.SetDataDirectory(id ? Ids : Files);
    table.SetTableName(Name);
    table.Open();
  } else {
    upOpenCompanyTable(table, Name);
  }
  TTableText rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::string text;
    // The separator keeps neighbouring fields apart, so that AB next to C does not read the same
    // as A next to BC.
    for (int i = 0; i < table.FieldCount(); ++i) text += table.Fields()[i]->AsString() + "|";
    // The first field serves as the key; rows that shared it would replace one another here.
    rows[table.Fields()[0]->AsString()] = text;
  }
  table.Close();
  return rows;
}

void SetMoney(const char* Table, const std::string& Key, const char* Field, Currency Value) {
  upSetCompanyFields(Table, Key, {{Field, Variant(Value)}});
}

// The tables a payment touches, all of them.
std::vector<TTableText> Snapshot(TDataDirectory* Files = nullptr, TDataDirectory* Ids = nullptr) {
  // The order of the tables is fixed, so two snapshots compare table by table. AUDITLOG.DB is
  // among them, so a save that changed no data but logged itself would still show up as a
  // difference.
  std::vector<TTableText> all;
  for (const char* t : {"ARPHD.DB", "ARPDT.DB", "ARBATCH.DB", "INVOHD.DB", "CUSTOMER.DB", "APPHD.DB", "APPDT.DB",
                        "RECEHD.DB", "VENDOR.DB", "AUDITLOG.DB"}) {
    all.push_back(ReadTable(t, Files, Ids));
  }
  return all;
}

// Every test gets a company of its own, since gtest builds a new fixture object for each one. The
// helpers below put documents on file, open a payment for a party and check the rows afterwards.
class PaymentStoreTest : public ::testing::Test {
 protected:
  PaymentStoreTest() {
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gLanguage = English;
    customerId = company.CustomerId();
    vendorId = company.VendorId();
  }

  // An invoice of the customer (or a receiving of the vendor) with this
  // balance, at rest.
  void AddDocument(const char* Table, const std::string& Key, const char* Kind, Currency Balance) {
    // Compared as std::string, because == on two char pointers would compare addresses. The flag
    // then picks the column names, as the two tables hold the same facts under different ones.
    const bool sales = Table == std::string("INVOHD.DB");
    TCTable t(nullptr);
    upOpenCompanyTable(t, Table);
    t.Append();
    t.FieldByName(sales ? "INVOHD_ID" : "RECEHD_ID")->SetAsString(Key);
    t.FieldByName(sales ? "INVO_NO" : "RECE_NO")->SetAsString("N" + Key);
    t.FieldByName("TRAN_TYPE")->SetAsString(Kind);
    t.FieldByName(sales ? "CUST_ID" : "VEND_ID")->SetAsString(sales ? customerId : vendorId);
    t.FieldByName(sales ? "INVO_DATE" : "RECE_DATE")->SetAsDateTime(EncodeDate(2026, 3, 1));
    t.FieldByName("TOTAL")->SetAsCurrency(Balance);
    // At rest means that BALANCE and OLD_BAL agree and that the two working amounts below are 0,
    // the state ExpectInvoicesAtRest looks for later.
    t.FieldByName("BALANCE")->SetAsCurrency(Balance);
    t.FieldByName("OLD_BAL")->SetAsCurrency(Balance);
    for (const char* zero : {"APPL_AMT", "ADJ_AMT"}) t.FieldByName(zero)->SetAsCurrency(Currency(0));
    t.Post();
    t.Close();
  }

  // A new payment of Kind for Party: Paid received, applied to the
  // oldest documents first.
  static void NewApplied(TPaymentStore& Store, TPaymentVariant Kind, const std::string& Party, Currency Paid,
                         TOpenPayment& Payment) {
    // A failed ASSERT returns from this helper only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. The paid total has to be set before
    // upAutoApply, which spreads that amount.
    ASSERT_TRUE(Store.NewPayment(Kind, Party, Payment));
    Payment.Application.SetPaidTotal(Paid);
    ASSERT_TRUE(Payment.Application.upAutoApply(true));
  }

  std::vector<Currency> Balances(const char* Table, const std::vector<std::string>& Keys) {
    std::vector<Currency> out;
    for (const std::string& k : Keys) out.push_back(ufCompanyRow(Table, k).Money("BALANCE"));
    return out;
  }

  void ExpectInvariants(TPaymentStore& Store) {
    for (TPaymentSide side : {TPaymentSide::Receivable, TPaymentSide::Payable}) {
      // Both sides are checked whichever one the payment belongs to, and each fault is reported as
      // a failure of its own without ending the test.
      const std::vector<std::string> faults = Store.InvariantFaults(side);
      for (const std::string& f : faults) ADD_FAILURE() << f;
    }
  }

  // The working fields of the invoices stay at rest whatever the payment does.
  void ExpectInvoicesAtRest(const std::vector<std::string>& Keys) {
    for (const std::string& k : Keys) {
      const TDocRow row = ufCompanyRow("INVOHD.DB", k);
      EXPECT_EQ(row.Money("APPL_AMT"), Currency(0)) << k;
      EXPECT_EQ(row.Money("ADJ_AMT"), Currency(0)) << k;
      EXPECT_FALSE(row.Flag("CRED_TAG")) << k;
      EXPECT_EQ(row.Text("ARPDT_ID"), "") << k;
      EXPECT_EQ(row.Money("OLD_BAL"), row.Money("BALANCE")) << k;
    }
  }

  // Members are built in this order, before the constructor body runs: the clock, set to 15 March
  // 2026, exists before the company does, and the body can already ask the company for its keys.
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  std::string customerId, vendorId;
  const std::vector<std::string> invoices{"900001", "900002", "900003"};
};

TEST_F(PaymentStoreTest, ReceiptIsSavedReloadedNarrowedAndDeletedKeepingTheBooksRight) {
  AddDocument("INVOHD.DB", invoices[0], "INVOICE", 60);
  AddDocument("INVOHD.DB", invoices[1], "INVOICE", 30);
  AddDocument("INVOHD.DB", invoices[2], "INVOICE", 50);
  SetMoney("CUSTOMER.DB", customerId, "CURR_BAL", 140);

  TPaymentStore store;
  TOpenPayment receipt;
  ASSERT_NO_FATAL_FAILURE(NewApplied(store, TPaymentVariant::Receipt, customerId, 100, receipt));
  ASSERT_EQ(receipt.Application.Rows().size(), 3u);
  const std::string key = receipt.Key();

  // Another workstation raises the customer's balance while the receipt is open.
  const std::string folder = company.CompanyFolder();
  {
    // The change is made in a child process with a session of its own, as a second workstation
    // would make it. Waiting for its message and its exit code ensures that the change is done
    // before the receipt is saved.
    ForkedProcess other([&](StepChannel& Channel) {
      TOtherWorkstation w(folder);
      w.AddMoney("CUSTOMER.DB", customerId, "CURR_BAL", 25);
      Channel.Send("done");
    });
    ASSERT_EQ(other.Receive(), "done");
    ASSERT_EQ(other.Wait(), 0);
  }
  // 140 + 25. The receipt was opened at 140, so a save that wrote back the balance it had read
  // would end at 40 and lose the 25; moving the stored row by the 100 received gives 65.
  ASSERT_EQ(ufCompanyRow("CUSTOMER.DB", customerId).Money("CURR_BAL"), Currency(165));

  {
    SCOPED_TRACE("first save");
    const TStoreResult saved = store.Save(receipt);
    ASSERT_TRUE(saved) << saved.Message;
    const TDocRow h = ufCompanyRow("ARPHD.DB", key);
    EXPECT_EQ(h.Text("BAT"), "N");
    EXPECT_EQ(h.Money("PAID_AMT"), Currency(100));
    EXPECT_EQ(h.Money("CASH_AMT"), Currency(100));
    EXPECT_EQ(h.Money("APPLIED"), Currency(100));
    EXPECT_EQ(h.Money("BALANCE"), Currency(0));
    EXPECT_EQ(h.Text("POST_FLAG"), "0");
    EXPECT_FALSE(h.Text("PAID_NO").empty());
    const std::vector<TDocRow> lines = ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key);
    ASSERT_EQ(lines.size(), 3u);
    std::map<std::string, std::pair<Currency, Currency>> byInvoice;
    // Looked up by invoice, so the order of the lines does not matter. DUE_AMT is the balance
    // before the receipt: the third line has 10 applied on 50 due, which leaves the 40 expected
    // below.
    for (const TDocRow& l : lines) byInvoice[l.Text("INVOHD_ID")] = {l.Money("APPL_AMT"), l.Money("DUE_AMT")};
    EXPECT_EQ(byInvoice[invoices[0]], std::make_pair(Currency(60), Currency(60)));
    EXPECT_EQ(byInvoice[invoices[1]], std::make_pair(Currency(30), Currency(30)));
    EXPECT_EQ(byInvoice[invoices[2]], std::make_pair(Currency(10), Currency(50)));
    EXPECT_EQ(Balances("INVOHD.DB", invoices), (std::vector<Currency>{0, 0, 40}));
    ExpectInvoicesAtRest(invoices);
    // Moved by this receipt, not overwritten with what was read at load.
    EXPECT_EQ(ufCompanyRow("CUSTOMER.DB", customerId).Money("CURR_BAL"), Currency(65));
    ExpectInvariants(store);
  }
  {
    SCOPED_TRACE("reloaded");
    ASSERT_TRUE(store.Load(TPaymentVariant::Receipt, key, receipt));
    std::vector<Currency> before, applied;
    for (const TApplyRow& r : receipt.Application.Rows()) {
      before.push_back(r.BalanceBefore);
      applied.push_back(r.Applied);
    }
    // The invoices on file now stand at 0, 0 and 40. Load has to add this receipt's own 60, 30 and
    // 10 back to show the balances it started from.
    EXPECT_EQ(before, (std::vector<Currency>{60, 30, 50}));
    EXPECT_EQ(applied, (std::vector<Currency>{60, 30, 10}));
    EXPECT_EQ(receipt.Application.AppliedTotal(), Currency(100));
  }
  {
    SCOPED_TRACE("saved unchanged");
    const std::vector<TTableText> before = Snapshot();
    ASSERT_TRUE(store.Save(receipt));
    EXPECT_EQ(Snapshot(), before);
  }
  {
    SCOPED_TRACE("third application set to 0");
    // Setting an application to 0 removes its line rather than storing a line of 0, and the
    // invoice goes from 40 back to 50.
    ASSERT_TRUE(receipt.Application.SetApplied(2, 0));
    ASSERT_TRUE(store.Save(receipt));
    EXPECT_EQ(ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key).size(), 2u);
    EXPECT_EQ(ufCompanyRowsWhere("ARPDT.DB", "INVOHD_ID", invoices[2]).size(), 0u);
    EXPECT_EQ(Balances("INVOHD.DB", invoices), (std::vector<Currency>{0, 0, 50}));
    const TDocRow h = ufCompanyRow("ARPHD.DB", key);
    EXPECT_EQ(h.Money("APPLIED"), Currency(90));
    EXPECT_EQ(h.Money("BALANCE"), Currency(10));
    // The amount received did not change, nor does the customer's balance.
    EXPECT_EQ(ufCompanyRow("CUSTOMER.DB", customerId).Money("CURR_BAL"), Currency(65));
    ExpectInvoicesAtRest(invoices);
    ExpectInvariants(store);
  }
  {
    SCOPED_TRACE("deleted");
    ASSERT_TRUE(store.Delete(receipt));
    EXPECT_TRUE(ufCompanyRow("ARPHD.DB", key).Values().empty());
    EXPECT_TRUE(ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key).empty());
    EXPECT_EQ(Balances("INVOHD.DB", invoices), (std::vector<Currency>{60, 30, 50}));
    // 65 plus the 100 received, so the other workstation's 25 outlives the delete as well.
    EXPECT_EQ(ufCompanyRow("CUSTOMER.DB", customerId).Money("CURR_BAL"), Currency(165));
    ExpectInvoicesAtRest(invoices);
    ExpectInvariants(store);
  }
}

TEST_F(PaymentStoreTest, FailureInjectedPartWayWritesNothingAndTheSameReceiptSavesOnRetry) {
  // Three invoices of 50 and a payment of 120 give applications of 50, 50 and 20, so the save has
  // a second line to fail on.
  for (std::size_t i = 0; i < invoices.size(); ++i) AddDocument("INVOHD.DB", invoices[i], "INVOICE", 50);
  // The hook captures both variables by reference, and they are declared before the store, so they
  // outlive it. The count goes on across saves: the retry starts at 3 and could not hit 2 again
  // even if fail were still set.
  int lineWrites = 0;
  bool fail = true;
  TDocumentStoreEnv env;
  env.BeforeWrite = [&](const std::string& Table) {
    // The header is written; the second line fails.
    if (Table == "ARPDT.DB" && ++lineWrites == 2 && fail) throw std::runtime_error("disk full");
  };
  TPaymentStore store(env);
  TOpenPayment receipt;
  ASSERT_NO_FATAL_FAILURE(NewApplied(store, TPaymentVariant::Receipt, customerId, 120, receipt));
  const std::vector<TTableText> before = Snapshot();

  const TStoreResult failed = store.Save(receipt);
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.Message, "disk full");
  // The header and the first line had been written when the error came, so equal snapshots show
  // that those writes were taken back.
  EXPECT_EQ(Snapshot(), before);
  // Still open as it was.
  EXPECT_TRUE(receipt.IsNew);
  // The application in memory is kept and still counts as modified, so the same payment can be
  // saved again without typing anything anew.
  EXPECT_EQ(receipt.Application.AppliedTotal(), Currency(120));
  EXPECT_TRUE(receipt.Application.Modified());

  fail = false;
  const TStoreResult saved = store.Save(receipt);
  ASSERT_TRUE(saved) << saved.Message;
  EXPECT_EQ(ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", receipt.Key()).size(), 3u);
  EXPECT_EQ(Balances("INVOHD.DB", invoices), (std::vector<Currency>{0, 0, 30}));
  // One header only: the retry does not add a second payment beside a left-over of the first try.
  EXPECT_EQ(ufCompanyRowsWhere("ARPHD.DB", "CUST_ID", customerId).size(), 1u);
  ExpectInvariants(store);
}

TEST_F(PaymentStoreTest, TwoWorkstationsApplyingToOneInvoiceNeverOverApplyIt) {
  AddDocument("INVOHD.DB", invoices[0], "INVOICE", 60);
  const std::string folder = company.CompanyFolder();
  const std::string customer = customerId;
  ForkedProcess other([&](StepChannel& Channel) {
    TOtherWorkstation w(folder);
    TPaymentStore store(w.Env());
    TOpenPayment receipt;
    TStoreResult r = store.NewPayment(TPaymentVariant::Receipt, customer, receipt);
    if (r) {
      receipt.Application.SetPaidTotal(60);
      receipt.Application.TagChange(0, true);
    }
    Channel.Send(r ? "loaded" : "error " + r.Message);
    if (Channel.Receive() != "save") return;
    r = store.Save(receipt);
    Channel.Send(r ? "saved" : "error " + r.Message);
  });
  // The order is what sets up the clash: both sides load the invoice at 60, each applies all of
  // it, and only then is the other one told to save.
  ASSERT_EQ(other.Receive(), "loaded");

  TPaymentStore store;
  TOpenPayment mine;
  ASSERT_TRUE(store.NewPayment(TPaymentVariant::Receipt, customerId, mine));
  mine.Application.SetPaidTotal(60);
  mine.Application.TagChange(0, true);

  // The other receipt brings the invoice to 0. A second application of 60 from this side would
  // take it to -60.
  ASSERT_EQ(other.Ask("save"), "saved");
  ASSERT_EQ(other.Wait(), 0);
  // Read through a session of its own: this process's data module keeps
  // tables open with what it read before the other workstation saved.
  TOtherWorkstation files(folder);
  const std::vector<TTableText> before = Snapshot(files.Files(), files.Ids());
  const TStoreResult refused = store.Save(mine);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Message.find("was changed by another user"), std::string::npos) << refused.Message;
  EXPECT_NE(refused.Message.find("N" + invoices[0]), std::string::npos) << refused.Message;
  EXPECT_EQ(Snapshot(files.Files(), files.Ids()), before);
  EXPECT_EQ(ufCompanyRow("INVOHD.DB", invoices[0]).Money("BALANCE"), Currency(0));
  // The refused receipt leaves no header behind; the one found is the other workstation's.
  EXPECT_EQ(ufCompanyRowsWhere("ARPHD.DB", "CUST_ID", customerId).size(), 1u);
  ExpectInvariants(store);
}

TEST_F(PaymentStoreTest, SavedPaymentChangedElsewhereIsRefused) {
  AddDocument("INVOHD.DB", invoices[0], "INVOICE", 60);
  TPaymentStore store;
  TOpenPayment receipt;
  ASSERT_NO_FATAL_FAILURE(NewApplied(store, TPaymentVariant::Receipt, customerId, 60, receipt));
  ASSERT_TRUE(store.Save(receipt));
  // The copy keeps the state of the first save, so when the original is saved again the copy no
  // longer matches what is on file.
  TOpenPayment stale = receipt;
  ASSERT_TRUE(receipt.Application.SetApplied(0, 50));
  ASSERT_TRUE(store.Save(receipt));

  ASSERT_TRUE(stale.Application.SetApplied(0, 40));
  const TStoreResult refused = store.Save(stale);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Message.find("This payment was changed by another user."), std::string::npos);
  // 60 - 50 from the save that went through; the refused 40 would have left 20.
  EXPECT_EQ(ufCompanyRow("INVOHD.DB", invoices[0]).Money("BALANCE"), Currency(10));
  ExpectInvariants(store);
}

TEST_F(PaymentStoreTest, VendorPaymentAppliesADebitMemoAndMovesTheVendorBalance) {
  const std::vector<std::string> docs{"800001", "800002", "800003"};
  AddDocument("RECEHD.DB", docs[0], "DEBITMEMO", -30);
  AddDocument("RECEHD.DB", docs[1], "RECEIVE", 60);
  AddDocument("RECEHD.DB", docs[2], "RECEIVE", 70);
  // The net of the three documents, -30 + 60 + 70. The payment of 100 covers exactly that, since
  // the memo frees another 30: all three end at 0 and so does the vendor's balance.
  SetMoney("VENDOR.DB", vendorId, "CURR_BAL", 100);
  TPaymentStore store;
  TOpenPayment payment;
  ASSERT_NO_FATAL_FAILURE(NewApplied(store, TPaymentVariant::VendorPayment, vendorId, 100, payment));
  ASSERT_TRUE(store.Save(payment));
  const TDocRow h = ufCompanyRow("APPHD.DB", payment.Key());
  EXPECT_EQ(h.Text("BAT"), "N");
  EXPECT_EQ(h.Money("APPLIED"), Currency(100));
  EXPECT_EQ(h.Text("POST_FLAG"), "0");
  EXPECT_EQ(Balances("RECEHD.DB", docs), (std::vector<Currency>{0, 0, 0}));
  const std::vector<TDocRow> lines = ufCompanyRowsWhere("APPDT.DB", "APPHD_ID", payment.Key());
  ASSERT_EQ(lines.size(), 3u);
  for (const TDocRow& l : lines) {
    // The line for the memo is an adjustment and carries no pay type; the lines for the receivings
    // are payments by check.
    const bool memo = l.Text("RECEHD_ID") == docs[0];
    EXPECT_EQ(l.Text("TRAN_TYPE"), memo ? "Debit Adjustment" : "Payment");
    EXPECT_EQ(l.Text("PAID_TYPE"), memo ? "" : "Check");
  }
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", vendorId).Money("CURR_BAL"), Currency(0));
  ExpectInvariants(store);

  ASSERT_TRUE(store.Delete(payment));
  EXPECT_EQ(Balances("RECEHD.DB", docs), (std::vector<Currency>{-30, 60, 70}));
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", vendorId).Money("CURR_BAL"), Currency(100));
  ExpectInvariants(store);
}

// Puts one check row on file. HeaderKey is the column that links the check to a payment and Header
// the payment's key in it; an empty Header leaves the check free.
void AddCheck(const char* Table, const std::string& BatId, const char* HeaderKey, const std::string& Header,
              Currency Amount, const char* PostFlag = "1") {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  table.FieldByName("BAT_ID")->SetAsString(BatId);
  table.FieldByName("TRAN_TYPE")->SetAsString("C");
  table.FieldByName(HeaderKey)->SetAsString(Header);
  table.FieldByName("CHECK_AMT")->SetAsCurrency(Amount);
  table.FieldByName("POST_FLAG")->SetAsString(PostFlag);
  table.Post();
  table.Close();
}

TEST_F(PaymentStoreTest, DeletingAPaymentTakesItsLinesChecksAndJournalAlong) {
  struct TCase {
    const char* Name;
    Currency CheckAmt;    // on the header, with a check row of that amount
    bool Journal;         // posted: JOURHD_ID and JOUR_NO set
    bool ChecksDeleted;   // its check rows go with it
  } cases[] = {
      {"posted, paid by check", 40, true, true},
      {"never posted, paid in cash", 0, false, false},
  };
  // Large enough for both cases: each applies 100 and its delete gives the 100 back, so the next
  // starts from 1000 again.
  AddDocument("INVOHD.DB", invoices[0], "INVOICE", 1000);
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ++n;
    const std::size_t auditRows = ReadTable("AUDITLOG.DB").size();
    TPaymentStore store;
    TOpenPayment receipt;
    ASSERT_NO_FATAL_FAILURE(NewApplied(store, TPaymentVariant::Receipt, customerId, 100, receipt));
    ASSERT_TRUE(store.Save(receipt));
    const std::string key = receipt.Key();
    const std::string batId = "B0000" + std::to_string(n);
    // A check row always exists; the header counts it only with a check amount.
    AddCheck("ARBATCH.DB", batId, "ARPHD_ID", key, c.CheckAmt == Currency(0) ? Currency(15) : c.CheckAmt);
    const std::string journal = "J0000" + std::to_string(n);
    // The check amount and the journal are written straight to the stored header, and the Load
    // that follows brings them into the open receipt before it is deleted. With a check of 40 the
    // cash part becomes 60, so the two still make up the 100 paid.
    upSetCompanyFields("ARPHD.DB", key,
              {{"CHECK_AMT", Variant(c.CheckAmt)}, {"CASH_AMT", Variant(Currency(100) - c.CheckAmt)},
               {"JOURHD_ID", Variant(c.Journal ? journal : std::string())},
               {"JOUR_NO", Variant(c.Journal ? "GJ" + std::to_string(n) : std::string())}});
    ASSERT_TRUE(store.Load(TPaymentVariant::Receipt, key, receipt));
    ASSERT_TRUE(store.Delete(receipt));

    EXPECT_TRUE(ufCompanyRow("ARPHD.DB", key).Values().empty());
    EXPECT_TRUE(ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key).empty());
    // The check amount on the header decides: with 40 the check row is deleted along with the
    // receipt, with 0 the row of 15 stays on file.
    EXPECT_EQ(ufCompanyRow("ARBATCH.DB", batId).Values().empty(), c.ChecksDeleted);
    EXPECT_EQ(ufCompanyRowsWhere("DELHIST.DB", "JOURHD_ID", journal).size(), c.Journal ? 1u : 0u);
    EXPECT_EQ(ufCompanyRow("INVOHD.DB", invoices[0]).Money("BALANCE"), Currency(1000));
    // An "Add" row for the save and a "Delete" row.
    EXPECT_EQ(ReadTable("AUDITLOG.DB").size(), auditRows + 2);
  }
}

TEST_F(PaymentStoreTest, DeletingAVendorPaymentReleasesTheCustomerCheckItUsed) {
  AddDocument("RECEHD.DB", "800001", "RECEIVE", 60);
  // The check is free until the payment's save takes it.
  AddCheck("ARBATCH.DB", "B00009", "ARPHD_ID", "", 60, "");
  TPaymentStore store;
  TOpenPayment payment;
  ASSERT_TRUE(store.NewPayment(TPaymentVariant::VendorPayment, vendorId, payment));
  // BAT_ID ties the payment to the customer's check. The check covers the full 60, so the cash
  // part comes out as 0.
  payment.Header.Set("BAT_ID", "B00009");
  payment.Header.Set("CHECK_AMT", Currency(60));
  payment.Application.SetPaidTotal(60);
  ASSERT_TRUE(payment.Application.upAutoApply(true));
  ASSERT_TRUE(store.Save(payment));
  EXPECT_EQ(ufCompanyRow("ARBATCH.DB", "B00009").Text("POST_FLAG"), "9");
  EXPECT_EQ(ufCompanyRow("APPHD.DB", payment.Key()).Money("CASH_AMT"), Currency(0));
  ExpectInvariants(store);
  ASSERT_TRUE(store.Delete(payment));
  // After the delete the flag is 1, not the empty value the check began with.
  EXPECT_EQ(ufCompanyRow("ARBATCH.DB", "B00009").Text("POST_FLAG"), "1");
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "800001").Money("BALANCE"), Currency(60));
}

// What an open payment holds, as text: the header's amounts, the stored
// lines, each row of the application and its totals, the party's balance.
std::string OpenPaymentText(const TOpenPayment& P) {
  // Each header field is written as current/stored, so a save that brought only one of the two
  // copies up to date shows in the text. A field that Save and Load must both fill belongs in
  // here, or a difference in it goes unnoticed.
  std::ostringstream out;
  out << "new " << P.IsNew << " party " << ToString(P.PartyBalance) << "\n";
  for (const char* f : {"PAID_NO", "PAID_AMT", "CASH_AMT", "ADJ_AMT", "APPLIED", "OLD_APPL", "BALANCE", "POST_FLAG"}) {
    out << f << "=" << P.Header.Text(f) << "/" << P.StoredHeader.Text(f) << " ";
  }
  out << "\nchecks " << P.Checks.size() << "/" << P.StoredChecks.size() << "\n";
  for (const TStoredLine& l : P.StoredLines) {
    out << "line " << l.Key << " " << l.Document << " " << ToString(l.Applied) << " " << ToString(l.Discount) << " "
        << l.CompareText() << "\n";
  }
  const TPaymentApplication& a = P.Application;
  for (const TApplyRow& r : a.Rows()) {
    out << "row " << r.Id << " " << r.Number << " " << ToString(r.BalanceBefore) << " " << ToString(r.Applied) << " "
        << ToString(r.Discount) << " " << r.LineId << " " << r.PaidInFull << " " << ToString(r.StoredBalance) << " "
        << r.Document.Text("TRAN_TYPE") << " " << ToString(r.Document.Money("TOTAL")) << "\n";
  }
  out << "totals " << ToString(a.PaidTotal()) << " " << ToString(a.AppliedTotal()) << " " << ToString(a.AdjTotal())
      << " touched " << a.LastTouchedId() << "/" << a.LastTouchedRow() << " follows " << a.PaidFollowsApplied()
      << " modified " << a.Modified() << " party change " << ToString(a.PartyBalanceChange());
  return out.str();
}

TEST_F(PaymentStoreTest, ASavedPaymentHoldsWhatALoadShowsAndSavesAgainWithoutAWrite) {
  AddDocument("INVOHD.DB", invoices[0], "INVOICE", 60);
  AddDocument("INVOHD.DB", invoices[1], "CREDITMEMO", -20);
  AddDocument("INVOHD.DB", invoices[2], "INVOICE", 30);
  AddDocument("INVOHD.DB", "900004", "INVOICE", 50);
  SetMoney("CUSTOMER.DB", customerId, "CURR_BAL", 120);
  // The steps build on each other: the same open receipt goes through all of them, so each Change
  // starts from what the step before saved. In the first, 60 leaves 40, the memo makes it 60, 30
  // leaves 30, and the last document keeps 50 - 30 = 20.
  struct TStep {
    const char* Name;
    std::function<void(TPaymentApplication&)> Change;
    std::vector<Currency> Balances;  // of the four documents after the save
  } steps[] = {
      {"new receipt of 100 over 60/-20/30/50", [](TPaymentApplication&) {}, {0, 0, 0, 20}},
      {"the last application set to 0", [](TPaymentApplication& A) { ASSERT_TRUE(A.SetApplied(3, 0)); },
       {0, 0, 0, 50}},
      {"a discount of 5 on the last", [](TPaymentApplication& A) { ASSERT_TRUE(A.SetDiscount(3, 5)); },
       {0, 0, 0, 45}},
      {"the first lowered to 40 and the last given 25",
       [](TPaymentApplication& A) {
         // The last document still has its discount of 5, so 50 - 5 - 25 leaves 20. Applied in all
         // are 40 - 20 + 30 + 25 = 75, within the 100 received.
         ASSERT_TRUE(A.SetApplied(0, 40));
         ASSERT_TRUE(A.SetApplied(3, 25));
       },
       {20, 0, 0, 20}},
      {"received raised to 150 with nothing applied to it", [](TPaymentApplication& A) { A.SetPaidTotal(150); },
       {20, 0, 0, 20}},
  };
  TPaymentStore store;
  TOpenPayment receipt;
  ASSERT_NO_FATAL_FAILURE(NewApplied(store, TPaymentVariant::Receipt, customerId, 100, receipt));
  ASSERT_EQ(receipt.Application.Rows().size(), 4u);
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    // An ASSERT inside a Change lambda returns from the lambda only; the wrapper ends the test
    // too.
    ASSERT_NO_FATAL_FAILURE(step.Change(receipt.Application));
    const TStoreResult saved = store.Save(receipt);
    ASSERT_TRUE(saved) << saved.Message;
    EXPECT_EQ(Balances("INVOHD.DB", {invoices[0], invoices[1], invoices[2], "900004"}), step.Balances);
    ExpectInvariants(store);

    // What the save left in memory is what a load of the stored rows gives.
    TOpenPayment loaded;
    ASSERT_TRUE(store.Load(TPaymentVariant::Receipt, receipt.Key(), loaded));
    EXPECT_EQ(OpenPaymentText(receipt), OpenPaymentText(loaded));

    // Saved again straight away, it finds nothing to write.
    const std::vector<TTableText> before = Snapshot();
    // This save compares with the stored copies that the first one refreshed in memory; stale
    // copies would make it write again or be refused.
    ASSERT_TRUE(store.Save(receipt));
    EXPECT_EQ(Snapshot(), before);
  }
}

// A stored line's field as another writer left it, and whether the next
// save of the receipt, otherwise unchanged, rewrites the line: a field is
// the save's when its trimmed text is, however the two values are held.
TEST_F(PaymentStoreTest, AnUnchangedSaveRewritesAStoredLineExactlyWhenAFieldsTextDiffers) {
  AddDocument("INVOHD.DB", invoices[0], "INVOICE", 60);
  AddDocument("INVOHD.DB", invoices[1], "INVOICE", 30);
  TPaymentStore store;
  TOpenPayment receipt;
  ASSERT_NO_FATAL_FAILURE(NewApplied(store, TPaymentVariant::Receipt, customerId, 90, receipt));
  ASSERT_TRUE(store.Save(receipt));
  const std::string key = receipt.Key();
  // Each invoice has a single line here, so the first match is the line; without a match an empty
  // row comes back.
  auto lineOf = [&](const std::string& Invoice) {
    const std::vector<TDocRow> rows = ufCompanyRowsWhere("ARPDT.DB", "INVOHD_ID", Invoice);
    return rows.empty() ? TDocRow{} : rows.front();
  };
  // The line as the store itself wrote it, which is what a rewrite has to restore.
  const TDocRow saved = lineOf(invoices[0]);
  const std::string lineKey = saved.Text("ARPDT_ID");
  ASSERT_FALSE(lineKey.empty());
  const TDateTime invoiceDate = EncodeDate(2026, 3, 1);
  // All cases work on the same stored line. One that is not rewritten leaves its odd value there,
  // such as the blanks around N900001, but as its trimmed text equals the save's it does not
  // trigger a rewrite in a later case.
  const struct {
    const char* Name;
    const char* Field;
    Variant Stored;
    bool Rewritten;
  } cases[] = {
      {"the amount the save makes", "OLD_APPL_AMT", Variant(Currency(60)), false},
      {"a double a hair off whose text is the same", "OLD_APPL_AMT", Variant(60.000000000000007), false},
      {"an amount off in its fourth decimal", "OLD_APPL_AMT", Variant(60.0001), true},
      {"no amount where the save makes one", "DUE_AMT", Variant::Null(), true},
      {"the document's number with blanks around it", "INVO_NO", Variant(std::string(" N900001  ")), false},
      {"another document number", "INVO_NO", Variant(std::string("N900009")), true},
      {"blanks where the save makes no text", "REF_NO", Variant(std::string("   ")), false},
      {"a text where the save makes none", "REF_NO", Variant(std::string("X")), true},
      {"the document's date", "INVO_DATE", Variant::FromDate(invoiceDate), false},
      {"the day before", "INVO_DATE", Variant::FromDate(invoiceDate - 1), true},
      {"no payment date", "PAID_DATE", Variant::Null(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    upSetCompanyFields("ARPDT.DB", lineKey, {{c.Field, c.Stored}});
    const std::string left = lineOf(invoices[0]).Text(c.Field);
    const TDocRow other = lineOf(invoices[1]);
    ASSERT_TRUE(store.Load(TPaymentVariant::Receipt, key, receipt));
    const std::size_t audit = ReadTable("AUDITLOG.DB").size();
    const TStoreResult result = store.Save(receipt);
    ASSERT_TRUE(result) << result.Message;
    // A save that writes the line adds one audit row, so the count tells whether it was rewritten
    // even where the text would look the same.
    EXPECT_EQ(ReadTable("AUDITLOG.DB").size(), audit + (c.Rewritten ? 1 : 0));
    EXPECT_EQ(lineOf(invoices[0]).Text(c.Field), c.Rewritten ? saved.Text(c.Field) : left);
    EXPECT_EQ(lineOf(invoices[1]).Values(), other.Values());
    // Saved again, the line as the save left it is what it compares.
    ASSERT_TRUE(store.Save(receipt));
    EXPECT_EQ(ReadTable("AUDITLOG.DB").size(), audit + (c.Rewritten ? 1 : 0));
  }
  EXPECT_EQ(Balances("INVOHD.DB", {invoices[0], invoices[1]}), (std::vector<Currency>{0, 0}));
  ExpectInvariants(store);
}

// A save takes an amount and a stored double for the same value without
// their texts when the double is the amount's own: below 10^11 the two
// texts are then the same.
TEST(PaymentStoreValues, AnAmountBelowTenToTheElevenHasTheTextOfItsDouble) {
  // The fixed seed gives the same numbers on each run, so a failing raw value can be reproduced.
  std::mt19937_64 random(73);
  std::vector<std::int64_t> raws{0, 1, -1, 5000, 9999, 10000, 123456789, 999'999'999'999'999, -999'999'999'999'999};
  for (int i = 0; i < 20000; ++i) {
    // The raw value counts ten-thousandths. scale ends between 10 and 10^15, so raw stays below
    // 10^11 as an amount, and picking the number of digits first spreads the samples over small
    // and large amounts alike.
    std::int64_t scale = 10;
    for (std::uint64_t digits = random() % 15; digits > 0; --digits) scale *= 10;
    const auto raw = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(scale));
    raws.push_back(i % 2 ? raw : -raw);
  }
  for (std::int64_t raw : raws) {
    const Currency amount = Currency::FromRaw(raw);
    ASSERT_EQ(Variant(amount).AsString(), Variant(amount.ToDouble()).AsString()) << raw;
  }
}

TEST_F(PaymentStoreTest, TheRowsCarryTheDocumentFieldsTheGridSettingLists) {
  AddDocument("INVOHD.DB", invoices[0], "INVOICE", 60);
  upSetCompanyFields("INVOHD.DB", invoices[0], {{"PO_NO", Variant(std::string("PO-17"))}});
  TPaymentStore store;
  struct TCase {
    const char* Setting;  // the grid's columns; empty: the defaults
    bool PoNumber;        // PO_NO is among the row's fields
  } cases[] = {{"", false}, {"Cred_Tag, Invo_No, Po_No, Total", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Setting);
    {
      TCTable settings(nullptr);
      upOpenCompanyTable(settings, "SYSRSC.DB");
      upSetRsc(settings, "grdInvohd-Grid-Fields", "RscMemo", c.Setting);
      settings.Close();
    }
    TOpenPayment receipt;
    ASSERT_TRUE(store.NewPayment(TPaymentVariant::Receipt, customerId, receipt));
    ASSERT_EQ(receipt.Application.Rows().size(), 1u);
    const TApplyRow& row = receipt.Application.Rows()[0];
    EXPECT_EQ(row.Number, "N" + invoices[0]);
    EXPECT_EQ(row.Document.Text("INVO_NO"), "N" + invoices[0]);
    // TRAN_TYPE here and INVO_DATE below are on the row in both cases, although the second list
    // does not name them.
    EXPECT_EQ(row.Document.Text("TRAN_TYPE"), "INVOICE");
    EXPECT_EQ(row.Document.Money("TOTAL"), Currency(60));
    EXPECT_EQ(row.Document.Date("INVO_DATE"), EncodeDate(2026, 3, 1));
    // A field that is not among the row's fields gives an empty text. The setting writes Po_No, so
    // the names match whatever their letter case.
    EXPECT_EQ(row.Document.Text("PO_NO"), c.PoNumber ? "PO-17" : "");
  }
}

TEST_F(PaymentStoreTest, OpenPaymentOfAPartyIsTheFirstWithAnUnappliedBalance) {
  AddDocument("INVOHD.DB", invoices[0], "INVOICE", 60);
  TPaymentStore store;
  std::vector<std::string> keys;
  // The receipts are saved one after another. The first takes the invoice's 60, so the next two
  // find nothing to apply and keep 80 and 90 as balances.
  for (Currency paid : {Currency(60), Currency(80), Currency(90)}) {
    TOpenPayment receipt;
    ASSERT_NO_FATAL_FAILURE(NewApplied(store, TPaymentVariant::Receipt, customerId, paid, receipt));
    ASSERT_TRUE(store.Save(receipt));
    keys.push_back(receipt.Key());
  }
  // The first paid the invoice in full; the other two are pre-payments.
  EXPECT_EQ(store.ufFindOpenPayment(TPaymentSide::Receivable, customerId, {"N", "Q"}), keys[1]);
  // When no payment qualifies the answer is an empty key.
  EXPECT_EQ(store.ufFindOpenPayment(TPaymentSide::Receivable, customerId, {"Y"}), "");
  EXPECT_EQ(store.ufFindOpenPayment(TPaymentSide::Receivable, "nobody", {"N"}), "");
}

}  // namespace
}  // namespace norvik::test
