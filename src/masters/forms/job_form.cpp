/*
 * Builds the job card on top of TfrmMasterFile and feeds it from a TJobService. The constructor
 * hands the service to the base, binds the edits to job fields and registers FormCreateJobs, which
 * fills the customer list before the base opens the table. From then on the base drives the form
 * and calls upShowHistory when the History page needs its figures.
 */
#include "masters/forms/job_form.h"

#include "platform/data/field.h"
#include "platform/ui/control_builders.h"

namespace norvik {

TfrmJob::TfrmJob(TComponent* AOwner) : TfrmMasterFile(AOwner, "frmJob", "Job") {
  SetHelpContext(1110);
  MemoHelpContext = 1111;
  HistoryHelpContext = 1112;
  auto service = std::make_unique<TJobService>(FormEnv());
  // Taken before the move empties the pointer. The base owns the service, so jobs_ is only a typed
  // view of it and must not be deleted here.
  jobs_ = service.get();
  AttachService(std::move(service));
  // The memo alone: no contact or phone edits above it.
  SetMemoField("NOTE");
  AskBeforeCancel = true;
  // FormCreate reads this flag and NumberControl to hook the exit check, so both are set before it
  // runs.
  CheckNumberOnExit = true;

  TTabSheet* gen = tshCustGen;
  dbedtJOB_NO = AddField<TDBEdit>(gen, "dbedtJOB_NO", "Job No", 0, 0, "JOB_NO", 150);
  dbedtJOB_NO->SetMaxLength(10);
  NumberControl = dbedtJOB_NO;
  dbedtJOB_DESC = AddField<TDBEdit>(gen, "dbedtJOB_DESC", "Job Name", 1, 0, "JOB_DESC", kColumnWidth + kControlWidth);
  cboFOR_CUSTOMER = AddField<TDBComboBox>(gen, "cboFOR_CUSTOMER", "Customer", 2, 0, "FOR_CUSTOMER",
                                          kColumnWidth + kControlWidth);
  cboFOR_CUSTOMER->OnDropDown = Handler(this, &TfrmJob::cboFOR_CUSTOMERDropDown);
  dbedtSTART_DATE = AddField<TDBEdit>(gen, "dbedtSTART_DATE", "Start Date", 3, 0, "START_DATE", 120);
  dbedtEND_DATE = AddField<TDBEdit>(gen, "dbedtEND_DATE", "End Date", 3, 1, "END_DATE", 120);

  UseHistoryPage();
  edtRevenue = AddHistoryField("edtRevenue", "Current Revenue", 0, 0);
  edtCost = AddHistoryField("edtCost", "Current Cost", 1, 0);
  edtExpense = AddHistoryField("edtExpense", "Current Expense", 2, 0);
  edtNetProfit = AddHistoryField("edtNetProfit", "Current Net Profit", 3, 0);

  // Replaces the handler the base set, so FormCreateJobs has to call the base's FormCreate itself.
  OnCreate = Handler(this, &TfrmJob::FormCreateJobs);
}

// OnRecordChanged leads to the virtual upShowHistory, so it is cut before the job part of the
// object is gone.
TfrmJob::~TfrmJob() {
  cboFOR_CUSTOMER->OnDropDown = nullptr;
  Service().OnRecordChanged = nullptr;
}

void TfrmJob::FormCreateJobs(TComponent* Sender) {
  cboFOR_CUSTOMERDropDown(nullptr);
  TfrmMasterFile::FormCreate(Sender);
}

void TfrmJob::cboFOR_CUSTOMERDropDown(TComponent*) {
  TCTable customers(nullptr);
  customers.SetDatabaseName("Norvikdbase");
  customers.SetTableName("CUSTOMER.DB");
  // Without the table the list keeps the items it has.
  if (!customers.Exists()) return;
  customers.SetIndexName("byCust_Name");
  customers.Open();
  std::vector<std::string> names;
  for (customers.First(); !customers.Eof(); customers.Next()) {
    names.push_back(customers.FieldByName("CUST_NAME")->AsString());
  }
  customers.Close();
  // The name chosen is what the job keeps; the text shown stays.
  const std::string text = cboFOR_CUSTOMER->Text();
  cboFOR_CUSTOMER->Items().Assign(names);
  cboFOR_CUSTOMER->SetCaption(text);
}

void TfrmJob::upShowHistory() {
  const TJobFigures figures = jobs_->Figures();
  edtRevenue->SetText(ufHistoryMoneyText(figures.Revenue));
  edtCost->SetText(ufHistoryMoneyText(figures.Cost));
  edtExpense->SetText(ufHistoryMoneyText(figures.Expense));
  edtNetProfit->SetText(ufHistoryMoneyText(figures.NetProfit()));
}

}  // namespace norvik
