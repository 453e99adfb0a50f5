#include "shell/structure_upgrade_rules.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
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
#include "shell/company_work.h"
#include "shell/data_root.h"
#include "shell/structure_upgrade_restructure.h"
#include "shell/table_builder.h"

namespace norvik {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUpgradeWorkName = "upgrade";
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

// Builds the upgraded copy of every company in the work folder; the live
// companies are not touched.
class TUpgradeRun {
 public:
  TUpgradeRun(const TStructureUpgradeOptions& Options, const std::string& WorkFolder)
      : options_(Options), work_(WorkFolder) {}

  // The copies of the listed companies whose folders exist, by id.
  std::vector<std::string> Build(const std::string& PendingFolder, const std::string& SysDataFolder,
                                 const std::vector<TListedCompany>& Companies) {
    TUpgradeDatabase pendingDb(PendingFolder);
    TUpgradeDatabase sysDb(SysDataFolder);
    TDataDictionary pending(pendingDb.Directory());
    TDataDictionary installed(sysDb.Directory());
    changed_ = ufChangedTables(pending, installed);
    {
      TDictionaryOpenScope open(pending);
      for (const std::string& name : pending.TableNames()) definitions_[Upper(name)] = pending.Definition(name);
    }
    std::vector<std::string> built;
    for (const TListedCompany& company : Companies) {
      const std::string copy = work_ + company.Id + "/";
      UpgradeCompany(company, copy);
      // Only a copy whose every table opens may replace its company.
      const std::string damaged = ufDamagedTableMessage(copy, {});
      if (!damaged.empty()) throw ECompanyError("Company " + company.Id + ": " + damaged);
      upFlushTree(copy);
      built.push_back(company.Id);
    }
    return built;
  }
  bool Changed() const { return !changed_.empty(); }

 private:
  void Progress(const std::string& Text) const {
    if (options_.OnProgress) options_.OnProgress(Text);
  }
  void BeforeTable(const std::string& CompanyId, const std::string& TableName) const {
    if (options_.BeforeTable) options_.BeforeTable(CompanyId, TableName);
  }

  void UpgradeCompany(const TListedCompany& Company, const std::string& folder) {
    const std::string idFolder = ufResolveName(folder + kIdFolder) + "/";
    TUpgradeDatabase companyDb(folder);
    const std::string model = work_ + "model" + Company.Id + "/";
    fs::create_directories(model);
    TUpgradeDatabase templateDb(model);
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
    for (const char* name : {"BANK.DB", "APPHD.DB", "APPDT.DB"}) BeforeTable(Company.Id, name);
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

  const TStructureUpgradeOptions& options_;
  std::string work_;
  std::vector<std::string> changed_;
  std::map<std::string, TDictionaryTable> definitions_;
};

// The pending dictionary's files (".DAT", ".IDX", ".BLB" of the three tables)
// found in Folder.
std::vector<fs::path> DictionaryFiles(const std::string& Folder) {
  std::vector<fs::path> files;
  for (const char* stem : kDictionaryTables) {
    for (const char* extension : {".DAT", ".IDX", ".BLB"}) {
      const std::string path = ufResolveName(Folder + stem + extension);
      if (FileExistsAt(path)) files.emplace_back(path);
    }
  }
  return files;
}

// Copies a company folder without its lock files.
void CopyCompany(const std::string& From, const std::string& To) {
  fs::create_directories(To);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(From)) {
    const fs::path target = fs::path(To) / fs::relative(entry.path(), From);
    if (entry.is_symlink() || ufIsLockFileName(entry.path().string())) continue;
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else if (entry.is_regular_file()) {
      fs::copy_file(entry.path(), target);
    }
  }
}

constexpr const char* kDictionaryCopy = "dictionary/";

// The second half of an upgrade, also of one that died in it: every built
// copy takes its company's place, the new dictionary is installed and the
// pending one goes. Each step is done only when not done yet. Held: the
// caller holds the companies already. False when a company still to swap is
// open elsewhere.
bool CommitUpgrade(const std::string& DataRoot, const std::string& WorkFolder, const TWorkMarker& Marker,
                   bool Held, const TWorkStepHook& OnStep) {
  std::string list = Marker.Value("companies");
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string id = list.substr(0, comma);
    list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
    if (!ufIsValidCompanyId(id)) return false;
    const std::string live = ufResolveName(DataRoot + id);
    const std::string copy = WorkFolder + id;
    if (ufFolderIdentity(live) == Marker.Value("staged." + id)) continue;
    std::unique_ptr<TCompanyHold> hold;
    try {
      if (!Held && fs::exists(live)) hold = upHoldCompany(live, "Structure upgrade");
    } catch (const ECompanyError&) {
      return false;
    }
    upSwapFolders(live, copy, WorkFolder + id + ".previous");
    if (OnStep) OnStep("swapped " + id);
  }
  const std::string sysData = ufResolveName(DataRoot + kSysDataFolder) + "/";
  for (const fs::path& file : DictionaryFiles(WorkFolder + kDictionaryCopy)) {
    // Each file is written aside and renamed over the installed one.
    const std::string target = ufResolveName(sysData + file.filename().string());
    const std::string next = sysData + file.filename().string() + ".new";
    fs::copy_file(file, next, fs::copy_options::overwrite_existing);
    upFlushFile(next);
    fs::rename(next, FileExistsAt(target) ? target : sysData + file.filename().string());
  }
  upFlushFolder(sysData);
  if (OnStep) OnStep("installed");
  const std::string pending = ufResolveName(DataRoot + kTempFolder) + "/";
  for (const fs::path& file : DictionaryFiles(pending)) fs::remove(file);
  upFlushFolder(pending);
  return true;
}

}  // namespace

bool upResolveUpgradeWork(const std::string& DataRoot, const std::string& WorkFolder, const TWorkMarker& Marker) {
  return CommitUpgrade(DataRoot, WorkFolder, Marker, false, {});
}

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
  const std::string& root = Options.DataRoot;
  std::unique_ptr<TCompanyWork> work;
  try {
    work = std::make_unique<TCompanyWork>(root, kUpgradeWorkName);
  } catch (const ECompanyHeld& held) {
    throw ECompanyError(held.what());
  }
  // A run that died after its swaps began has just been finished.
  if (!ufUpgradePending(root)) return false;
  const std::string pending = ufResolveName(root + kTempFolder) + "/";
  const std::string sysData = ufResolveName(root + kSysDataFolder) + "/";
  std::vector<TListedCompany> companies;
  {
    TUpgradeDatabase sysDb(sysData);
    for (const TListedCompany& company : ReadCompanies(sysDb.Directory())) {
      // Rows without a valid id never lead to a folder.
      if (ufIsValidCompanyId(company.Id) && fs::is_directory(ufCompanyFolder(root, company.Id))) {
        companies.push_back(company);
      }
    }
  }
  // No other program has any of the companies open until the end.
  std::vector<std::unique_ptr<TCompanyHold>> holds;
  for (const TListedCompany& company : companies) {
    holds.push_back(upHoldCompany(ufCompanyFolder(root, company.Id), "Structure upgrade"));
  }
  // Everything is built in the work folder: copies of the companies, and of
  // the pending dictionary for a finish after a crash.
  fs::create_directories(work->Folder() + kDictionaryCopy);
  for (const fs::path& file : DictionaryFiles(pending)) {
    fs::copy_file(file, work->Folder() + kDictionaryCopy + file.filename().string());
  }
  TWorkMarker marker{kWorkUpgrade, {}};
  std::string ids;
  for (const TListedCompany& company : companies) {
    CopyCompany(ufCompanyFolder(root, company.Id), work->Folder() + company.Id);
  }
  TUpgradeRun run(Options, work->Folder());
  for (const std::string& id : run.Build(pending, sysData, companies)) {
    ids += (ids.empty() ? "" : ",") + id;
    marker.Values["staged." + id] = ufFolderIdentity(work->Folder() + id);
  }
  marker.Values["companies"] = ids;
  upFlushTree(work->Folder() + kDictionaryCopy);
  work->WriteMarker(marker);
  if (Options.OnStep) Options.OnStep("marked");
  if (!CommitUpgrade(root, work->Folder(), marker, true, Options.OnStep)) {
    throw ECompanyError(kMsgCompanyInUse);
  }
  work->Done();
  return run.Changed();
}

}  // namespace norvik
