#pragma once

// The sales documents besides the invoice: sales order (TfrmSO), quotation
// (TfrmPQ), credit memo (TfrmCrMemo), lending (TfrmLend) and return of
// lending (TfrmRLend). They share one base over the document base form,
// TfrmSaleDoc: a sales document of its kind without the receipts and
// history pages, with the import button of the kinds that take over the
// open lines of earlier documents. The invoice's "Select Orders" runs the
// same take-over (upSelectOrders).

#include <string>

#include "documents/forms/select_dialogs.h"
#include "documents/forms/trans_form.h"
#include "documents/order_document.h"

namespace norvik {

struct TShellServices;

// Whether a form's import button may be used: a new document whose
// customer is chosen.
bool ufImportButtonEnabled(TfrmTrans& Form);
// "Select Orders" on an invoice: the dialog of the customer's open
// quotations, sales orders and lendings; on OK and Yes the chosen ones'
// open lines replace the invoice's. Returns whether it took anything.
bool upSelectOrders(TfrmTrans& Form, TSalesTransDocument& Doc);

class TfrmSaleDoc : public TfrmTrans {
  Q_OBJECT
 public:
  TfrmSaleDoc(TComponent* AOwner, TSalesKind Kind, const char* NumberCaption, const std::string& ItemsFields,
              const std::string& ItemsTitles);

  TOrderTransDocument& OrderDocument() { return *order_; }
  void upRefresh() override;
  // The import button ("Quotation", "Lend"); hidden on kinds without one.
  virtual void btnPQClick(TComponent* Sender);
  // The dialog of the invoice or return lines that took quantity from the
  // current line (TfrmQtyShip).
  void upShowDelivered(TSourceKind Kind, std::size_t Line, const std::string& Caption);

  TButton* btnPQ;

 protected:
  // Runs a take-over on the document, with the question first; reports a
  // failure; true when it took anything.
  bool upImport(const std::string& Question, const std::function<void(TSalesDocument&, const TImportEnv&)>& Import);
  void FocusCustomer();
  int CurrentLine() const;

 private:
  TOrderTransDocument* order_;
};

class TfrmSO : public TfrmSaleDoc {
  Q_OBJECT
 public:
  explicit TfrmSO(TComponent* AOwner);
  void btnPQClick(TComponent* Sender) override;
  void ItemsGridDblClick(TComponent* Sender) override;

 protected:
  TfrmSO(TComponent* AOwner, TSalesKind Kind, const char* NumberCaption, const std::string& ItemsFields,
         const std::string& ItemsTitles);
};

class TfrmPQ : public TfrmSaleDoc {
  Q_OBJECT
 public:
  explicit TfrmPQ(TComponent* AOwner);
  TLabel* lblValidity;
  TEdit* dbedtVALIDITY;
};

class TfrmCrMemo : public TfrmSaleDoc {
  Q_OBJECT
 public:
  explicit TfrmCrMemo(TComponent* AOwner);
};

class TfrmLend : public TfrmSO {
  Q_OBJECT
 public:
  explicit TfrmLend(TComponent* AOwner);
  void ItemsGridDblClick(TComponent* Sender) override;
};

class TfrmRLend : public TfrmSaleDoc {
  Q_OBJECT
 public:
  explicit TfrmRLend(TComponent* AOwner);
  void btnPQClick(TComponent* Sender) override;
};

// Registers the order, quotation, credit memo, lending and borrowing forms
// for their menu commands.
void upRegisterOrderForms(TShellServices& Services);

}  // namespace norvik
