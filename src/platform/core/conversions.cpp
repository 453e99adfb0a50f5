/*
 * Turns integers, floating-point numbers, currency, dates, times and booleans into text and back,
 * using the separators, names and patterns of a TFormatSettings. For output, doubles and currency
 * are both reduced to a FloatRec of decimal digits, rounded in RoundRec, and laid out by a named
 * format in RecToText or by a format string in FormatNumber. For input, small scanners walk the
 * text and the Try functions report failure with false; the StrTo functions raise on that, and the
 * Def functions return the given default. Dates are read by scanners sharing a position and
 * written by DateTimeFormatter, which expands nested patterns by calling itself.
 */
#include "platform/core/conversions.h"

#include "platform/core/code_page.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace norvik {
namespace {

// The message is put together by hand because the text is a string_view without a terminating
// zero, which printf's %s would need. For "12x" the integer pattern gives "'12x' is not a valid
// integer value".
[[noreturn]] void ConvertError(const char* pattern, std::string_view text) {
  std::string message;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      message.append(text);
      ++p;
    } else {
      message.push_back(*p);
    }
  }
  throw EConvertError(message);
}

constexpr const char* kInvalidInteger = "'%s' is not a valid integer value";
constexpr const char* kInvalidFloat = "'%s' is not a valid floating point value";
constexpr const char* kInvalidDate = "'%s' is not a valid date";
constexpr const char* kInvalidTime = "'%s' is not a valid time";
constexpr const char* kInvalidDateTime = "'%s' is not a valid date and time";
constexpr const char* kInvalidBoolean = "'%s' is not a valid boolean value";
constexpr const char* kInvalidCurrency = "'%s' is not a valid currency value";

// Changes only a to z, whatever the locale, so format letters and keywords compare the same
// everywhere.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- Integers (the runtime's Val) -------------------------------------------

bool ParseInteger(std::string_view s, bool wide, std::int64_t& out) {
  // Leading blanks, one sign and one hex prefix ($, x or 0x) are accepted in this order. Trailing
  // blanks are not: the digit loop rejects anything that is no digit.
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix alone, or an empty text, is no number.
  if (i >= s.size()) return false;
  unsigned long long value = 0;
  const unsigned long long hexLimit = wide ? ~0ULL : 0xFFFFFFFFULL;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (IsDigit(c)) {
      d = c - '0';
    } else if (hex && AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'F') {
      d = AsciiUpper(c) - 'A' + 10;
    } else {
      return false;
    }
    if (hex) {
      // Tested before multiplying: a value above the limit shifted right by four bits would push
      // its top digit out of range.
      if (value > (hexLimit >> 4)) return false;
      value = value * 16 + d;
    } else {
      // Rearranged from value * 10 + d so that the test itself cannot overflow.
      if (value > (~0ULL - d) / 10) return false;
      value = value * 10 + d;
    }
  }
  if (hex) {
    // Hex digits are a bit pattern, not a magnitude: the 32-bit "$FFFFFFFF" is accepted and gives
    // -1.
    std::int64_t v = wide ? static_cast<std::int64_t>(value)
                          : static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    // Negating in unsigned arithmetic avoids signed overflow for the lowest value. In 32 bits
    // "-$80000000" becomes 2147483648 here, and the narrowing below wraps it back to -2147483648.
    out = negative ? static_cast<std::int64_t>(0ULL - static_cast<unsigned long long>(v)) : v;
    if (!wide) out = static_cast<std::int32_t>(static_cast<std::uint32_t>(out));
    return true;
  }
  const unsigned long long limit = wide ? 9223372036854775807ULL : 2147483647ULL;
  // The negative range reaches one further: "-2147483648" passes for 32 bits, while "2147483648"
  // does not.
  if (value > limit + (negative ? 1 : 0)) return false;
  out = negative ? static_cast<std::int64_t>(0ULL - value) : static_cast<std::int64_t>(value);
  return true;
}

// ---- Decimal digits of a value (the library's FloatToDecimal) ---------------

struct FloatRec {
  // 1234.5 is held as digits "12345" with exponent 4, and 0.05 as digits "5" with exponent -1.
  int exponent = 0;       // value = 0.d1d2d3... * 10^exponent
  bool negative = false;
  std::string digits;     // no trailing zeros; empty for zero
  bool nan = false, inf = false;
};

// Rounds the digits half away from zero to at most `precision` digits and at
// most `decimals` decimals, then drops trailing zeros.
void RoundRec(FloatRec& r, int precision, int decimals) {
  // n is the number of digits to keep. 1234.567 with 2 decimals has exponent 4, so n is 6; the
  // next digit, 7, rounds "123456" up to "123457". A decimals value of 9999 stands for no limit on
  // decimals.
  long n = precision;
  if (decimals < 9999) n = std::min<long>(n, static_cast<long>(r.exponent) + decimals);
  // The value is below a tenth of the last place kept, so it cannot round up to anything: 0.0006
  // with 2 decimals gives n = -1.
  if (n < 0) {
    r.digits.clear();
  } else if (static_cast<std::size_t>(n) < r.digits.size()) {
    const bool up = r.digits[n] >= '5';
    r.digits.resize(n);
    if (up) {
      int i = static_cast<int>(n) - 1;
      while (i >= 0 && r.digits[i] == '9') {
        r.digits[i] = '0';
        --i;
      }
      if (i >= 0) {
        ++r.digits[i];
      } else {
        // All kept digits were nines, so the carry becomes a new leading 1 and the exponent grows.
        // 9.99 with 1 decimal turns "99" into "10" with exponent 2.
        r.digits.insert(r.digits.begin(), '1');
        r.digits.pop_back();
        // With no digit kept, the carry is the whole result: 0.006 with 2 decimals has n = 0 and
        // ends as "1" with exponent -1, which is 0.01.
        if (r.digits.empty()) r.digits = "1";
        ++r.exponent;
      }
    }
  }
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  // A value rounded away to nothing keeps its sign, so the library printed "-0.00".
  if (r.digits.empty()) r.exponent = 0;
}

FloatRec DoubleToRec(double value, int precision, int decimals) {
  FloatRec r;
  if (std::isnan(value)) {
    r.nan = true;
    return r;
  }
  if (std::isinf(value)) {
    r.inf = true;
    r.negative = value < 0;
    return r;
  }
  // Negative zero also compares equal to 0 and returns here, so it carries no sign.
  if (value == 0) return r;
  r.negative = value < 0;
  // 18 significant digits, as the library's extended-precision conversion.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
  const char* e = std::strchr(buf, 'e');
  // The text has the form d.ddd...e+XX, so the loop starts behind the point at index 2.
  r.digits.push_back(buf[0]);
  for (const char* p = buf + 2; p < e; ++p) r.digits.push_back(*p);
  // The record puts the point before its first digit, printf after it, hence the extra 1: 1234.5
  // prints with e+03 and gets exponent 4.
  r.exponent = std::atoi(e + 1) + 1;
  RoundRec(r, std::min(precision, 18), decimals);
  return r;
}

FloatRec CurrencyToRec(Currency value, int decimals) {
  FloatRec r;
  const std::int64_t raw = value.Raw();
  if (raw == 0) return r;
  r.negative = raw < 0;
  // Taken in unsigned arithmetic because the lowest raw value has no positive counterpart in 64
  // bits.
  const unsigned long long mag =
      r.negative ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw);
  r.digits = std::to_string(mag);
  // The raw number counts ten-thousandths. Raw 12345 has five digits and so exponent 1, which
  // reads as 1.2345; raw 5 has exponent -3, which is 0.0005.
  r.exponent = static_cast<int>(r.digits.size()) - 4;
  // 19 digits hold every raw value, so only the decimals limit can round here.
  RoundRec(r, 19, decimals);
  return r;
}

// Writes the magnitude only; callers that may have a negative number put the sign out themselves.
// Longer numbers are never cut.
std::string PadNumber(long value, int minDigits) {
  std::string s = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, minDigits - s.size(), '0');
  return s;
}

// Mantissa d.ddd and exponent, as ffGeneral prints large and tiny values.
std::string GeneralExponentText(const FloatRec& r, int expDigits, const TFormatSettings& fs) {
  // Needs at least one digit in the record, so callers deal with zero first. Digits "15" with
  // exponent 21 give "1.5E20"; a positive exponent gets no plus sign.
  std::string out;
  out.push_back(r.digits[0]);
  if (r.digits.size() > 1) {
    out.push_back(fs.DecimalSeparator);
    out.append(r.digits, 1);
  }
  out.push_back('E');
  const int e = r.exponent - 1;
  if (e < 0) out.push_back('-');
  out += PadNumber(e, expDigits);
  return out;
}

std::string FixedDigitsText(const FloatRec& r, int decimals, bool thousands,
                            const TFormatSettings& fs) {
  std::string intPart;
  if (r.exponent > 0) {
    // Trailing zeros were dropped from the record and are put back here: digits "12" with exponent
    // 4 print as "1200".
    for (int i = 0; i < r.exponent; ++i)
      intPart.push_back(i < static_cast<int>(r.digits.size()) ? r.digits[i] : '0');
  } else {
    intPart = "0";
  }
  if (thousands && fs.ThousandSeparator != '\0') {
    std::string grouped;
    const int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
      grouped.push_back(intPart[i]);
      // Counting the digits still to come puts separators at multiples of three from the right:
      // 1234567 gets them after the 1 and after the 4.
      const int rest = n - 1 - i;
      if (rest > 0 && rest % 3 == 0) grouped.push_back(fs.ThousandSeparator);
    }
    intPart = grouped;
  }
  if (decimals > 0) {
    intPart.push_back(fs.DecimalSeparator);
    for (int i = 0; i < decimals; ++i) {
      // A negative index is a zero between the point and the first digit: 0.05 has exponent -1, so
      // the first decimal looks at index -1 and prints '0', the second prints '5'.
      const int idx = r.exponent + i;
      intPart.push_back(idx >= 0 && idx < static_cast<int>(r.digits.size()) ? r.digits[idx] : '0');
    }
  }
  return intPart;
}

// Takes the number without its sign and places sign, symbol and blanks by the two layout codes.
// Codes not listed fall to the default layout, such as "($12.00)" for a negative amount.
std::string CurrencyText(const std::string& number, bool negative, const TFormatSettings& fs) {
  const std::string& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return number + c;
      case 2: return c + " " + number;
      case 3: return number + " " + c;
      default: return c + number;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1: return "-" + c + number;
    case 2: return c + "-" + number;
    case 3: return c + number + "-";
    case 4: return "(" + number + c + ")";
    case 5: return "-" + number + c;
    case 6: return number + "-" + c;
    case 7: return number + c + "-";
    case 8: return "-" + number + " " + c;
    case 9: return "-" + c + " " + number;
    case 10: return number + " " + c + "-";
    case 11: return c + " " + number + "-";
    case 12: return c + " -" + number;
    case 13: return number + "- " + c;
    case 14: return "(" + c + " " + number + ")";
    case 15: return "(" + number + " " + c + ")";
    default: return "(" + c + number + ")";
  }
}

// FloatToText for a record that is not yet rounded (rounding depends on the format).
std::string RecToText(FloatRec r, bool isCurrency, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs, double dv, Currency cv) {
  // Rounds afresh from the original value for the format at hand. The record passed in only
  // answers whether the value is NaN or infinite, since rounding digits that were already rounded
  // could shift the last one.
  auto rec = [&](int prec, int decs) {
    return isCurrency ? CurrencyToRec(cv, decs) : DoubleToRec(dv, prec, decs);
  };
  if (r.nan) return "NAN";
  if (r.inf) return r.negative ? "-INF" : "INF";
  if (precision > 18 && !isCurrency) precision = 18;
  // The formats other than general work with at least two significant digits.
  if (precision < 2 && format != TFloatFormat::ffGeneral) precision = 2;
  if (precision < 1) precision = 1;
  switch (format) {
    case TFloatFormat::ffGeneral: {
      FloatRec g = rec(isCurrency ? 19 : precision, 9999);
      // A record without digits is zero and must leave here, because the exponent layout reads the
      // first digit.
      if (g.digits.empty()) return "0";
      std::string out = g.negative ? "-" : "";
      // With a precision of 15, 1E14 has exponent 15 and is still written out, while 1E15 has
      // exponent 16 and changes form. At the small end 0.0001 stays fixed and 0.00001 becomes
      // "1E-5".
      if (g.exponent > (isCurrency ? 19 : precision) || g.exponent < -3)
        return out + GeneralExponentText(g, std::clamp(digits, 0, 4), fs);
      // Just as many decimals as the digits need: 12.5 has three digits and exponent 2, so one
      // decimal.
      std::string text = FixedDigitsText(g, std::max(0, static_cast<int>(g.digits.size()) - g.exponent), false, fs);
      return out + text;
    }
    case TFloatFormat::ffExponent: {
      FloatRec g = rec(precision, 9999);
      std::string out = g.negative ? "-" : "";
      std::string d = g.digits;
      // The mantissa always shows the full precision, so dropped zeros return: 1500 with precision
      // 3 and two exponent digits gives "1.50E+03". Zero becomes all zeros with exponent 0.
      d.resize(precision, '0');
      out.push_back(d[0]);
      out.push_back(fs.DecimalSeparator);
      out.append(d, 1);
      out.push_back('E');
      const int e = g.digits.empty() ? 0 : g.exponent - 1;
      out.push_back(e < 0 ? '-' : '+');
      out += PadNumber(e, std::clamp(digits, 0, 4));
      return out;
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
      digits = std::clamp(digits, 0, 18);
      FloatRec g = rec(isCurrency ? 19 : precision, digits);
      // With more integer digits than the precision covers, fixed notation would print invented
      // zeros, so the exponent form is used, rounded by precision alone.
      if (!isCurrency && g.exponent > precision) {
        FloatRec e = rec(precision, 9999);
        return (e.negative ? "-" : "") + GeneralExponentText(e, 0, fs);
      }
      const std::string number = FixedDigitsText(g, digits, format != TFloatFormat::ffFixed, fs);
      // CurrencyText places the minus or the parentheses itself, so the sign is handed over and
      // not put in front.
      if (format == TFloatFormat::ffCurrency) return CurrencyText(number, g.negative, fs);
      return (g.negative ? "-" : "") + number;
    }
  }
  return {};
}

// ---- Format strings of FormatFloat / FormatCurr -------------------------------

std::vector<std::string_view> SplitSections(std::string_view format) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A semicolon between quotes is literal text. The same character that opened the quote must
    // close it, and an unclosed quote runs to the end.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.push_back(format.substr(start, i - start));
      start = i + 1;
      if (out.size() == 2) break;  // a third section runs to the end
    }
  }
  // The last section is added even when empty, so the result always has at least one entry and
  // index 0 is always valid.
  out.push_back(format.substr(start));
  return out;
}

std::string FormatNumber(std::string_view format, bool isCurrency, double dv, Currency cv,
                         const TFormatSettings& fs) {
  const std::vector<std::string_view> sections = SplitSections(format);
  // Taken from the value before rounding; the section for values that round to zero is chosen
  // again further down.
  const int sign = isCurrency ? (cv.Raw() > 0 ? 1 : cv.Raw() < 0 ? -1 : 0)
                              : (dv > 0 ? 1 : dv < 0 ? -1 : 0);
  // A section that is missing or empty falls back to the first one.
  auto pick = [&](int index) -> int {
    if (index < static_cast<int>(sections.size()) && !sections[index].empty()) return index;
    return 0;
  };
  int sectionIndex = pick(sign > 0 ? 0 : sign < 0 ? 1 : 2);

  // "#,##0.00" scans to digitCount 6, decimalIndex 4, firstZero 3 and lastZero 6. Positions count
  // placeholders, not characters, and lastZero is one past the last '0'.
  struct Scan {
    int digitCount = 0, decimalIndex = -1, firstZero = -1, lastZero = -1;
    bool thousands = false, scientific = false;
  };
  auto scan = [&](std::string_view s) {
    Scan sc;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '#' || c == '0') {
        if (c == '0') {
          if (sc.firstZero < 0) sc.firstZero = sc.digitCount;
          sc.lastZero = sc.digitCount + 1;
        }
        ++sc.digitCount;
      } else if (c == '.') {
        if (sc.decimalIndex < 0) sc.decimalIndex = sc.digitCount;
      } else if (c == ',') {
        sc.thousands = true;
      } else if (c == '"' || c == '\'') {
        // Quoted text may contain 0, # or a point that must not count; without a closing quote the
        // scan ends.
        const std::size_t end = s.find(c, i + 1);
        i = end == std::string_view::npos ? s.size() : end;
      } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
        sc.scientific = true;
        // The zeros behind E+ or E- set the width of the exponent and are skipped here, so that
        // they do not count as digit placeholders.
        i += 1;
        while (i + 1 < s.size() && s[i + 1] == '0') ++i;
      }
    }
    // Without a point every placeholder belongs to the integer part.
    if (sc.decimalIndex < 0) sc.decimalIndex = sc.digitCount;
    return sc;
  };

  Scan sc = scan(sections[sectionIndex]);
  auto makeRec = [&](const Scan& s) {
    const int precision = s.scientific ? std::clamp(s.digitCount, 1, 18) : 18;
    const int decimals = s.scientific ? 9999 : s.digitCount - s.decimalIndex;
    return isCurrency ? CurrencyToRec(cv, decimals) : DoubleToRec(dv, precision, decimals);
  };
  FloatRec r = makeRec(sc);
  // NaN and infinity have no digits to lay out, so the format string is ignored for them.
  if (r.nan || r.inf) return RecToText(r, false, TFloatFormat::ffGeneral, 15, 0, fs, dv, cv);
  const bool negative = sign < 0;
  if (r.digits.empty() && sign != 0) {
    // Rounded to zero: the zero section when there is one; without one, a
    // negative value still shows its minus ("-0.00"), as the library's did.
    sectionIndex = pick(2);
    sc = scan(sections[sectionIndex]);
    r = makeRec(sc);
  }
  const std::string_view s = sections[sectionIndex];

  std::string out;
  // Only the first section gets an automatic minus. A section written for negative values supplies
  // its own sign or parentheses.
  if (negative && sectionIndex == 0) out.push_back('-');

  const int intPlaces = sc.decimalIndex;
  // Everything from the first '0' up to the point must show a digit, and likewise from the point
  // to the last '0'. "#,##0.00" asks for 4 - 3 = 1 integer digit and 6 - 4 = 2 decimals.
  const int minInt = sc.firstZero >= 0 && sc.firstZero < intPlaces ? intPlaces - sc.firstZero : 0;
  const int minFrac = sc.lastZero > intPlaces ? sc.lastZero - intPlaces : 0;
  int exponent10 = 0;  // scientific exponent
  std::string intDigits, fracDigits;
  if (sc.scientific) {
    // The exponent makes up for the digits placed before the point. 1234 with "0.00E+00" is
    // rounded to "123" with exponent 4; one integer place leaves 3, and the text is "1.23E+03".
    if (!r.digits.empty()) exponent10 = r.exponent - intPlaces;
    for (int i = 0; i < intPlaces; ++i)
      intDigits.push_back(i < static_cast<int>(r.digits.size()) ? r.digits[i] : '0');
    if (static_cast<int>(r.digits.size()) > intPlaces) fracDigits = r.digits.substr(intPlaces);
    // Leading zeros of the integer part count only where a '0' asks for them.
    std::size_t lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == '0' &&
           static_cast<int>(intDigits.size() - lead) > minInt)
      ++lead;
    intDigits.erase(0, lead);
  } else {
    // A value below 1 has no integer digits at all, so 0.5 with "#.##" prints ".5"; a zero before
    // the point appears only where the format has a '0' for it.
    for (int i = 0; i < r.exponent; ++i)
      intDigits.push_back(i < static_cast<int>(r.digits.size()) ? r.digits[i] : '0');
    // Puts back the zeros between the point and the first digit, which the record keeps only in
    // its exponent.
    if (r.exponent < 0) fracDigits.assign(-r.exponent, '0');
    if (static_cast<int>(r.digits.size()) > std::max(r.exponent, 0))
      fracDigits += r.digits.substr(std::max(r.exponent, 0));
  }
  // 7 with "000" becomes "007".
  if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, minInt - intDigits.size(), '0');
  const int fracCount = std::max(static_cast<int>(fracDigits.size()), minFrac);

  const bool groups = sc.thousands && fs.ThousandSeparator != '\0' && !sc.scientific;
  int remaining = static_cast<int>(intDigits.size());  // integer digits still to write
  std::size_t nextInt = 0;
  int placeholder = 0;  // index among all placeholders
  int fracWritten = 0;
  bool separatorWritten = false;
  // Separators depend on how many digits are still to come, not on where the commas stand in the
  // format; a single comma turns on grouping for the whole number.
  auto writeInt = [&](std::size_t count) {
    for (std::size_t k = 0; k < count && nextInt < intDigits.size(); ++k) {
      out.push_back(intDigits[nextInt++]);
      --remaining;
      if (groups && remaining > 0 && remaining % 3 == 0) out.push_back(fs.ThousandSeparator);
    }
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '#' || c == '0') {
      if (placeholder < intPlaces) {
        // Keeps one digit for each later place. 1234567 with "#,##0" has four places, so the first
        // one writes 7 - 4 + 1 = 4 digits and the others one each; 5 writes nothing until the last
        // place.
        const int placesLeft = intPlaces - placeholder;  // including this one
        // The first integer placeholder takes every excess digit.
        if (remaining >= placesLeft) writeInt(remaining - placesLeft + 1);
      } else {
        // A format without integer places still shows the integer part: 12.5 with ".00" gives
        // "12.50".
        if (nextInt < intDigits.size()) writeInt(intDigits.size());
        if (fracWritten < fracCount) {
          // The separator waits for the first decimal that is really written, so 3 with "0.##" is
          // "3" and not "3.".
          if (!separatorWritten) {
            out.push_back(fs.DecimalSeparator);
            separatorWritten = true;
          }
          out.push_back(fracWritten < static_cast<int>(fracDigits.size()) ? fracDigits[fracWritten] : '0');
          ++fracWritten;
        }
      }
      ++placeholder;
      if (placeholder == sc.digitCount) {
        writeInt(intDigits.size());
        // Digits beyond the placeholders were rounded away; nothing more to write.
      }
    } else if (c == '.' || c == ',') {
      // Written with the digits.
    } else if (c == '"' || c == '\'') {
      const std::size_t end = s.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? s.size() : end;
      // The quotes themselves are dropped, and the text between them is copied unread.
      out.append(s.substr(i + 1, stop - i - 1));
      i = stop;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      writeInt(intDigits.size());
      out.push_back(c);
      const char signChar = s[i + 1];
      i += 1;
      // The count of zeros is the least width of the exponent, capped at four: "E+00" writes 3 as
      // "+03".
      int zeros = 0;
      while (i + 1 < s.size() && s[i + 1] == '0') {
        ++zeros;
        ++i;
      }
      // A minus is written for both forms, but a plus only for E+.
      if (exponent10 < 0) out.push_back('-');
      else if (signChar == '+') out.push_back('+');
      out += PadNumber(exponent10, std::min(zeros, 4));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// ---- Floating-point text -------------------------------------------------------

struct NumberText {
  // The value is digits * 10^(exponent - fractionDigits). "-12.50E3" scans to digits "1250",
  // fractionDigits 2 and exponent 3, which is -12500.
  bool negative = false;
  std::string digits;  // mantissa digits, leading zeros kept
  long fractionDigits = 0;
  long exponent = 0;
};

bool ScanNumberText(std::string_view s, const TFormatSettings& fs, NumberText& n) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    n.negative = s[i] == '-';
    ++i;
  }
  bool any = false, point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      n.digits.push_back(c);
      if (point) ++n.fractionDigits;
      any = true;
    } else if (c == fs.DecimalSeparator && !point) {
      // Only the first decimal separator is taken. A second one, or a thousands separator, ends
      // the number, and the end check then rejects the text.
      point = true;
    } else {
      break;
    }
  }
  // ".5" and "5." are numbers, but a separator alone is not.
  if (!any) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      ++i;
    }
    if (i >= s.size() || !IsDigit(s[i])) return false;
    long e = 0;
    // Digits past this bound are read but no longer added, so the exponent stays below a million
    // and cannot overflow.
    for (; i < s.size() && IsDigit(s[i]); ++i)
      if (e < 100000) e = e * 10 + (s[i] - '0');
    n.exponent = expNegative ? -e : e;
  }
  while (i < s.size() && s[i] == ' ') ++i;
  // Blanks may follow the number, but nothing else.
  return i == s.size();
}

// ---- Dates and times (the library's ScanDate / ScanTime) -------------------

void ScanBlanks(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
}

// Skips blanks, then reads digits while the number is below 1000, so the result is at most 9999:
// in "20240131" it takes 2024 and leaves the rest. count includes leading zeros, which lets
// ScanDate tell "0024" from "24".
bool ScanNumber(std::string_view s, std::size_t& pos, int& number, int& count) {
  ScanBlanks(s, pos);
  std::size_t i = pos;
  int n = 0;
  while (i < s.size() && IsDigit(s[i]) && n < 1000) {
    n = n * 10 + (s[i] - '0');
    ++i;
  }
  if (i == pos) return false;
  count = static_cast<int>(i - pos);
  pos = i;
  number = n;
  return true;
}

// Blanks before the character are skipped and stay skipped even when it is not found.
bool ScanChar(std::string_view s, std::size_t& pos, char ch) {
  ScanBlanks(s, pos);
  if (pos < s.size() && s[pos] == ch) {
    ++pos;
    return true;
  }
  return false;
}

bool ScanString(std::string_view s, std::size_t& pos, std::string_view symbol) {
  // An empty symbol would match at every position, and an AM or PM name left empty in the settings
  // would then always be found.
  if (symbol.empty()) return false;
  ScanBlanks(s, pos);
  if (SameText(symbol, s.substr(pos, symbol.size()))) {
    pos += symbol.size();
    return true;
  }
  return false;
}

enum class DateOrder { MDY, DMY, YMD };

// The first year, month or day letter decides the order: "dd/mm/yyyy" begins with D and gives day,
// month, year. A format with none of these letters counts as month first.
DateOrder GetDateOrder(std::string_view format) {
  for (char c : format) {
    switch (AsciiUpper(c)) {
      case 'E':
      case 'Y': return DateOrder::YMD;
      case 'M': return DateOrder::MDY;
      case 'D': return DateOrder::DMY;
      default: break;
    }
  }
  return DateOrder::MDY;
}

bool ScanDate(std::string_view s, std::size_t& pos, TDateTime& date, const TFormatSettings& fs) {
  const DateOrder order = GetDateOrder(fs.ShortDateFormat);
  if (!fs.ShortDateFormat.empty() && fs.ShortDateFormat[0] == 'g') {
    // An era name before the numbers is skipped.
    while (pos < s.size() && !IsDigit(s[pos])) ++pos;
  }
  int n1, n2, n3, l1, l2, l3;
  if (!(ScanNumber(s, pos, n1, l1) && ScanChar(s, pos, fs.DateSeparator) &&
        ScanNumber(s, pos, n2, l2)))
    return false;
  int y, m, d;
  if (ScanChar(s, pos, fs.DateSeparator)) {
    if (!ScanNumber(s, pos, n3, l3)) return false;
    int yearLen;
    switch (order) {
      case DateOrder::MDY: y = n3; yearLen = l3; m = n1; d = n2; break;
      case DateOrder::DMY: y = n3; yearLen = l3; m = n2; d = n1; break;
      default: y = n1; yearLen = l1; m = n2; d = n3; break;
    }
    // The number of digits typed decides, not the value, so "0024" stays the year 24.
    if (yearLen <= 2) {
      // In 2024 with a window of 50 the base is 1974. "80" becomes 1980, while "30" becomes 1930,
      // lies before the base and moves to 2030. With a window of 0 the year stays in the current
      // century.
      const int centuryBase = CurrentYear() - fs.TwoDigitYearCenturyWindow;
      y += centuryBase / 100 * 100;
      if (fs.TwoDigitYearCenturyWindow > 0 && y < centuryBase) y += 100;
    }
  } else {
    // Two numbers are a day and a month of the current year. A year-first format also reads them
    // as month, then day.
    y = CurrentYear();
    if (order == DateOrder::DMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  // One separator after the third number is allowed, as in "31.12.2024." where the format uses
  // points.
  ScanChar(s, pos, fs.DateSeparator);
  ScanBlanks(s, pos);
  // The scan checks no ranges; whether the three numbers form a date is left to TryEncodeDate.
  return TryEncodeDate(y, m, d, date);
}

bool ScanTime(std::string_view s, std::size_t& pos, TDateTime& time, const TFormatSettings& fs) {
  int baseHour = -1;
  // The marker may stand before or after the time. The names from the settings are tried first,
  // then the English ones.
  if (ScanString(s, pos, fs.TimeAMString) || ScanString(s, pos, "AM"))
    baseHour = 0;
  else if (ScanString(s, pos, fs.TimePMString) || ScanString(s, pos, "PM"))
    baseHour = 12;
  if (baseHour >= 0) ScanBlanks(s, pos);
  int hour, minute = 0, second = 0, msec = 0, junk;
  if (!ScanNumber(s, pos, hour, junk)) return false;
  if (ScanChar(s, pos, fs.TimeSeparator)) {
    if (!ScanNumber(s, pos, minute, junk)) return false;
    if (ScanChar(s, pos, fs.TimeSeparator)) {
      if (!ScanNumber(s, pos, second, junk)) return false;
      // The digits after the decimal separator are a count of milliseconds, not a fraction: ".500"
      // is half a second and ".5" is 5 ms.
      if (ScanChar(s, pos, fs.DecimalSeparator))
        if (!ScanNumber(s, pos, msec, junk)) return false;
    }
  }
  // A marker behind the time is looked for only when none stood in front.
  if (baseHour < 0) {
    if (ScanString(s, pos, fs.TimeAMString) || ScanString(s, pos, "AM"))
      baseHour = 0;
    else if (ScanString(s, pos, fs.TimePMString) || ScanString(s, pos, "PM"))
      baseHour = 12;
  }
  if (baseHour >= 0) {
    // With a marker the hour must be 1 to 12. 12 counts as 0 before the base is added, so 12 AM
    // gives 0, 12 PM gives 12 and 1 PM gives 13.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  ScanBlanks(s, pos);
  return TryEncodeTime(hour, minute, second, msec, time);
}

// ---- FormatDateTime -------------------------------------------------------------

struct DateTimeFormatter {
  DateTimeFormatter(TDateTime v, const TFormatSettings& settings) : value(v), fs(settings) {}
  TDateTime value;
  // Kept by reference, so the settings must outlive the formatter; FormatDateTime uses it within a
  // single call.
  const TFormatSettings& fs;
  std::string out;
  // Set by an hour that sees a marker ahead, or by the marker itself, and never cleared, so later
  // hours and nested patterns also use the 12-hour clock.
  bool use12Hour = false;
  int year = 0, month = 0, day = 0, dayOfWeek = 0, hour = 0, minute = 0, second = 0, msec = 0;
  // The value is decoded once, on first need; a pattern of date letters alone never decodes the
  // time.
  bool haveDate = false, haveTime = false;

  void GetDate() {
    if (!haveDate) DecodeDateFully(value, year, month, day, dayOfWeek);
    haveDate = true;
  }
  // A value outside years 1..9999 decodes as zeros and has no month or day to name.
  void MonthName(const std::array<std::string, 12>& names) {
    GetDate();
    if (month >= 1 && month <= 12) out += names[month - 1];
  }
  void DayName(const std::array<std::string, 7>& names) {
    GetDate();
    if (dayOfWeek >= 1 && dayOfWeek <= 7) out += names[dayOfWeek - 1];
  }
  void GetTime() {
    if (!haveTime) DecodeTime(value, hour, minute, second, msec);
    haveTime = true;
  }
  void Number(int n, int digits) { out += PadNumber(n, digits); }

  static bool StartsWithNoCase(std::string_view s, std::size_t pos, std::string_view what) {
    return pos + what.size() <= s.size() && SameText(s.substr(pos, what.size()), what);
  }

  void Append(std::string_view f, int level) {
    // The patterns in the settings can themselves hold letters that expand to patterns, even to
    // themselves. Stopping at the second level ends such a loop.
    if (level >= 2) return;
    char lastToken = ' ';
    std::size_t i = 0;
    while (i < f.size()) {
      // A double-byte character is literal text: its trail byte may look like a format letter.
      if (const std::size_t len = CharLength(f, i); len > 1) {
        out.append(f.substr(i, len));
        i += len;
        continue;
      }
      const char starter = f[i];
      char token = AsciiUpper(starter);
      if (token >= 'A' && token <= 'Z') {
        // M means minutes when the last letter handled was an hour: "hh:mm" prints minutes and
        // "mm/yyyy" the month. Only letters update lastToken, so the colon in between does not
        // matter.
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      ++i;
      // Counts a run of the same character, with case significant. The index already stands behind
      // the first one, hence the added 1.
      auto getCount = [&] {
        const std::size_t start = i;
        while (i < f.size() && f[i] == starter) ++i;
        return static_cast<int>(i - start) + 1;
      };
      switch (token) {
        case 'Y': {
          const int count = getCount();
          GetDate();
          // 2024 prints "24" for one or two letters and "2024" for more.
          if (count <= 2) Number(year % 100, 2);
          else Number(year, 4);
          break;
        }
        case 'G':
          getCount();  // era names: none outside the Far East calendars
          break;
        case 'E': {
          getCount();
          GetDate();
          Number(year, 1);
          break;
        }
        case 'M': {
          const int count = getCount();
          GetDate();
          if (count <= 2) Number(month, count);
          else MonthName(count == 3 ? fs.ShortMonthNames : fs.LongMonthNames);
          break;
        }
        case 'D': {
          const int count = getCount();
          // One or two letters give the day number, three or four its name, five the short date
          // pattern and six or more the long one.
          switch (count) {
            case 1:
            case 2:
              GetDate();
              Number(day, count);
              break;
            case 3: DayName(fs.ShortDayNames); break;
            case 4: DayName(fs.LongDayNames); break;
            case 5: Append(fs.ShortDateFormat, level + 1); break;
            default: Append(fs.LongDateFormat, level + 1); break;
          }
          break;
        }
        case 'H': {
          int count = getCount();
          GetTime();
          bool betweenQuotes = false;
          // The hour is written before its marker is reached, so the text ahead is searched for
          // one. The first unquoted A decides either way, and the next H ends the search because a
          // later marker belongs to that hour.
          for (std::size_t p = i; p < f.size(); ++p) {
            const char c = f[p];
            if ((c == 'A' || c == 'a') && !betweenQuotes) {
              if (StartsWithNoCase(f, p, "AM/PM") || StartsWithNoCase(f, p, "A/P") ||
                  StartsWithNoCase(f, p, "AMPM"))
                use12Hour = true;
              break;
            }
            if (c == 'H' || c == 'h') break;
            if (c == '\'' || c == '"') betweenQuotes = !betweenQuotes;
          }
          int h = hour;
          if (use12Hour) {
            // Midnight shows as 12, and 13 shows as 1.
            if (h == 0) h = 12;
            else if (h > 12) h -= 12;
          }
          if (count > 2) count = 2;
          Number(h, count);
          break;
        }
        case 'N': {
          int count = getCount();
          GetTime();
          if (count > 2) count = 2;
          Number(minute, count);
          break;
        }
        case 'S': {
          int count = getCount();
          GetTime();
          if (count > 2) count = 2;
          Number(second, count);
          break;
        }
        case 'T': {
          const int count = getCount();
          Append(count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, level + 1);
          break;
        }
        case 'Z': {
          int count = getCount();
          GetTime();
          // The count is a least width, so 7 ms prints "7" for one letter and "007" for three.
          if (count > 3) count = 3;
          Number(msec, count);
          break;
        }
        case 'A': {
          GetTime();
          // The index has passed the letter A, so the comparison starts one back; the steps below
          // skip the rest of the marker.
          const std::size_t p = i - 1;
          if (StartsWithNoCase(f, p, "AM/PM")) {
            // The letters are copied from the format, which keeps their case: "am/pm" at 15:00
            // gives "pm".
            out.append(f.substr(hour >= 12 ? p + 3 : p, 2));
            i += 4;
            use12Hour = true;
          } else if (StartsWithNoCase(f, p, "A/P")) {
            out.append(f.substr(hour >= 12 ? p + 2 : p, 1));
            i += 2;
            use12Hour = true;
          } else if (StartsWithNoCase(f, p, "AMPM")) {
            out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
            i += 3;
            use12Hour = true;
          } else if (StartsWithNoCase(f, p, "AAAA")) {
            DayName(fs.LongDayNames);
            i += 3;
          } else if (StartsWithNoCase(f, p, "AAA")) {
            DayName(fs.ShortDayNames);
            i += 2;
          } else {
            out.push_back(starter);
          }
          break;
        }
        case 'C': {
          getCount();
          Append(fs.ShortDateFormat, level + 1);
          GetTime();
          // An exact midnight prints the date alone; milliseconds do not count here.
          if (hour != 0 || minute != 0 || second != 0) {
            out.push_back(' ');
            Append(fs.LongTimeFormat, level + 1);
          }
          break;
        }
        case '/':
          // A separator set to the zero character means that none is printed.
          if (fs.DateSeparator != '\0') out.push_back(fs.DateSeparator);
          break;
        case ':':
          if (fs.TimeSeparator != '\0') out.push_back(fs.TimeSeparator);
          break;
        case '\'':
        case '"': {
          // Text between quotes is copied without them; an unclosed quote takes the rest of the
          // pattern.
          const std::size_t end = f.find(starter, i);
          const std::size_t stop = end == std::string_view::npos ? f.size() : end;
          out.append(f.substr(i, stop - i));
          i = stop < f.size() ? stop + 1 : stop;
          break;
        }
        default:
          out.push_back(starter);
          break;
      }
    }
  }
};

}  // namespace

// ---- Integers ----------------------------------------------------------------

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string IntToHex(std::int64_t value, int digits) {
  char buf[32];
  // Negative numbers print as 64-bit two's complement, so -1 gives sixteen F's. digits is only a
  // least width and cuts nothing.
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
  std::string s(buf);
  if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
  return s;
}

bool TryStrToInt(std::string_view text, int& value) {
  std::int64_t v;
  // The caller's value is written only on success, which holds for the 64-bit variant as well.
  if (!ParseInteger(text, false, v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  return ParseInteger(text, true, value);
}

int StrToInt(std::string_view text) {
  int v;
  if (!TryStrToInt(text, v)) ConvertError(kInvalidInteger, text);
  return v;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t v;
  if (!TryStrToInt64(text, v)) ConvertError(kInvalidInteger, text);
  return v;
}

int StrToIntDef(std::string_view text, int defaultValue) {
  int v;
  return TryStrToInt(text, v) ? v : defaultValue;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue) {
  std::int64_t v;
  return TryStrToInt64(text, v) ? v : defaultValue;
}

// ---- Floating point --------------------------------------------------------------

std::string FloatToStr(double value, const TFormatSettings& fs) {
  // Fifteen significant digits hide the binary remainder of a double: 0.1 + 0.2 prints as "0.3".
  return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, fs);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  // This record serves to recognize NaN and infinity; RecToText takes its digits from the value
  // again.
  FloatRec r = DoubleToRec(value, 18, 9999);
  return RecToText(r, false, format, precision, digits, fs, value, Currency());
}

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& fs) {
  if (format.empty()) return FloatToStr(value, fs);
  return FormatNumber(format, false, value, Currency(), fs);
}

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs) {
  NumberText n;
  if (!ScanNumberText(text, fs, n)) return false;
  // The number is rebuilt without a decimal separator, so strtod's locale has no say: "1,25" with
  // a comma as separator becomes "125e-2".
  std::string c = n.negative ? "-" : "";
  c += n.digits;
  c += "e";
  c += std::to_string(n.exponent - n.fractionDigits);
  errno = 0;
  const double v = std::strtod(c.c_str(), nullptr);
  // A number too large for a double is refused; one too small is accepted as the nearest tiny
  // value or zero.
  if (std::isinf(v)) return false;
  value = v;
  return true;
}

double StrToFloat(std::string_view text, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(text, v, fs)) ConvertError(kInvalidFloat, text);
  return v;
}

double StrToFloatDef(std::string_view text, double defaultValue, const TFormatSettings& fs) {
  double v;
  return TryStrToFloat(text, v, fs) ? v : defaultValue;
}

// ---- Currency ------------------------------------------------------------------

bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& fs) {
  NumberText n;
  if (!ScanNumberText(text, fs, n)) return false;
  std::string d = n.digits;
  std::size_t lead = 0;
  while (lead < d.size() && d[lead] == '0') ++lead;
  // Leading zeros go first, so that the length tests below count significant digits only.
  d.erase(0, lead);
  if (d.empty()) {
    value = Currency();
    return true;
  }
  // raw = digits * 10^shift
  const long shift = 4 - n.fractionDigits + n.exponent;
  using i128 = __int128;
  i128 raw = 0;
  if (shift >= 0) {
    // More than 19 digits can never fit 64 bits, and the limit also keeps the 128-bit arithmetic
    // from overflowing. "12.5" has digits "125" and shift 3, giving raw 125000.
    if (static_cast<long>(d.size()) + shift > 19) return false;
    for (char c : d) raw = raw * 10 + (c - '0');
    for (long k = 0; k < shift; ++k) raw *= 10;
  } else {
    const long cut = -shift;
    // Splits the digits at the fourth decimal: "1.23456" keeps "12345" and leaves "6", which
    // rounds up to 1.2346. When there are fewer digits than places to cut, rest gets the missing
    // zeros in front, so its first digit still decides.
    std::string keep = static_cast<long>(d.size()) > cut ? d.substr(0, d.size() - cut) : "";
    std::string rest = static_cast<long>(d.size()) > cut ? d.substr(d.size() - cut)
                                                         : std::string(cut - d.size(), '0') + d;
    if (keep.size() > 19) return false;
    for (char c : keep) raw = raw * 10 + (c - '0');
    // Ties to even, as the FPU stored it.
    int cmp;
    if (rest[0] > '5') cmp = 1;
    else if (rest[0] < '5') cmp = -1;
    else cmp = rest.find_first_not_of('0', 1) == std::string::npos ? 0 : 1;
    // A tie goes to the even neighbour: "0.00015" keeps 1 and rises to 2, while "0.00005" keeps 0
    // and stays.
    if (cmp > 0 || (cmp == 0 && raw % 2 != 0)) ++raw;
  }
  if (n.negative) raw = -raw;
  // Compared after the sign is applied, because the negative range reaches one further.
  if (raw > INT64_MAX || raw < INT64_MIN) return false;
  value = Currency::FromRaw(static_cast<std::int64_t>(raw));
  return true;
}

Currency StrToCurr(std::string_view text, const TFormatSettings& fs) {
  Currency v;
  if (!TryStrToCurr(text, v, fs)) ConvertError(kInvalidFloat, text);
  return v;
}

Currency StrToCurrDef(std::string_view text, Currency defaultValue, const TFormatSettings& fs) {
  Currency v;
  return TryStrToCurr(text, v, fs) ? v : defaultValue;
}

std::string CurrToStr(Currency value, const TFormatSettings& fs) {
  return CurrToStrF(value, TFloatFormat::ffGeneral, 0, fs);
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs) {
  FloatRec r = CurrencyToRec(value, 9999);
  return RecToText(r, true, format, 19, digits, fs, 0, value);
}

std::string FormatCurr(std::string_view format, Currency value, const TFormatSettings& fs) {
  if (format.empty()) return CurrToStr(value, fs);
  return FormatNumber(format, true, 0, value, fs);
}

bool TryFloatToCurr(double value, Currency& result) {
  // The bound is the largest 64-bit raw value divided by 10000. NaN and infinity are refused here
  // too, before the conversion is tried.
  if (!std::isfinite(value) || std::fabs(value) >= 922337203685477.5807) return false;
  try {
    result = Currency::FromDouble(value);
  } catch (const EMathError&) {
    return false;
  }
  return true;
}

Currency FloatToCurr(double value) {
  Currency c;
  if (!TryFloatToCurr(value, c)) ConvertError(kInvalidCurrency, FloatToStr(value, DefaultFormatSettings()));
  return c;
}

// ---- Dates and times -----------------------------------------------------------

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
  std::size_t pos = 0;
  TDateTime d;
  // The whole text must be used up; anything left after the date makes it fail, and value stays
  // untouched.
  if (ScanDate(text, pos, d, fs) && pos >= text.size()) {
    value = d;
    return true;
  }
  return false;
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
  std::size_t pos = 0;
  TDateTime t;
  if (ScanTime(text, pos, t, fs) && pos >= text.size()) {
    value = t;
    return true;
  }
  return false;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
  std::size_t pos = 0;
  TDateTime date = 0, time = 0;
  // A text without a valid date, such as "12:30", is tried again from the start as a time alone. A
  // date alone is complete, and its time stays 0.
  if (!ScanDate(text, pos, date, fs) || !(pos >= text.size() || ScanTime(text, pos, time, fs)))
    return TryStrToTime(text, value, fs);
  // In a negative TDateTime the fraction still counts time forward within the day, so it is
  // subtracted: day -2 at 06:00 is -2.25.
  value = date >= 0 ? date + time : date - time;
  return true;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDate(text, v, fs)) ConvertError(kInvalidDate, text);
  return v;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToTime(text, v, fs)) ConvertError(kInvalidTime, text);
  return v;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDateTime(text, v, fs)) ConvertError(kInvalidDateTime, text);
  return v;
}

TDateTime StrToDateDef(std::string_view text, TDateTime defaultValue, const TFormatSettings& fs) {
  TDateTime v;
  return TryStrToDate(text, v, fs) ? v : defaultValue;
}

TDateTime StrToTimeDef(std::string_view text, TDateTime defaultValue, const TFormatSettings& fs) {
  TDateTime v;
  return TryStrToTime(text, v, fs) ? v : defaultValue;
}

TDateTime StrToDateTimeDef(std::string_view text, TDateTime defaultValue,
                           const TFormatSettings& fs) {
  TDateTime v;
  return TryStrToDateTime(text, v, fs) ? v : defaultValue;
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs) {
  DateTimeFormatter f{value, fs};
  // An empty format means "C", the short date followed by the time unless that is midnight;
  // DateTimeToStr relies on this.
  f.Append(format.empty() ? std::string_view("C") : format, 0);
  return f.out;
}

std::string DateToStr(TDateTime value, const TFormatSettings& fs) {
  // Five d's stand for the short date pattern of the settings, as "tt" below stands for the long
  // time pattern.
  return FormatDateTime("ddddd", value, fs);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime("tt", value, fs);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime("", value, fs);
}

// ---- Booleans ----------------------------------------------------------------------

std::string BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? "True" : "False";
  return value ? "-1" : "0";
}

bool TryStrToBool(std::string_view text, bool& value, const TFormatSettings& fs) {
  if (SameText(text, "True")) {
    value = true;
    return true;
  }
  if (SameText(text, "False")) {
    value = false;
    return true;
  }
  double d;
  // A text that is neither word may be a number, where all but zero is true, so the "-1" and "0"
  // of BoolToStr read back.
  if (TryStrToFloat(text, d, fs)) {
    value = d != 0;
    return true;
  }
  return false;
}

bool StrToBool(std::string_view text, const TFormatSettings& fs) {
  bool v;
  if (!TryStrToBool(text, v, fs)) ConvertError(kInvalidBoolean, text);
  return v;
}

// ---- Text helpers ---------------------------------------------------------------------

std::string Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

std::string TrimLeft(std::string_view text) {
  // Control characters are trimmed along with blanks. Without the unsigned cast, bytes from 0x80
  // up could compare as negative and accented letters would be trimmed.
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  return std::string(text.substr(i));
}

std::string TrimRight(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ') --n;
  return std::string(text.substr(0, n));
}

std::string UpperCase(std::string_view text) {
  std::string s(text);
  // Maps ASCII letters byte by byte; UpperCaseText is the one that maps whole characters of a code
  // page.
  for (char& c : s) c = AsciiUpper(c);
  return s;
}

std::string LowerCase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes so that high characters sort after ASCII. Folding to upper case
    // also puts '_' after the letters.
    const int ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    const int cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca != cb) return ca - cb;
  }
  // When one text begins with the other, the shorter comes first.
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(std::string_view a, std::string_view b) {
  // The length test settles most unequal texts without looking at their characters.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string QuotedStr(std::string_view text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    out.push_back(c);
    // A quote inside the text is doubled, so it's becomes 'it''s' with a single quote as the mark.
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

}  // namespace norvik
