#pragma once

// A row of a document table held in memory: field values by field name, any
// case. Sales and purchase documents keep their header and lines as such
// rows and edit them without touching a table; their stores read and write
// them. The totals engine (totals.h) sees a document's rows through
// ufRowTotals and gives its amounts back through upWriteRowTotals.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/totals.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"

namespace norvik {

class TCTable;

struct TCaseLess {
  bool operator()(const std::string& A, const std::string& B) const;
};

// The key of the taxable line a tax item belongs to, kept in the tax item's
// row in memory (no table has this field).
inline constexpr const char* kTaxItemOf = "~TAX_ITEM_OF";

class TDocRow {
 public:
  bool Has(std::string_view Field) const;
  Variant Get(std::string_view Field) const;  // Unassigned when absent
  void Set(std::string_view Field, Variant Value);
  std::string Text(std::string_view Field) const;
  double Number(std::string_view Field) const;
  Currency Money(std::string_view Field) const;
  TDateTime Date(std::string_view Field) const;
  bool Flag(std::string_view Field) const;
  const std::map<std::string, Variant, TCaseLess>& Values() const { return values_; }

 private:
  std::map<std::string, Variant, TCaseLess> values_;
};

// RATE_FR and RATE_TO of a currency (CUR.DB): an amount in it is worth
// amount x RateFr / RateTo in the home currency.
struct TCurrencyRates {
  double RateFr = 1;
  double RateTo = 1;
};

// A table's current row into Row, and Row's values into the table's fields
// (a Null value clears the field; fields Row lacks are left alone).
void upReadTableRow(TCTable& Table, TDocRow& Row);
void upWriteTableRow(TCTable& Table, const TDocRow& Row);

// The document as the totals engine sees it. A flagged tax item is attached
// to the taxable line it follows: that is how the lines are stored.
TDocument ufRowTotals(const TDocRow& Header, const std::vector<TDocRow>& Lines, std::string_view LineKey,
                      std::optional<Currency> SavedChargeAmount);
// Writes the computed amounts, flags, links and totals into the rows.
void upWriteRowTotals(TDocRow& Header, std::vector<TDocRow>& Lines, const TDocument& Totals);
// Puts the discounts the tax-included switch set or gave back into the lines.
void upWriteRowDiscounts(std::vector<TDocRow>& Lines, const TDocument& Totals);

// Deletes the line at Index; a taxable line takes the tax item attached to
// it along, and a deleted tax item leaves its taxable line without the flag.
// The caller recomputes.
void upDeleteRowLine(const TDocRow& Header, std::vector<TDocRow>& Lines, std::string_view LineKey,
                     std::optional<Currency> SavedChargeAmount, std::size_t Index, const TTotalsSettings& Settings);

}  // namespace norvik
