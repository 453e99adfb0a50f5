#pragma once

// The stock card's figures ("StockCard"), without Qt: the period's movement
// lines grouped by item and warehouse, read in item number, warehouse number
// and date order (lines of equal keys in the order written), with the running
// balance from the previous on-hand, each line's total cost and the
// warehouse and item totals. An item and warehouse without lines is not
// listed, and its balance is not in the item's total.

#include <string>
#include <vector>

#include "reports/inventory/stock_movements.h"

namespace norvik {

struct TStockCardLine {
  TStockLine Line;
  double Balance = 0;    // after the line
  double TotalCost = 0;  // UCost x In, else UCost x Adjusted, else 0
};

struct TStockCardWarehouse {
  std::string WhhdId, WhNo;
  double PrevBal = 0;
  bool PrevShown = true;  // an assembly's previous on-hand cell stays empty
  std::vector<TStockCardLine> Lines;
  double In = 0, Out = 0, Adj = 0, Asm = 0, TotalCost = 0;
  double Balance = 0;  // the last line's balance
};

struct TStockCardItem {
  std::string InventId, PartNo, UnitMeas, PartDesc;  // of the item's first line
  std::vector<TStockCardWarehouse> Warehouses;
  double In = 0, Out = 0, Adj = 0, Asm = 0, TotalCost = 0;
  double Balance = 0;  // the warehouses' final balances added up
};

std::vector<TStockCardItem> ufStockCard(const TStockMovements& Movements);

}  // namespace norvik
