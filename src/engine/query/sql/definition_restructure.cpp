#include "engine/query/sql/definition_restructure.h"

#include "engine/query/sql/statement_model.h"

namespace norvik {

// The table restructure is not in the engine yet; once it is, this becomes
// Cursor.RestructureTable with the request's definition, NoBackup and
// LastAutoInc.
void RestructureForAlter(TDataCursor&, const TRestructureRequest&) {
  RaiseSqlError("ALTER TABLE statements are not available");
}

}  // namespace norvik
