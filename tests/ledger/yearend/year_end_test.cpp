// The fiscal year-end close: journals of FY2004 and FY2005 with the fiscal
// year starting in January and today 2005-03-10. The close moves 2004 into
// the history, leaves one "BB" line per balance-sheet account dated
// 2004-12-31 with retained earnings holding the 2004 profit, moves the
// cut-off to 2005-01-01 and changes no balance; a second close is refused; a
// failure at any step changes no table; the last close is compared as a
// number of days.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "common/company_lock.h"
#include "ledger/journal.h"
#include "ledger/journal_writer.h"
#include "ledger/ledger_tables.h"
#include "ledger/rules/hand_journal.h"
#include "ledger/rules/ledger_company.h"
#include "ledger/year_end.h"
#include "ledger/recalc/run_lock_holder.h"

namespace norvik::test {
namespace {

TDateTime Today() { return EncodeDate(2005, 3, 10); }

class YearEndTest : public LedgerCompanyTest {
 protected:
  YearEndTest() {
    ProgramSettings().gFiscalYearStartingMonth = 1;
    ProgramSettings().gGLCutOffDate = EncodeDate(2004, 1, 1);
    upSetCompanySetting("GLCutOffDate", "RscData", std::to_string(static_cast<int>(EncodeDate(2004, 1, 1))));
    // The beginning-balance header is made by the close when it is missing.
    TCTable& headers = NewTable("JOURHD.DB");
    headers.Open();
    if (headers.FindKey({Variant(std::string("000000"))})) headers.Delete();
    headers.Close();
  }

  void Book(TDateTime Date, const char* DebitAcct, const char* CreditAcct, int Amount) {
    upBookHandJournal(Date, DebitAcct, CreditAcct, Amount);
  }

  // FY2004: a loan, a sale, an expense, a collection (profit 1,100); FY2005
  // a sale and an expense.
  void Books() {
    Book(EncodeDate(2004, 1, 15), "1120", "2110", 5000);
    Book(EncodeDate(2004, 6, 1), "1200", "4100", 1500);
    Book(EncodeDate(2004, 7, 1), "6200", "1120", 400);
    Book(EncodeDate(2004, 9, 1), "1120", "1200", 800);
    Book(EncodeDate(2005, 2, 1), "1200", "4100", 300);
    Book(EncodeDate(2005, 2, 15), "6200", "1110", 50);
  }

  struct TLineRow {
    std::string AcctNo, JourType;
    TDateTime Date;
    Currency Debit, Credit;
  };
  std::vector<TLineRow> AllLines(const char* Table) {
    TCTable& t = NewTable(Table);
    t.Open();
    std::vector<TLineRow> rows;
    for (t.First(); !t.Eof(); t.Next()) {
      rows.push_back({t.FieldByName("Acct_No")->AsString(), t.FieldByName("Jour_Type")->AsString(),
                      t.FieldByName("Jour_Date")->AsDateTime(), t.FieldByName("Debit_Amt")->AsCurrency(),
                      t.FieldByName("Credit_Amt")->AsCurrency()});
    }
    t.Close();
    return rows;
  }

  // Debit less credit per account over the current lines.
  std::map<std::string, Currency> Balances() {
    std::map<std::string, Currency> net;
    for (const TLineRow& l : AllLines("JOURDT.DB")) {
      if (l.Debit != Currency() || l.Credit != Currency()) net[l.AcctNo] += l.Debit - l.Credit;
    }
    return net;
  }

  // Debits and credits per account over current and history lines, the
  // current "BB" lines aside.
  std::map<std::string, std::pair<Currency, Currency>> Activity() {
    std::map<std::string, std::pair<Currency, Currency>> totals;
    for (const char* table : {"JOURDT.DB", "JOURHIDT.DB"}) {
      for (const TLineRow& l : AllLines(table)) {
        if (std::string(table) == "JOURDT.DB" && l.JourType == "BB") continue;
        if (l.Debit == Currency() && l.Credit == Currency()) continue;
        totals[l.AcctNo].first += l.Debit;
        totals[l.AcctNo].second += l.Credit;
      }
    }
    return totals;
  }

  // Every row of the tables the close writes, as text, sorted.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> rows;
    for (const char* name : {"JOURDT.DB", "JOURHD.DB", "JOURHIDT.DB", "JOURHIHD.DB", "GLCHART.DB", "SYSRSC.DB"}) {
      TCTable& t = NewTable(name);
      if (!t.Exists()) continue;
      t.Open();
      for (t.First(); !t.Eof(); t.Next()) {
        std::string row = name;
        for (int i = 0; i < t.FieldCount(); ++i) row += "|" + t.Fields()[i]->AsString();
        rows.push_back(row);
      }
      t.Close();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

TEST_F(YearEndTest, TheCloseMovesTheOldYearAndKeepsEveryBalance) {
  Books();
  const std::map<std::string, Currency> before = Balances();
  const auto activity = Activity();
  ASSERT_EQ(ufYearEndRefusal(Today()), "");

  const TYearEndResult result = ufRunYearEndClose(Today());
  EXPECT_EQ(result.Dates.Start, EncodeDate(2005, 1, 1));
  EXPECT_EQ(result.Dates.End, EncodeDate(2004, 12, 31));
  EXPECT_EQ(result.HeadersMoved, 4);

  // The 2004 journals are in the history, none is current.
  int historyLines = 0;
  for (const TLineRow& l : AllLines("JOURHIDT.DB")) {
    EXPECT_LT(l.Date, EncodeDate(2005, 1, 1));
    historyLines += l.JourType != "BB";
  }
  EXPECT_EQ(historyLines, 8);
  int headers = 0;
  {
    TCTable& t = NewTable("JOURHIHD.DB");
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) ++headers;
    t.Close();
  }
  EXPECT_EQ(headers, 4);

  // One "BB" line per balance-sheet account of 2004, dated its last day;
  // retained earnings hold the profit 1,500 - 400.
  std::map<std::string, std::vector<TLineRow>> closing;
  for (const TLineRow& l : AllLines("JOURDT.DB")) {
    EXPECT_TRUE(l.Date >= EncodeDate(2005, 1, 1) || l.JourType == "BB") << l.AcctNo;
    if (l.JourType == "BB" && l.Date == EncodeDate(2004, 12, 31)) closing[l.AcctNo].push_back(l);
  }
  const std::map<std::string, std::pair<int, int>> expected = {
      {"1120", {5400, 0}}, {"1200", {700, 0}}, {"2110", {0, 5000}}, {"3100", {0, 1100}}};
  EXPECT_EQ(closing.size(), expected.size());
  for (const auto& [acct, amounts] : expected) {
    ASSERT_EQ(closing[acct].size(), 1u) << acct;
    EXPECT_EQ(closing[acct][0].Debit, Currency(amounts.first)) << acct;
    EXPECT_EQ(closing[acct][0].Credit, Currency(amounts.second)) << acct;
  }
  EXPECT_EQ(Header("000000", "Jour_Type"), "BB");
  EXPECT_EQ(Header("000000", "Total_Debit_Amt"), Header("000000", "Total_Credit_Amt"));

  // The current trial balance: every balance-sheet account as before, the
  // 2004 income and expenses now in retained earnings.
  std::map<std::string, Currency> after = Balances();
  std::map<std::string, Currency> expectedBalances = before;
  expectedBalances["4100"] = Currency(-300);
  expectedBalances["6200"] = Currency(50);
  expectedBalances["3100"] = Currency(-1100);
  EXPECT_EQ(after, expectedBalances);
  // Current and history together hold every line once.
  EXPECT_EQ(Activity(), activity);

  // The new year begins; a second close of it is refused.
  const std::string startText = std::to_string(static_cast<int>(EncodeDate(2005, 1, 1)));
  EXPECT_EQ(ufCompanySetting("GLCutOffDate", "RscData"), startText);
  EXPECT_EQ(ufCompanySetting("LastYearEndCloseDate", "RscData"), startText);
  EXPECT_EQ(ProgramSettings().gGLCutOffDate, EncodeDate(2005, 1, 1));
  const std::string refusal = ufYearEndRefusal(Today());
  EXPECT_EQ(refusal.rfind(kYearEndAlreadyClosed, 0), 0u) << refusal;
  EXPECT_NE(refusal.find(ufCompanyDateText(EncodeDate(2005, 1, 1))), std::string::npos) << refusal;
  const std::vector<std::string> closed = Snapshot();
  EXPECT_THROW(ufRunYearEndClose(Today()), EYearEndRefused);
  EXPECT_EQ(Snapshot(), closed);
}

// The balance lines a close writes, and the one it takes over, are numbered
// "B000000000", on the first close and on the next, which replaces them;
// the beginning-balance header keeps its number "BEGBAL".
TEST_F(YearEndTest, TheBalanceLinesTakeTheCloseNumber) {
  Books();
  {
    // A beginning balance of 1120 entered for the open year, as the GL
    // beginning-balance form numbers it: the close adds 1120's 2004 lines to it.
    TCTable& lines = NewTable("JOURDT.DB");
    lines.Open();
    TJournalLineRow row;
    row.JourDtId = "BBTEST";
    row.JourHdId = "000000";
    row.JourNo = "BEGBAL";
    row.JourType = "BB";
    row.JourDate = EncodeDate(2005, 1, 1);
    row.AcctNo = "1120";
    row.HasDebit = true;
    row.Debit = Currency(100);
    upAppendJournalLine(lines, row);
    lines.Close();
  }
  auto numbers = [&](TDateTime End) {
    std::map<std::string, std::string> byAcct;  // account -> Jour_No of its "BB" line
    TCTable& t = NewTable("JOURDT.DB");
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName("Jour_Type")->AsString() != "BB") continue;
      EXPECT_EQ(t.FieldByName("Jour_Date")->AsDateTime(), End) << t.FieldByName("Acct_No")->AsString();
      byAcct[t.FieldByName("Acct_No")->AsString()] = t.FieldByName("Jour_No")->AsString();
    }
    t.Close();
    return byAcct;
  };
  const std::map<std::string, std::string> closeNumbers = {
      {"1120", "B000000000"}, {"1200", "B000000000"}, {"2110", "B000000000"}, {"3100", "B000000000"}};

  ufRunYearEndClose(Today());
  EXPECT_EQ(numbers(EncodeDate(2004, 12, 31)), closeNumbers);
  const std::vector<TLineRow> taken = AllLines("JOURDT.DB");
  const auto line1120 = std::find_if(taken.begin(), taken.end(),
                                     [](const TLineRow& l) { return l.AcctNo == "1120" && l.JourType == "BB"; });
  ASSERT_NE(line1120, taken.end());
  EXPECT_EQ(line1120->Debit, Currency(5500));
  EXPECT_EQ(Header("000000", "Jour_No"), "BEGBAL");

  // The next close replaces them with lines of the same number.
  Book(EncodeDate(2005, 2, 20), "1120", "4100", 70);
  ufRunYearEndClose(EncodeDate(2006, 2, 1));
  std::map<std::string, std::string> next = closeNumbers;
  next["1110"] = "B000000000";  // 1110 had lines only in 2005
  EXPECT_EQ(numbers(EncodeDate(2005, 12, 31)), next);
  EXPECT_EQ(Header("000000", "Jour_No"), "BEGBAL");
}

// A failure after any step rolls the whole close back.
TEST_F(YearEndTest, AFailureAtAnyStepChangesNoTable) {
  Books();
  // A first close, so that the history exists and the next one replaces its "BB" lines.
  ufRunYearEndClose(Today());
  Book(EncodeDate(2005, 2, 20), "1120", "4100", 70);
  const TDateTime nextYear = EncodeDate(2006, 2, 1);
  const std::vector<std::string> before = Snapshot();
  const TDateTime cutOff = ProgramSettings().gGLCutOffDate;
  for (const char* failing : {"archive lines", "delete lines", "beginning balances", "beginning balance header",
                              "archive headers", "verify", "cut-off date"}) {
    TYearEndHooks hooks;
    hooks.AfterStep = [&](const std::string& Step) {
      if (Step == failing) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(ufRunYearEndClose(nextYear, hooks), std::runtime_error) << failing;
    EXPECT_EQ(Snapshot(), before) << failing;
    EXPECT_EQ(ProgramSettings().gGLCutOffDate, cutOff) << failing;
  }
  // Without a failure the close goes through.
  EXPECT_EQ(ufRunYearEndClose(nextYear).Dates.Start, EncodeDate(2006, 1, 1));
  EXPECT_NE(Snapshot(), before);
}

// The last close is compared as a number of days, not as text.
TEST_F(YearEndTest, TheLastCloseIsComparedAsANumber) {
  const struct {
    std::string LastClose;
    bool Refused;
  } cases[] = {{"", false},
               {"9999", false},  // 1927: a four-digit day number, earlier than 2005
               {std::to_string(static_cast<int>(EncodeDate(2004, 1, 1))), false},
               {std::to_string(static_cast<int>(EncodeDate(2005, 1, 1))), true},
               {"100000", true}};  // 2173: a six-digit day number, later
  for (const auto& c : cases) {
    upSetCompanySetting("LastYearEndCloseDate", "RscData", c.LastClose);
    EXPECT_EQ(!ufYearEndRefusal(Today()).empty(), c.Refused) << c.LastClose;
  }
}

TEST_F(YearEndTest, SetUpRefusals) {
  ProgramSettings().gFiscalYearStartingMonth = 13;
  EXPECT_EQ(ufYearEndRefusal(Today()), kYearEndMonthNotSetUp);
  ProgramSettings().gFiscalYearStartingMonth = 7;
  EXPECT_EQ(ufYearEndDates(Today(), 7).Start, EncodeDate(2004, 7, 1));
  EXPECT_EQ(ufYearEndDates(Today(), 3).Start, EncodeDate(2005, 3, 1));
  ProgramSettings().gAcctRetainedEarnings = "3999";
  EXPECT_EQ(ufYearEndRefusal(Today()), kYearEndNoRetainedEarnings);
  EXPECT_THROW(ufRunYearEndClose(Today()), EYearEndRefused);
}

TEST_F(YearEndTest, ACloseWhileAnotherWorkstationHoldsTheRunLockIsRefused) {
  Books();
  const std::vector<std::string> before = Snapshot();
  TRunLockHolder other(ProgramSettings().gCompanyDir, kRunRecalculateBalance);
  try {
    ufRunYearEndClose(Today());
    ADD_FAILURE() << "the close was not refused";
  } catch (const ECompanyRunLocked& refusal) {
    EXPECT_NE(std::string(refusal.what()).find(kRunRecalculateBalance), std::string::npos) << refusal.what();
  }
  other.Release();
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace norvik::test
