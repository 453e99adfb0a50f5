/*
 * Prints an income statement limited to one job, building on the account-tree statement. The
 * constructor adds a job line to the title band, asks for the job number in a modal prompt, and
 * filters the journal lines by it. It then looks the job up once in the job table and keeps the
 * finished text, which the label's OnPrint callback returns.
 */
#include "reports/ledger/forms/job_statement_report.h"

#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"
#include "reports/ledger/statements.h"

namespace norvik {

namespace {

// The job line stands under the period in the title band.
constexpr int kJobLineTop = 64;

}  // namespace

TJobNoRpt::TJobNoRpt(TComponent* AOwner) : TForm(AOwner) {
  SetName("JobNoRpt");
  SetBorderStyle(bsDialog);
  SetClientWidth(300);
  SetClientHeight(96);
  // The label and the edit box are children of the panel, so their positions count from its
  // corner, not the form's.
  Panel1 = MakeControl<TPanel>(this, this, "Panel1", 8, 8, 284, 44);
  qrpLblJobNo = MakeControl<TLabel>(this, Panel1, "qrpLblJobNo", 10, 13, 80, 18);
  qrpLblJobNo->SetCaption("Job No. :");
  Edit1 = MakeControl<TEdit>(this, Panel1, "Edit1", 96, 10, 176, 24);
  btnOk = MakeControl<TButton>(this, this, "btnOk", 108, 62, 84, 26, Handler(this, &TJobNoRpt::btnOkClick));
  btnOk->SetCaption("OK");
  btnOk->SetDefault(true);
  // Runs last because the translation needs the controls and their captions in place.
  FormCreate();
}

void TJobNoRpt::FormCreate() {
  upTranslateForm(this);
  SetCaption("");
}

void TJobNoRpt::btnOkClick(TComponent* /*Sender*/) {
  // The sole place that stores the typed text, so closing the prompt another way leaves the number
  // empty.
  jobNo_ = Edit1->Text();
  SetModalResult(mrOk);
}

TJobInComeStatementRpt::TJobInComeStatementRpt(TComponent* AOwner)
    : TAccountTreeStatementRpt(AOwner, TStatementMember::JobInComeStatement) {
  // The base constructor must have created this band, as the result is used at once. The extra 20
  // pixels make room for the job line.
  auto* title = dynamic_cast<TQRBand*>(FindComponent("qrpPageHeader"));
  title->SetHeight(title->Height() + 20);
  const int width =
      static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin - qrpQuickReport->Page().RightMargin);
  qrpLblJob = AddLabel(this, title, "qrpLblJob", "qrpLblJob", 0, kJobLineTop);
  qrpLblJob->SetBounds(0, kJobLineTop, width, 17);
  qrpLblJob->SetAlignment(taCenter);
  qrpLblJob->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblJobPrint(Sender, Value); };

  // The prompt, kept as typed; closing it without OK leaves the number empty.
  {
    TJobNoRpt prompt(nullptr);
    prompt.ShowModal();
    // Taken while the prompt still exists, because JobNo() returns a reference into it.
    JobNo = prompt.JobNo();
  }
  // One filter serves both the journal lines and the job table.
  const std::string filter = ufJobLinesFilter(JobNo);
  dbtblJourdt->SetFilter(filter);
  dbtblJourdt->SetFiltered(true);

  dbtblJob = new TCTable(this);
  dbtblJob->SetName("dbtblJob");
  dbtblJob->SetDatabaseName(kCompanyDatabase);
  dbtblJob->SetTableName("JOB.DB");
  dbtblJob->SetFilter(filter);
  dbtblJob->SetFiltered(true);
  upOpenData(*dbtblJob);
  dbtblJob->First();
  // The first matching job supplies the line, for example Job 1001 Roof repair; with no match it
  // stays empty.
  if (!dbtblJob->Eof()) {
    jobLine_ = ufTranslateText("Job") + " " + dbtblJob->FieldByName("Job_No")->AsString() + " " +
               dbtblJob->FieldByName("Job_Desc")->AsString();
  }
  dbtblJob->Close();
}

void TJobInComeStatementRpt::qrpLblJobPrint(TComponent* /*Sender*/, std::string& Value) { Value = jobLine_; }

}  // namespace norvik
