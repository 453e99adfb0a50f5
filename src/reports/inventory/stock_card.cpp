/*
 * Turns collected movement lines into nested item and warehouse groups in one pass over sorted
 * pointers. Each warehouse group starts from the previous balance that Find returns, and each line
 * then moves the running balance. Closing a warehouse adds its sums to the item that is still last
 * in the list, so it has to happen before another item is appended and once more after the loop.
 */
#include "reports/inventory/stock_card.h"

#include <algorithm>
#include <tuple>

namespace norvik {

std::vector<TStockCardItem> ufStockCard(const TStockMovements& Movements) {
  std::vector<const TStockLine*> order;
  order.reserve(Movements.Lines.size());
  for (const TStockLine& line : Movements.Lines) order.push_back(&line);
  std::stable_sort(order.begin(), order.end(), [](const TStockLine* A, const TStockLine* B) {
    return std::tie(A->PartNo, A->WhNo, A->Date) < std::tie(B->PartNo, B->WhNo, B->Date);
  });

  std::vector<TStockCardItem> items;
  TStockCardWarehouse* wh = nullptr;
  bool assembly = false;
  // Clearing wh at the end keeps a warehouse from being added twice when an item change has
  // already closed it.
  auto closeWarehouse = [&] {
    if (wh == nullptr) return;
    TStockCardItem& item = items.back();
    item.In += wh->In;
    item.Out += wh->Out;
    item.Adj += wh->Adj;
    item.Asm += wh->Asm;
    item.TotalCost += wh->TotalCost;
    item.Balance += wh->Balance;
    wh = nullptr;
  };
  for (const TStockLine* line : order) {
    // The groups break on the item id and the warehouse key.
    if (items.empty() || items.back().InventId != line->InventId) {
      closeWarehouse();
      items.push_back({line->InventId, line->PartNo, line->UnitMeas, line->PartDesc, {}, 0, 0, 0, 0, 0, 0});
    }
    if (wh == nullptr || wh->WhhdId != line->WhhdId) {
      closeWarehouse();
      TStockCardWarehouse next;
      next.WhhdId = line->WhhdId;
      next.WhNo = line->WhNo;
      const TStockBalance* prev = Movements.Find(line->InventId, line->WhNo);
      next.PrevBal = prev != nullptr ? prev->PrevBal : 0;
      assembly = prev != nullptr && prev->Assembly;
      next.PrevShown = !assembly;
      next.Balance = next.PrevBal;
      items.back().Warehouses.push_back(std::move(next));
      // Taken again after each push_back, since a growing vector may move its groups.
      wh = &items.back().Warehouses.back();
    }
    TStockCardLine card{*line, 0, 0};
    // A build raises the assembly and a component line lowers the component,
    // also when the component is itself an assembly.
    const bool raises = assembly && line->Kind != TStockLineKind::Component;
    // From 10, a receipt of 5 gives 15 and a component line with Asm 4 then gives 11; a build line
    // with Asm 4 on an assembly would add 4.
    wh->Balance += line->In - line->Out + line->Adj + (raises ? line->Asm : -line->Asm);
    card.Balance = wh->Balance;
    if (line->In != 0) {
      card.TotalCost = line->UCost * line->In;
    } else if (line->Adj != 0) {
      card.TotalCost = line->UCost * line->Adj;
    }
    wh->In += line->In;
    wh->Out += line->Out;
    wh->Adj += line->Adj;
    wh->Asm += line->Asm;
    wh->TotalCost += card.TotalCost;
    wh->Lines.push_back(std::move(card));
  }
  closeWarehouse();
  return items;
}

}  // namespace norvik
