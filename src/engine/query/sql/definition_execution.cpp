// Execution of table and index definition statements. Not built yet: answers with an SQL error.

#include "engine/query/sql/statement_execution.h"
#include "engine/query/sql/statement_model.h"

namespace norvik {

void PrepareDefinition(TDataQuery&) {
  RaiseSqlError("Table and index definition statements are not available");
}

void ExecuteDefinition(TDataQuery&) {
  RaiseSqlError("Table and index definition statements are not available");
}

}  // namespace norvik
