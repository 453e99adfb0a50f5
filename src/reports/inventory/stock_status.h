#pragma once

// The stock status summaries' figures, without Qt.
//
// By item ("StockStatItem"): per stock item its balance rows (one per
// warehouse number) from the movement collector; a row's On Hand adds the
// assembly column on an assembly item and subtracts it elsewhere (there it is
// what builds consumed).
//
// By vendor ("StockStatusVendor"): per stock item that is not an assembly and
// has a vendor, over all warehouses and by the rows' entry dates, the
// previous on-hand and the period's In, Out and Adjusted; a transfer moves
// stock between warehouses and so adds nothing to the item. Items are grouped
// by vendor name.

#include <string>
#include <vector>

#include "reports/inventory/stock_movements.h"

namespace norvik {

struct TStockStatItem {
  TStockItem Item;
  std::vector<TStockBalance> Rows;  // by warehouse number
  double PrevBal = 0, In = 0, Out = 0, Adj = 0, Asm = 0;
  double OnHand = 0;
};

double ufStockStatOnHand(const TStockBalance& Row, bool AssemblyItem);
// One entry per item of the sources, also those without warehouse rows.
std::vector<TStockStatItem> ufStockStatusByItem(const TStockSources& Sources, const TStockMovements& Movements);

// The five quantities of a vendor report line, a vendor and the report.
struct TStockVendorSums {
  double PrevBal = 0, In = 0, Out = 0, Adj = 0, OnHand = 0;
  void Add(const TStockVendorSums& Other);
};

struct TStockVendorLine : TStockVendorSums {
  TStockItem Item;
};

struct TStockVendorGroup : TStockVendorSums {
  std::string VendId, VendNo, VendName;
  std::vector<TStockVendorLine> Lines;
};

struct TStockStatusVendor : TStockVendorSums {
  std::vector<TStockVendorGroup> Vendors;  // by vendor name
};

// Period.HeaderDates is not looked at: entry dates decide.
TStockStatusVendor ufStockStatusByVendor(const TStockSources& Sources, const TStockPeriod& Period);

}  // namespace norvik
