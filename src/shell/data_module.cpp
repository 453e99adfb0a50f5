/*
 * Opens the program's data: the system database first, then the two databases of one company and
 * that company's tables. The constructor only creates tables, sources and the audit writer;
 * dbmMainCreate does the opening and can run again for another company, as it starts by closing
 * the module's tables. Its steps build on each other: the company list names the company at
 * start-up, the data dictionary supplies the definitions for rebuilding lost indexes, and the
 * settings are loaded before the main tables open. Most failures on this path are turned into an
 * EStartUpError whose text says what could not be opened.
 */
#include "shell/data_module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/company_lock.h"
#include "common/counters.h"
#include "common/program_settings.h"
#include "engine/query/dataset/session.h"
#include "engine/storage/scramble.h"
#include "platform/core/conversions.h"
#include "platform/data/fields.h"
#include "shell/table_builder.h"

namespace norvik {

namespace {

bool FolderExists(const std::string& Path) {
  struct stat info {};
  return ::stat(Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& Path) {
  struct stat info {};
  return ::stat(Path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TCTable* NewTable(TComponent* Owner, const char* Name, const char* TableName,
                  const char* IndexName = "") {
  // Made a component of Owner, which is how the loops over Components find the tables to close and
  // to bind to a database.
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetTableName(TableName);
  if (*IndexName != '\0') table->SetIndexName(IndexName);
  return table;
}

TDataSource* NewSource(TComponent* Owner, const char* Name, TDataSet* DataSet) {
  auto* source = new TDataSource(Owner);
  source->SetName(Name);
  source->SetDataSet(DataSet);
  return source;
}

// Runs Step; what it raises becomes an EStartUpError that starts with Context.
template <class F>
void StartUpStep(const std::string& Context, F&& Step) {
  try {
    Step();
  } catch (const EStartUpError&) {
    // Its text is already meant for the user, so nested steps do not pile up contexts: the missing
    // system folder is reported as such, without "cannot be opened" in front.
    throw;
  } catch (const std::exception& E) {
    throw EStartUpError(Context + "\n" + E.what());
  }
}

// The system tables that start-up and login read through an index, with the
// words a user knows them by.
struct TSystemTable {
  const char* Name;
  const char* What;
};
constexpr TSystemTable kIndexedSystemTables[] = {
    {"COMPANY.DB", "The company list"},     {"Users.db", "The user list"},
    {"Dic.db", "The dictionary of translations"}, {"TABLES.DB", "The data dictionary"},
    {"FIELDS.DB", "The data dictionary"},   {"INDEXES.DB", "The data dictionary"},
};

// True when some data file in Folder has no index file beside it.
bool AnyIndexFileLost(const std::string& Folder) {
  // With the error code, a folder that cannot be listed gives an empty loop and the answer false.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Folder, error)) {
    const std::string name = entry.path().filename().string();
    if (SameText(entry.path().extension().string(), ".DAT") && ufIndexFileLost(Folder, name)) return true;
  }
  return false;
}

// Where one process rebuilds a table's indexes aside.
std::string RebuildFolder(const std::string& TempDir) {
  // The process id keeps two running programs that share a temp folder out of each other's
  // rebuild.
  return TempDir + "/index-rebuild-" + std::to_string(::getpid());
}

// The audit table lives in the company's ID folder.
bool IsAuditTable(std::string_view Name) {
  // The first eight characters decide, whatever their case, so "AUDITLOG.DB" and "AuditLog" both
  // match and a shorter name cannot.
  return Name.size() >= 8 && SameText(Name.substr(0, 8), "AUDITLOG");
}

}  // namespace

void upLoadScrambleKeys(const std::string& IniFile) {
  // Starts from the keys in force, so a seed the ini file does not set keeps its value.
  TScrambleKeys keys = GetScrambleKeys();
  auto read = [&](const char* Key, std::uint8_t& Seed) {
    // The default -1 lies outside 0 to 255, so a missing or non-numeric entry is passed over just
    // like 300 would be.
    const int value = StrToIntDef(ufReadIniString(IniFile, "Engine", Key), -1);
    if (value >= 0 && value <= 255) Seed = static_cast<std::uint8_t>(value);
  };
  read("DataLowSeed", keys.DataLowSeed);
  read("DataHighSeed", keys.DataHighSeed);
  read("TextLowSeed", keys.TextLowSeed);
  read("TextHighSeed", keys.TextHighSeed);
  SetScrambleKeys(keys);
}

TdbmMain::TdbmMain(TComponent* AOwner, TDataRootPlaces Places)
    : TComponent(AOwner), places_(std::move(Places)) {
  SetName("dbmMain");
  dbaseSysData = new TTesselDatabase(this);
  dbaseID = new TTesselDatabase(this);
  dbaseNorvik = new TTesselDatabase(this);

  tblCompany = NewTable(this, "tblCompany", "COMPANY.DB");
  // Shows only the row marked as the start-up company; ReadStartUpCompany lifts the filter when no
  // row is marked and sets it again afterwards.
  tblCompany->SetFilter("Startup");
  tblCompany->SetFiltered(true);
  tblDic = NewTable(this, "tblDic", "Dic.db", "byEnglish");
  tblErrors = NewTable(this, "tblErrors", "Errors.db");
  tblUser = NewTable(this, "tblUser", "Users.db");
  tblAuditLog = NewTable(this, "tblAuditLog", "AUDITLOG.DB");
  tblAuditLog->OnNewRecord = [this](TDataSet* DataSet) { tblAuditLogNewRecord(DataSet); };
  tblInventory = NewTable(this, "tblInventory", "Inventor.DB", "byPART_NO");
  tblSalesman = NewTable(this, "tblSalesman", "SALESMAN.DB");
  tblCustomer = NewTable(this, "tblCustomer", "CUSTOMER.DB", "byCust_Name");
  tblVendor = NewTable(this, "tblVendor", "Vendor.DB", "byVend_Name");
  tblJob = NewTable(this, "tblJob", "JOB.DB", "byJOB_NO");
  tblReceHd = NewTable(this, "tblReceHd", "RECEHD.DB");
  tblReceDt = NewTable(this, "tblReceDt", "RECEDT.DB");
  tblAppHd = NewTable(this, "tblAppHd", "APPHD.DB");
  tblAppDt = NewTable(this, "tblAppDt", "APPDT.DB");
  tblSOHD = NewTable(this, "tblSOHD", "SOHD.DB");
  tblPOHD = NewTable(this, "tblPOHD", "POHD.DB");
  // The master link set up below finds a customer's headers through this index.
  tblInvoHd = NewTable(this, "tblInvoHd", "Invohd.DB", "CUST_ID");
  tblInvoDt = NewTable(this, "tblInvoDt", "INVODT.DB");
  tblArpHd = NewTable(this, "tblArpHd", "ARPHD.DB");
  tblArpDt = NewTable(this, "tblArpDt", "ARPDT.DB");
  tblJourHd = NewTable(this, "tblJourHd", "JOURHD.DB");
  tblJourDt = NewTable(this, "tblJourDt", "JOURDT.DB");
  tblAdjust = NewTable(this, "tblAdjust", "ADJUST.DB");
  tblDeposit = NewTable(this, "tblDeposit", "DEPOSIT.DB");
  tblGLChart = NewTable(this, "tblGLChart", "GLCHART.DB");
  tblBank = NewTable(this, "tblBank", "Bank.DB", "byBANK_NO");
  tblCUR = NewTable(this, "tblCUR", "CUR.DB");
  tblSysRsc = NewTable(this, "tblSysRsc", "SYSRSC.DB", "byRscName");
  tblID = NewTable(this, "tblID", "ID.DB");
  tblCoach = NewTable(this, "tblCoach", "Coach.db");
  tblCategory = NewTable(this, "tblCategory", "category.db");
  tblReport = NewTable(this, "tblReport", "report.db");
  tblLayoutTb = NewTable(this, "tblLayoutTb", "layouttb.db");
  tblName = NewTable(this, "tblName", "Name.db");
  tblAddress = NewTable(this, "tblAddress", "ADDRESS.DB");
  tblcLayout = NewTable(this, "tblcLayout", "cLayout.DB");
  tblGridInfo = NewTable(this, "tblGridInfo", "GridInfo.DB");

  srcInventory = NewSource(this, "srcInventory", tblInventory);
  srcSalesman = NewSource(this, "srcSalesman", tblSalesman);
  srcCustomer = NewSource(this, "srcCustomer", tblCustomer);
  srcJob = NewSource(this, "srcJob", tblJob);
  srcVendor = NewSource(this, "srcVendor", tblVendor);
  srcInvoHd = NewSource(this, "srcInvoHd", tblInvoHd);
  srcInvoDt = NewSource(this, "srcInvoDt", tblInvoDt);
  srcBank = NewSource(this, "srcBank", tblBank);
  srcGLChart = NewSource(this, "srcGLChart", tblGLChart);
  srccLayout = NewSource(this, "srccLayout", tblcLayout);
  srcGridInfo = NewSource(this, "srcGridInfo", tblGridInfo);

  // The invoice headers follow the current customer.
  tblInvoHd->SetMasterSource(srcCustomer);
  tblInvoHd->SetMasterFields("CUST_ID");

  // Append runs tblAuditLogNewRecord, which draws the LOG_ID, so the number can be read back into
  // Row before the other fields are filled. The table is not one of the main tables and opens with
  // the first entry.
  auditLog_.SetWriter([this](TAuditRow& Row) {
    if (!tblAuditLog->Active()) tblAuditLog->Open();
    tblAuditLog->Refresh();
    tblAuditLog->Append();
    try {
      Row.LOG_ID = tblAuditLog->FieldByName("LOG_ID")->AsString();
      tblAuditLog->FieldByName("user_id")->SetAsString(Row.user_id);
      tblAuditLog->FieldByName("log_time")->SetAsString(Row.log_time);
      tblAuditLog->FieldByName("log_date")->SetAsDateTime(Row.log_date);
      tblAuditLog->FieldByName("form_name")->SetAsString(Row.form_name);
      tblAuditLog->FieldByName("type")->SetAsString(Row.type);
      tblAuditLog->FieldByName("table_name")->SetAsString(Row.table_name);
      tblAuditLog->FieldByName("record_id")->SetAsString(Row.record_id);
      tblAuditLog->FieldByName("doc_no")->SetAsString(Row.doc_no);
      tblAuditLog->FieldByName("note")->SetAsString(Row.note);
      tblAuditLog->Post();
    } catch (...) {
      // Drops the half-filled row, so the table is not left in insert state for the next entry.
      tblAuditLog->Cancel();
      throw;
    }
  });
}

TdbmMain::~TdbmMain() {
  // The tables close before their databases go.
  for (int i = ComponentCount() - 1; i >= 0; --i) {
    // Done in the destructor's body, while the databases still exist; the base class destructor
    // runs only after it.
    if (auto* table = dynamic_cast<TCTable*>(Components(i))) table->Close();
  }
}

// The tables opened together at the end of dbmMainCreate. Others, such as tblBank and tblInvoDt,
// are bound to the company but stay closed here.
std::vector<TCTable*> TdbmMain::MainTables() const {
  return {tblInventory, tblSalesman, tblCustomer, tblVendor, tblJob,
          tblReceHd,    tblReceDt,   tblAppHd,    tblAppDt,  tblSOHD,
          tblPOHD,      tblInvoHd,   tblArpHd,    tblJourHd, tblCUR};
}

void TdbmMain::ConnectDatabase(TTesselDatabase* Database, const std::string& Name,
                               const std::string& Directory) {
  // On a re-open the database may still be connected to the previous company, so it is taken off
  // before its folder and name change.
  Database->SetConnected(false);
  Database->SetDirectory(Directory);
  Database->SetDatabaseName(Name);
  Database->SetConnected(true);
}

// Only StartUp picks the company from the list; for ReOpen the caller must have set gCompanyId
// already. A step that raises leaves the steps before it done, so going back to another company
// means running this again with the old id.
void TdbmMain::dbmMainCreate(TOpenMode Mode) {
  TProgramSettings& settings = ProgramSettings();
  // A re-open binds the module's tables anew; they open again at the end.
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* table = dynamic_cast<TCTable*>(Components(i))) table->Close();
  }
  // The ini value names the data root; a value without a final separator
  // gets one, so folders formed by concatenation stay inside it.
  settings.gExeDir = ufDataRoot(places_);
  DefaultSession().SetLanguageID(0);
  // The engine's private files go to the root's temp folder.
  const std::string temp = ufResolveName(settings.gExeDir + kTempFolder);
  // Failing to make the temp folder does not stop start-up; the session then just keeps the
  // private folder it had.
  if (!FolderExists(temp)) ::mkdir(temp.c_str(), 0777);
  if (FolderExists(temp)) DefaultSession().SetPrivateDir(temp);

  const std::string sysData = ufResolveName(settings.gExeDir + kSysDataFolder);
  StartUpStep("The system folder \"" + sysData + "\" cannot be opened.", [&] {
    if (!FolderExists(sysData)) throw EStartUpError("The system folder \"" + sysData + "\" does not exist.");
    ConnectDatabase(dbaseSysData, kSysDataDatabase, sysData);
  });
  for (TCTable* table : {tblCompany, tblDic, tblErrors, tblUser}) table->SetDatabaseName(kSysDataDatabase);
  // Has to come before ReadStartUpCompany, which opens the first system table.
  CheckSystemIndexFiles(sysData);

  // Keeps the value 2 on a re-open, where the list is not read; it is used only by a pending
  // upgrade.
  int languageIndex = 2;
  if (Mode == TOpenMode::StartUp) {
    StartUpStep("The company list \"" + sysData + "/COMPANY.DB\" cannot be read.",
                [&] { languageIndex = ReadStartUpCompany(); });
  }

  const std::string companyDir = ufResolveName(settings.gExeDir + settings.gCompanyId);
  if (!FolderExists(companyDir)) {
    throw EStartUpError("The folder \"" + companyDir + "\" of company \"" + settings.gCompanyId +
                        "\" does not exist.");
  }
  // Comes before the ID folder is made or a database connected, so a refusal leaves the company's
  // files untouched by this opening.
  upMarkCompanyOpen(*this, companyDir);  // refused while an operation holds the company
  const std::string idDir = ufResolveName(companyDir + "/" + kIdFolder);
  // A missing company folder ends the opening, but a missing ID folder is simply made.
  if (!FolderExists(idDir) && ::mkdir(idDir.c_str(), 0777) != 0) {
    throw EStartUpError("The folder \"" + idDir + "\" cannot be created: " + std::strerror(errno));
  }
  StartUpStep("The company folder \"" + companyDir + "\" cannot be opened.", [&] {
    ConnectDatabase(dbaseID, std::string(kIdDatabaseName), idDir);
    ConnectDatabase(dbaseNorvik, kCompanyDatabase, companyDir);
  });
  // RebuildEmptiedIndexes works from these two paths, so they are set before the first company
  // table opens.
  companyDir_ = companyDir;
  tempDir_ = temp;
  // Must run before any company table opens: opening one makes an empty index file, and the loss
  // no longer shows as a missing file.
  RebuildLostIndexes(companyDir, idDir, temp);

  for (int i = 0; i < ComponentCount(); ++i) {
    auto* table = dynamic_cast<TCTable*>(Components(i));
    // The system tables keep the binding made above; the others are bound anew at each opening.
    if (table == nullptr || table->DatabaseName() == kSysDataDatabase) continue;
    table->SetDatabaseName(table == tblAuditLog ? std::string(kIdDatabaseName) : kCompanyDatabase);
  }
  OpenCompanyTable(tblSysRsc);
  // Waits until here because the audit table had no binding to this company's ID database before
  // the loop above.
  LogRebuiltIndexes();
  LoadCompanySettings();
  // Stands before OpenMainTables because an upgrade replaces the company's folder, which no main
  // table may hold open.
  RunPendingUpgrade(languageIndex);
  OpenMainTables();
  // Comes last, so the login finds the new company's settings and main tables in place.
  if (Mode == TOpenMode::ReOpen && OnReLogin) OnReLogin();
}

int TdbmMain::ReadStartUpCompany() {
  TProgramSettings& settings = ProgramSettings();
  tblCompany->Close();
  tblCompany->SetFilter("Startup");
  tblCompany->SetFiltered(true);
  tblCompany->Open();
  // No row is marked as start-up company, so the first row of the whole list is taken instead.
  if (tblCompany->Eof()) {
    tblCompany->SetFiltered(false);
    tblCompany->First();
  }
  // Still at the end without the filter, the list has no rows: language index 2 and country index
  // 9 apply, and the id becomes "00" below.
  const bool empty = tblCompany->Eof();
  settings.gCompanyId = empty ? "" : Trim(tblCompany->FieldByName("CompanyId")->AsString());
  const int languageIndex = empty ? 2 : tblCompany->FieldByName("LanguageIndex")->AsInteger();
  const int countryIndex = empty ? 9 : tblCompany->FieldByName("CountryIndex")->AsInteger();
  settings.gLanguage = ufIndexToLanguage(languageIndex);
  settings.gCountry = ufIndexToCountry(countryIndex);
  tblCompany->Close();
  tblCompany->SetFiltered(true);
  // Also catches a row whose id is blank; that row's language and country still count.
  if (settings.gCompanyId.empty()) settings.gCompanyId = "00";
  settings.gCompanyDir = settings.gExeDir + settings.gCompanyId;
  return languageIndex;
}

void TdbmMain::CheckSystemIndexFiles(const std::string& SysData) {
  // Opening such a table would make an empty index file and rewrite the
  // table's header, and then fail on the first index asked for. The system
  // tables have no definition in the data dictionary to rebuild them from.
  for (const TSystemTable& table : kIndexedSystemTables) {
    if (!ufIndexFileLost(SysData, table.Name)) continue;
    throw EStartUpError(std::string(table.What) + " cannot be opened: its index file \"" +
                        ufTableFilePath(SysData, table.Name, ".IDX") + "\" is missing.\nRestore the folder \"" + SysData +
                        "\" from a backup and start the program again.");
  }
}

void TdbmMain::RebuildLostIndexes(const std::string& CompanyDir, const std::string& IdDir,
                                  const std::string& TempDir) {
  // Both belong to the company being opened, so what was rebuilt for an earlier one is not logged
  // again here.
  rebuiltIndexTables_.clear();
  loggedRebuilds_ = 0;
  // The usual case ends here, without opening the data dictionary.
  if (!AnyIndexFileLost(CompanyDir) && !AnyIndexFileLost(IdDir)) return;
  const std::string& companyId = ProgramSettings().gCompanyId;
  TDataDictionary dictionary(dbaseSysData->DirectoryHandle());
  TDictionaryOpenScope open(dictionary);
  // Tables the dictionary does not know are left for whoever opens them.
  for (const std::string& name : dictionary.TableNames()) {
    const std::string& folder = IsAuditTable(name) ? IdDir : CompanyDir;
    if (!ufIndexFileLost(folder, name)) continue;
    StartUpStep("The table \"" + name + "\" of company \"" + companyId +
                    "\" has lost its index file, and its indexes cannot be rebuilt.",
                [&] {
                  upRebuildLostIndexes(folder, RebuildFolder(TempDir), dictionary.Definition(name));
                });
    // Reached only when the rebuild did not raise, so the list names repaired tables only.
    rebuiltIndexTables_.push_back(name);
  }
}

// Tries the open, and after a failure looks for indexes that were lost and replaced by an empty
// file. Only a rebuild earns a second try, and a failure of that one is final, so this cannot
// loop.
void TdbmMain::OpenCompanyTable(TCTable* Table) {
  const std::string context = "The table \"" + Table->TableName() + "\" of company \"" +
                              ProgramSettings().gCompanyId + "\" cannot be opened.";
  try {
    Table->Open();
    return;
  } catch (const std::exception& E) {
    bool rebuilt = false;
    // The first error goes into the context, so a repair that fails still shows why the table did
    // not open.
    StartUpStep(context + "\n" + E.what(), [&] { rebuilt = RebuildEmptiedIndexes(Table->TableName()); });
    if (!rebuilt) throw EStartUpError(context + "\n" + E.what());
  }
  StartUpStep(context, [&] { Table->Open(); });
}

// Answers true only after a rebuild. That needs a table the dictionary lists with at least one
// index, other than the audit table, whose own files show no index at all.
bool TdbmMain::RebuildEmptiedIndexes(const std::string& TableName) {
  TDataDictionary dictionary(dbaseSysData->DirectoryHandle());
  TDictionaryOpenScope open(dictionary);
  std::string name;
  for (const std::string& listed : dictionary.TableNames()) {
    // The match ignores case, and the dictionary's spelling is used from here on.
    if (SameText(listed, TableName)) name = listed;
  }
  if (name.empty() || IsAuditTable(name)) return false;
  const TDictionaryTable definition = dictionary.Definition(name);
  // A table defined without indexes rightly has none, so the open failed for another reason.
  if (definition.Indexes.empty()) return false;
  {
    // Read only: looking writes nothing.
    TTesselTable table(nullptr);
    table.SetTableName(ufTableFilePath(companyDir_, name, ".DAT"));
    table.SetReadOnly(true);
    table.Open();
    table.UpdateIndexDefs();
    // One index found is enough to rule out an emptied index file. Leaving the block ends this
    // table object before the rebuild works on the same files.
    if (table.IndexDefs().Count() > 0) return false;
  }
  upRebuildLostIndexes(companyDir_, RebuildFolder(tempDir_), definition);
  // A table already on the list is not added twice, which would give it a second audit row.
  if (std::find(rebuiltIndexTables_.begin(), rebuiltIndexTables_.end(), name) == rebuiltIndexTables_.end()) {
    rebuiltIndexTables_.push_back(name);
  }
  return true;
}

void TdbmMain::LogRebuiltIndexes() {
  // The counter lives on between calls, so each table is logged once: with one rebuilt early and
  // one found by OpenMainTables, the first call writes entry 0 and the second starts at 1. It
  // moves on after a failed write too, so that row is not tried again.
  for (; loggedRebuilds_ < rebuiltIndexTables_.size(); ++loggedRebuilds_) {
    const std::string& name = rebuiltIndexTables_[loggedRebuilds_];
    try {
      LogAuditEntry("dbmMain", "Repair", name, "", "", "Lost index file rebuilt from the data dictionary");
    } catch (const std::exception&) {
      // The indexes are back whether or not the row could be written.
    }
  }
}

void TdbmMain::LoadCompanySettings() {
  StartUpStep("The settings of company \"" + ProgramSettings().gCompanyId + "\" cannot be read.", [&] {
    // The qualifier is needed because this method hides the free function of the same name.
    settingsReport_ = norvik::LoadCompanySettings(*tblSysRsc, *tblCompany, ProgramSettings());
  });
}

void TdbmMain::RunPendingUpgrade(int LanguageIndex) {
  TProgramSettings& settings = ProgramSettings();
  // Without a handler, or without the pending file in the data root, the tables stay as they are.
  if (!OnUpgradeTables || !FileExists(ufResolveName(settings.gExeDir + kPendingStructureFile))) return;
  tblSysRsc->Close();  // the upgrade replaces the company's folder, so none of its tables stays open
  if (OnUpgradeTables(LanguageIndex)) {
    LoadCompanySettings();
    // Uses the cut-off date just read again, so it must follow the reload. The wizard is pending
    // only while today is before that date, not on the day itself.
    settings.gSetupWizardPending = Date() < settings.gGLCutOffDate;
  }
}

void TdbmMain::OpenMainTables() {
  for (TCTable* table : MainTables()) OpenCompanyTable(table);
  // A repair found only now is recorded too.
  LogRebuiltIndexes();
}

void TdbmMain::tblAuditLogNewRecord(TDataSet* DataSet) {
  DataSet->FieldByName("LOG_ID")->SetAsString(ufGetNextNo(*tblID, "LOG_ID"));
}

void TdbmMain::LogAuditEntry(const std::string& FormName, const std::string& Type,
                             const std::string& TableName, const std::string& RecordId,
                             const std::string& DocNo, const std::string& Note) {
  auditLog_.LogAuditEntry(FormName, Type, TableName, RecordId, DocNo, Note);
}

void TdbmMain::AppendErrorRow(int ErrorCode, const std::string& ClassName,
                              const std::string& Message, const std::string& UserId,
                              TDateTime Date) {
  // Opened for one row and closed again on either way out. It stands before the try block, since a
  // failed open leaves no row to cancel.
  tblErrors->Open();
  try {
    tblErrors->Append();
    tblErrors->FieldByName("ErrorCode")->SetAsInteger(ErrorCode);
    tblErrors->FieldByName("ClassName")->SetAsString(ClassName);
    // Keeps at most the first 250 bytes; a shorter message passes whole.
    tblErrors->FieldByName("Message")->SetAsString(Message.substr(0, 250));
    tblErrors->FieldByName("UserId")->SetAsString(UserId);
    tblErrors->FieldByName("Date")->SetAsDateTime(Date);
    tblErrors->Post();
  } catch (...) {
    tblErrors->Cancel();
    tblErrors->Close();
    throw;
  }
  tblErrors->Close();
}

}  // namespace norvik
