#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/query/sql/modification_transaction.h"
#include "engine/query/sql/sql_model_dump.h"
#include "engine/query/sql/sql_run_fixture.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/field_types.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using sql_test::EngineErrorOf;
using sql_test::TSqlRunner;
using Rows = std::vector<std::string>;

class SqlInsertTest : public ::testing::Test {
 protected:
  test::TempDir Dir;
  TSqlRunner Sql{Dir.path().string()};
};

constexpr const char* kDuplicateKey = "9729: Duplicate key found in index '' of table 't'";

constexpr const char* kAllTypes =
    "CREATE TABLE t (k INTEGER, name VARCHAR(5), amt MONEY, d DATE, s SMALLINT, w WORD, "
    "f FLOAT, dec DECIMAL(10,2), b BOOLEAN, tm TIME, ts TIMESTAMP, PRIMARY KEY (k))";

// Each value goes into its column converted to the column's stored form; the
// row read back shows every field as text.
TEST_F(SqlInsertTest, ValuesAreConvertedToTheirColumns) {
  ASSERT_EQ(Sql.Run(kAllTypes), "ok");
  struct Case {
    const char* Insert;
    const char* Row;
  };
  const Case Cases[] = {
      {"INSERT INTO t (k, name, amt, d) VALUES (1, 'abcdefgh', 12.3456, '2001-02-03')",
       "1|abcde|12.3456|2001-02-03|NULL|NULL|NULL|NULL|NULL|NULL|NULL"},
      // '' is NULL; NULL is NULL.
      {"INSERT INTO t (k, name, amt, d) VALUES (2, '', NULL, NULL)",
       "2|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"},
      // Integers into smallint, word, float and decimal; a real into an
      // integer column is cut; money takes an integer.
      {"INSERT INTO t (k, s, w, f, dec, amt) VALUES (3.9, -300, 65535, 7, 3, 10)",
       "3|NULL|10|NULL|-300|65535|7|3|NULL|NULL|NULL"},
      {"INSERT INTO t (k, dec, b, tm, ts) VALUES (4, 3.14159, TRUE, '10:11:12', "
       "'2001-02-03 04:05:06')",
       "4|NULL|NULL|NULL|NULL|NULL|NULL|3.14|True|10:11:12|2001-02-03 04:05:06"},
      // Expressions of constants; integer division gives a float.
      {"INSERT INTO t (k, f, name) VALUES (2 * 2 + 1, 7 / 2, UPPER('ab') || 'c')",
       "5|ABc|NULL|NULL|NULL|NULL|3.5|NULL|NULL|NULL|NULL"},
      // A column written as a string, and a list without columns.
      {"INSERT INTO t ('k', \"name\") VALUES (6, 'q')",
       "6|q|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"},
      {"INSERT INTO t VALUES (7, 'all', 1.5, '2020-01-01', 1, 2, 2.5, 9.99, FALSE, "
       "'00:00:01', '2020-01-01 00:00:00')",
       "7|all|1.5|2020-01-01|1|2|2.5|9.99|False|00:00:01|2020-01-01"},
  };
  Rows Expected;
  for (const Case& C : Cases) {
    std::int32_t RowCount = -1;
    EXPECT_EQ(Sql.Run(C.Insert, &RowCount), "ok") << C.Insert;
    EXPECT_EQ(RowCount, 1) << C.Insert;
    Expected.push_back(C.Row);
  }
  EXPECT_EQ(Sql.Rows("t"), Expected);
}

TEST_F(SqlInsertTest, ErrorMessages) {
  ASSERT_EQ(Sql.Run(kAllTypes), "ok");
  ASSERT_EQ(Sql.Run("INSERT INTO t (k) VALUES (1)"), "ok");
  struct Case {
    const char* Text;
    const char* Error;
  };
  const Case Cases[] = {
      {"INSERT INTO t (k, d) VALUES (2, '2001-13-45')",
       "11949: SQL error - Date, time, or timestamp expression expected, instead found "
       "'2001-13-45' in update values"},
      // A number its column cannot hold is refused, not wrapped.
      {"INSERT INTO t (k, s) VALUES (2, 70000)",
       "11949: SQL error - Type mismatch between column s and constant value 70000 in INSERT "
       "statement"},
      {"INSERT INTO t (k, w) VALUES (2, -1)",
       "11949: SQL error - Type mismatch between column w and constant value -1 in INSERT "
       "statement"},
      {"INSERT INTO t (k, b) VALUES (2, 'x')",
       "11949: SQL error - Type mismatch between column b and constant value 'x' in INSERT "
       "statement"},
      {"INSERT INTO t (nosuch) VALUES (1)",
       "11949: SQL error - Invalid column name 'nosuch' or table correlation name '' specified "
       "in table columns"},
      {"INSERT INTO t (k, name) VALUES (1)",
       "11949: SQL error - The number of values must match the number of table columns"},
      {"INSERT INTO t VALUES (1, 2)",
       "11949: SQL error - The number of values must match the number of table columns"},
      {"INSERT INTO t (k) VALUES (x)",
       "11949: SQL error - Invalid column name 'x' or table correlation name '' specified in "
       "update values"},
      {"INSERT INTO t (k) VALUES (1)", kDuplicateKey},
      // UPDATE values read the target's own columns, and no other.
      {"UPDATE t SET k = x",
       "11949: SQL error - Invalid column name 'x' or table correlation name '' specified in "
       "update values"},
      {"UPDATE t SET nosuch = 1",
       "11949: SQL error - Invalid column name 'nosuch' or table correlation name '' specified "
       "in table columns"},
      {"UPDATE t SET d = '2001-02-30'",
       "11949: SQL error - Date, time, or timestamp expression expected, instead found "
       "'2001-02-30' in update values"},
      {"UPDATE t SET s = k + 70000",
       "11949: SQL error - Type mismatch between column s and constant value k + 70000 in "
       "UPDATE statement"},
      {"INSERT INTO t (k, name) SELECT k FROM t",
       "11949: SQL error - The number of values must match the number of table columns"},
      {"DELETE FROM t WHERE k + 1", "11949: SQL error - WHERE or JOIN clause must be a boolean expression"},
  };
  for (const Case& C : Cases) EXPECT_EQ(Sql.Run(C.Text), C.Error) << C.Text;
  EXPECT_EQ(Sql.Rows("t").size(), 1u);
}

TEST_F(SqlInsertTest, DuplicateKeyLeavesTheRowsBeforeIt) {
  ASSERT_EQ(Sql.Run("CREATE TABLE t (k INTEGER, v VARCHAR(3), PRIMARY KEY (k))"), "ok");
  EXPECT_EQ(Sql.RunScript({"INSERT INTO t VALUES (1, 'a')", "INSERT INTO t VALUES (2, 'b')",
                           "INSERT INTO t VALUES (1, 'c')", "INSERT INTO t VALUES (3, 'd')"}),
            std::string("INSERT INTO t VALUES (1, 'c') -> ") + kDuplicateKey);
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1|a", "2|b"}));
}

// Inside the caller's transaction a statement writes into it and leaves it
// open: the caller's rollback takes the rows back, its commit keeps them.
TEST_F(SqlInsertTest, CallersTransactionStaysOpen) {
  ASSERT_EQ(Sql.Run("CREATE TABLE t (k INTEGER, PRIMARY KEY (k))"), "ok");
  ASSERT_EQ(Sql.Run("INSERT INTO t VALUES (1)"), "ok");
  TDataDirectory& Directory = Sql.Directory();
  Directory.StartTransaction();
  EXPECT_EQ(Sql.Run("INSERT INTO t VALUES (2)"), "ok");
  EXPECT_EQ(Sql.Run("INSERT INTO t VALUES (2)"), kDuplicateKey);
  EXPECT_TRUE(Directory.InTransaction());
  Directory.Rollback();
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1"}));
  Directory.StartTransaction();
  EXPECT_EQ(Sql.Run("INSERT INTO t VALUES (3)"), "ok");
  EXPECT_TRUE(Directory.InTransaction());
  Directory.Commit(true);
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1", "3"}));
}

// The frame of the statements that write many rows, driven row by row.
class StatementTransactionTest : public SqlInsertTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Sql.Run("CREATE TABLE t (k INTEGER, PRIMARY KEY (k))"), "ok");
    Cursor = std::make_unique<TDataCursor>(&Sql.Directory());
    Cursor->SetTableName("t");
    Cursor->Open();
    Statement = std::make_unique<TQueryStatement>(&Sql.Directory());
  }
  void TearDown() override { Cursor->Close(false); }

  TDataQuery& Query() { return *Statement->MainQuery; }
  void SetInterval(std::int32_t Interval) {
    Query().CommitInterval = Interval;
    Query().CommitIntervalGiven = 1;
  }
  // Writes the keys through the frame; "ok" or the error that ended it.
  std::string WriteKeys(const std::vector<std::int32_t>& Keys) {
    return EngineErrorOf([&] {
      TStatementTransaction Frame(Query(), *Cursor);
      std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor->GetRecordSize()));
      for (std::int32_t Key : Keys) {
        Cursor->InitRecord(Record.data());
        Cursor->PutField(1, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Key));
        Cursor->InsertRecord(Record.data());
        Frame.RecordWritten();
      }
      Frame.Finish();
    });
  }

  std::unique_ptr<TDataCursor> Cursor;
  std::unique_ptr<TQueryStatement> Statement;
};

TEST_F(StatementTransactionTest, OwnTransactionKeepsTheLastIntermediateCommit) {
  SetInterval(3);
  EXPECT_EQ(WriteKeys({1, 2, 3, 4, 1, 5}), kDuplicateKey);
  EXPECT_FALSE(Sql.Directory().InTransaction());
  EXPECT_EQ(Query().RowCount, 3);
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1", "2", "3"}));
  EXPECT_EQ(WriteKeys({10, 11}), "no error");
  EXPECT_EQ(Query().RowCount, 2);
  EXPECT_EQ(Sql.Rows("t").size(), 5u);
}

TEST_F(StatementTransactionTest, CallersTransactionOutlivesIntermediateCommits) {
  TDataDirectory& Directory = Sql.Directory();
  Directory.StartTransaction();
  SetInterval(2);
  EXPECT_EQ(WriteKeys({1, 2, 3}), "no error");
  EXPECT_EQ(Query().RowCount, 3);
  EXPECT_TRUE(Directory.InTransaction());
  // Only what came after the last intermediate commit goes back.
  Directory.Rollback();
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1", "2"}));
  // Without COMMIT INTERVAL nothing is committed by the statement.
  Directory.StartTransaction();
  Query().CommitIntervalGiven = 0;
  Query().CommitInterval = 0;
  EXPECT_EQ(WriteKeys({5, 6, 7}), "no error");
  EXPECT_EQ(Query().RowCount, 3);
  EXPECT_TRUE(Directory.InTransaction());
  Directory.Rollback();
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1", "2"}));
}

TEST_F(StatementTransactionTest, IntervalZeroIsRefusedBeforeAnyRow) {
  SetInterval(0);
  EXPECT_EQ(WriteKeys({1}),
            "11949: SQL error - COMMIT INTERVAL specified (0) is invalid, it must be greater "
            "than 0");
  EXPECT_FALSE(Sql.Directory().InTransaction());
  EXPECT_TRUE(Sql.Rows("t").empty());
}

TEST_F(SqlInsertTest, DefaultIntervalFollowsTheRecordSize) {
  // 9 bytes per record and the field's bytes plus one: 100 and 20 bytes.
  const struct {
    const char* Table;
    const char* Create;
    std::int32_t Interval;
  } Cases[] = {{"r100", "CREATE TABLE r100 (v VARCHAR(89))", 2621},
               {"r20", "CREATE TABLE r20 (v VARCHAR(9))", 8191}};
  for (const auto& C : Cases) {
    ASSERT_EQ(Sql.Run(C.Create), "ok");
    TDataCursor Cursor(&Sql.Directory());
    Cursor.SetTableName(C.Table);
    Cursor.Open();
    TQueryStatement Statement(&Sql.Directory());
    {
      TStatementTransaction Frame(*Statement.MainQuery, Cursor);
      EXPECT_EQ(Frame.Interval(), C.Interval) << C.Create;
      EXPECT_TRUE(Frame.OwnTransaction());
    }
    EXPECT_FALSE(Sql.Directory().InTransaction());
    Cursor.Close(false);
  }
}

}  // namespace
}  // namespace norvik

namespace norvik {
namespace {

// The BLOB contents of column Field of a table's records, in record order
// ("NULL" for a null field).
Rows BlobTexts(TSqlRunner& Sql, const std::string& Table, int Field) {
  TDataCursor Cursor(&Sql.Directory());
  Cursor.SetTableName(Table);
  Cursor.Open();
  Rows Texts;
  std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
  Cursor.SwitchToIndexNo(kRecordOrderIndex);
  Cursor.MoveToBOF();
  while (Cursor.GetNextRecord(Record.data()) == 0) {
    const TBlobField Memo{static_cast<std::uint16_t>(Field), Record.data()};
    EXPECT_EQ(Cursor.OpenBlob(Memo, TBlobOwner::Engine, TBlobMode::Read), 0);
    std::uint32_t Size = 0;
    EXPECT_EQ(Cursor.GetBlobSize(Memo, Size), 0);
    std::string Text(Size, '\0');
    std::uint32_t Count = 0;
    if (Size > 0) {
      EXPECT_EQ(Cursor.ReadBlob(Memo, Count, Size, reinterpret_cast<std::uint8_t*>(Text.data()), 0), 0);
    }
    Cursor.FreeBlob(Memo, TBlobOwner::Engine);
    Texts.push_back(Text);
  }
  Cursor.Close(false);
  return Texts;
}

// A BLOB column takes the value's bytes whole; text keeps no terminating
// zero. UPDATE replaces the whole content, also with a shorter value, and
// INSERT ... SELECT copies it.
TEST_F(SqlInsertTest, BlobColumnsTakeTheWholeValue) {
  ASSERT_EQ(Sql.Run("CREATE TABLE t (k INTEGER, memo BLOB(0,1), PRIMARY KEY (k))"), "ok");
  ASSERT_EQ(Sql.Run("INSERT INTO t VALUES (1, 'hello world')"), "ok");
  ASSERT_EQ(Sql.Run("INSERT INTO t VALUES (2, NULL)"), "ok");
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1|<blob>", "2|NULL"}));
  EXPECT_EQ(BlobTexts(Sql, "t", 2), (Rows{"hello world", ""}));
  ASSERT_EQ(Sql.Run("UPDATE t SET memo = 'hi' WHERE k = 1"), "ok");
  EXPECT_EQ(BlobTexts(Sql, "t", 2), (Rows{"hi", ""}));
  ASSERT_EQ(Sql.Run("INSERT INTO t SELECT k + 2, memo FROM t"), "ok");
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1|<blob>", "2|NULL", "3|<blob>", "4|NULL"}));
  EXPECT_EQ(BlobTexts(Sql, "t", 2), (Rows{"hi", "", "hi", ""}));
  ASSERT_EQ(Sql.Run("UPDATE t SET memo = 'a longer text than before' WHERE k = 3"), "ok");
  EXPECT_EQ(BlobTexts(Sql, "t", 2), (Rows{"hi", "", "a longer text than before", ""}));
}

}  // namespace
}  // namespace norvik

namespace norvik {
namespace {

// UPDATE, DELETE and INSERT ... SELECT over a small keyed table.
class SqlModifyTest : public SqlInsertTest {
 protected:
  void SetUp() override { Fill(); }
  void Fill() {
    Sql.Run("DROP TABLE t");
    ASSERT_EQ(Sql.RunScript({"CREATE TABLE t (k INTEGER, a INTEGER, b VARCHAR(5), PRIMARY KEY (k))",
                             "CREATE INDEX ia ON t (a)",
                             "INSERT INTO t VALUES (1, 10, 'p')", "INSERT INTO t VALUES (2, 20, 'q')",
                             "INSERT INTO t VALUES (3, 30, 'r')", "INSERT INTO t VALUES (4, 40, 's')",
                             "INSERT INTO t VALUES (5, 50, 't')"}),
              "ok");
  }
  // Runs Text; the row count (or the error) and the rows after it.
  std::string Outcome(const std::string& Text) {
    std::int32_t RowCount = -1;
    const std::string Result = Sql.Run(Text, &RowCount);
    std::string Line = (Result == "ok" ? std::to_string(RowCount) : Result) + ":";
    for (const std::string& Row : Sql.Rows("t")) Line += " " + Row;
    return Line;
  }
};

TEST_F(SqlModifyTest, StatementsChangeTheRowsTheirConditionNames) {
  struct Case {
    const char* Text;
    const char* Outcome;
  };
  const Case Cases[] = {
      // Conditions answered by the primary index, a secondary index, and
      // record by record; AND/OR across them.
      {"UPDATE t SET a = a + 1 WHERE k > 3", "2: 1|10|p 2|20|q 3|30|r 4|41|s 5|51|t"},
      {"UPDATE t SET b = 'x' WHERE a BETWEEN 20 AND 30", "2: 1|10|p 2|20|x 3|30|x 4|40|s 5|50|t"},
      {"UPDATE t SET a = 0 WHERE b = 'r' OR k = 1", "2: 1|0|p 2|20|q 3|0|r 4|40|s 5|50|t"},
      {"UPDATE t SET b = UPPER(b) WHERE NOT (k IN (2, 4)) AND a < 50",
       "2: 1|10|P 2|20|q 3|30|R 4|40|s 5|50|t"},
      // Every assignment sees the ones before it in the same row.
      {"UPDATE t SET a = k, k = a + 10 WHERE k = 2", "1: 1|10|p 12|2|q 3|30|r 4|40|s 5|50|t"},
      {"UPDATE t SET b = 'y', a = a + 1, b = b || 'z' WHERE k = 2",
       "1: 1|10|p 2|21|yz 3|30|r 4|40|s 5|50|t"},
      {"UPDATE t SET a = a + 1, a = a * 2 WHERE k = 1", "1: 1|22|p 2|20|q 3|30|r 4|40|s 5|50|t"},
      // Changed keys of the index the condition walks: each record once.
      {"UPDATE t SET k = k + 10", "5: 11|10|p 12|20|q 13|30|r 14|40|s 15|50|t"},
      {"UPDATE t SET a = a + 1 WHERE a >= 20", "4: 1|10|p 2|21|q 3|31|r 4|41|s 5|51|t"},
      // A failure part-way takes back the rows written before it.
      {"UPDATE t SET k = k - 1 WHERE k > 1",
       "9729: Duplicate key found in index '' of table 't': 1|10|p 2|20|q 3|30|r 4|40|s 5|50|t"},
      {"UPDATE t SET k = 6 - k WHERE a > 20",
       "9729: Duplicate key found in index '' of table 't': 1|10|p 2|20|q 3|30|r 4|40|s 5|50|t"},
      {"UPDATE t SET a = 1 WHERE k > 9", "0: 1|10|p 2|20|q 3|30|r 4|40|s 5|50|t"},
      {"UPDATE t x SET a = x.k WHERE x.b <> 'p'", "4: 1|10|p 2|2|q 3|3|r 4|4|s 5|5|t"},
      {"DELETE FROM t WHERE a > 20 AND b < 't'", "2: 1|10|p 2|20|q 5|50|t"},
      {"DELETE FROM t WHERE k = 3 OR a = 10", "2: 2|20|q 4|40|s 5|50|t"},
      {"DELETE FROM t", "5:"},
      // INSERT ... SELECT from the target itself: each source row once.
      {"INSERT INTO t SELECT k + 5, a, b FROM t",
       "5: 1|10|p 2|20|q 3|30|r 4|40|s 5|50|t 6|10|p 7|20|q 8|30|r 9|40|s 10|50|t"},
      {"INSERT INTO t SELECT * FROM t WHERE k > 3",
       "9729: Duplicate key found in index '' of table 't': 1|10|p 2|20|q 3|30|r 4|40|s 5|50|t"},
      {"INSERT INTO t (b, k) SELECT b || '!', k * 100 FROM t WHERE a < 30",
       "2: 1|10|p 2|20|q 3|30|r 4|40|s 5|50|t 100|NULL|p! 200|NULL|q!"},
  };
  for (const Case& C : Cases) {
    Fill();
    EXPECT_EQ(Outcome(C.Text), C.Outcome) << C.Text;
  }
}

}  // namespace
}  // namespace norvik

namespace norvik {
namespace {

// A prepared statement runs again with new parameter values, also after a
// run that failed and was rolled back.
TEST_F(SqlModifyTest, PreparedStatementsRunAgain) {
  TQueryStatement Statement(&Sql.Directory());
  std::int32_t Position = 0;
  ASSERT_EQ(EngineErrorOf([&] { Statement.Parse("UPDATE t SET k = ?, b = 'n' WHERE a >= ?", Position); }),
            "no error");
  const auto Run = [&](std::int32_t NewKey, std::int32_t Least) {
    const TParamValue Values[] = {
        {kFieldInteger, 0, 0, false,
         std::string_view(reinterpret_cast<const char*>(&NewKey), sizeof NewKey)},
        {kFieldInteger, 0, 0, false,
         std::string_view(reinterpret_cast<const char*>(&Least), sizeof Least)}};
    return EngineErrorOf([&] {
      Statement.SetParamValues(Values);
      TDataCursor* Result = nullptr;
      Statement.Execute(Result);
    });
  };
  EXPECT_EQ(Run(9, 50), "no error");
  EXPECT_EQ(Statement.GetRowCount(), 1);
  // Two rows cannot both take key 7: the first change goes back too.
  EXPECT_EQ(Run(7, 30), kDuplicateKey);
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1|10|p", "2|20|q", "3|30|r", "4|40|s", "9|50|n"}));
  EXPECT_EQ(Run(8, 40), kDuplicateKey);
  EXPECT_EQ(Run(7, 45), "no error");
  EXPECT_EQ(Statement.GetRowCount(), 1);
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1|10|p", "2|20|q", "3|30|r", "4|40|s", "7|50|n"}));
}

// NOAUTOINC keeps the auto-increment values the statement gives; without it
// they are drawn anew.
TEST_F(SqlInsertTest, NoAutoIncKeepsTheGivenValues) {
  ASSERT_EQ(Sql.RunScript({"CREATE TABLE ai (id AUTOINC, v INTEGER)", "INSERT INTO ai (v) VALUES (1)",
                           "INSERT INTO ai (v) VALUES (2)"}),
            "ok");
  EXPECT_EQ(Sql.Run("INSERT INTO ai SELECT id + 10, v + 10 FROM ai NOAUTOINC"), "ok");
  EXPECT_EQ(Sql.Run("INSERT INTO ai SELECT id + 100, v + 100 FROM ai WHERE v < 10"), "ok");
  EXPECT_EQ(Sql.Run("UPDATE ai SET id = id + 1000 WHERE v = 1 NOAUTOINC"), "ok");
  EXPECT_EQ(Sql.Run("UPDATE ai SET id = 0 WHERE v = 2"), "ok");
  EXPECT_EQ(Sql.Rows("ai"), (Rows{"1001|1", "2|2", "11|11", "12|12", "13|101", "14|102"}));
}

}  // namespace
}  // namespace norvik

namespace norvik {
namespace {

// INSERT ... SELECT from its own target, read live through the table's own
// cursor: each source row is copied once, also into reused slots.
TEST_F(SqlInsertTest, CopyingATableIntoItselfReadsEachRowOnce) {
  ASSERT_EQ(Sql.RunScript({"CREATE TABLE n (v INTEGER)", "INSERT INTO n VALUES (1)",
                           "INSERT INTO n VALUES (2)", "INSERT INTO n VALUES (3)",
                           "INSERT INTO n VALUES (4)", "DELETE FROM n WHERE v = 1"}),
            "ok");
  std::int32_t RowCount = 0;
  EXPECT_EQ(Sql.Run("INSERT INTO n SELECT * FROM n", &RowCount), "ok");
  EXPECT_EQ(RowCount, 3);
  EXPECT_EQ(Sql.Run("INSERT INTO n SELECT v FROM n WHERE v > 2", &RowCount), "ok");
  EXPECT_EQ(RowCount, 4);
  Rows All = Sql.Rows("n");
  std::sort(All.begin(), All.end());
  EXPECT_EQ(All, (Rows{"2", "2", "3", "3", "3", "3", "4", "4", "4", "4"}));
}

}  // namespace
}  // namespace norvik
