/*
 * Asks the user for one criterion value and writes it to the current criteria row of the calling
 * form. The dialogs share TScopeDialog, which turns CallerKind and Tag into that row's table,
 * reads the present value with TargetValue and stores a new one through WriteTarget. CallerKind,
 * Tag and FieldKind must therefore be set before a dialog is shown. The OK handlers write first
 * and set the modal result last, while Cancel closes without touching the row.
 */
#include "reporting/forms/scope_dialogs.h"

#include <algorithm>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/scope_callers.h"
#include "reporting/scope_values.h"

namespace norvik {

namespace {

std::string ScopeText(std::string_view Text) { return ufTranslateText(Text); }

void ScopeError(const std::string& Message) { MessageDlg(Message, mtError, {mbOK}, 0); }

// A date edit of the date dialog: leaving it with a text that is not a date
// of the company format says so, empties it and keeps the focus in it.
class TScopeDateEdit : public TcDateEdit {
 public:
  using TcDateEdit::TcDateEdit;
  // Whether an empty text is checked too.
  bool CheckEmpty = true;

 protected:
  // Hidden and disabled edits are not checked, which matters for the as-of dialog: its second date
  // edit is hidden.
  void DoExit() override {
    std::string text = Text();
    if ((CheckEmpty || !Trim(text).empty()) && Enabled() && Visible() &&
        !ufCheckDateText(text, ProgramSettings().gDateFormat)) {
      MessageDlg(ScopeText("Invalid date input!"), mtInformation, {mbOK}, 0);
      Clear();
      // EAbort stops the exit, so the focus does not move on. It is the platform's silent
      // exception, and the user has already seen the message.
      throw EAbort();
    }
    // Goes straight to TEdit, passing over any exit handling of TcDateEdit, since the text has
    // been checked here.
    TEdit::DoExit();
  }
};

}  // namespace

// ---- TScopeDialog -------------------------------------------------------------------------

TScopeDialog::TScopeDialog(TComponent* AOwner, const char* Name, int Width, int Height) : TForm(AOwner) {
  SetName(Name);
  SetCaption("Scope");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(Width);
  SetClientHeight(Height);
  lblCaption = MakeControl<TLabel>(this, this, "lblCaption", 16, 10, Width - 32, 17);
  // The call is made at click time, so it reaches the OK handler of the derived dialog.
  btnOK = MakeControl<TButton>(this, this, "btnOK", 0, 0, 80, 27, [this](TComponent* Sender) { btnOKClick(Sender); });
  btnOK->SetCaption("&OK");
  btnOK->SetDefault(true);
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", 0, 0, 80, 27);
  btnCancel->SetCaption("&Cancel");
  btnCancel->SetCancel(true);
  // The modal result alone closes the dialog, so Cancel needs no handler.
  btnCancel->SetModalResult(mrCancel);
  PlaceButtons(Height - 37, Width);
  // Translation waits for OnCreate because the derived constructors have not added their controls
  // yet when this constructor runs.
  OnCreate = [this](TComponent*) { upTranslateForm(this); };
}

void TScopeDialog::SetLabelText(const std::string& Text) { lblCaption->SetCaption(Text); }

void TScopeDialog::PlaceButtons(int Top, int Width) {
  // In a dialog 464 wide OK starts at 280 and Cancel at 368, which leaves 8 between them and 16 at
  // the right edge.
  btnOK->SetBounds(Width - 184, Top, 80, 27);
  btnCancel->SetBounds(Width - 96, Top, 80, 27);
}

// Looked up afresh on each use and not kept, so a slot that has been freed meanwhile gives nullptr
// and not a stale table.
TDataSet* TScopeDialog::Target() const { return ufScopeTarget(CallerKind, static_cast<int>(Tag())); }

bool TScopeDialog::ReportCaller() const { return CallerKind == kReportCaller; }

bool TScopeDialog::ReportOrGraphCaller() const { return ReportCaller() || CallerKind == kGraphCaller; }

// A missing slot, a closed table and an empty table all give an empty text, so callers cannot tell
// them from an empty value.
std::string TScopeDialog::TargetValue() const {
  TDataSet* target = Target();
  if (target == nullptr || !target->Active() || target->IsEmpty()) return {};
  return target->FieldByName("RscParaMemo")->AsString();
}

// Runs Assign between Edit and Post, so the fields it sets are stored together as one change.
// Without an active, filled table Assign is not called and nothing is reported.
void TScopeDialog::WriteTarget(const std::function<void(TDataSet&)>& Assign) {
  TDataSet* target = Target();
  if (target == nullptr || !target->Active() || target->IsEmpty()) return;
  target->Edit();
  Assign(*target);
  target->Post();
}

// ---- TfilterEditFrm --------------------------------------------------------------------------

TfilterEditFrm::TfilterEditFrm(TComponent* AOwner) : TScopeDialog(AOwner, "filterEditFrm", 465, 296) {
  // Describes one line of the dialog. The double pointers refer to the form's own control fields,
  // so the loop below can create each control and store it in its field.
  struct TRow {
    int Operator;
    TRadioButton** Button;
    const char* ButtonName;
    const char* Caption;
    TEdit** First;
    const char* FirstName;
    TEdit** Second;
    const char* SecondName;
  };
  // Top to bottom: 7, 1, 2, 3, 4, 5, 6.
  const TRow rows[] = {
      {soEqual, &EditEqualRbn, "EditEqualRbn", "Equal to", &EditEqualEdit, "EditEqualEdit", nullptr, nullptr},
      {soGreater, &EditGtrbn, "EditGtrbn", "Greater than", &EditGtedit, "EditGtedit", nullptr, nullptr},
      {soLesser, &EditLtRbn, "EditLtRbn", "Lesser Than", &EditLtEdit, "EditLtEdit", nullptr, nullptr},
      {soBetween, &EditBtwRbn, "EditBtwRbn", "in Between", &EditBtwstartEdit, "EditBtwstartEdit", &EditBtwEndEdit,
       "EditBtwEndEdit"},
      {soNotBetween, &EditNBtwRbn, "EditNBtwRbn", "Not in Between", &EditNBtwStartEdit, "EditNBtwStartEdit",
       &EditNBtwEndEdit, "EditNBtwEndEdit"},
      {soFollowing, &EditFlwRbn, "EditFlwRbn", "The following", &EditFlwEdit, "EditFlwEdit", nullptr, nullptr},
      {soNotFollowing, &EditNflwRbn, "EditNflwRbn", "Not the following", &EditNflwEdit, "EditNflwEdit", nullptr,
       nullptr},
  };
  int top = 36;
  for (const TRow& row : rows) {
    // A local copy for the handlers to capture; the rows array is gone by the time they run.
    const int op = row.Operator;
    auto* button = MakeControl<TRadioButton>(this, this, row.ButtonName, 16, top, 130, 22,
                                             [this, op](TComponent*) { OperatorClick(op); });
    button->SetCaption(row.Caption);
    *row.Button = button;
    // The list operators take one long edit. It ends at 150 + 295 = 445, the same right edge as
    // the second edit of a range, 320 + 125.
    const bool wide = op == soFollowing || op == soNotFollowing;
    auto* first = MakeControl<TEdit>(this, this, row.FirstName, 150, top, wide ? 295 : 125, 22);
    *row.First = first;
    TEdit* second = nullptr;
    if (row.Second != nullptr) {
      MakeControl<TLabel>(this, this, std::string(row.SecondName) + "And", 282, top + 3, 30, 17)->SetCaption("and");
      second = MakeControl<TEdit>(this, this, row.SecondName, 320, top, 125, 22);
      *row.Second = second;
    }
    // Both edits of a range share the handlers of their operator; the second is null for the other
    // operators.
    for (TEdit* edit : {first, second}) {
      if (edit == nullptr) continue;
      edit->OnKeyDown = [this, op](TComponent*, Word& Key, TShiftState) { EditKeyDown(op, Key); };
      edit->OnEnter = [this, op](TComponent*) { lblNote->SetVisible(op == soFollowing || op == soNotFollowing); };
    }
    // The order of this vector is the order on the screen, and EditKeyDown relies on it to find
    // the neighbouring button.
    operators_.push_back({op, button, first, second});
    top += 30;
  }
  // The seven rows start at 36 and lie 30 apart, so top is now 246 and the note stands at 248,
  // under the last row.
  lblNote = MakeControl<TLabel>(this, this, "lblNote", 150, top + 2, 295, 17);
  lblNote->SetCaption("(Note: Seperate each entry with a comma.)");
  lblNote->Hide();
  OnShow = Handler(this, &TfilterEditFrm::FormShow);
}

// The pointer leads into operators_, which is filled in the constructor and not changed by the
// other methods here. An unknown operator gives nullptr.
const TfilterEditFrm::TOperatorControls* TfilterEditFrm::Controls(int Operator) const {
  for (const TOperatorControls& controls : operators_) {
    if (controls.Operator == Operator) return &controls;
  }
  return nullptr;
}

void TfilterEditFrm::FormShow(TComponent*) {
  // Texts have an order but no size, so the two comparisons get other words. setCriteria passes
  // the button's caption on, so the new words also reach the criterion builder.
  if (FieldKind == "STRING") {
    EditGtrbn->SetCaption(ScopeText("After"));
    EditLtRbn->SetCaption(ScopeText("Before"));
  }
  // The dialog never shows the criterion's present value: every operator
  // starts empty and "The following" is chosen.
  for (const TOperatorControls& controls : operators_) ButtonGrayOut(controls.Operator);
  // Set before ButtonUnGray checks the button: if that raises a click, OperatorClick sees the
  // operator as current and does nothing.
  CurrentOperator = soFollowing;
  ButtonUnGray(soFollowing);
}

void TfilterEditFrm::ButtonGrayOut(int Operator) {
  const TOperatorControls* controls = Controls(Operator);
  if (controls == nullptr) return;
  for (TEdit* edit : {controls->First, controls->Second}) {
    if (edit == nullptr) continue;
    // The text is dropped too, so what was typed for one operator is lost when the user picks
    // another.
    edit->Clear();
    edit->SetColor(clGray);
    edit->SetEnabled(false);
  }
}

// Makes one operator usable: its edits are enabled, its button is checked and the first edit gets
// the focus. It does not grey the previous operator; the caller has to do that first.
void TfilterEditFrm::ButtonUnGray(int Operator) {
  const TOperatorControls* controls = Controls(Operator);
  if (controls == nullptr) return;
  for (TEdit* edit : {controls->First, controls->Second}) {
    if (edit == nullptr) continue;
    // Must come before the focus is set below, since a disabled edit cannot take it.
    edit->SetEnabled(true);
    edit->SetColor(clWindow);
  }
  if (!controls->Button->Checked()) controls->Button->SetChecked(true);
  lblNote->SetVisible(Operator == soFollowing || Operator == soNotFollowing);
  if (controls->First->CanFocus()) controls->First->SetFocus();
}

void TfilterEditFrm::OperatorClick(int Operator) {
  const TOperatorControls* controls = Controls(Operator);
  // Ignores the click of a button that is not checked and a click on the operator already chosen,
  // which would otherwise clear the text just typed.
  if (controls == nullptr || !controls->Button->Checked() || Operator == CurrentOperator) return;
  // The old operator is greyed while CurrentOperator still names it.
  ButtonGrayOut(CurrentOperator);
  CurrentOperator = Operator;
  ButtonUnGray(Operator);
}

// The up and down arrows leave the edit for the radio button of the neighbouring line; other keys
// pass through unchanged.
void TfilterEditFrm::EditKeyDown(int Operator, Word& Key) {
  if (Key != VK_UP && Key != VK_DOWN) return;
  // The ring of the buttons from top to bottom: 7, 1, 2, 3, 4, 5, 6, 7.
  const auto at = std::find_if(operators_.begin(), operators_.end(),
                               [Operator](const TOperatorControls& Controls) { return Controls.Operator == Operator; });
  if (at == operators_.end()) return;
  const auto count = static_cast<std::ptrdiff_t>(operators_.size());
  const std::ptrdiff_t index = at - operators_.begin();
  // Adding count - 1 steps back without a negative remainder. With seven lines, Up on the first
  // gives (0 + 6) % 7 = 6, the last, and Down on the last gives (6 + 1) % 7 = 0, the first.
  const std::ptrdiff_t next = (index + (Key == VK_DOWN ? 1 : count - 1)) % count;
  // Marks the key as used, so the edit does not act on it as well.
  Key = 0;
  TRadioButton* button = operators_[static_cast<std::size_t>(next)].Button;
  if (button->CanFocus()) button->SetFocus();
}

// Returns false for a text that does not fit the kind. The error box appears only if the check
// supplies a message; otherwise the refusal is silent.
bool TfilterEditFrm::ufErrTypeChecking(const std::string& Text, const std::string& Kind) {
  std::string message;
  if (ufScopeTypeCheck(Text, Kind, message)) return true;
  if (!message.empty()) ScopeError(message);
  return false;
}

// Collects the chosen operator, its texts and captions into one entry, lets ufGenericCriterion
// judge it and stores the outcome. Only the edits of CurrentOperator are read; the others are
// empty and disabled.
void TfilterEditFrm::setCriteria() {
  const TOperatorControls* controls = Controls(CurrentOperator);
  if (controls == nullptr) return;
  TGenericEntry entry;
  entry.Operator = CurrentOperator;
  entry.Kind = FieldKind;
  entry.First = controls->First->Text();
  if (controls->Second != nullptr) entry.Second = controls->Second->Text();
  entry.Caption = controls->Button->Caption();
  entry.AndCaption = ScopeText("and");
  const TGenericResult result = ufGenericCriterion(entry);
  if (!result.Message.empty()) ScopeError(result.Message);
  // The result may carry a changed form of the input. It is put back in the edits only where one
  // was given, and an absent value leaves the edit alone.
  if (result.ShownFirst) controls->First->SetText(*result.ShownFirst);
  if (result.ShownSecond && controls->Second != nullptr) controls->Second->SetText(*result.ShownSecond);
  // A refused entry empties the criterion: the selection form turns it
  // back into "All".
  if (!ReportOrGraphCaller()) return;
  // The operator code is stored next to the value, because the same text means something else for
  // "Equal to" than for "Greater than".
  WriteTarget([&](TDataSet& Row) {
    Row.FieldByName("RscParaMemo")->SetAsString(result.Value);
    Row.FieldByName("RscFieldDes")->SetAsString(result.Description);
    Row.FieldByName("RscFieldDesBak")->SetAsString(result.Description);
    Row.FieldByName("RscOperator")->SetAsString(result.Code);
  });
}

// Closes the dialog whatever setCriteria found, so a refused entry is not corrected here but shows
// up in the criteria grid.
void TfilterEditFrm::btnOKClick(TComponent*) {
  setCriteria();
  SetModalResult(mrOk);
}

// ---- TfrmFltBool ---------------------------------------------------------------------------

TfrmFltBool::TfrmFltBool(TComponent* AOwner) : TScopeDialog(AOwner, "frmFltBool", 464, 131) {
  EditValue = MakeControl<TEdit>(this, this, "EditValue", 16, 36, 432, 22);
  // Enter confirms straight from the edit. Clearing the key keeps it from being handled a second
  // time after OK has run.
  EditValue->OnKeyDown = [this](TComponent*, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    btnOKClick(EditValue);
  };
  OnShow = Handler(this, &TfrmFltBool::FormShow);
}

// The old value is not offered for editing; each visit starts with an empty edit that has the
// focus.
void TfrmFltBool::FormShow(TComponent*) {
  EditValue->Clear();
  SetActiveControl(EditValue);
  if (EditValue->CanFocus()) EditValue->SetFocus();
}

void TfrmFltBool::btnOKClick(TComponent*) {
  // The outcome depends on the kind and on whether a report is the caller, so the same text can be
  // treated differently for a graph.
  const TSingleValueResult result =
      ufSingleValue(FieldKind, EditValue->Text(), lblCaption->Caption(), ReportCaller(), ScopeText);
  // Shown before the action is carried out, so that the focus goes back to the edit after the
  // message box has closed.
  if (!result.Message.empty()) ScopeError(result.Message);
  switch (result.Action) {
    // No modal result is set, which keeps the dialog open for another try.
    case TSingleValueAction::StayOpen:
      if (EditValue->CanFocus()) EditValue->SetFocus();
      return;
    case TSingleValueAction::CloseWithoutWriting:
      // Reported as a cancel, since the row keeps its old value.
      SetModalResult(mrCancel);
      return;
    case TSingleValueAction::Write:
      WriteTarget([&](TDataSet& Row) {
        Row.FieldByName("RscParaMemo")->SetAsString(result.Value);
        Row.FieldByName("RscFieldDes")->SetAsString(result.Description);
        Row.FieldByName("RscFieldDesBak")->SetAsString(result.Description);
      });
      SetModalResult(mrOk);
      return;
  }
}

// ---- Tfrmfilterdate ------------------------------------------------------------------------

Tfrmfilterdate::Tfrmfilterdate(TComponent* AOwner) : TScopeDialog(AOwner, "frmfilterdate", 464, 131) {
  lblFrom = MakeControl<TLabel>(this, this, "lblFrom", 16, 43, 40, 17);
  lblFrom->SetCaption("from");
  cDEFromDate = MakeControl<TScopeDateEdit>(this, this, "cDEFromDate", 60, 40, 150, 22);
  lblTo = MakeControl<TLabel>(this, this, "lblTo", 236, 43, 30, 17);
  lblTo->SetCaption("to");
  auto* toEdit = MakeControl<TScopeDateEdit>(this, this, "cDEToDate", 270, 40, 150, 22);
  // The second date may be left empty, while an empty first date is refused when the user leaves
  // that edit.
  toEdit->CheckEmpty = false;
  cDEToDate = toEdit;
  OnShow = Handler(this, &Tfrmfilterdate::FormShow);
}

void Tfrmfilterdate::FormShow(TComponent*) {
  const TDateFormat format = ProgramSettings().gDateFormat;
  for (TcDateEdit* edit : {cDEFromDate, cDEToDate}) {
    // The format is set before the text, so that the edit and today's date agree on it.
    edit->SetrDateFormat(format);
    edit->SetText(ufTodayText(format));
  }
  // A single date needs no range, so the second edit and both range labels go. The remaining edit
  // moves to 158, about the middle of the dialog: (464 - 150) / 2 = 157.
  if (FieldKind == "ASOFDATE") {
    cDEToDate->Hide();
    lblFrom->Hide();
    lblTo->Hide();
    cDEFromDate->SetLeft(158);
    lblCaption->SetLeft(56);
  }
  if (cDEFromDate->CanFocus()) cDEFromDate->SetFocus();
}

// Stores the two texts as typed, joined by a comma without a space: A and B give the value "A,B".
// With an empty second date the value ends in the comma. The description uses the captions of the
// two labels, so it reads as they do on the screen.
void Tfrmfilterdate::upPassBackDate() {
  const std::string from = cDEFromDate->Text();
  const std::string to = cDEToDate->Text();
  const std::string description = lblFrom->Caption() + " " + from + " " + lblTo->Caption() + " " + to;
  WriteTarget([&](TDataSet& Row) {
    Row.FieldByName("RscParaMemo")->SetAsString(from + "," + to);
    Row.FieldByName("RscFieldDes")->SetAsString(description);
    Row.FieldByName("RscFieldDesBak")->SetAsString(description);
  });
}

// One text serves as value and as description. The hidden second edit still holds today's date but
// is not read.
void Tfrmfilterdate::upPassBackAsOfDate() {
  const std::string date = cDEFromDate->Text();
  WriteTarget([&](TDataSet& Row) {
    Row.FieldByName("RscParaMemo")->SetAsString(date);
    Row.FieldByName("RscFieldDes")->SetAsString(date);
    Row.FieldByName("RscFieldDesBak")->SetAsString(date);
  });
}

void Tfrmfilterdate::btnOKClick(TComponent*) {
  // Only the report and graph catalogs are accepted as callers. For another kind the user gets a
  // message, nothing is written and the dialog still closes.
  if (!ReportOrGraphCaller()) {
    ShowMessage(ScopeText("ParentForm Error"));
  } else if (FieldKind == "ASOFDATE") {
    upPassBackAsOfDate();
  } else {
    upPassBackDate();
  }
  SetModalResult(mrOk);
}

// ---- TfilterYNFrm --------------------------------------------------------------------------

TfilterYNFrm::TfilterYNFrm(TComponent* AOwner) : TScopeDialog(AOwner, "filterYNFrm", 359, 170) {
  rbInclude = MakeControl<TRadioButton>(this, this, "rbInclude", 24, 40, 320, 22);
  rbInclude->SetCaption("Include accounts with zero balance");
  rbExclude = MakeControl<TRadioButton>(this, this, "rbExclude", 24, 70, 320, 22);
  rbExclude->SetCaption("Exclude accounts with zero balance");
  OnShow = Handler(this, &TfilterYNFrm::FormShow);
}

void TfilterYNFrm::FormShow(TComponent*) {
  // Only an exact "Y" selects the first button. An empty value, or a slot without a row, falls to
  // the second, so one of the two is checked from the start.
  if (TargetValue() == "Y") {
    rbInclude->SetChecked(true);
  } else {
    rbExclude->SetChecked(true);
  }
}

// Writes for the report catalog only; with a graph as caller OK closes the dialog and leaves the
// row alone.
void TfilterYNFrm::upSetCriteria() {
  if (!ReportCaller()) return;
  const bool include = rbInclude->Checked();
  // Taken from the button, so the criteria grid shows the same wording as the dialog.
  const std::string description = include ? rbInclude->Caption() : rbExclude->Caption();
  WriteTarget([&](TDataSet& Row) {
    Row.FieldByName("RscParaMemo")->SetAsString(include ? "Y" : "N");
    Row.FieldByName("RscFieldDes")->SetAsString(description);
    Row.FieldByName("RscFieldDesBak")->SetAsString(description);
  });
}

void TfilterYNFrm::btnOKClick(TComponent*) {
  upSetCriteria();
  SetModalResult(mrOk);
}

// ---- TfilterYN3Frm -------------------------------------------------------------------------

TfilterYN3Frm::TfilterYN3Frm(TComponent* AOwner) : TScopeDialog(AOwner, "filterYN3Frm", 359, 170) {
  // The question stands on the check box, set through SetCheckCaption, so the common label would
  // only repeat it.
  lblCaption->Hide();
  chkValue = MakeControl<TCheckBox>(this, this, "chkValue", 24, 50, 320, 22);
  OnShow = Handler(this, &TfilterYN3Frm::FormShow);
}

void TfilterYN3Frm::SetCheckCaption(const std::string& Text) { chkValue->SetCaption(Text); }

// Anything but an exact "Y", including no value at all, leaves the box unticked.
void TfilterYN3Frm::FormShow(TComponent*) { chkValue->SetChecked(TargetValue() == "Y"); }

// Stores "Y" or "N" as the value and the translated word "OK" or "Cancel" as the description. Only
// the report catalog is served.
void TfilterYN3Frm::setCriteria() {
  if (!ReportCaller()) return;
  const bool convert = chkValue->Checked();
  const std::string description = ScopeText(convert ? "OK" : "Cancel");
  WriteTarget([&](TDataSet& Row) {
    Row.FieldByName("RscParaMemo")->SetAsString(convert ? "Y" : "N");
    Row.FieldByName("RscFieldDes")->SetAsString(description);
    Row.FieldByName("RscFieldDesBak")->SetAsString(description);
  });
}

void TfilterYN3Frm::btnOKClick(TComponent*) {
  setCriteria();
  SetModalResult(mrOk);
}

// ---- TfrmFltNumber -------------------------------------------------------------------------

TfrmFltNumber::TfrmFltNumber(TComponent* AOwner) : TScopeDialog(AOwner, "frmFltNumber", 359, 170) {
  // Replaces the fixed border of the base class. Because the size can change, the controls are
  // placed by FormResize and not by fixed coordinates.
  SetBorderStyle(bsSizeable);
  pnlRight = MakeControl<TPanel>(this, this, "pnlRight", 0, 0, 110, 170);
  pnlRight->SetAlign(alRight);
  pnlRight->SetBevelOuter(bvNone);
  pnlLeft = MakeControl<TPanel>(this, this, "pnlLeft", 0, 0, 249, 170);
  pnlLeft->SetAlign(alClient);
  pnlLeft->SetBevelOuter(bvNone);
  // The label and the two buttons come from the base class, which put them on the form itself.
  // They move to the panels so that their positions count from the panel's corner.
  lblCaption->SetParent(pnlLeft);
  lblCaption->SetCaption("Department");
  cboNumber = MakeControl<TComboBox>(this, pnlLeft, "cboNumber", 0, 0, 120, 22);
  cboNumber->SetStyle(csDropDownList);
  // The position in the list is the number less one, and FormShow relies on this.
  for (int n = 1; n <= 9; ++n) cboNumber->Items().Add(std::to_string(n));
  cboNumber->SetDropDownCount(9);
  // Only the arrow keys move the choice.
  cboNumber->OnKeyDown = [](TComponent*, Word& Key, TShiftState) {
    if (Key != VK_UP && Key != VK_DOWN) Key = 0;
  };
  cboNumber->OnKeyPress = [](TComponent*, char& Key) { Key = 0; };
  btnOK->SetParent(pnlRight);
  btnCancel->SetParent(pnlRight);
  OnShow = Handler(this, &TfrmFltNumber::FormShow);
  OnResize = Handler(this, &TfrmFltNumber::FormResize);
  // Comes last because it places controls that must all exist by then.
  FormResize(this);
}

void TfrmFltNumber::FormResize(TComponent*) {
  // The panels have to take their new size first; otherwise the widths and heights read below
  // would be those from before the resize.
  AlignControls();
  const int leftWidth = pnlLeft->Width();
  const int leftHeight = pnlLeft->Height();
  // In a left panel of 249 by 170 the label goes to (249 - 120) / 2 = 64 and 170 / 2 - 32 = 53,
  // and the box under it to 74.
  lblCaption->SetBounds((leftWidth - 120) / 2, leftHeight / 2 - 32, 120, 17);
  cboNumber->SetBounds((leftWidth - 120) / 2, leftHeight / 2 - 11, 120, 22);
  const int rightWidth = pnlRight->Width();
  const int rightHeight = pnlRight->Height();
  // The buttons are centred on the upper and lower quarter of the right panel. At a height of 170
  // their tops are 42 - 13 = 29 and 127 - 13 = 114.
  btnOK->SetBounds((rightWidth - 80) / 2, rightHeight / 4 - 13, 80, 27);
  btnCancel->SetBounds((rightWidth - 80) / 2, rightHeight * 3 / 4 - 13, 80, 27);
}

// Places the controls again for the size the form has when shown, then selects the stored number.
// An empty or non-numeric value leaves the list as it is.
void TfrmFltNumber::FormShow(TComponent*) {
  FormResize(this);
  const std::string value = Trim(TargetValue());
  if (value.empty()) return;
  int number = 0;
  if (!TryStrToInt(value, number)) return;
  // A number outside the list is moved to the nearest end: 12 becomes 9 and selects index 8, and 0
  // becomes 1 and selects index 0.
  cboNumber->SetItemIndex(std::clamp(number, 1, 9) - 1);
}

void TfrmFltNumber::upSetCriteria() {
  // Without a choice there is nothing to store, so the row keeps its value although OK closes the
  // dialog.
  if (!ReportCaller() || cboNumber->ItemIndex() < 0) return;
  const std::string number = cboNumber->Items()[cboNumber->ItemIndex()];
  // Choosing 3 stores the value "3" and, untranslated, the description "Department is 3".
  const std::string description = ScopeText("Department") + " " + ScopeText("is") + " " + number;
  WriteTarget([&](TDataSet& Row) {
    Row.FieldByName("RscParaMemo")->SetAsString(number);
    Row.FieldByName("RscFieldDes")->SetAsString(description);
  });
}

void TfrmFltNumber::btnOKClick(TComponent*) {
  upSetCriteria();
  SetModalResult(mrOk);
}

}  // namespace norvik
