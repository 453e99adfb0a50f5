#pragma once

// Rows the customer and vendor tests need beyond the fixture company:
// documents, receipts and payments, batches, orders and delivery addresses of
// a party, written straight into the company tables (the receipt and payment
// tables have no store of their own yet).

#include <string>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik::test {

// A sales document (INVOHD.DB) of the customer.
struct TDocRow {
  std::string No;
  TDateTime Date = 0;
  TDateTime Due = 0;
  Currency Total;
  Currency Balance;
  std::string PostFlag = "1";
  std::string Type = "INVOICE";
};
// Writes the document on the customer's side (INVOHD) or the vendor's (RECEHD).
void AddCustomerDoc(const std::string& CustId, const TDocRow& Doc);
void AddVendorDoc(const std::string& VendId, const TDocRow& Doc);

// A receipt (ARPHD) or payment (APPHD).
struct TPaymentRow {
  std::string RefNo;
  TDateTime Date = 0;
  Currency Paid;
  Currency Applied;
  std::string PostFlag = "1";
};
void AddReceipt(const std::string& CustId, const TPaymentRow& Payment);
void AddPayment(const std::string& VendId, const TPaymentRow& Payment);

// A receipt or payment batch row (ARBATCH, APBATCH) with its posting flag.
void AddBatch(const char* Table, const char* IdField, const std::string& Id, const std::string& PostFlag);

// An order line (SODT / PODT) and an order header (SOHD / POHD).
void AddOrderLine(bool Sales, const std::string& PartyId, const std::string& Type, double Qty, double Done,
                  double Cancelled, double UnitPrice);
void AddOrder(bool Sales, const std::string& PartyId, const std::string& Type, TDateTime Date, Currency Subtotal);

// A delivery address of the customer; its key.
std::string AddShipTo(const std::string& CustId, const std::string& No, const std::string& Desc);
// The number of SHIPTO rows of the customer.
int ShipToCount(const std::string& CustId);

// Sets a currency field of the party's master row.
void SetMoney(const char* Table, const char* IdField, const std::string& Id, const char* Field, Currency Value);
// A text field of the master row; empty when there is no such row.
std::string MasterText(const char* Table, const char* IdField, const std::string& Id, const char* Field);

}  // namespace norvik::test
