#pragma once

// TfrmJob: the job card over the job service: the General page (number,
// name, customer, start and end), the memo, and the History page with the
// job's revenue, cost, expense and net profit from the journal lines.

#include "masters/forms/master_file_form.h"
#include "masters/job_service.h"

namespace norvik {

class TfrmJob : public TfrmMasterFile {
  Q_OBJECT
 public:
  explicit TfrmJob(TComponent* AOwner);
  ~TfrmJob() override;

  TJobService& Jobs() { return *jobs_; }

  // The customer list: the names of CUSTOMER.DB, read again on drop-down.
  void cboFOR_CUSTOMERDropDown(TComponent* Sender);
  // Fills the History page.
  void upShowHistory() override;

  TDBEdit* dbedtJOB_NO;
  TDBEdit* dbedtJOB_DESC;
  TDBComboBox* cboFOR_CUSTOMER;
  TDBEdit* dbedtSTART_DATE;
  TDBEdit* dbedtEND_DATE;
  TEdit* edtRevenue;
  TEdit* edtCost;
  TEdit* edtExpense;
  TEdit* edtNetProfit;

 private:
  void FormCreateJobs(TComponent* Sender);
  TJobService* jobs_;
};

}  // namespace norvik
