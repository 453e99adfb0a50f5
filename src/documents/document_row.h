#pragma once

// A row of a document table held in memory: field values by field name, any
// case. Sales and purchase documents keep their header and lines as such
// rows and edit them without touching a table; their stores read and write
// them. The totals engine (totals.h) sees a document's rows through
// ufRowTotals and gives its amounts back through upWriteRowTotals.

#include <cstddef>
#include <map>
#include <memory>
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
  using is_transparent = void;  // lookups by a name's view make no string
  bool operator()(std::string_view A, std::string_view B) const;
};

// The key of the taxable line a tax item belongs to, kept in the tax item's
// row in memory (no table has this field).
inline constexpr const char* kTaxItemOf = "~TAX_ITEM_OF";

// The names of the fields of rows read alike (the open documents of a
// payment), shared by those rows: each row then holds its values by position
// in one vector instead of a node per field.
class TDocFields {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  // Names repeated (in any case) keep their first position.
  explicit TDocFields(std::vector<std::string> Names);
  const std::vector<std::string>& Names() const { return names_; }
  // The position of Field (any case), or npos.
  std::size_t Find(std::string_view Field) const;

 private:
  std::vector<std::string> names_;
};

class TDocRow {
 public:
  TDocRow() = default;
  // A row over a shared field list: every field of the list blank (absent)
  // until set; fields outside the list are kept by name as in any row.
  explicit TDocRow(std::shared_ptr<const TDocFields> Fields);

  bool Has(std::string_view Field) const;
  Variant Get(std::string_view Field) const;  // Unassigned when absent
  void Set(std::string_view Field, Variant Value);
  // Sets the field at Position of the row's shared field list.
  void SetAt(std::size_t Position, Variant Value) { slots_[Position] = std::move(Value); }
  std::string Text(std::string_view Field) const;
  double Number(std::string_view Field) const;
  Currency Money(std::string_view Field) const;
  TDateTime Date(std::string_view Field) const;
  bool Flag(std::string_view Field) const;
  // Every field the row holds, by name. A row over a shared field list
  // moves its values into the map first and keeps them there.
  const std::map<std::string, Variant, TCaseLess>& Values() const;
  // The value of Field as held, or null when the row lacks it.
  const Variant* Find(std::string_view Field) const;
  // The shared field list the row holds its listed values by (null when it
  // has none, or once Values() moved them into the map), and the value held
  // at a position of it, as Find gives it: a reader of many rows over one
  // list looks its fields' positions up once.
  const TDocFields* FieldList() const { return fields_.get(); }
  const Variant* FindAt(std::size_t Position) const {
    return slots_[Position].IsEmpty() ? nullptr : &slots_[Position];
  }

 private:
  // The shared list's values into the map, the list dropped.
  void Fold() const;

  // A field of the shared list lives in slots_ (Unassigned: absent), any
  // other in values_.
  mutable std::shared_ptr<const TDocFields> fields_;
  mutable std::vector<Variant> slots_;
  mutable std::map<std::string, Variant, TCaseLess> values_;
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
