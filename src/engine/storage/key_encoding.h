#pragma once

// Order-preserving binary keys. Two keys built here compare byte by byte in the order of
// the values they encode, so index pages and the external sort never need field types,
// except for tables with a language, whose string parts compare under the language.
//
// Key part of one field: one has-value byte (1 = value, 0 = null) and the field's stored
// width W of encoded value. Key of a record for an index: the parts of the index's fields
// in order (at most 16 fields, at most 524 bytes), then, for an index that is not unique,
// the record's auto-increment value as a 4-byte integer key, which makes every key distinct.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace norvik {

inline constexpr std::size_t kMaxKeyFields = 16;
inline constexpr std::size_t kMaxKeyFieldsLength = 524;  // field parts of one key
inline constexpr std::size_t kKeySuffixLength = 4;       // auto-increment of non-unique keys

// Big-endian encoders writing into a key buffer. Signed values have the top bit of their
// first byte inverted, so negative values sort before positive ones.
void EncodeWordKey(std::uint16_t Value, std::uint8_t* Key);     // 2 bytes
void EncodeSmallIntKey(std::int16_t Value, std::uint8_t* Key);  // 2 bytes
void EncodeIntegerKey(std::int32_t Value, std::uint8_t* Key);   // 4 bytes
void EncodeLargeIntKey(std::int64_t Value, std::uint8_t* Key);  // 8 bytes
// 8 bytes: values >= 0 (negative zero included) with the top bit set, negative values with
// every bit inverted. NaN has no place in the order.
void EncodeFloatKey(double Value, std::uint8_t* Key);

// Each of Count bytes becomes 255 minus itself.
void InvertBytes(std::uint8_t* Buffer, std::size_t Count);

// Unsigned byte comparison of the first Count bytes: -1, 0 or 1, reversed when Descending.
// A null P1 gives 1 without comparing.
// Inline: every step of a B-tree search makes one.
inline int CompareBytes(const std::uint8_t* P1, const std::uint8_t* P2, std::size_t Count,
                        bool Descending) {
  if (P1 == nullptr) return 1;
  if (Count == 0) return 0;
  const int diff = std::memcmp(P1, P2, Count);
  const int result = diff < 0 ? -1 : (diff > 0 ? 1 : 0);
  return Descending ? -result : result;
}

// Type and stored width of one key field, and its own descending flag.
struct KeyFieldDesc {
  std::uint8_t FieldType = 0;
  std::uint16_t PhysicalSize = 0;  // W
  bool Descending = false;
};

// Encodes one field value into its key part. KeyPart points at the has-value byte, which
// the caller has written (1 or 0) into a zero-filled key buffer; the W value bytes follow
// it. Value points at the W bytes of the field's stored form as a record holds it (numbers
// little-endian, strings zero-terminated); null stands for a zero-filled value. Strings are
// upper-cased under the language when CaseInsensitive. Without a language a Descending
// field has its part inverted (a string part's last byte, always zero, excepted); with a
// language the comparison produces the descending order instead.
void EncodeKeyField(const KeyFieldDesc& Field, const std::uint8_t* Value, std::uint8_t* KeyPart,
                    std::uint16_t SortId, std::uint16_t LanguageId, bool Descending,
                    bool CaseInsensitive);

// Key layout of one index.
struct IndexKeyDesc {
  std::vector<KeyFieldDesc> Fields;  // 1..16, in key order
  bool Unique = false;
  bool Descending = false;       // the whole index; its fields' own flags then do not invert
  bool CaseInsensitive = false;  // string parts upper-cased
};

// Sum of W + 1 over the key fields.
std::size_t KeyFieldsLength(const IndexKeyDesc& Index);
// KeyFieldsLength plus the suffix of a non-unique index.
std::size_t KeyLength(const IndexKeyDesc& Index);
// True when the index has 1..16 fields whose parts take at most 524 bytes.
bool IsValidKeyLayout(const IndexKeyDesc& Index);

// Builds the key of a record into Key (KeyLength bytes). Values[i] points at the stored
// value of the i-th key field, or is null for a null field. Raises engine error 10026 when
// the layout is not valid, and 12292 for a BLOB key field.
void BuildRecordKey(const IndexKeyDesc& Index, std::span<const std::uint8_t* const> Values,
                    std::int32_t AutoIncValue, std::uint16_t LanguageId, std::uint16_t SortId,
                    std::uint8_t* Key);

// Compares the first Length bytes of two keys of the index: -1, 0 or 1. Without a language,
// bytes, reversed for a descending index. With a language, part by part: a string part's
// has-value byte as a byte, then its characters under the language; every other part as
// bytes; each reversed when the index or the field is descending; the bytes after the last
// part (the suffix) as bytes, reversed for a descending index.
// CompareKeysInLanguage is the part by part comparison of a session with a language.
int CompareKeysInLanguage(const IndexKeyDesc& Index, const std::uint8_t* A, const std::uint8_t* B,
                          std::size_t Length, std::uint16_t LanguageId, std::uint16_t SortId);
inline int CompareKeys(const IndexKeyDesc& Index, const std::uint8_t* A, const std::uint8_t* B,
                       std::size_t Length, std::uint16_t LanguageId, std::uint16_t SortId) {
  if (LanguageId == 0) return CompareBytes(A, B, Length, Index.Descending);
  return CompareKeysInLanguage(Index, A, B, Length, LanguageId, SortId);
}

}  // namespace norvik
