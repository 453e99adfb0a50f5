/*
 * Runs SQL statements on a database folder and reads the results back through cursors, not through
 * SELECT, so that a test sees what a statement left in the table. The session opens two
 * directories, the folder's and the in-memory one, and a flag picks between them when a table is
 * opened. Run, RunScript and Describe turn an engine error into returned text, while Rows lets it
 * reach the caller.
 */
#include "engine/query/sql/sql_run_fixture.h"

#include <array>
#include <cstring>
#include <sstream>

#include "engine/query/sql/sql_model_dump.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_table.h"
#include "engine/storage/field_types.h"
#include "engine/storage/index_file.h"
#include "engine/storage/language_settings.h"
#include "engine/storage/value_conversion.h"

namespace norvik::sql_test {

TSqlRunner::TSqlRunner(const std::string& Folder) {
  session_ = std::make_unique<TDataSession>();
  session_->SetPrivateDir(Folder);
  // Zero for both matches the settings Rows uses to convert values to text.
  session_->LanguageID = 0;
  session_->SortID = 0;
  directory_ = session_->OpenDirectory("DB", Folder);
  memory_ = session_->OpenDirectory(kMemoryDatabaseName, {});
}

// The directories are closed while the session that opened them still exists; session_ is
// destroyed after this body.
TSqlRunner::~TSqlRunner() {
  session_->CloseDirectory(memory_);
  session_->CloseDirectory(directory_);
}

std::string TSqlRunner::Run(std::string_view Text, std::int32_t* RowCount) {
  TQueryStatement Statement(directory_);
  const std::string Error = EngineErrorOf([&] {
    std::int32_t Position = 0;
    Statement.Parse(Text, Position);
    TDataCursor* Result = nullptr;
    Statement.Execute(Result);
  });
  // Read after a failure too, so the caller then gets whatever count the statement holds.
  if (RowCount != nullptr) *RowCount = Statement.GetRowCount();
  return Error == "no error" ? "ok" : Error;
}

// Stops at the first failure and names the statement; the effects of those before it are not
// undone here.
std::string TSqlRunner::RunScript(const std::vector<std::string>& Statements) {
  for (const std::string& Text : Statements) {
    const std::string Result = Run(Text);
    if (Result != "ok") return Text + " -> " + Result;
  }
  return "ok";
}

// The name and the memory flag are set before Open. The caller owns the cursor.
std::unique_ptr<TDataCursor> TSqlRunner::OpenCursor(const std::string& Table, bool Memory) {
  auto Cursor = std::make_unique<TDataCursor>(Memory ? memory_ : directory_);
  Cursor->SetTableName(Table);
  Cursor->SetInMemory(Memory);
  Cursor->Open();
  return Cursor;
}

std::string TSqlRunner::Describe(const std::string& Table, bool Memory) {
  std::string Result;
  const std::string Error = EngineErrorOf([&] {
    auto Cursor = OpenCursor(Table, Memory);
    std::ostringstream Out;
    // Fields are numbered from 1, so the count itself is a valid number.
    for (int I = 1; I <= Cursor->GetFieldCount(); ++I) {
      const TFieldDescriptor& Field = Cursor->GetFieldDesc(I);
      // The int casts make byte-sized members print as numbers, not as characters.
      Out << Field.FieldName << " " << Field.FieldNo << " " << int(Field.FieldType) << "/"
          << int(Field.SubType) << " " << int(Field.FieldSize) << " " << int(Field.FieldScale);
      if (Field.Required) Out << " required";
      if (Field.CharCase) Out << " case=" << int(Field.CharCase);
      if (!Field.DefaultValue.empty()) Out << " default=" << Field.DefaultValue;
      if (!Field.MinValue.empty()) Out << " min=" << Field.MinValue;
      if (!Field.MaxValue.empty()) Out << " max=" << Field.MaxValue;
      if (!Field.FieldDescription.empty()) Out << " description=" << Field.FieldDescription;
      Out << "\n";
    }
    const TIndexFile& Indexes = Cursor->Table()->IndexFile();
    // Slot 0 is the primary index and the secondary ones follow from 1, hence the <=.
    for (int Slot = 0; Slot <= Indexes.SecondaryIndexCount(); ++Slot) {
      const TIndexDef Index = Indexes.GetIndexDef(Slot);
      if (Slot == 0 && Cursor->NoPrimaryIndex()) {
        Out << "no primary index\n";
        continue;
      }
      Out << "index " << (Slot == 0 ? std::string("<primary>") : Index.IndexName) << ":";
      for (int K = 0; K < Index.IndexFieldCount; ++K) Out << " " << Index.FieldNumbers[K];
      if (Index.Unique) Out << " unique";
      if (Index.Descending) Out << " desc";
      if (Index.CaseInsensitive) Out << " nocase";
      if (Index.Compression != 0) Out << " compress " << int(Index.Compression);
      Out << "\n";
    }
    Cursor->Close(false);
    // Assigned last, so a failure on the way returns the error text without a partial description.
    Result = Out.str();
  });
  return Error == "no error" ? Result : Error;
}

// Gives one line per record, with fields parted by "|", as in "1|abc|NULL".
std::vector<std::string> TSqlRunner::Rows(const std::string& Table, bool Memory) {
  std::vector<std::string> Lines;
  auto Cursor = OpenCursor(Table, Memory);
  // The order is chosen before moving to the start, so the scan begins at the first record of that
  // order.
  Cursor->SwitchToIndexNo(kRecordOrderIndex);
  Cursor->MoveToBOF();
  std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor->GetRecordSize()), 0);
  const TLanguageSettings Settings = BuildLanguageSettings(0, 0);
  while (Cursor->GetNextRecord(Record.data()) == 0) {
    std::string Line;
    for (int I = 1; I <= Cursor->GetFieldCount(); ++I) {
      const TFieldDescriptor& Field = Cursor->GetFieldDesc(I);
      // Made anew and zeroed for each field, so no bytes of a longer earlier value remain behind a
      // shorter one.
      std::array<std::uint8_t, 512> Value{};
      bool IsNull = false;
      Cursor->GetField(I, Record.data(), IsNull, Value.data());
      if (I > 1) Line += "|";
      if (IsNull) {
        Line += "NULL";
      } else if (Field.FieldType == kFieldBlob) {
        Line += "<blob>";
      } else {
        // Converts in place: Value holds the field's raw bytes before the call and its text after
        // it, which the next line reads up to the terminating zero.
        ConvertFieldValue(Field.FieldType, Field.PhysicalSize, Field.PhysicalScale, kFieldString,
                          kValueBufferSize, 0, Value, Settings);
        Line += reinterpret_cast<const char*>(Value.data());
      }
    }
    Lines.push_back(Line);
  }
  Cursor->Close(false);
  return Lines;
}

}  // namespace norvik::sql_test
