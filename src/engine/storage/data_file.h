#pragma once

// The data file (.DAT) of a table: a 127-byte header, one 768-byte descriptor
// per field, then fixed-length records numbered from 1 by their position.
//
//   offset 0                                   header
//   offset 127                                 FieldCount descriptors
//   offset 127 + 768*FieldCount + (n-1)*size   record n
//
// All integers are little-endian. A short string of at most N characters takes
// N+1 bytes: a length byte, the characters, zero padding. docs/file-formats.md
// has the field-by-field layout.
//
// TDataFile owns the open .DAT file of one shared open table: its header and
// descriptors in memory, their validation, the record cache with its free
// list (record_store.h) and the file's lock bytes (lock_layout.h).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/file_layer.h"
#include "engine/storage/lock_layout.h"
#include "engine/storage/record_store.h"
#include "engine/storage/table_file_owner.h"

namespace norvik {

inline constexpr std::int32_t kDataHeaderSize = 127;
inline constexpr std::int32_t kFieldDescriptorSize = 768;
inline constexpr std::uint8_t kDataFileVersion = 4;
inline constexpr std::int32_t kEngineVersion = 21200;
inline constexpr std::int32_t kMaxFieldCount = 1024;
inline constexpr std::int32_t kMaxBlobFieldCount = 64;
inline constexpr std::int32_t kMaxRecordSize = 65535;
inline constexpr std::int32_t kDefaultBlobBlockSize = 512;
// The integer sub-type of the auto-increment field, which has no bytes of its
// own: it reads the record's auto-increment value at offset 5.
inline constexpr std::uint8_t kSubTypeAutoInc = 29;
inline constexpr std::uint16_t kAutoIncFieldOffset = 5;

// The 127-byte header, field by field (description and password hold their
// characters as stored: scrambled in an encrypted table).
struct TDataFileHeader {
  std::int32_t ChangeCount = 0;
  std::int32_t BlobBlockSize = 0;
  std::uint8_t FileVersion = 0;
  std::int32_t FreeListHead = 0;
  std::int32_t NextRecordNo = 0;
  std::int32_t LastAutoIncValue = 0;
  std::uint16_t RecordSize = 0;
  std::uint16_t FieldCount = 0;
  std::uint16_t BlobFieldCount = 0;
  double LastWriteTime = 0;
  std::string TableDescription;  // at most 50 characters
  std::uint8_t Encrypted = 0;
  std::string TablePassword;  // at most 15 characters
  std::uint16_t LanguageId = 0;
  std::uint16_t SortId = 0;
  std::uint16_t UserMajorVersion = 0;
  std::uint16_t UserMinorVersion = 0;
  std::uint8_t HeaderChanged = 0;
  std::int32_t LastBlobStamp = 0;
  std::int32_t EngineVersion = 0;
  std::array<std::uint8_t, 4> Reserved120{};
  std::array<std::uint8_t, 3> Reserved124{};

  void StoreTo(std::uint8_t* Image) const;
  static TDataFileHeader LoadFrom(const std::uint8_t* Image);
};

// One 768-byte field descriptor, field by field.
struct TFieldDescriptor {
  std::int16_t FieldNo = 0;
  std::string FieldName;         // at most 30 characters
  std::string FieldDescription;  // at most 50 characters
  std::uint8_t FieldType = 0;
  std::uint8_t SubType = 0;
  std::uint8_t FieldSize = 0;
  std::uint8_t FieldScale = 0;
  std::uint8_t PhysicalSize = 0;
  std::uint8_t PhysicalScale = 0;
  std::uint16_t FieldOffset = 0;
  std::uint8_t Required = 0;
  std::uint8_t CharCase = 0;
  std::string MinValue;      // at most 50 characters
  std::string MaxValue;      // at most 50 characters
  std::string DefaultValue;  // at most 50 characters
  std::uint8_t Calculated = 0;
  std::int32_t CalcLink = 0;
  std::uint8_t HiddenColumn = 0;
  std::uint8_t Reserved253 = 0;
  std::array<std::uint8_t, 514> Reserved254{};

  bool IsAutoInc() const;
  void StoreTo(std::uint8_t* Image) const;
  static TFieldDescriptor LoadFrom(const std::uint8_t* Image);
};

// Bytes per record of these descriptors: 9 + (PhysicalSize + 1) per field,
// without the auto-increment field and calculated fields.
std::int32_t ComputeRecordSize(const std::vector<TFieldDescriptor>& Descriptors);

class TDataFile : public TFileHandler {
 public:
  // A data file of the owner table (a neutral owner when nullptr) on the
  // given registry (the process-wide one when nullptr); no file is opened.
  explicit TDataFile(TTableFileOwner* Table = nullptr, TFileList* Registry = nullptr);
  ~TDataFile() override;

  // A new header and descriptor array in memory and the file created; the
  // owner's flush writes them. Raises 9498 for a 65th BLOB field and 9477 for
  // a record of more than 65535 bytes.
  void CreateTable(std::uint16_t LanguageId, std::uint16_t SortId, std::uint16_t FieldCount,
                   const std::vector<TFieldDescriptor>& Descriptors, std::int32_t BlobBlockSize,
                   std::string_view Description, bool Encrypted, std::string_view Password,
                   std::uint16_t UserMajorVersion, std::uint16_t UserMinorVersion);
  // Opens the file, reads header and descriptors and sizes the record cache;
  // any failure closes the file again. ValidateHeader is a separate call.
  void Open() override;
  // Drops the descriptors and every cached record unwritten, then closes.
  void Close() override;

  void ReadHeader();
  // Reads the stored header; false, memory unchanged, when its ChangeCount
  // equals the one in memory.
  bool ReadHeaderIfChanged();
  void WriteHeader(bool Force, bool FlushToDisk);
  void MarkHeaderChanged();
  void GetHeader(TDataFileHeader& Header) const { Header = header_; }
  void ReadFieldDescriptors();
  void WriteFieldDescriptors();
  // Raises 12035 (version), 15878 (language not available) or 8961 (any other
  // inconsistency of header, descriptors and file length).
  void ValidateHeader();
  // Cuts the file back to header and descriptors and resets the counters.
  void Empty();
  void SetTableInfo(std::string_view Password, std::string_view Description,
                    std::uint16_t UserMajorVersion, std::uint16_t UserMinorVersion,
                    std::int32_t LastAutoIncValue);
  // Overwrites number, name, sub-type, description, required flag and the
  // three value texts of the descriptor at Position (1-based).
  void UpdateFieldDescriptor(std::int32_t Position, const TFieldDescriptor& Descriptor);

  std::int32_t ChangeCount() const { return header_.ChangeCount; }
  std::int32_t FieldCount() const { return header_.FieldCount; }
  std::int32_t BlobFieldCount() const { return header_.BlobFieldCount; }
  std::int32_t RecordSize() const { return header_.RecordSize; }
  // Record slots, deleted ones included.
  std::int32_t RecordCount() const { return header_.NextRecordNo - 1; }
  std::int32_t NextRecordNo() const { return header_.NextRecordNo; }
  // The record slots end before RecordNo; the header is marked for writing.
  void SetNextRecordNo(std::int32_t RecordNo);
  std::int32_t FreeListHead() const { return header_.FreeListHead; }
  std::int32_t LastAutoIncValue() const { return header_.LastAutoIncValue; }
  void SetLastAutoIncValue(std::int32_t Value);
  // The counter raised by one (from 0 after 2147483647) and returned.
  std::int32_t NextAutoIncValue();
  std::int32_t NextBlobStamp();
  std::int32_t BlobBlockSize() const;
  std::uint16_t LanguageId() const { return header_.LanguageId; }
  std::uint16_t SortId() const { return header_.SortId; }
  std::uint16_t UserMajorVersion() const { return header_.UserMajorVersion; }
  std::uint16_t UserMinorVersion() const { return header_.UserMinorVersion; }
  bool Encrypted() const { return header_.Encrypted != 0; }
  bool HeaderChanged() const { return header_.HeaderChanged != 0; }
  bool DescriptorsChanged() const { return descriptorsChanged_; }
  std::string GetTableDescription() const;
  // Empty unless the table is encrypted.
  std::string GetTablePassword() const;
  // By position (1-based); the output is untouched when out of range.
  bool GetFieldDescriptor(std::int32_t Position, TFieldDescriptor& Descriptor) const;
  // By FieldNo, first match; the output is untouched when none matches.
  bool FindFieldDescriptor(std::int32_t FieldNo, TFieldDescriptor& Descriptor) const;
  // By name without regard to case; likewise.
  bool FindFieldDescriptorByName(std::string_view Name, TFieldDescriptor& Descriptor) const;
  std::int32_t RecordsPerRead() const { return recordsPerRead_; }
  TTableFileOwner& Owner() const { return *owner_; }

  // Lock bytes of the data file.
  bool LockSemaphore(const TLockAttempts& Tries = kProtocolLockAttempts);
  bool UnlockSemaphore();
  bool LockRecord(std::int32_t RecordNo);
  bool UnlockRecord(std::int32_t RecordNo);
  bool UnlockRecords(std::int32_t First, std::int32_t Count);
  // A record lock held in this process only, and the system locks of held
  // records First .. First + Count - 1 taken at once (lock_layout.h).
  bool ReserveRecord(std::int32_t RecordNo);
  bool TakeRecords(std::int32_t First, std::int32_t Count);

  // --- Record cache (record_store.cpp) ---

  // The cached record RecordNo, pinned once; release it with ReleaseRecord.
  // False, Record nullptr, when a cursor found another process's changes
  // before a read (the caches are then dropped). Appending (RecordNo =
  // NextRecordNo) reads nothing.
  bool GetRecord(TRecordCursor* Cursor, std::int32_t RecordNo, TRecord*& Record,
                 TReadDirection Direction = TReadDirection::Forward, bool ReadAhead = false,
                 bool UseCursorCount = false);
  void ReleaseRecord(TRecord* Record);
  // Copies record RecordNo (an existing slot) to Target, at most Size bytes,
  // for a cursor stepping through the file. A read from the file reads ahead
  // as the cursor tells and keeps that run beside the cache: a scan neither
  // takes every record into the cache's tree nor pushes out what it holds.
  // A record apart from its neighbours (a step through an index whose order
  // is not the records') is read into the cache instead, with the others the
  // cursor names as about to come, so that reading them again costs no read.
  // Cached records come from the cache. False, as GetRecord, when the cursor
  // found another process's changes before a read.
  bool CopyRecordStepping(TRecordCursor* Cursor, std::int32_t RecordNo, TReadDirection Direction,
                          std::uint8_t* Target, std::size_t Size);
  // The bytes CopyRecordStepping would copy for record RecordNo when they come
  // from the run read last (the run holds the record and the cache has no
  // copy of it); nullptr otherwise. They stay as they are while the caller
  // holds SteppingRunBlock: the next run is then read into a buffer of its own.
  const std::uint8_t* SteppingRunRecord(std::int32_t RecordNo) const {
    const std::ptrdiff_t place = SteppingRunIndex(RecordNo);
    if (place < 0) return nullptr;
    const auto index = static_cast<std::size_t>(place);
    if (steppingRun_.AnyCached && steppingRun_.Cached[index]) return nullptr;
    return steppingRun_.Bytes->data() + index * static_cast<std::size_t>(header_.RecordSize);
  }
  const std::shared_ptr<std::vector<std::uint8_t>>& SteppingRunBlock() const {
    return steppingRun_.Bytes;
  }
  // For a cursor stepping on through the run read last: true while that run
  // is the one in Block and the cache's keys are as they were when it was
  // read, so that what SteppingRunRecord gave of it then still holds.
  bool SteppingRunCurrent(const std::vector<std::uint8_t>* Block) const {
    const TSteppingRun& run = steppingRun_;
    return run.Bytes.get() == Block && run.Count > 0 && run.CacheChanges == cache_.Changes();
  }
  // The last record from RecordNo on that the run read last holds, with none
  // between that the cache has a copy of; RecordNo - 1 when RecordNo itself
  // is not such a record.
  std::int32_t SteppingRunUncachedLast(std::int32_t RecordNo) const;
  // The slot FirstFreeRecord names, pinned, taken off the free list.
  bool NewRecord(TRecordCursor* Cursor, TRecord*& Record);
  // Writes Count whole record images (RecordSize bytes each, one after the
  // other) as the records NextRecordNo on, in one write past the record
  // cache, and moves NextRecordNo past them. Each image becomes a live
  // record's: byte 0 cleared, bytes 1..4 its number; it is left scrambled
  // when the table is encrypted. The caller has drawn the auto-increment
  // values and keeps the indexes. Raises 9479 (table full) before writing
  // when the records would pass the file's limits.
  void AppendRecords(std::uint8_t* Images, std::int32_t Count);
  // Marks the record deleted and puts it at the head of the free list.
  void DeleteRecord(TRecord* Record);
  // NextRecordNo when the free list is empty or the table has no primary
  // index (such tables keep insertion order), else the free list's head.
  std::int32_t FirstFreeRecord() const;
  void SetFreeListHead(std::int32_t RecordNo);
  // Writes dirty, unpinned records back in runs; true when anything was written.
  bool FlushRecords(bool FlushToDisk);
  // Returns every cached record to the pool unwritten.
  void DropRecords();
  // Cuts the cache back to its normal capacity.
  void TrimCache();
  std::int32_t CachedRecordCount() const { return cache_.Count(); }
  std::int32_t CacheCapacity() const { return cache_.Capacity(); }

 protected:
  void BeforeFileChange() override { owner_->BeforeFileChange(); }

 private:
  std::int64_t RecordsOffset() const;
  std::int64_t RecordPosition(std::int32_t RecordNo) const;
  void FlushIfForced(bool FlushToDisk);
  std::int32_t NormalCacheCapacity() const;
  // Record cache internals (record_store.cpp).
  std::unique_ptr<TRecord> ObtainCacheRecord(std::int32_t RecordNo);
  void ReadRecords(std::int32_t RecordNo, std::int32_t Count, TReadDirection Direction);
  // Records to read for RecordNo in Direction: the cursor's or the file's
  // read-ahead when asked, bounded by the slots that exist, at least one.
  std::int32_t ReadCount(TRecordCursor* Cursor, std::int32_t RecordNo, TReadDirection Direction,
                         bool ReadAhead, bool UseCursorCount);
  // Reads Count records from RecordNo on in Direction into the cache for a
  // stepping cursor: RecordNo as the most recently used, the others as the
  // least recently used, so that those the steps never reach go first.
  void ReadRecordsAhead(std::int32_t RecordNo, std::int32_t Count, TReadDirection Direction);
  // Reads Count records from First into Buffer; the whole records read.
  std::int32_t ReadWholeRecords(std::int32_t First, std::int32_t Count,
                                std::vector<std::uint8_t>& Buffer);
  // Reads the stepping run around RecordNo; false when RecordNo, apart from
  // its neighbours, was read into the cache instead.
  bool ReadSteppingRun(TRecordCursor* Cursor, std::int32_t RecordNo, TReadDirection Direction);
  // Reads the records the cursor names (RecordNo among them) into the cache;
  // nothing when it names no others.
  void ReadScatteredRecords(TRecordCursor* Cursor, std::int32_t RecordNo, TReadDirection Direction);
  // A buffer for the next run: the current one unless a cursor still holds it.
  std::vector<std::uint8_t>& FreeRunBuffer();
  // The place of RecordNo in the stepping run; -1 when the run lacks it.
  std::ptrdiff_t SteppingRunIndex(std::int32_t RecordNo) const {
    const TSteppingRun& run = steppingRun_;
    if (run.Count <= 0 || run.CacheChanges != cache_.Changes()) return -1;
    return RecordNo >= run.First && RecordNo < run.First + run.Count ? RecordNo - run.First : -1;
  }
  bool SteppingRunHolds(std::int32_t RecordNo) const { return SteppingRunIndex(RecordNo) >= 0; }
  void DropSteppingRun() { steppingRun_.Count = 0; }

  TTableFileOwner defaultOwner_;
  TTableFileOwner* owner_;
  TDataFileHeader header_;
  bool descriptorsChanged_ = false;
  std::vector<std::array<std::uint8_t, kFieldDescriptorSize>> descriptors_;
  std::vector<std::uint8_t> readBuffer_;
  std::vector<std::uint8_t> writeBuffer_;
  std::int32_t recordsPerRead_ = 1;

  // The record cache: the four most recent records are looked at before the
  // binary search; inside a transaction it grows by 255 records at a time.
  TRecordCache cache_{{.RecentLookups = 4, .Growth = 255}};
  TRecordStack pool_;
  TReadWindow readWindow_;

  // The records a stepping cursor read last, in clear, live ones numbered.
  // Valid while the cache's keys stay as they were when it was read: a
  // record cached then (Cached) is taken from the cache, any other one has
  // not been written since by this process. Dropped with the cache.
  // Bytes is shared with cursors that handed a record of it over and still
  // need it for their own copy.
  struct TSteppingRun {
    std::shared_ptr<std::vector<std::uint8_t>> Bytes;
    std::vector<std::uint8_t> Cached;
    // The records First .. First + Count - 1.
    std::int32_t First = 0;
    std::int32_t Count = 0;
    std::uint64_t CacheChanges = 0;
    bool AnyCached = false;
    // The buffer of the run before, kept for the next read once no cursor
    // holds it: a scan in index order alternates between the two instead
    // of taking a new buffer for every record.
    std::shared_ptr<std::vector<std::uint8_t>> Spare;
  };
  TSteppingRun steppingRun_;
  std::vector<std::int32_t> scatteredNumbers_;
  std::vector<std::unique_ptr<TRecord>> aheadRecords_;
};

}  // namespace norvik
