#pragma once

// TdbmMain: the program's central data module. It finds the data root,
// connects the three databases (SysData, the company's ID folder and the
// company folder), reads the start-up company from COMPANY.DB, binds the
// tables many forms share, loads the company settings and opens the fifteen
// main tables. The same routine re-opens another company. Free of Qt.
//
// Start-up failures (no company list, a company folder that is missing, a
// main table that cannot be opened) raise EStartUpError with a message that
// says what is wrong and where; the program shows it and ends. A company
// table whose index file was lost gets its indexes back from the data
// dictionary before anything opens it; a lost index file that cannot be
// rebuilt so stops the start before any file is touched.

#include <functional>
#include <string>
#include <vector>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"
#include "platform/data/data_link.h"
#include "shell/audit_log.h"
#include "shell/company_settings.h"
#include "shell/data_root.h"

namespace norvik {

class EStartUpError : public Exception {
 public:
  using Exception::Exception;
};

enum class TOpenMode { StartUp, ReOpen };

// The database names the tables are bound to.
inline constexpr const char* kSysDataDatabase = "SysData";
inline constexpr const char* kCompanyDatabase = "NorvikdBase";

// The pending structure file whose presence starts a table upgrade.
inline constexpr const char* kPendingStructureFile = "temp/Tables.dat";

// Takes the table scrambling keys from the ini file's section "Engine" (keys
// DataLowSeed, DataHighSeed, TextLowSeed, TextHighSeed, each 0-255); a key
// that is missing or out of range keeps the engine's default.
void upLoadScrambleKeys(const std::string& IniFile);

class TdbmMain : public TComponent {
 public:
  // Places tells where the ini file and the default data root are.
  TdbmMain(TComponent* AOwner, TDataRootPlaces Places);
  ~TdbmMain() override;

  // StartUp reads the start-up company from COMPANY.DB; ReOpen opens the
  // company the caller has set in gCompanyId, gCompanyDir, gLanguage and
  // gCountry. Raises EStartUpError when the company cannot be opened.
  void dbmMainCreate(TOpenMode Mode);

  // One audit row in the company's AUDITLOG.DB with the next LOG_ID. What
  // fails (a locked table, a missing counter) reaches the caller and no row
  // is written.
  void LogAuditEntry(const std::string& FormName, const std::string& Type,
                     const std::string& TableName, const std::string& RecordId,
                     const std::string& DocNo, const std::string& Note);
  // Appends one row to Errors.db (developer mode only; the handler decides).
  void AppendErrorRow(int ErrorCode, const std::string& ClassName, const std::string& Message,
                      const std::string& UserId, TDateTime Date);

  // What the last settings load found wrong.
  const TSettingsLoadReport& SettingsReport() const { return settingsReport_; }
  // Runs the settings loader again (after a restructure, or when asked).
  void LoadCompanySettings();

  // The tables whose lost index files this start rebuilt from the data
  // dictionary, as TABLES.DB names them; each also has an audit row.
  const std::vector<std::string>& RebuiltIndexTables() const { return rebuiltIndexTables_; }

  // The main tables step 9 opens, in their order.
  std::vector<TCTable*> MainTables() const;

  // The structure upgrade (Temp/Tables.dat present): called with the start-up
  // company's language index; true when tables were upgraded. Not set: the
  // pending file is left for a program that can upgrade.
  std::function<bool(int LanguageIndex)> OnUpgradeTables;
  // After a re-open: log in again and apply the rights.
  std::function<void()> OnReLogin;

  TTesselDatabase* dbaseSysData;
  TTesselDatabase* dbaseID;
  TTesselDatabase* dbaseNorvik;

  TCTable* tblCompany;
  TCTable* tblDic;
  TCTable* tblErrors;
  TCTable* tblUser;
  TCTable* tblAuditLog;
  TCTable* tblInventory;
  TCTable* tblSalesman;
  TCTable* tblCustomer;
  TCTable* tblVendor;
  TCTable* tblJob;
  TCTable* tblReceHd;
  TCTable* tblReceDt;
  TCTable* tblAppHd;
  TCTable* tblAppDt;
  TCTable* tblSOHD;
  TCTable* tblPOHD;
  TCTable* tblInvoHd;
  TCTable* tblInvoDt;
  TCTable* tblArpHd;
  TCTable* tblArpDt;
  TCTable* tblJourHd;
  TCTable* tblJourDt;
  TCTable* tblAdjust;
  TCTable* tblDeposit;
  TCTable* tblGLChart;
  TCTable* tblBank;
  TCTable* tblCUR;
  TCTable* tblSysRsc;
  TCTable* tblID;
  TCTable* tblCoach;
  TCTable* tblCategory;
  TCTable* tblReport;
  TCTable* tblLayoutTb;
  TCTable* tblName;
  TCTable* tblAddress;
  TCTable* tblcLayout;
  TCTable* tblGridInfo;

  TDataSource* srcInventory;
  TDataSource* srcSalesman;
  TDataSource* srcCustomer;
  TDataSource* srcJob;
  TDataSource* srcVendor;
  TDataSource* srcInvoHd;
  TDataSource* srcInvoDt;
  TDataSource* srcBank;
  TDataSource* srcGLChart;
  TDataSource* srccLayout;
  TDataSource* srcGridInfo;

 private:
  void tblAuditLogNewRecord(TDataSet* DataSet);
  void ConnectDatabase(TTesselDatabase* Database, const std::string& Name,
                       const std::string& Directory);
  // Reads the start-up row; returns its language index.
  int ReadStartUpCompany();
  // Refuses a start whose system tables lost an index file, before anything
  // opens them.
  void CheckSystemIndexFiles(const std::string& SysData);
  // Rebuilds the company tables whose index files are lost, from SysData's
  // data dictionary; the audit rows follow once the tables are bound.
  void RebuildLostIndexes(const std::string& CompanyDir, const std::string& IdDir,
                          const std::string& TempDir);
  void LogRebuiltIndexes();
  // Opens a company table for start-up. A table whose index file holds no
  // index while the data dictionary gives it some (an empty index file an
  // earlier start made when the old one was lost) gets its indexes rebuilt
  // first, and the open is tried once more.
  void OpenCompanyTable(TCTable* Table);
  bool RebuildEmptiedIndexes(const std::string& TableName);
  void RunPendingUpgrade(int LanguageIndex);
  void OpenMainTables();

  TDataRootPlaces places_;
  TAuditLog auditLog_;
  TSettingsLoadReport settingsReport_;
  std::vector<std::string> rebuiltIndexTables_;
  std::size_t loggedRebuilds_ = 0;  // of rebuiltIndexTables_, those with an audit row
  std::string companyDir_;
  std::string tempDir_;
};

}  // namespace norvik
