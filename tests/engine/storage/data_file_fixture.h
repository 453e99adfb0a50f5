#pragma once

// Field lists and small helpers for tests of the data file and record cache.

#include <fstream>
#include <string>
#include <vector>

#include "engine/storage/data_file.h"
#include "engine/storage/field_types.h"
#include "support/temp_dir.h"

namespace norvik::test {

inline TFieldDescriptor Field(const std::string& Name, std::uint8_t Type, std::uint8_t Size = 0,
                              std::uint8_t SubType = 0, std::uint8_t Scale = 0) {
  TFieldDescriptor field;
  field.FieldName = Name;
  field.FieldType = Type;
  field.FieldSize = Size;
  field.SubType = SubType;
  field.FieldScale = Scale;
  return field;
}

// Numbers the fields and computes their widths and offsets, as table
// creation does before it hands descriptors to the data file.
inline std::vector<TFieldDescriptor> Layout(std::vector<TFieldDescriptor> Fields) {
  std::uint16_t offset = kRecordPrefixSize;
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    TFieldDescriptor& field = Fields[i];
    field.FieldNo = static_cast<std::int16_t>(i + 1);
    SetFieldWidth(field);
    if (field.IsAutoInc()) {
      field.FieldOffset = kAutoIncFieldOffset;
    } else {
      field.FieldOffset = offset;
      offset = static_cast<std::uint16_t>(offset + field.PhysicalSize + 1);
    }
  }
  return Fields;
}

// Creates the table and writes header and descriptors, as the owner's flush does.
inline void CreateAndWrite(TDataFile& File, const std::vector<TFieldDescriptor>& Fields,
                           bool Encrypted = false, const std::string& Password = "",
                           const std::string& Description = "") {
  File.CreateTable(0, 0, static_cast<std::uint16_t>(Fields.size()), Fields, 0, Description,
                   Encrypted, Password, 1, 0);
  File.WriteHeader(false, false);
  File.WriteFieldDescriptors();
}

inline void PatchFile(const std::string& Path, std::int64_t Offset, const std::string& Bytes) {
  std::fstream file(Path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(Offset);
  file.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

inline std::string Le16(std::uint16_t V) {
  return std::string{static_cast<char>(V & 0xFF), static_cast<char>(V >> 8)};
}
inline std::string Le32(std::uint32_t V) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(V >> (8 * i));
  return s;
}

}  // namespace norvik::test
