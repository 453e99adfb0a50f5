#pragma once

// The table structure upgrade. A new program version delivers its data
// dictionary (TABLES.DB, FIELDS.DB, INDEXES.DB) in the data root's temp
// folder; the upgrade compares it with the installed one in SysData and gives
// every changed table of every listed company the new structure through the
// engine's restructure, its rows kept. Default rows of the delivered data are
// merged in by key: the company's own rows stay, only rows the program owns
// are replaced. The whole upgrade is all or nothing: it holds every company
// (refused while another program has one open), builds the upgraded copy of
// each in its work folder and checks that every table of it opens; only then
// does a marker commit the run, each copy takes its company's place with one
// rename, the dictionary is installed and the pending files go. A run that
// dies before the marker leaves everything as it was; one that dies after it
// is finished by the next start-up (company_work.h). Free of Qt.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

class TDataDictionary;

// The pending dictionary's data file, relative to the data root.
inline constexpr const char* kPendingTablesFile = "temp/Tables.dat";

// True when the data root holds a pending dictionary.
bool ufUpgradePending(const std::string& DataRoot);

// The tables of Pending whose definition differs from Installed: a field
// (name, type, size) or an index (name, fields, options) that Installed lacks.
// A field or index only Installed has is no change; a table only Pending has is.
std::vector<std::string> ufChangedTables(TDataDictionary& Pending, TDataDictionary& Installed);

// True when a default settings row (SYSRSC.DB) replaces the company's row of
// the same name: catalogs the program owns. The company's posting accounts
// ("Acct*") and its date format always stay.
bool ufProgramOwnedRscRow(std::string_view RscName, std::string_view RscType, bool EnglishUK);

// How the rows of a default-data table reach a company's table of that name.
enum class TDefaultRowMerge {
  Skip,          // never touched: chart of accounts, currencies, warehouses, counters
  AddMissing,    // rows the company lacks are added; its own rows stay
  ByRow,         // settings rows: ufProgramOwnedRscRow decides per row
  DefaultWins,   // a catalog the program owns: its rows replace the company's by key
};
TDefaultRowMerge ufDefaultRowMerge(std::string_view TableName);

struct TStructureUpgradeOptions {
  std::string DataRoot;  // ends with '/'
  // Settings rows of "PARTTYPE" belong to the program in UK English.
  bool EnglishUK = false;
  // Told each step ("Verifying Table: CUSTOMER.DB", ...) for the wait window.
  std::function<void(const std::string& Text)> OnProgress;
  // Called before each table of a company is changed; whatever it raises
  // fails the upgrade like an engine failure would.
  std::function<void(const std::string& CompanyId, const std::string& TableName)> BeforeTable;
  // Told each step of the swap ("marked", "swapped 00", "installed"); for tests.
  std::function<void(const std::string& Step)> OnStep;
};

struct TWorkMarker;
// Finishes (its swaps had begun) or undoes a dead upgrade run.
bool upResolveUpgradeWork(const std::string& DataRoot, const std::string& WorkFolder, const TWorkMarker& Marker);

// Runs the pending upgrade over every company of SysData/COMPANY.DB whose
// folder exists. True when a table definition differed. Raises on any
// failure (ECompanyError when a company is open elsewhere), leaving every
// company, SysData and the pending files as they were.
bool ufUpgradeTables(const TStructureUpgradeOptions& Options);

}  // namespace norvik
