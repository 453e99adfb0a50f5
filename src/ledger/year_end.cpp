/*
 * Closes a fiscal year in the journal tables and first decides whether a close may run at all. The
 * run takes the company lock, repeats the refusal check under it, and reads every current line
 * into memory; from that snapshot it derives both the lines to move and the figures the books must
 * show afterwards. The numbered steps then run in one transaction, and their order matters: lines
 * are copied before they are deleted, balances are written before the header totals, and the dates
 * move after the verification. Amounts are handled as debit minus credit, so a credit balance is
 * negative.
 */
#include "ledger/year_end.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "common/company_lock.h"
#include "common/counters.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/chart_of_accounts.h"
#include "ledger/journal.h"
#include "ledger/journal_entry.h"
#include "ledger/ledger_tables.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kCloseRscType = "cust-frmYearEnd";
// The journal number of the balance lines the close writes or replaces; the
// beginning-balance header keeps its own number.
constexpr std::string_view kYearEndBalanceJourNo = "B000000000";

// One journal line as the close reads it.
struct TCloseLine {
  // The header and line ids together find the record again in steps 1 and 2, after the scan that
  // read it has moved on.
  std::string JourHdId, JourType;
  TDateTime JourDate = 0;
  TEntryLine Line;
  // A side without an amount counts as zero. A line with only a credit of 250 gives -250.
  Currency Net() const { return Line.Debit.value_or(Currency()) - Line.Credit.value_or(Currency()); }
};

// Reads the record the cursor stands on and does not move it.
TCloseLine ReadCloseLine(TCTable& Lines) {
  TCloseLine l;
  l.JourHdId = Lines.FieldByName("JourHd_Id")->AsString();
  l.JourType = Lines.FieldByName("Jour_Type")->AsString();
  l.JourDate = Lines.FieldByName("Jour_Date")->AsDateTime();
  l.Line = ufReadEntryLine(Lines);
  return l;
}

// Takes the whole table into memory, so later steps can delete and append records without
// disturbing a running scan. The cursor ends behind the last record.
std::vector<TCloseLine> ReadCloseLines(TCTable& Lines) {
  std::vector<TCloseLine> all;
  for (Lines.First(); !Lines.Eof(); Lines.Next()) all.push_back(ReadCloseLine(Lines));
  return all;
}

// Goes by the journal type alone; the date plays no part, so a "BB" line dated in the new year
// counts as well.
bool IsClosingTypeBB(const TCloseLine& L) { return L.JourType == kJourTypeBeginningBalance; }

// Accounts below "4" are balance-sheet accounts and carry their balance into
// the new year; the others close into retained earnings.
bool IsCarriedAccount(const std::string& AcctNo) { return AcctNo < "4"; }

// Debits and credits per account.
using TCloseActivity = std::map<std::string, std::pair<Currency, Currency>>;
// Both sides are summed separately instead of as a net. If a debit and a credit of 100 on one
// account were both lost, the net would stay the same, but these sums would not.
void AddCloseActivity(TCloseActivity& Activity, const TCloseLine& L) {
  auto& [debit, credit] = Activity[L.Line.AcctNo];
  debit += L.Line.Debit.value_or(Currency());
  credit += L.Line.Credit.value_or(Currency());
}

// A net amount on one side: a positive net is a debit, a negative one a
// credit, zero leaves the line without an amount.
void SetCloseNet(TEntryLine& Line, Currency Net) {
  // Both sides are emptied first because the line may come from an existing record. A credit of
  // 300 that becomes a net of 50 must not keep its old credit beside the new debit.
  Line.Debit.reset();
  Line.Credit.reset();
  if (Net > Currency()) Line.Debit = Net;
  if (Net < Currency()) Line.Credit = -Net;
}

// The cast drops a time of day, so the setting holds a whole day number.
std::string CloseDayText(TDateTime Date) { return std::to_string(static_cast<int>(Date)); }

// Writes RscData of a company settings row, appending the row when missing.
void WriteCloseSetting(TCTable& Settings, const std::string& Name, const std::string& Value) {
  // The lookup below is by name, so the name index has to be active first. A row that already
  // exists keeps its RscType; only a new row gets the close's own.
  Settings.SetIndexName("byRscName");
  if (Settings.FindKey({Variant(Name)})) {
    Settings.Edit();
  } else {
    Settings.Append();
    Settings.FieldByName("RscName")->SetAsString(Name);
    Settings.FieldByName("RscType")->SetAsString(kCloseRscType);
  }
  Settings.FieldByName("RscData")->SetAsString(Value);
  Settings.Post();
}

// Creates the history table Name with the structure of Source when missing.
void EnsureHistoryTable(TCTable& Source, const char* Name) {
  TCTable history(nullptr);
  history.SetDatabaseName("Norvikdbase");
  history.SetTableName(Name);
  if (history.Exists()) return;
  upCopyStructure("Norvikdbase", Name, Source);
  // Asking again after the copy stops the close here, before any journal line has been touched.
  if (!history.Exists()) throw std::runtime_error(std::string("The history table could not be created: ") + Name);
}

}  // namespace

// With starting month 4, 10 February 2024 gives a start of 1 April 2023 and an end of 31 March
// 2023, while 10 May 2024 gives 1 April and 31 March 2024. With starting month 1 the start is 1
// January of Today's year, since no month is earlier.
TYearEndDates ufYearEndDates(TDateTime Today, int StartingMonth) {
  int y = 0, m = 0, d = 0;
  DecodeDate(Today, y, m, d);
  TYearEndDates dates;
  dates.Start = EncodeDate(m < StartingMonth ? y - 1 : y, StartingMonth, 1);
  dates.End = dates.Start - 1;
  return dates;
}

std::string ufYearEndRefusal(TDateTime Today, const std::function<std::string(const std::string&)>& Translate) {
  auto t = [&](const std::string& English) { return Translate ? Translate(English) : English; };
  const TProgramSettings& s = ProgramSettings();
  const int month = s.gFiscalYearStartingMonth;
  // Returning here keeps a month outside 1 to 12 away from the date encoding in ufYearEndDates.
  if (month < 1 || month > 12) return t(kYearEndMonthNotSetUp);
  const TYearEndDates dates = ufYearEndDates(Today, month);
  // Day numbers are compared as numbers, whatever their number of digits.
  const TDateTime last = ufLastYearEndCloseDate();
  // A last date of 0 means no close has been recorded. After a close that opened 1 April 2024, a
  // run in June 2024 computes the same start and is refused; from 1 April 2025 on the start is
  // later and the close may run.
  if (last > 0 && static_cast<int>(dates.Start) <= static_cast<int>(last)) {
    return t(kYearEndAlreadyClosed) + " " + ufCompanyDateText(last);
  }
  TChartOfAccounts chart;
  for (const TChartAccount& account : chart.LoadChart()) {
    // An empty setting matches no account, not even a chart row with an empty number. The empty
    // return value is the permission to close.
    if (!s.gAcctRetainedEarnings.empty() && account.AcctNo == s.gAcctRetainedEarnings) return {};
  }
  return t(kYearEndNoRetainedEarnings);
}

TYearEndResult ufRunYearEndClose(TDateTime Today, const TYearEndHooks& Hooks) {
  // Taken before the refusal check, so no other run can close the year between the check and the
  // work. As the first local object it is also destroyed last, after the tables.
  TCompanyRunLock lock(ProgramSettings().gCompanyDir, kRunYearEndClose);
  if (std::string refusal = ufYearEndRefusal(Today, Hooks.Translate); !refusal.empty()) {
    throw EYearEndRefused(refusal);
  }
  TProgramSettings& s = ProgramSettings();
  TYearEndResult result;
  result.Dates = ufYearEndDates(Today, s.gFiscalYearStartingMonth);
  const TDateTime start = result.Dates.Start;
  const TDateTime end = result.Dates.End;
  // The first close also moves the old beginning balances into the history;
  // later closes replace the ones the previous close wrote.
  const bool firstClose = ufLastYearEndCloseDate() == 0;
  const std::string bbText = Hooks.BeginningBalanceText;

  std::map<std::string, TChartAccount> chart;
  {
    TChartOfAccounts accounts;
    for (const TChartAccount& a : accounts.LoadChart()) chart[a.AcctNo] = a;
  }
  // The refusal check has found this account in the chart, so the lookup is expected to succeed.
  // The reference stays valid because the map is not changed afterwards.
  const TChartAccount& retained = chart.at(s.gAcctRetainedEarnings);

  TLedgerTableSet tables;
  TCTable& jourDt = *tables.Add("JOURDT.DB");
  TCTable& jourHd = *tables.Add("JOURHD.DB");
  TCTable& glChart = *tables.Add("GLCHART.DB");
  TCTable& settings = *tables.Add("SYSRSC.DB");
  TCTable& ids = *tables.Add("ID.DB", kIdDatabaseName);
  jourDt.Open();
  jourHd.Open();
  // The history tables take their structure from the open journals and must exist before they are
  // opened below. This happens ahead of the transaction.
  EnsureHistoryTable(jourDt, "JOURHIDT.DB");
  EnsureHistoryTable(jourHd, "JOURHIHD.DB");
  TCTable& hisDt = *tables.Add("JOURHIDT.DB");
  TCTable& hisHd = *tables.Add("JOURHIHD.DB");
  for (TCTable* t : {&glChart, &settings, &ids, &hisDt, &hisHd}) t->Open();

  // What the books hold before the close.
  const std::vector<TCloseLine> before = ReadCloseLines(jourDt);
  TCloseActivity activityBefore;
  // Lines already in the history count too, because the verification compares history and current
  // lines as one total.
  for (const TCloseLine& l : ReadCloseLines(hisDt)) AddCloseActivity(activityBefore, l);
  std::map<std::string, Currency> expectedNet;  // every account's current balance after the close
  std::map<std::string, Currency> oldSums;      // balance-sheet accounts: the old lines' net
  Currency income;
  std::set<std::string> closedAccounts;  // income and expense accounts with old lines
  // These point into the snapshot above, which is const and therefore never moves its elements.
  std::vector<const TCloseLine*> archived, removed;
  for (const TCloseLine& l : before) {
    // A line dated exactly on the first day of the new year is not old and stays current.
    const bool old = l.JourDate < start;
    // "BB" lines are left out because the close rewrites them. The exception is the first close,
    // which moves the old ones into the history, where the recount in step 6 will find them.
    if (!IsClosingTypeBB(l) || (old && firstClose)) AddCloseActivity(activityBefore, l);
    if (!old) {
      expectedNet[l.Line.AcctNo] += l.Net();
      continue;
    }
    removed.push_back(&l);
    // On later closes old "BB" lines are deleted without being archived; their amounts live on in
    // the new balance line through oldSums.
    if (firstClose || !IsClosingTypeBB(l)) archived.push_back(&l);
    if (IsCarriedAccount(l.Line.AcctNo)) {
      oldSums[l.Line.AcctNo] += l.Net();
      expectedNet[l.Line.AcctNo] += l.Net();
    } else {
      // Sales of 1000 in credit and costs of 600 in debit leave income at -400, a profit of 400.
      income += l.Net();
      closedAccounts.insert(l.Line.AcctNo);
      // The same amount is expected on retained earnings, so the verification does not depend on
      // what step 3 writes.
      expectedNet[s.gAcctRetainedEarnings] += l.Net();
    }
  }
  auto step = [&](const char* Name) {
    if (Hooks.AfterStep) Hooks.AfterStep(Name);
  };

  upRunInTransaction(*jourDt.Database(), [&] {
    // 1. The old lines into the history.
    jourDt.SetIndexName("");
    for (const TCloseLine* l : archived) {
      // The cursor has to stand on this record, as the copy below takes its values from there. A
      // line that can't be found ends the whole close.
      if (!jourDt.FindKey({Variant(l->JourHdId), Variant(l->Line.JourDtId)})) {
        throw std::runtime_error("A journal line went missing: " + l->Line.JourDtId);
      }
      hisDt.Append();
      upCopyFieldValues(jourDt, hisDt);
      hisDt.Post();
    }
    // Old "BB" lines that are replaced and not archived are not in this count.
    result.LinesMoved = static_cast<int>(archived.size());
    step("archive lines");

    // 2. Every old line out of the current journals.
    for (const TCloseLine* l : removed) {
      if (!jourDt.FindKey({Variant(l->JourHdId), Variant(l->Line.JourDtId)})) {
        throw std::runtime_error("A journal line went missing: " + l->Line.JourDtId);
      }
      jourDt.Delete();
    }
    step("delete lines");

    // 3. One "BB" line per balance-sheet account with old lines, and the
    // retained earnings taking the closed year's income and expenses.
    std::map<std::string, std::pair<std::string, std::string>> remainingBB;  // account -> key
    // The old lines are gone by now, so what this finds are "BB" lines dated in the new year. For
    // several lines of one account, emplace keeps the first.
    for (jourDt.First(); !jourDt.Eof(); jourDt.Next()) {
      if (jourDt.FieldByName("Jour_Type")->AsString() != kJourTypeBeginningBalance) continue;
      remainingBB.emplace(jourDt.FieldByName("Acct_No")->AsString(),
                          std::pair{jourDt.FieldByName("JourHd_Id")->AsString(),
                                    jourDt.FieldByName("JourDt_Id")->AsString()});
    }
    glChart.SetIndexName("byACCT_NO");
    auto setBeginningBalance = [&](const TChartAccount& Account, Currency Net) {
      // An account that has left the chart has no row to update, though its journal line is still
      // written.
      if (!glChart.FindKey({Variant(Account.AcctNo)})) return;
      glChart.Edit();
      // BEG_BAL is stored in the account's natural sign: a net of -5400 on an account that is not
      // debit-natured is stored as 5400.
      glChart.FieldByName("BEG_BAL")->SetAsCurrency(Account.DebitNatured ? Net : -Net);
      glChart.FieldByName("BAL_ASOF")->SetAsDateTime(end);
      glChart.Post();
    };
    // Puts Sum into the account's single balance line, by updating a remaining "BB" line or
    // appending a new one, and then brings the chart row to the same net.
    auto writeBalance = [&](const TChartAccount& Account, Currency Sum) {
      Currency net = Sum;
      if (auto found = remainingBB.find(Account.AcctNo); found != remainingBB.end()) {
        jourDt.FindKey({Variant(found->second.first), Variant(found->second.second)});
        TEntryLine line = ufReadEntryLine(jourDt);
        // A remaining line already holds part of the balance. A Sum of 500 and a remaining credit
        // of 200 give a debit of 300.
        net += line.Debit.value_or(Currency()) - line.Credit.value_or(Currency());
        SetCloseNet(line, net);
        jourDt.Edit();
        jourDt.FieldByName("Jour_No")->SetAsString(kYearEndBalanceJourNo);
        jourDt.FieldByName("Jour_Date")->SetAsDateTime(end);
        jourDt.FieldByName("Tran_Date")->SetAsDateTime(Today);
        jourDt.FieldByName("User_Id")->SetAsString(s.gUserId);
        upSetOptionalAmount(*jourDt.FieldByName("Debit_Amt"), line.Debit);
        upSetOptionalAmount(*jourDt.FieldByName("Credit_Amt"), line.Credit);
        jourDt.Post();
      } else {
        TJournalLineRow row;
        row.JourDtId = ufGetNextNo(ids, kJourDtCounter);
        row.JourHdId = kBegBalJourHdId;
        row.JourNo = kYearEndBalanceJourNo;
        row.JourType = kJourTypeBeginningBalance;
        row.JourTypeDesc = bbText;
        row.JourDesc = bbText;
        row.JourDate = end;
        row.TranDate = Today;
        row.GlChartId = Account.GlChartId;
        row.AcctNo = Account.AcctNo;
        row.AcctName = Account.AcctName;
        row.UserId = s.gUserId;
        // A net of zero sets neither flag, which matches what SetCloseNet does for an existing
        // line.
        row.HasDebit = net > Currency();
        row.HasCredit = net < Currency();
        row.Debit = row.HasDebit ? net : Currency();
        row.Credit = row.HasCredit ? -net : Currency();
        upAppendJournalLine(jourDt, row);
        remainingBB.emplace(Account.AcctNo, std::pair{row.JourHdId, row.JourDtId});
      }
      setBeginningBalance(Account, net);
      ++result.BalanceLines;
    };
    // The search below cannot come up empty: the numbers passed in are keys of oldSums, and those
    // were taken from the same snapshot.
    auto accountOf = [&](const std::string& AcctNo) {
      if (auto account = chart.find(AcctNo); account != chart.end()) return account->second;
      // An account no longer in the chart keeps its balance all the same.
      const auto line = std::find_if(before.begin(), before.end(),
                                     [&](const TCloseLine& l) { return l.Line.AcctNo == AcctNo; });
      TChartAccount known;
      known.AcctNo = AcctNo;
      known.GlChartId = line->Line.GlChartId;
      known.AcctName = line->Line.AcctName;
      return known;
    };
    for (const auto& [acctNo, sum] : oldSums) {
      // Retained earnings wait for their own write below, where the income is added, so their line
      // is written and counted once.
      if (acctNo != retained.AcctNo) writeBalance(accountOf(acctNo), sum);
    }
    for (const std::string& acctNo : closedAccounts) {
      // Income and expense accounts start the new year at zero and get no "BB" line.
      if (auto account = chart.find(acctNo); account != chart.end()) setBeginningBalance(account->second, Currency());
    }
    // The retained earnings: their own old lines and the closed year's
    // income and expenses (a profit is a credit).
    const auto retainedSum = oldSums.find(retained.AcctNo);
    // Written even when the account had no old lines. Old lines of -5000 and an income of -400
    // become a credit of 5400.
    writeBalance(retained, (retainedSum == oldSums.end() ? Currency() : retainedSum->second) + income);
    step("beginning balances");

    // 4. The beginning-balance header: created when missing, its totals the
    // sums of the "BB" lines.
    Currency totalDebit, totalCredit;
    // Summed from the table and not from the amounts just written, so "BB" lines this run did not
    // touch are included.
    for (jourDt.First(); !jourDt.Eof(); jourDt.Next()) {
      if (jourDt.FieldByName("Jour_Type")->AsString() != kJourTypeBeginningBalance) continue;
      const TEntryLine line = ufReadEntryLine(jourDt);
      totalDebit += line.Debit.value_or(Currency());
      totalCredit += line.Credit.value_or(Currency());
    }
    jourHd.SetIndexName("");
    if (jourHd.FindKey({Variant(std::string(kBegBalJourHdId))})) {
      // Only the date and totals change here; the header's number and texts stay as they are.
      jourHd.Edit();
      jourHd.FieldByName("Jour_Date")->SetAsDateTime(end);
      jourHd.FieldByName("Total_Debit_Amt")->SetAsCurrency(totalDebit);
      jourHd.FieldByName("Total_Credit_Amt")->SetAsCurrency(totalCredit);
      jourHd.Post();
    } else {
      TJournalHeaderRow header;
      header.JourHdId = kBegBalJourHdId;
      header.JourNo = kBegBalJourNo;
      header.JourType = kJourTypeBeginningBalance;
      header.JourTypeDesc = bbText;
      header.JourDate = end;
      header.TranDate = Today;
      header.PostCode = kPostCodeHand;
      header.TotalDebit = totalDebit;
      header.TotalCredit = totalCredit;
      header.UserId = s.gUserId;
      header.EntryBy = s.gUserName;
      upAppendJournalHeader(jourHd, header);
    }
    step("beginning balance header");

    // 5. The headers of the moved journals into the history.
    std::vector<std::string> movedHeaders;
    for (jourHd.First(); !jourHd.Eof(); jourHd.Next()) {
      if (jourHd.FieldByName("Jour_Type")->AsString() == kJourTypeBeginningBalance) continue;
      if (jourHd.FieldByName("Jour_Date")->AsDateTime() >= start) continue;
      hisHd.Append();
      upCopyFieldValues(jourHd, hisHd);
      hisHd.Post();
      movedHeaders.push_back(jourHd.FieldByName("JourHd_Id")->AsString());
    }
    for (const std::string& key : movedHeaders) {
      // Deleted in a second pass, because deleting during the scan above would shift the cursor
      // under it.
      if (jourHd.FindKey({Variant(key)})) jourHd.Delete();
    }
    result.HeadersMoved = static_cast<int>(movedHeaders.size());
    step("archive headers");

    // 6. Verification: nothing lost or doubled, every balance where it belongs.
    const std::vector<TCloseLine> after = ReadCloseLines(jourDt);
    TCloseActivity activityAfter;
    for (const TCloseLine& l : ReadCloseLines(hisDt)) AddCloseActivity(activityAfter, l);
    std::map<std::string, Currency> netAfter;
    for (const TCloseLine& l : after) {
      if (!IsClosingTypeBB(l)) AddCloseActivity(activityAfter, l);
      // "BB" lines count here, unlike in the activity, because they now carry the balances of the
      // closed year.
      netAfter[l.Line.AcctNo] += l.Net();
      if (l.JourDate < start && !IsClosingTypeBB(l)) {
        throw std::runtime_error(std::string(kYearEndUnbalanced) + "a line of the closed year is still current");
      }
    }
    auto zeroFree = [](auto Map) {
      using TValue = typename decltype(Map)::mapped_type;
      // An entry of zero and a missing entry mean the same. Retained earnings with a net of zero
      // have a line in netAfter but may have no entry in expectedNet.
      std::erase_if(Map, [](const auto& Item) { return Item.second == TValue{}; });
      return Map;
    };
    if (zeroFree(activityAfter) != zeroFree(activityBefore)) {
      throw std::runtime_error(std::string(kYearEndUnbalanced) + "current and history lines differ");
    }
    if (zeroFree(netAfter) != zeroFree(expectedNet)) {
      throw std::runtime_error(std::string(kYearEndUnbalanced) + "account balances differ");
    }
    step("verify");

    // 7. Only now the new year begins.
    WriteCloseSetting(settings, "GLCutOffDate", CloseDayText(start));
    WriteCloseSetting(settings, "LastYearEndCloseDate", CloseDayText(start));
    step("cut-off date");
  });
  // Set after the transaction has returned, so a failed close leaves the running program with its
  // old cut-off date.
  s.gGLCutOffDate = start;
  return result;
}

}  // namespace norvik
