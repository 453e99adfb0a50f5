/*
 * Ranks customers, sales reps, vendors or items by money and keeps the top ones. A run opens the
 * graph's statement with the criteria spliced in, and AddRow folds the rows into sums per key.
 * KeyValue then turns the sums of a key into one figure, written as a graph row with the key's
 * legend. Trimming to the first N comes last, because the ranking is known only once the rows are
 * in the table. The graphs share this path and differ in their statement, key, legend field and
 * TRankValue.
 */
#include "graphs/ranking_graphs.h"

#include <string>
#include <vector>

#include "graphs/ledger_graphs.h"
#include "platform/core/currency.h"
#include "platform/data/field.h"
#include "reporting/code_tables.h"
#include "reports/analysis/analysis_sums.h"
#include "reports/analysis/ranking_rules.h"
#include "reporting/criteria_readers.h"

namespace norvik {

namespace {

// Selects both the fields AddRow reads and the formula KeyValue applies, so a statement must
// select the fields its value needs: Tran_Type and SubTotal for the document values, plus
// Total_Cost for GrossProfit.
enum class TRankValue {
  GrossProfit,   // invoices and credit memos as stored: Subtotal - Total_Cost
  SalesNet,      // sold - |returned|
  PurchaseNet,   // received - |debited|
  ProductProfit  // every line: Ext_Price - Unit_Cost x Qty
};

// KeyField and LegendField must both be columns of Lines. Where the key is an ID and the legend a
// name, namesakes are told apart by the key.
struct TRankingGraph {
  std::vector<std::string> Lines;
  const char* KeyField;
  const char* LegendField;
  TRankValue Value;
};

// Adds the row to its key's sums when its document type counts.
bool AddRow(TDataSet& Row, TRankValue Value, TRankSums& Sums) {
  // Item lines return before Tran_Type is looked at and enter with their stored sign. A line with
  // Ext_Price 100, Unit_Cost 6 and Qty 10 adds 100 to Amount and 60 to Cost, a profit of 40.
  if (Value == TRankValue::ProductProfit) {
    Sums.Amount += Row.FieldByName("Ext_Price")->AsCurrency();
    Sums.Cost += Row.FieldByName("Unit_Cost")->AsFloat() * Row.FieldByName("Qty")->AsFloat();
    return true;
  }
  const TClassifier side = Value == TRankValue::PurchaseNet ? TClassifier::Purchase : TClassifier::Sales;
  const TTranClass kind = ufClassifyTranType(side, Row.FieldByName("Tran_Type")->AsString());
  // A document type of the Other class leaves the sums untouched.
  if (kind == TTranClass::Other) return false;
  const Currency subtotal = Row.FieldByName("SubTotal")->AsCurrency();
  // Credit memos are added like invoices here. An invoice of 100 with cost 60 and a credit memo
  // stored as -20 with cost -12 give 80 - 48 = 32.
  if (Value == TRankValue::GrossProfit) {
    Sums.Amount += subtotal;
    Sums.Cost += Row.FieldByName("Total_Cost")->AsFloat();
  } else if (kind == TTranClass::Sold) {
    Sums.Amount += subtotal;
  } else {
    Sums.Return += subtotal;
  }
  return true;
}

Currency Absolute(Currency Value) { return Value < Currency() ? Currency() - Value : Value; }

// For the net values the absolute value is taken of the summed returns, not of each row: Amount
// 500 with Return -80 gives 420, and so does Return 80.
double KeyValue(const TRankSums& Sums, TRankValue Value) {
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
    // AddRow classifies document types through these codes, so they are loaded before the fold.
    // ProductProfit never classifies.
    if (def_.Value != TRankValue::ProductProfit) upLoadTranTypeCodes();
    const int n = ufGetGraphRanking(Run.Key);
    auto query = ufOpenGraphQuery(Run.Key, def_.Lines, true);
    const TRankValue value = def_.Value;
    const std::vector<TRankedKey> keys = ufFoldRanking(
        *query, {def_.KeyField, {def_.LegendField}, [value](TDataSet& Row, TRankSums& Sums) {
                   return AddRow(Row, value, Sums);
                 }});
    {
      TGraphWriter writer(Run);
      // Texts holds the requested legend fields in order; one was asked for, so index 0 is the
      // legend.
      for (const TRankedKey& key : keys) writer.Add(key.Texts.at(0), {KeyValue(key.Sums, value)});
    }
    upKeepFirstGraphRows(Run, n);
  }

 private:
  TRankingGraph def_;
};

// The factory keeps its own copy of Def, so each computation it creates has a definition
// independent of the caller's.
void Register(const char* ClassName, TRankingGraph Def) {
  RegisterGraphComputation(ClassName, [Def] { return std::make_unique<TGraphRanking>(Def); });
}

}  // namespace

void upRegisterRankingGraphs() {
  // The statements order by their key field, so the rows of one key arrive together.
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
  // Part_No is both key and legend. The join to Invohd supplies the document's date and type,
  // which the item lines do not select from their own table.
  Register("TGraphGPARp",
           {{"Select Invodt.Part_No, Invodt.Part_Desc, Invodt.Ext_Price, Invodt.Unit_Cost, Invodt.Qty,",
             "Invodt.Invohd_Id, Invohd.Invohd_Id, Invohd.Invo_Date, Invohd.Tran_Type", "From Invodt, Invohd",
             "Where ( Invodt.Invohd_Id = Invohd.Invohd_Id ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
             "Order By Invodt.Part_No"},
            "Part_No", "Part_No", TRankValue::ProductProfit});
}

}  // namespace norvik
