/*
 * Checks how text is compared and case-mapped for a language and sort id, and how those ids are
 * built and looked up. Language 0 works on byte values and follows the current code page, while
 * the other languages tested bring their collation and read the bytes in their own code page, so
 * 0xE0 is a Cyrillic letter for Russian even while windows-1252 is current. Tests that switch the
 * page rely on the fixture to restore it.
 */
#include "engine/storage/locale_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/code_page.h"

namespace norvik {
namespace {

constexpr std::uint16_t kEnglishTextLanguage = 0x0409;
constexpr std::uint16_t kGermanTextLanguage = 0x0407;
constexpr std::uint16_t kSpanishTraditional = 0x040A;
// Has the same primary language, 0x0A, as the traditional form; only the sublanguage above the low
// ten bits differs, 3 against 1.
constexpr std::uint16_t kSpanishModern = 0x0C0A;
constexpr std::uint16_t kRussian = 0x0419;
constexpr std::uint16_t kGreek = 0x0408;

class LocaleTextTest : public ::testing::Test {
 protected:
  // Runs also after a failed assertion, so a test that switched to Big5 does not leave that page
  // to the next one.
  void TearDown() override { SetCurrentCodePage(kCodePageWindows1252); }
};

TEST_F(LocaleTextTest, LocaleAndLanguageIds) {
  // The sort id goes above the 16-bit language id: 1 << 16 plus 0x0407 is 0x10407.
  EXPECT_EQ(MakeLocaleId(kGermanTextLanguage, 1), 0x10407u);
  EXPECT_EQ(MakeLocaleId(kEnglishTextLanguage, 0), 0x0409u);
  EXPECT_EQ(MakeLangId(0x09, 0x01), kEnglishTextLanguage);
  EXPECT_EQ(MakeLangId(0x0A, 0x03), kSpanishModern);
  EXPECT_EQ(MakeLangId(0x109, 0x01), kEnglishTextLanguage);  // only the primary's low byte counts

  EXPECT_TRUE(IsLocaleInstalled(0, 0));
  EXPECT_TRUE(IsLocaleInstalled(kEnglishTextLanguage, 0));
  EXPECT_TRUE(IsLocaleInstalled(kGermanTextLanguage, 1));
  EXPECT_TRUE(IsLocaleInstalled(0x0C07, 1));  // German (Austrian), phone book
  // The pair counts, not its parts: sort id 1 exists for the German ids above but not for English.
  EXPECT_FALSE(IsLocaleInstalled(kEnglishTextLanguage, 1));
  EXPECT_FALSE(IsLocaleInstalled(0x00FF, 0));

  EXPECT_EQ(LanguageCodePage(kEnglishTextLanguage), 1252u);
  EXPECT_EQ(LanguageCodePage(kRussian), 1251u);
  // Both Serbian ids have the primary language 0x1A, so the code page has to be chosen by the full
  // id.
  EXPECT_EQ(LanguageCodePage(0x081A), 1250u);  // Serbian (Latin)
  EXPECT_EQ(LanguageCodePage(0x0C1A), 1251u);  // Serbian (Cyrillic)
  EXPECT_EQ(LanguageCodePage(0), 1252u);
}

struct CompareCase {
  const char* Name;
  std::uint16_t LanguageId;
  std::uint16_t SortId;
  std::string S1;
  bool CaseInsensitive;
  // 0 sets no limit. Another value cuts both texts, so "abcX" and "abcY" are equal at 3, while a
  // limit past the end changes nothing: "ab" at 5 still sorts before "abc".
  std::size_t MaxLength;
  std::string S2;
  int Expected;
};

TEST_F(LocaleTextTest, CompareStrLocaleTable) {
  // The long cases differ only after 300 equal characters, so a comparison that gave up earlier
  // would return 0.
  const std::string Long(300, 'a');
  // German sort id 1 treats ü as ue, which makes Müller equal to Mueller; the default order takes
  // it as u, and the l after it sorts behind e, giving 1. Traditional Spanish has ch as a letter
  // after c, so chico follows czar; the modern order compares h with z and puts chico first.
  const CompareCase Cases[] = {
      // No language: unsigned bytes, a proper prefix first.
      {"equal", 0, 0, "abc", false, 0, "abc", 0},
      {"prefix", 0, 0, "abc", false, 0, "abcd", -1},
      {"longer", 0, 0, "abcd", false, 0, "abc", 1},
      {"byte order", 0, 0, "a", false, 0, "B", 1},
      {"unsigned", 0, 0, "\xE9", false, 0, "z", 1},
      {"case", 0, 0, "abc", false, 0, "ABC", 1},
      {"no case", 0, 0, "abc", true, 0, "ABC", 0},
      {"no case accented", 0, 0, "caf\xE9", true, 0, "CAF\xC9", 0},
      {"no case keeps order", 0, 0, "abd", true, 0, "ABC", 1},
      {"max length", 0, 0, "abcX", false, 3, "abcY", 0},
      {"max length longer than text", 0, 0, "ab", false, 5, "abc", -1},
      {"terminator", 0, 0, std::string("ab\0zz", 5), false, 0, "ab", 0},
      {"long strings", 0, 0, Long + "b", false, 0, Long + "c", -1},
      {"long strings no case", 0, 0, Long + "c", true, 0, Long + "B", 1},
      {"long prefix", 0, 0, Long, false, 0, Long + "a", -1},
      // A language: its collation, accents ignored, punctuation counted.
      {"collation", kEnglishTextLanguage, 0, "a", false, 0, "B", -1},
      {"accents ignored", kEnglishTextLanguage, 0, "r\xE9sum\xE9", false, 0, "resume", 0},
      {"case counts", kEnglishTextLanguage, 0, "abc", false, 0, "ABC", -1},
      {"case ignored", kEnglishTextLanguage, 0, "abc", true, 0, "ABC", 0},
      {"accents and case ignored", kEnglishTextLanguage, 0, "\xC9t\xE9", true, 0, "ete", 0},
      {"prefix", kEnglishTextLanguage, 0, "ab", false, 0, "abc", -1},
      {"punctuation", kEnglishTextLanguage, 0, "a-b", false, 0, "ab", -1},
      {"blank", kEnglishTextLanguage, 0, "ab", false, 0, "a b", 1},
      {"max length", kEnglishTextLanguage, 0, "abcX", false, 3, "abcY", 0},
      {"long strings", kEnglishTextLanguage, 0, Long + "b", false, 0, Long + "c", -1},
      {"terminator", kEnglishTextLanguage, 0, std::string("ab\0c", 4), false, 0, "ab", 0},
      {"german default", kGermanTextLanguage, 0, "M\xFCller", false, 0, "Mueller", 1},
      {"german phone book", kGermanTextLanguage, 1, "M\xFCller", false, 0, "Mueller", 0},
      {"spanish traditional", kSpanishTraditional, 0, "chico", false, 0, "czar", 1},
      {"spanish modern", kSpanishModern, 0, "chico", false, 0, "czar", -1},
      // Russian text is windows-1251: a, A, be.
      {"cyrillic case", kRussian, 0, "\xE0", true, 0, "\xC0", 0},
      {"cyrillic order", kRussian, 0, "\xE0", false, 0, "\xE1", -1},
  };
  for (const CompareCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(CompareStrLocale(C.LanguageId, C.SortId, C.S1, C.CaseInsensitive, C.MaxLength, C.S2),
              C.Expected);
    // Swapping the texts has to flip the sign, and equal texts stay at 0.
    EXPECT_EQ(CompareStrLocale(C.LanguageId, C.SortId, C.S2, C.CaseInsensitive, C.MaxLength, C.S1),
              -C.Expected);
  }
}

// The literals are split after \xA4 because a hex escape takes in the hex digits that follow, here
// the a.
TEST_F(LocaleTextTest, CaseInsensitiveComparisonKeepsDoubleByteCharactersApart) {
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  // Two Big5 characters whose trail bytes are 'a' and 'A': upper-casing must
  // not make them equal.
  EXPECT_EQ(CompareStrLocale(0, 0,
                             "\xA4"
                             "a",
                             true, 0,
                             "\xA4"
                             "A"),
            1);
  // A single-byte x still folds to X next to a double-byte character.
  EXPECT_EQ(CompareStrLocale(0, 0,
                             "x\xA4"
                             "a",
                             true, 0,
                             "X\xA4"
                             "a"),
            0);
  // A limit inside a double-byte character drops the whole character.
  EXPECT_EQ(CompareStrLocale(0, 0,
                             "x\xA4"
                             "a",
                             false, 2,
                             "x\xA4"
                             "b"),
            0);
}

TEST_F(LocaleTextTest, CaseMappingTable) {
  struct Case {
    std::uint16_t LanguageId;
    std::string Source;
    std::string Upper;
    // Expected from lowering Upper, not Source, so Straße comes back with a small s.
    std::string Lower;
  };
  // ß has no capital in windows-1252 and stays, so the length does not change; ÿ (0xFF) has one,
  // at 0x9F.
  const Case Cases[] = {
      {0, "abc \xE0\xFF\x9A 1", "ABC \xC0\x9F\x8A 1", "abc \xE0\xFF\x9A 1"},
      {kEnglishTextLanguage,
       "Stra\xDF"
       "e",
       "STRA\xDF"
       "E",
       "stra\xDF"
       "e"},
      {kRussian, "\xE0\xE1 z", "\xC0\xC1 Z", "\xE0\xE1 z"},  // windows-1251
      {kGreek, "\xE1\xE2", "\xC1\xC2", "\xE1\xE2"},          // windows-1253
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.LanguageId);
    EXPECT_EQ(UpperCaseLocale(C.LanguageId, 0, C.Source), C.Upper);
    EXPECT_EQ(LowerCaseLocale(C.LanguageId, 0, C.Upper), C.Lower);
  }
  // Switched only after the table, whose language 0 row needs 0xE0 and 0xFF to be windows-1252
  // letters.
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  EXPECT_EQ(UpperCaseLocale(0, 0,
                            "a\xA4"
                            "a"),
            "A\xA4"
            "a");
}

TEST_F(LocaleTextTest, CharacterComparisons) {
  struct Case {
    std::uint16_t LanguageId;
    std::string C1;
    std::string C2;
    int Expected;
    // Differs from Expected only for e and é, which are equal as text but need a fixed order in a
    // map.
    int ExpectedForMap;
  };
  const Case Cases[] = {
      {0, "a", "B", 1, 1},
      {0,
       "\xA4"
       "a",
       "\xA4"
       "b",
       -1, -1},
      {0, "e", "\xE9", -1, -1},
      {kEnglishTextLanguage, "a", "B", -1, -1},
      {kEnglishTextLanguage, "a", "A", -1, -1},
      {kEnglishTextLanguage, "e", "\xE9", 0, -1},  // accents ignored, but not in a character map
      {kEnglishTextLanguage, "a", "a", 0, 0},
      {kEnglishTextLanguage, "9", "a", -1, -1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.C1 + " vs " + C.C2);
    EXPECT_EQ(CompareCharLocale(C.LanguageId, 0, C.C1, C.C2), C.Expected);
    EXPECT_EQ(CompareCharLocale(C.LanguageId, 0, C.C2, C.C1), -C.Expected);
    EXPECT_EQ(CompareCharsForMap(MakeLocaleId(C.LanguageId, 0), C.C1, C.C2), C.ExpectedForMap);
  }
}

}  // namespace
}  // namespace norvik
