// SQL text that no one types but anyone can send: NUL bytes, huge IN lists,
// long OR and concatenation chains. Each either runs in time and memory
// that grow with its length, or is refused with an engine error; none may
// overflow the stack or quietly run something else than was written.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/query/sql/sql_run_fixture.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/expr/run_on_stack.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using sql_test::TSqlRunner;

class SqlHostileText : public ::testing::Test {
 protected:
  // T (ID primary key, NAME) with Count rows: ID 1..Count, NAME "N<ID>".
  void Fill(int Count) {
    ASSERT_EQ(Sql.Run("CREATE TABLE T (ID INTEGER, NAME VARCHAR(12), PRIMARY KEY (ID))"), "ok");
    for (int Id = 1; Id <= Count; ++Id) {
      ASSERT_EQ(Sql.Run("INSERT INTO T (ID, NAME) VALUES (" + std::to_string(Id) + ", 'N" +
                        std::to_string(Id) + "')"),
                "ok");
    }
  }

  std::int32_t Count(const std::string& Text) {
    std::int32_t Rows = -1;
    const std::string Result = Sql.Run(Text, &Rows);
    EXPECT_EQ(Result, "ok") << Text.substr(0, 200);
    return Rows;
  }

  // Runs Text on a small stack (see RunOnStack); its row count.
  std::int32_t CountOnSmallStack(const std::string& Text) {
    std::int32_t Rows = -1;
    expr_test::RunOnStack(kSmallStack, [&] { Rows = Count(Text); });
    return Rows;
  }

  // The first field (the ID) of each record of Table that Filter keeps, in
  // record order.
  std::vector<std::int32_t> FilteredIds(const std::string& Table, const std::string& Filter) {
    TDataCursor Cursor(&Sql.Directory());
    Cursor.SetTableName(Table);
    Cursor.Open();
    TAddFilterOptions Options;
    Options.Expression = Filter;
    Cursor.ActivateFilter(Cursor.AddFilter(Options));
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    std::vector<std::int32_t> Ids;
    Cursor.MoveToBOF();
    while (Cursor.GetNextRecord(Record.data()) == 0) {
      bool IsNull = true;
      std::int32_t Id = 0;
      Cursor.GetField(1, Record.data(), IsNull, reinterpret_cast<std::uint8_t*>(&Id));
      Ids.push_back(Id);
    }
    Cursor.Close(true);
    return Ids;
  }

  static constexpr std::size_t kSmallStack = 1024 * 1024;
  test::TempDir Dir;
  TSqlRunner Sql{Dir.path().string()};
};

// "0, 1, ..., Count - 1"
std::string ValueList(int Count) {
  std::string List;
  for (int I = 0; I < Count; ++I) {
    if (I > 0) List += ", ";
    List += std::to_string(I);
  }
  return List;
}

// First, then Count - 1 terms Term(1) ... each after Operator.
std::string Chain(const std::string& First, const std::string& Operator, int Count,
                  const std::function<std::string(int)>& Term) {
  std::string Text = First;
  for (int I = 1; I < Count; ++I) Text += Operator + Term(I);
  return Text;
}

// A NUL byte would end the text where the tokenizer meets it, so that a
// DELETE ran without its WHERE and a SELECT without its condition.
TEST_F(SqlHostileText, ANulByteAnywhereIsRefused) {
  Fill(6);
  const std::string Refused = "11949: SQL error - SQL statement text cannot contain a NUL character";
  using namespace std::string_literals;
  for (const std::string& Text :
       {"DELETE FROM T\0 WHERE ID = 1"s, "SELECT * FROM T\0 WHERE ID = 1"s,
        "UPDATE T SET NAME = 'x'\0 WHERE ID = 2"s, "SELECT * FROM T WHERE NAME = 'N1\0'"s,
        "DELETE FROM T WHERE ID = 1\0"s}) {
    EXPECT_EQ(Sql.Run(Text), Refused) << Text;
  }
  EXPECT_EQ(Sql.Rows("T").size(), 6u);
  EXPECT_EQ(Sql.Rows("T")[1], "2|N2");
  EXPECT_EQ(Count("SELECT * FROM T WHERE ID = 1"), 1);
}

// The tree walkers of a statement follow an IN list's values one after the
// other instead of recursing from each value to the next: a list of twenty
// thousand values, also in a nested query, in UPDATE and DELETE, runs on a
// small stack.
TEST_F(SqlHostileText, LongInListsRunOnASmallStack) {
  Fill(5);
  const std::string List = ValueList(20000);
  EXPECT_EQ(CountOnSmallStack("SELECT * FROM T WHERE ID IN (" + List + ")"), 5);
  EXPECT_EQ(CountOnSmallStack("SELECT * FROM T WHERE ID IN (SELECT ID FROM T WHERE ID IN (" + List + "))"), 5);
  EXPECT_EQ(CountOnSmallStack("SELECT * FROM T WHERE ID NOT IN (" + List + ")"), 0);
  EXPECT_EQ(CountOnSmallStack("UPDATE T SET NAME = 'U' WHERE ID IN (" + List + ")"), 5);
  EXPECT_EQ(CountOnSmallStack("DELETE FROM T WHERE ID IN (" + List + ")"), 5);
}

// A list of a hundred thousand values gives the rows it names, answered
// from the index (ID, the even ones) or by testing each record (NAME, the
// odd ones, deleted).
TEST_F(SqlHostileText, AHundredThousandValueInListGivesItsRows) {
  Fill(20);
  constexpr int kValues = 100000;
  const auto List = [](const std::function<std::string(int)>& Value) {
    std::string Text = "(";
    for (int I = 0; I < kValues; ++I) Text += (I > 0 ? ", " : "") + Value(I);
    return Text + ")";
  };
  EXPECT_EQ(Count("SELECT * FROM T WHERE ID IN " + List([](int I) { return std::to_string(2 * I); })), 10);
  EXPECT_EQ(Count("DELETE FROM T WHERE NAME IN " + List([](int I) { return "'N" + std::to_string(2 * I + 1) + "'"; })),
            10);
  const std::vector<std::string> Left = Sql.Rows("T");
  ASSERT_EQ(Left.size(), 10u);
  for (std::size_t I = 0; I < Left.size(); ++I) {
    EXPECT_EQ(Left[I], std::to_string(2 * I + 2) + "|N" + std::to_string(2 * I + 2));
  }
}

// A chain of OR or AND is placed in one walk over its terms: each node's
// tables are worked out once, not again at every node above it (which took
// a minute for six thousand terms), and the walk needs no stack per term.
TEST_F(SqlHostileText, LongOrAndAndChainsArePlacedInLinearTime) {
  Fill(5);
  const auto Equal = [](int I) { return "A.ID = " + std::to_string(I); };
  const auto Unequal = [](int I) { return "A.ID <> " + std::to_string(-I); };
  const auto EitherTable = [](int I) { return (I % 2 != 0 ? "B.ID = " : "A.ID = ") + std::to_string(I); };
  const std::string Join = "SELECT A.ID FROM T A, T B WHERE A.ID = B.ID AND ";
  EXPECT_EQ(CountOnSmallStack("SELECT * FROM T A WHERE " + Chain("A.ID = 0", " OR ", 6000, Equal)), 5);
  EXPECT_EQ(CountOnSmallStack(Join + "(" + Chain("A.ID = 0", " OR ", 6000, Equal) + ")"), 5);
  EXPECT_EQ(CountOnSmallStack(Join + "(" + Chain("A.ID = 0", " OR ", 6000, EitherTable) + ")"), 5);
  EXPECT_EQ(CountOnSmallStack(Join + Chain("A.ID > 0", " AND ", 6000, Unequal)), 5);
  // A chain of join conditions between the same two tables.
  EXPECT_EQ(CountOnSmallStack("SELECT A.ID FROM T A, T B WHERE " +
                              Chain("A.ID = B.ID", " AND ", 6000, [](int) { return std::string("A.NAME = B.NAME"); })),
            5);
  // A join's condition seen from its target is copied along the chain
  // without a stack frame per term.
  EXPECT_EQ(CountOnSmallStack(Join + "(" + Chain("A.ID = 0", " OR ", 60000, EitherTable) + ")"), 5);
  EXPECT_EQ(CountOnSmallStack(Join + Chain("A.ID > 0", " AND ", 60000, Unequal)), 5);
  EXPECT_EQ(CountOnSmallStack("DELETE FROM T WHERE " + Chain("ID = 0", " OR ", 6000, [](int I) {
                                return "ID = " + std::to_string(I);
                              })),
            5);
}

// Chains of fifty thousand terms over one column give the rows they name, in
// a statement and as a table's filter: an AND chain keeping every row but the
// ones it excludes, an OR chain naming the odd rows, and a NOT over it.
TEST_F(SqlHostileText, FiftyThousandTermChainsGiveTheirRows) {
  Fill(20);
  constexpr int kTerms = 50000;
  // Excludes 4 and 8 among terms that match no row.
  const std::string And = Chain("ID > 0", " AND ", kTerms, [](int I) {
    return "ID <> " + std::to_string(I == 7 ? 4 : I == 40000 ? 8 : -I);
  });
  const std::string Or = Chain("ID = 1", " OR ", kTerms, [](int I) { return "ID = " + std::to_string(2 * I + 1); });
  EXPECT_EQ(Count("SELECT * FROM T WHERE " + And), 18);
  EXPECT_EQ(Count("SELECT * FROM T WHERE " + Or), 10);
  EXPECT_EQ(Count("SELECT * FROM T WHERE NOT (" + Or + ")"), 10);
  EXPECT_EQ(Count("UPDATE T SET NAME = 'odd' WHERE " + Or), 10);
  EXPECT_EQ(Sql.Rows("T")[2], "3|odd");

  const auto Filtered = [&](const std::string& Filter) { return FilteredIds("T", Filter); };
  const std::vector<std::int32_t> Kept = Filtered(And);
  ASSERT_EQ(Kept.size(), 18u);
  EXPECT_EQ(std::count(Kept.begin(), Kept.end(), 4) + std::count(Kept.begin(), Kept.end(), 8), 0);
  const std::vector<std::int32_t> Odd = Filtered(Or);
  ASSERT_EQ(Odd.size(), 10u);
  for (const std::int32_t Id : Odd) EXPECT_EQ(Id % 2, 1) << Id;
}

// A chain of concatenations is built once into one text, not copied at
// every step: chains of thousands of short texts give their whole text, in a
// condition, inside a function and in UPDATE; a chain whose result would pass
// the longest text is refused before any row is changed.
TEST_F(SqlHostileText, ConcatenationChainsAreBuiltOnce) {
  Fill(5);
  const auto Abc = [](int) { return std::string("'abc'"); };
  std::string Abcs;
  for (int I = 1; I < 20000; ++I) Abcs += "abc";
  EXPECT_EQ(Count("SELECT * FROM T WHERE " + Chain("NAME", " || ", 20000, Abc) + " = 'N1" + Abcs + "'"), 1);
  std::string Upper = "ABC";
  for (int I = 1; I < 5000; ++I) Upper += "ABC";
  EXPECT_EQ(Count("SELECT ID FROM T WHERE UPPER(" + Chain("'abc'", " || ", 5000, Abc) + ") = '" + Upper + "'"), 5);
  EXPECT_EQ(Count("UPDATE T SET NAME = 'x' WHERE " + Chain("NAME", " || ", 5000, Abc) + " = 'N2" + Abcs.substr(0, 3 * 4999) + "'"), 1);
  EXPECT_EQ(Sql.Rows("T")[1], "2|x");

  const std::string Half(9 * 1024 * 1024, 'x');
  const std::string Refused = "Result of concatenation is longer than 16777216 bytes";
  EXPECT_NE(Sql.Run("UPDATE T SET NAME = 'y' WHERE NAME || '" + Half + "' || '" + Half + "' <> ''").find(Refused),
            std::string::npos);
  EXPECT_EQ(Sql.Rows("T")[0], "1|N1");
  std::string Long = "N1";
  for (int I = 1; I < 50; ++I) Long += "abc";
  EXPECT_EQ(Count("SELECT * FROM T WHERE " + Chain("NAME", " || ", 50, Abc) + " = '" + Long + "'"), 1);
}

// Long runs of one column compared with integers (`N = 1 OR N = 2 ...`,
// `N <> 1 AND N <> 2 ...`) are kept as one list of values: they give exactly
// the rows of the comparisons written, with NULLs (a NULL equals no integer
// and differs from each), under NOT, beside other columns' terms, over a
// float column and through a correlation name, in SELECT, UPDATE and a
// table's filter alike.
TEST_F(SqlHostileText, LongComparisonRunsGiveTheRowsOfTheirComparisons) {
  ASSERT_EQ(Sql.Run("CREATE TABLE U (ID INTEGER, N INTEGER, F FLOAT, M INTEGER, PRIMARY KEY (ID))"), "ok");
  // N: NULL on every fifth row, else -3..3; F: ID / 2.
  const auto NOf = [](int Id) { return Id % 5 == 0 ? std::optional<int>() : std::optional<int>(Id % 7 - 3); };
  constexpr int kRows = 30;
  for (int Id = 1; Id <= kRows; ++Id) {
    const std::optional<int> N = NOf(Id);
    ASSERT_EQ(Sql.Run("INSERT INTO U (ID, N, F, M) VALUES (" + std::to_string(Id) + ", " +
                      (N ? std::to_string(*N) : std::string("NULL")) + ", " + std::to_string(Id / 2.0) + ", 0)"),
              "ok");
  }
  const auto Terms = [](const std::string& Left, const std::string& Operator, const std::string& Link, int From,
                        int To) {
    std::string Text;
    for (int K = From; K < To; ++K) {
      if (!Text.empty()) Text += Link;
      Text += Left + Operator + std::to_string(K);
    }
    return Text;
  };
  const auto Where = [](const std::function<bool(int, std::optional<int>)>& Keep, const auto& NOfRow) {
    std::set<int> Ids;
    for (int Id = 1; Id <= kRows; ++Id) {
      if (Keep(Id, NOfRow(Id))) Ids.insert(Id);
    }
    return Ids;
  };
  const auto InRange = [](std::optional<int> N, int From, int To) { return N && *N >= From && *N < To; };
  struct TCase {
    std::string Condition;
    std::set<int> Ids;
    bool Filter;  // also as a table's filter
  };
  const std::vector<TCase> Cases = {
      {Terms("N", " = ", " OR ", -200, 2), Where([&](int, auto N) { return InRange(N, -200, 2); }, NOf), true},
      {Terms("N", " <> ", " AND ", -1, 300), Where([&](int, auto N) { return !InRange(N, -1, 300); }, NOf), true},
      {"NOT (" + Terms("N", " = ", " OR ", 0, 200) + ")",
       Where([&](int, auto N) { return !InRange(N, 0, 200); }, NOf), true},
      // A run broken by another column's term, then taken up again.
      {Terms("N", " = ", " OR ", 100, 200) + " OR ID = 30 OR N = 3 OR " + Terms("N", " = ", " OR ", -2, 100),
       Where([&](int Id, auto N) { return Id == 30 || InRange(N, -2, 200); }, NOf), true},
      {"ID > 10 AND " + Terms("N", " <> ", " AND ", 1, 100),
       Where([&](int Id, auto N) { return Id > 10 && !InRange(N, 1, 100); }, NOf), true},
      // Integers against a float column: 0.5 steps match no integer.
      {Terms("F", " = ", " OR ", 0, 200), Where([&](int Id, auto) { return Id % 2 == 0; }, NOf), true},
      {Terms("X.N", " = ", " OR ", 1, 200), Where([&](int, auto N) { return InRange(N, 1, 200); }, NOf), false},
      // Negative literals written with a sign.
      {"N = -3 OR " + Terms("N", " = -", " OR ", 1000, 1100),
       Where([&](int, auto N) { return N && *N == -3; }, NOf), true},
  };
  for (const TCase& Case : Cases) {
    const std::string Text = Case.Condition.substr(0, 60);
    EXPECT_EQ(Count("SELECT * FROM U X WHERE " + Case.Condition), static_cast<std::int32_t>(Case.Ids.size())) << Text;
    ASSERT_EQ(Sql.Run("UPDATE U SET M = 0"), "ok");
    if (Case.Condition.find("X.") != std::string::npos) continue;
    EXPECT_EQ(Count("UPDATE U SET M = 1 WHERE " + Case.Condition), static_cast<std::int32_t>(Case.Ids.size())) << Text;
    std::set<int> Marked;
    for (const std::string& Row : Sql.Rows("U")) {
      if (Row.substr(Row.rfind('|') + 1) == "1") Marked.insert(std::stoi(Row.substr(0, Row.find('|'))));
    }
    EXPECT_EQ(Marked, Case.Ids) << Text;
    if (!Case.Filter) continue;
    const std::vector<std::int32_t> Filtered = FilteredIds("U", Case.Condition);
    EXPECT_EQ(std::set<int>(Filtered.begin(), Filtered.end()), Case.Ids) << Text;
  }
  // A text column compared with integers is refused, long run or short.
  ASSERT_EQ(Sql.Run("CREATE TABLE S (ID INTEGER, NAME VARCHAR(12), PRIMARY KEY (ID))"), "ok");
  EXPECT_NE(Sql.Run("SELECT * FROM S WHERE " + Terms("NAME", " = ", " OR ", 0, 200)), "ok");
  EXPECT_NE(Sql.Run("SELECT * FROM S WHERE " + Terms("NAME", " = ", " OR ", 0, 2)), "ok");
}

// Long chains of + - and || are one node each (from the 64th step on): over
// a table's rows, with NULLs, in SELECT's result, WHERE, a join and UPDATE,
// they give what their short forms give; a hundred thousand steps give the
// sum and the text they write.
TEST_F(SqlHostileText, LongArithmeticAndConcatenationChainsGiveTheirValues) {
  ASSERT_EQ(Sql.Run("CREATE TABLE U (ID INTEGER, A INTEGER, S INTEGER, F FLOAT, NAME VARCHAR(12), "
                    "PRIMARY KEY (ID))"),
            "ok");
  // A: ID * 1000, NULL on row 3; F: ID / 4; NAME: N<ID>, NULL on row 4.
  for (int Id = 1; Id <= 6; ++Id) {
    const std::string Ids = std::to_string(Id);
    ASSERT_EQ(Sql.Run("INSERT INTO U (ID, A, S, F, NAME) VALUES (" + Ids + ", " +
                      (Id == 3 ? "NULL" : std::to_string(Id * 1000)) + ", 0, " + std::to_string(Id / 4.0) +
                      ", " + (Id == 4 ? "NULL" : "'N" + Ids + "'") + ")"),
              "ok");
  }
  const auto Repeat = [](const std::string& Step, int Count) {
    std::string Text;
    for (int I = 0; I < Count; ++I) Text += Step;
    return Text;
  };
  struct TCase {
    std::function<std::string(int)> Text;
    std::int32_t Rows;
  };
  const std::vector<TCase> Cases = {
      {[&](int N) { return "SELECT ID" + Repeat(" + 0", N) + " AS S FROM U"; }, 6},
      {[&](int N) { return "SELECT * FROM U WHERE A" + Repeat(" + 1 - 1", N) + " > 2500"; }, 3},
      {[&](int N) { return "SELECT * FROM U WHERE F" + Repeat(" + 0.25 - 0.25", N) + " >= 1"; }, 3},
      {[&](int N) { return "SELECT * FROM U WHERE NAME" + Repeat(" || ''", N) + " = 'N2'"; }, 1},
      {[&](int N) { return "SELECT * FROM U WHERE ID" + Repeat(" + ID - ID", N) + " + A > 3000"; }, 3},
      {[&](int N) { return "SELECT * FROM U X, U Y WHERE X.ID = Y.ID" + Repeat(" + 0", N); }, 6},
      {[&](int N) { return "SELECT * FROM U X, U Y WHERE X.ID" + Repeat(" + 0", N) + " = Y.ID + 1"; }, 5},
      {[&](int N) { return "UPDATE U SET S = ID" + Repeat(" + A - A", N) + " WHERE ID < 5"; }, 4},
  };
  for (const TCase& Case : Cases) {
    for (const int N : {2, 40, 50'000}) {
      const std::string Text = Case.Text(N);
      EXPECT_EQ(Count(Text), Case.Rows) << Text.substr(0, 80) << " steps " << 2 * N;
    }
  }
  // The UPDATE's chain is NULL where A is.
  EXPECT_EQ(Sql.Rows("U")[2], "3|NULL|NULL|0.75|N3");
  EXPECT_EQ(Sql.Rows("U")[3], "4|4000|4|1|NULL");
  // An aggregate inside a chain is refused at any length.
  EXPECT_NE(Sql.Run("SELECT SUM(A)" + Repeat(" + 1", 100) + " FROM U").find("Aggregate functions cannot be used"),
            std::string::npos);

  constexpr int kSteps = 99'999;
  ASSERT_EQ(Count("UPDATE U SET S = A" + Repeat(" + 3 - 1", kSteps / 2) + " + 5"), 6);
  EXPECT_EQ(Sql.Rows("U")[0], "1|1000|" + std::to_string(1000 + 2 * (kSteps / 2) + 5) + "|0.25|N1");
  EXPECT_EQ(Sql.Rows("U")[2], "3|NULL|NULL|0.75|N3");
  const std::string Abs = Repeat("ab", kSteps);
  EXPECT_EQ(Count("SELECT ID FROM U WHERE NAME" + Repeat(" || 'ab'", kSteps) + " = 'N5" + Abs + "'"), 1);
}

}  // namespace
}  // namespace norvik
