// UPDATE, DELETE and INSERT against SQLite on the same rows: random
// statements with random conditions run on both, and after each the two
// tables hold the same rows, the row counts agree, and a statement that
// fails (a key taken) fails on both and leaves the rows as they were.
//
// The generator keeps to what both dialects mean alike: no NULLs, text
// within its column's size, and no assignment reads a column that an earlier
// assignment of the same statement changed (this dialect lets it see the new
// value, SQLite the old one), and no changed key may meet another changed
// row's old key (SQLite and this engine change the rows in different orders).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/query/sql/sql_run_fixture.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using Rows = std::vector<std::string>;

// SQLite's copy of the table, as "k|a|b" lines in key order.
class TSqliteTable {
 public:
  TSqliteTable() {
    sqlite3_open(":memory:", &db_);
    Run("CREATE TABLE t (k INTEGER PRIMARY KEY, a INTEGER, b TEXT)");
  }
  ~TSqliteTable() { sqlite3_close(db_); }
  TSqliteTable(const TSqliteTable&) = delete;
  TSqliteTable& operator=(const TSqliteTable&) = delete;

  // False when the statement failed; Changes receives its row count.
  bool Run(const std::string& Sql, int* Changes = nullptr) {
    const bool Ok = sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (Changes != nullptr) *Changes = sqlite3_changes(db_);
    return Ok;
  }
  Rows Lines() {
    sqlite3_stmt* Statement = nullptr;
    sqlite3_prepare_v2(db_, "SELECT k, a, b FROM t ORDER BY k", -1, &Statement, nullptr);
    Rows Result;
    while (sqlite3_step(Statement) == SQLITE_ROW) {
      Result.push_back(std::to_string(sqlite3_column_int64(Statement, 0)) + "|" +
                       std::to_string(sqlite3_column_int64(Statement, 1)) + "|" +
                       reinterpret_cast<const char*>(sqlite3_column_text(Statement, 2)));
    }
    sqlite3_finalize(Statement);
    return Result;
  }

 private:
  sqlite3* db_ = nullptr;
};

const char* const kModificationWords[] = {"a", "ab", "b", "ba", "bca", "c", "A", "AB"};

class TStatementGenerator {
 public:
  explicit TStatementGenerator(unsigned Seed) : random_(Seed) {}

  int Number(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(random_); }
  std::string Word() { return std::string("'") + kModificationWords[Number(0, 7)] + "'"; }

  std::string Condition(int Depth) {
    const int Kind = Number(0, Depth > 0 ? 9 : 6);
    switch (Kind) {
      case 0:
      case 1:
        return "k " + Operator() + " " + std::to_string(Number(-20, 70));
      case 2:
        return "a " + Operator() + " " + std::to_string(Number(-60, 60));
      case 3:
        return "b " + Operator() + " " + Word();
      case 4:
        return "a BETWEEN " + std::to_string(Number(-60, 0)) + " AND " +
               std::to_string(Number(0, 60));
      case 5:
        return "k IN (" + std::to_string(Number(1, 60)) + ", " + std::to_string(Number(1, 60)) +
               ", " + std::to_string(Number(-60, -1)) + ")";
      case 6:
        return Number(0, 1) == 0 ? "a > k" : "a - k " + Operator() + " " + std::to_string(Number(-30, 30));
      case 7:
        return "NOT (" + Condition(Depth - 1) + ")";
      case 8:
        return "(" + Condition(Depth - 1) + ") AND (" + Condition(Depth - 1) + ")";
      default:
        return "(" + Condition(Depth - 1) + ") OR (" + Condition(Depth - 1) + ")";
    }
  }

  std::string Statement() {
    const std::string Where = " WHERE (" + Condition(2) + ")";
    switch (Number(0, 11)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const char* const ToA[] = {"a = a + k", "a = k - a", "a = a - 3", "a = 7"};
        const char* const ToB[] = {"b = UPPER(b)", "b = LOWER(b)", "b = 'cab'"};
        std::string Set = ToA[Number(0, 3)];
        if (Number(0, 1) == 0) Set += std::string(", ") + ToB[Number(0, 2)];
        return "UPDATE t SET " + Set + Where;
      }
      case 4:
      case 5:
        // New keys of the index the walk may use, some of them taken by rows
        // that do not move, so that the outcome does not hang on the order
        // in which the rows are changed.
        return Number(0, 1) == 0 ? "UPDATE t SET k = -k" + Where + " AND k > 0"
                                 : "UPDATE t SET k = k + 100" + Where + " AND k > 0 AND k <= 100";
      case 6: {
        // A few rows at a time, so that the table does not run dry.
        const int Low = Number(-40, 60);
        return "DELETE FROM t" + Where + " AND k BETWEEN " + std::to_string(Low) + " AND " +
               std::to_string(Low + 8);
      }
      case 7:
        return "INSERT INTO t SELECT k + " + std::to_string(Number(20, 60)) + ", a, b FROM t" + Where;
      default:
        return "INSERT INTO t VALUES (" + std::to_string(Number(1, 90)) + ", " +
               std::to_string(Number(-50, 50)) + ", " + Word() + ")";
    }
  }

 private:
  std::string Operator() {
    const char* const Operators[] = {"=", "<>", "<", ">", "<=", ">="};
    return Operators[Number(0, 5)];
  }

  std::mt19937 random_;
};

TEST(SqlModifyDifferential, UpdateDeleteAndInsertAgreeWithSqlite) {
  for (unsigned Seed : {7u, 1234u}) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    test::TempDir Dir;
    sql_test::TSqlRunner Sql(Dir.path().string());
    TSqliteTable Lite;
    ASSERT_EQ(Sql.Run("CREATE TABLE t (k INTEGER, a INTEGER, b VARCHAR(5), PRIMARY KEY (k))"), "ok");
    ASSERT_EQ(Sql.Run("CREATE INDEX ia ON t (a)"), "ok");
    TStatementGenerator Generator(Seed);
    for (int K = 1; K <= 50; ++K) {
      const std::string Insert = "INSERT INTO t VALUES (" + std::to_string(K) + ", " +
                                 std::to_string(Generator.Number(-50, 50)) + ", " +
                                 Generator.Word() + ")";
      ASSERT_EQ(Sql.Run(Insert), "ok");
      ASSERT_TRUE(Lite.Run(Insert));
    }
    int Failed = 0;
    for (int I = 0; I < 120; ++I) {
      const std::string Text = Generator.Statement();
      std::int32_t RowCount = -1;
      const bool Ok = Sql.Run(Text, &RowCount) == "ok";
      int Changes = -1;
      const bool LiteOk = Lite.Run(Text, &Changes);
      ASSERT_EQ(Ok, LiteOk) << Text;
      if (Ok) {
        EXPECT_EQ(RowCount, Changes) << Text;
      } else {
        ++Failed;
      }
      Rows Mine = Sql.Rows("t");
      std::sort(Mine.begin(), Mine.end(), [](const std::string& A, const std::string& B) {
        return std::stoi(A) < std::stoi(B);
      });
      ASSERT_EQ(Mine, Lite.Lines()) << Text;
    }
    // Both sides of the comparison were exercised.
    EXPECT_GT(Failed, 0);
    EXPECT_LT(Failed, 60);
  }
}

}  // namespace
}  // namespace norvik
