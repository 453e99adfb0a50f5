#pragma once

// Small text and number helpers used across the program: delimited texts,
// trimming, left and right parts, numeric tests and conversions, rounding,
// format masks and currency conversion. Texts are code-page bytes; the parts
// taken by ufLeftStr and ufRightStr never split a double-byte character.
// Numbers read and written here use the program's format settings unless a
// routine says otherwise.

#include <string>
#include <string_view>

#include "platform/core/string_list.h"

namespace norvik {

// ---- Texts --------------------------------------------------------------------------

// The part of Text before the first Delimiter, trimmed; Text loses that part
// and the delimiter. Without the delimiter: all of Text trimmed, and Text
// becomes empty.
std::string ufGetToken(std::string& Text, char Delimiter);
// The same for a one-character Delimiter; with a longer one the text before it
// is returned and only the delimiter's first character is cut from Text.
std::string ufGetNextItem(std::string& Text, std::string_view Delimiter);
std::string ufTrimStr(std::string_view Text);
// Removes the leading blanks from Text itself and returns it.
std::string ufTrimLeft(std::string& Text);
// The first (last) N bytes, fewer when the cut would split a character.
std::string ufLeftStr(std::string_view Text, int N);
std::string ufRightStr(std::string_view Text, int N);
// While Sub occurs in the text, deletes the first character of its first
// occurrence; for a one-character Sub every occurrence goes.
std::string ufRemoveChars(std::string_view Text, std::string_view Sub);
// True when an item equals Text ignoring case; false for no list.
bool ufInList(const TStringList* Strings, std::string_view Text);

// ---- Numbers ------------------------------------------------------------------------

// Non-empty, every character a digit or the decimal separator.
bool ufIsNumeric(std::string_view Text);
// Non-empty, every character a digit or "-" (anywhere).
bool ufIsInteger(std::string_view Text);
// Non-empty, every character a digit.
bool ufIsDigits(std::string_view Text);
// Trimmed Text read with "." as the decimal point; empty gives 0. A text that
// is not a number shows the warning "Error at: " + the offending character +
// " / " + the text and gives 0.
double ufStrToFloat(std::string_view Text);
// X in fixed notation with 15 significant digits and Decimals decimals, read back.
double ufRoundTo(int Decimals, double X);
// X rounded to the money decimals (gPrintDecimals).
double ufRoundAmount(double X);
// X with two decimals in a 10-character field, trimmed, then two blanks.
std::string ufFormatAmount(double X);
// "%" + length of Sample + "." + digits after the decimal separator + "f".
std::string ufGetFormatMask(std::string_view Sample);
// Digits - 1 "#", then "0", then "." and Decimals "0" when Decimals > 0; empty
// when Digits <= 0 or Decimals < 0. The mask syntax's "." and "," stand for the
// locale's separators wherever the mask is applied.
std::string ufNumberMask(int Digits, int Decimals);
// The same with "," before every third digit position from the right.
std::string ufNumberMaskThousands(int Digits, int Decimals);

struct TDivModResult {
  int X = 0;  // A div B
  int Y = 0;  // A mod B
};
// (A div B, A mod B) when A >= 0 and B >= 1, else (0, 0).
TDivModResult ufDivMod(int A, int B);

// Amount * RateB / RateA rounded to gDecimalUP decimals, when multiple
// currencies are on and CurrencyId is neither empty nor the home currency;
// otherwise, and for a zero rate, Amount unchanged.
double ufExchangeAmount(std::string_view CurrencyId, double Amount, double RateA, double RateB);
// The same with Amount * RateA / RateB.
double ufExchangeAmountBack(std::string_view CurrencyId, double Amount, double RateA, double RateB);

}  // namespace norvik
