#pragma once

// A table "R" of a few rows for tests of table restructure and of scrambled
// tables: ID (auto-increment, primary key), NAME string(20) with a secondary
// index, CODE string(20) holding numbers and non-numbers, NOTE a memo BLOB,
// AMOUNT integer. The session works over a file environment that can fail
// writes and renames, and the tests read rows and file bytes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_cursor_fixture.h"
#include "engine/storage/data_file_fixture.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/field_types.h"
#include "engine/storage/file_layer.h"
#include "engine/support/btree_checker.h"
#include "support/temp_dir.h"

namespace norvik::test {

// A FaultyEnv whose renames can fail too.
class RestructureEnv : public FaultyEnv {
 public:
  // Only the rename with this number (counted as Renames counts) fails with EIO.
  int FailOneRename = -1;
  int Renames = 0;
  int Rename(const std::string& From, const std::string& To) override {
    if (Renames++ == FailOneRename) return EIO;
    return FaultyEnv::Rename(From, To);
  }
  void Heal() {
    FailWritesAfter = -1;
    FailOneRename = -1;
    FailFlush = false;
    FailDeletes = false;
  }
};

// One row of R; a missing value is null.
struct TRRow {
  std::optional<std::string> Name;
  std::optional<std::string> Code;
  std::optional<std::string> Note;
  std::optional<std::int32_t> Amount;
};

inline std::vector<TRRow> SampleRRows() {
  return {{"alpha", "12", "first note", 10},
          {"bravo", "n/a", std::nullopt, 20},
          {"charlie", "300",
           "third note, longer than one block of the BLOB file: " + std::string(1500, 'c'), 30},
          {"delta", std::nullopt, "fourth", std::nullopt},
          {"echo", "-4", "fifth", 50}};
}

inline std::vector<TFieldDescriptor> RFields() {
  std::vector<TFieldDescriptor> fields = {
      Field("ID", kFieldInteger, 0, kSubTypeAutoInc), Field("NAME", kFieldString, 20),
      Field("CODE", kFieldString, 20), Field("NOTE", kFieldBlob, 0, 22),
      Field("AMOUNT", kFieldInteger)};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
  }
  return fields;
}

// The values of one record as text ("-" for null), in the order of Names.
using TRowText = std::vector<std::string>;

struct TProblem {
  TRestructureProblem Kind;
  std::string Name;
  bool operator==(const TProblem&) const = default;
};

// How a test's problem handler answers: it records each problem, sets
// StopReporting after StopAfter reports and clears Continue at report
// AbandonAt (0-based). Without Problems no handler is set.
struct THandling {
  std::vector<TProblem>* Problems = nullptr;
  int StopAfter = -1;
  int AbandonAt = -1;
};

class RestructureTest : public ::testing::Test {
 protected:
  RestructureTest() : registry(env), session(std::make_unique<TDataSession>(&registry)) {
    directory = session->OpenDirectory("DB", dir.path().string());
  }
  ~RestructureTest() override { session->CloseDirectory(directory); }

  std::unique_ptr<TDataCursor> NewCursor(const std::string& Name, bool Exclusive = true) {
    auto cursor = std::make_unique<TDataCursor>(directory);
    cursor->SetTableName(Name);
    cursor->SetExclusive(Exclusive);
    return cursor;
  }

  // Creates R (or Name) and inserts Rows through a cursor.
  void CreateR(const std::string& Name = "R", const std::vector<TRRow>& Rows = SampleRRows(),
               bool Encrypted = false, const std::string& Password = "") {
    NewCursor(Name)->CreateTable(0, 0, 1, 0, Encrypted, Password, "the R table", 512, RFields(),
                                 {KeyOn("", {1}), KeyOn("ByName", {2})}, true, false);
    auto cursor = NewCursor(Name);
    cursor->Open();
    for (const TRRow& row : Rows) Insert(*cursor, row);
    cursor->Close(false);
  }

  static void PutText(TDataCursor& Cursor, std::uint8_t* Buffer, int FieldNo,
                      const std::optional<std::string>& Text) {
    if (!Text) return Cursor.PutTableField(FieldNo, Buffer, nullptr);
    std::string value = *Text;
    value.push_back('\0');
    Cursor.PutTableField(FieldNo, Buffer, reinterpret_cast<const std::uint8_t*>(value.data()));
  }

  static void Insert(TDataCursor& Cursor, const TRRow& Row) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
    Cursor.InitRecord(buffer.data());
    PutText(Cursor, buffer.data(), 2, Row.Name);
    PutText(Cursor, buffer.data(), 3, Row.Code);
    Cursor.PutTableField(
        5, buffer.data(),
        Row.Amount ? reinterpret_cast<const std::uint8_t*>(&*Row.Amount) : nullptr);
    if (Row.Note) {
      const TBlobField note{
          .FieldNo = 4, .Record = buffer.data(), .Numbering = TFieldNumbering::Table};
      ASSERT_EQ(Cursor.OpenBlob(note, TBlobOwner::Dataset, TBlobMode::Change), 0);
      ASSERT_EQ(Cursor.WriteBlob(note, static_cast<std::uint32_t>(Row.Note->size()),
                                 reinterpret_cast<const std::uint8_t*>(Row.Note->data()), 0),
                0);
    }
    Cursor.InsertRecord(buffer.data());
    if (Row.Note) {
      Cursor.FreeBlob({.FieldNo = 4, .Record = buffer.data(), .Numbering = TFieldNumbering::Table},
                      TBlobOwner::Dataset);
    }
  }

  // One field of a record as text.
  static std::string FieldText(TDataCursor& Cursor, std::uint8_t* Buffer, int Place) {
    const TFieldDescriptor& field = Cursor.GetFieldDesc(Place);
    bool isNull = true;
    std::vector<std::uint8_t> value(300, 0);
    Cursor.GetField(Place, Buffer, isNull, value.data());
    if (isNull) return "-";
    switch (field.FieldType) {
      case kFieldString:
        return std::string(reinterpret_cast<const char*>(value.data()));
      case kFieldInteger: {
        std::int32_t number = 0;
        std::memcpy(&number, value.data(), sizeof number);
        return std::to_string(number);
      }
      case kFieldSmallInt: {
        std::int16_t number = 0;
        std::memcpy(&number, value.data(), sizeof number);
        return std::to_string(number);
      }
      case kFieldBlob: {
        const TBlobField blob{.FieldNo = Place, .Record = Buffer};
        EXPECT_EQ(Cursor.OpenBlob(blob, TBlobOwner::Dataset, TBlobMode::Read), 0);
        std::uint32_t size = 0;
        Cursor.GetBlobSize(blob, size);
        std::string content(size, '\0');
        std::uint32_t count = 0;
        if (size > 0) {
          Cursor.ReadBlob(blob, count, size, reinterpret_cast<std::uint8_t*>(content.data()), 0);
        }
        Cursor.FreeBlob(blob, TBlobOwner::Dataset);
        return content;
      }
      default:
        return "?";
    }
  }

  // The table's records in primary-key (else record) order, the named fields
  // of each as text.
  std::vector<TRowText> Rows(const std::string& Table, const std::vector<std::string>& Names) {
    auto cursor = NewCursor(Table, false);
    cursor->Open();
    std::vector<TRowText> rows;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(cursor->GetRecordSize()), 0);
    cursor->MoveToBOF();
    while (cursor->GetNextRecord(buffer.data()) == 0) {
      TRowText row;
      for (const std::string& name : Names) {
        const int place = cursor->FieldNumber(name);
        row.push_back(place == 0 ? "no field" : FieldText(*cursor, buffer.data(), place));
      }
      rows.push_back(row);
    }
    cursor->Close(false);
    return rows;
  }

  // The table's definition as RestructureTable takes it, read from the table.
  TRestructureOptions DefinitionOf(const std::string& Table) {
    auto cursor = NewCursor(Table);
    cursor->Open();
    TRestructureOptions options;
    options.Definition.LanguageId = cursor->GetLanguageId();
    options.Definition.SortId = cursor->GetSortId();
    options.Definition.Fields = cursor->Fields().Fields();
    TIndexFile& index = cursor->Table()->IndexFile();
    options.Definition.Indexes.push_back(index.NoPrimaryIndex() ? TIndexDef{}
                                                                : index.GetIndexDef(0));
    for (int slot = 1; slot <= index.SecondaryIndexCount(); ++slot) {
      options.Definition.Indexes.push_back(index.GetIndexDef(slot));
    }
    options.Definition.BlobBlockSize = cursor->GetBlobBlockSize();
    options.Definition.Description = cursor->GetDescription();
    options.Definition.Encrypted = cursor->IsEncrypted();
    options.Definition.Password = cursor->GetPassword();
    options.Definition.UserMajorVersion = cursor->GetUserMajorVersion();
    options.Definition.UserMinorVersion = cursor->GetUserMinorVersion();
    cursor->Close(false);
    return options;
  }

  // Restructures Table through a new exclusive cursor.
  void Restructure(const std::string& Table, TRestructureOptions Options, THandling Handling = {}) {
    auto cursor = NewCursor(Table);
    if (Handling.Problems != nullptr) {
      cursor->SetRestructureProblemHandler(
          [Handling](TRestructureProblem Kind, std::string_view Name, bool& Stop, bool& Continue) {
            const int count = static_cast<int>(Handling.Problems->size());
            Handling.Problems->push_back({Kind, std::string(Name)});
            if (count + 1 == Handling.StopAfter) Stop = true;
            if (count == Handling.AbandonAt) Continue = false;
          });
    }
    cursor->RestructureTable(std::move(Options));
  }

  // Every file in the folder with its bytes (a table journal file a commit
  // emptied and kept for the next one holds nothing and is left out).
  std::vector<std::pair<std::string, std::string>> Folder() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string path = entry.path().string();
      if (path.ends_with(".JNL") && !test::HoldsJournal(path)) continue;
      files.emplace_back(entry.path().filename().string(), FileBytes(entry.path().string()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  // The files added, removed or changed since Before ("" for none).
  std::string FolderChanges(const std::vector<std::pair<std::string, std::string>>& Before) const {
    const auto after = Folder();
    std::string changes;
    for (const auto& [name, bytes] : Before) {
      const auto found = std::find_if(after.begin(), after.end(),
                                      [&name = name](const auto& File) { return File.first == name; });
      if (found == after.end()) {
        changes += name + " removed; ";
      } else if (found->second != bytes) {
        changes += name + " changed; ";
      }
    }
    for (const auto& [name, bytes] : after) {
      const auto found = std::find_if(Before.begin(), Before.end(),
                                      [&name = name](const auto& File) { return File.first == name; });
      if (found == Before.end()) changes += name + " added; ";
    }
    return changes;
  }

  // The soundness report of the table's indexes ("" when sound).
  std::string CheckR(const std::string& Table = "R") {
    auto cursor = NewCursor(Table);
    cursor->Open();
    std::string report =
        CheckTableIndexes(cursor->Table()->DataFile(), cursor->Table()->IndexFile());
    cursor->Close(false);
    return report;
  }

  TempDir dir;
  RestructureEnv env;
  TFileList registry;
  std::unique_ptr<TDataSession> session;
  TDataDirectory* directory = nullptr;
};

}  // namespace norvik::test
