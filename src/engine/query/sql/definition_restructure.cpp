/*
 * Marks the caller's closed cursor exclusive, then has it restructure its table as requested.
 */
#include "engine/query/sql/definition_restructure.h"

#include "engine/query/sql/statement_model.h"

namespace norvik {

void RestructureForAlter(TDataCursor& Cursor, const TRestructureRequest& Request) {
  Cursor.SetExclusive(true);
  Cursor.RestructureTable(Request);
}

}  // namespace norvik
