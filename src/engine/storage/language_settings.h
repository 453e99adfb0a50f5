#pragma once

// Number, currency, date and time conventions of one language, and the stored
// forms of date, time, timestamp and boolean values with their text forms.
//
// The engine never swaps the process-wide format settings: every routine that
// reads or writes text takes the language's settings as an argument. Build them
// once per statement, filter or table with BuildLanguageSettings and pass them
// down.
//
// Stored forms (the same in records, keys and expression values):
//   date       32-bit signed day number, day 1 = 1 January of year 1
//   time       32-bit milliseconds since midnight
//   timestamp  64-bit float: day number * 86,400,000 + milliseconds
//   boolean    16-bit word, 0 false, 1 true
// All are held in the machine's byte order.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"

namespace norvik {

// One language's conventions. The fields are those of the class library's
// format settings (CurrencyString, CurrencyFormat, NegCurrFormat,
// ThousandSeparator, DecimalSeparator, CurrencyDecimals, DateSeparator,
// ShortDateFormat, LongDateFormat, TimeSeparator, TimeAMString, TimePMString,
// ShortTimeFormat, LongTimeFormat, ShortMonthNames, LongMonthNames,
// ShortDayNames, LongDayNames), so a TLanguageSettings can be handed to every
// conversion routine that takes a TFormatSettings.
struct TLanguageSettings : TFormatSettings {};

// Fills every field for a language id and sort id. Language 0 gives fixed
// settings: dates as yyyy-mm-dd, 24-hour times hh:mm:ss, '.' decimals, English
// month and day names. Any other language is read from the locale data of
// MakeLocaleId(LanguageId, SortId); an item the locale lacks takes its default.
// Never fails.
TLanguageSettings BuildLanguageSettings(std::uint16_t LanguageId, std::uint16_t SortId);

// The locale items a language's settings are read from, by the meaning they
// have in Windows locale data.
enum class TLocaleItem {
  SCurrency,         // currency symbol
  ICurrency,         // position of the symbol, 0..3
  INegCurr,          // format of negative amounts, 0..15
  SThousand,         // thousand separator
  SDecimal,          // decimal separator
  ICurrDigits,       // decimals of currency amounts
  SDate,             // date separator
  SShortDate,        // short date format
  SLongDate,         // long date format
  STime,             // time separator
  S1159,             // AM string
  S2359,             // PM string
  ITLZero,           // hours with a leading zero when nonzero
  ITime,             // 0 12-hour clock, 1 24-hour clock
  SAbbrevMonthName,  // Index 1..12
  SMonthName,        // Index 1..12
  SAbbrevDayName,    // Index 1..7, 1 = Monday
  SDayName,          // Index 1..7, 1 = Monday
};

// Reads one item as text in the language's code page; nullopt when the locale
// lacks it.
using TLocaleItemReader = std::function<std::optional<std::string>(TLocaleItem Item, int Index)>;

// Settings from locale items: a text item the locale lacks takes its default;
// a separator is the item's one character ('\0' for an empty item: none), or
// its default when the item is missing or longer; a number item that is
// missing reads its default text, and one that is not a number takes its
// second default. The time formats are composed of "hh" or "h" (ITLZero),
// ":mm" or ":mm:ss", and " AMPM" for a 12-hour clock (ITime 0).
TLanguageSettings BuildLanguageSettings(const TLocaleItemReader& Reader);

// Day number of 30 December 1899, the zero of TDateTime: the day a time takes
// when it becomes a timestamp and the day a failed date conversion yields.
inline constexpr std::int32_t kDateTimeZeroDay = kDateDelta;
inline constexpr std::int32_t kMSecsPerDay = kMillisecondsPerDay;

// ---- Stored forms <-> TDateTime -------------------------------------------

// The day and the milliseconds of a date-time (milliseconds rounded to the
// nearest; the time of a negative date-time counts forward from midnight).
std::int32_t DateTimeToDateValue(TDateTime Value);
std::int32_t DateTimeToTimeValue(TDateTime Value);
double DateTimeToTimeStampValue(TDateTime Value);

// The day and the milliseconds of a timestamp value; false for a value that is
// not finite or whose day lies outside 0..3652059 (31 December 9999).
bool SplitTimeStampValue(double Milliseconds, std::int32_t& Day, std::int32_t& Time);

TDateTime DateValueToDateTime(std::int32_t Day);
TDateTime TimeValueToDateTime(std::int32_t Milliseconds);
TDateTime TimeStampValueToDateTime(double Milliseconds);

// ---- Text forms -------------------------------------------------------------

// A date printed with ShortDateFormat; a time with LongTimeFormat; a timestamp
// as its date text followed, when the time of day is not midnight, by a blank
// and its time text. Empty when the value cannot be printed (out of range).
std::string DateValueToText(std::int32_t Day, const TLanguageSettings& Settings);
std::string TimeValueToText(std::int32_t Milliseconds, const TLanguageSettings& Settings);
std::string TimeStampValueToText(double Milliseconds, const TLanguageSettings& Settings);

// Parse a date (by ShortDateFormat and DateSeparator), a time (TimeSeparator
// and the AM/PM strings) or a timestamp (a date optionally followed by a time,
// or a time alone). On failure they return false and set the zero value:
// day 693594, 0 ms, and 693594 * 86,400,000 for a timestamp.
bool TextToDateValue(std::string_view Text, const TLanguageSettings& Settings, std::int32_t& Day);
bool TextToTimeValue(std::string_view Text, const TLanguageSettings& Settings,
                     std::int32_t& Milliseconds);
bool TextToTimeStampValue(std::string_view Text, const TLanguageSettings& Settings,
                          double& Milliseconds);

// Converts the null-terminated text at the start of Buffer, in place, to the
// stored form of a date (2), time (10) or timestamp (11), written over the first
// bytes. Any other type: nothing changes and the result is true. A text that
// does not parse stores the zero value and gives false. Never raises.
bool TextToDateTimeValue(std::span<std::uint8_t> Buffer, std::uint8_t FieldType,
                         const TLanguageSettings& Settings);

// Whether Text is an acceptable constant of the field type (minimum, maximum
// and default texts of a field, SQL constants). Empty text is valid for every
// type; DATE, TIME and NOW are accepted where they name a value of the type.
// Never raises.
bool IsValidValueText(std::string_view Text, std::uint8_t FieldType,
                      const TLanguageSettings& Settings);

// 0 stays 0; every other value becomes 1.
constexpr std::uint16_t NormalizeBoolean(std::uint16_t Value) {
  return Value == 0 ? 0 : 1;
}

}  // namespace norvik
