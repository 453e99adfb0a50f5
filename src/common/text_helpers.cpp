/*
 * Cuts, tests, converts and formats texts and numbers, and converts amounts between currencies.
 * Both token readers go through one cutter that shortens the caller's text, so repeated calls walk
 * through a delimited list. Reading and rounding numbers use settings fixed to a point as the
 * decimal sign, while the numeric test, the amount format and the sample mask take the separator
 * from the program's settings at each call. The two currency conversions are one calculation with
 * the rates swapped.
 */
#include "common/text_helpers.h"

#include <cmath>
#include <cstddef>

#include "common/notices.h"
#include "common/program_settings.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Cuts Text at `at`, dropping `cut` bytes there, and returns the part before, trimmed.
std::string TakeBefore(std::string& Text, std::size_t at, std::size_t cut) {
  if (at == std::string::npos) {
    std::string whole = Trim(Text);
    Text.clear();
    return whole;
  }
  // The part is copied out before Text is cut, since the view points into Text's own bytes. Only
  // the part is trimmed: "a , b" cut at the comma gives "a" and leaves " b".
  std::string part = Trim(std::string_view(Text).substr(0, at));
  Text.erase(0, at + cut);
  return part;
}

// Start of the character boundary at or after byte `pos`.
std::size_t BoundaryAtOrAfter(std::string_view text, std::size_t pos) {
  // Walks from the start because a byte in the middle of a double-byte text does not show whether
  // it begins a character. With a single-byte character followed by a double-byte one, pos 2 lies
  // inside the second and the result is 3.
  std::size_t i = 0;
  while (i < pos && i < text.size()) i += CharLength(text, i);
  return i;
}

// Format settings for texts written with "." as the decimal point.
const TFormatSettings& PointSettings() {
  // Built once, on the first call, so later changes to the default settings do not reach it.
  static const TFormatSettings fs = [] {
    TFormatSettings s = DefaultFormatSettings();
    s.DecimalSeparator = '.';
    s.ThousandSeparator = '\0';
    return s;
  }();
  return fs;
}

// Where the library's number reader would stop on Text: the index of the first
// byte that does not belong to a number, Text.size() when the number is cut
// short (a sign or exponent without digits), npos when all of it reads.
std::size_t NumberErrorPos(std::string_view text) {
  // Examples: "12a" gives 2, "1e" gives 2 (its size), "-" gives 1 (its size) and "1.5" gives npos.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (i < text.size() && IsDigit(text[i])) ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, digits = true;
  }
  // Digits on either side of the point are enough, so "5." and ".5" pass; without digits an
  // exponent is not looked at.
  if (!digits) return i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool exponentDigits = false;
    while (i < text.size() && IsDigit(text[i])) ++i, exponentDigits = true;
    if (!exponentDigits) return i;
  }
  return i == text.size() ? std::string::npos : i;
}

double Exchange(std::string_view currencyId, double amount, double numerator, double denominator) {
  const TProgramSettings& s = ProgramSettings();
  // Amounts that need no conversion go back as they came, without rounding.
  if (!s.gMultipleCurrency || currencyId.empty() || currencyId == s.gHomeCurrency) return amount;
  if (denominator == 0) return amount;
  double value = amount * numerator / denominator;
  // An overflow to infinity or an undefined result falls back to the unconverted amount.
  if (!std::isfinite(value)) return amount;
  return ufRoundTo(s.gDecimalUP, value);
}

}  // namespace

// ---- Texts ------------------------------------------------------------------------------

std::string ufGetToken(std::string& Text, char Delimiter) {
  return TakeBefore(Text, Text.find(Delimiter), 1);
}

std::string ufGetNextItem(std::string& Text, std::string_view Delimiter) {
  // find would report an empty delimiter at position 0 and each call would then drop a character;
  // treating it as absent takes the whole text instead.
  std::size_t at = Delimiter.empty() ? std::string::npos : Text.find(Delimiter);
  return TakeBefore(Text, at, 1);
}

std::string ufTrimStr(std::string_view Text) { return Trim(Text); }

std::string ufTrimLeft(std::string& Text) {
  Text = TrimLeft(Text);
  return Text;
}

std::string ufLeftStr(std::string_view Text, int N) {
  if (N <= 0) return {};
  std::size_t end = 0;
  while (end < Text.size()) {
    // N counts bytes, but the end moves by whole characters: with N = 3, two double-byte
    // characters give 2 bytes.
    std::size_t next = end + CharLength(Text, end);
    if (next > static_cast<std::size_t>(N)) break;
    end = next;
  }
  return std::string(Text.substr(0, end));
}

std::string ufRightStr(std::string_view Text, int N) {
  if (N <= 0) return {};
  if (static_cast<std::size_t>(N) >= Text.size()) return std::string(Text);
  // A cut inside a character moves right to the next boundary, so the result gets shorter, never
  // longer than N.
  return std::string(Text.substr(BoundaryAtOrAfter(Text, Text.size() - N)));
}

std::string ufRemoveChars(std::string_view Text, std::string_view Sub) {
  std::string result(Text);
  if (Sub.empty()) return result;
  // The search restarts at the beginning because a deletion can form a new occurrence: "ab" on
  // "aabb" gives "abb", then "bb". Each pass shortens the text, so the loop ends.
  for (std::size_t at = result.find(Sub); at != std::string::npos; at = result.find(Sub)) {
    result.erase(at, CharLength(result, at));
  }
  return result;
}

bool ufInList(const TStringList* Strings, std::string_view Text) {
  if (Strings == nullptr) return false;
  for (int i = 0; i < Strings->Count(); ++i) {
    if (SameText(Strings->Strings(i), Text)) return true;
  }
  return false;
}

// ---- Numbers --------------------------------------------------------------------------

bool ufIsNumeric(std::string_view Text) {
  char separator = ProgramSettings().FormatSettings.DecimalSeparator;
  if (Text.empty()) return false;
  for (char c : Text) {
    // Signs and blanks fail here, so "-5" is not numeric although ufIsInteger accepts it.
    if (!IsDigit(c) && c != separator) return false;
  }
  return true;
}

bool ufIsInteger(std::string_view Text) {
  if (Text.empty()) return false;
  for (char c : Text) {
    if (!IsDigit(c) && c != '-') return false;
  }
  return true;
}

bool ufIsDigits(std::string_view Text) {
  if (Text.empty()) return false;
  for (char c : Text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

double ufStrToFloat(std::string_view Text) {
  std::string text = Trim(Text);
  if (text.empty()) return 0;
  double value = 0;
  std::size_t errorPos = NumberErrorPos(text);
  if (errorPos == std::string::npos && TryStrToFloat(text, value, PointSettings())) return value;
  if (errorPos == std::string::npos) errorPos = text.size();  // out of range
  // "12a4" shows "Error at: a / 12a4"; a text cut short, or a number the library cannot hold, has
  // no character to show.
  std::string offending = errorPos < text.size() ? text.substr(errorPos, 1) : std::string();
  ShowNotice(TNoticeKind::Warning, "Error at: " + offending + " / " + text);
  return 0;
}

double ufRoundTo(int Decimals, double X) {
  // Infinity and NaN skip the way through text, which could not be relied on to read them back.
  if (!std::isfinite(X)) return X;
  int decimals = Decimals < 0 ? 0 : (Decimals > 18 ? 18 : Decimals);
  const TFormatSettings& fs = PointSettings();
  // Writing and reading share the same settings, so the locale's separator cannot break the round
  // trip: 2.346 with 2 decimals becomes "2.35" and then 2.35.
  return StrToFloat(FloatToStrF(X, TFloatFormat::ffFixed, 15, decimals, fs), fs);
}

double ufRoundAmount(double X) { return ufRoundTo(ProgramSettings().gPrintDecimals, X); }

std::string ufFormatAmount(double X) {
  // The library's "%10.2f": 18 significant digits, two decimals.
  return Trim(FloatToStrF(X, TFloatFormat::ffFixed, 18, 2, ProgramSettings().FormatSettings)) +
         "  ";
}

std::string ufGetFormatMask(std::string_view Sample) {
  std::size_t at = Sample.find_first_of(
      std::string{'.', ProgramSettings().FormatSettings.DecimalSeparator});
  // "0.00" has 4 characters with 2 after the point, giving "%4.2f"; "###" gives "%3.0f".
  std::size_t decimals = at == std::string_view::npos ? 0 : Sample.size() - at - 1;
  return "%" + std::to_string(Sample.size()) + "." + std::to_string(decimals) + "f";
}

std::string ufNumberMask(int Digits, int Decimals) {
  if (Digits <= 0 || Decimals < 0) return {};
  std::string mask(Digits - 1, '#');
  mask += '0';
  if (Decimals > 0) mask += "." + std::string(Decimals, '0');
  return mask;
}

std::string ufNumberMaskThousands(int Digits, int Decimals) {
  if (Digits <= 0 || Decimals < 0) return {};
  std::string mask;
  for (int position = Digits; position >= 1; --position) {
    mask += position == 1 ? '0' : '#';
    // The comma follows a position when a multiple of three digits remains; position 1 is excluded
    // because zero remaining would also match. 7 digits and 2 decimals give "#,###,##0.00".
    if (position > 1 && (position - 1) % 3 == 0) mask += ',';
  }
  if (Decimals > 0) mask += "." + std::string(Decimals, '0');
  return mask;
}

TDivModResult ufDivMod(int A, int B) {
  // Rejecting B below 1 also keeps the division from meeting a zero.
  if (A < 0 || B < 1) return {};
  return {A / B, A % B};
}

double ufExchangeAmount(std::string_view CurrencyId, double Amount, double RateA, double RateB) {
  // With RateA 4 and RateB 5, 100 becomes 125, and ufExchangeAmountBack turns 125 into 100; as
  // each way rounds, other amounts may not return exactly.
  return Exchange(CurrencyId, Amount, RateB, RateA);
}

double ufExchangeAmountBack(std::string_view CurrencyId, double Amount, double RateA,
                            double RateB) {
  return Exchange(CurrencyId, Amount, RateA, RateB);
}

}  // namespace norvik
