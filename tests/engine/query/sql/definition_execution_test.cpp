/*
 * Runs CREATE, ALTER and DROP statements through the engine and compares the table structures,
 * records and error texts that result with literal expectations. Each test gets its own folder and
 * a runner on it; a run yields "ok" or the engine's error text, and a description read back yields
 * the structure or, again, the error. ALTER TABLE is checked at two levels: a helper parses the
 * statement and builds the new structure without executing it, and later tests execute such
 * statements and look at the rows. Within a test the statements share one folder, so later checks
 * depend on the tables earlier ones left behind.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/query/sql/definition_restructure.h"
#include "engine/query/sql/sql_model_dump.h"
#include "engine/query/sql/sql_run_fixture.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using sql_test::TSqlRunner;

// The framework constructs a new fixture for each test, so several tests can create a table `t`
// without meeting one another's.
class SqlDefinitionTest : public ::testing::Test {
 protected:
  // Must stay declared before `Sql`: members are initialized in declaration order and the runner's
  // initializer reads this path. Destruction runs in reverse, so the runner is gone before the
  // folder object.
  test::TempDir Dir;
  TSqlRunner Sql{Dir.path().string()};
};

// Table descriptions read back: "name no type/subtype size scale [flags]",
// then the primary slot and the secondary indexes with their field numbers.
TEST_F(SqlDefinitionTest, CreateScriptsGiveTheirDescriptors) {
  struct Case {
    // Run in order; the table has to exist before the index statements that name it.
    std::vector<std::string> Script;
    const char* Table;
    // Selects the memory table of that name rather than the disk table when the description is
    // read.
    bool Memory;
    const char* Described;
  };
  // Reading one line: `dec 5 8/0 0 2` is the fifth column, type 8 with subtype 0, size 0 and scale
  // 2, so the 2 of DECIMAL(10,2) appears as the scale while the size stays 0. VARCHAR(20) puts its
  // length in the size instead. In index `half` the fields are d, nothing, name; the unknown
  // second one stops the list, leaving only field 3 although name exists.
  const Case Cases[] = {
      {{"CREATE TABLE t (id AUTOINC, name VARCHAR(20) DESCRIPTION 'the name' NOT NULL "
        "DEFAULT 'x' CHARCASE UPPER, amt MONEY, d DATE MIN '2000-01-01' MAX '2099-12-31', "
        "dec DECIMAL(10,2), b BLOB(0,1), PRIMARY KEY (id))"},
       "t", false,
       "id 1 6/29 0 0\n"
       "name 2 1/0 20 0 required case=2 default=x description=the name\n"
       "amt 3 7/21 0 0\n"
       "d 4 2/0 0 0 min=2000-01-01 max=2099-12-31\n"
       "dec 5 8/0 0 2\n"
       "b 6 3/22 0 0\n"
       "index <primary>: 1 unique\n"},
      // No primary key clause: records stay in record order.
      {{"CREATE TABLE plain (a SMALLINT, b WORD, c FLOAT, d TIME, e TIMESTAMP, f BOOLEAN)"},
       "plain", false,
       "a 1 5/0 0 0\nb 2 12/0 0 0\nc 3 7/0 0 0\nd 4 10/0 0 0\ne 5 11/0 0 0\nf 6 4/0 0 0\n"
       "no primary index\n"},
      {{"CREATE TABLE MEMORY m (a INTEGER, b CHAR(5), UNIQUE DESC NOCASE PRIMARY KEY (b, a))"},
       "m", true, "a 1 6/0 0 0\nb 2 1/0 5 0\nindex <primary>: 2 1 unique desc nocase\n"},
      // Index options, a case-insensitive column match, and an unknown later
      // column that ends the index's fields before it.
      {{"CREATE TABLE s (k INTEGER, name VARCHAR(10), d DATE, PRIMARY KEY (k))",
        "CREATE UNIQUE DESC NOCASE INDEX byname ON s (NAME, d) COMPRESS FULL",
        "CREATE INDEX half ON s (d, nothing, name) COMPRESS DUPBYTE",
        "CREATE INDEX \"quoted\" ON \"s\" ('name')"},
       "s", false,
       "k 1 6/0 0 0\nname 2 1/0 10 0\nd 3 2/0 0 0\n"
       "index <primary>: 1 unique\n"
       "index byname: 2 3 unique desc nocase compress 3\n"
       "index half: 3 compress 1\n"
       "index quoted: 2\n"},
      {{"CREATE TABLE x (k INTEGER, v INTEGER, PRIMARY KEY (k))", "CREATE INDEX byv ON x (v)",
        "CREATE INDEX byk ON x (k)", "DROP INDEX x.byv", "DROP INDEX x.PRIMARY"},
       "x", false, "k 1 6/0 0 0\nv 2 6/0 0 0\nno primary index\nindex byk: 1\n"},
  };
  // All cases run in the same folder and nothing is dropped between them, so a new case needs a
  // table name not used by the others.
  for (const Case& C : Cases) {
    EXPECT_EQ(Sql.RunScript(C.Script), "ok");
    // Only the script's first statement labels a failure, which is enough to identify the case
    // because it names the table.
    EXPECT_EQ(Sql.Describe(C.Table, C.Memory), C.Described) << C.Script.front();
  }
}

TEST_F(SqlDefinitionTest, DropTableRemovesDiskAndMemoryTables) {
  // The two tables named `t` have different columns, a on disk and b in memory, so a description
  // shows at once which of them was reached.
  ASSERT_EQ(Sql.RunScript({"CREATE TABLE t (a INTEGER)", "CREATE TABLE MEMORY t (b INTEGER)",
                           "INSERT INTO t VALUES (1)"}),
            "ok");
  // The memory table of the same name is another table.
  EXPECT_EQ(Sql.Describe("t", true), "b 1 6/0 0 0\nno primary index\n");
  // The values differ too: 5 goes to memory while disk already holds 1, so a row sent to the wrong
  // table would show in the two checks below.
  EXPECT_EQ(Sql.Run("INSERT INTO MEMORY t VALUES (5)"), "ok");
  EXPECT_EQ(Sql.Rows("t", true), (std::vector<std::string>{"5"}));
  EXPECT_EQ(Sql.Rows("t"), (std::vector<std::string>{"1"}));
  // Without the MEMORY keyword only the disk table goes; the description after it proves that the
  // memory table survived.
  EXPECT_EQ(Sql.Run("DROP TABLE t"), "ok");
  EXPECT_FALSE(Sql.Directory().TableExists("t", false));
  EXPECT_EQ(Sql.Describe("t", true), "b 1 6/0 0 0\nno primary index\n");
  EXPECT_EQ(Sql.Run("DROP TABLE MEMORY t"), "ok");
  // The path in this message has no folder, unlike the errors for missing disk tables, which carry
  // the full folder before the file name.
  EXPECT_EQ(Sql.Describe("t", true), "11010: Invalid path or file name for table 't.DAT'");
  // A table written with its folder is that folder's table.
  ASSERT_EQ(Sql.Run("CREATE TABLE \"" + Dir.file("w") + "\" (a INTEGER)"), "ok");
  // The folder written in the statement is the one the runner's directory covers, so the table is
  // found there under its bare name `w`.
  EXPECT_TRUE(Sql.Directory().TableExists("w", false));
  EXPECT_EQ(Sql.Run("DROP TABLE \"" + Dir.file("w") + "\""), "ok");
  EXPECT_FALSE(Sql.Directory().TableExists("w", false));
}

TEST_F(SqlDefinitionTest, TableOptionsReachTheTable) {
  ASSERT_EQ(Sql.Run("CREATE TABLE e (a INTEGER DESCRIPTION 'col' BLOB BLOCK SIZE 1024 "
                    "ENCRYPTED WITH 'secret' USER MAJOR VERSION 3 USER MINOR VERSION 7)"),
            "ok");
  // Without its password the table does not open.
  EXPECT_EQ(Sql.Describe("e").substr(0, 6), "10498:");
  // The password belongs to the session, so later opens there, the description and the cursor
  // below, succeed. The refusal above can only be tested before this call.
  Sql.Session().AddPassword("secret");
  EXPECT_EQ(Sql.Describe("e"), "a 1 6/0 0 0 description=col\nno primary index\n");
  // Reads the encryption, block size and version settings straight from an open table, since the
  // description does not print them.
  TDataCursor Cursor(&Sql.Directory());
  Cursor.SetTableName("e");
  Cursor.Open();
  EXPECT_TRUE(Cursor.IsEncrypted());
  EXPECT_EQ(Cursor.GetPassword(), "secret");
  EXPECT_EQ(Cursor.GetBlobBlockSize(), 1024);
  EXPECT_EQ(Cursor.GetUserMajorVersion(), 3);
  EXPECT_EQ(Cursor.GetUserMinorVersion(), 7);
  Cursor.Close(false);
}

// The structure ALTER TABLE hands to the table restructure, read from the
// table open on a cursor: "name no type/subtype size [description]" per field
// in the new order, the indexes, then the table options.
std::string AlteredStructure(TSqlRunner& Sql, const std::string& Alter) {
  // Only parsed here, never executed, so table `t` keeps its structure and the same table can
  // serve one ALTER after another.
  TQueryStatement Statement(&Sql.Directory());
  TDataCursor Cursor(&Sql.Directory());
  std::ostringstream Out;
  // Gives "no error" when the body finishes, otherwise the engine's error text, which the return
  // below passes on in place of a partial listing.
  const std::string Error = sql_test::EngineErrorOf([&] {
    std::int32_t Position = 0;
    Statement.ParseStatement(Alter, Position);
    // Fixed to `t`, whatever table the statement names, so callers must pass an ALTER of `t`.
    Cursor.SetTableName("t");
    Cursor.Open();
    // Needs the cursor open, since the current structure is read from it. The request is held by
    // value and read after the cursor closes.
    const TRestructureRequest Request = BuildAlteredStructure(*Statement.MainQuery, Cursor);
    Cursor.Close(false);
    const TTableDefinition& New = Request.Definition;
    // The list order is the new column order, while FieldNo identifies the column: with `REDEFINE
    // amt AT 1`, amt comes first but still prints 3.
    for (const TFieldDescriptor& Field : New.Fields) {
      // The casts make the values print as numbers; a character-sized type would otherwise be
      // streamed as a character.
      Out << Field.FieldName << " " << Field.FieldNo << " " << int(Field.FieldType) << "/"
          << int(Field.SubType) << " " << int(Field.FieldSize);
      if (!Field.FieldDescription.empty()) Out << " " << Field.FieldDescription;
      if (Field.Required) Out << " required";
      Out << "\n";
    }
    // The primary index comes first with an empty name, hence `index : 1`. After DROP PRIMARY KEY
    // it is still listed, with no fields, as `index :`.
    for (const TIndexDef& Index : New.Indexes) {
      Out << "index " << Index.IndexName << ":";
      for (std::uint16_t Number : Index.FieldNumbers) {
        // Field numbers start at 1, so a zero marks the end of the fields in use.
        if (Number == 0) break;
        Out << " " << Number;
      }
      Out << "\n";
    }
    // Prints language, blob block size, description and version, then the request's own settings.
    // A statement without LAST AUTOINC shows -1 at the end.
    Out << "options: " << New.LanguageId << " " << New.BlobBlockSize << " " << New.Description
        << " " << New.UserMajorVersion << "." << New.UserMinorVersion << " "
        << (Request.NoBackup ? "nobackup " : "") << Request.LastAutoInc;
  });
  return Error == "no error" ? Out.str() : Error;
}

TEST_F(SqlDefinitionTest, AlterBuildsTheNewStructure) {
  ASSERT_EQ(Sql.RunScript({"CREATE TABLE t (id INTEGER, name VARCHAR(20) DESCRIPTION 'who', "
                           "amt MONEY, PRIMARY KEY (id) DESCRIPTION 'tbl' BLOB BLOCK SIZE 2048 "
                           "USER MAJOR VERSION 2 USER MINOR VERSION 5)",
                           "CREATE INDEX byname ON t (name)"}),
            "ok");
  // The options line expected when the statement writes none of its own: block size 2048,
  // description `tbl` and version 2.5 from the CREATE above.
  const std::string Kept = "options: 0 2048 tbl 2.5 -1";
  struct Case {
    const char* Alter;
    std::string Structure;
  };
  // Numbers are not reused within a statement. The table has fields 1 to 3, so the first `ADD x`
  // takes 4, DROP x discards it, and the second `ADD x` gets 5.
  const Case Cases[] = {
      {"ALTER TABLE t ADD c INTEGER AT 1",
       "c 4 6/0 0\nid 1 6/0 0\nname 2 1/0 20 who\namt 3 7/21 0\nindex : 1\n"
       "index byname: 2\n" + Kept},
      // A column dropped and added again is a new field: its number is new.
      {"ALTER TABLE t DROP amt, ADD amt INTEGER NOT NULL",
       "id 1 6/0 0\nname 2 1/0 20 who\namt 4 6/0 0 required\nindex : 1\nindex byname: 2\n" +
           Kept},
      {"ALTER TABLE t ADD x VARCHAR(3), DROP x, ADD x SMALLINT",
       "id 1 6/0 0\nname 2 1/0 20 who\namt 3 7/21 0\nx 5 5/0 0\nindex : 1\n"
       "index byname: 2\n" + Kept},
      // A renaming REDEFINE keeps the field's number, so its values follow it.
      {"ALTER TABLE t REDEFINE name label VARCHAR(30)",
       "id 1 6/0 0\nlabel 2 1/0 30 who\namt 3 7/21 0\nindex : 1\nindex byname: 2\n" + Kept},
      {"ALTER TABLE t REDEFINE name DESCRIPTION 'x'",
       "id 1 6/0 0\nname 2 1/0 20 x\namt 3 7/21 0\nindex : 1\nindex byname: 2\n" + Kept},
      {"ALTER TABLE t REDEFINE amt AT 1",
       "amt 3 7/21 0\nid 1 6/0 0\nname 2 1/0 20 who\nindex : 1\nindex byname: 2\n" + Kept},
      {"ALTER TABLE t DROP PRIMARY KEY",
       "id 1 6/0 0\nname 2 1/0 20 who\namt 3 7/21 0\nindex :\nindex byname: 2\n" + Kept},
      {"ALTER TABLE t REDEFINE PRIMARY KEY (amt, id)",
       "id 1 6/0 0\nname 2 1/0 20 who\namt 3 7/21 0\nindex : 3 1\nindex byname: 2\n" + Kept},
      // Written options replace the table's; the others stay.
      {"ALTER TABLE t ADD z DATE USER MAJOR VERSION 9 LAST AUTOINC 100 NOBACKUP",
       "id 1 6/0 0\nname 2 1/0 20 who\namt 3 7/21 0\nz 4 2/0 0\nindex : 1\n"
       "index byname: 2\noptions: 0 2048 tbl 9.5 nobackup 100"},
  };
  for (const Case& C : Cases) EXPECT_EQ(AlteredStructure(Sql, C.Alter), C.Structure) << C.Alter;
}

// ALTER TABLE keeps the records: values follow their columns through
// renames and moves, a dropped column's values go, an added one starts empty.
TEST_F(SqlDefinitionTest, AlterKeepsTheRecords) {
  ASSERT_EQ(Sql.RunScript({"CREATE TABLE t (id INTEGER, name VARCHAR(20), amt MONEY, "
                           "PRIMARY KEY (id))",
                           "CREATE INDEX byname ON t (name)", "INSERT INTO t VALUES (1, 'a', 2)",
                           "INSERT INTO t VALUES (2, 'b', 3)"}),
            "ok");
  // The columns go from id, name, amt to z, id, n2: z is inserted in front, name is renamed and
  // amt is gone. Row (1, 'a', 2) therefore reads `NULL|1|a`.
  EXPECT_EQ(Sql.Run("ALTER TABLE t ADD z INTEGER AT 1, REDEFINE name n2 VARCHAR(30), DROP amt"),
            "ok");
  EXPECT_EQ(Sql.Rows("t"), (std::vector<std::string>{"NULL|1|a", "NULL|2|b"}));
  // The first clause alone is a plain redefinition; the second is refused because the table
  // already has a primary key.
  EXPECT_EQ(Sql.Run("ALTER TABLE t REDEFINE id SMALLINT, ADD PRIMARY KEY (n2)"),
            "11949: SQL error - Cannot REDEFINE the primary key using the ADD keyword");
  // Narrows n2 from 30 characters to 1. The stored values 'a' and 'b' are one character long, so
  // the rows read the same afterwards.
  EXPECT_EQ(Sql.Run("ALTER TABLE t DROP PRIMARY KEY, REDEFINE n2 CHAR(1)"), "ok");
  EXPECT_EQ(Sql.Rows("t"), (std::vector<std::string>{"NULL|1|a", "NULL|2|b"}));
  // Succeeds because the n2 values kept through both changes are distinct; a repeated value would
  // be refused as a duplicate key.
  EXPECT_EQ(Sql.Run("CREATE UNIQUE INDEX once ON t (n2)"), "ok");
}

// Every failure leaves the table as it was before the statement.
TEST_F(SqlDefinitionTest, ErrorMessages) {
  // Both rows hold 'a' in name on purpose, so that the unique index `names` below fails on a
  // duplicate key.
  ASSERT_EQ(Sql.RunScript({"CREATE TABLE t (id INTEGER, name VARCHAR(20), amt MONEY, "
                           "PRIMARY KEY (id))",
                           "CREATE INDEX byname ON t (name)", "INSERT INTO t VALUES (1, 'a', 2)",
                           "INSERT INTO t VALUES (2, 'a', 3)"}),
            "ok");
  const std::string Before = Sql.Describe("t");
  struct Case {
    const char* Text;
    const char* Error;
  };
  // The temporary folder is only known at run time, so expected texts hold `{}` where the path
  // belongs and the loop fills it in.
  const std::string Folder = Dir.path().string() + "/";
  // The upper limit of AT is the column count before the addition: with three columns `AT 4` is
  // refused, and after `DROP amt` in the same statement the limit is 2. Leaving AT out puts the
  // column last. In index `bad` the unknown column comes first, so no field remains and the index
  // is refused.
  const Case Cases[] = {
      {"CREATE TABLE t (a INTEGER)", "13060: The table 't' already exists"},
      {"CREATE TABLE u (a INTEGER, A INTEGER)",
       "10038: Invalid or duplicate field name 'a' specified for table 'u'"},
      {"CREATE TABLE u (a FOO)",
       "11949: SQL error - SQL data type keyword expected, instead found 'FOO' in table column"},
      {"CREATE TABLE u (a VARCHAR(300))",
       "11949: SQL error - Length argument must be an integer greater than 0 and less than or "
       "equal to 250 in table column"},
      {"CREATE TABLE u (a INTEGER, b BLOB(0,1), PRIMARY KEY (b))",
       "12292: Invalid field type specified for index 'Primary' in table 'u'"},
      // A primary key on no known column is refused, not dropped.
      {"CREATE TABLE u (a INTEGER, PRIMARY KEY (zz))",
       "10026: Invalid key size specified in index 'Primary' for table 'u'"},
      {"CREATE TABLE u (a1 INTEGER, a2 INTEGER, a3 INTEGER, a4 INTEGER, a5 INTEGER, a6 INTEGER, "
       "a7 INTEGER, a8 INTEGER, a9 INTEGER, a10 INTEGER, a11 INTEGER, a12 INTEGER, a13 INTEGER, "
       "a14 INTEGER, a15 INTEGER, a16 INTEGER, a17 INTEGER, PRIMARY KEY (a1, a2, a3, a4, a5, a6, "
       "a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17))",
       "9487: Maximum or minimum limits on number of indexes or fields in an index exceeded in "
       "table 'u'"},
      {"CREATE INDEX byname ON t (amt)",
       "10027: The secondary index 'byname' already exists for table 't'"},
      {"CREATE INDEX bad ON t (nothing, name)",
       "10026: Invalid key size specified in index 'bad' for table 't'"},
      {"CREATE UNIQUE INDEX names ON t (name)",
       "9729: Duplicate key found in index 'names' of table 't'"},
      {"CREATE INDEX x ON nosuch (a)",
       "11010: Invalid path or file name for table '{}nosuch.DAT'"},
      {"DROP TABLE nosuch", "11010: Invalid path or file name for table '{}nosuch.DAT'"},
      {"DROP INDEX t.nosuch",
       "10022: Invalid secondary index name 'nosuch' specified for table 't'"},
      // A bare index name names no table.
      {"DROP INDEX byname", "11010: Invalid path or file name for table '{}.DAT'"},
      {"ALTER TABLE t REDEFINE nosuch INTEGER", "11949: SQL error - Column nosuch not found"},
      {"ALTER TABLE t DROP nosuch", "11949: SQL error - Column nosuch not found"},
      {"ALTER TABLE t ADD z INTEGER AT 4",
       "11949: SQL error - AT column position must be between 1 and 3"},
      {"ALTER TABLE t DROP amt, ADD z INTEGER AT 3",
       "11949: SQL error - AT column position must be between 1 and 2"},
      {"ALTER TABLE t ADD PRIMARY KEY (name)",
       "11949: SQL error - Cannot REDEFINE the primary key using the ADD keyword"},
      {"ALTER TABLE nosuch ADD z INTEGER",
       "11010: Invalid path or file name for table '{}nosuch.DAT'"},
  };
  for (const Case& C : Cases) {
    std::string Expected = C.Error;
    // Replaces only the first placeholder, so an expected text may hold at most one.
    if (const auto At = Expected.find("{}"); At != std::string::npos) {
      Expected.replace(At, 2, Folder);
    }
    EXPECT_EQ(Sql.Run(C.Text), Expected) << C.Text;
    // Compared after each statement, so a failure that altered the structure is reported with the
    // statement that caused it.
    EXPECT_EQ(Sql.Describe("t"), Before) << C.Text;
  }
  // Covers the refused CREATE TABLE u statements together: a failed creation must not leave a
  // table behind.
  EXPECT_FALSE(Sql.Directory().TableExists("u", false));
  EXPECT_EQ(Sql.Rows("t"), (std::vector<std::string>{"1|a|2", "2|a|3"}));
}

}  // namespace
}  // namespace norvik
