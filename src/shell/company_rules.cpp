/*
 * Decides what may be done with a company's id and folder, and creates, checks and deletes company
 * folders below the data root. To create or delete, an id becomes a path through ufCompanyFolder,
 * which refuses anything but a plain folder directly below the root. A delete first takes a hold,
 * then writes a marker, moves the folder away in one rename and leaves the rest to
 * upResolveDeleteWork, which can be run again from the marker. A creation builds the tables first
 * and then copies default data over them.
 */
#include "shell/company_rules.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "shell/data_root.h"
#include "shell/table_builder.h"

namespace norvik {

namespace fs = std::filesystem;

namespace {

// The language list's DefData folders, by position.
constexpr std::array<const char*, 19> kLanguageFolders = {
    "Braz", "Chin", "Engl", "Fren", "Germ", "Japa", "Kore", "EnUK", "Span", "Taiw",
    "Viet", "Arge", "Chil", "Colu", "Gree", "Cost", "Guat", "Pana", "Aust"};

std::string Upper(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char c) { return std::toupper(c); });
  return Text;
}

// A table's data file: the name of the table with ".DAT" for ".DB".
bool IsTableDataFile(const fs::directory_entry& Entry) {
  return Entry.is_regular_file() && Upper(Entry.path().extension().string()) == ".DAT";
}

// True when the table of a data file cannot be opened exclusively because
// another holder has it open.
bool TableHeldElsewhere(const fs::path& DataFile) {
  TTesselTable table(nullptr);
  table.SetTableName((DataFile.parent_path() / DataFile.stem()).string() + ".DB");
  table.SetExclusive(true);
  table.SetReadOnly(true);
  try {
    table.Open();
  } catch (const std::exception&) {
    // Any failure to get sole use counts: refusing is the safe answer.
    return true;
  }
  table.Close();
  return false;
}

// A database of one folder for as long as the object lives.
class TFolderDatabase {
 public:
  TFolderDatabase(const std::string& Name, const std::string& Folder) : database_(nullptr) {
    database_.SetDirectory(Folder);
    database_.SetDatabaseName(Name);
    database_.SetConnected(true);
  }
  ~TFolderDatabase() { database_.SetConnected(false); }
  TFolderDatabase(const TFolderDatabase&) = delete;
  TFolderDatabase& operator=(const TFolderDatabase&) = delete;
  TDataDirectory* Directory() const { return database_.DirectoryHandle(); }

 private:
  TTesselDatabase database_;
};

void CopyDefaultData(const fs::path& From, const fs::path& Company, const TNewCompanyOptions& Options) {
  const fs::path folder = ufResolveName(From.string());
  if (!fs::is_directory(folder)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (Options.OnProgress) Options.OnProgress(name);
    // Files whose name begins with "ID." in any case belong in the id folder, the others in the
    // company folder itself.
    const fs::path target = Upper(name).rfind("ID.", 0) == 0 ? Company / kIdFolder : Company;
    fs::copy_file(entry.path(), target / name, fs::copy_options::overwrite_existing);
  }
}

}  // namespace

bool ufIsValidCompanyId(std::string_view Id) {
  // "07" and "123" pass; "7", "1a" and an empty id fail. With digits alone, no dot or separator
  // can get into a path built from the id.
  return Id.size() >= 2 && std::all_of(Id.begin(), Id.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Gaps are not filled: "00" and "02" give "03", or "04" if a folder 03 already exists. An empty
// list starts at "00", since the highest number begins at -1.
std::string ufNextCompanyId(const std::vector<std::string>& Ids, const std::string& DataRoot) {
  long long highest = -1;
  for (const std::string& id : Ids) {
    // Ids that are not plain digits are ignored, and the limit of 15 digits keeps stoll from
    // overflowing.
    if (id.empty() || id.size() > 15 ||
        !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); })) {
      continue;
    }
    highest = std::max(highest, std::stoll(id));
  }
  for (long long next = highest + 1;; ++next) {
    std::string id = std::to_string(next);
    if (id.size() < 2) id.insert(0, "0");
    std::error_code ignored;
    if (!fs::exists(ufResolveName(DataRoot + id), ignored)) return id;
  }
}

// A folder that does not exist yet passes, which creation relies on. The result ends in a slash,
// so file names can be added directly.
std::string ufCompanyFolder(const std::string& DataRoot, const std::string& Id) {
  if (!ufIsValidCompanyId(Id)) throw ECompanyError(kMsgInvalidCompanyId);
  const std::string folder = ufResolveName(DataRoot + Id);
  std::error_code error;
  // symlink_status looks at the link itself; a plain status call would follow it and report the
  // folder behind it.
  const fs::file_status status = fs::symlink_status(folder, error);
  if (fs::exists(status)) {
    // A link or a file in the company's place is not a company folder.
    if (!fs::is_directory(status)) throw ECompanyError(kMsgInvalidCompanyId);
    const fs::path root = fs::canonical(DataRoot, error);
    const fs::path real = fs::canonical(folder, error);
    if (error || real.parent_path() != root || real == root) throw ECompanyError(kMsgInvalidCompanyId);
  }
  return folder + "/";
}

std::string ufLanguageFolder(int LanguageIndex) {
  // Index 2 gives "Engl" and 7 "EnUK"; -1 or 19 gives an empty text, and upCreateCompanyFolder
  // then copies no language data.
  if (LanguageIndex < 0 || LanguageIndex >= static_cast<int>(kLanguageFolders.size())) return {};
  return kLanguageFolders[static_cast<std::size_t>(LanguageIndex)];
}

// The first table held elsewhere ends the search. A folder that does not exist is skipped and
// counts as not in use.
bool ufCompanyInUse(const std::string& Folder) {
  for (const fs::path& folder : {fs::path(Folder), fs::path(ufResolveName(Folder + "/" + kIdFolder))}) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      if (IsTableDataFile(entry) && TableHeldElsewhere(entry.path())) return true;
    }
  }
  return false;
}

// The order picks the message: a company that is both start-up and open is refused as the start-up
// one. An empty text means it may be deleted.
std::string ufDeleteCompanyRefusal(const TCompanyDeleteRequest& Request) {
  if (Request.StartUp) return kMsgCannotDeleteStartup;
  if (Request.CompanyId == Request.CurrentCompanyId) return kMsgCannotDeleteCurrent;
  if (!ufIsValidCompanyId(Request.CompanyId)) return kMsgInvalidCompanyId;
  return {};
}

std::unique_ptr<TCompanyHold> upHoldCompany(const std::string& Folder, const std::string& Operation) {
  std::unique_ptr<TCompanyHold> hold;
  try {
    hold = std::make_unique<TCompanyHold>(Folder, Operation);
  } catch (const ECompanyHeld& error) {
    throw ECompanyError(error.what());
  }
  // Checked while the hold is already taken; if a table is open elsewhere, the throw also lets the
  // hold go.
  if (ufCompanyInUse(Folder)) throw ECompanyError(kMsgCompanyInUse);
  return hold;
}

void upDeleteCompanyFolder(const std::string& DataRoot, const std::string& Id, const TWorkStepHook& OnStep) {
  const std::string folder = ufCompanyFolder(DataRoot, Id);
  std::error_code error;
  if (!fs::exists(folder, error)) {
    // Only the row is left to go.
    upDeleteCompanyRow(DataRoot, Id);
    return;
  }
  const std::unique_ptr<TCompanyHold> hold = upHoldCompany(folder, "Delete Company");
  std::unique_ptr<TCompanyWork> work;
  try {
    work = std::make_unique<TCompanyWork>(DataRoot, Id);
  } catch (const ECompanyHeld& held) {
    throw ECompanyError(held.what());
  }
  try {
    // Written before the folder moves, so that the work folder says which company is concerned if
    // the delete breaks off after the move.
    work->WriteMarker({kWorkDelete, {{"company", Id}}});
    if (OnStep) OnStep("marked");
    // The one rename that deletes: the company is gone from its place.
    upMoveFolder(fs::path(folder).parent_path().string(), work->Folder() + "deleted");
    if (OnStep) OnStep("moved");
    if (!upResolveDeleteWork(DataRoot, work->Folder(), {kWorkDelete, {{"company", Id}}})) {
      throw ECompanyError("Cannot delete the company folder.");
    }
    work->Done();
  } catch (const ECompanyError&) {
    throw;
  } catch (const std::exception& failure) {
    throw ECompanyError(std::string("Cannot delete the company folder: ") + failure.what());
  }
}

bool upResolveDeleteWork(const std::string& DataRoot, const std::string& WorkFolder, const TWorkMarker& Marker) {
  const std::string id = Marker.Value("company");
  if (!ufIsValidCompanyId(id)) return false;
  const std::string live = ufResolveName(DataRoot + id);
  const std::string moved = WorkFolder + "deleted";
  std::error_code error;
  // Still in its place: the delete never happened.
  if (fs::exists(live, error) && !fs::exists(moved, error)) return true;
  // The row goes before the files. A repeat after a break finds the moved folder and carries on,
  // or finds nothing left, in which case neither step has anything to do.
  upDeleteCompanyRow(DataRoot, id);
  fs::remove_all(moved, error);
  if (error) throw ECompanyError("Cannot delete the company folder: " + error.message());
  return true;
}

// Collects the tables that should exist, from the dictionary, the id table and the data files
// found, then opens them one by one. The first bad one gives the message; an empty text means none
// was found.
std::string ufDamagedTableMessage(const std::string& CompanyFolder, const std::string& SysDataFolder) {
  const fs::path company = ufResolveName(fs::path(CompanyFolder).string());
  const fs::path idFolder = ufResolveName((company / kIdFolder).string());
  // Table names (with ".DB") by the folder they live in.
  std::vector<std::pair<fs::path, std::string>> tables;
  const auto add = [&](const fs::path& Folder, const std::string& Name) {
    for (const auto& [folder, name] : tables) {
      if (folder == Folder && Upper(name) == Upper(Name)) return;
    }
    tables.emplace_back(Folder, Name);
  };
  if (!SysDataFolder.empty()) {
    TFolderDatabase sysData("CompanyCheckDictionary", ufResolveName(SysDataFolder) + "/");
    TDataDictionary dictionary(sysData.Directory());
    TDictionaryOpenScope open(dictionary);
    for (const std::string& name : dictionary.TableNames()) {
      const std::string upper = Upper(name);
      if (upper.rfind("ID.", 0) == 0) continue;
      add(upper.rfind("AUDITLOG", 0) == 0 ? idFolder : company, name);
    }
  }
  add(idFolder, "ID.DB");
  for (const fs::path& folder : {company, idFolder}) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      if (IsTableDataFile(entry)) add(folder, entry.path().stem().string() + ".DB");
    }
  }
  for (const auto& [folder, name] : tables) {
    const std::string shown = folder == idFolder ? std::string(kIdFolder) + "/" + name : name;
    std::error_code error;
    if (!fs::is_regular_file(ufResolveName((folder / ufDataFileName(name)).string()), error)) {
      return "The table \"" + shown + "\" is missing.";
    }
    try {
      TTesselTable table(nullptr);
      table.SetTableName((folder / name).string());
      table.SetReadOnly(true);
      table.Open();
      // Goes to both ends of the table, so that rows are read and not just the table opened.
      table.First();
      table.Last();
      table.Close();
    } catch (const std::exception& failure) {
      return "The table \"" + shown + "\" cannot be opened: " + failure.what();
    }
  }
  return {};
}

void upDeleteCompanyRow(const std::string& DataRoot, const std::string& Id) {
  const std::string list = ufResolveName(DataRoot + kSysDataFolder + "/COMPANY.DB");
  if (!fs::exists(ufResolveName(DataRoot + kSysDataFolder + "/" + ufDataFileName("COMPANY.DB")))) return;
  TTesselTable table(nullptr);
  table.SetTableName(list);
  table.Open();
  for (table.First(); !table.Eof();) {
    if (Trim(table.FieldByName("CompanyId")->AsString()) == Id) {
      // Delete moves on to the following row by itself; calling Next as well would skip one.
      table.Delete();
    } else {
      table.Next();
    }
  }
  table.Close();
}

void upCreateCompanyFolder(const std::string& DataRoot, const std::string& Id, const TNewCompanyOptions& Options) {
  const fs::path folder = ufCompanyFolder(DataRoot, Id);
  std::error_code error;
  // An existing folder is accepted only when it is empty, so no earlier data is written over.
  if (fs::exists(folder, error) && !fs::is_empty(folder, error)) throw ECompanyError(kMsgCompanyFolderNotEmpty);
  fs::create_directories(folder / kIdFolder);
  {
    // This block ends before the copying starts, so the three databases are disconnected before
    // the files of their tables are replaced.
    TFolderDatabase dictionaryFolder("NewCompanyDictionary", ufResolveName(DataRoot + kSysDataFolder) + "/");
    TFolderDatabase company("New", folder.string());
    TFolderDatabase companyId("newID", (folder / kIdFolder).string() + "/");
    TDataDictionary dictionary(dictionaryFolder.Directory());
    TCreateTablesEvents events;
    if (Options.OnProgress) events.OnTable = Options.OnProgress;
    upCreateTables(dictionary, company.Directory(), companyId.Directory(), events);
  }
  const fs::path defData = ufResolveName(DataRoot + kDefDataFolder);
  // The common data goes first, so where both folders hold a file of the same name the one of the
  // language stays.
  CopyDefaultData(defData / kCommonDefDataFolder, folder, Options);
  const std::string language = ufLanguageFolder(Options.LanguageIndex);
  if (!language.empty()) CopyDefaultData(defData / language, folder, Options);
}

}  // namespace norvik
