/*
 * Turns the rows of the data dictionary into table files on disk. TDataDictionary reads a table's
 * fields and indexes into a plain TDictionaryTable, and upCreateTables hands one such definition
 * at a time to upBuildTable for the tables a company folder lacks. upRebuildLostIndexes takes the
 * same kind of definition to restore the index file of a table that already has data, working on a
 * copy. The dictionary has to be open before its names or definitions are read.
 */
#include "shell/table_builder.h"

#include <filesystem>
#include <stdexcept>

#include "engine/storage/data_session.h"
#include "engine/storage/file_layer.h"
#include "engine/storage/os_env.h"
#include "engine/storage/table_journal.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "shell/data_root.h"
#include "shell/index_file_flag.h"

namespace norvik {

namespace {

// The length test comes first, so a name shorter than the prefix never matches; "id.x" matches
// "ID.".
bool StartsWithText(std::string_view Name, std::string_view Prefix) {
  return Name.size() >= Prefix.size() && SameText(Name.substr(0, Prefix.size()), Prefix);
}

// Restores a table's Exclusive setting when the build leaves it.
class TExclusiveScope {
 public:
  // The old setting is read in the initialiser list, before the body overwrites it. The scope has
  // to begin before the table is opened for the open to be exclusive.
  explicit TExclusiveScope(TTesselTable& Table) : table_(Table), saved_(Table.Exclusive()) {
    Table.SetExclusive(true);
  }
  // Closes before putting the setting back, so the change never meets an open table. This also
  // runs when an exception leaves the scope.
  ~TExclusiveScope() {
    table_.Close();
    table_.SetExclusive(saved_);
  }
  TExclusiveScope(const TExclusiveScope&) = delete;
  TExclusiveScope& operator=(const TExclusiveScope&) = delete;

 private:
  TTesselTable& table_;
  bool saved_;
};

// Present when the data file is there, or when the engine knows the table under
// another spelling of its extension: creating over it would fail.
bool TablePresent(TTesselTable& Table, TDataDirectory* Folder) {
  if (EngineFileExists(Folder->Path() + ufDataFileName(Table.TableName()), false)) return true;
  return Table.Exists();
}

namespace fs = std::filesystem;

// The error_code form makes a path that cannot be examined count as absent instead of raising.
bool FileThere(const std::string& Path) {
  std::error_code error;
  return fs::is_regular_file(Path, error);
}

// Writes a file's contents through to the disk.
void FlushFile(const std::string& Path) {
  OsEnv& os = OsEnv::Default();
  int descriptor = -1;
  if (os.Open(Path, {.Write = true}, descriptor) != 0) {
    throw std::runtime_error("The file \"" + Path + "\" cannot be written.");
  }
  const int result = os.Flush(descriptor);
  // Closed before the result is tested, so a failed flush does not leak the descriptor.
  os.Close(descriptor);
  if (result != 0) throw std::runtime_error("The file \"" + Path + "\" cannot be written.");
}

}  // namespace

// Cuts at the last point: "CUSTOMER.DB" with ".IDX" gives "CUSTOMER.IDX". A name without a point
// just gains the extension.
std::string ufTableFilePath(const std::string& Folder, std::string_view TableName, const char* Extension) {
  std::string stem(TableName);
  const std::size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos) stem.erase(dot);
  return ufResolveName((fs::path(Folder) / (stem + Extension)).string());
}

bool ufIndexFileLost(const std::string& Folder, std::string_view TableName) {
  return FileThere(ufTableFilePath(Folder, TableName, ".DAT")) &&
         !FileThere(ufTableFilePath(Folder, TableName, ".IDX"));
}

void upRebuildLostIndexes(const std::string& Folder, const std::string& WorkFolder,
                          const TDictionaryTable& Definition) {
  const std::string& name = Definition.TableName;
  if (TTableJournal::ExistsAt(OsEnv::Default(), ufTableFilePath(Folder, name, ".JNL"))) {
    throw std::runtime_error("The table \"" + name +
                             "\" has an unfinished change pending; its indexes cannot be rebuilt.");
  }
  // Declared before the table below, so it is destroyed after it: the copied files are closed by
  // the time their folder is removed. Errors are swallowed because the destructor may run while
  // another exception is unwinding.
  struct TRemoveWork {
    fs::path Path;
    ~TRemoveWork() {
      std::error_code ignored;
      fs::remove_all(Path, ignored);
    }
  } work{WorkFolder};
  // Leftovers of a run that died would make copy_file fail, as it does not overwrite.
  fs::remove_all(work.Path);
  fs::create_directories(work.Path);
  const std::string data = ufTableFilePath(Folder, name, ".DAT");
  fs::copy_file(data, work.Path / fs::path(data).filename());
  const std::string blob = ufTableFilePath(Folder, name, ".BLB");
  if (FileThere(blob)) fs::copy_file(blob, work.Path / fs::path(blob).filename());

  TTesselTable table(nullptr);
  table.SetTableName((work.Path / name).string());
  {
    // The inner block closes the table before its index file is flushed and moved.
    TExclusiveScope exclusive(table);
    table.Open();
    // The engine made the index file anew and counted the records again; the
    // dictionary gives back the indexes it held.
    if (!ufIndexFileRecreated(table.Handle())) {
      throw std::runtime_error("The index file of table \"" + name + "\" was not made anew.");
    }
    // No handler here, unlike upBuildTable: one failing index abandons the rebuild before anything
    // reaches Folder.
    for (const TDictionaryIndex& index : Definition.Indexes) {
      table.AddIndex(index.IndexName, index.IndexFields, ufIndexOptions(index.IndexOptions));
    }
  }
  // The new index file takes the data file's spelling beside it.
  const std::string built = ufTableFilePath(work.Path.string(), name, ".IDX");
  fs::path target = fs::path(data);
  target.replace_extension(".IDX");
  // The contents must be on disk before the rename; otherwise a crash could leave the final name
  // on an incomplete index file. The directory flush afterwards makes the rename itself durable.
  FlushFile(built);
  fs::rename(built, target);
  OsEnv::Default().FlushDirectory(fs::path(data).parent_path().string());
}

std::string ufDataFileName(std::string_view TableName) {
  const std::size_t at = TableName.find(".DB");
  // "CUSTOMER.DB" is found at 8, so nine characters are kept and the result is "CUSTOMER.DAT";
  // "customer.db" comes back as it is.
  if (at == std::string_view::npos) return std::string(TableName);
  return std::string(TableName.substr(0, at + 1)) + "DAT";
}

TIndexOptions ufIndexOptions(std::string_view IndexOptions) {
  TIndexOptions options;
  std::size_t start = 0;
  // With "Primary,Unique" (14 characters) the first word ends at 7 and the next starts at 8; no
  // further comma is found, so end becomes 14 and start 15 stops the loop. The "<=" admits an
  // empty text or a trailing comma as one empty word, which sets nothing.
  while (start <= IndexOptions.size()) {
    const std::size_t end = std::min(IndexOptions.find(',', start), IndexOptions.size());
    const std::string word = Trim(IndexOptions.substr(start, end - start));
    if (SameText(word, "Primary")) options.Include(ixPrimary);
    else if (SameText(word, "Unique")) options.Include(ixUnique);
    else if (SameText(word, "Descending")) options.Include(ixDescending);
    else if (SameText(word, "CaseInsensitive")) options.Include(ixCaseInsensitive);
    start = end + 1;
  }
  return options;
}

void upBuildTable(TTesselTable& Table, const TDictionaryTable& Definition,
                  const TIndexFailedEvent& OnIndexFailed) {
  Table.Close();
  Table.SetTableName(Definition.TableName);
  // upCreateTables reuses one table object, so definitions left from the previous table would
  // otherwise be created again in this one.
  Table.FieldDefs().Clear();
  Table.IndexDefs().Clear();
  for (const TDictionaryField& field : Definition.Fields) {
    Table.FieldDefs().Add(field.FieldName, static_cast<TFieldType>(field.Type), field.Size, false);
  }
  Table.CreateTable();

  TExclusiveScope exclusive(Table);
  Table.Open();
  for (const TDictionaryIndex& index : Definition.Indexes) {
    try {
      Table.AddIndex(index.IndexName, index.IndexFields, ufIndexOptions(index.IndexOptions));
    } catch (const std::exception& error) {
      // Without a handler the original exception goes on to the caller, and the scope still closes
      // the table.
      if (!OnIndexFailed) throw;
      OnIndexFailed(Definition.TableName, error);
    }
  }
}

TDataDictionary::TDataDictionary(TDataDirectory* Folder) {
  const std::pair<TTesselTable*, const char*> tables[] = {
      {&tblTables, "TABLES.DB"}, {&tblFields, "FIELDS.DB"}, {&tblIndexes, "INDEXES.DB"}};
  for (const auto& [table, name] : tables) {
    table->SetDataDirectory(Folder);
    table->SetTableName(name);
    // Definition depends on this order: it keeps the rows of one table together.
    table->SetIndexName("TableName");
    table->SetReadOnly(true);
  }
}

void TDataDictionary::Open() {
  tblTables.Open();
  tblFields.Open();
  tblIndexes.Open();
}

void TDataDictionary::Close() {
  tblTables.Close();
  tblFields.Close();
  tblIndexes.Close();
}

std::vector<std::string> TDataDictionary::TableNames() {
  std::vector<std::string> names;
  for (tblTables.First(); !tblTables.Eof(); tblTables.Next()) {
    names.push_back(tblTables.FieldByName("TableName")->AsString());
  }
  return names;
}

TDictionaryTable TDataDictionary::Definition(const std::string& TableName) {
  TDictionaryTable table;
  table.TableName = TableName;
  // The rows of one table: from the first key match while TableName stays equal.
  const auto forEachRow = [&](TTesselTable& Rows, const auto& Take) {
    // When no row has this name, the loop's comparison fails at once and the list stays empty.
    // That comparison is exact, so the name must be spelled as in the rows.
    Rows.FindNearest({Variant(TableName)});
    for (; !Rows.Eof() && Rows.FieldByName("TableName")->AsString() == TableName; Rows.Next()) Take();
  };
  forEachRow(tblFields, [&] {
    table.Fields.push_back({tblFields.FieldByName("FieldName")->AsString(),
                            tblFields.FieldByName("Type")->AsInteger(),
                            tblFields.FieldByName("Size")->AsInteger()});
  });
  forEachRow(tblIndexes, [&] {
    table.Indexes.push_back({tblIndexes.FieldByName("IndexName")->AsString(),
                             tblIndexes.FieldByName("IndexFields")->AsString(),
                             tblIndexes.FieldByName("IndexOptions")->AsString()});
  });
  return table;
}

void upCreateTables(TDataDictionary& Dictionary, TDataDirectory* New, TDataDirectory* NewID,
                    const TCreateTablesEvents& Events) {
  TDictionaryOpenScope open(Dictionary);
  const std::vector<std::string> names = Dictionary.TableNames();
  if (Events.OnStart) Events.OnStart(static_cast<int>(names.size()));

  TTesselTable tblNew(nullptr);
  for (const std::string& name : names) {
    // Set anew each round, because the audit branch below points the table at NewID.
    tblNew.SetDataDirectory(New);
    tblNew.SetTableName(name);
    // Names are compared without regard to case, as table names resolve.
    if (StartsWithText(name, "ID.") || TablePresent(tblNew, New)) continue;
    if (Events.OnTable) Events.OnTable(name);
    if (StartsWithText(name, "AUDITLOG")) {
      // The audit table is presence-tested in the company folder, where it
      // never is: it is always made afresh in the ID folder.
      tblNew.SetDataDirectory(NewID);
      // An audit table left there would stand in the way of the create.
      if (tblNew.Exists()) tblNew.DeleteTable();
    }
    upBuildTable(tblNew, Dictionary.Definition(name), Events.OnIndexFailed);
  }
}

}  // namespace norvik
