#pragma once

// The fields of a cursor and the record buffers they describe: reading and
// writing single fields, the default values of a new record, and the
// required, minimum and maximum rules checked before a record is written.
//
// Layout of a record buffer (data_file.h): a 9-byte prefix (deleted flag,
// record number, auto-increment value), then per field at its offset a
// has-value byte (0 = null) and the field's PhysicalSize bytes. The
// auto-increment field reads and writes the prefix's auto-increment word and
// is never null; a BLOB field reads and writes only the 4-byte block
// reference that follows its has-value byte.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/data_file.h"
#include "engine/storage/language_settings.h"
#include "platform/core/code_page.h"

namespace norvik {

// The bytes of the largest field value (a string of 250 characters and its zero).
inline constexpr std::size_t kMaxFieldValueSize = 251;

// What the field list asks of the cursor it belongs to.
class TRecordFieldsHost {
 public:
  virtual ~TRecordFieldsHost() = default;
  // A negative BLOB reference is the handle of one of the cursor's open BLOB
  // buffers: its size, or false when the reference is no such handle.
  virtual bool OpenBlobSize(std::int32_t Reference, std::uint32_t& Size) const = 0;
  // A field that is not computed was written into Buffer: the computed
  // fields are evaluated again.
  virtual void CalculateFields(std::uint8_t* Buffer) = 0;
};

// The field list of a cursor with its set-up flags.
class TRecordFields {
 public:
  TRecordFields() = default;

  // Installs a field list: descriptors in cursor order, the record size, the
  // language and sort order of the table, and its name for error texts. The
  // set-up flags are computed from the descriptors.
  void Assign(std::vector<TFieldDescriptor> Fields, std::int32_t RecordSize,
              std::uint16_t LanguageId, std::uint16_t SortId, std::string TableName);
  void Clear();
  void SetHost(TRecordFieldsHost* Host) { host_ = Host; }
  // Changes with every Assign and Clear: what was derived from the
  // descriptors before (an index's key layout) is derived again.
  std::uint32_t Generation() const { return generation_; }

  // The places hold one entry per descriptor; reading their count is a
  // shift where the descriptors' (768 bytes each) is a division.
  int Count() const { return static_cast<int>(places_.size()); }
  std::int32_t RecordSize() const { return recordSize_; }
  std::uint16_t LanguageId() const { return languageId_; }
  std::uint16_t SortId() const { return sortId_; }
  const std::string& TableName() const { return tableName_; }
  const std::vector<TFieldDescriptor>& Fields() const { return fields_; }

  bool HasAutoInc() const { return hasAutoInc_; }
  bool HasValidityChecks() const { return hasValidityChecks_; }
  bool HasDefaults() const { return hasDefaults_; }
  bool HasComputedFields() const { return hasComputedFields_; }

  // The descriptor at a place of the list (1-based); 9985 with the number as
  // detail when the place is 0 or beyond the list.
  const TFieldDescriptor& GetFieldDesc(int FieldNo) const;
  // The descriptor whose FieldNo is TableFieldNo; 9985 when there is none.
  const TFieldDescriptor& GetTableFieldDesc(int TableFieldNo) const;
  // The field of that name, compared without regard to case; Descriptor is
  // left untouched (and the answer false) when there is none.
  bool GetFieldDescByName(std::string_view Name, TFieldDescriptor& Descriptor) const;
  // 1-based place of the named field, 0 when there is none.
  int FieldPlace(std::string_view Name) const;

  // Reads one field of Buffer. Value, when given, receives the field's bytes
  // (PhysicalSize; zeros for a null field; the 4-byte reference of a BLOB).
  // A plain field (neither auto-increment nor BLOB) is read here, without a
  // call: a scan reads every field of every record this way.
  void GetField(int FieldNo, const std::uint8_t* Buffer, bool& IsNull, std::uint8_t* Value) const {
    // The count kept apart from the vector: a store through Value may alias
    // anything, so each call loads it again, and one load beats two and a shift.
    const std::uint32_t index = static_cast<std::uint32_t>(FieldNo) - 1U;
    if (index < placeCount_) {
      const TFieldPlace place = places_.data()[index];
      if (place.Kind != TPlaceKind::NotPlain) {
        const std::uint8_t* at = Buffer + place.Offset;
        // A field with a value (the usual case) is copied from where it
        // lies; a null one reads as zeros, copied from a zero block.
        if (at[0] != 0) [[likely]] {
          IsNull = false;
          if (Value != nullptr) CopyPlain(Value, at + 1, place);
        } else {
          IsNull = true;
          if (Value != nullptr) CopyPlain(Value, kZeroFieldBytes, place);
        }
        return;
      }
    }
    GetFieldOther(FieldNo, Buffer, IsNull, Value);
  }
  void GetTableField(int TableFieldNo, const std::uint8_t* Buffer, bool& IsNull,
                     std::uint8_t* Value) const;
  // Writes one field into Buffer; Value nullptr writes null. A string value
  // is zero-terminated text (at most PhysicalSize bytes are read). A computed
  // field is written only with Force.
  void PutField(int FieldNo, std::uint8_t* Buffer, bool Force, const std::uint8_t* Value);
  void PutTableField(int TableFieldNo, std::uint8_t* Buffer, const std::uint8_t* Value);

  // The same through a descriptor.
  void ReadField(const TFieldDescriptor& Field, const std::uint8_t* Buffer, bool& IsNull,
                 std::uint8_t* Value) const;
  void WriteField(const TFieldDescriptor& Field, std::uint8_t* Buffer, bool Force,
                  const std::uint8_t* Value);

  // Zero-fills the record size of bytes.
  void ClearRecordBuffer(std::uint8_t* Buffer) const;
  // Zero-fills, then writes every field's default value. Default texts that
  // do not convert raise the conversion error (EConvertError).
  void InitRecord(std::uint8_t* Buffer);
  // Raises 9732 for a required field that is null, 9730 for a value below
  // the field's minimum and 9731 above its maximum, field by field in number
  // order; a null value meets the limits as zeros.
  void ValidateRecord(const std::uint8_t* Buffer);

 private:
  // Where a field lies in the record, kept apart from the descriptors (which
  // take 768 bytes each) so that reading a field touches a few bytes.
  // How a field is read: NotPlain through its descriptor (auto-increment,
  // BLOB), the others in place, numbers and dates of 4 or 8 bytes as one move.
  // Texts of 15 to 31 characters (16 to 32 bytes) as two overlapping moves
  // of 16 bytes, without a call.
  enum class TPlaceKind : std::uint8_t { NotPlain, Word4, Word8, Span16, OtherSize };
  struct TFieldPlace {
    std::uint16_t Offset = 0;
    std::uint8_t Size = 0;
    TPlaceKind Kind = TPlaceKind::NotPlain;
  };
  // Zeros as many as the largest field has bytes: a null field's value.
  static constexpr std::uint8_t kZeroFieldBytes[256] = {};
  static void CopyOtherSize(std::uint8_t* Target, const std::uint8_t* Source, std::size_t Size);
  // The Size bytes of a plain field from Source to Target.
  static void CopyPlain(std::uint8_t* Target, const std::uint8_t* Source, TFieldPlace Place) {
    if (Place.Kind == TPlaceKind::Word4) {
      std::memcpy(Target, Source, 4);
    } else if (Place.Kind == TPlaceKind::Word8) {
      std::memcpy(Target, Source, 8);
    } else if (Place.Kind == TPlaceKind::Span16) {
      // Inlined where Target is a smaller field's buffer the compiler sees
      // the moves past its end, on a path that field never takes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
      const std::size_t tail = Place.Size - 16U;
      std::memcpy(Target, Source, 16);
      std::memcpy(Target + tail, Source + tail, 16);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    } else {
      CopyOtherSize(Target, Source, Place.Size);
    }
  }
  // GetField of a field that is not plain, or of a number out of range.
  void GetFieldOther(int FieldNo, const std::uint8_t* Buffer, bool& IsNull, std::uint8_t* Value) const;
  const TLanguageSettings& Settings();
  // The stored form of a default or limit text for Field into Value.
  void ConvertText(const TFieldDescriptor& Field, std::string_view Text, std::uint8_t* Value);
  // -1, 0 or 1 comparing Value (the field's stored form) with Limit.
  int CompareWithLimit(const TFieldDescriptor& Field, const std::uint8_t* Value,
                       std::string_view Limit);

  std::vector<TFieldDescriptor> fields_;
  std::vector<TFieldPlace> places_;
  std::uint32_t placeCount_ = 0;
  std::int32_t recordSize_ = 0;
  std::uint32_t generation_ = 0;
  std::uint16_t languageId_ = 0;
  std::uint16_t sortId_ = 0;
  std::string tableName_;
  std::optional<TLanguageSettings> settings_;
  TRecordFieldsHost* host_ = nullptr;
  bool hasAutoInc_ = false;
  bool hasValidityChecks_ = false;
  bool hasDefaults_ = false;
  bool hasComputedFields_ = false;
};

// The first bytes of Text that fit in MaxBytes without splitting a character
// of the code page.
std::string_view CutToCharBoundary(std::string_view Text, std::size_t MaxBytes,
                                   CodePageId CodePage);

}  // namespace norvik
