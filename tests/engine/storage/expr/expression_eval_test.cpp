/*
 * Checks what expression trees evaluate to, on records built in memory. Text is parsed and typed
 * into a tree, the tree is evaluated directly or through the working copy that BuildFilterTree
 * makes, and the result is compared as the text ShowValue gives, so that a wrong type fails as
 * well as a wrong value. The first tests compare with fixed answers. The later ones compare two
 * routes to the same answer: a copy with its source, a compiled form with the node-by-node walk, a
 * long list with short ones. The value from an evaluation, the typed tree and the filter copy are
 * separate things to free, by hand in the earlier tests and through TTokenHolder in the later
 * ones.
 */
#include "engine/storage/expr/expression_eval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/compiled_condition.h"
#include "engine/storage/expr/constant_list.h"
#include "engine/storage/expr/expr_test_support.h"
#include "engine/storage/expr/expression_parser.h"
#include "engine/storage/field_types.h"

namespace norvik {
namespace {

using namespace expr_test;

// The length shows up in expected results: SUBSTRING(MEMO FROM 299) has only positions 299 and 300
// left to return, hence 'mm'.
const std::string kLongMemo(300, 'm');

// Gives each test a fresh table, two records and a context that reads columns from that table.
// Eval runs the typed tree itself, while EvalFiltered runs the copy a filter would use, so a test
// can ask either or both for the same text.
class ExpressionEval : public ::testing::Test {
 protected:
  // Row A holds a value in every field; row N holds none.
  ExpressionEval()
      : RowA(Table.Record({{"NAME", "SMITH"},
                           {"CITY", "PARIS"},
                           {"QTY", "7"},
                           {"SMALL", "-32768"},
                           {"W", "65535"},
                           {"F", "2.5"},
                           {"AMOUNT", "1.00"},
                           {"MONEY", "10.5"},
                           {"D", "2001-02-03"},
                           {"T", "23:00:00"},
                           {"TS", "2001-02-03 10:30:00"},
                           {"ACTIVE", "1"},
                           {"B", "AB"},
                           {"MEMO", kLongMemo}})),
        RowN(Table.Record({})) {
    // The context keeps a pointer to the fixture's own table, so column reads go through its
    // ReadColumn and are counted in Table.Reads. Without a reader a column cannot be evaluated, as
    // AColumnWithoutAReaderIsAnInternalError shows.
    Context.Reader = &Table;
  }

  // The tree returned belongs to the caller, who ends with FreeExpressionTree.
  TExpToken* Typed(std::string_view Text) { return TypedFilter(Text, Table); }

  // Evaluates the typed tree as it stands, with no filter copy. The result is turned into text
  // before its token is released, so nothing returned refers to engine memory.
  std::string Eval(std::string_view Text, const std::vector<std::uint8_t>& Row) {
    TExpToken* Tree = Typed(Text);
    TExpToken* Value = EvaluateExpression(Tree, Row.data(), Context);
    std::string Result = ShowValue(Value);
    ReleaseToken(Value);
    FreeExpressionTree(Tree);
    return Result;
  }

  // The value through the filter's working copy.
  std::string EvalFiltered(std::string_view Text, const std::vector<std::uint8_t>& Row,
                           bool NoPartialCompare = false, bool CaseInsensitive = false) {
    // BuildFilterTree leaves the typed tree in place and returns a second one, so two trees are
    // freed here. The two flags reach only the building of the copy; the evaluation itself is the
    // same call as in Eval.
    TExpToken* Tree = Typed(Text);
    TExpToken* Filter = BuildFilterTree(Tree, Context, NoPartialCompare, CaseInsensitive);
    TExpToken* Value = EvaluateExpression(Filter, Row.data(), Context);
    std::string Result = ShowValue(Value);
    ReleaseToken(Value);
    FreeExpressionTree(Filter);
    FreeExpressionTree(Tree);
    return Result;
  }

  // Has to be declared before RowA and RowN: members are initialised in order of declaration, and
  // the constructor builds both records by calling Table.Record.
  TTestTable Table = MakeTestTable();
  std::vector<std::uint8_t> RowA;
  std::vector<std::uint8_t> RowN;
  TEvaluationContext Context;
};

// Expected is in the format of ShowValue, type word included, so "int 7" and "float 7" are
// different answers.
struct EvalCase {
  const char* Text;
  const char* Expected;
};

// Runs on the record without values. Two NULLs compare as equal, so QTY = F and QTY >= SMALL hold.
// Against a number, a NULL number satisfies <> and none of =, < and >. A NULL text compares as an
// empty one, which puts it below 'A'. Arithmetic hands NULL on, but several functions fall back to
// a value: ABS(QTY) gives int 0, and DAYOFWEEK of a NULL timestamp gives 1.
TEST_F(ExpressionEval, NullRules) {
  const EvalCase Cases[] = {
      {"QTY = F", "TRUE"},  // both NULL
      {"QTY <> 5", "TRUE"},
      {"QTY = 5", "FALSE"},
      {"QTY > 5", "FALSE"},
      {"QTY < 5", "FALSE"},
      {"QTY >= SMALL", "TRUE"},
      {"QTY > SMALL", "FALSE"},
      {"NAME < 'A'", "TRUE"},  // a NULL text is empty
      {"NAME = ''", "TRUE"},
      {"QTY IS NULL", "TRUE"},
      {"QTY IS NOT NULL", "FALSE"},
      {"NOT QTY = 5", "TRUE"},
      {"QTY + 1", "NULL"},
      {"-AMOUNT", "NULL"},
      {"D + 1", "NULL"},
      {"NAME || 'X'", "str 'X'"},
      {"NAME LIKE '%'", "FALSE"},
      {"NAME NOT LIKE 'A%'", "TRUE"},
      {"QTY NOT IN (NULL, 1)", "FALSE"},
      {"QTY IN (1, 2)", "FALSE"},
      {"ACTIVE", "FALSE"},
      {"NOT ACTIVE", "TRUE"},
      {"QTY = 1 OR NAME IS NULL", "TRUE"},
      {"EXTRACT(YEAR FROM D)", "int 0"},
      {"EXTRACT(DAYOFWEEK FROM TS)", "int 1"},
      {"ABS(QTY)", "int 0"},
      {"ROUND(F)", "float 0"},
      {"CAST(QTY AS CHAR(5))", "str '0'"},
      {"UPPER(NAME)", "NULL"},
      {"POS('A' IN NAME)", "int 0"},
      {"MEMO IS NULL", "TRUE"},
      {"MEMO || NAME", "memo ''"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the streamed text tells which row of the
  // table failed.
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Text, RowN), C.Expected) << C.Text;
}

// Some answers follow from the width of the type. 7 * 2147483647 is 15032385529, which less three
// times 4294967296 leaves 2147483641. W - SMALL is 65535 + 32768 = 98303, whose low 16 bits are
// 32767. TS - T subtracts times of day in milliseconds: 10:30 is 37800000 and 23:00 is 82800000,
// so the result is -45000000. A DECIMAL result keeps the column's two places, so 1.00 / 3 is 0.33.
TEST_F(ExpressionEval, OperatorsOnValues) {
  const std::string Memo = "memo '" + kLongMemo + "'";
  const EvalCase Cases[] = {
      // integers and floats
      {"7 / 0", "NULL"},
      {"7 / 2", "float 3.5"},
      {"QTY * 2147483647", "int 2147483641"},  // 32-bit arithmetic wraps
      {"W - SMALL", "word 32767"},             // a word keeps the low 16 bits
      {"-SMALL", "smallint -32768"},
      {"-QTY + +QTY", "int 0"},
      {"QTY - 1.5", "float 5.5"},
      {"F * 2", "float 5"},
      {"F / 0.0", "NULL"},
      // DECIMAL through currency
      {"AMOUNT / 3", "bcd 0.33"},
      {"AMOUNT * 3", "bcd 3.00"},
      {"AMOUNT + 1", "bcd 2.00"},
      {"1 - AMOUNT", "bcd 0.00"},
      {"AMOUNT * AMOUNT", "bcd 1.00"},
      {"AMOUNT / AMOUNT", "bcd 1.00"},
      {"2 / AMOUNT", "bcd 2.00"},
      {"AMOUNT / 0", "NULL"},
      {"AMOUNT + F", "float 3.5"},
      {"-AMOUNT", "bcd -1.00"},
      {"(AMOUNT + 1) * 3 / 4", "bcd 1.50"},
      // comparisons by value across types
      {"AMOUNT = 1", "TRUE"},
      {"F > AMOUNT", "TRUE"},
      {"QTY = 7.0", "TRUE"},
      {"W = 65535", "TRUE"},
      {"SMALL < 0", "TRUE"},
      {"D < TS", "TRUE"},
      {"TS < D + 1", "TRUE"},
      {"NAME > 'SMIT'", "TRUE"},
      {"NAME < 'smith'", "TRUE"},
      {"ACTIVE", "TRUE"},
      {"ACTIVE = TRUE AND NOT ACTIVE", "FALSE"},
      {"B = B", "TRUE"},
      {"CAST('AB' AS BYTES(4)) = B", "TRUE"},
      {"CAST('AC' AS BYTES(4)) = B", "FALSE"},
      {"CAST('AC' AS BYTES(4)) <> B", "TRUE"},
      // dates and times
      {"D + 30", "date 2001-03-05"},
      {"30 + D", "date 2001-03-05"},
      {"D - 3", "date 2001-01-31"},
      {"D - D", "int 0"},
      {"D - '2001-01-01'", "int 33"},
      {"TS - 1", "ts 2001-02-02 10:30:00"},
      {"TS + 1", "ts 2001-02-04 10:30:00"},
      {"TS - D", "int 0"},
      {"TS - T", "int -45000000"},
      {"TS - TS", "float 0"},
      {"T + 7200000", "time 90000000"},  // no wrap at midnight
      {"T - T", "int 0"},
      // strings
      {"NAME || '-' || CITY", "str 'SMITH-PARIS'"},
      // predicates
      {"NAME LIKE 'SM%'", "TRUE"},
      {"NAME LIKE 'S_I%'", "TRUE"},
      {"NAME LIKE 'sm%'", "FALSE"},
      {"NAME LIKE 'SMITH_'", "FALSE"},
      {"NAME NOT LIKE 'X%'", "TRUE"},
      {"QTY IN (1, 7)", "TRUE"},
      {"QTY IN (1, -7)", "FALSE"},
      {"QTY NOT IN (1, 2)", "TRUE"},
      {"D IN ('2001-02-03')", "TRUE"},
      {"QTY BETWEEN 1 AND 10", "TRUE"},
      {"QTY BETWEEN 7 AND 7", "TRUE"},
      {"QTY NOT BETWEEN 1 AND 5", "TRUE"},
      {"D BETWEEN '2001-01-01' AND '2001-12-31'", "TRUE"},
      {"AMOUNT BETWEEN 0.5 AND 1", "TRUE"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Text, RowA), C.Expected) << C.Text;
  // Adding a memo to a string gives a memo, with the operands in their written order and the whole
  // 300 characters kept.
  EXPECT_EQ(Eval("MEMO", RowA), Memo);
  EXPECT_EQ(Eval("NAME + MEMO", RowA), "memo 'SMITH" + kLongMemo + "'");
}

// Positions count from 1. A SUBSTRING that starts past the end, a TRIM that removes everything and
// a REPLACE that leaves nothing give NULL instead of an empty string. OCCURS counts matches that
// do not overlap, so 'AA' is found twice in 'AAAA'. ROUND takes halves away from zero: 2.5 becomes
// 3 and -2.5 becomes -3, while 2.5 * 1.2345 = 3.08625 becomes 3.09 at two places. ABS of -32768
// stays negative, since a smallint has no 32768.
TEST_F(ExpressionEval, Functions) {
  const EvalCase Cases[] = {
      {"UPPER('abc')", "str 'ABC'"},
      {"LOWER(NAME)", "str 'smith'"},
      {"SUBSTRING('ABCDE' FROM 2 FOR 3)", "str 'BCD'"},
      {"SUBSTRING('ABCDE' FROM 4)", "str 'DE'"},
      {"SUBSTRING('ABCDE' FROM 6)", "NULL"},
      {"SUBSTRING(NAME FROM 30)", "NULL"},
      {"SUBSTRING(NAME FROM 5 FOR 10)", "str 'H'"},
      {"SUBSTRING(MEMO FROM 299)", "memo 'mm'"},
      {"TRIM(BOTH '*' FROM '**AB*')", "str 'AB'"},
      {"TRIM(LEADING '*' FROM '**AB*')", "str 'AB*'"},
      {"TRIM(TRAILING '*' FROM '**AB*')", "str '**AB'"},
      {"TRIM(LEADING 'x' FROM 'xxx')", "NULL"},
      {"POS('C' IN 'ABCABC')", "int 3"},
      {"POS('Z' IN NAME)", "int 0"},
      {"OCCURS('AB' IN 'ABABAB')", "int 3"},
      {"OCCURS('AA' IN 'AAAA')", "int 2"},
      {"REPLACE('A' WITH 'XYZ' IN 'ABA')", "str 'XYZBXYZ'"},
      {"REPLACE('A' WITH '' IN 'AAA')", "NULL"},
      {"EXTRACT(DAYOFWEEK FROM D)", "int 7"},  // 3 February 2001 was a Saturday
      {"EXTRACT(DAYOFWEEK FROM (D + 1))", "int 1"},
      {"EXTRACT(YEAR FROM D)", "int 2001"},
      {"EXTRACT(HOUR FROM D)", "int 0"},
      {"EXTRACT(MONTH FROM TS)", "int 2"},
      {"EXTRACT(DAY FROM TS)", "int 3"},
      {"EXTRACT(MINUTE FROM TS)", "int 30"},
      {"EXTRACT(HOUR FROM T)", "int 23"},
      {"EXTRACT(YEAR FROM T)", "int 0"},
      {"EXTRACT(DAYOFWEEK FROM T)", "int 1"},
      {"EXTRACT(SECOND FROM (T + 1500))", "int 1"},
      {"IF(QTY > 0 THEN 'IN' ELSE NULL)", "str 'IN'"},
      {"IF(QTY > 10 THEN 'IN' ELSE NULL)", "NULL"},
      {"IF(ACTIVE THEN QTY ELSE 0)", "int 7"},
      {"CAST('12' AS INTEGER)", "int 12"},
      {"CAST('1x' AS INTEGER)", "int 0"},
      {"CAST(NAME AS CHAR(3))", "str 'SMI'"},
      {"CAST(QTY AS CHAR(10))", "str '7'"},
      {"CAST(D AS CHAR(10))", "str '2001-02-03'"},
      {"CAST('2001-02-03' AS DATE)", "date 2001-02-03"},
      {"CAST(QTY AS DECIMAL(10, 2))", "bcd 7.00"},
      {"CAST(QTY AS BOOLEAN)", "TRUE"},
      {"CAST(QTY - 7 AS BOOLEAN)", "FALSE"},
      {"CAST(AMOUNT AS BOOLEAN)", "TRUE"},
      {"CAST(AMOUNT - 1 AS BOOLEAN)", "FALSE"},
      {"CAST(MEMO AS BLOB(0, 1)) = MEMO", "TRUE"},
      {"CAST(REPLACE('A' WITH 'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX' "
       "IN 'AAAAAA') AS CHAR(5))",
       "str 'XXXXX'"},
      {"ROUND(2.5)", "float 3"},
      {"ROUND(-2.5)", "float -3"},
      {"ROUND(F * 1.2345 TO 2)", "float 3.09"},
      {"ROUND(AMOUNT / 3 TO 1)", "float 0.3"},
      {"ABS(SMALL)", "smallint -32768"},
      {"ABS(-QTY)", "int 7"},
      {"ABS(-2.5)", "float 2.5"},
      {"ABS(-AMOUNT)", "bcd 1.00"},
      {"ABS(W)", "word 65535"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Text, RowA), C.Expected) << C.Text;
  EXPECT_EQ(Eval("CAST(MEMO AS BLOB(0, 1))", RowA), "memo '" + kLongMemo + "'");

  // An aggregate's value for one row is its operand's; the SQL layer sums.
  TExpToken* Tree = ParseText("SUM(AMOUNT * 2)", kAllowAggregates, true);
  // ParseText only parses, unlike Typed, so the column AMOUNT has to be resolved against the table
  // before the tree can be evaluated. With AMOUNT at 1.00 the operand AMOUNT * 2, and so the SUM
  // for this row, is 2.00.
  ResolveExpression(SqlTyping(&Table, "source columns"), false, nullptr, Tree);
  TExpToken* Value = EvaluateExpression(Tree, RowA.data(), Context);
  EXPECT_EQ(ShowValue(Value), "bcd 2.00");
  ReleaseToken(Value);
  FreeExpressionTree(Tree);
}

// QTY is 7 in row A, so QTY = 99 is false and settles the AND by itself. The count of column reads
// is what proves the order: with the left operand taken first, NAME = 'X' would be false too and
// the value would look the same.
TEST_F(ExpressionEval, AndLooksAtItsRightOperandFirst) {
  TExpToken* Tree = Typed("NAME = 'X' AND QTY = 99");
  // Reads adds up over the table's life, so it is set back to zero right before the evaluation
  // that is measured.
  Table.Reads = 0;
  TExpToken* Value = EvaluateExpression(Tree, RowA.data(), Context);
  EXPECT_EQ(ShowValue(Value), "FALSE");
  EXPECT_EQ(Table.Reads, 1);  // NAME was never read
  ReleaseToken(Value);
  FreeExpressionTree(Tree);
}

// AND, OR and NOT over comparisons, predicates, boolean columns and nested
// chains, at the top of a condition and below it, on a full row and an empty one.
TEST_F(ExpressionEval, LogicalChainsOverEveryKindOfOperand) {
  // OnRowA picks the record: the full one when true, the empty one when false. The same text may
  // appear with both, as NAME IS NULL AND ACTIVE does, where a different operand makes the AND
  // false each time.
  struct RowCase {
    const char* Text;
    bool OnRowA;
    const char* Expected;
  };
  // A NULL boolean column counts as false and its NOT as true. On the empty record NAME IS NULL
  // AND (QTY = 1 OR NOT ACTIVE) is therefore TRUE AND (FALSE OR TRUE), which is TRUE.
  const RowCase Cases[] = {
      {"NAME IS NULL AND ACTIVE", false, "FALSE"},
      {"NAME IS NULL AND ACTIVE", true, "FALSE"},
      {"NAME IS NOT NULL AND ACTIVE", true, "TRUE"},
      {"ACTIVE AND NAME IS NULL", false, "FALSE"},
      {"QTY = 1 OR ACTIVE", false, "FALSE"},
      {"ACTIVE OR QTY = 1", false, "FALSE"},
      {"(QTY = 1 OR ACTIVE) AND NAME IS NULL", false, "FALSE"},
      {"NAME IS NULL AND (QTY = 1 OR NOT ACTIVE)", false, "TRUE"},
      {"NOT (ACTIVE AND NAME IS NULL)", false, "TRUE"},
      {"NOT (ACTIVE AND QTY = 7)", true, "FALSE"},
      {"QTY = 1 AND ACTIVE", true, "FALSE"},
      {"QTY = 7 AND ACTIVE", true, "TRUE"},
      {"QTY IN (1, 7) AND NAME LIKE 'SM%' AND NOT QTY BETWEEN 8 AND 9", true, "TRUE"},
      {"QTY IN (1, 2) OR NAME = 'SMITH' AND CITY <> 'PARIS'", true, "FALSE"},
      {"QTY + 1 = 8 AND QTY * 2 = 14 AND F < 3", true, "TRUE"},
      {"QTY = 7 AND (NAME = 'X' OR (CITY = 'PARIS' AND NOT QTY > 7))", true, "TRUE"},
  };
  // Each text goes through the typed tree and through the filter copy, and both must give the one
  // expected answer, so a rewrite made for the copy cannot change the logic unnoticed.
  for (const auto& C : Cases) {
    EXPECT_EQ(Eval(C.Text, C.OnRowA ? RowA : RowN), C.Expected) << C.Text;
    EXPECT_EQ(EvalFiltered(C.Text, C.OnRowA ? RowA : RowN), C.Expected) << C.Text;
  }
}

// The error is raised during evaluation and names the column. The tree remains the caller's after
// the error, so it is still freed below.
TEST_F(ExpressionEval, AColumnWithoutAReaderIsAnInternalError) {
  TExpToken* Tree = Typed("QTY = 1");
  const TEvaluationContext NoReader;
  EXPECT_EQ(EngineErrorOf([&] { EvaluateExpression(Tree, RowA.data(), NoReader); }),
            "11949: SQL error - Internal error: Column 'QTY' specified illegally");
  FreeExpressionTree(Tree);
}

// In a filter copy a trailing * in a compared text asks for a prefix match: 'SMI*' equals SMITH
// and SMIT but not SAM. With NoPartialCompare the star is an ordinary character, so only the
// record that really holds SMI* matches. CaseInsensitive applies to = with and without a star, but
// leaves LIKE sensitive to case.
TEST_F(ExpressionEval, FilterCopiesMatchPrefixesAndIgnoreCaseOnRequest) {
  // Only NAME gets a value; the other fields of these records are NULL.
  const auto Row = [this](const char* Name) { return Table.Record({{"NAME", Name}}); };
  const auto Smith = Row("SMITH"), Smit = Row("SMIT"), Star = Row("SMI*"), Sam = Row("SAM"),
             Lower = Row("smith");
  EXPECT_EQ(EvalFiltered("NAME = 'SMI*'", Smith), "TRUE");
  EXPECT_EQ(EvalFiltered("NAME = 'SMI*'", Smit), "TRUE");
  EXPECT_EQ(EvalFiltered("NAME = 'SMI*'", Sam), "FALSE");
  EXPECT_EQ(EvalFiltered("NAME <> 'SMI*'", Sam), "TRUE");
  EXPECT_EQ(EvalFiltered("NAME = 'SMI*'", Smith, true), "FALSE");
  EXPECT_EQ(EvalFiltered("NAME = 'SMI*'", Star, true), "TRUE");
  EXPECT_EQ(EvalFiltered("NAME = 'smith'", Smith, false, true), "TRUE");
  EXPECT_EQ(EvalFiltered("NAME = 'smi*'", Smit, false, true), "TRUE");
  EXPECT_EQ(EvalFiltered("NAME = 'smith'", Smith), "FALSE");
  EXPECT_EQ(EvalFiltered("NAME LIKE 'SMI%'", Smith), "TRUE");
  EXPECT_EQ(EvalFiltered("NAME LIKE 'SMI%'", Lower, false, true), "FALSE");  // LIKE keeps case
  EXPECT_EQ(EvalFiltered("NAME NOT LIKE 'SMI%'", RowN), "TRUE");

  // Shows the rewritten tree instead of its answer. The dump is taken while both trees are alive,
  // and then both are freed.
  const auto Shape = [this](std::string_view Text) {
    TExpToken* Tree = Typed(Text);
    TExpToken* Filter = BuildFilterTree(Tree, Context, false, false);
    const std::string Result = DumpTree(Filter);
    FreeExpressionTree(Filter);
    FreeExpressionTree(Tree);
    return Result;
  };
  // A LIKE pattern that is plain text followed by a single % becomes a comparison of its first
  // characters, here three. A pattern with _ in it, or with nothing before the %, stays a LIKE.
  // Constants take the type of the column when the value survives: 2.0 becomes the integer 2
  // beside QTY, whereas 2.5 stays a float because an integer would change the comparison. A
  // condition that is a bare boolean IF is compared with TRUE.
  EXPECT_EQ(Shape("NAME LIKE 'SMI%'"), "(=/partial3 NAME 'SMI')");
  EXPECT_EQ(Shape("NAME NOT LIKE 'SMI%'"), "(<>/partial3 NAME 'SMI')");
  EXPECT_EQ(Shape("NAME LIKE 'S_I%'"), "(LIKE NAME 'S_I%')");
  EXPECT_EQ(Shape("NAME LIKE '%'"), "(LIKE NAME '%')");
  EXPECT_EQ(Shape("QTY > 2.0"), "(> QTY 2)");
  EXPECT_EQ(Shape("QTY >= 2.5"), "(>= QTY 2.5f)");
  EXPECT_EQ(Shape("SMALL IN (1, -2)"), "(IN SMALL 1s -2s)");
  EXPECT_EQ(Shape("F BETWEEN 1 AND 2"), "(BETWEEN F 1f 2f)");
  EXPECT_EQ(Shape("IF(QTY = 1 THEN ACTIVE ELSE FALSE)"), "(= (IF (= QTY 1) ACTIVE FALSE) TRUE)");
}

// The working copy of a filter gives the same answers as the tree it came from
// on every row, whatever the types of the constants.
TEST_F(ExpressionEval, FilterCopiesAgreeWithTheTreeTheyCameFrom) {
  // The constants are chosen to sit awkwardly beside their columns: fractions against integer
  // columns, whole numbers against float and DECIMAL ones, texts and a timestamp sum against a
  // date.
  const char* Filters[] = {
      "QTY >= 2.5",
      "QTY < 3",
      "QTY = 2.0",
      "QTY <> 3",
      "SMALL <= -1.5",
      "W > 100",
      "AMOUNT >= 0.5",
      "AMOUNT < 2",
      "F BETWEEN 1 AND 3",
      "QTY IN (1, 2.5, 3)",
      "QTY NOT BETWEEN 1.5 AND 3.5",
      "D >= '2001-02-03'",
      "D < CAST('2001-02-03' AS TIMESTAMP) + 1",
      "NAME = 'B'",
      "NAME > 'AB'",
      "NAME LIKE 'A%'",
      "NAME NOT LIKE 'B%'",
      "QTY IS NULL OR F > 1.25",
  };
  // The seed is fixed and the values are taken with %, not through a library distribution, so the
  // same 200 records come up in each run and a failure can be repeated.
  std::mt19937 Random(20261213);
  std::vector<std::vector<std::uint8_t>> Rows;
  for (int I = 0; I < 200; ++I) {
    std::map<std::string, std::string> Values;
    // Each field is left out, and so NULL, about one time in five. QTY runs from -1 to 5, on both
    // sides of the constants above. The cast to int comes before the subtraction because the
    // generator's result is unsigned, and 0 - 1 would otherwise wrap to a huge number.
    if (Random() % 5) Values["QTY"] = std::to_string(static_cast<int>(Random() % 7) - 1);
    if (Random() % 5) Values["SMALL"] = std::to_string(static_cast<int>(Random() % 5) - 3);
    if (Random() % 5) Values["W"] = std::to_string(Random() % 200);
    // Quarters from 0 to 4 are exact both in binary and in the six decimals std::to_string writes,
    // so the record holds the very value drawn and boundaries such as 1.25 are really hit.
    if (Random() % 5) Values["F"] = std::to_string((Random() % 17) * 0.25);
    if (Random() % 5) Values["AMOUNT"] = std::to_string((Random() % 13) * 0.25);
    // The days run from the 1st to the 5th, so records fall before, on and after the 3rd that the
    // date filters name.
    if (Random() % 5) Values["D"] = "2001-02-0" + std::to_string(1 + Random() % 5);
    if (Random() % 5) {
      // The list has an empty name besides the NULL of a field left out, and a lower-case b to
      // tell byte order from a comparison that ignores case.
      const char* Names[] = {"A", "AB", "ABC", "B", "BA", "b", ""};
      Values["NAME"] = Names[Random() % 7];
    }
    Rows.push_back(Table.Record(Values));
  }
  // One tree and one copy serve all 200 records, which also shows that evaluating a record leaves
  // nothing behind that alters the answer for the next.
  for (const char* Text : Filters) {
    TExpToken* Tree = Typed(Text);
    TExpToken* Filter = BuildFilterTree(Tree, Context, false, false);
    for (const auto& Row : Rows) {
      TExpToken* Direct = EvaluateExpression(Tree, Row.data(), Context);
      TExpToken* Copied = EvaluateExpression(Filter, Row.data(), Context);
      ASSERT_EQ(ShowValue(Copied), ShowValue(Direct)) << Text;
      ReleaseToken(Direct);
      ReleaseToken(Copied);
    }
    FreeExpressionTree(Filter);
    FreeExpressionTree(Tree);
  }
}

// Evaluation may take engine memory the first few times, but must then run on what it already has.
// The condition joins arithmetic, LIKE, DECIMAL, dates, SUBSTRING, CAST, IN, IF and EXTRACT so
// that a single allocation in any step it reaches shows in the counters.
TEST_F(ExpressionEval, EvaluatingAgainAfterWarmUpTakesNoEngineMemory) {
  TExpToken* Tree = Typed(
      "(QTY + 1) * 2 > 3 AND NAME LIKE 'S%' AND AMOUNT / 3 < 1 AND D + 1 > '2001-01-01' "
      "AND SUBSTRING(NAME FROM 2 FOR 2) = 'MI' AND CAST(QTY AS CHAR(4)) = '7' "
      "AND QTY IN (1, 7) AND IF(ACTIVE THEN 1 ELSE 0) = 1 AND EXTRACT(YEAR FROM TS) = 2001");
  TExpToken* Filter = BuildFilterTree(Tree, Context, false, false);
  const auto Run = [&] {
    // Both records take part in the warm-up as well as in the measured runs, because values and
    // NULLs can take different paths through the same operators.
    for (const auto* Row : {&RowA, &RowN}) {
      TExpToken* Value = EvaluateExpression(Filter, Row->data(), Context);
      ReleaseToken(Value);
    }
  };
  for (int I = 0; I < 3; ++I) Run();
  // The counters are read after three warm-up rounds and again after 100 more, that is 200
  // evaluations. Reallocations are compared too, since a buffer that grows in place would not show
  // as a new allocation, and live blocks would reveal a value that was not given back.
  const auto Before = GetEngineHeapCounters();
  for (int I = 0; I < 100; ++I) Run();
  const auto After = GetEngineHeapCounters();
  EXPECT_EQ(After.Allocations, Before.Allocations);
  EXPECT_EQ(After.Reallocations, Before.Reallocations);
  EXPECT_EQ(After.LiveBlocks, Before.LiveBlocks);
  // TRUE on row A proves that the chain was evaluated to its end there: one false term would have
  // cut the AND short and left other terms unmeasured.
  TExpToken* Value = EvaluateExpression(Filter, RowA.data(), Context);
  EXPECT_EQ(ShowValue(Value), "TRUE");
  ReleaseToken(Value);
  FreeExpressionTree(Filter);
  FreeExpressionTree(Tree);
}

// One object plays both roles of the statement: the parser asks it to read the sub-select, and the
// evaluator asks it whether a value is among the rows. The evaluator only applies IN or NOT IN to
// that answer, so 8 NOT IN gives TRUE when the statement says that 8 is not there.
TEST(ExpressionSubSelects, TheStatementAnswersWhetherTheSubSelectHoldsTheValue) {
  class TStatement : public TExpressionOwner, public TSubSelectMatcher {
   public:
    void AddParameter(TExpToken*) override {}
    // Skips to the first closing parenthesis and leaves it as the current token for the expression
    // parser. The pointer returned is what the operand later carries as its SubQuery, and it is
    // not interpreted on the way.
    void* ParseSubSelect(TExpressionParser& Parser) override {
      while (!Parser.IsToken(')')) Parser.NextToken();
      return this;
    }
    bool SubSelectContains(const TExpToken& Operand, const TExpToken& Value) override {
      EXPECT_EQ(Operand.SubQuery, this);
      // Compares the first four bytes of the value with Held, which works because the constants 7
      // and 8 in these texts are 32-bit integers.
      return std::memcmp(Value.Data, &Held, sizeof Held) == 0;
    }
    std::int32_t Held = 7;
  } Statement;
  TEvaluationContext Context;
  Context.SubSelects = &Statement;
  for (auto [Text, Expected] : {std::pair{"7 IN (SELECT x FROM t)", "TRUE"},
                                {"8 IN (SELECT x FROM t)", "FALSE"},
                                {"8 NOT IN (SELECT x FROM t)", "TRUE"}}) {
    // The statement is handed to the parser as the owner, through which ParseSubSelect is reached,
    // while the evaluator finds it through Context.SubSelects. Both have to be set for a
    // sub-select to work.
    TExpressionParser Parser(&Statement);
    Parser.SetText(Text);
    Parser.NextToken();
    TExpToken* Tree = Parser.ParseExpression(kAllowExtendedPredicates | kAllowSubSelects);
    // No record is needed, since the texts use no column outside the sub-select, which is skipped.
    TExpToken* Value = EvaluateExpression(Tree, nullptr, Context);
    EXPECT_EQ(ShowValue(Value), Expected) << Text;
    ReleaseToken(Value);
    FreeExpressionTree(Tree);
  }
}

// RemoveNullComparisons changes the tree in place and returns true when nothing is left. When one
// side of an AND or OR goes, the other side takes the operator's place, so a = 1 AND b IS NULL
// becomes a = 1. NOT and IF go together with the operand they lose.
TEST(ExpressionTrees, RemoveNullComparisonsTakesOutComparisonsWithNull) {
  struct Case {
    const char* Text;
    bool Removed;
    const char* Rest;
  } const Cases[] = {
      {"a = 1 AND b IS NULL", false, "(= a 1)"},
      {"b IS NOT NULL OR a = 1", false, "(= a 1)"},
      {"a IS NULL AND b IS NULL", true, "nil"},
      {"NOT a IS NULL", true, "nil"},
      {"IF(a IS NULL THEN 1 ELSE 2)", true, "nil"},
      {"a = 1 AND (b = 2 OR c IS NULL)", false, "(AND (= a 1) (= b 2))"},
      {"a = NULL", true, "nil"},
      {"a = ''", false, "(= a ''null)"},  // an empty string is a string, not the NULL constant
  };
  for (const auto& C : Cases) {
    TExpToken* Tree = ParseText(C.Text, 4, false);
    EXPECT_EQ(RemoveNullComparisons(Tree), C.Removed) << C.Text;
    EXPECT_EQ(DumpTree(Tree), C.Rest) << C.Text;
    // Tree is by now what the removal left of it, which for the cases marked Removed is the empty
    // tree that dumps as nil.
    FreeExpressionTree(Tree);
  }
}

// The copy shares no nodes with the original: taking c IS NULL out of it leaves the original
// whole, and so the two stop being equal. The call returns false because the AND remains. The
// other tree differs from the first only in 3 for 2 inside the IN list, which shows that list
// values take part in the comparison.
TEST(ExpressionTrees, CopiesAreEqualUntilAnOperandGoes) {
  TExpToken* Tree = ParseText("a = 1 AND b IN (1, 2) OR c IS NULL", 4, false);
  TExpToken* Copy = CopyExpression(Tree);
  EXPECT_TRUE(ExpressionsEqual(Tree, Copy));
  EXPECT_EQ(DumpTree(Copy), DumpTree(Tree));
  EXPECT_FALSE(RemoveNullComparisons(Copy));
  EXPECT_FALSE(ExpressionsEqual(Tree, Copy));
  TExpToken* Other = ParseText("a = 1 AND b IN (1, 3) OR c IS NULL", 4, false);
  EXPECT_FALSE(ExpressionsEqual(Tree, Other));
  EXPECT_TRUE(ExpressionsEqual(nullptr, nullptr));
  EXPECT_FALSE(ExpressionsEqual(Tree, nullptr));
  FreeExpressionTree(Other);
  FreeExpressionTree(Copy);
  FreeExpressionTree(Tree);
}

// Field and aggregate are searched for below the top, including both branches of an IF and the
// operand of an aggregate. TopIsOr looks at the root alone, so an OR inside a NOT does not count.
TEST(ExpressionTrees, QuestionsTheSqlLayerAsks) {
  struct Case {
    const char* Text;
    bool UsesField, HasAggregate, TopOr;
  } const Cases[] = {
      {"1 + 2 = 3", false, false, false},
      {"a = 1", true, false, false},
      {"UPPER('x') = 'X' OR 1 = 1", false, false, true},
      {"NOT (a = 1 OR b = 2)", true, false, false},
      {"IF(1 = 1 THEN 2 ELSE a) = 1", true, false, false},
      {"SUBSTRING('abc' FROM 1) = 'a'", false, false, false},
      {"SUM(a) > 1", true, true, false},
      {"1 IN (a, 2)", false, false, false},  // only the tested value counts
  };
  for (const auto& C : Cases) {
    TExpToken* Tree = ParseText(C.Text, kAllowAggregates | kAllowExtendedPredicates, true);
    EXPECT_EQ(ExpressionUsesField(Tree), C.UsesField) << C.Text;
    EXPECT_EQ(ExpressionHasAggregate(Tree), C.HasAggregate) << C.Text;
    EXPECT_EQ(TopIsOr(Tree), C.TopOr) << C.Text;
    FreeExpressionTree(Tree);
  }
}

// The answer carries through AND: a comparison inside NOT (... AND ...) is under the NOT just as
// the AND is. It stops at the comparison, so the column inside it is not under the NOT. The
// pointer And belongs to the tree and ends with the first FreeExpressionTree.
TEST_F(ExpressionEval, IsUnderNotFollowsTheParentsOfATypedTree) {
  TExpToken* Tree = Typed("NOT (QTY = 1 AND F = 2)");
  const TExpToken* And = Tree->Left;
  EXPECT_TRUE(IsUnderNot(And->Left));
  EXPECT_TRUE(IsUnderNot(And));
  EXPECT_FALSE(IsUnderNot(Tree->Left->Left->Left));  // a column
  FreeExpressionTree(Tree);
  Tree = Typed("QTY = 1 AND F = 2");
  EXPECT_FALSE(IsUnderNot(Tree->Left));
  FreeExpressionTree(Tree);
}

// ---- Compact forms of long lists and chains ------------------------------------

// Drops every compiled form of a tree, so that it is evaluated node by node.
void DropCompiledForms(TExpToken* Node) {
  // Goes down the Left operands in a loop and recurses only into Third and into the elements
  // chained from Right, so a long chain leaning to the left does not deepen the stack.
  for (; Node != nullptr; Node = Node->Left) {
    FreeCompiledCondition(Node->Compiled);
    DropCompiledForms(Node->Third);
    for (TExpToken* Element = Node->Right; Element != nullptr; Element = Element->Next) {
      DropCompiledForms(Element);
    }
  }
}

// Builds every combination of seven quantities, five floats and six names, which makes 210
// records. Fields not named here, such as the dates, are NULL in them. The tests run each
// condition over all of these records, by two routes or more.
class CompiledConditions : public ::testing::Test {
 protected:
  CompiledConditions() {
    Context.Reader = &Table;
    // A nullptr leaves the field out and so makes it NULL. The same text also fills SMALL, so no
    // quantity may go past 32767, the largest smallint.
    const char* Quantities[] = {nullptr, "-5", "0", "3", "7", "100", "32767"};
    const char* Floats[] = {nullptr, "2.5", "3", "-1", "0.1"};
    const char* Names[] = {nullptr, "SMITH", "smith", "JONES", "", "ZZ"};
    for (const char* Qty : Quantities) {
      for (const char* F : Floats) {
        for (const char* Name : Names) {
          std::map<std::string, std::string> Values;
          if (Qty != nullptr) Values["QTY"] = Values["SMALL"] = Qty;
          if (F != nullptr) Values["F"] = F;
          if (Name != nullptr) Values["NAME"] = Name;
          Rows.push_back(Table.Record(Values));
        }
      }
    }
  }

  // The tree belongs to the caller; the tests below put it straight into a TTokenHolder.
  TExpToken* Typed(std::string_view Text) { return TypedFilter(Text, Table); }

  TTestTable Table = MakeTestTable();
  std::vector<std::vector<std::uint8_t>> Rows;
  TEvaluationContext Context;
};

// The compact forms answer every record as the node-by-node walk does: NULL
// values and NULL in the list, integers against fractions, texts by the
// collation, and a chain's value at the top and as a NOT's operand.
TEST_F(CompiledConditions, AnswerEveryRecordAsTheWalkDoes) {
  // The lists hold nine or ten values and the chains below have eight terms each, which is long
  // enough for a compact form; with seven the test would compare the walk with itself.
  const std::string Numbers = "(1, 3, 5, 7, 9, 11, 13, 15, 100, -5)";
  const std::string Fractions = "(2.5, 3, 4.0, 7.5, -1, 0.1, 8, 9, 10)";
  const std::string Texts = "('SMITH', 'JONES', 'A', 'B', 'C', 'D', 'E', 'F', 'zz')";
  const std::vector<std::string> Cases = {
      "QTY IN " + Numbers,
      "QTY NOT IN " + Numbers,
      "SMALL IN " + Numbers,
      "QTY IN " + Fractions,
      "F IN " + Fractions,
      "F NOT IN " + Numbers,
      "NAME IN " + Texts,
      "NAME NOT IN " + Texts,
      "QTY = 1 OR QTY = 3 OR QTY = 5 OR QTY = 7 OR QTY = 9 OR QTY = 11 OR QTY = 13 OR QTY = 100",
      "QTY > -10 AND QTY <> 3 AND QTY <> 5 AND QTY <> 9 AND QTY <> 11 AND QTY <> 13 AND QTY <> 15 AND QTY <= 100",
      "F >= -1 AND F <> 3 AND F <> 2.5 AND F < 1000 AND F <> 4 AND F <> 5 AND F <> 6 AND F <> 7",
      "F = 2.5 OR F = 0.1 OR F > 100 OR F < -100 OR F = 9 OR F = 10 OR F = 11 OR F = 12",
      "SMALL < 0 OR SMALL >= 32767 OR SMALL = 3 OR SMALL = 4 OR SMALL = 5 OR SMALL = 6 OR SMALL = 7 OR SMALL = 8",
  };
  for (const std::string& Case : Cases) {
    // Each condition is tried by itself, as the operand of a NOT and below an AND. No record has
    // 12345 as its quantity, and a NULL differs from it too, so the added term is true throughout
    // and the answer still rests on the condition.
    for (const std::string& Text : {Case, "NOT (" + Case + ")", "QTY <> 12345 AND (" + Case + ")"}) {
      SCOPED_TRACE(Text);
      TTokenHolder Tree(Typed(Text));
      TTokenHolder Compiled(BuildFilterTree(Tree.get(), Context, false, false));
      // Both copies come from the same tree with the same settings. Once the second has lost its
      // compiled forms, the form is the only difference left between them.
      TTokenHolder Walked(BuildFilterTree(Tree.get(), Context, false, false));
      DropCompiledForms(Walked.get());
      int Trues = 0;
      for (const auto& Row : Rows) {
        TTokenHolder Expected(EvaluateExpression(Walked.get(), Row.data(), Context));
        TTokenHolder Actual(EvaluateExpression(Compiled.get(), Row.data(), Context));
        ASSERT_EQ(ShowValue(Actual.get()), ShowValue(Expected.get()));
        Trues += ShowValue(Actual.get()) == "TRUE";
      }
      // Neither every record nor none: the cases tell records apart.
      EXPECT_GT(Trues, 0);
      EXPECT_LT(Trues, static_cast<int>(Rows.size()));
    }
  }
}

// A list of eight or more constants is kept as one compact list of values;
// it answers every record as the same values in short lists (of seven, kept
// a token each) joined by OR, or by AND for NOT IN: numbers against integer,
// small and float columns, fractions, NULL, texts and dates written as texts.
TEST_F(CompiledConditions, CompactListsAnswerAsShortLists) {
  // Writes the values as lists of at most seven, which stay below the length where a compact list
  // starts. Ten values become a list of seven and one of three. NOT IN needs AND between the
  // parts, because a value must be missing from each of them.
  const auto Split = [](const std::string& Column, bool Negated, const std::vector<std::string>& Values) {
    std::string Text;
    for (std::size_t I = 0; I < Values.size(); I += 7) {
      if (I > 0) Text += Negated ? " AND " : " OR ";
      Text += Column + (Negated ? " NOT IN (" : " IN (");
      for (std::size_t J = I; J < Values.size() && J < I + 7; ++J) Text += (J > I ? ", " : "") + Values[J];
      Text += ")";
    }
    return Text;
  };
  const std::vector<std::string> Numbers = {"1", "3", "5", "7", "9", "11", "13", "15", "100", "32767"};
  const std::vector<std::string> Fractions = {"2.5", "3", "4.0", "7.5", "0", "0.1", "8", "9", "10"};
  const std::vector<std::string> WithNull = {"NULL", "3", "5", "7", "9", "11", "13", "15"};
  const std::vector<std::string> Texts = {"'SMITH'", "'JONES'", "'A'", "'B'", "'C'", "'D'", "'E'", "'F'", "'zz'"};
  const std::vector<std::string> TextsWithNull = {"NULL", "'smith'", "'A'", "'B'", "'C'", "'D'", "'E'", "''"};
  const std::vector<std::string> Dates = {"'2001-02-03'", "'2001-02-04'", "'2001-02-05'", "'2001-02-06'",
                                          "'2001-02-07'", "'2001-02-08'", "'2001-02-09'", "'2001-02-10'"};
  struct TCase {
    std::string Column;
    const std::vector<std::string>* Values;
  } const Cases[] = {{"QTY", &Numbers}, {"SMALL", &Numbers}, {"F", &Numbers},   {"QTY", &Fractions},
                     {"F", &Fractions}, {"QTY", &WithNull},  {"NAME", &Texts},   {"NAME", &TextsWithNull},
                     {"D", &Dates},     {"TS", &Dates}};
  // The shared records have no dates, so three are added for the D and TS cases: the first and the
  // last day of the list, and the 11th, which is just past it.
  std::vector<std::vector<std::uint8_t>> Records = Rows;
  for (const char* Day : {"2001-02-03", "2001-02-10", "2001-02-11"}) {
    Records.push_back(Table.Record({{"D", Day}, {"TS", Day}}));
  }
  for (const TCase& Case : Cases) {
    for (const bool Negated : {false, true}) {
      std::string Text = Case.Column + (Negated ? " NOT IN (" : " IN (");
      for (std::size_t I = 0; I < Case.Values->size(); ++I) Text += (I > 0 ? ", " : "") + (*Case.Values)[I];
      Text += ")";
      SCOPED_TRACE(Text);
      TTokenHolder Compact(Typed(Text));
      // Makes sure that the list really was stored in the compact form; otherwise short lists
      // would be compared with short lists and the test would prove nothing.
      ASSERT_EQ(Compact->Right->Kind, kTokenConstantList);
      TTokenHolder Reference(Typed(Split(Case.Column, Negated, *Case.Values)));
      TTokenHolder Working(BuildFilterTree(Compact.get(), Context, false, false));
      TTokenHolder ReferenceWorking(BuildFilterTree(Reference.get(), Context, false, false));
      TTokenHolder Walked(BuildFilterTree(Compact.get(), Context, false, false));
      DropCompiledForms(Walked.get());
      for (const auto& Row : Records) {
        // The typed tree with short lists sets the answer. Four others must match it: the typed
        // tree with the compact list, its filter copy, the same copy without compiled forms, and
        // the filter copy of the short lists.
        TTokenHolder Expected(EvaluateExpression(Reference.get(), Row.data(), Context));
        for (const TExpToken* Tree : {Compact.get(), Working.get(), Walked.get(), ReferenceWorking.get()}) {
          TTokenHolder Actual(EvaluateExpression(Tree, Row.data(), Context));
          ASSERT_EQ(ShowValue(Actual.get()), ShowValue(Expected.get()));
        }
      }
      // Equality has to hold for a tree whose constants are in a compact list too, where there are
      // no element tokens to compare one by one.
      TTokenHolder Copy(CopyExpression(Compact.get()));
      EXPECT_TRUE(ExpressionsEqual(Copy.get(), Compact.get()));
    }
  }
}

// The filters made from one statement's tree share its list's set, made once
// under each collation it is asked for: texts equal under an English
// collation (accents ignored) differ in byte order, whichever filter comes
// first, and a filter of either kind still answers as its walk does.
TEST_F(CompiledConditions, FiltersOfOneTreeAnswerUnderTheirOwnCollation) {
  constexpr std::uint16_t kEnglish = 0x0409;
  const std::vector<std::vector<std::uint8_t>> Records = {
      Table.Record({{"NAME", "resume"}}), Table.Record({{"NAME", "r\xE9sum\xE9"}}),
      Table.Record({{"NAME", "RESUME"}}), Table.Record({{"NAME", "cv"}}), Table.Record({})};
  for (const bool EnglishFirst : {false, true}) {
    for (const char* Text : {"NAME IN ('r\xE9sum\xE9', 'a', 'b', 'c', 'd', 'e', 'f', 'cv')",
                             "NAME NOT IN ('r\xE9sum\xE9', 'a', 'b', 'c', 'd', 'e', 'f', 'cv', NULL)"}) {
      SCOPED_TRACE(std::string(Text) + (EnglishFirst ? ", English first" : ", byte order first"));
      TTokenHolder Tree(Typed(Text));
      ASSERT_EQ(Tree->Right->Kind, kTokenConstantList);
      // Each order starts with one collation, goes on to the other and then asks for both again.
      // The later rounds meet a tree whose list has already served both, so a set made for one and
      // handed to the other would give a wrong answer.
      for (const std::uint16_t Language :
           {EnglishFirst ? kEnglish : std::uint16_t{0}, EnglishFirst ? std::uint16_t{0} : kEnglish, kEnglish,
            std::uint16_t{0}}) {
        // Only the language differs from the fixture's context. The same context is used to build
        // the filters and to evaluate them, so the set and the comparison go by one collation.
        TEvaluationContext Under = Context;
        Under.LanguageId = Language;
        TTokenHolder Compiled(BuildFilterTree(Tree.get(), Under, false, false));
        // A missing compiled form would leave two walks to compare, which agree whatever the
        // collation does.
        ASSERT_NE(Compiled->Compiled, nullptr);
        TTokenHolder Walked(BuildFilterTree(Tree.get(), Under, false, false));
        DropCompiledForms(Walked.get());
        for (const auto& Row : Records) {
          TTokenHolder Expected(EvaluateExpression(Walked.get(), Row.data(), Under));
          TTokenHolder Actual(EvaluateExpression(Compiled.get(), Row.data(), Under));
          ASSERT_EQ(ShowValue(Actual.get()), ShowValue(Expected.get())) << "language " << Language;
        }
        // "resume" is in the list under English only.
        const bool In = std::string_view(Text).starts_with("NAME IN");
        // The comparison with In turns the expectation round for NOT IN. Under English resume
        // equals the accented word, so IN gives TRUE and NOT IN gives FALSE; in byte order the
        // word is not in the list and both answers change over.
        TTokenHolder Plain(EvaluateExpression(Compiled.get(), Records[0].data(), Under));
        EXPECT_EQ(ShowValue(Plain.get()), (Language == kEnglish) == In ? "TRUE" : "FALSE");
      }
    }
  }
}

// A compact list's copies share its values until one of them changes: a
// change to a copy (a text typed as a date) leaves the original as it was,
// and the set and conversions made of the original values are not the
// changed copy's. Conversions are kept per column type: the same values
// converted for an integer column and for a float column keep their own
// values (2.0 becomes the integer 2; 2.5 stays a fraction).
TEST(ConstantLists, CopiesShareValuesUntilOneChanges) {
  TTestTable Table = MakeTestTable();
  TTokenHolder Tree(TypedFilter("QTY IN (2.0, 2.5, 3, 4, 5, 6, 7, 8)", Table));
  ASSERT_EQ(Tree->Right->Kind, kTokenConstantList);
  // Refers to the list inside the tree, so Tree has to stay alive until the last conversion below.
  const TConstantList& Original = *Tree->Right->List;
  TConstantList Copy(Original);
  EXPECT_TRUE(Copy.SameAs(Original));
  TTokenHolder Value(AcquireToken());
  Value->DataType = kFieldInteger;
  Value->SetDataSize(4);
  const std::int32_t NinetyNine = 99;
  std::memcpy(Value->Data, &NinetyNine, sizeof NinetyNine);
  // Puts 99 in the place of the first value, 2.0. The original is loaded afterwards and must still
  // give float 2, which it would not if the copy wrote into the shared values.
  Copy.Replace(0, *Value.get());
  EXPECT_FALSE(Copy.SameAs(Original));
  TTokenHolder Loaded(AcquireToken());
  Original.Load(0, *Loaded.get());
  EXPECT_EQ(ShowValue(Loaded.get()), "float 2");
  Copy.Load(0, *Loaded.get());
  EXPECT_EQ(ShowValue(Loaded.get()), "int 99");

  // Each value comes back with the text it was written with, whether the
  // list keeps that text or makes it again from the value.
  struct TWritten {
    const char* Filter;
    std::vector<std::string> Texts;
  } const Lists[] = {
      {"QTY IN (2.0, 2.5, 3, 007, 0, 2147483647, 8, 9)", {"2.0", "2.5", "3", "007", "0", "2147483647", "8", "9"}},
      {"NAME IN ('a', 'it''s', '', 'b', 'c', 'd', 'e', 'f')", {"a", "it's", "", "b", "c", "d", "e", "f"}},
  };
  for (const TWritten& Written : Lists) {
    TTokenHolder Typed(TypedFilter(Written.Filter, Table));
    ASSERT_EQ(Typed->Right->Kind, kTokenConstantList) << Written.Filter;
    std::vector<std::string> Texts;
    // The callback returns true to go on to the next value, so the whole list is collected.
    ForEachListValue(Typed.get(), [&](const TExpToken& Item) {
      Texts.push_back(Item.Text);
      return true;
    });
    EXPECT_EQ(Texts, Written.Texts) << Written.Filter;
  }

  // Builds an IN predicate by hand over a column of the given type, makes a filter copy of it and
  // reads the list back from that copy. This shows what the values became for that column, without
  // evaluating a record.
  const auto Converted = [&](std::uint8_t DataType, std::int32_t DataSize) {
    TConstantList::TTargetType Target;
    Target.DataType = DataType;
    Target.DataSize = DataSize;
    TTokenHolder Column(AcquireToken());
    Column->Kind = kTokenColumn;
    Column->DataType = DataType;
    Column->SetTypedSize(DataSize);
    TTokenHolder Predicate(AcquireToken());
    Predicate->Kind = kTokenPredicate;
    Predicate->Operator = kOpInList;
    // The column passes to the predicate with release, so that it is freed once, with the
    // predicate's tree, and not by its own holder as well.
    Predicate->Left = Column.release();
    // The node gets a copy of the list, as the original still belongs to Tree. The copy shares its
    // values with the original, which is what brings the kept conversions into play.
    Predicate->Right = MakeConstantListNode(new TConstantList(Original));
    TTokenHolder Filter(BuildFilterTree(Predicate.get(), TEvaluationContext{}, false, false));
    std::vector<std::string> Values;
    ForEachListValue(Filter.get(), [&](const TExpToken& Item) {
      // A question mark marks a value that did not take the column's type, so "float 2.5?" says
      // that 2.5 was left a float beside an integer column.
      Values.push_back(ShowValue(&Item) + (Item.DataType == DataType ? "" : "?"));
      return true;
    });
    return Values;
  };
  // The second round asks for both types again after both conversions exist. Keeping only one
  // conversion for the list, whatever the type, would return integers for the float column or the
  // reverse.
  for (int Round = 0; Round < 2; ++Round) {
    const std::vector<std::string> AsIntegers = Converted(kFieldInteger, 4);
    ASSERT_EQ(AsIntegers.size(), 8u);
    EXPECT_EQ(AsIntegers[0], "int 2");
    EXPECT_EQ(AsIntegers[1], "float 2.5?");
    const std::vector<std::string> AsFloats = Converted(kFieldFloat, 8);
    ASSERT_EQ(AsFloats.size(), 8u);
    EXPECT_EQ(AsFloats[0], "float 2");
    EXPECT_EQ(AsFloats[1], "float 2.5");
    EXPECT_EQ(AsFloats[2], "float 3");
  }
}

// Which trees get a compact form: long lists and one-column chains of
// number constants; short ones, chains over two columns, of texts, or mixing
// AND with OR are walked.
TEST_F(CompiledConditions, OnlyLongListsAndOneColumnChainsOfConstantsAreCompiled) {
  // The limit lies between seven and eight, for lists as for chains. In the case that ends with
  // AND QTY = 8 the AND binds first, so the last operand of the OR is no longer a plain comparison
  // and the whole chain is walked.
  struct TCase {
    const char* Text;
    bool Compiled;
  } const Cases[] = {
      {"QTY IN (1, 2, 3, 4, 5, 6, 7, 8)", true},
      {"QTY IN (1, 2, 3, 4, 5, 6, 7)", false},
      {"NAME IN ('a', 'b', 'c', 'd', 'e', 'f', 'g', 'h')", true},
      {"QTY = 1 OR QTY = 2 OR QTY = 3 OR QTY = 4 OR QTY = 5 OR QTY = 6 OR QTY = 7 OR QTY = 8", true},
      {"QTY = 1 OR QTY = 2 OR QTY = 3 OR QTY = 4 OR QTY = 5 OR QTY = 6 OR QTY = 7", false},
      {"QTY = 1 OR QTY = 2 OR QTY = 3 OR QTY = 4 OR QTY = 5 OR QTY = 6 OR QTY = 7 OR SMALL = 8", false},
      {"QTY = 1 OR QTY = 2 OR QTY = 3 OR QTY = 4 OR QTY = 5 OR QTY = 6 OR QTY = 7 AND QTY = 8", false},
      {"NAME = 'a' OR NAME = 'b' OR NAME = 'c' OR NAME = 'd' OR NAME = 'e' OR NAME = 'f' OR NAME = 'g' OR NAME = 'h'",
       false},
  };
  for (const TCase& Case : Cases) {
    TTokenHolder Tree(Typed(Case.Text));
    TTokenHolder Filter(BuildFilterTree(Tree.get(), Context, false, false));
    EXPECT_EQ(Filter->Compiled != nullptr, Case.Compiled) << Case.Text;
  }
}

// A run of 64 or more terms comparing one column with integers is parsed as
// one IN (for `=` joined by OR) or NOT IN (for `<>` joined by AND) over a
// compact list; it answers every record as the same comparisons do when
// each integer is written as an expression, which keeps them apart: NULLs,
// a small and a float column, negative literals, under NOT and beside
// another term. A run of 63 keeps its comparisons.
TEST_F(CompiledConditions, LongComparisonRunsAnswerAsTheirComparisons) {
  // Writes comparisons with consecutive integers around zero: 81 terms run from -40 to 40, and 63
  // from -31 to 31. With Apart each constant becomes a sum such as 5 + 0, which has the same value
  // but is not a literal, so the parser does not fold the run.
  const auto Run = [](const std::string& Column, bool Or, int Terms, bool Apart) {
    std::string Text;
    for (int K = -Terms / 2; K < Terms - Terms / 2; ++K) {
      if (!Text.empty()) Text += Or ? " OR " : " AND ";
      Text += Column + (Or ? " = " : " <> ") + std::to_string(K) + (Apart ? " + 0" : "");
    }
    return Text;
  };
  for (const std::string Column : {"QTY", "SMALL", "F"}) {
    for (const bool Or : {true, false}) {
      const std::string Folded = Run(Column, Or, 81, false);
      {
        TTokenHolder Tree(Typed(Folded));
        // The folding happens in the parser, so it already shows in the typed tree, before a
        // filter copy is made. The root is then the IN or NOT IN itself, while the run of 63 still
        // has a binary operator at its root.
        EXPECT_EQ(Tree->Kind, kTokenPredicate);
        EXPECT_EQ(Tree->Operator, Or ? kOpInList : kOpNotInList);
        TTokenHolder Short(Typed(Run(Column, Or, 63, false)));
        EXPECT_EQ(Short->Kind, kTokenBinary);
      }
      const std::string Apart = Run(Column, Or, 81, true);
      for (const auto& [Text, Reference] :
           {std::pair{Folded, Apart}, std::pair{"NOT (" + Folded + ")", "NOT (" + Apart + ")"},
            std::pair{"QTY <> 7 AND (" + Folded + ")", "QTY <> 7 AND (" + Apart + ")"}}) {
        // The text of 81 comparisons is cut to its first 80 characters to keep a failure message
        // readable.
        SCOPED_TRACE(Text.substr(0, 80));
        TTokenHolder Tree(Typed(Text));
        TTokenHolder Working(BuildFilterTree(Tree.get(), Context, false, false));
        TTokenHolder Expected(Typed(Reference));
        int Trues = 0;
        for (const auto& Row : Rows) {
          TTokenHolder Want(EvaluateExpression(Expected.get(), Row.data(), Context));
          // The typed tree and its filter copy are both compared with the unfolded comparisons,
          // since either may be evaluated.
          for (const TExpToken* Node : {Tree.get(), Working.get()}) {
            TTokenHolder Actual(EvaluateExpression(Node, Row.data(), Context));
            ASSERT_EQ(ShowValue(Actual.get()), ShowValue(Want.get()));
          }
          // Counts the records the condition accepts. A run that accepted all of them or none
          // could agree with the reference without telling records apart.
          Trues += ShowValue(Want.get()) == "TRUE";
        }
        EXPECT_GT(Trues, 0);
        EXPECT_LT(Trues, static_cast<int>(Rows.size()));
      }
    }
  }
}

// A long chain of integer steps (+, - and * with constants, wrapping at 32
// bits) is compiled when first evaluated and gives every record the value
// the step-by-step walk gives: the reference writes one step's constant as
// an expression, which keeps the chain from being compiled. Bottoms of other
// types (a float, a word, NULL) are walked.
TEST_F(CompiledConditions, ArithmeticChainsGiveTheWalksValues) {
  for (const std::string Bottom : {"QTY", "SMALL", "F", "W", "QTY * QTY"}) {
    // Text and Reference grow together, step by step, and differ in step 7 only. There the
    // constant 777 is written as (QTY - QTY + 777), which has the same value whenever QTY is not
    // NULL.
    std::string Text = Bottom, Reference = "(" + Bottom + ")";
    const char* Steps[] = {" + ", " - ", " * "};
    const char* Constants[] = {"123457", "777", "1009"};
    for (int I = 0; I < 20; ++I) {
      Text += Steps[I % 3] + std::string(Constants[I % 3]);
      Reference += Steps[I % 3] + (I == 7 ? "(QTY - QTY + " + std::string(Constants[I % 3]) + ")"
                                          : std::string(Constants[I % 3]));
    }
    SCOPED_TRACE(Text);
    TTokenHolder Compiled(Typed(Text));
    TTokenHolder Walked(Typed(Reference));
    // The chain is compiled in the course of the first round, so the second round checks the
    // answers of a form that already exists, from the first record on.
    for (int Round = 0; Round < 2; ++Round) {
      for (const auto& Row : Rows) {
        TTokenHolder Expected(EvaluateExpression(Walked.get(), Row.data(), Context));
        TTokenHolder Actual(EvaluateExpression(Compiled.get(), Row.data(), Context));
        // Where QTY is NULL the reference's step is NULL too.
        if (Expected->IsNull && !Actual->IsNull) continue;
        ASSERT_EQ(ShowValue(Actual.get()), ShowValue(Expected.get()));
      }
    }
    // Looked at only after the evaluations, because typing alone does not make the form. It is
    // expected for all five bottoms, including F and W, whose records are nevertheless walked.
    EXPECT_NE(Compiled->Compiled, nullptr);
  }
}

}  // namespace
}  // namespace norvik
