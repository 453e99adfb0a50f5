/*
 * Converts between TDateTime values and date texts in the program's layouts, with era years for
 * the Japanese and Taiwanese ones. The public routines are thin: most fetch the program's format
 * settings through CheckedSystemSettings, which first normalises the short date format in place,
 * and pass them to file-local functions that take the settings as a parameter. The date field hook
 * calls the same local functions with a normalised copy of the settings it is given. Splitting and
 * joining both go through DateFormatOrder, so one structure of three texts serves the year-first,
 * day-first and month-first orders.
 */
#include "common/date_text.h"

#include <cstdio>
#include <utility>

#include "common/notices.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

bool IsEraFormat(TDateFormat format) { return format == dfJapan || format == dfTaiwan; }

// lower must be a lower-case letter; its capital is found by the ASCII offset, so 'm' matches both
// 'm' and 'M'.
bool IsLetter(char c, char lower) { return c == lower || c == lower - 'a' + 'A'; }

// A month of three or more letters becomes "MM", a year of fewer than four "yyyy";
// quoted literals stay.
std::string NormaliseShortDateFormat(std::string_view format) {
  std::string result;
  for (std::size_t i = 0; i < format.size();) {
    char c = format[i];
    if (c == '"' || c == '\'') {
      // The slice keeps both quotes; a quote that is never closed takes the rest of the format
      // with it, unchanged.
      std::size_t end = format.find(c, i + 1);
      end = end == std::string_view::npos ? format.size() : end + 1;
      result.append(format.substr(i, end - i));
      i = end;
      continue;
    }
    if (IsLetter(c, 'm') || IsLetter(c, 'y')) {
      char lower = IsLetter(c, 'm') ? 'm' : 'y';
      std::size_t run = i;
      while (run < format.size() && IsLetter(format[run], lower)) ++run;
      // The run is judged as a whole: "mmm d, yy" becomes "MM d, yyyy", while "m" and "mm" stay as
      // they are.
      std::size_t length = run - i;
      if (lower == 'm' && length >= 3) {
        result += "MM";
      } else if (lower == 'y' && length < 4) {
        result += "yyyy";
      } else {
        result.append(format.substr(i, length));
      }
      i = run;
      continue;
    }
    result += c;
    ++i;
  }
  return result;
}

// The program's format settings, normalised for date texts.
const TFormatSettings& CheckedSystemSettings() {
  // This changes the shared settings themselves, so it has to run before the reference is used.
  ufCheckShortDateFormat();
  return ProgramSettings().FormatSettings;
}

// Works on a copy, so the settings passed in keep their own ShortDateFormat.
TFormatSettings NormalisedCopy(const TFormatSettings& fs) {
  TFormatSettings copy = fs;
  copy.ShortDateFormat = NormaliseShortDateFormat(fs.ShortDateFormat);
  return copy;
}

std::string SeparatorOf(const TFormatSettings& fs) { return std::string(1, fs.DateSeparator); }

struct DateParts {
  std::string Year, Month, Day;
};

// The three texts of a date taken in the format's order.
DateParts PartsInOrder(TDateFormat format, std::string first, std::string second,
                       std::string third) {
  switch (DateFormatOrder(format)) {
    case TDatePartOrder::YMD:
      return {std::move(first), std::move(second), std::move(third)};
    case TDatePartOrder::DMY:
      return {std::move(third), std::move(second), std::move(first)};
    case TDatePartOrder::MDY:
      break;
  }
  // Month-first order: "4", "15", "2024" become Year 2024, Month 4 and Day 15.
  return {std::move(third), std::move(first), std::move(second)};
}

// The three texts joined by sep in the format's order.
std::string JoinInOrder(TDateFormat format, const DateParts& parts, const std::string& sep) {
  switch (DateFormatOrder(format)) {
    case TDatePartOrder::YMD:
      return parts.Year + sep + parts.Month + sep + parts.Day;
    case TDatePartOrder::DMY:
      return parts.Day + sep + parts.Month + sep + parts.Year;
    case TDatePartOrder::MDY:
      break;
  }
  return parts.Month + sep + parts.Day + sep + parts.Year;
}

std::string EncodeDateText(int year, int month, int day, TDateFormat format,
                           const TFormatSettings& fs) {
  if (year < 1899 || month < 1 || month > 12 || day < 1 || day > 31) return {};
  if (format == dfWin_Date) {
    TDateTime date;
    return TryEncodeDate(year, month, day, date) ? DateToStr(date, fs) : std::string();
  }
  // The year goes out as the format counts it: 2024 under dfTaiwan is 2024 - 1911 = 113.
  DateParts parts{std::to_string(ufToLocalYear(year, format)), std::to_string(month),
                  std::to_string(day)};
  return JoinInOrder(format, parts, SeparatorOf(fs));
}

std::string DateToText(TDateFormat format, TDateTime date, const TFormatSettings& fs) {
  // The negated test also catches a NaN, which compares false with any number.
  if (!(date > 0)) return {};
  // A date that the platform routines refuse by raising ends as the empty text, the same answer as
  // no date.
  try {
    if (format == dfWin_Date) return DateToStr(date, fs);
    int year, month, day;
    DecodeDate(date, year, month, day);
    return EncodeDateText(year, month, day, format, fs);
  } catch (...) {
    return {};
  }
}

void DecodeDateText(std::string_view text, int& year, int& month, int& day, TDateFormat format,
                    const TFormatSettings& fs) {
  // These are the parts of TDateTime 0. They are replaced only after the text has been read in
  // full, so an early return leaves the three together as the answer for "not a date".
  year = 1899;
  month = 12;
  day = 30;
  if (text.empty()) return;
  std::string rest(text);
  std::string sep = SeparatorOf(fs);
  // Only a text without the system separator is rewritten: with '/' in the settings "5.3.2024"
  // becomes "5/3/2024", while a text that already holds a '/' is split as it stands.
  if (rest.find(sep) == std::string::npos) upUnifySeparators(rest, sep);
  if (format == dfWin_Date) {
    TDateTime date;
    if (TryStrToDate(rest, date, fs)) DecodeDate(date, year, month, day);
    return;
  }
  // Each call takes the front item off rest, so the three must run in this order.
  std::string first = ufGetNextItem(rest, sep);
  std::string second = ufGetNextItem(rest, sep);
  std::string third = ufGetNextItem(rest, sep);
  if (first.empty() || second.empty() || third.empty()) return;
  DateParts parts = PartsInOrder(format, first, second, third);
  // The numbers go into locals first, so a part that is not a number cannot leave the results half
  // written.
  int y, m, d;
  if (!TryStrToInt(parts.Year, y) || !TryStrToInt(parts.Month, m) || !TryStrToInt(parts.Day, d)) {
    return;
  }
  year = ufToGregorianYear(y, format);
  month = m;
  day = d;
}

TDateTime DateTextToDate(std::string_view text, TDateFormat format, const TFormatSettings& fs) {
  if (text.empty()) return 0;
  TDateTime date = 0;
  if (format == dfWin_Date) return TryStrToDate(text, date, fs) ? DateOf(date) : 0;
  int year, month, day;
  DecodeDateText(text, year, month, day, format, fs);
  // A text that could not be decoded arrives here as 1899-12-30 and encodes to 0; a day that does
  // not exist, such as 31 April, fails to encode and gives 0 too.
  return TryEncodeDate(year, month, day, date) ? DateOf(date) : 0;
}

std::string FormatToSysDate(std::string_view text, TDateFormat format, const TFormatSettings& fs) {
  TDateTime date = DateTextToDate(text, format, fs);
  return date == 0 ? std::string() : DateToStr(date, fs);
}

// A date mask's order with its separator: '/' gives the first, '-' the second,
// '.' the third of the three formats.
TDateFormat FormatOfSeparator(char separator, TDateFormat slash, TDateFormat dash,
                              TDateFormat dot) {
  return separator == '/' ? slash : (separator == '-' ? dash : dot);
}

bool HasLetter(std::string_view text, char lower) {
  for (char c : text) {
    if (IsLetter(c, lower)) return true;
  }
  return false;
}

}  // namespace

// ---- Era years --------------------------------------------------------------------------

int ufToGregorianYear(int Year, TDateFormat Format) {
  switch (Format) {
    case dfJapan:
      return Year < 1000 ? Year + 1988 : Year + 88;
    case dfTaiwan:
      return Year < 1000 ? Year + 1911 : Year + 11;
    default:
      // Two-digit years split between 10 and 11: 10 becomes 2010, 11 becomes 1911.
      if (Year >= 0 && Year <= 10) return Year + 2000;
      if (Year >= 11 && Year <= 99) return Year + 1900;
      return Year;
  }
}

int ufToLocalYear(int Year, TDateFormat Format) {
  switch (Format) {
    case dfJapan:
      // The reverse of ufToGregorianYear: 2024 gives 36, and 36 + 1988 is 2024 again.
      return Year > 1000 ? Year - 1988 : Year - 88;
    case dfTaiwan:
      return Year > 1000 ? Year - 1911 : Year - 11;
    default:
      return ufToGregorianYear(Year, Format);
  }
}

// ---- Date to text -----------------------------------------------------------------------

std::string ufDateToText(TDateFormat Format, TDateTime Date) {
  return DateToText(Format, Date, CheckedSystemSettings());
}

std::string ufFormatDate(TDateFormat Format, TDateTime Date) { return ufDateToText(Format, Date); }

std::string ufEncodeDateText(int Year, int Month, int Day, TDateFormat Format) {
  return EncodeDateText(Year, Month, Day, Format, CheckedSystemSettings());
}

std::string ufTodayText(TDateFormat Format) {
  if (Format == dfWin_Date) return DateToStr(Date(), CheckedSystemSettings());
  return ufDateToText(Format, Date());
}

std::string ufDateToAmerican(TDateTime Date) { return ufDateToText(dfAmerican, Date); }

// Uses no format settings, so 5 March 2024 is 2024-03-05 whatever separator or order the program
// has. The zero date is not made empty here; ufDateTextToSQL tests for it before calling.
std::string ufDateToSQL(TDateTime Date) {
  int year, month, day;
  DecodeDate(Date, year, month, day);
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", year, month, day);
  return text;
}

// ---- Text to date -----------------------------------------------------------------------

void upDecodeDateText(std::string_view Text, int& Year, int& Month, int& Day, TDateFormat Format) {
  DecodeDateText(Text, Year, Month, Day, Format, CheckedSystemSettings());
}

TDateTime ufDateTextToDate(std::string_view Text, TDateFormat Format) {
  return DateTextToDate(Text, Format, CheckedSystemSettings());
}

std::string ufDateTextToSQL(std::string_view Text, TDateFormat Format) {
  TDateTime date = ufDateTextToDate(Text, Format);
  return date == 0 ? std::string() : ufDateToSQL(date);
}

// ---- Between texts ----------------------------------------------------------------------

std::string ufSysDateToFormat(std::string_view Text, TDateFormat Format) {
  if (Text.empty()) return {};
  const TFormatSettings& fs = CheckedSystemSettings();
  TDateTime date;
  return TryStrToDate(Text, date, fs) ? DateToText(Format, date, fs) : std::string();
}

std::string ufFormatToSysDate(std::string_view Text, TDateFormat Format) {
  return FormatToSysDate(Text, Format, CheckedSystemSettings());
}

std::string ufAmericanToFormat(std::string_view Text, TDateFormat Format) {
  // Going through a date value means that a text which is not a date becomes 0 and then the empty
  // text.
  return ufDateToText(Format, ufDateTextToDate(Text, dfAmerican));
}

std::string ufAmericanToSysDate(std::string_view Text) {
  return ufFormatToSysDate(Text, dfAmerican);
}

std::string ufConvertDateText(TDateFormat FromFormat, TDateFormat ToFormat, std::string_view Text) {
  if (Text.empty()) return {};
  const TFormatSettings& fs = CheckedSystemSettings();
  std::string rest(Text);
  std::string parts[3];
  // Unlike DecodeDateText, this does not unify separators first, so the text must already use the
  // system one.
  for (std::string& part : parts) part = ufGetToken(rest, fs.DateSeparator);
  if (parts[0].empty() || parts[1].empty() || parts[2].empty()) {
    ShowNotice(TNoticeKind::Message, "Invalid Date.");
    return {};
  }
  DateParts date = PartsInOrder(FromFormat, parts[0], parts[1], parts[2]);
  // The year is converted when just one side counts by era: 113 from dfTaiwan to dfAmerican
  // becomes 2024. Between two formats without an era its text is carried over without being read
  // as a number.
  if (IsEraFormat(FromFormat) && !IsEraFormat(ToFormat)) {
    date.Year = std::to_string(ufToGregorianYear(StrToInt(date.Year), FromFormat));
  } else if (!IsEraFormat(FromFormat) && IsEraFormat(ToFormat)) {
    date.Year = std::to_string(ufToLocalYear(StrToInt(date.Year), ToFormat));
  }
  return JoinInOrder(ToFormat, date, SeparatorOf(fs));
}

TDateFormat ufGetDateFormatName(std::string_view Mask) {
  // Read directly from the settings: CheckedSystemSettings would turn a three-letter month into
  // "MM" before the test below could see it.
  const std::string& system = ProgramSettings().FormatSettings.ShortDateFormat;
  if (UpperCase(system).find("MMM") != std::string::npos) {
    ShowNotice(TNoticeKind::Message, "Unsupported date format... " + system + "\r\r" +
                                         "Please set it to mm/dd/yyyy in Win95 Regional Setting.");
    return dfMDY;
  }
  char separator = '\0';
  // The first candidate found anywhere in the mask wins, so a mask with both '/' and '.' counts as
  // a slash mask.
  for (char candidate : {'/', '-', '.'}) {
    if (Mask.find(candidate) != std::string_view::npos) {
      separator = candidate;
      break;
    }
  }
  if (separator == '\0') {
    ShowNotice(TNoticeKind::Message,
               "For Developer only, ufGetDateFormatName error... Unknown date seperator...");
    return dfMDY;
  }
  std::string rest(Mask);
  std::string sep(1, separator);
  std::string first = ufGetNextItem(rest, sep);
  std::string second = ufGetNextItem(rest, sep);
  // A rule names the letters expected in the first and second part and the result for each
  // separator. "yyyy-MM-dd" has y first and M second, so the Dash column gives df_YMD; the third
  // part is not looked at.
  struct Rule {
    char First, Second;
    TDateFormat Slash, Dash, Dot;
  };
  static constexpr Rule kRules[] = {
      {'d', 'm', dfDMY, df_DMY, df__DMY},
      {'m', 'd', dfMDY, df_MDY, df__MDY},
      {'y', 'm', dfYMD, df_YMD, df__YMD},
  };
  for (const Rule& rule : kRules) {
    if (!HasLetter(first, rule.First)) continue;
    // Once the first part has matched, a wrong second part, as in "dd/yyyy/MM", ends the search
    // with a notice.
    if (HasLetter(second, rule.Second)) {
      return FormatOfSeparator(separator, rule.Slash, rule.Dash, rule.Dot);
    }
    ShowNotice(TNoticeKind::Message, "For Developer only, ufGetDateFormatName error...");
    return dfMDY;
  }
  ShowNotice(TNoticeKind::Message,
             "For Developer only, ufGetDateFormatName error... Unknown date format...");
  return dfMDY;
}

// ---- Small routines ---------------------------------------------------------------------

std::string ufPadZero(std::string_view Text, int Width) {
  std::string result(Text);
  // Width is tested before the cast, because a negative value would turn into a huge size.
  if (Width > 0 && result.size() < static_cast<std::size_t>(Width)) {
    result.insert(0, Width - result.size(), '0');
  }
  return result;
}

void upUnifySeparators(std::string& Text, std::string_view Sep) {
  if (Text.empty() || Sep.empty()) return;
  // Characters are replaced one for one, so the length stays the same and ", " becomes two
  // separators.
  for (char& c : Text) {
    if (c < '0' || c > '9') c = Sep.front();
  }
}

bool ufCheckShortDateFormat() {
  std::string& format = ProgramSettings().FormatSettings.ShortDateFormat;
  format = NormaliseShortDateFormat(format);
  return true;
}

// ---- The date field hook ------------------------------------------------------------------

std::string TProgramDateTextHook::DateToText(TDateTime value, const TFormatSettings& fs) const {
  // The qualified name reaches the namespace's function; a plain DateToText would find this member
  // instead.
  return norvik::DateToText(ProgramSettings().gDateFormat, value, NormalisedCopy(fs));
}

std::string TProgramDateTextHook::TextToSysDate(std::string_view text,
                                                const TFormatSettings& fs) const {
  return FormatToSysDate(text, ProgramSettings().gDateFormat, NormalisedCopy(fs));
}

}  // namespace norvik
