#pragma once

// A table of rows (ID, N and a BLOB) written and read at the table level, and
// a user of its folder over a FaultyEnv: what the journal and commit tests
// change, crash and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/blob_file.h"
#include "engine/storage/btree.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_file_fixture.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/key_encoding.h"
#include "engine/support/btree_checker.h"

namespace norvik {
namespace {

// What a table holds: N and the BLOB's bytes by ID.
struct TRow {
  std::int32_t N = 0;
  std::string Blob;
  bool operator==(const TRow&) const = default;
};
using TModel = std::map<std::int32_t, TRow>;

// ID (the primary key), N and a BLOB B.
TTableDefinition RowTableDefinition() {
  TTableDefinition definition;
  definition.Fields = test::Layout({test::Field("ID", kFieldInteger),
                                    test::Field("N", kFieldInteger),
                                    test::Field("B", kFieldBlob, 0, 22)});
  TIndexDef primary;
  primary.KeyLength = 5;
  primary.IndexFieldCount = 1;
  primary.FieldNumbers[0] = 1;
  primary.Unique = true;
  definition.Indexes.push_back(primary);
  return definition;
}

std::vector<std::uint8_t> KeyOf(std::int32_t Id) {
  std::vector<std::uint8_t> key(5, 0);
  key[0] = 1;
  EncodeIntegerKey(Id, &key[1]);
  return key;
}

// Rows written and read at the table level, as the cursor's editing does it:
// records in the record cache, keys in the primary index, BLOB chains whose
// first block, stamp and size the record's BLOB field holds.
class TRowWriter {
 public:
  // With a cursor, reads that miss the caches look for other processes'
  // changes through it, as the cursor's own editing does.
  explicit TRowWriter(TDataTable& Table, TDataCursor* Cursor = nullptr)
      : table_(Table),
        cursor_(Cursor),
        indexCursor_(Cursor ? static_cast<TIndexCursor&>(*Cursor) : byteOrder_) {
    for (std::int32_t i = 0; i < 3; ++i) {
      TFieldDescriptor field;
      Table.DataFile().GetFieldDescriptor(i + 1, field);
      offsets_[i] = field.FieldOffset + 1;
    }
  }

  void Insert(std::int32_t Id, const TRow& Row) {
    TRecord* record = nullptr;
    table_.DataFile().NewRecord(cursor_, record);
    record->Clear(true);
    const std::int32_t number = record->RecordNo();
    Put(record, 0, Id);
    Put(record, 1, Row.N);
    SaveBlob(record, Row.Blob, 0, 0);
    record->MarkDirty();
    table_.DataFile().ReleaseRecord(record);
    TBTree(table_.IndexFile(), indexCursor_).InsertKey(KeyOf(Id).data(), number);
    table_.IndexFile().IncIndexRecordCount();
    table_.MarkHeadersChanged({.Data = true, .Index = true, .Blob = true});
  }

  void Update(std::int32_t Id, const TRow& Row) {
    TRecord* record = Find(Id);
    Put(record, 1, Row.N);
    SaveBlob(record, Row.Blob, Get(record, 4), Get(record, 2));
    record->MarkDirty();
    table_.DataFile().ReleaseRecord(record);
    table_.MarkHeadersChanged({.Data = true, .Blob = true});
  }

  void Delete(std::int32_t Id) {
    TRecord* record = Find(Id);
    const std::int32_t number = record->RecordNo();
    TBlobBuffer blob(table_.BlobFile(), cursor_);
    blob.Stamp = Get(record, 4);
    blob.FirstBlock = Get(record, 2);
    blob.FreeChain();
    table_.DataFile().DeleteRecord(record);
    record->MarkDirty();
    table_.DataFile().ReleaseRecord(record);
    TBTree(table_.IndexFile(), indexCursor_).DeleteKey(KeyOf(Id).data(), number);
    table_.IndexFile().DecIndexRecordCount();
    table_.MarkHeadersChanged({.Data = true, .Index = true, .Blob = true});
  }

  // Every live record with its BLOB; a fault when the index does not list
  // exactly the live records.
  TModel Read() {
    TModel rows;
    std::vector<test::TTreeEntry> expected;
    for (std::int32_t number = 1; number <= table_.RecordSlotCount(); ++number) {
      TRecord* record = nullptr;
      table_.DataFile().GetRecord(nullptr, number, record);
      if (!record->Deleted()) {
        const std::int32_t id = Get(record, 0);
        TBlobBuffer blob(table_.BlobFile(), cursor_);
        blob.Stamp = Get(record, 4);
        blob.FirstBlock = Get(record, 2);
        blob.Load();
        rows[id] = TRow{Get(record, 1), std::string(blob.Data(), blob.Data() + blob.Size())};
        expected.push_back(test::TTreeEntry{KeyOf(id), number});
      }
      table_.DataFile().ReleaseRecord(record);
    }
    std::sort(expected.begin(), expected.end(),
              [](const auto& A, const auto& B) { return A.Key < B.Key; });
    const test::TBTreeReport report = test::CheckBTree(table_.IndexFile(), indexCursor_);
    EXPECT_EQ(report.Fault, "");
    EXPECT_TRUE(report.Entries == expected) << "the index disagrees with the records";
    EXPECT_EQ(table_.RecordCount(), static_cast<std::int32_t>(rows.size()));
    return rows;
  }

 private:
  // Field values: 0 ID, 1 N; the BLOB field holds its first block (2) and
  // its stamp (4); the chain's first block holds the size.
  std::uint8_t* At(TRecord* Record, int Slot) {
    return Record->Data() + (Slot < 2 ? offsets_[Slot] : offsets_[2] + (Slot == 4 ? 4 : 0));
  }
  void Put(TRecord* Record, int Slot, std::int32_t Value) {
    std::memcpy(At(Record, Slot), &Value, sizeof Value);
    if (Slot < 3) Record->Data()[offsets_[Slot < 2 ? Slot : 2] - 1] = 1;
  }
  std::int32_t Get(TRecord* Record, int Slot) {
    std::int32_t value = 0;
    std::memcpy(&value, At(Record, Slot), sizeof value);
    return value;
  }

  TRecord* Find(std::int32_t Id) {
    for (std::int32_t number = 1; number <= table_.RecordSlotCount(); ++number) {
      TRecord* record = nullptr;
      table_.DataFile().GetRecord(nullptr, number, record);
      if (!record->Deleted() && Get(record, 0) == Id) return record;
      table_.DataFile().ReleaseRecord(record);
    }
    ADD_FAILURE() << "no record " << Id;
    throw std::runtime_error("no record");
  }

  void SaveBlob(TRecord* Record, const std::string& Bytes, std::int32_t OldStamp,
                std::int32_t FirstBlock) {
    TBlobBuffer blob(table_.BlobFile(), cursor_);
    blob.Stamp = OldStamp;
    blob.FirstBlock = FirstBlock;
    if (Bytes.empty()) {
      blob.FreeChain();
    } else {
      blob.Stamp = ++stamp_;
      blob.SetSize(static_cast<std::uint32_t>(Bytes.size()));
      std::memcpy(blob.Data(), Bytes.data(), Bytes.size());
      blob.Save();
    }
    Put(Record, 2, Bytes.empty() ? 0 : blob.FirstBlock);
    Put(Record, 4, Bytes.empty() ? 0 : blob.Stamp);
  }

  TDataTable& table_;
  TDataCursor* cursor_;
  test::TByteOrderCursor byteOrder_;
  TIndexCursor& indexCursor_;
  std::int32_t offsets_[3] = {};
  std::int32_t stamp_ = 0;
};

// One user of the folder over a FaultyEnv: its own registry and session.
class TUser {
 public:
  TUser(test::FaultyEnv& Env, const std::string& Folder) : registry_(Env), session_(&registry_) {
    test::UseShortLockWaits(session_);
    directory_ = session_.OpenDirectory("DB", Folder);
  }
  ~TUser() {
    if (table_) {
      try {
        directory_->Rollback();
      } catch (...) {
      }
      directory_->CloseTable(table_, false);
    }
  }

  void Create(const std::string& Name) {
    ASSERT_EQ(directory_->CreateTable(Name, RowTableDefinition(), {}, table_), 0);
    // A created table is held exclusively until its creator lets it go.
    ASSERT_EQ(directory_->CloseTable(table_, false), 0);
    table_ = nullptr;
    Open(Name);
  }
  void Open(const std::string& Name) {
    ASSERT_EQ(directory_->OpenTable(Name, table_), 0);
  }

  TDataTable& Table() { return *table_; }
  TDataDirectory& Directory() { return *directory_; }
  TRowWriter& Rows() {
    if (!rows_) rows_ = std::make_unique<TRowWriter>(*table_);
    return *rows_;
  }

  // Applies the changes that turn From into To, in one transaction.
  void Change(const TModel& From, const TModel& To) {
    directory_->StartTransaction();
    Edit(From, To);
    directory_->Commit(true);
  }

  // The same outside a transaction: one change under the write lock, then
  // the write-back.
  void ChangeUnderWriteLock(const TModel& From, const TModel& To) {
    table_->BeginWrite();
    try {
      Edit(From, To);
      table_->FlushBuffers({.ForceHeaders = {.Data = true, .Index = true, .Blob = true}});
    } catch (...) {
      try {
        table_->EndWrite();
      } catch (...) {
      }
      throw;
    }
    table_->EndWrite();
  }

 private:
  void Edit(const TModel& From, const TModel& To) {
    for (const auto& [id, row] : From) {
      auto it = To.find(id);
      if (it == To.end()) {
        Rows().Delete(id);
      } else if (!(it->second == row)) {
        Rows().Update(id, it->second);
      }
    }
    for (const auto& [id, row] : To) {
      if (!From.count(id)) Rows().Insert(id, row);
    }
  }

  TFileList registry_;
  TDataSession session_;
  TDataDirectory* directory_ = nullptr;
  TDataTable* table_ = nullptr;
  std::unique_ptr<TRowWriter> rows_;
};

}  // namespace
}  // namespace norvik
