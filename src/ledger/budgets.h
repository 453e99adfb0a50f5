#pragma once

// Budgets of a detail account: twelve periods of the fiscal year in
// BUDGET.DB, an annual total, and its even allocation over the periods
// (the rounding remainder goes on the last period).

#include <array>
#include <string>
#include <string_view>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

inline constexpr std::string_view kBudgetInvalidInput = "This is not an valid input!";
using TBudgetPeriods = std::array<Currency, 12>;

// The calendar year in which the current fiscal year started.
int ufBudgetYear(TDateTime Today, int FiscalYearStartingMonth);
// The calendar month (two digits) and year (two digits) of Period 1..12.
struct TPeriodCalendar {
  std::string Month, Year;
};
TPeriodCalendar ufPeriodToCalendar(int Period, int FiscalYearStartingMonth, int BudgetYear);
// Annual / 12 rounded to Decimals on every period, the difference to the
// annual amount added to the last.
TBudgetPeriods ufAllocateBudget(Currency Annual, int Decimals);
Currency ufAnnualBudget(const TBudgetPeriods& Periods);

// The account's periods of the year; the twelve rows are added (zero) when
// the account has none for that year.
TBudgetPeriods ufLoadBudget(std::string_view AcctNo, int Year);
// Writes the twelve periods in one transaction.
void upSaveBudget(std::string_view AcctNo, int Year, const TBudgetPeriods& Periods);

}  // namespace norvik
