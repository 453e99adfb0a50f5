#pragma once

// TfrmVendor: the vendor card over the vendor service: address, contacts,
// phones, e-mail, discount, federal id and 1099 type, type, purchase rep,
// terms, credit limit with the credit still available, balance and
// currency; and the frame's History, Aging, GL Account and Memo pages.

#include "masters/forms/cust_vent_master_form.h"
#include "masters/vendor_service.h"

namespace norvik {

class TfrmVendor : public TfrmCustVentMaster {
  Q_OBJECT
 public:
  explicit TfrmVendor(TComponent* AOwner);
  ~TfrmVendor() override;

  TVendorService& Vendors() { return *vendors_; }

  void dbedtIDChange() override;
  // Shows the credit still available for the limit and balance shown.
  void upShowCreditAvailable();

  TDBEdit* dbedtVEND_ADD1;
  TDBEdit* dbedtVEND_ADD2;
  TDBEdit* dbedtVEND_ADD3;
  TDBEdit* dbedtVEND_ADD4;
  TAddressButton* abtnVEND_ADD1;
  TDBEdit* dbedtVEND_PHON1;
  TDBEdit* dbedtVEND_PHON2;
  TDBEdit* dbedtVEND_CONT1;
  TNameButton* nbtnVEND_CONT1;
  TDBEdit* dbedtVEND_CONT2;
  TNameButton* nbtnVEND_CONT2;
  TDBEdit* dbedtVEND_FAX;
  TDBEdit* dbedtVEND_EMAIL;
  TDBEdit* dbedtDISC_RATE;
  TDBEdit* dbedtFEDERAL_ID;
  TDBComboBox* dbcboA1099_TYPE;
  TDBEdit* dbedtCREA_DATE;
  TDBComboBox* dbcboVEND_TYPE;
  TDBLookupComboBox* dblcbPurchaseRep;
  TDBComboBox* dbcboTERM;
  TDBEdit* dbedtCRED_LIMI;
  TEdit* edtCreditAvailable;
  TDBEdit* dbedtCURR_BAL;
  TDBLookupComboBox* dblcbCurrency;

 private:
  void FormCreateVendor(TComponent* Sender);
  TVendorService* vendors_;
  TCTable* tblPurchaseRep_;
  TDataSource* srcPurchaseRep_;
};

}  // namespace norvik
