/*
 * Computes two stock summaries from rows already read into memory. The item summary folds the
 * collector's balance rows into one entry per source item, while the vendor summary bypasses the
 * collector and sums the source lines itself by entry date. Both leave the item order of the
 * sources untouched, the vendor one within each vendor. Vendor totals build upwards, from line to
 * group to report, through one shared addition.
 */
#include "reports/inventory/stock_status.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace norvik {

namespace {

// Previous on-hand and the period's sums of one item over all warehouses.
struct TStockItemSums {
  double Before = 0, In = 0, Out = 0, Adj = 0;
};

// Compares whole days, so both period ends count in full: for days 100 to 110, a date of 99.9 goes
// to Before, 110.7 to the column, and 111 is dropped. Before is a net on-hand, hence Out
// quantities are subtracted there but added to their own column.
void upAddDated(TStockItemSums& Sums, TDateTime Date, const TStockPeriod& Period, double Qty, double TStockItemSums::*Column) {
  const double day = std::floor(Date);
  if (day < std::floor(Period.FromDate)) {
    Sums.Before += Column == &TStockItemSums::Out ? -Qty : Qty;
  } else if (day <= std::floor(Period.ToDate)) {
    Sums.*Column += Qty;
  }
}

}  // namespace

void TStockVendorSums::Add(const TStockVendorSums& Other) {
  PrevBal += Other.PrevBal;
  In += Other.In;
  Out += Other.Out;
  Adj += Other.Adj;
  OnHand += Other.OnHand;
}

// With PrevBal 10, In 5, Out 3, Adj -1 and Asm 2, an assembly gives 13 and any other item 9.
double ufStockStatOnHand(const TStockBalance& Row, bool AssemblyItem) {
  return Row.PrevBal + Row.In - Row.Out + Row.Adj + (AssemblyItem ? Row.Asm : -Row.Asm);
}

std::vector<TStockStatItem> ufStockStatusByItem(const TStockSources& Sources, const TStockMovements& Movements) {
  std::vector<TStockStatItem> items;
  items.reserve(Sources.Items.size());
  std::unordered_map<std::string, std::size_t> position;
  for (const TStockItem& item : Sources.Items) {
    // The index is taken before the push, so it is the slot the item is about to fill.
    position.emplace(item.InventId, items.size());
    items.push_back({item, {}, 0, 0, 0, 0, 0, 0});
  }
  // Balances come by item id and warehouse number: each item's rows stay in
  // warehouse number order.
  for (const TStockBalance& row : Movements.Balances) {
    auto it = position.find(row.InventId);
    if (it == position.end()) continue;  // a component outside the criteria
    TStockStatItem& item = items[it->second];
    item.Rows.push_back(row);
    item.PrevBal += row.PrevBal;
    item.In += row.In;
    item.Out += row.Out;
    item.Adj += row.Adj;
    item.Asm += row.Asm;
    item.OnHand += ufStockStatOnHand(row, item.Item.Assembly);
  }
  return items;
}

TStockStatusVendor ufStockStatusByVendor(const TStockSources& Sources, const TStockPeriod& Period) {
  std::unordered_map<std::string, TStockItemSums> sums;
  // Receivings and invoices count whatever their TranType; only adjustments are filtered by type.
  for (const TStockDocLine& r : Sources.Receivings) upAddDated(sums[r.InventId], r.TranDate, Period, r.Qty, &TStockItemSums::In);
  for (const TStockDocLine& r : Sources.Invoices) upAddDated(sums[r.InventId], r.TranDate, Period, r.Qty, &TStockItemSums::Out);
  for (const TStockAdjustment& a : Sources.Adjustments) {
    if (a.TranType == "TRANSFER") continue;
    upAddDated(sums[a.InventId], a.TranDate, Period, a.Qty, &TStockItemSums::Adj);
  }

  // Vendors by name; items keep their item number order within a vendor.
  std::map<std::tuple<std::string, std::string>, TStockVendorGroup> groups;
  for (const TStockItem& item : Sources.Items) {
    if (item.Assembly) continue;
    auto name = Sources.VendorNames.find(item.VendId);
    if (item.VendId.empty() || name == Sources.VendorNames.end()) continue;
    // The id in the key keeps two vendors of the same name apart.
    TStockVendorGroup& group = groups[{name->second, item.VendId}];
    // An empty VendId marks a group just created, as items without a vendor id were skipped above.
    if (group.VendId.empty()) {
      group.VendId = item.VendId;
      group.VendName = name->second;
      auto no = Sources.VendorNumbers.find(item.VendId);
      if (no != Sources.VendorNumbers.end()) group.VendNo = no->second;
    }
    // An item without movements still gets a line, with zeros.
    const TStockItemSums s = sums.count(item.InventId) != 0 ? sums[item.InventId] : TStockItemSums{};
    TStockVendorLine line;
    line.Item = item;
    line.PrevBal = s.Before;
    line.In = s.In;
    line.Out = s.Out;
    line.Adj = s.Adj;
    line.OnHand = s.Before + s.In - s.Out + s.Adj;
    group.Add(line);
    group.Lines.push_back(std::move(line));
  }
  TStockStatusVendor result;
  for (auto& [key, group] : groups) {
    result.Add(group);
    result.Vendors.push_back(std::move(group));
  }
  return result;
}

}  // namespace norvik
