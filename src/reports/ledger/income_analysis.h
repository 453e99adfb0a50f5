#pragma once

// The income and expense analyses: one side of the chart (expenses "6" and
// other expenses "8", or income "4" and other income "7") as an account
// tree whose percents are shares of the grand total of both groups, over
// the period alone, beside the fiscal year to date, beside the same dates
// one year earlier, or (the budget analyses) the actual amounts of one
// fiscal period beside its budget. One definition serves the eight keys;
// a member is its side and its variant.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date_time.h"
#include "reports/ledger/account_tree_statement.h"
#include "reports/ledger/budget_statements.h"

namespace norvik {

enum class TAnalysisMember {
  ExpenseAnalysisMTD,
  ExpenseAnalysisYTD,
  ExpenseAnalysisYearly,
  IncomeAnalysisMTD,
  IncomeAnalysisYTD,
  IncomeAnalysisYearly,
  ExpenseBudget,
  IncomeBudget,
};

// The amount columns of a member.
enum class TAnalysisVariant { Period, YearToDate, Yearly, Budget };

inline constexpr TAnalysisMember kAnalysisMembers[] = {
    TAnalysisMember::ExpenseAnalysisMTD,    TAnalysisMember::ExpenseAnalysisYTD,
    TAnalysisMember::ExpenseAnalysisYearly, TAnalysisMember::IncomeAnalysisMTD,
    TAnalysisMember::IncomeAnalysisYTD,     TAnalysisMember::IncomeAnalysisYearly,
    TAnalysisMember::ExpenseBudget,         TAnalysisMember::IncomeBudget,
};

// The report key ("ExpenseAnalysisMTD", ..., "ExpenseBudget", "IncomeBudget").
const char* ufAnalysisKey(TAnalysisMember Member);
TStatementSide ufAnalysisSide(TAnalysisMember Member);
TAnalysisVariant ufAnalysisVariant(TAnalysisMember Member);

// The work table: IND, Acct_Name (57), Acct_Flag, Level, FirstIndex (the
// group), Indexing, the variant's amount and percent fields, SumLevel1.
TStatementLayout ufAnalysisLayout(TAnalysisMember Member);

struct TAnalysisRun {
  // The period of the date variants.
  TDateTime From = 0;
  TDateTime To = 0;
  // The budget variant's period and fiscal year.
  TBudgetPeriod Budget;
  // Total rows in the program's language.
  TStatementFill Text;
};

// Fills the member's work table (steps 1 to 4 of the account tree with the
// side's groups and the grand total as percent base). Budget is read by the
// budget variant only.
TStatementFigures ParseAnalysis(const TStatementSources& Sources, TTesselTable* Budget,
                                TAnalysisMember Member, const TAnalysisRun& Run,
                                std::vector<TStatementRow>* Rows = nullptr);

// The work table's filter after the fill: "(LEVEL <= N)" and, with zero
// balances hidden, the variant's amounts not all zero.
std::string ufAnalysisRunFilter(TAnalysisMember Member, int Level, bool IncludeZero);

}  // namespace norvik
