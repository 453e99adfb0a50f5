#pragma once

// TInvoiceFormRpt ("InvoiceForm", document code "I"): sales invoices on the
// standard document anatomy, one document per invoice header, in customer
// name order unless a stored order names another index.

#include "reports/documents/forms/document_form.h"

namespace norvik {

class TInvoiceFormRpt : public TDocumentFormRpt {
 public:
  explicit TInvoiceFormRpt(TComponent* AOwner);

  // The ship-to's description when the header names one, else the customer's name.
  void qrpDBTxtShipToNamePrint(TComponent* Sender, std::string& Value);
};

// The invoice's definition: tables, addresses, strip, columns and totals.
TDocumentFormDef ufInvoiceFormDef();

}  // namespace norvik
