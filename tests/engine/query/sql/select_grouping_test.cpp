// Aggregates, GROUP BY, HAVING, DISTINCT, ORDER BY, IN (SELECT ...) and the
// row limit on small tables whose answers are known.

#include <cstring>

#include "engine/query/sql/select_fixture.h"

namespace norvik {
namespace {

class SelectGrouping : public test::SelectTest {
 protected:
  // Journal lines: account, word quantity, debit (money), note.
  void SetUp() override {
    CreateTable("J", {test::Field("ACCT", kFieldInteger), test::Field("QTY", kFieldWord),
                      test::Field("DEBIT", kFieldFloat, 0, kSubTypeMoney),
                      test::Field("NOTE", kFieldString, 8)});
    Insert("J", {{100, 60000, 1.25, std::string("b")},
                 {200, 5, -2.0, std::nullopt},
                 {100, 60000, std::nullopt, std::string("a")},
                 {300, std::nullopt, std::nullopt, std::string("c")},
                 {200, 7, -1.5, std::string("a")}});
  }

  std::vector<std::string> Ordered(const std::string& Text, std::int32_t MaxRowCount = -1) {
    return SelectInOrder(Text, MaxRowCount);
  }

  using Rows = std::vector<std::string>;
};

TEST_F(SelectGrouping, AggregatesPerGroup) {
  struct Case {
    const char* Sql;
    Rows Expected;  // in result order
  };
  const Case Cases[] = {
      // A SUM over a word column is summed in 32 bits.
      {"SELECT ACCT, SUM(QTY) FROM J GROUP BY ACCT", {"100|120000", "200|12", "300|NULL"}},
      {"SELECT ACCT, COUNT(*), COUNT(DEBIT) FROM J GROUP BY ACCT",
       {"100|2|1", "200|2|2", "300|1|0"}},
      {"SELECT ACCT, MIN(DEBIT), MAX(DEBIT) FROM J GROUP BY 1",
       {"100|1.2500|1.2500", "200|-2.0000|-1.5000", "300|NULL|NULL"}},
      // An average of no values is null.
      {"SELECT ACCT, AVG(DEBIT) FROM J GROUP BY ACCT",
       {"100|1.2500", "200|-1.7500", "300|NULL"}},
      // A column that is neither grouped nor aggregated keeps the group's last non-null value.
      {"SELECT ACCT, NOTE FROM J GROUP BY ACCT", {"100|a", "200|a", "300|c"}},
      {"SELECT ACCT, SUM(DEBIT) AS S FROM J GROUP BY ACCT HAVING SUM(DEBIT) < 0", {"200|-3.5000"}},
      {"SELECT ACCT, COUNT(*) FROM J GROUP BY ACCT HAVING ACCT > 100 ORDER BY 1 DESC",
       {"300|1", "200|2"}},
      {"SELECT ACCT, SUM(QTY) AS S FROM J GROUP BY ACCT ORDER BY S DESC",
       {"100|120000", "200|12", "300|NULL"}},
      {"SELECT DISTINCT NOTE FROM J", {"NULL", "a", "b", "c"}},
      {"SELECT DISTINCT ACCT, NOTE FROM J ORDER BY 2, 1",
       {"200|NULL", "100|a", "200|a", "100|b", "300|c"}},
      // Ties keep the order the rows were read in.
      {"SELECT NOTE, ACCT FROM J ORDER BY ACCT DESC", {"c|300", "NULL|200", "a|200", "b|100",
                                                     "a|100"}},
      // Without GROUP BY every column an aggregate: one row, also over no rows.
      {"SELECT COUNT(DEBIT), SUM(QTY), AVG(DEBIT), MAX(ACCT) FROM J WHERE ACCT > 1000",
       {"0|NULL|NULL|NULL"}},
      {"SELECT COUNT(*) FROM J WHERE ACCT > 1000", {"0"}},
      {"SELECT COUNT(*) FROM J WHERE ACCT = 200", {"2"}},
      {"SELECT SUM(QTY), COUNT(*) FROM J", {"120012|5"}},
      {"SELECT ACCT FROM J WHERE ACCT IN (SELECT ACCT FROM J WHERE NOTE = 'a') ORDER BY 1",
       {"100", "100", "200", "200"}},
      {"SELECT ACCT FROM J WHERE ACCT NOT IN (SELECT ACCT FROM J WHERE QTY > 6)", {"300"}},
  };
  for (const Case& Item : Cases) EXPECT_EQ(Ordered(Item.Sql), Item.Expected) << Item.Sql;
}

TEST_F(SelectGrouping, RefusedClauses) {
  const std::pair<const char*, const char*> Cases[] = {
      {"SELECT ACCT, SUM(QTY) FROM J",
       "Invalid use of aggregate function(s), the necessary GROUP BY clause is missing"},
      {"SELECT ACCT, MAX(QTY) FROM J GROUP BY ACCT HAVING SUM(QTY) > 10",
       "Expression in HAVING clause not found in source columns"},
      {"SELECT ACCT, NOTE FROM J ORDER BY 3",
       "Invalid column number '3' specified in ORDER BY clause"},
      {"SELECT ACCT FROM J GROUP BY NOTE",
       "Invalid column name 'NOTE' or table correlation name '' specified in GROUP BY clause"},
      {"SELECT ACCT FROM J HAVING ACCT > 1",
       "A GROUP BY clause must exist in order to use the HAVING clause"},
  };
  for (const auto& [Sql, Message] : Cases) {
    EXPECT_EQ(ErrorOf(Sql), std::string("11949: SQL error - ") + Message) << Sql;
  }
}

TEST_F(SelectGrouping, ResultNamesAndHiddenCountColumns) {
  ASSERT_EQ(Ordered("SELECT COUNT(*), SUM(QTY), AVG(DEBIT), MIN(QTY + 1) FROM J").size(), 1u);
  TDataCursor& Result = *statement->MainQuery->ResultCursor;
  ASSERT_EQ(Result.FieldCount(), 5);
  const char* const Names[] = {"Count Of *", "Sum Of QTY", "Average Of DEBIT", "Min Of Expr",
                               "Sys__Avg__Count5"};
  for (int I = 0; I < 5; ++I) EXPECT_EQ(Result.GetFieldDesc(I + 1).FieldName, Names[I]);
  EXPECT_EQ(Result.GetFieldDesc(5).HiddenColumn, 1);
  EXPECT_EQ(Result.GetFieldDesc(2).FieldType, kFieldInteger);
  EXPECT_EQ(Result.GetFieldDesc(3).FieldType, kFieldFloat);
}

// Money sums stay exact to four decimals however many values are added.
TEST_F(SelectGrouping, MoneySumsAreExact) {
  CreateTable("M", {test::Field("K", kFieldInteger),
                    test::Field("AMT", kFieldFloat, 0, kSubTypeMoney)});
  std::vector<std::vector<test::TCell>> Lines;
  for (int I = 0; I < 20; ++I) Lines.push_back({I % 2, 0.1});
  Insert("M", Lines);
  Ordered("SELECT K, SUM(AMT) FROM M GROUP BY K");
  TDataCursor& Result = *statement->MainQuery->ResultCursor;
  std::vector<std::uint8_t> Record(static_cast<std::size_t>(Result.GetRecordSize()));
  Result.MoveToBOF();
  while (Result.GetNextRecord(Record.data()) == 0) {
    double Sum = 0;
    bool IsNull = true;
    Result.GetField(2, Record.data(), IsNull, reinterpret_cast<std::uint8_t*>(&Sum));
    EXPECT_EQ(Sum, 1.0);  // ten times 0.1 added as doubles is 0.9999999999999999
  }
}

TEST_F(SelectGrouping, MaxRowCountLimitsJoinedRowsBeforeGrouping) {
  EXPECT_EQ(Ordered("SELECT ACCT FROM J", 0), Rows{});
  EXPECT_EQ(Ordered("SELECT ACCT FROM J ORDER BY 1", 2), (Rows{"100", "200"}));
  EXPECT_EQ(Ordered("SELECT ACCT, COUNT(*) FROM J GROUP BY ACCT", 3), (Rows{"100|2", "200|1"}));
}

// A prepared statement runs again with the same answer.
TEST_F(SelectGrouping, ReexecutionGivesTheSameGroups) {
  const Rows First =
      Ordered("SELECT ACCT, SUM(QTY), COUNT(ACCT) FROM J GROUP BY ACCT HAVING COUNT(ACCT) > 1");
  ASSERT_EQ(First, (Rows{"100|120000|2", "200|12|2"}));
  for (int Run = 0; Run < 2; ++Run) {
    TDataCursor* Result = nullptr;
    statement->Execute(Result);
    EXPECT_EQ(RowsOf(*Result), First);
  }
}

// INTO keeps the result as a table that later statements read.
TEST_F(SelectGrouping, IntoKeepsTheResultAsATable) {
  ASSERT_EQ(Ordered("SELECT ACCT, SUM(QTY) AS TOTAL INTO TOTALS FROM J GROUP BY ACCT"),
            (Rows{"100|120000", "200|12", "300|NULL"}));
  statement.reset();
  EXPECT_EQ(Ordered("SELECT ACCT, TOTAL FROM TOTALS WHERE TOTAL < 100"), (Rows{"200|12"}));
}

}  // namespace
}  // namespace norvik
