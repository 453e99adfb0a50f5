// Settings rows of SYSRSC.DB read and written through ufGetRsc and upSetRsc,
// and the comma lists they hold.

#include "common/settings_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company_fixture.h"
#include "notice_recorder.h"

namespace norvik::test {
namespace {

// The test framework builds a new fixture object for each test, so the table is created again and
// row counts do not carry over.
class SettingsRowsTest : public CompanyTest {
 protected:
  TCTable& rsc = CreateTable("SYSRSC.DB", "Engl");

  int Rows() {
    // The count needs an open table, and tests call this both before and after the helpers have
    // opened it.
    rsc.Open();
    return rsc.RecordCount();
  }
};

TEST_F(SettingsRowsTest, DeliveredRowsReadByNameInAnyCaseAndFieldInAnyCase) {
  EXPECT_EQ(ufGetRsc(rsc, "DefaultWarehouse", "RscData"), "10001");
  EXPECT_EQ(ufGetRsc(rsc, "DEFAULTWAREHOUSE", "RSCDATA"), "10001");
  EXPECT_EQ(ufGetRsc(rsc, "defaultwarehouse", "rscdata"), "10001");
  // A missing row reads as an empty string, so callers cannot tell it from a row whose value is
  // empty.
  EXPECT_EQ(ufGetRsc(rsc, "NoSuchSetting", "RscData"), "");
  EXPECT_EQ(ufGetRsc(rsc, "DefaultWarehous", "RscData"), "") << "no prefix match";
  EXPECT_TRUE(rsc.Active()) << "the table is left open";
  // The lookup leaves its index selected; code that needs another row order on the same table has
  // to set it again.
  EXPECT_EQ(rsc.IndexName(), "byRscName");
}

TEST_F(SettingsRowsTest, ValuesRoundTripInEveryField) {
  // Commas, quotes and more than 400 characters show that the memo field stores text as it is,
  // without cutting or interpreting it.
  const std::string memo = "Net 30, Net 60, \"COD\", Due on receipt, " + std::string(400, 'm');
  const std::string binary = "Yes";
  struct Case {
    const char* name;
    const char* field;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"ShipTerms", "RscMemo", memo},
      {"NewFlag", "RscBinary", binary},
      {"LabelCount", "RscData", "4"},
      {"ExtraTax", "RscData", "8.25"},
      {"InvoiceSection1CaptionOn", "RscData", "LeftAlignment"},
      {"Grid1-Grid-Displays-of-a-long-form-and-grid-name-1234567890", "RscMemo", "A, B"},
  };
  const int before = Rows();
  for (const Case& c : cases) upSetRsc(rsc, c.name, c.field, c.value);
  // The case names differ from each other and from the delivered rows, so each write adds one row.
  EXPECT_EQ(Rows(), before + static_cast<int>(cases.size()));
  // Closing first makes the reads below open the table again and fetch stored values.
  rsc.Close();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ufGetRsc(rsc, c.name, c.field), c.value);
    // A row that upSetRsc creates gets the type Auto without the caller asking for it.
    EXPECT_EQ(ufGetRsc(rsc, c.name, "RscType"), "Auto");
  }
}

TEST_F(SettingsRowsTest, WritingAKeyTwiceAppendsOnceThenEditsWhateverTheCase) {
  const int before = Rows();
  upSetRsc(rsc, "ShipTerms", "RscMemo", "Net 30");
  upSetRsc(rsc, "SHIPTERMS", "RscMemo", "Net 30, Net 60");
  // Writing a second field edits the same row and must leave its RscMemo alone, which the checks
  // below confirm.
  upSetRsc(rsc, "shipterms", "RscData", "x");
  EXPECT_EQ(Rows(), before + 1);
  EXPECT_EQ(ufGetRsc(rsc, "ShipTerms", "RscMemo"), "Net 30, Net 60");
  EXPECT_EQ(ufGetRsc(rsc, "ShipTerms", "RscName"), "ShipTerms") << "the name as first written";
  // The pick-list editor writes under the upper-cased name; the forms read the delivered row.
  upSetRsc(rsc, "ARTERM", "RscMemo", "COD");
  EXPECT_EQ(ufGetRsc(rsc, "ArTerm", "RscMemo"), "COD");

  // A delivered row keeps its own type when written.
  upSetRsc(rsc, "Imprint", "RscData", "Yes");
  EXPECT_EQ(ufGetRsc(rsc, "Imprint", "RscData"), "Yes");
  EXPECT_EQ(ufGetRsc(rsc, "Imprint", "RscType"), "Setup");
  // The count has not moved since ShipTerms was added, so the writes to ArTerm and Imprint edited
  // delivered rows.
  EXPECT_EQ(Rows(), before + 1);
}

TEST_F(SettingsRowsTest, AnUnknownFieldRaisesAndAddsNoRow) {
  const int before = Rows();
  EXPECT_ANY_THROW(upSetRsc(rsc, "Brand new", "NoField", "1"));
  EXPECT_ANY_THROW(ufGetRsc(rsc, "Imprint", "NoField"));
  EXPECT_EQ(Rows(), before);
  // The failed write must not leave an insert or edit pending, since a later move in the table
  // could post it.
  EXPECT_EQ(rsc.State(), dsBrowse);
}

TEST(CommaListTest, SplitsTrimsAndDropsEmptyItems) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {" , ,", {}},
      {"A", {"A"}},
      {"A, B, , C", {"A", "B", "C"}},
      {"A,B,C", {"A", "B", "C"}},
      {"  A  ,B ,  ", {"A", "B"}},
      {"Net 30, Net 60, ", {"Net 30", "Net 60"}},  // the layout form's trailing separator
      {"\"Quoted\", It's, 5\" pipe", {"\"Quoted\"", "It's", "5\" pipe"}},
      {"\"A, B\"", {"\"A", "B\""}},  // an item never holds a comma, quoted or not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CommaListItems(c.text), c.items);
    TStringList list;
    // An item that is already there shows that upFillStringList appends without clearing, hence
    // the offset of one in the checks below.
    list.Add("kept");
    upFillStringList(c.text, list);
    ASSERT_EQ(list.Count(), static_cast<int>(c.items.size()) + 1);
    for (int i = 0; i < static_cast<int>(c.items.size()); ++i) EXPECT_EQ(list[i + 1], c.items[i]);
    EXPECT_EQ(ufCommaTextToList(c.text)->Count(), static_cast<int>(c.items.size()));
  }
}

TEST(CommaListTest, WrittenListsReadBackItemForItem) {
  TStringList list;
  // Quotes inside items are written without doubling or wrapping, because the reader splits at
  // commas and gives quotes no meaning.
  for (const char* item : {"Net 30", "5\" pipe", "'single'", "Due on receipt"}) list.Add(item);
  // The recorder has to exist before the call, so that a notice lands in its list.
  NoticeRecorder notices;
  const std::string text = ufListToCommaText(&list);
  EXPECT_EQ(text, "Net 30, 5\" pipe, 'single', Due on receipt");
  EXPECT_EQ(CommaListItems(text), (std::vector<std::string>{"Net 30", "5\" pipe", "'single'",
                                                           "Due on receipt"}));
  EXPECT_TRUE(notices.texts.empty());

  TStringList empty;
  EXPECT_EQ(ufListToCommaText(&empty), "");
  EXPECT_EQ(ufListToCommaText(nullptr), "");
  // One notice comes from the empty list and one from the null pointer; both calls return an empty
  // text and do not raise.
  EXPECT_EQ(notices.texts, (std::vector<std::string>{"String list error...", "String list error..."}));
}

TEST_F(SettingsRowsTest, AListStoredInARowLoadsItsItems) {
  TStringList list;
  for (const char* item : {"Cash", "Check", "Card"}) list.Add(item);
  // The extra separator leaves an empty last item, which reading drops, so three items come back.
  upSetRsc(rsc, "PayMethods", "RscMemo", ufListToCommaText(&list) + ", ");
  EXPECT_EQ(CommaListItems(ufGetRsc(rsc, "PAYMETHODS", "RscMemo")),
            (std::vector<std::string>{"Cash", "Check", "Card"}));
}

}  // namespace
}  // namespace norvik::test
