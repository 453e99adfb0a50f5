// Tables made from the data dictionary: the data file name, the option words,
// and the creation of a company's missing tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/query/dataset/tessel_table.h"
#include "engine/storage/data_session.h"
#include "platform/core/string_list.h"
#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/data/index_defs.h"
#include "shell/table_builder.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Checks how table definitions in a data dictionary become data files. Two plain tests cover the
// text rules: the data file name and the option words of an index. The others run on a temporary
// folder: WriteDictionary builds and fills the three dictionary tables in SysData, a
// TDataDictionary reads them, and upCreateTables makes the tables in the company folder or its ID
// folder. Results are read back through new table components and not through the ones that built
// the files. Those components must be released before their directories are closed, which the
// fixture's destructor does.
TEST(TableBuilderTest, DataFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"CUSTOMER.DB", "CUSTOMER.DAT"}, {"Vendor.DB", "Vendor.DAT"},
      {"Dic.db", "Dic.db"},            // lower-case extension: unchanged
      {"A.DB.DB", "A.DAT"},            // the first ".DB"
      {"X.DBF", "X.DAT"},              {"NOEXT", "NOEXT"}, {"", ""},
  };
  // The match need not stand at the end of the name: in "X.DBF" the text from ".DB" on is
  // replaced, which gives "X.DAT". A name without a match comes back as it was.
  for (const auto& [name, file] : cases) EXPECT_EQ(ufDataFileName(name), file) << name;
}

TEST(TableBuilderTest, IndexOptionWords) {
  struct TCase {
    const char* Text;
    TIndexOptions Options;
  };
  // Words are separated by commas only, trimmed of blanks and compared without case. An empty
  // word, as between the two commas of "Descending,,CaseInsensitive", adds nothing.
  const TCase cases[] = {
      {"", {}},
      {"Primary", {ixPrimary}},
      {" primary , UNIQUE ", {ixPrimary, ixUnique}},
      {"Descending,,CaseInsensitive", {ixDescending, ixCaseInsensitive}},
      {"Unique,Sorted, Primary", {ixUnique, ixPrimary}},  // unknown words are ignored
      {"Primary Unique", {}},                              // one unknown word, not two
  };
  for (const TCase& c : cases) EXPECT_TRUE(ufIndexOptions(c.Text) == c.Options) << c.Text;
}

// A SysData folder with a dictionary of the given tables, and an empty
// company folder with its ID folder.
class CreateTablesTest : public ::testing::Test {
 protected:
  CreateTablesTest() {
    session_ = std::make_unique<TDataSession>();
    // A single short retry keeps a test that meets a lock from waiting long.
    session_->LockRetryCount = 1;
    session_->LockWaitTime = 1;
    for (const char* folder : {"SysData", "00", "00/ID"}) std::filesystem::create_directories(dir_.path() / folder);
    sysData = session_->OpenDirectory("SysData", dir_.file("SysData") + "/");
    company = session_->OpenDirectory("New", dir_.file("00") + "/");
    companyId = session_->OpenDirectory("newID", dir_.file("00/ID") + "/");
  }
  ~CreateTablesTest() override {
    // The table components refer to the directories, so they go first. The directories are closed
    // next, while session_ still exists.
    tables_.clear();
    for (TDataDirectory* folder : {companyId, company, sysData}) session_->CloseDirectory(folder);
  }

  // Returns a new, closed component at each call, so two calls with one name give two independent
  // handles. The vector holds pointers, so earlier references stay valid when it grows.
  TTesselTable& Table(TDataDirectory* Folder, const std::string& Name) {
    tables_.push_back(std::make_unique<TTesselTable>(nullptr));
    tables_.back()->SetDataDirectory(Folder);
    tables_.back()->SetTableName(Name);
    return *tables_.back();
  }

  // Writes TABLES.DB, FIELDS.DB and INDEXES.DB holding the definitions.
  void WriteDictionary(const std::vector<TDictionaryTable>& Definitions) {
    // The dictionary's own tables are described with the same structures as the tables under test.
    // The key "TableName;Seq" keeps the fields and indexes of one table together and in their
    // order.
    const TDictionaryTable dictionary[] = {
        {"TABLES.DB", {{"TableName", ftString, 40}}, {{"PK", "TableName", "Primary"}, {"TableName", "TableName", ""}}},
        {"FIELDS.DB",
         {{"TableName", ftString, 40}, {"Seq", ftSmallint, 0}, {"FieldName", ftString, 30}, {"Type", ftInteger, 0},
          {"Size", ftInteger, 0}},
         {{"PK", "TableName;Seq", "Primary"}, {"TableName", "TableName;Seq", ""}}},
        {"INDEXES.DB",
         {{"TableName", ftString, 40}, {"Seq", ftSmallint, 0}, {"IndexName", ftString, 30},
          {"IndexFields", ftString, 200}, {"IndexOptions", ftString, 60}},
         {{"PK", "TableName;Seq", "Primary"}, {"TableName", "TableName;Seq", ""}}},
    };
    // The files must exist before the three components below can open them.
    for (const TDictionaryTable& table : dictionary) upBuildTable(Table(sysData, table.TableName), table);
    TTesselTable& tables = Table(sysData, "TABLES.DB");
    TTesselTable& fields = Table(sysData, "FIELDS.DB");
    TTesselTable& indexes = Table(sysData, "INDEXES.DB");
    for (TTesselTable* t : {&tables, &fields, &indexes}) t->Open();
    for (const TDictionaryTable& table : Definitions) {
      tables.AppendRecord({Variant(table.TableName)});
      // Seq starts at 1 for each table and again for its indexes. For Simple the fields ID, NAME
      // and NOTE get 1, 2 and 3, then the two indexes get 1 and 2. As part of the primary key it
      // may not repeat within a table.
      int seq = 0;
      for (const TDictionaryField& f : table.Fields) {
        // The values are matched to the fields by position, so their order must follow the
        // definition of FIELDS.DB above.
        fields.AppendRecord({Variant(table.TableName), Variant(++seq), Variant(f.FieldName), Variant(f.Type),
                             Variant(f.Size)});
      }
      seq = 0;
      for (const TDictionaryIndex& i : table.Indexes) {
        indexes.AppendRecord({Variant(table.TableName), Variant(++seq), Variant(i.IndexName), Variant(i.IndexFields),
                              Variant(i.IndexOptions)});
      }
    }
    // Closed here, so that the TDataDictionary of a test opens the tables by itself.
    for (TTesselTable* t : {&tables, &fields, &indexes}) t->Close();
  }

  // The option words of byName carry blanks and lower case on purpose, so that creating the table
  // also goes through the trimming of ufIndexOptions.
  static TDictionaryTable Simple(const std::string& Name) {
    return {Name,
            {{"ID", ftString, 6}, {"NAME", ftString, 20}, {"NOTE", ftMemo, 0}},
            {{"PrimaryIndex", "ID", "Primary"}, {"byName", "NAME", " caseinsensitive , unique"}}};
  }

  // Index names and option sets of a closed table, in engine order.
  std::vector<std::string> IndexesOf(TDataDirectory* Folder, const std::string& Name) {
    TTesselTable& table = Table(Folder, Name);
    table.UpdateIndexDefs();
    std::vector<std::string> result;
    for (int i = 0; i < table.IndexDefs().Count(); ++i) {
      const TIndexDef& index = table.IndexDefs()[i];
      const TIndexOptions options = index.Options();
      result.push_back(index.Name() + ":" + index.Fields() + (options.Contains(ixPrimary) ? " P" : "") +
                       (options.Contains(ixUnique) ? " U" : "") + (options.Contains(ixCaseInsensitive) ? " C" : ""));
    }
    return result;
  }

  bool Exists(TDataDirectory* Folder, const std::string& Name) { return Table(Folder, Name).Exists(); }

  int RowCount(TDataDirectory* Folder, const std::string& Name) {
    TTesselTable& table = Table(Folder, Name);
    table.Open();
    const int count = table.RecordCount();
    // Closed again, so that this handle does not keep the table open during a later
    // upCreateTables.
    table.Close();
    return count;
  }

  void PutRow(TDataDirectory* Folder, const std::string& Name) {
    TTesselTable& table = Table(Folder, Name);
    table.Open();
    // Fills the first two fields only, which suits tables with and without the NOTE field.
    table.AppendRecord({Variant("1"), Variant("kept")});
    table.Close();
  }

  TempDir dir_;
  std::unique_ptr<TDataSession> session_;
  std::vector<std::unique_ptr<TTesselTable>> tables_;
  TDataDirectory* sysData = nullptr;
  TDataDirectory* company = nullptr;
  TDataDirectory* companyId = nullptr;
};

TEST_F(CreateTablesTest, CreatesTheMissingTablesWithTheirIndexes) {
  WriteDictionary({Simple("CUSTOMER.DB"), Simple("ID.DB"), Simple("AUDITLOG.DB"), Simple("VENDOR.DB"),
                   Simple("id.other")});
  TDataDictionary dictionary(sysData);
  // Starts at -1, so that a handler that was not called differs from a count of 0.
  int count = -1;
  std::vector<std::string> shown;
  // OnStart gets the number of tables in the dictionary, 5, with the two counter tables included.
  // OnTable is called for the three that are made.
  upCreateTables(dictionary, company, companyId,
                 {.OnStart = [&](int Count) { count = Count; },
                  .OnTable = [&](const std::string& Name) { shown.push_back(Name); }});

  EXPECT_EQ(count, 5);
  // TABLES.DB's index order; counters never, in any case.
  EXPECT_EQ(shown, (std::vector<std::string>{"AUDITLOG.DB", "CUSTOMER.DB", "VENDOR.DB"}));
  // The engine keeps no name for the primary index.
  const std::vector<std::string> expected = {":ID P U", "byName:NAME U C"};
  EXPECT_EQ(IndexesOf(company, "CUSTOMER.DB"), expected);
  EXPECT_EQ(IndexesOf(company, "VENDOR.DB"), expected);
  // The audit table belongs in the ID folder, and the next check makes sure that no second one
  // lies in the company folder.
  EXPECT_EQ(IndexesOf(companyId, "AUDITLOG.DB"), expected);
  EXPECT_FALSE(Exists(company, "AUDITLOG.DB"));
  EXPECT_FALSE(Exists(company, "ID.DB"));
  EXPECT_FALSE(Exists(companyId, "ID.DB"));
  EXPECT_FALSE(Exists(company, "id.other"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "00" / "CUSTOMER.DAT"));

  // The fields in dictionary order, none required; the table opens and closes shared.
  TTesselTable& customer = Table(company, "CUSTOMER.DB");
  customer.Open();
  ASSERT_EQ(customer.FieldCount(), 3);
  EXPECT_EQ(customer.Fields()[0]->FieldName(), "ID");
  EXPECT_EQ(customer.Fields()[1]->Size(), 20);
  EXPECT_EQ(customer.Fields()[2]->DataType(), ftMemo);
  EXPECT_FALSE(customer.Fields()[0]->Required());
  customer.Close();
  // The dictionary's tables are closed again.
  EXPECT_FALSE(dictionary.tblTables.Active());
  EXPECT_FALSE(dictionary.tblFields.Active());
}

TEST_F(CreateTablesTest, ExistingTablesStayButTheAuditTableIsMadeAfresh) {
  // "low.db": a lower-case extension misses the data file name test, but the
  // table is there all the same and keeps its rows.
  WriteDictionary({Simple("CUSTOMER.DB"), Simple("AUDITLOG.DB"), Simple("low.db"), Simple("NEW.DB")});
  for (const char* name : {"CUSTOMER.DB", "low.db"}) {
    // Built without indexes, unlike Simple. If upCreateTables made the table again, it would have
    // two indexes and no row.
    upBuildTable(Table(company, name), {name, {{"ID", ftString, 6}, {"NAME", ftString, 20}}, {}});
    PutRow(company, name);
  }
  // The audit table starts with one row, so a count of 0 afterwards shows that it was replaced.
  upBuildTable(Table(companyId, "AUDITLOG.DB"), Simple("AUDITLOG.DB"));
  PutRow(companyId, "AUDITLOG.DB");

  TDataDictionary dictionary(sysData);
  std::vector<std::string> shown;
  upCreateTables(dictionary, company, companyId, {.OnTable = [&](const std::string& Name) { shown.push_back(Name); }});

  EXPECT_EQ(shown, (std::vector<std::string>{"AUDITLOG.DB", "NEW.DB"}));
  for (const char* name : {"CUSTOMER.DB", "low.db"}) {
    EXPECT_EQ(RowCount(company, name), 1) << name;
    EXPECT_TRUE(IndexesOf(company, name).empty()) << name << ": its own definition stays";
  }
  EXPECT_EQ(RowCount(companyId, "AUDITLOG.DB"), 0);
  EXPECT_EQ(IndexesOf(companyId, "AUDITLOG.DB").size(), 2u);
  EXPECT_TRUE(Exists(company, "NEW.DB"));

  // A second run finds everything in place.
  shown.clear();
  // NEW.DB exists by now and is passed over, while the audit table is made again. The same
  // dictionary object serves both runs, so it must be able to open its tables again.
  PutRow(companyId, "AUDITLOG.DB");
  upCreateTables(dictionary, company, companyId, {.OnTable = [&](const std::string& Name) { shown.push_back(Name); }});
  EXPECT_EQ(shown, (std::vector<std::string>{"AUDITLOG.DB"}));
}

TEST_F(CreateTablesTest, AFailingIndexIsReportedAndTheNextOneAdded) {
  TDictionaryTable broken = Simple("BROKEN.DB");
  // Placed between the primary index and byName, so that a good index still follows the failing
  // one.
  broken.Indexes.insert(broken.Indexes.begin() + 1, {"byNothing", "NOSUCHFIELD", ""});
  WriteDictionary({broken, Simple("LATER.DB")});

  TDataDictionary dictionary(sysData);
  std::vector<std::string> failures;
  upCreateTables(dictionary, company, companyId,
                 {.OnIndexFailed = [&](const std::string& Name, const std::exception&) { failures.push_back(Name); }});
  // The handler gets the name of the table, not that of the index.
  EXPECT_EQ(failures, (std::vector<std::string>{"BROKEN.DB"}));
  EXPECT_EQ(IndexesOf(company, "BROKEN.DB"), (std::vector<std::string>{":ID P U", "byName:NAME U C"}));
  EXPECT_TRUE(Exists(company, "LATER.DB"));

  // Without a handler the failure ends the run; the table stays without that index.
  TTesselTable& table = Table(company, "OTHER.DB");
  EXPECT_ANY_THROW(upBuildTable(table, {"OTHER.DB", {{"ID", ftString, 6}}, {{"bad", "NONE", ""}}}));
  // The component must be left closed and shared even when an exception leaves upBuildTable.
  EXPECT_FALSE(table.Active());
  EXPECT_FALSE(table.Exclusive());
  EXPECT_TRUE(IndexesOf(company, "OTHER.DB").empty());
}

TEST_F(CreateTablesTest, ATableThatCannotBeCreatedEndsTheRun) {
  // The two field names differ only in case, which the engine refuses. BAD.DB comes before
  // LATER.DB in index order, so the run ends before LATER.DB is reached.
  WriteDictionary({{"BAD.DB", {{"X", ftString, 5}, {"x", ftString, 5}}, {}}, Simple("LATER.DB")});
  TDataDictionary dictionary(sysData);
  EXPECT_ANY_THROW(upCreateTables(dictionary, company, companyId));
  EXPECT_FALSE(Exists(company, "LATER.DB"));
  // The dictionary is closed on the way out of a failed run too.
  EXPECT_FALSE(dictionary.tblTables.Active());
}

}  // namespace
}  // namespace norvik::test
