#pragma once

// TfrmMasterForm: the base form of the forms that apply a customer payment
// to the customer's sales documents. It carries one payment (header, its
// application lines, the customer's open documents) through new, load,
// apply, save, cancel, delete and browse. The payment lives in the
// application engine while it is open: the grid shows the engine's rows and
// nothing reaches the stored documents before the save, which writes header,
// lines, checks, document balances and the customer's balance in one
// transaction (payment_store.h).

#include <memory>
#include <string>
#include <vector>

#include "payments/forms/address_list_box.h"
#include "payments/forms/payment_amounts.h"
#include "payments/payment_store.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

class TCTable;
class TDBLookupDialog;

class TfrmMasterForm : public TForm {
  Q_OBJECT
 public:
  TfrmMasterForm(TComponent* AOwner, const char* Name, const char* Caption, TPaymentVariant Variant);
  ~TfrmMasterForm() override;

  // The store's environment (translation, database binding, injected write
  // failures); a new store is made over it.
  void upSetStoreEnv(TDocumentStoreEnv Env);
  TPaymentStore& Store() { return *store_; }
  TOpenPayment& Payment() { return payment_; }
  TPaymentApplication& Application() { return payment_.Application; }

  // --- Form state ---
  int Mode = 0;  // 0 adding a new payment, 1 an existing one shown
  bool CustomerValid = false;
  bool Busy = false;
  bool DeleteConfirmed = false;
  bool GridSuppressed = false;
  bool CustomerTextEmpty = false;
  bool TableEmpty = true;
  bool FirstShow = true;
  bool ProgressSuppressed = false;
  std::string RightsName;
  bool Modified() const { return payment_.Application.Modified(); }
  void SetModified(bool On) { payment_.Application.SetModified(On); }
  // Whether the document grid is the active part (Next, Prior, Delete act on it).
  bool GridActive = false;

  // --- Operations for derived forms ---
  // The payment's keys the form browses, in key order.
  std::vector<std::string> PaymentKeys();
  // Shows the stored payment Key; false (with the store's refusal in
  // Refusal) when it cannot be loaded.
  bool upShowPayment(const std::string& Key, std::string& Refusal);
  // Shows the stored payment Key; the derived form says what happens when
  // it cannot be shown.
  virtual void upShowCurrent(const std::string& Key, TComponent* Sender) {}
  // The Find dialog over the headers; the one chosen is shown.
  void upFindAndShow(TComponent* Sender);
  // The payment as the controls show it, into the engine and the header.
  virtual void upReadControls();
  // Shows the payment in the controls.
  virtual void upRefresh();
  // Saves the payment in one transaction; false after showing why not.
  bool upPostPayment();
  // Undoes every change since the last save: a stored payment is loaded
  // again, a new one is given up.
  void upCancelPending();
  // Clears the working values of the current row ("Cur") or of every row up
  // to the last one touched ("All").
  void upClearApply(const std::string& Which);
  void upSetBusy(bool On);
  void upStartProgress(int Min, int Max, int Step);
  void upStepProgress();
  void upHideProgress();
  // The current document row of the grid (-1: none).
  int CurrentRow() const;
  // A value typed into a grid cell of document Row (0 first): the tag, the
  // discount or the applied amount, checked by the engine.
  void upSetGridCell(int Row, const std::string& Field, const std::string& Text);
  // The grid's column fields.
  const std::vector<std::string>& GridFields() const { return gridFields_; }
  // Whether the header may be changed now: an open period and the right.
  bool ufHeaderEditable() const;

  // --- Handlers ---
  void FormCreate(TComponent* Sender);
  virtual void btnNewClick(TComponent* Sender);
  virtual void btnSaveClick(TComponent* Sender);
  virtual void btnCancelClick(TComponent* Sender);
  virtual void btnNextClick(TComponent* Sender);
  virtual void btnPriorClick(TComponent* Sender);
  virtual void btnFindClick(TComponent* Sender);
  virtual void btnDeleteClick(TComponent* Sender);
  virtual void btnPrintClick(TComponent* Sender) {}
  virtual void btnHelpClick(TComponent* Sender) {}
  void btnCloseClick(TComponent* Sender);
  void chkAutoApplyClick(TComponent* Sender);
  void grdInvohdTagChange(int Row, bool Checked);
  void grdInvohdEnter(TComponent* Sender);
  void grdInvohdExit(TComponent* Sender);
  void Paid_DateVaildate(TComponent* Sender);

  // --- Components ---
  TPanel* pnlInput;
  TLabel* lblCustomer;
  TComboBox* dblkpCust_Name;
  TDBAddress* lstAddress;
  TLabel* lblPaid_Date;
  TEdit* dbedtPaid_Date;
  TLabel* lblNote;
  TEdit* dbedtNote;
  TCheckBox* chkAutoApply;
  TStringGrid* grdInvohd;
  TPanel* pnlTotals;
  TEdit* dbedtTota_Cred;
  TEdit* dbedtApplied;
  TEdit* dbedtTo_Apply;
  TPanel* pnlProgress;
  TProgressBar* pbProgress;
  TPanel* pnlButtons;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnNext;
  TButton* btnPrior;
  TButton* btnFind;
  TButton* btnDelete;
  TButton* btnPrint;
  TButton* btnHelp;
  TButton* btnClose;
  TDBLookupDialog* lkpDialog = nullptr;
  TCTable* tblCustomer = nullptr;
  TCTable* tblArphd = nullptr;

 protected:
  std::string T(const std::string& English) const;
  // Starts a new payment for the customer CustId (its open documents in the
  // grid); the header's typed fields are kept.
  bool upNewForCustomer(const std::string& CustId);
  // Positions tblCustomer on CustId and refills the address list.
  void upShowCustomer(const std::string& CustId);
  // The customers of the lookup (CUST_ID, CUST_NAME, CUST_NO, CURR_BAL).
  std::vector<TDocRow> customers_;
  // The header's fields typed before a customer was chosen.
  TDocRow typedHeader_;
  // Whether a payment (with its customer) is open in the engine.
  bool HasPayment() const { return !payment_.Key().empty(); }
  void FillGrid();
  void ShowTotals();
  void ShowButtons();
  std::string MoneyText(Currency Value) const;
  // After an accepted amount: the header's totals written and shown.
  virtual void ApplyHeaderTotals() { ShowTotals(); }
  TPaymentVariant variant_;
  std::unique_ptr<TPaymentStore> store_;
  TOpenPayment payment_;
  std::vector<std::string> gridFields_;
  std::vector<std::string> gridTitles_;
  bool filling_ = false;
  std::string oldDateText_;
  // The amount handlers shared with the vendor payment form.
  TPaymentAmounts amounts_;
};

}  // namespace norvik
