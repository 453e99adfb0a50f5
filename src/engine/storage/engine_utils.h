#pragma once

// Small helpers shared by the engine, the expression evaluator and the SQL layer:
// key-compression helpers of index pages, character classes of the SQL tokenizer,
// the handle flip of open BLOB buffers, and minimum/maximum of two values.

#include <cstddef>
#include <cstdint>

namespace norvik {

// --- Key compression of index pages ---

// Count of equal leading bytes of A and B, at most Count.
std::size_t SamePrefixLength(const std::uint8_t* A, const std::uint8_t* B, std::size_t Count);
// Number of zero bytes at P, P - 1, P - 2, ..., at most Count: the trailing zeros of a key
// whose last byte is at P.
std::size_t ZeroRunBackwards(const std::uint8_t* P, std::size_t Count);
// Count zero bytes from P.
void ZeroBytes(std::uint8_t* P, std::size_t Count);

// --- Character classes (SQL tokenizer; table and index names) ---

// "A".."Z", "a".."z", "_", or a byte 129..254.
constexpr bool IsIdentStartChar(char C) {
  const auto b = static_cast<unsigned char>(C);
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || (b >= 129 && b <= 254);
}
constexpr bool IsDigitChar(char C) {
  return C >= '0' && C <= '9';
}
constexpr bool IsIdentChar(char C) {
  return IsIdentStartChar(C) || IsDigitChar(C);
}

// --- Handles of open BLOB buffers ---

// A record buffer holds an open BLOB buffer's handle negated; negating again gives the
// handle back. Wraps instead of overflowing for the lowest value.
constexpr std::int32_t FlipBlobHandle(std::int32_t X) {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(X));
}

// --- Minimum and maximum of two values ---

constexpr std::int32_t MaxInteger(std::int32_t A, std::int32_t B) {
  return A > B ? A : B;
}
constexpr std::int32_t MinInteger(std::int32_t A, std::int32_t B) {
  return A < B ? A : B;
}
constexpr std::uint16_t MaxWord(std::uint16_t A, std::uint16_t B) {
  return A > B ? A : B;
}
constexpr std::uint16_t MinWord(std::uint16_t A, std::uint16_t B) {
  return A < B ? A : B;
}
constexpr std::int16_t MaxSmallInt(std::int16_t A, std::int16_t B) {
  return A > B ? A : B;
}
constexpr std::int16_t MinSmallInt(std::int16_t A, std::int16_t B) {
  return A < B ? A : B;
}
constexpr std::int64_t MaxInt64(std::int64_t A, std::int64_t B) {
  return A > B ? A : B;
}
constexpr std::int64_t MinInt64(std::int64_t A, std::int64_t B) {
  return A < B ? A : B;
}
constexpr double MaxFloat(double A, double B) {
  return A > B ? A : B;
}
constexpr double MinFloat(double A, double B) {
  return A < B ? A : B;
}
constexpr std::uint8_t MaxByte(std::uint8_t A, std::uint8_t B) {
  return A > B ? A : B;
}

}  // namespace norvik
