/*
 * Fills and checks a purchase line as its cells are left. An accepted item number first copies the
 * item into the line, then lays the tax code, default warehouse, proposed price and bar-code
 * quantity over that copy, and recomputes the document last so that the totals see the finished
 * line. The quantity check only reads the document and returns a text, while the warehouse exit
 * writes just the line's key. Items, tax rates and warehouse figures come through the source held
 * by reference, which must outlive the entry object.
 */
#include "documents/purchase_line_entry.h"

#include <cstdio>

#include "common/money.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

bool PurchaseTakesTaxCode(TPurchaseKind Kind) {
  return Kind == TPurchaseKind::Receiving || Kind == TPurchaseKind::PurchaseOrder ||
         Kind == TPurchaseKind::DebitMemo;
}

// The tax code a new purchase line takes by the tax mode; empty when the
// line keeps its own.
std::string PurchaseTaxCode(const TPurchaseEntrySettings& Settings, const std::string& ItemCode,
                            const std::string& HeaderTaxNo) {
  // In mode 0 a header with a TAX_NO turns the code into "E" whatever the item holds; in countries
  // 15 and 19 the item's code stays.
  if (Settings.TaxMode == 0) {
    if (Settings.Country == 15 || Settings.Country == 19) return ItemCode;
    return ufTrimStr(HeaderTaxNo).empty() ? ItemCode : std::string("E");
  }
  if (Settings.TaxMode == 3) return ItemCode;
  return {};
}

std::string MaximumNumber(double Value) {
  char buffer[64];
  // The format pads to ten places and the trim takes the padding off again: 12.5 ends as "12.50".
  std::snprintf(buffer, sizeof buffer, "%10.2f", Value);
  return ufTrimStr(buffer);
}

}  // namespace

TPurchaseEntrySettings TPurchaseEntrySettings::FromProgram(TPurchaseKind Kind) {
  const TProgramSettings& s = ProgramSettings();
  TPurchaseEntrySettings settings;
  settings.Country = s.gCountry;
  settings.TaxMode = s.gTaxMode;
  settings.BarCode = Kind == TPurchaseKind::PurchaseOrder || Kind == TPurchaseKind::Borrowing
                         ? s.gBarCodePurchaseOrder
                         : s.gBarCodeReceive;
  settings.DefaultWarehouse = s.gDefaultWarehouse;
  settings.UnitPriceDecimals = ufMoneyDecimals(TMoneyKind::UnitPrice);
  return settings;
}

TPurchaseLineEntry::TPurchaseLineEntry(TLineEntrySource& Source, TPurchaseEntrySettings Settings,
                                       TTotalsTranslator Translate)
    : source_(Source), settings_(std::move(Settings)), translate_(std::move(Translate)) {}

std::string TPurchaseLineEntry::T(std::string_view English) const {
  return translate_ ? translate_(English) : std::string(English);
}

TPartNoResult TPurchaseLineEntry::ValidatePartNo(TPurchaseDocument& Doc, std::size_t Line, const std::string& PartNo) {
  if (Line >= Doc.Lines.size()) return {TPartNoOutcome::Refused, {}, false};
  TDocRow& line = Doc.Lines[Line];
  const std::string number = ufTrimStr(PartNo);
  if (number.empty()) {
    line.Set("PART_NO", "");
    for (const char* field : {"PART_TYPE", "INVENT_ID", "WHHD_ID", "WH_NO"}) line.Set(field, "");
    upRecalcPurchaseDocument(Doc);
    return {TPartNoOutcome::Cleared, {}, false};
  }
  // Retyping the number the line already holds, in either case, stops here, so a price or tax code
  // changed by hand is not overwritten from the item.
  if (SameText(number, ufTrimStr(line.Text("PART_NO")))) return {TPartNoOutcome::Unchanged, {}, false};
  const std::optional<TDocRow> found = source_.FindItem(number);
  if (!found) return {TPartNoOutcome::NotFound, {}, false};
  const TDocRow& item = *found;
  const TDocRow& header = Doc.Header;
  upCopyItemToLine(line, item, header, number);
  if (settings_.TaxCodeColumn && PurchaseTakesTaxCode(Doc.Kind)) {
    const std::string code = PurchaseTaxCode(settings_, item.Text("TAX_CODE"), header.Text("TAX_NO"));
    // An empty code means the line keeps what the item copy gave it. Code and LI_TAX_RATE are set
    // together so that the rate matches the code.
    if (!code.empty() && code != line.Text("TAX_CODE")) {
      line.Set("TAX_CODE", code);
      line.Set("LI_TAX_RATE", source_.TaxRate(code));
    }
  }
  if (SameText(ufTrimStr(item.Text("PART_TYPE")), "I") && !settings_.DefaultWarehouse.empty()) {
    line.Set("WHHD_ID", settings_.DefaultWarehouse);
    line.Set("WH_NO", source_.WarehouseNo(settings_.DefaultWarehouse));
  }
  line.Set("UNIT_PRICE", ufProposedPurchasePrice(header, item.Number("PURC_COST")));
  if (settings_.BarCode) {
    const Variant qty = line.Get("QTY");
    // Only a blank quantity takes the unit; a typed 0 stays. A debit memo gets -1 because its
    // lines are stored negative and so lower the stock.
    if (qty.IsNull() || qty.IsEmpty()) {
      const double one = Doc.Kind == TPurchaseKind::DebitMemo ? -1.0 : 1.0;
      line.Set("QTY", one);
      line.Set("QTY_ORDER", one);
    }
  }
  upRecalcPurchaseDocument(Doc);
  return {};
}

std::string TPurchaseLineEntry::QtyExitWarning(const TPurchaseDocument& Doc, std::size_t Line, double SavedQty) {
  if (Line >= Doc.Lines.size() || Doc.Def().Stock == TPurchaseStockRule::None) return {};
  const TDocRow& line = Doc.Lines[Line];
  const std::string item = ufTrimStr(line.Text("INVENT_ID"));
  const std::string warehouse = ufTrimStr(line.Text("WHHD_ID"));
  if (item.empty() || warehouse.empty()) return {};
  const std::optional<TDocRow> found = source_.FindItem(line.Text("PART_NO"));
  if (!found || !SameText(ufTrimStr(found->Text("PART_TYPE")), "I")) return {};
  // The saved quantity is already on hand, so only the difference counts: 50 on hand, 10 saved and
  // 15 now typed give 55, which warns against a maximum of 52 but not of 55.
  const double onHand = source_.WarehouseOnHand(item, warehouse) + line.Number("QTY") - SavedQty;
  const double maximum = found->Number("QTY_MAX");
  // An item without a maximum (blank or 0) is never over it.
  if (!(maximum > 0) || !(maximum < onHand)) return {};
  return T("On hand quantity exceeds maximum.") + "\r" + T("Item") + " " + ufTrimStr(line.Text("PART_NO")) + " " +
         T("on hand is") + " " + MaximumNumber(onHand) + " " + T("and maximum quantity is") + " " + MaximumNumber(maximum);
}

void TPurchaseLineEntry::upWarehouseExit(TPurchaseDocument& Doc, std::size_t Line) {
  if (Line >= Doc.Lines.size()) return;
  TDocRow& line = Doc.Lines[Line];
  line.Set("WHHD_ID", source_.WarehouseId(ufTrimStr(line.Text("WH_NO"))));
}

}  // namespace norvik
