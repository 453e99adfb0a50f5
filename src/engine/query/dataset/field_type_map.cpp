/*
 * Translates field types between the engine's pair of type and subtype and the framework's single
 * TFieldType. The two directions are not exact inverses, since several types on one side can share
 * one on the other. A type with no counterpart gives ftUnknown one way and a pair of zeros the
 * other, without raising.
 */
#include "engine/query/dataset/field_type_map.h"

#include "engine/storage/field_types.h"

namespace norvik {

namespace {
constexpr std::uint8_t kSubMemo = 22;
constexpr std::uint8_t kSubFmtMemo = 24;
constexpr std::uint8_t kSubGraphic = 26;
constexpr std::uint8_t kSubTypedBinary = 28;
constexpr std::uint8_t kSubAutoInc = 29;
constexpr std::uint8_t kSubCurrency = 21;
}  // namespace

// The subtype counts only for BLOB, integer and float fields; for the others it is ignored. A BLOB
// with subtype 22 becomes ftMemo, and one with an unlisted subtype becomes ftBlob.
TFieldType FrameworkFieldType(std::uint8_t engineType, std::uint8_t subType) {
  switch (engineType) {
    case kFieldString: return ftString;
    case kFieldDate: return ftDate;
    case kFieldBlob:
      switch (subType) {
        case kSubMemo: return ftMemo;
        case kSubFmtMemo: return ftFmtMemo;
        case kSubGraphic: return ftGraphic;
        case kSubTypedBinary: return ftTypedBinary;
        default: return ftBlob;
      }
    case kFieldBoolean: return ftBoolean;
    case kFieldSmallInt: return ftSmallint;
    case kFieldInteger: return subType == kSubAutoInc ? ftAutoInc : ftInteger;
    case kFieldFloat: return subType == kSubCurrency ? ftCurrency : ftFloat;
    case kFieldBcd: return ftBCD;
    case kFieldBytes: return ftBytes;
    case kFieldTime: return ftTime;
    case kFieldTimeStamp: return ftDateTime;
    case kFieldWord: return ftWord;
    // Comes back from EngineFieldType as kFieldInteger, so a round trip does not keep this engine
    // type.
    case kFieldFourBytes: return ftInteger;
    case kFieldVarBytes: return ftVarBytes;
    default: return ftUnknown;
  }
}

TEngineFieldType EngineFieldType(TFieldType type) {
  switch (type) {
    case ftString: return {kFieldString, 0};
    case ftSmallint: return {kFieldSmallInt, 0};
    case ftInteger: return {kFieldInteger, 0};
    case ftWord: return {kFieldWord, 0};
    case ftBoolean: return {kFieldBoolean, 0};
    case ftFloat: return {kFieldFloat, 0};
    case ftCurrency: return {kFieldFloat, kSubCurrency};
    case ftBCD: return {kFieldBcd, 0};
    case ftDate: return {kFieldDate, 0};
    case ftTime: return {kFieldTime, 0};
    case ftDateTime: return {kFieldTimeStamp, 0};
    case ftBytes: return {kFieldBytes, 0};
    case ftVarBytes: return {kFieldVarBytes, 0};
    case ftAutoInc: return {kFieldInteger, kSubAutoInc};
    case ftBlob: return {kFieldBlob, 0};
    case ftMemo: return {kFieldBlob, kSubMemo};
    case ftGraphic: return {kFieldBlob, kSubGraphic};
    case ftFmtMemo: return {kFieldBlob, kSubFmtMemo};
    // Both OLE types are stored as plain BLOBs with subtype 0 and therefore read back as ftBlob.
    case ftParadoxOle:
    case ftDBaseOle: return {kFieldBlob, 0};
    case ftTypedBinary: return {kFieldBlob, kSubTypedBinary};
    default: return {0, 0};
  }
}

}  // namespace norvik
