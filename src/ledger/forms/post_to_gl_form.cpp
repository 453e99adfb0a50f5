/*
 * Runs the posting to the general ledger as a shell command and shows the rows of ErrorLog.DB.
 * RunPostToGL asks first, gives ufPostToGeneralLedger callbacks for progress, translation and the
 * audit row, sums up the outcome and may open frmErrLog. There a double click turns a row's Module
 * and TransactionNo into a form and a menu item, leaves the number in gDrillDownNo and triggers
 * the menu item.
 */
#include "ledger/forms/post_to_gl_form.h"

#include <algorithm>
#include <memory>

#include "common/company_lock.h"
#include "common/forms/dictionary.h"
#include "common/forms/message_helpers.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "common/date_text.h"
#include "ledger/posting.h"
#include "ledger/posting_summary.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/std_controls.h"
#include "shell/admin_forms.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "shell/wait_message_form.h"

namespace norvik {

// The length is tested before the module, so "12" leads to the setup whatever Module says.
// Otherwise Module is compared trimmed and in upper case: " Bills " with "10045" gives frmBills
// and mnuBills. An unknown module gives an empty target, which the double click reports to the
// user.
TDrillDown ufErrorLogDrillDown(const std::string& Module, const std::string& TransactionNo) {
  if (TransactionNo.empty()) return {};
  // Numbers of one or two characters are pages of the company setup.
  if (TransactionNo.size() <= 2) return {"frmSetup", "mnuCOASetup"};
  static const std::pair<const char*, TDrillDown> kTargets[] = {
      {"INVOICE", {"frmInvoice", "mnuInvoice"}},   {"CREDITMEMO", {"frmCrMemo", "mnuCrMemo"}},
      {"RECEIVE", {"frmReceive", "mnuReceive"}},   {"DEBITMEMO", {"frmDbMemo", "mnuDbMemo"}},
      {"BILLS", {"frmBills", "mnuBills"}},         {"CUSTOMER", {"frmCustomer", "mnuCustomer"}},
      {"VENDOR", {"frmVendor", "mnuVendor"}},      {"INVENTORY", {"frmInventory", "mnuInventory"}},
      {"BUILD", {"frmBuild", "mnuBuild"}}};
  const std::string module = UpperCase(Trim(Module));
  for (const auto& [name, target] : kTargets) {
    if (module == name) return target;
  }
  return {};
}

TfrmErrLog::TfrmErrLog(TComponent* AOwner, TfrmMain* Main) : TForm(AOwner), main_(Main) {
  SetName("frmErrLog");
  SetCaption("Post to General Ledger Error Log");
  SetClientWidth(600);
  SetClientHeight(360);
  tblErrorLog_ = new TCTable(this);
  tblErrorLog_->SetDatabaseName("Norvikdbase");
  tblErrorLog_->SetTableName("ErrorLog.DB");
  tblErrorLog_->SetReadOnly(true);
  srcErrorLog_ = new TDataSource(this);
  srcErrorLog_->SetDataSet(tblErrorLog_);
  mmoErrorLogMessage = MakeControl<TMemo>(this, this, "mmoErrorLogMessage", 0, 0, 600, 40);
  mmoErrorLogMessage->SetAlign(alTop);
  mmoErrorLogMessage->SetReadOnly(true);
  mmoErrorLogMessage->Lines().Add("Double click on the record to drilldown to the module that contains the error.");
  // The close button stays at the bottom right whatever the window's size;
  // the grid takes the rest.
  pnlBottom_ = MakeControl<TPanel>(this, this, "pnlBottom", 0, 320, 600, 40);
  pnlBottom_->SetAlign(alBottom);
  btnClose = MakeControl<TButton>(this, pnlBottom_, "btnClose", 516, 8, 75, 25,
                                  Handler(this, &TfrmErrLog::btnCloseClick));
  btnClose->SetCaption("Cl&ose");
  grdErrorLog = MakeDBControl<TDBGrid>(this, this, "grdErrorLog", 0, 40, 600, 280, srcErrorLog_);
  grdErrorLog->SetAlign(alClient);
  grdErrorLog->SetOptions({dgTitles, dgColumnResize, dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection});
  for (const auto& [field, title] : {std::pair{"FieldName", "Field Name"}, std::pair{"Value", "Field Value"},
                                     std::pair{"Message", "Message"}, std::pair{"Fixed", "Fixed"}}) {
    TColumn* column = grdErrorLog->Columns().Add();
    column->SetFieldName(field);
    column->SetTitleCaption(title);
    column->SetReadOnly(true);
  }
  grdErrorLog->OnDblClick = Handler(this, &TfrmErrLog::grdErrorLogDblClick);
  // The widths are worked out from the grid's width, so each resize needs a new layout.
  grdErrorLog->OnResize = [this](TComponent*) { upLayout(); };
  OnShow = Handler(this, &TfrmErrLog::FormShow);
  OnClose = Handler(this, &TfrmErrLog::FormClose);
  tblErrorLog_->Open();
}

void TfrmErrLog::FormShow(TComponent*) {
  // The main window's work area, as the other lists that open from a command.
  if (main_ != nullptr) upPlaceInMainClient(this, *main_);
  // Comes after the placing, which can change the grid's width.
  upLayout();
}

void TfrmErrLog::FormClose(TComponent*, TCloseAction& Action) {
  // Freed: the main window forgets it when it goes.
  Action = caFree;
}

void TfrmErrLog::upLayout() {
  btnClose->SetBounds(std::max(pnlBottom_->Width() - btnClose->Width() - 9, 0), 8, btnClose->Width(),
                      btnClose->Height());
  // The texts are read whole: the message takes what the other columns leave.
  const int width = grdErrorLog->Width() - 30;
  // A grid 600 wide leaves 570 to share: 142 for the name, 114 for the value, 50 for Fixed and 264
  // for the message. At 400 the minimums apply (120, 90, 50 and 150), which makes 410, more than
  // the 370 there are, so the columns run wider than the grid.
  const int name = std::max(width * 25 / 100, 120);
  const int value = std::max(width * 20 / 100, 90);
  const int fixed = 50;
  // The indexes follow the order in which the constructor adds the columns; a column added or
  // moved there has to be matched here.
  grdErrorLog->Columns()[0]->SetWidth(name);
  grdErrorLog->Columns()[1]->SetWidth(value);
  grdErrorLog->Columns()[2]->SetWidth(std::max(width - name - value - fixed, 150));
  grdErrorLog->Columns()[3]->SetWidth(fixed);
}

void TfrmErrLog::btnCloseClick(TComponent*) {
  tblErrorLog_->Close();
  // Leads to FormClose, which answers caFree, so nothing of the form should be used after this
  // call.
  Close();
}

void TfrmErrLog::grdErrorLogDblClick(TComponent*) {
  // An empty log stands at Eof, so a double click on it ends here before a field is read.
  if (!tblErrorLog_->Active() || tblErrorLog_->Eof()) return;
  const std::string no = tblErrorLog_->FieldByName("TransactionNo")->AsString();
  if (no.empty()) return;
  const TDrillDown target = ufErrorLogDrillDown(tblErrorLog_->FieldByName("Module")->AsString(), no);
  if (target.FormName.empty()) {
    ufInform("No drilldown for this record.");
    return;
  }
  // Number and form name travel in one string, parted by the character 2: "10045", the separator,
  // "frmBills". It is set before the menu item is triggered, so that it is already there when the
  // target form opens.
  ProgramSettings().gDrillDownNo = no + '\x02' + target.FormName;
  if (main_ != nullptr) main_->upButtonClick(main_->MenuItem(target.MenuItem));
}

namespace {

void RunPostToGL(TfrmMain* Main) {
  if (!ufConfirm("This may take several minutes.\nContinue?")) return;
  std::unique_ptr<TfrmWaitMsg> wait(new TfrmWaitMsg(nullptr));
  wait->Msg->SetCaption("Post To General Ledger");
  wait->Show();
  TPostingHooks hooks;
  // Captures the local wait window by reference, so hooks must not be used after this function
  // returns.
  hooks.Progress = [&](const std::string& Text, int Position, int Max) {
    wait->Msg->SetCaption(Text);
    wait->ProgressBar->SetMax(Max);
    wait->ProgressBar->SetPosition(Position);
    // The run returns only when it is finished, so the window is redrawn at each step and does not
    // wait for the message loop.
    wait->Repaint();
  };
  hooks.Translate = [](const std::string& English) { return ufTranslateText(English); };
  hooks.WriteAudit = [Main] {
    if (Main != nullptr) Main->DataModule().LogAuditEntry("Post To General Ledger", "Post", "", "", "", "");
  };
  TPostingOutcome outcome;
  try {
    outcome = ufPostToGeneralLedger(hooks);
  } catch (const ECompanyRunLocked& refusal) {
    // Only the refusal by the company lock is handled here. Any other exception passes on to the
    // caller, and the unique_ptr destroys the wait window on the way.
    wait->Hide();
    ufInform(refusal.what());
    return;
  }
  wait->Hide();
  const TProgramSettings& settings = ProgramSettings();
  TPostingSummary summary;
  summary.Outcome = outcome;
  // Counted after the run, with the cut-off date the settings hold at that point; the same date is
  // shown in the summary.
  summary.BeforeCutOff = ufDocumentsBeforeCutOff(settings.gGLCutOffDate);
  summary.CutOffText = ufDateToText(settings.gDateFormat, settings.gGLCutOffDate);
  const std::string text = ufPostingSummaryText(summary, hooks.Translate);
  // With errors the log opens by itself; without, the user may still look at it.
  bool openLog = true;
  if (outcome.Errors) {
    ufInform(text + "\n\n" + kMsgPostingErrors + "\n" + kMsgReviewErrorLog);
  } else {
    openLog = ufConfirm(text + "\n\n" + ufTranslateText("Do you want to open the error log?"));
  }
  // The name must match the one upRegisterPostToGL registers. If no form comes back, the log
  // simply stays closed.
  if (openLog && Main != nullptr) {
    if (TForm* form = Main->OpenChildForm("frmErrLog")) form->Show();
  }
}

}  // namespace

// Both lambdas look up the main window when they run, not at registration, so registering may come
// before the main form exists. If the main form is not a TfrmMain the cast gives null; RunPostToGL
// then skips the audit row and the log, and TfrmErrLog skips the placing and the menu call.
void upRegisterPostToGL(TShellServices& Services) {
  Services.PostToGeneralLedger = [] { RunPostToGL(dynamic_cast<TfrmMain*>(Application->MainForm())); };
  TFormClass errorLog;
  errorLog.Create = [](TComponent* Owner) -> TForm* {
    return new TfrmErrLog(Owner, dynamic_cast<TfrmMain*>(Application->MainForm()));
  };
  Services.Forms.Register("frmErrLog", std::move(errorLog));
}

}  // namespace norvik
