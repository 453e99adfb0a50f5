// Statement kinds whose execution is not built yet answer with an SQL error.
// Each unit that implements its pair of entry points removes it from here.

#include "engine/query/sql/statement_execution.h"
#include "engine/query/sql/statement_model.h"

namespace norvik {

namespace {

[[noreturn]] void NotAvailable(const char* What) {
  RaiseSqlError(std::string(What) + " statements are not available");
}

}  // namespace

void PrepareSelect(TDataQuery&) {
  NotAvailable("SELECT");
}

void ExecuteSelect(TDataQuery&, TDataCursor*& Cursor) {
  Cursor = nullptr;
  NotAvailable("SELECT");
}

void PrepareModification(TDataQuery&) {
  NotAvailable("INSERT, UPDATE and DELETE");
}

void ExecuteModification(TDataQuery&) {
  NotAvailable("INSERT, UPDATE and DELETE");
}

void PrepareDefinition(TDataQuery&) {
  NotAvailable("Table and index definition");
}

void ExecuteDefinition(TDataQuery&) {
  NotAvailable("Table and index definition");
}

}  // namespace norvik
