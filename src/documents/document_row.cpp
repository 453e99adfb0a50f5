#include "documents/document_row.h"

#include "platform/core/conversions.h"

namespace norvik {

bool TCaseLess::operator()(const std::string& A, const std::string& B) const {
  return CompareText(A, B) < 0;
}

bool TDocRow::Has(std::string_view Field) const {
  return values_.count(std::string(Field)) != 0;
}

Variant TDocRow::Get(std::string_view Field) const {
  auto it = values_.find(std::string(Field));
  return it == values_.end() ? Variant() : it->second;
}

void TDocRow::Set(std::string_view Field, Variant Value) {
  values_[std::string(Field)] = std::move(Value);
}

std::string TDocRow::Text(std::string_view Field) const {
  const Variant v = Get(Field);
  return v.IsNull() || v.IsEmpty() ? std::string() : v.AsString();
}

double TDocRow::Number(std::string_view Field) const {
  const Variant v = Get(Field);
  return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsFloat();
}

Currency TDocRow::Money(std::string_view Field) const {
  const Variant v = Get(Field);
  return v.IsNull() || v.IsEmpty() ? Currency(0) : v.AsCurrency();
}

TDateTime TDocRow::Date(std::string_view Field) const {
  const Variant v = Get(Field);
  return v.IsNull() || v.IsEmpty() ? TDateTime(0) : v.AsDateTime();
}

bool TDocRow::Flag(std::string_view Field) const {
  const Variant v = Get(Field);
  return !(v.IsNull() || v.IsEmpty()) && v.AsBoolean();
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
      lastTaxable = line.Key;
    }
    totals.Lines.push_back(std::move(line));
  }
  return totals;
}

void upWriteRowTotals(TDocRow& Header, std::vector<TDocRow>& Lines, const TDocument& Totals) {
  TDocRow& h = Header;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    Lines[i].Set("EXT_PRICE", Totals.Lines[i].ExtPrice);
    Lines[i].Set("TAX_AMT", Totals.Lines[i].TaxAmt);
    Lines[i].Set("TAX_FLAG", Totals.Lines[i].TaxFlag);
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
    Row.Set(Field, Value ? Variant(*Value) : Variant());
  };
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    setOptional(Lines[i], "DISC_PCT", Totals.Lines[i].DiscPct);
    setOptional(Lines[i], "PREV_DISC", Totals.Lines[i].PrevDisc);
  }
}

void upDeleteRowLine(const TDocRow& Header, std::vector<TDocRow>& Lines, std::string_view LineKey,
                     std::optional<Currency> SavedChargeAmount, std::size_t Index, const TTotalsSettings& Settings) {
  if (Index >= Lines.size()) return;
  TDocument totals = ufRowTotals(Header, Lines, LineKey, SavedChargeAmount);
  upDeleteLine(totals, Index, Settings);
  std::vector<TDocRow> kept;
  for (const TDocumentLine& line : totals.Lines) {
    for (TDocRow& row : Lines) {
      if (row.Text(LineKey) != line.Key) continue;
      row.Set("TAX_FLAG", line.TaxFlag);
      kept.push_back(std::move(row));
      break;
    }
  }
  Lines = std::move(kept);
}

}  // namespace norvik
