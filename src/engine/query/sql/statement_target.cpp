/*
 * Finds the directory a statement's table lives in and opens a cursor on the table there.
 * OpenTargetTable drives the work: it asks OpenTargetDirectory for the directory, which goes
 * through the session of StatementDirectory, then sets up the cursor and sizes the record buffer
 * from it. Both the directory and the cursor are kept in the TSourceTable, so a call after a
 * failed open goes on with those already there.
 */
#include "engine/query/sql/statement_target.h"

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/text_utils.h"

namespace norvik {

TDataDirectory& StatementDirectory(const TDataQuery& Query) {
  TDataDirectory* Home = Query.Statement != nullptr ? Query.Statement->Directory : nullptr;
  if (Home == nullptr || Home->Session() == nullptr) {
    RaiseSqlError("No database is given for the statement's tables");
  }
  return *Home;
}

TDataDirectory* OpenTargetDirectory(const TDataQuery& Query, std::string_view DatabaseName,
                                    bool InMemory) {
  TDataDirectory* Home = &StatementDirectory(Query);
  // The session can be dereferenced unchecked because StatementDirectory raises when it is null.
  TDataSession& Session = *Home->Session();
  if (InMemory) return Session.OpenDirectory(kMemoryDatabaseName, {});
  // A plain name is a table of the statement's own directory, which may be
  // the in-memory store itself: that directory is the session's one for its
  // folder, reached without resolving the folder again.
  if (DatabaseName == Home->Path()) {
    // A null result is no failure: the directory is then opened by its own name and path.
    if (TDataDirectory* Own = Session.ReferenceDirectory(Home)) return Own;
    return Session.OpenDirectory(Home->DatabaseName(), Home->Path());
  }
  return Session.OpenDirectory(DatabaseName, DatabaseName);
}

void OpenTargetTable(TSourceTable& Table) {
  if (Table.Cursor != nullptr && Table.Cursor->IsOpen()) return;
  if (Table.Directory == nullptr) {
    Table.Directory = OpenTargetDirectory(*Table.Query, Table.DatabaseName, Table.InMemory != 0);
  }
  if (Table.Cursor == nullptr) Table.Cursor = new TDataCursor(Table.Directory);
  TDataCursor& Cursor = *Table.Cursor;
  // Name, memory flag and password handler have to be set before Open; the record size is asked
  // for after it.
  Cursor.SetTableName(Table.TableName);
  Cursor.SetInMemory(Table.InMemory != 0);
  if (Table.Query->PasswordHandler) Cursor.SetPasswordHandler(Table.Query->PasswordHandler);
  Cursor.Open();
  Table.RecordSize = static_cast<std::uint16_t>(Cursor.GetRecordSize());
  Table.RecordBuffer.assign(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
}

}  // namespace norvik
