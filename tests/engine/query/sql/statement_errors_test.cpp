/*
 * Pins the exact wording of the SQL parser's errors. Tables pair a statement with the message it
 * must give, and the tests hand them to ExpectErrors, which runs the text through ParseAndDump and
 * compares the whole returned string, error number and prefix included. The cases share no state,
 * so rows can be added or moved freely. Where a message ends in "instead found", the quoted token
 * shows where the parser stopped, so the row fixes how far it read as well as what it says; empty
 * quotes mean that the text had ended.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/query/sql/sql_model_dump.h"

namespace norvik {
namespace {

using sql_test::ParseAndDump;

// Both members point at string literals, which live for the whole program, so a case owns nothing
// and can be copied freely.
struct ErrorCase {
  // The statement exactly as parsed. It is also printed with a failure, because the rows share one
  // EXPECT_EQ and the line number alone would not tell which of them failed.
  const char* Text;
  const char* Message;  // after "11949: SQL error - "
};

// Checks the half-open range from Begin up to but not including End; an empty range checks
// nothing. EXPECT_EQ does not end the function, so a wrong row is reported and the rows after it
// still run.
void ExpectErrors(const ErrorCase* Begin, const ErrorCase* End) {
  for (const ErrorCase* Case = Begin; Case != End; ++Case) {
    // The comparison is for equality, not for a substring: for "CREATE VIEW v" the result must be
    // "11949: SQL error - TABLE or INDEX keyword expected, instead found 'VIEW'" and nothing more.
    // The prefix is made a std::string first because two character pointers cannot be added with
    // +.
    EXPECT_EQ(ParseAndDump(Case->Text), std::string("11949: SQL error - ") + Case->Message)
        << Case->Text;
  }
}

// The first word chooses the statement and the second the kind of object. CREATE and DROP offer
// TABLE or INDEX while ALTER offers TABLE alone, so "ALTER INDEX i" gets a different message from
// "DROP VIEW v".
TEST(SqlParserErrors, StatementKinds) {
  // Long messages are split over adjacent literals, which the compiler joins without adding
  // anything, so the space at a break has to be written inside one of the two parts. The empty
  // statement is refused with the same message as an unknown word, with nothing between the
  // quotes.
  const ErrorCase Cases[] = {
      {"FOO", "SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, or DROP keyword expected, instead "
              "found 'FOO'"},
      {"", "SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, or DROP keyword expected, instead "
           "found ''"},
      {"CREATE VIEW v", "TABLE or INDEX keyword expected, instead found 'VIEW'"},
      {"ALTER INDEX i", "TABLE keyword expected, instead found 'INDEX'"},
      {"DROP VIEW v", "TABLE or INDEX keyword expected, instead found 'VIEW'"},
  };
  // The bounds come from the array's own type, so a new row needs no count to be changed.
  ExpectErrors(std::begin(Cases), std::end(Cases));
}

// Many rows depend on an optional name being taken first. In "SELECT a t" the t becomes the
// column's name, so FROM is missed only at the end of the text; in "FROM t x y" the x is the
// correlation name and y is the surplus word. Correlation names are compared without regard to
// case, and the message quotes the later spelling, 'X' after 'x'. A table without a correlation
// name uses its file name without folder and extension, which is why t and "c:\d\T.db" collide as
// 'T'.
TEST(SqlParserErrors, Select) {
  // A bracketed [t] is quoted without its brackets and still refused as a table name. Errors found
  // within an expression name the clause it stands in, so the same rule reads differently in a
  // source column, in HAVING and in WHERE or JOIN. In COUNT(DISTINCT x) the word DISTINCT is read
  // as the argument, which leaves x where the parenthesis should close. In "(SELECT y FROM u v w)"
  // v is the correlation name of u, so w is reported. For COUNT(a + SUM(b)) the nesting message
  // takes precedence over the one about aggregates within expressions, which SUM(a) + 1 gets.
  const ErrorCase Cases[] = {
      {"SELECT a AS 1 FROM t", "Symbol or string expected after AS keyword, instead found '1'"},
      {"SELECT a b.(c) FROM t",
       "Symbol or string expected after table correlation name, instead found '('"},
      {"SELECT a INTO MEMORY 1 FROM t",
       "Result table name expected in INTO MEMORY clause, instead found '1'"},
      {"SELECT a INTO (x) FROM t", "Result table name expected in INTO clause, instead found '('"},
      {"SELECT a t", "FROM keyword expected, instead found ''"},
      {"SELECT a FROM 5", "Table name expected after FROM keyword, instead found '5'"},
      {"SELECT a FROM MEMORY", "Table name expected after FROM keyword, instead found ''"},
      {"SELECT a FROM [t]", "Table name expected after FROM keyword, instead found 't'"},
      {"SELECT a FROM t AS 5", "Symbol or string expected after AS keyword, instead found '5'"},
      {"SELECT a FROM t1 x, t2 x", "Duplicate table correlation name 'x' found in source tables"},
      {"SELECT a FROM t1 x JOIN t2 X ON x.a = X.a",
       "Duplicate table correlation name 'X' found in source tables"},
      {"SELECT a FROM t, \"c:\\d\\T.db\"", "Duplicate table correlation name 'T' found in source tables"},
      {"SELECT a FROM t INNER x", "JOIN keyword expected after INNER keyword, instead found 'x'"},
      {"SELECT a FROM t LEFT OUTER u",
       "JOIN keyword expected after LEFT or OUTER keyword, instead found 'u'"},
      {"SELECT a FROM t RIGHT u", "JOIN keyword expected after RIGHT or OUTER keyword, instead found 'u'"},
      {"SELECT a FROM t JOIN (u)", "Table name expected after JOIN keyword, instead found '('"},
      {"SELECT a FROM t JOIN u x y", "ON keyword expected in JOIN clause, instead found 'y'"},
      {"SELECT a FROM t GROUP a", "BY keyword expected after GROUP keyword, instead found 'a'"},
      {"SELECT a FROM t GROUP BY 1.5",
       "Column name or column number expected in GROUP BY clause, instead found '1.5'"},
      {"SELECT a FROM t ORDER a", "BY keyword expected after ORDER keyword, instead found 'a'"},
      {"SELECT a FROM t ORDER BY a, ?",
       "Column name or column number expected in ORDER BY clause, instead found '?'"},
      {"SELECT a FROM t WITH x", "LOCKS keyword expected after WITH keyword, instead found 'x'"},
      {"SELECT a FROM t LANGUAGE 'Klingon'",
       "Invalid language constant 'Klingon' specified after LANGUAGE keyword"},
      {"SELECT a FROM t LANGUAGE 'ANSI Standard' SORT 'Nope'",
       "Invalid sort constant 'Nope' specified after SORT keyword"},
      {"SELECT a FROM t ENCRYPTED x", "WITH keyword expected after ENCRYPTED keyword, instead found 'x'"},
      {"SELECT a FROM t x y", "End of SELECT statement expected, instead found 'y'"},
      {"SELECT a FROM t WHERE a = 1 NOJOINOPTIMIZE x",
       "End of SELECT statement expected, instead found 'x'"},
      // errors inside a clause's expressions name the clause
      {"SELECT ? FROM t", "Parameters are not allowed in source column expression"},
      {"SELECT x FROM a JOIN b ON a.x IN (SELECT y FROM u)",
       "Sub-select queries are not allowed in WHERE or JOIN clause"},
      {"SELECT COUNT(*) FROM t HAVING COUNT(*) > 1",
       "* (all columns) symbol is not allowed in HAVING clause"},
      {"SELECT COUNT(DISTINCT x) FROM t",
       "Right parentheses expected after aggregate COUNT function argument, instead found 'x' in "
       "source column expression"},
      {"SELECT a FROM t GROUP BY a HAVING a LIKE 'x%'",
       "Extended predicate operators (LIKE, BETWEEN, IN, IS NULL) are not allowed in HAVING clause"},
      {"SELECT a FROM t GROUP BY a HAVING a = ?", "Parameters are not allowed in HAVING clause"},
      {"SELECT a FROM t WHERE SUM(a) > 1", "Aggregate functions are not allowed in WHERE or JOIN clause"},
      {"SELECT a FROM t WHERE b = :p", "Unknown or unexpected symbol ':' found in WHERE or JOIN clause"},
      {"SELECT 'abc FROM t", "Missing single quote after 'abc FROM t' in SQL statement"},
      {"SELECT a FROM t WHERE x IN (SELECT y FROM u",
       "Expected right parentheses after IN operator, instead found '' in WHERE or JOIN clause"},
      {"SELECT a FROM t WHERE x IN (SELECT y FROM u v w)",
       "Expected right parentheses after IN operator, instead found 'w' in WHERE or JOIN clause"},
      // aggregates in the wrong place of a column
      {"SELECT SUM(a) + 1 FROM t", "Aggregate functions cannot be used within expressions"},
      {"SELECT SUM(MAX(a)) FROM t", "Aggregate functions cannot be nested"},
      {"SELECT COUNT(a + SUM(b)) FROM t", "Aggregate functions cannot be nested"},
  };
  ExpectErrors(std::begin(Cases), std::end(Cases));
}

// As in SELECT, a word after the table is read as its correlation name: "UPDATE t a = 1" takes a
// that way and reports '=' where SET should be. NOJOINOPTIMIZE after "DELETE FROM t" is not taken
// as such a name but reported itself. When the rows of an INSERT come from a SELECT, surplus text
// is reported against the INSERT, the outer statement.
TEST(SqlParserErrors, InsertUpdateDelete) {
  // The messages are compared byte for byte, so the two spaces in "SELECT  keyword" and the
  // difference between "INTO clause" and "INTO keyword" are part of what is expected; tidying them
  // here alone would fail the test. A COMMIT INTERVAL of 0 or -5 is read as a number and then
  // refused for its value, while a missing INTERVAL is refused as syntax. Target columns go
  // through the expression parser too, which is why a LIKE or a ? in their place gets a message
  // ending in "table column".
  const ErrorCase Cases[] = {
      {"INSERT t VALUES (1)", "INTO keyword expected, instead found 't'"},
      {"INSERT INTO (a) VALUES (1)", "Table name expected after INTO clause, instead found '('"},
      {"INSERT INTO MEMORY (a)", "Table name expected after INTO keyword, instead found '('"},
      {"INSERT INTO t (a, b VALUES (1)",
       "Right parentheses expected after list of table columns, instead found 'VALUES'"},
      {"INSERT INTO t VALUES 1", "Left parentheses expected after VALUES keyword, instead found '1'"},
      {"INSERT INTO t VALUES (1, 2", "Right parentheses expected after list of values, instead found ''"},
      {"INSERT INTO t (a) 1", "VALUES or SELECT  keyword expected, instead found '1'"},
      {"INSERT INTO t VALUES (1) COMMIT 5",
       "INTERVAL keyword expected after COMMIT keyword, instead found '5'"},
      {"INSERT INTO t VALUES (1) COMMIT INTERVAL 0",
       "COMMIT INTERVAL specified (0) is invalid, it must be greater than 0"},
      {"INSERT INTO t VALUES (1) COMMIT INTERVAL -5",
       "COMMIT INTERVAL specified (-5) is invalid, it must be greater than 0"},
      {"INSERT INTO t VALUES (1) x", "End of INSERT statement expected, instead found 'x'"},
      {"INSERT INTO t SELECT a FROM u x y", "End of INSERT statement expected, instead found 'y'"},
      {"INSERT INTO t VALUES (SUM(a))", "Aggregate functions are not allowed in value expression"},
      {"INSERT INTO t (a LIKE 'b') VALUES (1)",
       "Extended predicate operators (LIKE, BETWEEN, IN, IS NULL) are not allowed in table column"},
      {"UPDATE 5 SET a = 1", "Table name expected, instead found '5'"},
      {"UPDATE MEMORY 5 SET a = 1", "Table name expected, instead found '5'"},
      {"UPDATE t AS 5 SET a = 1", "Symbol or string expected after AS keyword, instead found '5'"},
      {"UPDATE t a = 1", "SET keyword expected, instead found '='"},
      {"UPDATE t SET a 1", "Assignment (=) operator expected after column name, instead found '1'"},
      {"UPDATE t SET a = 1 b = 2", "End of UPDATE statement expected, instead found 'b'"},
      {"UPDATE t SET ? = 1", "Parameters are not allowed in table column"},
      {"DELETE t", "FROM keyword expected, instead found 't'"},
      {"DELETE FROM 5", "Table name expected, instead found '5'"},
      {"DELETE FROM t AS ;", "Symbol or string expected after AS keyword, instead found ';'"},
      {"DELETE FROM t NOJOINOPTIMIZE", "End of DELETE statement expected, instead found 'NOJOINOPTIMIZE'"},
      {"DELETE FROM t WHERE a = 1 NOAUTOINC", "End of DELETE statement expected, instead found 'NOAUTOINC'"},
  };
  ExpectErrors(std::begin(Cases), std::end(Cases));
}

// Table options such as USER MAJOR VERSION or BLOB BLOCK SIZE stand inside the parentheses and
// follow the last column or the primary key without a comma, so the comma before DESCRIPTION is an
// error. A column cannot be called description without quotes: the word starts the table's
// description clause, CHAR is taken as its text, and the complaint comes at '('. In "(a
// VARCHAR(5)" the one closing parenthesis belongs to the type, so the table's own is still
// missing.
TEST(SqlParserErrors, TableDefinitions) {
  // Limits are tested from outside: length 300 against 250, scale 5 against 4, and 70000 for both
  // the block size and the column position. CHAR without a length misses its parenthesis, whereas
  // BYTES without one gets the message about the length's range. After CREATE UNIQUE the parser no
  // longer offers TABLE. Index columns are plain names, so "a + 1" stops at '+'. In ALTER TABLE a
  // comma must be followed by another action word, so "b INTEGER" after it is surplus. DROP INDEX
  // asks for a table name because the index is written as table.index.
  const ErrorCase Cases[] = {
      {"CREATE TABLE (a INTEGER)", "Table name expected after CREATE TABLE keywords, instead found '('"},
      {"CREATE TABLE MEMORY (a INTEGER)", "Table name expected, instead found '('"},
      {"CREATE TABLE t a INTEGER", "Left parentheses expected before list of table columns, instead found 'a'"},
      {"CREATE TABLE t (a)", "SQL data type keyword expected, instead found ')' in table column"},
      {"CREATE TABLE t (a CHAR)",
       "Left parentheses expected after CHARACTER or CHAR data type, instead found ')' in table column"},
      {"CREATE TABLE t (a VARCHAR(5)",
       "Right parentheses expected after CREATE TABLE statement, instead found ''"},
      {"CREATE TABLE t (a CHAR(300))",
       "Length argument must be an integer greater than 0 and less than or equal to 250 in table column"},
      {"CREATE TABLE t (a BYTES)",
       "Length argument must be an integer greater than 0 and less than or equal to 250 in table column"},
      {"CREATE TABLE t (a BLOB(1,1))", "First BLOB type argument must be an integer with the value of 0 in table column"},
      {"CREATE TABLE t (a BLOB(0,4))", "BLOB type argument must be an integer equal to 1,2,3,5, or 7 in table column"},
      {"CREATE TABLE t (a DECIMAL(12,5))",
       "Scale argument must be an integer less than or equal to 4 for the BCD data type table column"},
      {"CREATE TABLE t (a INTEGER NOT 5)", "NULL keyword expected after NOT keyword, instead found '5'"},
      {"CREATE TABLE t (a CHAR(5) CHARCASE MIXED)",
       "UPPER, LOWER, or NOCHANGE keyword expected after CHARCASE keyword, instead found 'MIXED'"},
      {"CREATE TABLE t (a INTEGER, CONSTRAINT c UNIQUE KEY (a))",
       "PRIMARY keyword expected, instead found 'KEY'"},
      {"CREATE TABLE t (a INTEGER, PRIMARY (a))", "KEY keyword expected after PRIMARY keyword, instead found '('"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY a)", "Left parentheses expected after KEY keyword, instead found 'a'"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY (a b))",
       "Right parentheses expected after primary key clause, instead found 'b'"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY (a) COMPRESS ALL)",
       "FULL, DUPBYTE, TRAILBYTE, or NONE keyword expected after COMPRESS keyword, instead found 'ALL'"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY (a), DESCRIPTION 'x')",
       "Right parentheses expected after CREATE TABLE statement, instead found ','"},
      {"CREATE TABLE t (description CHAR(10))",
       "Right parentheses expected after CREATE TABLE statement, instead found '('"},
      {"CREATE TABLE t (a INTEGER USER MINOR VERSION 2)",
       "MAJOR keyword expected after USER keyword, instead found 'MINOR'"},
      {"CREATE TABLE t (a INTEGER USER MAJOR 2)",
       "VERSION keyword expected after MAJOR keyword, instead found '2'"},
      {"CREATE TABLE t (a INTEGER USER MAJOR VERSION 2 USER MAJOR VERSION 3)",
       "MINOR keyword expected after USER keyword, instead found 'MAJOR'"},
      {"CREATE TABLE t (a INTEGER USER MAJOR VERSION 2 USER MINOR 3)",
       "VERSION keyword expected after MINOR keyword, instead found '3'"},
      {"CREATE TABLE t (a INTEGER BLOB SIZE 5)", "BLOCK keyword expected after BLOB keyword, instead found 'SIZE'"},
      {"CREATE TABLE t (a INTEGER BLOB BLOCK 5)", "SIZE keyword expected after BLOCK keyword, instead found '5'"},
      {"CREATE TABLE t (a INTEGER BLOB BLOCK SIZE 70000)", "Integer value 70000 is out of range in BLOB block size"},
      {"CREATE TABLE t (a INTEGER ENCRYPTED 'x')",
       "WITH keyword expected after ENCRYPTED keyword, instead found 'x'"},
      {"CREATE TABLE t (a INTEGER LANGUAGE 'Nowhere')",
       "Invalid language constant 'Nowhere' specified after LANGUAGE keyword"},
      {"CREATE TABLE t (a INTEGER) x", "End of CREATE TABLE statement expected, instead found 'x'"},
      {"CREATE TABLE t (a INTEGER;", "Right parentheses expected after CREATE TABLE statement, instead found ';'"},
      {"CREATE UNIQUE x", "INDEX keyword expected, instead found 'x'"},
      {"CREATE INDEX 5 ON t (a)", "Index name expected after INDEX keyword, instead found '5'"},
      {"CREATE INDEX i t (a)", "ON keyword expected after index name, instead found 't'"},
      {"CREATE INDEX i ON (a)", "Table name expected after ON keyword, instead found '('"},
      {"CREATE INDEX i ON MEMORY (a)", "Table name expected, instead found '('"},
      {"CREATE INDEX i ON t a", "Left parentheses expected before list of index columns, instead found 'a'"},
      {"CREATE INDEX i ON t (a", "Right parentheses expected after list of index columns, instead found ''"},
      {"CREATE INDEX i ON t (a + 1)", "Right parentheses expected after list of index columns, instead found '+'"},
      {"CREATE INDEX i ON t (a) x", "End of CREATE INDEX statement expected, instead found 'x'"},
      {"ALTER TABLE 5", "Table name expected after ALTER TABLE keywords, instead found '5'"},
      {"ALTER TABLE MEMORY 5", "Table name expected, instead found '5'"},
      {"ALTER TABLE cust ADD a INTEGER, b INTEGER", "End of ALTER TABLE statement expected, instead found 'b'"},
      {"ALTER TABLE t ADD a", "SQL data type keyword expected, instead found '' in table column"},
      {"ALTER TABLE t ADD a INTEGER AT 70000", "Integer value 70000 is out of range in column position"},
      {"ALTER TABLE t LAST 5", "AUTOINC keyword expected after LAST keyword, instead found '5'"},
      {"ALTER TABLE t DROP PRIMARY 5", "KEY keyword expected after PRIMARY keyword, instead found '5'"},
      {"ALTER TABLE t NOBACKUP x", "End of ALTER TABLE statement expected, instead found 'x'"},
      {"DROP TABLE 5", "Table name expected after TABLE keyword, instead found '5'"},
      {"DROP TABLE MEMORY 5", "Table name expected, instead found '5'"},
      {"DROP TABLE t x", "End of DROP TABLE statement expected, instead found 'x'"},
      {"DROP INDEX 5", "Table name expected after INDEX keyword, instead found '5'"},
      {"DROP INDEX MEMORY 5", "Table name expected, instead found '5'"},
      {"DROP INDEX t.i x", "End of DROP INDEX statement expected, instead found 'x'"},
      {"DROP INDEX t.(i)",
       "Symbol or string expression expected after table correlation name separator '.', instead "
       "found '(' in index name expression"},
  };
  ExpectErrors(std::begin(Cases), std::end(Cases));
}

}  // namespace
}  // namespace norvik
