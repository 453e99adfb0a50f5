#pragma once

// TfrmCalculator: the borderless pop-up calculator of the number edits and
// the grid's in-cell calculator. Eighteen buttons (digits, the four
// operators, sign, separator, C and =) send their key in their Tag to the
// calculator's state machine, as typed keys do; Enter is "=", Esc cancels.
// OK accepts the number shown; while the display shows "Error" or
// "Overflow" there is no number, and OK acts as Cancel.

#include <QPoint>

#include "common/calculator_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TfrmCalculator : public TForm {
  Q_OBJECT
 public:
  explicit TfrmCalculator(TComponent* AOwner);

  // Places the form at Rect (unless it is centred on the screen), shows
  // Value and runs the form modally; OK sets Value to the number shown.
  bool ufExecute(double& Value, const TRect& Rect);
  // Handles one key as a button press or typed key would.
  void upKey(char Key);
  const TCalculatorEngine& Engine() const { return engine_; }
  // Error beeps given so far.
  int BeepCount() const { return beeps_; }

  TPanel* BottomPanel;
  TPanel* MainPanel;
  TButton* Button0;
  TButton* Button1;
  TButton* Button2;
  TButton* Button3;
  TButton* Button4;
  TButton* Button5;
  TButton* Button6;
  TButton* Button7;
  TButton* Button8;
  TButton* Button9;
  TButton* ButtonAdd;
  TButton* ButtonSub;
  TButton* ButtonMult;
  TButton* ButtonDiv;
  TButton* ButtonSign;
  TButton* ButtonComma;
  TButton* ButtonC;
  TButton* ButtonEq;
  TBitBtn* okBtn;
  TBitBtn* cancelBtn;
  TPanel* DisplayPanel;
  TPanel* Panel3;
  TLabel* resultLabel;

  void ButtonClick(TComponent* Sender);
  void FormKeyPress(TComponent* Sender, char& Key);
  void FormActivate(TComponent* Sender);
  void okBtnClick(TComponent* Sender);
  void DragMouseDown(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DragMouseMove(TComponent* Sender, TShiftState Shift, int X, int Y);
  void DragMouseUp(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

 private:
  void ShowDisplay();
  TCalculatorEngine engine_;
  int beeps_ = 0;
  bool dragging_ = false;
  QPoint dragPoint_;
};

}  // namespace norvik
