/*
 * Builds the rows of two stock reports in memory by joining lists that are read in full: items,
 * warehouse stock rows, warehouse names and order lines. Both report functions walk the items in
 * the order the reader returns them, find an item's stock rows by its InventId and add each listed
 * row to the item's sums. ufItemValuation prices the stock at cost and drops items without lines,
 * while ufInventoryQuantityList keeps every item and nets open orders against the stock. Nothing
 * is kept between calls.
 */
#include "reports/inventory/valuation.h"

#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "reports/inventory/stock_levels.h"

namespace norvik {

namespace {

constexpr const char* kValuationDesignFilter = "( PART_TYPE = 'I' ) ";

using TWarehouseNames = std::unordered_map<std::string, std::string>;

TWarehouseNames ufWarehouseNames() {
  TWarehouseNames names;
  for (const TListWarehouse& w : ufReadListWarehouses()) names[w.WhhdId] = w.WhDesc;
  return names;
}

// Open quantities by (item id, warehouse id) of the orders dated on or
// before AsOfDate.
std::map<std::pair<std::string, std::string>, double> ufOpenByWarehouse(const std::vector<TOrderLine>& Lines,
                                                                        TDateTime AsOfDate) {
  std::map<std::pair<std::string, std::string>, double> open;
  for (const TOrderLine& line : Lines) {
    // The floor drops the time of day, so an order stamped 45000.65 still counts for an as-of date
    // of 45000.0.
    if (std::floor(line.OrderDate) > std::floor(AsOfDate)) continue;
    open[{line.InventId, line.WhhdId}] += ufOpenQty(line);
  }
  return open;
}

// A pair without open orders has no entry and counts as 0; find leaves the map unchanged, which
// operator[] would not.
double ufFound(const std::map<std::pair<std::string, std::string>, double>& Sums, const std::string& InventId,
               const std::string& WhhdId) {
  auto it = Sums.find({InventId, WhhdId});
  return it == Sums.end() ? 0 : it->second;
}

}  // namespace

TItemValuation ufItemValuation(const std::string& Criteria, const std::string& IndexName) {
  // The parentheses keep an "or" in the criteria from widening the designed filter: "A or B"
  // becomes "(( PART_TYPE = 'I' ) ) and (A or B)".
  const std::string filter =
      Criteria.empty() ? std::string(kValuationDesignFilter)
                       : std::string("(") + kValuationDesignFilter + ") and (" + Criteria + ")";
  const std::vector<TListItem> items = ufReadListItems(filter, IndexName.c_str());
  const auto stock = ufReadListStock();
  const TWarehouseNames names = ufWarehouseNames();
  TItemValuation valuation;
  for (const TListItem& item : items) {
    TValuationItem entry;
    entry.Item = item;
    if (auto s = stock.find(item.InventId); s != stock.end()) {
      for (const TListStock& row : s->second) {
        // Only rows of exactly zero are skipped; a negative quantity stays and enters the sums.
        if (row.OnHand == 0) continue;
        TValuationLine line;
        line.WhNo = row.WhNo;
        if (auto n = names.find(row.WhhdId); n != names.end()) line.WhDesc = n->second;
        line.OnHand = row.OnHand;
        line.Cost = Currency::FromDouble(item.UnitCost * row.OnHand);
        entry.OnHand += line.OnHand;
        entry.Cost += line.Cost;
        // The move empties the line, so the sums above must be taken first.
        entry.Lines.push_back(std::move(line));
      }
    }
    // The test is on lines, not on quantity: an item with 5 in one warehouse and -5 in another
    // sums to 0 but is still listed.
    if (entry.Lines.empty()) continue;
    valuation.Total += entry.Cost;
    valuation.Items.push_back(std::move(entry));
  }
  return valuation;
}

std::vector<TQuantityListItem> ufInventoryQuantityList(const std::string& Criteria, TDateTime AsOfDate) {
  const std::vector<TListItem> items = ufReadListItems(Criteria);
  const auto stock = ufReadListStock();
  const auto onSo = ufOpenByWarehouse(ufReadSalesOrderLines(), AsOfDate);
  const auto onPo = ufOpenByWarehouse(ufReadPurchaseOrderLines(), AsOfDate);
  std::vector<TQuantityListItem> list;
  for (const TListItem& item : items) {
    TQuantityListItem entry;
    entry.Item = item;
    if (auto s = stock.find(item.InventId); s != stock.end()) {
      for (const TListStock& row : s->second) {
        TQuantityListLine line;
        line.WhNo = row.WhNo;
        line.OnHand = row.OnHand;
        line.OnSo = ufFound(onSo, item.InventId, row.WhhdId);
        line.OnPo = ufFound(onPo, item.InventId, row.WhhdId);
        // With 10 on hand, 4 on sales orders and 6 on purchase orders, 12 are expected.
        line.Expected = line.OnHand - line.OnSo + line.OnPo;
        line.UnitPrice = item.UnitPrice;
        line.SaleValue = Currency::FromDouble(item.UnitPrice * row.OnHand);
        entry.OnHand += line.OnHand;
        entry.OnSo += line.OnSo;
        entry.OnPo += line.OnPo;
        entry.Expected += line.Expected;
        entry.SaleValue += line.SaleValue;
        entry.Lines.push_back(std::move(line));
      }
    }
    // An item without stock rows is listed too, with no lines and zero sums.
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace norvik
