#pragma once

// Entry of a purchase line: the item number typed or picked fills the line
// from the item (description, type, unit, tax code, the default warehouse)
// and proposes the item's last purchase cost, converted into the document's
// currency, as its price; a quantity that takes the warehouse above the
// item's maximum is warned about; a warehouse number typed fills its key.
// What the entry reads of the company comes through TLineEntrySource.

#include <cstddef>
#include <string>

#include "documents/line_entry.h"
#include "documents/purchase_document.h"

namespace norvik {

struct TPurchaseEntrySettings {
  int Country = 24;
  int TaxMode = 1;
  // The document's item field list names TAX_CODE: lines take a tax code.
  bool TaxCodeColumn = true;
  // A scanned line (bar codes on) without a quantity takes one unit.
  bool BarCode = false;
  std::string DefaultWarehouse;  // a WHHD_ID
  int UnitPriceDecimals = 2;

  static TPurchaseEntrySettings FromProgram(TPurchaseKind Kind);
};

class TPurchaseLineEntry {
 public:
  TPurchaseLineEntry(TLineEntrySource& Source, TPurchaseEntrySettings Settings, TTotalsTranslator Translate = {});

  // The item number typed into line Line (the line still holds its previous
  // number). Recomputes the document when the line changed.
  TPartNoResult ValidatePartNo(TPurchaseDocument& Doc, std::size_t Line, const std::string& PartNo);
  // Leaving the quantity: the maximum-stock warning, or empty. SavedQty: the
  // quantity the line had when the document was loaded (already on hand).
  std::string QtyExitWarning(const TPurchaseDocument& Doc, std::size_t Line, double SavedQty);
  // Leaving the warehouse number: the line's warehouse key follows it.
  void upWarehouseExit(TPurchaseDocument& Doc, std::size_t Line);

  TPurchaseEntrySettings& Settings() { return settings_; }

 private:
  std::string T(std::string_view English) const;
  TLineEntrySource& source_;
  TPurchaseEntrySettings settings_;
  TTotalsTranslator translate_;
};

}  // namespace norvik
