#pragma once

// TfrmCustomer: the customer card over the customer service: bill-to and
// ship-to addresses, contacts, terms, the carrier or (China, Taiwan) the
// closing date, rep, region, type, credit limit; the Settings page (price
// level, warehouse, currency, discount); the Ship To page with the
// customer's delivery addresses and their own buttons; and the frame's
// History, Aging, GL Account and Memo pages.

#include "masters/customer_service.h"
#include "masters/forms/cust_vent_master_form.h"

namespace norvik {

class TfrmCustomer : public TfrmCustVentMaster {
  Q_OBJECT
 public:
  explicit TfrmCustomer(TComponent* AOwner);
  ~TfrmCustomer() override;

  TCustomerService& Customers() { return *customers_; }

  void dbedtIDChange() override;
  void btnShipToNewClick(TComponent* Sender);
  void btnShipToSaveClick(TComponent* Sender);
  void btnShipToDeleteClick(TComponent* Sender);
  void btnShipToCancelClick(TComponent* Sender);
  // Leaving the bill-to lines of a new customer fills an empty ship-to address.
  void BillToExit(TComponent* Sender);

  // General page.
  TDBEdit* dbedtBILL_ADD1;
  TDBEdit* dbedtBILL_ADD2;
  TDBEdit* dbedtBILL_ADD3;
  TDBEdit* dbedtBILL_ADD4;
  TAddressButton* abtnBillTo;
  TDBEdit* dbedtSHIP_ADD1;
  TDBEdit* dbedtSHIP_ADD2;
  TDBEdit* dbedtSHIP_ADD3;
  TDBEdit* dbedtSHIP_ADD4;
  TAddressButton* abtnShipTo;
  TDBEdit* dbedtCUST_PHON1;
  TDBEdit* dbedtCUST_PHON2;
  TDBEdit* dbedtBILL_FAX;
  TDBEdit* dbedtTAX_NO;
  TDBEdit* dbedtCUST_CONT1;
  TNameButton* nbtnCUST_CONT1;
  TDBEdit* dbedtCUST_CONT2;
  TNameButton* nbtnCUST_CONT2;
  TDBEdit* dbedtCUST_EMAIL;
  TDBComboBox* dbcboTERM;
  TDBComboBox* dbcboShipVia;  // SHIP_VIA, or CLOSE_DATE in China and Taiwan
  TDBLookupComboBox* dblcbSalesRep;
  TDBComboBox* dbcboREGION;
  TDBEdit* dbedtCURR_BAL;
  TDBComboBox* dbcboCUST_TYPE;
  TDBEdit* dbedtCRED_LIMI;
  TDBEdit* dbedtCREA_DATE;
  // Settings page.
  TTabSheet* tshSettings;
  TDBComboBox* dbcboPRICE_LEVEL;
  TDBLookupComboBox* dblcbWarehouse;
  TDBLookupComboBox* dblcbCurrency;
  TDBEdit* dbedtDISC_RATE;
  // Ship To page.
  TTabSheet* tshShipTo;
  TDataSource* srcShipTo;
  TDBGrid* grdShipTo;
  TDBEdit* dbedtSHIPTO_NO;
  TDBEdit* dbedtSHIPTO_DESC;
  TDBEdit* dbedtSHIPTO_ADD1;
  TDBEdit* dbedtSHIPTO_ADD2;
  TDBEdit* dbedtSHIPTO_ADD3;
  TDBEdit* dbedtSHIPTO_ADD4;
  TDBEdit* dbedtSHIPTO_CONT;
  TDBEdit* dbedtSHIPTO_PHONE;
  TButton* btnShipToNew;
  TButton* btnShipToSave;
  TButton* btnShipToDelete;
  TButton* btnShipToCancel;

 protected:
  void upEnablePageButtons() override;

 private:
  void FormCreateCustomer(TComponent* Sender);
  void SettleShipTo();
  void upSetupShipToGrid();
  TCustomerService* customers_;
  TCTable* tblSalesRep_;
  TCTable* tblWarehouse_;
  TDataSource* srcSalesRep_;
  TDataSource* srcWarehouse_;
  TTabSheet* lastPage_ = nullptr;
};

}  // namespace norvik
