// What the item card computes follows the record it shows, also when the
// navigator list moves the table by itself; and the inventory transaction
// grid gives a picked item the default warehouse and says when it saved.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "engine/query/dataset/program_table.h"
#include "inventory/forms/inventory_forms.h"
#include "inventory/forms/inventory_transaction_form.h"
#include "masters/forms/inventory_form.h"
#include "masters/forms/master_forms.h"
#include "platform/data/field.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// main_ starts null and is handed to ufTestMainWindow on each Open, so a test that opens no form
// needs no window.
class ItemCardTest : public ShellTest {
 protected:
  ItemCardTest() {
    upRegisterMasterForms(services);
    upRegisterInventoryForms(services);
  }
  // The destructor body runs before the members are destroyed, so the window goes while company
  // and services still exist.
  ~ItemCardTest() override { upFreeTestMainWindow(main_); }
  template <class Form>
  Form* Open(const char* Command, const char* FormName) {
    // Goes through the menu command, as a user would. The result is null when no child form has
    // that name or it is of another class, so each test asserts on it before use.
    TfrmMain& main = ufTestMainWindow(main_, company.DataModule(), services);
    main.upButtonClick(main.MenuItem(Command));
    ProcessEvents();
    return dynamic_cast<Form*>(main.ChildForm(FormName));
  }

  FixedClock clock{2026, 3, 2};
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(ItemCardTest, TheComputedBoxesFollowARecordPickedInTheNavigator) {
  auto* card = Open<TfrmInventory>("mnuInventory", "frmInventory");
  ASSERT_NE(card, nullptr);
  // The service item comes twice so that the way back from 500.00 to 0.00 is checked too; a box
  // that kept its old figure would fail there. A null OnHand skips the exact comparison.
  struct Case {
    const char* PartNo;
    const char* TypeCode;
    const char* OnHand;
  } cases[] = {{fixture::kServiceItem, "S", "0.00"},
               {fixture::kComponentItem, "I", "500.00"},
               {fixture::kServiceItem, "S", "0.00"},
               {fixture::kStockItem, "I", nullptr}};
  for (const Case& c : cases) {
    // The list moves the table straight, as a click on one of its rows does.
    ASSERT_TRUE(card->Service().Table().Locate("PART_NO", Variant(std::string(c.PartNo)), {}));
    ProcessEvents();
    // Only the first character of the combo's text is compared, as the code leads the text.
    EXPECT_EQ(card->cboPartType->Text().substr(0, 1), c.TypeCode) << c.PartNo;
    if (c.OnHand != nullptr) {
      EXPECT_EQ(card->edtQtyOnHand->Text(), c.OnHand) << c.PartNo;
    }
  }
  // The card still shows the last case here, the one whose quantity was not compared in the loop.
  EXPECT_NE(card->edtQtyOnHand->Text(), "0.00") << "the stocked item shows its own quantity";
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(ItemCardTest, APickedItemTakesTheDefaultWarehouseAndTheSaveSaysSo) {
  auto* form = Open<TfrmInvTran>("mnuInvTran", "frmInvTran");
  ASSERT_NE(form, nullptr);
  ClickControl(form->btnNew);
  // Set on the field itself, without the grid's editor, so the warehouse has to come from the
  // field change.
  form->tblWork->FieldByName("PART_NO")->SetAsString(fixture::kStockItem);
  EXPECT_EQ(form->tblWork->FieldByName("WH_NO")->AsString(), "MAIN");
  // A warehouse typed first is kept.
  ClickControl(form->btnNew);
  // The order matters: with the part set first, the default would fill the warehouse before this
  // value arrived.
  form->tblWork->FieldByName("WH_NO")->SetAsString(fixture::kSecondWarehouse);
  form->tblWork->FieldByName("PART_NO")->SetAsString(fixture::kComponentItem);
  EXPECT_EQ(form->tblWork->FieldByName("WH_NO")->AsString(), fixture::kSecondWarehouse);
  form->tblWork->FieldByName("QTY_ADJ")->SetAsFloat(2);
  // The test has given the stock item's line no quantity so far; going back to edit it lets both
  // lines be saved.
  form->tblWork->First();
  form->tblWork->Edit();
  form->tblWork->FieldByName("QTY_ADJ")->SetAsFloat(3);
  form->tblWork->Post();
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Inventory transactions saved: 2"});
  EXPECT_EQ(form->LineCount(), 0);
}

TEST_F(ItemCardTest, TypingIntoAFilledBatchCellReplacesItsText) {
  auto* form = Open<TfrmInvTran>("mnuInvTran", "frmInvTran");
  ASSERT_NE(form, nullptr);
  ClickControl(form->btnNew);
  form->tblWork->FieldByName("PART_NO")->SetAsString(fixture::kStockItem);
  ASSERT_EQ(form->tblWork->FieldByName("WH_NO")->AsString(), "MAIN");
  // As a user does: onto the cell, then type.
  form->grdLines->SetSelectedIndex(2);
  // No editor is opened and no text selected beforehand, so the first key has to do both. Text
  // added to the old content would leave MAIN joined with the second code.
  FocusControlForTest(form->grdLines);
  TypeText(fixture::kSecondWarehouse);
  // The typed text is committed to the field before the field is read.
  form->grdLines->CommitEditor();
  EXPECT_EQ(form->tblWork->FieldByName("WH_NO")->AsString(), fixture::kSecondWarehouse);
}

}  // namespace
}  // namespace norvik::test
