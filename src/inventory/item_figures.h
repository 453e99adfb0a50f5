#pragma once

// What the item card shows of an item beyond its own record: its quantities
// per warehouse (on hand, on open sales and purchase orders, available,
// expected), the roll-up cost of an assembly's bill of material, and the
// history figures (last purchase and sale, month- and year-to-date purchase
// and sales amounts and quantities).

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

struct TItemQuantity {
  std::string WhNo;
  std::string WhhdId;
  std::string Location;
  double OnHand = 0;
  double OnSo = 0;    // open on sales orders
  double Avail = 0;   // on hand - on sales orders
  double OnPo = 0;    // open on purchase orders
  double ExpeOH = 0;  // available + on purchase orders
};

// One row per warehouse of WHHD.DB in number order, also where the item has
// no warehouse row (zeros, no location). An order line's open quantity
// never counts below zero: an over-shipped line adds nothing.
std::vector<TItemQuantity> ufItemQuantities(const std::string& InventId);

// The sum over the assembly's bill of material of each component's unit
// cost times its quantity; 0 without components.
double ufAssemblyCost(const std::string& AssemblyId);

// The last document line of one side (purchase or sale) and its totals.
struct TItemHistorySide {
  bool HasLast = false;
  TDateTime LastDate = 0;
  std::string LastCurrency;  // the line's currency; empty or home: none shown
  double LastPrice = 0;
  double LastQty = 0;
  std::string LastParty;     // vendor or customer name
  std::string LastDocNo;     // receiving or invoice number
  Currency MtdAmount, YtdAmount;  // in the home currency
  double MtdQty = 0, YtdQty = 0;
};

struct TItemHistory {
  TItemHistorySide Purchase;
  TItemHistorySide Sales;
};

// The history figures of the item on Today's month and year: every receiving
// and invoice line of the item counts, newest first; a line of a later year
// is skipped, the first of an earlier year ends the walk.
TItemHistory ufItemHistory(const std::string& InventId, TDateTime Today);

// The last price as shown: the currency id and a blank before it when the
// line's currency is not the home currency.
std::string ufHistoryPriceText(const TItemHistorySide& Side);

}  // namespace norvik
