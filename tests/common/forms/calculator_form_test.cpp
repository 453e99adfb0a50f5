/*
 * Drives the pop-up calculator through its buttons, typed keys and mouse, first alone and then
 * behind a plain and a data-bound amount edit. A test that opens a calculator sets up a
 * CalculatorScript beforehand, because the answer runs while the calculator is on show. That
 * answer works the form and closes it by OK, Esc or a modal result. Control then returns to the
 * test, which compares the captured displays, the returned number and the edit or dataset state.
 */
#include "common/forms/calculator_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <functional>
#include <string>
#include <vector>

#include "common/forms/calculator_edit.h"
#include "common/text_helpers.h"
#include "date_popup_test_support.h"
#include "platform/ui/control_builders.h"

namespace norvik {
namespace {

// Answers the calculators shown and keeps what each showed when it opened.
class CalculatorScript : public test::PopupScript<TfrmCalculator> {
 public:
  // The handler holds this, so the script has to stay where it was built. It is handed to the base
  // before opened is constructed and must not run until a calculator is shown.
  explicit CalculatorScript(std::function<void(TfrmCalculator*)> answer)
      : PopupScript([this, answer](TfrmCalculator* calc) {
          // Saved before the answer runs, since its clicks change the display.
          opened.push_back(calc->resultLabel->Caption());
          answer(calc);
        }) {}
  std::vector<std::string> opened;  // the display when each calculator opened
};

class CalculatorTest : public test::PopupEditTest {
 protected:
  // Clicks the buttons named, one per character: digits, + - * / = . # C.
  static void Click(TfrmCalculator* calc, const std::string& keys) {
    for (char k : keys) {
      std::string name;
      switch (k) {
        case '+': name = "ButtonAdd"; break;
        case '-': name = "ButtonSub"; break;
        case '*': name = "ButtonMult"; break;
        case '/': name = "ButtonDiv"; break;
        case '=': name = "ButtonEq"; break;
        case '.': name = "ButtonComma"; break;
        case '#': name = "ButtonSign"; break;
        case 'C': name = "ButtonC"; break;
        // Digits end up here: '7' gives Button7.
        default: name = std::string("Button") + k;
      }
      // The cast yields null both for a missing component and for one that is no control. The
      // assertion then leaves Click alone: the remaining keys are dropped, but the calling answer
      // goes on.
      auto* button = dynamic_cast<TControl*>(calc->FindComponent(name));
      ASSERT_NE(button, nullptr) << name;
      ClickControl(button);
    }
  }
};

TEST_F(CalculatorTest, ButtonsAndTypedKeysDriveTheDisplayAndOkReturnsIt) {
  auto* calc = new TfrmCalculator(form);
  EXPECT_EQ(calc->resultLabel->Caption(), "0");
  std::vector<std::string> displays;
  CalculatorScript script([&](TfrmCalculator* c) {
    // The start value is replaced by the first digit: 12.50 is on display, yet 3+4= gives 7.00.
    Click(c, "3+4=");
    displays.push_back(c->resultLabel->Caption());
    EXPECT_EQ(FocusedControl(), c->ButtonEq);
    // The operator carries on from the last result, 7 * 2 = 14.
    TypeText("*2");
    PressKey(VK_RETURN);  // Enter is "="
    displays.push_back(c->resultLabel->Caption());
    Click(c, "#");
    displays.push_back(c->resultLabel->Caption());
    // Backspace takes the last character off the shown text, so -14.00 becomes -14.0 and the
    // number stays -14.
    PressKey(VK_BACK);
    displays.push_back(c->resultLabel->Caption());
    ClickControl(c->okBtn);
  });
  double value = 12.5;
  ASSERT_TRUE(calc->ufExecute(value, {10, 10, 110, 32}));
  EXPECT_EQ(script.opened, (std::vector<std::string>{"12.50"}));
  EXPECT_EQ(displays, (std::vector<std::string>{"7.00", "14.00", "-14.00", "-14.0"}));
  EXPECT_DOUBLE_EQ(value, -14.0);
  calc->Free();
}

// OK on a display that holds no number must make ufExecute return false and leave the caller's
// 12.5 as it was.
TEST_F(CalculatorTest, OkOnErrorOrOverflowActsAsCancel) {
  struct Case {
    const char* name;
    std::string keys;
    std::string display;
  };
  const Case cases[] = {
      {"division by zero", "8/0=", "Error"},
      {"eighteen digits", "123456789012345678", "Overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case, so the beep count starts afresh.
    auto* calc = new TfrmCalculator(form);
    std::string shown;
    CalculatorScript script([&](TfrmCalculator* calc) {
      Click(calc, c.keys);
      shown = calc->resultLabel->Caption();
      ClickControl(calc->okBtn);
    });
    double value = 12.5;
    EXPECT_FALSE(calc->ufExecute(value, {10, 10, 110, 32}));
    EXPECT_EQ(shown, c.display);
    // One beep for the whole run, the failing keys and the OK click together. The form outlives
    // ufExecute, so it can still be asked.
    EXPECT_EQ(calc->BeepCount(), 1);
    EXPECT_DOUBLE_EQ(value, 12.5);
    calc->Free();
  }

  // Esc is Cancel.
  auto* calc = new TfrmCalculator(form);
  CalculatorScript esc([](TfrmCalculator* c) {
    // The 9 makes the display differ from the start value 1, so a cancel that leaked it would
    // show.
    Click(c, "9");
    PressKey(VK_ESCAPE);
  });
  double value = 1;
  EXPECT_FALSE(calc->ufExecute(value, {10, 10, 110, 32}));
  EXPECT_DOUBLE_EQ(value, 1.0);
  calc->Free();
}

TEST_F(CalculatorTest, DraggingTheDisplayMovesTheForm) {
  auto* calc = new TfrmCalculator(form);
  QPoint start, end;
  CalculatorScript script([&](TfrmCalculator* c) {
    QWidget* label = c->resultLabel;
    // Points are local to the label and are mapped to the screen at each call, because the form
    // may have moved since the last one. The cursor is set too, so that it agrees with the event's
    // global position.
    auto send = [label](QEvent::Type type, QPoint local, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
      QCursor::setPos(label->mapToGlobal(local));
      QMouseEvent event(type, QPointF(local), QPointF(label->mapToGlobal(local)), button,
                        buttons, Qt::NoModifier);
      QApplication::sendEvent(label, &event);
    };
    start = c->pos();
    send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    // From the grab point (5, 5) to (35, 25) is the expected shift of 30 by 20.
    send(QEvent::MouseMove, {35, 25}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {35, 25}, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::NoButton);  // released: no drag
    // Read while the calculator is still open, before the modal result ends it.
    end = c->pos();
    c->SetModalResult(mrCancel);
  });
  double value = 0;
  calc->ufExecute(value, {10, 10, 110, 32});
  EXPECT_EQ(end - start, QPoint(30, 20));
  calc->Free();
}

TEST_F(CalculatorTest, PlainEditOpensOnItsNumberAndTakesTheAmountText) {
  auto* edit = MakeControl<TEditCalc>(form, form, "ecAmount", 8, 8, 120, 22);
  int changes = 0;
  edit->OnDateChange = [&changes](TComponent*) { ++changes; };
  EXPECT_EQ(edit->Button()->GlyphName(), "CALCEDIT");
  ShowFormForTest(form);
  CalculatorScript script([](TfrmCalculator* c) {
    Click(c, "5");
    ClickControl(c->okBtn);
  });
  ClickControl(edit->Button());
  EXPECT_EQ(script.opened, (std::vector<std::string>{"0.00"}));
  EXPECT_EQ(edit->Text(), ufFormatAmount(5));
  EXPECT_DOUBLE_EQ(edit->rValue(), 5.0);
  // A number taken from the calculator does not fire OnDateChange.
  EXPECT_EQ(changes, 0);

  // The amount text reads back as the next start value.
  ClickControl(edit->Button());
  EXPECT_EQ(script.opened.back(), "5.00");

  // Text that is no number brings the message instead of a calculator, so the shown count stays at
  // 2.
  edit->SetText("12a");
  ClickControl(edit->Button());
  EXPECT_EQ(script.shown, 2);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{" Invalid number format! "}));

  // Setting 5 again fires nothing, although the text was 12a in between; the step to 6 does.
  edit->SetrValue(5.0);
  EXPECT_EQ(changes, 0);
  edit->SetrValue(6.0);
  EXPECT_EQ(changes, 1);
}

TEST_F(CalculatorTest, BoundEditWritesTheFieldOnlyWhenTheNumberChanged) {
  test::OneFieldTable data(form, "AMOUNT", ftFloat);
  test::TMemoryDataSet& table = data.table;
  TDataSource& source = data.source;
  auto* edit = MakeDBControl<TDBEditCalc>(form, form, "dbecAmount", 8, 8, 120, 22, &source,
                                          "AMOUNT");
  EXPECT_EQ(edit->rLanguage, English);
  ShowFormForTest(form);
  // Captured by reference, so each opening uses the keys set just before the click.
  std::string keys;
  CalculatorScript script([&keys](TfrmCalculator* c) {
    Click(c, keys);
    ClickControl(c->okBtn);
  });

  // A null field opens on the edit's last value (0 at first); accepting it
  // writes the number, since null is none.
  keys = "";
  ClickControl(edit->Button());
  EXPECT_EQ(script.opened.back(), "0.00");
  EXPECT_EQ(table.State(), dsEdit);
  EXPECT_DOUBLE_EQ(table.FieldByName("AMOUNT")->AsFloat(), 0.0);
  table.Post();

  // The field's value is the first operand: 2 * 3 + 1.5 = 7.5.
  keys = "*3+1.5=";
  table.Edit();
  table.FieldByName("AMOUNT")->SetAsFloat(2);
  table.Post();
  ClickControl(edit->Button());
  EXPECT_EQ(script.opened.back(), "2.00");
  // Accepting puts the dataset in edit state but does not post; that is left to the caller.
  EXPECT_EQ(table.State(), dsEdit);
  table.Post();
  EXPECT_DOUBLE_EQ(table.FieldByName("AMOUNT")->AsFloat(), 7.5);

  // Accepting the number the field holds leaves the dataset browsing.
  keys = "";
  ClickControl(edit->Button());
  EXPECT_EQ(script.opened.back(), "7.50");
  EXPECT_EQ(table.State(), dsBrowse);
}

TEST_F(CalculatorTest, CalculatorEditButtonFollowsTheUnderLine) {
  auto* edit = MakeControl<TEditCalc>(form, form, "ecAmount", 8, 8, 120, 22);
  ShowFormForTest(form);
  EXPECT_EQ(edit->Button()->Left(), 97);
  EXPECT_EQ(edit->Button()->Top(), 1);
  edit->SetrUnderLine(false);
  // The bounds are unchanged; they are set again so that the button is laid out without the
  // underline before it is measured.
  edit->SetBounds(8, 8, 120, 22);
  // 98 + 20 leaves 2 of the 120 pixels at the right. With the underline the button sits one pixel
  // further left and lower.
  EXPECT_EQ(edit->Button()->Left(), 98);
  EXPECT_EQ(edit->Button()->Top(), 0);
  EXPECT_EQ(edit->Button()->Width(), 20);
}

}  // namespace
}  // namespace norvik
