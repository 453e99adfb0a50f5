/*
 * Computes the gross-profit figures and fills the reports' work tables with them. All fills but
 * the plain detail one are control breaks: upFoldRuns walks a source once, an Add callback sums
 * the current row into captured variables, and a Close callback emits the finished run and resets
 * them. Only neighbouring rows are compared, so the source has to arrive sorted by its key, or one
 * key yields several work rows. Fills that show a share hold their rows in memory until the report
 * total is known; the others post directly.
 */
#include "reports/analysis/gross_profit.h"

#include <cmath>

#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr double kGpHundred = 100;

// A group's sums while its run lasts.
struct TGpItemSums {
  Currency Sales;
  // The two cost sums can differ in the fourth decimal, and each fill picks one. Two lines costing
  // 0.00004 each add 0 + 0 here, while the float sum 0.00008 rounds to 0.0001.
  Currency RoundedCost;  // each line's cost rounded when added
  double FloatCost = 0;  // the lines' costs as floats
  double Qty = 0;
  double PriceSum = 0;
  int Lines = 0;
};

// Adds the current row to both cost sums, so the choice between them is left to the caller's Close
// step.
void GpAddLine(TDataSet& Source, TGpItemSums& Sums, const char* SalesField = "Ext_Price") {
  const double qty = Source.FieldByName("Qty")->AsFloat();
  const double cost = qty * Source.FieldByName("Unit_Cost")->AsFloat();
  Sums.Sales += Source.FieldByName(SalesField)->AsCurrency();
  Sums.RoundedCost += ufCostToCurrency(cost);
  Sums.FloatCost += cost;
  Sums.Qty += qty;
  // The summary's query reads no unit price; it needs none.
  if (const TField* price = Source.FindField("Unit_Price")) Sums.PriceSum += price->AsFloat();
  ++Sums.Lines;
}

// Without a share the field is not written at all, so the appended row keeps it as it was instead
// of showing a 0.
void GpSetShare(TDataSet& Work, const char* Field, Currency GrossProfit, Currency Total, TZeroShare Zero) {
  if (const std::optional<double> share = ufGrossShare(GrossProfit, Total, Zero)) {
    Work.FieldByName(Field)->SetAsFloat(*share);
  }
}

std::string GpFieldText(TDataSet& Source, const char* Field) { return Source.FieldByName(Field)->AsString(); }

// A run's key of two fields; the separator cannot occur in a key.
std::string GpPairKey(TDataSet& Source, const char* First, const char* Second) {
  // Without the separator the pairs "A1" + "2" and "A" + "12" would give the same key, and two
  // neighbouring runs would merge.
  return GpFieldText(Source, First) + '\x1f' + GpFieldText(Source, Second);
}

// Totals and average price of an item pair, written to the current Work row.
void GpSetPairTotals(TDataSet& Work, const TGpItemSums& Sums, Currency Cost) {
  Work.FieldByName("TOTAL_QUANTITY")->SetAsFloat(Sums.Qty);
  // A plain mean over the lines: prices 10 and 20 give 15 whatever their quantities. The guard
  // avoids a division by zero.
  if (Sums.Lines != 0) Work.FieldByName("AVERAGE_PRICE")->SetAsFloat(Sums.PriceSum / Sums.Lines);
  Work.FieldByName("TOTAL_AMOUNT")->SetAsCurrency(Sums.Sales);
  Work.FieldByName("TOTAL_COST")->SetAsCurrency(Cost);
  Work.FieldByName("GROSS_PROFIT")->SetAsCurrency(Sums.Sales - Cost);
}

}  // namespace

// Sales of 200 with a profit of 50 give 25. On a credit both are negative and the margin comes out
// positive again: -50 / -200 is also 25.
double ufGrossMargin(Currency GrossProfit, Currency Sales) {
  if (Sales == Currency()) return 0;
  return GrossProfit.ToDouble() / Sales.ToDouble() * kGpHundred;
}

std::optional<double> ufGrossShare(Currency GrossProfit, Currency Total, TZeroShare Zero) {
  // Only an exactly zero total is special. A negative total is divided by as it stands and turns
  // the signs: 30 of -60 gives -50.
  if (Total == Currency()) return Zero == TZeroShare::Zero ? std::optional<double>(0.0) : std::nullopt;
  return GrossProfit.ToDouble() / Total.ToDouble() * kGpHundred;
}

Currency ufCostToCurrency(double Cost) { return Currency::FromDouble(Cost); }

std::optional<double> ufAveragePrice(Currency TotalAmount, double TotalQuantity) {
  // A quantity that is infinite or not a number also gives no value, so neither reaches a report
  // as a price.
  if (TotalQuantity == 0 || !std::isfinite(TotalQuantity)) return std::nullopt;
  return TotalAmount.ToDouble() / TotalQuantity;
}

// By the time Close runs, Source already stands on the first row of the next run or at its end.
// Close must therefore not read Source; whatever it needs has to be saved by Add. An empty source
// calls neither callback.
void upFoldRuns(TDataSet& Source, const std::function<std::string()>& KeyOf, const std::function<void()>& Add,
                const std::function<void(const std::string& Key)>& Close) {
  Source.First();
  while (!Source.Eof()) {
    const std::string key = KeyOf();
    // The first row supplied the key, so it belongs to the run without a test. Eof is checked
    // before KeyOf, which must not read past the last row.
    do {
      Add();
      Source.Next();
    } while (!Source.Eof() && KeyOf() == key);
    Close(key);
  }
}

void upFillGrossProfitByKey(TDataSet& Source, TDataSet& Work, const TGrossProfitKeyFill& Def) {
  struct TRow {
    std::string Key;
    std::vector<std::string> Copies;
    Currency Sales, Cost;
  };
  std::vector<TRow> rows;
  TRow run;
  double floatCost = 0;
  upFoldRuns(
      Source, [&] { return Source.FieldByName(Def.KeyField)->AsString(); },
      [&] {
        run.Sales += Source.FieldByName("SubTotal")->AsCurrency();
        const double cost = Source.FieldByName("Total_Cost")->AsFloat();
        if (Def.RoundCostPerRow) run.Cost += ufCostToCurrency(cost);
        floatCost += cost;
        // Cleared on each row, so the run's last row wins and the entries stay in step with
        // Def.Copies, which the writing loop indexes in parallel.
        run.Copies.clear();
        for (const auto& [from, to] : Def.Copies) run.Copies.push_back(Source.FieldByName(from)->AsString());
      },
      [&](const std::string& Key) {
        run.Key = Key;
        // The float sum is rounded only now, once per key; with RoundCostPerRow the cost has
        // already been built up row by row.
        if (!Def.RoundCostPerRow) run.Cost = ufCostToCurrency(floatCost);
        rows.push_back(std::move(run));
        // A move only copies the money members, so without this reset the next key would start
        // with the sums of this one.
        run = TRow();
        floatCost = 0;
      });
  Currency total;
  // The total must be complete before the first share is written: profits of 30 and 10 make 40,
  // and the shares 75 and 25.
  for (const TRow& row : rows) total += row.Sales - row.Cost;
  for (const TRow& row : rows) {
    const Currency gp = row.Sales - row.Cost;
    Work.Append();
    Work.FieldByName(Def.WorkKeyField)->SetAsString(row.Key);
    for (std::size_t i = 0; i < Def.Copies.size(); ++i) {
      Work.FieldByName(Def.Copies[i].second)->SetAsString(row.Copies[i]);
    }
    Work.FieldByName("SALES_AMOUNT")->SetAsCurrency(row.Sales);
    Work.FieldByName("COST")->SetAsCurrency(row.Cost);
    Work.FieldByName("GROSS_PROFIT")->SetAsCurrency(gp);
    Work.FieldByName("MARGIN")->SetAsFloat(ufGrossMargin(gp, row.Sales));
    if (Def.Percent) GpSetShare(Work, "PERCENT", gp, total, Def.ZeroTotal);
    Work.Post();
  }
}

void upFillProductSummary(TDataSet& Source, TDataSet& Work) {
  struct TRow {
    std::string PartNo, InventId;
    Currency Sales, Cost;
  };
  std::vector<TRow> rows;
  TGpItemSums sums;
  std::string inventId;
  upFoldRuns(
      Source, [&] { return GpFieldText(Source, "Part_No"); },
      [&] {
        GpAddLine(Source, sums);
        // Saved per row because the row is gone when the run closes; an item whose lines differ
        // shows the last line's value.
        inventId = GpFieldText(Source, "Invent_ID");
      },
      [&](const std::string& Key) {
        rows.push_back({Key, inventId, sums.Sales, ufCostToCurrency(sums.FloatCost)});
        sums = TGpItemSums();
      });
  Currency total;
  for (const TRow& row : rows) total += row.Sales - row.Cost;
  for (const TRow& row : rows) {
    const Currency gp = row.Sales - row.Cost;
    Work.Append();
    Work.FieldByName("PART_NO")->SetAsString(row.PartNo);
    Work.FieldByName("INVENT_ID")->SetAsString(row.InventId);
    Work.FieldByName("SALES_AMOUNT")->SetAsCurrency(row.Sales);
    Work.FieldByName("COST")->SetAsCurrency(row.Cost);
    Work.FieldByName("GROSS_PROFIT")->SetAsCurrency(gp);
    Work.FieldByName("MARGIN")->SetAsFloat(ufGrossMargin(gp, row.Sales));
    GpSetShare(Work, "Percent", gp, total, TZeroShare::Zero);
    Work.Post();
  }
}

// Writes each source line as a row of its own, so the order of the source affects only the order
// of the output and not the figures.
void upFillProductDetail(TDataSet& Source, TDataSet& Work) {
  for (Source.First(); !Source.Eof(); Source.Next()) {
    const double qty = Source.FieldByName("Qty")->AsFloat();
    const double unitCost = Source.FieldByName("Unit_Cost")->AsFloat();
    Work.Append();
    Work.FieldByName("PART_NO")->SetAsString(GpFieldText(Source, "Part_No"));
    Work.FieldByName("Invent_ID")->SetAsString(GpFieldText(Source, "Invent_ID"));
    Work.FieldByName("INVO_DATE")->SetAsVariant(Source.FieldByName("Invo_Date")->AsVariant());
    Work.FieldByName("CUST_NAME")->SetAsString(GpFieldText(Source, "Cust_Name"));
    Work.FieldByName("QTY")->SetAsFloat(qty);
    Work.FieldByName("UNIT_PRICE")->SetAsFloat(Source.FieldByName("Unit_Price")->AsFloat());
    Work.FieldByName("UNIT_COST")->SetAsFloat(unitCost);
    Work.FieldByName("GROSS_PROFIT")
        ->SetAsCurrency(Source.FieldByName("Ext_Price")->AsCurrency() - ufCostToCurrency(qty * unitCost));
    Work.Post();
  }
}

void upFillProductCustomer(TDataSet& Source, TDataSet& Work) {
  TGpItemSums sums;
  std::string partNo, custId, partDesc;
  upFoldRuns(
      Source, [&] { return GpPairKey(Source, "Part_No", "Cust_ID"); },
      [&] {
        GpAddLine(Source, sums);
        partNo = GpFieldText(Source, "Part_No");
        custId = GpFieldText(Source, "Cust_ID");
        partDesc = GpFieldText(Source, "Part_Desc");
      },
      [&](const std::string&) {
        Work.Append();
        Work.FieldByName("PART_NO")->SetAsString(partNo);
        Work.FieldByName("CUST_ID")->SetAsString(custId);
        Work.FieldByName("PART_DESC")->SetAsString(partDesc);
        // Takes the cost rounded line by line, whereas the sales rep fill rounds the float sum
        // once. Swapping them can shift TOTAL_COST and GROSS_PROFIT by small amounts.
        GpSetPairTotals(Work, sums, sums.RoundedCost);
        Work.Post();
        sums = TGpItemSums();
      });
}

void upFillProductSalesRep(TDataSet& Source, TDataSet& Staging, TDataSet& Work) {
  static const char* const kCopied[][2] = {{"Part_No", "PART_NO"},     {"Sale_No", "SALE_NO"},
                                           {"Sale_Name", "SALE_NAME"}, {"Part_Desc", "PART_DESC"}};
  // The first pass only copies. The runs below are then read from Staging, so the row order of
  // Staging, not that of Source, decides where they break.
  for (Source.First(); !Source.Eof(); Source.Next()) {
    Staging.Append();
    for (const auto& copy : kCopied) Staging.FieldByName(copy[1])->SetAsString(GpFieldText(Source, copy[0]));
    for (const char* field : {"Qty", "Unit_Price", "Unit_Cost"}) {
      Staging.FieldByName(field)->SetAsFloat(Source.FieldByName(field)->AsFloat());
    }
    Staging.FieldByName("Ext_Price")->SetAsCurrency(Source.FieldByName("Ext_Price")->AsCurrency());
    Staging.Post();
  }
  TGpItemSums sums;
  std::string partNo, saleNo, saleName, partDesc;
  upFoldRuns(
      Staging, [&] { return GpPairKey(Staging, "PART_NO", "SALE_NO"); },
      [&] {
        // Works on Staging as well as on a query because the quantity, price and cost fields keep
        // their names in the copy.
        GpAddLine(Staging, sums);
        partNo = GpFieldText(Staging, "PART_NO");
        saleNo = GpFieldText(Staging, "SALE_NO");
        saleName = GpFieldText(Staging, "SALE_NAME");
        partDesc = GpFieldText(Staging, "PART_DESC");
      },
      [&](const std::string&) {
        Work.Append();
        Work.FieldByName("PART_NO")->SetAsString(partNo);
        Work.FieldByName("SALE_NO")->SetAsString(saleNo);
        Work.FieldByName("SALE_NAME")->SetAsString(saleName);
        Work.FieldByName("PART_DESC")->SetAsString(partDesc);
        GpSetPairTotals(Work, sums, ufCostToCurrency(sums.FloatCost));
        Work.Post();
        sums = TGpItemSums();
      });
}

}  // namespace norvik
