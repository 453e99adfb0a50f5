// The journal writer against a small company: balance, conversion, numbering,
// rewriting and all-or-nothing writing.

#include "ledger/journal_writer.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/query/dataset/program_table.h"
#include "ledger_company.h"

namespace norvik::test {
namespace {

TJournalLine Dr(const char* AcctNo, const char* Amount, bool Party = false) {
  TJournalLine line;
  line.AcctNo = AcctNo;
  line.Side = TJournalSide::Debit;
  line.Amount = Amt(Amount);
  line.Party = Party;
  return line;
}

TJournalLine Cr(const char* AcctNo, const char* Amount) {
  TJournalLine line = Dr(AcctNo, Amount);
  line.Side = TJournalSide::Credit;
  return line;
}

class JournalWriterTest : public LedgerCompanyTest {
 protected:
  // An invoice of 20.00 in the foreign currency at the document's own rate
  // 30.3333 / 1: receivable against sales and tax of 10.00 each.
  static TJournal ForeignInvoice() {
    TJournal j;
    j.JourType = std::string(kJourTypeGeneral);
    j.PostCode = std::string(kPostCodeInvoice);
    j.HeaderId = "INV001";
    j.Note = "Invoice INV001";
    j.JourDate = EncodeDate(2024, 5, 10);
    j.TranDate = EncodeDate(2024, 5, 11);
    j.UserId = "100001";
    j.CurId = fixture::kForeignCurrency;
    j.RateFr = 30.3333;
    j.RateTo = 1;
    j.Lines = {Dr("1200", "20.00", true), Cr("4100", "10.00"), Cr("2200", "10.00")};
    return j;
  }
};

TEST_F(JournalWriterTest, AForeignJournalBalancesExactlyWithTheResidueOnThePartyLine) {
  TJournalWriter writer;
  const TWrittenJournal written = writer.Write(ForeignInvoice());
  // 10.00 x 30.3333 rounds to 303.33 twice; 20.00 x 30.3333 would be 606.67:
  // the receivable takes 606.66 so that the journal balances.
  const std::string key = written.JourHdId;
  EXPECT_FALSE(key.empty());
  EXPECT_FALSE(written.JourNo.empty());
  EXPECT_EQ(written.TotalDebit, Amt("606.66"));
  EXPECT_EQ(written.TotalCredit, Amt("606.66"));
  EXPECT_EQ(Lines(key), (std::vector<TLineSeen>{
                            {"1200", "Accounts Receivable", company.AccountId("1200"), "606.66", ""},
                            {"4100", "Sales", company.AccountId("4100"), "", "303.33"},
                            {"2200", "Sales Tax", company.AccountId("2200"), "", "303.33"}}));
  EXPECT_EQ(Header(key, "Total_Debit_Amt"), "606.66");
  EXPECT_EQ(Header(key, "Total_Credit_Amt"), "606.66");
  EXPECT_EQ(Header(key, "Jour_No"), written.JourNo);
  EXPECT_EQ(Header(key, "Jour_Type_Desc"), "General Journal");
  EXPECT_EQ(Header(key, "Post_Code"), "SA");
  EXPECT_EQ(Header(key, "Header_ID"), "INV001");

  TCTable& lines = NewTable("JOURDT.DB");
  lines.Open();
  int count = 0;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    if (lines.FieldByName("JourHd_Id")->AsString() != key) continue;
    ++count;
    EXPECT_EQ(lines.FieldByName("Jour_No")->AsString(), written.JourNo);
    EXPECT_EQ(lines.FieldByName("Jour_Type")->AsString(), "GE");
    EXPECT_EQ(lines.FieldByName("Jour_Date")->AsDateTime(), EncodeDate(2024, 5, 10));
    EXPECT_EQ(lines.FieldByName("Tran_Date")->AsDateTime(), EncodeDate(2024, 5, 11));
    EXPECT_EQ(lines.FieldByName("Jour_Desc")->AsString(), "Invoice INV001");
    EXPECT_EQ(lines.FieldByName("User_Id")->AsString(), "100001");
  }
  lines.Close();
  EXPECT_EQ(count, 3);

  // At the currency's own rate 30/1 nothing is left over.
  TJournal plain = ForeignInvoice();
  plain.RateFr = fixture::kForeignRateFr;
  plain.RateTo = fixture::kForeignRateTo;
  const TWrittenJournal exact = writer.Write(plain);
  EXPECT_EQ(Lines(exact.JourHdId)[0].Debit, "600");
  EXPECT_EQ(Header(exact.JourHdId, "Total_Credit_Amt"), "600");
}

TEST_F(JournalWriterTest, JournalsThatCannotBalanceAreRefusedBeforeAnythingIsWritten) {
  TJournalWriter writer;
  TJournal noParty = ForeignInvoice();
  noParty.Lines[0].Party = false;
  TJournal unbalanced = ForeignInvoice();
  unbalanced.Lines[2].Amount = Amt("9.99");
  TJournal summaryAccount = ForeignInvoice();
  summaryAccount.Lines[1].AcctNo = "4000";
  TJournal unknownAccount = ForeignInvoice();
  unknownAccount.Lines[1].AcctNo = "4999";
  for (const TJournal* j : {&noParty, &unbalanced, &summaryAccount, &unknownAccount}) {
    EXPECT_THROW(writer.Write(*j), EJournalError);
  }
  try {
    writer.Write(unbalanced);
  } catch (const EJournalError& e) {
    EXPECT_STREQ(e.what(), "Credit amount not equal Debit amount");
  }
  EXPECT_TRUE(LinesWhere("Jour_Desc", "Invoice INV001").empty());
  // No key or number was used up by the refusals.
  const TWrittenJournal first = writer.Write(ForeignInvoice());
  const TWrittenJournal second = writer.Write(ForeignInvoice());
  EXPECT_EQ(std::stoi(second.JourHdId), std::stoi(first.JourHdId) + 1);

  // In home currency nothing is converted, and a journal of zero lines writes nothing.
  TJournal home = ForeignInvoice();
  home.CurId = fixture::kHomeCurrency;
  home.Lines[0].Party = false;
  EXPECT_EQ(writer.Write(home).TotalDebit, Amt("20"));
  TJournal zero = home;
  for (TJournalLine& line : zero.Lines) line.Amount = Currency(0);
  EXPECT_EQ(writer.Write(zero).JourHdId, "");
  // Amounts that round to nothing in home currency leave no line either.
  TJournal tiny = ForeignInvoice();
  tiny.RateFr = 1;
  tiny.RateTo = 1000;
  tiny.Lines = {Dr("1200", "10.00", true), Cr("4100", "9.99"), Cr("2200", "0.01")};
  const TWrittenJournal small = writer.Write(tiny);
  EXPECT_EQ(Lines(small.JourHdId),
            (std::vector<TLineSeen>{{"1200", "Accounts Receivable", company.AccountId("1200"), "0.01", ""},
                                    {"4100", "Sales", company.AccountId("4100"), "", "0.01"}}));
}

TEST_F(JournalWriterTest, RewritingKeepsKeyAndNumberAndReplacesEveryRow) {
  TJournalWriter writer;
  const TWrittenJournal first = writer.Write(ForeignInvoice());
  const TWrittenJournal other = writer.Write(ForeignInvoice());
  TJournal changed = ForeignInvoice();
  changed.JourHdId = first.JourHdId;
  changed.JourNo = first.JourNo;
  changed.Lines = {Dr("1200", "30.00", true), Cr("4100", "30.00")};
  const TWrittenJournal rewritten = writer.Write(changed);
  EXPECT_EQ(rewritten.JourHdId, first.JourHdId);
  EXPECT_EQ(rewritten.JourNo, first.JourNo);
  EXPECT_EQ(Lines(first.JourHdId),
            (std::vector<TLineSeen>{{"1200", "Accounts Receivable", company.AccountId("1200"), "910", ""},
                                    {"4100", "Sales", company.AccountId("4100"), "", "910"}}));
  EXPECT_EQ(RowsOf("JOURHD.DB", first.JourHdId), 1);
  EXPECT_EQ(Header(first.JourHdId, "Total_Credit_Amt"), "910");
  EXPECT_EQ(Lines(other.JourHdId).size(), 3u) << "the other journal is untouched";
  // The next new journal takes the next numbers: the rewrite drew none.
  EXPECT_EQ(std::stoi(writer.Write(ForeignInvoice()).JourNo), std::stoi(other.JourNo) + 1);
}

TEST_F(JournalWriterTest, AFailureHalfWayLeavesNoJournalAndKeepsTheOldOne) {
  TJournalWriter writer;
  const TWrittenJournal old = writer.Write(ForeignInvoice());
  const std::string next = std::to_string(std::stoi(old.JourHdId) + 1);
  int posts = 0;
  writer.JourDt().BeforePost = [&](TDataSet*) {
    if (++posts == 2) throw Exception("disk full");
  };
  // A new journal: the first line was posted when the second fails.
  EXPECT_THROW(writer.Write(ForeignInvoice()), Exception);
  EXPECT_EQ(RowsOf("JOURDT.DB", next), 0);
  EXPECT_EQ(RowsOf("JOURHD.DB", next), 0);
  // A rewrite: the old rows were deleted when the second new line fails.
  posts = 0;
  TJournal changed = ForeignInvoice();
  changed.JourHdId = old.JourHdId;
  changed.JourNo = old.JourNo;
  changed.Lines = {Dr("1200", "30.00", true), Cr("4100", "30.00")};
  EXPECT_THROW(writer.Write(changed), Exception);
  EXPECT_EQ(Lines(old.JourHdId).size(), 3u);
  EXPECT_EQ(Header(old.JourHdId, "Total_Debit_Amt"), "606.66");
  // The writer works on afterwards.
  writer.JourDt().BeforePost = nullptr;
  EXPECT_EQ(writer.Write(changed).JourHdId, old.JourHdId);
  EXPECT_EQ(Lines(old.JourHdId).size(), 2u);
}

TEST_F(JournalWriterTest, DeletingAJournalNeedsItsKey) {
  TJournalWriter writer;
  const TWrittenJournal written = writer.Write(ForeignInvoice());
  // A header row without a key (a hand entry gone wrong) is no journal to delete.
  TCTable& headers = NewTable("JOURHD.DB");
  headers.Open();
  headers.Append();
  headers.FieldByName("Jour_No")->SetAsString("X1");
  headers.Post();
  headers.Close();
  EXPECT_FALSE(writer.DeleteJournal(""));
  EXPECT_EQ(Header("", "Jour_No"), "X1");
  EXPECT_FALSE(writer.DeleteJournal("zzzzzz"));
  EXPECT_TRUE(writer.DeleteJournal(written.JourHdId));
  EXPECT_EQ(RowsOf("JOURDT.DB", written.JourHdId), 0);
  EXPECT_EQ(RowsOf("JOURHD.DB", written.JourHdId), 0);
}

// A writer of many journals draws its record keys in blocks; keys of two
// writers working side by side (two workstations) never meet, and the line
// rows of each journal carry their own header's key.
TEST_F(JournalWriterTest, KeysDrawnAheadAreNeverHandedOutTwice) {
  TJournalWriter run;
  TJournalWriter other;
  std::set<std::string> headerKeys;
  std::vector<std::string> journals;
  for (int i = 0; i < 40; ++i) {
    const TWrittenJournal written = (i % 7 == 3 ? other : run).Write(ForeignInvoice());
    EXPECT_TRUE(headerKeys.insert(written.JourHdId).second) << written.JourHdId;
    journals.push_back(written.JourHdId);
  }
  std::set<std::string> lineKeys;
  TCTable& lines = NewTable("JOURDT.DB");
  lines.Open();
  for (lines.First(); !lines.Eof(); lines.Next()) {
    EXPECT_TRUE(lineKeys.insert(lines.FieldByName("JourDt_Id")->AsString()).second);
    EXPECT_EQ(headerKeys.count(lines.FieldByName("JourHd_Id")->AsString()), 1u);
  }
  lines.Close();
  EXPECT_EQ(lineKeys.size(), 40u * 3);
  for (const std::string& key : journals) EXPECT_EQ(Lines(key).size(), 3u) << key;
}

TEST_F(JournalWriterTest, NumbersFollowTheJournalNumberSetting) {
  FixedClock clock(2026, 5, 10);
  ProgramSettings().gDateFormat = dfAmerican;
  ProgramSettings().gJournalNo = "Date";
  TJournalWriter writer;
  EXPECT_EQ(writer.Write(ForeignInvoice()).JourNo, "2026051001");
  EXPECT_EQ(writer.Write(ForeignInvoice()).JourNo, "2026051002");
  ProgramSettings().gJournalNo = "Sequential";
  const std::string sequential = writer.Write(ForeignInvoice()).JourNo;
  EXPECT_EQ(std::stoi(writer.Write(ForeignInvoice()).JourNo), std::stoi(sequential) + 1);
}

}  // namespace
}  // namespace norvik::test
