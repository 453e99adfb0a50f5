#pragma once

// The rows of the shipping report and of the open orders by item, read from
// the company's tables without Qt.
//
// Shipping: every invoice (INVOHD, "INVOICE") by customer name with its
// lines; a line names the sales order it was shipped from through SODT_ID.
// The invoice number prints on an invoice's first line only. The customer's
// total and the grand total add the same home-currency amounts (a line whose
// rates cannot convert counts unconverted), so the two agree.
//
// Open orders: every stock item (PART_TYPE "I") by number with an open
// "SO" quantity; a line's open quantity is Qty - Qty_Ship - Qty_Cancel, at
// least 0, so an over-shipped line neither prints nor lowers "On Order".

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/orders/order_amounts.h"

namespace norvik {

struct TShippingLine {
  std::string InvoNo;  // empty after an invoice's first line
  TDateTime ShipDate = 0;
  std::string SoNo;  // empty when the line names no order line
  std::string PartNo;
  std::string PartDesc;
  std::string UnitMeas;
  double Qty = 0;
  std::string CurId;
  double UnitPrice = 0;
  TOrderLineAmount Amount;
};

struct TShippingGroup {
  std::string Customer;
  std::vector<TShippingLine> Lines;
  Currency Total;  // home currency when multiple currencies are on
  std::string LastCurrency;
};

struct TShippingReport {
  std::vector<TShippingGroup> Groups;
  Currency GrandTotal;
};

TShippingReport ufShippingReport(bool MultipleCurrency, const std::string& Criteria = {});

struct TOpenOrderLine {
  std::string SoNo;
  std::string Customer;
  TDateTime SoDate = 0;
  TDateTime ExpectDate = 0;
  double Qty = 0;
  double QtyShip = 0;
  double UnitPrice = 0;
  std::string CurId;
  TOrderLineAmount Amount;  // the whole line's EXT_PRICE by the order-line rule
  std::string Mark;         // "B" when shipped in part and still open
};

struct TOpenOrderItem {
  std::string PartNo;
  std::string PartDesc;
  double OnHand = 0;                  // over the item's warehouses
  double OnOrder = 0;                 // the open quantities of its order lines
  std::vector<TOpenOrderLine> Lines;  // the open lines only
  Currency Total;                     // the printed lines' counted amounts
};

std::vector<TOpenOrderItem> ufOpenOrdersByItem(TCurrencySwitches Switches,
                                               const std::string& Criteria = {});

}  // namespace norvik
