#include "platform/core/code_page.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/core/exceptions.h"

namespace norvik {
namespace {

// Restores the installation's code page after a test that changes it.
class CodePageTest : public ::testing::Test {
 protected:
  void TearDown() override { SetCurrentCodePage(kCodePageWindows1252); }
};

TEST_F(CodePageTest, SettingAcceptsTheInstallationCodePagesOnly) {
  struct Case {
    const char* Value;
    CodePageId Expected;  // 0: rejected
  };
  const Case Cases[] = {
      {"windows-1252", kCodePageWindows1252},
      {"CP1252", kCodePageWindows1252},
      {"big5", kCodePageBig5},
      {"GBK", kCodePageGbk},
      {"Shift_JIS", kCodePageShiftJis},
      {"Shift-JIS", kCodePageShiftJis},
      {"EUC-KR", kCodePageKorean},
      {"utf-8", kCodePageUtf8},
      {"UTF8", kCodePageUtf8},
      {"windows-1251", 0},
      {"latin2", 0},
      {"12520", 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Value);
    SetCurrentCodePage(kCodePageUtf8);
    EXPECT_EQ(InstallationCodePageFromName(C.Value), C.Expected);
    EXPECT_EQ(SetCodePageSetting(C.Value), C.Expected != 0);
    EXPECT_EQ(CurrentCodePage(), C.Expected != 0 ? C.Expected : kCodePageUtf8);
  }
  EXPECT_TRUE(SetCodePageSetting(""));
  EXPECT_EQ(CurrentCodePage(), kCodePageWindows1252);
  EXPECT_FALSE(SetCurrentCodePage(1251));
  EXPECT_EQ(CodePageName(kCodePageBig5), "Big5");
  EXPECT_EQ(InstallationCodePageFromName(CodePageName(kCodePageShiftJis)), kCodePageShiftJis);
}

TEST_F(CodePageTest, ConversionRoundTripsByteExactly) {
  struct Case {
    CodePageId CodePage;
    std::string Bytes;
    std::string Utf8;
  };
  const Case Cases[] = {
      // Euro sign, e acute, y diaeresis, and the C1 bytes windows-1252 leaves unassigned.
      {kCodePageWindows1252, "\x80 Caf\xE9 \xFF\x81\x8D\x8F\x90\x9D",
       "\xE2\x82\xAC Caf\xC3\xA9 \xC3\xBF\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      // Big5: U+4E00 "one", U+5140 with trail byte 'a', U+4E2D "middle".
      {kCodePageBig5,
       "A\xA4@\xA4"
       "a\xA4\xA4z",
       "A\xE4\xB8\x80\xE5\x85\x80\xE4\xB8\xADz"},
      {kCodePageGbk, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
      {kCodePageUtf8, "\xE4\xB8\xAD-\xF0\x9F\x98\x80", "\xE4\xB8\xAD-\xF0\x9F\x98\x80"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(CodePageName(C.CodePage));
    EXPECT_EQ(CodePageToUtf8(C.Bytes, C.CodePage), C.Utf8);
    EXPECT_EQ(Utf8ToCodePage(C.Utf8, C.CodePage), C.Bytes);
    EXPECT_EQ(Utf16ToCodePage(CodePageToUtf16(C.Bytes, C.CodePage), C.CodePage), C.Bytes);
    ASSERT_TRUE(SetCurrentCodePage(C.CodePage));
    EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(C.Bytes)), C.Bytes);
  }
}

TEST_F(CodePageTest, EveryWindows1252ByteRoundTrips) {
  std::string All;
  for (int B = 0; B < 256; ++B) All += static_cast<char>(B);
  const std::u16string Utf16 = CodePageToUtf16(All, kCodePageWindows1252);
  EXPECT_EQ(Utf16.size(), 256u);
  EXPECT_EQ(Utf16ToCodePage(Utf16, kCodePageWindows1252), All);
  EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(All, kCodePageWindows1252), kCodePageWindows1252), All);
}

TEST_F(CodePageTest, UnmappableTextIsSubstituted) {
  // A Chinese character has no windows-1252 form; a lone lead byte is no character.
  EXPECT_EQ(Utf8ToCodePage("a\xE4\xB8\xAD"
                           "b",
                           kCodePageWindows1252),
            "a?b");
  EXPECT_EQ(CodePageToUtf8("a\xA4", kCodePageBig5), "a\xEF\xBF\xBD");
  EXPECT_EQ(CodePageToUtf8("", kCodePageBig5), "");
  EXPECT_THROW(CodePageToUtf8("x", 4242), EConvertError);
}

// The strict conversion refuses where the plain one would substitute, and
// leaves the substitutes of the plain one alone.
TEST_F(CodePageTest, StrictConversionRefusesInsteadOfSubstituting) {
  const struct {
    const char* Text;
    CodePageId From;
    CodePageId To;
    bool WellFormed;     // in From
    const char* Result;  // nullptr: refused
  } Cases[] = {
      {"M\xC3\xBCller \xE2\x82\xAC", kCodePageUtf8, kCodePageWindows1252, true, "M\xFCller \x80"},
      {"M\xFCller", kCodePageWindows1252, kCodePageUtf8, true, "M\xC3\xBCller"},
      {"a\xE4\xB8\xAD", kCodePageUtf8, kCodePageWindows1252, true, nullptr},  // no windows-1252 form
      {"a\xE4\xB8\xAD", kCodePageUtf8, kCodePageBig5, true, "a\xA4\xA4"},
      {"M\xFCller", kCodePageUtf8, kCodePageWindows1252, false, nullptr},      // not UTF-8
      {"a\xC3", kCodePageUtf8, kCodePageUtf8, false, nullptr},                 // cut character
      {"a\xC3\xBC", kCodePageUtf8, kCodePageUtf8, true, "a\xC3\xBC"},
      {"a\xA4", kCodePageBig5, kCodePageUtf8, false, nullptr},                 // lone lead byte
      {"", kCodePageBig5, kCodePageWindows1252, true, ""},
  };
  for (const auto& Case : Cases) {
    std::string Result;
    const bool Converted = TryConvertText(Case.Text, Case.From, Case.To, Result);
    EXPECT_EQ(Converted, Case.Result != nullptr) << Case.Text;
    if (Converted && Case.Result != nullptr) {
      EXPECT_EQ(Result, Case.Result) << Case.Text;
    }
    EXPECT_EQ(IsWellFormedText(Case.Text, Case.From), Case.WellFormed) << Case.Text;
  }
  // The plain conversion still substitutes after a strict one.
  EXPECT_EQ(Utf8ToCodePage("a\xE4\xB8\xAD", kCodePageWindows1252), "a?");
  EXPECT_THROW(IsWellFormedText("x", 4242), EConvertError);
}

TEST_F(CodePageTest, CharLengthAndLeadBytes) {
  struct Case {
    CodePageId CodePage;
    std::string Text;
    std::vector<std::size_t> Lengths;  // per byte position
  };
  const Case Cases[] = {
      {kCodePageWindows1252,
       "a\xA4"
       "a",
       {1, 1, 1}},
      // Big5 lead byte with trail 'a'; a lead byte before a blank, and one cut at the end.
      {kCodePageBig5,
       "x\xA4"
       "a\xA4 \xA4",
       {1, 2, 1, 1, 1, 1}},
      // Shift-JIS: 0xA4 is a single-byte katakana there, 0x82 0xA0 a double-byte character.
      {kCodePageShiftJis, "\xA4\x82\xA0", {1, 2, 1}},
      {kCodePageKorean, "\xB0\xA1z", {2, 2, 1}},
      // UTF-8: two, three and four bytes; a stray continuation byte counts as one.
      {kCodePageUtf8, "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\x80", {2, 1, 3, 1, 1, 4, 1, 1, 1, 1}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(CodePageName(C.CodePage));
    ASSERT_EQ(C.Text.size(), C.Lengths.size());
    for (std::size_t Pos = 0; Pos < C.Text.size(); ++Pos) {
      EXPECT_EQ(CharLength(C.Text, Pos, C.CodePage), C.Lengths[Pos]) << "at " << Pos;
    }
    EXPECT_EQ(CharLength(C.Text, C.Text.size(), C.CodePage), 0u);
  }
  EXPECT_FALSE(IsLeadByte(0xA4, kCodePageWindows1252));
  EXPECT_TRUE(IsLeadByte(0xA4, kCodePageBig5));
  EXPECT_FALSE(IsLeadByte('a', kCodePageBig5));
  EXPECT_FALSE(IsLeadByte(0xA4, kCodePageShiftJis));
  EXPECT_TRUE(IsLeadByte(0xE4, kCodePageUtf8));
  EXPECT_FALSE(IsMultiByteCodePage(kCodePageWindows1252));
  EXPECT_TRUE(IsMultiByteCodePage(kCodePageGbk));
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  EXPECT_TRUE(IsLeadByte(0xA4));
  EXPECT_EQ(CharLength("\xA4"
                       "a",
                       0),
            2u);
  EXPECT_TRUE(IsMultiByteCodePage());
}

TEST_F(CodePageTest, CaseMappingTable) {
  struct Case {
    CodePageId CodePage;
    std::string Text;
    std::string Upper;
    std::string Lower;
  };
  const Case Cases[] = {
      // US-English casing of windows-1252: accented letters, s caron, oe, z caron,
      // y diaeresis; sharp s, micro sign and the division sign stay.
      {kCodePageWindows1252, "abc \xE9\xF6\x9A\x9C\x9E\xFF\xDF\xB5\xF7 Z9",
       "ABC \xC9\xD6\x8A\x8C\x8E\x9F\xDF\xB5\xF7 Z9",
       "abc \xE9\xF6\x9A\x9C\x9E\xFF\xDF\xB5\xF7 z9"},
      // Big5 trail bytes in 'a'..'z' and in 'A'..'Z' stay; the letters around them change.
      {kCodePageBig5,
       "a\xA4"
       "a\xA4"
       "zb\xA5"
       "A",
       "A\xA4"
       "a\xA4"
       "zB\xA5"
       "A",
       "a\xA4"
       "a\xA4"
       "zb\xA5"
       "A"},
      // GBK: a lead byte cut off at the end stays.
      {kCodePageGbk, "q\xD6\xD0x\xD6", "Q\xD6\xD0X\xD6", "q\xD6\xD0x\xD6"},
      // Shift-JIS: 0x82 'a' is a full-width B, so its trail byte stays when upper-casing;
      // full-width letters map as whole double-byte characters.
      {kCodePageShiftJis,
       "\x82"
       "a\x82\x81x",
       "\x82"
       "a\x82\x60X",
       "\x82\x82\x82\x81x"},
      // UTF-8: e acute changes; dotless i would shrink to one byte, so it stays.
      {kCodePageUtf8, "\xC3\xA9t\xC4\xB1", "\xC3\x89T\xC4\xB1", "\xC3\xA9t\xC4\xB1"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(CodePageName(C.CodePage));
    EXPECT_EQ(UpperCaseText(C.Text, C.CodePage), C.Upper);
    EXPECT_EQ(LowerCaseText(C.Upper, C.CodePage), C.Lower);
  }
  EXPECT_EQ(UpperCaseText("\xC9", kCodePageWindows1252), "\xC9");
  EXPECT_EQ(LowerCaseText("\x8A\x9F", kCodePageWindows1252), "\x9A\xFF");
}

// Random Big5 text: upper-casing keeps the length and the character
// boundaries, maps each double-byte character as a whole and upper-cases
// exactly the single-byte letters.
TEST_F(CodePageTest, UpperCasingNeverSplitsADoubleByteCharacter) {
  std::mt19937 Random(20261213);
  std::uniform_int_distribution<int> Byte(0x20, 0xFE);
  for (int Round = 0; Round < 200; ++Round) {
    std::string Text;
    for (int I = 0; I < 40; ++I) Text += static_cast<char>(Byte(Random));
    const std::string Upper = UpperCaseText(Text, kCodePageBig5);
    ASSERT_EQ(Upper.size(), Text.size());
    for (std::size_t Pos = 0; Pos < Text.size();) {
      const std::size_t Length = CharLength(Text, Pos, kCodePageBig5);
      ASSERT_EQ(CharLength(Upper, Pos, kCodePageBig5), Length) << Text;
      if (Length == 2) {
        ASSERT_EQ(Upper.substr(Pos, 2), UpperCaseText(Text.substr(Pos, 2), kCodePageBig5)) << Text;
      } else {
        const char C = Text[Pos];
        ASSERT_EQ(Upper[Pos], C >= 'a' && C <= 'z' ? C - 32 : C) << Text;
      }
      Pos += Length;
    }
  }
}

}  // namespace
}  // namespace norvik
