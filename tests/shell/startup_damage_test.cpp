// Start-up of a company one of whose tables lost its index file: the indexes
// come back from the data dictionary (and the repair is in the audit log), or
// the start stops with a message in the user's words and leaves every file
// as it was.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/query/dataset/session.h"
#include "platform/data/fields.h"
#include "seeded_root.h"
#include "shell/table_builder.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

class StartUpDamageTest : public SeededRootTest {
 public:
  // Every file below the root but its temp folder, by path.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
      const fs::path relative = fs::relative(entry.path(), Root());
      // The company's lock file is made by the first open and never holds data.
      if (*relative.begin() == "temp" || !entry.is_regular_file() ||
          entry.path().extension() == ".LCK") {
        continue;
      }
      files[relative.string()] = FileBytes(entry.path());
    }
    return files;
  }
  // Keeps a copy of the root as it is now, for each case to start from.
  void KeepRoot() { fs::copy(Root(), Kept(), fs::copy_options::recursive); }
  void RestoreRoot() {
    fs::remove_all(Root());
    fs::copy(Kept(), Root(), fs::copy_options::recursive);
  }
  fs::path Kept() const { return dir.path() / "kept"; }
  // A start-up of a fresh data module; the message when it fails.
  std::string FailedStart() {
    std::string message;
    try {
      TdbmMain dbm(nullptr, Places());
      dbm.dbmMainCreate(TOpenMode::StartUp);
      ADD_FAILURE() << "start-up did not fail";
    } catch (const EStartUpError& e) {
      message = e.what();
    }
    DefaultSession().SetActive(false);
    return message;
  }
  void AddCustomers() {
    TdbmMain& dbm = StartDataModule();
    TCTable& customers = *dbm.tblCustomer;
    for (const char* name : {"Zeta Tools", "Alpha Farms", "Mid Mills"}) {
      customers.Append();
      customers.FieldByName("CUST_ID")->SetAsString(std::string("C") + name[0]);
      customers.FieldByName("CUST_NAME")->SetAsString(name);
      customers.Post();
    }
    FreeDataModule();
  }
  // Replaces the fields of the first INDEXES.DB row of Table.
  void BreakDictionaryIndex(const std::string& Table) {
    TTesselTable indexes(nullptr);
    indexes.SetTableName(ufResolveName((Root() / "SysData" / "INDEXES.DB").string()));
    indexes.Open();
    ASSERT_TRUE(indexes.Locate("TableName", Variant(Table), {}));
    indexes.Edit();
    indexes.FieldByName("IndexFields")->SetAsString("NO_SUCH_FIELD");
    indexes.Post();
    indexes.Close();
  }
};

TEST_F(StartUpDamageTest, ALostIndexFileIsRebuiltFromTheDictionaryAndRecorded) {
  AddCustomers();
  struct Case {
    const char* table;
    const char* folder;  // below the company folder
    // An earlier start opened the table after the loss: the engine made an
    // empty index file, and the start failed on the first index it asked for.
    bool emptiedSince;
  };
  const Case cases[] = {{"CUSTOMER.DB", "", false},
                        {"SYSRSC.DB", "", false},
                        {"AUDITLOG.DB", "ID", false},
                        {"CUSTOMER.DB", "", true},
                        {"SYSRSC.DB", "", true}};
  KeepRoot();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + (c.emptiedSince ? ", emptied since" : ""));
    RestoreRoot();
    const std::string folder = (Company() / c.folder).string();
    const fs::path dataFile = ufTableFilePath(folder, c.table, ".DAT");
    const std::string data = FileBytes(dataFile);
    fs::remove(ufTableFilePath(folder, c.table, ".IDX"));
    if (c.emptiedSince) {
      TTesselTable opened(nullptr);
      opened.SetTableName(dataFile.string());
      opened.Open();
      opened.Close();
      DefaultSession().SetActive(false);
    }

    TdbmMain& dbm = StartDataModule();
    EXPECT_EQ(dbm.RebuiltIndexTables(), std::vector<std::string>{c.table});
    // Only the new index file was written; the data file is as it was (the
    // audit table has the repair's row added).
    if (std::string(c.folder).empty() && !c.emptiedSince) {
      EXPECT_TRUE(FileBytes(dataFile) == data);
    }
    EXPECT_TRUE(fs::exists(ufTableFilePath(folder, c.table, ".IDX")));
    for (const auto& entry : fs::directory_iterator(Root() / "temp")) {
      EXPECT_TRUE(entry.path().filename().string().rfind("index-rebuild", 0) != 0) << "work folder left";
    }

    // Every index of the dictionary is back and serves its lookups.
    TCTable table(nullptr);
    table.SetDatabaseName(std::string(c.folder).empty() ? kCompanyDatabase : "dbaseID");
    table.SetTableName(c.table);
    TStringList names;
    table.GetIndexNames(names);
    {
      TDataDictionary dictionary(dbm.dbaseSysData->DirectoryHandle());
      TDictionaryOpenScope open(dictionary);
      for (const TDictionaryIndex& index : dictionary.Definition(c.table).Indexes) {
        if (index.IndexOptions.find("Primary") != std::string::npos) continue;
        EXPECT_GE(names.IndexOf(index.IndexName), 0) << index.IndexName;
      }
    }
    if (std::string(c.table) == "CUSTOMER.DB") {
      table.SetIndexName("byCust_Name");
      table.Open();
      ASSERT_EQ(table.RecordCount(), 3);
      EXPECT_EQ(table.FieldByName("CUST_NAME")->AsString(), "Alpha Farms");
      EXPECT_TRUE(table.FindKey({Variant("Mid Mills")}));
      table.Close();
    }

    TCTable& audit = *dbm.tblAuditLog;
    audit.Close();
    audit.Open();
    audit.Last();
    EXPECT_EQ(audit.FieldByName("type")->AsString(), "Repair");
    EXPECT_EQ(audit.FieldByName("table_name")->AsString(), c.table);
    audit.Close();
    FreeDataModule();
    // The next start has nothing to rebuild.
    EXPECT_TRUE(StartDataModule().RebuiltIndexTables().empty());
    FreeDataModule();
  }
}

TEST_F(StartUpDamageTest, ALostIndexFileThatCannotBeRebuiltStopsTheStartAndWritesNothing) {
  struct Case {
    const char* what;
    std::function<void(StartUpDamageTest&)> damage;
    std::vector<std::string> expected;  // parts of the message
  };
  const Case cases[] = {
      {"company list",
       [](StartUpDamageTest& t) { fs::remove(ufTableFilePath((t.Root() / "SysData").string(), "COMPANY.DB", ".IDX")); },
       {"The company list cannot be opened: its index file", "COMPANY.IDX\" is missing", "from a backup"}},
      {"user list",
       [](StartUpDamageTest& t) { fs::remove(ufTableFilePath((t.Root() / "SysData").string(), "Users.db", ".IDX")); },
       {"The user list cannot be opened", "Users.IDX\" is missing"}},
      {"company table whose dictionary entry is broken",
       [](StartUpDamageTest& t) {
         t.BreakDictionaryIndex("CUSTOMER.DB");
         fs::remove(ufTableFilePath(t.Company().string(), "CUSTOMER.DB", ".IDX"));
       },
       {"The table \"CUSTOMER.DB\" of company \"00\" has lost its index file, and its indexes cannot be rebuilt."}},
  };
  KeepRoot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestoreRoot();
    c.damage(*this);
    const std::map<std::string, std::string> before = Snapshot();
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string message = FailedStart();
      for (const std::string& part : c.expected) EXPECT_NE(message.find(part), std::string::npos) << message;
      EXPECT_EQ(message.find("tbl"), std::string::npos) << message;
      EXPECT_EQ(message.find("settings"), std::string::npos) << message;
      EXPECT_TRUE(Snapshot() == before) << "a failed start wrote to the data root";
    }
  }
}

}  // namespace
}  // namespace norvik::test
