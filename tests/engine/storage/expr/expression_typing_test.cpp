/*
 * Parses texts, runs ResolveExpression over the trees and checks the rewritten tree, the type,
 * size and scale of the result, or the error message. The fixture's Typed joins both steps for a
 * test table, either as a filter or as SQL source columns, and TypedDump turns the outcome into
 * text. Trees must be typed after parsing and freed afterwards, also when typing throws. Separate
 * tests put a fake column resolver behind sub-selects and query the cast and operand tables
 * directly.
 */
#include "engine/storage/expr/expression_typing.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/engine_exception.h"
#include "engine/storage/expr/expr_test_support.h"
#include "engine/storage/expr/expression_parser.h"
#include "engine/storage/expr/sql_functions.h"
#include "engine/storage/field_types.h"
#include "platform/core/date_time.h"

namespace norvik {
namespace {

using namespace expr_test;

// Parameters and sub-selects are left out, so a ? in a text typed as source columns is a syntax
// error and never reaches typing.
constexpr std::uint8_t kSqlColumns = kAllowAggregates | kAllowAllColumns | kAllowExtendedPredicates;

// GoogleTest builds a new fixture object for each test, so a test starts with its own table.
class ExpressionTyping : public ::testing::Test {
 protected:
  // Parses and types Text as a filter (or as SQL source columns) and returns
  // the typed tree; the test frees it.
  TExpToken* Typed(std::string_view Text, bool Condition = true, bool Sql = false) {
    TExpToken* Tree = ParseText(Text, Sql ? kSqlColumns : kFilterParseFlags, Sql);
    const TTypingContext Context = Sql ? SqlTyping(&Table, "source columns") : FilterTyping(&Table);
    try {
      // Typing may put a new node on top: ACTIVE alone comes back through Tree as (= ACTIVE TRUE).
      // Condition asks for that treatment of boolean values.
      ResolveExpression(Context, Condition, nullptr, Tree);
    } catch (...) {
      // The caller gets no pointer when typing fails, so the tree has to be freed here. The
      // exception is then passed on for EngineErrorOf to turn into text.
      FreeExpressionTree(Tree);
      throw;
    }
    return Tree;
  }

  std::string TypedDump(std::string_view Text, bool Condition = true) {
    TExpToken* Tree = Typed(Text, Condition);
    const std::string Result = DumpTree(Tree);
    FreeExpressionTree(Tree);
    return Result;
  }

  // The typing contexts receive the address of this table, so it must stay alive while an
  // expression is being typed.
  TTestTable Table = MakeTestTable();
};

// The rewriting applies where a condition is required: at the top and below NOT, AND and OR. An
// operand of a comparison is left alone, so ACTIVE = FALSE does not become a nested comparison.
TEST_F(ExpressionTyping, BooleanColumnsOfConditionsBecomeComparisonsWithTrue) {
  EXPECT_EQ(TypedDump("ACTIVE"), "(= ACTIVE TRUE)");
  EXPECT_EQ(TypedDump("NOT ACTIVE AND ACTIVE OR ACTIVE"),
            "(OR (AND (NOT (= ACTIVE TRUE)) (= ACTIVE TRUE)) (= ACTIVE TRUE))");
  EXPECT_EQ(TypedDump("ACTIVE = FALSE"), "(= ACTIVE FALSE)");
  // The same column typed as a value, not as a condition, stays as it is.
  EXPECT_EQ(TypedDump("ACTIVE", false), "ACTIVE");
  EXPECT_EQ(TypedDump("CAST(QTY AS BOOLEAN)"), "(= (CAST:4 QTY) TRUE)");
  // Just the first argument of IF is a condition, so the ACTIVE after THEN remains a plain column.
  // The IF as a whole yields a boolean and is compared with TRUE in turn.
  EXPECT_EQ(TypedDump("IF(ACTIVE THEN ACTIVE ELSE FALSE)"),
            "(= (IF (= ACTIVE TRUE) ACTIVE FALSE) TRUE)");
}

// A quoted text may be a column name or a constant, and the opposite operand decides. Beside the
// column NAME, 'CITY' stays a string even though a column CITY exists.
TEST_F(ExpressionTyping, AStringNamesAColumnUnlessTheOtherSideIsAColumnToo) {
  EXPECT_EQ(TypedDump("NAME = 'CITY'"), "(= NAME 'CITY')");
  // The left side is a function and not a bare column, so here the same text becomes the column
  // CITY.
  EXPECT_EQ(TypedDump("UPPER(NAME) = 'CITY'"), "(= (UPPER NAME) CITY)");
  EXPECT_EQ(TypedDump("'QTY' > 5"), "(> QTY 5)");
  EXPECT_EQ(TypedDump("NAME = 'nobody'"), "(= NAME 'nobody')");
}

// The conversion follows the type of the other operand and works from either side. It also reaches
// the items of an IN list and both bounds of BETWEEN, where the second date is one day later and
// so gives Day + 1.
TEST_F(ExpressionTyping, DateAndTimeTextsBecomeTypedConstants) {
  const std::int32_t Day = DateTimeToDateValue(EncodeDate(2001, 2, 3));
  EXPECT_EQ(TypedDump("D = '2001-02-03'"), "(= D date:" + std::to_string(Day) + ")");
  EXPECT_EQ(TypedDump("'2001-02-03' < D"), "(< date:" + std::to_string(Day) + " D)");
  // The text becomes milliseconds since midnight: (10 * 3600 + 30 * 60) * 1000 = 37800000.
  EXPECT_EQ(TypedDump("T >= '10:30:00'"), "(>= T time:37800000)");
  EXPECT_EQ(TypedDump("D IN ('2001-02-03', '2001-02-04')"),
            "(IN D date:" + std::to_string(Day) + " date:" + std::to_string(Day + 1) + ")");
  EXPECT_EQ(TypedDump("D BETWEEN '2001-02-03' AND '2001-02-04'"),
            "(BETWEEN D date:" + std::to_string(Day) + " date:" + std::to_string(Day + 1) + ")");
}

// Operand order can change the result type: W - SMALL is a word but SMALL - W an integer, and 2 *
// MONEY keeps the money subtype while 2 - MONEY loses it. Two timestamps differ by a float,
// whereas a timestamp minus a date is an integer. Integer division yields a float, so QTY / 2 does
// not stay an integer.
TEST_F(ExpressionTyping, ResultTypesSizesAndScales) {
  struct Case {
    const char* Text;
    std::uint8_t Type;
    std::uint8_t SubType;
    std::int32_t Size;
    std::uint8_t Scale;
  } const Cases[] = {
      {"D - D", kFieldInteger, 0, 4, 0},
      {"D + 30", kFieldDate, 0, 4, 0},
      {"30 + D", kFieldDate, 0, 4, 0},
      {"TS - TS", kFieldFloat, 0, 8, 0},
      {"TS - D", kFieldInteger, 0, 4, 0},
      {"T - 5", kFieldTime, 0, 4, 0},
      {"W - SMALL", kFieldWord, 0, 2, 0},
      {"SMALL - W", kFieldInteger, 0, 4, 0},
      {"QTY + 1.5", kFieldFloat, 0, 8, 0},
      {"QTY / 2", kFieldFloat, 0, 8, 0},
      {"QTY / AMOUNT", kFieldBcd, 0, 8, 2},
      {"AMOUNT * 2", kFieldBcd, 0, 8, 2},
      {"AMOUNT * F", kFieldFloat, 0, 8, 0},
      {"MONEY * 2", kFieldFloat, kSubTypeMoney, 8, 0},
      {"2 * MONEY", kFieldFloat, kSubTypeMoney, 8, 0},
      {"2 - MONEY", kFieldFloat, 0, 8, 0},
      {"NAME || CITY", kFieldString, 0, 41, 0},
      {"NAME + MEMO", kFieldBlob, kSubTypeMemo, 28, 0},
      {"-SMALL", kFieldSmallInt, 0, 2, 0},
      {"UPPER(MEMO)", kFieldBlob, kSubTypeMemo, 8, 0},
      {"SUBSTRING(NAME FROM 2 FOR 3)", kFieldString, 0, 4, 0},
      {"SUBSTRING(NAME FROM 5)", kFieldString, 0, 17, 0},
      {"SUBSTRING(NAME FROM 30)", kFieldString, 0, 1, 0},
      {"POS('A' IN NAME)", kFieldInteger, 0, 4, 0},
      {"EXTRACT(YEAR FROM TS)", kFieldInteger, 0, 4, 0},
      {"IF(QTY > 0 THEN 'IN' ELSE NULL)", kFieldString, 0, 3, 0},
      {"ABS(AMOUNT)", kFieldBcd, 0, 8, 2},
      {"ROUND(AMOUNT TO 1)", kFieldFloat, 0, 8, 0},
      {"CAST(NAME AS CHAR(10))", kFieldString, 0, 11, 0},
      {"CAST(QTY AS DECIMAL(10, 3))", kFieldBcd, 0, 8, 3},
      {"CAST(NAME AS BYTES(6))", kFieldBytes, 0, 6, 0},
      {"CAST(MEMO AS BLOB(0, 1))", kFieldBlob, kSubTypeMemo, 8, 0},
      {"CAST(F AS MONEY)", kFieldFloat, kSubTypeMoney, 8, 0},
  };
  for (const auto& C : Cases) {
    // These texts are values, so Condition is false.
    TExpToken* Tree = Typed(C.Text, false);
    EXPECT_EQ(Tree->DataType, C.Type) << C.Text;
    EXPECT_EQ(Tree->SubType, C.SubType) << C.Text;
    // String sizes include one extra byte: CHAR(10) gives 11 and 'IN' gives 3. SUBSTRING(NAME FROM
    // 5) gives 17, which is 20 - 5 + 1 characters plus that byte, and a start past the end, such
    // as 30, leaves just the 1. Bytes have no such addition, so BYTES(6) is 6.
    EXPECT_EQ(Tree->DataSize, C.Size) << C.Text;
    // BCD results carry the scale of their BCD operand, or the second argument of a DECIMAL cast:
    // AMOUNT * 2 has 2 and DECIMAL(10, 3) has 3. Once a float is involved, as in AMOUNT * F, the
    // scale drops to 0.
    EXPECT_EQ(Tree->Scale, C.Scale) << C.Text;
    FreeExpressionTree(Tree);
  }
}

TEST_F(ExpressionTyping, AggregatesKeepTheOperandsTypeAndCountIsAnInteger) {
  // Only the first entry names std::pair. A nested brace list cannot be deduced by itself, so at
  // least one entry has to spell out the type for the others to convert to.
  for (auto [Text, Type] : {std::pair{"AVG(SMALL)", kFieldSmallInt},
                            {"SUM(AMOUNT)", kFieldBcd},
                            {"MAX(D)", kFieldDate},
                            {"COUNT(NAME)", kFieldInteger},
                            {"COUNT(*)", kFieldInteger}}) {
    // Typed as SQL, because the filter flags do not let aggregates through the parser.
    TExpToken* Tree = Typed(Text, false, true);
    EXPECT_EQ(Tree->DataType, Type) << Text;
    FreeExpressionTree(Tree);
  }
}

// Messages describe an operand by its node: a column, constant or function by name, another
// expression by its operator, as in expression '+'. Limits are tested just outside the range, with
// length 0 and 251 against 1 to 250 and 33 decimal places against 32. VB IS NULL reports a
// constant 'NULL' because the parser turns IS NULL into a comparison with NULL.
TEST_F(ExpressionTyping, TypingErrorsNameTheOperandsAndTheContext) {
  struct Case {
    const char* Text;
    const char* Message;
  } const Cases[] = {
      {"QTY + '1' = 2", "Type mismatch between column 'QTY' and constant '1'"},
      {"UPPER(NAME) + 1 = 2", "Type mismatch between function 'UPPER' and constant '1'"},
      {"(QTY + 1) || NAME = 'x'", "Type mismatch between expression '+' and column 'NAME'"},
      {"ACTIVE > FALSE", "Type mismatch between column 'ACTIVE' and constant 'FALSE'"},
      {"VB IS NULL", "Type mismatch between column 'VB' and constant 'NULL'"},
      {"B > B", "Type mismatch between column 'B' and column 'B'"},
      {"-NAME = 'x'", "Type mismatch between '-' operator and 'NAME'"},
      {"NOT QTY", "Type mismatch between 'NOT' operator and 'QTY'"},
      {"D = '2001-02-30'",
       "Date, time, or timestamp expression expected, instead found '2001-02-30'"},
      {"NOPE = 1", "Invalid column name 'NOPE' or table correlation name '' specified"},
      {"x.NOPE = 1", "Invalid column name 'NOPE' or table correlation name 'x' specified"},
      {"QTY IN (1, '2')", "Type mismatch between IN operator and expression '2'"},
      {"QTY NOT IN (1, QTY)",
       "Constant expression expected after NOT IN operator, instead found 'QTY'"},
      {"QTY BETWEEN 1 AND QTY",
       "Constant expression expected after BETWEEN operator, instead found 'QTY'"},
      {"QTY NOT BETWEEN 'a' AND 5",
       "Type mismatch between NOT BETWEEN operator and expression 'a'"},
      {"QTY LIKE 'A%'", "Type mismatch between LIKE operator and expression 'QTY'"},
      {"NAME NOT LIKE CITY",
       "Constant expression expected after NOT LIKE operator, instead found 'CITY'"},
      {"NAME LIKE 5", "Type mismatch between LIKE operator and expression '5'"},
      {"UPPER(QTY) = 'A'", "Type mismatch between UPPER function and function argument"},
      {"LOWER(D) = 'A'", "Type mismatch between LOWER function and function argument"},
      {"SUBSTRING(QTY FROM 1) = 'A'",
       "Expression argument of SUBSTRING function must be a string or memo"},
      {"SUBSTRING(NAME FROM QTY) = 'A'",
       "FROM argument of SUBSTRING function must be an integer constant"},
      {"SUBSTRING(NAME FROM 0) = 'A'",
       "FROM argument of SUBSTRING function must be an integer constant greater than 0"},
      {"SUBSTRING(NAME FROM 1 FOR 1.5) = 'A'",
       "FOR argument of SUBSTRING function must be an integer constant"},
      {"SUBSTRING(NAME FROM 1 FOR 0) = 'A'",
       "FOR argument of SUBSTRING function must be an integer constant greater than 0"},
      {"REPLACE('a' WITH 'b' IN QTY) = 'A'",
       "IN argument of REPLACE function must be a string or memo"},
      {"REPLACE(CITY WITH 'b' IN NAME) = 'A'",
       "Search argument of REPLACE function must be a string constant"},
      {"REPLACE('a' WITH 1 IN NAME) = 'A'",
       "WITH argument of REPLACE function must be a string constant"},
      {"POS('a' IN QTY) = 1", "Type mismatch between POS function and IN argument"},
      {"OCCURS(CITY IN NAME) = 1",
       "Search string argument of OCCURS function must be a string constant"},
      {"TRIM(BOTH ' ' FROM QTY) = 'A'", "FROM argument of TRIM function must be a string or memo"},
      {"TRIM(BOTH 'ab' FROM NAME) = 'A'",
       "Trim character argument of TRIM function must be a single character constant"},
      {"EXTRACT(YEAR FROM QTY) = 1",
       "FROM argument of EXTRACT function must be a date, time, or timestamp"},
      {"IF(QTY THEN 1 ELSE 2) = 1",
       "First expression argument of IF function must be a boolean type"},
      {"IF(ACTIVE THEN 1 ELSE 'a') = 1",
       "Type mismatch between second and third IF expression arguments"},
      {"ABS(NAME) = 1",
       "Expression argument of ABS function must be an integer or floating-point type"},
      {"ROUND(QTY) = 1", "Expression argument of ROUND function must be a floating-point type"},
      {"ROUND(F TO QTY) = 1",
       "Decimal places argument of ROUND function must be an integer constant"},
      {"ROUND(F TO 33) = 1",
       "Decimal places argument of ROUND function must be an integer constant between 0 and 32"},
      {"CAST(D AS INTEGER) = 1", "Type mismatch between column 'D' and AS argument"},
      {"CAST(MEMO AS CHAR(5)) = 'a'", "Type mismatch between column 'MEMO' and AS argument"},
      {"CAST(NAME AS CHAR(0)) = 'a'",
       "Length argument must be an integer greater than 0 and less than or equal to 250"},
      {"CAST(NAME AS VARCHAR(251)) = 'a'",
       "Length argument must be an integer greater than 0 and less than or equal to 250"},
      {"CAST(NAME AS CHAR('5')) = 'a'", "Length argument must be an integer"},
      {"CAST(F AS FLOAT(10, 'x')) = 1", "Scale argument must be an integer"},
      {"CAST(MEMO AS BLOB(1, 1)) = 'a'",
       "First BLOB type argument must be an integer with the value of 0"},
      {"CAST(MEMO AS BLOB(0, 'x')) = 'a'", "BLOB type argument must be an integer"},
      {"CAST(MEMO AS BLOB(0, 4)) = 'a'",
       "BLOB type argument must be an integer equal to 1,2,3,5, or 7"},
  };
  for (const auto& C : Cases) {
    // The texts have valid syntax, so the error comes from ResolveExpression. Typed frees the tree
    // on that path; the call below matters only if typing unexpectedly succeeds.
    EXPECT_EQ(EngineErrorOf([&] {
                TExpToken* Tree = Typed(C.Text);
                FreeExpressionTree(Tree);
              }),
              std::string("10051: Filter error for table 'CUST' - ") + C.Message +
                  " in filter expression")
        << C.Text;
  }
  // Two messages put the context elsewhere.
  EXPECT_EQ(EngineErrorOf([&] { Typed("IF(ACTIVE THEN NULL ELSE NULL) = 1"); }),
            "10051: Filter error for table 'CUST' - At least one of the second and third IF "
            "expression arguments in filter expression must be a non-NULL value");
  // A BCD value has at most 4 decimal places, so the 5 is refused although the length of 10 is
  // accepted.
  EXPECT_EQ(EngineErrorOf([&] { Typed("CAST(F AS DECIMAL(10, 5)) = 1"); }),
            "10051: Filter error for table 'CUST' - Scale argument must be an integer less than "
            "or equal to 4 for the BCD data type filter expression");
  // Typed as SQL source columns, so both the prefix and the closing context differ from the filter
  // cases.
  EXPECT_EQ(EngineErrorOf([&] { Typed("SUM(NAME)", false, true); }),
            "11949: SQL error - SUM aggregate function must contain a numeric, date, time, or "
            "timestamp expression in source columns");
}

// Sources of an SQL statement whose sub-selects yield Columns columns of integers.
class TFakeSources : public TColumnResolver {
 public:
  explicit TFakeSources(int Columns) : Columns(Columns) {}
  // Accepts whatever name it is asked for and calls it a 4-byte integer, so column lookup cannot
  // fail and an error can only come from the sub-select.
  bool ResolveColumn(TExpToken& Node) override {
    Node.DataType = kFieldInteger;
    Node.SetDataSize(4);
    return true;
  }
  // The answer comes from the constructor and not from the query, so the select list in a test's
  // text has no influence on it.
  int SubSelectColumnCount(const TExpToken&) override { return Columns; }
  bool ResolveSubSelect(TExpToken& Node) override {
    Node.DataType = kFieldInteger;
    Node.SetDataSize(4);
    return true;
  }
  int Columns;
};

TEST(ExpressionTypingSubSelects, TheSubSelectOperandTakesItsColumnsType) {
  // The overrides are private, which does not matter because the parser reaches them through
  // TExpressionOwner.
  class TSkip : public TExpressionOwner {
    void AddParameter(TExpToken*) override {}
    // Stops on the closing parenthesis, which the IN predicate still has to consume. The loop
    // watches for nothing else, so the texts must close their sub-select.
    void* ParseSubSelect(TExpressionParser& Parser) override {
      while (!Parser.IsToken(')')) Parser.NextToken();
      // No query object is needed, because TFakeSources answers for the sub-select without looking
      // at it.
      return nullptr;
    }
  } Owner;
  const auto Type = [&Owner](int Columns, std::string_view Text) {
    TExpressionParser Parser(&Owner);
    Parser.SetText(Text);
    Parser.NextToken();
    TExpToken* Tree = Parser.ParseExpression(kAllowExtendedPredicates | kAllowSubSelects);
    TFakeSources Sources(Columns);
    const std::string Error = EngineErrorOf([&] {
      ResolveExpression(SqlTyping(&Sources, "WHERE or JOIN clause"), true, nullptr, Tree);
    });
    // EngineErrorOf has already caught a typing error, so this line runs on success and on failure
    // and no catch block is needed.
    FreeExpressionTree(Tree);
    return Error;
  };
  EXPECT_EQ(Type(1, "a IN (SELECT b FROM t)"), "no error");
  // Two columns cannot be compared with the single operand on the left, so the count is refused
  // for NOT IN.
  EXPECT_EQ(Type(2, "a NOT IN (SELECT b, c FROM t)"),
            "11949: SQL error - More than 1 column for sub-select  specified in WHERE or JOIN "
            "clause");
}

// Membership in a family of types is not enough: Boolean pairs with Bcd but not with Float, and
// Word pairs with Boolean while Integer does not. A string is accepted with a date but not with a
// blob.
TEST(ExpressionTypingTables, CastAllowedFollowsTheTargetType) {
  EXPECT_TRUE(CastAllowed(kFieldString, kFieldDate));
  EXPECT_FALSE(CastAllowed(kFieldString, kFieldBlob));
  EXPECT_TRUE(CastAllowed(kFieldBoolean, kFieldBcd));
  EXPECT_FALSE(CastAllowed(kFieldBoolean, kFieldFloat));
  EXPECT_TRUE(CastAllowed(kFieldWord, kFieldBoolean));
  EXPECT_FALSE(CastAllowed(kFieldInteger, kFieldBoolean));
  EXPECT_FALSE(CastAllowed(kFieldDate, kFieldTime));
  EXPECT_TRUE(CastAllowed(kFieldTimeStamp, kFieldTime));
  EXPECT_TRUE(CastAllowed(kFieldBlob, kFieldBlob));
}

TEST(ExpressionTypingTables, ComparisonsRefuseVarBytesAndNullOnTheLeft) {
  // The arguments run from the outside in: operator, left type, left subtype, right subtype, right
  // type. A type of 0 stands for NULL, so this is the table entry behind the VB IS NULL error
  // above.
  EXPECT_FALSE(BinaryOperandsAllowed(kOpEqual, kFieldVarBytes, 0, 0, 0));
  // NULL is accepted on the right, as the blob case below shows, but not on the left, even beside
  // an integer.
  EXPECT_FALSE(BinaryOperandsAllowed(kOpEqual, 0, 0, 0, kFieldInteger));
  EXPECT_TRUE(BinaryOperandsAllowed(kOpEqual, kFieldBlob, 0, 0, 0));
  EXPECT_FALSE(BinaryOperandsAllowed(kOpEqual, kFieldBlob, 0, 0, kFieldBlob));
  // The subtype makes the difference: two plain blobs are not comparable, but a string and a blob
  // marked as memo are.
  EXPECT_TRUE(BinaryOperandsAllowed(kOpEqual, kFieldString, 0, kSubTypeMemo, kFieldBlob));
  // A date can be ordered against a timestamp, which contains a date, but not against a bare time.
  EXPECT_TRUE(BinaryOperandsAllowed(kOpLess, kFieldDate, 0, 0, kFieldTimeStamp));
  EXPECT_FALSE(BinaryOperandsAllowed(kOpLess, kFieldDate, 0, 0, kFieldTime));
}

}  // namespace
}  // namespace norvik
