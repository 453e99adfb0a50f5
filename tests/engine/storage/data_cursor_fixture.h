#pragma once

// A session and directory on a fresh folder, and cursors on tables created
// there, for tests of the cursor and its table-level operations.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_file_fixture.h"
#include "engine/storage/data_session.h"
#include "engine/storage/field_types.h"
#include "support/temp_dir.h"

namespace norvik::test {

// ID (auto-increment, primary key), NAME string(20) with a default, NOTE
// BLOB, AMOUNT BCD(2); a secondary index on NAME.
inline std::vector<TFieldDescriptor> SampleCursorFields() {
  std::vector<TFieldDescriptor> fields = {
      Field("ID", kFieldInteger, 0, kSubTypeAutoInc), Field("NAME", kFieldString, 20),
      Field("NOTE", kFieldBlob, 0, 22), Field("AMOUNT", kFieldBcd, 0, 0, 2)};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
  }
  fields[1].DefaultValue = "nobody";
  return fields;
}

inline TIndexDef KeyOn(std::string Name, std::vector<std::uint16_t> FieldNumbers,
                       bool Unique = false) {
  TIndexDef index;
  index.IndexName = std::move(Name);
  index.Unique = Unique;
  for (std::size_t k = 0; k < FieldNumbers.size(); ++k) index.FieldNumbers[k] = FieldNumbers[k];
  return index;
}

inline std::vector<TIndexDef> SampleCursorIndexes() {
  return {KeyOn("", {1}), KeyOn("ByName", {2})};
}

class CursorTest : public ::testing::Test {
 protected:
  CursorTest() {
    session = std::make_unique<TDataSession>();
    directory = session->OpenDirectory("DB", dir.path().string());
  }
  ~CursorTest() override {
    cursors.clear();
    session->CloseDirectory(directory);
  }

  TDataCursor& NewCursor(const std::string& Name, bool Exclusive = false) {
    cursors.push_back(std::make_unique<TDataCursor>(directory));
    TDataCursor& cursor = *cursors.back();
    cursor.SetTableName(Name);
    cursor.SetExclusive(Exclusive);
    return cursor;
  }

  // Creates the table through an exclusive cursor.
  void CreateSample(const std::string& Name, bool Encrypted = false,
                    const std::string& Password = "", const std::string& Description = "") {
    NewCursor(Name, true)
        .CreateTable(0, 0, 3, 7, Encrypted, Password, Description, 1024, SampleCursorFields(),
                     SampleCursorIndexes(), true, false);
  }

  TempDir dir;
  std::unique_ptr<TDataSession> session;
  TDataDirectory* directory = nullptr;
  std::vector<std::unique_ptr<TDataCursor>> cursors;
};

}  // namespace norvik::test
