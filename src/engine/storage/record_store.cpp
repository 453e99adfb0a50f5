#include "engine/storage/record_store.h"

#include <algorithm>
#include <cstring>

#include "engine/storage/data_file.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/scramble.h"

namespace norvik {
namespace {

constexpr std::size_t kRecordBufferStep = 510;
constexpr std::size_t kKeyBufferStep = 127;
constexpr std::size_t kReadBufferStep = 32767;
constexpr std::int32_t kRecordNumberLimit = 100000000;
constexpr std::int64_t kDataByteLimit = 2000000000;
constexpr std::int32_t kTransactionCacheGrowth = 255;
// No read-ahead a cursor asks for reads more than this at once.
constexpr std::int32_t kMaxReadBytes = 1 << 26;
// The most recent records looked at before the binary search.
constexpr int kRecentLookups = 4;

void Put32(std::uint8_t* P, std::int32_t V) {
  PutLittleEndian(P, V);
}
std::int32_t Get32(const std::uint8_t* P) {
  return GetLittleEndian<std::int32_t>(P);
}

std::size_t RoundUp(std::size_t N, std::size_t Step) {
  return (N + Step - 1) / Step * Step;
}

bool ByNumber(const std::unique_ptr<TRecord>& Record, std::int32_t RecordNo) {
  return Record->RecordNo() < RecordNo;
}

}  // namespace

// ---------------------------------------------------------------------------
// TRecord

TRecord::TRecord(TDataFile* DataFile) : owner_(DataFile) {
  SetSize(static_cast<std::uint16_t>(DataFile->RecordSize()));
}

void TRecord::SetSize(std::uint16_t N) {
  // The prefix is always addressable, even for a damaged header's size.
  const std::size_t needed =
      RoundUp(std::max<std::size_t>(N, kRecordPrefixSize), kRecordBufferStep);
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
  record->Clear(false);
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

void TDataFile::LinkAtHead(TRecord* Record) {
  Record->older_ = newest_;
  Record->newer_ = nullptr;
  if (newest_) newest_->newer_ = Record;
  newest_ = Record;
  if (!oldest_) oldest_ = Record;
}

void TDataFile::Unlink(TRecord* Record) {
  if (Record->newer_) {
    Record->newer_->older_ = Record->older_;
  } else {
    newest_ = Record->older_;
  }
  if (Record->older_) {
    Record->older_->newer_ = Record->newer_;
  } else {
    oldest_ = Record->newer_;
  }
  Record->older_ = Record->newer_ = nullptr;
}

TRecord* TDataFile::FindCached(std::int32_t RecordNo) {
  TRecord* hit = nullptr;
  TRecord* recent = newest_;
  for (int i = 0; i < kRecentLookups && recent; ++i, recent = recent->older_) {
    if (recent->recordNo_ == RecordNo) {
      hit = recent;
      break;
    }
  }
  if (!hit) {
    auto it = std::lower_bound(cache_.begin(), cache_.end(), RecordNo, ByNumber);
    if (it == cache_.end() || (*it)->recordNo_ != RecordNo) return nullptr;
    hit = it->get();
  }
  if (hit != newest_) {
    Unlink(hit);
    LinkAtHead(hit);
  }
  return hit;
}

TRecord* TDataFile::FindVictim() {
  for (TRecord* record = oldest_; record; record = record->newer_) {
    if (!record->dirty_ && record->pins_ == 0) return record;
  }
  return nullptr;
}

std::unique_ptr<TRecord> TDataFile::ObtainCacheRecord(std::int32_t RecordNo) {
  auto fresh = [&] {
    std::unique_ptr<TRecord> record = pool_.Acquire();
    record->recordNo_ = RecordNo;
    record->Clear(false);
    LinkAtHead(record.get());
    return record;
  };
  if (static_cast<std::int32_t>(cache_.size()) < cacheCapacity_) return fresh();

  TRecord* victim = FindVictim();
  if (!victim && !owner_->InTransaction() && FlushRecords(false)) victim = FindVictim();
  if (victim) {
    auto it = std::lower_bound(cache_.begin(), cache_.end(), victim->recordNo_, ByNumber);
    if (it == cache_.end() || it->get() != victim)
      RaiseEngineError(kRecordBuffersCorrupt, FileName);
    std::unique_ptr<TRecord> record = std::move(*it);
    cache_.erase(it);
    Unlink(victim);
    LinkAtHead(victim);
    victim->recordNo_ = RecordNo;
    victim->Clear(false);
    return record;
  }
  // Inside a transaction dirty records must stay: the cache grows instead.
  if (!owner_->InTransaction()) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  cacheCapacity_ += kTransactionCacheGrowth;
  return fresh();
}

void TDataFile::InsertSorted(std::unique_ptr<TRecord> Record) {
  auto it = std::lower_bound(cache_.begin(), cache_.end(), Record->recordNo_, ByNumber);
  cache_.insert(it, std::move(Record));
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
    appended->Pin();
    Record = appended.get();
    InsertSorted(std::move(appended));
    header_.NextRecordNo += 1;
    header_.HeaderChanged = 1;
    return true;
  }
  if (TRecord* hit = FindCached(RecordNo)) {
    hit->Pin();
    Record = hit;
    return true;
  }
  if (!owner_->StrictChangeDetection() && Cursor && Cursor->CheckForChanges()) return false;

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
  count =
      std::max(std::min(count, kMaxReadBytes / std::max<std::int32_t>(header_.RecordSize, 1)), 1);
  ReadRecords(RecordNo, count, Direction);

  TRecord* loaded = FindCached(RecordNo);
  if (!loaded) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  loaded->Pin();
  Record = loaded;
  return true;
}

void TDataFile::ReadRecords(std::int32_t RecordNo, std::int32_t Count, TReadDirection Direction) {
  const std::int32_t size = header_.RecordSize;
  if (size <= 0) RaiseEngineError(kRecordBuffersCorrupt, FileName);
  const std::int32_t first = Direction == TReadDirection::Forward ? RecordNo : RecordNo - Count + 1;
  const std::int64_t position = RecordPosition(first);
  const std::int64_t length = std::int64_t{Count} * size;
  if (readBuffer_.size() < static_cast<std::size_t>(length)) {
    readBuffer_.resize(RoundUp(static_cast<std::size_t>(length), kReadBufferStep));
  }

  struct WindowGuard {
    TDataFile& file;
    ~WindowGuard() { file.readWindowStart_ = file.readWindowLength_ = 0; }
  } guard{*this};
  readWindowStart_ = position;
  readWindowLength_ = length;

  const std::int32_t got =
      ReadAt(position, readBuffer_.data(), static_cast<std::int32_t>(length), true);
  if (got < length) {
    // Records appended by an exclusive or transaction writer may still be
    // only in the cache; anything else shorter than asked is a read error.
    const bool mayBeShort = (Exclusive || owner_->InTransaction()) && owner_->DataWritten();
    if (!mayBeShort) RaiseEngineError(kReadError, FileName);
  }
  const std::int32_t whole = got / size;

  // From the far end toward RecordNo, so that RecordNo ends at the chain's head.
  auto take = [&](std::int32_t index) {
    const std::int32_t number = first + index;
    std::uint8_t* bytes = readBuffer_.data() + std::size_t(index) * size;
    auto it = std::lower_bound(cache_.begin(), cache_.end(), number, ByNumber);
    if (it != cache_.end() && (*it)->recordNo_ == number) {
      TRecord* cached = it->get();
      if (!cached->dirty_ && cached->pins_ == 0) cached->LoadFrom(bytes);
      Unlink(cached);
      LinkAtHead(cached);
      return;
    }
    std::unique_ptr<TRecord> record = ObtainCacheRecord(number);
    record->LoadFrom(bytes);
    InsertSorted(std::move(record));
  };
  if (Direction == TReadDirection::Forward) {
    for (std::int32_t i = whole - 1; i >= 0; --i) take(i);
  } else {
    // Backward reads end with RecordNo; only whole records from the start count.
    for (std::int32_t i = 0; i < whole; ++i) take(i);
  }
}

void TDataFile::ReleaseRecord(TRecord* Record) {
  if (Record) Record->Unpin();
}

bool TDataFile::NewRecord(TRecordCursor* Cursor, TRecord*& Record) {
  if (!GetRecord(Cursor, FirstFreeRecord(), Record)) return false;
  SetFreeListHead(Record->NextFree());
  return true;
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
  for (const auto& record : cache_) {
    if (!record->dirty_ || record->pins_ > 0) continue;
    const std::int64_t position = RecordPosition(record->recordNo_);
    const bool inWindow = readWindowLength_ > 0 && position + size > readWindowStart_ &&
                          position < readWindowStart_ + readWindowLength_;
    if (!inWindow) pending.push_back(record.get());
  }
  if (pending.empty()) return false;

  for (std::size_t begin = 0; begin < pending.size();) {
    std::size_t end = begin + 1;
    while (end < pending.size() && pending[end]->recordNo_ == pending[end - 1]->recordNo_ + 1) {
      ++end;
    }
    const std::size_t bytes = (end - begin) * static_cast<std::size_t>(size);
    if (writeBuffer_.size() < bytes) writeBuffer_.resize(RoundUp(bytes, kReadBufferStep));
    for (std::size_t i = begin; i < end; ++i) {
      pending[i]->StoreTo(writeBuffer_.data() + (i - begin) * size);
    }
    try {
      WriteAt(RecordPosition(pending[begin]->recordNo_), writeBuffer_.data(),
              static_cast<std::int32_t>(bytes));
      FlushIfForced(FlushToDisk);
    } catch (...) {
      // What did not reach the file stays to be written.
      for (std::size_t i = begin; i < pending.size(); ++i) pending[i]->dirty_ = true;
      throw;
    }
    owner_->SetDataWritten();
    begin = end;
  }
  return true;
}

void TDataFile::DropRecords() {
  for (auto& record : cache_) {
    record->older_ = record->newer_ = nullptr;
    pool_.Release(record);
  }
  cache_.clear();
  newest_ = oldest_ = nullptr;
}

void TDataFile::TrimCache() {
  const std::int32_t capacity = NormalCacheCapacity();
  // Highest numbers first; records still to be written or held stay.
  for (std::size_t i = cache_.size(); i > 0 && static_cast<std::int32_t>(cache_.size()) > capacity;
       --i) {
    TRecord* record = cache_[i - 1].get();
    if (record->dirty_ || record->pins_ > 0) continue;
    Unlink(record);
    pool_.Release(cache_[i - 1]);
    cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(i - 1));
  }
  cacheCapacity_ = capacity;
}

}  // namespace norvik
