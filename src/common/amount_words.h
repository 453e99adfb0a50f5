#pragma once

// A money amount written as words for the amount line of printed checks and
// documents, in the program-wide language (gLanguage): English words, Chinese
// financial numerals for Taiwanese, four-digit groups for Chinese, Japanese and
// Korean, a peso text for EspanolMexico, and English phrases translated one at
// a time for every other language. Texts are in the installation's code page.
//
// The amount is rounded to cents (ties to even) before it is split, so 0.995
// reads as one whole unit; an amount below one unit still prints its cents.

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/currency.h"

namespace norvik {

// Turns an English phrase into the program-wide language; forms pass the
// dictionary service's ufTranslateText. An empty translator keeps the phrases
// in English.
using TPhraseTranslator = std::function<std::string(std::string_view)>;

// The text for Amount, for example "***One  Thousand Two Hundred Thirty-Four  and
// 56/100***" in English. An amount that rounds below 0.01, negative amounts
// included, gives an empty text. An amount with more whole digits than the four
// word groups hold (more than twelve in the three-digit languages), or beyond
// the money range, raises ERangeError and never gives a cut text.
std::string ufAmountToWords(Currency Amount, const TPhraseTranslator& Translate);
// The same for a floating amount, first taken to money as the library converts
// it (to 1/10,000, ties to even). NaN raises ERangeError.
std::string ufAmountToWords(double Amount, const TPhraseTranslator& Translate);

}  // namespace norvik
