// A string comparison with a constant ending in '*' (NAME = 'Ba*') is a
// prefix match in a statement's conditions, and <> its negation. Whichever
// way the statement reads the table (an index answers the condition, a
// case-insensitive index cannot, no index at all; the table drives a join,
// is the inner table of one, or the condition is tested on the joined row),
// the condition gives the same rows: those a direct reading of the rule
// gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"

namespace norvik::test {
namespace {

const std::vector<std::optional<std::string>> kPrefixNames = {
    "Ba", "Ba*", "Bat", "bat", "BAT", "Bb", "B", "Ba**", "xBa", "*", "", std::nullopt, "BA", "Bax*"};

// The tables that hold kPrefixNames, by how NAME is indexed.
const char* const kPrefixTables[] = {"PLAIN", "CASED", "NOCASE"};

struct TPrefixCase {
  const char* Condition;  // on the columns of T
  // The rule read directly, for a non-null name.
  bool (*Matches)(const std::string& Name);
  bool NullMatches;
};

bool StartsWith(const std::string& Name, const std::string& Prefix) {
  return Name.compare(0, Prefix.size(), Prefix) == 0;
}
std::string Upper(std::string Text) {
  for (char& C : Text) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return Text;
}

const TPrefixCase kPrefixCases[] = {
    {"T.NAME = 'Ba*'", [](const std::string& N) { return StartsWith(N, "Ba"); }, false},
    {"T.NAME <> 'Ba*'", [](const std::string& N) { return !StartsWith(N, "Ba"); }, true},
    {"T.NAME = 'Ba**'", [](const std::string& N) { return StartsWith(N, "Ba*"); }, false},
    {"T.NAME = 'B*'", [](const std::string& N) { return StartsWith(N, "B"); }, false},
    {"T.NAME <> 'b*'", [](const std::string& N) { return !StartsWith(N, "b"); }, true},
    {"T.NAME = 'Ba'", [](const std::string& N) { return N == "Ba"; }, false},
    {"T.NAME <> 'Ba'", [](const std::string& N) { return N != "Ba"; }, true},
    // A lone '*' leaves no prefix: the text itself is compared.
    {"T.NAME = '*'", [](const std::string& N) { return N == "*"; }, false},
    {"UPPER(T.NAME) = 'BA*'", [](const std::string& N) { return StartsWith(Upper(N), "BA"); }, false},
    {"NOT (T.NAME = 'Ba*')", [](const std::string& N) { return !StartsWith(N, "Ba"); }, true},
    {"T.NAME = 'Ba*' OR T.NAME = 'x*'",
     [](const std::string& N) { return StartsWith(N, "Ba") || StartsWith(N, "x"); }, false},
};

class SelectPrefixPaths : public SelectTest {
 protected:
  SelectPrefixPaths() {
    TIndexDef NoCase = KeyOn("ByName", {2});
    NoCase.CaseInsensitive = true;
    const std::vector<TIndexDef> Indexes[] = {
        {KeyOn("", {1}, true)}, {KeyOn("", {1}, true), KeyOn("ByName", {2})}, {KeyOn("", {1}, true), NoCase}};
    for (std::size_t I = 0; I < std::size(kPrefixTables); ++I) {
      CreateTable(kPrefixTables[I], {Field("ID", kFieldInteger), Field("NAME", kFieldString, 10)}, Indexes[I]);
      std::vector<std::vector<TCell>> Rows;
      for (const auto& Name : kPrefixNames) {
        const auto Id = static_cast<std::int32_t>(Rows.size() + 1);
        Rows.push_back({Id, Name ? TCell(*Name) : TCell()});
      }
      Insert(kPrefixTables[I], Rows);
    }
    // More rows than T, so that T drives a join unless told otherwise.
    CreateTable("BIG", {Field("ID", kFieldInteger)}, {KeyOn("", {1}, true)});
    std::vector<std::vector<TCell>> Big;
    for (std::int32_t Id = 1; Id <= 3 * static_cast<std::int32_t>(kPrefixNames.size()); ++Id) Big.push_back({Id});
    Insert("BIG", Big);
  }

  static std::vector<std::string> Expected(const TPrefixCase& Case) {
    std::vector<std::string> Ids;
    for (std::size_t I = 0; I < kPrefixNames.size(); ++I) {
      // '' is stored as NULL.
      const bool Null = !kPrefixNames[I] || kPrefixNames[I]->empty();
      if (Null ? Case.NullMatches : Case.Matches(*kPrefixNames[I])) Ids.push_back(std::to_string(I + 1));
    }
    std::sort(Ids.begin(), Ids.end());
    return Ids;
  }
};

TEST_F(SelectPrefixPaths, EveryPathGivesTheRowsOfTheRule) {
  for (const TPrefixCase& Case : kPrefixCases) {
    const std::string Condition = Case.Condition;
    const std::vector<std::string> Want = Expected(Case);
    for (const char* Table : kPrefixTables) {
      const std::string T = Table;
      const std::string Statements[] = {
          // One table: an index filter, or the row residual.
          "SELECT T.ID FROM " + T + " T WHERE " + Condition,
          // The driving table of a join: a filter of its cursor.
          "SELECT T.ID FROM " + T + " T, BIG B WHERE T.ID = B.ID AND (" + Condition + ")",
          // The inner table of an inner join: the row residual.
          "SELECT T.ID FROM BIG B, " + T + " T WHERE B.ID = T.ID AND (" + Condition + ") NOJOINOPTIMIZE",
          // Tested on each joined row, beside a condition on the other table.
          "SELECT T.ID FROM BIG B, " + T + " T WHERE B.ID = T.ID AND ((" + Condition + ") OR B.ID < 0)",
          // An ON condition of its table.
          "SELECT T.ID FROM BIG B JOIN " + T + " T ON B.ID = T.ID AND (" + Condition + ")",
          // A nested query.
          "SELECT B.ID FROM BIG B WHERE B.ID IN (SELECT T.ID FROM " + T + " T WHERE " + Condition + ")"};
      for (const std::string& Statement : Statements) {
        EXPECT_EQ(Select(Statement), Want) << Statement;
      }
      // UPDATE and DELETE choose their rows the same way.
      const std::string Update = "UPDATE " + T + " T SET ID = ID WHERE " + Condition;
      statement = std::make_unique<TQueryStatement>(directory);
      std::int32_t Position = 0;
      statement->Parse(Update, Position);
      TDataCursor* Result = nullptr;
      statement->Execute(Result);
      EXPECT_EQ(statement->MainQuery->RowCount, static_cast<std::int32_t>(Want.size())) << Update;
    }
  }
}

// The target of a left outer join keeps its null-extended rows apart from
// the condition: whatever index NAME has, the statement answers alike.
TEST_F(SelectPrefixPaths, OuterJoinTargetsAnswerAlikeByIndex) {
  for (const TPrefixCase& Case : kPrefixCases) {
    std::vector<std::string> First;
    for (const char* Table : kPrefixTables) {
      const std::string Statement = std::string("SELECT B.ID, T.ID FROM BIG B LEFT JOIN ") + Table +
                                    " T ON B.ID = T.ID WHERE " + Case.Condition;
      const std::vector<std::string> Rows = Select(Statement);
      if (Table == kPrefixTables[0]) {
        First = Rows;
        ASSERT_FALSE(First.empty()) << Statement;
      } else {
        EXPECT_EQ(Rows, First) << Statement;
      }
    }
  }
}

}  // namespace
}  // namespace norvik::test
