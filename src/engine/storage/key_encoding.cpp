/*
 * Turns stored field values into byte strings whose unsigned order follows the values, and
 * compares such keys where a language makes plain byte order insufficient. BuildRecordKey walks
 * the index fields, writes each has-value byte and leaves the rest of the part to EncodeKeyField,
 * which picks an encoder by field type. A descending field gets its order from inverted bytes when
 * the language is 0 and the index itself is ascending, otherwise from the comparison. Building and
 * comparing must therefore use the same language and the same index description.
 */
#include "engine/storage/key_encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/field_types.h"
#include "engine/storage/locale_text.h"

namespace norvik {
namespace {

// Writes Value big-endian over Bytes bytes.
void PutBigEndian(std::uint64_t Value, std::uint8_t* Key, int Bytes) {
  // Filling from the last byte backwards puts the low byte last, so 0x1234 over two bytes becomes
  // 12 34.
  for (int i = Bytes - 1; i >= 0; --i) {
    Key[i] = static_cast<std::uint8_t>(Value);
    Value >>= 8;
  }
}

// A stored value as a record holds it, in the machine's byte order.
template <class T>
T ReadValue(const std::uint8_t* Value) {
  T result;
  // Copied rather than dereferenced, because a value inside a record need not be aligned for T.
  std::memcpy(&result, Value, sizeof result);
  return result;
}

// The characters of a string part: up to the first zero byte, at most Width bytes.
std::string_view PartText(const std::uint8_t* Part, std::size_t Width) {
  const char* text = reinterpret_cast<const char*>(Part);
  return {text, static_cast<std::size_t>(std::find(text, text + Width, '\0') - text)};
}

}  // namespace

void EncodeWordKey(std::uint16_t Value, std::uint8_t* Key) {
  PutBigEndian(Value, Key, 2);
}

void EncodeSmallIntKey(std::int16_t Value, std::uint8_t* Key) {
  // Flipping the sign bit moves negatives below zero: -1 becomes 7F FF, 0 becomes 80 00 and 1
  // becomes 80 01.
  PutBigEndian(static_cast<std::uint16_t>(Value) ^ 0x8000u, Key, 2);
}

void EncodeIntegerKey(std::int32_t Value, std::uint8_t* Key) {
  PutBigEndian(static_cast<std::uint32_t>(Value) ^ 0x8000'0000u, Key, 4);
}

void EncodeLargeIntKey(std::int64_t Value, std::uint8_t* Key) {
  PutBigEndian(static_cast<std::uint64_t>(Value) ^ 0x8000'0000'0000'0000u, Key, 8);
}

void EncodeFloatKey(double Value, std::uint8_t* Key) {
  // The bits of negative doubles grow with magnitude, so inverting them all restores the order:
  // -2.0 starts with 3F FF, -1.0 with 40 0F and 1.0 with BF F0.
  const auto bits = std::bit_cast<std::uint64_t>(Value);
  // Negative zero takes the place of zero: both encode as 80 00 00 00 00 00 00 00.
  PutBigEndian(Value >= 0 ? (bits | 0x8000'0000'0000'0000u) : ~bits, Key, 8);
}

void InvertBytes(std::uint8_t* Buffer, std::size_t Count) {
  for (std::size_t i = 0; i < Count; ++i) Buffer[i] = static_cast<std::uint8_t>(255 - Buffer[i]);
}

void EncodeKeyField(const KeyFieldDesc& Field, const std::uint8_t* Value, std::uint8_t* KeyPart,
                    std::uint16_t SortId, std::uint16_t LanguageId, bool Descending,
                    bool CaseInsensitive) {
  const std::size_t width = Field.PhysicalSize;
  const std::uint8_t zeros[8] = {};
  std::uint8_t* out = KeyPart + 1;
  if (Value == nullptr) {
    // A null value encodes like a zero-filled one; strings and raw bytes stay zero.
    Value = zeros;
    // Eight zeros cover the widest number read below. A wider field uses its own cleared output as
    // the source, which is why the default case tests for that before moving bytes.
    if (width > sizeof zeros) {
      std::memset(out, 0, width);
      Value = out;
    }
  }
  switch (Field.FieldType) {
    case kFieldString: {
      if (width == 0) break;
      // The last byte of a string part stays zero, so a proper prefix sorts first.
      std::string_view text = PartText(Value, width - 1);
      std::string upper;
      if (CaseInsensitive) {
        upper = UpperCaseLocale(LanguageId, SortId, text);
        // Upper-casing can lengthen the text, so it is cut again to keep the last byte free.
        text = std::string_view(upper).substr(0, width - 1);
      }
      std::memcpy(out, text.data(), text.size());
      // Clearing the rest keeps bytes stored after the terminator out of the key, so equal texts
      // give equal parts.
      std::memset(out + text.size(), 0, width - text.size());
      break;
    }
    case kFieldDate:
    case kFieldInteger:
    case kFieldTime:
      EncodeIntegerKey(ReadValue<std::int32_t>(Value), out);
      break;
    case kFieldBoolean:
    case kFieldWord:
      EncodeWordKey(ReadValue<std::uint16_t>(Value), out);
      break;
    case kFieldSmallInt:
      EncodeSmallIntKey(ReadValue<std::int16_t>(Value), out);
      break;
    case kFieldFloat:
    case kFieldTimeStamp:
      EncodeFloatKey(ReadValue<double>(Value), out);
      break;
    case kFieldBcd:
      EncodeLargeIntKey(ReadValue<std::int64_t>(Value), out);
      break;
    default:
      if (out != Value) std::memmove(out, Value, width);
      break;
  }
  if (LanguageId == 0 && Descending) {
    const bool isString = Field.FieldType == kFieldString && width > 0;
    // The has-value byte is inverted too, which puts nulls last: integer 5 goes from 01 80 00 00
    // 05 to FE 7F FF FF FA, while a null starts with FF.
    InvertBytes(KeyPart, 1 + (isString ? width - 1 : width));
  }
}

std::size_t KeyFieldsLength(const IndexKeyDesc& Index) {
  std::size_t length = 0;
  for (const KeyFieldDesc& field : Index.Fields) length += field.PhysicalSize + 1u;
  return length;
}

std::size_t KeyLength(const IndexKeyDesc& Index) {
  // An integer and a 20-byte string take 5 + 21 = 26 bytes, or 30 with the suffix.
  return KeyFieldsLength(Index) + (Index.Unique ? 0 : kKeySuffixLength);
}

bool IsValidKeyLayout(const IndexKeyDesc& Index) {
  return !Index.Fields.empty() && Index.Fields.size() <= kMaxKeyFields &&
         KeyFieldsLength(Index) <= kMaxKeyFieldsLength;
}

void BuildRecordKey(const IndexKeyDesc& Index, std::span<const std::uint8_t* const> Values,
                    std::int32_t AutoIncValue, std::uint16_t LanguageId, std::uint16_t SortId,
                    std::uint8_t* Key) {
  if (!IsValidKeyLayout(Index) || Values.size() < Index.Fields.size())
    RaiseEngineError(kInvalidKeySize);
  std::memset(Key, 0, KeyLength(Index));
  std::uint8_t* part = Key;
  for (std::size_t i = 0; i < Index.Fields.size(); ++i) {
    const KeyFieldDesc& field = Index.Fields[i];
    if (field.FieldType == kFieldBlob) RaiseEngineError(kInvalidIndexFieldType);
    part[0] = Values[i] != nullptr ? 1 : 0;
    // A descending index orders by the comparison; its fields' own flags do not invert.
    EncodeKeyField(field, Values[i], part, SortId, LanguageId,
                   field.Descending && !Index.Descending, Index.CaseInsensitive);
    part += field.PhysicalSize + 1u;
  }
  if (!Index.Unique) EncodeIntegerKey(AutoIncValue, part);
}

int CompareKeysInLanguage(const IndexKeyDesc& Index, const std::uint8_t* A, const std::uint8_t* B,
                          std::size_t Length, std::uint16_t LanguageId, std::uint16_t SortId) {
  std::size_t pos = 0;
  for (const KeyFieldDesc& field : Index.Fields) {
    // Length may cover only leading parts; keys that agree that far count as equal.
    if (pos >= Length) return 0;
    // Both flags together still reverse only once.
    const bool descending = Index.Descending || field.Descending;
    const std::size_t partLength = std::min<std::size_t>(field.PhysicalSize + 1u, Length - pos);
    int result;
    if (field.FieldType == kFieldString) {
      // The has-value byte decides first, so a null and an empty string stay distinct.
      result = CompareBytes(A + pos, B + pos, 1, descending);
      if (result == 0 && partLength > 1) {
        const std::size_t width = partLength - 1;
        result = CompareStrLocale(LanguageId, SortId, PartText(A + pos + 1, width), false, 0,
                                  PartText(B + pos + 1, width));
        if (descending) result = -result;
      }
    } else {
      result = CompareBytes(A + pos, B + pos, partLength, descending);
    }
    if (result != 0) return result;
    pos += partLength;
  }
  return pos < Length ? CompareBytes(A + pos, B + pos, Length - pos, Index.Descending) : 0;
}

}  // namespace norvik
