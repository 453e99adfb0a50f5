/*
 * Creates tables under generated names and records each as a component pointer with its name, in
 * creation order. That list drives emptying, name lookup and deletion. The pointers are not owned,
 * so the components must stay alive until DropAll has run, at the latest from the destructor.
 */
#include "reports/common/work_tables.h"

#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field_defs.h"
#include "platform/data/index_defs.h"
#include "reporting/criteria_store.h"

namespace norvik {

TWorkTables::~TWorkTables() { DropAll(); }

bool TWorkTables::Create(TCTable& Table, const TWorkTableDef& Def) {
  Table.Close();
  Table.SetDatabaseName(kCompanyDatabase);
  const std::string name = ufGetTempTableName();
  if (name.empty()) return false;
  Table.SetTableName(name);
  Table.FieldDefs().Clear();
  Table.FieldDefs().Add(kWorkKeyField, ftAutoInc, 0, true);
  for (const TWorkField& field : Def.Fields) Table.FieldDefs().Add(field.Name, field.Type, field.Size);
  Table.IndexDefs().Clear();
  Table.IndexDefs().Add("PrimaryIndex", kWorkKeyField, {ixPrimary, ixUnique});
  for (const TWorkIndex& index : Def.Indexes) {
    TIndexOptions options;
    if (index.CaseInsensitive) options.Include(ixCaseInsensitive);
    if (index.Descending) options.Include(ixDescending);
    Table.IndexDefs().Add(index.Name, index.Fields, options);
  }
  Table.CreateTable();
  // Recorded only once CreateTable has returned, so the list holds no table whose creation raised.
  tables_.push_back({&Table, name});
  return true;
}

bool TWorkTables::EmptyAll() {
  for (const TEntry& entry : tables_) {
    // Tables emptied before the failing one stay empty; nothing is rolled back.
    if (!upEmptyTable(*entry.Table)) return false;
  }
  return true;
}

std::string TWorkTables::NameOf(const TCTable& Table) const {
  for (const TEntry& entry : tables_) {
    if (entry.Table == &Table) return entry.Name;
  }
  return {};
}

void TWorkTables::DropAll() noexcept {
  for (const TEntry& entry : tables_) {
    try {
      entry.Table->Close();
    } catch (...) {
      // A table that does not close still gets its delete attempted.
    }
    upDeleteTable(kCompanyDatabase, entry.Name, *entry.Table);
  }
  // With the list cleared, a second call, such as the destructor's after an explicit DropAll, does
  // nothing.
  tables_.clear();
}

}  // namespace norvik
