// Post To GL against the fixture company: documents written as rows of their
// tables, posted, and their journals read back line by line.

#include <optional>

#include "common/company_lock.h"
#include "engine/storage/data_session.h"
#include "posting_fixture.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

TEST_F(PostingTest, AnInvoicePostsItsJournalAndTheTrialBalanceNetsToZero) {
  const std::string inv = AddDocument({"INVOICE", "1001", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  const TPostingOutcome outcome = Post();
  EXPECT_TRUE(outcome.Verified);
  EXPECT_FALSE(outcome.Errors);
  EXPECT_EQ(outcome.Posted, 1);
  EXPECT_EQ(JournalOf(inv, "SA"), (Journal{"Cr 4100 100", "Cr 2200 5", "Cr 1300 60", "Dr 1200 105", "Dr 5100 60"}));
  ExpectTrialBalanceNetsToZero();
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", inv, "POST_FLAG"), "1");
  const std::string key = Field("INVOHD.DB", "INVOHD_ID", inv, "JOURHD_ID");
  const std::string no = Field("INVOHD.DB", "INVOHD_ID", inv, "JOUR_NO");
  EXPECT_FALSE(key.empty());
  EXPECT_EQ(Header(key, "Note"), "Invoice: Customer One 1001");
  EXPECT_EQ(Header(key, "Total_Debit_Amt"), "165");
  EXPECT_EQ(AuditPostRows(), 1);

  // Edited after posting: flag "2", rewritten under the same key and number.
  Change("INVODT.DB", "INVOHD_ID", inv, F("QTY", 3));
  Change("INVODT.DB", "INVOHD_ID", inv, M("EXT_PRICE", "150"));
  Change("INVOHD.DB", "INVOHD_ID", inv, M("SUBTOTAL", "150"));
  Change("INVOHD.DB", "INVOHD_ID", inv, M("TAX_TOTAL", "7.5"));
  Change("INVOHD.DB", "INVOHD_ID", inv, M("TOTAL", "157.5"));
  Change("INVOHD.DB", "INVOHD_ID", inv, S("POST_FLAG", "2"));
  EXPECT_EQ(Post().Posted, 1);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", inv, "JOURHD_ID"), key);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", inv, "JOUR_NO"), no);
  EXPECT_EQ(JournalsOf(inv), 1);
  EXPECT_EQ(JournalOf(inv, "SA"), (Journal{"Cr 4100 150", "Cr 2200 7.5", "Cr 1300 90", "Dr 1200 157.5", "Dr 5100 90"}));
  ExpectTrialBalanceNetsToZero();
  // Nothing left: a third run posts nothing.
  EXPECT_EQ(Post().Posted, 0);
}

// One table of documents and the journals they post to.
TEST_F(PostingTest, EachKindOfDocumentPostsItsJournal) {
  // A second category with its own inventory account, for the bolts.
  Write("GLCAT.DB", {S("GLCAT_ID", "900001"), S("GLCAT", "Spare"), S("AcctInventory", "1210"),
                     S("AcctPurchaseReturn", "5200"), S("AcctSalesReturn", "4200"), S("AcctRevenue", "4100"),
                     S("AcctCOGS", "5100")});
  Change("INVENTOR.DB", "PART_NO", "BOLT", S("GLCAT", "Spare"));
  struct TCase {
    const char* Name;
    TDocSpec Doc;
    std::vector<TLineSpec> Lines;
    const char* PostCode;
    Journal Expected;
  };
  const std::vector<TCase> cases = {
      {"credit memo -1: the invoice's mirror",
       {"CREDITMEMO", "C001", "-50", "-2.5", "-52.5"},
       {{"WIDGET", -1, "-50", "30"}},
       "SR",
       {"Dr 4200 50", "Dr 2200 2.5", "Dr 1300 30", "Cr 1200 52.5", "Cr 5100 30"}},
      {"receiving with two categories: two inventory lines",
       {"RECEIVE", "R001", "70", "3.5", "73.5"},
       {{"WIDGET", 2, "60"}, {"BOLT", 10, "10"}},
       "RC",
       {"Dr 1210 10", "Dr 1300 60", "Dr 1400 3.5", "Cr 2100 73.5"}},
      {"debit memo: the receiving's mirror",
       {"DEBITMEMO", "D001", "-30", "0", "-30"},
       {{"WIDGET", -1, "-30"}},
       "RR",
       {"Cr 1300 30", "Dr 2100 30"}},
      {"bill 60/40",
       {"AP EXPENSE", "B001", "100", "0", "100"},
       {{"6200", 0, "60"}, {"6100", 0, "40"}},
       "BL",
       {"Cr 2100 100", "Dr 6200 60", "Dr 6100 40"}},
  };
  std::vector<std::string> keys;
  for (const TCase& c : cases) keys.push_back(AddDocument(c.Doc, c.Lines));
  const TPostingOutcome outcome = Post();
  EXPECT_FALSE(outcome.Errors) << ErrorRows().size();
  EXPECT_EQ(outcome.Posted, static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(JournalOf(keys[i], cases[i].PostCode), cases[i].Expected) << cases[i].Name;
  }
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingTest, SettingsOfTaxCostAndRetentionChangeTheLines) {
  TProgramSettings& s = ProgramSettings();
  struct TCase {
    const char* Name;
    std::function<void()> Setup;
    TDocSpec Doc;
    std::vector<TLineSpec> Lines;
    const char* PostCode;
    Journal Expected;
  };
  const std::vector<TCase> cases = {
      {"standard cost 25, actual 30: purchase variance",
       [&] {
         s.gCostingMethod = 1;
         Change("INVENTOR.DB", "PART_NO", "WIDGET", F("STANDARD_COST", 25));
       },
       {"RECEIVE", "R002", "60", "0", "60"},
       {{"WIDGET", 2, "60"}},
       "RC",
       {"Dr 1300 50", "Dr 5300 10", "Cr 2100 60"}},
      {"standard cost 35, actual 30: a negative variance",
       [&] {
         s.gCostingMethod = 1;
         Change("INVENTOR.DB", "PART_NO", "WIDGET", F("STANDARD_COST", 35));
       },
       {"RECEIVE", "R003", "60", "0", "60"},
       {{"WIDGET", 2, "60"}},
       "RC",
       {"Dr 1300 70", "Dr 5300 -10", "Cr 2100 60"}},
      {"tax mode 1: the line taxes post with the header tax",
       [&] { s.gTaxMode = 1; },
       {"INVOICE", "1002", "100", "5", "107", "2"},
       {{"WIDGET", 2, "100", "30"}},
       "SA",
       {"Cr 4100 100", "Cr 2200 7", "Cr 1300 60", "Dr 1200 107", "Dr 5100 60"}},
      {"invoice with retention",
       [&] { s.gRetentionTaxMode = true; },
       {"INVOICE", "1003", "100", "5", "104", "0", "1"},
       {{"WIDGET", 2, "100", "30"}},
       "SA",
       {"Cr 4100 100", "Dr 2200 1", "Cr 2200 5", "Cr 1300 60", "Dr 1200 104", "Dr 5100 60"}},
      {"credit memo with retention: the retention posts reversed",
       [&] { s.gRetentionTaxMode = true; },
       {"CREDITMEMO", "C002", "-50", "-2.5", "-51.5", "0", "-1"},
       {{"WIDGET", -1, "-50", "30"}},
       "SR",
       {"Dr 4200 50", "Cr 2200 1", "Dr 2200 2.5", "Dr 1300 30", "Cr 1200 51.5", "Cr 5100 30"}},
  };
  const TProgramSettings saved = s;
  for (const TCase& c : cases) {
    c.Setup();
    const std::string key = AddDocument(c.Doc, c.Lines);
    const TPostingOutcome outcome = Post();
    EXPECT_FALSE(outcome.Errors) << c.Name;
    EXPECT_EQ(JournalOf(key, c.PostCode), c.Expected) << c.Name;
    s = saved;
  }
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingTest, AForeignCurrencyInvoiceBalancesExactlyInHomeCurrency) {
  // 10.00 + 0.25 EUR at 30.3333: 303.33 + 7.58 converted one by one, while
  // the total 10.25 would be 310.92; the receivable takes the residue.
  const std::string inv = AddDocument({"INVOICE", "1004", "10", "0.25", "10.25", "0", "0", fixture::kForeignCurrency,
                                       30.3333, 1},
                                      {{"WIDGET", 1, "10", "1"}});
  EXPECT_EQ(Post().Posted, 1);
  const std::string key = Field("INVOHD.DB", "INVOHD_ID", inv, "JOURHD_ID");
  EXPECT_EQ(JournalOf(inv, "SA"),
            (Journal{"Cr 4100 303.33", "Cr 2200 7.58", "Cr 1300 30.33", "Dr 1200 310.91", "Dr 5100 30.33"}));
  EXPECT_EQ(Header(key, "Total_Debit_Amt"), Header(key, "Total_Credit_Amt"));
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingTest, AMissingPostingAccountStopsTheRunBeforeAnythingIsPosted) {
  const std::string inv = AddDocument({"INVOICE", "1005", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  ProgramSettings().gAcctSalesTax = "";
  const TPostingOutcome outcome = Post();
  EXPECT_FALSE(outcome.Verified);
  EXPECT_TRUE(outcome.Errors);
  EXPECT_EQ(ErrorRows(), (std::vector<TPostingError>{{"Setup", "Sales Tax", "", "This account is empty.", "10"}}));
  EXPECT_EQ(JournalsOf(inv), 0);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", inv, "POST_FLAG"), "0");
  EXPECT_EQ(AuditPostRows(), 0);
  // A summary account is invalid, not empty.
  ProgramSettings().gAcctSalesTax = "2000";
  Post();
  EXPECT_EQ(ErrorRows(), (std::vector<TPostingError>{{"Setup", "Sales Tax", "2000", "This account is invalid.", "10"}}));
}

TEST_F(PostingTest, NothingToPostEmptiesTheLogAndWritesTheAuditRow) {
  {
    TPostingErrorLog log;
    log.Write({"Invoice", "Invoice No.", "9", "old", "9"});
  }
  const TPostingOutcome outcome = Post();
  EXPECT_TRUE(outcome.Verified);
  EXPECT_FALSE(outcome.Errors);
  EXPECT_EQ(outcome.Posted, 0);
  EXPECT_TRUE(ErrorRows().empty());
  EXPECT_EQ(AuditPostRows(), 1);
}

TEST_F(PostingTest, RefusedDocumentsKeepTheirFlagAndTheirOldJournal) {
  const std::string inv = AddDocument({"INVOICE", "1006", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  Post();
  const Journal before = JournalOf(inv, "SA");
  // Changed to an item that does not exist: the check fails before the old journal is touched.
  Change("INVODT.DB", "INVOHD_ID", inv, S("PART_NO", "NOPE"));
  Change("INVODT.DB", "INVOHD_ID", inv, S("INVENT_ID", ""));
  Change("INVOHD.DB", "INVOHD_ID", inv, S("POST_FLAG", "2"));
  // Another whose totals do not match its lines.
  const std::string off = AddDocument({"INVOICE", "1007", "100", "5", "110"}, {{"WIDGET", 2, "100", "30"}});
  const TPostingOutcome outcome = Post();
  EXPECT_TRUE(outcome.Errors);
  EXPECT_EQ(ErrorRows(), (std::vector<TPostingError>{
                             {"Invoice", "Invoice No.", "1007", "Credit amount not equal Debit amount.", "1007"},
                             {"Invoice", "Item No.", "NOPE", "This item is not exist in the Inventory table.", "1006"}}));
  EXPECT_EQ(JournalOf(inv, "SA"), before);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", inv, "POST_FLAG"), "2");
  EXPECT_EQ(JournalsOf(off), 0);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", off, "POST_FLAG"), "0");
  EXPECT_EQ(AuditPostRows(), 2);

  // In the country that needs a government number, an invoice without one is left with a row.
  ProgramSettings().gCountry = 19;
  const std::string noIrs = AddDocument({"INVOICE", "1008", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  Post();
  EXPECT_EQ(JournalsOf(noIrs), 0);
  const std::vector<TPostingError> rows = ErrorRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      TPostingError{"Invoice", "Invoice No.", "1008", kMsgNoGovernmentNo, "1008"}),
            rows.end());
}

// A refused document between two that post: its error row is written after
// its own transaction ended and stays through the later documents' commits;
// the documents on either side post.
TEST_F(PostingTest, ARefusedDocumentBetweenTwoPostedOnesLeavesItsRowAndTheOthersPost) {
  const std::string before = AddDocument({"INVOICE", "1060", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  const std::string refused = AddDocument({"INVOICE", "1061", "100", "5", "105"}, {{"NOPE", 2, "100", "30"}});
  const std::string after = AddDocument({"INVOICE", "1062", "50", "2.5", "52.5"}, {{"WIDGET", 1, "50", "30"}});
  const TPostingOutcome outcome = Post();
  EXPECT_TRUE(outcome.Errors);
  EXPECT_EQ(outcome.Posted, 2);
  EXPECT_EQ(ErrorRows(), (std::vector<TPostingError>{
                             {"Invoice", "Item No.", "NOPE", "This item is not exist in the Inventory table.", "1061"}}));
  EXPECT_EQ(JournalOf(before, "SA"), (Journal{"Cr 4100 100", "Cr 2200 5", "Cr 1300 60", "Dr 1200 105", "Dr 5100 60"}));
  EXPECT_EQ(JournalOf(after, "SA"), (Journal{"Cr 4100 50", "Cr 2200 2.5", "Cr 1300 30", "Dr 1200 52.5", "Dr 5100 30"}));
  EXPECT_EQ(JournalsOf(refused), 0);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", refused, "POST_FLAG"), "0");
  // The next run empties the log, refuses the same document again and posts nothing.
  EXPECT_EQ(Post().Posted, 0);
  EXPECT_EQ(ErrorRows().size(), 1u);
}

TEST_F(PostingTest, AFailureInTheMiddleOfAStepThenARerunPostsEachDocumentOnce) {
  const std::string a = AddDocument({"INVOICE", "1010", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  const std::string b = AddDocument({"INVOICE", "1011", "50", "2.5", "52.5"}, {{"WIDGET", 1, "50", "30"}});
  EXPECT_THROW(Post([](const std::string& No) {
                 if (No == "1011") throw Exception("disk full");
               }),
               Exception);
  EXPECT_EQ(JournalsOf(a), 1);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", a, "POST_FLAG"), "1");
  EXPECT_EQ(JournalsOf(b), 0);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", b, "POST_FLAG"), "0");
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", b, "JOURHD_ID"), "");
  EXPECT_EQ(AuditPostRows(), 0);
  EXPECT_EQ(Post().Posted, 1);
  EXPECT_EQ(JournalsOf(a), 1);
  EXPECT_EQ(JournalsOf(b), 1);
  ExpectTrialBalanceNetsToZero();
}

TEST_F(PostingTest, ASecondRunFromAnotherProcessIsRefusedWhileOneRuns) {
  const std::string folder = ProgramSettings().gCompanyDir;
  const std::string inv = AddDocument({"INVOICE", "1012", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  // Another process runs: this one is refused and changes nothing.
  {
    ForkedProcess other([folder](StepChannel& Channel) {
      std::optional<TCompanyRunLock> lock;
      lock.emplace(folder, kRunPostToGL);
      Channel.Send("running");
      Channel.Receive();
    });
    ASSERT_EQ(other.Receive(), "running");
    EXPECT_THROW(Post(), ECompanyRunLocked);
    EXPECT_EQ(JournalsOf(inv), 0);
    other.Send("end");
    EXPECT_EQ(other.Wait(), 0);
  }
  // This one runs: another process trying to start meanwhile is refused.
  std::string seen;
  Post([&](const std::string&) {
    ForkedProcess other([folder](StepChannel& Channel) {
      try {
        TCompanyRunLock lock(folder, kRunPostToGL);
        Channel.Send("ran");
      } catch (const ECompanyRunLocked&) {
        Channel.Send("refused");
      }
    });
    seen = other.Receive();
    other.Wait();
  });
  EXPECT_EQ(seen, "refused");
  EXPECT_EQ(JournalsOf(inv), 1);
}

// Sets Field of the row of Table whose KeyField is Key, in a process of its
// own: another workstation.
void ChangeElsewhere(const std::string& Folder, const char* Table, const char* KeyField, const char* Key,
                     const char* Field, const char* Value) {
  ForkedProcess other([&](StepChannel& Channel) {
    // Its own registry: the engine's shared one came with the fork, with the
    // parent's open files, whose descriptions (and locks) it would share.
    TFileList registry;
    TDataSession session(&registry);
    TCTable t(nullptr);
    t.SetDataDirectory(session.OpenDirectory("Company", Folder));
    t.SetTableName(Table);
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName(KeyField)->AsString() != Key) continue;
      t.Edit();
      t.FieldByName(Field)->SetAsString(Value);
      t.Post();
    }
    t.Close();
    Channel.Send("changed");
  });
  ASSERT_EQ(other.Receive(), "changed");
  EXPECT_EQ(other.Wait(), 0);
}

// The run reads an item or category once for many documents; a change made
// between two documents, by another workstation or by this one, reaches the
// documents posted after it.
TEST_F(PostingTest, AMasterRowChangedDuringTheRunReachesTheLaterDocuments) {
  const std::string folder = ProgramSettings().gCompanyDir;
  struct TCase {
    const char* Name;
    bool Elsewhere;
    const char* Table;
    const char* KeyField;
    const char* Key;
    const char* Field;
  };
  const std::vector<TCase> cases = {
      {"another workstation changes the category's revenue account", true, "GLCAT.DB", "GLCAT", "General",
       "AcctRevenue"},
      {"another workstation moves the item to another category", true, "INVENTOR.DB", "PART_NO", "WIDGET", "GLCAT"},
      {"this workstation changes the category's revenue account", false, "GLCAT.DB", "GLCAT", "General",
       "AcctRevenue"},
  };
  int no = 1020;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both categories post revenue to their own account: General 4100, Services 4300.
    Change("GLCAT.DB", "GLCAT", "General", S("AcctRevenue", "4100"));
    Change("INVENTOR.DB", "PART_NO", "WIDGET", S("GLCAT", "General"));
    const std::string first = std::to_string(++no);
    const std::string second = std::to_string(++no);
    const std::string a = AddDocument({"INVOICE", first.c_str(), "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
    const std::string b = AddDocument({"INVOICE", second.c_str(), "50", "2.5", "52.5"}, {{"WIDGET", 1, "50", "30"}});
    const char* value = std::string(c.Field) == "GLCAT" ? "Services" : "4300";
    TPostingHooks hooks;
    // Before the second document, outside any document's transaction.
    hooks.Progress = [&](const std::string& Text, int, int) {
      if (c.Elsewhere && Text.ends_with(": " + second)) {
        ChangeElsewhere(folder, c.Table, c.KeyField, c.Key, c.Field, value);
      }
    };
    // Inside the first document's transaction: committed with it.
    hooks.AfterJournal = [&](const std::string& No) {
      if (!c.Elsewhere && No == first) Change(c.Table, c.KeyField, c.Key, S(c.Field, value));
    };
    EXPECT_EQ(ufPostToGeneralLedger(hooks).Posted, 2);
    EXPECT_EQ(JournalOf(a, "SA"), (Journal{"Cr 4100 100", "Cr 2200 5", "Cr 1300 60", "Dr 1200 105", "Dr 5100 60"}));
    EXPECT_EQ(JournalOf(b, "SA"), (Journal{"Cr 4300 50", "Cr 2200 2.5", "Cr 1300 30", "Dr 1200 52.5", "Dr 5100 30"}));
  }
}

// The journal writer reads an account of the chart once for many journals; a
// change made between two documents, by another workstation or by this one,
// reaches the journals written after it: a new name is written with the
// lines, an account made a header account refuses the later document.
TEST_F(PostingTest, AChartAccountChangedDuringTheRunReachesTheLaterJournals) {
  const std::string folder = ProgramSettings().gCompanyDir;
  struct TCase {
    const char* Name;
    bool Elsewhere;
    const char* Field;
    const char* Value;
    bool SecondPosted;
  };
  const std::vector<TCase> cases = {
      {"another workstation renames the revenue account", true, "ACCT_NAME", "Sales renamed", true},
      {"this workstation renames the revenue account", false, "ACCT_NAME", "Sales renamed", true},
      {"another workstation makes the revenue account a header", true, "ACCT_FLAG", "H", false},
  };
  // The name written with the revenue line of the source Key's journal.
  auto revenueName = [&](const std::string& Key) {
    const std::string journal = Field("JOURHD.DB", "Header_ID", Key, "JourHd_Id");
    TCTable& dt = NewTable("JOURDT.DB");
    dt.Open();
    std::string name = "(none)";
    for (dt.First(); !dt.Eof(); dt.Next()) {
      if (dt.FieldByName("JourHd_Id")->AsString() == journal &&
          dt.FieldByName("Acct_No")->AsString() == "4100") {
        name = dt.FieldByName("Acct_Name")->AsString();
      }
    }
    dt.Close();
    return name;
  };
  int no = 1040;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Change("GLCHART.DB", "ACCT_NO", "4100", S("ACCT_NAME", "Sales"));
    Change("GLCHART.DB", "ACCT_NO", "4100", S("ACCT_FLAG", "D"));
    Change("GLCAT.DB", "GLCAT", "General", S("AcctRevenue", "4100"));
    Change("INVENTOR.DB", "PART_NO", "WIDGET", S("GLCAT", "General"));
    const std::string first = std::to_string(++no);
    const std::string second = std::to_string(++no);
    const std::string a =
        AddDocument({"INVOICE", first.c_str(), "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
    const std::string b =
        AddDocument({"INVOICE", second.c_str(), "50", "2.5", "52.5"}, {{"WIDGET", 1, "50", "30"}});
    TPostingHooks hooks;
    hooks.Progress = [&](const std::string& Text, int, int) {
      if (c.Elsewhere && Text.ends_with(": " + second)) {
        ChangeElsewhere(folder, "GLCHART.DB", "ACCT_NO", "4100", c.Field, c.Value);
      }
    };
    hooks.AfterJournal = [&](const std::string& No) {
      if (!c.Elsewhere && No == first) Change("GLCHART.DB", "ACCT_NO", "4100", S(c.Field, c.Value));
    };
    EXPECT_EQ(ufPostToGeneralLedger(hooks).Posted, c.SecondPosted ? 2 : 1);
    EXPECT_EQ(revenueName(a), "Sales");
    if (c.SecondPosted) {
      EXPECT_EQ(revenueName(b), "Sales renamed");
    } else {
      EXPECT_EQ(JournalsOf(b), 0);
      EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", b, "POST_FLAG"), "0");
    }
  }
  Change("GLCHART.DB", "ACCT_NO", "4100", S("ACCT_FLAG", "D"));
}

}  // namespace
}  // namespace norvik::test
