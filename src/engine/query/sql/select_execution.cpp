// Execution of SELECT statements. Not built yet: answers with an SQL error.

#include "engine/query/sql/statement_execution.h"
#include "engine/query/sql/statement_model.h"

namespace norvik {

void PrepareSelect(TDataQuery&) {
  RaiseSqlError("SELECT statements are not available");
}

void ExecuteSelect(TDataQuery&, TDataCursor*& Cursor) {
  Cursor = nullptr;
  RaiseSqlError("SELECT statements are not available");
}

}  // namespace norvik
