#include "support/fixture_company.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/counters.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/session.h"
#include "platform/core/conversions.h"
#include "platform/core/variant.h"
#include "platform/data/component.h"
#include "platform/data/field.h"
#include "seed/seed_writer.h"
#include "shell/company_rules.h"
#include "shell/data_module.h"
#include "shell/data_root.h"

namespace norvik::test {

namespace fs = std::filesystem;

namespace fixture {

TDateTime CutOffDate() { return EncodeDate(2026, 1, 1); }

}  // namespace fixture

namespace {

using namespace fixture;

constexpr const char* kFixtureCompanyId = "00";

// The ini beside the "program" names the data root, as the program finds it.
TDataRootPlaces PlacesFor(const fs::path& Root) {
  const fs::path program = Root.parent_path() / "program";
  fs::create_directories(program);
  std::ofstream(program / "norvik.ini") << "[Directory]\ngExeDir=" << Root.string() << "/\n";
  TDataRootPlaces places;
  places.ProgramDir = program.string();
  places.Home = Root.parent_path().string();
  return places;
}

// One company table of the open data module's databases.
class TFixtureTable {
 public:
  explicit TFixtureTable(const char* Name) : table_(nullptr) {
    table_.SetDatabaseName(kCompanyDatabase);
    table_.SetTableName(Name);
    table_.Open();
  }
  ~TFixtureTable() { table_.Close(); }
  TCTable* operator->() { return &table_; }
  // Deletes every row (the data module keeps some tables open, so the
  // table cannot be emptied at once).
  void DeleteAll() {
    for (table_.First(); !table_.Eof();) table_.Delete();
  }
  TCTable& operator*() { return table_; }
  // Appends a row: text values by field name, then Fill for the others.
  template <class F>
  void Append(std::initializer_list<std::pair<const char*, std::string>> Texts, F&& Fill) {
    table_.Append();
    for (const auto& [field, text] : Texts) table_.FieldByName(field)->SetAsString(text);
    Fill(table_);
    table_.Post();
  }
  void Append(std::initializer_list<std::pair<const char*, std::string>> Texts) {
    Append(Texts, [](TCTable&) {});
  }

 private:
  TCTable table_;
};

std::string NextId(TdbmMain& Dbm, const char* Counter) { return ufGetNextNo(*Dbm.tblID, Counter); }

void WriteChart(TdbmMain& Dbm) {
  TFixtureTable chart("GLCHART.DB");
  chart.DeleteAll();
  for (const TAccount& account : kChart) {
    const std::string type = kClassNames[account.No[0] - '1'];
    chart.Append({{"GLCHART_ID", NextId(Dbm, "GLCHART_ID")},
                  {"ACCT_NO", account.No},
                  {"ACCT_NAME", account.Name},
                  {"ACCT_TYPE", type},
                  {"ACCT_FLAG", account.Summary ? "S" : "D"},
                  {"SUMM_ACCT", account.SummaryOf}},
                 [&](TCTable& Row) {
                   Row.FieldByName("ACCT_LEVE")->SetAsInteger(account.Level);
                   Row.FieldByName("DEBI_ACCT")->SetAsBoolean(account.Debit);
                 });
  }
}

void WriteCategories(TdbmMain& Dbm) {
  TFixtureTable categories("GLCAT.DB");
  categories.DeleteAll();
  for (const TCategory& category : {kGeneralCategory, kServicesCategory}) {
    categories.Append({{"GLCAT_ID", NextId(Dbm, "GLCAT_ID")},
                       {"GLCAT", category.Name},
                       {"AcctInventory", category.Inventory},
                       {"AcctPurchaseReturn", category.PurchaseReturn},
                       {"AcctSalesReturn", category.SalesReturn},
                       {"AcctRevenue", category.Revenue},
                       {"AcctCOGS", category.COGS}});
  }
}

void WriteCurrency() {
  TFixtureTable currencies("CUR.DB");
  currencies.Append({{"CUR_ID", kForeignCurrency}, {"CUR_DESC", "Euro"}}, [](TCTable& Row) {
    Row.FieldByName("RATE_FR")->SetAsFloat(kForeignRateFr);
    Row.FieldByName("RATE_TO")->SetAsFloat(kForeignRateTo);
  });
}

void WriteWarehouse(TdbmMain& Dbm) {
  TFixtureTable warehouses("WHHD.DB");
  warehouses.Append({{"WHHD_ID", NextId(Dbm, "WHHD_ID")},
                     {"WH_NO", kSecondWarehouse},
                     {"WH_DESC", "East Warehouse"}});
}

struct TFixtureItem {
  const char* PartNo;
  const char* Description;
  const char* PartType;
  const char* Assembly;
  const TCategory& Category;
  double UnitCost;
  double UnitPrice;
  const char* TaxCode;  // "Y" taxable
  double MainQty;
  double EastQty;
};

void WriteItems(TdbmMain& Dbm, const std::string& VendorId, const std::string& MainId,
                const std::string& EastId) {
  const TFixtureItem items[] = {
      {kStockItem, "Widget", "I", "N", kGeneralCategory, 6, 10, "Y", kStockItemMainQty, kStockItemEastQty},
      {kServiceItem, "Installation", "S", "N", kServicesCategory, 0, 50, "N", 0, 0},
      {kAssemblyItem, "Bolt kit", "I", "Y", kGeneralCategory, 2, 5, "Y", kAssemblyMainQty, 0},
      {kComponentItem, "Bolt", "I", "N", kGeneralCategory, 0.5, 1, "Y", kComponentMainQty, 0},
  };
  TFixtureTable inventory("INVENTOR.DB");
  TFixtureTable stock("WHDT.DB");
  std::string assemblyId, componentId;
  for (const TFixtureItem& item : items) {
    const std::string id = NextId(Dbm, "INVENT_ID");
    const std::string_view partNo = item.PartNo;
    if (partNo == kAssemblyItem) assemblyId = id;
    if (partNo == kComponentItem) componentId = id;
    inventory.Append({{"INVENT_ID", id},
                      {"PART_NO", item.PartNo},
                      {"PART_DESC", item.Description},
                      {"PART_SPEC", item.Description},
                      {"PART_TYPE", item.PartType},
                      {"TYPE_DESC", item.PartType == std::string("S") ? "Service" : "Inventory"},
                      {"ASSEMBLY", item.Assembly},
                      {"GLCAT", item.Category.Name},
                      {"UNIT_MEAS", "EA"},
                      {"VEND_ID", VendorId},
                      {"TAX_CODE", item.TaxCode}},
                     [&](TCTable& Row) {
                       Row.FieldByName("UNIT_COST")->SetAsFloat(item.UnitCost);
                       Row.FieldByName("PURC_COST")->SetAsFloat(item.UnitCost);
                       Row.FieldByName("STANDARD_COST")->SetAsFloat(item.UnitCost);
                       Row.FieldByName("UNIT_PRICE")->SetAsFloat(item.UnitPrice);
                       Row.FieldByName("QTY_ONHAND")->SetAsFloat(item.MainQty + item.EastQty);
                       Row.FieldByName("INACTIVE")->SetAsBoolean(false);
                     });
    if (item.PartType == std::string("S")) continue;  // services keep no stock
    for (const auto& [warehouseId, whNo, qty] :
         {std::tuple{MainId, kMainWarehouse, item.MainQty}, std::tuple{EastId, kSecondWarehouse, item.EastQty}}) {
      if (qty == 0 && std::string_view(whNo) != kMainWarehouse) continue;
      stock.Append({{"WHDT_ID", NextId(Dbm, "WHDT_ID")},
                    {"INVENT_ID", id},
                    {"WHHD_ID", warehouseId},
                    {"WH_NO", whNo},
                    {"PART_NO", item.PartNo},
                    {"PART_TYPE", item.PartType},
                    {"ASSEMBLY", item.Assembly}},
                   [&, qty = qty](TCTable& Row) { Row.FieldByName("QTY_ONHAND")->SetAsFloat(qty); });
    }
  }
  TFixtureTable bill("ASMDT.DB");
  bill.Append({{"ASMDT_ID", NextId(Dbm, "ASMDT_ID")},
               {"LINK_ID", assemblyId},
               {"INVENT_ID", componentId},
               {"PART_NO", kComponentItem}},
              [](TCTable& Row) { Row.FieldByName("QTY")->SetAsFloat(kBoltsPerKit); });
}

void WriteParties(TdbmMain& Dbm, const std::string& MainId) {
  TFixtureTable customers("CUSTOMER.DB");
  customers.Append({{"CUST_ID", NextId(Dbm, "CUST_ID")},
                    {"CUST_NO", kCustomerNo},
                    {"CUST_NAME", "Fixture Customer"},
                    {"BILL_ADD1", "1 Market Street"},
                    {"TERM", kTerm},
                    {"CUR_ID", kHomeCurrency},
                    {"WHHD_ID", MainId},
                    {"TAX_CODE", kTaxCode}},
                   [](TCTable& Row) {
                     Row.FieldByName("TAX_RATE")->SetAsFloat(kTaxRate);
                     Row.FieldByName("CRED_LIMI")->SetAsCurrency(Currency(10000));
                     Row.FieldByName("INACTIVE")->SetAsBoolean(false);
                   });
  TFixtureTable vendors("VENDOR.DB");
  vendors.Append({{"VEND_ID", NextId(Dbm, "VEND_ID")},
                  {"VEND_NO", kVendorNo},
                  {"VEND_NAME", "Fixture Vendor"},
                  {"VEND_ADD1", "2 Harbour Road"},
                  {"TERM", kTerm},
                  {"CUR_ID", kHomeCurrency},
                  {"TAX_CODE", kTaxCode}},
                 [](TCTable& Row) {
                   Row.FieldByName("TAX_RATE")->SetAsFloat(kTaxRate);
                   Row.FieldByName("INACTIVE")->SetAsBoolean(false);
                 });
}

void WriteSettings(TdbmMain& Dbm, const std::string& MainId) {
  TCTable& rows = *Dbm.tblSysRsc;
  for (const TPostingAccount& account : kPostingAccounts) upSetRsc(rows, account.Setting, "RscData", account.No);
  upSetRsc(rows, "Decimal", "RscData", std::to_string(kDecimals));
  upSetRsc(rows, "DecimalUP", "RscData", std::to_string(kDecimals));
  upSetRsc(rows, "GLCutOffDate", "RscData", std::to_string(static_cast<int>(CutOffDate())));
  upSetRsc(rows, "GLClosingDate", "RscData", "");
  upSetRsc(rows, "FiscalYearStartingMonth", "RscData", "1");
  upSetRsc(rows, "DefaultWarehouse", "RscData", MainId);
}

// A looked-up text of the open company; empty when no row matches.
std::string LookUp(const char* TableName, const char* KeyField, std::string_view Key, const char* Result) {
  TFixtureTable table(TableName);
  const Variant value = table->Lookup(KeyField, Variant(std::string(Key)), Result);
  return value.IsNull() ? std::string() : Trim(value.AsString());
}

// Opens the company of Root with a data module owned by Owner.
TdbmMain* OpenCompany(TComponent& Owner, const fs::path& Root) {
  auto* dbm = new TdbmMain(&Owner, PlacesFor(Root));
  dbm->dbmMainCreate(TOpenMode::StartUp);
  // The settings form switches multiple currencies on; the fixture has two.
  ProgramSettings().gMultipleCurrency = true;
  return dbm;
}

// Builds the fixture company in Root: the delivered data seeded, the company
// folder made by the new-company routine, then the fixture's rows.
void BuildCompany(const fs::path& Root) {
  seed::SeedDataRoot(seed::ReadDataSources(NORVIK_DATA_DIR), Root.string());
  // The seed made the listed company already; the program's own routine makes it anew.
  fs::remove_all(Root / kFixtureCompanyId);
  upCreateCompanyFolder(Root.string() + "/", kFixtureCompanyId, {.LanguageIndex = 2});

  auto owner = std::make_unique<TComponent>(nullptr);
  TdbmMain& dbm = *OpenCompany(*owner, Root);
  WriteChart(dbm);
  WriteCategories(dbm);
  WriteCurrency();
  WriteWarehouse(dbm);
  const std::string mainId = LookUp("WHHD.DB", "WH_NO", kMainWarehouse, "WHHD_ID");
  const std::string eastId = LookUp("WHHD.DB", "WH_NO", kSecondWarehouse, "WHHD_ID");
  WriteParties(dbm, mainId);
  WriteItems(dbm, LookUp("VENDOR.DB", "VEND_NO", kVendorNo, "VEND_ID"), mainId, eastId);
  WriteSettings(dbm, mainId);
  owner.reset();
  DefaultSession().SetActive(false);
}

// Builds the fixture company in Root and puts back what building it changed
// in this process (the program settings, the session's private folder).
void BuildTemplate(const fs::path& Root) {
  const TProgramSettings saved = ProgramSettings();
  const std::string privateDir = DefaultSession().PrivateDir();
  BuildCompany(Root);
  DefaultSession().SetPrivateDir(privateDir);
  ProgramSettings() = saved;
}

#ifdef NORVIK_FIXTURE_CACHE_DIR
// Names what the built company depends on: this test program's file (a
// rebuilt program may make another company) and every file of the delivered
// data it is seeded from.
std::string TemplateKey() {
  std::string facts;
  const auto note = [&facts](const fs::path& File, const fs::path& Name) {
    std::error_code error;
    const auto size = fs::file_size(File, error);
    const auto changed = fs::last_write_time(File, error).time_since_epoch().count();
    facts += Name.string() + '|' + std::to_string(size) + '|' + std::to_string(changed) + '\n';
  };
  note(fs::read_symlink("/proc/self/exe"), "program");
  std::vector<fs::path> data;
  for (const auto& entry : fs::recursive_directory_iterator(NORVIK_DATA_DIR)) {
    if (entry.is_regular_file()) data.push_back(entry.path());
  }
  std::sort(data.begin(), data.end());
  for (const fs::path& file : data) note(file, fs::relative(file, NORVIK_DATA_DIR));
  char text[17];
  std::snprintf(text, sizeof text, "%016zx", std::hash<std::string>{}(facts));
  return text;
}

// A data root kept between the processes of one test program (Kind names
// which: the fixture company, or the delivered data only): ctest runs each
// test suite as a process of its own, and building the root costs many times
// what copying it does. The first process builds it with Build under a lock
// of the program's own (the others wait for it) into a scratch folder and
// renames that into place, so a run cut short leaves no half-built root
// behind; the roots of that kind of earlier builds of the program go.
// Returns nothing when the shared folder cannot be used.
std::optional<fs::path> SharedTemplate(std::string_view Kind, void (*Build)(const fs::path&)) {
  std::error_code error;
  const fs::path folder = NORVIK_FIXTURE_CACHE_DIR;
  fs::create_directories(folder, error);
  if (error) return std::nullopt;
  const std::string executable = fs::read_symlink("/proc/self/exe", error).filename().string();
  if (error || executable.empty()) return std::nullopt;
  const std::string program = executable + "." + std::string(Kind);
  const fs::path kept = folder / (program + "-" + TemplateKey());

  const int lock = ::open((folder / (program + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) return std::nullopt;
  struct LockGuard {
    int fd;
    ~LockGuard() { ::close(fd); }  // closing releases the lock
  } guard{lock};
  if (::flock(lock, LOCK_EX) != 0) return std::nullopt;

  if (fs::exists(kept / "root", error)) return kept / "root";
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(program + "-") || name.starts_with(program + ".scratch")) fs::remove_all(entry.path(), error);
  }
  const fs::path scratch = folder / (program + ".scratch-" + std::to_string(::getpid()));
  fs::remove_all(scratch, error);
  Build(scratch / "root");
  fs::rename(scratch, kept, error);
  if (error) {
    fs::remove_all(scratch, error);
    return std::nullopt;
  }
  return kept / "root";
}
#endif

// A data root built once per test program (and, where the build names a
// folder for it, kept there for the program's other processes); otherwise
// built in Dir, a scratch folder removed as the program ends.
fs::path BuiltOnce(TempDir& Dir, std::string_view Kind, void (*Build)(const fs::path&)) {
#ifdef NORVIK_FIXTURE_CACHE_DIR
  if (std::optional<fs::path> shared = SharedTemplate(Kind, Build)) return *shared;
#endif
  const fs::path path = Dir.path() / "root";
  Build(path);
  return path;
}

// The fixture company.
const fs::path& Template() {
  static TempDir dir;
  static const fs::path root = BuiltOnce(dir, "fixture", BuildTemplate);
  return root;
}

}  // namespace

const fs::path& SeededDataRoot() {
  static TempDir dir;
  static const fs::path root = BuiltOnce(dir, "seeded", [](const fs::path& Root) {
    seed::SeedDataRoot(seed::ReadDataSources(NORVIK_DATA_DIR), Root.string());
  });
  return root;
}

TFixtureCompany::TFixtureCompany()
    : root_(dir_.path() / "root"),
      savedSettings_(ProgramSettings()),
      savedPrivateDir_(DefaultSession().PrivateDir()),
      owner_(std::make_unique<TComponent>(nullptr)) {
  fs::copy(Template(), root_, fs::copy_options::recursive);
  dbm_ = OpenCompany(*owner_, root_);
}

TFixtureCompany::~TFixtureCompany() {
  owner_.reset();
  DefaultSession().SetActive(false);
  DefaultSession().SetPrivateDir(savedPrivateDir_);
  ProgramSettings() = savedSettings_;
}

std::string TFixtureCompany::CompanyFolder() const { return (root_ / kFixtureCompanyId).string() + "/"; }

std::string TFixtureCompany::Account(std::string_view Setting) {
  for (const TPostingAccount& account : kPostingAccounts) {
    if (Setting == account.Setting) return account.No;
  }
  throw std::out_of_range("no posting-account setting " + std::string(Setting));
}

std::string TFixtureCompany::ItemId(std::string_view PartNo) const {
  return LookUp("INVENTOR.DB", "PART_NO", PartNo, "INVENT_ID");
}
std::string TFixtureCompany::WarehouseId(std::string_view WhNo) const {
  return LookUp("WHHD.DB", "WH_NO", WhNo, "WHHD_ID");
}
std::string TFixtureCompany::CustomerId() const { return LookUp("CUSTOMER.DB", "CUST_NO", kCustomerNo, "CUST_ID"); }
std::string TFixtureCompany::VendorId() const { return LookUp("VENDOR.DB", "VEND_NO", kVendorNo, "VEND_ID"); }
std::string TFixtureCompany::AccountId(std::string_view AcctNo) const {
  return LookUp("GLCHART.DB", "ACCT_NO", AcctNo, "GLCHART_ID");
}

}  // namespace norvik::test
