// The drop-down string grid and the multi-column combo box over it: rows
// added into a fixed row count, the sort moving the hidden keys, the
// case-insensitive searches, and the combo box storing keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/forms/combo_box_plus.h"
#include "common/forms/string_grid_plus.h"
#include "forms_fixture.h"
#include "platform/ui/form.h"
#include "support/memory_dataset.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// A row holds a key in column 0 and its display text in column 1, and the tests check that sorting
// and searching keep the two together. Rows go into a count fixed beforehand, so filling, clearing
// and sizing all depend on that count. The grid tests call the setters directly, while the combo
// box tests send keys to a shown form and compare the edit text with the stored key. Both fixtures
// share one form, which owns the grids and combo boxes and is freed last.
class StringGridPlusTest : public FormsTest {
 protected:
  StringGridPlusTest() {
    form = new TForm(nullptr);
    form->SetName("frmGrid");
    form->resize(400, 300);
  }
  ~StringGridPlusTest() override { form->Free(); }

  TStringGridP* NewGrid(int rows) {
    auto* grid = new TStringGridP(form);
    grid->SetParent(form);
    // The column count does not limit what is stored: AddRow still keeps a second value, and
    // Cells(1, r) reads it back.
    grid->SetColCount(1);
    grid->SetRowCount(rows);
    return grid;
  }
  static std::vector<std::string> Column(TStringGridP* grid, int column) {
    std::vector<std::string> texts;
    for (int r = 0; r < grid->RowCount(); ++r) texts.push_back(grid->Cells(column, r));
    return texts;
  }

  TForm* form = nullptr;
};

TEST_F(StringGridPlusTest, AddRowFillsTheFixedRowsAndRefusesTheOneAfterTheLast) {
  TStringGridP* grid = NewGrid(5);
  // AddRow returns the index of the row it filled, 0 to 4 here, and -1 once no empty row is left.
  // It does not grow the grid.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(grid->AddRow({"K" + std::to_string(i), "Text " + std::to_string(i)}), i);
  }
  EXPECT_EQ(grid->AddRow({"K5", "Text 5"}), -1);
  EXPECT_EQ(grid->RowCount(), 5);
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"K0", "K1", "K2", "K3", "K4"}));

  // An empty value is stored as a blank, so the row counts as filled.
  grid->ClearCells();
  EXPECT_EQ(grid->AddRow({"A", ""}), 0);
  EXPECT_EQ(grid->Cells(1, 0), " ");
  EXPECT_EQ(grid->AddRow({"B", "Second"}), 1);
  // Cuts the row count from 5 to the 2 filled rows. The first of them counts only because its
  // empty text was stored as a blank.
  grid->SizeColumns();
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->ColCount(), 1);
  EXPECT_GT(grid->NaturalWidth(), 0);
  // The row count stays where SizeColumns left it.
  grid->ClearCells();
  // ClearCells empties the texts but keeps the count of 2, so "z" finds no row and is dropped.
  for (const char* key : {"x", "y", "z"}) grid->AddRow({key, key});
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"x", "y"}));
}

TEST_F(StringGridPlusTest, SortingByTheDisplayColumnMovesTheKeysAndTheCurrentRow) {
  TStringGridP* grid = NewGrid(4);
  grid->AddRow({"S", "Service"});
  grid->AddRow({"A", "assembly"});
  grid->AddRow({"I", "Inventory"});
  grid->AddRow({"N", "Non-inventory"});
  grid->SetRow(2);  // Inventory
  // Case is ignored: by character code "assembly" would come after "Service". Inventory moves from
  // row 2 to row 1, and the current row goes with it.
  grid->Sort(1);
  EXPECT_EQ(Column(grid, 1),
            (std::vector<std::string>{"assembly", "Inventory", "Non-inventory", "Service"}));
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"A", "I", "N", "S"}));
  EXPECT_EQ(grid->Cells(1, grid->Row()), "Inventory");
  EXPECT_TRUE(grid->Sorted());

  // A fixed first row stays where it is.
  TStringGridP* titled = NewGrid(3);
  titled->AddRow({"", "Type"});
  titled->AddRow({"2", "b"});
  titled->AddRow({"1", "a"});
  // The title has to be excluded from the sort, since "Type" would otherwise end up below "a" and
  // "b".
  titled->SetFixedRows(1);
  titled->Sort(1);
  EXPECT_EQ(Column(titled, 1), (std::vector<std::string>{"Type", "a", "b"}));
}

TEST_F(StringGridPlusTest, DisplayAndValueSearchesIgnoreCase) {
  TStringGridP* grid = NewGrid(3);
  grid->AddRow({"S", "Service"});
  grid->AddRow({"A", "Assembly"});
  grid->AddRow({"I", "Inventory"});

  // Without a key column the value is the text given, in its own case.
  grid->SetDisplayValue("assembly");
  EXPECT_TRUE(grid->FoundValue());
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(grid->Value(), "assembly");

  // From here on the value comes from column 0 of the row found, so "INVENTORY" gives the key "I"
  // instead of the text passed in.
  grid->SetLookupActive(true);
  grid->SetDisplayValue("INVENTORY");
  EXPECT_EQ(grid->Value(), "I");
  grid->SetDisplayValue("nothing");
  EXPECT_FALSE(grid->FoundValue());
  EXPECT_EQ(grid->Value(), "");
  EXPECT_EQ(grid->DisplayValue(), "");

  grid->SetVisible(false);
  grid->SetValue("s");
  EXPECT_TRUE(grid->FoundValue());
  EXPECT_EQ(grid->DisplayValue(), "Service");
  // A key that is not found puts the grid on row 0, yet the display text stays empty and does not
  // become "Service".
  grid->SetValue("Q");
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(grid->DisplayValue(), "");
}

class ComboBoxPlusTest : public StringGridPlusTest {
 protected:
  // A null source gives a combo box without a bound field. RefreshList follows the last AddRow, so
  // the box takes up the finished set of rows.
  TDBComboBoxPlus* NewCombo(TDataSource* source) {
    auto* combo = new TDBComboBoxPlus(form);
    combo->SetName("cbpPartType");
    combo->SetParent(form);
    combo->SetBounds(10, 10, 150, 24);
    combo->SetStyle(csDropDownList);
    combo->SetLookupActive(true);
    combo->SetDataSource(source);
    combo->SetDataField("PART_TYPE");
    combo->ClearRows();
    combo->AddRow({"S", "Service"});
    combo->AddRow({"A", "Assembly"});
    combo->AddRow({"I", "Inventory"});
    combo->RefreshList();
    ShowFormForTest(form);
    return combo;
  }
};

TEST_F(ComboBoxPlusTest, APickStoresTheKeyWhileTheEditShowsTheText) {
  // The dataset and its source are locals, so they are destroyed before the fixture frees the form
  // and the combo box on it.
  TMemoryDataSet items(form);
  items.FieldDefs().Add("PART_TYPE", ftString, 2);
  items.Open();
  items.AppendRecord({Variant("Z")});
  TDataSource source(form);
  source.SetDataSet(&items);
  TDBComboBoxPlus* combo = NewCombo(&source);
  EXPECT_EQ(combo->RowCount(), 3);
  EXPECT_EQ(combo->ColCount(), 2);
  combo->SetColCount(3);
  EXPECT_EQ(combo->ColCount(), 3);
  combo->SetColCount(2);
  // A key that no row carries shows as its own text.
  EXPECT_EQ(combo->Text(), "Z");

  FocusControlForTest(combo);
  PressKey(VK_DOWN);  // drops the list down
  ASSERT_TRUE(combo->ListVisible());
  // The unmatched "Z" leaves the grid on row 0, Service, so one step down reaches row 1, Assembly.
  PressKey(VK_DOWN);
  EXPECT_EQ(combo->Text(), "Assembly");
  PressKey(VK_RETURN);
  EXPECT_FALSE(combo->ListVisible());
  // The field receives the key "A", not the text shown; at two characters wide it could not hold
  // "Assembly".
  items.Post();
  EXPECT_EQ(items.FieldByName("PART_TYPE")->AsString(), "A");

  // The other direction: a key written to the field by code shows up in the edit as its text
  // without any key press.
  items.Edit();
  items.FieldByName("PART_TYPE")->SetAsString("I");
  EXPECT_EQ(combo->Text(), "Inventory");
  items.Cancel();
}

TEST_F(ComboBoxPlusTest, IncrementalSearchRunsOverTheSortedRows) {
  TDBComboBoxPlus* combo = NewCombo(nullptr);
  combo->SetStyle(csIncSearch);
  FocusControlForTest(combo);
  // One letter completes to "Inventory" with the selection starting at 1, behind what was typed.
  // Searching in this style also leaves the rows sorted.
  TypeText("i");
  EXPECT_EQ(combo->Text(), "Inventory");
  EXPECT_EQ(combo->SelStart(), 1);
  EXPECT_TRUE(combo->Grid()->Sorted());
  // No row begins with "ix", so the letter is refused and the search text stays "i". Inventory
  // remains the match, and Enter takes its key.
  TypeText("x");
  EXPECT_EQ(combo->SearchText(), "i");
  PressKey(VK_RETURN);
  EXPECT_EQ(combo->Value(), "I");
}

}  // namespace
}  // namespace norvik::test
