#pragma once

// Sets of record numbers of one table, one bit per record slot, and the
// process-wide pool that recycles them.
//
// Record r is bit (r-1) mod 32 of word (r-1) div 32. Bits past Size in the
// last word may hold anything; every count and search stops at Size. The
// buffer grows in 1024-byte steps and only shrinks to nothing, so resizing
// during repeated filter evaluation does not reallocate.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace norvik {

// Set bits of Pairs 64-bit words at Words, counted in registers without the
// processor's population count instruction (the form used where it lacks one).
std::int32_t CountWordPairsPortable(const std::uint32_t* Words, std::int32_t Pairs);

class TRecordsBitmap {
 public:
  TRecordsBitmap() = default;

  // Covers records 1..Count. Bits of records that stay are kept; bits added
  // by growing are undefined until set, cleared or overwritten. 0 frees the
  // buffer.
  void SetSize(std::int32_t Count);
  std::int32_t Size() const { return size_; }
  std::int32_t Capacity() const { return wordCount_ * 32; }
  std::int32_t WordCount() const { return wordCount_; }
  std::int32_t BufferSize() const { return static_cast<std::int32_t>(words_.size() * 4); }

  // Record numbers are not checked: callers keep them within 1..Size.
  bool GetBit(std::int32_t RecordNo) const {
    return (words_[Word(RecordNo)] >> Bit(RecordNo)) & 1u;
  }
  void SetBit(std::int32_t RecordNo) { words_[Word(RecordNo)] |= 1u << Bit(RecordNo); }
  void ClearBit(std::int32_t RecordNo) { words_[Word(RecordNo)] &= ~(1u << Bit(RecordNo)); }

  // Set bits among records 1..Size.
  std::int32_t CountSet() const;
  // Set bits among records 1..N-1 (0 for N below 2).
  std::int32_t CountSetBefore(std::int32_t N) const;

  // From the record after RecordNo upward to Size: each set bit found moves
  // RecordNo onto it and raises Counter by one; true once Count are found.
  // Otherwise false, RecordNo on the last set bit found (unchanged when none).
  // Found, when given, receives how many were found.
  bool FindNext(std::int32_t& RecordNo, std::int32_t Count, std::int32_t& Counter,
                std::int32_t* Found = nullptr) const {
    // A scan's step: the very next record is set.
    if (Count == 1 && RecordNo >= 0 && RecordNo < size_ && GetBit(RecordNo + 1)) {
      ++RecordNo;
      ++Counter;
      if (Found) *Found = 1;
      return true;
    }
    return SearchNext(RecordNo, Count, Counter, Found);
  }
  // The mirror image: from RecordNo-1 down to 1, Counter lowered per find.
  bool FindPrior(std::int32_t& RecordNo, std::int32_t Count, std::int32_t& Counter,
                 std::int32_t* Found = nullptr) const {
    if (Count == 1 && RecordNo > 1 && RecordNo <= size_ + 1 && GetBit(RecordNo - 1)) {
      --RecordNo;
      --Counter;
      if (Found) *Found = 1;
      return true;
    }
    return SearchPrior(RecordNo, Count, Counter, Found);
  }
  // Set bits in a row from RecordNo on (upward, or downward when not
  // Forward), RecordNo included, at most Limit; the run ends at 1 and Size.
  std::int32_t CountRun(std::int32_t RecordNo, std::int32_t Limit, bool Forward) const;

  // Word by word over this bitmap's words; Other needs at least as many.
  void AndWith(const TRecordsBitmap& Other);
  void OrWith(const TRecordsBitmap& Other);
  void Invert();
  void ClearAll();
  void SetAll();
  // Size and the whole buffer of Other.
  void Assign(const TRecordsBitmap& Other);

 private:
  static std::size_t Word(std::int32_t RecordNo) {
    return static_cast<std::size_t>(RecordNo - 1) / 32;
  }
  static unsigned Bit(std::int32_t RecordNo) { return static_cast<unsigned>(RecordNo - 1) % 32; }
  void EnsureBuffer(std::size_t Words);
  bool SearchNext(std::int32_t& RecordNo, std::int32_t Count, std::int32_t& Counter,
                  std::int32_t* Found) const;
  bool SearchPrior(std::int32_t& RecordNo, std::int32_t Count, std::int32_t& Counter,
                   std::int32_t* Found) const;

  std::vector<std::uint32_t> words_;
  std::int32_t size_ = 0;
  std::int32_t wordCount_ = 0;
};

// Freed bitmaps kept for reuse; usable from any thread.
class TRecordsBitmapStack {
 public:
  TRecordsBitmapStack();
  ~TRecordsBitmapStack();

  // The most recently pooled bitmap, cleared, or a new one.
  std::unique_ptr<TRecordsBitmap> Acquire();
  // Pools the bitmap and empties the pointer; an empty pointer is ignored.
  void Release(std::unique_ptr<TRecordsBitmap>& Bitmap);
  // Frees every pooled bitmap.
  void Clear();
  std::size_t PooledCount();

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<TRecordsBitmap>> free_;
};

// The process's bitmap pool.
std::unique_ptr<TRecordsBitmap> AcquireRecordsBitmap();
void ReleaseRecordsBitmap(std::unique_ptr<TRecordsBitmap>& Bitmap);

}  // namespace norvik
