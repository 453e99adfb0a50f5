// Hand journals over the fixture company: saving with the counters' key and
// number in one transaction with an audit row, the refusals that write
// nothing, read-only posted and confirmed journals, the confirmer's
// unconfirm, and templates that keep empty sides empty.

#include "ledger/journal_entry.h"

#include <gtest/gtest.h>

#include "../rules/ledger_company.h"
#include "ledger/chart_of_accounts.h"
#include "ledger/journal_templates.h"
#include "ledger/journal_writer.h"

namespace norvik::test {
namespace {

// One call of the audit hook as the fixture recorded it; the hook's fifth argument is dropped, so
// no test here can check it.
struct TAuditSeen {
  std::string Kind, Table, RecordId, DocNo;
};

// Fixes the dates at 15 June 2026 and records audit calls in memory. The tests change an entry
// through the service and then read the tables back, so a refusal is proven by what is stored and
// not just by the exception.
class JournalEntryTest : public LedgerCompanyTest {
 protected:
  JournalEntryTest() {
    dates.Today = EncodeDate(2026, 6, 15);
    // Day 1 counts as no closing date: every date used here is later, so no period is closed until
    // a test moves this value.
    dates.ClosingDate = 1;
    dates.CutOffDate = fixture::CutOffDate();
    context.Now = dates.Today;
    context.UserId = "100001";
    context.UserName = "Manager";
    // The lambda holds this fixture, so a copied context, such as the second user's in the confirm
    // test, still reports to the same list.
    context.Audit = [this](const std::string& Kind, const std::string& Table, const std::string& Id,
                           const std::string& No, const std::string&) { audits.push_back({Kind, Table, Id, No}); };
  }

  // Builds a line whose unused side stays unset. Line("1110", "100", "") has a debit of 100 and no
  // credit at all, which is different from a credit of zero; the template test depends on that.
  // Pass "" for an empty side, not null, because the first character is read.
  static TEntryLine Line(const char* Acct, const char* Debit, const char* Credit) {
    TEntryLine line;
    line.AcctNo = Acct;
    if (*Debit != '\0') line.Debit = Amt(Debit);
    if (*Credit != '\0') line.Credit = Amt(Credit);
    return line;
  }

  // Takes key, number and date from upNewJournal and fills in the rest. Nothing is in the tables
  // until upSave runs, and the totals are left alone so that the save has to work them out.
  TJournalEntry NewGeneral(std::vector<TEntryLine> Lines) {
    TJournalEntry entry = service.upNewJournal(dates, context);
    entry.JourType = "GE";
    entry.JourTypeDesc = "General Journal";
    entry.Note = "hand entry";
    entry.Lines = std::move(Lines);
    return entry;
  }

  // Walks the whole header table instead of looking for one key, so a row stored under an
  // unexpected key is counted too.
  int HeaderRows() {
    TCTable& table = NewTable("JOURHD.DB");
    table.Open();
    int rows = 0;
    for (table.First(); !table.Eof(); table.Next()) ++rows;
    table.Close();
    return rows;
  }

  // Returns the refusal text, or "" when the save went through, in which case the entry really is
  // stored. Other exceptions are not caught and fail the test.
  std::string Refusal(TJournalEntry& Entry) {
    try {
      service.upSave(Entry, dates, context);
    } catch (const EJournalEntryRefused& refused) {
      return refused.what();
    }
    return "";
  }

  TJournalDates dates;
  TEntryContext context;
  std::vector<TAuditSeen> audits;
  TJournalEntryService service;
};

TEST_F(JournalEntryTest, AHandJournalSavesUnderTheCountersKeyAndNumberWithAnAuditRow) {
  TJournalEntry entry = NewGeneral({Line("1110", "100", ""), Line("4100", "", "100")});
  // Key and number are copied before the save, so the checks below prove that upSave stores under
  // the values handed out earlier and does not draw new ones.
  const std::string key = entry.JourHdId;
  const std::string number = entry.JourNo;
  ASSERT_FALSE(key.empty());
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(entry.JourDate, dates.Today) << "today is after the (empty) closing date";

  service.upSave(entry, dates, context);

  EXPECT_FALSE(entry.New);
  EXPECT_EQ(Header(key, "Jour_No"), number);
  // The test never set the totals; 100 is the sum upSave took from the lines.
  EXPECT_EQ(Header(key, "Total_Debit_Amt"), "100");
  EXPECT_EQ(Header(key, "Total_Credit_Amt"), "100");
  EXPECT_EQ(Header(key, "Post_Code"), "GL");
  EXPECT_EQ(Header(key, "Entry_By"), "Manager");
  const std::vector<TLineSeen> lines = Lines(key);
  ASSERT_EQ(lines.size(), 2u);
  // The line was entered with an account number only. Its name and account id come from the chart
  // during the save.
  EXPECT_EQ(lines[0], (TLineSeen{"1110", "Cash on Hand", company.AccountId("1110"), "100", ""}));
  EXPECT_EQ(lines[1], (TLineSeen{"4100", "Sales", company.AccountId("4100"), "", "100"}));
  ASSERT_EQ(audits.size(), 1u);
  EXPECT_EQ(audits[0].Kind, "Add");
  EXPECT_EQ(audits[0].RecordId, key);
  EXPECT_EQ(audits[0].DocNo, number);

  // The next journal takes the next numbers.
  const TJournalEntry next = service.upNewJournal(dates, context);
  EXPECT_NE(next.JourHdId, key);
  EXPECT_NE(next.JourNo, number);
  // Loading gives back what was written; a change is saved as an edit.
  std::optional<TJournalEntry> loaded = service.ufLoad(key);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->Lines, entry.Lines);
  // Both sides go to 150 together, since changing one alone would be refused as out of balance.
  loaded->Lines[0].Debit = Amt("150");
  loaded->Lines[1].Credit = Amt("150");
  service.upSave(*loaded, dates, context);
  EXPECT_EQ(Header(key, "Total_Debit_Amt"), "150");
  // Still two rows: an edit replaces the stored lines and does not add to them.
  EXPECT_EQ(Lines(key).size(), 2u);
  EXPECT_EQ(audits.back().Kind, "Edit");
}

// Each case breaks one rule and keeps the others, so the message shows which check fired. The line
// with both sides, for instance, has 100 against 100 and passes the balance check. Summary and
// unknown accounts share one message, with the account number in front.
TEST_F(JournalEntryTest, JournalsThatMayNotBeSavedWriteNothing) {
  struct TCase {
    const char* Name;
    std::vector<TEntryLine> Lines;
    TDateTime Date;
    std::string Message;
  };
  const TDateTime ok = EncodeDate(2026, 6, 15);
  const std::vector<TCase> cases = {
      {"out of balance", {Line("1110", "100", ""), Line("4100", "", "99")}, ok, std::string(kOutOfBalance)},
      {"amount without account", {Line("1110", "100", ""), Line("", "", "100")}, ok,
       std::string(kLineWithoutAccount)},
      {"both sides on one line", {Line("1110", "100", "100")}, ok, std::string(kLineBothSides)},
      {"summary account", {Line("1100", "100", ""), Line("4100", "", "100")}, ok,
       "1100 " + std::string(kLineNotDetailAccount)},
      {"unknown account", {Line("1999", "100", ""), Line("4100", "", "100")}, ok,
       "1999 " + std::string(kLineNotDetailAccount)},
      {"before the cut-off", {Line("1110", "100", ""), Line("4100", "", "100")}, EncodeDate(2025, 12, 31),
       std::string(kBeforeCutOff) + " 1/1/2026"},
  };
  for (const TCase& c : cases) {
    TJournalEntry entry = NewGeneral(c.Lines);
    // Set after NewGeneral because upNewJournal has already proposed a date of its own.
    entry.JourDate = c.Date;
    EXPECT_EQ(Refusal(entry), c.Message) << c.Name;
  }
  // A closed period: dated on the closing date.
  dates.ClosingDate = EncodeDate(2026, 5, 31);
  // With the books closed to 31 May, 15 June is still open, so the proposed date stays today.
  // Moving the journal to 31 May itself then tests the boundary: the closing date belongs to the
  // closed period.
  TJournalEntry closed = NewGeneral({Line("1110", "100", ""), Line("4100", "", "100")});
  EXPECT_EQ(closed.JourDate, dates.Today);
  closed.JourDate = dates.ClosingDate;
  // rfind from position 0 asks whether the message starts with this text; what follows it is left
  // open.
  EXPECT_EQ(Refusal(closed).rfind(std::string(kAfterClosingDate), 0), 0u) << Refusal(closed);
  // Checked once after all seven refusals, so a single header written by any of them would show
  // here.
  EXPECT_EQ(HeaderRows(), 0);
  EXPECT_TRUE(audits.empty());
}

// The lines are 100 against 99 while the totals claim 100 on both sides. A save that compared the
// totals would accept this journal.
TEST_F(JournalEntryTest, TheSaveRecomputesTheTotalsFromTheLines) {
  TJournalEntry entry = NewGeneral({Line("1110", "100", ""), Line("4100", "", "99")});
  // Running totals an editor kept wrongly in step are not trusted.
  entry.TotalDebit = Amt("100");
  entry.TotalCredit = Amt("100");
  EXPECT_EQ(Refusal(entry), kOutOfBalance);
  EXPECT_EQ(HeaderRows(), 0);
}

// The proposed date is the latest of today, the day after closing and the cut-off. Here 15 June
// lies before 30 June, giving 1 July; then 1 November 2025 lies before the cut-off, giving the
// cut-off date.
TEST_F(JournalEntryTest, ANewJournalInAClosedPeriodStartsTheDayAfterTheClosingDate) {
  dates.ClosingDate = EncodeDate(2026, 6, 30);
  EXPECT_EQ(ufNewJournalDate(dates), EncodeDate(2026, 7, 1));
  dates.ClosingDate = 1;
  dates.Today = EncodeDate(2025, 11, 1);
  EXPECT_EQ(ufNewJournalDate(dates), fixture::CutOffDate()) << "raised to the cut-off";
}

// The journal is made with the writer and post code SA, as a posting would do it; hand entries
// carry GL. That code is what makes the service treat it as read-only.
TEST_F(JournalEntryTest, APostedJournalIsReadOnly) {
  TJournalWriter writer;
  TJournal posted;
  posted.PostCode = "SA";
  posted.JourDate = dates.Today;
  posted.Lines = {{"1200", TJournalSide::Debit, Amt("50"), "", "", true},
                  {"4100", TJournalSide::Credit, Amt("50"), "", "", false}};
  const std::string key = writer.Write(posted).JourHdId;
  std::optional<TJournalEntry> entry = service.ufLoad(key);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(ufEntryEditState(*entry, dates.ClosingDate), TEntryEditState::Posted);
  EXPECT_FALSE(ufMayToggleConfirm(*entry, "Manager", dates.ClosingDate));
  // Both sides are raised to 60 so the journal still balances and only its origin can be the
  // reason for the refusal.
  entry->Lines[0].Debit = Amt("60");
  entry->Lines[1].Credit = Amt("60");
  EXPECT_EQ(Refusal(*entry), kSystemJournal);
  EXPECT_THROW(service.upDelete(*entry, dates, context), EJournalEntryRefused);
  EXPECT_EQ(Header(key, "Total_Debit_Amt"), "50");
  // A journal dated on the closing date cannot be changed either.
  dates.ClosingDate = dates.Today;
  entry = service.ufLoad(key);
  // Changed in memory only. With SA the state would again be Posted, hiding the closing date check
  // that this step is after.
  entry->PostCode = "GL";
  EXPECT_EQ(ufEntryEditState(*entry, dates.ClosingDate), TEntryEditState::Closed);
}

TEST_F(JournalEntryTest, OnlyTheConfirmingUserUnconfirms) {
  TJournalEntry entry = NewGeneral({Line("1110", "100", ""), Line("4100", "", "100")});
  service.upSave(entry, dates, context);
  // The toggle stores the confirmation and also updates the entry passed in, which is why the
  // state can be checked without loading it again.
  service.upToggleConfirm(entry, dates, context);
  EXPECT_EQ(Header(entry.JourHdId, "Confirm_By"), "Manager");
  EXPECT_EQ(ufEntryEditState(entry, dates.ClosingDate), TEntryEditState::Confirmed);
  // Nobody edits a confirmed journal.
  entry.Note = "changed";
  EXPECT_EQ(Refusal(entry), kConfirmedJournal);
  EXPECT_THROW(service.upDelete(entry, dates, context), EJournalEntryRefused);
  // Another user may neither unconfirm nor confirm over it.
  TEntryContext other = context;
  other.UserName = "Clerk";
  EXPECT_FALSE(ufMayToggleConfirm(entry, "Clerk", dates.ClosingDate));
  // The service checks the user itself; it does not rely on the caller having asked
  // ufMayToggleConfirm first.
  EXPECT_THROW(service.upToggleConfirm(entry, dates, other), EJournalEntryRefused);
  EXPECT_EQ(Header(entry.JourHdId, "Confirm_By"), "Manager");
  // The confirmer unconfirms; the edit made meanwhile was not stored.
  EXPECT_TRUE(ufMayToggleConfirm(entry, "Manager", dates.ClosingDate));
  service.upToggleConfirm(entry, dates, context);
  EXPECT_EQ(Header(entry.JourHdId, "Confirm_By"), "");
  // The entry in memory still says "changed", so toggling must not write the rest of the entry
  // along with the confirmation.
  EXPECT_EQ(Header(entry.JourHdId, "Note"), "hand entry");
  EXPECT_EQ(ufEntryEditState(entry, dates.ClosingDate), TEntryEditState::Editable);
}

TEST_F(JournalEntryTest, DeletingRemovesHeaderAndLinesAndNeedsTheDeleteRight) {
  TJournalEntry entry = NewGeneral({Line("1110", "100", ""), Line("4100", "", "100")});
  service.upSave(entry, dates, context);
  // Rights count once a password is required. This is switched on after the save, so the save
  // above needs no rights.
  ProgramSettings().gPasswordRequired = true;
  // With the modify right granted, the refusal can only come from the missing delete right.
  ProgramSettings().gModifyRights.Add("mnuJournal");
  EXPECT_THROW(service.upDelete(entry, dates, context), EJournalEntryRefused);
  EXPECT_EQ(RowsOf("JOURDT.DB", entry.JourHdId), 2);
  ProgramSettings().gDeleteRights.Add("mnuJournal");
  service.upDelete(entry, dates, context);
  EXPECT_EQ(RowsOf("JOURHD.DB", entry.JourHdId), 0);
  EXPECT_EQ(RowsOf("JOURDT.DB", entry.JourHdId), 0);
  EXPECT_EQ(audits.back().Kind, "Delete");
}

TEST_F(JournalEntryTest, ATemplateRoundTripKeepsEmptySidesEmpty) {
  TJournalEntry entry = NewGeneral({Line("1110", "100", ""), Line("4100", "", "100")});
  service.upSave(entry, dates, context);
  TJournalTemplates templates;
  EXPECT_FALSE(templates.ufAny());
  templates.upSaveAsTemplate(entry, "Monthly sales", dates.Today);
  // A template is stored under the key of the journal it was made from.
  EXPECT_TRUE(templates.ufExists(entry.JourHdId));
  // The name is taken now, also for the replacement of the same template.
  EXPECT_EQ(templates.ufNameRefusal("monthly SALES"), kTemplateNameTaken);
  // A name of blanks counts as empty.
  EXPECT_EQ(templates.ufNameRefusal(" "), kTemplateNameEmpty);

  std::optional<TJournalTemplate> stored = templates.ufLoad(entry.JourHdId);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->Name, "Monthly sales");
  EXPECT_EQ(stored->TotalDebit, Amt("100"));
  // The target has its own key and number before the copy, so saving it creates a second journal
  // and leaves the first as it was.
  TJournalEntry copy = NewGeneral({});
  upCopyTemplate(*stored, copy);
  ASSERT_EQ(copy.Lines.size(), 2u);
  EXPECT_EQ(copy.Lines[0].Debit, Amt("100"));
  EXPECT_FALSE(copy.Lines[0].Credit.has_value()) << "an empty credit stays empty, not zero";
  EXPECT_FALSE(copy.Lines[1].Debit.has_value());
  EXPECT_EQ(copy.Lines[1].Credit, Amt("100"));
  // A line id taken from the source would tie the copy to rows of another journal.
  EXPECT_TRUE(copy.Lines[0].JourDtId.empty());
  EXPECT_EQ(copy.Note, "hand entry");
  service.upSave(copy, dates, context);
  EXPECT_EQ(Lines(copy.JourHdId)[0].Credit, "");
}

TEST_F(JournalEntryTest, DeletingATemplateNeedsTheJournalsDeleteRight) {
  TJournalEntry entry = NewGeneral({Line("1110", "100", ""), Line("4100", "", "100")});
  TJournalTemplates templates;
  // The journal was never saved: a template is made from the entry in memory and needs no stored
  // journal.
  templates.upSaveAsTemplate(entry, "Rent", dates.Today);
  ProgramSettings().gPasswordRequired = true;
  ProgramSettings().gModifyRights.Add("mnuJournal");
  EXPECT_THROW(templates.upDelete(entry.JourHdId), EJournalEntryRefused);
  EXPECT_TRUE(templates.ufExists(entry.JourHdId));
  ProgramSettings().gDeleteRights.Add("mnuJournal");
  templates.upDelete(entry.JourHdId);
  EXPECT_FALSE(templates.ufExists(entry.JourHdId));
  EXPECT_FALSE(templates.ufAny());
}

TEST_F(JournalEntryTest, RenumberingAnAccountRewritesItsJournalLines) {
  TJournalEntry entry = NewGeneral({Line("6200", "40", ""), Line("1110", "", "40")});
  service.upSave(entry, dates, context);
  TChartOfAccounts chart;
  const TChart accounts = chart.LoadChart();
  const TChartAccount before = accounts[ufFindAccount(accounts, "6200")];
  // Copying the account keeps everything but the number, so the save sees the same account
  // renumbered from 6200 to 6250 and not a new one.
  TChartAccount after = before;
  after.AcctNo = "6250";
  TChartWriteContext write;
  write.Now = dates.Today;
  chart.upSaveAccount(after, &before, write);
  const std::vector<TLineSeen> lines = Lines(entry.JourHdId);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].AcctNo, "6250");
  // Checked through the service as well, since the editor would otherwise still show the old
  // number.
  EXPECT_EQ(service.ufLoad(entry.JourHdId)->Lines[0].AcctNo, "6250");
}

// Positions count from 0. A delivered list is used with its blanks trimmed (" CR" gives "CR"), an
// empty list falls back to a built-in order with CR first and GE third, and a position outside the
// list gives "".
TEST(JournalTypeList, ThePositionInTheListSetsTheType) {
  const std::vector<std::string> delivered = {"GE", " CR", "CD", "AD"};
  EXPECT_EQ(ufJournalTypeAt(0, delivered), "GE");
  EXPECT_EQ(ufJournalTypeAt(1, delivered), "CR");
  EXPECT_EQ(ufJournalTypeAt(4, delivered), "");
  EXPECT_EQ(ufJournalTypeAt(0, {}), "CR");
  EXPECT_EQ(ufJournalTypeAt(2, {}), "GE");
  EXPECT_EQ(ufJournalTypeAt(-1, {}), "");
}

}  // namespace
}  // namespace norvik::test
