// Post To GL against the fixture company: documents written as rows of their
// tables, posted, and their journals read back line by line.

#include "ledger/posting.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "common/company_lock.h"
#include "common/counters.h"
#include "ledger/account_verifier.h"
#include "ledger_company.h"
#include "shell/data_module.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

// One field of a fixture row.
struct TCell {
  const char* Field;
  // Says which member holds the content: Text and Money are read from Value, Float and Date from
  // Number, so a cell with the wrong Kind writes an empty text or a zero.
  enum { Text, Money, Float, Date } Kind;
  std::string Value;
  double Number = 0;
};
TCell S(const char* Field, std::string Value) { return {Field, TCell::Text, std::move(Value)}; }
TCell M(const char* Field, const char* Value) { return {Field, TCell::Money, Value}; }
// Leaves Value empty, since a Float cell is written from Number alone.
TCell F(const char* Field, double Value) { return {Field, TCell::Float, "", Value}; }

// A sales or purchase document as the posting reads it.
struct TDocSpec {
  // The specs are filled by position in braces, so the order of these fields is part of every
  // call; a new field belongs at the end, with a default. TranType also decides whether
  // AddDocument writes sales, purchase or expense rows.
  const char* TranType;
  const char* No;
  const char* Subtotal;
  const char* Tax;
  // Written to the header as given, never computed from the parts, which lets a test state a total
  // that does not fit, such as 110 for 100 + 5.
  const char* Total;
  const char* LineTax = "0";
  // Lowers the total instead of adding to it: subtotal 100, tax 5 and retention 1 go with a total
  // of 104.
  const char* Retention = "0";
  const char* CurId = fixture::kHomeCurrency;
  double RateFr = 1;
  double RateTo = 1;
};

// For an "AP EXPENSE" document PartNo carries the account number and ExtPrice the amount charged
// to it; Qty and UnitCost are then not read.
struct TLineSpec {
  const char* PartNo;
  double Qty;
  const char* ExtPrice;
  // Cost of one unit, while ExtPrice is the amount of the whole line: 2 widgets at "100" with cost
  // "30" sell for 100 and cost 60. It is written on sales lines only.
  const char* UnitCost = "0";
};

// "Dr 1200 105" or "Cr 4100 100": one journal line as the tables compare it.
std::string Shown(const TLineSeen& l) {
  // An empty Debit marks a credit line. A negative debit keeps its side and sign, so it shows as
  // "Dr 5300 -10".
  return l.Debit.empty() ? "Cr " + l.AcctNo + " " + l.Credit : "Dr " + l.AcctNo + " " + l.Debit;
}

// Documents go into the tables as plain rows, Post runs the posting over them, and the readers
// below fetch journals, flags, error rows and audit rows back. The helpers open and close a table
// on each call, so what they return is what the run left in the tables, not something it reported.
class PostingTest : public LedgerCompanyTest {
 protected:
  // Appends one row and sets just the fields named in Cells; a field the posting reads has to be
  // among them if its value matters.
  void Write(const char* Table, const std::vector<TCell>& Cells) {
    TCTable& t = NewTable(Table);
    t.Open();
    t.Append();
    for (const TCell& c : Cells) {
      TField* f = t.FieldByName(c.Field);
      switch (c.Kind) {
        case TCell::Text: f->SetAsString(c.Value); break;
        case TCell::Money: f->SetAsCurrency(Amt(c.Value.c_str())); break;
        case TCell::Float: f->SetAsFloat(c.Number); break;
        case TCell::Date: f->SetAsDateTime(c.Number); break;
      }
    }
    t.Post();
    t.Close();
  }

  // Sets Field of the row of Table whose KeyField is Key.
  void Change(const char* Table, const char* KeyField, const std::string& Key, const TCell& Cell) {
    TCTable& t = NewTable(Table);
    t.Open();
    // The loop goes on after a match, so all rows with the key change. Changing INVODT.DB by
    // INVOHD_ID therefore rewrites every line of that invoice alike, which suits the one-line
    // invoices used here.
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName(KeyField)->AsString() != Key) continue;
      t.Edit();
      TField* f = t.FieldByName(Cell.Field);
      if (Cell.Kind == TCell::Money) {
        f->SetAsCurrency(Amt(Cell.Value.c_str()));
      } else if (Cell.Kind == TCell::Float) {
        f->SetAsFloat(Cell.Number);
      } else {
        // Any kind other than Money and Float lands here and is written from Value as text.
        f->SetAsString(Cell.Value);
      }
      t.Post();
    }
    t.Close();
  }

  std::string Field(const char* Table, const char* KeyField, const std::string& Key, const char* Name) {
    TCTable& t = NewTable(Table);
    t.Open();
    // Tells a missing row apart from a field that is empty: the first gives "(none)", the second
    // "". With several matching rows the last one counts.
    std::string value = "(none)";
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName(KeyField)->AsString() == Key) value = t.FieldByName(Name)->AsString();
    }
    t.Close();
    return value;
  }

  // Writes a document and its lines; returns its key.
  std::string AddDocument(const TDocSpec& D, const std::vector<TLineSpec>& Lines) {
    // These three types live in RECEHD.DB under the vendor; any other type is taken as a sales
    // document of the customer in INVOHD.DB.
    const bool purchase = std::string(D.TranType) == "RECEIVE" || std::string(D.TranType) == "DEBITMEMO" ||
                          std::string(D.TranType) == "AP EXPENSE";
    // One counter serves sales and purchases, so a key names a single document across both header
    // tables and JournalOf can look it up by Header_ID. The first key is "90001" and its first
    // line "900011"; a tenth line would make a key of seven digits.
    const std::string key = std::to_string(++lastKey_);
    const char* hd = purchase ? "RECEHD.DB" : "INVOHD.DB";
    std::vector<TCell> head = {S(purchase ? "RECEHD_ID" : "INVOHD_ID", key),
                               S(purchase ? "RECE_NO" : "INVO_NO", D.No),
                               S("TRAN_TYPE", D.TranType),
                               S(purchase ? "VEND_ID" : "CUST_ID", purchase ? company.VendorId() : company.CustomerId()),
                               S(purchase ? "VEND_NAME" : "CUST_NAME", purchase ? "Vendor One" : "Customer One"),
                               S("CUR_ID", D.CurId),
                               F("RATE_FR", D.RateFr),
                               F("RATE_TO", D.RateTo),
                               M("SUBTOTAL", D.Subtotal),
                               M("TAX_TOTAL", D.Tax),
                               M("Li_Tax_Total", D.LineTax),
                               M("TAX_TOTAL_RET", D.Retention),
                               M("CHAR_AMT", "0"),
                               M("DISC_AMT", "0"),
                               M("TOTAL", D.Total),
                               S("POST_FLAG", "0")};
    // Built by hand because S, M and F make no Date cell: Value stays empty and the day goes into
    // Number. All documents carry the same day.
    head.push_back({purchase ? "RECE_DATE" : "INVO_DATE", TCell::Date, "", EncodeDate(2026, 3, 10)});
    Write(hd, head);
    int n = 0;
    for (const TLineSpec& l : Lines) {
      // A bill has no item lines: its rows go to EXPEDT.DB with an account and an amount, and the
      // item row below is skipped.
      if (std::string(D.TranType) == "AP EXPENSE") {
        Write("EXPEDT.DB", {S("EXPEDT_ID", key + std::to_string(++n)), S("RECEHD_ID", key), S("ACCT_NO", l.PartNo),
                            S("ACCT_DESC", std::string("Expense ") + l.PartNo), M("AMOUNT", l.ExtPrice)});
        continue;
      }
      std::vector<TCell> line = {S(purchase ? "RECEHD_ID" : "INVOHD_ID", key),
                                 S(purchase ? "RECEDT_ID" : "INVODT_ID", key + std::to_string(++n)),
                                 S("PART_NO", l.PartNo),
                                 S("INVENT_ID", company.ItemId(l.PartNo)),
                                 F("QTY", l.Qty),
                                 M("EXT_PRICE", l.ExtPrice)};
      // Purchase rows get no UNIT_COST; a receiving of 2 for 60 implies its cost of 30 through QTY
      // and EXT_PRICE.
      if (!purchase) line.push_back(M("UNIT_COST", l.UnitCost));
      Write(purchase ? "RECEDT.DB" : "INVODT.DB", line);
    }
    return key;
  }

  // The journal lines of the document Key of the posting code.
  std::vector<std::string> JournalOf(const std::string& Key, const char* PostCode) {
    // Gathers the lines of every header that matches, so a document posted twice would show its
    // lines twice and fail the comparison. The result keeps the order in which Lines returns them,
    // and the expected lists depend on that order.
    TCTable& hd = NewTable("JOURHD.DB");
    hd.Open();
    std::vector<std::string> shown;
    for (hd.First(); !hd.Eof(); hd.Next()) {
      if (hd.FieldByName("Header_ID")->AsString() != Key || hd.FieldByName("Post_Code")->AsString() != PostCode) {
        continue;
      }
      for (const TLineSeen& l : Lines(hd.FieldByName("JourHd_Id")->AsString())) shown.push_back(Shown(l));
    }
    hd.Close();
    return shown;
  }

  // Journal headers written for the document Key.
  int JournalsOf(const std::string& Key) {
    TCTable& hd = NewTable("JOURHD.DB");
    hd.Open();
    int count = 0;
    // Adds 1 for each match, whatever its posting code, so a second journal under another code is
    // counted too.
    for (hd.First(); !hd.Eof(); hd.Next()) count += hd.FieldByName("Header_ID")->AsString() == Key;
    hd.Close();
    return count;
  }

  // Sum of debits minus credits over every journal line, and per journal
  // header: its totals against its lines.
  void ExpectTrialBalanceNetsToZero() {
    TCTable& dt = NewTable("JOURDT.DB");
    dt.Open();
    Currency net;
    std::map<std::string, Currency> perJournal;
    for (dt.First(); !dt.Eof(); dt.Next()) {
      const Currency amount = dt.FieldByName("Debit_Amt")->AsCurrency() - dt.FieldByName("Credit_Amt")->AsCurrency();
      net += amount;
      perJournal[dt.FieldByName("JourHd_Id")->AsString()] += amount;
    }
    dt.Close();
    EXPECT_EQ(net, Currency(0));
    // The overall sum alone would miss errors that cancel out: one journal 5 over and another 5
    // under still net to zero. Each journal is therefore checked by itself as well.
    for (const auto& [key, sum] : perJournal) EXPECT_EQ(sum, Currency(0)) << "journal " << key;
  }

  int AuditPostRows() {
    TCTable& t = NewTable("AUDITLOG.DB");
    t.SetDatabaseName(std::string(kIdDatabaseName));  // the audit log lies with the counters
    t.Open();
    int count = 0;
    // Counts over the whole log, so the number grows with each run that gets as far as its audit
    // entry; two such runs in one test give 2.
    for (t.First(); !t.Eof(); t.Next()) count += t.FieldByName("type")->AsString() == "Post";
    t.Close();
    return count;
  }

  std::vector<TPostingError> ErrorRows() {
    // A log object created here sees the rows written through another one, so the rows outlive the
    // object that wrote them.
    TPostingErrorLog log;
    return log.Rows();
  }

  // Runs the posting with the audit entry going through the fixture's data module. AfterJournal
  // receives the document number, such as "1011", and an exception it throws comes out of this
  // call; tests use it to break a run or to act in the middle of one.
  TPostingOutcome Post(std::function<void(const std::string&)> AfterJournal = nullptr) {
    TPostingHooks hooks;
    hooks.WriteAudit = [&] { company.DataModule().LogAuditEntry("Post To General Ledger", "Post", "", "", "", ""); };
    hooks.AfterJournal = std::move(AfterJournal);
    return ufPostToGeneralLedger(hooks);
  }

  int lastKey_ = 90000;  // keys of five digits, line keys of six
};

using Journal = std::vector<std::string>;

TEST_F(PostingTest, AnInvoicePostsItsJournalAndTheTrialBalanceNetsToZero) {
  const std::string inv = AddDocument({"INVOICE", "1001", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  const TPostingOutcome outcome = Post();
  EXPECT_TRUE(outcome.Verified);
  EXPECT_FALSE(outcome.Errors);
  EXPECT_EQ(outcome.Posted, 1);
  // The cost pair is quantity times unit cost, 2 x 30 = 60, beside the 105 of the receivable.
  EXPECT_EQ(JournalOf(inv, "SA"), (Journal{"Cr 4100 100", "Cr 2200 5", "Cr 1300 60", "Dr 1200 105", "Dr 5100 60"}));
  ExpectTrialBalanceNetsToZero();
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", inv, "POST_FLAG"), "1");
  const std::string key = Field("INVOHD.DB", "INVOHD_ID", inv, "JOURHD_ID");
  const std::string no = Field("INVOHD.DB", "INVOHD_ID", inv, "JOUR_NO");
  EXPECT_FALSE(key.empty());
  EXPECT_EQ(Header(key, "Note"), "Invoice: Customer One 1001");
  // Both debits count: 105 receivable + 60 cost of goods = 165.
  EXPECT_EQ(Header(key, "Total_Debit_Amt"), "165");
  EXPECT_EQ(AuditPostRows(), 1);

  // Edited after posting: flag "2", rewritten under the same key and number.
  Change("INVODT.DB", "INVOHD_ID", inv, F("QTY", 3));
  // Quantity, price and header totals have to move together, or the journal would not balance: 150
  // + 7.5 = 157.5. The cost follows from the quantity alone, 3 x 30 = 90, as UNIT_COST is left as
  // it was.
  Change("INVODT.DB", "INVOHD_ID", inv, M("EXT_PRICE", "150"));
  Change("INVOHD.DB", "INVOHD_ID", inv, M("SUBTOTAL", "150"));
  Change("INVOHD.DB", "INVOHD_ID", inv, M("TAX_TOTAL", "7.5"));
  Change("INVOHD.DB", "INVOHD_ID", inv, M("TOTAL", "157.5"));
  // Change writes straight to the table, so the flag has to be set here by hand; a document left
  // at "1" is not picked up again.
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
  // Gives BOLT the inventory account 1210 while WIDGET stays on 1300, so that one receiving has to
  // split its inventory debit.
  Change("INVENTOR.DB", "PART_NO", "BOLT", S("GLCAT", "Spare"));
  struct TCase {
    const char* Name;
    TDocSpec Doc;
    std::vector<TLineSpec> Lines;
    const char* PostCode;
    Journal Expected;
  };
  // Memos are stored with negative amounts, but their journals show positive ones on the opposite
  // side: a subtotal of -50 becomes "Dr 4200 50". In the receiving, 60 of widgets and 10 of bolts
  // plus 3.5 tax make the 73.5 owed to the vendor.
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
  // All documents are written before the single run, so one run has to handle every kind; keys
  // stays in step with cases by index.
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
  // A reference to the live settings: what a Setup assigns through it is in force for the next
  // run.
  TProgramSettings& s = ProgramSettings();
  struct TCase {
    const char* Name;
    std::function<void()> Setup;
    TDocSpec Doc;
    std::vector<TLineSpec> Lines;
    const char* PostCode;
    Journal Expected;
  };
  // With tax mode 1 the header tax 5 and line tax 2 post as one credit of 7, and the total is 107.
  // Retention is not netted into the tax: it gets its own line on the same account, "Dr 2200 1"
  // beside "Cr 2200 5", leaving 104 receivable. In the credit memo both sides turn round.
  const std::vector<TCase> cases = {
      {"standard cost 25, actual 30: purchase variance",
       [&] {
         // Inventory is valued at standard, 2 x 25 = 50, and the other 10 of the 60 paid goes to
         // the variance account 5300.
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
         // Here the standard value is 2 x 35 = 70, above the 60 paid, so the variance is -10 and
         // stays on the debit side. The item keeps this STANDARD_COST for the later cases, because
         // only the settings are restored; their cost lines use the unit cost of the line, 2 x 30
         // = 60.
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
  // Has to be a copy: a reference would follow s, and the assignment at the end of each round
  // would restore nothing.
  const TProgramSettings saved = s;
  for (const TCase& c : cases) {
    c.Setup();
    // Each case has its own document and its own run, since the settings apply to a run as a
    // whole.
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
  // The cost pair is converted at the document's rate too: 1.00 x 30.3333 gives 30.33 on both
  // sides, so it leaves no residue of its own.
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
  // The invoice itself is sound; the empty setting alone keeps it from being posted and leaves its
  // flag at "0" for a later run.
  EXPECT_EQ(JournalsOf(inv), 0);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", inv, "POST_FLAG"), "0");
  // A run stopped by the account check does not reach its audit entry, unlike a run that merely
  // finds nothing to post.
  EXPECT_EQ(AuditPostRows(), 0);
  // A summary account is invalid, not empty.
  ProgramSettings().gAcctSalesTax = "2000";
  Post();
  // Comparing the whole list also proves that the second run dropped the row of the first;
  // otherwise both rows would be here.
  EXPECT_EQ(ErrorRows(), (std::vector<TPostingError>{{"Setup", "Sales Tax", "2000", "This account is invalid.", "10"}}));
}

TEST_F(PostingTest, NothingToPostEmptiesTheLogAndWritesTheAuditRow) {
  {
    TPostingErrorLog log;
    // A leftover row from an earlier run, so that an empty log afterwards shows the run cleared it
    // and not that it had been empty all along.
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
  // This run has to succeed, as it creates the old journal that must survive the refusal below.
  Post();
  const Journal before = JournalOf(inv, "SA");
  // Changed to an item that does not exist: the check fails before the old journal is touched.
  Change("INVODT.DB", "INVOHD_ID", inv, S("PART_NO", "NOPE"));
  // The line names its item by number and by key, so both are changed to leave nothing that leads
  // back to the widget.
  Change("INVODT.DB", "INVOHD_ID", inv, S("INVENT_ID", ""));
  Change("INVOHD.DB", "INVOHD_ID", inv, S("POST_FLAG", "2"));
  // Another whose totals do not match its lines.
  const std::string off = AddDocument({"INVOICE", "1007", "100", "5", "110"}, {{"WIDGET", 2, "100", "30"}});
  const TPostingOutcome outcome = Post();
  EXPECT_TRUE(outcome.Errors);
  // Refusals are reported as rows and do not throw. Invoice 1007 fails because the credits come to
  // 100 + 5 = 105 against a receivable of 110. The list is compared in order, with 1007 ahead of
  // 1006 although 1006 was written first.
  EXPECT_EQ(ErrorRows(), (std::vector<TPostingError>{
                             {"Invoice", "Invoice No.", "1007", "Credit amount not equal Debit amount.", "1007"},
                             {"Invoice", "Item No.", "NOPE", "This item is not exist in the Inventory table.", "1006"}}));
  EXPECT_EQ(JournalOf(inv, "SA"), before);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", inv, "POST_FLAG"), "2");
  EXPECT_EQ(JournalsOf(off), 0);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", off, "POST_FLAG"), "0");
  // One entry for each of the two runs: refused documents do not keep a run from reaching its
  // audit entry.
  EXPECT_EQ(AuditPostRows(), 2);

  // In the country that needs a government number, an invoice without one is left with a row.
  ProgramSettings().gCountry = 19;
  const std::string noIrs = AddDocument({"INVOICE", "1008", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  Post();
  EXPECT_EQ(JournalsOf(noIrs), 0);
  const std::vector<TPostingError> rows = ErrorRows();
  // The two documents refused earlier are still waiting with flags "2" and "0" and can add rows
  // again, so this looks for the one row instead of comparing the whole list.
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      TPostingError{"Invoice", "Invoice No.", "1008", kMsgNoGovernmentNo, "1008"}),
            rows.end());
}

TEST_F(PostingTest, AFailureInTheMiddleOfAStepThenARerunPostsEachDocumentOnce) {
  const std::string a = AddDocument({"INVOICE", "1010", "100", "5", "105"}, {{"WIDGET", 2, "100", "30"}});
  const std::string b = AddDocument({"INVOICE", "1011", "50", "2.5", "52.5"}, {{"WIDGET", 1, "50", "30"}});
  // The hook is called once the journal of a document has been written, so throwing for 1011 hits
  // the run with 1010 finished and 1011 half done.
  EXPECT_THROW(Post([](const std::string& No) {
                 if (No == "1011") throw Exception("disk full");
               }),
               Exception);
  EXPECT_EQ(JournalsOf(a), 1);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", a, "POST_FLAG"), "1");
  // The journal of 1011 is taken back along with its flag and its link, while 1010 keeps its own:
  // a failure undoes the document in hand, not the ones before it.
  EXPECT_EQ(JournalsOf(b), 0);
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", b, "POST_FLAG"), "0");
  EXPECT_EQ(Field("INVOHD.DB", "INVOHD_ID", b, "JOURHD_ID"), "");
  EXPECT_EQ(AuditPostRows(), 0);
  // Only 1011 is left to post; 1010 is passed over because its flag is already "1".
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
      // The lock lives as long as this function, so the child holds it until the message from the
      // parent lets the function return.
      std::optional<TCompanyRunLock> lock;
      lock.emplace(folder, kRunPostToGL);
      // Sent only after the lock is taken; without this signal the parent could start its run
      // first and not be refused.
      Channel.Send("running");
      Channel.Receive();
    });
    ASSERT_EQ(other.Receive(), "running");
    EXPECT_THROW(Post(), ECompanyRunLocked);
    EXPECT_EQ(JournalsOf(inv), 0);
    // Has to come before Wait: the child is blocked in Receive, and waiting for it first would
    // leave both processes waiting for each other.
    other.Send("end");
    EXPECT_EQ(other.Wait(), 0);
  }
  // This one runs: another process trying to start meanwhile is refused.
  std::string seen;
  // The hook runs while this process is still inside its run and holds the lock, which is the
  // moment the child needs for its attempt. The lone invoice makes it run once.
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
  // If the hook had not been called, seen would still be empty and this would fail, so it also
  // proves that the attempt took place.
  EXPECT_EQ(seen, "refused");
  // The refused run left the invoice unposted, and the second one posted it once despite the
  // attempt in its middle.
  EXPECT_EQ(JournalsOf(inv), 1);
}

}  // namespace
}  // namespace norvik::test
