#pragma once

// TSystemList: the engine's plain list of untyped pointers, kept on the engine
// heap. The list never owns what its items point to: owners free their items
// (typically last to first) before clearing or freeing the list. No operation
// locks; each owner guards its lists with its own lock. Indexes are not range
// checked in release builds: callers stay within 0 .. Count() - 1.

#include <cassert>
#include <cstdint>
#include <type_traits>

#include "engine/storage/engine_heap.h"

namespace norvik {

class TSystemList : public TEngineObject {
 public:
  // Negative, 0 or positive as Item1 sorts before, with or after Item2.
  using TListSortCompare = int (*)(void* Item1, void* Item2);

  TSystemList() = default;
  virtual ~TSystemList();
  TSystemList(const TSystemList&) = delete;
  TSystemList& operator=(const TSystemList&) = delete;

  // Appends the item and returns its index.
  int Add(void* Item);
  // Inserts at Index (Index = Count() appends), moving later items up.
  void Insert(int Index, void* Item);
  // Removes the item at Index, moving later items down.
  void Delete(int Index);
  void Exchange(int Index1, int Index2);

  void* Get(int Index) const {
    assert(Index >= 0 && Index < Count_);
    return Items_[Index];
  }
  void* operator[](int Index) const { return Get(Index); }
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count_ - 1); }
  // First index holding the pointer, -1 when absent.
  int IndexOf(const void* Item) const;

  // Makes this list hold the other list's items, in the same order.
  void Assign(const TSystemList& Other);
  // Grows the capacity when needed; new slots hold null.
  void SetCount(int N);
  // N = 0 frees the array; otherwise the array gets exactly N slots.
  void SetCapacity(int N);
  void Clear();

  // Quicksort by the comparison (not stable: equal items may come out in any
  // order). Compare is any callable int(void*, void*).
  template <typename Compare>
  void Sort(Compare&& compare) {
    using TCompare = std::remove_reference_t<Compare>;
    if constexpr (std::is_function_v<TCompare>) {
      Sort(&compare);
    } else {
      SortWith(
          [](void* context, void* item1, void* item2) {
            return static_cast<int>((*static_cast<TCompare*>(context))(item1, item2));
          },
          const_cast<void*>(static_cast<const void*>(&compare)));
    }
  }

  int Count() const { return Count_; }
  int Capacity() const { return Capacity_; }
  void** Items() const { return Items_; }

 protected:
  // Called by Add and Insert when the list is full.
  virtual void Grow();

 private:
  using TSortThunk = int (*)(void* context, void* item1, void* item2);
  void SortWith(TSortThunk thunk, void* context);
  void QuickSort(int left, int right, TSortThunk thunk, void* context);

  void** Items_ = nullptr;
  int Count_ = 0;
  int Capacity_ = 0;
};

// Orderings for caches kept sorted by item number (records, index pages, BLOB
// blocks). Number names the item's number member, e.g.
// CompareItemNumbers<&TRecord::RecordNo> as a Sort comparison.
namespace system_list_detail {
template <typename T>
struct MemberOwner;
template <typename TClass, typename TValue>
struct MemberOwner<TValue TClass::*> {
  using Type = TClass;
};
template <auto Number>
std::int64_t ItemNumberOf(const void* item) {
  using TItem = typename MemberOwner<decltype(Number)>::Type;
  return static_cast<std::int64_t>(static_cast<const TItem*>(item)->*Number);
}
inline int CompareNumbers(std::int64_t a, std::int64_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace system_list_detail

// -1, 0 or 1 as the item's number is below, equal to or above Key.
template <auto Number>
int CompareItemNumber(const void* Item, std::int64_t Key) {
  return system_list_detail::CompareNumbers(system_list_detail::ItemNumberOf<Number>(Item), Key);
}

// The same between two items: ascending by number.
template <auto Number>
int CompareItemNumbers(void* Item1, void* Item2) {
  return system_list_detail::CompareNumbers(system_list_detail::ItemNumberOf<Number>(Item1),
                                            system_list_detail::ItemNumberOf<Number>(Item2));
}

}  // namespace norvik
