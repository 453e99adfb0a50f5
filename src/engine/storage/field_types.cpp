/*
 * Range-checks field type codes and maps a type with its declared size to the bytes its value
 * occupies, keeping no state.
 */
#include "engine/storage/field_types.h"

namespace norvik {

bool IsValidFieldType(std::uint8_t FieldType) {
  return FieldType >= kFirstFieldType && FieldType <= kLastFieldType;
}

std::uint16_t StoredFieldWidth(std::uint8_t FieldType, std::uint16_t FieldSize) {
  switch (FieldType) {
    case kFieldString:
      // The extra byte holds the closing zero: a string declared with size 10 takes 11.
      return static_cast<std::uint16_t>(FieldSize + 1);
    case kFieldDate:
    case kFieldInteger:
    case kFieldTime:
    case kFieldFourBytes:
      return 4;
    case kFieldBlob:
    case kFieldFloat:
    case kFieldBcd:
    case kFieldTimeStamp:
      return 8;
    case kFieldBoolean:
    case kFieldSmallInt:
    case kFieldWord:
      return 2;
    case kFieldExtended:
      return 10;
    default:  // bytes, varbytes and unknown codes
      return FieldSize;
  }
}

}  // namespace norvik
