/*
 * Exercises one field list against one raw record buffer and checks both the bytes stored and the
 * values read back. A test calls Use to lay out descriptors and size the buffer, writes through
 * PutField, PutText or InitRecord, then reads with GetField or looks at the buffer itself. Field
 * numbers start at 1, and an ordinary field is a flag byte at FieldOffset followed by PhysicalSize
 * value bytes. The list and the buffer belong together, so Use comes before other access and
 * replaces both. Later tests add a host for BLOB sizes and computed fields, a fixed clock for
 * defaults, and error codes for validation.
 */
#include "engine/storage/record_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/bcd.h"
#include "engine/storage/data_file_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/field_types.h"
#include "platform/core/code_page.h"
#include "platform/core/date_time.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::EngineErrorOf;
using test::Field;
using test::Layout;

// A field list over a record buffer of the list's size.
class RecordFieldsTest : public ::testing::Test {
 protected:
  void Use(std::vector<TFieldDescriptor> Descriptors) {
    std::vector<TFieldDescriptor> laid = Layout(std::move(Descriptors));
    // Computed fields, too, get their place at the end of the record.
    std::int32_t size = kRecordPrefixSize;
    // The flag byte comes on top of PhysicalSize, so a string of 10 characters, stored as 11 bytes
    // with its terminator, takes 12. The largest end is used because the last descriptor in the
    // list need not lie last in the record.
    for (const TFieldDescriptor& field : laid) {
      size = std::max<std::int32_t>(size, field.FieldOffset + field.PhysicalSize + 1);
    }
    fields.Assign(std::move(laid), size, 0, 0, "T");
    // The 0xEE fill makes leftovers visible, but it also leaves the null flags non-zero. A test
    // that needs null fields must clear the record or write null first.
    record.assign(static_cast<std::size_t>(size), 0xEE);
  }

  // PutField is given no length, so the zero that c_str() adds marks the end of the text. Text may
  // be longer than the field.
  void PutText(int FieldNo, const std::string& Text) {
    fields.PutField(FieldNo, record.data(), false,
                    reinterpret_cast<const std::uint8_t*>(Text.c_str()));
  }

  // The text of a string field and whether it is null.
  std::string GetText(int FieldNo, bool& IsNull) {
    // The extra zeroed byte keeps the cast below a terminated string even if a field filled the
    // whole value.
    std::uint8_t value[kMaxFieldValueSize + 1] = {};
    fields.GetField(FieldNo, record.data(), IsNull, value);
    return reinterpret_cast<const char*>(value);
  }

  // T must be trivially copyable and no larger than kMaxFieldValueSize. Nothing checks it against
  // the field's type, so the caller picks the matching width. The memcpy avoids alignment and
  // aliasing trouble with the byte array.
  template <typename T>
  T Get(int FieldNo, bool& IsNull) {
    std::uint8_t value[kMaxFieldValueSize] = {};
    fields.GetField(FieldNo, record.data(), IsNull, value);
    T result;
    std::memcpy(&result, value, sizeof(T));
    return result;
  }

  TRecordFields fields;
  std::vector<std::uint8_t> record;
};

TEST_F(RecordFieldsTest, EveryTypeRoundTripsThroughTheRecordBuffer) {
  struct Case {
    TFieldDescriptor Field;
    std::vector<std::uint8_t> Value;
  };
  // Gives the value's bytes as they lie in memory, which is the form PutField takes and GetField
  // returns.
  auto bytes = [](auto V) {
    std::vector<std::uint8_t> out(sizeof(V));
    std::memcpy(out.data(), &V, sizeof(V));
    return out;
  };
  // Position sets the field number: case i is field i + 1. Several values sit at a limit, such as
  // -32768, 65535 and 86399999, the last millisecond of a day. The expected bytes must fill the
  // physical size, so the 8-character string lists nine.
  const std::vector<Case> cases = {
      {Field("S", kFieldString, 8), {'a', 'b', 'c', 0, 0, 0, 0, 0, 0}},
      {Field("D", kFieldDate), bytes(std::int32_t{739000})},
      {Field("L", kFieldBoolean), bytes(std::uint16_t{1})},
      {Field("SI", kFieldSmallInt), bytes(std::int16_t{-32768})},
      {Field("I", kFieldInteger), bytes(std::int32_t{-7})},
      {Field("F", kFieldFloat), bytes(-1.5e300)},
      {Field("B", kFieldBcd, 0, 0, 2), bytes(CurrencyToBcdComp(2, Currency::FromRaw(-12345)))},
      {Field("BY", kFieldBytes, 3), {1, 0, 255}},
      {Field("T", kFieldTime), bytes(std::int32_t{86399999})},
      {Field("TS", kFieldTimeStamp), bytes(63900000000000.0)},
      {Field("W", kFieldWord), bytes(std::uint16_t{65535})},
      {Field("FB", kFieldFourBytes), {9, 8, 7, 6}},
      {Field("X", kFieldExtended), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {Field("VB", kFieldVarBytes, 5), {0, 1, 2, 3, 0}},
  };
  std::vector<TFieldDescriptor> list;
  for (const Case& c : cases) list.push_back(c.Field);
  Use(list);
  // All fields are written before the first is read, so a write that ran into its neighbour shows
  // up in the second loop.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    fields.PutField(static_cast<int>(i + 1), record.data(), false, cases[i].Value.data());
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Field.FieldName);
    bool isNull = true;
    std::vector<std::uint8_t> value(kMaxFieldValueSize, 0xAA);
    fields.GetField(static_cast<int>(i + 1), record.data(), isNull, value.data());
    EXPECT_FALSE(isNull);
    const std::size_t width = fields.GetFieldDesc(static_cast<int>(i + 1)).PhysicalSize;
    ASSERT_EQ(width, cases[i].Value.size());
    EXPECT_EQ(std::vector<std::uint8_t>(value.begin(), value.begin() + width), cases[i].Value);
    // Null clears the value; a null field reads as zeros.
    fields.PutField(static_cast<int>(i + 1), record.data(), false, nullptr);
    // The value still holds the bytes of the read before, so the zeros expected here must come
    // from this call.
    fields.GetField(static_cast<int>(i + 1), record.data(), isNull, value.data());
    EXPECT_TRUE(isNull);
    EXPECT_EQ(std::vector<std::uint8_t>(value.begin(), value.begin() + width),
              std::vector<std::uint8_t>(width, 0));
  }
}

TEST_F(RecordFieldsTest, NullFieldReadsAsZerosWhateverBytesFollowItsFlag) {
  // A stored record may keep a value's old bytes behind a cleared flag: the
  // value read is zeros all the same, for each width a field read copies
  // its own way (2, 4, 8 bytes, a short text, a long text).
  Use({Field("W", kFieldWord), Field("I", kFieldInteger), Field("F", kFieldFloat),
       Field("S", kFieldString, 30), Field("L", kFieldString, 200)});
  for (int n = 1; n <= fields.Count(); ++n) {
    SCOPED_TRACE(n);
    const TFieldDescriptor& field = fields.GetFieldDesc(n);
    // The + 1 skips the flag byte, so the old value bytes stay in place while the next line marks
    // the field null.
    std::memset(record.data() + field.FieldOffset + 1, 0x5A, field.PhysicalSize);
    record[field.FieldOffset] = 0;
    std::vector<std::uint8_t> value(kMaxFieldValueSize, 0xAA);
    bool isNull = false;
    fields.GetField(n, record.data(), isNull, value.data());
    EXPECT_TRUE(isNull);
    EXPECT_EQ(std::vector<std::uint8_t>(value.begin(), value.begin() + field.PhysicalSize),
              std::vector<std::uint8_t>(field.PhysicalSize, 0));
    // Bytes past the field's width stay as they were.
    EXPECT_EQ(value[field.PhysicalSize], 0xAA);
    // Setting the flag alone brings the old bytes back, which shows that reading the null field
    // did not change the record.
    record[field.FieldOffset] = 1;
    fields.GetField(n, record.data(), isNull, value.data());
    EXPECT_FALSE(isNull);
    EXPECT_EQ(std::vector<std::uint8_t>(value.begin(), value.begin() + field.PhysicalSize),
              std::vector<std::uint8_t>(field.PhysicalSize, 0x5A));
  }
}

TEST_F(RecordFieldsTest, BooleanIsStoredAsZeroOrOne) {
  Use({Field("L", kFieldBoolean)});
  // A non-zero value other than 1 tells normalizing apart from plain copying: 7 goes in and 1 must
  // come out.
  const std::uint16_t seven = 7;
  fields.PutField(1, record.data(), false, reinterpret_cast<const std::uint8_t*>(&seven));
  bool isNull = true;
  EXPECT_EQ(Get<std::uint16_t>(1, isNull), 1);
}

TEST_F(RecordFieldsTest, StringsAreTrimmedCasedAndCutToTheirSize) {
  TFieldDescriptor lower = Field("LOW", kFieldString, 10);
  // CharCase 1 stores lower case and 2 upper case, as the last two cases below show.
  lower.CharCase = 1;
  TFieldDescriptor upper = Field("UP", kFieldString, 10);
  upper.CharCase = 2;
  Use({Field("NAME", kFieldString, 10), lower, upper});
  struct Case {
    int FieldNo;
    std::string Text;
    std::string Stored;
  };
  // In the cut case the first ten characters are "012345678" and one blank, and trimming then
  // leaves nine. The bytes 0xC7 and 0xE7 check that case mapping reaches beyond ASCII. Their
  // literals are split because the "a" after them would otherwise be read as another hex digit.
  const std::vector<Case> cases = {
      {1, "abc   ", "abc"},             // trailing blanks go
      {1, "  abc", "  abc"},            // leading blanks stay
      {1, "0123456789", "0123456789"},  // size 10 holds 10 characters
      {1, "0123456789XYZ", "0123456789"},
      {1, "012345678         X", "012345678"},  // cut first, then trimmed
      {2,
       "MiXeD \xC7"
       "ase",
       "mixed \xE7"
       "ase"},
      {3,
       "mixed \xE7"
       "ase",
       "MIXED \xC7"
       "ASE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    PutText(c.FieldNo, c.Text);
    bool isNull = true;
    EXPECT_EQ(GetText(c.FieldNo, isNull), c.Stored);
    EXPECT_FALSE(isNull);
  }
}

// The stored bytes of a text are the text and zeros to the field's end,
// whatever the field held before; a text handed over from the field's own
// bytes (a copy of the record's value) is written as it was read.
TEST_F(RecordFieldsTest, ATextOverwritesTheWholeFieldAlsoFromItsOwnBytes) {
  Use({Field("NAME", kFieldString, 10), Field("AFTER", kFieldString, 4)});
  const TFieldDescriptor& name = fields.GetFieldDesc(1);
  const std::size_t room = name.PhysicalSize;
  PutText(2, "zz");
  // A snapshot from the second field to the record's end. Comparing against it after each write to
  // NAME catches bytes spilled over the field's end.
  const std::vector<std::uint8_t> after(record.begin() + fields.GetFieldDesc(2).FieldOffset, record.end());
  // Expects the flag, the text and zeros up to the physical size, 12 bytes in all for this field.
  // Text must fit in the field, since it is copied without a check.
  const auto expectStored = [&](const std::string& Text) {
    std::vector<std::uint8_t> expected(room + 1, 0);
    expected[0] = Text.empty() ? 0 : 1;
    std::memcpy(expected.data() + 1, Text.data(), Text.size());
    const std::vector<std::uint8_t> stored(record.begin() + name.FieldOffset,
                                           record.begin() + name.FieldOffset + room + 1);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + fields.GetFieldDesc(2).FieldOffset, record.end()), after);
  };
  // Fills the field first, so that the shorter text after it has old characters to clear.
  PutText(1, "0123456789");
  PutText(1, "ab  ");
  expectStored("ab");
  PutText(1, "abcdef   ");
  // From the field's own bytes, shifted by two: the tail of its text.
  fields.PutField(1, record.data(), false, record.data() + name.FieldOffset + 1 + 2);
  // Source and target overlapped here. Clearing the field before copying would have wiped the text
  // still to be read.
  expectStored("cdef");
  // Source and target now start at the same byte, so the write must leave the text as it is.
  fields.PutField(1, record.data(), false, record.data() + name.FieldOffset + 1);
  expectStored("cdef");
}

TEST_F(RecordFieldsTest, EmptyOrBlankStringIsNull) {
  Use({Field("NAME", kFieldString, 10)});
  for (const std::string text : {"", "    "}) {
    // Gives the field a value first, so that the null seen below must come from the empty or blank
    // write.
    PutText(1, "x");
    PutText(1, text);
    bool isNull = false;
    EXPECT_EQ(GetText(1, isNull), "");
    EXPECT_TRUE(isNull);
  }
}

TEST_F(RecordFieldsTest, CutNeverSplitsADoubleByteCharacter) {
  const CodePageId saved = CurrentCodePage();
  // The code page outlasts this fixture's objects, so it is put back below before the result is
  // checked.
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  Use({Field("NAME", kFieldString, 4)});
  // "a" and two Big5 characters: 5 bytes into a field that holds 4.
  PutText(1, "a\xA4\x40\xA4\x41");
  bool isNull = true;
  const std::string stored = GetText(1, isNull);
  SetCurrentCodePage(saved);
  // A plain cut at four bytes would keep 0xA4, the first half of the second character. The cut
  // falls back to three bytes instead.
  EXPECT_EQ(stored, "a\xA4\x40");
}

TEST_F(RecordFieldsTest, AutoIncrementFieldUsesThePrefixWordAndIsNeverNull) {
  Use({Field("ID", kFieldInteger, 0, kSubTypeAutoInc), Field("N", kFieldInteger)});
  EXPECT_TRUE(fields.HasAutoInc());
  const std::int32_t value = 4711;
  fields.PutField(1, record.data(), false, reinterpret_cast<const std::uint8_t*>(&value));
  std::int32_t prefix;
  // The number lies at byte 5 of the record prefix, not at the field's own offset. It is copied
  // out because that address need not be aligned for a 32-bit integer.
  std::memcpy(&prefix, record.data() + 5, 4);
  EXPECT_EQ(prefix, 4711);
  fields.PutField(1, record.data(), false, nullptr);  // left untouched
  bool isNull = true;
  EXPECT_EQ(Get<std::int32_t>(1, isNull), 4711);
  EXPECT_FALSE(isNull);
}

TEST_F(RecordFieldsTest, FieldNumbersOutsideTheListRaise9985) {
  Use({Field("A", kFieldInteger), Field("B", kFieldInteger)});
  bool isNull;
  // With two fields the valid numbers are 1 and 2, so 0 and 3 are the nearest misses. The null
  // value pointers require the number to be checked before a value is touched.
  for (int n : {0, 3, -1}) {
    EXPECT_EQ(EngineErrorOf([&] { fields.GetField(n, record.data(), isNull, nullptr); }), 9985);
    EXPECT_EQ(EngineErrorOf([&] { fields.PutTableField(n, record.data(), nullptr); }), 9985);
  }
  // The preset 0 shows that a failed lookup leaves the descriptor alone. Finding "b" for field "B"
  // shows that names match regardless of case.
  TFieldDescriptor found;
  found.FieldNo = 0;
  EXPECT_FALSE(fields.GetFieldDescByName("c", found));
  EXPECT_EQ(found.FieldNo, 0);
  EXPECT_TRUE(fields.GetFieldDescByName("b", found));
  EXPECT_EQ(found.FieldNo, 2);
}

// The cursor side of BLOB handles and computed fields.
class FakeHost : public TRecordFieldsHost {
 public:
  // Knows two open buffers: -1 is empty and -2 holds 10 bytes. Other references return false and
  // leave Size unset.
  bool OpenBlobSize(std::int32_t Reference, std::uint32_t& Size) const override {
    if (Reference != -1 && Reference != -2) return false;
    Size = Reference == -1 ? 0 : 10;
    return true;
  }
  void CalculateFields(std::uint8_t* Buffer) override { ++Calculations; }
  int Calculations = 0;
};

TEST_F(RecordFieldsTest, BlobFieldNullnessFollowsTheReferenceAndOpenBuffers) {
  Use({Field("MEMO", kFieldBlob, 0, 22)});
  FakeHost host;
  fields.SetHost(&host);
  struct Case {
    std::int32_t Reference;
    bool IsNull;
  };
  // Reference 0 is null and a positive one is not. For negative ones the host decides by size: -1
  // is open but empty, hence null, while -2 has content. The host does not know -99, and such a
  // reference counts as not null.
  for (const Case c :
       {Case{0, true}, Case{4096, false}, Case{-1, true}, Case{-2, false}, Case{-99, false}}) {
    SCOPED_TRACE(c.Reference);
    fields.PutField(1, record.data(), false, reinterpret_cast<const std::uint8_t*>(&c.Reference));
    bool isNull = !c.IsNull;
    EXPECT_EQ(Get<std::int32_t>(1, isNull), c.Reference);
    EXPECT_EQ(isNull, c.IsNull);
  }
  // Null clears the reference but keeps the stamp that follows it.
  const std::int32_t stamp = 77;
  // The stamp starts 5 bytes in, after the flag byte and the 4-byte reference.
  std::memcpy(record.data() + fields.GetFieldDesc(1).FieldOffset + 5, &stamp, 4);
  fields.PutField(1, record.data(), false, nullptr);
  std::int32_t kept;
  std::memcpy(&kept, record.data() + fields.GetFieldDesc(1).FieldOffset + 5, 4);
  EXPECT_EQ(kept, 77);
}

TEST_F(RecordFieldsTest, ComputedFieldIsWrittenOnlyWithForceAndFollowsOtherWrites) {
  TFieldDescriptor computed = Field("C", kFieldInteger);
  computed.Calculated = 1;
  Use({Field("A", kFieldInteger), computed});
  FakeHost host;
  fields.SetHost(&host);
  const std::int32_t five = 5;
  const auto* value = reinterpret_cast<const std::uint8_t*>(&five);
  fields.PutField(2, record.data(), false, value);
  bool isNull = false;
  // Clearing gives the computed field a known null state, so the unforced write that follows must
  // leave it null.
  fields.ClearRecordBuffer(record.data());
  fields.PutField(2, record.data(), false, value);
  Get<std::int32_t>(2, isNull);
  EXPECT_TRUE(isNull);
  fields.PutField(2, record.data(), true, value);
  EXPECT_EQ(Get<std::int32_t>(2, isNull), 5);
  // Writing the computed field does not start a calculation, even with force. If it did, a host
  // that stored its results this way would call itself again.
  EXPECT_EQ(host.Calculations, 0);
  fields.PutField(1, record.data(), false, value);
  EXPECT_EQ(host.Calculations, 1);
}

TEST_F(RecordFieldsTest, DefaultsFillANewRecordWithTheClockForDateTimeAndNow) {
  // The clock must be set before InitRecord runs, since the date and time words are resolved
  // there.
  test::FixedClock clock(2026, 3, 15, 10, 30, 15);
  auto withDefault = [](TFieldDescriptor F, const std::string& Text) {
    F.DefaultValue = Text;
    return F;
  };
  Use({withDefault(Field("D", kFieldDate), "date"), withDefault(Field("T", kFieldTime), "TIME"),
       withDefault(Field("NOW", kFieldTimeStamp), "Now"),
       withDefault(Field("TD", kFieldTimeStamp), "DATE"),
       withDefault(Field("D2", kFieldDate), "2024-02-29"),
       withDefault(Field("I", kFieldInteger), "-12"),
       withDefault(Field("SI", kFieldSmallInt), "300"), withDefault(Field("F", kFieldFloat), "2.5"),
       withDefault(Field("B", kFieldBcd, 0, 0, 2), "12.345"),
       withDefault(Field("L", kFieldBoolean), "true"),
       withDefault(Field("S", kFieldString, 5), "abc"), Field("NONE", kFieldInteger),
       withDefault(Field("BY", kFieldBytes, 2), "zz")});
  fields.InitRecord(record.data());
  const std::int32_t today = DateTimeToDateValue(EncodeDate(2026, 3, 15));
  const TDateTime now = EncodeDateTime(2026, 3, 15, 10, 30, 15, 0);
  bool isNull = true;
  EXPECT_EQ(Get<std::int32_t>(1, isNull), today);
  // 10:30:15 is 37815 seconds, stored as 37815000 milliseconds since midnight.
  EXPECT_EQ(Get<std::int32_t>(2, isNull), (10 * 3600 + 30 * 60 + 15) * 1000);
  EXPECT_EQ(Get<double>(3, isNull), DateTimeToTimeStampValue(now));
  // The word DATE in a timestamp field gives the day at midnight, without the clock's time.
  EXPECT_EQ(Get<double>(4, isNull), DateTimeToTimeStampValue(EncodeDate(2026, 3, 15)));
  EXPECT_EQ(Get<std::int32_t>(5, isNull), DateTimeToDateValue(EncodeDate(2024, 2, 29)));
  EXPECT_EQ(Get<std::int32_t>(6, isNull), -12);
  EXPECT_EQ(Get<std::int16_t>(7, isNull), 300);
  EXPECT_EQ(Get<double>(8, isNull), 2.5);
  // The raw currency value has four decimals, so 123500 is 12.35: the default 12.345 is rounded to
  // the field's two decimals.
  EXPECT_EQ(Get<std::int64_t>(9, isNull), CurrencyToBcdComp(2, Currency::FromRaw(123500)));
  EXPECT_EQ(Get<std::uint16_t>(10, isNull), 1);
  EXPECT_EQ(GetText(11, isNull), "abc");
  Get<std::int32_t>(12, isNull);
  EXPECT_TRUE(isNull);
  // A type without a text form gets zero bytes with a value.
  EXPECT_EQ(Get<std::uint16_t>(13, isNull), 0);
  EXPECT_FALSE(isNull);
}

TEST_F(RecordFieldsTest, DefaultThatDoesNotConvertRaisesTheConversionError) {
  // One text has a stray character, one number is too large for 16 bits, and one text is no date.
  // Use builds a new list for each.
  for (const auto& [type, text] : std::vector<std::pair<std::uint8_t, std::string>>{
           {kFieldInteger, "12x"}, {kFieldSmallInt, "70000"}, {kFieldDate, "31/31/31"}}) {
    TFieldDescriptor field = Field("X", type);
    field.DefaultValue = text;
    Use({field});
    EXPECT_THROW(fields.InitRecord(record.data()), EConvertError) << text;
  }
}

TEST_F(RecordFieldsTest, ValidationChecksRequiredBeforeMinimumAndLimitsOnNulls) {
  // An empty Min or Max sets no limit on that side.
  auto rule = [](TFieldDescriptor F, bool Required, std::string Min, std::string Max) {
    F.Required = Required ? 1 : 0;
    F.MinValue = std::move(Min);
    F.MaxValue = std::move(Max);
    return F;
  };
  Use({rule(Field("REQ", kFieldInteger), true, "1", ""),
       rule(Field("MIN", kFieldInteger), false, "1", "100"),
       rule(Field("NAME", kFieldString, 10), false, "B", "M"),
       rule(Field("AMT", kFieldBcd, 0, 0, 2), false, "-1.5", "10.25"),
       rule(Field("WHEN", kFieldDate), false, "2026-01-01", "")});
  auto putInt = [&](int FieldNo, std::int32_t V) {
    fields.PutField(FieldNo, record.data(), false, reinterpret_cast<const std::uint8_t*>(&V));
  };
  auto putBcd = [&](std::int64_t Raw) {
    const std::int64_t v = CurrencyToBcdComp(2, Currency::FromRaw(Raw));
    fields.PutField(4, record.data(), false, reinterpret_cast<const std::uint8_t*>(&v));
  };
  fields.ClearRecordBuffer(record.data());
  // Returns the first failure as its code and field name, or "ok". Validation stops at the first
  // broken rule in field order, so each step below repairs one rule to reach the next. The name
  // comes from the error context, which the raised error fills in.
  const auto failure = [&] {
    try {
      fields.ValidateRecord(record.data());
    } catch (const ETesselEngineError& e) {
      return std::to_string(e.ErrorCode()) + " " + GetErrorContextName(kErrorContextField);
    }
    return std::string("ok");
  };
  EXPECT_EQ(failure(), "9732 REQ");  // required comes before its minimum
  putInt(1, 0);
  EXPECT_EQ(failure(), "9730 REQ");
  putInt(1, 1);
  EXPECT_EQ(failure(), "9730 MIN");  // a null meets the minimum as zero
  putInt(2, 101);
  EXPECT_EQ(failure(), "9731 MIN");
  // 100 equals the maximum and passes, so limits are inclusive. The next failure is NAME, where a
  // null string counts as empty and sorts before "B".
  putInt(2, 100);
  EXPECT_EQ(failure(), "9730 NAME");
  // "Max" begins with the limit "M" but is longer, so it sorts after it.
  PutText(3, "Max");
  EXPECT_EQ(failure(), "9731 NAME");
  PutText(3, "M");
  // -15100 is -1.51, just under the minimum of -1.5. Further down, 102600 is 10.26, just over
  // 10.25, and -15000 meets the minimum exactly.
  putBcd(-15100);
  EXPECT_EQ(failure(), "9730 AMT");
  putBcd(102600);
  EXPECT_EQ(failure(), "9731 AMT");
  putBcd(-15000);
  EXPECT_EQ(failure(), "9730 WHEN");
  const std::int32_t day = DateTimeToDateValue(EncodeDate(2026, 1, 1));
  // A date is stored as a 32-bit day number, so the integer helper can write it.
  putInt(5, day);
  EXPECT_EQ(failure(), "ok");
}

}  // namespace
}  // namespace norvik
