#include "graphs/item_graphs.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "graphs/ledger_graphs.h"
#include "platform/core/currency.h"
#include "platform/data/field.h"
#include "reporting/criteria_readers.h"
#include "reports/analysis/ranking_rules.h"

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
    const std::vector<TRankedKey> items =
        ufFoldRanking(*query, {"Part_No", {}, [](TDataSet& Row, TRankSums& Sums) {
                                 Sums.Amount += Row.FieldByName("Ext_Price")->AsCurrency();
                                 Sums.Qty += Row.FieldByName("Qty")->AsFloat();
                                 return true;
                               }});
    {
      TGraphWriter writer(Run);
      for (const TRankedKey& item : items) {
        writer.Add(item.Key, {value_ == TSalesValue::Value ? item.Sums.Amount.ToDouble() : item.Sums.Qty});
      }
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
    std::vector<std::string> numbers;
    std::vector<double> figures;
    for (const auto& [number, item] : items) {
      numbers.push_back(number);
      figures.push_back(value_ == TSalesValue::Value ? item.Value : item.Quantity);
    }
    TGraphWriter writer(Run);
    const std::vector<std::size_t> order = ufRankingOrder(figures, numbers, TRankDirection::Top);
    for (std::size_t i = 0; i < order.size() && static_cast<int>(i) < n; ++i) {
      writer.Add(numbers[order[i]], {figures[order[i]]});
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
