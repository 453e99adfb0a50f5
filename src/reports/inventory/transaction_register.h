#pragma once

// The inventory transaction register's lines ("InventoryTransactionRegister"),
// without Qt: the receiving, debit-memo, invoice and credit-memo lines and the
// adjustments (issues, receipts, adjustments; never transfers) of stock items
// that are not assemblies, entered in the period, grouped by the translated
// kind and sorted by item number within it (lines of equal keys in the order
// written). Invoice-side quantities and costs are negated. A source row of
// any other type (an opening-balance receiving line, an adjustment of another
// type) is not listed: it would land in a nameless group and count in the
// grand total.
//
// Currency: with several currencies and conversion asked, a document line's
// unit cost is converted by its rate pair before the extended cost is
// computed (the unit cost column keeps the document's own); with several
// currencies and conversion off, the kind total adds the extended cost
// converted by the line's rate pair while the cell shows its own.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/inventory/stock_movements.h"

namespace norvik {

struct TRegisterOptions {
  TDateTime FromDate = 0;
  TDateTime ToDate = 0;
  bool MultipleCurrency = false;
  bool Convert = true;  // the CURRENCY criterion is not "N"
  std::string HomeCurId;
  // The translator of the kinds and labels; identity when unset.
  std::function<std::string(const std::string&)> Translate;
};

struct TRegisterLine {
  std::string InventId, PartNo, TranType, RefNo, CurId;
  TDateTime Date = 0;
  double Qty = 0;
  double RateFr = 0, RateTo = 0;
  double UnitCost = 0;     // in the document's currency
  Currency ExtendedCost;   // as printed
  Currency Counted;        // what the kind total adds
};

struct TRegisterGroup {
  std::string TranType;
  std::vector<TRegisterLine> Lines;
  Currency Total;
};

struct TInventoryRegister {
  std::vector<TRegisterGroup> Groups;  // by the kind's text
  Currency GrandTotal;
};

TInventoryRegister ufInventoryTransactionRegister(const TStockSources& Sources, const TRegisterOptions& Options);

}  // namespace norvik
