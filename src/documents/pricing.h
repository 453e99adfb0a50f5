#pragma once

// Prices, costs and tax codes of a sales line, as the item, the document's
// header and the company's settings decide them. Plain functions over values:
// the line entry (line_entry.h) gathers the values from the tables and
// writes the results into the line.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "documents/sales_document.h"
#include "platform/core/currency.h"

namespace norvik {

// The company's settings the pricing reads, taken from ProgramSettings() by
// ufPricingSettings and changed freely by tests.
struct TPricingSettings {
  int Country = 0;
  int TaxMode = 1;
  bool MultipleWarehouse = false;
  bool MultiplePriceLevel = false;
  // 0 running average and last cost, 1 standard cost, 2 and 3 periodic.
  int CostingMethod = 0;
};
TPricingSettings ufPricingSettings();

// The customer's newest invoice price of an item (0 when none).
using THistoryPrice = std::function<Currency(const std::string& CustId, const std::string& PartNo)>;

// Unit price of Item (an INVENTOR.DB row) on a document whose header is
// Header: with multiple price levels the header's PRICE_LEVEL picks
// UNIT_PRICE (empty), the customer's history price ("H", not converted) or
// UNIT_PRICE_<level>; otherwise UNIT_PRICE. Prices of the item are in the
// home currency and are converted into the document's (ufExchangeAmount to
// the unit-price decimals).
Currency ufSalesUnitPrice(const TSalesRow& Item, const TSalesRow& Header, const std::string& CustId,
                          const std::string& PartNo, const TPricingSettings& Settings,
                          const THistoryPrice& HistoryPrice);

// The price of level Index 0..4 ("A".."E") of Item, converted into the
// document's currency (the price dialog's choice).
Currency ufPriceOfLevel(const TSalesRow& Item, int Index, const TSalesRow& Header);

// Unit cost of Item by the costing method: 0 and unknown methods the
// item's UNIT_COST, 1 its STANDARD_COST, both converted; 2 and 3 zero (the
// periodic cost run fills it).
Currency ufSalesUnitCost(const TSalesRow& Item, const TSalesRow& Header, int CostingMethod);

// Whether the unit cost is asked for: on invoices and credit memos, for a
// stocked line (PART_TYPE "I") with a part number, under costing method 0 or
// 1, unless the cost is above 0 and the item has stock on hand.
bool ufAsksForCost(TSalesKind Kind, std::string_view PartType, std::string_view PartNo, int CostingMethod,
                   Currency UnitCost, double ItemOnHand);
// A cost typed into the cost dialog: a number above 0, or nothing.
std::optional<Currency> ufParseUnitCost(std::string_view Text);

// The tax code a line takes from its item. Tax mode 3 and tax mode 0 in
// countries 15 and 19: the item's code. Tax mode 0 elsewhere: the item's
// code, or "E" (exempt) when the customer has a tax id (header TAX_NO).
// Tax modes 1 and 2: the line's code stays (Current).
std::string ufSalesTaxCode(const TPricingSettings& Settings, std::string_view ItemTaxCode,
                           std::string_view HeaderTaxNo, std::string_view Current);

// The warning for a quantity that takes a warehouse below the item's
// minimum, or empty: Projected is the on-hand quantity after the line,
// both numbers formatted with the quantity mask's format.
std::string ufMinimumStockWarning(std::string_view PartNo, double Projected, double QtyMin,
                                  const std::function<std::string(std::string_view)>& Translate);

}  // namespace norvik
