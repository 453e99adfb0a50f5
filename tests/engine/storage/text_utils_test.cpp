/*
 * Pins down the results of the text helpers by comparing them with literal expectations, mostly
 * through small tables that run several functions over the same input. The plain tests cover
 * padding, slicing, searching, replacing, trimming, quotes and paths. A fixture then switches the
 * current code page to Big5 and repeats the searches, trimming and path checks where a character's
 * second byte equals a backslash. That page is state outside the fixture, so teardown has to set
 * it again.
 */
#include "engine/storage/text_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/code_page.h"

namespace norvik {
namespace {

// The width is a minimum: text that is already longer comes back whole, and a slice longer than
// the text returns all of it.
TEST(TextUtils, PaddingAndSlicing) {
  EXPECT_EQ(PadLeftChar("7", 3, '0'), "007");
  EXPECT_EQ(PadLeftChar("1234", 3, '0'), "1234");
  EXPECT_EQ(PadRightChar("ab", 4, '.'), "ab..");
  EXPECT_EQ(PadRightChar("", 0, '.'), "");
  EXPECT_EQ(ReplicateString("ab", 3), "ababab");
  EXPECT_EQ(ReplicateString("ab", 0), "");
  EXPECT_EQ(LeftChars("abcdef", 2), "ab");
  EXPECT_EQ(LeftChars("ab", 5), "ab");
  EXPECT_EQ(RightChars("abcdef", 2), "ef");
  EXPECT_EQ(RightChars("ab", 5), "ab");
}

// Positions count from 1, and 0 stands for no match, which is also the answer for an empty search
// text. Counting skips past each match, while the last position may overlap an earlier one: "aba"
// in "ababa" is last found at 3, yet counted once.
TEST(TextUtils, Searching) {
  const struct {
    const char* sub;
    const char* s;
    std::size_t first, last, count;
  } cases[] = {
      {"b", "abcabc", 2, 5, 2},  {"aa", "aaaa", 1, 3, 2}, {"x", "abc", 0, 0, 0},
      {"", "abc", 0, 0, 0},      {"abc", "ab", 0, 0, 0},  {"abc", "abc", 1, 1, 1},
      {"aba", "ababa", 1, 3, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrPosition(c.sub, c.s), c.first) << c.sub << " in " << c.s;
    EXPECT_EQ(LastPos(c.sub, c.s), c.last) << c.sub << " in " << c.s;
    EXPECT_EQ(StrOccurrences(c.sub, c.s), c.count) << c.sub << " in " << c.s;
  }
}

// Matches are taken from left to right and inserted text is not searched again, so "aa" with "a"
// replaced by "aa" stops at "aaaa". An empty search text leaves the input as it is.
TEST(TextUtils, Replacing) {
  const struct {
    const char *oldText, *newText, *s, *result;
  } cases[] = {
      {"a", "a", "banana", "banana"}, {"a", "o", "banana", "bonono"}, {"an", "", "banana", "ba"},
      {"aa", "b", "aaaaa", "bba"},    {"a", "xyz", "aba", "xyzbxyz"}, {"", "x", "abc", "abc"},
      {"q", "x", "abc", "abc"},       {"a", "aa", "aa", "aaaa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrReplaceAll(c.oldText, c.newText, c.s), c.result) << c.oldText << " in " << c.s;
    // The length is computed by a separate function, which has to agree with the real result when
    // the text shrinks, grows or stays the same.
    EXPECT_EQ(ReplacedLength(c.oldText, c.newText, c.s), std::string(c.result).size());
  }
}

TEST(TextUtils, Trimming) {
  const struct {
    const char* s;
    char ch;
    const char *leading, *trailing, *both;
  } cases[] = {
      {"  ab  ", ' ', "ab  ", "  ab", "ab"},
      {"", ' ', "", "", ""},
      {"   ", ' ', "", "", ""},
      {"xxaxx", 'x', "axx", "xxa", "a"},
      {"ab", ' ', "ab", "ab", "ab"},
  };
  for (const auto& c : cases) {
    // The trim functions change their argument in place, so each one needs its own copy.
    std::string leading = c.s, trailing = c.s, both = c.s;
    TrimLeadingChar(leading, c.ch);
    TrimTrailingChar(trailing, c.ch);
    TrimChar(both, c.ch);
    EXPECT_EQ(leading, c.leading) << "'" << c.s << "'";
    EXPECT_EQ(trailing, c.trailing) << "'" << c.s << "'";
    EXPECT_EQ(both, c.both) << "'" << c.s << "'";
  }
}

TEST(TextUtils, LineBreaksAndQuotes) {
  EXPECT_EQ(StripLineBreaks("a\r\nb\nc\r"), "abc");
  EXPECT_EQ(StripLineBreaks(""), "");
  EXPECT_EQ(UndoubleQuotes("It''s"), "It's");
  // A run of four quotes ends as one, not as the two that separate pairs would give.
  EXPECT_EQ(UndoubleQuotes("''''"), "'");
  EXPECT_EQ(UndoubleQuotes("say \"\"hi\"\""), "say \"hi\"");
  EXPECT_EQ(UndoubleQuotes("'\"'"), "'\"'");
  EXPECT_EQ(UndoubleQuotes("a'b\"c"), "a'b\"c");
}

// A dot counts as the start of an extension only after the last separator, so the one in
// "DATA.DIR" stays. Only the last extension goes: "table.a.b" becomes "table.a".
TEST(TextUtils, Paths) {
  const struct {
    const char* path;
    const char* withoutExtension;
    const char* bareName;
  } cases[] = {
      {"C:\\DATA.DIR\\TABLE", "C:\\DATA.DIR\\TABLE", "TABLE"},
      {"C:\\DATA\\TABLE.DB", "C:\\DATA\\TABLE", "TABLE"},
      {"/srv/data.dir/table", "/srv/data.dir/table", "table"},
      {"/srv/data/table.dat", "/srv/data/table", "table"},
      {"table.a.b", "table.a", "table.a"},
      {"table", "table", "table"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveFileExtension(c.path), c.withoutExtension) << c.path;
    EXPECT_EQ(ExtractBareTableName(c.path), c.bareName) << c.path;
  }
  EXPECT_EQ(ForceFileExtension(" table.db ", ".DAT"), "table.DAT");
  // An extension that differs only in case is accepted and keeps its spelling.
  EXPECT_EQ(ForceFileExtension("table.dat", ".DAT"), "table.dat");
  EXPECT_EQ(ForceFileExtension("table", ".IDX"), "table.IDX");
  EXPECT_EQ(ForceFileExtension("dir.x/table", ".BLB"), "dir.x/table.BLB");

  // The separator added is "/", but an existing "\" at the end is kept. Blank input stays empty
  // and does not turn into a root path.
  EXPECT_EQ(AddTrailingBackslash(" /srv/data "), "/srv/data/");
  EXPECT_EQ(AddTrailingBackslash("/srv/data/"), "/srv/data/");
  EXPECT_EQ(AddTrailingBackslash("C:\\DATA\\"), "C:\\DATA\\");
  EXPECT_EQ(AddTrailingBackslash("  "), "");

  for (const char* name : {"", "C:TABLE", "DATA\\TABLE", "data/table"}) {
    EXPECT_TRUE(HasPathChars(name)) << name;
  }
  for (const char* name : {"TABLE", "TABLE.DB", "ID.CUSTOMER"}) EXPECT_FALSE(HasPathChars(name));
}

// In Big5 the trail byte of a character can be a backslash; it is never a separator and never
// the start of a match.
class TextUtilsBig5 : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running under the wrong code page.
  void SetUp() override { ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5)); }
  void TearDown() override { SetCurrentCodePage(kCodePageWindows1252); }

  const std::string xu = "\xB3\x5C";    // trail byte "\"
  const std::string gong = "\xA5\x5C";  // trail byte "\"
};

TEST_F(TextUtilsBig5, TrailBytesAreNotCharacters) {
  EXPECT_FALSE(HasPathChars(xu + gong));
  EXPECT_EQ(AddTrailingBackslash(xu), xu + "/");
  EXPECT_EQ(AddTrailingBackslash(xu + "\\"), xu + "\\");
  EXPECT_EQ(ExtractBareTableName("dir/" + xu + ".DB"), xu);
  EXPECT_EQ(StrPosition("\\", xu + gong), 0u);
  // Positions are in bytes, so the two-byte character puts the real backslash at 3.
  EXPECT_EQ(StrPosition("\\", xu + "\\"), 3u);
  EXPECT_EQ(StrOccurrences("\\", gong + "\\" + xu), 1u);
  EXPECT_EQ(LastPos("\\", "\\" + xu), 1u);
  EXPECT_EQ(StrReplaceAll("\\", "/", xu + "\\" + gong), xu + "/" + gong);
  // "\x5C\xB3" inside "\xB3\x5C\xB3\x5C" straddles two characters.
  EXPECT_EQ(StrPosition("\x5C\xB3", xu + xu), 0u);
  // Both real backslashes go, and trimming must stop before the equal trail byte, or the character
  // would be cut in half.
  std::string trailing = xu + "\\\\";
  TrimTrailingChar(trailing, '\\');
  EXPECT_EQ(trailing, xu);
  std::string only = xu;
  TrimTrailingChar(only, '\\');
  EXPECT_EQ(only, xu);
}

}  // namespace
}  // namespace norvik
