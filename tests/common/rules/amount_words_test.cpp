#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "common/amount_words.h"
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
const Phrases kJapanese{
    {"Zero", "零"},  {"One", "一"},   {"Two", "二"},        {"Three", "三"},
    {"Four", "四"},  {"Five", "五"},  {"Six", "六"},        {"Seven", "七"},
    {"Eight", "八"}, {"Nine", "九"},  {"Ten", "十"},        {"Hundred", "百"},
    {"Thousand", "千"}, {"Dollar", "円"}, {"Ten Thousands", "万"},
    {"Hundred Millions", "億"}, {"Thousand Billions", "兆"}, {"Cent", "銭"}};
const Phrases kChinese{
    {"Zero", "零"},  {"One", "一"},   {"Two", "二"},        {"Three", "三"},
    {"Four", "四"},  {"Five", "五"},  {"Six", "六"},        {"Seven", "七"},
    {"Eight", "八"}, {"Nine", "九"},  {"Ten", "十"},        {"Hundred", "百"},
    {"Thousand", "千"}, {"Dollar", "元"}, {"Ten Thousands", "万"},
    {"Hundred Millions", "亿"}, {"Thousand Billions", "兆"}, {"Cent", "分"}};
const Phrases kKorean{
    {"Zero", "영"},  {"One", "일"},   {"Two", "이"},        {"Three", "삼"},
    {"Four", "사"},  {"Five", "오"},  {"Six", "육"},        {"Seven", "칠"},
    {"Eight", "팔"}, {"Nine", "구"},  {"Ten", "십"},        {"Hundred", "백"},
    {"Thousand", "천"}, {"Dollar", "원"}, {"Ten Thousands", "만"},
    {"Hundred Millions", "억"}, {"Thousand Billions", "조"}, {"Cent", "전"}};
const Phrases kSpanish{
    {"Zero", "Cero"},        {"Two", "Dos"},          {"Hundred", "Cien"},
    {"Hundreds", "Ciento"},  {"Two Hundreds", "Doscientos"},
    {"Thirty-Four", "Treinta y Cuatro"},               {"Five", "Cinco"},
    {"Thousand", "Mil"},     {"Thousands", "Mil"},    {"Million", "Un Millón"},
    {"Millions", "Millones"}, {"and", "y"}};
// Would change every phrase: shows which phrases go through the translator.
const Phrases kMarked{{"Zero", "<Zero>"}, {"One", "<One>"}, {"Thousand", "<Thousand>"},
                      {"Fifteen", "<Fifteen>"}, {"and", "<and>"}, {"Cent", "<Cent>"}};

TPhraseTranslator TranslatorOf(const Phrases& phrases) {
  if (phrases.empty()) return {};
  return [&phrases](std::string_view english) {
    auto it = phrases.find(english);
    return it == phrases.end() ? std::string(english) : Utf8ToCodePage(it->second);
  };
}

struct WordsCase {
  TLanguages Language;
  CodePageId CodePage;
  const Phrases* Dictionary;
  double Amount;
  const char* Expected;  // UTF-8; compared in the code page
};

constexpr CodePageId kAnsi = kCodePageWindows1252;

const WordsCase kCases[] = {
    // English: two blanks after each group's phrases, cents as a fraction.
    {English, kAnsi, &kNoPhrases, 1234.56, "***One  Thousand Two Hundred Thirty-Four  and 56/100***"},
    {English, kAnsi, &kNoPhrases, 1000, "***One  Thousand  ***"},
    {English, kAnsi, &kNoPhrases, 100, "***One Hundred  ***"},
    {English, kAnsi, &kNoPhrases, 115.2, "***One Hundred Fifteen  and 20/100***"},
    {English, kAnsi, &kNoPhrases, 1000000, "***One  Million  ***"},
    {English, kAnsi, &kNoPhrases, 2000000.01, "***Two  Million  and 1/100***"},
    {English, kAnsi, &kNoPhrases, 1001090.07,
     "***One  Million One  Thousand Ninety  and 7/100***"},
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
    {Taiwanese, kCodePageBig5, &kNoPhrases, 1000000000000.1,
     "***壹 兆 元壹拾分整"},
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
    EXPECT_EQ(words, Utf8ToCodePage(c.Expected));
    // Every letter is one the code page holds.
    EXPECT_EQ(words.find('?'), std::string::npos);
  }
}

// The numerals come out as Big5 bytes on a Taiwanese installation.
TEST_F(AmountWordsTest, TaiwaneseWordsAreBig5Bytes) {
  Settings().gLanguage = Taiwanese;
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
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
  const Refused refused[] = {
      {English, 1e12},        {English, 999999999999.995}, {EnglishUK, 123456789012345.0},
      {French, 1e12},         {EspanolMexico, 1e12},       {English, kInfinity},
      {Taiwanese, 1e15},      {Chinese, 1e18},             {Japanese, kInfinity},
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
  try {
    ufAmountToWords(1e12, {});
    ADD_FAILURE() << "1e12 was written in words";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message, "The amount is too large to be written in words.");
  }
}

}  // namespace
}  // namespace norvik::test
