// Record editing through the cursor: insert, update and delete, each under
// the table write lock, keeping every index in step (primary, secondary and
// the deleted-slots index), drawing or keeping auto-increment values,
// committing the BLOBs opened for change, writing the caches, and putting the
// cursor back on the written record.
//
// Every check that ordinary input can fail comes before the first change. A
// failure after it (a read or write error, a full index file) drops what the
// edit changed in the caches: the write lock's capture has kept it from the
// files, so files and caches agree again on the table as it was. Inside a
// transaction the caches also held the transaction's earlier changes, so the
// transaction can then only be rolled back: its commit is refused.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "engine/storage/btree.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/field_types.h"
#include "engine/storage/data_table.h"
#include "engine/storage/cursor_scopes.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"

namespace norvik {

namespace {

// The auto-increment value after Value, as the data file's counter hands
// them out: 1 follows the largest value.
std::int32_t FollowingAutoInc(std::int32_t Value) {
  return Value == INT32_MAX ? 1 : Value + 1;
}

// The slots of the indexes a record has keys in: the primary index when the
// table has one, then every secondary index. Kept in place, as every edit
// asks for them.
class TKeyedIndexes {
 public:
  explicit TKeyedIndexes(const TDataTable& Table) {
    if (!Table.IndexFile().NoPrimaryIndex()) slots_[count_++] = 0;
    const int secondary = std::min(Table.SecondaryIndexCount(), kIndexSlotCount - 1);
    for (int n = 1; n <= secondary; ++n) slots_[count_++] = static_cast<std::uint8_t>(n);
  }
  std::size_t size() const { return count_; }
  std::uint8_t operator[](std::size_t I) const { return slots_[I]; }
  const std::uint8_t* begin() const { return slots_.data(); }
  const std::uint8_t* end() const { return slots_.data() + count_; }

 private:
  std::array<std::uint8_t, kIndexSlotCount> slots_{};
  std::size_t count_ = 0;
};

// One index of the cursor's table as the B-tree sees it, without making it
// the cursor's current index: its order from the index's layout, the look
// for other processes' changes through the cursor. An insert puts a key into
// every index this way instead of switching the cursor to each and back.
class TIndexOfCursor final : public TIndexCursor {
 public:
  TIndexOfCursor(TIndexCursor& Cursor, std::uint8_t Slot, const IndexKeyDesc& Layout,
                 std::uint16_t LanguageId, std::uint16_t SortId)
      : cursor_(Cursor), layout_(Layout), slot_(Slot), languageId_(LanguageId), sortId_(SortId) {}
  int IndexSlot() const override { return slot_; }
  int CompareKeys(const std::uint8_t* A, const std::uint8_t* B, std::size_t Length) const override {
    return norvik::CompareKeys(layout_, A, B, Length, languageId_, sortId_);
  }
  int KeyByteOrder() const override { return KeyByteOrderOf(layout_, languageId_); }
  bool CheckForChanges() override { return cursor_.CheckForChanges(); }

 private:
  TIndexCursor& cursor_;
  const IndexKeyDesc& layout_;
  std::uint8_t slot_;
  std::uint16_t languageId_;
  std::uint16_t sortId_;
};

// Commits the BLOBs opened for change into the record's image (references
// and stamps in the table's numbering); true when one was written.
bool CommitBlobsInto(TDataCursor& Cursor, std::uint8_t* Record) {
  Cursor.StampChangedBlobs(Record, TFieldNumbering::Table);
  const bool written = Cursor.CommitChangedBlobs();
  Cursor.RestoreBlobFields(Record, TFieldNumbering::Table);
  Cursor.FreeBlobBuffers(TBlobRelease::EngineOwned);
  return written;
}

// The written record becomes the cursor's current copy.
void TakeOver(TDataCursor& Cursor, TRecord& Record) {
  Record.MarkDirty();
  std::memcpy(Cursor.GetRecordBufferData(), Record.Data(), Record.Size());
  Cursor.CalculateFields(Cursor.GetRecordBufferData());
}

}  // namespace

void TDataCursor::ApplyEdit(const std::function<void()>& Change,
                            const std::function<void()>& RestoreIndex,
                            const std::function<void()>& Follow, bool ResyncAfter, bool PlaceKept) {
  try {
    Change();
  } catch (...) {
    DiscardEdit();
    RestoreIndex();
    if (ResyncAfter) ResyncAfterFailure();
    throw;
  }
  RestoreIndex();
  if (!ResyncAfter) return;
  try {
    Follow();
    if (!PlaceKept) Resync();
  } catch (...) {
    // The edit is written: a failure to find the place again does not undo it.
    ResyncAfterFailure();
  }
}

void TDataCursor::DiscardEdit() {
  // The caches hold part of the edit: they go, and with them, inside a
  // transaction, the transaction's earlier changes, so the transaction is
  // marked failed and only a rollback ends it.
  table_->AbandonChanges();
  StoreChangeCounts();
}

void TDataCursor::ResyncAfterFailure() {
  try {
    RefreshRange();
    Resync();
  } catch (...) {
    // Without its place the cursor shows no record; the next move finds one.
    ClearPosition();
  }
}

std::int32_t TDataCursor::EditedRecordNumber() const {
  const std::int32_t number = GetRecordNumber(recordBuffer_->Data());
  if (number <= 0 || number > table_->RecordSlotCount() || GetRecordCount() == 0) {
    Raise(kNoCurrentRecord);
  }
  return number;
}

void TDataCursor::FollowWrittenRecord(std::int32_t RecordNo) {
  UpdateBitmapsForRecord(RecordNo, recordBuffer_->Data());
  // The cursor is to stand on the record, also when it stood at an end before.
  atBOF_ = atEOF_ = false;
}

// --- Insert ---

void TDataCursor::InsertRecord(std::uint8_t* Buffer, TEditOptions Options) {
  RequireOpen();
  CheckWritable();
  TWriteLockScope writeLock(*this);
  TCursorIndexScope index(*this);
  TDataFile& file = table_->DataFile();
  const std::int32_t number = file.FirstFreeRecord();
  const bool append = number == file.NextRecordNo();
  // Nothing but this cursor sees a temporary table it holds exclusively: a
  // slot appended to it needs no record lock.
  const bool deferLiveKey = Options.DeferLiveKey && append && exclusive_ && table_->Temporary() &&
                            !table_->InTransaction();
  std::optional<TRecordLockScope> recordLock;
  if (!deferLiveKey) recordLock.emplace(*this, number);

  ValidateRecord(Buffer);
  if (!noAutoInc_) SetRecordAutoIncValue(Buffer, FollowingAutoInc(file.LastAutoIncValue()));
  const std::int32_t autoInc = GetRecordAutoIncValue(Buffer);
  const TKeyedIndexes slots(*table_);
  // The record's key in each of them, one after the other (on the stack:
  // no allocation per inserted record); each key's own bytes are cleared
  // before it is built, not the whole room.
  std::array<std::uint8_t, kIndexSlotCount * kRangeKeySize> keys;
  const auto keyOf = [&](std::size_t I) { return keys.data() + I * kRangeKeySize; };
  const bool checkUnique = !resultSetMode_ || sourceTableMode_;
  // Each index seen through its layout, as the B-tree sees the cursor's
  // current index: no index is switched to unless a duplicate is reported.
  std::array<const TIndexLayoutEntry*, kIndexSlotCount> layouts{};
  const auto indexOf = [&](std::size_t I) {
    return TIndexOfCursor(*this, slots[I], layouts[I]->Layout, fields_.LanguageId(),
                          fields_.SortId());
  };
  for (std::size_t i = 0; i < slots.size(); ++i) {
    layouts[i] = &LayoutOf(slots[i]);
    std::memset(keyOf(i), 0, layouts[i]->KeyLength);
    BuildKeyOfEntry(*layouts[i], Buffer, keyOf(i));
    if (!checkUnique || !layouts[i]->Layout.Unique) continue;
    TIndexOfCursor unique = indexOf(i);
    if (TBTree::KeyExistsSettled(table_->IndexFile(), unique, keyOf(i))) {
      index.Switch(slots[i]);
      RaiseDuplicateKey();
    }
  }

  // With no filter, range or record order to follow, the cursor is to stand
  // on the new entry of its own index, which the insert into that index can
  // tell (when the key is built from the record's stored bytes only, as the
  // search from the written record would build it): the key search back to
  // the record is then left out.
  const std::size_t own =
      static_cast<std::size_t>(std::find(slots.begin(), slots.end(), indexNo_) - slots.begin());
  const bool placeWanted = Options.Resync && !bitmapMode_ && !rangeActive_ && !IsRecordOrder() &&
                           own < slots.size() && layouts[own]->KeyInRecordBytes;
  TBTree::TInsertedPlace place;
  const auto apply = [&] {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      TIndexOfCursor tree = indexOf(i);
      TBTree(table_->IndexFile(), tree)
          .InsertKey(keyOf(i), number, placeWanted && i == own ? &place : nullptr);
    }
    TRecordPin record(file);
    while (!file.NewRecord(this, record.Slot())) {
    }
    if (record->RecordNo() != number) RaiseEngineError(kRecordBuffersCorrupt, ErrorName());
    std::uint8_t liveKey[5];
    BuildDeletedSlotKey(Buffer, liveKey);
    liveKey[0] = 0;
    if (deferLiveKey) {
      const std::size_t at = deferredLiveKeys_.size();
      deferredLiveKeys_.resize(at + kDeferredEntrySize);
      std::memcpy(deferredLiveKeys_.data() + at, liveKey, kDeferredKeySize);
      std::memcpy(deferredLiveKeys_.data() + at + kDeferredKeySize, &number, sizeof number);
    } else if (append) {
      // Whoever uses the index finds every entry in it: keys a temporary
      // table's appends put aside go in first, as a switch to it would.
      if (!deferredLiveKeys_.empty()) WriteDeferredLiveKeys();
      // Deleted flag and auto-increment value, compared as bytes.
      IndexKeyDesc bytes;
      bytes.Unique = true;
      TIndexOfCursor deletedSlots(*this, static_cast<std::uint8_t>(kDeletedSlotsIndex), bytes,
                                  fields_.LanguageId(), fields_.SortId());
      TBTree(table_->IndexFile(), deletedSlots).InsertKey(liveKey, number);
    } else {
      index.Switch(static_cast<std::uint8_t>(kDeletedSlotsIndex));
      std::uint8_t freeKey[5];
      BuildDeletedSlotKey(record->Data(), freeKey);
      ReplaceKey(freeKey, liveKey, number);
    }
    if (noAutoInc_) {
      const std::int32_t following = FollowingAutoInc(file.LastAutoIncValue());
      file.SetLastAutoIncValue(std::max(following, autoInc));
    } else {
      file.NextAutoIncValue();
    }
    // An appended slot comes cleared; a reused one still holds the deleted
    // record's flag and free-list link.
    if (!append) record->Clear(false);
    record->CopyFieldData(Buffer);
    record->SetAutoIncValue(autoInc);
    IncrementRecordCount();
    const bool blobWritten = table_->HasBlobFields() && CommitBlobsInto(*this, record->Data());
    TakeOver(*this, *record.Get());
    recordNo_ = number;
    record.Release();
    WriteChanges({.Blob = blobWritten, .Index = true, .Data = true});
  };
  // The written record is already the cursor's current copy; the entry's
  // place is what the key search would have found.
  const auto follow = [&] {
    FollowWrittenRecord(number);
    if (place.Page == 0) {
      Resync();
      return;
    }
    current_ = TEntryPlace{place.Page, place.Slot};
    std::memcpy(currentKey_.data(), keyOf(own), keyLength_);
    currentRecordNo_ = number;
    position_ = place.Ordinal;
    upcomingBatch_ = kFirstUpcomingBatch;
    readAheadRecords_ = kFirstReadAhead;
  };
  // Handed over by reference: the edit's captures are not copied to the heap.
  ApplyEdit(std::ref(apply), [&] { index.Restore(); }, std::ref(follow), Options.Resync,
            /*PlaceKept=*/true);
  if (recordLock) recordLock->Release();
  writeLock.Release();
}

bool TDataCursor::CanAppendRecords() const {
  if (table_ == nullptr || !exclusive_ || !table_->Temporary() || table_->InTransaction()) {
    return false;
  }
  const TDataFile& file = table_->DataFile();
  return table_->IndexFile().NoPrimaryIndex() && table_->SecondaryIndexCount() == 0 &&
         !table_->HasBlobFields() && file.FirstFreeRecord() == file.NextRecordNo();
}

void TDataCursor::AppendRecords(std::uint8_t* Rows, std::int32_t Count) {
  RequireOpen();
  CheckWritable();
  if (Count <= 0) return;
  const std::size_t size = static_cast<std::size_t>(GetRecordSize());
  const auto row = [&](std::int32_t I) { return Rows + static_cast<std::size_t>(I) * size; };
  if (!CanAppendRecords()) {
    for (std::int32_t i = 0; i < Count; ++i) {
      InsertRecord(row(i), {.Resync = false, .DeferLiveKey = true});
    }
    return;
  }
  TWriteLockScope writeLock(*this);
  for (std::int32_t i = 0; i < Count; ++i) ValidateRecord(row(i));
  TDataFile& file = table_->DataFile();
  TIndexFile& indexes = table_->IndexFile();
  if (indexes.IndexRecordCount() > INT32_MAX - Count) RaiseEngineError(kTableFull, ErrorName());
  // The auto-increment values as one insert after the other draws them.
  for (std::int32_t i = 0; i < Count; ++i) {
    if (noAutoInc_) {
      const std::int32_t following = FollowingAutoInc(file.LastAutoIncValue());
      file.SetLastAutoIncValue(std::max(following, GetRecordAutoIncValue(row(i))));
    } else {
      SetRecordAutoIncValue(row(i), FollowingAutoInc(file.LastAutoIncValue()));
      file.NextAutoIncValue();
    }
  }
  // The live keys before the write, which scrambles an encrypted table's images.
  const std::int32_t first = file.NextRecordNo();
  const std::size_t at = deferredLiveKeys_.size();
  deferredLiveKeys_.resize(at + static_cast<std::size_t>(Count) * kDeferredEntrySize);
  for (std::int32_t i = 0; i < Count; ++i) {
    std::uint8_t* entry =
        deferredLiveKeys_.data() + at + static_cast<std::size_t>(i) * kDeferredEntrySize;
    BuildDeletedSlotKey(row(i), entry);
    entry[0] = 0;
    const std::int32_t number = first + i;
    std::memcpy(entry + kDeferredKeySize, &number, sizeof number);
  }
  try {
    file.AppendRecords(Rows, Count);
  } catch (...) {
    // Nothing was appended: no key of it stays aside.
    deferredLiveKeys_.resize(at);
    throw;
  }
  indexes.SetIndexRecordCount(indexes.IndexRecordCount() + Count);
  WriteChanges({.Index = true, .Data = true});
  writeLock.Release();
}

// --- Update ---

bool TDataCursor::SameKeyFields(std::uint8_t Slot, const std::uint8_t* A, const std::uint8_t* B) {
  // The bytes BuildKey reads, and only those.
  if (Slot == kDeletedSlotsIndex) return false;
  const TIndexLayoutEntry& layout = LayoutOf(Slot);
  if (!layout.KeyInRecordBytes) return false;
  if (std::memcmp(A + kAutoIncFieldOffset, B + kAutoIncFieldOffset, 4) != 0) return false;
  for (const TIndexLayoutEntry::TFieldBytes& field : layout.FieldBytes) {
    if (std::memcmp(A + field.Offset, B + field.Offset, field.Length) != 0) return false;
  }
  return true;
}

void TDataCursor::ModifyRecord(std::uint8_t* Buffer, TEditOptions Options) {
  RequireOpen();
  CheckWritable();
  TWriteLockScope writeLock(*this);
  TCursorIndexScope index(*this);
  TDataFile& file = table_->DataFile();
  const std::int32_t number = EditedRecordNumber();

  ValidateRecord(Buffer);
  const std::int32_t oldAutoInc = GetRecordAutoIncValue(recordBuffer_->Data());
  if (!noAutoInc_) SetRecordAutoIncValue(Buffer, oldAutoInc);
  const std::int32_t autoInc = GetRecordAutoIncValue(Buffer);
  const TKeyedIndexes slots(*table_);
  const std::uint8_t ownIndex = indexNo_;
  struct TKeyChange {
    std::uint8_t Slot;
    std::vector<std::uint8_t> Old;
    std::vector<std::uint8_t> New;
  };
  std::vector<TKeyChange> changes;
  const bool checkUnique = !resultSetMode_ || sourceTableMode_;
  for (const std::uint8_t slot : slots) {
    // Most edits leave most keys alone (a balance paid off touches none of a
    // document's nine): those are neither switched to nor built twice to be
    // compared.
    if (SameKeyFields(slot, recordBuffer_->Data(), Buffer)) continue;
    index.Switch(slot);
    TKeyChange change{slot, std::vector<std::uint8_t>(kRangeKeySize, 0),
                      std::vector<std::uint8_t>(kRangeKeySize, 0)};
    BuildKey(recordBuffer_->Data(), change.Old.data());
    BuildKey(Buffer, change.New.data());
    if (std::memcmp(change.Old.data(), change.New.data(), KeyLength()) == 0) continue;
    // A key equal to the old one in the index's order (a case change in a
    // case-insensitive index) is the record's own entry, not a duplicate.
    if (checkUnique && CompareKeys(change.Old.data(), change.New.data(), KeyLength()) != 0 &&
        IsDuplicateKey(change.New.data())) {
      RaiseDuplicateKey();
    }
    changes.push_back(std::move(change));
  }

  // The record as it was, for a failed write to put back; the buffer is the
  // cursor's own, kept from one edit to the next.
  std::vector<std::uint8_t> before = std::move(editBefore_);
  before.assign(recordBuffer_->Data(), recordBuffer_->Data() + recordBuffer_->Size());
  const auto apply = [&] {
    try {
      if (noAutoInc_) file.SetLastAutoIncValue(std::max(file.LastAutoIncValue(), autoInc));
      for (const TKeyChange& key : changes) {
        index.Switch(key.Slot);
        ReplaceKey(key.Old.data(), key.New.data(), number);
      }
      bool indexChanged = !changes.empty();
      if (noAutoInc_ && autoInc != oldAutoInc) {
        index.Switch(static_cast<std::uint8_t>(kDeletedSlotsIndex));
        std::uint8_t oldKey[5];
        std::uint8_t newKey[5];
        BuildDeletedSlotKey(recordBuffer_->Data(), oldKey);
        BuildDeletedSlotKey(Buffer, newKey);
        oldKey[0] = newKey[0] = 0;
        ReplaceKey(oldKey, newKey, number);
        indexChanged = true;
      }
      TRecordPin record(file);
      while (!file.GetRecord(this, number, record.Slot())) {
      }
      record->CopyFieldData(Buffer);
      record->SetAutoIncValue(autoInc);
      const bool blobWritten = table_->HasBlobFields() && CommitBlobsInto(*this, record->Data());
      TakeOver(*this, *record.Get());
      record.Release();
      WriteChanges({.Blob = blobWritten, .Index = indexChanged, .Data = true});
    } catch (...) {
      // The record lock stays with the caller's edit.
      std::memcpy(recordBuffer_->Data(), before.data(), before.size());
      throw;
    }
  };
  // The cursor stands on the record by an index whose key the update left
  // alone, with no filter, range or record order to follow: its entry, its
  // place and its key are the ones it had, and the written record is already
  // its current copy, so the key search back to it is left out.
  const bool placeKept = !bitmapMode_ && !rangeActive_ && !IsRecordOrder() && position_ > 0 &&
                         currentRecordNo_ == number && !(noAutoInc_ && autoInc != oldAutoInc) &&
                         std::none_of(changes.begin(), changes.end(),
                                      [&](const TKeyChange& Change) { return Change.Slot == ownIndex; });
  ApplyEdit(std::ref(apply), [&] { index.Restore(); }, [&] { FollowWrittenRecord(number); },
            Options.Resync, placeKept);
  editBefore_ = std::move(before);
  if (Options.Unlock && HoldsRecordLock(number)) UnlockRecord(number);
  writeLock.Release();
}

// --- Delete ---

void TDataCursor::DeleteRecord(const std::uint8_t* Buffer, TEditOptions Options) {
  RequireOpen();
  CheckWritable();
  TWriteLockScope writeLock(*this);
  TCursorIndexScope index(*this);
  TDataFile& file = table_->DataFile();
  const std::int32_t number = EditedRecordNumber();
  if (!exclusive_ &&
      std::memcmp(recordBuffer_->Data(), Buffer, static_cast<std::size_t>(GetRecordSize())) != 0) {
    Raise(kRecordChanged);
  }
  TRecordLockScope recordLock(*this, number, TRecordLockTaking::Adopt);

  const auto apply = [&] {
    TRecordPin record(file);
    while (!file.GetRecord(this, number, record.Slot())) {
    }
    if (record->Deleted()) RaiseEngineError(kRecordBuffersCorrupt, ErrorName());
    std::vector<std::uint8_t> key(kRangeKeySize, 0);
    for (const std::uint8_t slot : TKeyedIndexes(*table_)) {
      index.Switch(slot);
      BuildKey(record->Data(), key.data());
      DeleteKeyChecked(key.data(), number);
    }
    index.Switch(static_cast<std::uint8_t>(kDeletedSlotsIndex));
    std::uint8_t liveKey[5];
    std::uint8_t freeKey[5];
    BuildDeletedSlotKey(record->Data(), liveKey);
    std::memcpy(freeKey, liveKey, sizeof freeKey);
    freeKey[0] = 1;
    ReplaceKey(liveKey, freeKey, number);
    DecrementRecordCount();
    bool blobWritten = false;
    if (table_->HasBlobFields()) {
      // Opened on a copy: the record's own image keeps its references.
      std::vector<std::uint8_t> copy(record->Data(), record->Data() + record->Size());
      ReleaseBlobsOfRecord(copy.data());
      blobWritten = CommitChangedBlobs();
      FreeBlobBuffers(TBlobRelease::EngineOwned);
    }
    file.DeleteRecord(record.Get());
    record->MarkDirty();
    record.Release();
    WriteChanges({.Blob = blobWritten, .Index = true, .Data = true});
  };
  ApplyEdit(std::ref(apply), [&] { index.Restore(); }, [&] { RemoveRecordFromBitmaps(number); },
            Options.Resync);
  recordLock.Release();
  writeLock.Release();
}

}  // namespace norvik
