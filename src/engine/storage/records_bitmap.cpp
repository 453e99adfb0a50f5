/*
 * Counts, searches and combines sets of record numbers a 32-bit word at a time, and recycles the
 * bitmaps through one mutex-guarded pool for the process. Counts and searches mask off bits beyond
 * the range asked for, because bits past the size keep whatever they held. SearchNext and
 * SearchPrior take over when the inline one-record step in the header does not apply, and move the
 * caller's position and counter only for finds. A bitmap taken from the pool has to be sized
 * before use; given back, it keeps its buffer for the next user.
 */
#include "engine/storage/records_bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace norvik {

// Set bits of Pairs 64-bit words read from Words (two 32-bit words each; the
// order of the halves does not matter to a count). Without the processor's
// population count the compiler calls a library routine per word, so the
// portable form counts in registers: per word down to byte counts, summed
// over up to 31 words (at most 248 a byte) before one fold.
std::int32_t CountWordPairsPortable(const std::uint32_t* Words, std::int32_t Pairs) {
  constexpr std::uint64_t k1 = 0x5555555555555555ull;
  constexpr std::uint64_t k2 = 0x3333333333333333ull;
  constexpr std::uint64_t k4 = 0x0F0F0F0F0F0F0F0Full;
  constexpr std::uint64_t kBytes = 0x00FF00FF00FF00FFull;
  std::int64_t count = 0;
  std::int32_t p = 0;
  while (p < Pairs) {
    // A 32nd word could bring a byte to 256 and carry into its neighbour.
    const std::int32_t end = std::min(Pairs, p + 31);
    std::uint64_t bytes = 0;
    for (; p < end; ++p) {
      std::uint64_t x;
      // Copied rather than cast, since Words is only sure to be aligned for 32-bit access.
      std::memcpy(&x, Words + 2 * static_cast<std::ptrdiff_t>(p), sizeof x);
      // Each bit pair becomes its own count: binary 11 turns into 3 - 1 = 2, and 10 into 2 - 1 =
      // 1.
      x -= (x >> 1) & k1;
      x = (x & k2) + ((x >> 2) & k2);
      // Two nibbles of at most 4 add up to at most 8, which still fits a nibble, so one mask after
      // the addition is enough.
      bytes += (x + (x >> 4)) & k4;
    }
    // Bytes are paired into four 16-bit lanes of at most 496; the multiplication then gathers
    // their sum, at most 1984, in the top lane.
    const std::uint64_t halves = (bytes & kBytes) + ((bytes >> 8) & kBytes);
    count += static_cast<std::int64_t>((halves * 0x0001000100010001ull) >> 48);
  }
  return static_cast<std::int32_t>(count);
}

namespace {

constexpr std::size_t kWordsPerStep = 1024 / 4;
constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

#if defined(__GNUC__) && defined(__x86_64__)
// The attribute confines the instruction to this function, so the rest of the program still runs
// on processors without it.
__attribute__((target("popcnt"))) std::int32_t CountPairsPopcnt(const std::uint32_t* Words,
                                                                std::int32_t Pairs) {
  std::int64_t count = 0;
  for (std::int32_t p = 0; p < Pairs; ++p) {
    std::uint64_t x;
    std::memcpy(&x, Words + 2 * static_cast<std::ptrdiff_t>(p), sizeof x);
    count += __builtin_popcountll(x);
  }
  return static_cast<std::int32_t>(count);
}

std::int32_t CountPairs(const std::uint32_t* Words, std::int32_t Pairs) {
  static const bool Hardware = __builtin_cpu_supports("popcnt");
  return Hardware ? CountPairsPopcnt(Words, Pairs) : CountWordPairsPortable(Words, Pairs);
}
#else
std::int32_t CountPairs(const std::uint32_t* Words, std::int32_t Pairs) {
  return CountWordPairsPortable(Words, Pairs);
}
#endif

}  // namespace

void TRecordsBitmap::EnsureBuffer(std::size_t Words) {
  // Rounds up to whole steps of 256 words: 1 word gives 256, 257 give 512.
  const std::size_t rounded = (Words + kWordsPerStep - 1) / kWordsPerStep * kWordsPerStep;
  if (words_.size() < rounded) words_.resize(rounded, 0);
}

void TRecordsBitmap::SetSize(std::int32_t Count) {
  if (Count == size_) return;
  if (Count <= 0) {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint32_t>().swap(words_);
    size_ = 0;
    wordCount_ = 0;
    return;
  }
  size_ = Count;
  wordCount_ = (Count + 31) / 32;
  // Shrinking leaves the buffer alone, so the bits of dropped records reappear if the size grows
  // again.
  EnsureBuffer(static_cast<std::size_t>(wordCount_));
}

std::int32_t TRecordsBitmap::CountSet() const {
  return CountSetBefore(size_ + 1);
}

std::int32_t TRecordsBitmap::CountSetBefore(std::int32_t N) const {
  const std::int32_t last = std::min(N - 1, size_);  // records 1..last
  if (last < 1) return 0;
  // For last = 100 there are 3 full words: one pair, the odd word 2, and the low 4 bits of word 3.
  const std::int32_t fullWords = last / 32;
  std::int32_t count = CountPairs(words_.data(), fullWords / 2);
  if (fullWords % 2) count += std::popcount(words_[fullWords - 1]);
  const std::int32_t rest = last % 32;
  // With no rest the word must not be read: it can lie past the end of the buffer.
  if (rest) count += std::popcount(words_[fullWords] & ((1u << rest) - 1));
  return count;
}

bool TRecordsBitmap::SearchNext(std::int32_t& RecordNo, std::int32_t Count, std::int32_t& Counter,
                                std::int32_t* Found) const {
  // Word at a time: the bits from r upward, cut at Size, are counted at once;
  // only the word holding the Count-th find is searched bit by bit.
  std::int32_t found = 0;
  // 64 bits wide, because stepping a word beyond a size near the 32-bit limit would overflow. A
  // negative start counts as 0.
  std::int64_t r = std::int64_t{std::max(RecordNo, 0)} + 1;
  while (found < Count && r <= size_) {
    const auto at = static_cast<std::int32_t>(r);
    const unsigned bit = Bit(at);
    // With a size of 40 and r at 35, bit is 2 and span is min(30, 6) = 6, so the mask keeps
    // records 35 to 40.
    const auto span = static_cast<unsigned>(std::min<std::int64_t>(32 - bit, size_ - r + 1));
    std::uint32_t word = words_[Word(at)] >> bit;
    if (span < 32) word &= (1u << span) - 1;
    const std::int32_t need = Count - found;
    if (word == 0) {
      // If records remain, r is now on the first bit of a word, which the whole-word loop below
      // relies on.
      r += span;
      // Whole empty words inside the size go in a tight loop: a mostly
      // empty bitmap (the record locks of a table) is passed over fast.
      while (r + 31 <= size_ && words_[Word(static_cast<std::int32_t>(r))] == 0) r += 32;
      continue;
    }
    if (need == 1) {
      ++found;
      ++Counter;
      RecordNo = at + std::countr_zero(word);
      break;
    }
    const std::int32_t bits = std::popcount(word);
    if (bits < need) {
      if (bits > 0) {
        found += bits;
        Counter += bits;
        // The position goes to the highest find so far, so it is right even if the search ends
        // short of Count.
        RecordNo = at + 31 - std::countl_zero(word);
      }
      r += span;
      continue;
    }
    // Drops the lowest set bit need - 1 times. For word 10110 and need 2, bit 1 goes and bit 2 is
    // the answer.
    for (std::int32_t i = 1; i < need; ++i) word &= word - 1;
    found += need;
    Counter += need;
    RecordNo = at + std::countr_zero(word);
  }
  if (Found) *Found = found;
  // A Count of 0 moves nothing and gives true.
  return found == Count;
}

bool TRecordsBitmap::SearchPrior(std::int32_t& RecordNo, std::int32_t Count,
                                 std::int32_t& Counter, std::int32_t* Found) const {
  std::int32_t found = 0;
  // A position beyond the size starts at the last record, so stray bits past it are not found.
  std::int32_t r = std::min(RecordNo - 1, size_);
  while (found < Count && r >= 1) {
    const unsigned bit = Bit(r);
    const std::int32_t first = r - static_cast<std::int32_t>(bit);  // record of bit 0
    std::uint32_t word = words_[Word(r)];
    // Keeps the bits up to r: for bit 2 the mask is 8 - 1 = 7.
    if (bit < 31) word &= (2u << bit) - 1;
    const std::int32_t need = Count - found;
    if (word == 0) {
      // Lands on bit 31 of the word before, or on 0, which ends the loop.
      r = first - 1;
      continue;
    }
    if (need == 1) {
      ++found;
      --Counter;
      RecordNo = first + 31 - std::countl_zero(word);
      break;
    }
    const std::int32_t bits = std::popcount(word);
    if (bits < need) {
      if (bits > 0) {
        found += bits;
        Counter -= bits;
        RecordNo = first + std::countr_zero(word);
      }
      r = first - 1;
      continue;
    }
    // Going down, the nearest records are the high bits, so those are dropped first.
    for (std::int32_t i = 1; i < need; ++i) word &= ~(0x80000000u >> std::countl_zero(word));
    found += need;
    Counter -= need;
    RecordNo = first + 31 - std::countl_zero(word);
  }
  if (Found) *Found = found;
  return found == Count;
}

std::int32_t TRecordsBitmap::CountRun(std::int32_t RecordNo, std::int32_t Limit,
                                      bool Forward) const {
  std::int32_t count = 0;
  std::int32_t r = RecordNo;
  // A start outside 1..Size gives 0.
  while (count < Limit && r >= 1 && r <= size_) {
    const unsigned bit = Bit(r);
    const std::uint32_t word = words_[Word(r)];
    std::int32_t run;
    std::int32_t span;  // bits of the word left in the direction, within 1..Size
    if (Forward) {
      span = std::min<std::int32_t>(32 - static_cast<std::int32_t>(bit), size_ - r + 1);
      // Ones past the size may continue the run in the word; span cuts them off.
      run = std::min(std::countr_one(word >> bit), span);
    } else {
      span = static_cast<std::int32_t>(bit) + 1;
      // The shift brings the bit of r to the top, so leading ones are the records going down from
      // it.
      run = std::min(std::countl_one(word << (31 - bit)), span);
    }
    count += run;
    // A run shorter than the span has met a clear bit; a full one may go on in the next word.
    if (run < span) break;
    r += Forward ? span : -span;
  }
  // Runs are added by the word, so count can overshoot: with a Limit of 10, a full word gives 32.
  return std::min(count, Limit);
}

void TRecordsBitmap::AndWith(const TRecordsBitmap& Other) {
  for (std::int32_t w = 0; w < wordCount_; ++w) words_[w] &= Other.words_[w];
}

void TRecordsBitmap::OrWith(const TRecordsBitmap& Other) {
  for (std::int32_t w = 0; w < wordCount_; ++w) words_[w] |= Other.words_[w];
}

void TRecordsBitmap::Invert() {
  // Bits past the size are flipped too, so they may be set afterwards.
  for (std::int32_t w = 0; w < wordCount_; ++w) words_[w] = ~words_[w];
}

void TRecordsBitmap::ClearAll() {
  // Clears the whole buffer, not just the words in use, so a pooled bitmap stays clear when it is
  // sized up again.
  std::fill(words_.begin(), words_.end(), 0u);
}

void TRecordsBitmap::SetAll() {
  std::fill(words_.begin(), words_.end(), kAllOnes);
}

void TRecordsBitmap::Assign(const TRecordsBitmap& Other) {
  if (this == &Other) return;
  if (Other.size_ == 0) {
    SetSize(0);
    return;
  }
  // This buffer may stay longer than the other's; words beyond the copied ones keep their old
  // bits.
  EnsureBuffer(Other.words_.size());
  std::copy(Other.words_.begin(), Other.words_.end(), words_.begin());
  size_ = Other.size_;
  wordCount_ = Other.wordCount_;
}

TRecordsBitmapStack::TRecordsBitmapStack() {
  // Up to 512 pooled bitmaps, Release does not allocate while it holds the lock.
  free_.reserve(512);
}

TRecordsBitmapStack::~TRecordsBitmapStack() = default;

std::unique_ptr<TRecordsBitmap> TRecordsBitmapStack::Acquire() {
  std::lock_guard guard(lock_);
  if (free_.empty()) return std::make_unique<TRecordsBitmap>();
  std::unique_ptr<TRecordsBitmap> bitmap = std::move(free_.back());
  free_.pop_back();
  // Only the bits are reset: the size is still that of the last user.
  bitmap->ClearAll();
  return bitmap;
}

void TRecordsBitmapStack::Release(std::unique_ptr<TRecordsBitmap>& Bitmap) {
  if (!Bitmap) return;
  std::lock_guard guard(lock_);
  // The move also leaves the caller's pointer empty, so it cannot be pooled twice through it.
  free_.push_back(std::move(Bitmap));
}

void TRecordsBitmapStack::Clear() {
  std::lock_guard guard(lock_);
  free_.clear();
}

std::size_t TRecordsBitmapStack::PooledCount() {
  std::lock_guard guard(lock_);
  return free_.size();
}

namespace {

TRecordsBitmapStack& ProcessBitmapStack() {
  // Built on first use, which the language makes safe when several threads arrive together.
  static TRecordsBitmapStack stack;
  return stack;
}

}  // namespace

std::unique_ptr<TRecordsBitmap> AcquireRecordsBitmap() {
  return ProcessBitmapStack().Acquire();
}

void ReleaseRecordsBitmap(std::unique_ptr<TRecordsBitmap>& Bitmap) {
  ProcessBitmapStack().Release(Bitmap);
}

}  // namespace norvik
