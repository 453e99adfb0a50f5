/*
 * Runs tables of strings and patterns through MatchesLikePattern, where % stands for a run of
 * characters, even an empty one, _ for exactly one, and the whole string has to match. The same
 * helper serves three settings: plain bytes, the collation of a language, and a double-byte code
 * page. That page is global state, so its fixture sets it and puts windows-1252 back.
 */
#include "engine/storage/like_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/locale_text.h"
#include "platform/core/code_page.h"

namespace norvik {
namespace {

// As std::string, both texts can carry a zero byte in the middle, which a const char* would cut
// off.
struct LikeCase {
  std::string s;
  std::string pattern;
  bool matches;
};

void CheckCases(std::uint16_t language, const std::vector<LikeCase>& cases) {
  for (const LikeCase& c : cases) {
    EXPECT_EQ(MatchesLikePattern(language, 0, c.s, c.pattern), c.matches)
        << "'" << c.s << "' LIKE '" << c.pattern << "'";
  }
}

TEST(LikePattern, WithoutLanguage) {
  // With "a%bc" against "abcbc" the first bc leaves text over, so % has to grow from nothing to
  // "bc" before the rest fits; in "abcbd" no length of % works.
  CheckCases(0, {
                    {"", "", true},
                    {"a", "", false},
                    {"", "%", true},
                    {"", "%%", true},
                    {"anything", "%", true},
                    {"anything", "%%", true},
                    {"", "_", false},
                    {"a", "_", true},
                    {"ab", "_", false},
                    {"ab", "ab%", true},
                    {"abxyz", "ab%", true},
                    {"a", "ab%", false},
                    {"abc", "a_c", true},
                    {"ac", "a_c", false},
                    {"abc", "%c", true},
                    {"abcd", "%c", false},
                    {"ab", "a%b", true},
                    {"a", "a%b", false},
                    {"abcbc", "a%bc", true},
                    {"abcbd", "a%bc", false},
                    {"mississippi", "%iss%ppi", true},
                    {"mississippi", "m%ss%x", false},
                    {"mississippi", "%s_s%", true},
                    {"ABC", "abc", false},   // case is the caller's business
                    {"100%", "100%", true},  // no escape: "%" is always a wildcard
                    {"10", "100%", false},
                    {std::string("ab\0cd", 5), "ab", true},  // a zero byte ends the string
                    {"ab", std::string("a%\0x", 4), true},
                });
}

TEST(LikePattern, UnderLanguageAccentsAreIgnoredButCaseIsNot) {
  // Gives 0x0409: the sublanguage 1 is shifted left by ten bits and joined to 0x09.
  const std::uint16_t english = MakeLangId(0x09, 0x01);
  ASSERT_TRUE(IsLocaleInstalled(english, 0))
      << "no collation for English: the ICU data is incomplete";
  CheckCases(english, {
                          {"r\xE9sum\xE9", "resume", true},  // résumé, windows-1252
                          {"r\xE9sum\xE9", "r_sum%", true},
                          {"abc", "Abc", false},
                          {"ABC", "A%", true},
                          {"abc", "a%d", false},
                      });
  // Without a language the accented letter is another byte.
  EXPECT_FALSE(MatchesLikePattern(0, 0, "r\xE9sum\xE9", "resume"));
}

class LikePatternBig5 : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so no case runs under the wrong code page.
  void SetUp() override { ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5)); }
  void TearDown() override { SetCurrentCodePage(kCodePageWindows1252); }
};

TEST_F(LikePatternBig5, DoubleByteCharactersAreOneCharacter) {
  const std::string xu = "\xB3\x5C";    // a Big5 character whose trail byte is "\"
  const std::string gong = "\xA5\x5C";  // another one
  // Language 0 is enough, as the code page decides where characters begin. Stepping by bytes would
  // count xu as two characters for _, and would find the 0x5C inside it and let the %\% pattern
  // match.
  CheckCases(0, {
                    {xu, "_", true},
                    {xu, "__", false},
                    {xu + "a", "_a", true},
                    {"a" + xu + gong, "a__", true},
                    {xu + gong, xu + "%", true},
                    {xu + gong, gong + "%", false},
                    // The trail byte is no backslash of its own.
                    {xu, "%\\%", false},
                    {xu + "\\", "%\\", true},
                });
}

}  // namespace
}  // namespace norvik
