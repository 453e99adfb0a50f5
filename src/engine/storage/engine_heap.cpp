#include "engine/storage/engine_heap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/storage/engine_errors.h"

namespace norvik {

namespace {

// Each block carries its size in front of the caller's bytes, so frees and
// reallocations can keep the byte counter exact. The header keeps the
// caller's part aligned like any malloc result.
constexpr std::size_t kBlockHeaderSize = alignof(std::max_align_t);
static_assert(kBlockHeaderSize >= sizeof(std::size_t));

// Compact on every 1020th reallocation or free.
constexpr int kCompactionRhythm = 1020;
// A compaction hands memory back only when the engine's live bytes fell this
// far, and to half or less, below their highest level seen since the last
// hand-back: each one walks the whole heap and unmaps its free pages one
// system call each (a flush of every core's address cache), which neither a
// table's steady use of pooled buffers nor a commit's trim of the caches it
// grew (which the next transaction grows again) repays.
constexpr std::int64_t kTrimSlack = std::int64_t{1} << 20;
// Nor does it pay for a process that opens and closes tables over and over
// (a statement per report line, each closing its tables): after a hand-back
// the next waits this many compactions, so its cost is spread over at least
// that much work, unless the live bytes fell by kPromptTrim or more. The
// memory kept meanwhile is what the heap held at its peak, and the next
// allocations reuse it.
constexpr int kTrimRounds = 32;
constexpr std::int64_t kPromptTrim = std::int64_t{64} << 20;

#if defined(__GLIBC__)
// The C heap's own hand-backs: by default every block of 128 KB or more is
// mapped and unmapped by itself (each table object's caches are such blocks,
// so every statement mapped and unmapped a few, a page fault per page and an
// address-cache flush per unmap), and every free that leaves 128 KB at the
// top of the heap gives it back at once. Blocks up to 4 MB come from the
// heap instead and up to 4 MB stay at its top; the compaction above hands
// back the rest after a large shrink.
constexpr int kMapThreshold = 4 << 20;
const bool gHeapTuned = [] {
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kMapThreshold);
  return true;
}();
#endif

std::atomic<std::int64_t> gAllocatedBytes{0};
std::atomic<std::int64_t> gLiveBlocks{0};
std::atomic<std::uint64_t> gAllocations{0};
std::atomic<std::uint64_t> gReallocations{0};
std::atomic<std::uint64_t> gFrees{0};
std::atomic<std::uint64_t> gCompactions{0};
std::atomic<int> gCompactionCounter{0};
std::atomic<std::int64_t> gTrimLevel{0};
std::atomic<std::uint64_t> gTrims{0};
// Compactions since the last hand-back; starts as if one were long past.
std::atomic<int> gRoundsSinceTrim{kTrimRounds};

std::byte* HeaderOf(void* block) {
  return static_cast<std::byte*>(block) - kBlockHeaderSize;
}

std::size_t SizeOf(void* block) {
  std::size_t size;
  std::memcpy(&size, HeaderOf(block), sizeof size);
  return size;
}

void* BlockOf(void* header, std::size_t size) {
  std::memcpy(header, &size, sizeof size);
  return static_cast<std::byte*>(header) + kBlockHeaderSize;
}

[[noreturn]] void RaiseOutOfMemory() {
  RaiseEngineError(kInsufficientMemory);
}

void CheckRequest(std::size_t size) {
  if (size > std::numeric_limits<std::size_t>::max() - kBlockHeaderSize) RaiseOutOfMemory();
}

void CompactionStep() {
  if (gCompactionCounter.fetch_add(1, std::memory_order_relaxed) == kCompactionRhythm - 1) {
    const std::int64_t live = gAllocatedBytes.load(std::memory_order_relaxed);
    std::int64_t level = std::max(gTrimLevel.load(std::memory_order_relaxed), live);
    int rounds = gRoundsSinceTrim.load(std::memory_order_relaxed);
    if (rounds < kTrimRounds) ++rounds;
    const std::int64_t fall = level - live;
    if (fall >= kTrimSlack && live <= level / 2 && (rounds >= kTrimRounds || fall >= kPromptTrim)) {
#if defined(__GLIBC__)
      malloc_trim(0);
#endif
      gTrims.fetch_add(1, std::memory_order_relaxed);
      level = live;
      rounds = 0;
    }
    gRoundsSinceTrim.store(rounds, std::memory_order_relaxed);
    gTrimLevel.store(level, std::memory_order_relaxed);
    gCompactions.fetch_add(1, std::memory_order_relaxed);
    gCompactionCounter.store(0, std::memory_order_relaxed);
  }
}

}  // namespace

void* EngineGetMem(std::size_t Size) {
  CheckRequest(Size);
  void* header = std::calloc(1, kBlockHeaderSize + Size);
  if (header == nullptr) RaiseOutOfMemory();
  gAllocatedBytes.fetch_add(static_cast<std::int64_t>(Size), std::memory_order_relaxed);
  gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return BlockOf(header, Size);
}

void* EngineReallocMem(void* Block, std::size_t Size) {
  if (Block == nullptr) return EngineGetMem(Size);
  CheckRequest(Size);
  const std::size_t oldSize = SizeOf(Block);
  void* header = std::realloc(HeaderOf(Block), kBlockHeaderSize + Size);
  // realloc leaves the old block in place when it fails.
  if (header == nullptr) RaiseOutOfMemory();
  void* resized = BlockOf(header, Size);
  if (Size > oldSize) std::memset(static_cast<std::byte*>(resized) + oldSize, 0, Size - oldSize);
  gAllocatedBytes.fetch_add(static_cast<std::int64_t>(Size) - static_cast<std::int64_t>(oldSize),
                            std::memory_order_relaxed);
  gReallocations.fetch_add(1, std::memory_order_relaxed);
  CompactionStep();
  return resized;
}

void EngineFreeMem(void*& Block) {
  if (Block == nullptr) return;
  gAllocatedBytes.fetch_sub(static_cast<std::int64_t>(SizeOf(Block)), std::memory_order_relaxed);
  gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
  gFrees.fetch_add(1, std::memory_order_relaxed);
  std::free(HeaderOf(Block));
  Block = nullptr;
  CompactionStep();
}

void EnsureBufferSize(std::size_t Needed, std::size_t Granularity, void*& Buffer,
                      std::size_t& Capacity) {
  if (Needed == 0) {
    if (Capacity >= 1) {
      EngineFreeMem(Buffer);
      Capacity = 0;
    }
    return;
  }
  if (Granularity == 0) Granularity = 1;
  const std::size_t remainder = Needed % Granularity;
  std::size_t rounded = Needed;
  if (remainder != 0) {
    if (Needed > std::numeric_limits<std::size_t>::max() - (Granularity - remainder)) {
      RaiseOutOfMemory();
    }
    rounded = Needed + (Granularity - remainder);
  }
  if (Capacity >= rounded) return;
  Buffer = Capacity > 0 ? EngineReallocMem(Buffer, rounded) : EngineGetMem(rounded);
  Capacity = rounded;
}

TEngineHeapCounters GetEngineHeapCounters() {
  TEngineHeapCounters counters;
  counters.AllocatedBytes = gAllocatedBytes.load(std::memory_order_relaxed);
  counters.LiveBlocks = gLiveBlocks.load(std::memory_order_relaxed);
  counters.Allocations = gAllocations.load(std::memory_order_relaxed);
  counters.Reallocations = gReallocations.load(std::memory_order_relaxed);
  counters.Frees = gFrees.load(std::memory_order_relaxed);
  counters.Compactions = gCompactions.load(std::memory_order_relaxed);
  counters.Trims = gTrims.load(std::memory_order_relaxed);
  return counters;
}

}  // namespace norvik
