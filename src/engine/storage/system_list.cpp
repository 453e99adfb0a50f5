/*
 * Keeps an ordered array of raw pointers in one block from the engine's allocator. Blocks are
 * resized and freed only in SetCapacity, which also cuts the count so that it never exceeds the
 * capacity. Items are neither copied nor freed: what they point to stays the caller's business.
 */
#include "engine/storage/system_list.h"

#include <cstring>
#include <utility>

namespace norvik {

TSystemList::~TSystemList() {
  Clear();
}

int TSystemList::Add(void* Item) {
  if (Count_ == Capacity_) Grow();
  Items_[Count_] = Item;
  return Count_++;
}

void TSystemList::Insert(int Index, void* Item) {
  assert(Index >= 0 && Index <= Count_);
  if (Count_ == Capacity_) Grow();
  if (Index < Count_) {
    // memmove, because source and target overlap.
    std::memmove(&Items_[Index + 1], &Items_[Index],
                 static_cast<std::size_t>(Count_ - Index) * sizeof(void*));
  }
  Items_[Index] = Item;
  ++Count_;
}

void TSystemList::Delete(int Index) {
  assert(Index >= 0 && Index < Count_);
  // Lowered first, so that Count_ - Index is the number of items behind the gap: deleting index 1
  // of 5 moves 3.
  --Count_;
  if (Index < Count_) {
    std::memmove(&Items_[Index], &Items_[Index + 1],
                 static_cast<std::size_t>(Count_ - Index) * sizeof(void*));
  }
}

void TSystemList::Exchange(int Index1, int Index2) {
  assert(Index1 >= 0 && Index1 < Count_ && Index2 >= 0 && Index2 < Count_);
  std::swap(Items_[Index1], Items_[Index2]);
}

int TSystemList::IndexOf(const void* Item) const {
  for (int i = 0; i < Count_; ++i) {
    if (Items_[i] == Item) return i;
  }
  return -1;
}

void TSystemList::Assign(const TSystemList& Other) {
  if (&Other == this) return;
  // Takes over the other's capacity when larger, and never shrinks.
  if (Capacity_ < Other.Capacity_) SetCapacity(Other.Capacity_);
  if (Other.Count_ > 0) {
    std::memcpy(Items_, Other.Items_, static_cast<std::size_t>(Other.Count_) * sizeof(void*));
  }
  Count_ = Other.Count_;
}

void TSystemList::SetCount(int N) {
  assert(N >= 0);
  if (Capacity_ < N) SetCapacity(N);
  // Slots above the old count may hold stale pointers.
  for (int i = Count_; i < N; ++i) Items_[i] = nullptr;
  Count_ = N;
}

void TSystemList::SetCapacity(int N) {
  assert(N >= 0);
  if (N == Capacity_) return;
  if (N == 0) {
    EngineFreeMem(Items_);
  } else {
    Items_ =
        static_cast<void**>(EngineReallocMem(Items_, static_cast<std::size_t>(N) * sizeof(void*)));
  }
  Capacity_ = N;
  if (Count_ > N) Count_ = N;
}

void TSystemList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TSystemList::Grow() {
  // From empty the capacity goes 4, 8, 12, 28, 44, 60, 76, 95.
  int delta = 4;
  if (Capacity_ > 64) {
    delta = Capacity_ / 4;
  } else if (Capacity_ > 8) {
    delta = 16;
  }
  SetCapacity(Capacity_ + delta);
}

void TSystemList::SortWith(TSortThunk thunk, void* context) {
  // QuickSort reads a pivot before any check, so an empty list must not reach it.
  if (Count_ > 0) QuickSort(0, Count_ - 1, thunk, context);
}

void TSystemList::QuickSort(int left, int right, TSortThunk thunk, void* context) {
  // Recurses into the left part and loops over the right one.
  while (true) {
    int i = left;
    int j = right;
    // Held by value, so swaps do not change it. The scans have no bounds check: they rely on thunk
    // ordering items consistently, with an item equal to itself.
    void* pivot = Items_[(left + right) / 2];
    do {
      while (thunk(context, Items_[i], pivot) < 0) ++i;
      while (thunk(context, Items_[j], pivot) > 0) --j;
      // Equal positions swap too, which moves both indexes on and lets the loop end. Items that
      // compare equal may change order.
      if (i <= j) {
        std::swap(Items_[i], Items_[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Now left..j holds nothing above the pivot and i..right nothing below it.
    if (left < j) QuickSort(left, j, thunk, context);
    if (i >= right) return;
    left = i;
  }
}

}  // namespace norvik
