/*
 * Pins down the model that the parser builds from SELECT, data-changing and table definition
 * statements. The tests list SQL texts with the dump expected for them, and ExpectDumps runs the
 * pairs through ParseAndDump, which returns the model as text or the message of a parse that
 * failed. The first line of a dump gives the kind of statement and its flags. Further lines appear
 * for the parts that the statement has, so the comparison also catches a part that should not be
 * there.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/query/sql/sql_model_dump.h"

namespace norvik {
namespace {

using sql_test::ParseAndDump;

struct ParseCase {
  const char* Text;
  // Either the lines of the dump, with no line break after the last, or the whole error message
  // where the text must be rejected.
  const char* Dump;
};

// Takes a half-open range so that arrays of different lengths share one loop. A mismatch does not
// end it: EXPECT_EQ records the failure together with the SQL text, and the remaining cases still
// run.
void ExpectDumps(const ParseCase* Begin, const ParseCase* End) {
  for (const ParseCase* Case = Begin; Case != End; ++Case) {
    EXPECT_EQ(ParseAndDump(Case->Text), Case->Dump) << Case->Text;
  }
}

// A column entry starts with its result name, or _ where there is none, and "named" marks a name
// given in the text: custno AS "Customer No" is named, a bare a is not. The number after @ is the
// table's place in FROM. It stays with the table when a RIGHT JOIN swaps the two, so a RIGHT JOIN
// b is listed as b@2, a@1.
TEST(SqlParser, SelectClausesFillTheModel) {
  // ON conditions are joined to WHERE by an AND, with ON first. A comparison between columns of
  // two tables carries the join kind after a slash, 1 for inner, 2 for left and 3 for right, while
  // c.z = 1 or a.k = ? in the same ON stays unmarked. Parameters count over the whole statement:
  // one ? in the nested SELECT and one outside make 2. A number in ORDER BY is a column position,
  // and 99999 is capped at 65535. NOCASE after the last item sets a flag of the whole ordering.
  const ParseCase Cases[] = {
      {"select * from customer", "SELECT\ncolumns: _=* col:*\nsources: customer@1"},
      {"SELECT * FROM \"customer.db\" c WHERE c.custno > 100;",
       "SELECT condition\ncolumns: _=* col:*\nsources: customer.db c@1\nwhere: (> c.custno 100)"},
      // column names: AS with a string, a bare name, a qualified name whose
      // second part wins, a bracketed name; t.* is a column
      {"SELECT custno AS \"Customer No\", name nm, city x.y, [zip] AS [Post Code], c.* FROM cust c",
       "SELECT\ncolumns: Customer No=custno named col:custno; nm=name named col:name; y=city "
       "named col:city; Post Code=zip named col:zip; _=c.* col:c.*\nsources: cust c@1"},
      {"SELECT ALL DISTINCT a FROM t", "SELECT distinct\ncolumns: a=a col:a\nsources: t@1"},
      // computed columns keep their text; aggregates their kind and argument
      {"SELECT SUM(a*b), COUNT(*), AVG(t.q) avgq, MIN(x), MAX(y), a + 1 AS inc, UPPER(n) FROM t",
       "SELECT average expressions\ncolumns: _=(SUM (* a b)) agg1 expr:\"a*b\"; _=(COUNT *) agg5 "
       "countall col:*; avgq=(AVG t.q) named agg4 col:t.q; _=(MIN x) agg2 col:x; _=(MAX y) agg3 "
       "col:y; inc=(+ a 1) named expr:\"a + 1\"; _=(UPPER n) expr:\"UPPER(n)\"\nsources: t@1"},
      {"SELECT a INTO MEMORY res FROM t", "SELECT memory\ntarget: res\ncolumns: a=a col:a\nsources: t@1"},
      {"SELECT a INTO \"out.db\" FROM t", "SELECT\ntarget: out.db\ncolumns: a=a col:a\nsources: t@1"},
      // sources: comma lists, aliases, MEMORY, every join kind
      {"SELECT * FROM MEMORY m, t AS u, \"c:\\data\\v.db\" w",
       "SELECT joins\ncolumns: _=* col:*\nsources: memory:m@1, t u@2, v.db w@3"},
      {"SELECT * FROM a JOIN b ON a.id = b.id INNER JOIN c ON b.k = c.k AND c.z = 1",
       "SELECT joins condition\ncolumns: _=* col:*\nsources: a@1, b@2, c@3\nwhere: (AND (=/1 "
       "a.id b.id) (AND (=/1 b.k c.k) (= c.z 1)))"},
      {"SELECT * FROM a LEFT JOIN b ON a.id = b.id WHERE b.x IS NULL",
       "SELECT joins condition\ncolumns: _=* col:*\nsources: a@1, b@2\nwhere: (AND (=/2 a.id b.id) "
       "(IS NULL b.x NULL))"},
      {"SELECT * FROM a LEFT OUTER JOIN b x ON NOT (a.id < x.id OR a.k = ?)",
       "SELECT joins condition\ncolumns: _=* col:*\nsources: a@1, b x@2\nwhere: (NOT (OR (</2 a.id "
       "x.id) (= a.k ?)))\nparams: 1"},
      {"SELECT * FROM a RIGHT JOIN b ON a.id = b.id",
       "SELECT joins condition\ncolumns: _=* col:*\nsources: b@2, a@1\nwhere: (=/3 a.id b.id)"},
      {"SELECT * FROM a RIGHT OUTER JOIN b ON a.id = b.id, c",
       "SELECT joins condition\ncolumns: _=* col:*\nsources: b@2, a@1, c@3\nwhere: (=/3 a.id b.id)"},
      // nested SELECT of IN
      {"SELECT x FROM t WHERE x IN (SELECT y FROM u WHERE y > ?) AND z = ?",
       "SELECT condition\ncolumns: x=x col:x\nsources: t@1\nwhere: (AND (IN x (SELECT)) (= z ?))\n"
       "query 1: SELECT nested live condition\ncolumns: y=y col:y\nsources: u@1\nwhere: (> y ?)\n"
       "params: 2"},
      // GROUP BY, HAVING, ORDER BY
      {"SELECT a, SUM(b) FROM t GROUP BY a, t.b, 2, \"c d\" HAVING SUM(b) > 1 ORDER BY 1 DESC, a "
       "ASC, x.[y] DESCENDING, 3 ASCENDING NOCASE",
       "SELECT groupby having orderby ordernocase\ncolumns: a=a col:a; _=(SUM b) agg1 col:b\nsources: "
       "t@1\ngroup: a, t.b, #2, c d\nhaving: (> (SUM b) 1)\norder: #1 desc, a, x.y desc, #3"},
      {"SELECT a FROM t ORDER BY 99999", "SELECT orderby\ncolumns: a=a col:a\nsources: t@1\norder: #65535"},
      // trailing options
      {"SELECT a FROM t WITH LOCKS LANGUAGE 'ANSI Standard' SORT 'Default Order' ENCRYPTED WITH "
       "secret NOJOINOPTIMIZE",
       "SELECT withlocks nojoinoptimize encrypted\ncolumns: a=a col:a\nsources: t@1\noptions: "
       "lang=0 sort=0 password='secret'"},
      {"SELECT a FROM t ENCRYPTED WITH ''",
       "SELECT\ncolumns: a=a col:a\nsources: t@1\noptions: password=''"},
  };
  ExpectDumps(std::begin(Cases), std::end(Cases));
}

// Directly after a table written without a correlation name, FULL, LANGUAGE
// and NOJOINOPTIMIZE start their clause instead of naming the table.
TEST(SqlParser, ClauseWordsAfterATableAreNoCorrelationName) {
  // If FULL were taken as a correlation name, a FULL JOIN b would pass as an inner join of a table
  // called FULL; read as a clause word, it leads to the error. Once a correlation name is there,
  // as in a x NOJOINOPTIMIZE, the clause simply follows it. Words are compared whole, so "fully"
  // is still a name.
  const ParseCase Cases[] = {
      {"SELECT * FROM a FULL JOIN b ON a.x = b.x",
       "11949: SQL error - Full outer joins are currently not supported in Tessel SQL SELECT "
       "statements"},
      {"SELECT * FROM a JOIN b ON a.id = b.id FULL JOIN c ON a.x = c.x",
       "11949: SQL error - Full outer joins are currently not supported in Tessel SQL SELECT "
       "statements"},
      {"SELECT * FROM a NOJOINOPTIMIZE", "SELECT nojoinoptimize\ncolumns: _=* col:*\nsources: a@1"},
      {"SELECT * FROM a LANGUAGE 'ANSI Standard'",
       "SELECT\ncolumns: _=* col:*\nsources: a@1\noptions: lang=0"},
      {"SELECT * FROM a x NOJOINOPTIMIZE", "SELECT nojoinoptimize\ncolumns: _=* col:*\nsources: a x@1"},
      // a bracket-free word that is no clause word still names the table
      {"SELECT * FROM a fully", "SELECT\ncolumns: _=* col:*\nsources: a fully@1"},
  };
  ExpectDumps(std::begin(Cases), std::end(Cases));
}

// Targets and values are parallel lists, the first value belonging to the first target, and * is
// the target when INSERT names no columns. A value is dumped as its tree and then its source text,
// so a + 1 gives (+ a 1) "a + 1". In INSERT with a SELECT, the SELECT becomes query 1, while
// COMMIT INTERVAL and NOAUTOINC written after it stay with the INSERT.
TEST(SqlParser, DataChangingStatementsFillTheModel) {
  // In 'it''''s' the four inner quotes are two doubled ones, so the value is it''s. The text
  // '''''' is a pair of delimiters around two doubled quotes: the value is two quotes, which the
  // dump encloses again as '''', while the source text keeps all six. A commit interval of 'x'
  // counts as 0 and so fails the check that it be greater than 0.
  const ParseCase Cases[] = {
      {"INSERT INTO t VALUES (1, 'x')",
       "INSERT live\nsources: t@1\ntargets: *\nvalues: 1 \"1\", 'x' \"'x'\""},
      {"INSERT INTO t ('a', \"b\") VALUES (?, ?)",
       "INSERT live\nsources: t@1\ntargets: a, b\nvalues: ? \"?\", ? \"?\"\nparams: 2"},
      {"INSERT INTO MEMORY t x (a, x.b) VALUES (a + 1, ?) NOAUTOINC COMMIT INTERVAL +5;",
       "INSERT live noautoinc\nsources: memory:t x@1\ntargets: a, x.b\nvalues: (+ a 1) \"a + 1\", ? "
       "\"?\"\noptions: commit=5\nparams: 1"},
      {"INSERT INTO t SELECT * FROM u COMMIT INTERVAL 100",
       "INSERT live insertselect\nsources: t@1\ntargets: *\noptions: commit=100\nquery 1: SELECT "
       "nested live\ncolumns: _=* col:*\nsources: u@1"},
      {"INSERT INTO t SELECT * FROM u NOAUTOINC",
       "INSERT live insertselect noautoinc\nsources: t@1\ntargets: *\nquery 1: SELECT nested "
       "live\ncolumns: _=* col:*\nsources: u@1"},
      {"UPDATE t SET 'Last Name' = 'Smith' WHERE id = 1",
       "UPDATE live condition\nsources: t@1\nwhere: (= id 1)\ntargets: Last Name\nvalues: 'Smith' "
       "\"'Smith'\""},
      {"UPDATE MEMORY t AS u SET u.a = ?, b = b * 2 NOAUTOINC COMMIT INTERVAL 7",
       "UPDATE live noautoinc\nsources: memory:t u@1\ntargets: u.a, b\nvalues: ? \"?\", (* b 2) \"b "
       "* 2\"\noptions: commit=7\nparams: 1"},
      {"DELETE FROM t WHERE a LIKE 'x%' COMMIT INTERVAL 50;",
       "DELETE live condition\nsources: t@1\nwhere: (LIKE a 'x%')\noptions: commit=50"},
      {"DELETE FROM t AS d WHERE d.a IN (1, 2)",
       "DELETE live condition\nsources: t d@1\nwhere: (IN d.a 1 2)"},
      // a doubled delimiter stands for one; other quotes stay as written
      {"DELETE FROM t WHERE a = 'it''''s' OR b = \"a\"\"\"\"b\" OR c = 'x\"\"y' OR d = \"p''q\"",
       "DELETE live condition\nsources: t@1\nwhere: (OR (OR (OR (= a 'it''s') (= b 'a\"\"b')) (= c "
       "'x\"\"y')) (= d 'p''q'))"},
      {"UPDATE t SET 'it''s' = '''''' WHERE id = 1",
       "UPDATE live condition\nsources: t@1\nwhere: (= id 1)\ntargets: it's\nvalues: '''' "
       "\"''''''\""},
      {"DELETE FROM t COMMIT INTERVAL 'x'",
       "11949: SQL error - COMMIT INTERVAL specified (0) is invalid, it must be greater than 0"},
  };
  ExpectDumps(std::begin(Cases), std::end(Cases));
}

// The first number in parentheses after a field type is its stored size, not the declared length:
// CHAR(30) becomes 31, with room for the terminating zero, and DECIMAL(12,2) becomes size 8 with
// the 2 decimals kept. Several SQL types share a field type: VARCHAR is stored as CHAR, and
// NUMERIC and MONEY as FLOAT. AUTOINC is an INTEGER, told apart from a plain one by the number
// after the slash. Compression shows as 1 for DUPBYTE, 2 for TRAILBYTE and 3 for FULL, and NONE
// prints nothing.
TEST(SqlParser, TableDefinitionStatementsFillTheModel) {
  // PRIMARY KEY may follow the last column with or without a comma, and a constraint name such as
  // pk does not appear in the model's dump. Brackets let description be a column name. In REDEFINE
  // name fullname CHAR(40) the second word is the new name, while a type, NOBACKUP or a semicolon
  // in that place means no renaming. LAST AUTOINC -1 dumps as if the clause were absent. A quoted
  // table name is one unit, so in "c:\data\cust.db".PRIMARY only the dot after the closing quote
  // separates table and index.
  const ParseCase Cases[] = {
      {"CREATE TABLE cust (id AUTOINC, name CHAR(30) NOT NULL DEFAULT 'x' CHARCASE UPPER, PRIMARY "
       "KEY (id) COMPRESS FULL DESCRIPTION 'Customers' LANGUAGE 'ANSI Standard' USER MAJOR VERSION "
       "2 USER MINOR VERSION 1)",
       "CREATE TABLE\ntarget: cust\nfields: id INTEGER/29(4); name CHAR(31) notnull default='x' "
       "case2\nindexes: primary(id) compress3\noptions: desc='Customers' lang=0 major=2 minor=1"},
      {"CREATE TABLE t (a INTEGER PRIMARY KEY (a))",
       "CREATE TABLE\ntarget: t\nfields: a INTEGER(4)\nindexes: primary(a)"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY (a))",
       "CREATE TABLE\ntarget: t\nfields: a INTEGER(4)\nindexes: primary(a)"},
      {"CREATE TABLE t ([description] CHAR(10))",
       "CREATE TABLE\ntarget: t\nfields: description CHAR(11)"},
      {"CREATE TABLE MEMORY t ('a b' DECIMAL(12,2) DESCRIPTION 'amount' MIN '0' MAXIMUM '99', b "
       "DECIMAL, c NUMERIC(5), d MONEY, e BLOB(0,1), f BYTES(4), g DATE, h TIME, i TIMESTAMP, j "
       "BOOLEAN, k SMALLINT, l WORD, m VARCHAR(5) MINIMUM 'a' MAX 'z' CHARCASE NOCHANGE)",
       "CREATE TABLE memory\ntarget: t\nfields: a b DECIMAL(8,2) desc='amount' min='0' max='99'; b "
       "DECIMAL(8); c FLOAT(8); d FLOAT/21(8); e BLOB/22(0); f BYTES(4); g DATE(4); h TIME(4); i "
       "TIMESTAMP(8); j BOOLEAN(2); k SMALLINT(2); l WORD(2); m CHAR(6) min='a' max='z' case0"},
      {"CREATE TABLE t (a INTEGER, CONSTRAINT pk UNIQUE DESC NOCASE PRIMARY KEY (a, 'b c') "
       "COMPRESS TRAILBYTE BLOB BLOCK SIZE 1024 ENCRYPTED WITH 'pw')",
       "CREATE TABLE encrypted\ntarget: t\nfields: a INTEGER(4)\nindexes: primary(a,b c) unique desc "
       "nocase compress2\noptions: blob=1024 password='pw'"},
      {"CREATE TABLE t ()", "CREATE TABLE\ntarget: t"},
      {"CREATE UNIQUE NOCASE INDEX byname ON cust (name, city) COMPRESS DUPBYTE",
       "CREATE INDEX\ntarget: cust\nindexes: byname(name,city) unique nocase compress1"},
      {"CREATE DESCENDING INDEX \"by date\" ON MEMORY cust (d) COMPRESS NONE;",
       "CREATE INDEX memory\ntarget: cust\nindexes: by date(d) desc"},
      {"ALTER TABLE cust ADD phone CHAR(20) AT 3, REDEFINE name CHAR(40), DROP fax, DROP PRIMARY "
       "KEY LAST AUTOINC 1000 NOBACKUP",
       "ALTER TABLE nobackup\ntarget: cust\nfields: add phone CHAR(21) at3; redefine name CHAR(41); "
       "drop fax\nindexes: drop primary()\noptions: lastautoinc=1000"},
      {"ALTER TABLE cust REDEFINE name fullname CHAR(40)",
       "ALTER TABLE\ntarget: cust\nfields: redefine name->fullname CHAR(41)"},
      // attributes come in their fixed order: a later DESCRIPTION is the table's
      {"ALTER TABLE cust REDEFINE COLUMN name NOT NULL DEFAULT 'a' DESCRIPTION 'x'",
       "ALTER TABLE\ntarget: cust\nfields: redefine name notnull default='a'\noptions: desc='x'"},
      {"ALTER TABLE cust REDEFINE COLUMN name DESCRIPTION 'x' NOT NULL DEFAULT 'a', ADD COLUMN z "
       "INTEGER DESCRIPTION 'zz', DROP CONSTRAINT c PRIMARY KEY",
       "ALTER TABLE\ntarget: cust\nfields: redefine name desc='x' notnull default='a'; add z "
       "INTEGER(4) desc='zz'\nindexes: drop primary()"},
      {"ALTER TABLE cust ADD PRIMARY KEY (a), REDEFINE UNIQUE PRIMARY KEY (b) DESCRIPTION 'd' "
       "USER MAJOR VERSION 3 NOBACKUP",
       "ALTER TABLE nobackup\ntarget: cust\nindexes: add primary(a); redefine primary(b) unique\n"
       "options: desc='d' major=3"},
      // what follows REDEFINE name [type] starts a new name only when it is a name
      {"ALTER TABLE t REDEFINE a CHAR(10) NOBACKUP",
       "ALTER TABLE nobackup\ntarget: t\nfields: redefine a CHAR(11)"},
      {"ALTER TABLE t REDEFINE a;", "ALTER TABLE\ntarget: t\nfields: redefine a"},
      {"ALTER TABLE t DROP COLUMN a INTEGER", "ALTER TABLE\ntarget: t\nfields: drop a INTEGER(4)"},
      {"ALTER TABLE t LAST AUTOINC -1", "ALTER TABLE\ntarget: t"},
      {"DROP TABLE \"c:\\data\\old.db\";", "DROP TABLE\ntarget: c:\\data\\old.db"},
      {"DROP TABLE MEMORY tmp", "DROP TABLE memory\ntarget: tmp"},
      {"DROP INDEX cust.byname", "DROP INDEX\ntarget: cust\nindex: byname"},
      {"DROP INDEX \"c:\\data\\cust.db\".PRIMARY", "DROP INDEX\ntarget: c:\\data\\cust.db\nindex: PRIMARY"},
      {"DROP INDEX MEMORY byname", "DROP INDEX memory\nindex: byname"},
  };
  ExpectDumps(std::begin(Cases), std::end(Cases));
}

}  // namespace
}  // namespace norvik
