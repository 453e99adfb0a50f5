#pragma once

// Actual amounts of one fiscal period beside its budget, for the budget
// income statement and the income and expense budget analyses. The period P
// is the report's MONTH criterion; the fiscal year is the current one (the
// calendar year in which it began, even early in a calendar year whose
// fiscal year has not begun yet); the actual column takes the journal lines
// of P's calendar month, the budget column the BUDGET.DB rows of period P
// and that fiscal year. An account with a budget row and no line, or a line
// and no budget row, gets its detail row all the same.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "reports/ledger/account_tree_statement.h"

namespace norvik {

struct TBudgetPeriod {
  // The fiscal period P (1 to 12 in a sound criterion).
  int Period = 12;
  // The calendar year in which the fiscal year began: BUDGET.DB's YEAR.
  int FiscalYear = 0;
  // The calendar month and year of period P.
  int Month = 12;
  int Year = 0;
};

// Period P (in Month) of the current fiscal year to its calendar month and
// year: Month := P + first fiscal month - 1, Year := the current fiscal
// year, one year on when the month passes 12.
void ConvertMonthToPeriod(int& Month, int& Year);

// P's budget period in the current fiscal year.
TBudgetPeriod ufBudgetPeriod(int Period);

// The report's MONTH criterion: 12 without a row or with an empty text; a
// text that is not a whole number gives false (Text holds it).
bool ufReadReportMonth(std::string_view Caption, int& Month, std::string& Text);

// The budget per account of period P and its fiscal year; an account with
// such a row is listed even when its budgets add up to zero.
using TBudgetSums = std::map<std::string, Currency, std::less<>>;
TBudgetSums ufReadBudget(TTesselTable& Budget, const TBudgetPeriod& Period);

// Fills a work table whose column 1 is the actual amount and column 2 the
// budget: steps 1 to 4 of the account tree over the layout's side.
TStatementFigures ParseBudgetTable(const TStatementSources& Sources, TTesselTable& Budget,
                                   const TStatementLayout& Layout, const TBudgetPeriod& Period,
                                   const TStatementFill& Fill,
                                   std::vector<TStatementRow>* Rows = nullptr);

}  // namespace norvik
