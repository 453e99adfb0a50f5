#pragma once

// The entry points through which a query's preparation and execution reach
// the unit of its statement kind: SELECT (sources, joins, conditions, columns,
// grouping and the result table), INSERT/UPDATE/DELETE, and the table and
// index definition statements. Each unit implements its pair in its own file.

namespace norvik {

class TDataCursor;
class TDataQuery;

// SELECT: opens the sources, plans joins and conditions, defines the result.
void PrepareSelect(TDataQuery& Query);
// Fills the result; Cursor is the result cursor. Sets RowCount and Executed.
void ExecuteSelect(TDataQuery& Query, TDataCursor*& Cursor);

// INSERT, UPDATE and DELETE: opens the target, record buffer, columns and values.
void PrepareModification(TDataQuery& Query);
void ExecuteModification(TDataQuery& Query);

// CREATE TABLE, ALTER TABLE, DROP TABLE, CREATE INDEX and DROP INDEX: creates
// the target cursor.
void PrepareDefinition(TDataQuery& Query);
void ExecuteDefinition(TDataQuery& Query);

}  // namespace norvik
