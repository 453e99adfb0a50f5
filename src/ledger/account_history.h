#pragma once

// The period history of an account and the account inquiry of one month.
// History: 13 calendar months, from this month one year ago to this month,
// each with its opening balance, debits, credits and closing balance, from
// the journal lines of the account and, for a summary account, of all its
// sub-accounts; balances by the account's nature. Inquiry: the lines of one
// account dated in one calendar month that carry an amount.

#include <string>
#include <string_view>
#include <vector>

#include "ledger/chart_rules.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

struct THistoryRow {
  int Year = 0, Month = 0;     // calendar year and month
  std::string YearText;        // last two digits of the year
  std::string MonthText;       // two digits
  Currency BegBal, Debit, Credit, EndBal;
};

// One dated amount of a journal line.
struct TDatedAmount {
  TDateTime Date = 0;
  Currency Debit, Credit;
};

// The 13 rows, oldest first, for the month of Today. Lines dated after the
// last month appear in no row.
std::vector<THistoryRow> ufAccountHistory(const std::vector<TDatedAmount>& Lines, bool DebitNatured,
                                          TDateTime Today);

// The journal lines (JOURDT.DB) of the account at Index of Chart and, for a
// summary account, of its sub-accounts.
std::vector<TDatedAmount> ufAccountLines(const TChart& Chart, std::size_t Index);

// The first day of the month and the first day of the next month.
struct TMonthRange {
  TDateTime First = 0;
  TDateTime Next = 0;
};
TMonthRange ufMonthRange(int Year, int Month);

// One line of the inquiry.
struct TInquiryLine {
  std::string JourHdId, JourNo, JourType, JourDesc;
  TDateTime JourDate = 0;
  Currency Debit, Credit;
};
inline constexpr std::string_view kNoDrillDownBeginningBalance = "Can not drill down Beginning Balance!";

// The lines of AcctNo dated in the month (from its first day up to, not
// including, the first day of the next month) with a non-zero debit or
// credit, by date.
std::vector<TInquiryLine> ufAccountInquiry(std::string_view AcctNo, int Year, int Month);

// The period request the chart form hands to the inquiry, and its parts.
struct TInquiryRequest {
  std::string Year, Month, AcctNoName, BegBal, EndBal, AcctNo;
};
std::string ufInquiryRequestText(const TInquiryRequest& Request);
// Parses a request text that names "frmGlInqu"; false otherwise.
bool ufParseInquiryRequest(std::string_view Text, TInquiryRequest& Request);

}  // namespace norvik
