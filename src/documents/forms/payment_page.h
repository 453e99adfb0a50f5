#pragma once

// The Payment page of the purchase-side documents that take payments (the
// receiving and the bill): the chosen payment's fields (kind, reference,
// date, amount cut to the balance, pay-by, bank, payee with address, memo,
// the amount in words) above the document's payments. The page shows the
// payments of a source and sends every typed value to it; the form saves
// them with the document.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/purchase_payments.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

// Where the page's payments live and how they change. Each returns the
// refusal to show (a blank: refused silently), empty when done.
struct TPaymentPageSource {
  std::function<const TPurchasePayments&()> Payments;
  std::function<std::size_t(std::string& Refusal)> Add;
  std::function<std::string(std::size_t Index, std::string_view Field, const std::string& Text)> SetText;
  std::function<std::string(std::size_t Index)> Delete;
  // Whether payments may be added or changed now.
  std::function<bool()> Editable;
  // A payment changed: the document is edited and shown again.
  std::function<void()> Changed;
};

// The pay-by list of the purchase payment pages: the settings row
// "ApPaidType"; in country 14 the single word "Cash".
std::vector<std::string> ufPayByList();

class TPurchasePaymentPage {
 public:
  // Builds the page's controls on Page; Form owns them.
  TPurchasePaymentPage(TForm* Form, TTabSheet* Page, TPaymentPageSource Source, TDocumentStoreEnv Env);

  // The kinds ("AP_TRAN_TYPE" as stored) and the pay-by list.
  void SetLists(const std::vector<std::string>& Kinds, const std::vector<std::string>& PayBy);
  // Shows the payments and the chosen one's fields again.
  void upRefresh();
  // The history grid lists the payments as the page's grid does.
  void FillHistory(TStringGrid* HistoryGrid);
  // The payment shown in the fields (-1: none).
  int CurrentPayment() const;
  // The value being typed into a payment field (Control, the form's active
  // control) goes into the payment, as if the field were left.
  void CommitTyped(TComponent* Control);
  // Why the page may not be left: the chosen payment's bank has no GL
  // account (outside country 14). Empty: it may.
  std::string LeaveRefusal();
  // Pages does not leave Page (silently) while LeaveRefusal names a reason;
  // its own page rules run otherwise.
  void GuardLeaving(TPageControl* Pages, TTabSheet* Page);

  void btnNewPaymentClick(TComponent* Sender);
  void btnDeletePaymentClick(TComponent* Sender);
  void dbcboTRAN_TYPEChange(TComponent* Sender);
  // Leaving a field of the payment: the value goes into the current payment.
  void PaymentFieldExit(TComponent* Sender);
  void PaymentsGridClick(TComponent* Sender);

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
  TEdit* dbedtPAY_ADD1 = nullptr;
  TEdit* dbedtPAY_ADD2 = nullptr;
  TEdit* dbedtPAY_ADD3 = nullptr;
  TEdit* dbedtPAY_ADD4 = nullptr;
  TEdit* uDBEdtNote = nullptr;
  TLabel* uDBEdtAppl_Str = nullptr;
  TStringGrid* PaymentsGrid = nullptr;

 private:
  // The payment field an edit or combo stands for; empty for none.
  std::string PaymentField(TComponent* Control) const;
  // The text a field of Entry shows.
  std::string FieldText(const TPaymentEntry& Entry, const std::string& Field) const;
  TForm* form_;
  TPaymentPageSource source_;
  TPurchasePaymentStore banks_;
  bool filling_ = false;
};

}  // namespace norvik
