#pragma once

// Entry of a sales line: the item number typed or picked fills the line from
// the item (description, type, unit, tax code, warehouse, discount, price
// by the customer's price level, unit cost by the costing method); a missing
// cost is asked for; a quantity that takes the warehouse below the item's
// minimum is warned about; a warehouse number or a tax code typed into the
// grid fills the fields that follow from it.
//
// What the entry reads of the company (items, stock, warehouses, taxes, the
// customer's price history) comes through TLineEntrySource, so the rules
// are tested on plain rows; TTableLineSource (line_source.h) reads the
// company's tables.

#include <cstddef>
#include <optional>
#include <string>

#include "documents/pricing.h"
#include "documents/sales_document.h"
#include "documents/totals.h"

namespace norvik {

class TLineEntrySource {
 public:
  virtual ~TLineEntrySource() = default;
  // The INVENTOR.DB row of a part number (any case); none when unknown.
  virtual std::optional<TSalesRow> FindItem(const std::string& PartNo) = 0;
  // The customer's newest invoice price of the part; 0 when never sold.
  virtual Currency HistoryPrice(const std::string& CustId, const std::string& PartNo) = 0;
  // The item's on-hand quantity over all warehouses.
  virtual double ItemOnHand(const std::string& InventId) = 0;
  // The item's on-hand quantity in one warehouse; 0 without a row.
  virtual double WarehouseOnHand(const std::string& InventId, const std::string& WhhdId) = 0;
  // WH_NO of a warehouse key, and the key of a WH_NO; empty when unknown.
  virtual std::string WarehouseNo(const std::string& WhhdId) = 0;
  virtual std::string WarehouseId(const std::string& WhNo) = 0;
  // The rate of a tax code (TAX.DB); 0 when unknown.
  virtual double TaxRate(const std::string& TaxCode) = 0;
};

enum class TPartNoOutcome {
  Cleared,    // empty number: the item's keys went off the line
  Unchanged,  // the line already has this number: nothing changed
  NotFound,   // no such item: the caller opens the item lookup; refused
  Refused,    // Message says why; the line kept its number
  Accepted,   // the line took the item
};

struct TPartNoResult {
  TPartNoOutcome Outcome = TPartNoOutcome::Accepted;
  std::string Message;
  // Accepted, and the unit cost is to be asked for (the cost dialog; its
  // answer goes to upApplyEnteredCost).
  bool AskCost = false;
};

// An item (an INVENTOR.DB row) typed as Number onto a line: its number,
// description, key, short description (PART_SPEC), type, assembly mark and
// unit; a line without a discount takes the header's DISC_RATE.
void upCopyItemToLine(TDocRow& Line, const TDocRow& Item, const TDocRow& Header, const std::string& Number);

class TSalesLineEntry {
 public:
  TSalesLineEntry(TLineEntrySource& Source, TPricingSettings Settings, TTotalsTranslator Translate = {});

  // The item number typed into line Line (the line still holds its previous
  // number). Recomputes the document when the line changed.
  TPartNoResult ValidatePartNo(TSalesDocument& Doc, std::size_t Line, const std::string& PartNo);
  // The unit cost typed into the cost dialog (home currency), converted
  // into the document's currency.
  void upApplyEnteredCost(TSalesDocument& Doc, std::size_t Line, Currency HomeCost);
  // Leaving the quantity: the minimum-stock warning, or empty. The line
  // keeps its quantity either way.
  std::string QtyExitWarning(const TSalesDocument& Doc, std::size_t Line);
  // Leaving the warehouse number: the line's warehouse key follows it.
  void upWarehouseExit(TSalesDocument& Doc, std::size_t Line);
  // A tax code chosen: the line's tax rate follows it; recomputed.
  void upTaxCodeChanged(TSalesDocument& Doc, std::size_t Line);

  const TPricingSettings& Settings() const { return settings_; }
  TLineEntrySource& Source() { return source_; }

 private:
  std::string T(std::string_view English) const;
  TLineEntrySource& source_;
  TPricingSettings settings_;
  TTotalsTranslator translate_;
};

}  // namespace norvik
