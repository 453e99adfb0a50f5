// Conditions of number columns against number constants (joined by AND, and
// the per-row check of a join read through an index range) are tested
// straight from the record buffers. They must take the rows the evaluator
// takes: each condition is run as it is and again inside an OR with itself,
// which the evaluator answers, over integer, smallint, word and float
// columns holding nulls, negative and fractional values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"

namespace norvik::test {
namespace {

class SelectNumberConditions : public SelectTest {
 protected:
  SelectNumberConditions() {
    CreateTable("NUMS",
                {Field("ID", kFieldInteger), Field("I", kFieldInteger), Field("S", kFieldSmallInt),
                 Field("W", kFieldWord), Field("F", kFieldFloat)},
                {KeyOn("", {1}, true)});
    std::vector<std::vector<TCell>> Rows;
    for (std::int32_t Id = 1; Id <= 24; ++Id) {
      // Every fifth value of a column is null; the others spread below and above zero.
      const auto Value = [&](int Column) -> TCell {
        if ((Id + Column) % 5 == 0) return std::nullopt;
        return static_cast<std::int32_t>(Id * 3 - 30 + Column);
      };
      TCell Word = Value(2);
      if (Word) Word = std::abs(std::get<std::int32_t>(*Word));
      const TCell Float = (Id + 3) % 5 == 0 ? TCell{} : TCell{Id * 1.25 - 12.5};
      Rows.push_back({Id, Value(0), Value(1), Word, Float});
    }
    Insert("NUMS", Rows);
    // Join targets: K indexed (its records found by key), LID unique.
    CreateTable("LINES",
                {Field("LID", kFieldInteger), Field("K", kFieldInteger), Field("Q", kFieldFloat)},
                {KeyOn("", {1}, true), KeyOn("ByK", {2})});
    std::vector<std::vector<TCell>> Lines;
    for (std::int32_t Id = 1; Id <= 40; ++Id) {
      Lines.push_back({Id, Id % 7 == 0 ? TCell{} : TCell{Id % 9 - 3}, TCell{Id * 0.5}});
    }
    Insert("LINES", Lines);
    // The same lines under an index of two columns led by the join column.
    CreateTable("PAIRS",
                {Field("LID", kFieldInteger), Field("K", kFieldInteger), Field("Q", kFieldFloat)},
                {KeyOn("", {1}, true), KeyOn("ByKQ", {2, 3})});
    Insert("PAIRS", Lines);
  }
};

TEST_F(SelectNumberConditions, TakeTheRowsTheEvaluatorTakes) {
  const std::vector<std::string> Conditions = {
      "I = 6",
      "I <> 6",
      "I > -3",
      "I >= 0",
      "I < 12",
      "I <= -12",
      "S = 4",
      "S <> 4",
      "S > 10",
      "W >= 20",
      "W < 7",
      "W <> 13",
      "F = 0",
      "F <> 0",
      "F > 2.5",
      "F <= -3.75",
      "I > 2.5",
      "I <= 2.5",
      "I = 3.0",
      "S >= -0.5",
      "W > 6.5",
      "F > 2",
      "F = -10",
      "I > 0 AND S < 20",
      "I <> 0 AND F <> 0 AND W > 3",
      "I >= -9 AND I <= 9 AND S <> 1",
      "ID > 3 AND ID <= 20 AND F < 5",
      "I > 100",
      "I < -100 AND F > 0",
      "F < -1",
      "F >= 1.1",
      "F = 1.25",
  };
  for (const std::string& Condition : Conditions) {
    const std::string Columns = "SELECT ID, I, S, W, F FROM NUMS WHERE ";
    const std::vector<std::string> Compiled = Select(Columns + Condition);
    const std::vector<std::string> Evaluated =
        Select(Columns + "(" + Condition + ") OR (" + Condition + ")");
    ASSERT_FALSE(!Evaluated.empty() && Evaluated.front().rfind("error ", 0) == 0)
        << Evaluated.front();
    EXPECT_EQ(Compiled, Evaluated) << Condition;
  }
  // A null column equals nothing and differs from every value.
  EXPECT_EQ(Select("SELECT ID FROM NUMS WHERE I <> 6").size() +
                Select("SELECT ID FROM NUMS WHERE I = 6").size(),
            24u);
  EXPECT_EQ(Select("SELECT ID FROM NUMS WHERE I >= -1000").size() +
                Select("SELECT ID FROM NUMS WHERE I < -1000").size(),
            24u - 4u);
}

TEST_F(SelectNumberConditions, JoinRangesTakeTheRowsTheEvaluatorTakes) {
  // Each join, and the same join as a cross product whose conditions the
  // evaluator tests (an OR of a condition with itself is not read by key).
  const struct {
    const char* Join;
    const char* Cross;
  } Cases[] = {
      {"SELECT N.ID, L.LID FROM NUMS N JOIN LINES L ON N.I = L.K",
       "SELECT N.ID, L.LID FROM NUMS N, LINES L WHERE N.I = L.K OR N.I = L.K"},
      {"SELECT N.ID, L.LID FROM NUMS N JOIN LINES L ON N.S = L.LID",
       "SELECT N.ID, L.LID FROM NUMS N, LINES L WHERE N.S = L.LID OR N.S = L.LID"},
      {"SELECT N.ID, L.LID, L.Q FROM NUMS N JOIN LINES L ON N.I = L.K WHERE L.Q > 3 AND N.F <> 0",
       "SELECT N.ID, L.LID, L.Q FROM NUMS N, LINES L WHERE L.Q > 3 AND N.F <> 0 AND "
       "(N.I = L.K OR N.I = L.K)"},
      {"SELECT N.ID, L.LID, P.LID FROM NUMS N JOIN LINES L ON N.I = L.K JOIN PAIRS P ON L.K = P.K",
       "SELECT N.ID, L.LID, P.LID FROM NUMS N, LINES L, PAIRS P WHERE (N.I = L.K OR N.I = L.K) AND "
       "(L.K = P.K OR L.K = P.K)"},
      {"SELECT N.ID, P.LID FROM NUMS N JOIN PAIRS P ON N.W = P.K WHERE P.Q < 15",
       "SELECT N.ID, P.LID FROM NUMS N, PAIRS P WHERE P.Q < 15 AND (N.W = P.K OR N.W = P.K)"},
  };
  for (const auto& Case : Cases) {
    const std::vector<std::string> Joined = Select(Case.Join);
    EXPECT_FALSE(Joined.empty()) << Case.Join;
    EXPECT_EQ(Joined, Select(Case.Cross)) << Case.Join;
  }
  // Outer rows without a match (their null keys included) stay, once each.
  const std::vector<std::string> Outer =
      Select("SELECT N.ID, L.LID FROM NUMS N LEFT OUTER JOIN LINES L ON N.I = L.K");
  std::vector<std::string> Want =
      Select("SELECT N.ID, L.LID FROM NUMS N JOIN LINES L ON N.I = L.K");
  for (const std::string& Row : Select("SELECT ID FROM NUMS")) {
    const bool Matched = std::any_of(Want.begin(), Want.end(), [&](const std::string& Joined) {
      return Joined.rfind(Row + "|", 0) == 0;
    });
    if (!Matched) Want.push_back(Row + "|NULL");
  }
  std::sort(Want.begin(), Want.end());
  EXPECT_EQ(Outer, Want);
}

}  // namespace
}  // namespace norvik::test
