#pragma once

// Company tables are made from the data dictionary, never from definitions in
// the code: TABLES.DB lists the tables, FIELDS.DB and INDEXES.DB hold their
// fields and indexes, each read on its index "TableName" in creation order.
// The same rules build the tables of a new company and, later, of a structure
// upgrade. Free of Qt, so the seed tool links it too.

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/tessel_table.h"
#include "platform/data/db_types.h"

namespace norvik {

class TDataDirectory;

// The data file whose presence marks a table in a folder: the name up to and
// including the point of its first ".DB" (case-sensitive) followed by "DAT";
// a name without ".DB" unchanged.
std::string ufDataFileName(std::string_view TableName);

// The option set of an INDEXES.DB row: words split at ",", trimmed, matched
// without regard to case; empty items and unknown words are ignored.
TIndexOptions ufIndexOptions(std::string_view IndexOptions);

// One table's rows of FIELDS.DB and INDEXES.DB, in their order.
struct TDictionaryField {
  std::string FieldName;
  int Type = 0;  // field type code, the numbering of TFieldType
  int Size = 0;
};

struct TDictionaryIndex {
  std::string IndexName;
  std::string IndexFields;   // names joined by ";", passed on unchanged
  std::string IndexOptions;  // words joined by ","
};

struct TDictionaryTable {
  std::string TableName;
  std::vector<TDictionaryField> Fields;
  std::vector<TDictionaryIndex> Indexes;
};

// Told the TableName of the INDEXES.DB row whose index could not be added;
// the build goes on with the next index.
using TIndexFailedEvent = std::function<void(const std::string& TableName, const std::exception& Error)>;

// Builds one table in Table's folder: closes Table, gives it the name, creates
// it with the fields (none required) and no indexes, opens it exclusively,
// adds the indexes in order and closes it. A failure to create or open the
// table raises; a failing index goes to OnIndexFailed (raised again when none
// is given).
void upBuildTable(TTesselTable& Table, const TDictionaryTable& Definition,
                  const TIndexFailedEvent& OnIndexFailed = {});

// The path of one of a table's files in Folder (Extension ".DAT", ".IDX",
// ".BLB" or ".JNL" replaces the table name's), found without regard to case;
// as written when no such file is there.
std::string ufTableFilePath(const std::string& Folder, std::string_view TableName, const char* Extension);

// A table whose data file is in Folder while its index file is not: the
// engine would make an empty index file at the next open, which loses the
// table's index definitions. Names are matched without regard to case.
bool ufIndexFileLost(const std::string& Folder, std::string_view TableName);

// Rebuilds the indexes of a table whose index file was lost, aside in
// WorkFolder: the data file (and BLOB file) is copied there and opened
// exclusively, the engine makes an empty index file and flags it, the
// indexes of Definition are added in order, and the new index file is moved
// beside the data file in Folder (replacing an empty one that an earlier
// open made there). A table with a pending rollback journal is
// refused, since the journal's replay would not match the new index file.
// Nothing in Folder changes unless the whole rebuild succeeded; a failure
// raises. WorkFolder is removed in either case.
void upRebuildLostIndexes(const std::string& Folder, const std::string& WorkFolder,
                          const TDictionaryTable& Definition);

// The three dictionary tables of one folder ("SysData", or the pending copy
// that an upgrade reads), opened on their index "TableName".
class TDataDictionary {
 public:
  explicit TDataDictionary(TDataDirectory* Folder);
  TDataDictionary(const TDataDictionary&) = delete;
  TDataDictionary& operator=(const TDataDictionary&) = delete;

  void Open();
  void Close();
  // The TABLES.DB names in the order of its index.
  std::vector<std::string> TableNames();
  // The rows of FIELDS.DB and INDEXES.DB of one table: a key search for the
  // name, then every row while TableName stays equal.
  TDictionaryTable Definition(const std::string& TableName);

  TTesselTable tblTables{nullptr};
  TTesselTable tblFields{nullptr};
  TTesselTable tblIndexes{nullptr};
};

// Keeps a dictionary open for a scope.
class TDictionaryOpenScope {
 public:
  explicit TDictionaryOpenScope(TDataDictionary& Dictionary) : dictionary_(Dictionary) { Dictionary.Open(); }
  ~TDictionaryOpenScope() { dictionary_.Close(); }
  TDictionaryOpenScope(const TDictionaryOpenScope&) = delete;
  TDictionaryOpenScope& operator=(const TDictionaryOpenScope&) = delete;

 private:
  TDataDictionary& dictionary_;
};

// What upCreateTables reports while it runs; every member may stay empty.
struct TCreateTablesEvents {
  // Before the first table: the number of TABLES.DB rows (progress maximum).
  std::function<void(int TableCount)> OnStart = {};
  // Before a table is created: show "Creating Table" + ": " + the name and
  // step the progress.
  std::function<void(const std::string& TableName)> OnTable = {};
  TIndexFailedEvent OnIndexFailed = {};
};

// Creates in New every dictionary table missing there. Names beginning with
// "ID." are skipped (the counters come from the default data); names
// beginning with "AUDITLOG" go to NewID, the company's ID folder, where a
// table of that name is deleted first. Tables present in New are left as they
// are. Opens and closes the dictionary's tables.
void upCreateTables(TDataDictionary& Dictionary, TDataDirectory* New, TDataDirectory* NewID,
                    const TCreateTablesEvents& Events = {});

}  // namespace norvik
