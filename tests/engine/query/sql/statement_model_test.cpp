/*
 * Follows a statement object from text to model, through parameter binding and into preparation.
 * ParseStatement only builds the model, so it works with a null directory. Parse goes on to
 * prepare it and then fails for want of a database, and the tests read from the message how far
 * preparation got. Params holds pointers to the placeholder tokens inside the condition and value
 * trees, so a value set through the list shows up in the tree.
 */
#include "engine/query/sql/statement_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/query/sql/sql_model_dump.h"
#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/data_session.h"
#include "engine/storage/field_types.h"

namespace norvik {
namespace {

using sql_test::DumpModel;
using sql_test::DumpTree;
using sql_test::EngineErrorOf;

// Parse both reads the text and prepares the result, so the message can come from either stage.
// The position stays local because the callers look only at the error and at the model left
// behind.
std::string ParseError(TQueryStatement& Statement, std::string_view Text) {
  std::int32_t Position = 0;
  return EngineErrorOf([&] { Statement.Parse(Text, Position); });
}

TEST(SqlStatement, ScriptGoesOnAfterEachSemicolon) {
  TQueryStatement Statement(nullptr);
  const std::string Script = "SELECT * FROM customer;;";
  std::int32_t Position = 0;
  Statement.ParseStatement(Script, Position);
  EXPECT_EQ(Position, 23);  // the second ";", the first token after the statement

  // Two statements read one after the other by one statement object: the
  // second replaces the first.
  const std::string Two = "SELECT a FROM t WHERE b = ?; /* next */ DELETE FROM u WHERE c = ?";
  // ParseStatement adds what it read to the incoming position, so a new script has to start again
  // from 0.
  Position = 0;
  Statement.ParseStatement(Two, Position);
  EXPECT_EQ(Two.substr(static_cast<std::size_t>(Position), 6), "DELETE");
  // The text is the rest of the script, but the position counts from the start of the whole: it
  // goes in as 40, the DELETE is 25 characters long, and it comes out as 65, the length of Two.
  Statement.ParseStatement(std::string_view(Two).substr(static_cast<std::size_t>(Position)),
                           Position);
  EXPECT_EQ(static_cast<std::size_t>(Position), Two.size());
  // One parameter, not two: the ? of the SELECT went away with its query.
  EXPECT_EQ(DumpModel(Statement),
            "DELETE live condition\nsources: u@1\nwhere: (= c ?)\nparams: 1");
}

TEST(SqlStatement, ParametersAreListedInTextOrder) {
  TQueryStatement Statement(nullptr);
  std::int32_t Position = 0;
  Statement.ParseStatement(
      "SELECT a FROM t JOIN u ON t.k = ? WHERE t.b = ? AND t.c IN (SELECT d FROM v WHERE e = ?) "
      "AND t.f BETWEEN ? AND ?",
      Position);
  ASSERT_EQ(Statement.Params.size(), 5u);
  const TExpToken* Where = Statement.MainQuery->Condition.get();
  // AND(on, AND(AND(b = ?, c IN (...)), f BETWEEN ? AND ?))
  const TExpToken* On = Where->Left;
  const TExpToken* B = Where->Right->Left->Left;
  // The lower bound is the Right of the BETWEEN token, and the upper bound hangs on the lower one
  // through Next.
  const TExpToken* Between = Where->Right->Right;
  const TExpToken* Nested = Statement.Queries[1]->Condition.get();
  const std::vector<const TExpToken*> Expected = {On->Right, B->Right, Nested->Right,
                                                  Between->Right, Between->Right->Next};
  for (std::size_t I = 0; I < Expected.size(); ++I) {
    // Pointers are compared, not contents: Params must name the very tokens of the trees. The
    // nested query's ? is third, between those of the outer WHERE, so text order holds across
    // query boundaries.
    EXPECT_EQ(Statement.Params[I], Expected[I]) << I;
  }

  Position = 0;
  Statement.ParseStatement("UPDATE t SET a = ?, b = ? + 1 WHERE c = ?", Position);
  ASSERT_EQ(Statement.Params.size(), 3u);
  EXPECT_EQ(Statement.Params[0], Statement.MainQuery->Values[0]->Expression.get());
  // In b = ? + 1 the placeholder is the left operand of the +, while in a = ? it is the whole
  // expression.
  EXPECT_EQ(Statement.Params[1], Statement.MainQuery->Values[1]->Expression->Left);
  EXPECT_EQ(Statement.Params[2], Statement.MainQuery->Condition->Right);
}

TEST(SqlStatement, ParameterValuesGoToThePlaceholdersInOrder) {
  TQueryStatement Statement(nullptr);
  std::int32_t Position = 0;
  Statement.ParseStatement("SELECT a FROM t WHERE b = ? AND c = ?", Position);
  const std::int32_t Number = 42;
  // An integer is handed over as its four raw bytes in memory, so Number has to outlive the view
  // that points to it.
  const TParamValue Values[] = {
      {kFieldInteger, 0, 0, false,
       std::string_view(reinterpret_cast<const char*>(&Number), sizeof Number)},
      {kFieldString, 0, 0, false, "abc"},
  };
  Statement.SetParamValues(Values);
  EXPECT_EQ(DumpTree(Statement.MainQuery->Condition.get()), "(AND (= b ?:42) (= c ?:'abc'))");
  EXPECT_EQ(Statement.Params[1]->DataSize, 4);  // the text and its terminating zero

  // Fewer values leave the later placeholders as they are.
  const TParamValue Null[] = {{kFieldInteger, 0, 0, true, {}}};
  // The true flag makes b NULL without any data, and the 'abc' of the previous call stays bound to
  // c.
  Statement.SetParamValues(Null);
  EXPECT_EQ(DumpTree(Statement.MainQuery->Condition.get()), "(AND (= b ?:NULL) (= c ?:'abc'))");

  // One value too many: the first is taken, then the error.
  TQueryStatement One(nullptr);
  Position = 0;
  One.ParseStatement("DELETE FROM t WHERE b = ?", Position);
  // The length 2 is spelled out because a view made from the literal alone would end before the
  // zero. A value that already brings its zero still dumps as plain 'x'.
  const TParamValue Two[] = {{kFieldString, 0, 0, false, std::string_view("x\0", 2)},
                             {kFieldString, 0, 0, false, "y"}};
  EXPECT_EQ(EngineErrorOf([&] { One.SetParamValues(Two); }),
            "11949: SQL error - Internal parameter error");
  EXPECT_EQ(DumpTree(One.MainQuery->Condition.get()), "(= b ?:'x')");
}

// The parameters of a failed parse may have gone back to the token pool with
// the trees that held them: the statement forgets them.
TEST(SqlStatement, AFailedParseKeepsNoParameters) {
  TQueryStatement Statement(nullptr);
  std::int32_t Position = 0;
  // The ? is read before the open parenthesis makes the parse fail, so a placeholder had been seen
  // by then.
  EXPECT_NE(EngineErrorOf([&] { Statement.ParseStatement("SELECT a FROM t WHERE b = ? + (", Position); }),
            "no error");
  EXPECT_TRUE(Statement.Params.empty());
  const TParamValue Value[] = {{kFieldString, 0, 0, false, "x"}};
  // With no placeholder left, a single value is already one too many.
  EXPECT_EQ(EngineErrorOf([&] { Statement.SetParamValues(Value); }),
            "11949: SQL error - Internal parameter error");
}

TEST(SqlStatement, PreparationChecksGroupingThenDispatchesByKind) {
  struct Case {
    const char* Text;
    const char* Error;
  };
  // No case has a database, so the message tells which check came first: the HAVING text reports
  // its grouping error and not the missing database.
  const Case Cases[] = {
      {"SELECT SUM(a) FROM t HAVING SUM(a) > 1",
       "11949: SQL error - A GROUP BY clause must exist in order to use the HAVING clause"},
      {"SELECT a FROM t", "11949: SQL error - Internal error: the statement has no database"},
      // Without a database the data-changing and definition units find no table.
      {"INSERT INTO t VALUES (1)",
       "11949: SQL error - No database is given for the statement's tables"},
      {"UPDATE t SET a = 1", "11949: SQL error - No database is given for the statement's tables"},
      {"DELETE FROM t", "11949: SQL error - No database is given for the statement's tables"},
      {"CREATE TABLE t (a INTEGER)",
       "11949: SQL error - No database is given for the statement's tables"},
      {"DROP INDEX t.i", "11949: SQL error - No database is given for the statement's tables"},
  };
  for (const Case& C : Cases) {
    TQueryStatement Statement(nullptr);
    EXPECT_EQ(ParseError(Statement, C.Text), C.Error) << C.Text;
  }

  // DISTINCT is dropped where GROUP BY already yields distinct rows.
  TQueryStatement Grouped(nullptr);
  // This call fails too, and its message is ignored: DISTINCT is cleared before that point, and
  // the model can still be read after the failure.
  ParseError(Grouped, "SELECT DISTINCT a FROM t GROUP BY a");
  EXPECT_EQ(Grouped.MainQuery->Distinct, 0);

  // Nested queries are prepared first: the INSERT's SELECT fails first.
  TQueryStatement Insert(nullptr);
  // Were the INSERT itself prepared first, the message would be the one about the missing
  // database, as for the plain INSERT above.
  EXPECT_EQ(ParseError(Insert, "INSERT INTO t SELECT SUM(a) FROM u HAVING SUM(a) > 0"),
            "11949: SQL error - A GROUP BY clause must exist in order to use the HAVING clause");

  TQueryStatement Select(nullptr);
  std::int32_t Position = 0;
  Select.ParseStatement("SELECT a FROM t", Position);
  TDataCursor* Cursor = nullptr;
  EXPECT_EQ(EngineErrorOf([&] { Select.Execute(Cursor); }),
            "11949: SQL error - The statement was not prepared");
  EXPECT_EQ(Cursor, nullptr);
}

TEST(SqlStatement, CallerSettingsSurviveParsing) {
  TQueryStatement Statement(nullptr);
  Statement.SetRequestLive(true);
  Statement.SetMaxRowCount(10);
  int Reports = 0;
  Statement.SetProgressHandler([&](std::int32_t, std::int32_t, bool& Abort) {
    ++Reports;
    Abort = true;
  });
  std::int32_t Position = 0;
  Statement.ParseStatement("SELECT a INTO r FROM t", Position);
  EXPECT_EQ(Statement.MainQuery->RequestLive, 0);  // INTO wants a result table of its own
  EXPECT_EQ(Statement.MainQuery->MaxRowCount, 10);
  Position = 0;
  Statement.ParseStatement("SELECT a FROM t", Position);
  // This SELECT has no INTO, yet the live request is still off: the next parse does not bring it
  // back.
  EXPECT_EQ(Statement.MainQuery->RequestLive, 0);
  bool Abort = false;
  // The handler was set before both parses and is still reached from the query of the latest one.
  // Its true comes back through the reference, and the count of 1 shows that parsing itself
  // reported nothing.
  Statement.MainQuery->ReportProgress(5, 50, Abort);
  EXPECT_TRUE(Abort);
  EXPECT_EQ(Reports, 1);
}

// Real numbers in a statement are written with the decimal separator of the
// session's language.
using SqlSessionLanguage = test::CursorTest;

TEST_F(SqlSessionLanguage, NumbersUseTheSessionsDecimalSeparator) {
  const auto Where = [&](std::uint16_t Language) {
    // The language has to be set before the parse, because it decides whether the comma in 1,5
    // separates two list items or belongs to one number.
    session->LanguageID = Language;
    TQueryStatement Statement(directory);
    std::int32_t Position = 0;
    Statement.ParseStatement("SELECT a FROM t WHERE b IN (1,5)", Position);
    return DumpTree(Statement.MainQuery->Condition.get());
  };
  EXPECT_EQ(Where(0), "(IN b 1 5)");
  EXPECT_EQ(Where(0x0407), "(IN b 1,5)");  // German: one number, one and a half
}

}  // namespace
}  // namespace norvik
