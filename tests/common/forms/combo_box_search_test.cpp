// The search combo box with its items in a settings row (Ctrl+Insert,
// Ctrl+Delete, F5, leaving with a new text) and the settings-row loaders of
// list and combo boxes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/forms/combo_box_search.h"
#include "common/forms/settings_lists.h"
#include "common/notices.h"
#include "common/settings_rows.h"
#include "lookup_fixture.h"
#include "platform/ui/db_controls.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Runs the box against a settings row. The tests compare the box's items with the stored text
// separately, since the two can differ until a reload or a write.
class ComboBoxSearchTest : public LookupTest {
 protected:
  // Table and key are set before the box is shown and focused, and the focus lets PressKey reach
  // it. A null table is accepted. Tests that need the stored items in the box press F5 themselves.
  TComboBoxSearch* NewBox(TCTable* table, const std::string& key) {
    auto* box = new TComboBoxSearch(form);
    box->SetName("cbsSearch");
    box->SetParent(form);
    box->SetBounds(10, 10, 150, 24);
    box->rLkupTable = table;
    box->rLkupKey = key;
    ShowFormForTest(form);
    FocusControlForTest(box);
    return box;
  }
  std::string Stored(TCTable& table, const std::string& key, const char* field = "RscMemo") {
    return ufGetRsc(table, key, field);
  }
};

TEST_F(ComboBoxSearchTest, CtrlInsertCtrlDeleteAndF5KeepTheItemsInTheSettingsRow) {
  TCountingTable& rsc = SettingsRows({{"SearchTexts", "Cash, Bank, Card"}});
  TComboBoxSearch* box = NewBox(&rsc, "SearchTexts");
  PressKey(VK_F5);
  EXPECT_EQ(box->Items().ToVector(), (std::vector<std::string>{"Cash", "Bank", "Card"}));

  std::string added;
  box->OnAddNewItem = [&](TComponent*, const std::string& text) { added = text; };
  // The answer has to be queued before the key press, because the question is asked and answered
  // inside PressKey.
  answers.AnswerText("Petty cash");
  PressKey(VK_INSERT, {ssCtrl});
  ASSERT_EQ(answers.Shown().size(), 1u);
  EXPECT_EQ(answers.Shown()[0].Caption, "Add new item.");
  EXPECT_EQ(answers.Shown()[0].Text, "Please enter item:");
  EXPECT_EQ(box->Text(), "Petty cash");
  EXPECT_EQ(added, "Petty cash");
  // The new item goes to the end of the list, and the row is written at once.
  EXPECT_EQ(Stored(rsc, "SearchTexts"), "Cash, Bank, Card, Petty cash");

  // Removing the first item selects the new first one.
  int deleted = -1;
  box->OnDeleteItem = [&](TComponent*, int index) { deleted = index; };
  box->SetItemIndex(0);
  PressKey(VK_DELETE, {ssCtrl});
  // The handler gets the index the item had before its removal.
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(box->Text(), "Bank");
  EXPECT_EQ(Stored(rsc, "SearchTexts"), "Bank, Card, Petty cash");

  // The stored list changed elsewhere: F5 reloads it.
  upSetRsc(rsc, "SearchTexts", "RscMemo", "Bank, , Loan ,");
  PressKey(VK_F5);
  EXPECT_EQ(box->Items().ToVector(), (std::vector<std::string>{"Bank", "Loan"}));
}

// Whether a text is already stored is decided by whole items, ignoring case.
TEST_F(ComboBoxSearchTest, AddingATextTheStoredListHoldsLeavesTheListAlone) {
  TCountingTable& rsc = SettingsRows({{"SearchTexts", "cash, bank"}});
  TComboBoxSearch* box = NewBox(&rsc, "SearchTexts");
  box->rSetDefault = true;
  // The box holds less than the row on purpose: had the list been written here, the row would read
  // "Cash" and bank would be gone.
  box->Items().Assign({"Cash"});
  box->SetItemIndex(0);
  EXPECT_EQ(box->upAddItem(false), 1);
  EXPECT_EQ(Stored(rsc, "SearchTexts"), "cash, bank");
  // With rSetDefault the text still goes to RscData, in the box's spelling, even when the list is
  // left alone.
  EXPECT_EQ(Stored(rsc, "SearchTexts", "RscData"), "Cash");
  // "Ban" occurs inside "bank".
  box->SetText("Ban");
  box->upAddItem(false);
  EXPECT_EQ(box->Items().ToVector(), (std::vector<std::string>{"Cash", "Ban"}));
  // Ban is new, so the row is written from the box's items. The stored bank was never loaded into
  // the box and is therefore not in the result.
  EXPECT_EQ(Stored(rsc, "SearchTexts"), "Cash, Ban");
}

TEST_F(ComboBoxSearchTest, WithoutATableItemsLiveInMemoryOnly) {
  TComboBoxSearch* box = NewBox(nullptr, "");
  box->Items().Assign({"one"});
  answers.AnswerText("two");
  PressKey(VK_INSERT, {ssCtrl});
  EXPECT_EQ(box->Items().ToVector(), (std::vector<std::string>{"one", "two"}));
  // Ctrl+Delete leaves both items in place here.
  PressKey(VK_DELETE, {ssCtrl});
  EXPECT_EQ(box->Items().Count(), 2);
  EXPECT_FALSE(box->upReloadItems());
}

TEST_F(ComboBoxSearchTest, TypedCharactersSelectTheFirstItemTheyBegin) {
  // Built by hand because NewBox focuses the box at once, while the items must be there before
  // entering sorts them.
  auto* box = new TComboBoxSearch(form);
  box->SetParent(form);
  box->SetBounds(10, 10, 150, 24);
  box->rIncSearch = true;
  box->Items().Assign({"Bar", "Bank", "Cash"});
  ShowFormForTest(form);
  FocusControlForTest(box);  // entering sorts the items
  EXPECT_EQ(box->Items().ToVector(), (std::vector<std::string>{"Bank", "Bar", "Cash"}));
  TypeText("ba");
  EXPECT_EQ(box->Text(), "Bank");
  // The text is completed to Bank with the untyped "nk" selected, so the next character replaces
  // it: "ba" and "r" search for "bar".
  EXPECT_EQ(box->SelStart(), 2);
  EXPECT_EQ(box->SelLength(), 2);
  TypeText("r");
  EXPECT_EQ(box->Text(), "Bar");
  // Backspace shortens the typed text, not the completed one: "bar", "ba", "b". The first item in
  // sorted order that begins with "b" is Bank again.
  PressKey(VK_BACK);
  PressKey(VK_BACK);
  EXPECT_EQ(box->TypedText(), "b");
  EXPECT_EQ(box->Text(), "Bank");
  // No item begins with "bx", so the typed text stands as it is.
  TypeText("x");
  EXPECT_EQ(box->Text(), "bx");
}

TEST_F(ComboBoxSearchTest, RemovingTheLastItemWritesAnEmptyList) {
  TCountingTable& rsc = SettingsRows({{"SearchTexts", "Only"}});
  TComboBoxSearch* box = NewBox(&rsc, "SearchTexts");
  PressKey(VK_F5);
  box->SetItemIndex(0);
  std::vector<std::string> notices;
  // In place before the removal, so that the notice it raises is caught.
  TNoticeSinkScope sink([&](TNoticeKind, const std::string& text) { notices.push_back(text); });
  // The removal succeeds and returns true even though the emptied list raises a notice.
  EXPECT_TRUE(box->upRemoveItem(false));
  EXPECT_EQ(Stored(rsc, "SearchTexts"), "");
  EXPECT_EQ(notices, (std::vector<std::string>{"String list error..."}));
  EXPECT_EQ(box->Items().Count(), 0);
}

TEST_F(ComboBoxSearchTest, SettingsRowLoadersRoundTrip) {
  TCountingTable& rsc = SettingsRows({{"ArTerm", "Net 30, Net 60, , COD, "}});
  auto* list = new TListBox(form);
  list->SetParent(form);
  // Row key and field name are matched without regard to case, here ARTERM for ArTerm and below
  // RSCMEMO for RscMemo. The closing true selects the first item.
  upLoadRscListBox(*list, rsc, "ARTERM", "RscMemo", true);
  EXPECT_EQ(list->Items().ToVector(), (std::vector<std::string>{"Net 30", "Net 60", "COD"}));
  EXPECT_EQ(list->ItemIndex(), 0);

  auto* combo = new TDBComboBox(form);
  combo->SetParent(form);
  upLoadRscDBComboBox(*combo, rsc, "ArTerm", "RSCMEMO", true);
  EXPECT_EQ(combo->Text(), "Net 30");

  // A typed text is added after the question and the items are written back.
  combo->SetText("Net 90");
  answers.Answer(mrYes);
  upAddToRscList(*combo, rsc, "ArTerm", "RscMemo");
  ASSERT_EQ(answers.Shown().size(), 1u);
  EXPECT_EQ(answers.Shown()[0].Text, "\" Net 90\" not found.\rAdd it to the list?");
  // The row is rebuilt from the combo's items, so its former blank parts are gone as well.
  EXPECT_EQ(ufGetRsc(rsc, "ArTerm", "RscMemo"), "Net 30, Net 60, COD, Net 90");
  // An existing item (same case) asks nothing; another case asks again.
  combo->SetText("COD");
  EXPECT_FALSE(ufConfirmAddItem(*combo));
  combo->SetText("cod");
  answers.Answer(mrNo);
  EXPECT_FALSE(ufConfirmAddItem(*combo));
  // Two questions in total, for Net 90 and for cod; COD added none.
  EXPECT_EQ(answers.Shown().size(), 2u);

  // Reloading keeps the shown text and selects its item.
  combo->SetText("COD");
  upLoadRscDBComboText(*combo, rsc, "ArTerm");
  // COD comes after Net 30 (0) and Net 60 (1).
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(ufComboItemsToText(*combo), "Net 30, Net 60, COD, Net 90");

  auto* plain = new TComboBox(form);
  plain->SetParent(form);
  // A missing row gives an empty list.
  upLoadRscComboBox(*plain, rsc, "NoSuchRow", "RscMemo", true);
  EXPECT_EQ(plain->Items().Count(), 0);
  EXPECT_EQ(ufComboItemsToText(*plain), "");
  upFillComboBoxItems("a, b", *plain);
  // Adds its text after the items already there, whereas the call before it splits its text at the
  // commas.
  upFillComboBox("c", *plain);
  EXPECT_EQ(plain->Items().ToVector(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace norvik::test
