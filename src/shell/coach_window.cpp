/*
 * Finds tips in the Coach table and shows them in a borderless window that the user can drag.
 * ufFindCoachTip copies a row into a TCoachTip, and upShowTip sizes the window either from the
 * stored place or from the text and the control's rectangle. The mouse handlers share the drag
 * fields, and releasing the button writes the window's place back under the key of the last tip
 * shown. Coach must be set before a place can be saved or the editor opened. SkipOnce links the
 * keys that close a tip to the next call of upShowTip, which it cancels.
 */
#include "shell/coach_window.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "common/forms/form_free_guard.h"
#include "common/locale.h"
#include "common/program_settings.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/qt_text.h"
#include "shell/memo_form.h"

namespace norvik {

namespace {

constexpr int kPictureLeft = 10;
constexpr int kPictureSize = 39;

}  // namespace

bool ufCoachApplies(const TCoachFocus& Focus) {
  return Focus.CoachOn && !Focus.ControlIsForm && !Focus.CoachOwnForm && !Focus.FormName.empty() &&
         !Focus.ControlName.empty() && UpperCase(Focus.FormName.substr(0, 3)) == "FRM" &&
         !Focus.ControlIsPanel;
}

std::string ufCoachKey(std::string_view FormName, std::string_view ControlName) {
  return std::string(FormName) + " " + std::string(ControlName);
}

TCoachTip ufFindCoachTip(TTesselTable& Coach, std::string_view Key) {
  TCoachTip tip;
  // The table is opened on first use and left open for later searches.
  if (!Coach.Active()) Coach.Open();
  // Locate also moves the table to the row found, and the fields below are read from there.
  // Without a match the caller gets an empty tip with Found false.
  if (!Coach.Locate("Comp_Name", Variant(std::string(Key)), {loCaseInsensitive})) return tip;
  tip.Found = true;
  tip.Key = std::string(Key);
  tip.Text = Coach.FieldByName("Coach_Text")->AsString();
  tip.PosTag = Coach.FieldByName("Pos_Tag")->AsBoolean();
  if (tip.PosTag) {
    const int left = Coach.FieldByName("Pos_Left")->AsInteger();
    const int top = Coach.FieldByName("Pos_Top")->AsInteger();
    // The table holds width and height, the rectangle its edges: left 40 with width 200 gives
    // Right 240. upSaveCoachPosition does the reverse.
    tip.Place = {left, top, left + Coach.FieldByName("Pos_Width")->AsInteger(),
                 top + Coach.FieldByName("Pos_Height")->AsInteger()};
  }
  return tip;
}

void upSaveCoachPosition(TTesselTable& Coach, std::string_view Key, const TCoachRect& Place) {
  if (!Coach.Active()) Coach.Open();
  // A key without a row saves nothing; no row is added for it.
  if (!Coach.Locate("Comp_Name", Variant(std::string(Key)), {loCaseInsensitive})) return;
  // Fields can be set only in an edit or insert state, and a table already in one is left in it.
  if (Coach.State() != dsEdit && Coach.State() != dsInsert) Coach.Edit();
  // Without this flag ufFindCoachTip ignores the four numbers and the window goes beside the
  // control again.
  Coach.FieldByName("Pos_Tag")->SetAsBoolean(true);
  Coach.FieldByName("Pos_Top")->SetAsInteger(Place.Top);
  Coach.FieldByName("Pos_Left")->SetAsInteger(Place.Left);
  Coach.FieldByName("Pos_Width")->SetAsInteger(Place.Right - Place.Left);
  Coach.FieldByName("Pos_Height")->SetAsInteger(Place.Bottom - Place.Top);
  Coach.Post();
}

TfrmCoachMemo::TfrmCoachMemo(TComponent* AOwner) : TForm(AOwner, fsStayOnTop) {
  SetName("frmCoachMemo");
  SetBorderStyle(bsNone);
  SetKeyPreview(true);
  pnlCoach = MakeControl<TPanel>(this, this, "pnlCoach", 0, 0, 200, 60);
  pnlCoach->SetAlign(alClient);
  pnlCoach->SetColor(clWhite);
  imgCoach = MakeControl<TImage>(this, pnlCoach, "imgCoach", kPictureLeft, kPictureLeft,
                                 kPictureSize, kPictureSize);
  dbmmoCoach = MakeControl<TMemo>(this, pnlCoach, "dbmmoCoach", 2 * kPictureLeft + kPictureSize,
                                  kPictureLeft, 100, 40);
  dbmmoCoach->SetReadOnly(true);
  dbmmoCoach->SetWordWrap(true);
  dbmmoCoach->OnKeyUp = Handler(this, &TfrmCoachMemo::dbmmoCoachKeyUp);
  OnKeyDown = Handler(this, &TfrmCoachMemo::FormKeyDown);
  // The tip shows beside the control without taking the focus from it.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The picture, text and panel cover the form, so each gets the handlers too and a drag can start
  // on any of them.
  for (TControl* part : std::initializer_list<TControl*>{this, imgCoach, dbmmoCoach, pnlCoach}) {
    part->OnMouseDown = Handler(this, &TfrmCoachMemo::FormMouseDown);
    part->OnMouseMove = Handler(this, &TfrmCoachMemo::FormMouseMove);
    part->OnMouseUp = Handler(this, &TfrmCoachMemo::FormMouseUp);
  }
}

void TfrmCoachMemo::upShowTip(const TCoachTip& Tip, const TCoachRect& Control, int ScreenWidth,
                              int ScreenHeight) {
  // Used up by one call. Returning here leaves key_ and the text of the previous tip in place.
  if (SkipOnce) {
    SkipOnce = false;
    return;
  }
  // Set before the window shows, because a drag saves its place under this key.
  key_ = Tip.Key;
  positionSaved_ = false;
  dbmmoCoach->SetCaption(Tip.Text);
  const int memoLeft = 2 * kPictureLeft + kPictureSize;
  if (Tip.PosTag) {
    const TCoachRect& place = Tip.Place;
    SetBounds(place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top);
    // The text fills what the picture and margins leave: a window 200 wide gives 200 - 59 - 10 =
    // 131. The lower limit of 1 keeps the size positive for a very small stored place.
    dbmmoCoach->SetBounds(memoLeft, kPictureLeft, std::max(1, Width() - memoLeft - 10),
                          std::max(1, Height() - 20));
  } else {
    // The tip's font: the screen font of the language, 10 points.
    TFont font = dbmmoCoach->Font();
    font.Name = ufGetLanguageFont(ProgramSettings().gLanguage);
    font.Size = 10;
    // The font must be set before the metrics are taken, as they are read from the widget's own
    // font.
    dbmmoCoach->SetFont(font);
    const QFontMetrics metrics(dbmmoCoach->Widget()->font());
    const QString text = ToQString(Tip.Text);
    const TCoachTextArea area = ufCoachTextArea(
        static_cast<int>(text.size()), metrics.averageCharWidth(), metrics.height(),
        [&](int width) {
          // The rectangle is very tall so that only the width limits the wrapping. The wrapped
          // height divided by the line height is the number of lines, for example 48 / 16 = 3;
          // both limits of 1 guard against a zero height.
          const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                                     Qt::TextWordWrap, text);
          return std::max(1, wrapped.height() / std::max(1, metrics.height()));
        });
    QPlainTextEdit* memo = dbmmoCoach;
    const Qt::ScrollBarPolicy bars = area.ScrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    memo->setVerticalScrollBarPolicy(bars);
    memo->setHorizontalScrollBarPolicy(bars);
    memo->setFrameShape(area.ScrollBars ? QFrame::StyledPanel : QFrame::NoFrame);
    dbmmoCoach->SetBounds(memoLeft, kPictureLeft, area.Width, area.Height);
    const int width = memoLeft + area.Width + 10;
    // The picture sets the least height: a single line of 16 pixels still gives 39 + 20 = 59.
    const int height = std::max(kPictureSize, area.Height) + 20;
    const TCoachRect place = ufPlaceCoach(Control, width, height, ScreenWidth, ScreenHeight);
    SetBounds(place.Left, place.Top, width, height);
  }
  if (!Visible()) Show();
}

void TfrmCoachMemo::SkipAndHide(Word& Key) {
  // Set before Hide, so that a tip asked for because hiding moved the focus is already skipped.
  SkipOnce = true;
  Key = 0;
  Hide();
}

void TfrmCoachMemo::FormKeyDown(TComponent*, Word& Key, TShiftState) {
  if (Key == VK_ESCAPE) {
    // The tests on ControlWindow below hold even after its form is destroyed, since a QPointer
    // turns null with its widget.
    SkipAndHide(Key);
  } else if ((Key == VK_TAB || Key == VK_RETURN) && ControlWindow != nullptr) {
    // The user keeps working in the form the tip belongs to.
    QKeyEvent press(QEvent::KeyPress, Key == VK_TAB ? Qt::Key_Tab : Qt::Key_Return,
                    Qt::NoModifier);
    // sendEvent delivers at once, so an event on the stack is enough; a posted one would have to
    // outlive this function.
    QCoreApplication::sendEvent(ControlWindow.data(), &press);
    Key = 0;
  }
}

void TfrmCoachMemo::dbmmoCoachKeyUp(TComponent*, Word& Key, TShiftState) {
  // FormKeyDown passes Tab and Enter on when they are pressed; the release then arrives here and
  // closes the tip.
  if (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE) SkipAndHide(Key);
}

void TfrmCoachMemo::FormMouseDown(TComponent*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft) return;
  dragX_ = X;
  dragY_ = Y;
  dragging_ = true;
}

void TfrmCoachMemo::FormMouseMove(TComponent*, TShiftState, int X, int Y) {
  if (!dragging_) return;
  // X and Y count from the part under the mouse, which moves along with the window. Grabbed at 20
  // and now at 27, the window shifts by 7 and the grabbed point is under the pointer again, so
  // dragX_ and dragY_ stay as they are during the drag.
  SetBounds(Left() + X - dragX_, Top() + Y - dragY_, Width(), Height());
}

void TfrmCoachMemo::FormMouseUp(TComponent*, TMouseButton Button, TShiftState, int, int) {
  // A release counts only after a press on the window. A click without movement passes too and
  // stores the present place.
  if (Button != mbLeft || !dragging_) return;
  dragging_ = false;
  upSavePosition();
}

void TfrmCoachMemo::upSavePosition() {
  if (Coach == nullptr || key_.empty()) return;
  upSaveCoachPosition(*Coach, key_, {Left(), Top(), Left() + Width(), Top() + Height()});
  positionSaved_ = true;
}

void TfrmCoachMemo::upEditTip(const std::string& Key, const std::string& Mode) {
  if (Coach == nullptr) return;
  auto* editor = new TfrmMemo(this, *Coach, Key,
                              Mode == "Editing" ? TCoachEditMode::Editing : TCoachEditMode::Adding);
  // Created before ShowModal, so its destructor runs even when the dialog raises.
  TFormFreeGuard release(editor);
  editor->ShowModal();
}

}  // namespace norvik
