// A query bound to a database by name: the statement holds the database only
// while it is prepared or open, runs in the database's transaction, and goes
// when the database closes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/query/dataset/session_fixture.h"
#include "engine/query/dataset/tessel_query.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"

namespace norvik {
namespace {

using test::SessionTest;

class QueryDatabaseTest : public SessionTest {
 protected:
  QueryDatabaseTest() {
    // Result tables are made in the private folder: the test's own.
    DefaultSession().SetPrivateDir(Folder());
    EngineSession();
    TTesselTable table(nullptr);
    table.SetDatabaseName(Folder());
    table.SetTableName("NAMES");
    table.FieldDefs().Add("NAME", ftString, 10);
    table.CreateTable();
  }

  std::string Folder() const { return dir.path().string(); }

  int OpenDatabases() {
    int count = 0;
    for (int i = 0; i < DefaultSession().DatabaseCount(); ++i) {
      if (DefaultSession().Databases(i)->Connected()) ++count;
    }
    return count;
  }
};

TEST_F(QueryDatabaseTest, TheDatabaseIsHeldWhilePreparedOrOpen) {
  TTesselQuery query(nullptr);
  query.SetDatabaseName(Folder());
  query.SetSQL("SELECT NAME FROM NAMES WHERE NAME = :N");
  query.ParamByName("N").SetAsString("x");
  EXPECT_EQ(query.Database(), nullptr);
  query.Prepare();
  ASSERT_NE(query.Database(), nullptr);
  EXPECT_TRUE(query.HasDBFlag(TDBFlag::Prepared));
  query.Open();
  EXPECT_TRUE(query.IsEmpty());
  query.Close();
  EXPECT_FALSE(query.Prepared());
  EXPECT_EQ(query.Database(), nullptr);
  EXPECT_EQ(OpenDatabases(), 0);

  // A prepared query lets its statement go before a new database name.
  query.Prepare();
  query.SetDatabaseName(Folder() + "/");
  EXPECT_FALSE(query.Prepared());
  EXPECT_EQ(query.Database(), nullptr);
}

TEST_F(QueryDatabaseTest, StatementsRunInTheDatabasesTransaction) {
  TComponent owner(nullptr);
  auto* database = new TTesselDatabase(&owner);
  database->SetDatabaseName("Work");
  database->SetDirectory(Folder());
  database->Open();

  TTesselQuery insert(nullptr);
  insert.SetDatabaseName("Work");
  insert.SetSQL("INSERT INTO NAMES (NAME) VALUES (:N)");
  TTesselQuery count(nullptr);
  count.SetDatabaseName("Work");
  count.SetSQL("SELECT NAME FROM NAMES");

  database->StartTransaction();
  insert.ParamByName("N").SetAsString("gone");
  insert.ExecSQL();
  database->Rollback();
  database->StartTransaction();
  insert.ParamByName("N").SetAsString("kept");
  insert.ExecSQL();
  database->Commit();

  count.Open();
  EXPECT_EQ(count.RecordCount(), 1);
  EXPECT_EQ(count.FieldByName("NAME")->AsString(), "kept");

  // Closing the database closes and unprepares its queries.
  database->Close();
  EXPECT_FALSE(count.Active());
  EXPECT_FALSE(count.Prepared());
}

}  // namespace
}  // namespace norvik
