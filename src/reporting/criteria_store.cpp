#include "reporting/criteria_store.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/session.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"

namespace norvik {

namespace {

// The tables that take private copies: the field that holds the key and an
// index that begins with it.
struct TCopiedTable {
  std::string_view Table;
  std::string_view KeyField;
  std::string_view KeyIndex;
};
constexpr TCopiedTable kCopiedTables[] = {
    {kReportTable, "RscFormName", "byNameType"},
    {kGraphTable, "RscFormName", "byNameType"},
    {kLayoutTable, "FormName", "byForm"},
};

const TCopiedTable* FindCopiedTable(std::string_view Table) {
  for (const TCopiedTable& table : kCopiedTables) {
    if (SameText(table.Table, Table)) return &table;
  }
  return nullptr;
}

// The copies of this program run: (table, key) to the work tables of its
// living copies, the newest last.
std::map<std::string, std::vector<std::string>>& Registry() {
  static std::map<std::string, std::vector<std::string>> registry;
  return registry;
}

std::string RegistryKey(std::string_view Table, std::string_view Key) {
  return UpperCase(Table) + '\n' + UpperCase(Key);
}

// A copy's work-table name ends in this mark, which tells it from the other
// work tables of the folder.
constexpr std::string_view kCopyMark = "rc";
// A table younger than this may belong to a copy whose maker does not hold it
// open yet.
constexpr auto kLeftoverAge = std::chrono::minutes(2);

bool IsRegistered(std::string_view TableName) {
  for (const auto& [key, names] : Registry()) {
    for (const std::string& name : names) {
      if (SameText(name, TableName)) return true;
    }
  }
  return false;
}

std::unique_ptr<TCTable> TableObject(std::string_view Database, std::string_view Table,
                                     std::string_view IndexName) {
  auto table = std::make_unique<TCTable>(nullptr);
  table->SetDatabaseName(Database);
  table->SetTableName(Table);
  table->SetIndexName(IndexName);
  return table;
}

// Creates the work table with the shared table's fields and indexes. The row
// identity becomes a plain integer, so the copy keeps the shared numbers and
// with them the order of rows of equal keys.
void CreateCopyTable(TCTable& Source, const std::string& Name) {
  TCTable copy(nullptr);
  copy.SetDatabaseName(kCompanyDatabase);
  copy.SetTableName(Name);
  Source.FieldDefs().Update();
  for (int i = 0; i < Source.FieldDefs().Count(); ++i) {
    const TFieldDef& field = Source.FieldDefs()[i];
    const TFieldType type = field.DataType() == ftAutoInc ? ftInteger : field.DataType();
    copy.FieldDefs().Add(field.Name(), type, field.Size(), false);
  }
  Source.UpdateIndexDefs();
  for (int i = 0; i < Source.IndexDefs().Count(); ++i) {
    const TIndexDef& index = Source.IndexDefs()[i];
    copy.IndexDefs().Add(index.Name(), index.Fields(), index.Options());
  }
  copy.CreateTable();
}

void CopyKeyRows(TCTable& Source, TCTable& Copy, std::string_view Key) {
  Source.Open();
  Source.SetRange({Variant(std::string(Key))}, {Variant(std::string(Key))});
  Copy.Open();
  for (Source.First(); !Source.Eof(); Source.Next()) {
    Copy.Append();
    for (int i = 0; i < Source.FieldCount(); ++i) {
      TField* field = Source.Fields()[i];
      if (!field->IsNull()) Copy.FieldByName(field->FieldName())->SetAsVariant(field->AsVariant());
    }
    Copy.Post();
  }
  Copy.Close();
  Source.Close();
}

// Deletes the copies that runs which ended without closing them (a crash, a
// kill) left in the work-table folder. A living copy is held open by its
// run, so deleting it fails and it stays; this run's own are registered.
void DropLeftoverCopies() {
  const TTesselDatabase* database = DefaultSession().FindDatabase(kIdDatabaseName);
  if (database == nullptr || !database->Connected()) return;
  std::error_code error;
  const auto oldest = std::filesystem::file_time_type::clock::now() - kLeftoverAge;
  std::vector<std::string> leftovers;
  for (const auto& entry : std::filesystem::directory_iterator(database->Directory(), error)) {
    const std::string stem = entry.path().stem().string();
    if (!SameText(entry.path().extension().string(), ".DAT")) continue;
    if (stem.size() <= kCopyMark.size() || !SameText(stem.substr(0, 3), "tmp") ||
        !SameText(std::string_view(stem).substr(stem.size() - kCopyMark.size()), kCopyMark)) {
      continue;
    }
    const auto written = entry.last_write_time(error);
    if (error || written > oldest || IsRegistered(stem)) continue;
    leftovers.push_back(stem);
  }
  for (const std::string& name : leftovers) {
    try {
      auto table = TableObject(kIdDatabaseName, name, "");
      table->DeleteTable();
    } catch (...) {
      // Open in another run: a living copy.
    }
  }
}

}  // namespace

std::string ufReportKey(std::string_view Caption) {
  if (Caption.find('_') == std::string_view::npos) return std::string(Caption);
  return std::string(Caption.substr(0, Caption.size() >= 2 ? Caption.size() - 2 : 0));
}

TCriteriaTableName CriteriaTableName(std::string_view Table, std::string_view Key) {
  const auto& registry = Registry();
  auto it = registry.find(RegistryKey(Table, Key));
  if (it != registry.end()) return {std::string(kIdDatabaseName), it->second.back(), true};
  return {std::string(kCompanyDatabase), std::string(Table), false};
}

std::unique_ptr<TCTable> CriteriaTable(std::string_view Table, std::string_view Key,
                                       std::string_view IndexName) {
  const TCriteriaTableName name = CriteriaTableName(Table, Key);
  return TableObject(name.DatabaseName, name.TableName, IndexName);
}

TCriteriaCopy::TCriteriaCopy(std::string_view Table, std::string_view Key)
    : table_(Table), key_(Key) {
  const TCopiedTable* copied = FindCopiedTable(Table);
  if (copied == nullptr) throw Exception("No private copy of table " + table_);
  DropLeftoverCopies();
  tableName_ = ufGetTempTableName();
  if (tableName_.empty()) throw Exception("Cannot make a work table name for " + table_);
  tableName_ += kCopyMark;
  auto source = TableObject(kCompanyDatabase, copied->Table, copied->KeyIndex);
  CreateCopyTable(*source, tableName_);
  holder_ = MakeTable("");
  try {
    holder_->Open();
    auto copy = MakeTable("");
    CopyKeyRows(*source, *copy, key_);
    Registry()[RegistryKey(table_, key_)].push_back(tableName_);
  } catch (...) {
    Drop();
    throw;
  }
}

void TCriteriaCopy::Drop() noexcept {
  try {
    holder_->Close();
    holder_->DeleteTable();
  } catch (...) {
    // Still open somewhere in this run: the next copy made after this run
    // has ended deletes it.
  }
}

TCriteriaCopy::~TCriteriaCopy() {
  auto& registry = Registry();
  auto it = registry.find(RegistryKey(table_, key_));
  if (it != registry.end()) {
    std::erase(it->second, tableName_);
    if (it->second.empty()) registry.erase(it);
  }
  Drop();
}

std::unique_ptr<TCTable> TCriteriaCopy::MakeTable(std::string_view IndexName) const {
  return TableObject(kIdDatabaseName, tableName_, IndexName);
}

}  // namespace norvik
