// Field reads of every width a string field can have: the value holds the
// field's bytes exactly, a null field reads as zeros, and nothing past the
// field's physical size is written into the caller's value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/data_file_fixture.h"
#include "engine/storage/field_types.h"
#include "engine/storage/record_fields.h"

namespace norvik {
namespace {

TEST(RecordFieldWidthsTest, EveryStringWidthReadsItsBytesAndNoMore) {
  // Strings of 1 to 60 characters (2 to 61 stored bytes) beside a number,
  // so that each string starts at another offset of the record.
  std::vector<TFieldDescriptor> descriptors;
  for (int size = 1; size <= 60; ++size) {
    descriptors.push_back(test::Field("S" + std::to_string(size), kFieldString,
                                      static_cast<std::uint8_t>(size)));
    descriptors.push_back(test::Field("N" + std::to_string(size), kFieldInteger));
  }
  std::vector<TFieldDescriptor> laid = test::Layout(std::move(descriptors));
  std::int32_t recordSize = kRecordPrefixSize;
  for (const TFieldDescriptor& field : laid) {
    recordSize = std::max<std::int32_t>(recordSize, field.FieldOffset + field.PhysicalSize + 1);
  }
  TRecordFields fields;
  fields.Assign(laid, recordSize, 0, 0, "T");
  std::vector<std::uint8_t> record(static_cast<std::size_t>(recordSize), 0);

  constexpr std::uint8_t kGuard = 0xA5;
  for (int place = 1; place <= fields.Count(); ++place) {
    const TFieldDescriptor& field = fields.GetFieldDesc(place);
    const std::size_t width = field.PhysicalSize;
    SCOPED_TRACE(field.FieldName);
    // A value whose every byte differs, so that a shifted copy shows.
    std::vector<std::uint8_t> stored(width);
    for (std::size_t i = 0; i < width; ++i) stored[i] = static_cast<std::uint8_t>(place * 7 + i + 1);
    std::uint8_t* at = record.data() + field.FieldOffset;
    for (const bool null : {false, true}) {
      at[0] = null ? 0 : 1;
      std::memcpy(at + 1, stored.data(), width);
      std::vector<std::uint8_t> value(width + 16, kGuard);
      bool isNull = !null;
      fields.GetField(place, record.data(), isNull, value.data());
      EXPECT_EQ(isNull, null);
      const std::vector<std::uint8_t> expected =
          null ? std::vector<std::uint8_t>(width, 0) : stored;
      EXPECT_EQ(std::vector<std::uint8_t>(value.begin(), value.begin() + static_cast<long>(width)),
                expected);
      for (std::size_t i = width; i < value.size(); ++i) {
        ASSERT_EQ(value[i], kGuard) << "byte " << i << " past the field's " << width;
      }
    }
    at[0] = 1;
  }
}

}  // namespace
}  // namespace norvik
