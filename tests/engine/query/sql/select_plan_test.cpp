// How a SELECT reads its tables: a join reads its inner table through an
// index range on the join column per outer row, instead of a filter over the
// whole inner table that the walk then steps through.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/data_session.h"
#include "engine/storage/field_types.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

class SelectPlanTest : public ::testing::Test {
 protected:
  static constexpr int kHeaders = 500;
  static constexpr int kLinesPerHeader = 4;

  SelectPlanTest() {
    session_.SetPrivateDir(dir_.path().string());
    directory_ = session_.OpenDirectory("DB", dir_.path().string());
    Create("HEADS", {Field("ID", kFieldInteger), Field("DAY", kFieldInteger)}, {KeyOn("", {1}, true)});
    Create("LINES", {Field("ID", kFieldInteger), Field("HID", kFieldInteger), Field("QTY", kFieldInteger)},
           {KeyOn("", {1}, true), KeyOn("ByHeader", {2})});
    Fill("HEADS", kHeaders, [](int I) { return std::vector<std::int32_t>{I, 700000 + I % 365}; });
    // The lines of one header lie far apart in the primary key order.
    Fill("LINES", kHeaders * kLinesPerHeader,
         [](int I) { return std::vector<std::int32_t>{I, 1 + I % kHeaders, I % 7}; });
  }
  ~SelectPlanTest() override {
    statement_.reset();
    session_.CloseDirectory(directory_);
  }

  void Create(const std::string& Name, std::vector<TFieldDescriptor> Fields,
              std::vector<TIndexDef> Indexes) {
    for (std::size_t I = 0; I < Fields.size(); ++I) Fields[I].FieldNo = static_cast<std::int16_t>(I + 1);
    TDataCursor Cursor(directory_);
    Cursor.SetTableName(Name);
    Cursor.SetExclusive(true);
    Cursor.CreateTable(0, 0, 1, 0, false, "", "", 512, Fields, Indexes, true, false);
  }

  template <typename TRow>
  void Fill(const std::string& Name, int Count, TRow Row) {
    TDataCursor Cursor(directory_);
    Cursor.SetTableName(Name);
    Cursor.SetExclusive(true);
    Cursor.Open();
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    directory_->StartTransaction();
    for (int I = 1; I <= Count; ++I) {
      Cursor.InitRecord(Record.data());
      int FieldNo = 1;
      for (std::int32_t Value : Row(I)) {
        Cursor.PutField(FieldNo++, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Value));
      }
      Cursor.InsertRecord(Record.data());
    }
    directory_->Commit(true);
  }

  // The rows of Text's result, each its values joined with '|', sorted.
  std::vector<std::string> Rows(const std::string& Text) {
    statement_ = std::make_unique<TQueryStatement>(directory_);
    std::int32_t Position = 0;
    statement_->Parse(Text, Position);
    TDataCursor* Result = nullptr;
    statement_->Execute(Result);
    std::vector<std::string> Found;
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Result->GetRecordSize()));
    Result->MoveToBOF();
    while (Result->GetNextRecord(Record.data()) == 0) {
      std::string Row;
      for (int FieldNo = 1; FieldNo <= Result->GetFieldCount(); ++FieldNo) {
        std::int32_t Value = 0;
        bool IsNull = true;
        Result->GetField(FieldNo, Record.data(), IsNull, reinterpret_cast<std::uint8_t*>(&Value));
        Row += (FieldNo > 1 ? "|" : "") + (IsNull ? std::string("NULL") : std::to_string(Value));
      }
      Found.push_back(Row);
    }
    std::sort(Found.begin(), Found.end());
    return Found;
  }

  // The cursor the last statement read the lines with.
  TDataCursor& Lines() {
    for (const auto& Table : statement_->MainQuery->SourceTables) {
      if (Table->CorrelationName == "L") return *Table->Cursor;
    }
    throw std::runtime_error("no lines in the statement");
  }

  TempDir dir_;
  TDataSession session_;
  TDataDirectory* directory_ = nullptr;
  std::unique_ptr<TQueryStatement> statement_;
};

TEST_F(SelectPlanTest, AJoinReadsItsInnerTableThroughTheJoinColumnsIndex) {
  // Each pair: a join the lines' index on HID answers, and the same join
  // written so that it cannot (the inner side is an expression), whose
  // lines are read once and tested record by record. Both give the same rows.
  struct Case {
    const char* Ranged;
    const char* Filtered;
    std::size_t Rows;
  };
  const Case Cases[] = {
      {"SELECT H.ID, L.ID FROM HEADS H JOIN LINES L ON H.ID = L.HID WHERE H.ID <= 5",
       "SELECT H.ID, L.ID FROM HEADS H JOIN LINES L ON H.ID = L.HID + 0 WHERE H.ID <= 5", 20},
      {"SELECT H.ID, L.ID FROM HEADS H JOIN LINES L ON L.HID = H.ID WHERE H.ID <= 5",
       "SELECT H.ID, L.ID FROM HEADS H JOIN LINES L ON L.HID + 0 = H.ID WHERE H.ID <= 5", 20},
      // Headers 3 to 5 find no lines and come once, with the lines' columns null.
      {"SELECT H.ID, L.QTY FROM HEADS H LEFT JOIN LINES L ON H.ID + 498 = L.HID WHERE H.ID <= 5",
       "SELECT H.ID, L.QTY FROM HEADS H LEFT JOIN LINES L ON H.ID + 498 = L.HID + 0 WHERE H.ID <= 5",
       11},
      {"SELECT H.ID, L.ID FROM HEADS H, LINES L WHERE H.ID = L.HID AND H.ID BETWEEN 11 AND 15",
       "SELECT H.ID, L.ID FROM HEADS H, LINES L WHERE H.ID = L.HID + 0 AND H.ID BETWEEN 11 AND 15",
       20},
      {"SELECT H.ID, L.ID FROM HEADS H JOIN LINES L ON H.ID = L.HID WHERE H.DAY = 700003",
       "SELECT H.ID, L.ID FROM HEADS H JOIN LINES L ON H.ID = L.HID + 0 WHERE H.DAY = 700003", 8},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Ranged);
    const std::vector<std::string> Ranged = Rows(C.Ranged);
    // No join filter stood on the lines: the walk read them through the
    // index range on HID, one range per header.
    EXPECT_EQ(Lines().FilterCount(), 0);
    EXPECT_EQ(Ranged.size(), C.Rows);
    EXPECT_EQ(Rows(C.Filtered), Ranged);
    // Nor on the lines read once for the statement.
    EXPECT_EQ(Lines().FilterCount(), 0);
  }
}

}  // namespace
}  // namespace norvik::test
