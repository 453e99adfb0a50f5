#pragma once

// The one table a data-changing or table definition statement works on: its
// directory and a cursor for it, opened the way the statement's kind needs.

#include <string_view>

#include "engine/query/sql/statement_model.h"

namespace norvik {

class TDataDirectory;

// The statement's own directory, through which its tables are found; 11949
// when the statement has none.
TDataDirectory& StatementDirectory(const TDataQuery& Query);

// The directory of a table written in a statement: "Memory" for a table in
// memory, the folder written with the name, else the statement's own
// directory. The caller holds one reference and gives it back through the
// session's CloseDirectory.
TDataDirectory* OpenTargetDirectory(const TDataQuery& Query, std::string_view DatabaseName,
                                    bool InMemory);

// Opens the directory and the cursor of a statement's target table (the
// table's Directory and Cursor hold them). Nothing when the cursor is open.
void OpenTargetTable(TSourceTable& Table);

}  // namespace norvik
