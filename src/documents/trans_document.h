#pragma once

// What the document base form (TfrmTrans) needs of the document it shows,
// whatever its kind: header and line fields as text, a typed value checked
// and taken, new, save, cancel, delete and navigation. The sales documents
// implement it over the sales store (sales_trans_document.h); the purchase
// documents will over theirs. Every value a form keeps about its document
// lives in the implementation, one per form.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/grid_lists.h"

namespace norvik {

// What became of a value typed into a line.
struct TLineEditResult {
  bool Refused = false;   // the value was not taken; Message says why (may be empty)
  bool NotFound = false;  // an unknown item number: the item lookup opens
  bool AskCost = false;   // the unit cost is to be asked for
  std::string Message;    // the refusal, or a warning shown while the value stays
};

enum class TTransMove { First, Prior, Next, Last };

// Where Move goes among Count stored documents in number order from the one
// at Current (-1: a new one is shown): the position, or -1 past either end.
// AtEnd: no further one in that direction; AtOtherEnd: none the other way.
inline std::ptrdiff_t ufMoveIndex(std::size_t Count, std::ptrdiff_t Current, TTransMove Move, bool& AtEnd,
                                  bool& AtOtherEnd) {
  AtEnd = AtOtherEnd = true;
  if (Count == 0) return -1;
  const auto last = static_cast<std::ptrdiff_t>(Count) - 1;
  std::ptrdiff_t index = Current;
  switch (Move) {
    case TTransMove::First: index = 0; break;
    case TTransMove::Last: index = last; break;
    case TTransMove::Next: index = Current < 0 ? last : Current + 1; break;
    case TTransMove::Prior: index = Current < 0 ? last : Current - 1; break;
  }
  if (index < 0 || index > last) {
    AtOtherEnd = Count <= 1;
    return -1;
  }
  const bool forward = Move == TTransMove::Next || Move == TTransMove::Last;
  AtEnd = forward ? index == last : index == 0;
  AtOtherEnd = forward ? index == 0 : index == last;
  return index;
}

class TTransDocument {
 public:
  virtual ~TTransDocument() = default;

  virtual std::string FormName() const = 0;
  virtual std::string Caption() const = 0;
  // The header fields of the party's name, the number and the date.
  virtual std::string NameField() const = 0;
  virtual std::string NumberField() const = 0;
  virtual std::string DateField() const = 0;

  virtual std::string HeaderText(std::string_view Field) const = 0;
  // A value typed into a header field; returns the refusal (empty: taken).
  // TAX_INCL takes "True" or "False" and may return a notice while the
  // switch is taken (then HeaderText("TAX_INCL") tells what holds).
  virtual std::string SetHeaderText(std::string_view Field, const std::string& Text) = 0;
  // The names the party combo offers.
  virtual std::vector<std::string> PartyNames() = 0;

  virtual std::size_t LineCount() const = 0;
  virtual std::string LineText(std::size_t Line, std::string_view Field) const = 0;
  // A value typed into a line's field; Line == LineCount() starts a new line.
  virtual TLineEditResult SetLineText(std::size_t Line, std::string_view Field, const std::string& Text) = 0;
  // The unit cost typed into the cost dialog for a line (home currency).
  virtual void ApplyEnteredCost(std::size_t Line, double Cost) = 0;
  // Whether a stocked line lacks its warehouse (multiple warehouses on).
  virtual bool LineWithoutWarehouse() const = 0;
  // Whether the lines carry a warehouse column when multiple warehouses are
  // on (expense lines do not).
  virtual bool LinesTakeWarehouse() const { return true; }
  // The item types a tax item may follow (settings row "TaxableItems").
  virtual void SetTaxableItems(std::vector<std::string> Types) = 0;
  // Deletes a line (and its tax item).
  virtual void DeleteLine(std::size_t Line) = 0;
  // The rows a line grid drop-down offers: the values of its shown columns.
  virtual std::vector<std::vector<std::string>> GridListRows(const TGridLookup& Lookup) = 0;
  // Whether the document carries retention tax (the footer shows its rate
  // and amount instead of the charge).
  virtual bool RetentionTax() const = 0;
  // The warehouse rows of a line's item: (WH_NO, on hand).
  virtual std::vector<std::pair<std::string, double>> OnHand(std::size_t Line) = 0;

  // Whether the document's values are refused (silently): no right to
  // modify it, or dated on or before the GL closing date.
  virtual bool ReadOnly() const = 0;
  // Whether the document was never saved.
  virtual bool IsNew() const = 0;
  // Each returns the refusal or failure text; empty on success.
  virtual std::string New() = 0;
  virtual std::string Save() = 0;
  virtual std::string Cancel() = 0;
  virtual std::string Delete() = 0;
  // Shows another stored document; false when there is none that way.
  // AtEnd: no further one in that direction; AtOtherEnd: none the other way.
  virtual bool Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) = 0;
  // Shows the stored document of a number; false when there is none.
  virtual bool LocateNumber(const std::string& Number) = 0;
  virtual bool HasDocuments() = 0;
  // The record key of the header (the print launcher's argument).
  virtual std::string Key() const = 0;
};

}  // namespace norvik
