#include "engine/storage/engine_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "engine/storage/engine_exception.h"

namespace norvik {
namespace {

bool AllZero(const void* block, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(EngineHeapTest, CountersFollowAllocationReallocationAndFree) {
  const TEngineHeapCounters before = GetEngineHeapCounters();

  void* block = EngineGetMem(100);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(AllZero(block, 100));
  TEngineHeapCounters now = GetEngineHeapCounters();
  EXPECT_EQ(now.AllocatedBytes - before.AllocatedBytes, 100);
  EXPECT_EQ(now.LiveBlocks - before.LiveBlocks, 1);
  EXPECT_EQ(now.Allocations - before.Allocations, 1u);

  std::memset(block, 0xAB, 100);
  block = EngineReallocMem(block, 300);
  now = GetEngineHeapCounters();
  EXPECT_EQ(now.AllocatedBytes - before.AllocatedBytes, 300);
  EXPECT_EQ(now.LiveBlocks - before.LiveBlocks, 1);
  EXPECT_EQ(now.Reallocations - before.Reallocations, 1u);
  // The old bytes survive and the added ones are zero.
  EXPECT_EQ(static_cast<unsigned char*>(block)[99], 0xAB);
  EXPECT_TRUE(AllZero(static_cast<char*>(block) + 100, 200));

  block = EngineReallocMem(block, 10);
  EXPECT_EQ(GetEngineHeapCounters().AllocatedBytes - before.AllocatedBytes, 10);
  EXPECT_EQ(static_cast<unsigned char*>(block)[9], 0xAB);

  EngineFreeMem(block);
  EXPECT_EQ(block, nullptr);
  now = GetEngineHeapCounters();
  EXPECT_EQ(now.AllocatedBytes, before.AllocatedBytes);
  EXPECT_EQ(now.LiveBlocks, before.LiveBlocks);
  EXPECT_EQ(now.Frees - before.Frees, 1u);

  // Freeing a null variable is a no-op.
  EngineFreeMem(block);
  EXPECT_EQ(GetEngineHeapCounters().Frees, now.Frees);
}

TEST(EngineHeapTest, ZeroSizedBlocksAreRealBlocks) {
  const TEngineHeapCounters before = GetEngineHeapCounters();
  void* block = EngineGetMem(0);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(GetEngineHeapCounters().LiveBlocks - before.LiveBlocks, 1);
  EngineFreeMem(block);
  EXPECT_EQ(GetEngineHeapCounters().LiveBlocks, before.LiveBlocks);
}

TEST(EngineHeapTest, ImpossibleRequestRaisesOutOfMemoryAndKeepsTheBlock) {
  constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max() - 4;
  const TEngineHeapCounters before = GetEngineHeapCounters();
  try {
    EngineGetMem(kHuge);
    FAIL() << "no exception";
  } catch (const ETesselEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), 11016);
    EXPECT_EQ(e.Message,
              "Tessel Engine Error # 11016 There is insufficient operating system memory "
              "available for the current operation");
  }

  void* buffer = nullptr;
  std::size_t capacity = 0;
  EnsureBufferSize(100, 10, buffer, capacity);
  void* const kept = buffer;
  EXPECT_THROW(EnsureBufferSize(kHuge, 1, buffer, capacity), ETesselEngineError);
  EXPECT_THROW(EngineReallocMem(buffer, kHuge), ETesselEngineError);
  EXPECT_EQ(buffer, kept);
  EXPECT_EQ(capacity, 100u);
  EnsureBufferSize(0, 10, buffer, capacity);
  EXPECT_EQ(GetEngineHeapCounters().AllocatedBytes, before.AllocatedBytes);
}

struct BufferStep {
  std::size_t Needed;
  std::size_t Granularity;
  std::size_t ExpectedCapacity;
};

TEST(EngineHeapTest, EnsureBufferSizeGrowsInStepsAndNeverShrinks) {
  const BufferStep steps[] = {
      {0, 510, 0},                                        // nothing to free
      {511, 510, 1020},                                   // rounded up to the next multiple
      {100, 510, 1020},                                   // never shrinks
      {1020, 510, 1020}, {1021, 127, 1143}, {0, 510, 0},  // freed
      {510, 510, 510},                                    // an exact multiple stays as it is
      {1, 4096, 4096},
  };
  void* buffer = nullptr;
  std::size_t capacity = 0;
  const std::int64_t startBytes = GetEngineHeapCounters().AllocatedBytes;
  for (const BufferStep& step : steps) {
    EnsureBufferSize(step.Needed, step.Granularity, buffer, capacity);
    EXPECT_EQ(capacity, step.ExpectedCapacity) << "needed " << step.Needed;
    EXPECT_EQ(buffer == nullptr, capacity == 0);
    EXPECT_EQ(GetEngineHeapCounters().AllocatedBytes - startBytes,
              static_cast<std::int64_t>(capacity));
    if (buffer != nullptr) std::memset(buffer, 0x5A, capacity / 2);
  }
  // Grown bytes are zero.
  EnsureBufferSize(8192, 4096, buffer, capacity);
  EXPECT_TRUE(AllZero(static_cast<char*>(buffer) + 2048, 8192 - 2048));
  EnsureBufferSize(0, 4096, buffer, capacity);
  EXPECT_EQ(buffer, nullptr);
}

TEST(EngineHeapTest, CompactsOnEvery1020thReallocationOrFree) {
  // Bring the rhythm to a known point: run frees until a compaction happens.
  const std::uint64_t start = GetEngineHeapCounters().Compactions;
  for (int i = 0; i < 1020 && GetEngineHeapCounters().Compactions == start; ++i) {
    void* block = EngineGetMem(8);
    EngineFreeMem(block);
  }
  const std::uint64_t synced = GetEngineHeapCounters().Compactions;
  ASSERT_EQ(synced, start + 1);

  // 1019 operations mixing frees and reallocations; allocations do not count.
  void* kept = EngineGetMem(16);
  for (int i = 0; i < 1019; ++i) {
    if (i % 2 == 0) {
      kept = EngineReallocMem(kept, 16 + static_cast<std::size_t>(i % 7));
    } else {
      void* block = EngineGetMem(8);
      EngineFreeMem(block);
    }
  }
  EXPECT_EQ(GetEngineHeapCounters().Compactions, synced);
  EngineFreeMem(kept);  // the 1020th
  EXPECT_EQ(GetEngineHeapCounters().Compactions, synced + 1);
}

// Runs small frees until the heap's next compaction.
void RunToNextCompaction() {
  const std::uint64_t start = GetEngineHeapCounters().Compactions;
  for (int i = 0; i < 1020 && GetEngineHeapCounters().Compactions == start; ++i) {
    void* block = EngineGetMem(8);
    EngineFreeMem(block);
  }
  ASSERT_EQ(GetEngineHeapCounters().Compactions, start + 1);
}

// A block of Size bytes lives through one compaction (which sees the peak)
// and is freed before the next; returns the hand-backs that made.
std::uint64_t TrimsAfterShrinkBy(std::size_t Size) {
  const std::uint64_t before = GetEngineHeapCounters().Trims;
  void* big = EngineGetMem(Size);
  RunToNextCompaction();
  EngineFreeMem(big);
  RunToNextCompaction();
  return GetEngineHeapCounters().Trims - before;
}

TEST(EngineHeapTest, HandsMemoryBackAfterALargeShrinkAtMostOncePer32Compactions) {
  for (int i = 0; i < 32; ++i) RunToNextCompaction();  // any earlier hand-back's span over
  EXPECT_EQ(TrimsAfterShrinkBy(std::size_t{16} << 20), 1u);
  // Tables opened and closed over and over: the next shrinks wait.
  EXPECT_EQ(TrimsAfterShrinkBy(std::size_t{16} << 20), 0u);
  EXPECT_EQ(TrimsAfterShrinkBy(std::size_t{16} << 20), 0u);
  // The waiting shrink is handed back once the span is over.
  const std::uint64_t waited = GetEngineHeapCounters().Trims;
  for (int i = 0; i < 29; ++i) RunToNextCompaction();
  EXPECT_EQ(GetEngineHeapCounters().Trims, waited + 1);
  // A very large shrink is handed back at once.
  EXPECT_EQ(TrimsAfterShrinkBy(std::size_t{80} << 20), 1u);
  // A small one never.
  for (int i = 0; i < 32; ++i) RunToNextCompaction();
  EXPECT_EQ(TrimsAfterShrinkBy(std::size_t{512} << 10), 0u);
}

struct Counted : TEngineObject {
  int Value;
  double Other;
};

TEST(EngineHeapTest, EngineObjectsAndContainersLiveOnTheEngineHeap) {
  const TEngineHeapCounters before = GetEngineHeapCounters();
  auto* object = new Counted;
  EXPECT_EQ(GetEngineHeapCounters().AllocatedBytes - before.AllocatedBytes,
            static_cast<std::int64_t>(sizeof(Counted)));
  delete object;
  EXPECT_EQ(GetEngineHeapCounters().AllocatedBytes, before.AllocatedBytes);

  // After warm-up, reusing a container's storage allocates nothing.
  std::vector<int, TEngineAllocator<int>> values;
  values.reserve(64);
  const TEngineHeapCounters warm = GetEngineHeapCounters();
  for (int round = 0; round < 10; ++round) {
    values.clear();
    for (int i = 0; i < 64; ++i) values.push_back(i);
  }
  const TEngineHeapCounters after = GetEngineHeapCounters();
  EXPECT_EQ(after.Allocations, warm.Allocations);
  EXPECT_EQ(after.Reallocations, warm.Reallocations);
  values.push_back(64);  // beyond the reserve: the container grows
  EXPECT_GT(GetEngineHeapCounters().Allocations, after.Allocations);
}

}  // namespace
}  // namespace norvik
