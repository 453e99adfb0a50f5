// Several workstations on the same documents of the fixture company. Each
// editing workstation is a process of its own with its own engine session:
// it loads a document, changes it and saves it while this process posts or
// another workstation saves. What the files hold afterwards is checked: the
// posting links survive a save, one journal per document equals what the
// document holds, and receipts entered at once never apply more than the
// balance.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "documents/sales_receipts.h"
#include "documents/sales_store.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/session.h"
#include "engine/storage/data_session.h"
#include "engine/storage/file_layer.h"
#include "ledger/posting.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/data/saved_value.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

Currency Amt(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

// A workstation of its own: a session on the company's folders, a store,
// and the document it has loaded. It answers the lines the test sends:
//   load KEY          loads the invoice KEY with its receipts
//   qty N             sets the quantity of the first line
//   receipt A KEYS    adds a cash receipt of A (keys D<KEYS>, H<KEYS>, P<KEYS>)
//   save              saves; "ok", or "refused <refusal> <message>"
//   edit KEY N        loads KEY, sets the quantity N and saves (answers as save)
//   quit
class TWorkstation {
 public:
  // The session keeps a list of open files of its own: the files this
  // process inherited open from the test's process share their locks with
  // it and would not keep the two apart.
  explicit TWorkstation(const std::string& Folder, const TLockAttempts& LockWaits = kProtocolLockAttempts)
      : session_(&files_) {
    session_.ProtocolLockAttempts = LockWaits;
    company_ = session_.OpenDirectory("Company", Folder);
    ids_ = session_.OpenDirectory("ID", Folder + "ID");
    TSalesStoreEnv env;
    env.Bind = [this](TCTable& Table, bool Id) { Table.SetDataDirectory(Id ? ids_ : company_); };
    store_ = std::make_unique<TSalesStore>(env);
    receiptEnv_ = ufEnglishReceiptEnv(EncodeDate(2026, 3, 12));
  }
  ~TWorkstation() {
    store_.reset();
    tables_.clear();
    session_.CloseDirectory(ids_);
    session_.CloseDirectory(company_);
  }

  void Serve(StepChannel& Channel) {
    for (std::string command = Channel.Receive(); !command.empty() && command != "quit";
         command = Channel.Receive()) {
      std::istringstream words(command);
      std::string verb;
      words >> verb;
      try {
        Channel.Send(Run(verb, words));
      } catch (const std::exception& error) {
        Channel.Send(std::string("error ") + error.what());
      }
    }
  }

 private:
  std::string Run(const std::string& Verb, std::istringstream& Words) {
    if (Verb == "load" || Verb == "edit") {
      std::string key;
      Words >> key;
      if (TStoreResult r = store_->Load(TSalesKind::Invoice, key, doc_); !r) return Answer(r);
      upLoadReceipts(doc_, receipts_, receiptEnv_, [this](std::string_view Name) -> TCTable& {
        TCTable& t = Table(Name);
        t.Refresh();
        return t;
      });
      if (Verb == "load") return "ok";
      double qty = 0;
      Words >> qty;
      doc_.Lines.at(0).Set("QTY", qty);
      return Answer(ufSaveWithReceipts(*store_, doc_, receipts_));
    }
    if (Verb == "qty") {
      double qty = 0;
      Words >> qty;
      doc_.Lines.at(0).Set("QTY", qty);
      return "ok";
    }
    if (Verb == "receipt") {
      std::string amount, keys;
      Words >> amount >> keys;
      const std::size_t i = upNewReceipt(doc_, receipts_, {"D" + keys, "H" + keys, "P" + keys}, receiptEnv_, {});
      receipts_.Entries[i].Line.Set("REF_NO", "R" + keys);
      upEnterReceiptAmount(doc_, receipts_, i, Amt(amount.c_str()));
      return "ok";
    }
    if (Verb == "save") return Answer(ufSaveWithReceipts(*store_, doc_, receipts_));
    return "unknown " + Verb;
  }

  static std::string Answer(const TStoreResult& Result) {
    if (Result) return "ok";
    return "refused " + std::to_string(static_cast<int>(Result.Refusal)) + " " + Result.Message;
  }

  TCTable& Table(std::string_view Name) {
    for (auto& t : tables_) {
      if (t->TableName() == Name) return *t;
    }
    tables_.push_back(std::make_unique<TCTable>(nullptr));
    TCTable& t = *tables_.back();
    t.SetDataDirectory(company_);
    t.SetTableName(std::string(Name));
    t.Open();
    return t;
  }

  TFileList files_;
  TDataSession session_;
  TDataDirectory* company_ = nullptr;
  TDataDirectory* ids_ = nullptr;
  std::unique_ptr<TSalesStore> store_;
  std::vector<std::unique_ptr<TCTable>> tables_;
  TReceiptEnv receiptEnv_;
  TSalesDocument doc_;
  TSalesReceipts receipts_;
};

std::string Refused(TStoreRefusal Refusal) { return "refused " + std::to_string(static_cast<int>(Refusal)); }

class WorkstationsTest : public ::testing::Test {
 protected:
  WorkstationsTest() {
    upDocumentTestSettings();
    folder = company.CompanyFolder();
    customerId = company.CustomerId();
  }

  // A workstation process; Ask it lines, "quit" ends it. LockWaits: how
  // long its engine tries for a lock another process holds.
  std::unique_ptr<ForkedProcess> Workstation(const TLockAttempts& LockWaits = kProtocolLockAttempts) {
    const std::string f = folder;
    return std::make_unique<ForkedProcess>(
        [f, LockWaits](StepChannel& Channel) { TWorkstation(f, LockWaits).Serve(Channel); });
  }

  // A saved invoice of the fixture customer: Qty of the stock item at 10.
  std::string SavedInvoice(double Qty) {
    TSalesStore store;
    TSalesDocument doc = ufFixtureSalesDocument(store, company, TSalesKind::Invoice, Qty);
    upRecalcSalesDocument(doc);
    const TStoreResult saved = store.Save(doc);
    EXPECT_TRUE(saved) << saved.Message;
    return doc.Key();
  }

  // Visits every row of a company table, read afresh from the files.
  template <class TVisit>
  static void EachRow(const char* Table, TVisit Visit) {
    TCTable t(nullptr);
    upOpenCompanyTable(t, Table);
    for (t.First(); !t.Eof(); t.Next()) Visit(t);
    t.Close();
  }

  static Currency Money(const char* Table, const std::string& Key, const char* Name) {
    return Amt(ufCompanyField(Table, Key, Name).c_str());
  }
  Currency CustomerBalance() { return Money("CUSTOMER.DB", customerId, "CURR_BAL"); }

  // The journals written for the document Key: per journal, its amounts by
  // account, debits positive.
  static std::vector<std::map<std::string, Currency>> JournalsOf(const std::string& Key) {
    std::vector<std::string> journals;
    EachRow("JOURHD.DB", [&](TCTable& t) {
      if (t.FieldByName("Header_ID")->AsString() == Key) journals.push_back(t.FieldByName("JourHd_Id")->AsString());
    });
    std::vector<std::map<std::string, Currency>> amounts(journals.size());
    EachRow("JOURDT.DB", [&](TCTable& t) {
      for (std::size_t i = 0; i < journals.size(); ++i) {
        if (t.FieldByName("JourHd_Id")->AsString() != journals[i]) continue;
        amounts[i][t.FieldByName("Acct_No")->AsString()] +=
            t.FieldByName("Debit_Amt")->AsCurrency() - t.FieldByName("Credit_Amt")->AsCurrency();
      }
    });
    return amounts;
  }

  // Every document posted once, into one journal whose receivable and
  // sales amounts are the document's as the files hold it.
  void ExpectOneJournalEqualToTheDocument(const std::string& Key) {
    const auto journals = JournalsOf(Key);
    ASSERT_EQ(journals.size(), 1u) << "invoice " << Key;
    auto amount = [&](const char* Setting) {
      auto found = journals[0].find(TFixtureCompany::Account(Setting));
      return found == journals[0].end() ? Currency(0) : found->second;
    };
    EXPECT_EQ(amount("AcctAccountsReceivable"), Money("INVOHD.DB", Key, "TOTAL")) << "invoice " << Key;
    EXPECT_EQ(amount("AcctRevenue"), -Money("INVOHD.DB", Key, "SUBTOTAL")) << "invoice " << Key;
    EXPECT_EQ(ufCompanyField("INVOHD.DB", Key, "POST_FLAG"), "1") << "invoice " << Key;
  }

  // The receipt lines of the invoice Key: what they apply in all.
  static Currency AppliedByLines(const std::string& Key) {
    Currency applied;
    EachRow("ARPDT.DB", [&](TCTable& t) {
      if (t.FieldByName("INVOHD_ID")->AsString() == Key) applied += t.FieldByName("APPL_AMT")->AsCurrency();
    });
    return applied;
  }

  static TPostingOutcome Post() { return ufPostToGeneralLedger({}); }

  // Ends the workstations; then a final posting run leaves each document of
  // Keys one journal equal to it.
  void QuitThenExpectOneJournalPerDocument(std::initializer_list<ForkedProcess*> Stations,
                                           const std::vector<std::string>& Keys) {
    for (ForkedProcess* p : Stations) {
      p->Send("quit");
      EXPECT_EQ(p->Wait(), 0);
    }
    const TPostingOutcome last = Post();
    EXPECT_FALSE(last.Errors);
    for (const std::string& key : Keys) ExpectOneJournalEqualToTheDocument(key);
  }

  TFixtureCompany company;
  std::string folder;
  std::string customerId;
};

TEST_F(WorkstationsTest, ASaveAfterAnotherWorkstationPostedKeepsTheJournalLinkAndPostsOnce) {
  const std::string key = SavedInvoice(2);
  ASSERT_EQ(ufCompanyField("INVOHD.DB", key, "POST_FLAG"), "0");
  auto a = Workstation();
  ASSERT_EQ(a->Ask("load " + key), "ok");

  // This workstation posts the invoice A holds.
  ASSERT_EQ(Post().Posted, 1);
  const std::string journal = ufCompanyField("INVOHD.DB", key, "JOURHD_ID");
  const std::string journalNo = ufCompanyField("INVOHD.DB", key, "JOUR_NO");
  ASSERT_FALSE(journal.empty());
  const std::string posted = ufCompanyField("INVOHD.DB", key, "LAST_POST");

  // A lowers the quantity to 7 and saves the invoice it loaded before.
  ASSERT_EQ(a->Ask("qty 7"), "ok");
  ASSERT_EQ(a->Ask("save"), "ok");
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "POST_FLAG"), "2");
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "JOURHD_ID"), journal);
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "JOUR_NO"), journalNo);
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "LAST_POST"), posted);
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "ORIG_POST"), posted);

  // The next posting rewrites journal 1: receivable and sales 70, not 90.
  EXPECT_EQ(Post().Posted, 1);
  EXPECT_EQ(ufCompanyField("INVOHD.DB", key, "JOURHD_ID"), journal);
  ExpectOneJournalEqualToTheDocument(key);
  EXPECT_EQ(Money("INVOHD.DB", key, "TOTAL"), Amt("70"));
  a->Send("quit");
  EXPECT_EQ(a->Wait(), 0);
}

TEST_F(WorkstationsTest, ReceiptsEnteredAtOnceNeverApplyMoreThanTheBalance) {
  const std::string key = SavedInvoice(10);  // 100
  const Currency balance0 = CustomerBalance();
  auto a = Workstation();
  auto b = Workstation();
  ASSERT_EQ(a->Ask("load " + key), "ok");
  ASSERT_EQ(b->Ask("load " + key), "ok");
  ASSERT_EQ(a->Ask("receipt 30 A1"), "ok");
  ASSERT_EQ(b->Ask("receipt 40 B1"), "ok");

  ASSERT_EQ(a->Ask("save"), "ok");
  // B still holds the balance of 100 it loaded: refused, nothing written.
  const std::string refused = b->Ask("save");
  const std::string number = ufCompanyField("INVOHD.DB", key, "INVO_NO");
  EXPECT_EQ(refused.rfind(Refused(TStoreRefusal::Changed) + " Invoice No. " + number + " ", 0), 0u)
      << refused;
  EXPECT_NE(refused.find("Please load it again."), std::string::npos) << refused;
  EXPECT_EQ(Money("INVOHD.DB", key, "BALANCE"), Amt("70"));
  EXPECT_EQ(AppliedByLines(key), Amt("30"));
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "HB1", "ARPHD_ID"), "(none)");
  EXPECT_EQ(CustomerBalance(), balance0 - Amt("30"));

  // Loaded again, B's receipt is cut to what is left.
  ASSERT_EQ(b->Ask("load " + key), "ok");
  ASSERT_EQ(b->Ask("receipt 90 B2"), "ok");
  ASSERT_EQ(b->Ask("save"), "ok");
  EXPECT_EQ(Money("INVOHD.DB", key, "BALANCE"), Amt("0"));
  EXPECT_EQ(Money("ARPHD.DB", "HB2", "PAID_AMT"), Amt("70"));
  // A, which saved before B's second receipt, is refused in turn.
  ASSERT_EQ(a->Ask("receipt 5 A2"), "ok");
  EXPECT_EQ(a->Ask("save").rfind(Refused(TStoreRefusal::Changed), 0), 0u);

  EXPECT_EQ(AppliedByLines(key), Amt("100"));
  EXPECT_EQ(Money("INVOHD.DB", key, "TOTAL") - Money("INVOHD.DB", key, "BALANCE"), AppliedByLines(key));
  EXPECT_EQ(CustomerBalance(), balance0 - Amt("100"));
  for (ForkedProcess* p : {a.get(), b.get()}) {
    p->Send("quit");
    EXPECT_EQ(p->Wait(), 0);
  }
}

TEST_F(WorkstationsTest, APostingRunBetweenTwoEditingWorkstationsLeavesOneJournalPerDocument) {
  constexpr int kDocuments = 4;
  constexpr int kRounds = 3;
  std::vector<std::string> keys;
  for (int i = 0; i < kDocuments; ++i) keys.push_back(SavedInvoice(1 + i));
  auto a = Workstation();
  auto b = Workstation();
  auto save = [](ForkedProcess& Station, int Qty) {
    ASSERT_EQ(Station.Ask("qty " + std::to_string(Qty)), "ok");
    ASSERT_EQ(Station.Ask("save"), "ok");
  };
  // In each step A and B load one document each; posting runs come between
  // the loads and the saves, between the two saves, or not at all, so that
  // documents are saved as loaded before or after their posting.
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kDocuments; ++i) {
      const int step = round * kDocuments + i;
      ASSERT_EQ(a->Ask("load " + keys[i]), "ok");
      ASSERT_EQ(b->Ask("load " + keys[(i + 1) % kDocuments]), "ok");
      if (step % 2 == 0) Post();
      save(*a, 2 + step);
      if (step % 3 == 0) Post();
      save(*b, 3 + step % 5);
    }
  }
  QuitThenExpectOneJournalPerDocument({a.get(), b.get()}, keys);
}

// A workstation saves a changed invoice after the posting run has listed it
// and before the run posts it: the journal follows what the save wrote.
TEST_F(WorkstationsTest, ASaveBetweenThePostingListAndTheDocumentPostsWhatWasSaved) {
  const std::string key = SavedInvoice(2);
  const std::string number = ufCompanyField("INVOHD.DB", key, "INVO_NO");
  auto a = Workstation();
  ASSERT_EQ(a->Ask("load " + key), "ok");
  ASSERT_EQ(a->Ask("qty 7"), "ok");
  TPostingHooks hooks;
  std::string saved;
  hooks.Progress = [&](const std::string& Text, int, int) {
    if (saved.empty() && Text.find("Invoice No.: " + number) != std::string::npos) saved = a->Ask("save");
  };
  const TPostingOutcome outcome = ufPostToGeneralLedger(hooks);
  ASSERT_EQ(saved, "ok");
  EXPECT_FALSE(outcome.Errors);
  EXPECT_EQ(outcome.Posted, 1);
  EXPECT_EQ(Money("INVOHD.DB", key, "TOTAL"), Amt("70"));
  ExpectOneJournalEqualToTheDocument(key);
  a->Send("quit");
  EXPECT_EQ(a->Wait(), 0);
}

// A posting run that starts at the very moment two workstations save: each
// takes the tables it writes in its own order, the posting run many more at
// once. Whoever comes second waits for the other and then completes; with
// lock waits of a few seconds, a run or a save that waited in a circle
// fails instead of stalling.
TEST_F(WorkstationsTest, APostingRunAtTheMomentOfTwoSavesWaitsForThemAndAllComplete) {
  constexpr int kDocuments = 4;
  constexpr int kRounds = 3;
  constexpr TLockAttempts kLockWaits{5000, 1};
  TDataSession& engine = *DefaultSession().GetEngineSession();
  const TSavedValue<TLockAttempts> waits(engine.ProtocolLockAttempts, kLockWaits);
  std::vector<std::string> keys;
  for (int i = 0; i < kDocuments; ++i) keys.push_back(SavedInvoice(1 + i));
  auto a = Workstation(kLockWaits);
  auto b = Workstation(kLockWaits);
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kDocuments; ++i) {
      const std::string step = "round " + std::to_string(round) + ", document " + std::to_string(i);
      ASSERT_EQ(a->Ask("load " + keys[i]), "ok") << step;
      ASSERT_EQ(b->Ask("load " + keys[(i + 1) % kDocuments]), "ok") << step;
      ASSERT_EQ(a->Ask("qty " + std::to_string(2 + round + i)), "ok");
      ASSERT_EQ(b->Ask("qty " + std::to_string(3 + round)), "ok");
      a->Send("save");
      b->Send("save");
      TPostingOutcome outcome;
      EXPECT_NO_THROW(outcome = Post()) << step;
      EXPECT_FALSE(outcome.Errors) << step;
      EXPECT_EQ(a->Receive(), "ok") << step;
      EXPECT_EQ(b->Receive(), "ok") << step;
    }
  }
  QuitThenExpectOneJournalPerDocument({a.get(), b.get()}, keys);
}

}  // namespace
}  // namespace norvik::test
