#pragma once

// The cash-flow forecasts' figures: each bank's current balance as the books
// know it, and the customer and vendor checks still outstanding (due on or
// before the as-of date) that carry it forward.

#include <string>
#include <vector>

#include "reports/bank/bank_sources.h"
#include "reports/common/work_tables.h"

namespace norvik {

// Check-status codes of outstanding checks.
bool ufOutstandingCustomerCheck(std::uint8_t StatusCode);  // 3 or 5
bool ufOutstandingVendorCheck(std::uint8_t StatusCode);    // 7

// The bank's current balance: BEG_BAL when it is not zero and BAL_ASOF is
// on or before AsOf, plus the deposits less the withdrawals dated on or after
// BAL_ASOF (every one without such a beginning balance), plus the "GE"
// journal debits of the cashed customer batches, less the "GE" journal
// credits of the cashed vendor batches.
Currency ufCurrentBalance(const TBankAccount& Bank, const TBankBooks& Books, TDateTime AsOf);

// A line of the forecast by bank account: one outstanding check.
struct TForecastCheckLine {
  std::string BankId;
  TDateTime CashDate = 0;
  std::string CheckNo;
  std::string Name;
  Currency NotesReceivable;
  Currency NotesPayable;
  Currency Balance;  // running balance after the line
};

struct TForecastByAccount {
  std::string BankId;
  Currency CurrentBalance;
  std::vector<TForecastCheckLine> Lines;  // customer checks, then vendor checks, by Check_No
  Currency SumReceivable;
  Currency SumPayable;
  Currency EndingForecast;
};

TForecastByAccount ufForecastByAccount(const TBankAccount& Bank, const TBankBooks& Books, TDateTime AsOf);

// A line of the forecast by cash date: every outstanding check of the bank
// due on that date, added up and counted, whatever the batch table's order.
struct TForecastDateLine {
  std::string BankId;
  TDateTime CashDate = 0;
  Currency NotesReceivable;
  Currency NotesPayable;
  int NoOfCheckReceivable = 0;
  int NoOfCheckPayable = 0;
  Currency Balance;  // running balance after the line
};

struct TForecastByDate {
  std::string BankId;
  Currency CurrentBalance;
  std::vector<TForecastDateLine> Lines;  // by cash date
  Currency SumReceivable;
  Currency SumPayable;
  int CountReceivable = 0;
  int CountPayable = 0;
  Currency EndingForecast;
};

TForecastByDate ufForecastByDate(const TBankAccount& Bank, const TBankBooks& Books, TDateTime AsOf);

// The grand total of the forecast by bank account, over the banks that print
// (those with outstanding checks).
struct TForecastGrandTotal {
  Currency CurrentBalance;
  Currency EndingForecast;
  Currency Difference;  // ending forecasts less current balances
};

TForecastGrandTotal ufForecastGrandTotal(const std::vector<TForecastByAccount>& Banks);

TWorkTableDef ufForecastCheckTableDef();
TWorkTableDef ufForecastDateTableDef();
TWorkTableDef ufCurrentBalanceTableDef();

}  // namespace norvik
