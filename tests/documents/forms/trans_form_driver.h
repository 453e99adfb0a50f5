#pragma once

// Drives a document form in a test as a user does: types into the cells of
// its items grid through the grid's editors and chooses the fixture
// customer.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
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

// The number's caption shows its whole text, clear of the party's button
// and of the number edit, and the edit ends before the date's caption.
inline void ExpectNumberCaptionClear(TfrmTrans* Form) {
  auto* label = qobject_cast<QLabel*>(Form->lblTRAN_NO->Widget());
  ASSERT_NE(label, nullptr);
  const QRect caption = label->geometry();
  const QRect button = Form->btnClient->Widget()->geometry();
  const QRect edit = Form->dbedtTRAN_NO->Widget()->geometry();
  const QRect date = Form->lblInvo_date->Widget()->geometry();
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), caption.width()) << "cut: " << Form->lblTRAN_NO->Caption();
  EXPECT_GT(caption.left(), button.right()) << "over the party's button";
  EXPECT_GT(edit.left(), caption.right()) << "over the number edit";
  EXPECT_LT(edit.right(), date.left()) << "over the date's caption";
  EXPECT_GE(edit.width(), 80) << "the number edit squeezed";
}

}  // namespace norvik::test
