#include "graphs/item_graphs.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "graphs/ledger_graphs.h"
#include "platform/core/currency.h"
#include "platform/data/field.h"
#include "reporting/criteria_readers.h"

namespace norvik {

namespace {

enum class TSalesValue { Value, Quantity };

std::vector<std::string> SalesLines() {
  return {"Select Invodt.Part_NO,  Invodt.Part_Desc, Invodt.Qty, Invodt.Ext_Price,",
          "Invodt.Invohd_ID, Invohd.Invohd_ID, Invohd.Invo_Date, Invohd.Tran_Type", "From Invodt, Invohd",
          "Where ( Invodt.Invohd_ID = Invohd.Invohd_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
          "Order by  Part_No"};
}

// Sums per item over every line the query returns, whatever its document
// type, then keeps the first N of the table's "byValue" order: the highest
// for the top graphs, the lowest (lower item numbers first among equals)
// for the bottom graphs.
class TGraphItemSales : public TGraphComputation {
 public:
  TGraphItemSales(TSalesValue Value, TGraphOrder Order) : value_(Value), order_(Order) {}
  TGraphOrder Order() const override { return order_; }
  void Run(TGraphRun& Run) override {
    const int n = ufGetGraphRanking(Run.Key);
    auto query = ufOpenGraphQuery(Run.Key, SalesLines(), true);
    {
      TGraphWriter writer(Run);
      std::string item;
      Currency amount;
      double quantity = 0;
      bool open = false;
      const auto flush = [&] {
        if (open) writer.Add(item, {value_ == TSalesValue::Value ? amount.ToDouble() : quantity});
        amount = Currency();
        quantity = 0;
      };
      for (query->First(); !query->Eof(); query->Next()) {
        const std::string partNo = query->FieldByName("Part_No")->AsString();
        if (open && partNo != item) flush();
        open = true;
        item = partNo;
        amount += query->FieldByName("Ext_Price")->AsCurrency();
        quantity += query->FieldByName("Qty")->AsFloat();
      }
      flush();
    }
    upKeepFirstGraphRows(Run, n);
  }

 private:
  TSalesValue value_;
  TGraphOrder order_;
};

// The stock over all warehouses of each item, the first N by value or by
// quantity. The sums are made in memory, so no work table is left behind.
class TGraphTopStock : public TGraphComputation {
 public:
  explicit TGraphTopStock(TSalesValue Value) : value_(Value) {}
  void Run(TGraphRun& Run) override {
    const int n = ufGetGraphRanking(Run.Key);
    auto query = ufOpenGraphQuery(
        Run.Key,
        {"Select WHdt.Part_No, Inventor.Part_Desc, WHdt.WH_No, WHdt.Qty_Onhand, Inventor.Unit_Cost",
         "From Inventor, WHdt", "Where ( Inventor.Part_Type <> 'B' ) and (WHdt.Invent_ID=Inventor.Invent_ID)",
         "Order By WHdt.Qty_Onhand desc"},
        true);
    struct TItem {
      double Quantity = 0;
      double Value = 0;
    };
    std::map<std::string, TItem> items;  // in item-number order
    for (query->First(); !query->Eof(); query->Next()) {
      TItem& item = items[query->FieldByName("Part_No")->AsString()];
      const double onHand = query->FieldByName("Qty_Onhand")->AsFloat();
      item.Quantity += onHand;
      item.Value += onHand * query->FieldByName("Unit_Cost")->AsFloat();
    }
    // Descending, and among equal figures the item written last (the higher
    // number) first, as the per-item table's descending index lists them.
    std::vector<std::pair<std::string, double>> ranked;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      ranked.emplace_back(it->first, value_ == TSalesValue::Value ? it->second.Value : it->second.Quantity);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& A, const auto& B) { return A.second > B.second; });
    TGraphWriter writer(Run);
    for (int i = 0; i < n && i < static_cast<int>(ranked.size()); ++i) {
      writer.Add(ranked[static_cast<std::size_t>(i)].first, {ranked[static_cast<std::size_t>(i)].second});
    }
  }

 private:
  TSalesValue value_;
};

}  // namespace

void upRegisterItemGraphs() {
  const auto sales = [](TSalesValue Value, TGraphOrder Order) -> TGraphComputationFactory {
    return [Value, Order] { return std::make_unique<TGraphItemSales>(Value, Order); };
  };
  RegisterGraphComputation("TGraphTSV", sales(TSalesValue::Value, TGraphOrder::ValueDescending));
  RegisterGraphComputation("TGraphTSQ", sales(TSalesValue::Quantity, TGraphOrder::ValueDescending));
  RegisterGraphComputation("TGraphBSV", sales(TSalesValue::Value, TGraphOrder::ValueLegendAscending));
  RegisterGraphComputation("TGraphBSQ", sales(TSalesValue::Quantity, TGraphOrder::ValueLegendAscending));
  RegisterGraphComputation("TGraphTIV", [] { return std::make_unique<TGraphTopStock>(TSalesValue::Value); });
  RegisterGraphComputation("TGraphTIQ", [] { return std::make_unique<TGraphTopStock>(TSalesValue::Quantity); });
}

}  // namespace norvik
