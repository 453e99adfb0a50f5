// Joins written in any FROM order give the rows of the nested loops over all
// tables, or the documented refusal of a table that the join conditions make
// the target of two joins; never other rows, and never a walk that loops.
// Conditions that close a loop are always refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"

namespace norvik::test {
namespace {

constexpr int kTables = 4;
constexpr int kRows = 5;
constexpr const char* kRefusal = "is target of multiple join conditions in WHERE or JOIN clause";

// Table T<k> (1-based) holds rows i = 1..5: A = i, B = (i * k) % 5 + 1, X = 100 k + i.
int ValueOf(int Table, int Row, char Column) {
  switch (Column) {
    case 'A':
      return Row;
    case 'B':
      return (Row * Table) % kRows + 1;
    default:
      return 100 * Table + Row;
  }
}

// T<Left>.<LeftColumn> = T<Right>.<RightColumn>, or, with Right 0, = Value.
struct TEquality {
  int Left;
  char LeftColumn;
  int Right;
  char RightColumn;
  int Value = 0;
};

struct TShape {
  const char* Name;
  int Tables;
  std::vector<TEquality> Conditions;
};

class SelectJoinTree : public SelectTest {
 protected:
  SelectJoinTree() {
    for (int Table = 1; Table <= kTables; ++Table) {
      const std::string Name = "T" + std::to_string(Table);
      CreateTable(Name, {Field("A", kFieldInteger), Field("B", kFieldInteger), Field("X", kFieldInteger)});
      std::vector<std::vector<TCell>> Rows;
      for (int Row = 1; Row <= kRows; ++Row) {
        Rows.push_back({ValueOf(Table, Row, 'A'), ValueOf(Table, Row, 'B'), ValueOf(Table, Row, 'X')});
      }
      Insert(Name, Rows);
    }
  }

  static std::string Sql(const TShape& Shape, const std::vector<int>& From) {
    std::string Text = "SELECT ";
    for (int Table = 1; Table <= Shape.Tables; ++Table) {
      Text += (Table > 1 ? ", T" : "T") + std::to_string(Table) + ".X";
    }
    for (std::size_t I = 0; I < From.size(); ++I) {
      Text += (I == 0 ? " FROM T" : ", T") + std::to_string(From[I]);
    }
    for (std::size_t I = 0; I < Shape.Conditions.size(); ++I) {
      const TEquality& C = Shape.Conditions[I];
      Text += (I == 0 ? " WHERE T" : " AND T") + std::to_string(C.Left) + "." + C.LeftColumn + " = ";
      Text += C.Right == 0 ? std::to_string(C.Value)
                           : "T" + std::to_string(C.Right) + "." + C.RightColumn;
    }
    return Text;
  }

  // The rows of the nested loops over every combination of rows.
  static std::vector<std::string> Expected(const TShape& Shape) {
    std::vector<std::string> Rows;
    std::vector<int> Pick(static_cast<std::size_t>(Shape.Tables) + 1, 1);
    for (;;) {
      const bool Holds = std::all_of(Shape.Conditions.begin(), Shape.Conditions.end(), [&](const TEquality& C) {
        const int Left = ValueOf(C.Left, Pick[C.Left], C.LeftColumn);
        return Left == (C.Right == 0 ? C.Value : ValueOf(C.Right, Pick[C.Right], C.RightColumn));
      });
      if (Holds) {
        std::string Row;
        for (int Table = 1; Table <= Shape.Tables; ++Table) {
          Row += (Table > 1 ? "|" : "") + std::to_string(ValueOf(Table, Pick[Table], 'X'));
        }
        Rows.push_back(Row);
      }
      int Table = 1;
      while (Table <= Shape.Tables && ++Pick[Table] > kRows) Pick[Table++] = 1;
      if (Table > Shape.Tables) break;
    }
    std::sort(Rows.begin(), Rows.end());
    return Rows;
  }
};

TEST_F(SelectJoinTree, EveryFromOrderGivesTheRowsOfTheNestedLoops) {
  const TShape Shapes[] = {
      // A chain written so that raising one table's level once left its own
      // join behind: the walk looped.
      {"chain", 4, {{2, 'A', 1, 'B'}, {3, 'B', 4, 'A'}, {4, 'B', 1, 'A'}, {2, 'A', 0, ' ', 2}}},
      // A chain of three beside a table no condition joins: the chain fell
      // out of the walk and its columns came back empty.
      {"pairs and a cross product", 4, {{3, 'B', 4, 'A'}, {4, 'A', 2, 'A'}, {1, 'A', 0, ' ', 3}}},
      {"star", 4, {{1, 'A', 2, 'B'}, {3, 'A', 1, 'A'}, {4, 'B', 1, 'B'}}},
  };
  for (const TShape& Shape : Shapes) {
    const std::vector<std::string> Rows = Expected(Shape);
    ASSERT_FALSE(Rows.empty()) << Shape.Name;
    std::vector<int> From(static_cast<std::size_t>(Shape.Tables));
    std::iota(From.begin(), From.end(), 1);
    int Answered = 0;
    do {
      const std::string Text = Sql(Shape, From);
      SCOPED_TRACE(Text);
      const std::vector<std::string> Found = Select(Text);
      if (Found.size() == 1 && Found.front().find(kRefusal) != std::string::npos) continue;
      EXPECT_EQ(Found, Rows);
      ++Answered;
    } while (std::next_permutation(From.begin(), From.end()));
    // The written order of the shapes is one the conditions can be laid out in.
    EXPECT_GT(Answered, 0) << Shape.Name;
  }
}

TEST_F(SelectJoinTree, ConditionsThatCloseALoopAreRefused) {
  for (const char* Text : {
           "SELECT T1.X FROM T1, T2, T3 WHERE T1.A = T2.A AND T2.B = T3.B AND T3.A = T1.B",
           "SELECT T1.X FROM T3, T1, T2 WHERE T1.A = T2.A AND T2.B = T3.B AND T3.A = T1.B",
       }) {
    SCOPED_TRACE(Text);
    EXPECT_NE(ErrorOf(Text).find(kRefusal), std::string::npos)
        << ErrorOf(Text);
  }
}

}  // namespace
}  // namespace norvik::test
