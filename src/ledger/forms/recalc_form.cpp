/*
 * Runs the two ledger recalculations from the screen and shows their progress and result. A run
 * gets its hooks from RecalcHooks, which turn progress calls into updates of a bar and a window,
 * and goes through RunReported, which shows one message for success, refusal or failure. The
 * on-hand run starts from the OK button of a dialog that closes itself afterwards. The balance run
 * has no form of its own and borrows a wait window for as long as the command lasts.
 */
#include "ledger/forms/recalc_form.h"

#include <QMdiArea>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include "common/company_lock.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/forms/translator.h"
#include "ledger/recalculation.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "shell/wait_message_form.h"

namespace norvik {

namespace {

// The hooks copy the raw pointers, so the controls and the window must outlive them. Text may be
// null, which leaves the caption alone; Bar and Window may not.
TRecalcHooks RecalcHooks(TLabel* Text, TProgressBar* Bar, TForm* Window) {
  TRecalcHooks hooks;
  hooks.Translate = [](const std::string& English) { return ufTranslateText(English); };
  hooks.Progress = [=](const std::string& Caption, int Position, int Max) {
    if (Text != nullptr) Text->SetCaption(Caption);
    // The maximum goes first, so that a position beyond the previous maximum is not measured
    // against the old range.
    Bar->SetMax(Max);
    Bar->SetPosition(Position);
    // The work runs inside the command's own call, so the window is repainted here to show each
    // step.
    Window->Repaint();
  };
  return hooks;
}

// Runs Work, which returns what it did; that, a refusal or a failure is shown.
void RunReported(const std::function<std::string()>& Work) {
  std::string done;
  try {
    done = Work();
  } catch (const ECompanyRunLocked& refusal) {
    // A run that is locked out is an expected answer, so its text is shown without the "failed"
    // heading. This handler has to stand before the general one, or it would not be reached if the
    // refusal derives from std::exception.
    ufInform(refusal.what());
    return;
  } catch (const std::exception& failure) {
    ufInform(ufTranslateText(kRecalcFailed) + "\n" + failure.what());
    return;
  }
  ufInform(done);
}

}  // namespace

TfrmCalStock::TfrmCalStock(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmCalStock");
  SetCaption("Calculate OnHand");
  SetBorderStyle(bsDialog);
  SetClientWidth(360);
  SetClientHeight(130);
  lblMessage = MakeControl<TLabel>(this, this, "lblMessage", 16, 20, 328, 20);
  lblMessage->SetCaption("Update  On Hand Qty");
  ProgressBar = MakeControl<TProgressBar>(this, this, "ProgressBar", 16, 50, 328, 18);
  // The bar stays hidden until OK starts the run.
  ProgressBar->SetVisible(false);
  btnOk = MakeControl<TButton>(this, this, "btnOk", 172, 88, 84, 26, Handler(this, &TfrmCalStock::btnOkClick));
  btnOk->SetCaption("&OK");
  btnOk->SetDefault(true);
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", 262, 88, 84, 26,
                                   Handler(this, &TfrmCalStock::btnCancelClick));
  btnCancel->SetCaption("&Cancel");
  btnCancel->SetCancel(true);
  OnShow = Handler(this, &TfrmCalStock::FormShow);
  OnClose = Handler(this, &TfrmCalStock::FormClose);
  // Centred where it shows, at the size it has then.
  if (TfrmMain* main = ufMainWindow()) main->upPlaceDialog(this, "CENTER");
}

void TfrmCalStock::FormShow(TComponent*) {
  upTranslateForm(this);
  // In the main window's work area it is centred there.
  TfrmMain* main = ufMainWindow();
  QMdiArea* area = main == nullptr ? nullptr : main->MDIArea();
  if (area == nullptr || FormStyle() != fsMDIChild) return;
  // A form larger than the area is kept at the edge: width 360 in an area of 300 gives -30, which
  // becomes 0.
  SetBounds(std::max((area->width() - Width()) / 2, 0), std::max((area->height() - Height()) / 2, 0), Width(),
            Height());
}

void TfrmCalStock::FormClose(TComponent*, TCloseAction& Action) { Action = caFree; }

void TfrmCalStock::btnOkClick(TComponent*) {
  ProgressBar->SetVisible(true);
  RunReported([this] {
    // The busy cursor lives only inside the work, so it is gone before RunReported shows its
    // message.
    TBusyCursor busy;
    // No label is passed, so the dialog's own message stays as it is during the run.
    const TRecalcHooks hooks = RecalcHooks(nullptr, ProgressBar, this);
    return ufRecalcDoneText(ufRecalculateOnHand(hooks), hooks.Translate);
  });
  Close();
}

void TfrmCalStock::btnCancelClick(TComponent*) { Close(); }

TFormClass ufCalStockFormClass() {
  TFormClass calStock;
  calStock.Create = [](TComponent* Owner) -> TForm* { return new TfrmCalStock(Owner); };
  return calStock;
}

void upRecalculateBalancesCommand() {
  if (!ufConfirm(ufTranslateText(kRecalcQuestion))) return;
  // Without an owner the window belongs to this pointer. It is declared before the hooks, which
  // point into it.
  std::unique_ptr<TfrmWaitMsg> wait(new TfrmWaitMsg(nullptr));
  wait->Msg->SetCaption(ufTranslateText("Recalculate Balance"));
  wait->Show();
  const TRecalcHooks hooks = RecalcHooks(wait->Msg, wait->ProgressBar, wait.get());
  RunReported([&] {
    const TBalanceRecalcResult result = ufRecalculateBalances(hooks);
    // Hidden before the text is returned, so that the completion message does not appear over the
    // wait window.
    wait->Hide();
    return ufRecalcDoneText(result, hooks.Translate);
  });
  // Reached also when an exception left the work before its own Hide.
  wait->Hide();
}

}  // namespace norvik
