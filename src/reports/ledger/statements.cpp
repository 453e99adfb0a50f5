/*
 * Turns a statement member and a run's dates into what ParseTable needs: the work table's layout,
 * date windows that sort journal lines into columns, and hooks for special rows. ParseStatement
 * brings these together, adding the net profit for the balance sheets or a line filter for a job.
 * Column positions are shared throughout, so Sums[0] in a window belongs to the first entry of the
 * layout's Columns. ufStatementRunFilter then gives the condition that picks the rows to print.
 */
#include "reports/ledger/statements.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "common/date_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "reports/common/report_data.h"

namespace norvik {

namespace {

TWorkField Money(const char* Name) { return {Name, ftCurrency}; }
TWorkField Share(const char* Name) { return {Name, ftFloat}; }

// Both ends count. The bounds passed in are floored, so Day has to be a whole day too: with To at
// 45000, Day 45000 is in and 45000.5 is not.
bool InPeriod(double Day, double From, double To) { return From <= Day && Day <= To; }

}  // namespace

TStatementWindows ufStatementWindows(TStatementMember Member, const TStatementRun& Run) {
  const double from = std::floor(Run.From);
  const double to = std::floor(Run.To);
  const double lastFrom = ufOneYearBefore(from);
  const double lastTo = ufOneYearBefore(to);
  TStatementWindows windows;
  // The income statements' windows begin somewhere; the balance sheets' run
  // from the first line.
  windows.Bounded = !ufBalanceSheet(Member);
  windows.FirstDay = from;
  windows.LastDay = to;
  switch (Member) {
    case TStatementMember::IComeStatement:
    case TStatementMember::JobInComeStatement:
      // The windows run after this function has returned, so they hold their bounds by value. A
      // window adds the amount to the columns it belongs to and returns whether the line counted.
      windows.Journal = [=](double Day, Currency Amount, std::vector<Currency>& Sums) {
        if (!InPeriod(Day, from, to)) return false;
        Sums[0] += Amount;
        return true;
      };
      break;
    case TStatementMember::IncomeStatementYTD:
      // The fiscal year holding the to-date begins at most a year before it.
      windows.FirstDay = std::min(from, ufOneYearBefore(to));
      // The two columns are tested apart, since a line can belong to both. With a period of 1 to
      // 30 June and a fiscal year from January, a line of 10 June adds to both sums and one of 5
      // March only to the second.
      windows.Journal = [=](double Day, Currency Amount, std::vector<Currency>& Sums) {
        bool in = false;
        if (InPeriod(Day, from, to)) {
          Sums[0] += Amount;
          in = true;
        }
        if (Day <= to && ufInFiscalYear(Day, to)) {
          Sums[1] += Amount;
          in = true;
        }
        return in;
      };
      break;
    case TStatementMember::IncomeStatementYearly: {
      const bool history = Run.DataInJourhidt;
      windows.FirstDay = lastFrom;
      windows.Journal = [=](double Day, Currency Amount, std::vector<Currency>& Sums) {
        if (InPeriod(Day, from, to)) {
          Sums[0] += Amount;
          return true;
        }
        // With the history table in use, the journal's lines of last year are turned down here and
        // the History window alone fills the second column, so no amount is taken from both
        // tables.
        if (history || !InPeriod(Day, lastFrom, lastTo)) return false;
        Sums[1] += Amount;
        return true;
      };
      if (history) {
        windows.History = [=](double Day, Currency Amount, std::vector<Currency>& Sums) {
          if (!InPeriod(Day, lastFrom, lastTo)) return false;
          Sums[1] += Amount;
          return true;
        };
      }
      break;
    }
    case TStatementMember::BalanceSheetMTD:
    case TStatementMember::BalanceSheetYearlyTD: {
      const bool yearly = Member == TStatementMember::BalanceSheetYearlyTD;
      // An old line counts in both columns. With an as-of date of 30 June 2024, a line of 1 May
      // 2023 adds to both sums and one of 1 October 2023 only to the first.
      const TLineWindow balances = [=](double Day, Currency Amount, std::vector<Currency>& Sums) {
        if (yearly && Day <= lastTo) Sums[1] += Amount;
        if (Day > to) return false;
        Sums[0] += Amount;
        return true;
      };
      windows.Journal = balances;
      // The same window serves both tables, because a balance needs the lines that were moved to
      // history as much as those still in the journal.
      if (yearly && Run.DataInJourhidt) windows.History = balances;
      const std::string earnings = Run.CurrentEarnings;
      // ParseStatement writes the net profit into an existing row and adds none, so the
      // current-earnings account needs a row even without lines of its own. With no such account
      // set, no account qualifies.
      windows.AlwaysRow = [earnings](std::string_view AcctNo) {
        return !earnings.empty() && AcctNo == earnings && ufStatementSection(TStatementSide::Balance, AcctNo) == 3;
      };
      break;
    }
    case TStatementMember::IncomeBudgetStatement:
      break;
  }
  return windows;
}

namespace {

// The accounts that hold a line passing Filter.
std::set<std::string> JobAccounts(TTesselTable& Lines, const std::string& Filter) {
  // A cursor of its own leaves the filter and position of the caller's table as they are.
  TCTable lines(nullptr);
  lines.SetDatabaseName(Lines.DatabaseName());
  lines.SetTableName(Lines.TableName());
  lines.SetFilter(Filter);
  lines.SetFiltered(true);
  upOpenReportData(lines);
  std::set<std::string> accounts;
  const TField* acctNo = lines.FieldByName("Acct_No");
  for (lines.First(); !lines.Eof(); lines.Next()) accounts.insert(acctNo->AsString());
  lines.Close();
  return accounts;
}

}  // namespace

std::string ufJobLinesFilter(std::string_view JobNo) { return "(Job_No = " + QuotedStr(JobNo) + ")"; }

const char* ufStatementKey(TStatementMember Member) {
  switch (Member) {
    case TStatementMember::IComeStatement: return kIComeStatementKey;
    case TStatementMember::IncomeStatementYTD: return kIncomeStatementYTDKey;
    case TStatementMember::IncomeStatementYearly: return kIncomeStatementYearlyKey;
    case TStatementMember::BalanceSheetMTD: return kBalanceSheetMTDKey;
    case TStatementMember::BalanceSheetYearlyTD: return kBalanceSheetYearlyTDKey;
    case TStatementMember::JobInComeStatement: return kJobInComeStatementKey;
    case TStatementMember::IncomeBudgetStatement: return kIncomeBudgetStatementKey;
  }
  return "";
}

bool ufBalanceSheet(TStatementMember Member) {
  return Member == TStatementMember::BalanceSheetMTD || Member == TStatementMember::BalanceSheetYearlyTD;
}

TStatementLayout ufStatementLayout(TStatementMember Member) {
  TStatementLayout layout;
  const bool balance = ufBalanceSheet(Member);
  layout.Side = balance ? TStatementSide::Balance : TStatementSide::Income;
  layout.NameSize = balance ? 60 : 57;
  layout.Department = !balance;
  layout.ByIndexing = balance;
  if (Member == TStatementMember::JobInComeStatement) {
    layout.JobNo = true;
    layout.Department = false;
  }
  switch (Member) {
    case TStatementMember::IComeStatement:
    case TStatementMember::BalanceSheetMTD:
    case TStatementMember::JobInComeStatement:
      layout.AmountFields = {Money("MTDAmt"), Share("MTDPct")};
      layout.Columns = {{"MTDAmt", "MTDPct"}};
      break;
    case TStatementMember::IncomeStatementYTD:
      // AmountFields gives the order of the fields in the table, while Columns pairs each amount
      // with its share. The two orders differ, so a window's sum must be matched to Columns and
      // not to the field list.
      layout.AmountFields = {Money("MTDAmt"), Share("MTDPct"), Share("YTDPct"), Money("YTDAmt")};
      layout.Columns = {{"MTDAmt", "MTDPct"}, {"YTDAmt", "YTDPct"}};
      break;
    case TStatementMember::IncomeStatementYearly:
    case TStatementMember::BalanceSheetYearlyTD:
      layout.AmountFields = {Money("LastYearAmt"), Share("LastYearPct"), Share("YTDPct"), Money("YTDAmt")};
      layout.Columns = {{"YTDAmt", "YTDPct"}, {"LastYearAmt", "LastYearPct"}};
      break;
    case TStatementMember::IncomeBudgetStatement:
      layout.Department = false;
      layout.AmountFields = {Money("MTDAmt"), Share("MTDPct"), Share("YTDPct"), Money("BudgetAmt")};
      // The share of the budget amount is kept in YTDPct; there is no field named for it.
      layout.Columns = {{"MTDAmt", "MTDPct"}, {"BudgetAmt", "YTDPct"}};
      break;
  }
  return layout;
}

// Runs the income side through ufLineFigures with a layout that has a side and a number of columns
// but no field names, since only the totals are wanted. Its window ends on the same days as the
// balances' window, so profit and balances agree in date. Returns two profits for
// BalanceSheetYearlyTD, otherwise one.
std::vector<Currency> CalculateNetProfit(const TStatementSources& Sources, TStatementMember Member,
                                         const TStatementRun& Run) {
  const bool yearly = Member == TStatementMember::BalanceSheetYearlyTD;
  const double asOf = std::floor(Run.To);
  const double lastAsOf = ufOneYearBefore(asOf);
  TStatementLayout income;
  income.Side = TStatementSide::Income;
  income.Columns.resize(yearly ? 2 : 1);
  const TLineWindow window = [=](double Day, Currency Amount, std::vector<Currency>& Sums) {
    if (yearly && Day <= lastAsOf) Sums[1] += Amount;
    if (Day > asOf) return false;
    Sums[0] += Amount;
    return true;
  };
  const TStatementFigures figures = ufLineFigures(Sources.Chart, Sources.Lines, income, window);
  std::vector<Currency> profits;
  for (int c = 0; c < static_cast<int>(income.Columns.size()); ++c) profits.push_back(figures.NetProfit(c));
  return profits;
}

TStatementFigures ParseStatement(const TStatementSources& Sources, TStatementMember Member,
                                 const TStatementRun& Run, std::vector<TStatementRow>* Rows) {
  const TStatementLayout layout = ufStatementLayout(Member);
  TStatementFill fill = Run.Text;
  fill.Department = layout.Department;
  if (ufBalanceSheet(Member)) {
    const std::vector<Currency> profits = CalculateNetProfit(Sources, Member, Run);
    const std::string earnings = Run.CurrentEarnings;
    // The net profit replaces the current-earnings account's own balance.
    fill.AfterDetails = [profits, earnings](std::vector<TStatementRow>& Details) {
      for (TStatementRow& row : Details) {
        if (row.Indexing != earnings || row.Section != 3) continue;
        row.Amounts = profits;
        break;
      }
    };
  }
  TStatementWindows windows = ufStatementWindows(Member, Run);
  if (Member == TStatementMember::JobInComeStatement) {
    // The same condition limits the lines that are summed and the scan for jobAccounts; if the two
    // differed, an account could end up with neither figures nor its empty row.
    windows.LinesFilter = ufJobLinesFilter(Run.JobNo);
    fill.ByJob = true;
    fill.JobNo = Run.JobNo;
    // An account without any line of the job gets an empty row without the
    // job number, which the print filter leaves out.
    const std::set<std::string> jobAccounts = JobAccounts(Sources.Lines, windows.LinesFilter);
    windows.AlwaysRow = [jobAccounts](std::string_view AcctNo) {
      return jobAccounts.count(std::string(AcctNo)) == 0;
    };
  }
  return ParseTable(Sources, layout, windows, fill, Rows);
}

// The conditions for ufStatementFilter close one parenthesis more than they open and those for
// ufLevelFilter are balanced, so the two kinds can't be swapped. The job member uses neither Level
// nor IncludeZero.
std::string ufStatementRunFilter(TStatementMember Member, int Level, bool IncludeZero, int Department) {
  switch (Member) {
    case TStatementMember::IComeStatement:
      return ufStatementFilter(Level, IncludeZero, "(MTDAmt <>  0))", Department);
    case TStatementMember::IncomeStatementYTD:
      return ufStatementFilter(Level, IncludeZero, "(MTDAmt <> 0) or (YTDAmt <> 0))", Department);
    case TStatementMember::IncomeStatementYearly:
      return ufStatementFilter(Level, IncludeZero, "(YTDAmt <> 0) or (LastYearAmt <> 0))", Department);
    case TStatementMember::BalanceSheetMTD:
      return ufStatementFilter(Level, IncludeZero, "(MTDAmt <> 0))", 0);
    case TStatementMember::JobInComeStatement:
      return "(Job_No <> " + QuotedStr("") + ")";
    case TStatementMember::BalanceSheetYearlyTD:
      return ufLevelFilter(Level, IncludeZero, "(YTDAmt <> 0) or (LastYearAmt <> 0)");
    case TStatementMember::IncomeBudgetStatement:
      return ufLevelFilter(Level, IncludeZero, "(MTDAmt <> 0) or (BudgetAmt <> 0)");
  }
  return {};
}

// Level 3 with zero rows hidden and the condition "(MTDAmt <> 0) or (BudgetAmt <> 0)" gives
// "(LEVEL <= 3) and ((MTDAmt <> 0) or (BudgetAmt <> 0))". Without the outer pair the or would let
// rows of a deeper level through.
std::string ufLevelFilter(int Level, bool IncludeZero, std::string_view Condition) {
  const std::string level = "(LEVEL <= " + std::to_string(Level) + ")";
  return IncludeZero ? level : level + " and (" + std::string(Condition) + ")";
}

}  // namespace norvik
