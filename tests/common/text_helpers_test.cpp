/*
 * Checks the free helpers that cut and trim text, test and parse numbers, round and format
 * amounts, build masks and convert currencies. The cases run on the settings fixture, so one that
 * switches the decimal separator, the decimals or the code page leaves nothing behind for the
 * next. Helpers differ in whether they follow those settings, and several cases change a setting
 * just to show which do. Tables of inputs and results are walked in loops, with the input added to
 * the failure text. Results of type double are compared exactly, so rounding has to give the very
 * value of the literal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/text_helpers.h"
#include "notice_recorder.h"
#include "settings_fixture.h"

namespace norvik::test {
namespace {

using TextHelpersTest = ProgramSettingsTest;

TEST_F(TextHelpersTest, TokensAndItemsCutTheTextAndTrimThePart) {
  // The helper shortens the caller's string: it returns "A" trimmed, while the rest keeps its
  // leading blank until it is cut as a token itself.
  std::string text = "A , B";
  EXPECT_EQ(ufGetToken(text, ','), "A");
  EXPECT_EQ(text, " B");
  EXPECT_EQ(ufGetToken(text, ','), "B");
  EXPECT_EQ(text, "");
  EXPECT_EQ(ufGetToken(text, ','), "");

  text = "  X  ";
  EXPECT_EQ(ufGetToken(text, ','), "X");
  EXPECT_EQ(text, "");

  // The literal is in two pieces because a hex escape swallows every hex digit after it, and the f
  // of frmCustomer is one.
  text = "key\x02" "frmCustomer";
  EXPECT_EQ(ufGetToken(text, '\x02'), "key");
  EXPECT_EQ(text, "frmCustomer");

  // A longer delimiter cuts only its first character from the text.
  text = " a <> b";
  EXPECT_EQ(ufGetNextItem(text, "<>"), "a");
  EXPECT_EQ(text, "> b");
  text = "1/2";
  EXPECT_EQ(ufGetNextItem(text, "/"), "1");
  EXPECT_EQ(text, "2");
  text = " rest ";
  // An empty delimiter matches nothing, so the whole text is taken and trimmed.
  EXPECT_EQ(ufGetNextItem(text, ""), "rest");
  EXPECT_EQ(text, "");
}

TEST_F(TextHelpersTest, TrimLeftRightAndRemove) {
  std::string text = "  ab ";
  // ufTrimLeft changes its argument as well as returning it; the trailing blank stays.
  EXPECT_EQ(ufTrimLeft(text), "ab ");
  EXPECT_EQ(text, "ab ");
  EXPECT_EQ(ufTrimStr("\t x y  "), "x y");
  struct {
    const char* Text;
    int N;
    const char* Left;
    const char* Right;
  } const parts[] = {
      {"abcdef", 2, "ab", "ef"}, {"abc", 5, "abc", "abc"}, {"abc", 0, "", ""},
      {"abc", -1, "", ""},       {"", 3, "", ""},
  };
  // A count beyond the length gives the whole text, zero or a negative one gives an empty text.
  for (const auto& p : parts) {
    EXPECT_EQ(ufLeftStr(p.Text, p.N), p.Left) << p.Text << p.N;
    EXPECT_EQ(ufRightStr(p.Text, p.N), p.Right) << p.Text << p.N;
  }
  struct {
    const char* Text;
    const char* Sub;
    const char* Result;
  } const removals[] = {
      {"1,234,567", ",", "1234567"}, {"aab", "ab", "b"}, {"abc", "", "abc"},
      {"a--b-", "--", "a-b-"},       {"", "x", ""},
  };
  // Each match loses one character and the search starts again: "aab" without "ab" becomes "ab"
  // and then "b", and "a--b-" without "--" keeps one dash of the pair.
  for (const auto& r : removals) EXPECT_EQ(ufRemoveChars(r.Text, r.Sub), r.Result) << r.Text;
}

TEST_F(TextHelpersTest, LeftAndRightPartsNeverSplitADoubleByteCharacter) {
  // The counts below are bytes, and the pair A4 E9 is one character only under this code page, so
  // the case stops if it cannot be set.
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  std::string text = "a" "\xA4\xE9" "b";  // a, one Big5 character, b
  // Two bytes would end inside the pair, so the cut falls back to "a"; three bytes hold the pair
  // whole.
  EXPECT_EQ(ufLeftStr(text, 2), "a");
  EXPECT_EQ(ufLeftStr(text, 3), "a\xA4\xE9");
  // From the right, two bytes would begin with the second half of the pair, so only "b" is left.
  EXPECT_EQ(ufRightStr(text, 2), "b");
  EXPECT_EQ(ufRightStr(text, 3), "\xA4\xE9" "b");
  EXPECT_EQ(ufRemoveChars(text, "\xA4\xE9"), "ab");
}

TEST_F(TextHelpersTest, InListIgnoresCaseAndAcceptsNoList) {
  TStringList list;
  list.Add("Yes");
  list.Add("No");
  EXPECT_TRUE(ufInList(&list, "YES"));
  EXPECT_FALSE(ufInList(&list, "Maybe"));
  EXPECT_FALSE(ufInList(nullptr, "Yes"));
}

TEST_F(TextHelpersTest, NumericTests) {
  struct {
    const char* Text;
    bool Numeric, Integer, Digits;
  } const cases[] = {
      {"123", true, true, true},     {"12.5", true, false, false}, {"-12", false, true, false},
      {"1-2", false, true, false},   {"", false, false, false},    {"12a", false, false, false},
      {" 12", false, false, false},  {"1,5", false, false, false},
  };
  // ufIsNumeric takes a decimal separator but no sign. ufIsInteger takes minus signs even between
  // digits, so "1-2" passes although it is no number that could be converted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ufIsNumeric(c.Text), c.Numeric);
    EXPECT_EQ(ufIsInteger(c.Text), c.Integer);
    EXPECT_EQ(ufIsDigits(c.Text), c.Digits);
  }
  // ufIsNumeric follows the separator in the settings, unlike ufStrToFloat in the next case.
  Settings().FormatSettings.DecimalSeparator = ',';
  EXPECT_TRUE(ufIsNumeric("1,5"));
  EXPECT_FALSE(ufIsNumeric("1.5"));
}

TEST_F(TextHelpersTest, StrToFloatWarnsAtTheOffendingCharacterAndGivesZero) {
  struct {
    const char* Text;
    double Value;
    const char* Warning;  // nullptr: none
  } const cases[] = {
      {"12.5", 12.5, nullptr},
      {"  -3  ", -3, nullptr},
      {"1e3", 1000, nullptr},
      {".5", 0.5, nullptr},
      {"", 0, nullptr},
      {"   ", 0, nullptr},
      {"12,5", 0, "Error at: , / 12,5"},
      {"abc", 0, "Error at: a / abc"},
      {"1 2", 0, "Error at:   / 1 2"},
      {"-", 0, "Error at:  / -"},
      {"1e", 0, "Error at:  / 1e"},
      {"1e999", 0, "Error at:  / 1e999"},
  };
  // The comma locale changes nothing: the text is read with "." as the point.
  Settings().FormatSettings.DecimalSeparator = ',';
  // The warning names the offending character and then the text. Where the text ends too early
  // ("1e") or the value overflows ("1e999") there is no such character, which leaves two blanks
  // before the slash; for "1 2" the character is itself a blank, which makes three.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // A new recorder for each row keeps the notices of earlier rows out of the count.
    NoticeRecorder notices;
    EXPECT_EQ(ufStrToFloat(c.Text), c.Value);
    if (c.Warning == nullptr) {
      EXPECT_TRUE(notices.texts.empty());
    } else {
      ASSERT_EQ(notices.texts.size(), 1u);
      EXPECT_EQ(notices.texts[0], c.Warning);
      EXPECT_EQ(notices.kinds[0], TNoticeKind::Warning);
    }
  }
}

TEST_F(TextHelpersTest, RoundingAndAmountFormat) {
  // 0.125 and 0.25 are exact in binary, so these are true halves and not values slightly to one
  // side.
  EXPECT_EQ(ufRoundTo(2, 0.125), 0.13);  // halves away from zero
  EXPECT_EQ(ufRoundTo(1, -0.25), -0.3);
  EXPECT_EQ(ufRoundTo(2, 1.2349), 1.23);
  EXPECT_EQ(ufRoundTo(0, 2.5), 3);
  EXPECT_EQ(ufRoundTo(0, -2.5), -3);
  // Scaled by 1000 this would not fit a 64-bit integer; the value has to come back unchanged.
  EXPECT_EQ(ufRoundTo(3, 1e20), 1e20);
  // Negative decimals count as zero: 7.6 gives 8, not the 10 of rounding to tens.
  EXPECT_EQ(ufRoundTo(-1, 7.6), 8);
  Settings().gPrintDecimals = 2;
  Settings().gDecimal = 4;  // quantity decimals do not round money
  EXPECT_EQ(ufRoundAmount(10.125), 10.13);
  Settings().gPrintDecimals = 0;
  EXPECT_EQ(ufRoundAmount(10.5), 11);
  // gPrintDecimals is still 0 here, yet two decimals appear: this format is fixed, with two
  // trailing blanks and no thousands separators.
  EXPECT_EQ(ufFormatAmount(12.5), "12.50  ");
  EXPECT_EQ(ufFormatAmount(-3), "-3.00  ");
  EXPECT_EQ(ufFormatAmount(1234567.891), "1234567.89  ");
}

TEST_F(TextHelpersTest, Masks) {
  // The width is the length of the whole mask, separator included, and the precision is what
  // follows the separator: 7 characters, 2 of them decimals.
  EXPECT_EQ(ufGetFormatMask("1234.56"), "%7.2f");
  EXPECT_EQ(ufGetFormatMask("###0"), "%4.0f");
  EXPECT_EQ(ufGetFormatMask(""), "%0.0f");
  struct {
    int Digits, Decimals;
    const char* Plain;
    const char* Thousands;
  } const masks[] = {
      {4, 2, "###0.00", "#,##0.00"}, {7, 2, "######0.00", "#,###,##0.00"},
      {1, 0, "0", "0"},              {3, 1, "##0.0", "##0.0"},
      {0, 2, "", ""},                {5, -1, "", ""},
  };
  // Digits counts places before the point, the last of them a forced 0. Fewer than one digit or
  // negative decimals give an empty mask.
  for (const auto& m : masks) {
    EXPECT_EQ(ufNumberMask(m.Digits, m.Decimals), m.Plain) << m.Digits << "," << m.Decimals;
    EXPECT_EQ(ufNumberMaskThousands(m.Digits, m.Decimals), m.Thousands)
        << m.Digits << "," << m.Decimals;
  }
  // The masks keep the mask syntax's separators in a comma locale.
  Settings().FormatSettings.DecimalSeparator = ',';
  EXPECT_EQ(ufNumberMask(4, 2), "###0.00");
  // Reading a mask does follow the setting: 6 characters, 2 after the comma.
  EXPECT_EQ(ufGetFormatMask("123,45"), "%6.2f");
}

TEST_F(TextHelpersTest, DivModAndExchange) {
  struct {
    int A, B, X, Y;
  } const divs[] = {{7, 2, 3, 1}, {0, 5, 0, 0}, {-7, 2, 0, 0}, {7, 0, 0, 0}, {9, 3, 3, 0}};
  // A negative dividend or a zero divisor gives 0 and 0 instead of a quotient or an error.
  for (const auto& d : divs) {
    TDivModResult r = ufDivMod(d.A, d.B);
    EXPECT_EQ(r.X, d.X) << d.A << "/" << d.B;
    EXPECT_EQ(r.Y, d.Y) << d.A << "/" << d.B;
  }
  Settings().gMultipleCurrency = true;
  Settings().gHomeCurrency = "USD";
  Settings().gDecimalUP = 2;
  // 100 / 1.25 = 80, and the way back multiplies again; 10 / 3 is rounded to the two places of
  // gDecimalUP.
  EXPECT_EQ(ufExchangeAmount("EUR", 100, 1.25, 1), 80);
  EXPECT_EQ(ufExchangeAmountBack("EUR", 80, 1.25, 1), 100);
  EXPECT_EQ(ufExchangeAmount("EUR", 10, 3, 1), 3.33);
  EXPECT_EQ(ufExchangeAmount("EUR", 100, 0, 1), 100);      // zero rate
  EXPECT_EQ(ufExchangeAmountBack("EUR", 100, 1, 0), 100);  // zero rate
  EXPECT_EQ(ufExchangeAmount("USD", 100, 2, 1), 100);      // home currency
  EXPECT_EQ(ufExchangeAmount("", 100, 2, 1), 100);
  Settings().gMultipleCurrency = false;
  EXPECT_EQ(ufExchangeAmount("EUR", 100, 2, 1), 100);
}

}  // namespace
}  // namespace norvik::test
