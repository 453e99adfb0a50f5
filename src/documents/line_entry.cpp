/*
 * Fills and corrects one sales line as its cells are left, working on the row inside the document
 * and reading company data through the source. ValidatePartNo does the large step: it tests the
 * number, copies the item, derives tax, warehouse, price and cost, then recomputes the document.
 * When its result asks for a cost, the answer goes to upApplyEnteredCost. A line index past the
 * end changes nothing in these methods.
 */
#include "documents/line_entry.h"

#include "common/money.h"
#include "common/text_helpers.h"
#include "documents/trans_presenter.h"
#include "platform/core/conversions.h"

namespace norvik {

// Only a null or empty quantity is filled, so a typed 0 stays; QTY_ORDER is then set to 1 along
// with it.
void upBarCodeDefaultQty(TSalesDocument& Doc, std::size_t Line) {
  if (Line >= Doc.Lines.size() || !TTransPresenter::ufBarCodeSwitch(Doc.Def().FormName)) return;
  TSalesRow& line = Doc.Lines[Line];
  const Variant qty = line.Get("QTY");
  if (!qty.IsNull() && !qty.IsEmpty()) return;
  line.Set("QTY", 1.0);
  line.Set("QTY_ORDER", 1.0);
}

TSalesLineEntry::TSalesLineEntry(TLineEntrySource& Source, TPricingSettings Settings, TTotalsTranslator Translate)
    : source_(Source), settings_(Settings), translate_(std::move(Translate)) {}

std::string TSalesLineEntry::T(std::string_view English) const {
  return translate_ ? translate_(English) : std::string(English);
}

TPartNoResult TSalesLineEntry::ValidatePartNo(TSalesDocument& Doc, std::size_t Line, const std::string& PartNo) {
  TPartNoResult result;
  if (Line >= Doc.Lines.size()) return {TPartNoOutcome::Refused, {}, false};
  TSalesRow& line = Doc.Lines[Line];
  const std::string number = ufTrimStr(PartNo);
  if (number.empty()) {
    line.Set("PART_NO", "");
    for (const char* field : {"PART_TYPE", "INVENT_ID", "WHHD_ID", "WH_NO"}) line.Set(field, "");
    upRecalcSalesDocument(Doc);
    return {TPartNoOutcome::Cleared, {}, false};
  }
  // Tested before the lookup, so leaving the cell without a change keeps a price or discount
  // edited by hand.
  if (SameText(number, ufTrimStr(line.Text("PART_NO")))) return {TPartNoOutcome::Unchanged, {}, false};
  const std::optional<TSalesRow> found = source_.FindItem(number);
  if (!found) return {TPartNoOutcome::NotFound, {}, false};
  const TSalesRow& item = *found;
  const TSalesRow& header = Doc.Header;
  // This last refusal still comes before the first write of item data, so a refused or unknown
  // number leaves the line as it was.
  if (SameText(ufTrimStr(item.Text("PART_TYPE")), "T") && header.Flag("TAX_INCL")) {
    return {TPartNoOutcome::Refused, T("You have selected tax included.") + "\r" + T("Cannot add tax item."), false};
  }
  line.Set("PART_NO", item.Text("PART_NO").empty() ? number : ufTrimStr(item.Text("PART_NO")));
  line.Set("PART_DESC", ufTrimStr(item.Text("PART_DESC")));
  line.Set("INVENT_ID", ufTrimStr(item.Text("INVENT_ID")));
  line.Set("PART_SPEC", item.Text("PART_SPEC"));
  line.Set("PART_TYPE", item.Text("PART_TYPE"));
  line.Set("ASSEMBLY", item.Text("ASSEMBLY"));
  line.Set("UNIT_MEAS", item.Text("UNIT_MEAS"));
  // A discount of 0 counts as set and is kept.
  const Variant discount = line.Get("DISC_PCT");
  if (discount.IsNull() || discount.IsEmpty()) line.Set("DISC_PCT", header.Number("DISC_RATE"));

  const std::string taxCode =
      ufSalesTaxCode(settings_, item.Text("TAX_CODE"), header.Text("TAX_NO"), line.Text("TAX_CODE"));
  // The rate is read only for a changed code, so a rate already on the line survives when the code
  // stays the same.
  if (taxCode != line.Text("TAX_CODE")) {
    line.Set("TAX_CODE", taxCode);
    line.Set("LI_TAX_RATE", source_.TaxRate(taxCode));
  }

  const bool stocked = SameText(ufTrimStr(item.Text("PART_TYPE")), "I");
  if (settings_.MultipleWarehouse && stocked) {
    const std::string warehouse = header.Text("DEF_WH_ID");
    line.Set("WHHD_ID", warehouse);
    line.Set("WH_NO", warehouse.empty() ? std::string() : source_.WarehouseNo(warehouse));
  }

  // A customer on the line itself goes before the header's. PART_NO was set above, so the price
  // call gets the new number.
  const std::string custId = line.Text("CUST_ID").empty() ? header.Text("CUST_ID") : line.Text("CUST_ID");
  line.Set("UNIT_PRICE", ufSalesUnitPrice(item, header, custId, line.Text("PART_NO"), settings_,
                                          [this](const std::string& C, const std::string& P) {
                                            return source_.HistoryPrice(C, P);
                                          })
                             .ToDouble());
  const Currency cost = ufSalesUnitCost(item, header, settings_.CostingMethod);
  line.Set("UNIT_COST", cost);
  // On-hand stock is read only for a stocked item with a cost above zero; otherwise the test gets
  // 0. The computed cost stays on the line even when a cost is to be asked for.
  result.AskCost = stocked &&
                   ufAsksForCost(Doc.Kind, item.Text("PART_TYPE"), line.Text("PART_NO"), settings_.CostingMethod, cost,
                                 cost > Currency(0) ? source_.ItemOnHand(line.Text("INVENT_ID")) : 0);
  // The default quantity goes in before the recompute so the totals can count it.
  upBarCodeDefaultQty(Doc, Line);
  upRecalcSalesDocument(Doc);
  return result;
}

void TSalesLineEntry::upApplyEnteredCost(TSalesDocument& Doc, std::size_t Line, Currency HomeCost) {
  if (Line >= Doc.Lines.size()) return;
  const TSalesRow& h = Doc.Header;
  Doc.Lines[Line].Set("UNIT_COST", ufExchangeAmount(h.Text("CUR_ID"), HomeCost, h.Number("RATE_FR"),
                                                    h.Number("RATE_TO"), TMoneyKind::UnitPrice));
  upRecalcSalesDocument(Doc);
}

std::string TSalesLineEntry::QtyExitWarning(const TSalesDocument& Doc, std::size_t Line) {
  if (Line >= Doc.Lines.size() || Doc.Def().Stock == TStockRule::None) return {};
  const TSalesRow& line = Doc.Lines[Line];
  const std::string inventId = ufTrimStr(line.Text("INVENT_ID"));
  const std::string whhdId = ufTrimStr(line.Text("WHHD_ID"));
  if (inventId.empty() || whhdId.empty()) return {};
  const std::optional<TSalesRow> item = source_.FindItem(line.Text("PART_NO"));
  if (!item || !SameText(ufTrimStr(item->Text("PART_TYPE")), "I")) return {};
  // The stored on-hand already holds the saved version of this line.
  double savedQty = 0;
  // The saved quantity is given back only when the saved line had the same item and warehouse.
  // With 20 on hand, 5 saved and 8 typed, the projection is 20 - 8 + 5 = 17; on a line moved to
  // another warehouse holding 20, it is 20 - 8 = 12.
  if (auto old = Doc.OldLines.find(line.Text(Doc.Def().LineKey)); old != Doc.OldLines.end() &&
                                                                   old->second.InventId == inventId &&
                                                                   old->second.WhhdId == whhdId) {
    savedQty = old->second.Qty;
  }
  const double projected = source_.WarehouseOnHand(inventId, whhdId) - line.Number("QTY") + savedQty;
  return ufMinimumStockWarning(line.Text("PART_NO"), projected, item->Number("QTY_MIN"), translate_);
}

// An empty number clears the key without a lookup. Nothing is recomputed here.
void TSalesLineEntry::upWarehouseExit(TSalesDocument& Doc, std::size_t Line) {
  if (Line >= Doc.Lines.size()) return;
  TSalesRow& line = Doc.Lines[Line];
  const std::string whNo = ufTrimStr(line.Text("WH_NO"));
  line.Set("WHHD_ID", whNo.empty() ? std::string() : source_.WarehouseId(whNo));
}

// The rate is written before the recompute, which would otherwise work with the old one.
void TSalesLineEntry::upTaxCodeChanged(TSalesDocument& Doc, std::size_t Line) {
  if (Line >= Doc.Lines.size()) return;
  TSalesRow& line = Doc.Lines[Line];
  line.Set("LI_TAX_RATE", source_.TaxRate(ufTrimStr(line.Text("TAX_CODE"))));
  upRecalcSalesDocument(Doc);
}

}  // namespace norvik
