#pragma once

// The job income statement ("JobInComeStatement"): the income side of the
// chart for one job and one period, printed as the account-tree statements
// print, with only the detail accounts that carry lines of the job in the
// period. The job number is asked for in a small prompt (TJobNoRpt) when
// the report is created; the page header shows the job's number and
// description under the period.

#include <string>

#include "platform/ui/form.h"
#include "reports/ledger/forms/statement_reports.h"

namespace norvik {

class TButton;
class TEdit;
class TLabel;
class TPanel;

class TJobNoRpt : public TForm {
 public:
  explicit TJobNoRpt(TComponent* AOwner);

  TPanel* Panel1 = nullptr;
  TLabel* qrpLblJobNo = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* btnOk = nullptr;

  // The text typed when OK closed the prompt; empty when it closed otherwise.
  const std::string& JobNo() const { return jobNo_; }

  void FormCreate();
  void btnOkClick(TComponent* Sender);

 private:
  std::string jobNo_;
};

class TJobInComeStatementRpt : public TAccountTreeStatementRpt {
 public:
  explicit TJobInComeStatementRpt(TComponent* AOwner);

  TCTable* dbtblJob = nullptr;
  TQRLabel* qrpLblJob = nullptr;

  // "Job", the job number and its description; empty when the job is not
  // in the job table.
  const std::string& JobLine() const { return jobLine_; }
  void qrpLblJobPrint(TComponent* Sender, std::string& Value);

 private:
  std::string jobLine_;
};

}  // namespace norvik
