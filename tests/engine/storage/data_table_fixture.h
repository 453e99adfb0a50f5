#pragma once

// A small table set up through a session and directory, and record access at
// the table level, as the cursor does it, for tests of sessions, directories
// and shared open tables.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/storage/data_file_fixture.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/field_types.h"
#include "support/temp_dir.h"

namespace norvik::test {

// ID (auto-increment, the primary key) and N (an integer); with a BLOB field
// B when asked.
inline TTableDefinition SmallTableDefinition(bool WithBlob = false) {
  TTableDefinition definition;
  std::vector<TFieldDescriptor> fields = {Field("ID", kFieldInteger, 0, kSubTypeAutoInc),
                                          Field("N", kFieldInteger)};
  if (WithBlob) fields.push_back(Field("B", kFieldBlob, 0, 22));
  definition.Fields = Layout(fields);
  TIndexDef primary;
  primary.KeyLength = 5;
  primary.IndexFieldCount = 1;
  primary.FieldNumbers[0] = 1;
  definition.Indexes.push_back(primary);
  return definition;
}

// Offset of N's value in the record (after its has-value byte).
inline constexpr std::size_t kValueOffset = kRecordPrefixSize + 1;

// Short lock waits, so that conflicts show at once.
inline void UseShortLockWaits(TDataSession& Session) {
  Session.LockRetryCount = 2;
  Session.LockWaitTime = 1;
  Session.ProtocolLockAttempts = TLockAttempts{3, 1};
}

// The end of an edit: an exclusive table only marks its headers, any other
// writes its caches (inside a transaction the table keeps them).
inline void WriteChanges(TDataTable& Table, bool IndexChanged) {
  if (Table.Exclusive()) {
    Table.MarkHeadersChanged({.Data = true, .Index = IndexChanged});
  } else {
    Table.FlushBuffers({.ForceHeaders = {.Data = true, .Index = IndexChanged}});
  }
}

// What a cursor does to append a record holding Value: under the write lock
// the record, the live count and both headers are written. Answers the record
// number.
inline std::int32_t InsertValue(TDataTable& Table, std::int32_t Value) {
  Table.BeginWrite();
  TRecord* record = nullptr;
  Table.DataFile().NewRecord(nullptr, record);
  record->Clear(true);
  record->Data()[kValueOffset - 1] = 1;
  std::memcpy(record->Data() + kValueOffset, &Value, sizeof Value);
  record->MarkDirty();
  const std::int32_t number = record->RecordNo();
  Table.DataFile().ReleaseRecord(record);
  Table.IndexFile().IncIndexRecordCount();
  WriteChanges(Table, true);
  Table.EndWrite();
  return number;
}

inline void UpdateValue(TDataTable& Table, std::int32_t RecordNo, std::int32_t Value) {
  Table.BeginWrite();
  TRecord* record = nullptr;
  Table.DataFile().GetRecord(nullptr, RecordNo, record);
  std::memcpy(record->Data() + kValueOffset, &Value, sizeof Value);
  record->MarkDirty();
  Table.DataFile().ReleaseRecord(record);
  WriteChanges(Table, false);
  Table.EndWrite();
}

// The record's value, read under the read lock.
inline std::int32_t ReadValue(TDataTable& Table, std::int32_t RecordNo) {
  Table.BeginRead();
  TRecord* record = nullptr;
  Table.DataFile().GetRecord(nullptr, RecordNo, record);
  std::int32_t value = 0;
  std::memcpy(&value, record->Data() + kValueOffset, sizeof value);
  Table.DataFile().ReleaseRecord(record);
  Table.EndRead();
  return value;
}

// A directory "DB" on a fresh folder of a session with short lock waits.
class DataTableFixture : public ::testing::Test {
 protected:
  DataTableFixture() {
    UseShortLockWaits(session);
    directory = session.OpenDirectory("DB", dir.path().string());
  }

  // Creates the table's files and lets the creating user go.
  void CreateTable(const std::string& Name, bool WithBlob = false) {
    TDataTable* table = nullptr;
    ASSERT_EQ(directory->CreateTable(Name, SmallTableDefinition(WithBlob), {}, table), 0);
    ASSERT_EQ(directory->CloseTable(table, false), 0);
  }

  TDataTable* OpenTable(const std::string& Name, bool Exclusive = false) {
    TDataTable* table = nullptr;
    EXPECT_EQ(directory->OpenTable(Name, table, {.Exclusive = Exclusive}), 0);
    return table;
  }

  TempDir dir;
  TDataSession session;
  TDataDirectory* directory = nullptr;
};

}  // namespace norvik::test
