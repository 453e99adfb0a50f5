#include "seed/seed_writer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "engine/storage/file_layer.h"
#include "engine/storage/os_env.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"
#include "platform/data/field.h"
#include "common/fiscal_year.h"
#include "common/settings_rows.h"
#include "shell/data_root.h"

namespace norvik::seed {

namespace fs = std::filesystem;

namespace {

// The language list's folder codes, by position.
constexpr std::array<const char*, 19> kLanguageFolders = {
    "Braz", "Chin", "Engl", "Fren", "Germ", "Japa", "Kore", "EnUK", "Span", "Taiw",
    "Viet", "Arge", "Chil", "Colu", "Gree", "Cost", "Guat", "Pana", "Aust"};

// "YYYY-MM-DD", "HH:MM[:SS]" or both with a blank; the sources are validated.
TDateTime DateOf(const std::string& Text) {
  return EncodeDate(std::stoi(Text.substr(0, 4)), std::stoi(Text.substr(5, 2)), std::stoi(Text.substr(8, 2)));
}

TDateTime TimeOf(const std::string& Text) {
  const int seconds = Text.size() > 5 ? std::stoi(Text.substr(6, 2)) : 0;
  return EncodeTime(std::stoi(Text.substr(0, 2)), std::stoi(Text.substr(3, 2)), seconds, 0);
}

void SetValue(TField& Field, const std::string& Text) {
  const TFormatSettings& points = DefaultFormatSettings();  // '.' decimals, as the sources write
  switch (Field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: Field.SetAsInteger(std::stoi(Text)); break;
    case ftBoolean: Field.SetAsBoolean(SameText(Text, "True")); break;
    case ftFloat: Field.SetAsFloat(StrToFloat(Text, points)); break;
    case ftCurrency:
    case ftBCD: Field.SetAsCurrency(StrToCurr(Text, points)); break;
    case ftDate: Field.SetAsDateTime(DateOf(Text)); break;
    case ftTime: Field.SetAsDateTime(TimeOf(Text)); break;
    case ftDateTime: {
      const std::size_t blank = Text.find(' ');
      Field.SetAsDateTime(DateOf(Text.substr(0, blank)) + TimeOf(Text.substr(blank + 1)));
      break;
    }
    default: Field.SetAsString(Text); break;  // strings and BLOB kinds
  }
}

// Values of generated rows, in the table's field order.
void AppendTextRows(TTesselTable& Table, const std::vector<std::vector<std::string>>& Rows) {
  for (const std::vector<std::string>& row : Rows) {
    Table.Append();
    for (std::size_t i = 0; i < row.size(); ++i) SetValue(*Table.Fields()[static_cast<int>(i)], row[i]);
    Table.Post();
  }
}

const TTableSource* FindSource(const std::vector<TTableSource>& Tables, std::string_view Name) {
  for (const TTableSource& table : Tables) {
    if (SameName(table.Name, Name)) return &table;
  }
  return nullptr;
}

constexpr const char* kChartTable = "GLCHART.DB";
constexpr const char* kSampleChartTable = "GLCHARTS.DB";

// The chart a new company starts with: the sample rows marked Default "Y",
// with the values of the columns the chart has.
std::vector<TRowSource> MinimalChartRows(const TTableSource& Samples, const TDictionaryTable& Chart) {
  std::vector<TRowSource> rows;
  for (const TRowSource& sample : Samples.Rows) {
    const std::string* mark = sample.Find("Default");
    if (mark == nullptr || !SameName(*mark, "Y")) continue;
    TRowSource row;
    row.Place = sample.Place;
    for (const TRowValue& value : sample.Values) {
      const bool inChart = std::any_of(Chart.Fields.begin(), Chart.Fields.end(), [&](const TDictionaryField& Field) {
        return SameName(Field.FieldName, value.Field);
      });
      if (inChart) row.Values.push_back(value);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The real files without a flush per commit: the staged tables are of no use
// until they are moved into place, and the whole staging folder is made
// durable at once before that.
class TStagingEnv final : public OsEnv {
 public:
  int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) override {
    return os_.Open(Path, Flags, Descriptor);
  }
  int Close(int Descriptor) override { return os_.Close(Descriptor); }
  ssize_t Read(int Descriptor, void* Buffer, std::size_t Count, std::int64_t Offset) override {
    return os_.Read(Descriptor, Buffer, Count, Offset);
  }
  ssize_t Write(int Descriptor, const void* Buffer, std::size_t Count, std::int64_t Offset) override {
    return os_.Write(Descriptor, Buffer, Count, Offset);
  }
  int Flush(int) override { return 0; }
  int FlushDirectory(const std::string&) override { return 0; }
  int Truncate(int Descriptor, std::int64_t Size) override { return os_.Truncate(Descriptor, Size); }
  int GetSize(int Descriptor, std::int64_t& Size) override { return os_.GetSize(Descriptor, Size); }
  int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) override {
    return os_.Lock(Descriptor, Offset, Length, Kind);
  }
  int Rename(const std::string& From, const std::string& To) override { return os_.Rename(From, To); }
  int Delete(const std::string& Path) override { return os_.Delete(Path); }
  int Exists(const std::string& Path) override { return os_.Exists(Path); }
  int CanWrite(const std::string& Path) override { return os_.CanWrite(Path); }
  int ListDirectory(const std::string& Path, std::vector<std::string>& Names) override {
    return os_.ListDirectory(Path, Names);
  }
  int RealPath(const std::string& Path, std::string& Resolved) override { return os_.RealPath(Path, Resolved); }

 private:
  OsEnv& os_ = OsEnv::Default();
};

// One engine session over the staging folders; tables are closed, and their
// files complete, when it ends.
class TSeedSession {
 public:
  explicit TSeedSession(const std::string& PrivateDir) : files_(env_) {
    session_ = std::make_unique<TDataSession>(&files_);
    session_->SetPrivateDir(PrivateDir);
  }
  ~TSeedSession() {
    for (TDataDirectory* directory : directories_) session_->CloseDirectory(directory);
  }
  TSeedSession(const TSeedSession&) = delete;
  TSeedSession& operator=(const TSeedSession&) = delete;

  TDataDirectory* Folder(const fs::path& Path) {
    fs::create_directories(Path);
    directories_.push_back(session_->OpenDirectory("", Path.string() + "/"));
    return directories_.back();
  }

 private:
  TStagingEnv env_;
  TFileList files_;
  std::unique_ptr<TDataSession> session_;
  std::vector<TDataDirectory*> directories_;
};

// A folder's transaction for a scope: rolled back at the end unless committed.
class TFolderTransaction {
 public:
  explicit TFolderTransaction(TDataDirectory* Folder) : folder_(Folder) { Folder->StartTransaction(); }
  ~TFolderTransaction() {
    if (folder_ != nullptr) folder_->Rollback();
  }
  TFolderTransaction(const TFolderTransaction&) = delete;
  TFolderTransaction& operator=(const TFolderTransaction&) = delete;
  void Commit() {
    folder_->Commit(true);
    folder_ = nullptr;
  }

 private:
  TDataDirectory* folder_;
};

// Builds the table in Folder and appends the source's rows.
void WriteTable(TDataDirectory* Folder, const TDictionaryTable& Definition, const std::vector<TRowSource>& Rows,
                const std::vector<std::vector<std::string>>& TextRows = {}) {
  TTesselTable table(nullptr);
  table.SetDataDirectory(Folder);
  upBuildTable(table, Definition);  // a failing index of delivered data is an error
  table.Open();
  {
    TFolderTransaction transaction(Folder);  // one commit for all rows rather than one per row
    AppendRows(table, Rows);
    AppendTextRows(table, TextRows);
    transaction.Commit();
  }
  table.Close();
}

void WriteSysData(const TDataSources& Sources, TDataDirectory* Folder) {
  const TDictionaryRows dictionary = DictionaryRowsOf(Sources.Dictionary);
  std::vector<std::vector<std::string>> tables;
  for (const std::string& name : dictionary.Tables) tables.push_back({name});
  for (const TTableSource& source : Sources.System) {
    const std::vector<std::vector<std::string>>* generated = nullptr;
    if (SameName(source.Name, "TABLES.DB")) generated = &tables;
    if (SameName(source.Name, "FIELDS.DB")) generated = &dictionary.Fields;
    if (SameName(source.Name, "INDEXES.DB")) generated = &dictionary.Indexes;
    WriteTable(Folder, DictionaryTableOf(source), source.Rows, generated ? *generated : decltype(tables){});
  }
}

void WriteDefData(const TDataSources& Sources, TDataDictionary& Dictionary, TSeedSession& Session,
                  const fs::path& DefData) {
  TDictionaryOpenScope open(Dictionary);
  for (const auto& [folder, sources] : Sources.DefData) {
    TDataDirectory* directory = Session.Folder(DefData / folder);
    for (const TTableSource& source : sources) {
      // A rows-only source takes the definition the written dictionary gives.
      WriteTable(directory, source.HasDefinition ? DictionaryTableOf(source) : Dictionary.Definition(source.Name),
                 source.Rows);
    }
    const TTableSource* samples = FindSource(sources, kSampleChartTable);
    if (samples != nullptr && FindSource(sources, kChartTable) == nullptr) {
      const TDictionaryTable chart = Dictionary.Definition(kChartTable);
      WriteTable(directory, chart, MinimalChartRows(*samples, chart));
    }
  }
}

// Copies the table files of a default data folder into a company, those
// beginning "ID." (in any case) into its ID folder.
void CopyDefaultData(const fs::path& Folder, const fs::path& Company) {
  const fs::path from = ufResolveName(Folder.string());
  if (!fs::is_directory(from)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const fs::path folder = SameName(name.substr(0, 3), "ID.") ? Company / kIdFolder : Company;
    fs::copy_file(entry.path(), folder / name, fs::copy_options::overwrite_existing);
  }
}

// A delivered company posts from its first day: a blank GL cut-off date
// becomes the first day of the fiscal year that holds the day of seeding
// (a company made later gets its date from the setup wizard).
void SeedCutOffDate(TDataDirectory* Company) {
  TTesselTable settings(nullptr);
  settings.SetDataDirectory(Company);
  settings.SetTableName("SYSRSC.DB");
  if (!Trim(ufGetRsc(settings, "GLCutOffDate", "RscData")).empty()) return;
  int month = 1;
  if (!TryStrToInt(Trim(ufGetRsc(settings, "FiscalYearStartingMonth", "RscData")), month)) month = 1;
  const auto day = static_cast<long long>(ufFiscalYearStart(Date(), month));
  upSetRsc(settings, "GLCutOffDate", "RscData", std::to_string(day));
  settings.Close();
}

// Makes every file and folder below Folder durable, before the folders are
// moved into the root.
void FlushTree(const fs::path& Folder) {
  OsEnv& os = OsEnv::Default();
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Folder)) {
    if (entry.is_directory()) {
      os.FlushDirectory(entry.path().string());
      continue;
    }
    int descriptor = -1;
    if (os.Open(entry.path().string(), {.Write = true}, descriptor) != 0) continue;
    os.Flush(descriptor);
    os.Close(descriptor);
  }
  os.FlushDirectory(Folder.string());
}

// Moves a staged folder into the root unless the root has it under any spelling.
void MoveIntoPlace(const fs::path& Staged, const std::string& Root) {
  const std::string target = ufResolveName(Root + Staged.filename().string());
  if (fs::exists(target)) return;
  fs::rename(Staged, target);
}

}  // namespace

TDictionaryTable DictionaryTableOf(const TTableSource& Source) {
  TDictionaryTable table;
  table.TableName = Source.Name;
  for (const TFieldSource& field : Source.Fields) {
    table.Fields.push_back({field.Name, static_cast<int>(field.Type), field.Size});
  }
  for (const TIndexSource& index : Source.Indexes) {
    table.Indexes.push_back({index.Name, index.FieldsText, index.OptionsText});
  }
  return table;
}

TDictionaryRows DictionaryRowsOf(const std::vector<TTableSource>& Dictionary) {
  TDictionaryRows rows;
  for (const TTableSource& table : Dictionary) {
    rows.Tables.push_back(table.Name);
    int seq = 0;
    for (const TFieldSource& field : table.Fields) {
      rows.Fields.push_back({table.Name, std::to_string(++seq), field.Name, std::to_string(static_cast<int>(field.Type)),
                             std::string(FieldTypeDescription(field.Type)), std::to_string(field.Size)});
    }
    seq = 0;
    for (const TIndexSource& index : table.Indexes) {
      rows.Indexes.push_back({table.Name, std::to_string(++seq), index.Name, index.FieldsText, index.OptionsText});
    }
  }
  return rows;
}

void AppendRows(TTesselTable& Table, const std::vector<TRowSource>& Rows) {
  for (const TRowSource& row : Rows) {
    Table.Append();
    for (const TRowValue& value : row.Values) {
      if (!value.Text.empty()) SetValue(*Table.FieldByName(value.Field), value.Text);
    }
    Table.Post();
  }
}

std::string LanguageFolder(int LanguageIndex) {
  if (LanguageIndex < 0 || LanguageIndex >= static_cast<int>(kLanguageFolders.size())) return {};
  return kLanguageFolders[static_cast<std::size_t>(LanguageIndex)];
}

TSeedOutcome SeedDataRoot(const TDataSources& Sources, const std::string& RootPath) {
  const std::string root = RootPath.empty() || RootPath.back() == '/' ? RootPath : RootPath + "/";
  if (fs::is_directory(ufResolveName(root + kSysDataFolder))) return TSeedOutcome::AlreadySeeded;
  for (const char* name : {"TABLES.DB", "FIELDS.DB", "INDEXES.DB", "COMPANY.DB"}) {
    if (FindSource(Sources.System, name) == nullptr) {
      throw std::runtime_error(std::string("the delivered data has no system table ") + name);
    }
  }

  const fs::path temp = ufResolveName(root + kTempFolder);
  const fs::path staging = temp / ("seed-" + std::to_string(::getpid()));
  fs::remove_all(staging);
  fs::create_directories(staging);
  struct TRemoveStaging {
    fs::path Path;
    ~TRemoveStaging() {
      std::error_code ignored;
      fs::remove_all(Path, ignored);
    }
  } removeAtEnd{staging};

  const fs::path sysData = staging / kSysDataFolder;
  const fs::path defData = staging / kDefDataFolder;
  std::vector<std::pair<fs::path, std::string>> companies;  // folder, language folder
  if (const TTableSource* list = FindSource(Sources.System, "COMPANY.DB")) {
    for (const TRowSource& row : list->Rows) {
      const std::string* given = row.Find("CompanyId");
      const std::string id = given == nullptr || given->empty() ? "00" : *given;
      // The id names a folder: digits only, so it stays inside the root.
      if (!std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        throw std::runtime_error("company id \"" + id + "\" is not a number");
      }
      const std::string* language = row.Find("LanguageIndex");
      companies.emplace_back(staging / id,
                             LanguageFolder(language == nullptr || language->empty() ? 2 : std::stoi(*language)));
    }
  }
  {
    TSeedSession session(temp.string());
    TDataDirectory* sysDataFolder = session.Folder(sysData);
    WriteSysData(Sources, sysDataFolder);
    TDataDictionary dictionary(sysDataFolder);
    WriteDefData(Sources, dictionary, session, defData);
    for (const auto& [company, language] : companies) {
      upCreateTables(dictionary, session.Folder(company), session.Folder(company / kIdFolder));
    }
  }
  for (const auto& [company, language] : companies) {
    CopyDefaultData(defData / kCommonDefDataFolder, company);
    if (!language.empty()) CopyDefaultData(defData / language, company);
  }
  {
    TSeedSession session(temp.string());
    for (const auto& [company, language] : companies) {
      // The settings rows come with the language's default data.
      bool settings = false;
      for (const auto& [folder, sources] : Sources.DefData) {
        if (SameName(folder, language) && FindSource(sources, "SYSRSC.DB") != nullptr) settings = true;
      }
      if (settings) SeedCutOffDate(session.Folder(company));
    }
  }

  // SysData comes last: a root without it is seeded again.
  FlushTree(staging);
  MoveIntoPlace(defData, root);
  for (const auto& [company, language] : companies) MoveIntoPlace(company, root);
  MoveIntoPlace(sysData, root);
  OsEnv::Default().FlushDirectory(root);
  return TSeedOutcome::Seeded;
}

}  // namespace norvik::seed
