#pragma once

// The engine heap: every object and buffer of the table engine comes from here.
//
// Blocks are zero-filled when handed out and when grown. The heap counts the
// bytes and blocks that are live and every allocation, reallocation and free,
// so a test can check that an operation repeated after warm-up allocates
// nothing. Every 1020th reallocation or free compacts: it hands unused memory
// back to the system when the live bytes fell by a megabyte or more, and to
// half or less, since, and no other hand-back happened in the last 32
// compactions (unless they fell by 64 MB or more). Under glibc, blocks below
// 4 MB come from the heap rather than mappings of their own, and the heap
// keeps up to 4 MB free at its top between compactions. Failure to get memory raises engine error 11016; the block being
// grown is then left as it was.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace norvik {

// A zero-filled block of Size bytes.
void* EngineGetMem(std::size_t Size);

// The block resized to Size bytes; bytes added at the end are zero. A null
// Block allocates a new one.
void* EngineReallocMem(void* Block, std::size_t Size);

// Frees the block and sets the variable to null; a null variable is left alone.
void EngineFreeMem(void*& Block);

template <typename T>
void EngineFreeMem(T*& Block) {
  void* raw = const_cast<void*>(static_cast<const void*>(Block));
  EngineFreeMem(raw);
  Block = nullptr;
}

// Grows a buffer that its owner keeps together with its capacity: Needed is
// rounded up to a multiple of Granularity; the buffer is only reallocated when
// its capacity is below that, never shrinks, and is freed when Needed is 0.
void EnsureBufferSize(std::size_t Needed, std::size_t Granularity, void*& Buffer,
                      std::size_t& Capacity);

template <typename T>
void EnsureBufferSize(std::size_t Needed, std::size_t Granularity, T*& Buffer,
                      std::size_t& Capacity) {
  void* raw = Buffer;
  EnsureBufferSize(Needed, Granularity, raw, Capacity);
  Buffer = static_cast<T*>(raw);
}

// A snapshot of the heap's counters.
struct TEngineHeapCounters {
  std::int64_t AllocatedBytes = 0;  // sum of the sizes of all live blocks
  std::int64_t LiveBlocks = 0;
  std::uint64_t Allocations = 0;  // EngineGetMem calls that returned a block
  std::uint64_t Reallocations = 0;
  std::uint64_t Frees = 0;
  std::uint64_t Compactions = 0;
  std::uint64_t Trims = 0;  // compactions that handed memory back to the system
};
TEngineHeapCounters GetEngineHeapCounters();

// Base of the engine's classes: their instances live on the engine heap and
// start zero-filled.
class TEngineObject {
 public:
  static void* operator new(std::size_t Size) { return EngineGetMem(Size); }
  static void operator delete(void* Block) noexcept { EngineFreeMem(Block); }
};

// Lets standard containers of the engine keep their storage on the engine heap.
template <typename T>
class TEngineAllocator {
 public:
  using value_type = T;

  TEngineAllocator() = default;
  template <typename U>
  TEngineAllocator(const TEngineAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(EngineGetMem(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { EngineFreeMem(p); }

  template <typename U>
  bool operator==(const TEngineAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace norvik
