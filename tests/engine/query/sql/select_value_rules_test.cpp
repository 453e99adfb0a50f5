// Two rules of comparison and rounding that statements keep, whatever reads
// the rows: a constant that a column's type cannot hold is compared by its
// value (QTY >= 17.5 does not take 17), with or without an index on the
// column; ROUND rounds a value's decimal digits half up (2732.85 to one
// place is 2732.9), not the binary number that stands for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"

namespace norvik::test {
namespace {

class SelectValueRules : public SelectTest {
 protected:
  SelectValueRules() {
    // QTY integer, SQ smallint; INDEXED has an index on each, PLAIN none.
    for (const bool Indexed : {true, false}) {
      const std::string Name = Indexed ? "INDEXED" : "PLAIN";
      std::vector<TIndexDef> Indexes = {KeyOn("", {1}, true)};
      if (Indexed) {
        Indexes.push_back(KeyOn("ByQty", {2}));
        Indexes.push_back(KeyOn("BySq", {3}));
      }
      CreateTable(Name, {Field("ID", kFieldInteger), Field("QTY", kFieldInteger), Field("SQ", kFieldSmallInt)},
                  Indexes);
      std::vector<std::vector<TCell>> Rows;
      for (std::int32_t Id = 1; Id <= 20; ++Id) Rows.push_back({Id, Id, Id});
      Insert(Name, Rows);
    }
  }
};

TEST_F(SelectValueRules, ConstantsAreComparedByTheirValueOnEveryPath) {
  const struct {
    const char* Condition;  // {C} is the column
    std::vector<std::string> Ids;
  } Cases[] = {
      {"{C} >= 17.5", {"18", "19", "20"}},
      {"{C} > 17.5", {"18", "19", "20"}},
      {"{C} <= 2.5", {"1", "2"}},
      {"{C} < 2.5", {"1", "2"}},
      {"{C} = 3.9", {}},
      {"{C} <> 3.9 AND {C} < 3", {"1", "2"}},
      {"{C} IN (3.9)", {}},
      {"{C} IN (3.0, 4.5)", {"3"}},
      {"{C} BETWEEN 2.5 AND 4.5", {"3", "4"}},
      {"{C} NOT BETWEEN 1.5 AND 19.5", {"1", "20"}},
      {"{C} >= -0.5 AND {C} < 1.5", {"1"}},
  };
  for (const auto& Case : Cases) {
    std::vector<std::string> Want = Case.Ids;
    std::sort(Want.begin(), Want.end());
    for (const char* Table : {"INDEXED", "PLAIN"}) {
      for (const char* Column : {"QTY", "SQ"}) {
        std::string Condition = Case.Condition;
        for (std::size_t At; (At = Condition.find("{C}")) != std::string::npos;) Condition.replace(At, 3, Column);
        const std::string Statement = std::string("SELECT ID FROM ") + Table + " WHERE " + Condition;
        EXPECT_EQ(Select(Statement), Want) << Statement;
      }
    }
  }
}

TEST_F(SelectValueRules, RoundRoundsTheDecimalDigitsHalfUp) {
  const struct {
    const char* Expression;
    const char* Value;
  } Cases[] = {
      {"ROUND(2732.85 TO 1)", "2732.9000"}, {"ROUND(1.005 TO 2)", "1.0100"}, {"ROUND(0.125 TO 2)", "0.1300"},
      {"ROUND(2.675 TO 2)", "2.6800"},      {"ROUND(2732.84 TO 1)", "2732.8000"},
      {"ROUND(-2732.85 TO 1)", "-2732.9000"}, {"ROUND(2.5)", "3.0000"},
  };
  for (const auto& Case : Cases) {
    const std::string Statement = std::string("SELECT ") + Case.Expression + " FROM PLAIN WHERE ID = 1";
    EXPECT_EQ(Select(Statement), std::vector<std::string>{Case.Value}) << Statement;
  }
}

}  // namespace
}  // namespace norvik::test
