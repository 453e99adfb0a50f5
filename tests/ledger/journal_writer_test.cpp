// The journal writer against a small company: balance, conversion, numbering,
// rewriting and all-or-nothing writing.

#include "ledger/journal_writer.h"

#include <gtest/gtest.h>

#include "engine/query/dataset/program_table.h"
#include "ledger_company.h"

namespace norvik::test {
namespace {

// Party marks the line that absorbs the rounding difference of a converted journal; it is off
// unless asked for.
TJournalLine Dr(const char* AcctNo, const char* Amount, bool Party = false) {
  TJournalLine line;
  line.AcctNo = AcctNo;
  line.Side = TJournalSide::Debit;
  line.Amount = Amt(Amount);
  line.Party = Party;
  return line;
}

// Built from Dr with the side turned round, so a credit made here is never the party line.
TJournalLine Cr(const char* AcctNo, const char* Amount) {
  TJournalLine line = Dr(AcctNo, Amount);
  line.Side = TJournalSide::Credit;
  return line;
}

class JournalWriterTest : public LedgerCompanyTest {
 protected:
  // An invoice of 20.00 in USD at 1 / 3 (one NTD buys three USD): receivable
  // against sales and tax of 10.00 each.
  static TJournal UsdInvoice() {
    TJournal j;
    j.JourType = std::string(kJourTypeGeneral);
    j.PostCode = std::string(kPostCodeInvoice);
    j.HeaderId = "INV001";
    j.Note = "Invoice INV001";
    // The two dates differ by a day on purpose: if the writer swapped them, the line checks would
    // notice.
    j.JourDate = EncodeDate(2024, 5, 10);
    j.TranDate = EncodeDate(2024, 5, 11);
    j.UserId = "100001";
    j.CurId = "USD";
    j.RateFr = 1;
    j.RateTo = 3;
    j.Lines = {Dr("1120", "20.00", true), Cr("4100", "10.00"), Cr("2300", "10.00")};
    return j;
  }
};

// Each line is converted and rounded by itself, and the party line then takes whatever makes both
// sides equal, here one cent less than its own rounding.
TEST_F(JournalWriterTest, AForeignJournalBalancesExactlyWithTheResidueOnThePartyLine) {
  TJournalWriter writer;
  const TWrittenJournal written = writer.Write(UsdInvoice());
  // 10.00 / 3 rounds to 3.33 twice; 20.00 / 3 would be 6.67: the receivable
  // takes 6.66 so that the journal balances.
  EXPECT_EQ(written.JourHdId, "10001");
  EXPECT_EQ(written.JourNo, "10001");
  EXPECT_EQ(written.TotalDebit, Amt("6.66"));
  EXPECT_EQ(written.TotalCredit, Amt("6.66"));
  EXPECT_EQ(Lines("10001"), (std::vector<TLineSeen>{
                                {"1120", "Accounts Receivable", "C04", "6.66", ""},
                                {"4100", "Sales", "C13", "", "3.33"},
                                {"2300", "Sales Tax Payable", "C08", "", "3.33"}}));
  EXPECT_EQ(Header("10001", "Total_Debit_Amt"), "6.66");
  EXPECT_EQ(Header("10001", "Total_Credit_Amt"), "6.66");
  EXPECT_EQ(Header("10001", "Jour_No"), "10001");
  EXPECT_EQ(Header("10001", "Jour_Type_Desc"), "General Journal");
  EXPECT_EQ(Header("10001", "Post_Code"), "SA");
  EXPECT_EQ(Header("10001", "Header_ID"), "INV001");

  TCTable& lines = NewTable("JOURDT.DB");
  lines.Open();
  // This is the only journal in the table, so every row can be checked without a filter. Lines
  // carry their own copies of number, type, dates and user from the header.
  for (lines.First(); !lines.Eof(); lines.Next()) {
    EXPECT_EQ(lines.FieldByName("Jour_No")->AsString(), "10001");
    EXPECT_EQ(lines.FieldByName("Jour_Type")->AsString(), "GE");
    EXPECT_EQ(lines.FieldByName("Jour_Date")->AsDateTime(), EncodeDate(2024, 5, 10));
    EXPECT_EQ(lines.FieldByName("Tran_Date")->AsDateTime(), EncodeDate(2024, 5, 11));
    EXPECT_EQ(lines.FieldByName("Jour_Desc")->AsString(), "Invoice INV001");
    EXPECT_EQ(lines.FieldByName("User_Id")->AsString(), "100001");
  }
  lines.Close();
}

TEST_F(JournalWriterTest, JournalsThatCannotBalanceAreRefusedBeforeAnythingIsWritten) {
  TJournalWriter writer;
  TJournal noParty = UsdInvoice();
  // Without a party line, 6.67 stands against 6.66 and nothing may absorb the cent.
  noParty.Lines[0].Party = false;
  TJournal unbalanced = UsdInvoice();
  // 9.99 / 3 is also 3.33, so after conversion this journal could be made to balance. It is
  // refused because 20.00 against 19.99 already differs in the original currency.
  unbalanced.Lines[2].Amount = Amt("9.99");
  TJournal summaryAccount = UsdInvoice();
  summaryAccount.Lines[1].AcctNo = "4000";
  TJournal unknownAccount = UsdInvoice();
  unknownAccount.Lines[1].AcctNo = "4999";
  for (const TJournal* j : {&noParty, &unbalanced, &summaryAccount, &unknownAccount}) {
    EXPECT_THROW(writer.Write(*j), EJournalError);
  }
  // Written again to get at the message, which EXPECT_THROW does not show.
  try {
    writer.Write(unbalanced);
  } catch (const EJournalError& e) {
    EXPECT_STREQ(e.what(), "Credit amount not equal Debit amount");
  }
  EXPECT_TRUE(Lines("10001").empty());
  // No key or number was used up by the refusals.
  EXPECT_EQ(writer.Write(UsdInvoice()).JourHdId, "10001");

  // In home currency nothing is converted, and a journal of zero lines writes nothing.
  TJournal home = UsdInvoice();
  // The rate of 1 / 3 is still set but plays no part for the home currency, so the total stays 20.
  // With no rounding there is no need for a party line either.
  home.CurId = "NTD";
  home.Lines[0].Party = false;
  EXPECT_EQ(writer.Write(home).TotalDebit, Amt("20"));
  TJournal zero = home;
  for (TJournalLine& line : zero.Lines) line.Amount = Currency(0);
  // An empty key tells the caller that no journal was made.
  EXPECT_EQ(writer.Write(zero).JourHdId, "");
}

TEST_F(JournalWriterTest, RewritingKeepsKeyAndNumberAndReplacesEveryRow) {
  TJournalWriter writer;
  const TWrittenJournal first = writer.Write(UsdInvoice());
  // A second journal with the same content, so that a delete reaching beyond the rewritten key
  // would be seen.
  const TWrittenJournal other = writer.Write(UsdInvoice());
  TJournal changed = UsdInvoice();
  // A key and number already filled in are what turn Write into a rewrite; left empty, as in
  // UsdInvoice, they are drawn from the counters.
  changed.JourHdId = first.JourHdId;
  changed.JourNo = first.JourNo;
  // Two lines replace three, so a leftover row would show. 30.00 / 3 is exactly 10, which keeps
  // rounding out of this test.
  changed.Lines = {Dr("1120", "30.00", true), Cr("4100", "30.00")};
  const TWrittenJournal rewritten = writer.Write(changed);
  EXPECT_EQ(rewritten.JourHdId, first.JourHdId);
  EXPECT_EQ(rewritten.JourNo, first.JourNo);
  EXPECT_EQ(Lines(first.JourHdId),
            (std::vector<TLineSeen>{{"1120", "Accounts Receivable", "C04", "10", ""},
                                    {"4100", "Sales", "C13", "", "10"}}));
  EXPECT_EQ(RowsOf("JOURHD.DB", first.JourHdId), 1);
  EXPECT_EQ(Header(first.JourHdId, "Total_Credit_Amt"), "10");
  EXPECT_EQ(Lines(other.JourHdId).size(), 3u) << "the other journal is untouched";
  // The next new journal takes the next numbers: the rewrite drew none.
  EXPECT_EQ(writer.Write(UsdInvoice()).JourNo, "10003");
}

// Write must undo everything when a line fails, both the rows it added and the old rows it deleted
// for a rewrite.
TEST_F(JournalWriterTest, AFailureHalfWayLeavesNoJournalAndKeepsTheOldOne) {
  TJournalWriter writer;
  const TWrittenJournal old = writer.Write(UsdInvoice());
  int posts = 0;
  // The hook throws before the second line is stored, when the first is already in the table. It
  // holds a reference to the local counter, which is set back to zero before the next attempt.
  writer.JourDt().BeforePost = [&](TDataSet*) {
    if (++posts == 2) throw Exception("disk full");
  };
  // A new journal: the first line was posted when the second fails.
  EXPECT_THROW(writer.Write(UsdInvoice()), Exception);
  // 10002 is the key that follows the first journal, so rows of the failed write would be found
  // under it.
  EXPECT_EQ(RowsOf("JOURDT.DB", "10002"), 0);
  EXPECT_EQ(RowsOf("JOURHD.DB", "10002"), 0);
  // A rewrite: the old rows were deleted when the second new line fails.
  posts = 0;
  TJournal changed = UsdInvoice();
  changed.JourHdId = old.JourHdId;
  changed.JourNo = old.JourNo;
  EXPECT_THROW(writer.Write(changed), Exception);
  EXPECT_EQ(Lines(old.JourHdId).size(), 3u);
  EXPECT_EQ(Header(old.JourHdId, "Total_Debit_Amt"), "6.66");
  // The writer works on afterwards.
  writer.JourDt().BeforePost = nullptr;
  // The same journal now goes through, which shows that the failures left no half-open transaction
  // behind.
  EXPECT_EQ(writer.Write(changed).JourHdId, old.JourHdId);
  EXPECT_EQ(Lines(old.JourHdId).size(), 3u);
}

// DeleteJournal returns whether it removed something. An empty key gives false even though a row
// with an empty key exists, and that row must survive; an unknown key gives false as well.
TEST_F(JournalWriterTest, DeletingAJournalNeedsItsKey) {
  TJournalWriter writer;
  const TWrittenJournal written = writer.Write(UsdInvoice());
  // A header row without a key (a hand entry gone wrong) is no journal to delete.
  TCTable& headers = NewTable("JOURHD.DB");
  headers.Open();
  headers.AppendRecord({Variant(std::string()), Variant(std::string("X1"))});
  headers.Close();
  EXPECT_FALSE(writer.DeleteJournal(""));
  EXPECT_EQ(Header("", "Jour_No"), "X1");
  EXPECT_FALSE(writer.DeleteJournal("99999"));
  EXPECT_TRUE(writer.DeleteJournal(written.JourHdId));
  EXPECT_EQ(RowsOf("JOURDT.DB", written.JourHdId), 0);
  EXPECT_EQ(RowsOf("JOURHD.DB", written.JourHdId), 0);
}

// The number is the date as year, month and day followed by a two-digit count: 20240510 and 01,
// then 02 for the second journal of that day. The American date format does not change that order.
TEST_F(JournalWriterTest, DateNumbersWhenTheCompanyDoesNotNumberSequentially) {
  FixedClock clock(2024, 5, 10);
  Settings().gJournalNo = "Date";
  Settings().gDateFormat = dfAmerican;
  TJournalWriter writer;
  EXPECT_EQ(writer.Write(UsdInvoice()).JourNo, "2024051001");
  EXPECT_EQ(writer.Write(UsdInvoice()).JourNo, "2024051002");
}

}  // namespace
}  // namespace norvik::test
