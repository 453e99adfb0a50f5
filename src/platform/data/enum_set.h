/*
 * Stores a set of enum values as one 64-bit mask, where each value's number picks its bit, so sets
 * are cheap to copy and usable in constant expressions.
 */
#pragma once

// A set of enumeration values, as the class library's Pascal sets: built from a
// brace list ({loCaseInsensitive, loPartialKey}), tested with Contains.

#include <cstdint>
#include <initializer_list>

namespace norvik {

template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }

  constexpr bool Contains(E value) const { return (bits_ & Bit(value)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet& Include(E value) {
    bits_ |= Bit(value);
    return *this;
  }
  constexpr TSet& Exclude(E value) {
    bits_ &= ~Bit(value);
    return *this;
  }

  // Union, intersection and difference, each returned as a new set.
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr bool operator==(TSet a, TSet b) = default;

 private:
  static constexpr std::uint64_t Bit(E value) {
    // The 64-bit one matters: values 0 to 63 fit. {dsEdit, dsInsert, dsSetKey} are 2, 3 and 4,
    // giving 4 + 8 + 16 = 28.
    return std::uint64_t{1} << static_cast<unsigned>(value);
  }
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }
  std::uint64_t bits_ = 0;
};

}  // namespace norvik
