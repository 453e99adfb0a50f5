// The lookup combo box over engine tables: the incremental search by index,
// the index and range switch while the list is prepared, the duplicate-source
// error, drop-down placement, and a search over many rows reading a window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/forms/lookup_combo.h"
#include "lookup_fixture.h"
#include "platform/ui/control_builders.h"
#include "support/memory_dataset.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Types keys into the lookup combo box and checks the text shown, the part of it selected, and
// what happens to the lookup table behind it. NewCombo builds a focused combo on the fixture's
// form, and RunSteps feeds it keys one at a time, each step starting from the state the last one
// left. Searching switches the lookup table to the combo's index, and closing the list has to
// bring back the index, or the range and master link, that the table had before. Data-bound tests
// add a second data set that stores the account key. Placement is checked apart, on plain numbers,
// through ufPlaceDropDown.
class LookupComboTest : public LookupTest {
 protected:
  // The form owns the combo, so no test deletes it. The fixture frees the form before its tables,
  // so the combo goes while its lookup table still exists.
  TDBLookupComboPlus* NewCombo(TDataSource* lookup, const std::string& display,
                               const std::string& index) {
    auto* combo = new TDBLookupComboPlus(form);
    combo->SetName("cbpAcct");
    combo->SetParent(form);
    combo->SetBounds(10, 10, 150, 24);
    combo->SetLookupSource(lookup);
    combo->SetLookupField("ACCT_NO");
    combo->SetLookupDisplay(display);
    combo->SetLookupIndex(index);
    combo->SetStyle(csIncSearch);
    // The form is shown before the focus is set because TypeText and PressKey name no target: the
    // keys go to whatever holds the focus.
    ShowFormForTest(form);
    FocusControlForTest(combo);
    return combo;
  }

  // The state expected after one key. The selection covers the part the combo completed: after '1'
  // the text is "1000", with one typed character and the three after it selected.
  struct Step {
    Word key;  // a character key, or VK_BACK
    std::string text;
    std::string searchText;
    int selStart;
    int selLength;
  };

  // Uses EXPECT, so a failed step doesn't stop the run; later failures may only follow from the
  // first, since the steps share one combo.
  void RunSteps(TDBLookupComboPlus* combo, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      // The key is traced as its number, so '1' appears as 49.
      SCOPED_TRACE("after key " + std::to_string(step.key) + " expecting " + step.text);
      if (step.key == VK_BACK) {
        PressKey(VK_BACK);
      } else {
        TypeText(std::string(1, static_cast<char>(step.key)));
      }
      EXPECT_EQ(combo->Text(), step.text);
      EXPECT_EQ(combo->SearchText(), step.searchText);
      EXPECT_EQ(combo->SelStart(), step.selStart);
      EXPECT_EQ(combo->SelLength(), step.selLength);
    }
  }
};

TEST_F(LookupComboTest, IncrementalSearchShortensTheSearchTextUntilTheRecordBeginsWithIt) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1100", "Bank"}, {"1200", "Card"}});
  TDBLookupComboPlus* combo = NewCombo(SourceOf(accounts), "ACCT_NO", "byACCT_NO");
  // "1" finds 1000 and "11" finds 1100. With "117" the nearest record is 1200, whose second
  // character is already different, so the search text falls back to "11" and 1100 shows again.
  // Backspace then shortens "11" to "1", not "117" to "11".
  RunSteps(combo, {
                      {'1', "1000", "1", 1, 3},
                      {'1', "1100", "11", 2, 2},
                      // 117 finds 1200, which differs before the last typed character.
                      {'7', "1100", "11", 2, 2},
                      {VK_BACK, "1000", "1", 1, 3},
                  });
  // Neither the refused character nor Backspace closes the list, and its current row follows the
  // shown text.
  EXPECT_TRUE(combo->ListVisible());
  EXPECT_EQ(combo->List()->Value(), "1000");
}

TEST_F(LookupComboTest, ADifferenceInTheLastTypedCharacterKeepsTheSearchText) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1300", "Bank"}});
  TDBLookupComboPlus* combo = NewCombo(SourceOf(accounts), "ACCT_NO", "byACCT_NO");
  // "12" finds 1300, which differs only in the last typed character, so "12" is kept although the
  // text shown begins with "13". Backspace therefore goes to "1" and finds 1000 again.
  RunSteps(combo, {
                      {'1', "1000", "1", 1, 3},
                      {'2', "1300", "12", 2, 2},
                      {VK_BACK, "1000", "1", 1, 3},
                      // Backspace on an empty search text empties the shown text.
                      {VK_BACK, "", "", 0, 0},
                  });
}

TEST_F(LookupComboTest, EnterAndEscapeCloseTheListAndPutTheIndexBack) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1100", "Bank"}, {"1200", "Card"}});
  // Accounts leaves the table on byACCT_NO. The name set here is the one that both Enter and
  // Escape must bring back.
  accounts.SetIndexName("");
  TDBLookupComboPlus* combo = NewCombo(SourceOf(accounts), "ACCT_NAME;ACCT_NO", "byACCT_NAME");
  // Lower-case "ca" matches because byACCT_NAME ignores case. Card comes before Cash in that
  // index, so account 1200 is found although 1000 was added first.
  TypeText("ca");
  ASSERT_TRUE(combo->ListVisible());
  EXPECT_EQ(accounts.IndexName(), "byACCT_NAME");
  EXPECT_EQ(combo->Text(), "Card");
  EXPECT_EQ(combo->List()->Value(), "1200");
  // Enter keeps the record found as the value, and gives up the prepared list and its index.
  PressKey(VK_RETURN);
  EXPECT_FALSE(combo->ListVisible());
  EXPECT_FALSE(combo->ListPrepared());
  EXPECT_EQ(accounts.IndexName(), "");
  EXPECT_EQ(combo->Value(), "1200");
  // The search text must be empty after Enter, or the "b" typed next would extend "ca" instead of
  // starting a new search.
  EXPECT_EQ(combo->SearchText(), "");

  TypeText("b");
  EXPECT_EQ(combo->Text(), "Bank");
  EXPECT_EQ(accounts.IndexName(), "byACCT_NAME");
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(combo->ListVisible());
  EXPECT_EQ(accounts.IndexName(), "");
}

TEST_F(LookupComboTest, TypedTextIsCompletedFromTheNearestRecordInTheEditableSearchStyle) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1100", "Bank"}, {"1200", "Card"}});
  TDBLookupComboPlus* combo = NewCombo(SourceOf(accounts), "ACCT_NAME;ACCT_NO", "byACCT_NAME");
  combo->SetStyle(csIncSrchEdit);
  // The completed "ard" is selected, so the next typed character replaces it and the search goes
  // on from "c".
  TypeText("c");
  EXPECT_EQ(combo->Text(), "Card");
  EXPECT_EQ(combo->SelStart(), 1);
  EXPECT_EQ(combo->SelLength(), 3);
  // "cas" passes Card and reaches Cash. The selection now starts after three typed characters.
  TypeText("as");
  EXPECT_EQ(combo->Text(), "Cash");
  EXPECT_EQ(combo->SelStart(), 3);
  // A text that no record begins with stands as typed.
  TypeText("x");
  EXPECT_EQ(combo->Text(), "Casx");
  // Backspace takes away only the "x". The text stays "Cas" and isn't completed again until Enter.
  PressKey(VK_BACK);
  EXPECT_EQ(combo->Text(), "Cas");
  // Enter completes the beginning of the record found (Cash, the last one).
  PressKey(VK_RETURN);
  EXPECT_EQ(combo->Text(), "Cash");
  EXPECT_FALSE(combo->ListVisible());
  // byACCT_NO is the index Accounts left active before the search switched to byACCT_NAME.
  EXPECT_EQ(accounts.IndexName(), "byACCT_NO");
}

TEST_F(LookupComboTest, ADetailTableIsRangedToItsMasterWhileTheListIsPrepared) {
  TCountingTable& customers = NewTable("CUSTOMER");
  customers.FieldDefs().Add("CUST_NO", ftString, 6);
  customers.IndexDefs().Add("", "CUST_NO", {ixPrimary, ixUnique});
  customers.CreateTable();
  customers.Open();
  for (const char* no : {"C1", "C2"}) customers.AppendRecord({Variant(no)});
  // The master stands on C1, so the linked contacts are limited to Bob and Alice.
  customers.First();
  TCountingTable& contacts = NewTable("CONTACT");
  contacts.FieldDefs().Add("CUST_NO", ftString, 6);
  contacts.FieldDefs().Add("LINE", ftInteger);
  contacts.FieldDefs().Add("ACCT_NO", ftString, 10);
  contacts.IndexDefs().Add("", "CUST_NO;LINE", {ixPrimary, ixUnique});
  // The search index begins with CUST_NO, the field that links to the master, so one customer's
  // rows lie together in it, ordered by ACCT_NO.
  contacts.IndexDefs().Add("byCustName", "CUST_NO;ACCT_NO");
  contacts.CreateTable();
  contacts.Open();
  // ACCT_NO holds contact names here because NewCombo fixes the lookup field to ACCT_NO. The rows
  // of both customers are added before the table is tied to its master.
  for (auto [cust, line, name] : std::vector<std::tuple<const char*, int, const char*>>{
           {"C1", 1, "Bob"}, {"C1", 2, "Alice"}, {"C2", 1, "Ann"}, {"C2", 2, "Bill"}}) {
    contacts.AppendRecord({Variant(cust), Variant(line), Variant(name)});
  }
  contacts.Close();
  contacts.SetIndexFieldNames("CUST_NO;LINE");
  contacts.SetMasterSource(SourceOf(customers));
  contacts.SetMasterFields("CUST_NO");
  contacts.Open();

  TDBLookupComboPlus* combo = NewCombo(SourceOf(contacts), "ACCT_NO", "byCustName");
  TypeText("b");
  // No message was shown while the index and range were switched.
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{});
  ASSERT_TRUE(combo->ListVisible());
  EXPECT_EQ(contacts.IndexName(), "byCustName");
  // Bill would come before Bob by name, but he belongs to C2 and must stay out of the search.
  EXPECT_EQ(combo->Text(), "Bob");
  // Only the master record's contacts, in the search index's order.
  TPopupGrid* list = combo->List();
  std::vector<std::string> shown;
  for (int row = 0; row < list->DataRowCount(); ++row) shown.push_back(list->CellText(row, 0));
  // By LINE the order would be Bob, Alice; the reverse shows that the list follows byCustName.
  EXPECT_EQ(shown, (std::vector<std::string>{"Alice", "Bob"}));
  // "a" after "b": nothing of C1 begins with "ba" (Ann belongs to C2).
  TypeText("a");
  EXPECT_EQ(combo->Text(), "Bob");

  PressKey(VK_ESCAPE);
  // Closing has to restore the index fields, the master source and the master fields together,
  // since the range depends on all three.
  EXPECT_EQ(contacts.IndexFieldNames(), "CUST_NO;LINE");
  EXPECT_EQ(contacts.MasterSource()->DataSet(), &customers);
  EXPECT_EQ(contacts.MasterFields(), "CUST_NO");
  // Moving the master to C2 shows that the link works again and isn't just stored in the
  // properties: the contacts become Ann and Bill, in LINE order.
  customers.Next();
  std::vector<std::string> names;
  for (contacts.First(); !contacts.Eof(); contacts.Next()) {
    names.push_back(contacts.FieldByName("ACCT_NO")->AsString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bill"}));
}

TEST_F(LookupComboTest, APickedAccountIsWrittenAsItsKeyAndEscapeShowsTheStoredOneAgain) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1100", "Bank"}, {"1200", "Card"}});
  accounts.SetIndexName("");
  TMemoryDataSet lines(form);
  lines.FieldDefs().Add("ACCT", ftString, 10);
  lines.Open();
  lines.AppendRecord({Variant("1100")});
  TDBLookupComboPlus* combo = NewCombo(SourceOf(accounts), "ACCT_NAME;ACCT_NO", "byACCT_NAME");
  combo->SetDataSource(SourceOf(lines));
  combo->SetDataField("ACCT");
  // The field stores the key 1100, while the combo shows the first display field of that account,
  // Bank.
  EXPECT_EQ(combo->Text(), "Bank");
  EXPECT_EQ(combo->Value(), "1100");

  int changes = 0;
  // Adding the bool counts only the record changes reported as coming from the incremental search.
  combo->OnLookupRecChanged = [&](TComponent*, bool byIncSearch) { changes += byIncSearch; };
  TypeText("car");
  // Typing alone puts the edited data set into edit state; the test never calls Edit.
  EXPECT_EQ(lines.State(), dsEdit);
  EXPECT_EQ(combo->Text(), "Card");
  EXPECT_GT(changes, 0);
  PressKey(VK_RETURN);
  lines.Post();
  // What gets posted is the key 1200, not the name Card that was shown.
  EXPECT_EQ(lines.FieldByName("ACCT")->AsString(), "1200");

  TypeText("b");
  EXPECT_EQ(combo->Text(), "Bank");
  PressKey(VK_ESCAPE);  // closes the list
  EXPECT_EQ(combo->Text(), "Bank");
  PressKey(VK_ESCAPE);  // the list is hidden: the stored value shows again
  EXPECT_EQ(combo->Text(), "Card");
  // Cancel drops the edit that typing "b" began, so the posted 1200 stays.
  lines.Cancel();
  EXPECT_EQ(lines.FieldByName("ACCT")->AsString(), "1200");
  EXPECT_EQ(accounts.IndexName(), "");
}

// Closed drop-downs over one table leave their cells to be filled when they
// open; what an opened one shows is the table's rows around its own value,
// however often the others moved the table while it was closed.
TEST_F(LookupComboTest, ADropDownOpenedAfterOthersMovedTheTableShowsItsOwnRows) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1100", "Bank"}, {"1200", "Card"}});
  TMemoryDataSet lines(form);
  lines.FieldDefs().Add("FIRST", ftString, 10);
  lines.FieldDefs().Add("SECOND", ftString, 10);
  lines.Open();
  lines.AppendRecord({Variant("1100"), Variant("1200")});
  TDBLookupComboPlus* first = NewCombo(SourceOf(accounts), "ACCT_NAME;ACCT_NO", "");
  first->SetDataSource(SourceOf(lines));
  first->SetDataField("FIRST");
  // Built by hand, since NewCombo would give the second combo the same name and bounds as the
  // first.
  auto* second = new TDBLookupComboPlus(form);
  second->SetParent(form);
  second->SetBounds(10, 50, 150, 24);
  second->SetLookupSource(SourceOf(accounts));
  second->SetLookupField("ACCT_NO");
  second->SetLookupDisplay("ACCT_NAME;ACCT_NO");
  second->SetDataSource(SourceOf(lines));
  second->SetDataField("SECOND");
  // Each value set while both are closed moves the table under both lists.
  lines.Edit();
  // The stored keys change from 1100 and 1200 to 1000 and 1100, so both closed combos must look up
  // new names from the one shared table.
  lines.FieldByName("FIRST")->SetAsString("1000");
  lines.FieldByName("SECOND")->SetAsString("1100");
  lines.Post();
  EXPECT_EQ(first->Text(), "Cash");
  EXPECT_EQ(second->Text(), "Bank");

  // Joins each row's cells, as in "Cash|1000". A cell that was never filled gives "?", so a list
  // opened without its rows fails the comparison.
  const auto shownRows = [](TPopupGrid* list) {
    std::vector<std::string> rows;
    for (int row = 0; row < list->DataRowCount(); ++row) {
      std::string text;
      for (int column = 0; column < list->columnCount(); ++column) {
        const QTableWidgetItem* cell = list->item(row, column);
        text += (column > 0 ? "|" : "") + (cell != nullptr ? cell->text().toStdString() : "?");
      }
      rows.push_back(text);
    }
    return rows;
  };
  const auto selectedRow = [](TPopupGrid* list) {
    const QList<QTableWidgetItem*> cells = list->selectedItems();
    return cells.empty() ? std::string() : cells.front()->text().toStdString();
  };
  // The combos open one after the other, so the first one's list is checked after the second has
  // used the same table.
  for (TDBLookupComboPlus* combo : {second, first}) {
    combo->DropDown();
    ASSERT_TRUE(combo->ListVisible());
    EXPECT_EQ(shownRows(combo->List()),
              (std::vector<std::string>{"Cash|1000", "Bank|1100", "Card|1200"}));
    EXPECT_EQ(selectedRow(combo->List()), combo == first ? "Cash" : "Bank");
    combo->CloseUp();
    EXPECT_FALSE(combo->ListVisible());
  }
}

TEST_F(LookupComboTest, TheLookupSourceCannotBeTheEditedSource) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}});
  TDataSource* lookup = SourceOf(accounts);
  TDataSource* sameTable = SourceOf(accounts);
  TDBLookupComboPlus* combo = NewCombo(lookup, "ACCT_NO", "byACCT_NO");
  // Covers both ways to clash: the very same source object, and another source over the same
  // table.
  for (TDataSource* source : {lookup, sameTable}) {
    try {
      combo->SetDataSource(source);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message, "Unable to use duplicate DataSource and LookupSource");
    }
  }
  // A refused source must not be kept, so the combo still has none after both attempts.
  EXPECT_EQ(combo->DataSource(), nullptr);
}

TEST(LookupDropDownPlaceTest, TurnsToTheOtherSideAtTheScreenEdges) {
  struct Case {
    const char* name;
    TDropDownGeometry geometry;
    TDropDownPlace expected;
  };
  // Fixes a 100 by 24 combo, a list 150 high and an 800 by 600 screen, so the cases vary only in
  // position, list width and the side asked for.
  auto geometry = [](int x, int y, int listWidth, TLeftRight align, TBelowAbove top) {
    TDropDownGeometry g;
    g.OriginX = x;
    g.OriginY = y;
    g.ComboWidth = 100;
    g.ComboHeight = 24;
    g.ListWidth = listWidth;
    g.ListHeight = 150;
    g.ScreenWidth = 800;
    g.ScreenHeight = 600;
    g.Align = align;
    g.Top = top;
    return g;
  };
  // Right alignment puts the list at x + 100 - width: 650 + 300 passes 800, so the list moves to
  // 450. When right is asked at x = 10, the result would be -190, so it stays at 10. Below, the
  // list starts at y + 23, sharing one pixel row with the combo; above, at y - 149. From y = 500
  // it would end past 600, so it goes up to 351; from y = 20 it would start at -129, so it goes
  // down to 43.
  const std::vector<Case> cases = {
      {"left, below", geometry(10, 10, 300, TLeftRight::Left, TBelowAbove::Below), {10, 33, false}},
      {"near the right edge", geometry(650, 10, 300, TLeftRight::Left, TBelowAbove::Below),
       {450, 33, true}},
      {"right asked, room on the left",
       geometry(300, 10, 300, TLeftRight::Right, TBelowAbove::Below), {100, 33, true}},
      {"right asked, no room on the left",
       geometry(10, 10, 300, TLeftRight::Right, TBelowAbove::Below), {10, 33, false}},
      {"near the bottom", geometry(10, 500, 300, TLeftRight::Left, TBelowAbove::Below),
       {10, 351, false}},
      {"above", geometry(10, 300, 300, TLeftRight::Left, TBelowAbove::Above), {10, 151, false}},
      {"above at the top", geometry(10, 20, 300, TLeftRight::Left, TBelowAbove::Above),
       {10, 43, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDropDownPlace place = ufPlaceDropDown(c.geometry);
    EXPECT_EQ(place.Left, c.expected.Left);
    EXPECT_EQ(place.Top, c.expected.Top);
    EXPECT_EQ(place.RightAligned, c.expected.RightAligned);
  }
}

TEST_F(LookupComboTest, AWideDropDownNearTheRightScreenEdgeOpensRightAligned) {
  TCountingTable& accounts = Accounts({{"1000", "Cash"}, {"1100", "Bank"}});
  TDBLookupComboPlus* combo = NewCombo(SourceOf(accounts), "ACCT_NO", "byACCT_NO");
  const int screenWidth = combo->screen()->geometry().width();
  // The combo lies 10 pixels inside the form, so about 190 pixels remain to the screen edge, too
  // few for a list of 300.
  form->move(screenWidth - 200, 50);
  ProcessEvents();
  combo->DropDownWidth = 300;
  combo->DropDown();
  ASSERT_TRUE(combo->ListVisible());
  // Measured on the screen after the move, so the check doesn't depend on where the window really
  // landed.
  const QPoint origin = combo->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(combo->List()->geometry().left(), origin.x() + combo->Width() - 300);
  EXPECT_EQ(combo->List()->geometry().width(), 300);
  combo->CloseUp();

  // A combo box 20 pixels wide never drops down.
  combo->SetWidth(20);
  combo->DropDown();
  EXPECT_FALSE(combo->ListVisible());
}

TEST_F(LookupComboTest, SearchingTenThousandAccountsReadsAWindowOfRows) {
  std::vector<std::pair<std::string, std::string>> rows;
  // The numbers run from 100000 to 169993 in steps of 7. All have six digits, so their order as
  // text is also their order as numbers.
  for (int i = 0; i < 10000; ++i) rows.emplace_back(std::to_string(100000 + i * 7), "Account");
  TCountingTable& accounts = Accounts(rows);
  TDBLookupComboPlus* combo = NewCombo(SourceOf(accounts), "ACCT_NO", "byACCT_NO");
  // Reset here so that filling the table and setting up the combo don't count.
  accounts.Reads = 0;
  TypeText("1500");
  // 150000 itself isn't in the table: 7142 steps give 149994 and 7143 give 150001, the first
  // number beginning with "1500".
  EXPECT_EQ(combo->Text(), "150001");
  PressKey(VK_BACK);
  PressKey(VK_DOWN);
  PressKey(VK_RETURN);
  // Display and key are the same field here, so text and value must agree on whichever row the
  // Down key reached.
  EXPECT_EQ(combo->Value(), combo->Text());
  // Each search reads about one list of rows around the record found.
  EXPECT_LT(accounts.Reads, 300);
}

}  // namespace
}  // namespace norvik::test
