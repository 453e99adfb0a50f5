// A SELECT's temporary result is held in memory while it is small and moves
// to a table in the private directory once it outgrows the session's
// ResultMemoryLimit: the rows, their order and their BLOBs are the same on
// either side of the limit, and a small result leaves no file behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"

namespace norvik {
namespace {

using Rows = std::vector<std::string>;

// T: ID, GRP, NAME, NOTE (a memo of ID * 40 characters, null for every
// fifth row); 60 rows in an order that no query below keeps by accident.
class SqlResultMemory : public test::SelectTest {
 protected:
  static constexpr std::int32_t kRows = 60;

  SqlResultMemory() {
    CreateTable("T", {test::Field("ID", kFieldInteger), test::Field("GRP", kFieldInteger),
                      test::Field("NAME", kFieldString, 12), test::Field("NOTE", kFieldBlob, 0, 22)});
    TDataCursor Cursor(directory);
    Cursor.SetTableName("T");
    Cursor.Open();
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    for (std::int32_t Step = 0; Step < kRows; ++Step) {
      const std::int32_t Id = (Step * 37) % kRows + 1;
      const std::int32_t Group = Id % 7;
      const std::string Name = "n" + std::to_string((Id * 11) % 23);
      Cursor.InitRecord(Record.data());
      Cursor.PutField(1, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Id));
      Cursor.PutField(2, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Group));
      Cursor.PutField(3, Record.data(), false, reinterpret_cast<const std::uint8_t*>(Name.c_str()));
      if (Id % 5 != 0) WriteMemo(Cursor, 4, Record.data(), NoteOf(Id));
      Cursor.InsertRecord(Record.data());
      Cursor.FreeBlobBuffers(TBlobRelease::All);
    }
  }

  static std::string NoteOf(std::int32_t Id) {
    return std::string(static_cast<std::size_t>(Id) * 40, static_cast<char>('a' + Id % 26));
  }

  // The files in the folder now.
  std::set<std::string> Files() const {
    std::set<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(dir.path())) {
      Names.insert(Entry.path().filename().string());
    }
    return Names;
  }

  // Runs Text with the given limit; the rows in the result's order, each
  // memo column written as its text; Spilled tells whether the open result
  // lives in a file of its own.
  Rows Run(const std::string& Text, std::int64_t Limit, bool& Spilled) {
    session->ResultMemoryLimit = Limit;
    const std::set<std::string> Before = Files();
    const std::size_t Registered = session->Registry().RegisteredCount();
    Rows Result = SelectInOrder(Text);
    EXPECT_FALSE(Result.empty()) << Text;
    if (!Result.empty() && Result.front().rfind("error ", 0) == 0) ADD_FAILURE() << Result.front();
    if (Result.empty() || Result.front().rfind("error ", 0) == 0) return Result;
    TDataCursor& Cursor = *statement->MainQuery->ResultCursor;
    const std::set<std::string> During = Files();
    Spilled = During != Before;
    EXPECT_EQ(Spilled, !Cursor.InMemory()) << Text;
    // The memos, read through the result cursor.
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    Cursor.MoveToBOF();
    for (std::string& Row : Result) {
      EXPECT_EQ(Cursor.GetNextRecord(Record.data()), 0);
      for (int FieldNo = 1; FieldNo <= Cursor.FieldCount(); ++FieldNo) {
        if (Cursor.FieldType(FieldNo) != kFieldBlob) continue;
        bool IsNull = true;
        Cursor.GetField(FieldNo, Record.data(), IsNull, nullptr);
        if (IsNull) {
          Row += "|memo NULL";
          continue;
        }
        Row += "|memo " + ReadMemo(Cursor, FieldNo, Record.data());
      }
    }
    statement.reset();
    // The result's files go with the statement, in memory and on disk.
    EXPECT_EQ(Files(), Before) << Text;
    EXPECT_EQ(session->Registry().RegisteredCount(), Registered) << Text;
    return Result;
  }

  // The bytes a result of Text holds in memory when it is filled whole.
  std::int64_t ResultBytesOf(const std::string& Text) {
    session->ResultMemoryLimit = std::int64_t{1} << 40;
    SelectInOrder(Text);
    const std::int64_t Bytes = statement->MainQuery->ResultBytes;
    statement.reset();
    return Bytes;
  }
};

// A small canned result is built without a file: the folder holds the same
// files while the result is open as before the statement ran.
TEST_F(SqlResultMemory, SmallResultMakesNoFile) {
  for (const char* Text : {"SELECT ID, NAME FROM T WHERE ID < 5", "SELECT NAME, ID * 2 AS D FROM T",
                           "SELECT GRP, COUNT(*) AS N FROM T GROUP BY GRP ORDER BY GRP DESC",
                           "SELECT DISTINCT GRP FROM T", "SELECT ID, NOTE FROM T WHERE ID < 8"}) {
    bool Spilled = true;
    const Rows Result = Run(Text, kDefaultResultMemoryLimit, Spilled);
    EXPECT_FALSE(Spilled) << Text;
    EXPECT_FALSE(Result.empty()) << Text;
  }
}

// Each query gives the same rows in the same order, memos included, with
// its result held in memory, moved to disk before its last row (the limit
// one byte below what the rows before it hold), kept in memory right at
// that limit, and moved to disk at once.
TEST_F(SqlResultMemory, SameRowsOnEitherSideOfTheLimit) {
  const char* const Queries[] = {
      // record order of the result, then sorted
      "SELECT ID, NAME FROM T",
      "SELECT ID, NAME, NOTE FROM T",
      "SELECT NAME, ID, UPPER(NOTE) AS U FROM T ORDER BY NAME, ID DESC",
      "SELECT DISTINCT NAME FROM T ORDER BY NAME",
      // grouped: the partial groups are written as the rows come
      "SELECT GRP, COUNT(*) AS N, SUM(ID) AS S, AVG(ID) AS A FROM T GROUP BY GRP",
      "SELECT NAME, MAX(ID) AS M, COUNT(ID) AS C FROM T GROUP BY NAME HAVING COUNT(ID) >= 2 ORDER BY M",
      // a nested result in memory or on disk
      "SELECT ID FROM T WHERE GRP IN (SELECT GRP FROM T WHERE ID > 30) ORDER BY ID",
  };
  for (const char* Text : Queries) {
    bool Spilled = true;
    const Rows InMemory = Run(Text, std::int64_t{1} << 40, Spilled);
    EXPECT_FALSE(Spilled) << Text;
    ASSERT_GT(InMemory.size(), 1u) << Text;
    if (std::string(Text).find("NOTE") != std::string::npos) {
      // the memos are there, nulls and texts alike
      EXPECT_NE(std::count_if(InMemory.begin(), InMemory.end(),
                              [](const std::string& Row) { return Row.find("memo NULL") != std::string::npos; }),
                0)
          << Text;
      EXPECT_NE(InMemory.front().find("|memo "), std::string::npos) << Text;
    }
    SCOPED_TRACE(Text);
    EXPECT_EQ(Run(Text, 0, Spilled), InMemory);
    EXPECT_TRUE(Spilled);
  }
  // Rows of one size: the limit decides before the last row.
  for (const char* Text : {"SELECT ID, NAME FROM T", "SELECT ID, NAME FROM T ORDER BY NAME, ID"}) {
    SCOPED_TRACE(Text);
    const std::int64_t Whole = ResultBytesOf(Text);
    const std::int64_t BeforeLast = Whole - Whole / kRows;
    bool Spilled = true;
    const Rows InMemory = Run(Text, Whole, Spilled);
    EXPECT_FALSE(Spilled);
    EXPECT_EQ(Run(Text, BeforeLast, Spilled), InMemory);
    EXPECT_FALSE(Spilled);
    EXPECT_EQ(Run(Text, BeforeLast - 1, Spilled), InMemory);
    EXPECT_TRUE(Spilled);
  }
}

// A statement run again starts over in memory, whatever its last run did.
TEST_F(SqlResultMemory, RunAgainStartsInMemory) {
  session->ResultMemoryLimit = 200;
  statement = std::make_unique<TQueryStatement>(directory);
  std::int32_t Position = 0;
  statement->Parse("SELECT ID, NAME FROM T WHERE ID <= ? ORDER BY ID", Position);
  const auto RunWith = [&](std::int32_t Last) {
    const TParamValue Values[] = {{kFieldInteger, 0, 0, false,
                                   std::string_view(reinterpret_cast<const char*>(&Last), sizeof Last)}};
    statement->SetParamValues(Values);
    TDataCursor* Result = nullptr;
    statement->Execute(Result);
    return std::make_pair(RowsOf(*Result).size(), Result->InMemory());
  };
  EXPECT_EQ(RunWith(50), std::make_pair(std::size_t{50}, false));
  EXPECT_EQ(RunWith(2), std::make_pair(std::size_t{2}, true));
  EXPECT_EQ(RunWith(60), std::make_pair(std::size_t{60}, false));
}

// INSERT ... SELECT reads the nested result wherever it lies.
TEST_F(SqlResultMemory, InsertFromASpilledResult) {
  CreateTable("U", {test::Field("ID", kFieldInteger), test::Field("NAME", kFieldString, 12)});
  session->ResultMemoryLimit = 0;
  statement = std::make_unique<TQueryStatement>(directory);
  std::int32_t Position = 0;
  statement->Parse("INSERT INTO U SELECT ID, NAME FROM T WHERE ID > 20", Position);
  TDataCursor* Result = nullptr;
  statement->Execute(Result);
  statement.reset();
  EXPECT_EQ(Select("SELECT COUNT(*) AS N, MIN(ID) AS L FROM U"), (Rows{"40|21"}));
}

// A result of many rows read as it is filled goes into its table a batch at
// a time: the same rows in the same order whether the result stays in
// memory, moves to disk in the middle of a batch or is on disk from the
// start.
TEST_F(SqlResultMemory, ResultsOfManyRowsOnEitherSideOfTheLimit) {
  constexpr std::int32_t kMany = 1000;
  CreateTable("W", {test::Field("ID", kFieldInteger), test::Field("NAME", kFieldString, 20)},
              {test::KeyOn("BYNAME", {2})});
  {
    TDataCursor Cursor(directory);
    Cursor.SetTableName("W");
    Cursor.Open();
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    directory->StartTransaction();
    for (std::int32_t Step = 0; Step < kMany; ++Step) {
      const std::int32_t Id = (Step * 7919) % kMany + 1;
      const std::string Name = "w" + std::to_string((Id * 13) % 977);
      Cursor.InitRecord(Record.data());
      Cursor.PutField(1, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Id));
      Cursor.PutField(2, Record.data(), false, reinterpret_cast<const std::uint8_t*>(Name.c_str()));
      Cursor.InsertRecord(Record.data());
    }
    directory->Commit(true);
  }
  struct TCase {
    const char* Text;
    std::size_t Count;
  };
  const TCase Cases[] = {
      {"SELECT * FROM W", kMany},
      {"SELECT NAME, ID FROM W WHERE NAME BETWEEN 'w100' AND 'w700'", 0},
      {"SELECT ID FROM W WHERE ID > 990", 10},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    bool Spilled = true;
    const Rows InMemory = Run(Case.Text, std::int64_t{1} << 40, Spilled);
    EXPECT_FALSE(Spilled);
    if (Case.Count != 0) {
      EXPECT_EQ(InMemory.size(), Case.Count);
    }
    // Each row once.
    std::set<std::string> Distinct(InMemory.begin(), InMemory.end());
    EXPECT_EQ(Distinct.size(), InMemory.size());
    const std::int64_t Whole = ResultBytesOf(Case.Text);
    for (const std::int64_t Limit : {Whole / 3 + 17, std::int64_t{0}}) {
      SCOPED_TRACE(Limit);
      EXPECT_EQ(Run(Case.Text, Limit, Spilled), InMemory);
      EXPECT_EQ(Spilled, InMemory.size() > 1);
    }
  }
  // Every name within the range, each row once.
  const Rows ByName = SelectInOrder("SELECT NAME, ID FROM W WHERE NAME BETWEEN 'w100' AND 'w700'");
  std::size_t Expected = 0;
  for (std::int32_t Id = 1; Id <= kMany; ++Id) {
    const std::string Name = "w" + std::to_string((Id * 13) % 977);
    if (Name >= "w100" && Name <= "w700") ++Expected;
  }
  EXPECT_GT(Expected, 300u);
  EXPECT_EQ(ByName.size(), Expected);
  EXPECT_EQ(std::set<std::string>(ByName.begin(), ByName.end()).size(), Expected);
}

}  // namespace
}  // namespace norvik
