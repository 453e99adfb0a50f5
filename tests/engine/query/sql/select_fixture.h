#pragma once

// Tables on a fresh folder, filled through the cursor, and SELECT statements
// run over them; a result comes back as its rows, each a text of its values
// joined with '|' ("NULL" for a null), sorted so that multisets compare.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/query/sql/sql_model_dump.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/field_types.h"

namespace norvik::test {

// A value to store: an integer (integer and date fields), a float (float and
// money fields), a text; nullopt for null.
using TCell = std::optional<std::variant<std::int32_t, double, std::string>>;

class SelectTest : public CursorTest {
 protected:
  SelectTest() { session->SetPrivateDir(dir.path().string()); }

  void CreateTable(const std::string& Name, std::vector<TFieldDescriptor> Fields,
                   std::vector<TIndexDef> Indexes = {}) {
    for (std::size_t I = 0; I < Fields.size(); ++I) {
      Fields[I].FieldNo = static_cast<std::int16_t>(I + 1);
    }
    // A table with secondary indexes only has an empty primary index first.
    if (!Indexes.empty() && !Indexes.front().IndexName.empty()) Indexes.insert(Indexes.begin(), TIndexDef{});
    NewCursor(Name, true).CreateTable(0, 0, 1, 0, false, "", "", 512, Fields, Indexes, true,
                                      false);
  }

  void Insert(const std::string& Name, const std::vector<std::vector<TCell>>& Rows) {
    TDataCursor Cursor(directory);
    Cursor.SetTableName(Name);
    Cursor.Open();
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    for (const auto& Row : Rows) {
      Cursor.InitRecord(Record.data());
      for (std::size_t I = 0; I < Row.size(); ++I) {
        const int FieldNo = static_cast<int>(I + 1);
        if (!Row[I]) {
          Cursor.PutField(FieldNo, Record.data(), false, nullptr);
          continue;
        }
        std::uint8_t Value[256] = {};
        if (const auto* Number = std::get_if<std::int32_t>(&*Row[I])) {
          std::memcpy(Value, Number, sizeof *Number);
        } else if (const auto* Real = std::get_if<double>(&*Row[I])) {
          std::memcpy(Value, Real, sizeof *Real);
        } else {
          const std::string& Text = std::get<std::string>(*Row[I]);
          std::memcpy(Value, Text.data(), std::min<std::size_t>(Text.size(), 255));
        }
        Cursor.PutField(FieldNo, Record.data(), false, Value);
      }
      Cursor.InsertRecord(Record.data());
    }
  }

  // The rows of the result of Text in the result's order, at most
  // MaxRowCount joined rows of them (-1: all); or the engine error as text.
  std::vector<std::string> SelectInOrder(const std::string& Text, std::int32_t MaxRowCount = -1) {
    statement = std::make_unique<TQueryStatement>(directory);
    std::int32_t Position = 0;
    std::vector<std::string> Rows;
    const std::string Error = sql_test::EngineErrorOf([&] {
      statement->Parse(Text, Position);
      statement->SetMaxRowCount(MaxRowCount);
      TDataCursor* Result = nullptr;
      statement->Execute(Result);
      Rows = RowsOf(*Result);
    });
    if (Error != "no error") return {"error " + Error};
    return Rows;
  }

  // The rows of the result of Text, sorted; or the engine error as text.
  std::vector<std::string> Select(const std::string& Text) {
    std::vector<std::string> Rows = SelectInOrder(Text);
    if (Rows.size() == 1 && Rows.front().rfind("error ", 0) == 0) return Rows;
    std::sort(Rows.begin(), Rows.end());
    return Rows;
  }

  // Parses Text into a new prepared statement, for ExecuteSorted.
  void Prepare(const std::string& Text) {
    statement = std::make_unique<TQueryStatement>(directory);
    std::int32_t Position = 0;
    statement->Parse(Text, Position);
  }

  // Executes the prepared statement (again): its rows, sorted.
  std::vector<std::string> ExecuteSorted() {
    TDataCursor* Result = nullptr;
    statement->Execute(Result);
    std::vector<std::string> Rows = RowsOf(*Result);
    std::sort(Rows.begin(), Rows.end());
    return Rows;
  }

  // The engine error of Text ("" when it runs).
  std::string ErrorOf(const std::string& Text) {
    const std::vector<std::string> Rows = Select(Text);
    if (!Rows.empty() && Rows.front().rfind("error ", 0) == 0) return Rows.front().substr(6);
    return "";
  }

  static std::string FieldText(TDataCursor& Cursor, int FieldNo, const std::uint8_t* Record) {
    std::uint8_t Value[512] = {};
    bool IsNull = false;
    Cursor.GetField(FieldNo, Record, IsNull, Value);
    if (IsNull) return "NULL";
    switch (Cursor.FieldType(FieldNo)) {
      case kFieldString:
        return reinterpret_cast<const char*>(Value);
      case kFieldFloat: {
        double Real = 0;
        std::memcpy(&Real, Value, sizeof Real);
        char Text[64];
        std::snprintf(Text, sizeof Text, "%.4f", Real);
        return Text;
      }
      case kFieldBoolean: {
        std::int16_t Flag = 0;
        std::memcpy(&Flag, Value, sizeof Flag);
        return Flag != 0 ? "1" : "0";
      }
      case kFieldSmallInt: {
        std::int16_t Small = 0;
        std::memcpy(&Small, Value, sizeof Small);
        return std::to_string(Small);
      }
      default: {
        std::int32_t Number = 0;
        std::memcpy(&Number, Value, sizeof Number);
        return std::to_string(Number);
      }
    }
  }

  // Writes Text into the memo field FieldNo of Record, a BLOB of its own.
  static void WriteMemo(TDataCursor& Cursor, int FieldNo, std::uint8_t* Record, const std::string& Text) {
    const TBlobField Memo{FieldNo, Record, TFieldNumbering::CursorList};
    ASSERT_EQ(Cursor.OpenBlob(Memo, TBlobOwner::Engine, TBlobMode::Change), 0);
    ASSERT_EQ(Cursor.WriteBlob(Memo, static_cast<std::uint32_t>(Text.size()),
                               reinterpret_cast<const std::uint8_t*>(Text.data()), 0),
              0);
  }

  // The text of the memo field FieldNo of Record.
  static std::string ReadMemo(TDataCursor& Cursor, int FieldNo, std::uint8_t* Record) {
    const TBlobField Memo{FieldNo, Record, TFieldNumbering::CursorList};
    std::string Text;
    EXPECT_EQ(Cursor.OpenBlob(Memo, TBlobOwner::Engine, TBlobMode::Read), 0);
    std::uint32_t Size = 0;
    EXPECT_EQ(Cursor.GetBlobSize(Memo, Size), 0);
    Text.resize(Size);
    std::uint32_t Count = 0;
    if (Size > 0) {
      EXPECT_EQ(Cursor.ReadBlob(Memo, Count, Size, reinterpret_cast<std::uint8_t*>(Text.data()), 0), 0);
    }
    Cursor.FreeBlobBuffers(TBlobRelease::All);
    return Text;
  }

  static std::vector<std::string> RowsOf(TDataCursor& Cursor) {
    std::vector<std::string> Rows;
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    Cursor.MoveToBOF();
    while (Cursor.GetNextRecord(Record.data()) == 0) {
      std::string Row;
      bool First = true;
      for (int FieldNo = 1; FieldNo <= Cursor.FieldCount(); ++FieldNo) {
        // Hidden columns (an average's count) are not shown, as in a dataset.
        if (Cursor.GetFieldDesc(FieldNo).HiddenColumn != 0) continue;
        if (!First) Row += "|";
        First = false;
        Row += FieldText(Cursor, FieldNo, Record.data());
      }
      Rows.push_back(Row);
    }
    return Rows;
  }

  std::unique_ptr<TQueryStatement> statement;
};

}  // namespace norvik::test
