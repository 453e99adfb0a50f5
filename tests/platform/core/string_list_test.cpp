/*
 * Checks TStringList as an editable list, a sorted list, a text and delimited-text converter, and
 * a store of name=value pairs. The settings shape later calls: sorting decides where Add puts an
 * item and forbids Insert and Put, while the duplicates mode decides whether an equal item is
 * ignored, refused or kept. Case sensitivity affects both lookup and order. The text forms are
 * tested in both directions, so quoting on output has to match parsing on input.
 */
#include "platform/core/string_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/streams.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

// An empty list and a list of one empty item both give "", so a test that must tell them apart has
// to check Count too.
std::string Joined(const TStringList& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += (i ? "|" : "") + list[i];
  return out;
}

TEST(StringList, UnsortedEditing) {
  TStringList list;
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("a"), 1);
  list.Insert(0, "c");
  EXPECT_EQ(Joined(list), "c|b|a");
  list.Delete(1);
  EXPECT_EQ(Joined(list), "c|a");
  EXPECT_EQ(list.IndexOf("A"), 1);  // case-insensitive by default
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("A"), -1);
  EXPECT_EQ(list.IndexOf("zz"), -1);
  list.Put(0, "x");
  list.Exchange(0, 1);
  EXPECT_EQ(Joined(list), "a|x");
  list.Move(0, 1);
  EXPECT_EQ(Joined(list), "x|a");
  try {
    list.Delete(2);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (2)");
  }
  EXPECT_THROW(list.Strings(-1), EStringListError);
  EXPECT_THROW(list.Insert(3, "q"), EStringListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, ObjectsTravelWithTheirItems) {
  int a = 1, b = 2;
  TStringList list;
  // The objects are locals of the test, so the list may hold their addresses but must not free
  // them.
  list.AddObject("b", &b);
  list.AddObject("a", &a);
  list.Add("c");
  list.PutIntObject(2, 77);
  list.SetSorted(true);
  EXPECT_EQ(Joined(list), "a|b|c");
  EXPECT_EQ(list.Objects(0), &a);
  EXPECT_EQ(list.Objects(1), &b);
  EXPECT_EQ(list.IntObjects(2), 77);
  EXPECT_EQ(list.IndexOfObject(&b), 1);
}

TEST(StringList, SortedWithDuplicates) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"pear", "Apple", "fig", "apple", "banana"}) list.Add(s);
  // dupIgnore: "apple" matched "Apple" (no case) and was not added.
  EXPECT_EQ(Joined(list), "Apple|banana|fig|pear");
  // An ignored duplicate returns the index of the item already there, so the result does not prove
  // that anything was added.
  EXPECT_EQ(list.Add("FIG"), 2);
  EXPECT_EQ(list.Count(), 4);
  int index;
  EXPECT_TRUE(list.Find("BANANA", index));
  EXPECT_EQ(index, 1);
  // On a miss, index is the place where the item would go: "cherry" belongs between "banana" at 1
  // and "fig" at 2.
  EXPECT_FALSE(list.Find("cherry", index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.IndexOf("PEAR"), 3);
  try {
    list.Insert(0, "x");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message, "Operation not allowed on sorted list");
  }
  EXPECT_THROW(list.Put(0, "x"), EStringListError);

  list.SetDuplicates(TDuplicates::dupError);
  try {
    list.Add("pear");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message, "Duplicates not allowed");
  }
  list.SetDuplicates(TDuplicates::dupAccept);
  int x = 5;
  EXPECT_EQ(list.AddObject("FIG", &x), 2);  // before its equal
  EXPECT_EQ(Joined(list), "Apple|banana|FIG|fig|pear");
  EXPECT_TRUE(list.Find("fig", index));
  EXPECT_EQ(index, 2);  // the first of the equals

  // Case-sensitive order puts a lower-case letter before its capital.
  TStringList cs;
  cs.SetCaseSensitive(true);
  cs.SetSorted(true);
  cs.SetDuplicates(TDuplicates::dupAccept);
  for (const char* s : {"B", "a", "A", "b", "a"}) cs.Add(s);
  EXPECT_EQ(Joined(cs), "a|a|A|b|B");
  EXPECT_EQ(cs.IndexOf("A"), 2);
  // Changing case sensitivity on a sorted list sorts it again, as the stored order has to match
  // the comparison used for searching.
  cs.SetCaseSensitive(false);
  EXPECT_EQ(Joined(cs), "a|a|A|b|B");  // re-sorted, equal items keep their order

  TStringList custom;
  custom.AddStrings(std::vector<std::string>{"10", "9", "100"});
  // The callback gets indexes, not strings, and reads the items through the list, so these must
  // refer to the items being compared. Comparing as numbers puts 9 before 10.
  custom.CustomSort([](const TStringList& l, int i, int j) {
    return std::stoi(l[i]) - std::stoi(l[j]);
  });
  EXPECT_EQ(Joined(custom), "9|10|100");
  // Negating the comparison reverses text order: "10", "100", "9" becomes "9", "100", "10".
  custom.SetCompare([](std::string_view a, std::string_view b) { return -a.compare(b); });
  custom.Sort();
  EXPECT_EQ(Joined(custom), "9|100|10");
}

TEST(StringList, TextSplitsAtEveryLineBreak) {
  TStringList list;
  // A carriage return and line feed pair is one break, and either alone is one too. The break at
  // the very end closes "six" and adds no empty item.
  list.SetText("one\r\ntwo\nthree\rfour\n\nsix\r\n");
  EXPECT_EQ(Joined(list), "one|two|three|four||six");
  EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nsix\r\n");
  // In this order the two characters are separate breaks, with an empty line between them.
  list.SetText("a\n\rb");
  EXPECT_EQ(Joined(list), "a||b");
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
  list.SetLineBreak("\n");
  list.Add("x");
  EXPECT_EQ(list.Text(), "x\n");
}

TEST(StringList, CommaTextQuoting) {
  TStringList list;
  // Blanks, control characters, quotes and the delimiter force quoting, and an inner quote is
  // doubled. An empty item among others stays bare, as its delimiters already mark it.
  list.AddStrings(std::vector<std::string>{"plain", "two words", "say \"hi\"", "a,b", "", "tab\there"});
  EXPECT_EQ(list.CommaText(),
            "plain,\"two words\",\"say \"\"hi\"\"\",\"a,b\",,\"tab\there\"");
  TStringList back;
  back.SetCommaText(list.CommaText());
  EXPECT_EQ(back, list);

  TStringList single;
  single.Add("");
  // A lone empty item has to be quoted, because empty text reads back as no items at all.
  EXPECT_EQ(single.CommaText(), "\"\"");
  struct Case {
    const char* text;
    const char* items;
    int count;
  } cases[] = {
      {"a,b,c", "a|b|c", 3},
      {"a b,c", "a|b|c", 3},               // unquoted blanks split too
      {" a , b ", "a|b", 2},
      {"a,,b", "a||b", 3},
      {"a,", "a|", 2},
      {"\"x y\",z", "x y|z", 2},
      {"\"a\"\"b\"", "a\"b", 1},
      {"\"a\"b", "a|b", 2},
      {"\"abc", "ab", 1},                  // an unclosed quote drops the last character
      {"", "", 0},
  };
  // Count is checked first because the joined text alone cannot show how many items were empty. A
  // closing quote ends an item even without a delimiter, which is why "a"b gives two.
  for (const Case& c : cases) {
    TStringList l;
    l.SetCommaText(c.text);
    EXPECT_EQ(l.Count(), c.count) << c.text;
    EXPECT_EQ(Joined(l), c.items) << c.text;
  }
  // Other delimiter and quote characters.
  TStringList semi;
  semi.SetDelimiter(';');
  semi.SetQuoteChar('\'');
  semi.AddStrings(std::vector<std::string>{"a;b", "it's", "c,d"});
  // The comma needs no quoting here since it is not the delimiter.
  EXPECT_EQ(semi.DelimitedText(), "'a;b';'it''s';c,d");
  // CommaText uses the comma and double quote whatever delimiter and quote character are set.
  EXPECT_EQ(semi.CommaText(), "a;b,it's,\"c,d\"");
  TStringList semiBack;
  // The reading list needs the same two characters set before it parses.
  semiBack.SetDelimiter(';');
  semiBack.SetQuoteChar('\'');
  semiBack.SetDelimitedText(semi.DelimitedText());
  EXPECT_EQ(semiBack, semi);
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  list.Add("Host=server");
  list.Add("Port=8080");
  list.Add("novalue");
  list.Add("Empty=");
  list.Add("Eq=a=b");
  EXPECT_EQ(list.Values("host"), "server");
  // Only the first separator splits the item, so the value may contain others.
  EXPECT_EQ(list.Values("Eq"), "a=b");
  EXPECT_EQ(list.Values("Empty"), "");
  // A missing name and an empty value look the same here; IndexOfName can tell them apart.
  EXPECT_EQ(list.Values("missing"), "");
  EXPECT_EQ(list.Names(1), "Port");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.ValueFromIndex(4), "a=b");
  EXPECT_EQ(list.IndexOfName("PORT"), 1);
  list.SetValue("Port", "9090");
  EXPECT_EQ(list[1], "Port=9090");
  list.SetValue("User", "me");
  EXPECT_EQ(list[5], "User=me");
  // Setting an empty value removes the whole item, which takes the count from six back to five.
  list.SetValue("Host", "");
  EXPECT_EQ(list.IndexOfName("Host"), -1);
  EXPECT_EQ(list.Count(), 5);
  list.SetNameValueSeparator(':');
  list.Add("k:v");
  EXPECT_EQ(list.Values("k"), "v");
}

TEST(StringList, FilesAndStreams) {
  test::TempDir dir;
  TStringList list;
  // The two high bytes are not valid UTF-8, so the round trip shows that bytes pass through
  // unconverted.
  list.AddStrings(std::vector<std::string>{"first", "", "\xC4\xE9 bytes"});
  list.SaveToFile(dir.file("list.txt"));
  // Binary mode keeps the line breaks as they were written, so the comparison sees the real bytes.
  std::ifstream in(dir.file("list.txt"), std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  EXPECT_EQ(raw.str(), "first\r\n\r\n\xC4\xE9 bytes\r\n");
  TStringList back;
  back.LoadFromFile(dir.file("list.txt"));
  EXPECT_EQ(back, list);
  EXPECT_THROW(back.LoadFromFile(dir.file("missing.txt")), EFOpenError);
  TStringStream stream("skip\nline1\nline2");
  // Loading starts at the stream's current position, here just after the five characters of "skip"
  // and its break. The last line counts although no break follows it.
  stream.Seek(5, TSeekOrigin::soBeginning);
  back.LoadFromStream(stream);
  EXPECT_EQ(Joined(back), "line1|line2");
}

}  // namespace
}  // namespace norvik
