// Account history, budgets, the account inquiry of a month, the beginning
// balances and the GL closing date over the fixture company.

#include <gtest/gtest.h>

#include "../rules/ledger_company.h"
#include "common/program_settings.h"
#include "ledger/account_history.h"
#include "ledger/beginning_balances.h"
#include "ledger/budgets.h"
#include "ledger/chart_of_accounts.h"
#include "ledger/closing_date.h"
#include "ledger/journal_entry.h"
#include "ledger/ledger_tables.h"

namespace norvik::test {
namespace {

// Runs on 15 December 2026 with a cut-off of 1 January 2025, leaving room for lines before, inside
// and after the thirteen months of history. No audit hook is set, so saving has to work without
// one.
class LedgerPeriodsTest : public LedgerCompanyTest {
 protected:
  LedgerPeriodsTest() {
    dates.Today = EncodeDate(2026, 12, 15);
    dates.ClosingDate = 1;
    dates.CutOffDate = EncodeDate(2025, 1, 1);
    // Some of the code under test is not handed the dates structure, so the settings carry the
    // same cut-off.
    ProgramSettings().gGLCutOffDate = dates.CutOffDate;
    context.UserId = "100001";
    context.UserName = "Manager";
  }

  // A hand journal Dr Debit / Cr Credit of Amount on Date.
  std::string Post(const char* Debit, const char* Credit, const char* Amount, TDateTime Date) {
    // Unlike the helper of the entry tests, a refusal is not caught here; the closing date test
    // relies on the exception coming through. Dates after today are accepted, which the January
    // 2027 lines need.
    TJournalEntry entry = service.upNewJournal(dates, context);
    entry.JourType = "GE";
    entry.JourDate = Date;
    TEntryLine dr, cr;
    dr.AcctNo = Debit;
    dr.Debit = Amt(Amount);
    cr.AcctNo = Credit;
    cr.Credit = Amt(Amount);
    entry.Lines = {dr, cr};
    service.upSave(entry, dates, context);
    return entry.JourHdId;
  }

  // Reads one field of an account straight from the chart table. "(none)" marks a missing account
  // and so cannot be mistaken for an empty field.
  std::string Chart(const char* AcctNo, const char* Field) {
    TCTable& chart = NewTable("GLCHART.DB");
    // Chosen before the search because FindKey looks in the active index, here the one on account
    // number.
    chart.SetIndexName("byACCT_NO");
    chart.Open();
    std::string value = "(none)";
    if (chart.FindKey({Variant(std::string(AcctNo))})) {
      TField* field = chart.FieldByName(Field);
      // Currency goes through ToString so that amounts compare as plain text such as "1000".
      value = field->DataType() == ftCurrency ? ToString(field->AsCurrency()) : field->AsString();
    }
    chart.Close();
    return value;
  }

  // Describes an account the way upLineFor wants it, including whether it is debit-natured, which
  // decides the sign of its balance. The account must exist, as the index found is used unchecked.
  TBegBalRequest Request(const char* AcctNo) {
    const TChart accounts = TChartOfAccounts().LoadChart();
    const TChartAccount& a = accounts[ufFindAccount(accounts, AcctNo)];
    return {a.AcctNo, a.DebitNatured, EncodeDate(2025, 1, 1), a.GlChartId, a.AcctName};
  }

  TJournalDates dates;
  TEntryContext context;
  TJournalEntryService service;
};

// The lines under 1100 give an opening 100, plus 40 in December 2025 makes 140, less 15 in March
// 2026 makes 125. The 999 on account 1200 and the 7 dated 2027 must leave these figures alone.
TEST_F(LedgerPeriodsTest, TheHistoryOfASummaryAccountSumsItsSubAccounts) {
  Post("1110", "4100", "100", EncodeDate(2025, 11, 30));  // before the first period
  Post("1120", "4100", "40", EncodeDate(2025, 12, 1));    // the first period
  Post("4100", "1130", "15", EncodeDate(2026, 3, 10));
  Post("1200", "4100", "999", EncodeDate(2026, 3, 11));   // another branch
  Post("1110", "4100", "7", EncodeDate(2027, 1, 2));      // after the last period

  const TChart chart = TChartOfAccounts().LoadChart();
  const std::vector<THistoryRow> rows =
      ufAccountHistory(ufAccountLines(chart, ufFindAccount(chart, "1100")), true, dates.Today);
  // Thirteen rows run from December 2025 to December 2026, so the current month can be set beside
  // the same month a year earlier.
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows.front().Year, 2025);
  EXPECT_EQ(rows.front().Month, 12);
  EXPECT_EQ(rows.front().YearText, "25");
  EXPECT_EQ(rows.front().MonthText, "12");
  EXPECT_EQ(rows.back().Year, 2026);
  EXPECT_EQ(rows.back().Month, 12);
  // The November line lies before the first row and is carried in as its beginning balance.
  EXPECT_EQ(rows.front().BegBal, Amt("100"));
  EXPECT_EQ(rows.front().Debit, Amt("40"));
  EXPECT_EQ(rows.front().EndBal, Amt("140"));
  // Row 0 is December, so row 3 is March.
  EXPECT_EQ(rows[3].MonthText, "03");
  EXPECT_EQ(rows[3].Credit, Amt("15"));
  EXPECT_EQ(rows[3].EndBal, Amt("125"));
  EXPECT_EQ(rows.back().EndBal, Amt("125")) << "the January line comes after the last period";

  // A credit-natured account nets credits less debits.
  const std::vector<THistoryRow> sales =
      ufAccountHistory(ufAccountLines(chart, ufFindAccount(chart, "4100")), false, dates.Today);
  // Credits of 100, 40 and 999 make 1139, less the debit of 15 gives 1124; the 7 of January 2027
  // is outside the range.
  EXPECT_EQ(sales.back().EndBal, Amt("1124"));
  // No lines: 13 rows of zeros.
  const std::vector<THistoryRow> none =
      ufAccountHistory(ufAccountLines(chart, ufFindAccount(chart, "8100")), true, dates.Today);
  ASSERT_EQ(none.size(), 13u);
  EXPECT_EQ(none.back().EndBal, Currency());
}

// The four lines sit on both sides of each month boundary. December keeps 20 and 30, the first and
// last day included, and the year change after month 12 must not let 1 January in.
TEST_F(LedgerPeriodsTest, DecembersInquiryListsLinesUpToTheThirtyFirstOnly) {
  Post("1110", "4100", "10", EncodeDate(2026, 11, 30));
  Post("1110", "4100", "20", EncodeDate(2026, 12, 1));
  Post("1110", "4100", "30", EncodeDate(2026, 12, 31));
  Post("1110", "4100", "40", EncodeDate(2027, 1, 1));
  const std::vector<TInquiryLine> lines = ufAccountInquiry("1110", 2026, 12);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Debit, Amt("20"));
  EXPECT_EQ(lines[1].Debit, Amt("30"));
  EXPECT_EQ(lines[1].JourDate, EncodeDate(2026, 12, 31));
  // Another account's number with a quote finds nothing and breaks nothing.
  EXPECT_TRUE(ufAccountInquiry("11'10", 2026, 12).empty());
  // An empty beginning-balance line has no amount and does not show.
  TChartOfAccounts().upLoadBeginningBalances(EncodeDate(2026, 12, 1), {});
  // The beginning balances are dated 1 December, inside the month asked for, so the date is not
  // what keeps the empty line out.
  EXPECT_EQ(ufAccountInquiry("1110", 2026, 12).size(), 2u);

  TInquiryRequest request{"26", "12", "  1110 Cash on Hand", "1.00", "2.00", "1110"};
  TInquiryRequest parsed;
  ASSERT_TRUE(ufParseInquiryRequest(ufInquiryRequestText(request), parsed));
  // The name went in with two leading blanks and comes back trimmed.
  EXPECT_EQ(parsed.AcctNoName, "1110 Cash on Hand");
  EXPECT_EQ(parsed.AcctNo, "1110");
  EXPECT_FALSE(ufParseInquiryRequest("1\x02frmJournal", parsed));
}

// 100 / 12 rounds to 8.33 at two decimals. Eleven periods take 91.63 and the last takes the
// remaining 8.37, so the year adds up to exactly 100.
TEST(Budgets, AllocationPutsTheRemainderOnTheLastPeriod) {
  const TBudgetPeriods periods = ufAllocateBudget(StrToCurr("100", DefaultFormatSettings()), 2);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(periods[i], StrToCurr("8.33", DefaultFormatSettings())) << i;
  EXPECT_EQ(periods[11], StrToCurr("8.37", DefaultFormatSettings()));
  EXPECT_EQ(ufAnnualBudget(periods), Currency(100));
  // Fiscal year from April, today February 2026: budget year 2025.
  const int year = ufBudgetYear(EncodeDate(2026, 2, 10), 4);
  EXPECT_EQ(year, 2025);
  // Periods count from 1 here, though the array of amounts counts from 0. Period 1 is the first
  // fiscal month, April 2025.
  EXPECT_EQ(ufPeriodToCalendar(1, 4, year).Month, "04");
  EXPECT_EQ(ufPeriodToCalendar(1, 4, year).Year, "25");
  // Nine months after April is January, so the calendar year moves on to 26 while the budget year
  // stays 2025.
  EXPECT_EQ(ufPeriodToCalendar(10, 4, year).Month, "01");
  EXPECT_EQ(ufPeriodToCalendar(10, 4, year).Year, "26");
}

TEST_F(LedgerPeriodsTest, BudgetRowsAreMadeOnceAndSavedWhole) {
  TBudgetPeriods periods = ufLoadBudget("6200", 2026);
  EXPECT_EQ(ufAnnualBudget(periods), Currency());
  periods = ufAllocateBudget(Currency(1200), 2);
  upSaveBudget("6200", 2026, periods);
  EXPECT_EQ(ufLoadBudget("6200", 2026), periods);
  TCTable& budget = NewTable("BUDGET.DB");
  budget.Open();
  int rows = 0;
  for (budget.First(); !budget.Eof(); budget.Next()) ++rows;
  // One row per period for the single account and year used. The loads and the save share these
  // twelve; 24 would mean a second set had been made.
  EXPECT_EQ(rows, 12);
}

// Edits live in the journal in memory until upSave, which also moves BEG_BAL in the chart. Stored
// balances are therefore the measure after a refusal and after a cancel.
TEST_F(LedgerPeriodsTest, BeginningBalancesSetTheAccountsOnlyWhenSaved) {
  TBeginningBalances balances;
  TBegBalJournal journal = balances.ufLoad();
  // upLineFor returns the position of the account's line, adding one if there is none. A position
  // stays good when a later call adds lines, where a reference into the list might not.
  const std::size_t cash = balances.upLineFor(journal, Request("1110"));
  const std::size_t equity = balances.upLineFor(journal, Request("3100"));
  journal.Lines[cash].Debit = Amt("1000");
  journal.Lines[balances.upLineFor(journal, Request("3100"))].Credit = Amt("1000");
  EXPECT_EQ(balances.upLineFor(journal, Request("3100")), equity + 0) << "one line per account";
  balances.upSave(journal, TBegBalContext{});
  EXPECT_EQ(Chart("1110", "BEG_BAL"), "1000");
  EXPECT_EQ(Chart("3100", "BEG_BAL"), "1000") << "credit-natured: credit less debit";
  EXPECT_EQ(Chart("1110", "BAL_ASOF"), "1/1/2025");
  // The beginning balances are kept as one journal under the fixed key 000000.
  EXPECT_EQ(Header("000000", "Total_Debit_Amt"), "1000");
  EXPECT_EQ(Header("000000", "Total_Credit_Amt"), "1000");

  // Unequal totals are refused and nothing moves.
  TBegBalJournal edited = balances.ufLoad();
  ASSERT_EQ(edited.Lines.size(), 2u);
  edited.Lines[0].Debit = Amt("1200");
  EXPECT_THROW(balances.upSave(edited, TBegBalContext{}), EBegBalRefused);
  EXPECT_EQ(Chart("1110", "BEG_BAL"), "1000");
  // Changes dropped without a save (cancel) leave BEG_BAL as saved.
  edited.Lines[1].Credit = Amt("1200");
  edited = balances.ufLoad();
  EXPECT_EQ(Chart("1110", "BEG_BAL"), "1000");
  EXPECT_EQ(edited.Lines[0].Debit, Amt("1000"));
}

TEST_F(LedgerPeriodsTest, BeginningBalancesNeedTheModifyRightAndTheConfirmerToUnconfirm) {
  TBeginningBalances balances;
  TBegBalJournal journal = balances.ufLoad();
  journal.Lines[balances.upLineFor(journal, Request("1110"))].Debit = Amt("5");
  journal.Lines[balances.upLineFor(journal, Request("3100"))].Credit = Amt("5");
  TBegBalContext manager;
  manager.UserName = "Manager";
  ProgramSettings().gPasswordRequired = true;
  EXPECT_THROW(balances.upSave(journal, manager), EBegBalRefused);
  EXPECT_THROW(balances.upToggleConfirm(journal, manager), EBegBalRefused);
  // Neither refused call may have touched the chart, so the balance is still zero.
  EXPECT_EQ(Chart("1110", "BEG_BAL"), "0");
  ProgramSettings().gModifyRights.Add("mnuGlAcct");
  balances.upToggleConfirm(journal, manager);
  EXPECT_EQ(Header("000000", "Confirm_By"), "Manager");
  // The journal was not saved before: confirming stores it and sets the balances in the same step.
  EXPECT_EQ(Chart("1110", "BEG_BAL"), "5");
  EXPECT_THROW(balances.upSave(journal, manager), EBegBalRefused) << "confirmed";
  TBegBalContext clerk;
  clerk.UserName = "Clerk";
  // Rights sit in the program settings and are the same for both users, so the clerk is refused
  // for not being the one who confirmed.
  EXPECT_THROW(balances.upToggleConfirm(journal, clerk), EBegBalRefused);
  balances.upToggleConfirm(journal, manager);
  EXPECT_EQ(Header("000000", "Confirm_By"), "");
}

// Tests the rule by itself first, then the setter that adds the right check and stores the date.
// An empty message means accepted.
TEST_F(LedgerPeriodsTest, TheClosingDateMovesForwardOnlyAndStaysBeforeToday) {
  const TDateTime today = EncodeDate(2026, 12, 15);
  struct TCase {
    TDateTime Date, Current;
    std::string_view Message;
  };
  // The limits are exact: today is refused and yesterday allowed, the current closing date may be
  // set again but one day earlier may not. Date 0 is also below the current 1, yet it is reported
  // as invalid, so that check comes before the backwards one.
  const TCase cases[] = {
      {today, 1, kClosingDateNotBeforeToday},
      {today + 3, 1, kClosingDateNotBeforeToday},
      {today - 1, 1, ""},
      {EncodeDate(2020, 1, 1), 1, ""},
      {EncodeDate(2026, 6, 30), EncodeDate(2026, 6, 30), ""},
      {EncodeDate(2026, 6, 29), EncodeDate(2026, 6, 30), kClosingDateBackwards},
      {0, 1, kInvalidDate},
  };
  for (const TCase& c : cases) EXPECT_EQ(ufClosingDateRefusal(c.Date, c.Current, today), c.Message) << c.Date;

  ProgramSettings().gPasswordRequired = true;
  EXPECT_EQ(upSetClosingDate(today - 1, today), kClosingDateNoRight);
  // Without the right nothing is stored, not even for a date that passes the rule.
  EXPECT_EQ(ufCompanySetting("GLClosingDate", "RscData"), "");
  ProgramSettings().gModifyRights.Add("mnuSetGLClosingDate");
  EXPECT_EQ(upSetClosingDate(EncodeDate(2026, 6, 30), today), "");
  EXPECT_EQ(ProgramSettings().gGLClosingDate, EncodeDate(2026, 6, 30));
  // Stored as the whole day number in text form, in step with the value in the program settings.
  EXPECT_EQ(ufCompanySetting("GLClosingDate", "RscData"), std::to_string(static_cast<int>(EncodeDate(2026, 6, 30))));
  EXPECT_EQ(upSetClosingDate(EncodeDate(2026, 6, 1), today), kClosingDateBackwards);
  // A hand journal in the closed period is refused.
  dates.ClosingDate = ProgramSettings().gGLClosingDate;
  // Post works with the fixture's own dates, which is why the new closing date was copied there
  // first. The journal is dated on the closing date itself.
  EXPECT_THROW(Post("1110", "4100", "1", EncodeDate(2026, 6, 30)), EJournalEntryRefused);
}

}  // namespace
}  // namespace norvik::test
