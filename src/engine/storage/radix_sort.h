#pragma once

// Sorting of many values by a 64-bit key in time linear in their count. The
// IN lists of criteria can hold a million values, and a comparison sort's
// log n made the work per value grow with the list: values already in order
// (as users and imports mostly write them) are only checked or turned round,
// others are sorted by their key's bytes from the lowest, one counting pass
// per byte in which the keys differ.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace norvik {

// A double's bits as a key that orders as the double does (-0 just below
// +0; no NaN among the values).
inline std::uint64_t DoubleOrderKey(double Value) {
  std::uint64_t Bits = 0;
  std::memcpy(&Bits, &Value, sizeof Bits);
  return (Bits >> 63) != 0 ? ~Bits : Bits | (std::uint64_t{1} << 63);
}

// Sorts the Count values at Data ascending by Key(value), a std::uint64_t.
template <typename T, typename TKey>
void SortByKey(T* Data, std::size_t Count, TKey Key) {
  // In order, or in reverse order (a list written from the top down).
  bool sorted = true;
  bool reversed = true;
  for (std::size_t i = 1; i < Count && (sorted || reversed); ++i) {
    const std::uint64_t key = Key(Data[i]);
    const std::uint64_t before = Key(Data[i - 1]);
    sorted = sorted && !(key < before);
    reversed = reversed && !(before < key);
  }
  if (sorted) return;
  if (reversed) {
    std::reverse(Data, Data + Count);
    return;
  }
  // Short lists: the table of counts would cost more than the sort.
  if (Count < 256) {
    std::sort(Data, Data + Count, [&](const T& A, const T& B) { return Key(A) < Key(B); });
    return;
  }
  // The counts of each byte value at each of the key's eight bytes, in one pass.
  std::vector<std::array<std::size_t, 256>> counts(8);
  for (std::size_t i = 0; i < Count; ++i) {
    const std::uint64_t key = Key(Data[i]);
    for (int b = 0; b < 8; ++b) ++counts[b][(key >> (8 * b)) & 0xFF];
  }
  std::vector<T> scratch(Count);
  T* from = Data;
  T* to = scratch.data();
  for (int b = 0; b < 8; ++b) {
    std::array<std::size_t, 256>& count = counts[b];
    // A byte the same in every key leaves the order as it is.
    if (count[(Key(from[0]) >> (8 * b)) & 0xFF] == Count) continue;
    std::size_t at = 0;
    for (std::size_t& c : count) {
      const std::size_t n = c;
      c = at;
      at += n;
    }
    for (std::size_t i = 0; i < Count; ++i) to[count[(Key(from[i]) >> (8 * b)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != Data) std::copy(from, from + Count, Data);
}

}  // namespace norvik
