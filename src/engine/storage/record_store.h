#pragma once

// Records of a data file as the record cache holds them, and their pool.
//
// A record image is RecordSize bytes:
//   0       deleted flag (0 live, 1 deleted)
//   1..4    live: the record's own number; deleted: next slot of the free list
//   5..8    the record's auto-increment value
//   9..     per stored field a has-value byte and the value's bytes
// The image in a TRecord is always clear; scrambling of encrypted tables
// happens only as bytes move between a record and the file's buffers.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/write_back_cache.h"

namespace norvik {

class TDataFile;

inline constexpr std::int32_t kRecordPrefixSize = 9;

// Memory of records and their images: small blocks come from spares of the
// calling thread (records of a statement's result table come and go by the
// thousand), others from the heap.
void* TakeRecordBlock(std::size_t Size);
void GiveRecordBlock(void* Block, std::size_t Size);

template <typename T>
struct TRecordBlockAllocator {
  using value_type = T;
  TRecordBlockAllocator() = default;
  template <typename U>
  TRecordBlockAllocator(const TRecordBlockAllocator<U>&) {}
  T* allocate(std::size_t Count) { return static_cast<T*>(TakeRecordBlock(Count * sizeof(T))); }
  void deallocate(T* Block, std::size_t Count) { GiveRecordBlock(Block, Count * sizeof(T)); }
  template <typename U>
  bool operator==(const TRecordBlockAllocator<U>&) const {
    return true;
  }
};

enum class TReadDirection { Forward, Backward };

// What the record cache asks of the cursor that reads through it.
class TRecordCursor {
 public:
  virtual ~TRecordCursor() = default;
  // Before a record is read from the file: looks for changes by other
  // processes; true when it found some (it then dropped the caches and will
  // resynchronise itself).
  virtual bool CheckForChanges() = 0;
  // Records to read ahead in Direction, as the cursor's current index page
  // tells; 0 when it cannot tell.
  virtual std::int32_t ReadAheadCount(TReadDirection Direction) = 0;
  // The records the cursor is about to step through in Direction, its
  // current one first, when reading them together saves a change check per
  // record; Numbers is left empty otherwise.
  virtual void UpcomingRecords(TReadDirection Direction, std::vector<std::int32_t>& Numbers) {
    (void)Direction;
    Numbers.clear();
  }
};

class TRecord {
 public:
  // A record sized to the file's RecordSize; not dirty, not pinned, number 0.
  explicit TRecord(TDataFile* DataFile);

  static void* operator new(std::size_t Size) { return TakeRecordBlock(Size); }
  static void operator delete(void* Block, std::size_t Size) { GiveRecordBlock(Block, Size); }

  // Zeroes the image; AssignAutoInc gives it the file's next auto-increment
  // value; bytes 1..4 get the record number; not dirty.
  void Clear(bool AssignAutoInc);
  // Takes RecordSize bytes of Source (unscrambled in place first when the
  // table is encrypted); a live record's bytes 1..4 become its number.
  void LoadFrom(std::uint8_t* Source);
  // Copies the image to Target, scrambled when the table is encrypted.
  void StoreTo(std::uint8_t* Target);

  std::int32_t RecordNo() const { return recordNo_; }
  // Also rewrites bytes 1..4 of a live record; does not make it dirty.
  void SetRecordNo(std::int32_t N);
  bool Deleted() const { return data_[0] != 0; }
  void SetDeleted(bool Flag);
  // The next free slot of a deleted record, 0 for a live one.
  std::int32_t NextFree() const;
  void SetNextFree(std::int32_t N);
  std::int32_t AutoIncValue() const;
  void SetAutoIncValue(std::int32_t Value);
  // Copies the field bytes (9..RecordSize-1) of another image; dirty.
  void CopyFieldData(const std::uint8_t* Source);
  // Owner, dirty flag, number and image (not the pins) of another record.
  void Assign(const TRecord& Other);
  bool SameData(const std::uint8_t* Image) const;

  bool Dirty() const { return dirty_; }
  // The image was changed through Data(): write it back.
  void MarkDirty() { dirty_ = true; }
  void Pin() { ++pins_; }
  void Unpin() {
    if (pins_ > 0) --pins_;
  }
  void ResetPins() { pins_ = 0; }
  std::uint16_t PinCount() const { return pins_; }

  std::uint8_t* Data() { return data_.data(); }
  const std::uint8_t* Data() const { return data_.data(); }
  std::uint16_t Size() const { return size_; }
  void SetSize(std::uint16_t N);

  // Sort key of the external sort; its buffer only grows.
  std::uint8_t* KeyBuffer() { return key_.data(); }
  std::uint16_t KeySize() const { return keySize_; }
  void SetKeySize(std::uint16_t N);
  // During a merge: the run the record came from.
  std::int32_t RunIndex = 0;

 private:
  friend class TDataFile;
  friend struct TRecordCacheTraits;

  TDataFile* owner_;
  bool dirty_ = false;
  std::uint16_t pins_ = 0;
  std::int32_t recordNo_ = 0;
  std::vector<std::uint8_t, TRecordBlockAllocator<std::uint8_t>> data_;
  std::uint16_t size_ = 0;
  std::vector<std::uint8_t> key_;
  std::uint16_t keySize_ = 0;
  // The most-recently-used chain of the cache.
  TRecord* older_ = nullptr;
  TRecord* newer_ = nullptr;
};

// A record as the data file's cache sees it: keyed by its number.
struct TRecordCacheTraits {
  static std::int64_t Key(const TRecord& Record) { return Record.recordNo_; }
  static bool Dirty(const TRecord& Record) { return Record.dirty_; }
  static void SetDirty(TRecord& Record, bool Flag) { Record.dirty_ = Flag; }
  static bool Pinned(const TRecord& Record) { return Record.pins_ > 0; }
  static TRecord*& Older(TRecord& Record) { return Record.older_; }
  static TRecord*& Newer(TRecord& Record) { return Record.newer_; }
};

using TRecordCache = TWriteBackCache<TRecord, TRecordCacheTraits>;

// Spare records of one data file.
class TRecordStack {
 public:
  explicit TRecordStack(TDataFile* DataFile);

  // The last pooled record (sized to the file's records, pins reset, its
  // image as it was left: the caller fills or clears it) or a new, zeroed one.
  std::unique_ptr<TRecord> Acquire();
  // Pools the record and empties the pointer; an empty pointer is ignored.
  void Release(std::unique_ptr<TRecord>& Record);
  void Clear();
  std::size_t PooledCount() const { return free_.size(); }

 private:
  TDataFile* owner_;
  std::vector<std::unique_ptr<TRecord>> free_;
};

}  // namespace norvik
