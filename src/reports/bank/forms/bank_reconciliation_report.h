#pragma once

// TBankReconciliationRpt, report key "BankReconciliation", landscape: for
// each bank of the criteria, on the reconciliation date (the report's as-of
// date), the cleared items of the reconciliation made that day and the
// statement balance adjusted by the items not yet cleared. Each bank starts
// on a new page, numbered from 1.

#include <map>
#include <string>

#include "reports/bank/bank_reconciliation.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;

inline constexpr const char* kBankReconciliationKey = "BankReconciliation";

class TBankReconciliationRpt : public TReportForm {
 public:
  explicit TBankReconciliationRpt(TComponent* AOwner);

  TCTable* dbtblBank = nullptr;
  TCTable* dbtblAPPHD = nullptr;
  TCTable* dbtblARPHD = nullptr;
  TCTable* dbtblDeposit = nullptr;
  TCTable* dbtblRecon = nullptr;
  TCTable* dbtblTemp = nullptr;
  TDataSource* dbsrcTemp = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpSubDetail = nullptr;

  TDateTime ReconDate = 0;

  void ParseTable();
  void qrpSubDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildLayout();
  std::string CurrentBankId() const;

  std::map<std::string, TBankAccount> banks_;
  std::string lastGroup_;
  std::string lastPrintedBank_;
  std::string lastPageBank_;
  int pageCounter_ = 1;
};

// Registers the seven bank report forms with the launcher.
void upRegisterBankReports();

}  // namespace norvik
