/*
 * Supplies the formats, separators and names of a language and uses them to convert dates, times
 * and timestamps between stored numbers, TDateTime and text. BuildLanguageSettings has a fixed set
 * for language 0; for other languages TIcuLocaleItems translates ICU patterns into locale items,
 * and an item it cannot deliver falls back to a default. Stored dates are day numbers, times are
 * milliseconds since midnight, and timestamps are milliseconds counted in a double. Conversions to
 * and from text pass through TDateTime, with exceptions from the library's printers and parsers
 * turned into empty text or false. The resulting settings are passed in by the caller, so no state
 * is shared between calls.
 */
#include "engine/storage/language_settings.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/field_types.h"
#include "engine/storage/locale_text.h"
#include "engine/storage/value_text.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// Longest text that the date and time parsers are given, as in a short string.
constexpr std::size_t kMaxValueText = 255;
// The last day a date may have: 31 December 9999.
constexpr std::int32_t kLastDay = 3652059;

// ---- Locale items from ICU ----------------------------------------------------

// One field or literal of an ICU date or time pattern.
struct TPatternPart {
  // A field carries its letter and repeat count and leaves Literal empty; literal text does the
  // reverse. Code that looks for separators relies on this.
  char16_t Letter = 0;  // 0 for literal text
  int Count = 0;
  std::u16string Literal;
};

bool IsPatternLetter(char16_t C) {
  return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

// Splits a pattern into runs of one repeated letter and the text between them. Neighbouring quoted
// and unquoted text joins into one literal, so "d. MMM" gives d, ". " and MMM. Two apostrophes
// stand for one, inside or outside quotes.
std::vector<TPatternPart> SplitPattern(const std::u16string& Pattern) {
  std::vector<TPatternPart> parts;
  auto addLiteral = [&parts](char16_t C) {
    // A new part starts only after a field, so two literals never stand side by side.
    if (parts.empty() || parts.back().Letter != 0) parts.emplace_back();
    parts.back().Literal += C;
  };
  for (std::size_t i = 0; i < Pattern.size();) {
    const char16_t c = Pattern[i];
    if (c == u'\'') {
      if (i + 1 < Pattern.size() && Pattern[i + 1] == u'\'') {
        addLiteral(u'\'');
        i += 2;
        continue;
      }
      for (++i; i < Pattern.size(); ++i) {
        if (Pattern[i] == u'\'') {
          if (i + 1 < Pattern.size() && Pattern[i + 1] == u'\'') {
            addLiteral(u'\'');
            ++i;
            continue;
          }
          break;
        }
        addLiteral(Pattern[i]);
      }
      // Steps over the closing quote; when the quote is never closed, the loop has already reached
      // the end and the outer loop stops.
      ++i;
    } else if (IsPatternLetter(c)) {
      std::size_t j = i;
      while (j < Pattern.size() && Pattern[j] == c) ++j;
      parts.push_back({c, static_cast<int>(j - i), {}});
      i = j;
    } else {
      addLiteral(c);
      ++i;
    }
  }
  return parts;
}

bool IsSpace16(char16_t C) {
  return C == u' ' || C == u'\u00A0' || C == u'\u202F';
}

std::u16string TrimSpaces(std::u16string S) {
  while (!S.empty() && IsSpace16(S.back())) S.pop_back();
  while (!S.empty() && IsSpace16(S.front())) S.erase(S.begin());
  return S;
}

// An ICU date pattern in the library's format syntax: years always with four
// digits (so printed dates read back in any century), day names as ddd/dddd,
// literal letters and text beyond ASCII quoted; eras and other fields the
// library lacks are dropped.
std::u16string DatePatternToFormat(const std::u16string& Pattern) {
  std::u16string out;
  for (const TPatternPart& part : SplitPattern(Pattern)) {
    switch (part.Letter) {
      case 0: {
        // Letters and characters beyond ASCII are quoted, so that neither they
        // nor a trail byte of a double-byte character read as a format letter.
        const bool quote = std::any_of(part.Literal.begin(), part.Literal.end(),
                                       [](char16_t C) { return IsPatternLetter(C) || C >= 0x80; });
        if (quote) {
          out += u'\'';
          out += part.Literal;
          out += u'\'';
        } else {
          out += part.Literal;
        }
        break;
      }
      case u'y':
      case u'Y':
      case u'u':
        // The count is ignored on purpose: "M/d/yy" becomes "M/d/yyyy".
        out += u"yyyy";
        break;
      case u'M':
      case u'L':
        // ICU's five-letter narrow month has no counterpart here, so it becomes the full name
        // MMMM.
        out.append(static_cast<std::size_t>(std::min(part.Count, 4)), u'M');
        break;
      case u'd':
        out.append(static_cast<std::size_t>(std::min(part.Count, 2)), u'd');
        break;
      case u'E':
      case u'c':
      case u'e':
        out += part.Count <= 3 ? u"ddd" : u"dddd";
        break;
      default:
        break;
    }
  }
  // A dropped field can leave its blank behind: "MM/dd/y G" first yields "MM/dd/yyyy ", and
  // trimming removes the trailing blank.
  return TrimSpaces(out);
}

// The literal between the first two fields of a pattern, blanks trimmed.
std::u16string SeparatorAfterFirstField(const std::vector<TPatternPart>& Parts) {
  // Writing the bound as i + 2 keeps the unsigned arithmetic from wrapping when there are fewer
  // than three parts. "HH:mm:ss" gives ":", and "d. M. y" gives "." once trimmed.
  for (std::size_t i = 0; i + 2 < Parts.size(); ++i) {
    if (Parts[i].Letter != 0 && Parts[i + 1].Letter == 0 && Parts[i + 2].Letter != 0) {
      return TrimSpaces(Parts[i + 1].Literal);
    }
  }
  return {};
}

// Returns a pointer into Parts, which the caller must keep alive while using it; null when the
// pattern has no hour.
const TPatternPart* FindHourField(const std::vector<TPatternPart>& Parts) {
  for (const TPatternPart& part : Parts) {
    if (part.Letter == u'H' || part.Letter == u'h' || part.Letter == u'k' || part.Letter == u'K') {
      return &part;
    }
  }
  return nullptr;
}

// The shape of a currency pattern: '$' symbol, '1' number, '-' sign, ' ' blank,
// parentheses; every other character dropped.
std::string CurrencyShape(const std::u16string& Pattern) {
  std::string shape;
  bool inNumber = false;
  for (const TPatternPart& part : SplitPattern(Pattern)) {
    for (char16_t c : part.Literal) {
      const bool numberChar =
          c == u'#' || c == u'0' || c == u',' || c == u'.' || (c >= u'1' && c <= u'9');
      if (numberChar) {
        // A whole run of digits and separators counts as one number, so "#,##0.00 ¤" reduces to "1
        // $".
        if (!inNumber) shape += '1';
        inNumber = true;
        continue;
      }
      inNumber = false;
      if (c == u'\u00A4') {
        shape += '$';
      } else if (c == u'-' || c == u'\u2212') {
        shape += '-';
      } else if (c == u'(' || c == u')') {
        shape += static_cast<char>(c);
      } else if (IsSpace16(c)) {
        shape += ' ';
      }
    }
  }
  return shape;
}

// The position in Shapes is the resulting format number, so the order of the lists passed in
// carries meaning. An unknown shape gives -1.
int ShapeIndex(const std::string& Shape, std::initializer_list<std::string_view> Shapes) {
  int index = 0;
  for (std::string_view s : Shapes) {
    if (Shape == s) return index;
    ++index;
  }
  return -1;
}

std::u16string ToU16(const icu::UnicodeString& S) {
  return std::u16string(S.getBuffer(), static_cast<std::size_t>(S.length()));
}

// Locale items of one ICU locale, as texts in the language's code page.
class TIcuLocaleItems {
 public:
  TIcuLocaleItems(const char* LocaleName, CodePageId CodePage)
      : locale_(LocaleName), codePage_(CodePage) {
    UErrorCode status = U_ZERO_ERROR;
    symbols_ = std::make_unique<icu::DecimalFormatSymbols>(locale_, status);
    if (U_FAILURE(status)) symbols_.reset();
    // ICU calls do nothing when handed a failed status, so it is reset before each load; otherwise
    // one failure would take the later sources with it.
    status = U_ZERO_ERROR;
    currency_.reset(icu::NumberFormat::createCurrencyInstance(locale_, status));
    if (U_FAILURE(status)) currency_.reset();
    status = U_ZERO_ERROR;
    dateSymbols_ = std::make_unique<icu::DateFormatSymbols>(locale_, status);
    if (U_FAILURE(status)) dateSymbols_.reset();
    shortDate_ = PatternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale_));
    longDate_ = PatternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale_));
    time_ = PatternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale_));
  }

  std::optional<std::string> Read(TLocaleItem Item, int Index) const {
    switch (Item) {
      case TLocaleItem::SCurrency:
        return Symbol(icu::DecimalFormatSymbols::kCurrencySymbol);
      case TLocaleItem::ICurrency:
        return CurrencyFormatItem();
      case TLocaleItem::INegCurr:
        return NegCurrFormatItem();
      case TLocaleItem::SThousand:
        return Symbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
      case TLocaleItem::SDecimal:
        return Symbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
      case TLocaleItem::ICurrDigits:
        if (!currency_) return std::nullopt;
        return std::to_string(currency_->getMinimumFractionDigits());
      case TLocaleItem::SDate:
        if (shortDate_.empty()) return std::nullopt;
        // A pattern without a separator gives an empty text, not nullopt, so the settings end up
        // with '\0' rather than the default.
        return Convert(SeparatorAfterFirstField(SplitPattern(shortDate_)));
      case TLocaleItem::SShortDate:
        if (shortDate_.empty()) return std::nullopt;
        return Convert(DatePatternToFormat(shortDate_));
      case TLocaleItem::SLongDate:
        if (longDate_.empty()) return std::nullopt;
        return Convert(DatePatternToFormat(longDate_));
      case TLocaleItem::STime:
        if (time_.empty()) return std::nullopt;
        return Convert(SeparatorAfterFirstField(SplitPattern(time_)));
      case TLocaleItem::S1159:
      case TLocaleItem::S2359:
        return AmPm(Item == TLocaleItem::S1159 ? 0 : 1);
      case TLocaleItem::ITLZero:
      case TLocaleItem::ITime: {
        // An empty time pattern has no parts and so no hour field, which leads to nullopt without
        // a separate test.
        const std::vector<TPatternPart> parts = SplitPattern(time_);
        const TPatternPart* hour = FindHourField(parts);
        if (hour == nullptr) return std::nullopt;
        // Two hour letters mean a leading zero: "HH:mm:ss" gives "1" and "h:mm:ss a" gives "0".
        if (Item == TLocaleItem::ITLZero) return hour->Count >= 2 ? "1" : "0";
        // H and k are ICU's 24-hour letters; h and K belong to the 12-hour clock.
        return hour->Letter == u'H' || hour->Letter == u'k' ? "1" : "0";
      }
      case TLocaleItem::SAbbrevMonthName:
      case TLocaleItem::SMonthName:
        return MonthName(Item == TLocaleItem::SAbbrevMonthName, Index);
      case TLocaleItem::SAbbrevDayName:
      case TLocaleItem::SDayName:
        return DayName(Item == TLocaleItem::SAbbrevDayName, Index);
    }
    return std::nullopt;
  }

 private:
  // Takes ownership of Format, so the object is freed on each path. A null pointer or a format
  // that is not pattern-based fails the cast and gives an empty pattern.
  static std::u16string PatternOf(icu::DateFormat* Format) {
    std::unique_ptr<icu::DateFormat> owned(Format);
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(owned.get());
    if (simple == nullptr) return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return ToU16(pattern);
  }

  // The text in the code page; nullopt when the code page cannot hold it.
  std::optional<std::string> Convert(std::u16string Text) const {
    // A narrow no-break space is held as the no-break space the code pages know.
    std::replace(Text.begin(), Text.end(), u'\u202F', u'\u00A0');
    try {
      std::string bytes = Utf16ToCodePage(Text, codePage_);
      // A question mark that was not in the source text stands for a character the code page
      // lacks. Comparing the counts detects that while still allowing texts that contain a real
      // '?'.
      if (std::count(bytes.begin(), bytes.end(), '?') !=
          std::count(Text.begin(), Text.end(), u'?')) {
        return std::nullopt;
      }
      return bytes;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  std::optional<std::string> Symbol(icu::DecimalFormatSymbols::ENumberFormatSymbol Which) const {
    if (!symbols_) return std::nullopt;
    return Convert(ToU16(symbols_->getSymbol(Which)));
  }

  std::u16string CurrencyPattern(bool Negative) const {
    auto* decimal = dynamic_cast<const icu::DecimalFormat*>(currency_.get());
    if (decimal == nullptr) return {};
    icu::UnicodeString text;
    decimal->toPattern(text);
    const std::u16string pattern = ToU16(text);
    const std::size_t semicolon = pattern.find(u';');
    if (semicolon == std::u16string::npos) {
      // Without a negative half after a semicolon, ICU puts a minus sign before the positive
      // pattern, and the same is done here.
      return Negative ? u"-" + pattern : pattern;
    }
    // For "¤#,##0.00;(¤#,##0.00)" the negative half is "(¤#,##0.00)", which reduces to "($1)" and
    // format 0.
    return Negative ? pattern.substr(semicolon + 1) : pattern.substr(0, semicolon);
  }

  std::optional<std::string> CurrencyFormatItem() const {
    // The list order defines the result: symbol before the number is 0, after it 1, and the same
    // two with a blank are 2 and 3.
    const int index = ShapeIndex(CurrencyShape(CurrencyPattern(false)), {"$1", "1$", "$ 1", "1 $"});
    if (index < 0) return std::nullopt;
    return std::to_string(index);
  }

  std::optional<std::string> NegCurrFormatItem() const {
    // Sixteen shapes numbered from 0; "-1 $", for example, is 8. A shape outside the list gives
    // nullopt, so the default applies.
    const int index = ShapeIndex(CurrencyShape(CurrencyPattern(true)),
                                 {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-", "-1 $",
                                  "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"});
    if (index < 0) return std::nullopt;
    return std::to_string(index);
  }

  std::optional<std::string> AmPm(int Which) const {
    if (!dateSymbols_) return std::nullopt;
    int32_t count = 0;
    const icu::UnicodeString* strings = dateSymbols_->getAmPmStrings(count);
    if (Which >= count) return std::nullopt;
    return Convert(ToU16(strings[Which]));
  }

  std::optional<std::string> MonthName(bool Short, int Index) const {
    if (!dateSymbols_ || Index < 1 || Index > 12) return std::nullopt;
    int32_t count = 0;
    const icu::UnicodeString* names =
        Short ? dateSymbols_->getShortMonths(count) : dateSymbols_->getMonths(count);
    // Index counts from 1 while the array counts from 0, so an Index equal to count is still
    // valid.
    if (Index > count) return std::nullopt;
    return Convert(ToU16(names[Index - 1]));
  }

  // Index 1 is Monday; ICU counts from Sunday at 1.
  std::optional<std::string> DayName(bool Short, int Index) const {
    if (!dateSymbols_ || Index < 1 || Index > 7) return std::nullopt;
    int32_t count = 0;
    const icu::UnicodeString* names =
        Short ? dateSymbols_->getShortWeekdays(count) : dateSymbols_->getWeekdays(count);
    // Monday, 1, maps to 2 and Sunday, 7, maps to 1. Slot 0 of ICU's weekday array is unused, so
    // the result needs no further shift.
    const int icuIndex = Index % 7 + 1;
    if (icuIndex >= count) return std::nullopt;
    return Convert(ToU16(names[icuIndex]));
  }

  icu::Locale locale_;
  CodePageId codePage_;
  std::unique_ptr<icu::DecimalFormatSymbols> symbols_;
  std::unique_ptr<icu::NumberFormat> currency_;
  std::unique_ptr<icu::DateFormatSymbols> dateSymbols_;
  std::u16string shortDate_;
  std::u16string longDate_;
  std::u16string time_;
};

const std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<const char*, 12> kLongMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
// Sunday first.
const std::array<const char*, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::array<const char*, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

// Fills the four name lists in the order the settings use: months from January, days from Sunday.
void SetEnglishNames(TLanguageSettings& S) {
  for (std::size_t i = 0; i < 12; ++i) {
    S.ShortMonthNames[i] = kShortMonths[i];
    S.LongMonthNames[i] = kLongMonths[i];
  }
  for (std::size_t i = 0; i < 7; ++i) {
    S.ShortDayNames[i] = kShortDays[i];
    S.LongDayNames[i] = kLongDays[i];
  }
}

// Settings for language 0. They depend on no locale data, so values printed under them look the
// same on every machine.
TLanguageSettings FixedSettings() {
  TLanguageSettings s;
  s.CurrencyString.clear();
  s.CurrencyFormat = 0;
  s.NegCurrFormat = 0;
  s.ThousandSeparator = ',';
  s.DecimalSeparator = '.';
  s.CurrencyDecimals = 2;
  s.DateSeparator = '-';
  s.ShortDateFormat = "yyyy-mm-dd";
  s.LongDateFormat = "dddd, mmmm dd, yyyy";
  s.TimeSeparator = ':';
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  s.ShortTimeFormat = "hh:mm";
  s.LongTimeFormat = "hh:mm:ss";
  SetEnglishNames(s);
  return s;
}

// ---- Stored forms -------------------------------------------------------------

std::string_view ValueText(std::span<const std::uint8_t> Buffer) {
  // The text ends at the first zero byte, at the end of the buffer or after 255 bytes, whichever
  // comes first, so an unterminated buffer is not read past its end.
  const std::size_t limit = std::min(Buffer.size(), kMaxValueText);
  const auto* text = reinterpret_cast<const char*>(Buffer.data());
  const std::size_t length = static_cast<std::size_t>(std::find(text, text + limit, '\0') - text);
  return {text, length};
}

template <class T>
void StoreAt(std::span<std::uint8_t> Buffer, T Value) {
  // The caller must have checked that Buffer holds sizeof(T) bytes. Copying bytes also avoids any
  // demand on the buffer's alignment.
  std::memcpy(Buffer.data(), &Value, sizeof(T));
}

}  // namespace

// ---- Building settings ------------------------------------------------------------

TLanguageSettings BuildLanguageSettings(const TLocaleItemReader& Reader) {
  // Only a missing item takes the default; an item the locale gives as empty stays empty.
  auto text = [&Reader](TLocaleItem Item, std::string_view Default, int Index = 0) {
    std::optional<std::string> value = Reader(Item, Index);
    return value ? std::move(*value) : std::string(Default);
  };
  // A character item: the locale's one character ('\0' for an empty item), or
  // the default when it is missing or longer than one character.
  auto character = [&Reader](TLocaleItem Item, char Default) {
    const std::optional<std::string> value = Reader(Item, 0);
    // The size counts bytes in the code page, so a separator that needs two bytes falls back to
    // the default as well.
    if (!value || value->size() > 1) return Default;
    return value->empty() ? '\0' : value->front();
  };
  // Default replaces a missing item before parsing, while NotANumber replaces text that does not
  // parse. For the currency digits these differ: a missing item gives 0, unreadable text gives 2.
  auto number = [&text](TLocaleItem Item, std::string_view Default, int NotANumber) {
    int value = 0;
    return TryStrToInt(text(Item, Default), value) ? value : NotANumber;
  };

  TLanguageSettings s;
  s.CurrencyString = text(TLocaleItem::SCurrency, "$");
  s.CurrencyFormat = number(TLocaleItem::ICurrency, "0", 0);
  s.NegCurrFormat = number(TLocaleItem::INegCurr, "0", 0);
  s.ThousandSeparator = character(TLocaleItem::SThousand, ',');
  s.DecimalSeparator = character(TLocaleItem::SDecimal, '.');
  s.CurrencyDecimals = number(TLocaleItem::ICurrDigits, "0", 2);
  s.DateSeparator = character(TLocaleItem::SDate, '/');
  s.ShortDateFormat = text(TLocaleItem::SShortDate, "M/d/yyyy");
  s.LongDateFormat = text(TLocaleItem::SLongDate, "dddd, MMMM dd, yyyy");
  s.TimeSeparator = character(TLocaleItem::STime, ':');
  s.TimeAMString = text(TLocaleItem::S1159, "AM");
  s.TimePMString = text(TLocaleItem::S2359, "PM");

  // The time formats are composed from two flags instead of the locale's own pattern. A locale
  // with "h:mm:ss a" gets "h:mm AMPM" and "h:mm:ss AMPM"; one with "HH:mm:ss" gets "hh:mm" and
  // "hh:mm:ss".
  const std::string hour = number(TLocaleItem::ITLZero, "0", 0) != 0 ? "hh" : "h";
  const std::string suffix = number(TLocaleItem::ITime, "0", 0) == 0 ? " AMPM" : "";
  s.ShortTimeFormat = hour + ":mm" + suffix;
  s.LongTimeFormat = hour + ":mm:ss" + suffix;

  for (int month = 1; month <= 12; ++month) {
    const auto i = static_cast<std::size_t>(month - 1);
    s.ShortMonthNames[i] = text(TLocaleItem::SAbbrevMonthName, kShortMonths[i], month);
    s.LongMonthNames[i] = text(TLocaleItem::SMonthName, kLongMonths[i], month);
  }
  // Sunday first: the locale's day 7, then 1 (Monday) to 6.
  for (std::size_t i = 0; i < 7; ++i) {
    // Locale days run from Monday as 1 to Sunday as 7, whereas slot 0 of the settings is Sunday.
    const int localeDay = i == 0 ? 7 : static_cast<int>(i);
    s.ShortDayNames[i] = text(TLocaleItem::SAbbrevDayName, kShortDays[i], localeDay);
    s.LongDayNames[i] = text(TLocaleItem::SDayName, kLongDays[i], localeDay);
  }
  return s;
}

TLanguageSettings BuildLanguageSettings(std::uint16_t LanguageId, std::uint16_t SortId) {
  // Language 0 bypasses ICU altogether, and SortId then has no effect.
  if (LanguageId == 0) return FixedSettings();

  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_getLocaleForLCID(MakeLocaleId(LanguageId, SortId), name, sizeof(name), &status);
  if (U_FAILURE(status) || name[0] == '\0') {
    // No locale data for this id: every item takes its default.
    return BuildLanguageSettings(
        [](TLocaleItem, int) -> std::optional<std::string> { return std::nullopt; });
  }
  // The items are converted to the code page of the language, so the settings' texts are bytes in
  // that code page. The reader below borrows this object, which is enough because it is used only
  // during the call.
  const TIcuLocaleItems items(name, LanguageCodePage(LanguageId));
  return BuildLanguageSettings(
      [&items](TLocaleItem Item, int Index) { return items.Read(Item, Index); });
}

// ---- Stored forms <-> TDateTime ---------------------------------------------------

namespace {

// The library's split of a date-time into day and milliseconds; zero values
// for a value that is no date at all.
TTimeStamp SplitDateTime(TDateTime Value) {
  // NaN, infinities and huge magnitudes are stopped before the library turns them into integers.
  // They become midnight of the zero day, the day that TDateTime counts as 0.
  if (!std::isfinite(Value) || std::fabs(Value) > 1.0e8) return {0, kDateTimeZeroDay};
  return DateTimeToTimeStamp(Value);
}

}  // namespace

bool SplitTimeStampValue(double Milliseconds, std::int32_t& Day, std::int32_t& Time) {
  // On failure Day and Time are left as they were, so callers must set them beforehand or ignore
  // them.
  if (!std::isfinite(Milliseconds) || Milliseconds < 0) return false;
  const double day = std::trunc(Milliseconds / kMSecsPerDay);
  if (day < 0 || day > kLastDay) return false;
  Day = static_cast<std::int32_t>(day);
  // Fractions of a millisecond are rounded, which can produce a full day: 86399999.7 first gives
  // day 0 with 86400000 ms, then the step below makes it day 1 with time 0.
  Time = static_cast<std::int32_t>(std::nearbyint(Milliseconds - day * kMSecsPerDay));
  if (Time >= kMSecsPerDay) {  // rounded up to the next midnight
    ++Day;
    Time = 0;
  }
  return true;
}

std::int32_t DateTimeToDateValue(TDateTime Value) {
  return SplitDateTime(Value).Date;
}

std::int32_t DateTimeToTimeValue(TDateTime Value) {
  return SplitDateTime(Value).Time;
}

double DateTimeToTimeStampValue(TDateTime Value) {
  const TTimeStamp stamp = SplitDateTime(Value);
  // Day 2 at one second past midnight is 2 * 86400000 + 1000 = 172801000. Counts in this range are
  // whole numbers that a double holds exactly.
  return static_cast<double>(stamp.Date) * kMSecsPerDay + stamp.Time;
}

TDateTime DateValueToDateTime(std::int32_t Day) {
  return static_cast<double>(Day) - kDateTimeZeroDay;
}

TDateTime TimeValueToDateTime(std::int32_t Milliseconds) {
  return static_cast<double>(Milliseconds) / kMSecsPerDay;
}

TDateTime TimeStampValueToDateTime(double Milliseconds) {
  std::int32_t day = 0;
  std::int32_t time = 0;
  // A value that cannot be split gives 0.0, which a caller cannot tell from midnight of the zero
  // day.
  if (!SplitTimeStampValue(Milliseconds, day, time)) return 0.0;
  // Before the zero day the time still counts forward from midnight.
  const double days = static_cast<double>(day) - kDateTimeZeroDay;
  const double fraction = static_cast<double>(time) / kMSecsPerDay;
  // The fraction of a TDateTime is a distance from midnight whatever the sign, so 06:00 on the day
  // before the zero day is -1 - 0.25 = -1.25, not -0.75.
  return days < 0 ? days - fraction : days + fraction;
}

// ---- Text forms ---------------------------------------------------------------------

namespace {

using TDateTimePrinter = std::string (*)(TDateTime, const TFormatSettings&);
using TDateTimeParser = bool (*)(std::string_view, TDateTime&, const TFormatSettings&);

// Text of a date-time by one of the library's printers; empty when it raises.
std::string Print(TDateTimePrinter Printer, TDateTime Value, const TLanguageSettings& Settings) {
  try {
    return Printer(Value, Settings);
  } catch (const std::exception&) {
    return {};
  }
}

// A date-time read by one of the library's parsers; false when it fails.
bool Parse(TDateTimeParser Parser, std::string_view Text, const TLanguageSettings& Settings,
           TDateTime& Value) {
  try {
    // Longer text is cut to 255 bytes rather than refused. Value has meaning only when the result
    // is true.
    return Parser(Text.substr(0, kMaxValueText), Value, Settings);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string DateValueToText(std::int32_t Day, const TLanguageSettings& Settings) {
  // Day 0 has no text, although SplitTimeStampValue accepts it; a timestamp within day 0 therefore
  // prints as empty too.
  if (Day < 1 || Day > kLastDay) return {};
  return Print(DateToStr, DateValueToDateTime(Day), Settings);
}

std::string TimeValueToText(std::int32_t Milliseconds, const TLanguageSettings& Settings) {
  // A full day of milliseconds is out of range: 86399999 is the last value with a text.
  if (Milliseconds < 0 || Milliseconds >= kMSecsPerDay) return {};
  return Print(TimeToStr, TimeValueToDateTime(Milliseconds), Settings);
}

std::string TimeStampValueToText(double Milliseconds, const TLanguageSettings& Settings) {
  std::int32_t day = 0;
  std::int32_t time = 0;
  if (!SplitTimeStampValue(Milliseconds, day, time)) return {};
  std::string text = DateValueToText(day, Settings);
  // Midnight is printed as the date alone. An empty date ends the conversion here, so a time never
  // appears without its date.
  if (text.empty() || time == 0) return text;
  const std::string timeText = TimeValueToText(time, Settings);
  if (timeText.empty()) return {};
  return text + ' ' + timeText;
}

bool TextToDateValue(std::string_view Text, const TLanguageSettings& Settings, std::int32_t& Day) {
  TDateTime value = 0;
  const bool ok = Parse(TryStrToDate, Text, Settings, value);
  // The output is written on failure as well, as the zero day, so it is defined even if the caller
  // ignores the result.
  Day = ok ? DateTimeToDateValue(value) : kDateTimeZeroDay;
  return ok;
}

bool TextToTimeValue(std::string_view Text, const TLanguageSettings& Settings,
                     std::int32_t& Milliseconds) {
  TDateTime value = 0;
  const bool ok = Parse(TryStrToTime, Text, Settings, value);
  Milliseconds = ok ? DateTimeToTimeValue(value) : 0;
  return ok;
}

bool TextToTimeStampValue(std::string_view Text, const TLanguageSettings& Settings,
                          double& Milliseconds) {
  TDateTime value = 0;
  const bool ok = Parse(TryStrToDateTime, Text, Settings, value);
  Milliseconds =
      ok ? DateTimeToTimeStampValue(value) : static_cast<double>(kDateTimeZeroDay) * kMSecsPerDay;
  return ok;
}

// Replaces the text in Buffer by its stored value, in place. Field types other than date, time and
// timestamp return true with the buffer untouched; a buffer too small for the value returns false,
// also untouched.
bool TextToDateTimeValue(std::span<std::uint8_t> Buffer, std::uint8_t FieldType,
                         const TLanguageSettings& Settings) {
  std::size_t width = 0;
  switch (FieldType) {
    case kFieldDate:
    case kFieldTime:
      width = 4;
      break;
    case kFieldTimeStamp:
      width = 8;
      break;
    default:
      return true;
  }
  if (Buffer.size() < width) return false;
  // This must be an owned copy: the text lies in the same bytes that are cleared and overwritten
  // next.
  const std::string text(ValueText(Buffer));
  bool ok = false;
  // The text's bytes are cleared so that nothing of it trails the value.
  std::fill_n(Buffer.begin(), std::min(Buffer.size(), std::max(width, text.size() + 1)), 0);
  if (FieldType == kFieldDate) {
    std::int32_t day = 0;
    ok = TextToDateValue(text, Settings, day);
    // Stored whether or not the text parsed, so a failed date leaves the zero day in the buffer
    // instead of remnants of text.
    StoreAt(Buffer, day);
  } else if (FieldType == kFieldTime) {
    std::int32_t milliseconds = 0;
    ok = TextToTimeValue(text, Settings, milliseconds);
    StoreAt(Buffer, milliseconds);
  } else {
    double milliseconds = 0;
    ok = TextToTimeStampValue(text, Settings, milliseconds);
    StoreAt(Buffer, milliseconds);
  }
  return ok;
}

// ---- Validity of constant texts --------------------------------------------------

bool IsValidValueText(std::string_view Text, std::uint8_t FieldType,
                      const TLanguageSettings& Settings) {
  switch (FieldType) {
    case kFieldString:
    case kFieldBytes:
    case kFieldVarBytes:
      return true;
    default:
      break;
  }
  if (Text.empty()) return true;
  try {
    switch (FieldType) {
      case kFieldBoolean:
        return IsValidBooleanText(Text);
      case kFieldSmallInt:
        return IsValidSmallIntText(Text);
      case kFieldInteger:
        return IsValidIntegerText(Text);
      case kFieldFloat:
        return IsValidFloatText(Text, Settings);
      case kFieldBcd:
        return IsValidCurrencyText(Text, Settings);
      case kFieldWord:
        return IsValidWordText(Text);
      case kFieldDate:
        // The word DATE is accepted in place of a literal date; time fields accept TIME, and
        // timestamps accept both as well as NOW.
        return SameText(Text, "DATE") || IsValidDateText(Text, Settings);
      case kFieldTime:
        return SameText(Text, "TIME") || IsValidTimeText(Text, Settings);
      case kFieldTimeStamp:
        return SameText(Text, "NOW") || SameText(Text, "DATE") || SameText(Text, "TIME") ||
               IsValidDateTimeText(Text, Settings);
      default:
        // Types without a text rule of their own are accepted as they are.
        return true;
    }
  } catch (const std::exception&) {
    // A check that throws counts as a refusal, so callers need to handle only true and false.
    return false;
  }
}

}  // namespace norvik
