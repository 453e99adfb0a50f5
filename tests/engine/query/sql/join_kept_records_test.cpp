// Joins whose target has no index on the join columns: the target's records
// are read once per execution and each outer row takes those of its value
// (numbers, dates and times by bucket) or walks them all, testing each with
// the join condition. The rows must be those of the same condition tested on
// every joined row, also with NULLs, repeated values, mixed number types,
// text that differs by case or trailing blanks, outer rows without a match,
// and a target changed by this or another process during or between runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

void KeptJoinRunStatement(TDataDirectory* Directory, const std::string& Text) {
  TQueryStatement Statement(Directory);
  std::int32_t Position = 0;
  Statement.Parse(Text, Position);
  TDataCursor* None = nullptr;
  Statement.Execute(None);
}

class JoinKeptRecords : public SelectTest {
 protected:
  JoinKeptRecords() {
    // Dates are written yyyy-mm-dd, as language 0 reads them.
    session->LanguageID = 0;
    // No index on any joined column; B has as many rows as A, so A drives.
    for (const char* Name : {"A", "B"}) {
      Run(std::string("CREATE TABLE ") + Name +
          " (ID INTEGER, N INTEGER, F FLOAT, S VARCHAR(8), M DECIMAL(10,2), D DATE, PRIMARY KEY (ID))");
    }
    Run("INSERT INTO A VALUES (1, 1, 1.0, 'abc', 1.50, '2024-01-01')");
    Run("INSERT INTO A VALUES (2, 1, 2.5, 'ABC', 2, '2024-01-02')");
    Run("INSERT INTO A VALUES (3, 2, -0.0, 'abc ', NULL, NULL)");
    Run("INSERT INTO A VALUES (4, NULL, NULL, NULL, 3.25, NULL)");
    Run("INSERT INTO A VALUES (5, 7, 9.0, 'zz', 7, '2024-01-05')");
    Run("INSERT INTO B VALUES (10, 1, 1, 'abc', 1.5, '2024-01-01')");
    Run("INSERT INTO B VALUES (11, 2, 2.5, 'Abc', 2.00, '2024-01-02')");
    Run("INSERT INTO B VALUES (12, 2, 0, 'abc ', NULL, NULL)");
    Run("INSERT INTO B VALUES (13, NULL, NULL, NULL, 1.50, '2024-01-02')");
    Run("INSERT INTO B VALUES (14, 9, 1.0000001, 'ABC', 3.25, NULL)");
  }

  void Run(const std::string& Text) { KeptJoinRunStatement(directory, Text); }

  static constexpr const char* kJoin = "SELECT A.ID, B.ID FROM A JOIN B ON A.N = B.N";
};

// Each condition as a join, and the same condition as a test of every
// joined row of the cross product (an OR with another table's test keeps
// it out of the join).
TEST_F(JoinKeptRecords, EveryConditionGivesTheRowsOfTheJoinedRowTest) {
  struct Case {
    const char* condition;
    std::vector<std::string> expected;  // sorted; empty: only the joined-row test
  };
  const Case cases[] = {
      // Repeated values on both sides; the engine's = takes NULL as equal to NULL.
      {"A.N = B.N", {"1|10", "2|10", "3|11", "3|12", "4|13"}},
      // An integer against a float, both ways round; 0 and -0 are equal.
      {"A.N = B.F", {"1|10", "2|10", "4|13"}},
      {"A.F = B.N", {"1|10", "4|13", "5|14"}},
      {"A.F = B.F", {"1|10", "2|11", "3|12", "4|13"}},
      // An integer against a decimal.
      {"A.N = B.M", {"3|11", "4|12"}},
      {"A.M = B.M", {"1|10", "1|13", "2|11", "3|12", "4|14"}},
      {"A.D = B.D", {"1|10", "2|11", "2|13", "3|12", "3|14", "4|12", "4|14"}},
      // Several equalities, and one beside another comparison.
      {"A.N = B.N AND A.F = B.F", {"1|10", "3|12", "4|13"}},
      {"A.N = B.N AND A.ID + 8 < B.ID", {"1|10", "3|12", "4|13"}},
      {"A.N + 1 = B.N", {"1|11", "1|12", "2|11", "2|12", "4|13"}},
      {"A.N < B.N", {}},
      // Text: case and trailing blanks as the engine's = takes them.
      {"A.S = B.S", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    const std::vector<std::string> Joined = Select(std::string("SELECT A.ID, B.ID FROM A JOIN B ON ") + c.condition);
    const std::vector<std::string> Tested =
        Select(std::string("SELECT A.ID, B.ID FROM A, B WHERE (") + c.condition + ") OR A.ID < 0");
    EXPECT_EQ(Joined, Tested);
    if (!c.expected.empty()) {
      EXPECT_EQ(Joined, c.expected);
    }
    // Run again, the target's records are read anew.
    EXPECT_EQ(Select(std::string("SELECT A.ID, B.ID FROM A JOIN B ON ") + c.condition), Joined);
  }
  const std::vector<std::string> Text = Select("SELECT A.ID, B.ID FROM A JOIN B ON A.S = B.S");
  EXPECT_NE(std::find(Text.begin(), Text.end(), "1|10"), Text.end());
  EXPECT_EQ(std::find(Text.begin(), Text.end(), "1|14"), Text.end());  // case matters
}

TEST_F(JoinKeptRecords, OuterJoinsAndCrossProductsKeepTheirRows) {
  EXPECT_EQ(Select("SELECT A.ID, B.ID FROM A LEFT JOIN B ON A.N = B.N"),
            (std::vector<std::string>{"1|10", "2|10", "3|11", "3|12", "4|13", "5|NULL"}));
  EXPECT_EQ(Select("SELECT A.ID, B.ID FROM A LEFT JOIN B ON A.N = B.F"),
            (std::vector<std::string>{"1|10", "2|10", "3|NULL", "4|13", "5|NULL"}));
  // A filter of the target applies before the join.
  EXPECT_EQ(Select("SELECT A.ID, B.ID FROM A JOIN B ON A.N = B.N WHERE B.ID > 11"),
            (std::vector<std::string>{"3|12", "4|13"}));
  EXPECT_EQ(Select("SELECT A.ID, B.ID FROM A, B WHERE A.ID < 3 AND B.N = 2"),
            (std::vector<std::string>{"1|11", "1|12", "2|11", "2|12"}));
  // Three tables: B twice, once by its value and once as a cross product.
  EXPECT_EQ(Select("SELECT A.ID, B.ID, C.ID FROM A, B, B C WHERE A.N = B.N AND C.ID > 13 AND A.ID > 2"),
            (std::vector<std::string>{"3|11|14", "3|12|14", "4|13|14"}));
}

// A WHERE test on the target alone that no index answers is tested on the
// joined rows; where no outer join leads to the target, the records failing
// it are also left out of those kept. Behind an outer join they must stay:
// leaving C's records out would turn A's rows into rows with a null B.
TEST_F(JoinKeptRecords, TestsOnTheTargetAloneKeepTheJoinsRows) {
  EXPECT_EQ(Select("SELECT A.ID, B.ID FROM A JOIN B ON A.N = B.N WHERE B.F + 0 > 0"),
            (std::vector<std::string>{"1|10", "2|10", "3|11"}));
  EXPECT_EQ(Select("SELECT A.ID, B.ID, C.ID FROM A JOIN B ON A.N = B.N JOIN B C ON B.ID = C.ID + 0 "
                   "WHERE C.F IS NULL"),
            (std::vector<std::string>{"4|13|13"}));
  EXPECT_EQ(Select("SELECT A.ID, B.ID, C.ID FROM A LEFT JOIN B ON A.N = B.N JOIN B C ON B.ID = C.ID + 0 "
                   "WHERE C.F IS NULL"),
            (std::vector<std::string>{"4|13|13", "5|NULL|NULL"}));
}

// This process changes the target between outer rows (a progress handler
// may write to a source table): the rows read after the change see it.
TEST_F(JoinKeptRecords, AChangeDuringTheFillIsSeen) {
  statement = std::make_unique<TQueryStatement>(directory);
  std::int32_t Position = 0;
  statement->Parse(kJoin, Position);
  statement->SetProgressHandler([&](std::int32_t Count, std::int32_t, bool&) {
    if (Count == 2) Run("UPDATE B SET N = 7 WHERE ID = 14");
  });
  TDataCursor* Result = nullptr;
  statement->Execute(Result);
  std::vector<std::string> Rows = RowsOf(*Result);
  std::sort(Rows.begin(), Rows.end());
  EXPECT_EQ(Rows, (std::vector<std::string>{"1|10", "2|10", "3|11", "3|12", "4|13", "5|14"}));
}

// Another process changes a join column between two runs of the same
// statement: the second run reads the target's records anew and sees it.
TEST_F(JoinKeptRecords, AnotherProcessChangesTheJoinColumn) {
  // The change comes while this process holds no lock: no waits to shorten.
  ForkedProcess other([Folder = dir.path().string()](StepChannel& Channel) {
    TFileList Registry;
    TDataSession Session(&Registry);
    Session.SetPrivateDir(Folder);
    TDataDirectory* Directory = Session.OpenDirectory("DB", Folder);
    const std::string Text = Channel.Receive();
    Channel.Send(sql_test::EngineErrorOf([&] { KeptJoinRunStatement(Directory, Text); }));
    Session.CloseDirectory(Directory);
  });
  Prepare(kJoin);
  EXPECT_EQ(ExecuteSorted(), (std::vector<std::string>{"1|10", "2|10", "3|11", "3|12", "4|13"}));
  EXPECT_EQ(other.Ask("UPDATE B SET N = 1 WHERE ID = 11"), "no error");
  EXPECT_EQ(ExecuteSorted(), (std::vector<std::string>{"1|10", "1|11", "2|10", "2|11", "3|12", "4|13"}));
  EXPECT_EQ(other.Wait(), 0);
}

}  // namespace
}  // namespace norvik::test
