#pragma once

// Runs SQL statements through the engine on a session and directory over a
// fresh folder, for the tests of the data-changing and table definition
// statements and the conformance harness; and a readable dump of a table's
// definition.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"

namespace norvik::sql_test {

// A session with one directory on Folder; the private directory is Folder too.
class TSqlRunner {
 public:
  explicit TSqlRunner(const std::string& Folder);
  ~TSqlRunner();
  TSqlRunner(const TSqlRunner&) = delete;
  TSqlRunner& operator=(const TSqlRunner&) = delete;

  // Parses, prepares and executes one statement; "ok" or "<code>: <text>".
  // RowCount receives the statement's row count.
  std::string Run(std::string_view Text, std::int32_t* RowCount = nullptr);
  // Runs each statement; the first failure ends the script and is returned
  // with its statement as "<statement> -> <error>".
  std::string RunScript(const std::vector<std::string>& Statements);

  // Fields and indexes of a table, one line each:
  //   NAME no type size scale [required] [default=..] [description=..]
  //   index NAME: fields [unique] [desc] [nocase] [compress n]
  // Memory: the table lives in memory.
  std::string Describe(const std::string& Table, bool Memory = false);
  // The table's records in record order, one line each, fields as text
  // (NULL for a null field), separated by '|'.
  std::vector<std::string> Rows(const std::string& Table, bool Memory = false);

  TDataSession& Session() { return *session_; }
  TDataDirectory& Directory() { return *directory_; }

 private:
  std::unique_ptr<TDataCursor> OpenCursor(const std::string& Table, bool Memory);

  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  TDataDirectory* memory_ = nullptr;
};

}  // namespace norvik::sql_test
