#pragma once

// TFormatSettings: the class library's number, currency, date and time
// conventions. Every conversion routine takes one explicitly (there is no
// process-wide copy to swap): the program keeps the user's in its settings
// object, the engine builds one per language (TLanguageSettings derives from it).

#include <array>
#include <string>

namespace norvik {

struct TFormatSettings {
  std::string CurrencyString = "$";
  // Windows conventions: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int CurrencyFormat = 0;
  // Windows conventions 0..15: 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$",
  // 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $",
  // 14 "($ 1)", 15 "(1 $)".
  int NegCurrFormat = 0;
  char ThousandSeparator = ',';  // '\0': none
  char DecimalSeparator = '.';
  int CurrencyDecimals = 2;
  char DateSeparator = '/';
  // Printing and parsing of dates: the order of the first of d, m, y in it
  // decides how StrToDate reads the three numbers.
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM dd, yyyy";
  char TimeSeparator = ':';
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  // Sunday first.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  char ListSeparator = ',';
  // A year of one or two digits read by StrToDate goes into the century of
  // (CurrentYear - window), one century on when it falls before that year: in
  // 2026 with 50, "75" is 2075 and "76" is 1976. 0 keeps the current century.
  int TwoDigitYearCenturyWindow = 50;

  bool operator==(const TFormatSettings&) const = default;
};

// The default settings: English (United States), the values above.
const TFormatSettings& DefaultFormatSettings();

}  // namespace norvik
