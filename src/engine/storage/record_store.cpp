#include "engine/storage/record_store.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>

#include "engine/storage/data_file.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/scramble.h"

namespace norvik {
namespace {

constexpr std::size_t kKeyBufferStep = 127;
constexpr std::size_t kReadBufferStep = 32767;
constexpr std::int32_t kRecordNumberLimit = 100000000;
constexpr std::int64_t kDataByteLimit = 2000000000;
// No read-ahead a cursor asks for reads more than this at once.
constexpr std::int32_t kMaxReadBytes = 1 << 26;
// A stepping read of at most this share of the record cache goes into it.
constexpr std::int32_t kSmallRunShare = 16;

void Put32(std::uint8_t* P, std::int32_t V) {
  PutLittleEndian(P, V);
}
std::int32_t Get32(const std::uint8_t* P) {
  return GetLittleEndian<std::int32_t>(P);
}

std::size_t RoundUp(std::size_t N, std::size_t Step) {
  return (N + Step - 1) / Step * Step;
}

// Spare blocks of the calling thread by size class, each class's blocks of
// one size. Spares are poisoned for the address sanitizer, so a record used
// after it went is still caught.
class TSpareRecordBlocks {
 public:
  // Classes as fine as the heap's own, so that a transaction holding many
  // records takes no more memory than from the heap.
  static constexpr std::size_t kClassBytes = 16;
  static constexpr std::size_t kClasses = 256;  // blocks up to 4 KB
  // What the spares of one thread may hold together.
  static constexpr std::size_t kMaxSpareBytes = std::size_t{1} << 20;

  ~TSpareRecordBlocks();
  static std::size_t ClassOf(std::size_t Size) { return (Size + kClassBytes - 1) / kClassBytes; }
  void* Take(std::size_t Class) {
    std::vector<void*>& spares = spares_[Class - 1];
    if (spares.empty()) return ::operator new(Class * kClassBytes);
    void* block = spares.back();
    spares.pop_back();
    bytes_ -= Class * kClassBytes;
    ASAN_UNPOISON_MEMORY_REGION(block, Class * kClassBytes);
    return block;
  }
  void Give(void* Block, std::size_t Class) {
    if (bytes_ + Class * kClassBytes > kMaxSpareBytes) {
      ::operator delete(Block);
      return;
    }
    spares_[Class - 1].push_back(Block);
    bytes_ += Class * kClassBytes;
    ASAN_POISON_MEMORY_REGION(Block, Class * kClassBytes);
  }

 private:
  std::vector<void*> spares_[kClasses];
  std::size_t bytes_ = 0;
};

thread_local TSpareRecordBlocks SpareRecordBlocks;
// Set when the thread's spares went (its end): blocks then come from the
// heap and go back to it.
thread_local bool SpareRecordBlocksGone = false;

TSpareRecordBlocks::~TSpareRecordBlocks() {
  SpareRecordBlocksGone = true;
  for (std::size_t i = 0; i < kClasses; ++i) {
    for (void* block : spares_[i]) {
      ASAN_UNPOISON_MEMORY_REGION(block, (i + 1) * kClassBytes);
      ::operator delete(block);
    }
  }
}

}  // namespace

void* TakeRecordBlock(std::size_t Size) {
  const std::size_t sizeClass = TSpareRecordBlocks::ClassOf(Size);
  if (sizeClass == 0 || sizeClass > TSpareRecordBlocks::kClasses || SpareRecordBlocksGone) {
    return ::operator new(Size);
  }
  return SpareRecordBlocks.Take(sizeClass);
}

void GiveRecordBlock(void* Block, std::size_t Size) {
  if (Block == nullptr) return;
  const std::size_t sizeClass = TSpareRecordBlocks::ClassOf(Size);
  if (sizeClass == 0 || sizeClass > TSpareRecordBlocks::kClasses || SpareRecordBlocksGone) {
    ::operator delete(Block);
    return;
  }
  SpareRecordBlocks.Give(Block, sizeClass);
}

// ---------------------------------------------------------------------------
// TRecord

TRecord::TRecord(TDataFile* DataFile) : owner_(DataFile) {
  SetSize(static_cast<std::uint16_t>(DataFile->RecordSize()));
}

void TRecord::SetSize(std::uint16_t N) {
  // The prefix is always addressable, even for a damaged header's size.
  // Exactly the image: a transaction's cache holds every record it changed.
  const std::size_t needed = std::max<std::size_t>(N, kRecordPrefixSize);
  if (data_.size() < needed) data_.resize(needed, 0);
  size_ = N;
}

void TRecord::SetKeySize(std::uint16_t N) {
  const std::size_t needed = RoundUp(N, kKeyBufferStep);
  if (key_.size() < needed) key_.resize(needed, 0);
  keySize_ = N;
}

void TRecord::Clear(bool AssignAutoInc) {
  std::fill(data_.begin(), data_.end(), 0);
  if (AssignAutoInc) Put32(&data_[5], owner_->NextAutoIncValue());
  Put32(&data_[1], recordNo_);
  dirty_ = false;
}

void TRecord::LoadFrom(std::uint8_t* Source) {
  if (owner_->Encrypted()) UnscrambleTableData(Source, size_);
  std::memcpy(data_.data(), Source, size_);
  if (data_[0] == 0) Put32(&data_[1], recordNo_);
  dirty_ = false;
}

void TRecord::StoreTo(std::uint8_t* Target) {
  std::memcpy(Target, data_.data(), size_);
  if (owner_->Encrypted()) ScrambleTableData(Target, size_);
  dirty_ = false;
}

void TRecord::SetRecordNo(std::int32_t N) {
  if (N == recordNo_) return;
  recordNo_ = N;
  if (!Deleted()) Put32(&data_[1], N);
}

void TRecord::SetDeleted(bool Flag) {
  data_[0] = Flag ? 1 : 0;
  dirty_ = true;
}

std::int32_t TRecord::NextFree() const {
  return Deleted() ? Get32(&data_[1]) : 0;
}

void TRecord::SetNextFree(std::int32_t N) {
  Put32(&data_[1], N);
  dirty_ = true;
}

std::int32_t TRecord::AutoIncValue() const {
  return Get32(&data_[5]);
}

void TRecord::SetAutoIncValue(std::int32_t Value) {
  Put32(&data_[5], Value);
  dirty_ = true;
}

void TRecord::CopyFieldData(const std::uint8_t* Source) {
  if (size_ > kRecordPrefixSize) {
    std::memcpy(&data_[kRecordPrefixSize], Source + kRecordPrefixSize, size_ - kRecordPrefixSize);
  }
  dirty_ = true;
}

void TRecord::Assign(const TRecord& Other) {
  owner_ = Other.owner_;
  dirty_ = Other.dirty_;
  recordNo_ = Other.recordNo_;
  std::memcpy(data_.data(), Other.data_.data(), std::min(size_, Other.size_));
}

bool TRecord::SameData(const std::uint8_t* Image) const {
  return std::memcmp(data_.data(), Image, size_) == 0;
}

// ---------------------------------------------------------------------------
// TRecordStack

TRecordStack::TRecordStack(TDataFile* DataFile) : owner_(DataFile) {
  free_.reserve(16383);
}

std::unique_ptr<TRecord> TRecordStack::Acquire() {
  if (free_.empty()) return std::make_unique<TRecord>(owner_);
  std::unique_ptr<TRecord> record = std::move(free_.back());
  free_.pop_back();
  record->SetSize(static_cast<std::uint16_t>(owner_->RecordSize()));
  record->ResetPins();
  return record;
}

void TRecordStack::Release(std::unique_ptr<TRecord>& Record) {
  if (!Record) return;
  free_.push_back(std::move(Record));
}

void TRecordStack::Clear() {
  free_.clear();
}

// ---------------------------------------------------------------------------
// TDataFile: the record cache

// A record for RecordNo, not yet in the cache: numbered, unpinned, clean, its
// image left for the caller to fill (a read loads it whole, an append clears
// it), so that no record is cleared twice.
std::unique_ptr<TRecord> TDataFile::ObtainCacheRecord(std::int32_t RecordNo) {
  // Inside a transaction dirty records stay in the cache, which grows,
  // unless the transaction's writes are held back until its commit.
  const bool inTransaction = owner_->InTransaction();
  std::unique_ptr<TRecord> record = cache_.Obtain(
      {.MayFlush = owner_->MayFlushInTransaction(), .MayGrow = inTransaction}, [&] { return FlushRecords(false); },
      [&] { return pool_.Acquire(); });
  if (!record) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  record->recordNo_ = RecordNo;
  return record;
}

bool TDataFile::GetRecord(TRecordCursor* Cursor, std::int32_t RecordNo, TRecord*& Record,
                          TReadDirection Direction, bool ReadAhead, bool UseCursorCount) {
  Record = nullptr;
  if (RecordNo <= 0) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  const std::int32_t next = header_.NextRecordNo;
  if (RecordNo == next) {
    if (std::int64_t{RecordNo} + 1 > kRecordNumberLimit ||
        std::int64_t{RecordNo} * header_.RecordSize > kDataByteLimit) {
      RaiseEngineError(kTableFull, FileName);
    }
    std::unique_ptr<TRecord> appended = ObtainCacheRecord(RecordNo);
    appended->Clear(false);
    appended->Pin();
    Record = appended.get();
    cache_.Insert(std::move(appended));
    header_.NextRecordNo += 1;
    header_.HeaderChanged = 1;
    return true;
  }
  if (TRecord* hit = cache_.Find(RecordNo)) {
    hit->Pin();
    Record = hit;
    return true;
  }
  if (!owner_->StrictChangeDetection() && Cursor && Cursor->CheckForChanges()) return false;

  ReadRecords(RecordNo, ReadCount(Cursor, RecordNo, Direction, ReadAhead, UseCursorCount),
              Direction);

  TRecord* loaded = cache_.Find(RecordNo);
  if (!loaded) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  loaded->Pin();
  Record = loaded;
  return true;
}

std::int32_t TDataFile::ReadCount(TRecordCursor* Cursor, std::int32_t RecordNo,
                                  TReadDirection Direction, bool ReadAhead, bool UseCursorCount) {
  const std::int32_t next = header_.NextRecordNo;
  std::int32_t count = 1;
  if (ReadAhead) {
    if (UseCursorCount && Cursor) {
      count = Cursor->ReadAheadCount(Direction);
    } else {
      count = Direction == TReadDirection::Forward ? std::min(recordsPerRead_, next - RecordNo)
                                                   : std::min(recordsPerRead_, RecordNo);
    }
  }
  // Never beyond the slots that exist, never less than the record itself.
  count = Direction == TReadDirection::Forward ? std::min(count, next - RecordNo)
                                               : std::min(count, RecordNo);
  return std::max(std::min(count, kMaxReadBytes / std::max<std::int32_t>(header_.RecordSize, 1)),
                  1);
}

std::int32_t TDataFile::ReadWholeRecords(std::int32_t First, std::int32_t Count,
                                         std::vector<std::uint8_t>& Buffer) {
  const std::int32_t size = header_.RecordSize;
  if (size <= 0) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  const std::int64_t length = std::int64_t{Count} * size;
  if (Buffer.size() < static_cast<std::size_t>(length)) {
    Buffer.resize(RoundUp(static_cast<std::size_t>(length), kReadBufferStep));
  }
  const std::int32_t got =
      ReadAt(RecordPosition(First), Buffer.data(), static_cast<std::int32_t>(length), true);
  if (got < length) {
    // Records appended by an exclusive or transaction writer may still be
    // only in the cache; anything else shorter than asked is a read error.
    const bool mayBeShort = (Exclusive || owner_->InTransaction()) && owner_->DataWritten();
    if (!mayBeShort) RaiseEngineError(kReadError, FileName);
  }
  return std::max(got, 0) / size;
}

std::vector<std::uint8_t>& TDataFile::FreeRunBuffer() {
  TSteppingRun& run = steppingRun_;
  // A cursor still holding the last run keeps it; this one goes elsewhere.
  if (!run.Bytes || run.Bytes.use_count() > 1) {
    if (!run.Spare || run.Spare.use_count() > 1) {
      run.Spare = std::make_shared<std::vector<std::uint8_t>>();
    }
    std::swap(run.Bytes, run.Spare);
  }
  return *run.Bytes;
}

void TDataFile::ReadScatteredRecords(TRecordCursor* Cursor, std::int32_t RecordNo,
                                     TReadDirection Direction) {
  std::vector<std::int32_t>& numbers = scatteredNumbers_;
  Cursor->UpcomingRecords(Direction, numbers);
  const std::int32_t next = header_.NextRecordNo;
  // Cached records come from the cache. No more are taken in at once than
  // the cache keeps without pushing out the first of them again: the ones
  // the steps reach first (the list is in step order).
  std::erase_if(numbers, [&](std::int32_t N) { return N <= 0 || N >= next || cache_.Contains(N); });
  const auto room = static_cast<std::size_t>(std::max(cache_.Capacity() / 2, 1));
  if (numbers.size() > room) numbers.resize(room);
  // Read in ascending order, neighbours in one read.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  if (numbers.size() < 2 || !std::binary_search(numbers.begin(), numbers.end(), RecordNo)) return;
  const std::size_t size = static_cast<std::size_t>(header_.RecordSize);
  std::vector<std::uint8_t>& bytes = readBuffer_;
  if (bytes.size() < numbers.size() * size) {
    bytes.resize(RoundUp(numbers.size() * size, kReadBufferStep));
  }
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t end = i + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1 &&
           static_cast<std::int64_t>(end - i + 1) * header_.RecordSize <= kMaxReadBytes) {
      ++end;
    }
    const auto length = static_cast<std::int32_t>((end - i) * size);
    if (ReadAt(RecordPosition(numbers[i]), bytes.data() + i * size, length, true) < length) {
      // As for a run of neighbours: the record read alone tells.
      const bool mayBeShort = (Exclusive || owner_->InTransaction()) && owner_->DataWritten();
      if (!mayBeShort) RaiseEngineError(kReadError, FileName);
      return;
    }
    i = end;
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    std::unique_ptr<TRecord> record = ObtainCacheRecord(numbers[i]);
    record->LoadFrom(bytes.data() + i * size);
    cache_.Insert(std::move(record));
  }
}

bool TDataFile::ReadSteppingRun(TRecordCursor* Cursor, std::int32_t RecordNo,
                                TReadDirection Direction) {
  TSteppingRun& run = steppingRun_;
  run.Count = 0;
  const std::int32_t count = ReadCount(Cursor, RecordNo, Direction, true, true);
  if (count <= std::max(cache_.Capacity() / kSmallRunShare, 1)) {
    // A record apart from its neighbours, or a short run of them (the lines
    // of one document after a key search), goes into the cache as a
    // lookup's does, so that the next statement over the same records finds
    // it there; a lone record with the others the cursor is about to reach,
    // under the one change check this read has made. Long runs (scans) stay
    // beside the cache.
    if (count == 1 && Cursor != nullptr) ReadScatteredRecords(Cursor, RecordNo, Direction);
    if (!cache_.Contains(RecordNo)) ReadRecordsAhead(RecordNo, count, Direction);
    return false;
  }
  const std::int32_t first = Direction == TReadDirection::Forward ? RecordNo : RecordNo - count + 1;
  const std::int32_t whole = ReadWholeRecords(first, count, FreeRunBuffer());
  const std::size_t size = static_cast<std::size_t>(header_.RecordSize);
  // Into the form a cached record has: in clear, a live record numbered.
  std::uint8_t* bytes = run.Bytes->data();
  if (Encrypted()) {
    for (std::int32_t i = 0; i < whole; ++i) UnscrambleTableData(bytes + std::size_t(i) * size, size);
  }
  for (std::int32_t i = 0; i < whole; ++i, bytes += size) {
    if (bytes[0] == 0) Put32(bytes + 1, first + i);
  }
  run.Cached.assign(static_cast<std::size_t>(whole), 0);
  run.AnyCached = false;
  cache_.ForEachKeyIn(first, std::int64_t{first} + whole - 1, [&](std::int64_t Key) {
    run.Cached[static_cast<std::size_t>(Key - first)] = 1;
    run.AnyCached = true;
  });
  run.First = first;
  run.Count = whole;
  run.CacheChanges = cache_.Changes();
  return true;
}

std::int32_t TDataFile::SteppingRunUncachedLast(std::int32_t RecordNo) const {
  const std::ptrdiff_t place = SteppingRunIndex(RecordNo);
  if (place < 0) return RecordNo - 1;
  const TSteppingRun& run = steppingRun_;
  auto index = static_cast<std::size_t>(place);
  const auto count = static_cast<std::size_t>(run.Count);
  if (run.AnyCached) {
    while (index < count && run.Cached[index] == 0) ++index;
  } else {
    index = count;
  }
  return run.First + static_cast<std::int32_t>(index) - 1;
}

bool TDataFile::CopyRecordStepping(TRecordCursor* Cursor, std::int32_t RecordNo,
                                   TReadDirection Direction, std::uint8_t* Target,
                                   std::size_t Size) {
  if (RecordNo <= 0 || RecordNo >= header_.NextRecordNo) {
    RaiseEngineError(kRecordBuffersCorrupt, FileName);
  }
  const std::size_t size = std::min<std::size_t>(Size, static_cast<std::size_t>(header_.RecordSize));
  if (!SteppingRunHolds(RecordNo)) {
    if (const TRecord* hit = cache_.Find(RecordNo)) {
      std::memcpy(Target, hit->Data(), std::min<std::size_t>(size, hit->Size()));
      return true;
    }
    if (!owner_->StrictChangeDetection() && Cursor && Cursor->CheckForChanges()) return false;
    if (!ReadSteppingRun(Cursor, RecordNo, Direction)) {
      const TRecord* loaded = cache_.Find(RecordNo);
      if (!loaded) RaiseEngineError(kRecordBuffersCorrupt, FileName);
      std::memcpy(Target, loaded->Data(), std::min<std::size_t>(size, loaded->Size()));
      return true;
    }
    if (!SteppingRunHolds(RecordNo)) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  }
  const TSteppingRun& run = steppingRun_;
  const std::size_t index = static_cast<std::size_t>(SteppingRunIndex(RecordNo));
  if (run.AnyCached && run.Cached[index]) {
    const TRecord* hit = cache_.Find(RecordNo);
    if (!hit) RaiseEngineError(kRecordBuffersCorrupt, FileName);
    std::memcpy(Target, hit->Data(), std::min<std::size_t>(size, hit->Size()));
    return true;
  }
  std::memcpy(Target, run.Bytes->data() + index * static_cast<std::size_t>(header_.RecordSize),
              size);
  return true;
}

void TDataFile::ReadRecords(std::int32_t RecordNo, std::int32_t Count, TReadDirection Direction) {
  const std::int32_t size = header_.RecordSize;
  if (size <= 0) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  const std::int32_t first = Direction == TReadDirection::Forward ? RecordNo : RecordNo - Count + 1;
  const TReadWindow::TScope window =
      readWindow_.Open(RecordPosition(first), std::int64_t{Count} * size);
  const std::int32_t whole = ReadWholeRecords(first, Count, readBuffer_);

  // From the far end toward RecordNo, so that RecordNo ends at the chain's head.
  auto take = [&](std::int32_t index) {
    const std::int32_t number = first + index;
    std::uint8_t* bytes = readBuffer_.data() + std::size_t(index) * size;
    if (TRecord* cached = cache_.Find(number)) {
      if (!cached->dirty_ && cached->pins_ == 0) cached->LoadFrom(bytes);
      return;
    }
    std::unique_ptr<TRecord> record = ObtainCacheRecord(number);
    record->LoadFrom(bytes);
    cache_.Insert(std::move(record));
  };
  if (Direction == TReadDirection::Forward) {
    for (std::int32_t i = whole - 1; i >= 0; --i) take(i);
  } else {
    // Backward reads end with RecordNo; only whole records from the start count.
    for (std::int32_t i = 0; i < whole; ++i) take(i);
  }
}

void TDataFile::ReadRecordsAhead(std::int32_t RecordNo, std::int32_t Count,
                                 TReadDirection Direction) {
  const std::int32_t size = header_.RecordSize;
  if (size <= 0) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  const bool forward = Direction == TReadDirection::Forward;
  const std::int32_t first = forward ? RecordNo : RecordNo - Count + 1;
  const TReadWindow::TScope window =
      readWindow_.Open(RecordPosition(first), std::int64_t{Count} * size);
  const std::int32_t whole = ReadWholeRecords(first, Count, readBuffer_);
  // Every unit is taken before any goes in, so that none of them pushes out
  // another; in step order, RecordNo first.
  std::vector<std::unique_ptr<TRecord>>& fresh = aheadRecords_;
  fresh.clear();
  for (std::int32_t step = 0; step < whole; ++step) {
    const std::int32_t index = forward ? step : whole - 1 - step;
    const std::int32_t number = first + index;
    std::uint8_t* bytes = readBuffer_.data() + std::size_t(index) * size;
    if (TRecord* cached = cache_.Find(number)) {
      if (!cached->dirty_ && cached->pins_ == 0) cached->LoadFrom(bytes);
      continue;
    }
    fresh.push_back(ObtainCacheRecord(number));
    fresh.back()->LoadFrom(bytes);
  }
  // RecordNo as the most recently used; the records read ahead at the other
  // end, the farthest last, so that those the steps never reach go first.
  for (std::unique_ptr<TRecord>& record : fresh) {
    if (record->recordNo_ == RecordNo) {
      cache_.Insert(std::move(record));
    } else {
      cache_.InsertOldest(std::move(record));
    }
  }
  fresh.clear();
}

void TDataFile::ReleaseRecord(TRecord* Record) {
  if (Record) Record->Unpin();
}

bool TDataFile::NewRecord(TRecordCursor* Cursor, TRecord*& Record) {
  if (!GetRecord(Cursor, FirstFreeRecord(), Record)) return false;
  SetFreeListHead(Record->NextFree());
  return true;
}

void TDataFile::AppendRecords(std::uint8_t* Images, std::int32_t Count) {
  if (Count <= 0) return;
  const std::int32_t first = header_.NextRecordNo;
  const std::int64_t last = std::int64_t{first} + Count - 1;
  const std::int64_t size = header_.RecordSize;
  const std::int64_t length = std::int64_t{Count} * size;
  if (first <= 0 || size <= 0 || length > INT32_MAX) {
    RaiseEngineError(kRecordBuffersCorrupt, FileName);
  }
  // The limits an append one record at a time checks, for the last one.
  if (last + 1 > kRecordNumberLimit || last * size > kDataByteLimit) {
    RaiseEngineError(kTableFull, FileName);
  }
  for (std::int32_t i = 0; i < Count; ++i) {
    std::uint8_t* image = Images + i * size;
    image[0] = 0;
    Put32(image + 1, first + i);
    if (header_.Encrypted != 0) ScrambleTableData(image, static_cast<std::uint32_t>(size));
  }
  WriteAt(RecordPosition(first), Images, static_cast<std::int32_t>(length));
  owner_->SetDataWritten();
  header_.NextRecordNo = static_cast<std::int32_t>(last + 1);
  header_.HeaderChanged = 1;
}

void TDataFile::DeleteRecord(TRecord* Record) {
  Record->SetDeleted(true);
  const std::int32_t first = FirstFreeRecord();
  Record->SetNextFree(first == header_.NextRecordNo ? 0 : first);
  SetFreeListHead(Record->RecordNo());
}

std::int32_t TDataFile::FirstFreeRecord() const {
  if (header_.FreeListHead == 0 || !owner_->HasPrimaryIndex()) return header_.NextRecordNo;
  return header_.FreeListHead;
}

void TDataFile::SetFreeListHead(std::int32_t RecordNo) {
  if (header_.FreeListHead == RecordNo) return;
  header_.FreeListHead = RecordNo;
  header_.HeaderChanged = 1;
}

bool TDataFile::FlushRecords(bool FlushToDisk) {
  const std::int32_t size = header_.RecordSize;
  std::vector<TRecord*> pending;
  cache_.CollectDirty(pending, [&](std::int64_t RecordNo) {
    return !readWindow_.Overlaps(RecordPosition(static_cast<std::int32_t>(RecordNo)), size);
  });
  return TRecordCache::WriteBack(
      pending, {.KeyStep = 1, .UnitBytes = static_cast<std::size_t>(size)}, writeBuffer_,
      [](TRecord& Record, std::uint8_t* Target) { Record.StoreTo(Target); },
      [&](std::int64_t First, const std::uint8_t* Bytes, std::size_t Length) {
        WriteAt(RecordPosition(static_cast<std::int32_t>(First)), Bytes,
                static_cast<std::int32_t>(Length));
        owner_->SetDataWritten();
      },
      [&] { FlushIfForced(FlushToDisk); });
}

void TDataFile::DropRecords() {
  DropSteppingRun();
  cache_.DropAll([&](std::unique_ptr<TRecord> Record) { pool_.Release(Record); });
}

void TDataFile::TrimCache() {
  // Highest numbers first; records still to be written or held stay.
  cache_.Trim(NormalCacheCapacity(),
              [&](std::unique_ptr<TRecord> Record) { pool_.Release(Record); });
}

}  // namespace norvik
