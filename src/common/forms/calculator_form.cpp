/*
 * Builds the calculator window in code and turns button clicks and typed keys into single
 * characters for the engine, which holds the state of the calculation. Both kinds of input meet in
 * upKey, which feeds the engine and then copies its display text to the label. A caller's number
 * is loaded into the engine before the modal run and read back after OK. Having no border, the
 * form is moved by dragging its surface.
 */
#include "common/forms/calculator_form.h"

#include <QApplication>
#include <QCursor>

#include "common/forms/date_form.h"
#include "common/program_settings.h"
#include "platform/core/code_page.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

constexpr int kButtonWidth = 36;
constexpr int kButtonHeight = 26;
constexpr int kGap = 4;

void SetFontName(TControl* control, const char* name) {
  TFont font = control->Font();
  font.Name = name;
  control->SetFont(font);
}

}  // namespace

TfrmCalculator::TfrmCalculator(TComponent* AOwner)
    : TForm(AOwner), engine_(ProgramSettings().FormatSettings) {
  SetName("frmCalculator");
  SetBorderStyle(bsNone);
  SetFontName(this, "System");
  // Lets FormKeyPress see typed keys before the focused button does.
  SetKeyPreview(true);
  // Four columns and five gaps: 4 * 36 + 5 * 4 = 164 pixels.
  const int width = 4 * kButtonWidth + 5 * kGap;
  SetClientWidth(width);
  SetClientHeight(232);

  BottomPanel = MakeControl<TPanel>(this, this, "BottomPanel", 0, 0, width, 232);
  BottomPanel->SetAlign(alClient);
  BottomPanel->SetBevelOuter(bvLowered);
  BottomPanel->SetCaption("");
  MainPanel = MakeControl<TPanel>(this, BottomPanel, "MainPanel", 0, 0, width, 232);
  MainPanel->SetAlign(alClient);
  MainPanel->SetCaption("");
  DisplayPanel = MakeControl<TPanel>(this, MainPanel, "DisplayPanel", kGap, kGap, width - 2 * kGap, 28);
  DisplayPanel->SetCaption("");
  Panel3 = MakeControl<TPanel>(this, DisplayPanel, "Panel3", 2, 2, width - 2 * kGap - 4, 24);
  Panel3->SetBevelOuter(bvLowered);
  Panel3->SetCaption("");
  resultLabel = MakeControl<TLabel>(this, Panel3, "resultLabel", 2, 2, width - 2 * kGap - 8, 20);
  resultLabel->SetAutoSize(false);
  resultLabel->SetAlignment(taRightJustify);
  resultLabel->SetCaption("0");

  // Rows of the keypad: name, caption, key, column, row, columns spanned.
  struct Key {
    // Address of the form's own member, which the loop below fills in.
    TButton** button;
    const char* name;
    const char* caption;
    char key;
    int col, row, span;
  };
  const Key keys[] = {
      {&Button7, "Button7", "7", '7', 0, 0, 1},     {&Button8, "Button8", "8", '8', 1, 0, 1},
      {&Button9, "Button9", "9", '9', 2, 0, 1},     {&ButtonDiv, "ButtonDiv", "/", '/', 3, 0, 1},
      {&Button4, "Button4", "4", '4', 0, 1, 1},     {&Button5, "Button5", "5", '5', 1, 1, 1},
      {&Button6, "Button6", "6", '6', 2, 1, 1},     {&ButtonMult, "ButtonMult", "*", '*', 3, 1, 1},
      {&Button1, "Button1", "1", '1', 0, 2, 1},     {&Button2, "Button2", "2", '2', 1, 2, 1},
      {&Button3, "Button3", "3", '3', 2, 2, 1},     {&ButtonSub, "ButtonSub", "--", '-', 3, 2, 1},
      {&Button0, "Button0", "0", '0', 0, 3, 1},     {&ButtonSign, "ButtonSign", "\u00B1", '#', 1, 3, 1},
      {&ButtonComma, "ButtonComma", ".", '.', 2, 3, 1}, {&ButtonAdd, "ButtonAdd", "+", '+', 3, 3, 1},
      {&ButtonC, "ButtonC", "C", 'C', 0, 4, 1},     {&ButtonEq, "ButtonEq", "=", '=', 1, 4, 3},
  };
  const int top = 2 * kGap + 28;
  // A button in column 3 starts at 4 + 3 * 40 = 124 and ends at 160, one gap short of the edge at
  // 164. The = button spans three columns: 3 * 36 + 2 * 4 = 116 pixels, from 44 to 160.
  for (const Key& k : keys) {
    TButton* button = MakeControl<TButton>(
        this, MainPanel, k.name, kGap + k.col * (kButtonWidth + kGap),
        top + k.row * (kButtonHeight + kGap), k.span * kButtonWidth + (k.span - 1) * kGap,
        kButtonHeight, Handler(this, &TfrmCalculator::ButtonClick));
    button->SetCaption(Utf8ToCodePage(k.caption));
    // Going through unsigned char keeps the tag from turning negative; ButtonClick casts it back.
    button->SetTag(static_cast<unsigned char>(k.key));
    button->SetTabStop(false);
    *k.button = button;
  }
  // The keypad starts at 36 and takes five rows of 30, so OK and Cancel sit at 186, each (164 -
  // 12) / 2 = 76 wide.
  const int bottom = top + 5 * (kButtonHeight + kGap);
  const int half = (width - 3 * kGap) / 2;
  okBtn = MakeControl<TBitBtn>(this, MainPanel, "okBtn", kGap, bottom, half, kButtonHeight,
                               Handler(this, &TfrmCalculator::okBtnClick));
  okBtn->SetCaption("OK");
  okBtn->SetDefault(true);
  okBtn->SetTabStop(false);
  cancelBtn = MakeControl<TBitBtn>(this, MainPanel, "cancelBtn", 2 * kGap + half, bottom, half,
                                   kButtonHeight);
  cancelBtn->SetCaption("Cancel");
  // The modal result alone ends the dialog, so this button needs no click handler.
  cancelBtn->SetModalResult(mrCancel);
  cancelBtn->SetCancel(true);
  cancelBtn->SetTabStop(false);

  OnKeyPress = Handler(this, &TfrmCalculator::FormKeyPress);
  OnActivate = Handler(this, &TfrmCalculator::FormActivate);
  for (TControl* c : {static_cast<TControl*>(this), static_cast<TControl*>(BottomPanel),
                      static_cast<TControl*>(MainPanel), static_cast<TControl*>(DisplayPanel),
                      static_cast<TControl*>(resultLabel)}) {
    c->OnMouseDown = Handler(this, &TfrmCalculator::DragMouseDown);
    c->OnMouseMove = Handler(this, &TfrmCalculator::DragMouseMove);
    c->OnMouseUp = Handler(this, &TfrmCalculator::DragMouseUp);
  }
  engine_.OnBeep = [this] {
    ++beeps_;
    QApplication::beep();
  };
  // Needs the engine's callback and resultLabel in place, so it comes last; it brings the label in
  // line with a cleared engine.
  upKey('C');
}

bool TfrmCalculator::ufExecute(double& Value, const TRect& Rect) {
  upPlacePopupForm(this, Rect);
  engine_.SetValue(Value);
  ShowDisplay();
  // Any result but OK returns before ReadResult, so Value stays as it was passed.
  if (ShowModal() != mrOk) return false;
  return engine_.ReadResult(Value);
}

void TfrmCalculator::upKey(char Key) {
  engine_.Key(Key);
  ShowDisplay();
}

void TfrmCalculator::ShowDisplay() {
  resultLabel->SetCaption(engine_.Display());
}

void TfrmCalculator::ButtonClick(TComponent* Sender) {
  // Takes the focus off the clicked button and back to =, where FormActivate first put it.
  if (ButtonEq->CanFocus()) ButtonEq->SetFocus();
  upKey(static_cast<char>(Sender->Tag()));
}

void TfrmCalculator::FormKeyPress(TComponent*, char& Key) {
  // Esc goes on to the Cancel button; every other key is the calculator's.
  if (Key == 27) return;
  upKey(Key == '\r' ? '=' : Key);
  // Zero marks the key as used, so the focused button does not act on it as well.
  Key = 0;
}

void TfrmCalculator::FormActivate(TComponent*) {
  if (ButtonEq->CanFocus()) ButtonEq->SetFocus();
  for (TControl* c : {static_cast<TControl*>(this), static_cast<TControl*>(ButtonSub),
                      static_cast<TControl*>(ButtonSign)}) {
    SetFontName(c, "MS Sans Serif");
  }
}

void TfrmCalculator::okBtnClick(TComponent*) {
  // Works out an operation that is still waiting: after 2 + 3 the number accepted is 5. The local
  // value only tests that there is a number; ufExecute reads it again for the caller.
  upKey('=');
  // "Error" and "Overflow" are no number to accept.
  double value = 0;
  SetModalResult(engine_.ReadResult(value) ? mrOk : mrCancel);
}

// A press or move that the pointed control leaves unhandled reaches its
// parents too; the pointer's screen position is the same for all of them.
void TfrmCalculator::DragMouseDown(TComponent*, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  dragging_ = true;
  // Offset of the pointer from the form's corner. With the form at (100, 100) and the pointer at
  // (130, 110) it is (30, 10); a pointer at (150, 120) then moves the form to (120, 110).
  dragPoint_ = QCursor::pos() - pos();
}

void TfrmCalculator::DragMouseMove(TComponent*, TShiftState, int, int) {
  if (dragging_) move(QCursor::pos() - dragPoint_);
}

void TfrmCalculator::DragMouseUp(TComponent*, TMouseButton Button, TShiftState, int, int) {
  if (Button == mbLeft) dragging_ = false;
}

}  // namespace norvik
