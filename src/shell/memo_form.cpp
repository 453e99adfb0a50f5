/*
 * Edits one coach tip through the table handle the caller passes in, so row position and edit
 * state live in that shared table, not in the form. Showing or activating the form runs a one-time
 * setup that opens the table and leaves it in edit or insert state on the tip's row. From then on
 * the row is pending until a button ends it: OK fills the fields and posts, Cancel drops the
 * pending change.
 */
#include "shell/memo_form.h"

#include "common/forms/translator.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"
#include "platform/ui/control_builders.h"

namespace norvik {

namespace {

// Tells whether the table has a pending row; it says nothing of mode_, which uses the same word
// for changing an existing tip.
bool Editing(const TTesselTable& Coach) {
  return Coach.State() == dsEdit || Coach.State() == dsInsert;
}

}  // namespace

TfrmMemo::TfrmMemo(TComponent* AOwner, TTesselTable& Coach, std::string Key, TCoachEditMode Mode)
    : TForm(AOwner), coach_(Coach), key_(std::move(Key)), mode_(Mode) {
  SetName("frmMemo");
  SetCaption("Entering Coach Memo Text");
  SetPosition(poScreenCenter);
  SetClientWidth(400);
  SetClientHeight(230);
  dbedtComp_Name = MakeControl<TEdit>(this, this, "dbedtComp_Name", 8, 8, 384, 21);
  dbedtComp_Name->SetReadOnly(true);
  mmoCoachText = MakeControl<TMemo>(this, this, "mmoCoachText", 8, 36, 384, 150);
  chkPosition = MakeControl<TCheckBox>(this, this, "chkPosition", 8, 196, 180, 21);
  chkPosition->SetCaption("Use Default Position");
  bbnOK = MakeControl<TButton>(this, this, "bbnOK", 230, 194, 75, 25,
                               Handler(this, &TfrmMemo::bbnOKClick));
  bbnOK->SetCaption("&OK");
  bbnCancel = MakeControl<TButton>(this, this, "bbnCancel", 315, 194, 75, 25,
                                   Handler(this, &TfrmMemo::bbnCancelClick));
  bbnCancel->SetCaption("&Cancel");
  OnActivate = Handler(this, &TfrmMemo::FormActivate);
  OnShow = Handler(this, &TfrmMemo::FormActivate);
}

void TfrmMemo::FormActivate(TComponent*) {
  // OnShow and OnActivate both lead here, and a form is activated again each time focus returns.
  // Without this guard a later activation would overwrite typed text or append another row.
  if (started_) return;
  started_ = true;
  upTranslateForm(this);
  if (!coach_.Active()) coach_.Open();
  if (mode_ == TCoachEditMode::Editing &&
      coach_.Locate("Comp_Name", Variant(key_), {loCaseInsensitive})) {
    if (!Editing(coach_)) coach_.Edit();
    mmoCoachText->SetCaption(coach_.FieldByName("Coach_Text")->AsString());
  } else {
    // Nothing stored under the key yet: the tip is added.
    mode_ = TCoachEditMode::Adding;
    coach_.Append();
    coach_.FieldByName("Comp_Name")->SetAsString(key_);
  }
  dbedtComp_Name->SetCaption(coach_.FieldByName("Comp_Name")->AsString());
}

void TfrmMemo::bbnOKClick(TComponent*) {
  FormActivate(this);
  if (!Editing(coach_)) coach_.Edit();
  const bool useDefault = chkPosition->Checked();
  // Pos_Tag is the inverse of the tick. Ticked stores false and four zeros; unticked stores true
  // and the form's current bounds, for example Top 120 and Left 300.
  coach_.FieldByName("Pos_Tag")->SetAsBoolean(!useDefault);
  coach_.FieldByName("Pos_Top")->SetAsInteger(useDefault ? 0 : Top());
  coach_.FieldByName("Pos_Left")->SetAsInteger(useDefault ? 0 : Left());
  coach_.FieldByName("Pos_Width")->SetAsInteger(useDefault ? 0 : Width());
  coach_.FieldByName("Pos_Height")->SetAsInteger(useDefault ? 0 : Height());
  const TDateTime now = Now();
  coach_.FieldByName("Date_Creat")->SetAsDateTime(now);
  coach_.FieldByName("Date_Modif")->SetAsDateTime(now);
  coach_.FieldByName("Coach_Text")->SetAsString(mmoCoachText->Caption());
  coach_.Post();
  SetModalResult(mrOk);
}

void TfrmMemo::bbnCancelClick(TComponent*) {
  if (Editing(coach_)) coach_.Cancel();
  SetModalResult(mrCancel);
}

}  // namespace norvik
