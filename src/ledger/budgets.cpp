/*
 * Converts fiscal periods to calendar months, spreads an annual amount over twelve periods, and
 * reads and writes those periods in BUDGET.DB. The date and amount functions touch no table.
 * Loading and saving each open their own TBudgetTable for the length of the call, and its Find
 * must place the cursor on a row before that row is read or edited. MONTH holds the period number
 * 1 to 12, one more than the array index.
 */
#include "ledger/budgets.h"

#include "common/money.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// A setting outside 1 to 12 counts as January, so the period arithmetic starts from a real month.
int StartMonth(int FiscalYearStartingMonth) {
  return FiscalYearStartingMonth >= 1 && FiscalYearStartingMonth <= 12 ? FiscalYearStartingMonth : 1;
}

// The second modulo keeps a negative value within 0 to 99: 2025 gives "25", -1 gives "99".
std::string TwoDigitText(int Value) {
  const int v = ((Value % 100) + 100) % 100;
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

// BUDGET.DB of the company on its primary index (ACCT_NO;YEAR;MONTH).
struct TBudgetTable {
  TCTable Table{nullptr};
  TBudgetTable() {
    Table.SetDatabaseName("Norvikdbase");
    Table.SetTableName("BUDGET.DB");
    Table.Open();
  }
  ~TBudgetTable() {
    // An exception between Append or Edit and Post leaves a row open; it is dropped here, not
    // posted.
    try {
      if (Table.State() == dsEdit || Table.State() == dsInsert) Table.Cancel();
      Table.Close();
    } catch (...) {
      // A destructor reports nothing.
    }
  }
  bool Find(const std::string& AcctNo, int Year, int Month) {
    return Table.FindKey({Variant(AcctNo), Variant(Year), Variant(Month)});
  }
};

}  // namespace

// With a fiscal year starting in July, March 2025 gives 2024 and July 2025 gives 2025.
int ufBudgetYear(TDateTime Today, int FiscalYearStartingMonth) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Today, year, month, day);
  return month < StartMonth(FiscalYearStartingMonth) ? year - 1 : year;
}

TPeriodCalendar ufPeriodToCalendar(int Period, int FiscalYearStartingMonth, int BudgetYear) {
  int month = Period + StartMonth(FiscalYearStartingMonth) - 1;
  int year = BudgetYear;
  // One step back is enough, as the month is at most 23. Starting in April of 2024, period 10 is
  // month 13, which becomes "01" of "25".
  if (month > 12) {
    month -= 12;
    ++year;
  }
  return {TwoDigitText(month), TwoDigitText(year)};
}

TBudgetPeriods ufAllocateBudget(Currency Annual, int Decimals) {
  TBudgetPeriods periods;
  const Currency monthly = ufRoundTo(Decimals, Annual / 12);
  periods.fill(monthly);
  // 1000 at two decimals gives 83.33 a period, 999.96 in all, so the last period becomes 83.37.
  periods[11] += Annual - monthly * 12;
  return periods;
}

Currency ufAnnualBudget(const TBudgetPeriods& Periods) {
  Currency sum;
  for (Currency period : Periods) sum += period;
  return sum;
}

TBudgetPeriods ufLoadBudget(std::string_view AcctNo, int Year) {
  TBudgetPeriods periods{};
  const std::string acct(AcctNo);
  if (acct.empty()) return periods;
  TBudgetTable budget;
  // Period 1 alone decides whether rows are added; the check inside the loop then skips periods
  // that already exist.
  if (!budget.Find(acct, Year, 1)) {
    upRunInTransaction(*budget.Table.Database(), [&] {
      for (int month = 1; month <= 12; ++month) {
        if (budget.Find(acct, Year, month)) continue;
        budget.Table.Append();
        budget.Table.FieldByName("ACCT_NO")->SetAsString(acct);
        budget.Table.FieldByName("YEAR")->SetAsInteger(Year);
        budget.Table.FieldByName("MONTH")->SetAsInteger(month);
        budget.Table.FieldByName("BUDGET")->SetAsCurrency(Currency());
        budget.Table.Post();
      }
    });
  }
  for (int month = 1; month <= 12; ++month) {
    if (budget.Find(acct, Year, month)) periods[month - 1] = budget.Table.FieldByName("BUDGET")->AsCurrency();
  }
  return periods;
}

void upSaveBudget(std::string_view AcctNo, int Year, const TBudgetPeriods& Periods) {
  const std::string acct(AcctNo);
  TBudgetTable budget;
  upRunInTransaction(*budget.Table.Database(), [&] {
    for (int month = 1; month <= 12; ++month) {
      if (budget.Find(acct, Year, month)) {
        budget.Table.Edit();
      } else {
        budget.Table.Append();
        budget.Table.FieldByName("ACCT_NO")->SetAsString(acct);
        budget.Table.FieldByName("YEAR")->SetAsInteger(Year);
        budget.Table.FieldByName("MONTH")->SetAsInteger(month);
      }
      budget.Table.FieldByName("BUDGET")->SetAsCurrency(Periods[month - 1]);
      budget.Table.Post();
    }
  });
}

}  // namespace norvik
