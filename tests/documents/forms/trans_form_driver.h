#pragma once

// Drives a document form in a test as a user does: types into the cells of
// its items grid through the grid's editors and chooses the fixture
// customer.

#include <gtest/gtest.h>

#include <string>

#include "documents/forms/trans_form.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {

// Types Text into a cell of the items grid through its editor.
inline void TypeTransCell(TfrmTrans* Form, int Row, const char* Field, const std::string& Text) {
  int col = -1;
  for (std::size_t c = 0; c < Form->ItemsColumns().Columns.size(); ++c) {
    if (Form->ItemsColumns().Columns[c].Field == Field) col = static_cast<int>(c);
  }
  ASSERT_GE(col, 0) << Field;
  FocusControlForTest(Form->ItemsGrid);
  Form->ItemsGrid->setCurrentCell(Row, col);
  ProcessEvents();
  PressKey(VK_F1 + 1);
  TypeText(Text);
  PressKey(VK_RETURN);
  ProcessEvents();
}

// Chooses the fixture's customer in the form's customer box.
inline void ChooseFixtureCustomer(TfrmTrans* Form) {
  Form->dbcboCust_Id->SetText("Fixture Customer");
  Form->dbcboCust_IdChange(Form->dbcboCust_Id);
  ProcessEvents();
}

}  // namespace norvik::test
