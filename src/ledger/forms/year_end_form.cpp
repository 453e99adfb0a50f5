/*
 * Leads the user through closing a fiscal year and reports how it went. The class for the
 * dispatcher creates the form and starts RunYearEndClose, which does all its work through messages
 * and questions rather than controls on the form. A refusal or a "no" to the final question ends
 * it before the close is called. Once the close runs, its result or its exception becomes a single
 * text, shown after the wait window is hidden.
 */
#include "ledger/forms/year_end_form.h"

#include <cmath>
#include <exception>
#include <memory>

#include "common/company_lock.h"
#include "common/date_text.h"
#include "common/fiscal_year.h"
#include "common/program_settings.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "ledger/ledger_tables.h"
#include "ledger/year_end.h"
#include "platform/core/conversions.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "shell/wait_message_form.h"

namespace norvik {

TfrmYearEnd::TfrmYearEnd(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmYearEnd");
  SetCaption("Year End");
  OnCreate = Handler(this, &TfrmYearEnd::FormCreate);
  OnClose = Handler(this, &TfrmYearEnd::FormClose);
}

void TfrmYearEnd::FormCreate(TComponent*) { SetCaption(ufTranslateText("Year End")); }

// The form is created with new by the class below and frees itself when it is closed.
void TfrmYearEnd::FormClose(TComponent*, TCloseAction& Action) { Action = caFree; }

void TfrmYearEnd::RunYearEndClose() {
  auto translate = [](const std::string& English) { return ufTranslateText(English); };
  // One whole day is taken once and used for the refusal, the dates in the question and the close,
  // so passing midnight at a question cannot make them disagree.
  const TDateTime today = std::floor(Date());
  if (const std::string refusal = ufYearEndRefusal(today, translate); !refusal.empty()) {
    ufInform(refusal);
    return;
  }
  // Answering no only skips the backup; the close goes on to its own question either way.
  if (ufConfirm(translate(kYearEndBackupQuestion))) {
    if (TfrmMain* main = ufMainWindow()) main->upButtonClick(main->MenuItem("mnuBackup"));
  }
  std::string warning = Trim(ufCompanySetting("YearEndMsg1", "RscMemo"));
  // The company's own warning wins; a setting that is blank after trimming falls back to the
  // standard text.
  if (warning.empty()) warning = translate(kYearEndDefaultWarning);
  // The question names the fiscal year the close ends.
  const TYearEndDates dates = ufYearEndDates(today, ProgramSettings().gFiscalYearStartingMonth);
  const TDateFormat format = ProgramSettings().gDateFormat;
  // The first day is derived from dates.End and not from today, so that both dates describe the
  // year being closed.
  const std::string year = translate("Fiscal year to close:") + " " +
                           ufDateToText(format, ufFiscalYearStart(dates.End, ProgramSettings().gFiscalYearStartingMonth)) +
                           " - " + ufDateToText(format, dates.End);
  if (!ufConfirm(year + "\n\n" + warning + "\n\n")) return;

  std::unique_ptr<TfrmWaitMsg> wait(new TfrmWaitMsg(nullptr));
  wait->Msg->SetCaption(translate(kYearEndProcessing));
  wait->Show();
  wait->Repaint();
  TYearEndHooks hooks;
  hooks.Translate = translate;
  hooks.BeginningBalanceText = translate("Beginning Balance");
  // Every path below fills this text, so the wait window can be hidden in one place before the
  // message.
  std::string outcome;
  try {
    ufRunYearEndClose(today, hooks);
    outcome = translate(kYearEndCompleted);
  } catch (const ECompanyRunLocked& refusal) {
    outcome = refusal.what();
  } catch (const EYearEndRefused& refusal) {
    outcome = refusal.what();
  } catch (const std::exception& failure) {
    outcome = translate(kYearEndFailed) + "\n" + failure.what();
  }
  wait->Hide();
  ufInform(outcome);
}

TFormClass ufYearEndFormClass() {
  TFormClass yearEnd;
  yearEnd.Create = [](TComponent* Owner) -> TForm* { return new TfrmYearEnd(Owner); };
  yearEnd.Run = [](TForm& Form, const std::string&) {
    // A form of another class is left alone.
    if (auto* form = dynamic_cast<TfrmYearEnd*>(&Form)) form->RunYearEndClose();
  };
  return yearEnd;
}

}  // namespace norvik
