#pragma once

// The stock-level reports without Qt: the Reorder Advice (stock items, not
// assemblies, whose on-hand over all warehouses is under their reorder
// level) and the low and over stock twins (items whose available stock,
// on hand less what open sales orders still want, is under their minimum or
// over their maximum). Also the open quantities of order lines, which the
// quantity list and the back-order fill share.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/inventory/inventory_lists.h"

namespace norvik {

// ---- Order lines ----------------------------------------------------------------------------

// A sales-order line (SODT with its SOHD header) or a purchase-order line
// (PODT with POHD). Done is QTY_SHIP or QTY_RECE.
struct TOrderLine {
  std::string HeaderId, InventId, PartNo, PartDesc, WhhdId, WhNo, TranType;
  double Qty = 0, Done = 0, Cancel = 0;
  TDateTime OrderDate = 0;  // the header's date; 0 when null
  TDateTime ExpectDate = 0;
  std::string DocNo, Party;
};

// What a line still waits for: ordered less shipped (received) and
// cancelled, never below zero, so an over-shipped line adds nothing.
double ufOpenQty(double Qty, double Done, double Cancel);
double ufOpenQty(const TOrderLine& Line);

// Sales-order lines ("SO" only; quotations never count), and purchase-order
// lines, each with its header's date (and number, party, requested date).
std::vector<TOrderLine> ufReadSalesOrderLines();
std::vector<TOrderLine> ufReadPurchaseOrderLines();

// ---- Reorder Advice -------------------------------------------------------------------------

struct TReorderLine {
  TListItem Item;
  std::string VendName;
  double OnHand = 0;
  Currency Amount;  // PURC_COST x QTY_REORD
};

// Items of the designed query with the criteria of the report Key spliced
// in (not assemblies), whose QTY_REORD is
// above their on-hand over all warehouses.
std::vector<TReorderLine> ufReorderAdvice(const std::string& Key);

// ---- Low and over stock ---------------------------------------------------------------------

enum class TStockLevelKind { Low, Over };

struct TStockLevelLine {
  TListItem Item;
  double OnHand = 0;
  double OnOrder = 0;  // open on sales orders
  double Available = 0;
  double Excess = 0;  // over stock: available - QTY_MAX
  double Value = 0;   // UNIT_COST x available (low) or x the excess (over)
};

// Stock items that are not assemblies, passing the criteria, by item number
// (or the index the stored order names), that meet the strict test.
std::vector<TStockLevelLine> ufStockLevels(TStockLevelKind Kind, const std::string& Criteria,
                                           const std::string& IndexName = "byPART_NO");

}  // namespace norvik
