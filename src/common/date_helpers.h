#pragma once

// Date parts, month lengths (Gregorian leap years), the fiscal-year test,
// date-text validation and a document's due date from its payment term.
// A date is a TDateTime (days since 1899-12-30).

#include <string_view>

#include "common/locale.h"
#include "platform/core/date_time.h"

namespace norvik {

class TDataSet;

// 'D' day, 'M' month, 'Y' year (upper case only); any other letter 0.
int ufDatePart(char Letter, TDateTime Date);
int ufYearOf(TDateTime Date);
int ufMonthOf(TDateTime Date);
// 31 for months 1, 3, 5, 7, 8, 10, 12; February 29 in a leap year, else 28;
// 30 for every other month number, including numbers outside 1..12.
int ufDaysInMonth(int Month, int Year);
// The same lengths, with the arguments the other way round.
int ufDaysOfMonth(int Year, int Month);
// Gregorian: divisible by 4, except centuries not divisible by 400.
bool ufIsLeapYear(int Year);
// True when Date lies in the fiscal year (starting in gFiscalYearStartingMonth)
// that contains RefDate; both bounds are midnight values and included. A
// starting month outside 1..12 counts as January.
bool ufInFiscalYear(TDateTime Date, TDateTime RefDate);
// An empty text is valid; otherwise true when the text is a date in DateFormat.
bool ufIsValidDate(std::string_view Text, TDateFormat DateFormat);
// The number after the first blank of the trimmed Term when that part, trimmed,
// is all digits ("NET 30" gives 30); 0 otherwise.
int ufGetTermDays(std::string_view Term);
// The due date of a document dated DocDate on Term whose due date is now
// CurrentDue (0: none): DocDate plus the days of the upper-cased, trimmed
// Term; for Taiwan (country 14) CurrentDue stays, and an empty one becomes
// today.
TDateTime ufDueDate(TDateTime DocDate, std::string_view Term, TDateTime CurrentDue);
// Sets Due_Date of the current row, which is in edit or insert, by
// ufDueDate from the date in DateFieldName and the row's Term.
void upSetDueDate(TDataSet* Table, std::string_view DateFieldName);

// The date a new record takes: Today when it is after the GL closing date,
// otherwise the day after the closing date (nothing may be dated on or
// before it). Both are taken as whole days.
TDateTime ufDefaultDocumentDate(TDateTime Today, TDateTime ClosingDate);
// The same for today's date and the program-wide gGLClosingDate.
TDateTime ufDefaultDocumentDate();

}  // namespace norvik
