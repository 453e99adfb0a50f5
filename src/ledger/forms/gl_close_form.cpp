/*
 * Lets the user see and replace the GL closing date held in ProgramSettings(). The constructor
 * builds the controls and upShowCurrent puts the stored date in the edit. btnOKClick parses the
 * text, hands the date to upSetClosingDate and closes unless a refusal text comes back; on a
 * refusal the message is shown, the stored date returns to the edit and the dialog stays open.
 */
#include "ledger/forms/gl_close_form.h"

#include <cmath>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "common/forms/message_helpers.h"
#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "common/program_settings.h"
#include "ledger/closing_date.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "ledger/ledger_tables.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "shell/main_window.h"

namespace norvik {

TfrmGLClose::TfrmGLClose(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmGLClose");
  SetCaption("Set GL Closing Date");
  SetBorderStyle(bsDialog);
  SetClientWidth(380);
  SetClientHeight(210);
  auto* label = MakeControl<TLabel>(this, this, "lblGLClosingDate", 12, 15, 150, 18);
  label->SetCaption("GL Closing Date");
  GLClosingDate = MakeControl<TcDateEdit>(this, this, "GLClosingDate", 170, 12, 130, 22);
  // btnOKClick parses the text with this same gDateFormat, so the two must stay alike.
  GLClosingDate->SetrDateFormat(ProgramSettings().gDateFormat);
  mmoGLClosingDate = MakeControl<TMemo>(this, this, "mmoGLClosingDate", 12, 44, 356, 112);
  mmoGLClosingDate->SetReadOnly(true);
  mmoGLClosingDate->Lines().Clear();
  mmoGLClosingDate->Lines().Add(Trim(ufCompanySetting("mmoGLClosingDate", "RscMemo")));
  btnOK = MakeControl<TButton>(this, this, "btnOK", 192, 170, 84, 26, Handler(this, &TfrmGLClose::btnOKClick));
  btnOK->SetCaption("&OK");
  btnOK->SetDefault(true);
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", 284, 170, 84, 26,
                                   Handler(this, &TfrmGLClose::btnCancelClick));
  btnCancel->SetCaption("&Cancel");
  btnCancel->SetCancel(true);
  upTranslateForm(this);
  upShowCurrent();
  if (TfrmMain* main = ufMainWindow()) main->upPlaceDialog(this, "CENTER");
}

void TfrmGLClose::upShowCurrent() {
  const TDateTime current = ProgramSettings().gGLClosingDate;
  // A stored value of 1 or less counts as no date and goes to the edit as 0.
  GLClosingDate->upSetDate(current > 1 ? current : 0);
}

void TfrmGLClose::btnOKClick(TComponent*) {
  const std::string text = Trim(GLClosingDate->Text());
  // An empty edit also closes with mrOk, but upSetClosingDate is not called and the date stays as
  // it was.
  if (text.empty()) {
    SetModalResult(mrOk);
    return;
  }
  // floor drops the time of day, so that upSetClosingDate gets whole days on both sides: 45000.75
  // becomes 45000.
  const TDateTime date = std::floor(ufDateTextToDate(text, ProgramSettings().gDateFormat));
  if (std::string refusal = upSetClosingDate(date, std::floor(Date())); !refusal.empty()) {
    upTellTranslated(refusal);
    upShowCurrent();
    GLClosingDate->SetFocus();
    return;
  }
  SetModalResult(mrOk);
  ufInform(ufTranslateText("The GL closing date is now") + " " + ufDateToText(ProgramSettings().gDateFormat, date));
}

void TfrmGLClose::btnCancelClick(TComponent*) { SetModalResult(mrCancel); }

}  // namespace norvik
