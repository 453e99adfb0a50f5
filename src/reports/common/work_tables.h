#pragma once

// The work tables of a report form. A work table is a table component of the
// form whose name in the design is a placeholder; the report gives it a
// generated name ("tmp" and hex digits, ufGetTempTableName), defines its
// fields and indexes in code and creates it. Because the name begins with
// "tmp" the table lives in the company's id database ("dbaseID"), so runs on
// several workstations never meet. Every work table has the autoincrement
// key "IND" with the primary index "PrimaryIndex".
//
// TWorkTables keeps the generated names from creation to its end and then
// deletes the tables, also when a report's handler raised in between. A
// table that cannot be emptied before a fill stops the run: the rows of the
// previous fill would be counted twice.

#include <string>
#include <vector>

#include "platform/data/db_types.h"

namespace norvik {

class TCTable;

struct TWorkField {
  std::string Name;
  TFieldType Type = ftString;
  int Size = 0;
};

// A secondary index: "by" + field name over one field or several joined by
// ";", case-insensitive unless said otherwise. A descending index lists rows
// of equal values last-written first (rankings rely on that tie order).
struct TWorkIndex {
  std::string Name;
  std::string Fields;
  bool CaseInsensitive = true;
  bool Descending = false;
};

struct TWorkTableDef {
  std::vector<TWorkField> Fields;
  std::vector<TWorkIndex> Indexes;
};

inline constexpr const char* kWorkKeyField = "IND";

class TWorkTables {
 public:
  TWorkTables() = default;
  // Deletes every table created here.
  ~TWorkTables();
  TWorkTables(const TWorkTables&) = delete;
  TWorkTables& operator=(const TWorkTables&) = delete;

  // Closes Table, binds it to the company database under a fresh generated
  // name, defines IND, PrimaryIndex and Def, and creates it (in "dbaseID").
  // False, creating nothing, when no name could be generated. Engine errors
  // pass on. The table is left closed; the form opens it.
  bool Create(TCTable& Table, const TWorkTableDef& Def);
  // Empties every work table through upEmptyTable, restoring whether each was
  // open. False after the first that could not be emptied ("upEmptyTable
  // error!" or "... Please check table parameters" shown): the run stops.
  bool EmptyAll();
  // The generated name of Table; empty when it is not one of these.
  std::string NameOf(const TCTable& Table) const;
  int Count() const { return static_cast<int>(tables_.size()); }
  // Deletes every table now (the form's end); failures are shown.
  void DropAll() noexcept;

 private:
  struct TEntry {
    TCTable* Table;
    std::string Name;
  };
  std::vector<TEntry> tables_;
};

}  // namespace norvik
