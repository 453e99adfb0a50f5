#pragma once

// The History page's figures of a customer or vendor, read from its
// documents, receipts or payments and orders: the newest document, the
// newest payment, sales (purchases) and orders of this month and this year,
// and what its orders still hold open. "This year" and "this month" are
// Today's.

#include <optional>
#include <string>

#include "masters/party_tables.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

struct THistoryFigures {
  // The newest document (empty number: none).
  std::string LastDocNo;
  std::string LastDocType;
  Currency LastDocAmount;
  TDateTime LastDocDate = 0;
  // The newest receipt or payment (empty id: none).
  std::string LastPaymentId;
  std::string LastPaymentNo;
  Currency LastPaymentAmount;
  TDateTime LastPaymentDate = 0;
  // SUBTOTAL of the documents of every kind of this month and this year.
  Currency SalesMTD;
  Currency SalesYTD;
  // SUBTOTAL of the orders of this month and this year.
  Currency OrdersMTD;
  Currency OrdersYTD;
  // Unit price times what is neither delivered nor cancelled, over the
  // order lines.
  Currency OrdersOpen;
};

// What an order line still holds open: QTY less what left it (DoneField,
// QTY_SHIP or QTY_RECE) and QTY_CANCEL; 0 when a quantity cannot be read.
double ufOpenOrderQty(TCTable& Line, const char* DoneField);

THistoryFigures ufPartyHistory(const TPartyTables& Side, const std::string& Id, TDateTime Today);

// What a customer may still buy: the credit limit less the balance and the
// open orders.
Currency ufCustomerCreditAvailable(Currency CreditLimit, Currency Balance, Currency OpenOrders);
// A vendor's credit still available: limit less balance, or none when no
// limit is set (0 or less).
std::optional<Currency> ufVendorCreditAvailable(Currency CreditLimit, Currency Balance);

}  // namespace norvik
