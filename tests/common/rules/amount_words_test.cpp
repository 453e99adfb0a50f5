/*
 * Checks how ufAmountToWords writes a money amount in the program language. Fixed cases give the
 * exact text for several languages; then random amounts are written, read back by small parsers
 * and compared with the cents that CentsOf works out, and the last tests cover rounding, the
 * largest amounts and refusals. The result depends on Settings().gLanguage and on the current code
 * page, so each test sets the language first, and the page where the text needs one. Expected
 * texts mostly stand here in UTF-8 and are converted to that page for comparing.
 */
#include "common/amount_words.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/code_page.h"
#include "platform/core/exceptions.h"
#include "settings_fixture.h"

namespace norvik::test {
namespace {

using AmountWordsTest = ProgramSettingsTest;
using Phrases = std::map<std::string, std::string, std::less<>>;

// Dictionary rows as the program's dictionary holds them: English text to the
// language's text, written here in UTF-8 and handed out in the code page.
const Phrases kNoPhrases;
// The phrases of a four-digit language: digit words 0-9, place words (ten,
// hundred, thousand), group words 1-4 and the cent word.
Phrases FourDigitPhrases(std::array<const char*, 10> Digits, std::array<const char*, 3> Places,
                         std::array<const char*, 4> Groups, const char* Cent) {
  // The English keys of the dictionary, matched to the arguments by position. An array passed in
  // must be full: a missing element would be a null pointer, and assigning that to a std::string
  // is undefined.
  constexpr std::array kDigits{"Zero", "One", "Two",   "Three", "Four",
                               "Five", "Six", "Seven", "Eight", "Nine"};
  constexpr std::array kPlaces{"Ten", "Hundred", "Thousand"};
  constexpr std::array kGroups{"Dollar", "Ten Thousands", "Hundred Millions", "Thousand Billions"};
  Phrases phrases{{"Cent", Cent}};
  for (std::size_t i = 0; i < kDigits.size(); ++i) phrases[kDigits[i]] = Digits[i];
  for (std::size_t i = 0; i < kPlaces.size(); ++i) phrases[kPlaces[i]] = Places[i];
  for (std::size_t i = 0; i < kGroups.size(); ++i) phrases[kGroups[i]] = Groups[i];
  return phrases;
}

const Phrases kJapanese =
    FourDigitPhrases({"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
                     {"十", "百", "千"}, {"円", "万", "億", "兆"}, "銭");
const Phrases kChinese =
    FourDigitPhrases({"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
                     {"十", "百", "千"}, {"元", "万", "亿", "兆"}, "分");
const Phrases kKorean =
    FourDigitPhrases({"영", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"},
                     {"십", "백", "천"}, {"원", "만", "억", "조"}, "전");
const Phrases kSpanish{{"Zero", "Cero"},
                       {"Two", "Dos"},
                       {"Hundred", "Cien"},
                       {"Hundreds", "Ciento"},
                       {"Two Hundreds", "Doscientos"},
                       {"Thirty-Four", "Treinta y Cuatro"},
                       {"Five", "Cinco"},
                       {"Thousand", "Mil"},
                       {"Thousands", "Mil"},
                       {"Million", "Un Millón"},
                       {"Millions", "Millones"},
                       {"and", "y"}};
// Marks the phrases it knows, to show which ones go through the translator.
const Phrases kMarked{{"Zero", "<Zero>"},       {"One", "<One>"}, {"Thousand", "<Thousand>"},
                      {"Fifteen", "<Fifteen>"}, {"and", "<and>"}, {"Cent", "<Cent>"}};

// The translator keeps a reference to the dictionary, so the dictionary must outlive it; the ones
// here have namespace scope. An empty dictionary gives an empty translator, the same {} that other
// tests pass.
TPhraseTranslator TranslatorOf(const Phrases& phrases) {
  if (phrases.empty()) return {};
  return [&phrases](std::string_view english) {
    auto it = phrases.find(english);
    // An unknown phrase comes back in English, which is how the French case for 2015 mixes both:
    // "Two Thousands <Fifteen>".
    return it == phrases.end() ? std::string(english) : Utf8ToCodePage(it->second);
  };
}

constexpr std::array<const char*, 20> kOnesForReading{
    "",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
    "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
constexpr std::array<const char*, 10> kTensForReading{
    "", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

struct WordsCase {
  TLanguages Language;
  CodePageId CodePage;
  const Phrases* Dictionary;
  double Amount;
  const char* Expected;  // UTF-8; compared in the code page
};

constexpr CodePageId kAnsi = kCodePageWindows1252;

// Cents are rounded on the whole amount before it is split, so a carry can reach the words:
// 999.996 is 99,999.6 cents, rounds to 100,000 and is written as One Thousand without cents.
// Groups are three digits wide in English and four in Taiwanese, Chinese, Japanese and Korean:
// 10050 in Taiwanese is 1 and 0050, hence 壹 萬 and then 伍拾.
const WordsCase kCases[] = {
    // English: two blanks after each group's phrases, cents as a fraction.
    {English, kAnsi, &kNoPhrases, 1234.56,
     "***One  Thousand Two Hundred Thirty-Four  and 56/100***"},
    {English, kAnsi, &kNoPhrases, 1000, "***One  Thousand  ***"},
    {English, kAnsi, &kNoPhrases, 100, "***One Hundred  ***"},
    {English, kAnsi, &kNoPhrases, 115.2, "***One Hundred Fifteen  and 20/100***"},
    {English, kAnsi, &kNoPhrases, 1000000, "***One  Million  ***"},
    {English, kAnsi, &kNoPhrases, 2000000.01, "***Two  Million  and 1/100***"},
    {English, kAnsi, &kNoPhrases, 1001090.07, "***One  Million One  Thousand Ninety  and 7/100***"},
    // Past 2^31: the whole part is 64 bits wide.
    {English, kAnsi, &kNoPhrases, 2147483648.0,
     "***Two  Billion One Hundred Forty-Seven  Million Four Hundred Eighty-Three  Thousand Six "
     "Hundred Forty-Eight  ***"},
    // The largest amount the four three-digit groups hold.
    {English, kAnsi, &kNoPhrases, 999999999999.99,
     "***Nine Hundred Ninety-Nine  Billion Nine Hundred Ninety-Nine  Million Nine Hundred "
     "Ninety-Nine  Thousand Nine Hundred Ninety-Nine  and 99/100***"},
    // Cents are rounded (ties to even) before the split: 0.995 carries.
    {English, kAnsi, &kNoPhrases, 0.995, "***One  ***"},
    {English, kAnsi, &kNoPhrases, 1.999, "***Two  ***"},
    {English, kAnsi, &kNoPhrases, 0.985, "***Zero  and 98/100***"},
    {English, kAnsi, &kNoPhrases, 999.996, "***One  Thousand  ***"},
    // Below one unit the cents are printed.
    {English, kAnsi, &kNoPhrases, 0.5, "***Zero  and 50/100***"},
    {English, kAnsi, &kNoPhrases, 0.006, "***Zero  and 1/100***"},
    // Nothing to write: zero, below half a cent, negative.
    {English, kAnsi, &kNoPhrases, 0, ""},
    {English, kAnsi, &kNoPhrases, 0.005, ""},
    {English, kAnsi, &kNoPhrases, -0.5, ""},
    {English, kAnsi, &kNoPhrases, -1234.56, ""},
    {English, kAnsi, &kNoPhrases, -1e300, ""},
    // English languages never go through the translator.
    {English, kAnsi, &kMarked, 1015.5, "***One  Thousand Fifteen  and 50/100***"},
    {EnglishUK, kAnsi, &kMarked, 15.05, "***Fifteen  and 5 Cents***"},
    {EnglishUK, kAnsi, &kNoPhrases, 15, "***Fifteen  ***"},
    {EnglishAustralia, kAnsi, &kNoPhrases, 0.01, "***Zero  and 1 Cents***"},
    {EnglishAustralia, kAnsi, &kNoPhrases, 3040.5, "***Three  Thousand Forty  and 50 Cents***"},
    // Taiwanese financial numerals in four-digit groups; one zero inside a group,
    // none in 100 and 1000.
    {Taiwanese, kCodePageBig5, &kNoPhrases, 1234.56, "***壹千貳百參拾肆 元 伍拾陸分整"},
    {Taiwanese, kCodePageBig5, &kNoPhrases, 10050, "***壹 萬 伍拾 元 整"},
    {Taiwanese, kCodePageBig5, &kNoPhrases, 1005, "***壹千零伍 元 整"},
    {Taiwanese, kCodePageBig5, &kNoPhrases, 200.05, "***貳百零 元 伍分整"},
    {Taiwanese, kCodePageBig5, &kNoPhrases, 100, "***壹百 元 整"},
    {Taiwanese, kCodePageBig5, &kNoPhrases, 1000, "***壹千 元 整"},
    {Taiwanese, kCodePageBig5, &kNoPhrases, 1000000000000.1, "***壹 兆 元壹拾分整"},
    {Taiwanese, kCodePageBig5, &kNoPhrases, 0.5, "***0 元 伍拾分整"},
    {Taiwanese, kCodePageBig5, &kNoPhrases, 0.995, "***壹 元 整"},
    // Chinese, Japanese, Korean: translated digits, places and group words;
    // only Chinese reads a zero inside a group.
    {Chinese, kCodePageGbk, &kChinese, 123456789012.34,
     "***一千二百三十四 亿 五千六百七十八 万 九千零一十二 元  三十四分***"},
    {Chinese, kCodePageGbk, &kChinese, 1005, "***一千零五 元 ***"},
    {Chinese, kCodePageGbk, &kChinese, 100.07, "***一百 元  七分***"},
    {Japanese, kCodePageShiftJis, &kJapanese, 12345678.9,
     "***一千二百三十四 万 五千六百七十八 円  九十銭***"},
    {Japanese, kCodePageShiftJis, &kJapanese, 1005, "***一千五 円 ***"},
    {Japanese, kCodePageShiftJis, &kJapanese, 0.25, "***0 円  二十五銭***"},
    {Korean, kCodePageKorean, &kKorean, 10000, "***일 만 원***"},
    {Korean, kCodePageKorean, &kKorean, 30002.5, "***삼 만 이 원  오십전***"},
    // Mexican pesos: translated phrases, "PESOS " and two-digit cents.
    {EspanolMexico, kAnsi, &kSpanish, 100, "***Cien  PESOS 00/100 M.N.***"},
    {EspanolMexico, kAnsi, &kSpanish, 1234.05,
     "***Mil Doscientos Treinta y Cuatro  PESOS 05/100 M.N.***"},
    {EspanolMexico, kAnsi, &kSpanish, 2000000.5, "***Dos Millones  PESOS 50/100 M.N.***"},
    {EspanolMexico, kAnsi, &kSpanish, 1000005, "***Un Millón Cinco  PESOS 00/100 M.N.***"},
    {EspanolMexico, kAnsi, &kSpanish, 0.5, "***Cero  PESOS 50/100 M.N.***"},
    // Another language with no translations yet: the English phrases.
    {French, kAnsi, &kNoPhrases, 1234.56, "***Thousand Two Hundreds Thirty-Four  and 56/100***"},
    {French, kAnsi, &kMarked, 2015, "***Two Thousands <Fifteen>  ***"},
};

TEST_F(AmountWordsTest, WritesTheAmountInTheProgramLanguage) {
  for (const WordsCase& c : kCases) {
    SCOPED_TRACE(std::string(LanguageName(c.Language)) + " " + std::to_string(c.Amount));
    Settings().gLanguage = c.Language;
    ASSERT_TRUE(SetCurrentCodePage(c.CodePage));
    const std::string words = ufAmountToWords(c.Amount, TranslatorOf(*c.Dictionary));
    // Both sides end in the same code page, so a letter that it cannot hold would become '?' in
    // both and still compare equal; the search for '?' below catches that.
    EXPECT_EQ(words, Utf8ToCodePage(c.Expected));
    // Every letter is one the code page holds.
    EXPECT_EQ(words.find('?'), std::string::npos);
  }
}

// ---- Reading the words back -------------------------------------------------------

// The UTF-8 characters of a text, one string each.
std::vector<std::string> Utf8Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
    // otherwise four. 壹 starts with 0xE5 and so takes three. The text must be valid UTF-8, since a
    // stray continuation byte would be taken for a lead byte.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// English words back to cents, reading the words on their own terms.
std::int64_t ReadEnglish(const std::string& text) {
  EXPECT_EQ(text.rfind("***", 0), 0u) << text;
  std::string words = text.substr(3);
  std::int64_t cents = 0;
  if (const std::size_t at = words.find(" and "); at != std::string::npos) {
    EXPECT_EQ(words.substr(words.size() - 7), "/100***") << text;
    // Five characters are skipped for " and ", and stoll stops at the slash, so "56/100***" gives
    // 56. The second blank before "and" stays in words, where the stream skips it.
    cents = std::stoll(words.substr(at + 5));
    words.resize(at);
  } else {
    EXPECT_EQ(words.substr(words.size() - 3), "***") << text;
    words.resize(words.size() - 3);
  }
  const std::map<std::string, std::int64_t> scales{
      {"Thousand", 1'000}, {"Million", 1'000'000}, {"Billion", 1'000'000'000}};
  std::map<std::string, std::int64_t> numbers;
  for (int i = 1; i < 20; ++i) numbers[kOnesForReading[i]] = i;
  for (int i = 2; i < 10; ++i) numbers[kTensForReading[i]] = i * 10;
  // whole holds the finished groups and group the one being read. For 1234, One makes group 1,
  // Thousand moves 1000 to whole and clears group, Two Hundred makes 200, Thirty-Four adds 34, and
  // the sum is 1234.
  std::int64_t whole = 0, group = 0;
  std::istringstream in(words);
  for (std::string word; in >> word;) {
    if (word == "Zero") continue;
    if (word == "Hundred") {
      group *= 100;
    } else if (auto scale = scales.find(word); scale != scales.end()) {
      whole += group * scale->second;
      group = 0;
    } else {
      std::istringstream parts(word);
      // Splits a compound at the hyphen: Thirty-Four becomes 30 and 4. A word outside the table
      // fails the check and then counts as 0, because operator[] inserts it.
      for (std::string part; std::getline(parts, part, '-');) {
        EXPECT_TRUE(numbers.count(part)) << part << " in " << text;
        group += numbers[part];
      }
    }
  }
  return (whole + group) * 100 + cents;
}

// Taiwanese numerals (as UTF-8) back to cents.
std::int64_t ReadTaiwanese(const std::string& text) {
  const std::map<std::string, std::int64_t> digits{{"壹", 1}, {"貳", 2}, {"參", 3},
                                                   {"肆", 4}, {"伍", 5}, {"陸", 6},
                                                   {"柒", 7}, {"捌", 8}, {"玖", 9}};
  const std::map<std::string, std::int64_t> places{{"拾", 10}, {"百", 100}, {"千", 1000}};
  // 元 closes the last four-digit group with the factor 1. It may follow a larger group word with
  // nothing in between, as in the case for 1000000000000.1, and then adds 0.
  const std::map<std::string, std::int64_t> groups{
      {"元", 1}, {"萬", 10'000}, {"億", 100'000'000}, {"兆", 1'000'000'000'000}};
  // digit waits for its place word, group gathers up to four digits, and whole holds the closed
  // groups. 壹千貳百參拾肆 gives 1000 + 200 + 30 with 4 still waiting, so 元 adds 1234; 伍拾陸分 then gives 56
  // cents.
  std::int64_t whole = 0, cents = 0, group = 0, digit = 0;
  for (const std::string& c : Utf8Characters(text)) {
    if (auto d = digits.find(c); d != digits.end()) {
      digit = d->second;
    } else if (auto p = places.find(c); p != places.end()) {
      group += digit * p->second;
      digit = 0;
    } else if (auto g = groups.find(c); g != groups.end()) {
      whole += (group + digit) * g->second;
      group = digit = 0;
    } else if (c == "分") {
      // 元 has already cleared group and digit, so they now hold only the cents. A last digit
      // without a place word, such as the 伍 in 伍分, is still waiting in digit.
      cents = group + digit;
      group = digit = 0;
    } else {
      EXPECT_TRUE(c == "*" || c == " " || c == "零" || c == "0" || c == "整") << c << text;
    }
  }
  return whole * 100 + cents;
}

// Amounts of every width with many zero digits, to 1/10,000.
Currency RandomAmount(std::mt19937_64& random, int maxDigits) {
  std::int64_t raw = 0;
  // Four of the digits are the decimals of the raw amount, so maxDigits limits the whole units.
  // With 14 the raw value has at most 18 digits and fits in 64 bits; with 15 it could have 19 and
  // overflow.
  const int digits = std::uniform_int_distribution<int>(1, maxDigits + 4)(random);
  for (int i = 0; i < digits; ++i) {
    const int digit = std::uniform_int_distribution<int>(0, 9)(random);
    // A zero comes up with probability 0.3 + 0.7 * 0.1 = 0.37, so gaps inside and between the
    // groups are frequent.
    raw = raw * 10 + (std::bernoulli_distribution(0.3)(random) ? 0 : digit);
  }
  return Currency::FromRaw(raw);
}

// Cents of a money amount, ties to even: the rounding the words must follow.
std::int64_t CentsOf(Currency amount) {
  // Raw counts 1/10,000 of a unit, so a cent is 100 and a rest of 50 is the tie. 1250 gives 12 and
  // a tie, and 12 is even and stays; 1350 gives 13, which is odd and goes up to 14. This suits
  // amounts from zero up: a negative rest would never round.
  const std::int64_t cents = amount.Raw() / 100, below = amount.Raw() % 100;
  return cents + (below > 50 || (below == 50 && cents % 2 != 0) ? 1 : 0);
}

TEST_F(AmountWordsTest, RandomAmountsReadBackAsTheirRoundedCents) {
  // The fixed seed repeats the same amounts on each run with the same standard library. Both
  // readers draw from one generator, so a change to the English round also changes the Taiwanese
  // amounts.
  std::mt19937_64 random(20261214);
  struct Reader {
    TLanguages Language;
    CodePageId CodePage;
    int MaxDigits;
    std::int64_t (*Read)(const std::string&);
  };
  const Reader readers[] = {{English, kAnsi, 12, ReadEnglish},
                            {Taiwanese, kCodePageBig5, 14, ReadTaiwanese}};
  for (const Reader& reader : readers) {
    Settings().gLanguage = reader.Language;
    ASSERT_TRUE(SetCurrentCodePage(reader.CodePage));
    for (int i = 0; i < 3000; ++i) {
      const Currency amount = RandomAmount(random, reader.MaxDigits);
      const std::int64_t cents = CentsOf(amount);
      // 10^14 cents are 10^12 units, one past what four three-digit groups hold. With 12 digits
      // only rounding can lead there, from 999,999,999,999.995 up.
      if (reader.Language == English && cents >= 100'000'000'000'000) {
        EXPECT_THROW(ufAmountToWords(amount, {}), ERangeError) << ToString(amount);
        continue;
      }
      const std::string words = CodePageToUtf8(ufAmountToWords(amount, {}));
      SCOPED_TRACE(ToString(amount) + ": " + words);
      // A zero amount must not go to a reader: ReadEnglish cuts three characters off the front,
      // and substr throws when the text is shorter than that.
      if (cents == 0) {
        EXPECT_EQ(words, "");
      } else {
        EXPECT_EQ(reader.Read(words), cents);
      }
    }
  }
}

// The numerals come out as Big5 bytes on a Taiwanese installation.
TEST_F(AmountWordsTest, TaiwaneseWordsAreBig5Bytes) {
  Settings().gLanguage = Taiwanese;
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  // The bytes are spelled out instead of converted from UTF-8, so this check does not lean on
  // Utf8ToCodePage as the other expected texts do.
  EXPECT_EQ(ufAmountToWords(1.0, {}), "***\xB3\xFC \xA4\xB8 \xBE\xE3");
}

TEST_F(AmountWordsTest, MoneyAmountsRoundToCentsBeforeTheSplit) {
  Settings().gLanguage = English;
  // 0.125 is a tie: it goes to the even cent.
  EXPECT_EQ(ufAmountToWords(Currency::FromRaw(1'250), {}), "***Zero  and 12/100***");
  EXPECT_EQ(ufAmountToWords(Currency::FromRaw(1'350), {}), "***Zero  and 14/100***");
  EXPECT_EQ(ufAmountToWords(Currency::FromRaw(49), {}), "");
  EXPECT_EQ(ufAmountToWords(Currency::FromRaw(51), {}), "***Zero  and 1/100***");
  // The Four-digit languages hold every money amount.
  Settings().gLanguage = Taiwanese;
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  // The four-digit groups are 922, 3372, 0368 and 5477, followed by 58 cents. The leading zero of
  // 0368 is not written.
  EXPECT_EQ(ufAmountToWords(Currency::Max(), {}),
            Utf8ToCodePage("***玖百貳拾貳 兆 參千參百柒拾貳 億 參百陸拾捌 萬 伍千肆百柒拾柒 元 "
                           "伍拾捌分整"));
}

// Beyond the groups the words hold, or beyond money, an error and never a cut text.
TEST_F(AmountWordsTest, RefusesAmountsItCannotWrite) {
  struct Refused {
    TLanguages Language;
    double Amount;
  };
  const double kInfinity = std::numeric_limits<double>::infinity();
  // Three-digit groups end below 10^12, so a value that rounds up to it is refused as well. Four
  // groups of four digits would hold 10^15, but that is beyond Currency, which ends near 9.2 *
  // 10^14. NaN compares false with every number, so a test such as amount > limit would not stop
  // it.
  const Refused refused[] = {{English, 1e12},
                             {English, 999999999999.995},
                             {EnglishUK, 123456789012345.0},
                             {French, 1e12},
                             {EspanolMexico, 1e12},
                             {English, kInfinity},
                             {Taiwanese, 1e15},
                             {Chinese, 1e18},
                             {Japanese, kInfinity},
                             {English, std::nan("")}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(std::string(LanguageName(r.Language)) + " " + std::to_string(r.Amount));
    Settings().gLanguage = r.Language;
    EXPECT_THROW(ufAmountToWords(r.Amount, {}), ERangeError);
  }
  Settings().gLanguage = English;
  // Half a cent below the first refused amount carries into it.
  EXPECT_THROW(ufAmountToWords(Currency::FromRaw(9'999'999'999'999'950), {}), ERangeError);
  EXPECT_THROW(ufAmountToWords(Currency::Max(), {}), ERangeError);
  // EXPECT_THROW does not check the message, so the exception is caught by hand; ADD_FAILURE
  // reports a call that returns.
  try {
    ufAmountToWords(1e12, {});
    ADD_FAILURE() << "1e12 was written in words";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message, "The amount is too large to be written in words.");
  }
}

}  // namespace
}  // namespace norvik::test
