// The transaction frame of UPDATE, DELETE and INSERT ... SELECT as written in
// SQL: the statement's own transaction and its intermediate commits, the
// caller's transaction, the progress handler's abort, and write failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/query/sql/sql_model_dump.h"
#include "engine/query/sql/sql_run_fixture.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/file_layer.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using sql_test::EngineErrorOf;
using sql_test::TSqlRunner;
using Rows = std::vector<std::string>;

constexpr const char* kDuplicateKeyMessage = "9729: Duplicate key found in index '' of table 't'";

const Rows kFiveRows = {"1|10", "2|20", "3|30", "4|40", "5|50"};

class SqlModifyTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Sql.RunScript({"CREATE TABLE t (k INTEGER, a INTEGER, PRIMARY KEY (k))",
                             "INSERT INTO t VALUES (1, 10)", "INSERT INTO t VALUES (2, 20)",
                             "INSERT INTO t VALUES (3, 30)", "INSERT INTO t VALUES (4, 40)",
                             "INSERT INTO t VALUES (5, 50)"}),
              "ok");
  }
  // The rows in key order: deleted slots are reused, so record order differs.
  Rows Sorted() {
    Rows Result = Sql.Rows("t");
    std::sort(Result.begin(), Result.end(), [](const std::string& A, const std::string& B) {
      return std::stoi(A) < std::stoi(B);
    });
    return Result;
  }
  // Runs Text; "ok" or the error, and the row count.
  std::pair<std::string, std::int32_t> Run(const std::string& Text) {
    std::int32_t RowCount = -1;
    std::string Result = Sql.Run(Text, &RowCount);
    return {Result, RowCount};
  }

  test::TempDir Dir;
  TSqlRunner Sql{Dir.path().string()};
};

// The third record's new key is taken: the failure comes after two rows.
constexpr const char* kFailsAtThirdRow = "UPDATE t SET k = IF(k = 3 THEN 5 ELSE k + 10)";

TEST_F(SqlModifyTransactionTest, OwnTransactionKeepsWhatIntermediateCommitsWrote) {
  using Result = std::pair<std::string, std::int32_t>;
  // Without COMMIT INTERVAL one step holds every row: nothing stays.
  EXPECT_EQ(Run(kFailsAtThirdRow), Result(kDuplicateKeyMessage, 0));
  EXPECT_EQ(Sql.Rows("t"), kFiveRows);
  EXPECT_FALSE(Sql.Directory().InTransaction());
  // Committed every two rows: the first two stay, and the row count says so.
  EXPECT_EQ(Run(std::string(kFailsAtThirdRow) + " COMMIT INTERVAL 2"), Result(kDuplicateKeyMessage, 2));
  EXPECT_EQ(Sql.Rows("t"), (Rows{"11|10", "12|20", "3|30", "4|40", "5|50"}));
  EXPECT_FALSE(Sql.Directory().InTransaction());
  EXPECT_EQ(Run("DELETE FROM t WHERE k > 10 COMMIT INTERVAL 1"), Result("ok", 2));
  EXPECT_EQ(Run("INSERT INTO t SELECT k + 100, a FROM t COMMIT INTERVAL 2"), Result("ok", 3));
  EXPECT_EQ(Sorted(), (Rows{"3|30", "4|40", "5|50", "103|30", "104|40", "105|50"}));
  // The parser refuses an interval below 1 before any row is written.
  EXPECT_EQ(Run("DELETE FROM t COMMIT INTERVAL 0").first,
            "11949: SQL error - COMMIT INTERVAL specified (0) is invalid, it must be greater "
            "than 0");
  EXPECT_EQ(Sql.Rows("t").size(), 6u);
}

TEST_F(SqlModifyTransactionTest, CallersTransactionIsTheCallers) {
  using Result = std::pair<std::string, std::int32_t>;
  TDataDirectory& Directory = Sql.Directory();
  // Without COMMIT INTERVAL the statement commits nothing and undoes nothing.
  Directory.StartTransaction();
  EXPECT_EQ(Run("UPDATE t SET a = 0 WHERE k < 3"), Result("ok", 2));
  EXPECT_EQ(Run(kFailsAtThirdRow), Result(kDuplicateKeyMessage, 2));
  EXPECT_TRUE(Directory.InTransaction());
  Directory.Rollback();
  EXPECT_EQ(Sql.Rows("t"), kFiveRows);
  // Intermediate commits make the rows so far permanent and leave the
  // caller's transaction open; the caller's rollback takes back the rest.
  Directory.StartTransaction();
  EXPECT_EQ(Run("UPDATE t SET a = a + 1 COMMIT INTERVAL 2"), Result("ok", 5));
  EXPECT_TRUE(Directory.InTransaction());
  EXPECT_EQ(Run("DELETE FROM t WHERE k = 1"), Result("ok", 1));
  Directory.Rollback();
  EXPECT_FALSE(Directory.InTransaction());
  EXPECT_EQ(Sql.Rows("t"), (Rows{"1|11", "2|21", "3|31", "4|41", "5|50"}));
  // The caller's commit keeps what the statements wrote.
  Directory.StartTransaction();
  EXPECT_EQ(Run("DELETE FROM t WHERE a > 30"), Result("ok", 3));
  EXPECT_EQ(Run("INSERT INTO t SELECT k + 10, a FROM t"), Result("ok", 2));
  EXPECT_TRUE(Directory.InTransaction());
  Directory.Commit(true);
  EXPECT_EQ(Sorted(), (Rows{"1|11", "2|21", "11|11", "12|21"}));
}

// The handler sees each row and 100 percent at the end; its abort ends the
// walk after the current row, and the rows done are committed.
TEST_F(SqlModifyTransactionTest, ProgressAbortCommitsTheRowsDone) {
  struct Case {
    const char* Text;
    std::int32_t AbortAt;
    std::vector<std::pair<std::int32_t, std::int32_t>> Reports;
    std::int32_t RowCount;
    Rows After;
  };
  const std::vector<Case> Cases = {
      {"UPDATE t SET a = 0 WHERE k > 1", 2, {{1, 25}, {2, 50}, {4, 100}}, 2,
       {"1|10", "2|0", "3|0", "4|40", "5|50"}},
      // Rows the residual refuses are counted, not written.
      {"DELETE FROM t WHERE a + 0 > 25", 0, {{1, 20}, {2, 40}, {3, 60}, {4, 80}, {5, 100}}, 3,
       {"1|10", "2|20"}},
      {"INSERT INTO t SELECT k * 10, a FROM t", 1, {{1, 20}, {5, 100}}, 1,
       {"1|10", "2|20", "3|30", "4|40", "5|50", "10|10"}},
  };
  for (const Case& C : Cases) {
    Sql.Run("DROP TABLE t");
    SetUp();
    TQueryStatement Statement(&Sql.Directory());
    std::vector<std::pair<std::int32_t, std::int32_t>> Reports;
    Statement.SetProgressHandler([&](std::int32_t Count, std::int32_t Percent, bool& Abort) {
      Reports.emplace_back(Count, Percent);
      Abort = Count == C.AbortAt;
    });
    EXPECT_EQ(EngineErrorOf([&] {
                std::int32_t Position = 0;
                Statement.Parse(C.Text, Position);
                TDataCursor* Result = nullptr;
                Statement.Execute(Result);
              }),
              "no error")
        << C.Text;
    EXPECT_EQ(Reports, C.Reports) << C.Text;
    EXPECT_EQ(Statement.GetRowCount(), C.RowCount) << C.Text;
    EXPECT_FALSE(Sql.Directory().InTransaction());
    EXPECT_EQ(Sql.Rows("t"), C.After) << C.Text;
  }
}

// A statement that fails while its commits are written, at every write in
// turn: afterwards, read through a session that saw no fault, the table
// holds one of the states its intermediate commits reached.
TEST_F(SqlModifyTransactionTest, WriteFailureLeavesTheLastCommittedState) {
  const Rows AllDone = {"1|0", "2|0", "3|0", "4|0", "5|0"};
  const std::set<Rows> Committed = {kFiveRows,
                                    {"1|0", "2|0", "3|30", "4|40", "5|50"},
                                    {"1|0", "2|0", "3|0", "4|0", "5|50"},
                                    AllDone};
  int Failures = 0;
  std::set<Rows> Seen;
  for (int Writes = 0;; ++Writes) {
    SCOPED_TRACE("writes before the failure: " + std::to_string(Writes));
    ASSERT_LT(Writes, 400);
    Sql.Run("DROP TABLE t");
    SetUp();
    std::string Error;
    {
      test::FaultyEnv Env;
      TFileList Registry(Env);
      TDataSession Session(&Registry);
      TDataDirectory* Directory = Session.OpenDirectory("DB", Dir.path().string());
      {
        TQueryStatement Statement(Directory);
        Env.FailWritesAfter = Writes;
        Error = EngineErrorOf([&] {
          std::int32_t Position = 0;
          Statement.Parse("UPDATE t SET a = 0 COMMIT INTERVAL 2", Position);
          TDataCursor* Result = nullptr;
          Statement.Execute(Result);
        });
        Env.FailWritesAfter = -1;
        EXPECT_FALSE(Directory->InTransaction());
      }
      Session.CloseDirectory(Directory);
    }
    const Rows After = Sql.Rows("t");
    EXPECT_EQ(Committed.count(After), 1u) << Error;
    Seen.insert(After);
    if (Error == "no error") {
      EXPECT_EQ(After, AllDone);
      break;
    }
    ++Failures;
  }
  EXPECT_GT(Failures, 0);
  // Failures came before the first commit, between commits and in the last.
  EXPECT_EQ(Seen, Committed);
}

}  // namespace
}  // namespace norvik
