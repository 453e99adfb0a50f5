#pragma once

// Rows the inquiry tests need beyond the fixture company, written straight
// into the company tables: documents, document lines, orders with their
// lines, receipts and payments.

#include <string>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik::test {

// A document header of a party: INVOHD (Sales) or RECEHD. Returns its key.
struct TInquiryDoc {
  std::string No;
  std::string Type = "INVOICE";
  TDateTime Date = 0;
  TDateTime Due = 0;
  Currency Subtotal;
  Currency Balance;
};
std::string AddPartyDoc(bool Sales, const std::string& PartyId, const TInquiryDoc& Doc);

// A document line of an item: INVODT (Sales) or RECEDT.
struct TInquiryLine {
  std::string No;
  TDateTime Date = 0;
  double Qty = 0;
  double ExtPrice = 0;
  std::string CurId = "USD";
  double RateFr = 1, RateTo = 1;
  std::string Type = "INVOICE";
};
void AddItemLine(bool Sales, const std::string& InventId, const TInquiryLine& Line);

// An order (SOHD / POHD) of a party; its key.
std::string AddPartyOrder(bool Sales, const std::string& PartyId, const std::string& No, const std::string& Type,
                          TDateTime Date, Currency Subtotal);
// An order line (SODT / PODT) of an order, item and warehouse.
void AddOrderItemLine(bool Sales, const std::string& OrderKey, const std::string& PartyId, const std::string& No,
                      const std::string& Type, TDateTime Date, const std::string& InventId, const std::string& WhNo,
                      double Qty, double Done, double Cancelled);

// A receipt (ARPHD) or payment (APPHD).
void AddPartyPayment(bool Sales, const std::string& PartyId, const std::string& RefNo, TDateTime Date, Currency Paid,
                     Currency Applied);

}  // namespace norvik::test
