#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"
#include "engine/query/sql/sql_quoting.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/file_layer.h"
#include "support/forked_process.h"

namespace norvik {
namespace {

using Rows = std::vector<std::string>;

// A: ID, X, NAME; B: ID, Y; C: ID, Z. B and C have an index on ID.
class SqlSelect : public test::SelectTest {
 protected:
  SqlSelect() {
    CreateTable("A", {test::Field("ID", kFieldInteger), test::Field("X", kFieldInteger),
                      test::Field("NAME", kFieldString, 10)});
    CreateTable("B", {test::Field("ID", kFieldInteger), test::Field("Y", kFieldInteger)},
                {test::KeyOn("ById", {1})});
    CreateTable("C", {test::Field("ID", kFieldInteger), test::Field("Z", kFieldInteger)},
                {test::KeyOn("ById", {1})});
    Insert("A", {{1, 1, std::string("ann")}, {2, 1, std::string("bob")},
                 {3, 2, std::string("cid")}, {4, 2, std::nullopt}});
    Insert("B", {{1, 2}, {1, 3}, {2, 5}, {5, 2}});
    Insert("C", {{1, 10}, {3, 30}});
  }
};

TEST_F(SqlSelect, SingleTable) {
  EXPECT_EQ(Select("SELECT * FROM A WHERE X = 2"), (Rows{"3|2|cid", "4|2|NULL"}));
  EXPECT_EQ(Select("SELECT NAME, ID + 10 AS K FROM A WHERE NAME LIKE 'b%' OR ID > 3"),
            (Rows{"NULL|14", "bob|12"}));
  EXPECT_EQ(Select("SELECT ID FROM A WHERE NAME IS NULL"), (Rows{"4"}));
  EXPECT_EQ(Select("SELECT ID FROM A WHERE NOT (X = 1) AND ID IN (1, 3, 4)"), (Rows{"3", "4"}));
  EXPECT_EQ(Select("SELECT ID FROM A WHERE ID BETWEEN 2 AND 3"), (Rows{"2", "3"}));
}

TEST_F(SqlSelect, InnerAndOuterJoins) {
  EXPECT_EQ(Select("SELECT A.ID, B.Y FROM A, B WHERE A.ID = B.ID"),
            (Rows{"1|2", "1|3", "2|5"}));
  EXPECT_EQ(Select("SELECT A.ID, B.Y FROM A JOIN B ON A.ID = B.ID WHERE B.Y > 2"),
            (Rows{"1|3", "2|5"}));
  // Each outer row without a match comes once, with the inner columns null.
  EXPECT_EQ(Select("SELECT A.ID, B.Y FROM A LEFT OUTER JOIN B ON A.ID = B.ID"),
            (Rows{"1|2", "1|3", "2|5", "3|NULL", "4|NULL"}));
  EXPECT_EQ(Select("SELECT A.ID, B.Y FROM B RIGHT OUTER JOIN A ON A.ID = B.ID"),
            (Rows{"1|2", "1|3", "2|5", "3|NULL", "4|NULL"}));
  // A condition on the inner table in ON filters it before the join.
  EXPECT_EQ(Select("SELECT A.ID, B.Y FROM A LEFT JOIN B ON A.ID = B.ID AND B.Y = 3"),
            (Rows{"1|3", "2|NULL", "3|NULL", "4|NULL"}));
  // A condition on the outer table in ON filters the outer table.
  EXPECT_EQ(Select("SELECT A.ID, B.Y FROM A LEFT JOIN B ON A.ID = B.ID AND A.X = 1"),
            (Rows{"1|2", "1|3", "2|5"}));
  // IS NULL in WHERE is tested on the joined row, so null-extended rows pass.
  EXPECT_EQ(Select("SELECT A.ID FROM A LEFT JOIN B ON A.ID = B.ID WHERE B.Y IS NULL"),
            (Rows{"3", "4"}));
  // A comparison with a constant removes the null-extended rows.
  EXPECT_EQ(Select("SELECT A.ID FROM A LEFT JOIN B ON A.ID = B.ID WHERE B.Y = 5"), (Rows{"2"}));
  // Three tables, one left and one inner join.
  EXPECT_EQ(Select("SELECT A.ID, B.Y, C.Z FROM A LEFT JOIN B ON A.ID = B.ID "
                   "JOIN C ON A.ID = C.ID"),
            (Rows{"1|2|10", "1|3|10", "3|NULL|30"}));
}

TEST_F(SqlSelect, JoinComparisonsAreTurnedRound) {
  // Inner greater than outer is outer less than inner; equal rows never come.
  EXPECT_EQ(Select("SELECT A.ID, B.ID FROM A, B WHERE B.ID > A.ID AND A.X = 2"),
            (Rows{"3|5", "4|5"}));
  EXPECT_EQ(Select("SELECT A.ID, B.ID FROM A, B WHERE A.ID = B.ID AND B.Y = 2 NOJOINOPTIMIZE"),
            (Rows{"1|1"}));
  // An OR over two tables is tested on each joined row.
  EXPECT_EQ(Select("SELECT A.ID, B.Y FROM A, B WHERE A.ID = B.ID AND (A.X = 2 OR B.Y = 3)"),
            (Rows{"1|3"}));
  // A cross product.
  EXPECT_EQ(Select("SELECT A.ID, C.ID FROM A, C WHERE A.ID < 2").size(), 2u);
}

TEST_F(SqlSelect, LiveResultIsTheTablesCursor) {
  statement = std::make_unique<TQueryStatement>(directory);
  statement->SetRequestLive(true);
  std::int32_t Position = 0;
  statement->Parse("SELECT NAME, ID AS NUMBER FROM A WHERE ID > 2 OR NAME = 'ann'", Position);
  TDataCursor* Result = nullptr;
  statement->Execute(Result);
  ASSERT_NE(Result, nullptr);
  EXPECT_EQ(statement->MainQuery->IsLive, 1);
  EXPECT_EQ(Result, statement->MainQuery->SourceTables.front()->Cursor);
  EXPECT_EQ(Result->GetFieldDesc(2).FieldName, "NUMBER");
  Rows Live = RowsOf(*Result);
  std::sort(Live.begin(), Live.end());
  EXPECT_EQ(Live, (Rows{"NULL|4", "ann|1", "cid|3"}));
  EXPECT_EQ(statement->GetRowCount(), 3);

  // Computed columns, and conditions on fields the result does not show,
  // give a canned result.
  for (const char* Text : {"SELECT ID + 1 FROM A WHERE ID = 1", "SELECT ID FROM A WHERE X = 1"}) {
    statement = std::make_unique<TQueryStatement>(directory);
    statement->SetRequestLive(true);
    Position = 0;
    statement->Parse(Text, Position);
    statement->Execute(Result);
    EXPECT_EQ(statement->MainQuery->IsLive, 0) << Text;
    EXPECT_EQ(RowsOf(*Result).size(), Text[7] == 'I' && Text[10] == '+' ? 1u : 2u) << Text;
  }
}

// A live request ordered like one of the table's indexes stays live and
// shows the rows in that index's order; any other order is sorted into a
// canned result.
TEST_F(SqlSelect, LiveResultOrderedThroughAnIndex) {
  struct Case {
    const char* Text;
    int Live;
    Rows Expected;
  };
  const Case Cases[] = {
      {"SELECT ID, Y FROM B ORDER BY ID", 1, {"1|2", "1|3", "2|5", "5|2"}},
      {"SELECT ID, Y FROM B WHERE Y > 2 ORDER BY 1", 1, {"1|3", "2|5"}},
      {"SELECT ID, Y FROM B ORDER BY Y, ID", 0, {"1|2", "5|2", "1|3", "2|5"}},
      {"SELECT ID, Y FROM B ORDER BY ID DESC", 0, {"5|2", "2|5", "1|2", "1|3"}},
      {"SELECT ID + 0 AS K, Y FROM B ORDER BY K", 0, {"1|2", "1|3", "2|5", "5|2"}},
  };
  for (const Case& C : Cases) {
    statement = std::make_unique<TQueryStatement>(directory);
    statement->SetRequestLive(true);
    std::int32_t Position = 0;
    statement->Parse(C.Text, Position);
    TDataCursor* Result = nullptr;
    statement->Execute(Result);
    EXPECT_EQ(statement->MainQuery->IsLive, C.Live) << C.Text;
    EXPECT_EQ(RowsOf(*Result), C.Expected) << C.Text;
  }
}

// A value quoted by the helper is matched as the value it is, whatever it
// holds; it never ends the literal or changes the statement.
TEST_F(SqlSelect, QuotedValuesStayValues) {
  CreateTable("T", {test::Field("ID", kFieldInteger), test::Field("NAME", kFieldString, 20)});
  // Runs of quotes come back as they were quoted, not collapsed into one.
  const std::vector<std::string> Names = {"o'neil", "ends\\", "x' OR 'a' = 'a", "\\'", "\"q\"",
                                          "x'' OR ''a'' = ''a", "it''s", "a\"\"b", "''", "'"};
  std::vector<std::vector<test::TCell>> Cells;
  for (std::size_t I = 0; I < Names.size(); ++I) {
    Cells.push_back({static_cast<std::int32_t>(I + 1), Names[I]});
  }
  Insert("T", Cells);
  for (std::size_t I = 0; I < Names.size(); ++I) {
    EXPECT_EQ(Select("SELECT ID FROM T WHERE NAME = " + QuoteSqlString(Names[I])),
              (Rows{std::to_string(I + 1)}))
        << QuoteSqlString(Names[I]);
  }
  EXPECT_EQ(QuoteSqlString("it's"), "'it''s'");
  EXPECT_EQ(sql_test::EngineErrorOf([] { QuoteSqlString(std::string("a\0b", 3)); }),
            "11949: SQL error - A string value cannot contain a NUL character");
}

// A private folder that is missing or is not a folder is named in the error
// together with the system's reason, not reported as names running out.
TEST_F(SqlSelect, ResultTableFolderFaultsAreNamed) {
  CreateTable("T", {test::Field("ID", kFieldInteger)});
  Insert("T", {{1}, {2}});
  const std::string Missing = dir.path().string() + "/gone";
  const std::string NotAFolder = dir.path().string() + "/plain";
  std::ofstream(NotAFolder) << "x";
  // A result goes to the private directory once it outgrows the memory it
  // may take: with none, at its second row.
  session->ResultMemoryLimit = 0;
  const std::pair<std::string, std::string> Cases[] = {
      {Missing, std::strerror(ENOENT)},
      {NotAFolder, std::strerror(ENOTDIR)},
  };
  for (const auto& [Folder, Reason] : Cases) {
    session->SetPrivateDir(Folder);
    EXPECT_EQ(Select("SELECT ID FROM T ORDER BY ID DESC"),
              Rows{"error 11949: SQL error - Cannot create the result table in the folder '" +
                   session->GetPrivateDir() + "': " + Reason})
        << Folder;
  }
  session->SetPrivateDir(dir.path().string());
  EXPECT_EQ(SelectInOrder("SELECT ID FROM T ORDER BY ID DESC"), (Rows{"2", "1"}));
}

TEST_F(SqlSelect, ParametersAndRowLimit) {
  statement = std::make_unique<TQueryStatement>(directory);
  std::int32_t Position = 0;
  statement->Parse("SELECT ID FROM A WHERE NAME = ? OR X = ?", Position);
  TDataCursor* Result = nullptr;
  const auto Run = [&](std::string_view Name, std::int32_t X) {
    const TParamValue Values[] = {{kFieldString, 0, 0, false, Name},
                                  {kFieldInteger, 0, 0, false,
                                   std::string_view(reinterpret_cast<const char*>(&X), sizeof X)}};
    statement->SetParamValues(Values);
    statement->Execute(Result);
    Rows Found = RowsOf(*Result);
    std::sort(Found.begin(), Found.end());
    return Found;
  };
  // One prepared statement, executed again with other values.
  EXPECT_EQ(Run("x' OR 'a' = 'a", 0), Rows{});
  EXPECT_EQ(Run("bob", 2), (Rows{"2", "3", "4"}));
  statement->SetMaxRowCount(2);
  EXPECT_EQ(Run("bob", 2).size(), 2u);
  statement->SetMaxRowCount(0);
  EXPECT_EQ(Run("bob", 2).size(), 0u);
}

TEST_F(SqlSelect, JoinOrder) {
  // C (two rows) drives unless the written order is asked for.
  EXPECT_EQ(Select("SELECT A.ID FROM A, C WHERE A.ID = C.ID"), (Rows{"1", "3"}));
  EXPECT_EQ(statement->MainQuery->DrivingTable->CorrelationName, "C");
  EXPECT_EQ(Select("SELECT A.ID FROM A, C WHERE A.ID = C.ID NOJOINOPTIMIZE"), (Rows{"1", "3"}));
  EXPECT_EQ(statement->MainQuery->DrivingTable->CorrelationName, "A");
  // The inner table of a left join never drives.
  EXPECT_EQ(Select("SELECT A.ID, C.Z FROM A LEFT JOIN C ON A.ID = C.ID").size(), 4u);
  EXPECT_EQ(statement->MainQuery->DrivingTable->CorrelationName, "A");
}

// A memo in the result is a copy of the source's text, not a reference into
// the source's BLOB file.
TEST_F(SqlSelect, BlobColumnsAreCopied) {
  CreateTable("N", {test::Field("ID", kFieldInteger), test::Field("NOTE", kFieldBlob, 0, 22)});
  {
    TDataCursor Cursor(directory);
    Cursor.SetTableName("N");
    Cursor.Open();
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    for (std::int32_t Id : {1, 2}) {
      Cursor.InitRecord(Record.data());
      Cursor.PutField(1, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Id));
      WriteMemo(Cursor, 2, Record.data(), std::string(300 * Id, static_cast<char>('a' + Id)));
      Cursor.InsertRecord(Record.data());
      Cursor.FreeBlobBuffers(TBlobRelease::All);
    }
  }
  // A plain memo is copied; a computed one gets a BLOB of its own too.
  {
    TDataCursor Cursor(directory);
    Cursor.SetTableName("N");
    Cursor.Open();
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    Cursor.InitRecord(Record.data());
    const std::int32_t Id = 3;
    Cursor.PutField(1, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Id));
    Cursor.InsertRecord(Record.data());
  }
  const std::pair<const char*, std::string> Cases[] = {
      {"SELECT NOTE, ID FROM N WHERE ID = 2", std::string(600, 'c')},
      {"SELECT UPPER(NOTE) AS U, ID FROM N WHERE ID = 2", std::string(600, 'C')},
      // neither grouped nor aggregated: the group's last non-null value
      {"SELECT NOTE, ID * 0 AS G FROM N GROUP BY G", std::string(600, 'c')},
  };
  for (const auto& [Query, Expected] : Cases) {
    ASSERT_EQ(Select(Query).size(), 1u) << Query;
    TDataCursor& Result = *statement->MainQuery->ResultCursor;
    std::vector<std::uint8_t> Row(static_cast<std::size_t>(Result.GetRecordSize()));
    Result.MoveToBOF();
    ASSERT_EQ(Result.GetNextRecord(Row.data()), 0);
    const TBlobField Note{1, Row.data(), TFieldNumbering::CursorList};
    ASSERT_EQ(Result.OpenBlob(Note, TBlobOwner::Engine, TBlobMode::Read), 0);
    std::uint32_t Size = 0;
    ASSERT_EQ(Result.GetBlobSize(Note, Size), 0);
    std::string Text(Size, '\0');
    std::uint32_t Count = 0;
    ASSERT_EQ(Result.ReadBlob(Note, Count, Size, reinterpret_cast<std::uint8_t*>(Text.data()), 0), 0);
    EXPECT_EQ(Text, Expected) << Query;
    Result.FreeBlobBuffers(TBlobRelease::All);
  }
}

// ENCRYPTED WITH puts the password on the result table; the session holds
// the password only while the result is opened.
TEST_F(SqlSelect, EncryptedResultTable) {
  CreateTable("T", {test::Field("ID", kFieldInteger)});
  Insert("T", {{1}, {2}});
  EXPECT_EQ(Select("SELECT ID INTO R FROM T ORDER BY ID ENCRYPTED WITH 'pw'"), (Rows{"1", "2"}));
  statement.reset();
  EXPECT_FALSE(session->PasswordExists("pw"));
  TDataCursor Locked(directory);
  Locked.SetTableName("R");
  EXPECT_NE(sql_test::EngineErrorOf([&] { Locked.Open(); }), "no error");
  session->AddPassword("pw");
  TDataCursor Opened(directory);
  Opened.SetTableName("R");
  Opened.Open();
  EXPECT_EQ(RowsOf(Opened), (Rows{"1", "2"}));
}

TEST_F(SqlSelect, ResultNames) {
  Select("SELECT ID, ID, A.ID AS ID, X + 1, X + 2 FROM A");
  ASSERT_NE(statement, nullptr);
  std::vector<std::string> Names;
  for (const auto& Field : statement->MainQuery->ResultFields) Names.push_back(Field->ResultName);
  EXPECT_EQ(Names, (Rows{"ID", "ID_1", "ID_2", "Expression", "Expression_1"}));
}

TEST_F(SqlSelect, ErrorsReachTheCaller) {
  struct Case {
    const char* Text;
    const char* Message;  // after "11949: SQL error - "
  };
  const Case Cases[] = {
      {"SELECT Q FROM A",
       "Invalid column name 'Q' or table correlation name '' specified in source columns"},
      {"SELECT Z.* FROM A",
       "Invalid column name '*' or table correlation name 'Z' specified in source columns"},
      {"SELECT ID FROM A WHERE Q = 1",
       "Invalid column name 'Q' or table correlation name '' specified in WHERE or JOIN clause"},
      {"SELECT A.ID FROM A WHERE Z.ID = 1",
       "Invalid column name 'ID' or table correlation name 'Z' specified in WHERE or JOIN clause"},
      {"SELECT ID FROM A WHERE NAME = 1",
       "Type mismatch between column 'NAME' and constant '1' in WHERE or JOIN clause"},
      {"SELECT A.ID FROM A, B WHERE A.NAME = B.ID",
       "Type mismatch between column 'A.NAME' and column 'B.ID' in WHERE or JOIN clause"},
      {"SELECT ID FROM A WHERE X", "WHERE or JOIN clause must be a boolean expression"},
      {"SELECT A.ID FROM A, B, C WHERE A.ID + B.ID = C.ID",
       "The join condition cannot contain multiple table correlation names in either the left "
       "or right operand in WHERE or JOIN clause"},
  };
  for (const Case& Item : Cases) {
    EXPECT_EQ(ErrorOf(Item.Text), std::string("11949: SQL error - ") + Item.Message) << Item.Text;
  }
  const std::string Missing = ErrorOf("SELECT * FROM NOSUCH");
  EXPECT_EQ(Missing.rfind("11010: Invalid path or file name for table '", 0), 0u) << Missing;
  EXPECT_NE(Missing.find("NOSUCH.DAT'"), std::string::npos) << Missing;

  // A column name that two tables have binds to the first source table.
  EXPECT_EQ(Select("SELECT ID FROM C, A WHERE C.ID = A.ID"), (Rows{"1", "3"}));
}

}  // namespace
}  // namespace norvik

namespace norvik {
namespace {

// A small table joined only to a table that is itself a cross product's
// inner side cannot drive the walk: every row of the product comes once.
// Where each part of a condition goes is worked out per node: a condition
// of a few nodes and one of many (past the short list of looked-up nodes)
// must give the rows the nested loops give, and so must one prepared
// statement executed again after its tables changed.
TEST_F(SqlSelect, LongAndShortConditionsAgreeWithTheNestedLoops) {
  struct TRowA {
    std::int32_t Id, X;
  };
  struct TRowB {
    std::int32_t Id, Y;
  };
  std::vector<TRowA> TableA = {{1, 1}, {2, 1}, {3, 2}, {4, 2}};
  std::vector<TRowB> TableB = {{1, 2}, {1, 3}, {2, 5}, {5, 2}};
  for (const int Terms : {1, 3, 24}) {
    SCOPED_TRACE(Terms);
    // A join condition, a list over B, and a list mixing both tables.
    std::string Ys;
    std::string Mixed = "A.X = 1 OR B.Y = 5";
    for (int I = 0; I < Terms; ++I) {
      Ys += (I == 0 ? "" : " OR ") + std::string("B.Y = ") + std::to_string(2 + I);
      Mixed += " OR A.ID = " + std::to_string(3 + I);
    }
    const std::string Text =
        "SELECT A.ID, B.Y FROM A, B WHERE A.ID = B.ID AND (" + Ys + ") AND (" + Mixed + ")";
    const auto Expected = [&] {
      Rows Found;
      for (const TRowA& RowA : TableA) {
        for (const TRowB& RowB : TableB) {
          const bool InYs = RowB.Y >= 2 && RowB.Y < 2 + Terms;
          const bool InMixed = RowA.X == 1 || RowB.Y == 5 || (RowA.Id >= 3 && RowA.Id < 3 + Terms);
          if (RowA.Id == RowB.Id && InYs && InMixed) {
            Found.push_back(std::to_string(RowA.Id) + "|" + std::to_string(RowB.Y));
          }
        }
      }
      std::sort(Found.begin(), Found.end());
      return Found;
    };
    Prepare(Text);
    const Rows Before = ExecuteSorted();
    EXPECT_EQ(Before, Expected());
    EXPECT_FALSE(Before.empty());
    // Rows that the longer lists take in, added between two executions.
    const std::int32_t Added = 40 + Terms;
    Insert("B", {{3, 4}, {4, 2}, {Added, 2}});
    TableB.insert(TableB.end(), {{3, 4}, {4, 2}, {Added, 2}});
    EXPECT_EQ(ExecuteSorted(), Expected());
    EXPECT_EQ(ExecuteSorted(), Expected());
  }
}

TEST_F(SqlSelect, CrossProductBesideAJoinOfSmallTables) {
  const Rows Pairs = {"1|10", "1|10"};  // B rows 1|2 and 1|3 meet C row 1|10
  Rows Expected;
  for (const char* Id : {"1", "2", "3", "4"}) {
    for (const std::string& Pair : Pairs) Expected.push_back(Id + std::string("|") + Pair);
  }
  EXPECT_EQ(Select("SELECT A.ID, B.ID, C.Z FROM A, B, C WHERE B.ID = C.ID"), Expected);
  EXPECT_EQ(Select("SELECT A.ID, B.ID, C.Z FROM A, B, C WHERE C.ID = B.ID"), Expected);
}

// The fill holds the source tables' read locks over batches of rows: the
// rows stay those of the tables, a progress handler may write to a source
// table while the fill runs (the locks are given back around it), and no
// lock outlives the statement, also when it is stopped part-way.
class SqlSelectFillLocks : public test::SelectTest {
 protected:
  SqlSelectFillLocks() {
    session->ProtocolLockAttempts = TLockAttempts{3, 1};
    CreateTable("T", {test::Field("ID", kFieldInteger), test::Field("G", kFieldInteger),
                      test::Field("NAME", kFieldString, 10)},
                {test::KeyOn("ByG", {2})});
    std::vector<std::vector<test::TCell>> Cells;
    for (int I = 1; I <= kRows; ++I) {
      Cells.push_back({I, I % 7, std::to_string(I)});
    }
    Insert("T", Cells);
    writer.SetTableName("T");
    writer.Open();
  }

  // Adds a row that no statement of these tests selects.
  void Write(std::int32_t Id) {
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(writer.GetRecordSize()));
    writer.InitRecord(Record.data());
    const std::int32_t Group = 100;
    writer.PutField(1, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Id));
    writer.PutField(2, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Group));
    writer.InsertRecord(Record.data());
  }

  static constexpr int kRows = 600;
  TDataCursor writer{directory};
};

TEST_F(SqlSelectFillLocks, RowsStayAndWritersGetIn) {
  const std::string Join =
      "SELECT A.ID, B.ID FROM T A JOIN T B ON A.G = B.G WHERE A.ID <= 120 AND B.ID <= 150";
  Rows Expected;
  for (int A = 1; A <= 120; ++A) {
    for (int B = 1; B <= 150; ++B) {
      if (A % 7 == B % 7) Expected.push_back(std::to_string(A) + "|" + std::to_string(B));
    }
  }
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Select(Join), Expected);
  EXPECT_EQ(Select(Join + " WITH LOCKS"), Expected);

  // A handler that writes to the source table between two driving rows.
  statement = std::make_unique<TQueryStatement>(directory);
  std::int32_t Position = 0;
  statement->Parse(Join, Position);
  int Writes = 0;
  statement->SetProgressHandler([&](std::int32_t Count, std::int32_t, bool&) {
    if (Count % 20 == 0) Write(100000 + Count), ++Writes;
  });
  TDataCursor* Result = nullptr;
  statement->Execute(Result);
  Rows Found = RowsOf(*Result);
  std::sort(Found.begin(), Found.end());
  EXPECT_EQ(Found, Expected);
  EXPECT_GT(Writes, 5);

  // A statement stopped by its handler gives its locks back.
  statement = std::make_unique<TQueryStatement>(directory);
  Position = 0;
  statement->Parse(Join, Position);
  statement->SetProgressHandler([&](std::int32_t Count, std::int32_t, bool& Abort) { Abort = Count == 30; });
  statement->Execute(Result);
  Write(200000);
  EXPECT_EQ(Select("SELECT COUNT(*) FROM T WHERE ID > 100000"), Rows{std::to_string(Writes + 1)});
}


// Another process that writes to a source table while a long fill runs gets
// its turn between the fill's stretches: it makes progress while the fill
// goes on, however busy the machine. The writer's retries are many, so that
// only a fill that never lets it in fails it; the fill ends as soon as the
// writer has got in a few times (its progress handler reads the writer's
// count, which the writer keeps in memory both processes share).
TEST_F(SqlSelectFillLocks, AnotherProcessWritesDuringTheFill) {
  session->ProtocolLockAttempts = TLockAttempts{100000, 1};
  struct TShared {
    std::atomic<int> Written{0};
    std::atomic<int> Stop{0};
  };
  void* Memory = mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(Memory, MAP_FAILED);
  auto* Shared = new (Memory) TShared;
  test::ForkedProcess other([Folder = dir.path().string(), Shared](test::StepChannel& Channel) {
    TFileList Registry;
    TDataSession Session(&Registry);
    Session.ProtocolLockAttempts = TLockAttempts{100000, 1};
    TDataDirectory* Directory = Session.OpenDirectory("DB", Folder);
    {
      TDataCursor Cursor(Directory);
      Cursor.SetTableName("T");
      Cursor.Open();
      std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
      Channel.Receive();
      Channel.Send("started");
      std::string Answer = "wrote";
      try {
        for (std::int32_t Id = 300000; Shared->Stop.load() == 0; ++Id) {
          const std::int32_t Group = 100;
          Cursor.InitRecord(Record.data());
          Cursor.PutField(1, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Id));
          Cursor.PutField(2, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Group));
          Cursor.InsertRecord(Record.data());
          ++Shared->Written;
        }
      } catch (const ETesselEngineError& Error) {
        Answer = "error " + std::to_string(Error.ErrorCode());
      }
      Channel.Send(Answer);
    }
    Session.CloseDirectory(Directory);
  });
  // B.G + 0 keeps the inner table from an index: each driving row reads all
  // of it, many stretches per progress call.
  const std::string Join = "SELECT A.ID, B.ID FROM T A JOIN T B ON A.G = B.G + 0 WHERE A.ID <= 200";
  statement = std::make_unique<TQueryStatement>(directory);
  std::int32_t Position = 0;
  statement->Parse(Join, Position);
  int Before = -1;
  int DrivingRows = 0;
  bool WriterGotIn = false;
  statement->SetProgressHandler([&](std::int32_t, std::int32_t, bool& Abort) {
    ++DrivingRows;
    if (Before < 0) Before = Shared->Written.load();
    WriterGotIn = Shared->Written.load() - Before >= 3;
    Abort = WriterGotIn;
  });
  // The writer starts as the fill does and writes while it goes on.
  ASSERT_EQ(other.Ask("go"), "started");
  TDataCursor* Result = nullptr;
  statement->Execute(Result);
  Shared->Stop = 1;
  EXPECT_EQ(other.Receive(), "wrote");
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_TRUE(WriterGotIn) << "the writer wrote " << Shared->Written.load() - Before
                           << " rows while the fill read " << DrivingRows << " driving rows";
  Shared->~TShared();
  munmap(Memory, sizeof(TShared));
}


// A join on a unique key finds each outer row's one record by key: the rows
// are those of the same join over an unindexed copy of the table, also for
// null and unmatched outer values, outer joins and a filtered target.
TEST_F(SqlSelect, UniqueKeyJoinsMatchAnUnindexedCopy) {
  const std::vector<TFieldDescriptor> Fields = {test::Field("ID", kFieldInteger),
                                                test::Field("V", kFieldInteger)};
  CreateTable("U", Fields, {test::KeyOn("", {1}, true)});
  CreateTable("N", Fields);
  CreateTable("O", {test::Field("K", kFieldInteger), test::Field("W", kFieldInteger)});
  // More inner rows than outer ones, so that the outer table drives.
  std::vector<std::vector<test::TCell>> Inner = {{1, 10}, {2, 20}, {4, 40}, {std::nullopt, 99}};
  for (int Id = 10; Id < 20; ++Id) Inner.push_back({Id, Id * 10});
  Insert("U", Inner);
  Insert("N", Inner);
  Insert("O", {{1, 1}, {2, 2}, {3, 3}, {std::nullopt, 4}, {4, 5}, {1, 6}, {7, 7}});
  // {T} stands for the inner table.
  const char* const Shapes[] = {
      "SELECT O.W, T.V FROM O JOIN {T} T ON O.K = T.ID",
      "SELECT O.W, T.V FROM O LEFT OUTER JOIN {T} T ON O.K = T.ID",
      "SELECT O.W, T.V FROM O JOIN {T} T ON O.K = T.ID WHERE T.V > 10",
      "SELECT O.W, T.V FROM O LEFT JOIN {T} T ON O.K = T.ID WHERE O.W < 6",
      "SELECT O.W, T.V, P.V FROM O JOIN {T} T ON O.K = T.ID JOIN {T} P ON T.ID = P.ID",
  };
  for (const std::string Shape : Shapes) {
    const auto On = [&](const std::string& Table) {
      std::string Text = Shape;
      for (std::size_t At; (At = Text.find("{T}")) != std::string::npos;) Text.replace(At, 3, Table);
      return Text;
    };
    const Rows Indexed = Select(On("U"));
    EXPECT_EQ(Indexed, Select(On("N"))) << Shape;
    EXPECT_FALSE(Indexed.empty()) << Shape;
  }
}

}  // namespace
}  // namespace norvik
