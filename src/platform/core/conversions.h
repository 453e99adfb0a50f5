#pragma once

// The class library's number and date conversions, reproduced with their
// observable behaviour (which texts parse, what is printed, the error texts),
// but always under explicit format settings.
//
// Errors are EConvertError with the library's messages:
//   "'%s' is not a valid integer value", "'%s' is not a valid floating point
//   value", "'%s' is not a valid date", "'%s' is not a valid time",
//   "'%s' is not a valid date and time".

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"

namespace norvik {

// ---- Integers -------------------------------------------------------------------
// Leading blanks, an optional sign, decimal digits or hexadecimal after '$',
// 'x' or "0x"; nothing may follow (not even a blank). Hex may use all 32 (64)
// bits, so "$FFFFFFFF" is -1.

std::string IntToStr(std::int64_t value);
// Upper-case hexadecimal with at least `digits` digits (IntToHex).
std::string IntToHex(std::int64_t value, int digits);
int StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
int StrToIntDef(std::string_view text, int defaultValue);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue);

// ---- Floating point -----------------------------------------------------------

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits: "0.3" for 0.1 + 0.2, "1E15",
// "1E-5", "0.0001", "123456789012345", "-1.5E-300", "0" for -0.0, "INF", "-INF", "NAN".
std::string FloatToStr(double value, const TFormatSettings& fs);
// FloatToStrF: precision (significant digits, 1..18) and digits (ffGeneral and
// ffExponent: minimum exponent digits 0..4; ffFixed, ffNumber, ffCurrency:
// decimals 0..18).
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs);
// The format-string form: sections "positive;negative;zero"; '0' and '#'
// digit placeholders, '.' decimal point, ',' thousand separators,
// "E+"/"E-"/"e+"/"e-" scientific, "..." and '...' literals. Rounds half away
// from zero (on the value's 18 significant digits). A value that rounds to zero
// takes the zero section; without one, a negative value prints "-0.00" as the
// library's did. An empty format prints as FloatToStr.
std::string FormatFloat(std::string_view format, double value, const TFormatSettings& fs);

// Leading and trailing blanks allowed; optional sign; digits with at most one
// DecimalSeparator and at least one digit; optional exponent 'E'/'e' with
// optional sign and digits. No thousand separators, no INF/NAN.
double StrToFloat(std::string_view text, const TFormatSettings& fs);
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs);
double StrToFloatDef(std::string_view text, double defaultValue, const TFormatSettings& fs);

// ---- Currency -----------------------------------------------------------------

// The same text syntax as StrToFloat; the decimal value is rounded to four
// decimals exactly, ties to even ("0.00005" -> 0, "0.00015" -> 0.0002); out of
// range or invalid raises "'%s' is not a valid floating point value".
Currency StrToCurr(std::string_view text, const TFormatSettings& fs);
bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& fs);
Currency StrToCurrDef(std::string_view text, Currency defaultValue, const TFormatSettings& fs);
// General format: up to four decimals, trailing zeros dropped ("12.5", "0", "-0.0001").
std::string CurrToStr(Currency value, const TFormatSettings& fs);
// digits: decimals for ffFixed/ffNumber/ffCurrency, rounded half away from zero.
std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs);
std::string FormatCurr(std::string_view format, Currency value, const TFormatSettings& fs);
// Double -> Currency rounding ties to even; EConvertError when out of range.
Currency FloatToCurr(double value);
bool TryFloatToCurr(double value, Currency& result);

// ---- Dates and times ----------------------------------------------------------
//
// Dates are read as two or three numbers separated by DateSeparator in the
// order of ShortDateFormat (the first of d, m, y in it: m/d/y, d/m/y or y/m/d);
// blanks may surround the numbers; two numbers are day and month of the
// current year; a year of at most two digits takes the century window. Times
// are hours[:minutes[:seconds[.milliseconds]]] with TimeSeparator and the
// DecimalSeparator, optionally preceded or followed by TimeAMString/
// TimePMString or "AM"/"PM" (any case), where hour 0 or above 12 is invalid.

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs);
TDateTime StrToTime(std::string_view text, const TFormatSettings& fs);
// A date optionally followed by a time, or a time alone.
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs);
bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& fs);
bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& fs);
bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToDateDef(std::string_view text, TDateTime defaultValue, const TFormatSettings& fs);
TDateTime StrToTimeDef(std::string_view text, TDateTime defaultValue, const TFormatSettings& fs);
TDateTime StrToDateTimeDef(std::string_view text, TDateTime defaultValue,
                           const TFormatSettings& fs);

// The library's whole format syntax:
//   c            ShortDateFormat, then " " and LongTimeFormat unless midnight
//   d dd         day;  ddd dddd  short/long day name;  ddddd dddddd  Short/LongDateFormat
//   m mm         month (minutes right after an h or hh);  mmm mmmm  short/long month name
//   yy yyyy      year;  h hh  hour;  n nn  minutes;  s ss  seconds;  z zzz  milliseconds
//   t tt         Short/LongTimeFormat;  am/pm a/p  12-hour clock, printed in the
//                format's case;  ampm  TimeAMString/TimePMString;  aaa aaaa  day names
//   /  :         DateSeparator, TimeSeparator;  "..." '...'  literal text
// An empty format prints as "c". Letters are case-insensitive.
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs);
// ShortDateFormat; LongTimeFormat; "c".
std::string DateToStr(TDateTime value, const TFormatSettings& fs);
std::string TimeToStr(TDateTime value, const TFormatSettings& fs);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs);

// ---- Booleans -------------------------------------------------------------------

// "True"/"False" (useBoolStrs) or "-1"/"0".
std::string BoolToStr(bool value, bool useBoolStrs = false);
// "True"/"False" in any case, or a number (non-zero is true).
bool TryStrToBool(std::string_view text, bool& value, const TFormatSettings& fs);
// Raises EConvertError "'%s' is not a valid boolean value".
bool StrToBool(std::string_view text, const TFormatSettings& fs);

// ---- Text helpers of the library used with these -----------------------------

// Blanks and control characters (<= ' ') removed at both ends / at one end.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// ASCII case mapping (the library's UpperCase/LowerCase/CompareText/SameText).
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// The text quoted with `quote`, every quote inside doubled.
std::string QuotedStr(std::string_view text, char quote = '\'');

}  // namespace norvik
