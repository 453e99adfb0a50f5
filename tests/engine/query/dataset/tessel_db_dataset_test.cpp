// Tables bound to databases by name: a declared database, a folder path, a
// session by name, the in-memory database, and work on closed tables, which
// takes the database only for as long as it runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/query/dataset/session_fixture.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/core/string_list.h"
#include "platform/data/db_messages.h"

namespace norvik {
namespace {

using test::SessionTest;

// Checks how a table component that knows its database only by name finds it, holds it while
// needed and gives it back. NewTable builds the tables and keeps them in a list; CreateNames puts
// a small table on disk through the component itself. DatabasesNamed then counts what the default
// session still lists, which tells a released database from one left behind. Since the tests work
// on the shared default session, a handler set on it has to be taken off by the test that set it.
class DBDataSetTest : public SessionTest {
 protected:
  // The returned session is dropped: the call is made for its effect alone, before the test body
  // runs.
  DBDataSetTest() { EngineSession(); }

  // The same text serves as a table's DatabaseName and as the Directory of a declared database.
  std::string Folder() const { return dir.path().string(); }

  // The reference stays good when later calls grow the list, which holds pointers. A table given
  // an owner has to leave the list before that owner is destroyed, or both would delete it.
  TTesselTable& NewTable(std::string_view databaseName, std::string_view tableName,
                         TComponent* owner = nullptr) {
    tables.push_back(std::make_unique<TTesselTable>(owner));
    TTesselTable& table = *tables.back();
    table.SetDatabaseName(databaseName);
    table.SetTableName(tableName);
    return table;
  }

  // A table of one string field with an index on it, made through the component.
  void CreateNames(std::string_view databaseName, std::string_view tableName) {
    TTesselTable& table = NewTable(databaseName, tableName);
    table.FieldDefs().Add("NAME", ftString, 10);
    table.IndexDefs().Add("ByName", "NAME");
    table.CreateTable();
  }

  // Names are compared without regard to case. Databases opened in another session are not seen
  // here and count as 0.
  int DatabasesNamed(std::string_view name) {
    int count = 0;
    for (int i = 0; i < DefaultSession().DatabaseCount(); ++i) {
      if (SameText(DefaultSession().Databases(i)->DatabaseName(), name)) ++count;
    }
    return count;
  }

  // Destroyed with the fixture, so after the locals of a test body, such as a form that owns a
  // declared database.
  std::vector<std::unique_ptr<TTesselTable>> tables;
};

TEST_F(DBDataSetTest, ADeclaredDatabaseServesTheTablesThatNameIt) {
  TComponent form(nullptr);
  auto* database = new TTesselDatabase(&form);
  database->SetDatabaseName("Company");
  database->SetDirectory(Folder());
  CreateNames("company", "NAMES");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "NAMES.DAT"));

  TTesselTable& first = NewTable("Company", "NAMES");
  TTesselTable& second = NewTable("COMPANY", "NAMES");
  // Setting the name does not link the table yet; the database is looked up when the table opens.
  EXPECT_EQ(first.Database(), nullptr);
  first.Open();
  second.Open();
  EXPECT_EQ(first.Database(), database);
  EXPECT_EQ(second.Database(), database);
  // Each open table holds one reference, so closing the first one below brings the count from 2 to
  // 1.
  EXPECT_EQ(database->RefCount(), 2);
  EXPECT_EQ(database->DataSetCount(), 2);
  EXPECT_EQ(&first.DBSession(), &DefaultSession());
  first.AppendRecord({Variant("Berg")});
  second.Refresh();
  EXPECT_EQ(second.RecordCount(), 1);

  first.Close();
  EXPECT_EQ(first.Database(), nullptr);
  EXPECT_EQ(database->RefCount(), 1);
  // Closing the database closes the tables that use it.
  database->Close();
  EXPECT_FALSE(second.Active());
  EXPECT_EQ(second.Database(), nullptr);
  // The one counted is the declared component, which stays listed in the session after Close.
  EXPECT_EQ(DatabasesNamed("Company"), 1) << "no temporary database was made beside it";
}

TEST_F(DBDataSetTest, AFolderPathOpensATemporaryDatabaseThatGoesWithItsLastTable) {
  std::vector<TDBNotifyKind> told;
  // The handler writes to a local of this test, so it must be off the session before the test
  // returns.
  DefaultSession().OnDBNotify = [&](TDBNotifyKind Kind, TTesselDatabase&) {
    told.push_back(Kind);
  };
  CreateNames(Folder(), "NAMES");
  // Work on a closed table held the database only while it ran.
  EXPECT_EQ(DatabasesNamed(Folder()), 0);
  using K = TDBNotifyKind;
  // CreateTable alone takes a temporary database through its whole life, from added to removed.
  EXPECT_EQ(told, (std::vector<K>{K::Added, K::Opened, K::Closed, K::Removed}));

  TTesselTable& first = NewTable(Folder(), "NAMES");
  TTesselTable& second = NewTable(Folder(), "NAMES");
  first.Open();
  second.Open();
  // Use this pointer only while a table is open: the temporary database leaves the session with
  // its last table.
  TTesselDatabase* database = first.Database();
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(second.Database(), database);
  EXPECT_TRUE(database->Temporary());
  EXPECT_EQ(database->Directory(), Folder());
  EXPECT_EQ(database->DirectoryHandle()->DatabaseName(), "");
  first.Close();
  EXPECT_EQ(DatabasesNamed(Folder()), 1) << "the second table still uses it";
  second.Close();
  EXPECT_EQ(DatabasesNamed(Folder()), 0);
  EXPECT_EQ(EngineSession().DirectoryCount(), 0);
  DefaultSession().OnDBNotify = nullptr;

  // A table name with its folder gives the folder to DatabaseName.
  TTesselTable& byPath = NewTable("", Folder() + "/NAMES.DB");
  // The folder keeps its closing slash, so the name is not the same text as Folder().
  EXPECT_EQ(byPath.DatabaseName(), Folder() + "/");
  EXPECT_EQ(byPath.TableName(), "NAMES.DB");
  byPath.Open();
  EXPECT_EQ(byPath.Database()->Directory(), Folder() + "/");
}

TEST_F(DBDataSetTest, ClosedTableOperationsTakeTheDatabaseOnlyWhileTheyRun) {
  CreateNames(Folder(), "NAMES");
  TTesselTable& table = NewTable(Folder(), "NAMES");
  // The order matters: AddIndex makes the ByName2 that DeleteIndex removes, and DeleteTable has to
  // run before the last Exists.
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"Exists", [&] { EXPECT_TRUE(table.Exists()); }},
      {"field definitions",
       [&] {
         // Marks the definitions as out of date, so that Update has to fetch them from the table.
         table.FieldDefs().SetUpdated(false);
         table.FieldDefs().Update();
         EXPECT_EQ(table.FieldDefs().Count(), 1);
       }},
      {"index names",
       [&] {
         TStringList names;
         table.GetIndexNames(names);
         EXPECT_EQ(names.Count(), 1);
       }},
      {"AddIndex", [&] { table.AddIndex("ByName2", "NAME", {}); }},
      {"DeleteIndex", [&] { table.DeleteIndex("ByName2"); }},
      {"EmptyTable", [&] { table.EmptyTable(); }},
      {"DeleteTable", [&] { table.DeleteTable(); }},
      {"Exists after delete", [&] { EXPECT_FALSE(table.Exists()); }},
  };
  // The checks run after each operation, so a database left open is reported under the name of the
  // operation that kept it.
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    operation();
    EXPECT_EQ(table.Database(), nullptr);
    EXPECT_EQ(DatabasesNamed(Folder()), 0);
    EXPECT_EQ(EngineSession().DirectoryCount(), 0);
  }
}

TEST_F(DBDataSetTest, SessionNamesChooseTheSession) {
  TTesselSession second(nullptr);
  second.SetSessionName("Second");
  CreateNames(Folder(), "NAMES");

  TTesselTable& table = NewTable(Folder(), "NAMES");
  // Session names match without regard to case: "second" finds "Second".
  table.SetSessionName("second");
  table.Open();
  ASSERT_NE(table.Database(), nullptr);
  EXPECT_EQ(table.Database()->Session(), &second);
  EXPECT_EQ(&table.DBSession(), &second);
  EXPECT_TRUE(second.Active());
  EXPECT_EQ(DatabasesNamed(Folder()), 0) << "the default session was not used";
  // The open table's database belongs to its session, so the session cannot be exchanged under it.
  EXPECT_EQ(ErrorOf([&] { table.SetSessionName("Default"); }), SDataSetOpen);
  table.Close();
  EXPECT_EQ(second.DatabaseCount(), 0);

  // A session name no session carries stops the open.
  TTesselTable& lost = NewTable(Folder(), "NAMES");
  lost.SetSessionName("Nowhere");
  EXPECT_EQ(ErrorOf([&] { lost.Open(); }), "Session name Nowhere is not valid.");
  EXPECT_FALSE(lost.Active());
  EXPECT_EQ(lost.Database(), nullptr);
  // Exists raises the error too, instead of answering false for a table it could not look for.
  EXPECT_EQ(ErrorOf([&] { lost.Exists(); }), "Session name Nowhere is not valid.");

  // A session with an automatic name gives its name to new tables beside it.
  TComponent form(nullptr);
  auto* automatic = new TTesselSession(&form);
  automatic->SetName("Sessions");
  automatic->SetAutoSessionName(true);
  // No session name is set here: the form that owns both the session and the table is what links
  // them.
  TTesselTable& beside = NewTable(Folder(), "NAMES", &form);
  EXPECT_EQ(beside.SessionName(), automatic->SessionName());
  // The form owns this table and goes at the end of the test, before the list does. Taking the
  // table out now keeps it from being deleted twice.
  tables.pop_back();
}

TEST_F(DBDataSetTest, DatabaseNameChangesFollowTheComponentsRules) {
  CreateNames(Folder(), "NAMES");
  TTesselTable& table = NewTable(Folder(), "NAMES");
  table.Open();
  EXPECT_EQ(ErrorOf([&] { table.SetDatabaseName("Other"); }), SDataSetOpen);
  // A refused change leaves the old name in place.
  EXPECT_EQ(table.DatabaseName(), Folder());
  table.Close();
  // No database is called "Other"; a closed table takes the name without looking for it.
  table.SetDatabaseName("Other");
  EXPECT_EQ(table.DatabaseName(), "Other");

  // An in-memory table lives in "Memory", whatever it is given.
  TTesselTable& memory = NewTable(Folder(), "WORK");
  memory.SetInMemory(true);
  EXPECT_EQ(memory.DatabaseName(), "Memory");
  memory.SetDatabaseName(Folder());
  EXPECT_EQ(memory.DatabaseName(), "Memory");
  memory.FieldDefs().Add("CODE", ftInteger);
  memory.CreateTable();
  memory.Open();
  memory.AppendRecord({Variant(7)});
  EXPECT_EQ(memory.RecordCount(), 1);
  EXPECT_EQ(memory.Database()->DirectoryHandle()->DatabaseName(), "Memory");
  memory.Close();
  // The folder was given both before and after SetInMemory, yet no data file was written there.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "WORK.DAT"));
}

}  // namespace
}  // namespace norvik
