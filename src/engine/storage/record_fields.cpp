/*
 * Reads, writes, fills and checks the fields of a table record held as one flat byte buffer,
 * guided by a list of field descriptors. Assign takes the list and derives from it a compact table
 * of places and a few flags, which let InitRecord and ValidateRecord return early when no field
 * needs them. The get and put methods find a descriptor, by place or by field number, and pass it
 * to ReadField or WriteField, where the byte layout is handled. Defaults and limits are kept as
 * text, so ConvertText turns them into stored form first, with language settings built on first
 * use.
 */
#include "engine/storage/record_fields.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/storage/bcd.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/field_types.h"
#include "engine/storage/locale_text.h"
#include "engine/storage/value_text.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"

namespace norvik {

namespace {

// Goes through memcpy because a value follows a one-byte null flag or another field and so may lie
// at an address not aligned for T; a cast pointer would be undefined behaviour.
template <typename T>
T LoadValue(const std::uint8_t* P) {
  T value;
  std::memcpy(&value, P, sizeof(T));
  return value;
}

template <typename T>
void StoreValue(std::uint8_t* P, T Value) {
  std::memcpy(P, &Value, sizeof(T));
}

template <typename T>
int Compare3(T A, T B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

// An integer text that must fit the 16-bit type; the conversion error of the
// run time otherwise, as a wrapped value would store another number.
std::int32_t TextToInteger16(std::string_view Text, bool Unsigned) {
  const bool valid = Unsigned ? IsValidWordText(Text) : IsValidSmallIntText(Text);
  if (!valid) throw EConvertError("'" + std::string(Text) + "' is not a valid integer value");
  return StrToInt(Text);
}

bool IsWord(std::string_view Text, std::string_view Word) {
  return SameText(Text, Word);
}

}  // namespace

// Walks whole characters from the start, since a multi-byte text cannot be cut at a byte count
// alone. With two-byte characters and MaxBytes 5 the walk stops at 4, because the third character
// would end at 6. A reported length of 0 counts as 1, or the loop would never move on.
std::string_view CutToCharBoundary(std::string_view Text, std::size_t MaxBytes,
                                   CodePageId CodePage) {
  if (Text.size() <= MaxBytes) return Text;
  std::size_t end = 0;
  while (end < Text.size()) {
    const std::size_t length = std::max<std::size_t>(1, CharLength(Text, end, CodePage));
    if (end + length > MaxBytes) break;
    end += length;
  }
  return Text.substr(0, end);
}

void TRecordFields::Assign(std::vector<TFieldDescriptor> Fields, std::int32_t RecordSize,
                           std::uint16_t LanguageId, std::uint16_t SortId, std::string TableName) {
  fields_ = std::move(Fields);
  // Moves on with each Assign and Clear, even when the new list equals the old one.
  ++generation_;
  recordSize_ = RecordSize;
  // The built settings depend on the two ids alone, so they outlive a change of the field list.
  // The test has to come before the ids are overwritten below.
  if (languageId_ != LanguageId || sortId_ != SortId) settings_.reset();
  languageId_ = LanguageId;
  sortId_ = SortId;
  tableName_ = std::move(TableName);
  hasAutoInc_ = hasValidityChecks_ = hasDefaults_ = hasComputedFields_ = false;
  places_.clear();
  places_.reserve(fields_.size());
  for (const TFieldDescriptor& field : fields_) {
    // Auto-increment fields have no null flag and BLOB fields hold a reference with null rules of
    // its own, so neither may be handled as a flag followed by plain bytes. They stay NotPlain
    // whatever their size.
    TPlaceKind kind = TPlaceKind::NotPlain;
    if (!field.IsAutoInc() && field.FieldType != kFieldBlob) {
      // The size picks the kind: 8 gives Word8, 4 gives Word4, 20 gives Span16, while 2, 12 or 40
      // give OtherSize.
      kind = field.PhysicalSize == 8   ? TPlaceKind::Word8
             : field.PhysicalSize == 4 ? TPlaceKind::Word4
             : field.PhysicalSize >= 16 && field.PhysicalSize <= 32 ? TPlaceKind::Span16
                                       : TPlaceKind::OtherSize;
    }
    places_.push_back({.Offset = field.FieldOffset, .Size = field.PhysicalSize, .Kind = kind});
    if (field.IsAutoInc()) hasAutoInc_ = true;
    if (field.Required != 0 || !field.MinValue.empty() || !field.MaxValue.empty()) {
      hasValidityChecks_ = true;
    }
    if (!field.DefaultValue.empty()) hasDefaults_ = true;
    if (field.Calculated != 0) hasComputedFields_ = true;
  }
  placeCount_ = static_cast<std::uint32_t>(places_.size());
}

void TRecordFields::Clear() {
  fields_.clear();
  ++generation_;
  places_.clear();
  placeCount_ = 0;
  recordSize_ = 0;
  languageId_ = sortId_ = 0;
  settings_.reset();
  tableName_.clear();
  hasAutoInc_ = hasValidityChecks_ = hasDefaults_ = hasComputedFields_ = false;
}

// FieldNo is the place in this list counted from 1, not the descriptor's own FieldNo; 0 or Count()
// + 1 raises an error.
const TFieldDescriptor& TRecordFields::GetFieldDesc(int FieldNo) const {
  if (FieldNo < 1 || FieldNo > Count()) {
    RaiseEngineError(kInvalidFieldNumber, tableName_, std::to_string(FieldNo));
  }
  return fields_[static_cast<std::size_t>(FieldNo - 1)];
}

// Looks up the descriptor's own FieldNo. In a list holding fields 3 and 1, number 1 fails the
// quick test at the first place and is found by the search at the second.
const TFieldDescriptor& TRecordFields::GetTableFieldDesc(int TableFieldNo) const {
  // A table's own list holds field n at place n; a result or restructure list may not.
  if (TableFieldNo >= 1 && TableFieldNo <= Count() &&
      fields_[static_cast<std::size_t>(TableFieldNo - 1)].FieldNo == TableFieldNo) {
    return fields_[static_cast<std::size_t>(TableFieldNo - 1)];
  }
  for (const TFieldDescriptor& field : fields_) {
    if (field.FieldNo == TableFieldNo) return field;
  }
  RaiseEngineError(kInvalidFieldNumber, tableName_, std::to_string(TableFieldNo));
}

// Descriptor receives a copy, and is left untouched when the name is not found.
bool TRecordFields::GetFieldDescByName(std::string_view Name, TFieldDescriptor& Descriptor) const {
  const int place = FieldPlace(Name);
  if (place == 0) return false;
  Descriptor = fields_[static_cast<std::size_t>(place - 1)];
  return true;
}

// Answers the place counted from 1, which suits GetFieldDesc but not necessarily
// GetTableFieldDesc. 0 means no such name; of two equal names the first wins.
int TRecordFields::FieldPlace(std::string_view Name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (SameText(fields_[i].FieldName, Name)) return static_cast<int>(i + 1);
  }
  return 0;
}

void TRecordFields::CopyOtherSize(std::uint8_t* Target, const std::uint8_t* Source,
                                  std::size_t Size) {
  // Short texts as two overlapping moves of a word or two: an inlined copy
  // of a size known only at run time is a string move, slow to start.
  if (Size >= 16 && Size <= 32) {
    // For Size 20 the first move covers bytes 0 to 15 and the second bytes 4 to 19; the shared
    // bytes are written twice with the same content. The same scheme serves the smaller ranges.
    std::memcpy(Target, Source, 16);
    std::memcpy(Target + Size - 16, Source + Size - 16, 16);
  } else if (Size >= 8 && Size < 16) {
    std::memcpy(Target, Source, 8);
    std::memcpy(Target + Size - 8, Source + Size - 8, 8);
  } else if (Size >= 4 && Size < 8) {
    std::memcpy(Target, Source, 4);
    std::memcpy(Target + Size - 4, Source + Size - 4, 4);
  } else {
    std::memcpy(Target, Source, Size);
  }
}

void TRecordFields::GetFieldOther(int FieldNo, const std::uint8_t* Buffer, bool& IsNull,
                                  std::uint8_t* Value) const {
  ReadField(GetFieldDesc(FieldNo), Buffer, IsNull, Value);
}

void TRecordFields::GetTableField(int TableFieldNo, const std::uint8_t* Buffer, bool& IsNull,
                                  std::uint8_t* Value) const {
  ReadField(GetTableFieldDesc(TableFieldNo), Buffer, IsNull, Value);
}

void TRecordFields::PutField(int FieldNo, std::uint8_t* Buffer, bool Force,
                             const std::uint8_t* Value) {
  WriteField(GetFieldDesc(FieldNo), Buffer, Force, Value);
}

void TRecordFields::PutTableField(int TableFieldNo, std::uint8_t* Buffer,
                                  const std::uint8_t* Value) {
  WriteField(GetTableFieldDesc(TableFieldNo), Buffer, false, Value);
}

// A field is a null flag byte (0 for null) followed by its value, except that an auto-increment
// field is the value alone and never null. Value may be a null pointer when only IsNull is wanted;
// otherwise it needs room for PhysicalSize bytes, or for a four-byte reference with a BLOB.
void TRecordFields::ReadField(const TFieldDescriptor& Field, const std::uint8_t* Buffer,
                              bool& IsNull, std::uint8_t* Value) const {
  const std::uint8_t* at = Buffer + Field.FieldOffset;
  if (Field.IsAutoInc()) {
    IsNull = false;
    if (Value != nullptr) std::memcpy(Value, at, Field.PhysicalSize);
    return;
  }
  IsNull = at[0] == 0;
  if (Field.FieldType == kFieldBlob) {
    const auto reference = LoadValue<std::int32_t>(at + 1);
    std::uint32_t size = 0;
    // Only a negative reference names an open buffer, whose present size overrules the flag stored
    // in the record. Zero and positive references keep the answer of the flag.
    if (reference < 0) {
      // An open BLOB buffer is null while it is empty; an unknown handle is
      // handed on as it is.
      IsNull = host_ != nullptr && host_->OpenBlobSize(reference, size) ? size == 0 : false;
    }
    if (Value != nullptr) StoreValue(Value, reference);
    return;
  }
  if (Value != nullptr) {
    if (IsNull) {
      // A null hands out zeros, so a caller never sees what its own buffer held before.
      std::memset(Value, 0, Field.PhysicalSize);
    } else {
      std::memcpy(Value, at + 1, Field.PhysicalSize);
    }
  }
}

// A null pointer as Value stores a null. Value must otherwise offer PhysicalSize readable bytes,
// though a string may end sooner with a zero byte, and a BLOB or boolean is read at the width of
// its own type.
void TRecordFields::WriteField(const TFieldDescriptor& Field, std::uint8_t* Buffer, bool Force,
                               const std::uint8_t* Value) {
  // Without Force a write to a computed field is dropped silently, and nothing is recalculated.
  if (Field.Calculated != 0 && !Force) return;
  std::uint8_t* at = Buffer + Field.FieldOffset;
  if (Field.IsAutoInc()) {
    // With no flag byte there is no way to store a null here, so a null Value leaves the number as
    // it was.
    if (Value != nullptr) std::memcpy(at, Value, Field.PhysicalSize);
  } else if (Value == nullptr) {
    at[0] = 0;
    // A BLOB field occupies its flag and a four-byte reference in the record, whatever
    // PhysicalSize says.
    std::memset(at + 1, 0,
                Field.FieldType == kFieldBlob ? sizeof(std::int32_t) : Field.PhysicalSize);
  } else {
    switch (Field.FieldType) {
      case kFieldString: {
        const std::size_t room = Field.PhysicalSize;
        const auto* text = reinterpret_cast<const char*>(Value);
        const CodePageId codePage = LanguageCodePage(languageId_);
        // The value may fill its room without a terminator, hence strnlen. One byte is held back
        // for a closing zero: a room of 20 keeps at most 19 bytes of text, fewer when a character
        // would straddle the limit.
        std::string_view kept =
            CutToCharBoundary(std::string_view(text, strnlen(text, room)), room - 1, codePage);
        // Trailing spaces are not stored, so a text of spaces alone becomes empty and ends up null
        // below.
        const std::size_t end = kept.find_last_not_of(' ');
        kept = kept.substr(0, end == std::string_view::npos ? 0 : end + 1);
        // Only a case conversion needs a text of its own; the rest is
        // written from the value as it came.
        std::string converted;
        if (Field.CharCase == 1 || Field.CharCase == 2) {
          converted = Field.CharCase == 1 ? LowerCaseLocale(languageId_, sortId_, kept)
                                          : UpperCaseLocale(languageId_, sortId_, kept);
          kept = converted;
        }
        // The value may lie in the record's own field (a copy of it): moved, not copied.
        const std::size_t size = std::min(kept.size(), room);
        std::memmove(at + 1, kept.data(), size);
        // Clears what a longer earlier text left behind. It must follow the move, as clearing
        // first could wipe a value that lies in this very field.
        std::memset(at + 1 + size, 0, room - size);
        at[0] = size == 0 ? 0 : 1;
        break;
      }
      case kFieldBlob: {
        const auto reference = LoadValue<std::int32_t>(Value);
        std::uint32_t size = 0;
        // Reference 0 is null. A negative one that the host knows is null while its buffer is
        // empty; one it does not know counts as a value, matching ReadField.
        bool hasValue = reference != 0;
        if (reference < 0 && host_ != nullptr && host_->OpenBlobSize(reference, size)) {
          hasValue = size > 0;
        }
        StoreValue(at + 1, reference);
        at[0] = hasValue ? 1 : 0;
        break;
      }
      case kFieldBoolean:
        StoreValue(at + 1, NormalizeBoolean(LoadValue<std::uint16_t>(Value)));
        at[0] = 1;
        break;
      default:
        std::memcpy(at + 1, Value, Field.PhysicalSize);
        at[0] = 1;
        break;
    }
  }
  // Any change to an ordinary field, a null included, may alter the computed ones. Writes to
  // computed fields are left out: a host storing its results through PutField with Force would
  // otherwise start the calculation again without end.
  if (Field.Calculated == 0 && hasComputedFields_ && host_ != nullptr) {
    host_->CalculateFields(Buffer);
  }
}

void TRecordFields::ClearRecordBuffer(std::uint8_t* Buffer) const {
  std::memset(Buffer, 0, static_cast<std::size_t>(recordSize_));
}

// Built at the first call and kept until Clear, or until Assign brings other language ids.
const TLanguageSettings& TRecordFields::Settings() {
  if (!settings_) settings_ = BuildLanguageSettings(languageId_, sortId_);
  return *settings_;
}

// Value must come in zeroed with room for kMaxFieldValueSize bytes: a string is copied without a
// terminator, and types without a case here write nothing. The words DATE, TIME and NOW are
// evaluated at each call, so a default of NOW gives every new record its own moment.
void TRecordFields::ConvertText(const TFieldDescriptor& Field, std::string_view Text,
                                std::uint8_t* Value) {
  const TLanguageSettings& settings = Settings();
  const std::string trimmed = Trim(Text);
  switch (Field.FieldType) {
    case kFieldString: {
      // Only the general size limit applies here. The cut to the field's own length, at a
      // character boundary, comes in WriteField.
      const std::size_t length = std::min(Text.size(), kMaxFieldValueSize - 1);
      std::memcpy(Value, Text.data(), length);
      break;
    }
    case kFieldDate: {
      const TDateTime day = IsWord(trimmed, "DATE") ? Date() : StrToDate(Text, settings);
      StoreValue(Value, DateTimeToDateValue(day));
      break;
    }
    case kFieldBoolean:
      StoreValue(Value, static_cast<std::uint16_t>(TextToBoolean(trimmed) ? 1 : 0));
      break;
    case kFieldSmallInt:
      StoreValue(Value, static_cast<std::int16_t>(TextToInteger16(Text, false)));
      break;
    case kFieldWord:
      StoreValue(Value, static_cast<std::uint16_t>(TextToInteger16(Text, true)));
      break;
    case kFieldInteger:
      StoreValue(Value, static_cast<std::int32_t>(StrToInt(Text)));
      break;
    case kFieldFloat:
      StoreValue(Value, StrToFloat(Text, settings));
      break;
    case kFieldBcd:
      StoreValue(Value, CurrencyToBcdComp(Field.PhysicalScale, StrToCurr(Text, settings)));
      break;
    case kFieldTime: {
      const TDateTime time = IsWord(trimmed, "TIME") ? Time() : StrToTime(Text, settings);
      StoreValue(Value, DateTimeToTimeValue(time));
      break;
    }
    case kFieldTimeStamp: {
      TDateTime moment;
      if (IsWord(trimmed, "NOW")) {
        moment = Now();
      } else if (IsWord(trimmed, "DATE")) {
        moment = Date();
      } else if (IsWord(trimmed, "TIME")) {
        moment = Time();
      } else {
        moment = StrToDateTime(Text, settings);
      }
      StoreValue(Value, DateTimeToTimeStampValue(moment));
      break;
    }
    default:
      break;  // zero bytes
  }
}

// Fields without a default stay as the cleared buffer leaves them: null, or 0 for an
// auto-increment field.
void TRecordFields::InitRecord(std::uint8_t* Buffer) {
  ClearRecordBuffer(Buffer);
  if (!hasDefaults_) return;
  for (const TFieldDescriptor& field : fields_) {
    if (field.DefaultValue.empty()) continue;
    // Fresh zeros for each field, as ConvertText relies on them to end a string.
    std::uint8_t value[kMaxFieldValueSize + 1] = {};
    ConvertText(field, field.DefaultValue, value);
    // Written without Force, so a default on a computed field has no effect.
    PutTableField(field.FieldNo, Buffer, value);
  }
}

// Negative when Value lies below Limit, 0 when equal, positive above. Value is in the form
// ReadField hands out, without the null flag.
int TRecordFields::CompareWithLimit(const TFieldDescriptor& Field, const std::uint8_t* Value,
                                    std::string_view Limit) {
  if (Field.FieldType == kFieldString) {
    const auto* text = reinterpret_cast<const char*>(Value);
    return CompareStrLocale(languageId_, sortId_, std::string_view(text, strnlen(text, 251)), false,
                            0, Limit);
  }
  std::uint8_t limit[kMaxFieldValueSize + 1] = {};
  switch (Field.FieldType) {
    case kFieldDate:
    case kFieldInteger:
    case kFieldTime:
      ConvertText(Field, Limit, limit);
      return Compare3(LoadValue<std::int32_t>(Value), LoadValue<std::int32_t>(limit));
    case kFieldSmallInt:
      // The limit is compared at a wider type instead of going through ConvertText, which refuses
      // numbers outside 16 bits. A maximum of 40000 on this type thus simply lets 32767 pass.
      return Compare3<std::int32_t>(LoadValue<std::int16_t>(Value), StrToInt(Limit));
    case kFieldWord:
      return Compare3<std::int64_t>(LoadValue<std::uint16_t>(Value), StrToInt(Limit));
    case kFieldFloat:
    case kFieldTimeStamp:
      ConvertText(Field, Limit, limit);
      return Compare3(LoadValue<double>(Value), LoadValue<double>(limit));
    case kFieldBcd:
      ConvertText(Field, Limit, limit);
      // The limit was converted with the field's own PhysicalScale, so the two stored forms are
      // compared directly as integers.
      return Compare3(LoadValue<std::int64_t>(Value), LoadValue<std::int64_t>(limit));
    default:
      return 0;  // no order: always within the limits
  }
}

// Raises at the first field that fails, in list order, and for each field tests the required value
// before the minimum and the maximum. The record itself is not changed.
void TRecordFields::ValidateRecord(const std::uint8_t* Buffer) {
  if (!hasValidityChecks_) return;
  for (const TFieldDescriptor& field : fields_) {
    if (field.Required == 0 && field.MinValue.empty() && field.MaxValue.empty()) continue;
    std::uint8_t value[kMaxFieldValueSize + 1] = {};
    bool isNull = true;
    GetTableField(field.FieldNo, Buffer, isNull, value);
    // An auto-increment field passes this even when it is required, since ReadField never reports
    // it as null.
    if (field.Required != 0 && isNull) {
      RaiseEngineError(kValueRequired, tableName_, field.FieldName);
    }
    if (!field.MinValue.empty() && CompareWithLimit(field, value, field.MinValue) < 0) {
      RaiseEngineError(kBelowMinimum, tableName_, field.FieldName);
    }
    if (!field.MaxValue.empty() && CompareWithLimit(field, value, field.MaxValue) > 0) {
      RaiseEngineError(kAboveMaximum, tableName_, field.FieldName);
    }
  }
}

}  // namespace norvik
