#pragma once

// Small routines that reports, graphs and the scope dialogs share: fiscal
// arithmetic on the company's first fiscal month (gFiscalYearStartingMonth;
// a month outside 1..12 counts as January), whether last year's journals are
// in the history table, display texts of transaction types, the check of a
// typed date, and the value bounds of a chart axis. "Today" is the program
// clock's.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

// The calendar year in which the current fiscal year began.
int ufCurrentFiscalYear();
// The calendar month lies in the current fiscal year.
bool ufInCurrentFiscalYear(int Month, int Year);
// The fiscal period 1..12 of a calendar month.
int ufMonthToFiscalPeriod(int Month);
// A fiscal period of the current fiscal year to its calendar month (in
// Period) and year.
void upFiscalPeriodToMonth(int& Period, int& Year);

// True when the company's JourHidt table exists, the first fiscal month is
// 1..12 and "LastYearEndCloseDate" (a day number) is on or after the first
// day of the current fiscal year. An error shows "UsysRpt.ufDataInJourhidt
// error..." and gives false. The statements and the master forms ask this
// one routine.
bool ufDataInJourhidt();

// Turns an English text into the program's language; forms pass the
// dictionary's ufTranslateText, an empty one keeps the English.
using TCaptionTranslator = std::function<std::string(std::string_view)>;
// "Invoice", "Credit Memo", "Receive", "AP EXPENSE", "Debit Memo",
// "Beginning Balance" for the six types (any case), translated; any other
// type as it is.
std::string ufTranTypeCaption(std::string_view TranType, const TCaptionTranslator& Translate = {});

// A typed date in the company date format, read part by part against the
// format's edit mask: true with Normalised month/day/year as typed (12/31/98);
// otherwise "Invalid date input!" is shown, the result is false and
// Normalised empty.
bool ufCheckDateText(std::string_view Text, std::string& Normalised);

// Bounds of a chart axis over the first Count values: the largest, or 10 when
// none is above 0; the smallest, or -10 when none is below 0.
double ufMaxChartValue(const std::vector<double>& Values, int Count);
double ufMinChartValue(const std::vector<double>& Values, int Count);

// Does nothing; the graph setup calls it when it is deactivated.
void upDoNothing();

}  // namespace norvik
