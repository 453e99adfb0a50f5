#pragma once

// TfrmSalesMan: the sales rep card over the rep service: the General page
// (name, number, phones, region, supervisor, commission rate), the memo with
// the rep's name, number and phones above it, and the History page with
// the rep's sales and purchases, month and year to date.

#include "common/forms/name_form.h"
#include "masters/forms/master_file_form.h"
#include "masters/salesrep_service.h"

namespace norvik {

class TfrmSalesMan : public TfrmMasterFile {
  Q_OBJECT
 public:
  explicit TfrmSalesMan(TComponent* AOwner);
  ~TfrmSalesMan() override;

  TSalesRepService& Reps() { return *reps_; }

  // A new rep starts at the name.
  void btnNewClick(TComponent* Sender) override;

  // Fills the History page.
  void upShowHistory() override;

  TDBEdit* dbedtSALE_NAME;
  TDBEdit* dbedtSALE_NO;
  TDBEdit* dbedtSALE_PHON;
  TDBEdit* dbedtSALE_PAGER;
  TDBComboBox* cboREGION;
  TDBEdit* dbedtSUPERVISOR;
  TDBEdit* dbedtCOMM_RATE;
  TNameButton* nbtnSALE_NAME;
  TNameButton* nbtnSUPERVISOR;
  // History: month to date on the left, year to date on the right.
  TEdit* edtMtdSales;
  TEdit* edtMtdSalesReturn;
  TEdit* edtMtdPurchase;
  TEdit* edtMtdPurchaseReturn;
  TEdit* edtYtdSales;
  TEdit* edtYtdSalesReturn;
  TEdit* edtYtdPurchase;
  TEdit* edtYtdPurchaseReturn;

 private:
  void FormCreateReps(TComponent* Sender);
  TSalesRepService* reps_;
};

}  // namespace norvik
