/*
 * Turns a money amount into the words of an amount line. The public functions round the amount to
 * cents, split it into whole units and cents, and hand both to a short-lived writer set up for the
 * program-wide language. The writer cuts the whole part into groups of three or four digits from
 * the lowest up, words each group, and puts the result in front of what it already has; the cents
 * text closes the line. The language is reduced to one of four wordings, which the helper methods
 * switch on, so a new language must first be placed in one of them.
 */
#include "common/amount_words.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "common/locale.h"
#include "common/program_settings.h"
#include "platform/core/code_page.h"
#include "platform/core/exceptions.h"

namespace norvik {

namespace {

constexpr const char* kTooLarge = "The amount is too large to be written in words.";
// Sets both the size of the group tables and the largest amount: four groups reach 10^12 with
// three digits and 10^16 with four. A larger count needs more words in the three group tables.
constexpr int kGroupCount = 4;

// Indexed by the number itself, 1 to 19. Entry 0 only keeps the index aligned, as callers test for
// zero first.
constexpr std::array<const char*, 20> kOnes{
    "",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
    "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// Indexed by the tens digit. Numbers below 20 come from kOnes, so entries 0 and 1 are not read.
constexpr std::array<const char*, 10> kTens{"",      "",      "Twenty",  "Thirty", "Forty",
                                            "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
// Group words by position, lowest first; position 1 is a blank.
constexpr std::array<const char*, kGroupCount + 1> kEnglishGroups{"", " ", "Thousand", "Million",
                                                                  "Billion"};

// These English words are keys for the translator, as are the places and groups below; their
// spelling must match what it knows.
constexpr std::array<const char*, 10> kCjkDigits{"Zero", "One", "Two",   "Three", "Four",
                                                 "Five", "Six", "Seven", "Eight", "Nine"};
// Indexed by the digit's place inside a group: units, tens, hundreds, thousands.
constexpr std::array<const char*, 4> kCjkPlaces{"", "Ten", "Hundred", "Thousand"};
constexpr std::array<const char*, kGroupCount + 1> kCjkGroups{
    "", "Dollar", "Ten Thousands", "Hundred Millions", "Thousand Billions"};

// The financial numerals, written here in UTF-8 and handed out in the
// installation's code page (Big5 on a Taiwanese installation).
constexpr std::array<const char*, 10> kTaiwanDigits{"零", "壹", "貳", "參", "肆",
                                                    "伍", "陸", "柒", "捌", "玖"};
constexpr std::array<const char*, 4> kTaiwanPlaces{"", "拾", "百", "千"};
// Group positions count from 1, so entry 0 is a filler here as in the other group tables.
constexpr std::array<const char*, kGroupCount + 1> kTaiwanGroups{"", "元", "萬", "億", "兆"};
constexpr const char* kTaiwanCent = "分";
constexpr const char* kTaiwanEnd = "整";

enum class Wording : std::uint8_t {
  Taiwanese,   // financial numerals, four-digit groups
  FourDigit,   // Chinese, Japanese, Korean: translated digits, four-digit groups
  English,     // English, EnglishUK, EnglishAustralia
  Translated,  // every other language: English phrases through the translator
};

// EspanolMexico falls under the default; its peso text is handled by separate language tests in
// Write and CentsText.
Wording WordingOf(TLanguages language) {
  switch (language) {
    case Taiwanese:
      return Wording::Taiwanese;
    case Chinese:
    case Japanese:
    case Korean:
      return Wording::FourDigit;
    case English:
    case EnglishUK:
    case EnglishAustralia:
      return Wording::English;
    default:
      return Wording::Translated;
  }
}

// Digit and place words of a four-digit language, ready to be joined.
struct FourDigitWords {
  std::array<std::string, 10> Digits;
  std::array<std::string, 4> Places;
  bool ZeroInside = false;  // a zero inside a group is read out
};

// Lives for one call only: it keeps a reference to the translator, which must therefore outlive
// it.
class AmountWriter {
 public:
  AmountWriter(TLanguages language, const TPhraseTranslator& translate)
      : language_(language), wording_(WordingOf(language)), translate_(translate) {
    // The digit and place words are converted or translated once here, since several groups and
    // the cents reuse them. The three-digit wordings leave them empty and do not read them.
    if (wording_ == Wording::Taiwanese) {
      for (std::size_t i = 0; i < kTaiwanDigits.size(); ++i) {
        four_.Digits[i] = Local(kTaiwanDigits[i]);
      }
      for (std::size_t i = 1; i < kTaiwanPlaces.size(); ++i) {
        four_.Places[i] = Local(kTaiwanPlaces[i]);
      }
      four_.ZeroInside = true;
    } else if (wording_ == Wording::FourDigit) {
      for (std::size_t i = 0; i < kCjkDigits.size(); ++i) four_.Digits[i] = Tr(kCjkDigits[i]);
      for (std::size_t i = 1; i < kCjkPlaces.size(); ++i) four_.Places[i] = Tr(kCjkPlaces[i]);
      // Japanese and Korean use the same digit path but leave inner zeros unread.
      four_.ZeroInside = language == Chinese;
    }
  }

  // Expects whole >= 0 and cents from 0 to 99, which the caller ensures. In English, 1234 gives
  // group 234, then group 1 at position 2; the second is put in front, making "One  Thousand Two
  // Hundred Thirty-Four  ".
  std::string Write(std::int64_t whole, int cents) const {
    const std::int64_t base = IsFourDigit() ? 10'000 : 1'000;
    std::int64_t limit = 1;
    for (int p = 0; p < kGroupCount; ++p) limit *= base;
    // Checked before any wording, because a fifth group would index past the group tables. In the
    // three-digit languages 999,999,999,999 still passes and 1,000,000,000,000 raises.
    if (whole >= limit) throw ERangeError(kTooLarge);

    std::string words;
    if (whole == 0) {
      // Below one unit: the zero word stands in the lowest group, then the cents.
      words = Place(1, 0, ZeroWord());
    } else {
      std::int64_t rest = whole;
      for (int p = 1; rest > 0; ++p, rest /= base) {
        const int group = static_cast<int>(rest % base);
        if (group != 0) {
          // A zero group above the lowest is skipped with its word, so 1,000,000 does not mention
          // thousands.
          words = Place(p, group, GroupWords(group)) + words;
        } else if (p == 1) {
          // An empty lowest group still needs its own word: 20000 in Taiwanese has group 0 here
          // and must still end in 元.
          words = GroupWord(1);
        }
      }
    }
    std::string text = "***" + words;
    if (language_ == EspanolMexico) text += "PESOS ";
    return text + CentsText(cents);
  }

 private:
  bool IsFourDigit() const {
    return wording_ == Wording::Taiwanese || wording_ == Wording::FourDigit;
  }

  std::string Local(const char* utf8) const { return Utf8ToCodePage(utf8); }
  std::string Tr(std::string_view english) const {
    // Calling an empty std::function would throw, so it is tested first.
    return translate_ ? translate_(english) : std::string(english);
  }

  std::string GroupWord(int position) const {
    switch (wording_) {
      case Wording::Taiwanese:
        return Local(kTaiwanGroups[position]);
      case Wording::FourDigit:
        return Tr(kCjkGroups[position]);
      case Wording::English:
        break;
      case Wording::Translated:
        // The lowest group's word is a blank, which has no translation.
        if (position > 1) return Tr(kEnglishGroups[position]);
        break;
    }
    return kEnglishGroups[position];
  }

  std::string ZeroWord() const {
    switch (wording_) {
      case Wording::Taiwanese:
      case Wording::FourDigit:
        return "0";
      case Wording::English:
        return "Zero ";
      case Wording::Translated:
        break;
    }
    return Tr("Zero") + " ";
  }

  // A group's words joined with the word of its position: the text that goes
  // in front of the lower groups.
  std::string Place(int position, int group, const std::string& words) const {
    switch (wording_) {
      case Wording::Taiwanese:
      case Wording::FourDigit:
        return words + " " + GroupWord(position) + " ";
      case Wording::English:
        break;
      case Wording::Translated:
        if (position == 1) break;
        // A single thousand, million or billion drops the "One" and uses the singular phrase;
        // larger groups use the plural. So 1000 asks for "Thousand", and 2000 for "Two" and
        // "Thousands".
        if (group == 1) return Tr(kEnglishGroups[position]) + " ";
        return words + Tr(std::string(kEnglishGroups[position]) + "s") + " ";
    }
    return position == 1 ? words + " " : words + " " + kEnglishGroups[position] + " ";
  }

  std::string GroupWords(int group) const {
    return IsFourDigit() ? FourDigitGroupWords(group) : ThreeDigitGroupWords(group);
  }

  // Digits from the lowest, each with its place word; one zero word stands for
  // the zeros below a higher digit (not in 100 and 1000).
  std::string FourDigitGroupWords(int group) const {
    // For 1005 with ZeroInside: 伍 comes first, the tens zero adds 零, the hundreds zero is passed
    // over because zeroRead is set, and 壹千 goes in front, giving 壹千零伍. A zero in the units place
    // is not read.
    std::string words;
    bool zeroRead = false;
    int place = 0;
    for (int rest = group; rest > 0; rest /= 10, ++place) {
      const int digit = rest % 10;
      if (digit != 0) {
        words = four_.Digits[digit] + four_.Places[place] + words;
      } else if (place > 0 && four_.ZeroInside && !zeroRead && group != 100 && group != 1000) {
        words = four_.Digits[0] + words;
        zeroRead = true;
      }
    }
    return words;
  }

  // Each phrase followed by one blank.
  std::string ThreeDigitGroupWords(int group) const {
    const int hundreds = group / 100;
    const int rest = group % 100;
    std::string words;
    if (hundreds != 0) {
      if (wording_ == Wording::English) {
        words += std::string(kOnes[hundreds]) + " Hundred ";
      } else if (hundreds == 1) {
        // Exactly 100 and 101 to 199 use different keys, so a language can have two forms for
        // them. Higher hundreds are one phrase, such as "Two Hundreds" for 234.
        words += Tr(group == 100 ? "Hundred" : "Hundreds") + " ";
      } else {
        words += Tr(std::string(kOnes[hundreds]) + " Hundreds") + " ";
      }
    }
    if (rest != 0) {
      std::string phrase;
      if (rest < 20) {
        phrase = kOnes[rest];
      } else {
        phrase = kTens[rest / 10];
        if (rest % 10 != 0) phrase += std::string("-") + kOnes[rest % 10];
      }
      // The tens and units go to the translator as one phrase, "Thirty-Four", not as two words.
      words += (wording_ == Wording::English ? phrase : Tr(phrase)) + " ";
    }
    return words;
  }

  std::string CentsText(int cents) const {
    const std::string number = std::to_string(cents);
    // Tested before the switch, as the Translated case would otherwise take it. Cents always show
    // two digits here: 5 gives "05/100 M.N.***" and 0 gives "00/100 M.N.***".
    if (language_ == EspanolMexico) {
      return (cents < 10 ? "0" : "") + number + "/100 M.N.***";
    }
    switch (wording_) {
      case Wording::Taiwanese:
        // The cents reuse the group wording, so 56 becomes 伍拾陸分整, and no cents leave only 整.
        return (cents == 0 ? "" : FourDigitGroupWords(cents) + Local(kTaiwanCent)) +
               Local(kTaiwanEnd);
      case Wording::FourDigit:
        return cents == 0 ? "***" : " " + FourDigitGroupWords(cents) + Tr("Cent") + "***";
      case Wording::English:
        if (cents == 0) return "***";
        if (language_ == English) return "and " + number + "/100***";
        return "and " + number + " Cents***";
      case Wording::Translated:
        break;
    }
    return cents == 0 ? "***" : Tr("and") + " " + number + "/100***";
  }

  TLanguages language_;
  Wording wording_;
  const TPhraseTranslator& translate_;
  FourDigitWords four_;
};

}  // namespace

std::string ufAmountToWords(Currency Amount, const TPhraseTranslator& Translate) {
  // Cents first, so that 0.995 carries into the whole part.
  const Currency rounded = RoundCurrency(Amount, 2, TRoundingMode::HalfEven);
  // Raw 100 is 0.01. This also stops negative amounts, so the divisions below see only positive
  // values.
  if (rounded < Currency::FromRaw(100)) return {};
  // With 1234.56 the raw value is 12,345,600: whole is 1234, the remainder 5600, and cents 56.
  const std::int64_t whole = rounded.Raw() / Currency::kScale;
  const int cents = static_cast<int>(rounded.Raw() % Currency::kScale / 100);
  return AmountWriter(ProgramSettings().gLanguage, Translate).Write(whole, cents);
}

std::string ufAmountToWords(double Amount, const TPhraseTranslator& Translate) {
  // NaN has to be caught first, because the comparison below is false for it.
  if (std::isnan(Amount)) throw ERangeError("The amount to be written in words is not a number.");
  // Returning before the conversion gives a negative amount beyond the money range an empty text,
  // too, instead of an error.
  if (Amount < 0) return {};
  Currency money;
  try {
    money = Currency::FromDouble(Amount);
  } catch (const EInvalidOp&) {
    throw ERangeError(kTooLarge);
  }
  return ufAmountToWords(money, Translate);
}

}  // namespace norvik
