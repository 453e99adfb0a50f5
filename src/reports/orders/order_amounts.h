#pragma once

// The figures of the order reports, without Qt:
//   - the order-line currency rule: the printed amount follows the report's
//     currency criterion, the counted (home-currency) amount follows the
//     multiple-currency switch alone; a rate pair that cannot convert (no
//     Rate_fr, Rate_fr or Rate_to 0) leaves the amount as it is;
//   - a shipped invoice line: printed as stored, counted in the home
//     currency in both the customer's and the grand total, unconverted when
//     its rates cannot convert (it never drops out of the totals);
//   - the open quantity of an order line, never below 0, so an over-shipped
//     line does not lower an item's "On Order";
//   - the back-order mark "B" and the back-order quantity and amount;
//   - the back-order queries, joined to the customer by id.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/currency.h"

namespace norvik {

struct TCurrencySwitches {
  bool MultipleCurrency = false;
  bool Convert = false;  // the report's currency criterion
};

// Rate_fr as stored: no value when the field is null.
using TRateFr = std::optional<double>;

struct TOrderLineAmount {
  Currency Printed;
  Currency Counted;
};
TOrderLineAmount ufOrderLineAmount(Currency Amount, TRateFr RateFr, double RateTo,
                                   TCurrencySwitches Switches);

struct TOrderLineValue {
  double Printed = 0;
  double Counted = 0;
};
// The same rule on a float amount (the back orders'), without rounding.
TOrderLineValue ufOrderLineValue(double Amount, TRateFr RateFr, double RateTo,
                                 TCurrencySwitches Switches);

// A shipped invoice line: Printed its Ext_Price, Counted that in the home
// currency when multiple currencies are on.
TOrderLineAmount ufShippingLineAmount(Currency ExtPrice, TRateFr RateFr, double RateTo,
                                      bool MultipleCurrency);

// Qty - Qty_Ship - Qty_Cancel, at least 0.
double ufOpenQuantity(double Qty, double QtyShip, double QtyCancel);

// "B" for a line shipped in part that is still open, else "".
std::string ufBackOrderMark(double Qty, double QtyShip, double QtyCancel);

// A back-ordered line: its open quantity and the price times it.
struct TBackOrder {
  double Quantity = 0;
  TOrderLineValue Amount;
};
TBackOrder ufBackOrder(double Qty, double QtyShip, double QtyCancel, double UnitPrice,
                       TRateFr RateFr, double RateTo, TCurrencySwitches Switches);

// The designed lines of the back-order queries; the criteria splice appends
// to the first line holding "WHERE".
enum class TBackOrderGrouping { ByCustomer, ByOrderNo };
const std::vector<std::string>& ufBackOrderSql(TBackOrderGrouping Grouping);

}  // namespace norvik
