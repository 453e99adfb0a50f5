#pragma once

// The coach's tips: when a tip applies to the focused control, the tip
// stored for it in Coach.db, the tip window TfrmCoachMemo, and the place the
// user dragged the window to, remembered for that control.

#include <QPointer>
#include <string>
#include <string_view>

#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "shell/coach_sizing.h"

namespace norvik {

class TTesselTable;

// What the coach knows of the focused control.
struct TCoachFocus {
  bool CoachOn = false;
  std::string FormName;
  std::string ControlName;
  bool ControlIsForm = false;
  bool ControlIsPanel = false;
  // The tip editor, the tip window, the splash or the main window.
  bool CoachOwnForm = false;
};
// True only for a named control (not a panel) of a named form whose name
// begins with "frm" in any case, while the coach is on.
bool ufCoachApplies(const TCoachFocus& Focus);
// The key of a control's tip: form name, one blank, control name.
std::string ufCoachKey(std::string_view FormName, std::string_view ControlName);

struct TCoachTip {
  bool Found = false;
  std::string Key;
  std::string Text;
  bool PosTag = false;
  TCoachRect Place;  // the stored window place when PosTag
};
// The tip stored under Key (letter case ignored); Found false when none.
TCoachTip ufFindCoachTip(TTesselTable& Coach, std::string_view Key);
// Remembers Place as the window's place for the tip stored under Key.
void upSaveCoachPosition(TTesselTable& Coach, std::string_view Key, const TCoachRect& Place);

class TfrmCoachMemo : public TForm {
  Q_OBJECT
 public:
  explicit TfrmCoachMemo(TComponent* AOwner);

  TPanel* pnlCoach;
  TImage* imgCoach;
  TMemo* dbmmoCoach;
  // Set by Esc: the next tip is not shown.
  bool SkipOnce = false;
  // The form and control whose tip is shown (or was last asked for).
  std::string FormName;
  std::string ControlName;
  QPointer<QWidget> FormWindow;
  QPointer<QWidget> ControlWindow;
  // Where a dragged place is remembered; the key of the shown tip.
  TTesselTable* Coach = nullptr;
  const std::string& Key() const { return key_; }
  bool Dragging() const { return dragging_; }
  bool PositionSaved() const { return positionSaved_; }

  // Shows Tip beside the control rectangle (screen co-ordinates) on a screen
  // of ScreenWidth by ScreenHeight.
  void upShowTip(const TCoachTip& Tip, const TCoachRect& Control, int ScreenWidth,
                 int ScreenHeight);
  // Remembers the window's place and size for the shown tip.
  void upSavePosition();
  // The tip editor, modal, for Key (adding or editing).
  void upEditTip(const std::string& Key, const std::string& Mode);

  void FormKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void dbmmoCoachKeyUp(TComponent* Sender, Word& Key, TShiftState Shift);
  void FormMouseDown(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormMouseMove(TComponent* Sender, TShiftState Shift, int X, int Y);
  void FormMouseUp(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

 private:
  void SkipAndHide(Word& Key);
  std::string key_;
  bool dragging_ = false;
  int dragX_ = 0;
  int dragY_ = 0;
  bool positionSaved_ = false;
};

}  // namespace norvik
