// The main window's coach: it follows the focused control, shows the tip
// stored for it beside the control, and takes the coach keys (F5 shows a
// hidden tip again; in developer mode Enter and Esc hide it, F7 adds a tip
// and F8 edits one).

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/message_service.h"
#include "shell/coach_window.h"
#include "shell/data_module.h"
#include "shell/main_window.h"

namespace norvik {

namespace {

// The first class word that fits the control, or empty when none does.
std::string ClassWord(const TControl& Control) {
  QWidget* widget = Control.Widget();
  if (qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QPlainTextEdit*>(widget) != nullptr ||
      qobject_cast<QTextEdit*>(widget) != nullptr) {
    return "TCustomEdit";
  }
  if (qobject_cast<QComboBox*>(widget) != nullptr) return "TCustomComboBox";
  // This test comes before the plain item view test, so a TDBGrid built on an item view gets the
  // cell word and its tip goes beside the current cell, not beside the whole grid.
  if (dynamic_cast<const TDBGrid*>(&Control) != nullptr) return "TDBGridCell";
  if (qobject_cast<QAbstractItemView*>(widget) != nullptr) return "TCustomGrid";
  // For an empty word upGetControlRect hides the window and leaves its rectangle at zero, so no
  // tip is shown.
  return {};
}

}  // namespace

TfrmCoachMemo* TfrmMain::CoachWindow() const { return coachWindow_.data(); }

TfrmCoachMemo& TfrmMain::EnsureCoachWindow() {
  if (coachWindow_.isNull()) {
    coachWindow_ = new TfrmCoachMemo(this);
    // The table is handed over at creation because the window's upSavePosition and upEditTip do
    // nothing while Coach is null.
    coachWindow_->Coach = dbm_.tblCoach;
  }
  return *coachWindow_;
}

void TfrmMain::HideCoachWindow() {
  if (!coachWindow_.isNull() && coachWindow_->Visible()) coachWindow_->Hide();
  // Cleared even when the window does not exist or is hidden already.
  tipShown_ = false;
}

bool TfrmMain::ufCoachApplies() const {
  TControl* control = Screen->ActiveControl();
  TForm* form = control != nullptr ? control->ParentForm() : nullptr;
  if (form == nullptr) return false;
  const std::string formName = form->Name();
  TCoachFocus focus;
  focus.CoachOn = coachOn_;
  focus.FormName = formName;
  focus.ControlName = control->Name();
  focus.ControlIsForm = dynamic_cast<TForm*>(control) != nullptr;
  focus.ControlIsPanel = dynamic_cast<TPanel*>(control) != nullptr;
  // Focus on the main window, the tip window itself, the tip editor or the splash must not start a
  // search for a tip.
  focus.CoachOwnForm = form == this || form == coachWindow_.data() || formName == "frmMemo" ||
                       formName == "frmSplash" || formName == "frmCoachMemo";
  // The namespace is needed here: inside the class the bare name finds this member, which takes no
  // argument.
  return norvik::ufCoachApplies(focus);
}

void TfrmMain::upActiveControlChange(TComponent* /*Sender*/) {
  // On false the window keeps its present state. On true both the active control and its form
  // exist, so the pointers below need no test.
  if (!ufCoachApplies()) return;
  TControl* control = Screen->ActiveControl();
  TForm* form = control->ParentForm();
  TfrmCoachMemo& tipWindow = EnsureCoachWindow();
  // The names are recorded before the search, so coming back to the same control neither searches
  // again nor reopens a tip the user has hidden. Only a change of control, or clearing the names,
  // gets past this line.
  if (tipWindow.FormName == form->Name() && tipWindow.ControlName == control->Name()) return;
  tipWindow.FormName = form->Name();
  tipWindow.FormWindow = form;
  tipWindow.ControlName = control->Name();
  tipWindow.ControlWindow = control->Widget();
  const TCoachTip tip = ufFindCoachTip(*dbm_.tblCoach, ufCoachKey(form->Name(), control->Name()));
  if (!tip.Found) {
    // Lets F7 offer to add a tip for this control; a control that has one resets it below.
    noTip_ = true;
    HideCoachWindow();
    return;
  }
  noTip_ = false;
  TCoachRect rect = tip.Place;
  // Only a tip without a stored place is measured against the control. A stored place passes
  // through as it is.
  if (!tip.PosTag) upGetControlRect(control->Name(), ClassWord(*control), rect);
  // Zero width means that no rectangle could be worked out; the window is then not shown for this
  // control.
  if (rect.Right == rect.Left) return;
  tipWindow.upShowTip(tip, rect, Screen->Width(), Screen->Height());
  // Read back from the window, because upShowTip returns without showing anything when SkipOnce is
  // set.
  tipShown_ = tipWindow.Visible();
  // The user keeps typing in the form.
  if (control->CanFocus() && !control->Focused()) control->SetFocus();
}

void TfrmMain::upGetControlRect(const std::string& ControlName, const std::string& ClassWord,
                                TCoachRect& Rect) {
  // Zeroed first, so every early return below leaves Left equal to Right, which
  // upActiveControlChange takes as no place.
  Rect = {};
  TControl* control = Screen->ActiveControl();
  TForm* form = control != nullptr ? control->ParentForm() : nullptr;
  auto* found = form != nullptr ? dynamic_cast<TControl*>(form->FindComponent(ControlName)) : nullptr;
  if (found == nullptr) {
    MessageDlg("For Developer only: Component " + ControlName + " not found", mtInformation,
               {mbOK}, 0);
    return;
  }
  const std::string word = UpperCase(ClassWord);
  QRect local;
  if (word == "TCUSTOMEDIT" || word == "TCUSTOMCOMBOBOX" || word == "TCUSTOMGRID") {
    local = QRect(0, 0, found->Width(), found->Height());
  } else if (word == "TDBGRIDCELL") {
    auto* view = qobject_cast<QAbstractItemView*>(found->Widget());
    local = view->visualRect(view->currentIndex());
    // A grid without a current cell gives an invalid rectangle; the whole control then stands in
    // for the cell.
    if (!local.isValid()) local = QRect(0, 0, found->Width(), found->Height());
    // visualRect counts from the viewport, which headers and frame can push away from the view's
    // corner. Adding the viewport's position gives the co-ordinates of the view that mapToGlobal
    // expects.
    local.translate(view->viewport()->pos());
  } else {
    HideCoachWindow();
    return;
  }
  // Screen co-ordinates of the control itself, wherever it is nested.
  const QPoint topLeft = found->Widget()->mapToGlobal(local.topLeft());
  // Right and Bottom are one past the last pixel, unlike QRect::right(): a control at 100 that is
  // 80 wide gives Right 180, so Right minus Left is the width.
  Rect = {topLeft.x(), topLeft.y(), topLeft.x() + local.width(), topLeft.y() + local.height()};
}

void TfrmMain::upCoachKeyUp(Word& Key) {
  TControl* control = Screen->ActiveControl();
  TForm* form = control != nullptr ? control->ParentForm() : nullptr;
  if (form == nullptr) return;
  if (Key == VK_F5) {
    // The window comes back with the text and place it already had; the table is not searched. F5
    // is handled ahead of the developer mode test, so every user has it.
    if (!coachWindow_.isNull() && !coachWindow_->Visible()) {
      coachWindow_->Show();
      tipShown_ = true;
      if (control->CanFocus()) control->SetFocus();
    }
    Key = 0;
    return;
  }
  if (!ProgramSettings().gDeveloperMode) return;
  if (Key == VK_RETURN || Key == VK_ESCAPE) {
    HideCoachWindow();
    Key = 0;
  } else if (Key == VK_F7 && noTip_) {
    // The key is built before the question opens, so it names the control that had the focus when
    // F7 arrived.
    const std::string key = ufCoachKey(form->Name(), control->Name());
    TfrmCoachMemo& tipWindow = EnsureCoachWindow();
    if (MessageDlg("For Developer only: Add new Coach record?", mtConfirmation, {mbYes, mbNo}, 0) ==
        mrYes) {
      tipWindow.upEditTip(key, "Adding");
    }
    // Cleared whatever the answer, so F7 asks once and then waits until a search for another
    // control's tip fails.
    noTip_ = false;
  } else if (Key == VK_F8) {
    EnsureCoachWindow().upEditTip(ufCoachKey(form->Name(), control->Name()), "Editing");
  }
}

void TfrmMain::mnuShowCoachClick(TComponent* /*Sender*/) {
  TMenuItem* coach = MenuItem("mnuShowCoach");
  if (coach->Checked()) {
    coach->SetChecked(false);
    coachOn_ = false;
    coach->SetCaption(ufTranslateText("Show Coach"));
    HideCoachWindow();
    // Switched on again, the coach starts afresh with the focused control.
    if (!coachWindow_.isNull()) {
      // Empty names cannot equal those of the focused control, so the early return in
      // upActiveControlChange is not taken.
      coachWindow_->FormName.clear();
      coachWindow_->ControlName.clear();
    }
  } else {
    coach->SetChecked(true);
    // Must be set before the call below, since ufCoachApplies reads it.
    coachOn_ = true;
    coach->SetCaption(ufTranslateText("Hide Coach"));
    upActiveControlChange(this);
  }
}

}  // namespace norvik
