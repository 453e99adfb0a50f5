/*
 * Checks how names in a statement are matched to source tables, columns and result fields. Parse
 * builds the model and gives the main query's source tables open cursors, so that lookups can see
 * real field lists without a full preparation. The tests then ask the query which table a name
 * belongs to, whether an expression spans several tables, and which entry of the select list a
 * name means.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/query/sql/sql_model_dump.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor_fixture.h"

namespace norvik {
namespace {

// Statements whose source tables are opened by hand on two real tables: CUST
// (ID, NAME, NOTE, AMOUNT) and LINES (ID, QTY, NAME).
class SqlNames : public test::CursorTest {
 protected:
  SqlNames() {
    CreateSample("CUST");
    std::vector<TFieldDescriptor> Fields = {test::Field("ID", kFieldInteger),
                                            test::Field("QTY", kFieldInteger),
                                            test::Field("NAME", kFieldString, 10)};
    // Field numbers start at 1, which leaves 0 free to mean the whole table in a lookup. NAME,
    // third in this list, gets 3.
    for (std::size_t I = 0; I < Fields.size(); ++I) {
      Fields[I].FieldNo = static_cast<std::int16_t>(I + 1);
    }
    NewCursor("LINES", true)
        .CreateTable(0, 0, 1, 0, false, "", "", 512, Fields, {test::KeyOn("", {1})}, true, false);
  }

  // Parses Text and opens a cursor for each source table, as preparation will.
  TQueryStatement& Parse(const std::string& Text) {
    // Replacing the statement destroys the previous one, so query references and tokens taken from
    // an earlier call must not be used after this.
    statement = std::make_unique<TQueryStatement>(directory);
    std::int32_t Position = 0;
    statement->ParseStatement(Text, Position);
    for (const auto& Table : statement->MainQuery->SourceTables) {
      Table->Cursor = new TDataCursor(directory);
      // The table is opened by its own name, not by the correlation name: for "lines l" that is
      // lines.
      Table->Cursor->SetTableName(Table->TableName);
      Table->Cursor->Open();
    }
    return *statement;
  }

  std::unique_ptr<TQueryStatement> statement;
};

// Writes a lookup result as correlation name and field number, such as "l:3". The null test comes
// first because a failed lookup has no table to read a name from.
std::string Where(const TColumnSource& Source) {
  if (Source.Table == nullptr) return "none";
  return Source.Table->CorrelationName + ":" + std::to_string(Source.FieldNo);
}

TEST_F(SqlNames, ColumnsFindTheirSourceTable) {
  const TDataQuery& Query = *Parse("SELECT * FROM lines l, cust").MainQuery;
  struct Case {
    const char* Correlation;
    const char* Column;
    const char* Expected;
  };
  // Names match without regard to case, and a table without an alias goes by its table name. A
  // correlation name limits the search to that table: cust.qty finds nothing, although lines has a
  // QTY.
  const Case Cases[] = {
      {"", "NAME", "l:3"},  // in both tables: the first of the list wins
      {"", "amount", "cust:4"},
      {"CUST", "name", "cust:2"},
      {"cust", "qty", "none"},  // the named table lacks it
      {"l", "*", "l:0"},
      {"", "*", "l:0"},
      {"", "", "l:0"},
      {"x", "ID", "none"},
      {"", "missing", "none"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(Where(Query.FindSourceTable(C.Correlation, C.Column)), C.Expected)
        << C.Correlation << "." << C.Column;
  }
  EXPECT_EQ(Query.FindSourceTable("")->CorrelationName, "l");
  EXPECT_EQ(Query.FindSourceTable("CUST")->CorrelationName, "cust");
  EXPECT_EQ(Query.FindSourceTable("y"), nullptr);
}

TEST_F(SqlNames, ExpressionsKnowTheirTablesAndJoinConditions) {
  TDataQuery& Query = *Parse(
      "SELECT * FROM lines l JOIN cust c ON l.id = c.id WHERE l.qty > 1 AND (c.name = l.name OR "
      "l.qty < c.amount) AND NOT (l.id = 3) AND 'QTY' = c.id AND UPPER(name) = 'A'").MainQuery;
  // AND(on, AND(AND(AND(AND(qty > 1, OR), NOT), 'QTY' = c.id), UPPER(name) = 'A'))
  TExpToken* On = Query.Condition->Left;
  // The ANDs group to the left, so the last condition of the text is the right child here and each
  // earlier one lies one Left deeper.
  TExpToken* Rest = Query.Condition->Right;
  TExpToken* Upper = Rest->Right;
  TExpToken* Quoted = Rest->Left->Right;
  TExpToken* Not = Rest->Left->Left->Right;
  TExpToken* Or = Rest->Left->Left->Left->Right;
  TExpToken* Single = Rest->Left->Left->Left->Left;

  // These lookups also write the table and field they find into the column tokens, so they must
  // run before the checks of On->Left and On->Right below.
  EXPECT_TRUE(Query.ExpressionTable(On).Multiple);
  EXPECT_TRUE(Query.IsJoinCondition(On));
  EXPECT_EQ(On->Left->SourceTable, Query.SourceTables[0].get());  // bound on the way
  EXPECT_EQ(On->Right->FieldNo, 1);
  EXPECT_EQ(Query.ExpressionTable(Single).Correlation, "l");
  EXPECT_FALSE(Query.IsJoinCondition(Single));
  // Both branches of the OR compare a column of l with one of c, while the NOT holds a column of l
  // alone.
  EXPECT_TRUE(Query.IsJoinCondition(Or));
  EXPECT_FALSE(Query.IsJoinCondition(Not));
  // A string that names a column counts as its table.
  EXPECT_TRUE(Query.ExpressionTable(Quoted).Multiple);
  EXPECT_EQ(Query.ExpressionTable(Upper).Correlation, "l");  // NAME: the first table
  EXPECT_TRUE(Query.ExpressionTable(Query.Condition.get()).Multiple);
}

TEST_F(SqlNames, ResultColumnsAreFoundByColumnOrResultName) {
  const TDataQuery& Query =
      *Parse("SELECT c.name, SUM(l.qty) total, l.qty AS q, COUNT(c.id) FROM lines l, cust c")
           .MainQuery;
  // Gives the index of the found field in the select list, -1 for no match, and -2 for a field
  // that is not in this query's list.
  const auto Find = [&](bool Aggregates, const char* Column, const char* Correlation) {
    const TResultField* Field = Query.FindResultField(Aggregates, Column, Correlation);
    if (Field == nullptr) return -1;
    for (std::size_t I = 0; I < Query.ResultFields.size(); ++I) {
      if (Query.ResultFields[I].get() == Field) return static_cast<int>(I);
    }
    return -2;
  };
  EXPECT_EQ(Find(false, "NAME", ""), 0);
  EXPECT_EQ(Find(false, "name", "C"), 0);
  // LINES does have a NAME, but the select list takes the column from c.
  EXPECT_EQ(Find(false, "name", "l"), -1);
  EXPECT_EQ(Find(false, "qty", ""), 2);  // the SUM is skipped
  EXPECT_EQ(Find(true, "qty", ""), 1);
  // The flag separates plain columns from aggregates when the column name matches; a match by
  // result name finds the SUM even with false.
  EXPECT_EQ(Find(false, "total", ""), 1);  // by result name
  EXPECT_EQ(Find(false, "q", ""), 2);
  // The id of c occurs only inside COUNT, so a search for plain columns misses it.
  EXPECT_EQ(Find(false, "id", "c"), -1);
  EXPECT_EQ(Find(true, "id", "c"), 3);
}

}  // namespace
}  // namespace norvik
