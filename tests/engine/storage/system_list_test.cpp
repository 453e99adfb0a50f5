/*
 * Tests the engine's pointer list: growth steps, edits by position, count and capacity changes,
 * heap accounting and sorting. Except in the last test, the items are small integers stored as the
 * pointers themselves, so nothing is dereferenced and no item needs freeing; P and V convert
 * between the two, and Values turns a list into a vector that can be compared whole. The last test
 * sorts pointers to real objects by a member named at compile time.
 */
#include "engine/storage/system_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace norvik {
namespace {

// Items are small integers stored in the pointer slots themselves.
void* P(std::intptr_t value) {
  return reinterpret_cast<void*>(value);
}
std::intptr_t V(void* item) {
  return reinterpret_cast<std::intptr_t>(item);
}

std::vector<std::intptr_t> Values(const TSystemList& list) {
  std::vector<std::intptr_t> values;
  for (int i = 0; i < list.Count(); ++i) values.push_back(V(list.Get(i)));
  return values;
}

// Compares instead of subtracting, since the difference of two intptr_t values need not fit the
// int result.
int CompareValues(void* a, void* b) {
  return V(a) < V(b) ? -1 : (V(a) > V(b) ? 1 : 0);
}

TEST(SystemListTest, GrowsInTheEngineSteps) {
  TSystemList list;
  // Capacities rise by 4 up to 12, by 16 up to 76, then by a quarter rounded down: 76 + 19 = 95
  // and 95 + 23 = 118.
  const int expected[] = {4, 8, 12, 28, 44, 60, 76, 95, 118};
  int index = 0;
  for (int i = 0; i < 118; ++i) {
    list.Add(P(i));
    // Count reaches Capacity just before the next growth, so each step is seen once, when it is
    // full.
    if (list.Count() == list.Capacity()) {
      ASSERT_LT(index, 9);
      EXPECT_EQ(list.Capacity(), expected[index++]);
    }
  }
  // Fails if the list skipped a step by growing further than expected.
  EXPECT_EQ(index, 9);
}

TEST(SystemListTest, AddInsertDeleteExchange) {
  TSystemList list;
  EXPECT_EQ(list.Add(P(10)), 0);
  EXPECT_EQ(list.Add(P(20)), 1);
  EXPECT_EQ(list.Add(P(30)), 2);
  list.Insert(0, P(5));
  list.Insert(2, P(15));
  list.Insert(list.Count(), P(40));  // at Count: appends
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{5, 10, 15, 20, 30, 40}));
  EXPECT_EQ(V(list.First()), 5);
  EXPECT_EQ(V(list.Last()), 40);
  EXPECT_EQ(V(list[3]), 20);

  list.Delete(list.Count() - 1);  // the last: nothing moves
  list.Delete(0);
  // With 40 and 5 gone the list is 10, 15, 20, 30, so index 1 now names 15.
  list.Delete(1);
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{10, 20, 30}));

  list.Exchange(0, 2);
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{30, 20, 10}));
  EXPECT_EQ(list.IndexOf(P(10)), 2);
  EXPECT_EQ(list.IndexOf(P(99)), -1);
  list.Add(P(30));
  EXPECT_EQ(list.IndexOf(P(30)), 0);  // the first match
}

TEST(SystemListTest, CountCapacityAssignAndClear) {
  TSystemList list;
  list.Add(P(1));
  list.SetCount(6);  // grows; new slots are null
  EXPECT_EQ(list.Count(), 6);
  EXPECT_GE(list.Capacity(), 6);
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 0, 0, 0, 0, 0}));
  list.SetCount(2);
  EXPECT_EQ(list.Count(), 2);

  list.SetCapacity(20);
  EXPECT_EQ(list.Capacity(), 20);
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 0}));
  list.SetCapacity(1);  // below Count: the list keeps what fits
  EXPECT_EQ(list.Count(), 1);

  TSystemList other;
  for (int i = 1; i <= 9; ++i) other.Add(P(i * 11));
  list.Assign(other);
  EXPECT_EQ(Values(list), Values(other));
  EXPECT_GE(list.Capacity(), other.Capacity());
  // Self-assignment must not clear the items before copying them.
  list.Assign(list);
  EXPECT_EQ(Values(list), Values(other));

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(list.Items(), nullptr);
}

TEST(SystemListTest, ListAndSlotsLiveOnTheEngineHeap) {
  const std::int64_t before = GetEngineHeapCounters().AllocatedBytes;
  auto* list = new TSystemList;
  for (int i = 0; i < 10; ++i) list->Add(P(i));
  // Ten items pass through capacities 4 and 8 and end at 12. The sum also holds the list object
  // itself, and leaves no room for the smaller slot arrays, which must have been freed.
  EXPECT_EQ(GetEngineHeapCounters().AllocatedBytes - before,
            static_cast<std::int64_t>(sizeof(TSystemList) + 12 * sizeof(void*)));
  delete list;
  EXPECT_EQ(GetEngineHeapCounters().AllocatedBytes, before);
}

TEST(SystemListTest, SortAgreesWithStdSort) {
  // A fixed seed makes a failing run repeatable.
  std::mt19937 random(20261213);
  for (int size : {0, 1, 2, 3, 17, 100, 1000}) {
    for (int range : {3, 1000000}) {  // many duplicates, then few
      std::uniform_int_distribution<int> value(0, range);
      TSystemList list;
      std::vector<std::intptr_t> expected;
      for (int i = 0; i < size; ++i) {
        const int v = value(random);
        list.Add(P(v));
        expected.push_back(v);
      }
      list.Sort(CompareValues);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Values(list), expected) << "size " << size << " range " << range;
    }
  }
  // Already sorted and reversed input, with a capturing comparison.
  TSystemList list;
  // Added from 500 down to 1, the items already stand in the order the descending comparison asks
  // for.
  for (int i = 500; i > 0; --i) list.Add(P(i));
  int calls = 0;
  list.Sort([&calls](void* a, void* b) {
    ++calls;
    return CompareValues(b, a);  // descending
  });
  EXPECT_GT(calls, 0);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(V(list.Get(i)), 500 - i);
}

// Payload comes first so that PageNo is not at the start of the item; a comparison that ignored
// the member's offset would fail.
struct CachedPage {
  double Payload;
  std::int32_t PageNo;
};

TEST(SystemListTest, ItemNumberOrdering) {
  CachedPage pages[] = {{0, 7}, {0, 3}, {0, 11}, {0, 3}};
  TSystemList list;
  // The reference matters: the list keeps addresses, which must be those of the array's elements
  // and not of a loop copy.
  for (CachedPage& page : pages) list.Add(&page);
  list.Sort(CompareItemNumbers<&CachedPage::PageNo>);
  std::vector<std::int32_t> numbers;
  for (int i = 0; i < list.Count(); ++i)
    numbers.push_back(static_cast<CachedPage*>(list[i])->PageNo);
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{3, 3, 7, 11}));

  // Sorting moved the pointers and not the pages, so pages[0] still holds 7, and 7 against 6 gives
  // 1.
  EXPECT_EQ(CompareItemNumber<&CachedPage::PageNo>(&pages[0], 6), 1);
  EXPECT_EQ(CompareItemNumber<&CachedPage::PageNo>(&pages[0], 7), 0);
  EXPECT_EQ(CompareItemNumber<&CachedPage::PageNo>(&pages[0], 8), -1);
}

}  // namespace
}  // namespace norvik
