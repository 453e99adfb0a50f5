#pragma once

// Date text: a TDateTime to text in one of the TDateFormat layouts and back,
// era years of the Japanese and Taiwanese formats, the system short date text
// and the SQL form (year-MM-dd). A date text is three plain numbers (no leading
// zeros) in the format's order, joined by the system date separator; the zero
// date and earlier dates are the empty text.
//
// "System" is the program's own format settings (ProgramSettings().FormatSettings),
// never anything process-wide. Conversions give their empty value (empty
// text, 0, or the 1899-12-30 parts) instead of raising, except where a routine
// says otherwise.

#include <string>
#include <string_view>

#include "common/locale.h"
#include "platform/core/date_time.h"
#include "platform/data/date_text_hook.h"

namespace norvik {

// ---- Era years ----------------------------------------------------------------------

// dfJapan: below 1000 +1988, else +88; dfTaiwan: below 1000 +1911, else +11;
// other formats: 0..10 +2000, 11..99 +1900, others unchanged.
int ufToGregorianYear(int Year, TDateFormat Format);
// dfJapan: above 1000 -1988, else -88; dfTaiwan: above 1000 -1911, else -11;
// other formats as ufToGregorianYear. A year before the era's start gives a
// negative era year, which ufToGregorianYear turns back.
int ufToLocalYear(int Year, TDateFormat Format);

// ---- Date to text ---------------------------------------------------------------------

// Empty for Date <= 0; dfWin_Date: the system short date text.
std::string ufDateToText(TDateFormat Format, TDateTime Date);
std::string ufFormatDate(TDateFormat Format, TDateTime Date);
// Empty unless Year >= 1899, 1 <= Month <= 12 and 1 <= Day <= 31 (the day is
// not tested against the month, except under dfWin_Date).
std::string ufEncodeDateText(int Year, int Month, int Day, TDateFormat Format);
std::string ufTodayText(TDateFormat Format);
std::string ufDateToAmerican(TDateTime Date);
std::string ufDateToSQL(TDateTime Date);

// ---- Text to date ---------------------------------------------------------------------

// The three parts of a date text, the year Gregorian; 1899, 12, 30 when the
// text is empty or not a date. Month and day are not range-tested.
void upDecodeDateText(std::string_view Text, int& Year, int& Month, int& Day, TDateFormat Format);
// 0 for an empty text and for every text that is not a date.
TDateTime ufDateTextToDate(std::string_view Text, TDateFormat Format);
// Empty for an empty text and for a text that is not a date.
std::string ufDateTextToSQL(std::string_view Text, TDateFormat Format);

// ---- Between texts --------------------------------------------------------------------

std::string ufSysDateToFormat(std::string_view Text, TDateFormat Format);
std::string ufFormatToSysDate(std::string_view Text, TDateFormat Format);
std::string ufAmericanToFormat(std::string_view Text, TDateFormat Format);
std::string ufAmericanToSysDate(std::string_view Text);
// Reorders the parts from one format's order to another's, converting the year
// between era and Gregorian. A text with fewer than three parts shows
// "Invalid Date." and gives an empty text; a year that is not a number raises
// EConvertError when an era conversion needs it.
std::string ufConvertDateText(TDateFormat FromFormat, TDateFormat ToFormat, std::string_view Text);
// The TDateFormat of a date mask ("dd.MM.yyyy" gives df__DMY); a mask it does
// not understand shows a message and gives dfMDY.
TDateFormat ufGetDateFormatName(std::string_view Mask);

// ---- Small routines -------------------------------------------------------------------

// Text with "0" in front up to Width characters.
std::string ufPadZero(std::string_view Text, int Width);
// Every character of Text that is not a digit becomes Sep's first character.
void upUnifySeparators(std::string& Text, std::string_view Sep);
// Normalises the system short date format (a month of three or more M letters
// becomes "MM", a year of fewer than four y letters "yyyy"); returns true.
bool ufCheckShortDateFormat();

// The date field text hook of the program: date fields show and take their
// text in the program-wide date format gDateFormat.
class TProgramDateTextHook : public TDateTextHook {
 public:
  std::string DateToText(TDateTime value, const TFormatSettings& fs) const override;
  std::string TextToSysDate(std::string_view text, const TFormatSettings& fs) const override;
};

}  // namespace norvik
