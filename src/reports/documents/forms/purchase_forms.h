#pragma once

// Memos, receivings and purchase orders on the document anatomy:
//   TCreditMemoFormRpt ("CreditMemoForm", code "C"): customer credit memos;
//   TDebitMemoFormRpt  ("DebitMemoForm", code "D"): vendor debit memos;
//   TReceivingFormRpt  ("ReceivingForm", code "R"): goods received, with
//                      their back orders;
//   TPurchaseOrderRpt  ("PurchaseOrder", code "P"): purchase orders with the
//                      vendor's part number of each item.
// The debit memo and the receiving print on "Preprint" or plain paper only,
// with " : " between caption and value in every style.

#include <string>

#include "reports/documents/forms/document_form.h"

namespace norvik {

class TCreditMemoFormRpt : public TDocumentFormRpt {
 public:
  explicit TCreditMemoFormRpt(TComponent* AOwner);
};

// The vendor documents: "Vendor : " over the vendor's block. The receive
// group's documents (debit memo, receiving) say "Creditor : " under
// EnglishUK and read the tax rate as money (at most four decimals).
class TVendorDocumentFormRpt : public TDocumentFormRpt {
 public:
  TVendorDocumentFormRpt(TComponent* AOwner, TDocumentFormDef Def, bool ReceiveGroup);

  void qrpLblFromPrint(TComponent* Sender, std::string& Value);

 protected:
  void upStartDocument() override;

 private:
  bool receiveGroup_ = false;
};

class TDebitMemoFormRpt : public TVendorDocumentFormRpt {
 public:
  explicit TDebitMemoFormRpt(TComponent* AOwner);
};

class TReceivingFormRpt : public TVendorDocumentFormRpt {
 public:
  explicit TReceivingFormRpt(TComponent* AOwner);
};

class TPurchaseOrderRpt : public TVendorDocumentFormRpt {
 public:
  explicit TPurchaseOrderRpt(TComponent* AOwner);
};

TDocumentFormDef ufCreditMemoFormDef();
TDocumentFormDef ufDebitMemoFormDef();
TDocumentFormDef ufReceivingFormDef();
TDocumentFormDef ufPurchaseOrderDef();

}  // namespace norvik
