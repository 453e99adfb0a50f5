// Execution of INSERT, UPDATE and DELETE statements. Not built yet: answers with an SQL error.

#include "engine/query/sql/statement_execution.h"
#include "engine/query/sql/statement_model.h"

namespace norvik {

void PrepareModification(TDataQuery&) {
  RaiseSqlError("INSERT, UPDATE and DELETE statements are not available");
}

void ExecuteModification(TDataQuery&) {
  RaiseSqlError("INSERT, UPDATE and DELETE statements are not available");
}

}  // namespace norvik
