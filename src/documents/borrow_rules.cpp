/*
 * Fills a return of borrowing from a borrowing: the old lines go, the header is copied apart from
 * its identity, and each open row becomes a new line. Recalculation comes last so that it works on
 * the copied header and lines.
 */
#include "documents/borrow_rules.h"

#include "common/text_helpers.h"
#include "platform/core/conversions.h"

namespace norvik {

TStoreResult upImportBorrowing(TPurchaseStore& Store, TPurchaseDocument& Return, const TDocRow& Borrowing) {
  if (Return.Kind != TPurchaseKind::BorrowReturn) return {};
  const TPurchaseKindDef& def = Return.Def();
  const std::vector<TDocRow> open = Store.OpenOrderLines(Borrowing.Text("POHD_ID"), true);
  Return.Lines.clear();
  for (const auto& [field, value] : Borrowing.Values()) {
    if (SameText(field, def.HeaderKey) || SameText(field, def.NumberField) || SameText(field, def.DateField)) continue;
    Return.Header.Set(field, value);
  }
  for (const char* field : {"TAX_TOTAL", "Li_Tax_Total", "OLD_BAL", "SUBTOTAL", "TAX_ABLE", "TAX_EXEMPT"}) {
    Return.Header.Set(field, Currency(0));
  }
  // The header copy above brought the borrowing's own type along, so the return's type has to be
  // set after it.
  Return.Header.Set("TRAN_TYPE", def.TranType);
  for (const TDocRow& from : open) {
    TDocRow* line = nullptr;
    if (TStoreResult made = Store.NewLine(Return, line); !made) return made;
    for (const auto& [field, value] : from.Values()) {
      if (SameText(field, "QTY_UNRECE") || SameText(field, def.LineKey) || SameText(field, def.HeaderKey) ||
          SameText(field, def.NumberField)) {
        continue;
      }
      line->Set(field, value);
    }
    line->Set("TRAN_TYPE", def.TranType);
    // These follow the copy because the borrowing line's QTY came with it: 10 borrowed with 3 open
    // gives QTY 3 and QTY_ORDER 3.
    line->Set("QTY", from.Number("QTY_UNRECE"));
    line->Set("QTY_ORDER", from.Number("QTY_UNRECE"));
    line->Set("IMPORTED", "BO");
  }
  upRecalcPurchaseDocument(Return);
  return {};
}

}  // namespace norvik
