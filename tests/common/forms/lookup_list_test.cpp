// The lookup list grid on its own: columns from LookupDisplay, the value and
// display searches by key, the errors of its setters, the highlighted row,
// and the width helpers of the lookup combo box.

#include <gtest/gtest.h>

#include <QStyle>
#include <string>
#include <vector>

#include "common/forms/lookup_combo.h"
#include "common/forms/lookup_list.h"
#include "common/forms/lookup_width.h"
#include "lookup_fixture.h"
#include "platform/ui/canvas.h"
#include "support/memory_dataset.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Most tests here put a hidden list over a small account table with NewList, drive it through its
// setters or a key press, and read back value, display text, found flag and table position. The
// table's active index is shared state: it decides whether a search by value can run, so tests
// switch index names between calls. Setter failures are compared as text through ErrorOf. The last
// test leaves the list and feeds a combo box and a memo field to the width and text helpers.
class LookupListTest : public LookupTest {
 protected:
  // The lookup source is set first because field and display names are checked against its dataset
  // as they are set, and an unknown name throws. The list starts hidden since SetValue moves the
  // table only while the list does not show. The form owns the list, so tests do not free it.
  TDBLUPlusList* NewList(TDataSource* lookup, const std::string& display) {
    auto* list = new TDBLUPlusList(form);
    list->SetParent(form);
    list->SetVisible(false);
    list->KeyCount = 1;
    list->SetLookupSource(lookup);
    list->SetLookupField("ACCT_NO");
    list->SetLookupDisplay(display);
    return list;
  }
  // Catches EInvalidOperation alone; another exception type escapes and fails the test. A setter
  // that does not throw yields "no error", which then shows up as a plain text mismatch.
  static std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const EInvalidOperation& e) {
      return e.Message;
    }
    return "no error";
  }
};

TEST_F(LookupListTest, ColumnsAndDisplayFieldFollowLookupDisplay) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1100", "Bank"}});
  TDBLUPlusList* list = NewList(SourceOf(accounts), "ACCT_NO;ACCT_NAME");
  EXPECT_EQ(list->ColumnCount(), 2);
  EXPECT_EQ(list->DisplayField()->FieldName(), "ACCT_NO");
  // An empty display string falls back to the lookup field: one column, with the same field object
  // serving as display and value.
  list->SetLookupDisplay("");
  EXPECT_EQ(list->ColumnCount(), 1);
  EXPECT_EQ(list->DisplayField(), list->ValueField());
  EXPECT_EQ(list->columnWidth(0), list->viewport()->width()) << "a single column fills the list";

  EXPECT_EQ(ErrorOf([&] { list->SetLookupDisplay("NOPE;ACCT_NO"); }), "FieldNotFound NOPE");
  EXPECT_EQ(ErrorOf([&] { list->SetLookupField("MISSING"); }), "FieldNotFound MISSING");
}

TEST_F(LookupListTest, ValueAndDisplayTextAreFoundByKey) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1100", "Bank"}, {"1200", "Card"}});
  TDBLUPlusList* list = NewList(SourceOf(accounts), "ACCT_NAME;ACCT_NO");
  list->SetValue("1100");
  EXPECT_TRUE(list->FoundValue());
  EXPECT_EQ(list->DisplayValue(), "Bank");
  // CurrentRow counts grid rows including a title row, HiliteRow counts from the first record,
  // hence the subtraction.
  EXPECT_EQ(list->HiliteRow(), list->CurrentRow() - list->TitleOffset());
  // 1150 lies between 1100 and 1200, so a nearest-match search would stop at 1200; ending on 1000
  // shows that the match must be exact.
  list->SetValue("1150");
  EXPECT_FALSE(list->FoundValue());
  EXPECT_EQ(list->DisplayValue(), "");
  EXPECT_EQ(accounts.FieldByName("ACCT_NO")->AsString(), "1000") << "a miss goes to the first record";

  // The name index stays active after the display searches, which is what makes the later SetValue
  // fail: that index does not begin with ACCT_NO.
  accounts.SetIndexName("byACCT_NAME");
  list->SetDisplayValue("Card");
  EXPECT_TRUE(list->FoundValue());
  EXPECT_EQ(list->Value(), "1200");
  // A display text that is not found clears the value too, so the 1200 found just before does not
  // linger.
  list->SetDisplayValue("Loan");
  EXPECT_EQ(list->Value(), "");
  EXPECT_EQ(list->DisplayValue(), "");

  // A value is looked up on an index that begins with the lookup field only.
  EXPECT_EQ(ErrorOf([&] { list->SetValue("1000"); }), "LookupIndexError ACCT_NO");
  // While the list shows, setting a value does not move the table.
  accounts.SetIndexName("byACCT_NO");
  // Parks the table on 1200, so that a search for 1000 would be noticed as a move.
  accounts.Last();
  list->SetVisible(true);
  list->SetValue("1000");
  EXPECT_EQ(accounts.FieldByName("ACCT_NO")->AsString(), "1200");
}

TEST_F(LookupListTest, SourcesAreCheckedWhenSet) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}});
  TDataSource* lookup = SourceOf(accounts);
  TDBLUPlusList* list = NewList(lookup, "ACCT_NO");
  EXPECT_EQ(ErrorOf([&] { list->SetDataSource(lookup); }),
            "Unable to use duplicate DataSource and LookupSource");
  // This dataset is open and has the right field, so its class alone can be the reason for the
  // refusal. The refused source must leave the earlier one in place.
  TMemoryDataSet memory(form);
  memory.FieldDefs().Add("ACCT_NO", ftString, 10);
  memory.Open();
  EXPECT_EQ(ErrorOf([&] { list->SetLookupSource(SourceOf(memory)); }),
            "LookupSource must be connected to TTable component");
  EXPECT_EQ(list->LookupSource(), lookup);

  // Titles put the first record in grid row 1.
  list->SetOptions({loTitles, loColLines});
  EXPECT_EQ(list->TitleOffset(), 1);
}

TEST_F(LookupListTest, ThePickedRowIsWrittenToTheEditedField) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1100", "Bank"}, {"1200", "Card"}});
  TMemoryDataSet lines(form);
  lines.FieldDefs().Add("ACCT", ftString, 10);
  lines.Open();
  lines.AppendRecord({Variant("1100")});
  TDBLUPlusList* list = NewList(SourceOf(accounts), "ACCT_NO;ACCT_NAME");
  list->SetDataSource(SourceOf(lines));
  list->SetDataField("ACCT");
  EXPECT_EQ(list->Value(), "1100");
  list->SetVisible(true);
  list->SetVisibleRows(3);
  ShowFormForTest(form);
  FocusControlForTest(list);
  // The list starts on 1100, taken from the edited record, so one row down is 1200. Display text
  // equals the value because ACCT_NO is the first display column.
  PressKey(VK_DOWN);
  EXPECT_EQ(list->Value(), "1200");
  EXPECT_EQ(list->DisplayValue(), "1200");
  // No Edit call comes before this Post: the key press itself has to start the edit and put 1200
  // into ACCT.
  lines.Post();
  EXPECT_EQ(lines.FieldByName("ACCT")->AsString(), "1200");
}

TEST_F(LookupListTest, DropDownWidthFollowsTheDisplayFields) {
  TCountingTable& accounts = Accounts({{"1000", "Cash\r\nRegister"}});
  auto* combo = new TDBLookupComboPlus(form);
  combo->SetParent(form);
  combo->SetLookupSource(SourceOf(accounts));
  combo->SetLookupField("ACCT_NO");
  combo->SetLookupDisplay("ACCT_NO;ACCT_NAME");
  TCanvas canvas;
  const int zero = canvas.TextWidth("0");
  const int bar = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Widths pair with display fields by position. The entry "x" is no number, so ACCT_NAME gets the
  // width 15.
  upSetLkupCombo(combo, "10;x", &canvas);
  EXPECT_EQ(accounts.FieldByName("ACCT_NO")->DisplayWidth(), 10);
  EXPECT_EQ(accounts.FieldByName("ACCT_NAME")->DisplayWidth(), 15);
  // Each column takes the wider of its characters and its title, plus 4 pixels, and the scroll bar
  // is added once. With a digit 7 pixels wide, shorter titles and a 17 pixel bar this gives 74 +
  // 109 + 17 = 200.
  const int expected =
      std::max(10 * zero, canvas.TextWidth("ACCT_NO")) + 4 +
      std::max(15 * zero, canvas.TextWidth("ACCT_NAME")) + 4 + bar;
  EXPECT_EQ(combo->DropDownWidth, expected);

  // One width for two display fields is reported instead of being filled up with a default.
  upSetLkupCombo(combo, "10", &canvas);
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"For Developer only: upSetLkupCombo Lists parameters error!"}));
  upSetLkupCombo(combo, "10;10", nullptr);
  EXPECT_EQ(answers.Texts().back(), "For developer only: upSetLkupCombo Parameters error!");

  // A memo shows its first line, or its second when it begins with a line break.
  TMemoryDataSet memos(form);
  memos.FieldDefs().Add("NOTE", ftMemo, 10);
  memos.Open();
  struct Case {
    std::string stored;
    std::string shown;
  };
  // A lone carriage return already ends a line: "first\rsecond" is cut after "first", and in the
  // second case the text between the opening break and the next return is shown.
  for (const Case& c : std::vector<Case>{{"first\rsecond", "first"},
                                          {"\r\nsecond\rthird", "second"},
                                          {"whole", "whole"}}) {
    memos.AppendRecord({Variant(c.stored)});
    std::string text;
    upMemoFieldGetText(memos.FieldByName("NOTE"), text);
    EXPECT_EQ(text, c.shown);
  }
}

}  // namespace
}  // namespace norvik::test
