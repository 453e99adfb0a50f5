/*
 * Stores and loads integers one byte at a time by shifting, so neither the machine's byte order
 * nor the alignment of the pointer matters.
 */
#pragma once

// Integers in the table files are little-endian, whatever the machine.

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace norvik {

template <typename T>
void PutLittleEndian(std::uint8_t* P, T Value) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  const U bits = static_cast<U>(Value);
  // Lowest byte first: a 16-bit 0x1234 is stored as 34 12.
  for (std::size_t i = 0; i < sizeof(T); ++i) P[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <typename T>
T GetLittleEndian(const std::uint8_t* P) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(U{P[i]} << (8 * i));
  return static_cast<T>(bits);
}

}  // namespace norvik
