#include "common/forms/underlined_edit.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "date_popup_test_support.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"
#include "support/memory_dataset.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik {
namespace {

using UnderlinedEditTest = test::PopupEditTest;

struct Geometry {
  int left, top, width, height;
};

Geometry BoundsOf(TControl* c) {
  return {c->Left(), c->Top(), c->Width(), c->Height()};
}

TEST_F(UnderlinedEditTest, DrillDownButtonSitsInsideTheEditAtTheRight) {
  auto* plain = MakeControl<TEdituBtn>(form, form, "edtInvoice", 8, 8, 100, 22);
  auto* bound = MakeControl<TDBEdituBtn>(form, form, "dbedtInvoice", 8, 40, 100, 22);
  struct Case {
    int width, height;
    Geometry button;
  };
  const Case cases[] = {{100, 22, {77, 1, 20, 20}}, {150, 30, {119, 1, 28, 28}}};
  ShowFormForTest(form);
  for (const Case& c : cases) {
    plain->SetBounds(8, 8, c.width, c.height);
    bound->SetBounds(8, 40, c.width, c.height);
    for (TControl* button : {static_cast<TControl*>(plain->Button()),
                             static_cast<TControl*>(bound->Button())}) {
      const Geometry g = BoundsOf(button);
      EXPECT_EQ(g.left, c.button.left);
      EXPECT_EQ(g.top, c.button.top);
      EXPECT_EQ(g.width, c.button.width);
      EXPECT_EQ(g.height, c.button.height);
      EXPECT_EQ(button->Widget()->parentWidget(), button == plain->Button()
                                                      ? static_cast<QWidget*>(plain)
                                                      : static_cast<QWidget*>(bound));
    }
  }
  EXPECT_EQ(plain->Button()->GlyphName(), "VELEDIT");
  EXPECT_EQ(bound->Button()->GlyphName(), "VELDBEDIT");

  EXPECT_TRUE(plain->Button()->isVisible());
  plain->SetrShowButton(false);
  EXPECT_FALSE(plain->Button()->isVisible());
  plain->SetrShowButton(true);
  EXPECT_TRUE(plain->Button()->isVisible());
}

TEST_F(UnderlinedEditTest, ButtonPressReportsTheTextAsShownThenTheButtonsClick) {
  test::TMemoryDataSet table(form);
  table.FieldDefs().Add("INVOICE_NO", ftString, 10);
  table.Open();
  table.AppendRecord({Variant("I-0042")});
  TDataSource source(form);
  source.SetDataSet(&table);
  auto* plain = MakeControl<TEdituBtn>(form, form, "edtInvoice", 8, 8, 100, 22);
  auto* bound = MakeDBControl<TDBEdituBtn>(form, form, "dbedtInvoice", 8, 40, 100, 22, &source,
                                           "INVOICE_NO");
  std::vector<std::string> events;
  auto record = [&events](TComponent* sender, const std::string& text) {
    events.push_back(sender->Name() + ":" + text);
  };
  plain->OnEditButtonClick = record;
  bound->OnEditButtonClick = record;
  plain->Button()->OnClick = [&events](TComponent*) { events.push_back("button"); };
  ShowFormForTest(form);

  TypeInto(plain, "Q-7");
  ClickControl(plain->Button());
  ClickControl(bound->Button());
  EXPECT_EQ(events, (std::vector<std::string>{"edtInvoice:Q-7", "button", "dbedtInvoice:I-0042"}));
  // The button never takes the focus from the edit.
  EXPECT_EQ(FocusedControl(), plain);

  // Without a handler the press does nothing.
  events.clear();
  bound->OnEditButtonClick = nullptr;
  ClickControl(bound->Button());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(answers.Shown().empty());
}

TEST_F(UnderlinedEditTest, DisabledTextIsGreyAndTakesNoInput) {
  auto* edit = new TuEdit(form);
  EXPECT_EQ(edit->Height(), ufFlatEditHeight(edit));
  edit->SetParent(form);
  auto* other = MakeControl<TEdit>(form, form, "edtOther", 8, 40, 120, 22);
  EXPECT_TRUE(edit->rEnabled());
  edit->SetText("abc");
  edit->SetrEnabled(false);
  ShowFormForTest(form);
  EXPECT_FALSE(edit->Enabled());
  EXPECT_EQ(edit->Font().Color, clGray);
  ClickControl(edit);
  EXPECT_NE(FocusedControl(), edit);

  edit->SetrEnabled(true);
  EXPECT_EQ(edit->Font().Color, clWindowText);
  EXPECT_EQ(edit->palette().color(QPalette::Text), ToQColor(clWindowText));
  TypeInto(edit, "d");  // entering selects the whole text
  EXPECT_EQ(edit->Text(), "d");
  FocusControlForTest(other);
}

// Rows of a painted edit: the line along the bottom, the parent's colour
// above it where there is no text.
TEST_F(UnderlinedEditTest, PaintsTheTextOnTheParentsColourAndALineUnderIt) {
  auto* edit = MakeControl<TuEdit>(form, form, "edtPassword", 8, 8, 120, 22);
  auto* bound = new TuDBEdit(form);
  EXPECT_EQ(bound->Height(), ufFlatEditHeight(bound) - 4);
  bound->SetBounds(8, 40, 120, 22);
  bound->SetParent(form);
  edit->SetPasswordChar('*');
  edit->SetText("abcd");
  EXPECT_EQ(edit->ShownText(), "****");
  ShowFormForTest(form);

  for (QWidget* widget : {static_cast<QWidget*>(edit), static_cast<QWidget*>(bound)}) {
    const QImage image = widget->grab().toImage();
    const QColor parent = form->ClientWidget()->palette().color(QPalette::Window);
    const int h = image.height();
    for (int x = 0; x < image.width(); x += 7) {
      EXPECT_EQ(QColor(image.pixel(x, h - 1)), QColor(Qt::black)) << "x " << x;
    }
    EXPECT_EQ(QColor(image.pixel(image.width() - 3, h - 3)).rgb(), parent.rgb());
  }
  // The password text is painted: dark pixels at the left, none far right.
  const QImage image = edit->grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height() - 2; ++y)
    for (int x = 0; x < 40; ++x) dark += QColor(image.pixel(x, y)).lightness() < 128;
  EXPECT_GT(dark, 0);
}

}  // namespace
}  // namespace norvik
