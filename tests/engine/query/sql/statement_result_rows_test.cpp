// A SELECT's result rows hold each column exactly as the field routines
// would store the source value in the result table: every field type, null
// values with stray bytes behind them, text at full width without its
// terminating zero, text with trailing blanks or an empty text marked as
// present (as files written elsewhere may hold them), booleans other than
// 0 and 1, and memo BLOBs, also through a join.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/query/sql/select_fixture.h"

namespace norvik {
namespace {

class StatementResultRows : public test::SelectTest {
 protected:
  static constexpr std::int32_t kRows = 40;
  static constexpr int kNoteField = 14;

  StatementResultRows() {
    CreateTable("T", {test::Field("ID", kFieldInteger, 0, kSubTypeAutoInc),
                      test::Field("S", kFieldString, 10), test::Field("D", kFieldDate),
                      test::Field("B", kFieldBoolean), test::Field("SI", kFieldSmallInt),
                      test::Field("I", kFieldInteger), test::Field("F", kFieldFloat),
                      test::Field("M", kFieldBcd, 0, 0, 2), test::Field("BY", kFieldBytes, 6),
                      test::Field("TI", kFieldTime), test::Field("TS", kFieldTimeStamp),
                      test::Field("W", kFieldWord), test::Field("FB", kFieldFourBytes),
                      test::Field("NOTE", kFieldBlob, 0, 22)});
    TDataCursor Cursor(directory);
    Cursor.SetTableName("T");
    Cursor.Open();
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    std::mt19937 Random(42);
    for (std::int32_t Row = 0; Row < kRows; ++Row) {
      Cursor.InitRecord(Record.data());
      for (int FieldNo = 2; FieldNo < kNoteField; ++FieldNo) {
        const TFieldDescriptor& Field = Cursor.GetTableFieldDesc(FieldNo);
        std::uint8_t* At = Record.data() + Field.FieldOffset;
        // Stray bytes everywhere, null or not: a null value's bytes are not read.
        for (int I = 0; I <= Field.PhysicalSize; ++I) At[I] = static_cast<std::uint8_t>(Random());
        At[0] = (Row + FieldNo) % 5 == 0 ? 0 : 1;
        if (Field.FieldType == kFieldString) WriteText(At, Field.PhysicalSize, Row);
      }
      if (Row % 4 != 0) WriteMemo(Cursor, kNoteField, Record.data(), std::string(Row * 7, 'm'));
      Cursor.InsertRecord(Record.data());
      Cursor.FreeBlobBuffers(TBlobRelease::All);
    }
  }

  // Text in the forms a file may hold: plain, at full width without a
  // terminating zero, with trailing blanks, empty though marked present.
  static void WriteText(std::uint8_t* At, std::size_t Room, std::int32_t Row) {
    static const char* const kTexts[] = {"plain", "0123456789A", "blanks  ", "", "x", "a b"};
    const std::string Text = kTexts[Row % 6];
    std::memset(At + 1, 0, Room);
    std::memcpy(At + 1, Text.data(), std::min(Text.size(), Room));
    if (Row % 6 == 3) At[0] = 1;
    // Stray bytes behind the terminating zero.
    if (Text.size() + 1 < Room) At[Room] = 'z';
  }

  // Checks every row of Text's result against the source rows: result
  // column K comes from field Sources[K-1].Second of the table alias
  // Sources[K-1].First ("a" or "b"; both stand on the row with the same ID,
  // the result's column IdColumn).
  void ExpectCopies(const std::string& Text, const std::vector<int>& Sources, int IdColumn) {
    TDataCursor Source(directory);
    Source.SetTableName("T");
    Source.Open();
    std::map<std::int32_t, std::vector<std::uint8_t>> ById;
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Source.GetRecordSize()));
    Source.MoveToBOF();
    while (Source.GetNextRecord(Record.data()) == 0) {
      std::int32_t Id = 0;
      bool IsNull = true;
      Source.GetTableField(1, Record.data(), IsNull, reinterpret_cast<std::uint8_t*>(&Id));
      ById[Id] = Record;
    }
    ASSERT_EQ(ById.size(), static_cast<std::size_t>(kRows));

    statement = std::make_unique<TQueryStatement>(directory);
    std::int32_t Position = 0;
    statement->Parse(Text, Position);
    TDataCursor* Result = nullptr;
    statement->Execute(Result);
    ASSERT_NE(Result, nullptr);
    ASSERT_EQ(Result->FieldCount(), static_cast<int>(Sources.size()));
    std::vector<std::uint8_t> Row(static_cast<std::size_t>(Result->GetRecordSize()));
    std::vector<std::uint8_t> Expected(Row.size());
    int Rows = 0;
    Result->MoveToBOF();
    while (Result->GetNextRecord(Row.data()) == 0) {
      ++Rows;
      std::int32_t Id = 0;
      bool IsNull = true;
      Result->GetField(IdColumn, Row.data(), IsNull, reinterpret_cast<std::uint8_t*>(&Id));
      ASSERT_EQ(ById.count(Id), 1u) << Id;
      std::vector<std::uint8_t>& From = ById[Id];
      Result->InitRecord(Expected.data());
      for (int Column = 1; Column <= Result->FieldCount(); ++Column) {
        const int FieldNo = Sources[static_cast<std::size_t>(Column - 1)];
        const TFieldDescriptor& Field = Result->GetFieldDesc(Column);
        SCOPED_TRACE(Text + ": id " + std::to_string(Id) + ", column " + Field.FieldName);
        if (Field.FieldType == kFieldBlob) {
          bool SourceNull = true;
          bool ResultNull = true;
          Source.GetTableField(FieldNo, From.data(), SourceNull, nullptr);
          Result->GetField(Column, Row.data(), ResultNull, nullptr);
          ASSERT_EQ(ResultNull, SourceNull);
          if (!SourceNull) {
            EXPECT_EQ(ReadMemo(*Result, Column, Row.data()), ReadMemo(Source, FieldNo, From.data()));
          }
          Result->FreeBlobBuffers(TBlobRelease::All);
          Source.FreeBlobBuffers(TBlobRelease::All);
          continue;
        }
        std::uint8_t Value[512] = {};
        bool SourceNull = true;
        Source.GetTableField(FieldNo, From.data(), SourceNull, Value);
        if (!SourceNull) Result->PutField(Column, Expected.data(), true, Value);
        const std::size_t Width = Field.IsAutoInc() ? Field.PhysicalSize : Field.PhysicalSize + 1u;
        EXPECT_EQ(std::vector<std::uint8_t>(Row.begin() + Field.FieldOffset,
                                            Row.begin() + Field.FieldOffset + Width),
                  std::vector<std::uint8_t>(Expected.begin() + Field.FieldOffset,
                                            Expected.begin() + Field.FieldOffset + Width));
      }
    }
    EXPECT_EQ(Rows, kRows);
  }
};

TEST_F(StatementResultRows, EveryColumnHoldsWhatTheFieldRoutinesWouldStore) {
  std::vector<int> All;
  for (int FieldNo = 1; FieldNo <= kNoteField; ++FieldNo) All.push_back(FieldNo);
  ExpectCopies("SELECT * FROM T", All, 1);
  ExpectCopies("SELECT NOTE, W, S, ID, S AS S2, M FROM T WHERE ID > 0", {14, 12, 2, 1, 2, 8}, 4);
  // Through a join, columns of both sides, the joined side's BLOB too.
  ExpectCopies("SELECT b.S, a.I, b.NOTE, a.ID, b.F, a.B FROM T a JOIN T b ON a.ID = b.ID",
               {2, 6, 14, 1, 7, 4}, 4);
}

// A result that outgrows the memory limit moves to a file and goes on with
// the new table's layout.
TEST_F(StatementResultRows, ColumnsStayExactWhenTheResultMovesToAFile) {
  session->ResultMemoryLimit = 1;
  std::vector<int> All;
  for (int FieldNo = 1; FieldNo <= kNoteField; ++FieldNo) All.push_back(FieldNo);
  ExpectCopies("SELECT * FROM T", All, 1);
}

}  // namespace
}  // namespace norvik
