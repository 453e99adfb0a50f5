#pragma once

// TfrmBills: the bill form over the document base form. The Bill page
// spreads the due amount (the footer's total, typed here) over expense
// accounts and jobs in the line grid; the Payment page enters payments and
// adjustments on the bill, saved with it; the History page lists them.

#include "documents/bill_trans_document.h"
#include "documents/forms/trans_form.h"

namespace norvik {

class TShellServices;

class TfrmBills : public TfrmTrans {
  Q_OBJECT
 public:
  explicit TfrmBills(TComponent* AOwner);

  TBillTransDocument& BillDocument() { return *bill_; }

  void btnSaveClick(TComponent* Sender) override;
  void upRefresh() override;
  void FormCreate(TComponent* Sender);

  void btnNewPaymentClick(TComponent* Sender);
  void btnDeletePaymentClick(TComponent* Sender);
  void dbcboTRAN_TYPEChange(TComponent* Sender);
  // Leaving a field of the payment: the value goes into the current payment.
  void PaymentFieldExit(TComponent* Sender);
  void PaymentsGridClick(TComponent* Sender);
  // The payment shown in the fields (-1: none).
  int CurrentPayment() const;

  TPanel* pnlPayment = nullptr;
  TButton* btnNewPayment = nullptr;
  TButton* btnDeletePayment = nullptr;
  TLabel* lblPayment = nullptr;
  TComboBox* dbcboTRAN_TYPE = nullptr;
  TComboBox* dbcboPaid_Type = nullptr;
  TEdit* uDBEdtRef_No = nullptr;
  TEdit* udbedtPaid_Date = nullptr;
  TEdit* uDBEdtAppl_Amt = nullptr;
  TEdit* dbcboBANK_ACCT = nullptr;
  TEdit* uDBEdtName = nullptr;
  TEdit* uDBEdtNote = nullptr;
  TLabel* uDBEdtAppl_Str = nullptr;
  TStringGrid* PaymentsGrid = nullptr;

 private:
  TComponent* FooterLabel(const char* EditName);
  void FillPayments();
  void FillHistory();
  // The payment field an edit or combo stands for.
  std::string PaymentField(TComponent* Control) const;
  TBillTransDocument* bill_;
  bool fillingPayments_ = false;
};

// Registers the bill form for its menu commands.
void upRegisterBillForms(TShellServices& Services);

}  // namespace norvik
