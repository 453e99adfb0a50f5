// SQL text that no one types but anyone can send: NUL bytes, huge IN lists,
// long OR and concatenation chains. Each either runs in time and memory
// that grow with its length, or is refused with an engine error; none may
// overflow the stack or quietly run something else than was written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/sql/sql_run_fixture.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using sql_test::TSqlRunner;

class SqlHostileText : public ::testing::Test {
 protected:
  // T (ID primary key, NAME) with Count rows: ID 1..Count, NAME "N<ID>".
  void Fill(int Count) {
    ASSERT_EQ(Sql.Run("CREATE TABLE T (ID INTEGER, NAME VARCHAR(12), PRIMARY KEY (ID))"), "ok");
    for (int Id = 1; Id <= Count; ++Id) {
      ASSERT_EQ(Sql.Run("INSERT INTO T (ID, NAME) VALUES (" + std::to_string(Id) + ", 'N" +
                        std::to_string(Id) + "')"),
                "ok");
    }
  }

  std::int32_t Count(const std::string& Text) {
    std::int32_t Rows = -1;
    const std::string Result = Sql.Run(Text, &Rows);
    EXPECT_EQ(Result, "ok") << Text.substr(0, 200);
    return Rows;
  }

  test::TempDir Dir;
  TSqlRunner Sql{Dir.path().string()};
};

// A NUL byte would end the text where the tokenizer meets it, so that a
// DELETE ran without its WHERE and a SELECT without its condition.
TEST_F(SqlHostileText, ANulByteAnywhereIsRefused) {
  Fill(6);
  const std::string Refused = "11949: SQL error - SQL statement text cannot contain a NUL character";
  using namespace std::string_literals;
  for (const std::string& Text :
       {"DELETE FROM T\0 WHERE ID = 1"s, "SELECT * FROM T\0 WHERE ID = 1"s,
        "UPDATE T SET NAME = 'x'\0 WHERE ID = 2"s, "SELECT * FROM T WHERE NAME = 'N1\0'"s,
        "DELETE FROM T WHERE ID = 1\0"s}) {
    EXPECT_EQ(Sql.Run(Text), Refused) << Text;
  }
  EXPECT_EQ(Sql.Rows("T").size(), 6u);
  EXPECT_EQ(Sql.Rows("T")[1], "2|N2");
  EXPECT_EQ(Count("SELECT * FROM T WHERE ID = 1"), 1);
}

}  // namespace
}  // namespace norvik
