/*
 * Builds and runs a dialog of five options, each a radio button with one edit or a pair of edits,
 * and turns the chosen one into a filter condition in Criteria. The constructor records each
 * option's controls in options_, and the other methods work from that list by option number.
 * CurrentOption is the shared state: FormShow sets it to 7, OptionClick moves it together with the
 * enabled edits, and setCriteria reads the edits of that option alone. The caller sets FieldKind
 * and the caption of lblFieldCaption beforehand, since FormShow picks captions by the kind and
 * setCriteria puts both into the request.
 */
#include "shell/scope_form.h"

#include <algorithm>

#include "common/forms/translator.h"
#include "common/forms/dictionary.h"
#include "platform/core/conversions.h"
#include "platform/core/format_settings.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/message_service.h"
#include "shell/admin_forms.h"
#include "shell/export_rules.h"

namespace norvik {

TfrmScope::TfrmScope(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmScope");
  SetCaption("Scope");
  SetBorderStyle(bsDialog);
  SetClientWidth(457);
  SetClientHeight(262);
  lblFieldCaption = MakeControl<TLabel>(this, this, "lblFieldCaption", 16, 8, 300, 16);
  intFilterEditgbx = MakeControl<TGroupBox>(this, this, "intFilterEditgbx", 8, 28, 441, 190);
  // Makes one option's row and returns its controls, so the named members and options_ point at
  // the same objects. Option is the number setCriteria casts to TScopeOption, not a position: the
  // first row is 7, the second 1. A null Second gives a row with a single edit.
  const auto addOption = [&](int Option, const char* Name, const char* Caption, int Top, const char* First,
                             const char* Second) {
    auto* button = MakeControl<TRadioButton>(this, intFilterEditgbx, Name, 12, Top, 120, 20);
    button->SetCaption(Caption);
    button->OnClick = [this, Option](TComponent*) { OptionClick(Option); };
    // Reaching the button by keyboard chooses the option just as a click does. When both events
    // come for one action, the second finds the option current and does nothing.
    button->OnEnter = [this, Option](TComponent*) { OptionClick(Option); };
    auto* first = MakeControl<TEdit>(this, intFilterEditgbx, First, 140, Top, 120, 21);
    TEdit* second = nullptr;
    if (Second != nullptr) {
      MakeControl<TLabel>(this, intFilterEditgbx, std::string(Second) + "Label", 266, Top + 2, 30, 16)->SetCaption("and");
      second = MakeControl<TEdit>(this, intFilterEditgbx, Second, 300, Top, 120, 21);
    }
    for (TEdit* edit : {first, second}) {
      if (edit != nullptr) edit->OnKeyDown = [this, Option](TComponent*, Word& Key, TShiftState) { EditKeyDown(Option, Key); };
    }
    // The order of these entries is the order Up and Down walk through, so rows must be added from
    // top to bottom.
    options_.push_back({Option, button, first, second});
    return std::make_tuple(button, first, second);
  };
  std::tie(EditEqualRbn, EditEqualEdit, std::ignore) = addOption(7, "EditEqualRbn", "Equal to", 16, "EditEqualEdit", nullptr);
  std::tie(EditGtrbn, EditGtedit, std::ignore) = addOption(1, "EditGtrbn", "Greater than", 50, "EditGtedit", nullptr);
  std::tie(EditLtRbn, EditLtEdit, std::ignore) = addOption(2, "EditLtRbn", "Lesser Than", 84, "EditLtEdit", nullptr);
  std::tie(EditBtwRbn, EditBtwstartEdit, EditBtwEndEdit) =
      addOption(3, "EditBtwRbn", "in Between", 118, "EditBtwstartEdit", "EditBtwEndEdit");
  std::tie(EditNBtwRbn, EditNBtwStartEdit, EditNBtwEndEdit) =
      addOption(4, "EditNBtwRbn", "Not in Between", 152, "EditNBtwStartEdit", "EditNBtwEndEdit");
  EditDonebtn = MakeControl<TButton>(this, this, "EditDonebtn", 280, 226, 75, 25,
                                     Handler(this, &TfrmScope::EditDonebtnClick));
  EditDonebtn->SetCaption("&OK");
  EditDonebtn->SetDefault(true);
  EditCancelbtn = MakeControl<TButton>(this, this, "EditCancelbtn", 370, 226, 75, 25,
                                       Handler(this, &TfrmScope::EditCancelbtnClick));
  EditCancelbtn->SetCaption("&Cancel");
  EditCancelbtn->SetCancel(true);
  SetKeyPreview(true);
  OnKeyPress = Handler(this, &TfrmScope::FormKeyPress);
  OnCreate = [this](TComponent*) { upTranslateForm(this); };
  OnShow = Handler(this, &TfrmScope::FormShow);
}

// The pointer leads into options_, which grows only in the constructor, so it stays valid
// afterwards. An unknown number gives null, and callers must test for it.
const TfrmScope::TOptionControls* TfrmScope::Controls(int Option) const {
  for (const TOptionControls& controls : options_) {
    if (controls.Option == Option) return &controls;
  }
  return nullptr;
}

void TfrmScope::FormShow(TComponent*) {
  if (FieldKind == "STRING") {
    EditGtrbn->SetCaption(ufTranslateText("After"));
    EditLtRbn->SetCaption(ufTranslateText("Before"));
  }
  // Every row starts gray and empty, so nothing typed in an earlier showing remains. CurrentOption
  // is set before row 7 is opened: an event raised by checking its button then ends at once in
  // OptionClick.
  for (const TOptionControls& controls : options_) ButtonGrayOut(controls.Option);
  CurrentOption = 7;
  ButtonUnGray(7);
}

void TfrmScope::ButtonGrayOut(int Option) {
  const TOptionControls* controls = Controls(Option);
  if (controls == nullptr) return;
  for (TEdit* edit : {controls->First, controls->Second}) {
    if (edit == nullptr) continue;
    edit->SetEnabled(false);
    edit->SetColor(clGray);
    // Leaving an option drops what was typed in it; coming back starts with empty edits.
    edit->Clear();
  }
}

void TfrmScope::ButtonUnGray(int Option) {
  const TOptionControls* controls = Controls(Option);
  if (controls == nullptr) return;
  for (TEdit* edit : {controls->First, controls->Second}) {
    if (edit == nullptr) continue;
    edit->SetEnabled(true);
    edit->SetColor(clWindow);
  }
  controls->Button->SetChecked(true);
  // Focus is moved only when the edit is visible.
  if (controls->First->isVisible()) controls->First->SetFocus();
}

void TfrmScope::OptionClick(int Option) {
  const TOptionControls* controls = Controls(Option);
  // The test for the current option also stops the calls that checking or focusing a button can
  // cause; without it a second click would clear the values just typed.
  if (controls == nullptr || Option == CurrentOption) return;
  ButtonGrayOut(CurrentOption);
  if (!controls->Button->Checked()) controls->Button->SetChecked(true);
  CurrentOption = Option;
  ButtonUnGray(Option);
}

void TfrmScope::EditKeyDown(int Option, Word& Key) {
  if (Key != VK_UP && Key != VK_DOWN) return;
  // The options stand from top to bottom in the order they were made.
  const auto at = std::find_if(options_.begin(), options_.end(),
                               [Option](const TOptionControls& Controls) { return Controls.Option == Option; });
  const bool down = Key == VK_DOWN;
  // Swallowed before the test for the ends, so Down in the last option (4) or Up in the first (7)
  // does nothing at all.
  Key = 0;
  if (at == options_.end() || (down && at + 1 == options_.end()) || (!down && at == options_.begin())) return;
  const TOptionControls& neighbour = *(down ? at + 1 : at - 1);
  if (neighbour.Button->CanFocus()) neighbour.Button->SetFocus();
  // Entering the radio button chooses its option, which puts the focus
  // into the option's first edit.
  OptionClick(neighbour.Option);
  // Focusing the radio button may already have chosen the option, and then OptionClick returns
  // early; this line makes sure the caret ends in the first edit either way.
  if (neighbour.First->CanFocus()) neighbour.First->SetFocus();
}

void TfrmScope::FormKeyPress(TComponent*, char& Key) { upEnterAsTabBesideButtons(this, Key); }

// The kind is compared without regard to case, and numbers are tried with outer blanks removed, so
// " 12 " passes as an integer. Value itself is not changed. An unknown kind is refused without a
// message.
bool TfrmScope::ufErrTypeChecking(const std::string& Value, const std::string& Kind) {
  const std::string kind = UpperCase(Kind);
  if (kind == "INTEGER") {
    int number = 0;
    if (TryStrToInt(Trim(Value), number)) return true;
    MessageDlg("Input has to be integer!", mtError, {mbOK}, 0);
    return false;
  }
  if (kind == "FLOAT") {
    double number = 0;
    if (TryStrToFloat(Trim(Value), number, DefaultFormatSettings())) return true;
    MessageDlg("Input has to be a Real Number", mtError, {mbOK}, 0);
    return false;
  }
  return kind == "DATE" || kind == "STRING";
}

void TfrmScope::setCriteria() {
  const TOptionControls* controls = Controls(CurrentOption);
  if (controls == nullptr) return;
  TScopeRequest request;
  request.FieldName = lblFieldCaption->Caption();
  request.FieldKind = FieldKind;
  request.Option = static_cast<TScopeOption>(CurrentOption);
  request.Value = controls->First->Caption();
  // Options with one edit leave EndValue empty, which is why the test below looks at it only when
  // there is a second edit. Between with 10 and nothing is refused; greater than with 10 goes on.
  if (controls->Second != nullptr) request.EndValue = controls->Second->Caption();
  if (request.Value.empty() || (controls->Second != nullptr && request.EndValue.empty())) {
    ShowMessage("Field should not be empty!");
    return;
  }
  // Number fields take real numbers; text fields any text.
  const std::string check = FieldKind == "STRING" ? "string" : "float";
  if (!ufErrTypeChecking(request.Value, check)) return;
  // Checked only after the first value has passed, so a pair with two wrong values shows one error
  // box, not two.
  if (controls->Second != nullptr && !ufErrTypeChecking(request.EndValue, check)) return;
  Criteria = ufScopeCriteria(request);
}

void TfrmScope::EditDonebtnClick(TComponent*) {
  setCriteria();
  SetModalResult(mrOk);
}

void TfrmScope::EditCancelbtnClick(TComponent*) {
  // Clears a condition built earlier too, so the caller finds none after Cancel.
  Criteria.clear();
  SetModalResult(mrCancel);
}

}  // namespace norvik
