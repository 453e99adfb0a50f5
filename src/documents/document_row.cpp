/*
 * Holds document rows by field name and turns them into the totals engine's document and back. A
 * row starts either with a name map alone or with slots over a shared field list; asking for all
 * its values folds the slots into the map for good. The calculation path is ufRowTotals, then the
 * engine, then upWriteRowTotals, which pairs lines by position and so needs the rows unchanged in
 * between. Deleting a line takes the same road but pairs rows by key.
 */
#include "documents/document_row.h"

#include "platform/core/conversions.h"

namespace norvik {

bool TCaseLess::operator()(std::string_view A, std::string_view B) const {
  return CompareText(A, B) < 0;
}

TDocFields::TDocFields(std::vector<std::string> Names) {
  for (std::string& name : Names) {
    if (Find(name) == npos) names_.push_back(std::move(name));
  }
}

// A linear scan that compares without regard to case. Callers reading many rows over one list can
// look a position up once and then use FindAt.
std::size_t TDocFields::Find(std::string_view Field) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (SameText(names_[i], Field)) return i;
  }
  return npos;
}

TDocRow::TDocRow(std::shared_ptr<const TDocFields> Fields) : fields_(std::move(Fields)) {
  if (fields_) slots_.resize(fields_->Names().size());
}

// A listed field is answered from its slot alone, even when that slot is blank, since it cannot be
// in the map while the list is still held. The pointer points into the row: a later Set may
// replace what it points at, and Values() ends its life if it came from a slot.
const Variant* TDocRow::Find(std::string_view Field) const {
  if (fields_) {
    const std::size_t at = fields_->Find(Field);
    if (at != TDocFields::npos) return slots_[at].IsEmpty() ? nullptr : &slots_[at];
  }
  auto it = values_.find(Field);
  return it == values_.end() ? nullptr : &it->second;
}

// Const because the fields held stay the same; just their storage changes. Names are copied, as
// other rows may share the list. Afterwards slots_ is empty, so SetAt and FindAt must not be used
// on this row.
void TDocRow::Fold() const {
  if (!fields_) return;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].IsEmpty()) values_.insert_or_assign(fields_->Names()[i], std::move(slots_[i]));
  }
  fields_.reset();
  slots_.clear();
}

const std::map<std::string, Variant, TCaseLess>& TDocRow::Values() const {
  Fold();
  return values_;
}

bool TDocRow::Has(std::string_view Field) const {
  return Find(Field) != nullptr;
}

Variant TDocRow::Get(std::string_view Field) const {
  const Variant* v = Find(Field);
  return v == nullptr ? Variant() : *v;
}

void TDocRow::Set(std::string_view Field, Variant Value) {
  if (fields_) {
    const std::size_t at = fields_->Find(Field);
    if (at != TDocFields::npos) {
      // An Unassigned value set is still a field the row has: only the map
      // can tell it from an absent one.
      if (!Value.IsEmpty()) {
        slots_[at] = std::move(Value);
        return;
      }
      Fold();
    }
  }
  auto it = values_.find(Field);
  if (it != values_.end()) {
    it->second = std::move(Value);
  } else {
    values_.emplace(std::string(Field), std::move(Value));
  }
}

namespace {
// Absent, Null and Unassigned all count as blank, so the typed readers below give an empty string,
// zero or false for them instead of converting.
bool Blank(const Variant* v) { return v == nullptr || v->IsNull() || v->IsEmpty(); }
}  // namespace

std::string TDocRow::Text(std::string_view Field) const {
  const Variant* v = Find(Field);
  return Blank(v) ? std::string() : v->AsString();
}

double TDocRow::Number(std::string_view Field) const {
  const Variant* v = Find(Field);
  return Blank(v) ? 0.0 : v->AsFloat();
}

Currency TDocRow::Money(std::string_view Field) const {
  const Variant* v = Find(Field);
  return Blank(v) ? Currency(0) : v->AsCurrency();
}

TDateTime TDocRow::Date(std::string_view Field) const {
  const Variant* v = Find(Field);
  return Blank(v) ? TDateTime(0) : v->AsDateTime();
}

bool TDocRow::Flag(std::string_view Field) const {
  const Variant* v = Find(Field);
  return !Blank(v) && v->AsBoolean();
}

TDocument ufRowTotals(const TDocRow& Header, const std::vector<TDocRow>& Lines, std::string_view LineKey,
                      std::optional<Currency> SavedChargeAmount) {
  TDocument totals;
  const TDocRow& h = Header;
  totals.Header.TaxRate = h.Number("TAX_RATE");
  totals.Header.TaxRateRet = h.Number("TAX_RATE_RET");
  totals.Header.DiscAmt = h.Money("DISC_AMT");
  totals.Header.CharAmt = h.Money("CHAR_AMT");
  totals.Header.CharDesc = h.Text("CHAR_DESC");
  totals.Header.ApplAmt = h.Money("APPL_AMT");
  totals.Header.CommRate = h.Number("COMM_RATE");
  totals.Header.TaxIncl = h.Flag("TAX_INCL");
  totals.SavedChargeAmount = SavedChargeAmount;
  std::string lastTaxable;
  // Tells a blank field from a zero one. A blank QTY, DISC_PCT or PREV_DISC leaves the engine
  // line's own default in place, while a stored 0 is passed on as 0.
  auto given = [](const TDocRow& Row, const char* Field) {
    const Variant v = Row.Get(Field);
    return !v.IsNull() && !v.IsEmpty();
  };
  for (const TDocRow& row : Lines) {
    TDocumentLine line;
    line.Key = row.Text(LineKey);
    line.PartType = row.Text("PART_TYPE");
    if (given(row, "QTY")) line.Qty = row.Number("QTY");
    line.UnitPrice = Currency::FromDouble(row.Number("UNIT_PRICE"));
    if (given(row, "DISC_PCT")) line.DiscPct = row.Number("DISC_PCT");
    if (given(row, "PREV_DISC")) line.PrevDisc = row.Number("PREV_DISC");
    line.LiTaxRate = row.Number("LI_TAX_RATE");
    line.TaxCode = row.Text("TAX_CODE");
    line.UnitCost = row.Money("UNIT_COST");
    if (SameText(line.PartType, "T")) {
      // The link made in memory holds wherever the item stands; a stored
      // document links a flagged item to the line before it.
      if (row.Has(kTaxItemOf)) {
        line.TaxItemOf = row.Text(kTaxItemOf);
      } else if (row.Flag("TAX_FLAG")) {
        line.TaxItemOf = lastTaxable;
      }
    } else {
      // Tax items do not move this key on. With line A taxable and two flagged tax items after it,
      // both link to A; a flagged tax item ahead of any taxable line gets an empty link.
      lastTaxable = line.Key;
    }
    totals.Lines.push_back(std::move(line));
  }
  return totals;
}

// Totals must come from these same lines in the same order, as row i takes the amounts of engine
// line i.
void upWriteRowTotals(TDocRow& Header, std::vector<TDocRow>& Lines, const TDocument& Totals) {
  TDocRow& h = Header;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    Lines[i].Set("EXT_PRICE", Totals.Lines[i].ExtPrice);
    Lines[i].Set("TAX_AMT", Totals.Lines[i].TaxAmt);
    Lines[i].Set("TAX_FLAG", Totals.Lines[i].TaxFlag);
    // Once written, this link wins over the line's position in the next ufRowTotals, so a tax item
    // keeps its taxable line after rows are moved. An empty link is kept too and stops the flag
    // from making a new one.
    if (SameText(Totals.Lines[i].PartType, "T")) Lines[i].Set(kTaxItemOf, Totals.Lines[i].TaxItemOf);
  }
  const TDocumentHeader& t = Totals.Header;
  h.Set("SUBTOTAL", t.SubTotal);
  h.Set("TAX_ABLE", t.TaxAble);
  h.Set("TAX_EXEMPT", t.TaxExempt);
  h.Set("Li_Tax_Total", t.LiTaxTotal);
  h.Set("TAX_TOTAL", t.TaxTotal);
  h.Set("TAX_TOTAL_RET", t.TaxTotalRet);
  h.Set("TOTAL", t.Total);
  h.Set("BALANCE", t.Balance);
  h.Set("TOTAL_COST", t.TotalCost);
  h.Set("CHAR_AMT", t.CharAmt);
}

void upWriteRowDiscounts(std::vector<TDocRow>& Lines, const TDocument& Totals) {
  auto setOptional = [](TDocRow& Row, const char* Field, const std::optional<double>& Value) {
    // No discount is written as Unassigned, not as 0, so ufRowTotals reads it back as not given.
    Row.Set(Field, Value ? Variant(*Value) : Variant());
  };
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    setOptional(Lines[i], "DISC_PCT", Totals.Lines[i].DiscPct);
    setOptional(Lines[i], "PREV_DISC", Totals.Lines[i].PrevDisc);
  }
}

// The engine decides which lines go, and the rows are then picked to match. An Index past the end
// changes nothing.
void upDeleteRowLine(const TDocRow& Header, std::vector<TDocRow>& Lines, std::string_view LineKey,
                     std::optional<Currency> SavedChargeAmount, std::size_t Index, const TTotalsSettings& Settings) {
  if (Index >= Lines.size()) return;
  TDocument totals = ufRowTotals(Header, Lines, LineKey, SavedChargeAmount);
  upDeleteLine(totals, Index, Settings);
  std::vector<TDocRow> kept;
  for (const TDocumentLine& line : totals.Lines) {
    for (TDocRow& row : Lines) {
      // Matching is by key because more than one line may have gone: with A, its tax item B, and
      // C, deleting A leaves just C, now at position 0. A matched row is moved out of Lines, so
      // the line keys must be filled and distinct.
      if (row.Text(LineKey) != line.Key) continue;
      row.Set("TAX_FLAG", line.TaxFlag);
      kept.push_back(std::move(row));
      break;
    }
  }
  Lines = std::move(kept);
}

}  // namespace norvik
