#include "graphs/ranking_graphs.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "graphs/ledger_graphs.h"
#include "platform/core/currency.h"
#include "platform/data/field.h"
#include "reporting/code_tables.h"
#include "reporting/criteria_readers.h"

namespace norvik {

namespace {

constexpr int kCreditMemo = 2;
constexpr int kDebitMemo = 3;
constexpr int kInvoice = 4;
constexpr int kReceive = 5;

enum class TRankValue {
  GrossProfit,   // invoices and credit memos as stored: Subtotal - Total_Cost
  SalesNet,      // sold - |returned|
  PurchaseNet,   // received - |debited|
  ProductProfit  // every line: Ext_Price - Unit_Cost x Qty
};

struct TRankingGraph {
  std::vector<std::string> Lines;
  const char* KeyField;
  const char* LegendField;
  TRankValue Value;
};

struct TGroupSums {
  Currency Amount;   // sold, received, gross sales
  Currency Return;   // returned, debited
  double Cost = 0;
  bool Counted = false;
};

// Adds the row to the group's sums when its document type counts.
void AddRow(TDataSet& Row, TRankValue Value, TGroupSums& Sums) {
  if (Value == TRankValue::ProductProfit) {
    Sums.Amount += Row.FieldByName("Ext_Price")->AsCurrency();
    Sums.Cost += Row.FieldByName("Unit_Cost")->AsFloat() * Row.FieldByName("Qty")->AsFloat();
    Sums.Counted = true;
    return;
  }
  const int code = ufTranTypeCode(Row.FieldByName("Tran_Type")->AsString());
  const Currency subtotal = Row.FieldByName("SubTotal")->AsCurrency();
  switch (Value) {
    case TRankValue::GrossProfit:
      if (code != kInvoice && code != kCreditMemo) return;
      Sums.Amount += subtotal;
      Sums.Cost += Row.FieldByName("Total_Cost")->AsFloat();
      break;
    case TRankValue::SalesNet:
      if (code == kInvoice) Sums.Amount += subtotal;
      else if (code == kCreditMemo) Sums.Return += subtotal;
      else return;
      break;
    case TRankValue::PurchaseNet:
      if (code == kReceive) Sums.Amount += subtotal;
      else if (code == kDebitMemo) Sums.Return += subtotal;
      else return;
      break;
    case TRankValue::ProductProfit:
      break;
  }
  Sums.Counted = true;
}

Currency Absolute(Currency Value) { return Value < Currency() ? Currency() - Value : Value; }

double GroupValue(const TGroupSums& Sums, TRankValue Value) {
  switch (Value) {
    case TRankValue::GrossProfit:
    case TRankValue::ProductProfit: return Sums.Amount.ToDouble() - Sums.Cost;
    // Returns are stored negative; they lower the total whatever their sign.
    case TRankValue::SalesNet:
    case TRankValue::PurchaseNet: return (Sums.Amount - Absolute(Sums.Return)).ToDouble();
  }
  return 0;
}

class TGraphRanking : public TGraphComputation {
 public:
  explicit TGraphRanking(TRankingGraph Def) : def_(std::move(Def)) {}
  void Run(TGraphRun& Run) override {
    if (def_.Value != TRankValue::ProductProfit) upLoadTranTypeCodes();
    const int n = ufGetGraphRanking(Run.Key);
    auto query = ufOpenGraphQuery(Run.Key, def_.Lines, true);
    {
      TGraphWriter writer(Run);
      // A group is a run of rows with the same key; it is written when at
      // least one of its rows counted.
      std::string key, legend;
      TGroupSums sums;
      bool open = false;
      const auto flush = [&] {
        if (open && sums.Counted) writer.Add(legend, {GroupValue(sums, def_.Value)});
        sums = TGroupSums();
      };
      for (query->First(); !query->Eof(); query->Next()) {
        const std::string rowKey = query->FieldByName(def_.KeyField)->AsString();
        if (open && rowKey != key) flush();
        open = true;
        key = rowKey;
        legend = query->FieldByName(def_.LegendField)->AsString();
        AddRow(*query, def_.Value, sums);
      }
      flush();
    }
    upKeepFirstGraphRows(Run, n);
  }

 private:
  TRankingGraph def_;
};

void Register(const char* ClassName, TRankingGraph Def) {
  RegisterGraphComputation(ClassName, [Def] { return std::make_unique<TGraphRanking>(Def); });
}

}  // namespace

void upRegisterRankingGraphs() {
  Register("TGraphGPARAC",
           {{"Select Invohd.SubTotal, Invohd.Invo_Date, Invohd.Total_Cost, Invohd.Cust_ID, Invohd.Tran_Type,",
             "Customer.Cust_No, Customer.Cust_Name", "From Invohd, Customer",
             "Where ( Invohd.Cust_ID = Customer.Cust_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
             "Order By Invohd.Cust_ID"},
            "Cust_ID", "Cust_Name", TRankValue::GrossProfit});
  Register("TGraphGPARAg",
           {{"Select Invohd.Invo_Date, Invohd.SubTotal, Invohd.Total_Cost, Invohd.Tran_Type,",
             "Invohd.Sale_ID, SalesMan.Sale_ID, SalesMan.Sale_No, SalesMan.Sale_Name", "From Invohd, SalesMan",
             "Where ( Invohd.Sale_ID = SalesMan.Sale_ID )  and ( Invohd.Tran_Type <> 'BEGBAL' )",
             "Order By Invohd.Sale_ID"},
            "Sale_ID", "Sale_Name", TRankValue::GrossProfit});
  Register("TGraphSARC",
           {{"Select Invohd.SubTotal, Invohd.Invo_Date, Invohd.Total_Cost, Invohd.Cust_ID,",
             "Invohd.Tran_Type, Customer.Cust_No, Customer.Cust_Name", "From Invohd, Customer",
             "Where ( Invohd.Cust_ID = Customer.Cust_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
             "Order By Invohd.Cust_ID"},
            "Cust_ID", "Cust_Name", TRankValue::SalesNet});
  Register("TGraphSARAg",
           {{"Select Invohd.Invo_Date, Invohd.SubTotal, Invohd.Tran_Type,",
             "Invohd.Sale_ID, SalesMan.Sale_ID, SalesMan.Sale_No, SalesMan.Sale_Name", "From Invohd, SalesMan",
             "Where ( Invohd.Sale_ID = SalesMan.Sale_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
             "Order By Invohd.Sale_ID"},
            "Sale_ID", "Sale_Name", TRankValue::SalesNet});
  Register("TGraphPARV",
           {{"Select Recehd.subtotal, Recehd.rece_date, Recehd.tran_type, Recehd.vend_id,",
             "Vendor.Vend_Id, Vendor.Vend_No, Vend_Name", "From Recehd, Vendor",
             "Where ( Recehd.Vend_id = Vendor.Vend_Id ) and ( Recehd.tran_type <> 'AP EXPENSE' )",
             "Order By Vend_id"},
            "Vend_Id", "Vend_Name", TRankValue::PurchaseNet});
  Register("TGraphGPARp",
           {{"Select Invodt.Part_No, Invodt.Part_Desc, Invodt.Ext_Price, Invodt.Unit_Cost, Invodt.Qty,",
             "Invodt.Invohd_Id, Invohd.Invohd_Id, Invohd.Invo_Date, Invohd.Tran_Type", "From Invodt, Invohd",
             "Where ( Invodt.Invohd_Id = Invohd.Invohd_Id ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
             "Order By Invodt.Part_No"},
            "Part_No", "Part_No", TRankValue::ProductProfit});
}

}  // namespace norvik
