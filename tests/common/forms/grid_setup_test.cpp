// The data grid's column lists, widths, stretch rule and switch word, without
// a widget.

#include "common/forms/grid_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/db_grid.h"

namespace norvik {
namespace {

using Strings = std::vector<std::string>;

// A has a size of its own and the others have 0, which makes the source of a column's size
// visible. With no lists B is expected to keep "0"; once a field list names it and no usable size
// list comes with it, B gets "10".
const std::vector<TGridFieldInfo> kFields = {
    {"A", ftString, 20}, {"B", ftInteger, 0}, {"C", ftFloat, 0}, {"D", ftDate, 0}};

struct ListCase {
  const char* name;
  TGridListTexts texts;
  TFieldListsResult result;
  // Five members of one type in a row, filled by position in the cases: swapping two lists still
  // compiles and shows up just as a failed comparison. The last one holds the messages in the
  // order they are raised.
  Strings fields, displays, types, sizes, attrs, messages;
};

// Compared character for character with what upBuildFieldLists reports, so a change of wording
// there has to be repeated here.
const char* const kDisplayMsg = "For developer only: Incorrect display list specified... Use default.";
const char* const kAttrMsg = "For developer only: Incorrect Attribute list specified... Use default.";
const char* const kTypeMsg =
    "For developer only: Incorrect field type list specified... Use default.";
const char* const kSizeMsg = "For developer only: Incorrect field size list specified... Use default.";

TEST(GridSetupTest, ColumnListsFollowTheirEdgeCases) {
  // A list is accepted when its item count equals the number of fields left after unknown ones are
  // dropped. Without ZZ two fields remain, so the four lists of three items are each refused with
  // a message and the columns fall back to field names, the fields' own types and default sizes.
  // In the sizes case 2 is below the 11 characters of "Description" and gives "11", while the word
  // "many" gives "3", the length of "Qty".
  const std::vector<ListCase> cases = {
      {"no lists: every field, default columns",
       {},
       TFieldListsResult::DefaultColumns,
       {"A", "B", "C", "D"},
       {"A", "B", "C", "D"},
       {"ftString", "ftInteger", "ftFloat", "ftDate"},
       {"20", "0", "0", "0"},
       {"DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT"},
       {}},
      {"two captions for three fields",
       {.Fields = "A, B, C", .Displays = "One, Two"},
       TFieldListsResult::Columns,
       {"A", "B", "C"},
       {"A", "B", "C"},
       {"ftString", "ftInteger", "ftFloat"},
       {"20", "10", "10"},
       {"DEFAULT", "DEFAULT", "DEFAULT"},
       {kDisplayMsg}},
      {"unknown field dropped, every other list falls back",
       {.Fields = "A, ZZ, B",
        .Displays = "x, y, z",
        .Types = "ftString, ftString, ftString",
        .Sizes = "1, 2, 3",
        .Attrs = "ReadOnly, Hide, Center"},
       TFieldListsResult::Columns,
       {"A", "B"},
       {"A", "B"},
       {"ftString", "ftInteger"},
       {"20", "10"},
       {"DEFAULT", "DEFAULT"},
       {"For developer only: ZZ is not existing in table...\r\rRemove it from the column list...",
        kDisplayMsg, kAttrMsg, kTypeMsg, kSizeMsg}},
      {"sizes: Default, a number, a word; captions widen short columns",
       {.Fields = "A,B,C",
        .Displays = "Qty,Description,Qty",
        .Types = "Default, ftWord, default",
        .Sizes = "Default, 2, many",
        .Attrs = "ReadOnlyCenter,,Default"},
       TFieldListsResult::Columns,
       {"A", "B", "C"},
       {"Qty", "Description", "Qty"},
       {"ftString", "ftWord", "ftFloat"},
       {"20", "11", "3"},
       {"DEFAULT", "DEFAULT", "DEFAULT"},  // the blank item is dropped: two attributes
       {kAttrMsg}},
      {"a size below the caption's length takes the default size",
       {.Fields = "A", .Displays = "Qty", .Sizes = "2", .DefaultSize = 10},
       TFieldListsResult::Columns,
       {"A"},
       {"Qty"},
       {"ftString"},
       {"10"},
       {"DEFAULT"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, because entries left from the case before would be kept instead of
    // being built from the texts.
    TGridColumnLists lists;
    Strings messages;
    EXPECT_EQ(upBuildFieldLists(lists, c.texts, kFields, messages), c.result);
    EXPECT_EQ(lists.Fields, c.fields);
    EXPECT_EQ(lists.Displays, c.displays);
    EXPECT_EQ(lists.Types, c.types);
    EXPECT_EQ(lists.Sizes, c.sizes);
    EXPECT_EQ(lists.Attrs, c.attrs);
    EXPECT_EQ(messages, c.messages);
  }
}

TEST(GridSetupTest, ListsAlreadyFilledAreCheckedBeforeTheTextsAreSplit) {
  // Lists that hold entries keep them: the texts are only read for empty lists.
  TGridColumnLists lists;
  lists.Fields = {"B", "A"};
  // Two captions for two fields, so the count check passes and no message is expected. The order
  // B, A differs from the table's and has to survive.
  lists.Displays = {"Bee", "Ay"};
  Strings messages;
  upBuildFieldLists(lists, {.Fields = "C", .Displays = "Sea"}, kFields, messages);
  EXPECT_EQ(lists.Fields, (Strings{"B", "A"}));
  EXPECT_EQ(lists.Displays, (Strings{"Bee", "Ay"}));
  EXPECT_TRUE(messages.empty());
}

TEST(GridSetupTest, CommaListsAndTypeNames) {
  // Five pieces, two of them blank: blanks are dropped and the rest trimmed. Dropping them shifts
  // later items forward, so a blank cannot hold a column's place in a list.
  EXPECT_EQ(ufSplitGridList(" a, ,b ,,c "), (Strings{"a", "b", "c"}));
  EXPECT_EQ(ufSplitGridList(""), Strings{});
  EXPECT_EQ(ufSplitGridList("x;y", ';'), (Strings{"x", "y"}));
  EXPECT_EQ(ufFieldTypeOfText("ftCurrency"), ftCurrency);
  EXPECT_EQ(ufFieldTypeOfText("FTCURRENCY"), ftUnknown);  // exact case only
  EXPECT_EQ(ufFieldTypeText(ftTypedBinary), "ftTypedBinary");
  // A type without a name of its own in the list gives the text of ftUnknown.
  EXPECT_EQ(ufFieldTypeText(ftCursor), "ftUnknown");
  // The attribute is found inside a longer word and regardless of case, so one item such as
  // "ReadOnlyCenter" can carry two attributes.
  EXPECT_TRUE(ufHasGridAttr("readonlycenter", "READ"));
  EXPECT_TRUE(ufHasGridAttr("ReadOnly", "READONLY"));
  EXPECT_FALSE(ufHasGridAttr("Default", "HIDE"));
}

TEST(GridSetupTest, CharacterWidthAndRounding) {
  // A factor below 1 still gives the width for 1. Between 1 and 1.5 the width grows in proportion
  // (8.5 * 1.5 = 12.75), but 3 gives 15.3, which is 1.8 times 8.5 and not 25.5.
  EXPECT_DOUBLE_EQ(ufCharWidth(0.5), 8.5);
  EXPECT_DOUBLE_EQ(ufCharWidth(1), 8.5);
  EXPECT_DOUBLE_EQ(ufCharWidth(1.5), 12.75);
  EXPECT_DOUBLE_EQ(ufCharWidth(3), 15.3);
  EXPECT_EQ(ufRoundHalfEven(8.5 * 3), 26);  // 25.5 goes to the even 26
  // Rounding half up would give 25 here; the tie goes to the even neighbour below.
  EXPECT_EQ(ufRoundHalfEven(24.5), 24);
  EXPECT_EQ(ufRoundHalfEven(12.75 * 10), 128);
}

std::vector<int> Widths(const std::vector<TStretchColumn>& columns) {
  std::vector<int> out;
  for (const auto& c : columns) out.push_back(c.Width);
  return out;
}

TEST(GridSetupTest, StretchRules) {
  struct Case {
    const char* name;
    std::vector<TStretchColumn> columns;
    const char* field;
    int free;
    std::vector<int> widths;
  };
  // Each column is given as field, width in pixels and caption length in characters. With two
  // columns, two pixels of the free room stay unused: 200 - 50 - 2 = 148, and 120 - 50 - 2 = 68
  // when narrowing. The lower-case "b" has to find B, since an unmatched name would widen A. In
  // the fourth case 200 - 320 - 2 leaves 122 pixels missing, more than twice B's 20, so both
  // widths stay.
  const std::vector<Case> cases = {
      {"room left widens the named column", {{"A", 50, 1}, {"B", 50, 1}}, "b", 200, {50, 148}},
      {"unknown field widens the first", {{"A", 50, 1}, {"B", 50, 1}}, "ZZ", 200, {148, 50}},
      {"too little room narrows the column", {{"A", 50, 1}, {"B", 80, 1}}, "B", 120, {50, 68}},
      {"more than twice the column's width short: nothing",
       {{"A", 300, 1}, {"B", 20, 1}},
       "B",
       200,
       {300, 20}},
      // B would fall below its caption (5 characters, 42 pixels): eleven
      // passes take 2 pixels from A each, and B gets what they freed.
      {"narrow all columns towards their captions",
       {{"A", 100, 2}, {"B", 60, 5}},
       "B",
       130,
       {78, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because upStretchWidths changes the widths in place and the cases are const.
    auto columns = c.columns;
    // The width of one character, 8.5, turns caption lengths into pixels: 5 * 8.5 = 42.5, taken as
    // 42.
    upStretchWidths(columns, c.field, c.free, ufCharWidth(1));
    EXPECT_EQ(Widths(columns), c.widths);
  }
}

TEST(GridSetupTest, SwitchWordDigits) {
  // Values outside the five-digit range hold no switches, so each position reads as off, even the
  // leading 1 of 100000.
  for (std::intptr_t tag : {0, 9999, 100000}) {
    for (int pos = 1; pos <= 5; ++pos) EXPECT_FALSE(ufTagDigit(tag, pos)) << tag << " " << pos;
  }
  // Positions count from the left and the first digit is a fixed 1. A word outside the range
  // starts again from 10000 before the digit is set: 0 becomes 11000, and 100000 becomes 10010.
  EXPECT_EQ(ufTagWithDigit(0, 2, true), 11000);
  EXPECT_EQ(ufTagWithDigit(100000, 4, true), 10010);
  EXPECT_EQ(ufTagWithDigit(11110, 5, true), 11111);
  EXPECT_EQ(ufTagWithDigit(11111, 5, false), 11110);
  // Positions 0 and 6 lie outside the word and leave it unchanged.
  EXPECT_EQ(ufTagWithDigit(11110, 0, true), 11110);
  EXPECT_EQ(ufTagWithDigit(11110, 6, true), 11110);
  EXPECT_TRUE(ufTagDigit(11110, 4));
  EXPECT_FALSE(ufTagDigit(11110, 5));
  EXPECT_FALSE(ufTagDigit(12110, 2));  // only "1" counts as on
}

}  // namespace
}  // namespace norvik
