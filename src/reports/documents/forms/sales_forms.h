#pragma once

// The sales side's other standard documents on the document anatomy:
//   TSaleOrderFormRpt     ("SaleOrderForm", code "O"): sales orders with their
//                         back orders and assembly components;
//   TQuotationOrderRpt    ("QuotationOrder", code "Q"): quotations, bill-to
//                         only, signed by the sales rep on the last page;
//   TDeliveryOrderFormRpt ("DeliveryOrderForm", code "E"): invoices printed
//                         as packing lists, quantities only, no amounts.

#include <string>

#include "reports/documents/forms/document_form.h"

namespace norvik {

class TSaleOrderFormRpt : public TDocumentFormRpt {
 public:
  explicit TSaleOrderFormRpt(TComponent* AOwner);
};

class TQuotationOrderRpt : public TDocumentFormRpt {
 public:
  explicit TQuotationOrderRpt(TComponent* AOwner);

  // "Bill To" followed by " : ".
  void qrpLblBillToPrint(TComponent* Sender, std::string& Value);
};

class TDeliveryOrderFormRpt : public TDocumentFormRpt {
 public:
  explicit TDeliveryOrderFormRpt(TComponent* AOwner);

  void qrpLblCompanyNameUnderPrint(TComponent* Sender, std::string& Value);
  void qrpDBTxtCustomerSfx1Print(TComponent* Sender, std::string& Value);

 protected:
  void upStartDocument() override;

 private:
  std::string custName_;
};

TDocumentFormDef ufSaleOrderFormDef();
TDocumentFormDef ufQuotationOrderDef();
TDocumentFormDef ufDeliveryOrderFormDef();

}  // namespace norvik
