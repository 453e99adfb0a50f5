#include "shell/structure_upgrade_rules.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <functional>

#include "common/counters.h"
#include "common/forms/dictionary.h"
#include "common/settings_rows.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "shell/company_rules.h"
#include "shell/data_root.h"
#include "shell/structure_upgrade_restructure.h"
#include "shell/table_builder.h"

namespace norvik {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTableFileExtensions[] = {".DAT", ".IDX", ".BLB", ".DBK", ".IBK", ".BBK"};
constexpr const char* kDictionaryTables[] = {"TABLES", "FIELDS", "INDEXES"};

std::string Upper(std::string_view Text) { return UpperCase(std::string(Text)); }

bool StartsWithText(std::string_view Name, std::string_view Prefix) {
  return Name.size() >= Prefix.size() && SameText(Name.substr(0, Prefix.size()), Prefix);
}

// The name of a table's files without extension: the part before its first
// point. A name without a point names no files of the folder (an empty
// prefix would select every file).
std::string FileStem(std::string_view TableName) {
  const std::size_t point = TableName.find('.');
  return point == std::string_view::npos ? std::string() : std::string(TableName.substr(0, point));
}

bool FileExistsAt(const std::string& Path) {
  std::error_code error;
  return fs::is_regular_file(Path, error);
}

// A database of one folder, named after it (the upgrade never holds two on
// one folder), for as long as the object lives.
class TUpgradeDatabase {
 public:
  explicit TUpgradeDatabase(const std::string& Folder) : database_(nullptr) {
    database_.SetDirectory(Folder);
    database_.SetDatabaseName("NorvikUpgrade" + std::to_string(std::hash<std::string>{}(Folder)));
    database_.SetConnected(true);
  }
  ~TUpgradeDatabase() { database_.SetConnected(false); }
  TUpgradeDatabase(const TUpgradeDatabase&) = delete;
  TUpgradeDatabase& operator=(const TUpgradeDatabase&) = delete;
  TDataDirectory* Directory() const { return database_.DirectoryHandle(); }

 private:
  TTesselDatabase database_;
};

// Copies of every file the upgrade is about to change, so that a failure
// anywhere puts each company and SysData back as they were. A file that did
// not exist is noted too: it is removed again.
class TUpgradeJournal {
 public:
  explicit TUpgradeJournal(std::string Folder) : folder_(std::move(Folder)) {
    fs::create_directories(folder_);
  }

  // The files of one table in Folder (ending in '/').
  void KeepTable(const std::string& Folder, std::string_view TableName) {
    const std::string stem = FileStem(TableName);
    if (stem.empty()) return;
    for (const char* extension : kTableFileExtensions) KeepFile(ufResolveName(Folder + stem + extension));
  }

  void KeepFile(const std::string& Path) {
    if (!kept_.insert(Upper(Path)).second) return;
    TSaved saved{Path, {}};
    if (FileExistsAt(Path)) {
      saved.Copy = folder_ + std::to_string(saved_.size());
      fs::copy_file(Path, saved.Copy);
    }
    saved_.push_back(std::move(saved));
  }

  // Every file back as it was, newest first; goes on past a failing file.
  void Restore() noexcept {
    for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
      std::error_code ignored;
      fs::remove(ufResolveName(saved->Path), ignored);
      if (!saved->Copy.empty()) fs::copy_file(saved->Copy, saved->Path, ignored);
    }
  }

 private:
  struct TSaved {
    std::string Path;
    std::string Copy;  // empty: the file did not exist
  };
  std::string folder_;
  std::set<std::string> kept_;
  std::vector<TSaved> saved_;
};

// The upgrade's work folder below the data root, gone when the upgrade ends.
class TWorkFolder {
 public:
  explicit TWorkFolder(std::string Path) : path_(std::move(Path)) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    fs::create_directories(path_);
  }
  ~TWorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;
  const std::string& Path() const { return path_; }
  // A fresh subfolder, ending in '/'.
  std::string Subfolder(const std::string& Name) const {
    const std::string path = path_ + Name + "/";
    fs::create_directories(path);
    return path;
  }

 private:
  std::string path_;
};

struct TListedCompany {
  std::string Id;
  int LanguageIndex = 2;
};

std::vector<TListedCompany> ReadCompanies(TDataDirectory* SysData) {
  TTesselTable table(nullptr);
  table.SetDataDirectory(SysData);
  table.SetTableName("COMPANY.DB");
  table.SetReadOnly(true);
  table.Open();
  std::vector<TListedCompany> companies;
  for (table.First(); !table.Eof(); table.Next()) {
    companies.push_back({Trim(table.FieldByName("CompanyId")->AsString()),
                         table.FieldByName("LanguageIndex")->AsInteger()});
  }
  table.Close();
  return companies;
}

// The key fields of a table's primary index (";"-joined), empty without one.
std::string PrimaryKeyFields(const TDictionaryTable& Definition) {
  for (const TDictionaryIndex& index : Definition.Indexes) {
    if (ufIndexOptions(index.IndexOptions).Contains(ixPrimary)) return index.IndexFields;
  }
  return {};
}

// The table's name as its data file is spelled in Folder, so that the
// restructure's renames keep that spelling.
std::string DiskTableName(const std::string& Folder, std::string_view TableName) {
  const std::string stem = FileStem(TableName);
  if (stem.empty()) return std::string(TableName);
  const std::string data = ufResolveName(Folder + stem + ".DAT");
  return FileExistsAt(data) ? fs::path(data).filename().string() : std::string(TableName);
}

// Gives the table of Folder the dictionary's structure: the new structure is
// built empty in Template first, then the engine restructures the table like it.
void RestructureToDictionary(TDataDirectory* Folder, TDataDirectory* Template,
                             const std::string& FolderPath, const TDictionaryTable& Definition) {
  TTesselTable builder(nullptr);
  builder.SetDataDirectory(Template);
  upBuildTable(builder, Definition);
  upRestructureLike(Folder, DiskTableName(FolderPath, Definition.TableName), Template, Definition.TableName);
}

// Merges the rows of a default table into the company's table of that name
// by primary key.
void MergeDefaultRows(TDataDirectory* Default, TDataDirectory* Company, const std::string& TableName,
                      const std::string& KeyFields, TDefaultRowMerge Merge, bool EnglishUK) {
  TTesselTable source(nullptr);
  source.SetDataDirectory(Default);
  source.SetTableName(TableName);
  source.SetReadOnly(true);
  source.Open();
  TTesselTable target(nullptr);
  target.SetDataDirectory(Company);
  target.SetTableName(TableName);
  target.SetExclusive(true);
  target.Open();
  std::vector<std::string> keys;
  for (std::string rest = KeyFields; !rest.empty();) {
    const std::size_t at = rest.find(';');
    keys.push_back(Trim(rest.substr(0, at)));
    rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
  }
  for (source.First(); !source.Eof(); source.Next()) {
    std::vector<Variant> values;
    for (const std::string& key : keys) values.push_back(source.FieldByName(key)->AsVariant());
    const Variant value = values.size() == 1 ? values.front() : VarArrayOf(values);
    const bool found = target.Locate(KeyFields, value, {});
    bool replace = Merge == TDefaultRowMerge::DefaultWins;
    if (Merge == TDefaultRowMerge::ByRow) {
      const TField* type = source.FindField("RscType");
      replace = ufProgramOwnedRscRow(source.FieldByName("RscName")->AsString(),
                                     type != nullptr ? type->AsString() : std::string(), EnglishUK);
    }
    if (found && !replace) continue;
    if (found) {
      target.Edit();
    } else {
      target.Append();
    }
    upCopyFieldValues(source, target);
    target.Post();
  }
  target.Close();
  source.Close();
}

// Opens a table of a folder exclusively for a scope; false when it cannot be
// opened (missing or damaged), which the bank-account step passes over.
bool OpenIfPresent(TTesselTable& Table, TDataDirectory* Folder, const std::string& TableName) {
  Table.SetDataDirectory(Folder);
  Table.SetTableName(TableName);
  Table.SetExclusive(true);
  try {
    Table.Open();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The bank accounts older versions kept as the comma list of the settings row
// "BANK_ACCT" become rows of BANK, each with a fresh "Bank_id" counter value
// as id and number; payments that name such an account receive its number.
// An account that BANK already holds is not added again, and a payment row
// that already carries a number keeps it, so a later upgrade changes nothing.
void upMigrateBankAccounts(TDataDirectory* Company, TDataDirectory* IdFolder) {
  std::string list;
  {
    TTesselTable rsc(nullptr);
    if (!OpenIfPresent(rsc, Company, "SYSRSC.DB")) return;
    list = Trim(ufGetRsc(rsc, "BANK_ACCT", "RscMemo"));
    rsc.Close();
  }
  if (list.empty()) return;
  TTesselTable bank(nullptr);
  if (!OpenIfPresent(bank, Company, "BANK.DB")) return;
  if (IdFolder != nullptr) {
    TTesselTable counters(nullptr);
    counters.SetDataDirectory(IdFolder);
    counters.SetTableName("ID.DB");
    while (!list.empty()) {
      const std::string name = ufGetNextItem(list, ",");
      if (name.empty() || bank.Locate("BANK_ACCT_NAME", Variant(name), {})) continue;
      const std::string id = ufGetNextNo(counters, "Bank_id");
      bank.Append();
      bank.FieldByName("BANK_ID")->SetAsString(id);
      bank.FieldByName("BANK_NO")->SetAsString(id);
      bank.FieldByName("BANK_ACCT_NAME")->SetAsString(name);
      bank.Post();
    }
  }
  std::map<std::string, std::string> numbers;  // account name -> bank number
  for (bank.First(); !bank.Eof(); bank.Next()) {
    numbers.emplace(bank.FieldByName("BANK_ACCT_NAME")->AsString(), bank.FieldByName("BANK_NO")->AsString());
  }
  bank.Close();
  for (const char* payments : {"APPHD.DB", "APPDT.DB"}) {
    TTesselTable table(nullptr);
    if (!OpenIfPresent(table, Company, payments)) return;
    for (table.First(); !table.Eof(); table.Next()) {
      if (!table.FieldByName("BANK_NO")->AsString().empty()) continue;
      const auto number = numbers.find(table.FieldByName("BANK_ACCT")->AsString());
      if (number == numbers.end()) continue;
      table.Edit();
      table.FieldByName("BANK_NO")->SetAsString(number->second);
      table.Post();
    }
    table.Close();
  }
}

class TUpgradeRun {
 public:
  TUpgradeRun(const TStructureUpgradeOptions& Options, TUpgradeJournal& Journal, const TWorkFolder& Work)
      : options_(Options), journal_(Journal), work_(Work) {}

  bool Run(const std::string& PendingFolder, const std::string& SysDataFolder) {
    TUpgradeDatabase pendingDb(PendingFolder);
    TUpgradeDatabase sysDb(SysDataFolder);
    TDataDictionary pending(pendingDb.Directory());
    TDataDictionary installed(sysDb.Directory());
    changed_ = ufChangedTables(pending, installed);
    {
      TDictionaryOpenScope open(pending);
      for (const std::string& name : pending.TableNames()) definitions_[Upper(name)] = pending.Definition(name);
    }
    for (const TListedCompany& company : ReadCompanies(sysDb.Directory())) UpgradeCompany(company);
    InstallDictionary(PendingFolder, SysDataFolder);
    return !changed_.empty();
  }

 private:
  void Progress(const std::string& Text) const {
    if (options_.OnProgress) options_.OnProgress(Text);
  }
  void BeforeTable(const std::string& CompanyId, const std::string& TableName) const {
    if (options_.BeforeTable) options_.BeforeTable(CompanyId, TableName);
  }

  void UpgradeCompany(const TListedCompany& Company) {
    // Rows without a valid id never lead to a folder.
    if (!ufIsValidCompanyId(Company.Id)) return;
    const std::string folder = ufCompanyFolder(options_.DataRoot, Company.Id);
    if (!fs::is_directory(folder)) return;
    const std::string idFolder = ufResolveName(folder + kIdFolder) + "/";
    TUpgradeDatabase companyDb(folder);
    TUpgradeDatabase templateDb(work_.Subfolder("model" + Company.Id));
    std::unique_ptr<TUpgradeDatabase> idDb;
    if (fs::is_directory(idFolder)) idDb = std::make_unique<TUpgradeDatabase>(idFolder);

    for (const std::string& name : changed_) {
      // The counters are the company's own; no table without a point.
      if (StartsWithText(name, "ID.") || FileStem(name).empty()) continue;
      const bool inIdFolder = StartsWithText(name, "AUDITLOG");
      if (inIdFolder && !idDb) continue;
      TDataDirectory* directory = inIdFolder ? idDb->Directory() : companyDb.Directory();
      const std::string& path = inIdFolder ? idFolder : folder;
      Progress(ufTranslateText("Updating Table") + ": " + name);
      BeforeTable(Company.Id, name);
      journal_.KeepTable(path, name);
      const TDictionaryTable& definition = definitions_.at(Upper(name));
      if (FileExistsAt(ufResolveName(path + FileStem(name) + ".DAT"))) {
        RestructureToDictionary(directory, templateDb.Directory(), path, definition);
      } else {
        TTesselTable table(nullptr);
        table.SetDataDirectory(directory);
        upBuildTable(table, definition);
      }
    }
    for (const std::string& sub : {std::string(kCommonDefDataFolder), ufLanguageFolder(Company.LanguageIndex)}) {
      if (sub.empty()) continue;
      MergeDefaultFolder(Company.Id, ufResolveName(options_.DataRoot + kDefDataFolder + "/" + sub), folder,
                         companyDb.Directory());
    }
    for (const char* name : {"BANK.DB", "APPHD.DB", "APPDT.DB"}) {
      BeforeTable(Company.Id, name);
      journal_.KeepTable(folder, name);
    }
    if (idDb) journal_.KeepTable(idFolder, "ID.DB");
    upMigrateBankAccounts(companyDb.Directory(), idDb ? idDb->Directory() : nullptr);
  }

  void MergeDefaultFolder(const std::string& CompanyId, const std::string& DefaultFolder,
                          const std::string& Folder, TDataDirectory* Company) {
    if (!fs::is_directory(DefaultFolder)) return;
    std::vector<fs::path> dataFiles;
    for (const fs::directory_entry& entry : fs::directory_iterator(DefaultFolder)) {
      if (entry.is_regular_file() && Upper(entry.path().extension().string()) == ".DAT") {
        dataFiles.push_back(entry.path());
      }
    }
    std::sort(dataFiles.begin(), dataFiles.end());
    TUpgradeDatabase defaultDb(DefaultFolder);
    for (const fs::path& file : dataFiles) {
      const std::string stem = file.stem().string();
      const std::string name = stem + ".DB";
      const TDefaultRowMerge merge = ufDefaultRowMerge(name);
      if (merge == TDefaultRowMerge::Skip) continue;
      BeforeTable(CompanyId, name);
      journal_.KeepTable(Folder, name);
      if (!FileExistsAt(ufResolveName(Folder + stem + ".DAT"))) {
        // A default table the company lacks arrives whole.
        for (const char* extension : {".DAT", ".IDX", ".BLB"}) {
          const std::string from = ufResolveName(DefaultFolder + "/" + stem + extension);
          if (FileExistsAt(from)) fs::copy_file(from, Folder + fs::path(from).filename().string());
        }
        continue;
      }
      const auto definition = definitions_.find(Upper(name));
      const std::string keys = definition == definitions_.end() ? std::string() : PrimaryKeyFields(definition->second);
      // Rows without a key cannot be matched: the company's table stays.
      if (keys.empty()) continue;
      Progress(ufTranslateText("Updating Table") + ": " + Upper(name));
      MergeDefaultRows(defaultDb.Directory(), Company, name, keys, merge, options_.EnglishUK);
    }
  }

  // The pending dictionary's files replace the installed ones.
  void InstallDictionary(const std::string& PendingFolder, const std::string& SysDataFolder) {
    for (const char* stem : kDictionaryTables) {
      for (const char* extension : {".DAT", ".IDX", ".BLB"}) {
        const std::string from = ufResolveName(PendingFolder + stem + extension);
        const std::string to = ufResolveName(SysDataFolder + stem + extension);
        journal_.KeepFile(to);
        std::error_code ignored;
        fs::remove(to, ignored);
        if (FileExistsAt(from)) fs::copy_file(from, SysDataFolder + fs::path(from).filename().string());
      }
    }
  }

  const TStructureUpgradeOptions& options_;
  TUpgradeJournal& journal_;
  const TWorkFolder& work_;
  std::vector<std::string> changed_;
  std::map<std::string, TDictionaryTable> definitions_;
};

}  // namespace

bool ufUpgradePending(const std::string& DataRoot) {
  return FileExistsAt(ufResolveName(DataRoot + kPendingTablesFile));
}

std::vector<std::string> ufChangedTables(TDataDictionary& Pending, TDataDictionary& Installed) {
  TDictionaryOpenScope openPending(Pending);
  TDictionaryOpenScope openInstalled(Installed);
  std::vector<std::string> changed;
  for (const std::string& name : Pending.TableNames()) {
    const TDictionaryTable next = Pending.Definition(name);
    const TDictionaryTable now = Installed.Definition(name);
    const bool fieldMissing = std::any_of(next.Fields.begin(), next.Fields.end(), [&](const TDictionaryField& Field) {
      return std::none_of(now.Fields.begin(), now.Fields.end(), [&](const TDictionaryField& Old) {
        return SameText(Old.FieldName, Field.FieldName) && Old.Type == Field.Type && Old.Size == Field.Size;
      });
    });
    const bool indexMissing = std::any_of(next.Indexes.begin(), next.Indexes.end(), [&](const TDictionaryIndex& Index) {
      return std::none_of(now.Indexes.begin(), now.Indexes.end(), [&](const TDictionaryIndex& Old) {
        return SameText(Old.IndexName, Index.IndexName) && Old.IndexFields == Index.IndexFields &&
               Old.IndexOptions == Index.IndexOptions;
      });
    });
    if (fieldMissing || indexMissing) changed.push_back(name);
  }
  return changed;
}

bool ufProgramOwnedRscRow(std::string_view RscName, std::string_view RscType, bool EnglishUK) {
  const std::string key = Upper(Trim(RscName));
  const std::string kind = Upper(Trim(RscType));
  if (key == "REPORTCATEGORY" || key == "JOURNALTYPEDESC" || key == "DATEFORMATLIST" || key == "GRAPHCATEGORY") {
    return true;
  }
  if (key == "PARTTYPE") return EnglishUK;
  return kind == "REPORT" || kind == "FRMDEBIT" || kind == "SNAPSHOT" || kind == "CUST-FRMINGUMST";
}

TDefaultRowMerge ufDefaultRowMerge(std::string_view TableName) {
  const std::string stem = Upper(Trim(FileStem(TableName)));
  if (stem.empty() || stem == "ID" || stem == "GLCHART" || stem == "CUR" || stem == "WHHD") {
    return TDefaultRowMerge::Skip;
  }
  if (stem == "SYSRSC") return TDefaultRowMerge::ByRow;
  // The sample charts of accounts and the graph and report catalogs are the
  // program's; every other default table only fills in what a company lacks.
  if (stem == "GLCHARTS" || stem == "CATE_GPH" || stem == "RPT_GPH") {
    return TDefaultRowMerge::DefaultWins;
  }
  return TDefaultRowMerge::AddMissing;
}

bool ufUpgradeTables(const TStructureUpgradeOptions& Options) {
  if (!ufUpgradePending(Options.DataRoot)) return false;
  const std::string pending = ufResolveName(Options.DataRoot + kTempFolder) + "/";
  const std::string sysData = ufResolveName(Options.DataRoot + kSysDataFolder) + "/";
  TWorkFolder work(Options.DataRoot + "upgrade.work/");
  TUpgradeJournal journal(work.Subfolder("saved"));
  bool changed = false;
  try {
    changed = TUpgradeRun(Options, journal, work).Run(pending, sysData);
  } catch (...) {
    journal.Restore();
    throw;
  }
  // Installed everywhere: the pending dictionary has done its work.
  for (const char* stem : kDictionaryTables) {
    for (const char* extension : {".DAT", ".IDX", ".BLB"}) {
      std::error_code ignored;
      fs::remove(ufResolveName(pending + stem + extension), ignored);
    }
  }
  return changed;
}

}  // namespace norvik
