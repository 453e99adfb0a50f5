#pragma once

// The Item Valuation Report and the Inventory Quantity List without Qt.
//
// Valuation: stock items (criteria joined to the designed filter) with their
// warehouse rows that hold stock, each valued at the item master's unit
// cost; an item without stock anywhere is left out.
//
// Quantity list: every item passing the criteria alone, each warehouse row
// with what open sales orders want (every "SO" line of the item and
// warehouse, ordered less shipped and cancelled, at least 0) and what open
// purchase orders bring (every line, ordered less received, at least 0), both
// counting only orders dated on or before the as-of date; the expected stock
// and the stock's value at the selling price.

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/inventory/inventory_lists.h"

namespace norvik {

struct TValuationLine {
  std::string WhNo, WhDesc;
  double OnHand = 0;
  Currency Cost;  // UNIT_COST x on hand, four decimals
};

struct TValuationItem {
  TListItem Item;
  std::vector<TValuationLine> Lines;
  double OnHand = 0;
  Currency Cost;
};

struct TItemValuation {
  std::vector<TValuationItem> Items;
  Currency Total;
};

// IndexName: the item order (the stored "Order" row's index, else primary).
TItemValuation ufItemValuation(const std::string& Criteria, const std::string& IndexName = "");

struct TQuantityListLine {
  std::string WhNo;
  double OnHand = 0, OnSo = 0, OnPo = 0, Expected = 0;
  double UnitPrice = 0;
  Currency SaleValue;  // UNIT_PRICE x on hand
};

struct TQuantityListItem {
  TListItem Item;
  std::vector<TQuantityListLine> Lines;
  double OnHand = 0, OnSo = 0, OnPo = 0, Expected = 0;
  Currency SaleValue;
};

std::vector<TQuantityListItem> ufInventoryQuantityList(const std::string& Criteria, TDateTime AsOfDate);

}  // namespace norvik
