/*
 * Takes TDateTime values apart, measures months, tests whether a date lies in a fiscal year, and
 * derives due dates and default dates for documents. The routines build on one another: year and
 * month come through the one date-part switch, and the fiscal-year test uses the month lengths to
 * find its closing day. The starting month, country, format settings and closing date are read
 * from ProgramSettings() at the time of the call, so a changed setting takes effect at once.
 */
#include "common/date_helpers.h"

#include <cmath>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/data/dataset.h"

namespace norvik {

int ufDatePart(char Letter, TDateTime Date) {
  int year, month, day;
  DecodeDate(Date, year, month, day);
  switch (Letter) {
    case 'D':
      return day;
    case 'M':
      return month;
    case 'Y':
      return year;
    default:
      return 0;
  }
}

int ufYearOf(TDateTime Date) { return ufDatePart('Y', Date); }

int ufMonthOf(TDateTime Date) { return ufDatePart('M', Date); }

int ufDaysInMonth(int Month, int Year) {
  switch (Month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 2:
      return ufIsLeapYear(Year) ? 29 : 28;
    default:
      return 30;
  }
}

int ufDaysOfMonth(int Year, int Month) { return ufDaysInMonth(Month, Year); }

bool ufIsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

bool ufInFiscalYear(TDateTime Date, TDateTime RefDate) {
  int start = ProgramSettings().gFiscalYearStartingMonth;
  int year = ufYearOf(RefDate);
  int month = ufMonthOf(RefDate);
  int firstYear = year;
  int firstMonth = 1;
  // With start 4 and a RefDate in February 2024, month 2 is below 4, so firstYear becomes 2023 and
  // the year runs from 2023-04-01 to 2024-03-31.
  if (start > 1 && start <= 12) {
    firstMonth = start;
    if (month < start) firstYear = year - 1;
  }
  // The last month is the one before the first, a year on (December for January).
  int lastYear = firstMonth == 1 ? firstYear : firstYear + 1;
  int lastMonth = firstMonth == 1 ? 12 : firstMonth - 1;
  TDateTime first, last;
  if (!TryEncodeDate(firstYear, firstMonth, 1, first) ||
      !TryEncodeDate(lastYear, lastMonth, ufDaysOfMonth(lastYear, lastMonth), last)) {
    return false;
  }
  return first <= Date && Date <= last;
}

bool ufIsValidDate(std::string_view Text, TDateFormat DateFormat) {
  if (Text.empty()) return true;
  TDateTime date;
  return TryStrToDate(ufFormatToSysDate(Text, DateFormat), date,
                      ProgramSettings().FormatSettings);
}

int ufGetTermDays(std::string_view Term) {
  std::string term = Trim(Term);
  std::size_t blank = term.find(' ');
  if (blank == std::string::npos) return 0;
  std::string days = Trim(std::string_view(term).substr(blank + 1));
  int value = 0;
  // "2/10 NET 30" leaves "NET 30" after the first blank, which is not all digits, so it gives 0; a
  // sign is refused in the same way.
  if (days.empty() || days.find_first_not_of("0123456789") != std::string::npos ||
      !TryStrToInt(days, value)) {
    return 0;
  }
  return value;
}

TDateTime ufDueDate(TDateTime DocDate, std::string_view Term, TDateTime CurrentDue) {
  if (ProgramSettings().gCountry == kCountryTaiwan) return CurrentDue == 0 ? Date() : CurrentDue;
  return DocDate + ufGetTermDays(UpperCase(Trim(Term)));
}

void upSetDueDate(TDataSet* Table, std::string_view DateFieldName) {
  TField* dueDate = Table->FieldByName("Due_Date");
  const TDateTime current = dueDate->IsNull() ? 0 : dueDate->AsDateTime();
  const TDateTime due =
      ufDueDate(Table->FieldByName(DateFieldName)->AsDateTime(), Table->FieldByName("Term")->AsString(), current);
  // A null field was read as 0, so a computed due date of 0 would look unchanged; the IsNull test
  // still writes it.
  if (due != current || dueDate->IsNull()) dueDate->SetAsDateTime(due);
}

TDateTime ufDefaultDocumentDate(TDateTime Today, TDateTime ClosingDate) {
  const TDateTime today = std::floor(Today);
  // Dropping the time of day makes closing 45000.6 and today 45000.9 the same day, which gives
  // 45001.
  const TDateTime closing = std::floor(ClosingDate);
  return today > closing ? today : closing + 1;
}

TDateTime ufDefaultDocumentDate() {
  return ufDefaultDocumentDate(Date(), ProgramSettings().gGLClosingDate);
}

}  // namespace norvik
