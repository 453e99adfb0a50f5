#pragma once

// Engine field type codes and the width each type takes in a record and in a key.

#include <cstdint>

namespace norvik {

// The FieldType byte of a field descriptor. Codes 0 and 16..255 are invalid in a file.
inline constexpr std::uint8_t kFieldString = 1;      // zero-terminated characters, size + 1 bytes
inline constexpr std::uint8_t kFieldDate = 2;        // signed 32-bit day number
inline constexpr std::uint8_t kFieldBlob = 3;        // 32-bit block reference, 32-bit stamp
inline constexpr std::uint8_t kFieldBoolean = 4;     // 16-bit 0 or 1
inline constexpr std::uint8_t kFieldSmallInt = 5;    // signed 16-bit
inline constexpr std::uint8_t kFieldInteger = 6;     // signed 32-bit
inline constexpr std::uint8_t kFieldFloat = 7;       // IEEE double
inline constexpr std::uint8_t kFieldBcd = 8;         // DECIMAL stored form (bcd.h)
inline constexpr std::uint8_t kFieldBytes = 9;       // raw bytes
inline constexpr std::uint8_t kFieldTime = 10;       // signed 32-bit milliseconds since midnight
inline constexpr std::uint8_t kFieldTimeStamp = 11;  // IEEE double milliseconds
inline constexpr std::uint8_t kFieldWord = 12;       // unsigned 16-bit
inline constexpr std::uint8_t kFieldFourBytes = 13;  // 4 raw bytes
inline constexpr std::uint8_t kFieldExtended = 14;   // 80-bit extended real
inline constexpr std::uint8_t kFieldVarBytes = 15;   // raw bytes

inline constexpr std::uint8_t kFirstFieldType = kFieldString;
inline constexpr std::uint8_t kLastFieldType = kFieldVarBytes;

// True for the codes 1..15.
bool IsValidFieldType(std::uint8_t FieldType);

// Bytes a value of this type and declared size takes in a record and in a key part
// (without the has-value byte): size + 1 for strings, the size itself for bytes, varbytes
// and unknown codes, a fixed width for every other type. Computed without wrapping: a
// string of size 255 gives 256, which a descriptor byte cannot hold (descriptors limit
// sizes to 250).
std::uint16_t StoredFieldWidth(std::uint8_t FieldType, std::uint16_t FieldSize);

// Sets a descriptor's PhysicalSize from its FieldType and FieldSize and its PhysicalScale
// to its FieldScale. Any descriptor type with those members will do.
template <class Descriptor>
void SetFieldWidth(Descriptor& Field) {
  Field.PhysicalSize =
      static_cast<decltype(Field.PhysicalSize)>(StoredFieldWidth(Field.FieldType, Field.FieldSize));
  Field.PhysicalScale = Field.FieldScale;
}

}  // namespace norvik
