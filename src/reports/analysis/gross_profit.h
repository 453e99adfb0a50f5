#pragma once

// The gross-profit analyses' figures, without Qt:
//   - the margin of a line: gross profit / sales x 100, 0 when sales are 0;
//   - the share of the report's total gross profit, in percent; a zero total
//     gives 0 or no value, as each report says;
//   - a cost kept as a float turned into money: scaled by 10,000 and rounded
//     (ties to even, as the old runtime stored floats into money);
//   - the control-break fill: consecutive rows of a source with the same key
//     (the source's designed sort) make one work row;
//   - the fills of the header-based reports (one row per customer, region or
//     sales rep) and of the four line-based reports by item.
// The fills read their source from its first row and append to a work table
// that is open and empty; an engine error ends the fill and passes on.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/currency.h"

namespace norvik {

class TDataSet;

double ufGrossMargin(Currency GrossProfit, Currency Sales);

// What a share of a zero total is: 0, or no value (the cell stays empty).
enum class TZeroShare : std::uint8_t { Zero, Empty };
std::optional<double> ufGrossShare(Currency GrossProfit, Currency Total, TZeroShare Zero);

// A float cost in money: Cost x 10,000 rounded to a whole count.
Currency ufCostToCurrency(double Cost);

// Walks Source from its first row in runs of rows whose KeyOf is equal:
// Add for every row (the current row of Source), Close at the end of each run
// with the run's key.
void upFoldRuns(TDataSet& Source, const std::function<std::string()>& KeyOf, const std::function<void()>& Add,
                const std::function<void(const std::string& Key)>& Close);

// ---- Header-based reports: one work row per key ------------------------------------------

struct TGrossProfitKeyFill {
  std::string KeyField;      // source field and work field: "Cust_ID"
  std::string WorkKeyField;  // "CUST_ID"
  // Descriptive fields copied from the run's last row: (source, work).
  std::vector<std::pair<std::string, std::string>> Copies;
  // Cost rounded at every row (true), or the floats added and rounded once per key.
  bool RoundCostPerRow = true;
  // The share of the total: no PERCENT field, or what a zero total gives.
  bool Percent = true;
  TZeroShare ZeroTotal = TZeroShare::Empty;
};

// Fills Work from Source (SubTotal, Total_Cost and the key's fields): one
// row per run of the key with SALES_AMOUNT, COST, GROSS_PROFIT, MARGIN and,
// when asked, PERCENT.
void upFillGrossProfitByKey(TDataSet& Source, TDataSet& Work, const TGrossProfitKeyFill& Def);

// ---- Line-based reports by item -----------------------------------------------------------

// One row per item (Part_No): SALES_AMOUNT, COST (the lines' Qty x Unit_Cost
// summed as floats, rounded once), GROSS_PROFIT, MARGIN, Percent (0 when the
// total is zero).
void upFillProductSummary(TDataSet& Source, TDataSet& Work);
// One row per line: GROSS_PROFIT = Ext_Price - Qty x Unit_Cost, rounded.
void upFillProductDetail(TDataSet& Source, TDataSet& Work);
// One row per item and customer (Part_No, Cust_ID): TOTAL_QUANTITY,
// AVERAGE_PRICE (plain mean of the unit prices), TOTAL_AMOUNT, TOTAL_COST
// (each line's cost rounded when added), GROSS_PROFIT.
void upFillProductCustomer(TDataSet& Source, TDataSet& Work);
// Copies the lines into Staging in Source's order, then one Work row per item
// and sales rep (PART_NO, SALE_NO) of Staging: TOTAL_QUANTITY, AVERAGE_PRICE,
// TOTAL_AMOUNT, TOTAL_COST (floats rounded once), GROSS_PROFIT.
void upFillProductSalesRep(TDataSet& Source, TDataSet& Staging, TDataSet& Work);

// The average price of an item's footer: total amount / total quantity, no
// value when the quantity is 0.
std::optional<double> ufAveragePrice(Currency TotalAmount, double TotalQuantity);

}  // namespace norvik
