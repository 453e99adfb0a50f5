#pragma once

// The return of borrowing's take-over of a borrowing: what went back to the
// vendor is entered by taking the borrowing's open lines, each for its open
// quantity. The borrowing line's returned quantity (QTY_RECE) moves when the
// return is saved; neither document moves stock or the vendor's balance.

#include "documents/purchase_store.h"

namespace norvik {

// Replaces the lines of Return (a return of borrowing) by the open lines of
// the borrowing whose header row is Borrowing: each keeps the borrowing
// line's keys (POHD_ID, PODT_ID), takes its open quantity into QTY and
// QTY_ORDER and IMPORTED "BO". The header takes the borrowing's fields but
// keeps its own key, number and date; its totals start again from the lines.
TStoreResult upImportBorrowing(TPurchaseStore& Store, TPurchaseDocument& Return, const TDocRow& Borrowing);

}  // namespace norvik
