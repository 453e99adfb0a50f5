/*
 * Feeds the SQL parser randomly damaged statements and two oversized ones, and checks that it
 * answers with a model or an engine error. Mutate damages an entry of the corpus as plain text,
 * cutting it into words with SplitWords and putting it back with JoinWords for the word-level
 * changes. The result goes to a new TQueryStatement in each round, so only the random generator
 * carries state from one round to the next. The last test needs no randomness: it builds very deep
 * and very long statements directly.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/query/sql/sql_model_dump.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/field_types.h"

namespace norvik {
namespace {

// Valid statements of every kind and clause; the mutations start from these.
const char* const kCorpus[] = {
    "SELECT DISTINCT c.a AS x, SUM(b * 2) total, COUNT(*) FROM MEMORY t c LEFT OUTER JOIN u ON "
    "c.a = u.a AND u.z IS NOT NULL WHERE c.b BETWEEN ? AND 10 OR c.n LIKE 'A%' GROUP BY c.a, 2 "
    "HAVING SUM(b) > 1 ORDER BY 1 DESC, x NOCASE WITH LOCKS;",
    "SELECT * FROM a RIGHT JOIN b ON a.id = b.id INNER JOIN \"c:\\d\\c.db\" c ON c.k = b.k, d "
    "LANGUAGE 'ANSI Standard' SORT 'Default Order' ENCRYPTED WITH pw NOJOINOPTIMIZE",
    "SELECT x, UPPER(y) || 'z', CAST(d AS CHAR(10)) INTO MEMORY r FROM t WHERE x IN (SELECT y "
    "FROM u WHERE u.q NOT IN (1, 2, 3)) AND [a b] <> #65",
    "INSERT INTO t ('a', \"b\", c) VALUES (?, 'x''y', -3.5E2) NOAUTOINC COMMIT INTERVAL 10",
    "INSERT INTO MEMORY t x SELECT a, b FROM u WHERE u.a = ? COMMIT INTERVAL +5",
    "UPDATE t AS u SET 'Last Name' = ?, n = n + 1, d = CURRENT_DATE WHERE id = ? NOAUTOINC",
    "DELETE FROM t d WHERE d.a LIKE 'x%' AND NOT (d.b = 1) COMMIT INTERVAL 50;",
    "CREATE TABLE cust (id AUTOINC, name CHAR(30) DESCRIPTION 'n' NOT NULL DEFAULT 'x' MIN 'a' MAX "
    "'z' CHARCASE UPPER, amt DECIMAL(12,2), memo BLOB(0,1), raw BYTES(8), CONSTRAINT pk UNIQUE "
    "DESC NOCASE PRIMARY KEY (id, 'name') COMPRESS FULL DESCRIPTION 'Customers' BLOB BLOCK SIZE "
    "1024 LANGUAGE 'ANSI Standard' ENCRYPTED WITH 'p' USER MAJOR VERSION 2 USER MINOR VERSION 1)",
    "CREATE UNIQUE ASC NOCASE INDEX byname ON MEMORY cust (name, \"city\") COMPRESS TRAILBYTE;",
    "ALTER TABLE cust ADD COLUMN phone CHAR(20) AT 3 NOT NULL, REDEFINE name fullname CHAR(40) "
    "DEFAULT 'q', DROP fax, ADD PRIMARY KEY (id), DROP CONSTRAINT c PRIMARY KEY DESCRIPTION 'd' "
    "USER MAJOR VERSION 3 LAST AUTOINC 1000 NOBACKUP",
    "DROP TABLE MEMORY \"old.db\"; DROP INDEX cust.byname",
    "DROP INDEX MEMORY \"c:\\x\\t.db\".PRIMARY",
};

const char* const kFuzzWords[] = {"SELECT", "FROM", "WHERE", "JOIN", "LEFT", "RIGHT", "FULL", "ON",
                              "AND", "OR", "NOT", "IN", "(", ")", ",", ".", "?", ";", "'", "\"",
                              "[", "]", "*", "=", "<", ">", "AS", "MEMORY", "GROUP", "BY",
                              "ORDER", "HAVING", "SUM(", "COUNT(*)", "VALUES", "SET", "TABLE",
                              "INDEX", "PRIMARY", "KEY", "REDEFINE", "ADD", "DROP", "AT", "USER",
                              "COMMIT", "INTERVAL", "0", "-1", "70000", "/*", "*/", "#", "|"};

// Splits at spaces without regard to quotes or brackets, so "[a b]" becomes "[a" and "b]" and a
// later swap can tear it apart. Runs of spaces give no empty words and shrink to one space when
// the words are joined again.
std::vector<std::string> SplitWords(const std::string& Text) {
  std::vector<std::string> Words;
  std::string Word;
  for (char C : Text) {
    if (C == ' ') {
      if (!Word.empty()) Words.push_back(Word);
      Word.clear();
    } else {
      Word.push_back(C);
    }
  }
  if (!Word.empty()) Words.push_back(Word);
  return Words;
}

std::string JoinWords(const std::vector<std::string>& Words) {
  std::string Text;
  for (const std::string& Word : Words) Text += (Text.empty() ? "" : " ") + Word;
  return Text;
}

// Applies one to three changes, each to the result of the one before, which is why the words are
// split anew in every step. Pick(Count) returns 0 to Count - 1 and needs Count to be at least 1,
// as 0 - 1 would wrap to the largest size; hence the checks for empty text and words, and the + 1
// where a position at the end is allowed.
std::string Mutate(std::string Text, std::mt19937& Random) {
  auto Pick = [&](std::size_t Count) {
    return std::uniform_int_distribution<std::size_t>(0, Count - 1)(Random);
  };
  const int Steps = 1 + static_cast<int>(Pick(3));
  for (int Step = 0; Step < Steps; ++Step) {
    std::vector<std::string> Words = SplitWords(Text);
    switch (Pick(7)) {
      case 0:  // delete a character
        if (!Text.empty()) Text.erase(Pick(Text.size()), 1);
        break;
      case 1:  // insert a character
        // Indexes 0 to 22 cover the literal's 22 characters and its terminating NUL, so a NUL byte
        // is among the insertions.
        Text.insert(Pick(Text.size() + 1), 1, "()'\"[],.;?*=<>/#|:0aZ "[Pick(23)]);
        break;
      case 2:  // truncate
        Text.resize(Pick(Text.size() + 1));
        break;
      case 3:  // delete a word
        if (!Words.empty()) Words.erase(Words.begin() + static_cast<long>(Pick(Words.size())));
        Text = JoinWords(Words);
        break;
      case 4:  // insert a keyword or symbol
        Words.insert(Words.begin() + static_cast<long>(Pick(Words.size() + 1)),
                     kFuzzWords[Pick(std::size(kFuzzWords))]);
        Text = JoinWords(Words);
        break;
      case 5:  // swap two words
        if (Words.size() > 1) std::swap(Words[Pick(Words.size())], Words[Pick(Words.size())]);
        Text = JoinWords(Words);
        break;
      default:  // repeat a word
        if (!Words.empty()) {
          const std::size_t At = Pick(Words.size());
          Words.insert(Words.begin() + static_cast<long>(At), Words[At]);
        }
        Text = JoinWords(Words);
        break;
    }
  }
  return Text;
}

// Every mutated statement gives a model or an engine error: never another
// exception, a crash, a hang or a leak (the sanitizers watch the last two).
TEST(SqlParserFuzz, MutatedStatementsGiveAModelOrAnEngineError) {
  // The fixed seed makes a failure repeatable with the same standard library; another library's
  // distributions may draw different mutations from it.
  std::mt19937 Random(20261214);
  int Models = 0;
  int Errors = 0;
  for (int Round = 0; Round < 4000; ++Round) {
    const std::string Text = Mutate(kCorpus[Round % std::size(kCorpus)], Random);
    TQueryStatement Statement(nullptr);
    std::int32_t Position = 0;
    try {
      if (Round % 2 == 0) {
        Statement.ParseStatement(Text, Position);
        // Walk the model and give every parameter a value.
        EXPECT_FALSE(sql_test::DumpModel(Statement).empty());
        // One text value for each parameter the parser found, whatever number of ? the mutation
        // left.
        const std::vector<TParamValue> Values(Statement.Params.size(),
                                              TParamValue{kFieldString, 0, 0, false, "v"});
        Statement.SetParamValues(Values);
        // Position may stop before the end, as a text can hold several statements, but must not
        // leave the text.
        EXPECT_GE(Position, 0);
        EXPECT_LE(static_cast<std::size_t>(Position), Text.size());
        ++Models;
      } else {
        Statement.Parse(Text, Position);  // preparation answers with an engine error for now
        ++Models;
      }
    } catch (const ETesselEngineError&) {
      ++Errors;
    } catch (const std::exception& Error) {
      ADD_FAILURE() << "unexpected exception " << Error.what() << " for: " << Text;
    }
  }
  // The corpus and its mutations reach both outcomes.
  EXPECT_GT(Models, 100);
  EXPECT_GT(Errors, 300);
}

// Nesting is limited, while the number of joined tables is not limited in the same way: 400 nested
// queries exceed the limit of 256, yet 999 joins in a row parse. The deep text also lacks its
// closing parentheses, so the nesting error has to come before the end of the text is reached.
TEST(SqlParserFuzz, DeepAndLongStatementsAreRefusedOrParsedWithoutExhaustingTheStack) {
  std::string Deep = "SELECT a FROM t WHERE ";
  for (int I = 0; I < 400; ++I) Deep += "x IN (SELECT a FROM t WHERE ";
  Deep += "1 = 1";
  EXPECT_NE(sql_test::ParseAndDump(Deep).find("11949: SQL error - Expressions nested more than 256"),
            std::string::npos);

  std::string Joins = "SELECT * FROM t0";
  for (int I = 1; I < 1000; ++I) {
    Joins += " JOIN t" + std::to_string(I) + " ON t0.a = t" + std::to_string(I) + ".a";
  }
  TQueryStatement Statement(nullptr);
  std::int32_t Position = 0;
  Statement.ParseStatement(Joins, Position);
  // t0 and the 999 joined tables t1 to t999.
  EXPECT_EQ(Statement.MainQuery->SourceTables.size(), 1000u);
}

}  // namespace
}  // namespace norvik
