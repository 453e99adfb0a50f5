/*
 * Feeds filter and SQL texts to the expression parser and checks the prefix dump of the resulting
 * tree, the wording of syntax errors and the number of tokens left in the pool. Many tests go
 * through ParseText; those that look at parser state build a TExpressionParser and must call
 * SetText and NextToken before a parse method, because parsing starts at the current token. The
 * caller owns a finished tree and hands it back with FreeExpressionTree, while a failed parse has
 * to return its own nodes. The clock and the token pool outlive a single test, so tests that
 * depend on them prepare them first.
 */
#include "engine/storage/expr/expression_parser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/expr_test_support.h"
#include "platform/core/clock.h"
#include "platform/core/date_time.h"

namespace norvik {
namespace {

using expr_test::DumpTree;
using expr_test::EngineErrorOf;
using expr_test::ParseText;

// Filter cases pass the plain value 4, under which LIKE, BETWEEN, IN and IS NULL parse but
// aggregates, ? and * are refused. This set permits those as well. It leaves out kAllowSubSelects,
// because sub-selects are handed to an owning statement, which the tests using this set do not
// supply.
constexpr std::uint8_t kSqlAll =
    kAllowAggregates | kAllowAllColumns | kAllowExtendedPredicates | kAllowParameters;

// The dump is an independent string, so the tree can go back to the pool before the result is
// compared, and a failing EXPECT_EQ leaves no nodes behind. When ParseText throws, there is no
// tree here to free. With the defaults the text is read as a filter.
std::string Dump(std::string_view Text, std::uint8_t Flags = 4, bool Sql = false,
                 const TLanguageSettings& Settings = TLanguageSettings{}) {
  TExpToken* Tree = ParseText(Text, Flags, Sql, Settings);
  std::string Result = DumpTree(Tree);
  FreeExpressionTree(Tree);
  return Result;
}

// Flags also selects the mode: the loop below reads 4 as a filter and another value as SQL. In
// Expected, neg and pos are the unary signs and a trailing f marks a floating-point constant.
struct TreeCase {
  const char* Text;
  std::uint8_t Flags;
  const char* Expected;
};

// A dump shows what entered the tree, not how much text was consumed. So a = b = c passes with (=
// a b): a comparison takes one operator, and the second = stays behind as the current token.
TEST(ExpressionParser, TreesOfFilterAndSqlTexts) {
  // Binding tightens from OR through AND, NOT, comparisons and sums to products, and sums group to
  // the left: a + b * c - d / 2 gives (- (+ a (* b c)) (/ d 2)). A doubled quote inside a constant
  // of the same quote kind stands for one, so 'it''''s' holds it''s, while the other kind is kept
  // as written. 2147483647 stays an integer; 2147483648, one past the signed 32-bit maximum,
  // becomes floating point.
  const TreeCase Cases[] = {
      // precedence and associativity
      {"a = 1 OR b = 2 AND c = 3", 4, "(OR (= a 1) (AND (= b 2) (= c 3)))"},
      {"a + b * c - d / 2", 4, "(- (+ a (* b c)) (/ d 2))"},
      {"(a OR b) AND c", 4, "(AND (OR a b) c)"},
      {"a = b = c", 4, "(= a b)"},
      {"3-2", 4, "(- 3 2)"},
      // NOT applies to one predicate
      {"NOT a = 1 AND b = 2", 4, "(AND (NOT (= a 1)) (= b 2))"},
      {"NOT (a = 1 AND b = 2)", 4, "(NOT (AND (= a 1) (= b 2)))"},
      {"-(-x)", 4, "(neg (neg x))"},
      {"+x * -y", 4, "(* (pos x) (neg y))"},
      // two-character comparisons may hold blanks and comments
      {"x < > 5", 4, "(<> x 5)"},
      {"x <> 5", 4, "(<> x 5)"},
      {"a /* one */ < /**/ = 5", 4, "(<= a 5)"},
      {"a > = 5", 4, "(>= a 5)"},
      {"[Order Date] >= '2001-01-01' AND Amount > 100 /* note */", 4,
       "(AND (>= Order Date '2001-01-01') (> Amount 100))"},
      // quotes, character constants, numbers
      {"Name = 'O''Brien'", 4, "(= Name 'O'Brien')"},
      {"x = 'a\"\"b'", 4, "(= x 'a\"\"b')"},
      {"x = 'it''''s'", 4, "(= x 'it''s')"},
      {"x = \"a\"\"\"\"b'\"", 4, "(= x 'a\"\"b'')"},
      {"x = ''", 4, "(= x ''null)"},
      {"x = \"double\"", 4, "(= x 'double')"},
      {"x = #65", 4, "(= x 'A')"},
      {"2147483647", 4, "2147483647"},
      {"2147483648", 4, "2.14748e+09f"},
      {"1.5E-3", 4, "0.0015f"},
      {".5", 4, "0.5f"},
      // extended predicates
      {"x IN (a + 1, 2)", 4, "(IN x (+ a 1) 2)"},
      {"x NOT IN (1)", 4, "(NOT-IN x 1)"},
      {"x BETWEEN a + 1 AND 9", 4, "(BETWEEN x (+ a 1) 9)"},
      {"x NOT BETWEEN 1 AND 2 AND y", 4, "(AND (NOT-BETWEEN x 1 2) y)"},
      {"Name LIKE 'A%'", 4, "(LIKE Name 'A%')"},
      {"Name NOT LIKE 'A%'", 4, "(NOT-LIKE Name 'A%')"},
      {"x IS NULL", 4, "(= x NULL)"},
      {"x IS NOT NULL", 4, "(<> x NULL)"},
      // names
      {"cust.name", 4, "cust.name"},
      {"[cust].[name]", 4, "cust.name"},
      {"\"cust\".name", 4, "cust.name"},
      {"\"c:\\data\\cust.db\".name", 4, "cust.name"},
      {"[Pos] = 1", 4, "(= Pos 1)"},
      {"AND = SELECT", 4, "(= AND SELECT)"},
      // functions and constants
      {"UPPER(name) = LOWER(city)", 4, "(= (UPPER name) (LOWER city))"},
      {"SUBSTRING(name FROM 2 FOR (len - 1))", 4, "(SUBSTRING name 2 (- len 1))"},
      {"SUBSTRING(name FROM 2)", 4, "(SUBSTRING name 2)"},
      {"REPLACE('A' WITH 'XYZ' IN name)", 4, "(REPLACE name 'A' 'XYZ')"},
      {"POS('C' IN name) + OCCURS('A' IN name)", 4, "(+ (POS name 'C') (OCCURS name 'A'))"},
      {"TRIM(BOTH '*' FROM name)", 4, "(TRIM-BOTH name '*')"},
      {"TRIM(leading ' ' FROM name)", 4, "(TRIM-LEADING name ' ')"},
      {"EXTRACT(DAYOFWEEK FROM d)", 4, "(EXTRACT-DAYOFWEEK d)"},
      {"IF(a > 0 THEN 'IN' ELSE NULL)", 4, "(IF (> a 0) 'IN' NULL)"},
      {"ABS(-x) + ROUND(y TO 2)", 4, "(+ (ABS (neg x)) (ROUND y 2))"},
      {"CAST(x AS DECIMAL(10,2))", 4, "(CAST:8 x 10 2)"},
      {"CAST(x AS DECIMAL(10))", 4, "(CAST:8 x 10)"},
      {"CAST(x AS decimal)", 4, "(CAST:8 x)"},
      {"CAST(x AS CHAR(10))", 4, "(CAST:1 x 10)"},
      {"CAST(x AS BLOB(0, 1))", 4, "(CAST:3 x 0 1)"},
      {"CAST(x AS BYTES)", 4, "(CAST:9 x)"},
      {"TRUE AND NOT FALSE", 4, "(AND TRUE (NOT FALSE))"},
      // SQL-only constructs
      {"SUM(amount) > 0", kSqlAll, "(> (SUM amount) 0)"},
      {"count(*)", kSqlAll, "(COUNT *)"},
      {"t.* ", kSqlAll, "t.*"},
      {"a = ? AND b = ?", kSqlAll, "(AND (= a ?) (= b ?))"},
  };
  for (const auto& C : Cases) {
    // The cases share one assertion, so the source text is appended to tell which of them failed.
    EXPECT_EQ(Dump(C.Text, C.Flags, C.Flags != 4), C.Expected) << C.Text;
  }
}

// With a decimal comma the blank decides. In IN (1,2) the comma is followed by a digit and the
// list holds the single number 1.2; in IN (1, 2) the blank after the comma makes it a separator
// and the list holds two integers.
TEST(ExpressionParser, DecimalCommaMakesOneRealNumberOfTwoDigitsRuns) {
  TLanguageSettings Comma;
  Comma.DecimalSeparator = ',';
  EXPECT_EQ(Dump("x IN (1,2)", 4, false, Comma), "(IN x 1.2f)");
  EXPECT_EQ(Dump("x IN (1, 2)", 4, false, Comma), "(IN x 1 2)");
  EXPECT_EQ(Dump("x = 1,5", 4, false, Comma), "(= x 1.5f)");
  EXPECT_EQ(Dump("x = ,5", 4, false, Comma), "(= x 0.5f)");
  // With a decimal comma the point is no part of a number.
  EXPECT_EQ(Dump("1.5 ", 4, false, Comma), "1");
}

// The keywords turn into constants during the parse. Times count milliseconds since midnight:
// 10:30 is 37,800 seconds, hence 37800000.
TEST(ExpressionParser, CurrentDateAndTimeAreReadWhenTheTextIsParsed) {
  using namespace std::chrono;
  // The clock must be fixed before the first Dump, since the parser reads it while building the
  // node.
  SetClock([] { return LocalTimePoint(local_days(year(2001) / 2 / 3) + hours(10) + minutes(30)); });
  // The expected day number comes from the library's own conversion, so the test does not depend
  // on which day counts as zero.
  const std::int32_t Day = DateTimeToDateValue(EncodeDate(2001, 2, 3));
  EXPECT_EQ(Dump("CURRENT_DATE"), "date:" + std::to_string(Day));
  EXPECT_EQ(Dump("CURRENT_TIME"), "time:37800000");
  // A timestamp is the day number times the 86,400,000 milliseconds of a day, plus the time of
  // day. Day is widened to 64 bits before multiplying, because a 32-bit product would overflow
  // from day 25 on.
  EXPECT_EQ(Dump("CURRENT_TIMESTAMP"),
            "ts:" + std::to_string(std::int64_t{Day} * 86'400'000 + 37'800'000));
  // Replaces the fixed clock with an empty function so that it does not stay in force for later
  // tests. EXPECT_EQ does not leave the test on failure, so this line is reached even when a
  // comparison above fails.
  SetClock({});
}

// The text of a node is rebuilt from its tokens and not copied from the source: a<=b has no blank
// but yields "< =", and the lower-case not like yields "NOT LIKE".
TEST(ExpressionParser, TextsOfTwoTokenOperators) {
  struct Case {
    const char* Text;
    const char* NodeText;
  } const Cases[] = {{"a || b", "||"},
                     {"a + b", "+"},
                     {"a <> b", "< >"},
                     {"a<=b", "< ="},
                     {"a >= b", "> ="},
                     {"a IS NOT NULL", "IS NOT NULL"},
                     {"a not like 'x'", "NOT LIKE"}};
  for (const auto& C : Cases) {
    TExpToken* Tree = ParseText(C.Text, 4, false);
    EXPECT_EQ(Tree->Text, C.NodeText) << C.Text;
    // Text is a plain pointer, so it is wrapped in a std::string to compare characters and not
    // addresses.
    if (std::string(C.Text) == "a || b") {
      // Concatenation shares the operator code of addition; the node text "||" is what still tells
      // the two apart.
      EXPECT_EQ(Tree->Operator, kOpAdd);
    }
    FreeExpressionTree(Tree);
  }
}

// Leftover input is not an error for ParseExpression. It returns the tree built so far and leaves
// the unusable token current, so a caller that needs the whole text consumed has to check for
// kTokenEnd itself.
TEST(ExpressionParser, StopsAtTheFirstTokenItCannotUse) {
  TExpressionParser Parser;
  Parser.Context = "SQL statement";
  Parser.SetText("a = b = c");
  Parser.NextToken();
  TExpToken* Tree = Parser.ParseExpression(4);
  EXPECT_TRUE(Parser.IsToken('='));
  // Offsets count from 0 and point at the start of the current token: in "a = b = c" the second =
  // is at 6.
  EXPECT_EQ(Parser.TokenOffset(), 6);
  FreeExpressionTree(Tree);
}

TEST(ExpressionParser, MarkedTextSpansTokensWithoutLineBreaksOrTrailingBlanks) {
  TExpressionParser Parser;
  Parser.SetText("SELECT a +\r\n b   FROM t");
  Parser.NextToken();
  // The first call reads SELECT and this one reads a, so the mark set next falls on the start of
  // the expression.
  Parser.NextToken();
  Parser.MarkTokenStart();
  TExpToken* Tree = Parser.ParseSum(0);
  // Between + and b the source holds a line break and one blank. Dropping the break leaves the
  // single blank, and the three blanks before FROM are cut off although the parser has already
  // moved past them.
  EXPECT_EQ(Parser.MarkedText(), "a + b");
  // Keywords match without regard to case: the source says FROM.
  EXPECT_TRUE(Parser.IsKeyword("from"));
  FreeExpressionTree(Tree);
}

// A statement that numbers its parameters and skips its sub-selects.
class TFakeStatement : public TExpressionOwner {
 public:
  // Keeps a borrowed pointer, because the node stays part of the tree; the entries are valid only
  // until that tree is freed.
  void AddParameter(TExpToken* Parameter) override { Parameters.push_back(Parameter); }
  // Leaves the closing parenthesis as the current token, since the IN predicate that asked for the
  // sub-select still has to consume it. The check for kTokenEnd ends the loop when the parenthesis
  // is missing. The first ')' stops it, so the sub-selects used here must not contain parentheses.
  void* ParseSubSelect(TExpressionParser& Parser) override {
    ++SubSelects;
    while (!Parser.IsToken(')') && !Parser.IsToken(kTokenEnd)) Parser.NextToken();
    // The returned pointer ends up in the SubQuery field of the node, where the test looks for it.
    return this;
  }
  std::vector<TExpToken*> Parameters;
  int SubSelects = 0;
};

TEST(ExpressionParser, TheOwningStatementCollectsParametersAndSubSelects) {
  TFakeStatement Statement;
  TExpressionParser Parser(&Statement);
  Parser.Context = "WHERE or JOIN clause";
  Parser.SetText(
      "a = ? AND b IN (SELECT x FROM t WHERE y = 1) AND c NOT IN (SELECT z FROM u) "
      "OR d < ?");
  Parser.NextToken();
  TExpToken* Tree =
      Parser.ParseExpression(kAllowExtendedPredicates | kAllowParameters | kAllowSubSelects);
  EXPECT_EQ(DumpTree(Tree),
            "(OR (AND (AND (= a ?) (IN-SELECT b SUBSELECT)) (NOT-IN-SELECT c SUBSELECT)) (< d ?))");
  // An ASSERT, because the next lines index the vector and must not run when it is too short.
  ASSERT_EQ(Statement.Parameters.size(), 2u);
  // AND groups to the left, so the first comparison sits deepest: from OR go left to the outer
  // AND, left to the inner AND, left to (= a ?), then right to the parameter. Collecting in text
  // order makes it entry 0.
  EXPECT_EQ(Statement.Parameters[0], Tree->Left->Left->Left->Right);
  EXPECT_EQ(Statement.Parameters[1], Tree->Right->Right);
  EXPECT_EQ(Statement.SubSelects, 2);
  EXPECT_EQ(Tree->Left->Left->Right->Right->SubQuery, &Statement);
  EXPECT_TRUE(Parser.IsToken(kTokenEnd));
  FreeExpressionTree(Tree);
}

// Sql is separate from Flags here because some SQL cases run with restricted flags, such as
// COUNT(*) with 1, where the aggregate is accepted but its * is refused.
struct ErrorCase {
  const char* Text;
  std::uint8_t Flags;
  bool Sql;
  const char* Expected;
};

// The mode decides the error number and the prefix; a filter error also names the table. Expected
// holds just the part after the prefix, and the comparison is exact, so changing the wording or
// spacing of a message means changing its case.
TEST(ExpressionParser, SyntaxErrorsOfFiltersAndSql) {
  const std::string F = "10051: Filter error for table 'CUST' - ";
  const std::string S = "11949: SQL error - ";
  // The reported symbol shows where parsing stopped, with '' for the end of the text. The order of
  // checks matters too: x IS NOT 5 fails on the predicate itself with flags 0, but gets as far as
  // the 5 with flags 4. In 12east the e is taken as the start of an exponent, so the bad constant
  // is reported as '12e'. Pos = 1 fails because a bare function name demands its parenthesis,
  // whereas [Pos] in the tree cases is a column.
  const ErrorCase Cases[] = {
      {"", 4, false, "Unknown or unexpected symbol '' found in filter expression"},
      {"a = /* open", 4, false, "Missing ending comment slash and asterisk in filter expression"},
      {"x = 'abc", 4, true, "Missing single quote after 'abc' in SQL statement"},
      {"x = \"abc", 4, true, "Missing double quote after 'abc' in SQL statement"},
      {"[abc = 1", 4, false, "Missing right bracket after 'abc = 1' in filter expression"},
      {"x = )", 4, false, "Unknown or unexpected symbol ')' found in filter expression"},
      {"foo(1)", 4, false, "Unknown or unexpected function 'foo' found in filter expression"},
      {"cust.(", 4, false,
       "Symbol or string expression expected after table correlation name separator '.', "
       "instead found '(' in filter expression"},
      {"cust.*", 4, false, "* (all columns) symbol is not allowed in filter expression"},
      {"a = ?", 4, false, "Parameters are not allowed in filter expression"},
      {"SUM(amount) > 0", 4, false, "Aggregate functions are not allowed in filter expression"},
      {"SUM amount", kSqlAll, true,
       "Left parentheses expectedafter aggregate function 'SUM', instead found 'amount' in SQL "
       "statement"},
      {"SUM(amount", kSqlAll, true,
       "Right parentheses expected after aggregate SUM function argument, instead found '' in "
       "SQL statement"},
      {"COUNT(*)", 1, true, "* (all columns) symbol is not allowed in SQL statement"},
      {"(a = 1", 4, false, "Right parentheses expected, instead found '' in filter expression"},
      {"x = #256", 4, false,
       "Character constants (#) must be within the range of 0 to 255 in filter expression"},
      {"x = #", 4, false,
       "Character constants (#) must be within the range of 0 to 255 in filter expression"},
      {"x = 12east", 4, false, "Constant '12e' is not a valid number  in filter expression"},
      {"x = 1.2.3", 4, false, "Constant '1.2.3' is not a valid number  in filter expression"},
      {"a | b", 4, false,
       "Second concatenation symbol '|' expected after first concatentation symbol, instead "
       "found 'b' in filter expression"},
      {"Name LIKE 'A%'", 0, false,
       "Extended predicate operators (LIKE, BETWEEN, IN, IS NULL) are not allowed in filter "
       "expression"},
      {"x IS NOT 5", 0, false,
       "Extended predicate operators (LIKE, BETWEEN, IN, IS NULL) are not allowed in filter "
       "expression"},
      {"x IS NOT 5", 4, false, "Unknown or unexpected symbol '5' found in filter expression"},
      {"x NOT = 1", 4, false, "Unknown or unexpected symbol '=' in filter expression"},
      {"x BETWEEN 1 OR 2", 4, false,
       "Expected AND operator in BETWEEN operator, instead found 'OR' in filter expression"},
      {"x NOT IN 1", 4, false,
       "Expected left parentheses for IN operator, instead found '1' in filter expression"},
      {"x IN 1", 4, false,
       "Expected left parentheses after IN operator, instead found '1' in filter expression"},
      {"x IN (1, 2", 4, false,
       "Expected right parentheses after IN operator, instead found '' in filter expression"},
      {"x IN ()", 4, false, "Unknown or unexpected symbol ')' found in filter expression"},
      {"x IN (SELECT a FROM t)", 4, false,
       "Sub-select queries are not allowed in filter expression"},
      {"- - x", 4, false, "Unknown or unexpected symbol '-' found in filter expression"},
      {"Pos = 1", 4, false,
       "Left parentheses expected after POS keyword, instead found '=' in filter expression"},
      {"UPPER name", 4, false,
       "Left parentheses expectedafter UPPER keyword, instead found 'name' in filter expression"},
      {"UPPER(name", 4, false,
       "Right parentheses expected after UPPER function argument, instead found '' in filter "
       "expression"},
      {"ROUND(x TO 2", 4, false,
       "Right parentheses expected after ROUND function arguments, instead found '' in filter "
       "expression"},
      {"SUBSTRING(x, 2)", 4, false,
       "FROM keyword expected after first SUBSTRING function argument, instead found ',' in "
       "filter expression"},
      {"SUBSTRING(name FROM 2 FOR len - 1)", 4, false,
       "Right parentheses expected after SUBSTRING function arguments, instead found '-' in "
       "filter expression"},
      {"REPLACE('a' IN x)", 4, false,
       "WITH keyword expected after first REPLACE function argument, instead found 'IN' in "
       "filter expression"},
      {"REPLACE('a' WITH 'b' FROM x)", 4, false,
       "IN keyword expected after second REPLACE function argument, instead found 'FROM' in "
       "filter expression"},
      {"OCCURS('a' FROM x)", 4, false,
       "IN keyword expected after first OCCURS function argument, instead found 'FROM' in "
       "filter expression"},
      {"CAST(x TO INTEGER)", 4, false,
       "AS keyword expected after first CAST function argument, instead found 'TO' in filter "
       "expression"},
      {"CAST(x AS STRING)", 4, false,
       "SQL data type keyword expected, instead found 'STRING' in filter expression"},
      {"CAST(x AS CHAR)", 4, false,
       "Left parentheses expected after CHARACTER or CHAR data type, instead found ')' in filter "
       "expression"},
      {"CAST(x AS VARCHAR(10)", 4, false,
       "Right parentheses expected after CAST function arguments, instead found '' in filter "
       "expression"},
      {"CAST(x AS DECIMAL(10 2))", 4, false,
       "Comma expected after first DECIMAL argument, instead found '2' in filter expression"},
      {"CAST(x AS FLOAT(10, 2 3))", 4, false,
       "Right parentheses expected after FLOAT data type arguments, instead found '3' in filter "
       "expression"},
      {"CAST(x AS BLOB(1))", 4, false,
       "Comma expected after first BLOB argument, instead found ')' in filter expression"},
      {"CAST(x AS BYTES(4 x))", 4, false,
       "Right parentheses expected after BYTES data type arguments, instead found 'x' in filter "
       "expression"},
      {"TRIM('x' FROM y)", 4, false,
       "LEADING, TRAILING, or BOTH keyword expected after TRIM keyword, instead found 'x' in "
       "filter expression"},
      {"TRIM(BOTH 'x' IN y)", 4, false,
       "FROM keyword expected after second TRIM function argument, instead found 'IN' in "
       "filter expression"},
      {"EXTRACT(WEEK FROM d)", 4, false,
       "YEAR, MONTH, DAY, DAYOFWEEK, HOUR, MINUTE, or SECOND keyword expected after EXTRACT "
       "keyword, instead found 'WEEK' in filter expression"},
      {"EXTRACT(YEAR IN d)", 4, false,
       "FROM keyword expected after second EXTRACT function argument, instead found 'IN' in "
       "filter expression"},
      {"IF(a ELSE 1)", 4, false,
       "THEN keyword expected after first IF function argument, instead found 'ELSE' in filter "
       "expression"},
      {"IF(a THEN 1)", 4, false,
       "ELSE keyword expected after second IF function argument, instead found ')' in filter "
       "expression"},
  };
  for (const auto& C : Cases) {
    const std::string Got = EngineErrorOf([&] {
      TExpToken* Tree = ParseText(C.Text, C.Flags, C.Sql);
      // Runs only when the text parses after all; the case then fails on its message without also
      // losing a tree.
      FreeExpressionTree(Tree);
    });
    EXPECT_EQ(Got, (C.Sql ? S : F) + C.Expected) << C.Text;
  }
}

// The texts break off at different depths, inside an IN list, a function argument, a BETWEEN and
// an IF, so that half-built operands are pending at several levels when the error is raised.
TEST(ExpressionParser, FailedParsesReturnTheirNodesToThePool) {
  const char* Failing[] = {"a = 1 AND (b = 2 OR c IN (1, 2, x + ",
                           "UPPER(a) + SUBSTRING(b FROM 1 FOR", "x BETWEEN 1 + 2 OR",
                           "IF(a = 1 THEN b + c ELSE"};
  // Warm the pool so that the failing parses find every token they need.
  std::vector<TExpToken*> Warm(64);
  for (auto& Token : Warm) Token = AcquireToken();
  // Release starts only after the whole batch has been acquired. Releasing each token at once
  // could hand out the same one again and again and leave the pool with far fewer than 64.
  for (auto& Token : Warm) ReleaseToken(Token);
  for (const char* Text : Failing) {
    const std::size_t Before = ExpTokenStack().Count();
    EXPECT_NE(EngineErrorOf([&] { ParseText(Text, 4, false); }), "no error") << Text;
    // A lower count means that a node was lost, a higher one that a node was returned twice.
    EXPECT_EQ(ExpTokenStack().Count(), Before) << Text;
  }
}

TEST(ExpressionParser, ANodeTakenJustBeforeAFailingTokenGoesBackToThePool) {
  // The token after a constant keyword, a character code, "*" or a column with
  // its correlation name is itself malformed: the node made first must not be
  // lost when reading that token fails.
  const char* Failing[] = {"x = TRUE /* no end", "x = NULL 'abc",      "x = CURRENT_DATE \"abc",
                           "x = #65 'abc",       "* [abc",             "t.name /* no end",
                           "t.* 'abc"};
  std::vector<TExpToken*> Warm(64);
  for (auto& Token : Warm) Token = AcquireToken();
  for (auto& Token : Warm) ReleaseToken(Token);
  for (const char* Text : Failing) {
    const std::size_t Before = ExpTokenStack().Count();
    EXPECT_NE(EngineErrorOf([&] {
                // Flags 6 and not 4, because with 4 the * itself would be refused and the parser
                // would never reach the malformed token behind it.
                TExpToken* Tree = ParseText(Text, 6, false);
                FreeExpressionTree(Tree);
              }),
              "no error")
        << Text;
    EXPECT_EQ(ExpTokenStack().Count(), Before) << Text;
  }
}

}  // namespace
}  // namespace norvik
