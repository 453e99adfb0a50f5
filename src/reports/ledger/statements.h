#pragma once

// The income statements and balance sheets over the account-tree work table:
// each member's work table, date windows, zero condition and, for the
// balance sheets, the net profit carried onto the current-earnings row.
//
// Income statements ("IComeStatement", "IncomeStatementYTD",
// "IncomeStatementYearly"): the income side over the period, beside the
// fiscal year to date, or beside the same dates one year earlier (from the
// journal, or from the history table once a close moved that year there).
// Balance sheets ("BalanceSheetMTD", "BalanceSheetYearlyTD"): the balance
// side up to an as-of date A (and L, one year before A); the
// current-earnings row shows the net profit of every journal line up to
// that date instead of its own balance.

#include <string>
#include <string_view>

#include "platform/core/date_time.h"
#include "reports/ledger/account_tree_statement.h"

namespace norvik {

enum class TStatementMember {
  IComeStatement,
  IncomeStatementYTD,
  IncomeStatementYearly,
  BalanceSheetMTD,
  BalanceSheetYearlyTD,
  // The income side of one job in the period: only the job's lines count,
  // and only the accounts with such lines print (TJobInComeStatementRpt).
  JobInComeStatement,
  // Actual amounts of one month of the current fiscal year beside its
  // budget (budget_statements.h fills it).
  IncomeBudgetStatement,
};

inline constexpr const char* kIComeStatementKey = "IComeStatement";
inline constexpr const char* kIncomeStatementYTDKey = "IncomeStatementYTD";
inline constexpr const char* kIncomeStatementYearlyKey = "IncomeStatementYearly";
inline constexpr const char* kBalanceSheetMTDKey = "BalanceSheetMTD";
inline constexpr const char* kBalanceSheetYearlyTDKey = "BalanceSheetYearlyTD";
inline constexpr const char* kJobInComeStatementKey = "JobInComeStatement";
inline constexpr const char* kIncomeBudgetStatementKey = "IncomeBudgetStatement";

const char* ufStatementKey(TStatementMember Member);
bool ufBalanceSheet(TStatementMember Member);
// The member's work table; column 1 left of column 2.
TStatementLayout ufStatementLayout(TStatementMember Member);

// What a run reads besides the tables.
struct TStatementRun {
  // Income statements: the period; balance sheets: To is the as-of date A.
  TDateTime From = 0;
  TDateTime To = 0;
  // The previous year lies in the history table (ufDataInJourhidt) and the
  // yearly members read it.
  bool DataInJourhidt = false;
  // Balance sheets: gAcctCurrentEarnings.
  std::string CurrentEarnings;
  // Total rows in the program's language.
  TStatementFill Text;
  // The job member: the job number as typed.
  std::string JobNo;
};

// The job member's condition on the journal lines: "(Job_No = '...')", the
// number quoted so that a quote in it selects its own lines.
std::string ufJobLinesFilter(std::string_view JobNo);
// The member's date windows for a run: the period alone, beside the fiscal
// year to date, beside the same dates one year earlier (from the history
// table when Run.DataInJourhidt), or the balances up to the as-of date(s).
// The budget member has none (its month comes from its budget period).
TStatementWindows ufStatementWindows(TStatementMember Member, const TStatementRun& Run);

// Balance sheets: the net profit of the income-side journal lines dated on
// or before A (column 1) and, for the yearly member, on or before L (column
// 2). The history table is not read.
std::vector<Currency> CalculateNetProfit(const TStatementSources& Sources, TStatementMember Member,
                                         const TStatementRun& Run);

// Fills the member's work table (steps 1 to 4; the balance sheets first
// compute the net profit).
TStatementFigures ParseStatement(const TStatementSources& Sources, TStatementMember Member,
                                 const TStatementRun& Run, std::vector<TStatementRow>* Rows = nullptr);

// The work table's filter after the fill.
std::string ufStatementRunFilter(TStatementMember Member, int Level, bool IncludeZero, int Department);

// "(LEVEL <= N)", and " and (" + Condition + ")" when zero rows are hidden:
// the filter of the members that add no parentheses of their own.
std::string ufLevelFilter(int Level, bool IncludeZero, std::string_view Condition);

}  // namespace norvik
