/*
 * Checks that index keys, compared as bytes or through CompareKeys, sort as the field values do.
 * Fixed cases first pin the encoded bytes, the stored widths, the key layout and its limits. The
 * randomized part then draws index layouts and records from a seeded generator, keeps each value
 * both in its stored form and in a form the model can compare, and builds keys from the stored
 * form. ModelCompare works out the expected order from the values alone, and CheckKeyOrder holds
 * it against the keys for each pair of records, over whole keys and over leading fields.
 */
#include "engine/storage/key_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/bcd.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/field_types.h"
#include "engine/storage/locale_text.h"
#include "platform/core/code_page.h"

namespace norvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The encoder gets a bare pointer, so width must be at least what it writes. Bytes it leaves alone
// stay zero.
template <class Encoder, class T>
Bytes Encoded(Encoder encode, T value, std::size_t width) {
  Bytes key(width);
  encode(value, key.data());
  return key;
}

// The value as it lies in memory, in the machine's byte order, which is the form the encoders take
// for a field.
template <class T>
Bytes Stored(T value) {
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// Key part (has-value byte and value) of one field, as a caller writes it.
Bytes Part(std::uint8_t type, std::uint16_t width, const Bytes* value, bool descending,
           bool caseInsensitive = false) {
  Bytes part(width + 1u, 0);
  // The has-value byte must be set before the call, because a descending field inverts it along
  // with the value: 1 becomes 0xFE and 0 becomes 0xFF.
  part[0] = value != nullptr ? 1 : 0;
  EncodeKeyField({type, width, descending}, value != nullptr ? value->data() : nullptr, part.data(),
                 0, 0, descending, caseInsensitive);
  return part;
}

TEST(KeyEncoding, EncodersWriteTheDocumentedBytes) {
  const double negativeZero = -0.0;
  // Signed integers are written high byte first with the sign bit flipped, so -1 (FF FF FF FF)
  // becomes 7F FF FF FF and sorts below 0 (80 00 00 00). Floats that are not negative get the sign
  // bit set: 1.0 is 3FF0... and becomes BFF0... Negative ones have all bits inverted: -1.0 is
  // BFF0... and becomes 400F FFFF... Both zeros share one key. A null carries the value bytes of 0
  // behind a has-value byte of 0.
  const struct {
    const char* what;
    Bytes actual;
    Bytes expected;
  } cases[] = {
      {"integer -1", Encoded(EncodeIntegerKey, -1, 4), {0x7F, 0xFF, 0xFF, 0xFF}},
      {"integer 0", Encoded(EncodeIntegerKey, 0, 4), {0x80, 0, 0, 0}},
      {"integer 1", Encoded(EncodeIntegerKey, 1, 4), {0x80, 0, 0, 1}},
      {"float 0.0", Encoded(EncodeFloatKey, 0.0, 8), {0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"float -0.0", Encoded(EncodeFloatKey, negativeZero, 8), {0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"float 1.0", Encoded(EncodeFloatKey, 1.0, 8), {0xBF, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"float -1.0",
       Encoded(EncodeFloatKey, -1.0, 8),
       {0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"smallint -32768", Encoded(EncodeSmallIntKey, std::int16_t{-32768}, 2), {0x00, 0x00}},
      {"word 65535", Encoded(EncodeWordKey, std::uint16_t{65535}, 2), {0xFF, 0xFF}},
      {"largeint -1",
       Encoded(EncodeLargeIntKey, std::int64_t{-1}, 8),
       {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"null integer ascending", Part(kFieldInteger, 4, nullptr, false), {0, 0x80, 0, 0, 0}},
      {"null integer descending",
       Part(kFieldInteger, 4, nullptr, true),
       {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

  const Bytes abc = {'a', 'b', 'c', 0, 0, 0};
  EXPECT_EQ(Part(kFieldString, 6, &abc, false, true), (Bytes{1, 'A', 'B', 'C', 0, 0, 0}));
  // Descending without a language inverts the part but leaves a string's last byte zero.
  EXPECT_EQ(Part(kFieldString, 6, &abc, true), (Bytes{0xFE, 0x9E, 0x9D, 0x9C, 0xFF, 0xFF, 0}));
}

TEST(KeyEncoding, CaseInsensitiveKeysKeepDoubleByteCharactersWhole) {
  // Nothing has been changed yet if this fails, so leaving the test here needs no restoring.
  ASSERT_TRUE(SetCurrentCodePage(kCodePageBig5));
  // A Big5 character whose trail byte is "a", then a single-byte "b".
  const Bytes text = {0xA4, 'a', 'b', 0, 0};
  const Bytes part = Part(kFieldString, 5, &text, false, true);
  // The code page outlives the call, so it goes back to windows-1252 before the result is checked.
  // Raising byte by byte would have turned the trail byte 0x61 into 0x41 and made another
  // character of it.
  SetCurrentCodePage(kCodePageWindows1252);
  EXPECT_EQ(part, (Bytes{1, 0xA4, 'a', 'B', 0, 0}));
}

TEST(KeyEncoding, NullKeysSortFirstAscendingAndLastDescending) {
  const Bytes zero = Stored(std::int32_t{0});
  // The smallest integer encodes to four zero bytes, below the 80 00 00 00 that a null carries.
  // Only the has-value byte in front keeps the null first.
  const Bytes minimum = Stored(std::numeric_limits<std::int32_t>::min());
  for (const Bytes* value : {&zero, &minimum}) {
    EXPECT_LT(Part(kFieldInteger, 4, nullptr, false), Part(kFieldInteger, 4, value, false));
    EXPECT_GT(Part(kFieldInteger, 4, nullptr, true), Part(kFieldInteger, 4, value, true));
  }
}

TEST(KeyEncoding, CompareBytes) {
  const std::uint8_t a[] = {1, 2, 3};
  const std::uint8_t b[] = {1, 2, 200};
  // A null first key compares as greater, whatever the second one holds.
  EXPECT_EQ(CompareBytes(nullptr, a, 3, false), 1);
  // Zero length compares nothing and so finds the keys equal; with length 2 the differing third
  // byte is out of reach.
  EXPECT_EQ(CompareBytes(a, b, 0, false), 0);
  EXPECT_EQ(CompareBytes(a, b, 2, false), 0);
  EXPECT_EQ(CompareBytes(a, b, 3, false), -1);  // unsigned: 3 < 200
  EXPECT_EQ(CompareBytes(b, a, 3, false), 1);
  EXPECT_EQ(CompareBytes(a, b, 3, true), 1);
}

TEST(KeyEncoding, StoredWidthOfEveryType) {
  // Strings take one byte more than their size, so size 255 needs a width of 256, beyond a single
  // byte. Byte fields take their size as it is, and the types listed with size 0 have a fixed
  // width. Types 0 and 16 are not valid field types, yet they give back the size they came with.
  const struct {
    std::uint8_t type;
    std::uint16_t size;
    std::uint16_t width;
  } cases[] = {{kFieldString, 5, 6},
               {kFieldString, 250, 251},
               {kFieldString, 255, 256},
               {kFieldDate, 0, 4},
               {kFieldBlob, 0, 8},
               {kFieldBoolean, 0, 2},
               {kFieldSmallInt, 0, 2},
               {kFieldInteger, 0, 4},
               {kFieldFloat, 0, 8},
               {kFieldBcd, 0, 8},
               {kFieldBytes, 7, 7},
               {kFieldTime, 0, 4},
               {kFieldTimeStamp, 0, 8},
               {kFieldWord, 0, 2},
               {kFieldFourBytes, 0, 4},
               {kFieldExtended, 0, 10},
               {kFieldVarBytes, 9, 9},
               {0, 3, 3},
               {16, 12, 12}};
  for (const auto& c : cases) {
    EXPECT_EQ(StoredFieldWidth(c.type, c.size), c.width) << int(c.type) << "/" << c.size;
  }
  // SetFieldWidth accepts a type of the caller's own as long as it has these members, so a local
  // struct is enough here.
  struct Descriptor {
    std::uint8_t FieldType = kFieldBcd, FieldSize = 0, FieldScale = 2;
    std::uint8_t PhysicalSize = 0, PhysicalScale = 0;
  } bcd;
  SetFieldWidth(bcd);
  EXPECT_EQ(bcd.PhysicalSize, 8);
  EXPECT_EQ(bcd.PhysicalScale, 2);
  EXPECT_FALSE(IsValidFieldType(0));
  EXPECT_TRUE(IsValidFieldType(15));
  EXPECT_FALSE(IsValidFieldType(16));
}

TEST(KeyEncoding, RecordKeyLayoutAndLimits) {
  IndexKeyDesc index;
  index.Fields = {{kFieldInteger, 4, false}, {kFieldString, 4, false}};
  // Each field adds its has-value byte: (1 + 4) + (1 + 4) = 10. An index that is not unique adds 4
  // more bytes for the auto-increment value.
  EXPECT_EQ(KeyFieldsLength(index), 10u);
  EXPECT_EQ(KeyLength(index), 14u);
  const Bytes id = Stored(std::int32_t{7});
  const Bytes name = {'x', 'y', 0, 0};
  const std::uint8_t* values[] = {id.data(), name.data()};
  // The filler 0xEE would show up in the comparison if the builder left any byte of the key
  // unwritten.
  Bytes key(KeyLength(index), 0xEE);
  // The suffix is encoded like an integer field: 300 is 0x12C, and with the sign bit flipped it
  // becomes 80 00 01 2C.
  BuildRecordKey(index, values, 300, 0, 0, key.data());
  EXPECT_EQ(key, (Bytes{1, 0x80, 0, 0, 7, 1, 'x', 'y', 0, 0, 0x80, 0, 1, 0x2C}));

  // Unique keys need no suffix to tell records apart, which brings the length from 14 back to 10.
  index.Unique = true;
  EXPECT_EQ(KeyLength(index), 10u);

  // Gives the error code of building a key of nulls, or 0 when it succeeds. The layout alone
  // decides the outcome, and 2000 bytes are ample for the layouts tried.
  const auto errorCode = [](const IndexKeyDesc& layout) {
    std::vector<const std::uint8_t*> none(layout.Fields.size(), nullptr);
    Bytes buffer(2000);
    try {
      BuildRecordKey(layout, none, 1, 0, 0, buffer.data());
    } catch (const ETesselEngineError& e) {
      return e.ErrorCode();
    }
    return 0;
  };
  // The running sums count the fields with their has-value bytes but not the 4-byte suffix, which
  // these layouts also get as they are not unique.
  IndexKeyDesc wide;
  wide.Fields.assign(2, {kFieldString, 251, false});  // 2 x 252 = 504
  EXPECT_EQ(errorCode(wide), 0);
  wide.Fields.push_back({kFieldFloat, 8, false});    // 513
  wide.Fields.push_back({kFieldInteger, 4, false});  // 518
  wide.Fields.push_back({kFieldWord, 2, false});     // 521
  wide.Fields.push_back({kFieldWord, 2, false});     // 524: the limit
  EXPECT_EQ(errorCode(wide), 0);
  wide.Fields.push_back({kFieldBoolean, 2, false});  // 527
  EXPECT_EQ(errorCode(wide), 10026);
  // 17 fields of 3 bytes make 51, far below the length limit, so here it is the number of fields
  // that is refused. A layout with no field at all gets the same code.
  IndexKeyDesc many;
  many.Fields.assign(17, {kFieldWord, 2, false});
  EXPECT_EQ(errorCode(many), 10026);
  EXPECT_EQ(errorCode(IndexKeyDesc{}), 10026);
  // A BLOB cannot be a key field, and that has an error code of its own.
  IndexKeyDesc blob;
  blob.Fields = {{kFieldBlob, 8, false}};
  EXPECT_EQ(errorCode(blob), 12292);
}

// ---- Randomized: key order equals value order -----------------------------------------------

// One field value as the test model sees it.
struct Value {
  bool isNull = false;
  Bytes stored;            // the stored form handed to the encoder
  std::string text;        // strings
  long double number = 0;  // numbers; BCD as its digits at the field's scale
};

// Reduces a difference to -1, 0 or 1, as CompareKeys results are checked for equality. NaN fails
// both tests and gives 0.
int Sign(long double d) {
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}
// For memcmp and string::compare, which promise no more than the sign of their result.
int Sign(int i) {
  return i < 0 ? -1 : (i > 0 ? 1 : 0);
}

// Draws layouts and values from one generator. Each draw moves it on, so adding, removing or
// reordering calls changes whatever follows for the same seed.
class RandomKeys {
 public:
  explicit RandomKeys(std::uint32_t seed) : rng_(seed) {}

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool OneIn(int n) { return Between(1, n) == 1; }

  // The random size matters just to strings and byte fields; the other types have a fixed width. A
  // string of size 1 to 10 is thus 2 to 11 bytes wide.
  KeyFieldDesc Field() {
    static const std::uint8_t kTypes[] = {
        kFieldString, kFieldDate,      kFieldBoolean, kFieldSmallInt, kFieldInteger,
        kFieldFloat,  kFieldBcd,       kFieldBytes,   kFieldTime,     kFieldTimeStamp,
        kFieldWord,   kFieldFourBytes, kFieldVarBytes};
    const std::uint8_t type = kTypes[Between(0, std::size(kTypes) - 1)];
    const int size = Between(1, 10);
    return {type, StoredFieldWidth(type, static_cast<std::uint16_t>(size)), OneIn(2)};
  }

  // Fills both forms of one value. The scale counts for BCD fields alone. A null, one value in
  // six, keeps zeroed stored bytes, and the caller must pass a null pointer for it.
  Value Random(const KeyFieldDesc& field, int scale) {
    Value v;
    v.stored.assign(field.PhysicalSize, 0);
    if (OneIn(6)) {
      v.isNull = true;
      return v;
    }
    switch (field.FieldType) {
      case kFieldString: {
        // Lower and upper case, a blank, and accented letters of windows-1252.
        static const char kAlphabet[] = "aAbBzZ 0\xE9\xC9\xFF";
        // At most one less than the width, so a terminating zero is left after the longest text.
        const int length = Between(0, field.PhysicalSize - 1);
        // The array ends with the literal's own zero: 12 bytes, hence 10 as the last index drawn.
        for (int i = 0; i < length; ++i) v.text += kAlphabet[Between(0, sizeof kAlphabet - 2)];
        std::memcpy(v.stored.data(), v.text.data(), v.text.size());
        break;
      }
      case kFieldDate:
      case kFieldInteger:
      case kFieldTime:
        v.number = Put(Extreme<std::int32_t>(), v);
        break;
      case kFieldBoolean:
        v.number = Put(static_cast<std::uint16_t>(Between(0, 1)), v);
        break;
      case kFieldWord:
        v.number = Put(Extreme<std::uint16_t>(), v);
        break;
      case kFieldSmallInt:
        v.number = Put(Extreme<std::int16_t>(), v);
        break;
      case kFieldFloat:
      case kFieldTimeStamp:
        v.number = Put(RandomDouble(), v);
        break;
      case kFieldBcd: {
        // The digits cluster within 999 of a multiple of a million, so many values differ only in
        // their last places. At scale 2, 1000005 stands for 10000.05.
        const std::int64_t digits = Between(-3, 3) * std::int64_t{1000000} + Between(-999, 999);
        v.number = static_cast<long double>(digits);
        // The number Put returns is dropped, because the model compares the digits set above. That
        // works since the values of one field share one scale.
        Put(FloatToBcdComp(static_cast<std::uint8_t>(scale),
                           static_cast<double>(digits) / std::pow(10.0, scale)),
            v);
        break;
      }
      default:  // raw bytes: their order is the byte order
        // Just 0, 85, 170 and 255 occur. Ties and shared beginnings are thus common, and values on
        // both sides of 128 expose a signed comparison.
        for (auto& b : v.stored) b = static_cast<std::uint8_t>(Between(0, 3) * 85);
        break;
    }
    return v;
  }

 private:
  // A third of the draws are the limits of the type, where encoding the sign is most delicate, and
  // a sixth lie near zero. For an unsigned type -1 wraps to the maximum, which is harmless as the
  // model takes its number from the converted value.
  template <class T>
  T Extreme() {
    switch (Between(0, 5)) {
      case 0:
        return std::numeric_limits<T>::min();
      case 1:
        return std::numeric_limits<T>::max();
      case 2:
        return static_cast<T>(Between(-2, 2));
      default:
        // Drawn as 64-bit, which holds both limits of each type used here.
        return static_cast<T>(std::uniform_int_distribution<std::int64_t>(
            std::numeric_limits<T>::min(), std::numeric_limits<T>::max())(rng_));
    }
  }

  // Mixes in both zeros, infinities, the smallest denormals and small multiples of 0.5, which
  // repeat often. No NaN is drawn, since it has no place in an order.
  double RandomDouble() {
    switch (Between(0, 7)) {
      case 0:
        return OneIn(2) ? 0.0 : -0.0;
      case 1:
        return (OneIn(2) ? 1 : -1) * std::numeric_limits<double>::infinity();
      case 2:
        return (OneIn(2) ? 1 : -1) * std::numeric_limits<double>::denorm_min() * Between(1, 3);
      case 3:
        return Between(-3, 3) * 0.5;
      default:
        return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng_), Between(-60, 60));
    }
  }

  // Copies the value into the stored form and returns it as the model's number. The stored bytes
  // must already have the field's width, and that must not be less than the size of T.
  template <class T>
  long double Put(T value, Value& v) {
    std::memcpy(v.stored.data(), &value, sizeof value);
    return static_cast<long double>(value);
  }

  std::mt19937 rng_;
};

// The order the index defines on two records, from their values: over the first `fields` key
// fields, then the auto-increment suffix when `withSuffix` and the index is not unique.
int ModelCompare(const IndexKeyDesc& index, const std::vector<Value>& a, std::int32_t autoIncA,
                 const std::vector<Value>& b, std::int32_t autoIncB, std::uint16_t language,
                 std::size_t fields, bool withSuffix) {
  int result = 0;
  for (std::size_t i = 0; i < fields && result == 0; ++i) {
    const KeyFieldDesc& field = index.Fields[i];
    const Value& x = a[i];
    const Value& y = b[i];
    if (x.isNull || y.isNull) {
      // Gives -1 when just x is null, 1 when just y is and 0 when both are, so nulls come first in
      // an ascending field.
      result = int(!x.isNull) - int(!y.isNull);
    } else if (field.FieldType == kFieldString) {
      std::string s = x.text;
      std::string t = y.text;
      if (index.CaseInsensitive) {
        s = UpperCaseLocale(language, 0, s);
        t = UpperCaseLocale(language, 0, t);
      }
      // Without a language the order is that of unsigned bytes, which string::compare follows:
      // 0xE9 sorts after "z". A text that begins another sorts before it, as the zero padding in
      // the key makes it do.
      result = language != 0 ? CompareStrLocale(language, 0, s, false, 0, t) : Sign(s.compare(t));
    } else if (field.FieldType == kFieldBytes || field.FieldType == kFieldVarBytes ||
               field.FieldType == kFieldFourBytes) {
      result = Sign(std::memcmp(x.stored.data(), y.stored.data(), x.stored.size()));
    } else {
      // Two equal infinities subtract to NaN, which Sign turns into 0, the right answer for them.
      result = Sign(x.number - y.number);
    }
    // A descending index orders all its fields descending; their own flags then add nothing.
    if (field.Descending && !index.Descending) result = -result;
  }
  if (result == 0 && withSuffix && !index.Unique)
    result = Sign(static_cast<long double>(autoIncA) - autoIncB);
  // Reverses the suffix as well: in a descending index, the larger auto-increment value comes
  // first among equal records.
  return index.Descending ? -result : result;
}

struct Record {
  std::vector<Value> values;
  std::int32_t autoInc = 0;
  Bytes key;
};

// Each trial draws one index of 1 to 4 fields and 60 records, then checks the 3600 ordered pairs,
// including each record against itself. The seed and trial in a failure message are enough to find
// the case again.
void CheckKeyOrder(std::uint32_t seed, std::uint16_t language, int trials) {
  RandomKeys random(seed);
  for (int trial = 0; trial < trials; ++trial) {
    IndexKeyDesc index;
    std::vector<int> scales;
    const int fieldCount = random.Between(1, 4);
    for (int f = 0; f < fieldCount; ++f) {
      index.Fields.push_back(random.Field());
      scales.push_back(random.Between(0, 4));
    }
    index.Unique = random.OneIn(2);
    index.Descending = random.OneIn(3);
    index.CaseInsensitive = random.OneIn(2);

    std::vector<Record> records(60);
    for (std::size_t r = 0; r < records.size(); ++r) {
      Record& record = records[r];
      for (int f = 0; f < fieldCount; ++f) {
        record.values.push_back(random.Random(index.Fields[f], scales[f]));
      }
      // 7919 and 1000 share no factor, so the 60 numbers are distinct: -500, 419, 338 and so on.
      // Both signs occur, which puts the suffix's sign handling to the test.
      record.autoInc = static_cast<std::int32_t>(r * 7919 % 1000) - 500;
      std::vector<const std::uint8_t*> pointers;
      for (const Value& v : record.values) pointers.push_back(v.isNull ? nullptr : v.stored.data());
      record.key.assign(KeyLength(index), 0);
      BuildRecordKey(index, pointers, record.autoInc, language, 0, record.key.data());
    }
    for (const Record& a : records) {
      for (const Record& b : records) {
        const int expected = ModelCompare(index, a.values, a.autoInc, b.values, b.autoInc, language,
                                          index.Fields.size(), true);
        const int actual =
            CompareKeys(index, a.key.data(), b.key.data(), a.key.size(), language, 0);
        ASSERT_EQ(actual, expected) << "seed " << seed << " trial " << trial;
        if (language == 0) {
          // Without a language the bytes alone carry the order.
          const int bytes = Sign(std::memcmp(a.key.data(), b.key.data(), a.key.size()));
          // The key bytes of a descending index are not inverted; the comparison is reversed
          // instead. A descending field in an ascending index does have its bytes inverted.
          ASSERT_EQ(index.Descending ? -bytes : bytes, expected) << "seed " << seed;
        }
        // Searches compare the leading fields only.
        const std::size_t fields = random.Between(1, fieldCount);
        std::size_t length = 0;
        // Adds a has-value byte for each field: an integer and a smallint give 5 + 3 = 8. Even
        // with all fields taken, the length stops short of the suffix, so the model leaves it out
        // too.
        for (std::size_t f = 0; f < fields; ++f) length += index.Fields[f].PhysicalSize + 1u;
        ASSERT_EQ(
            CompareKeys(index, a.key.data(), b.key.data(), length, language, 0),
            ModelCompare(index, a.values, a.autoInc, b.values, b.autoInc, language, fields, false))
            << "seed " << seed << " trial " << trial << " leading fields " << fields;
      }
    }
  }
}

TEST(KeyEncoding, KeyOrderEqualsValueOrderWithoutLanguage) {
  // Language 0 runs the additional check on raw bytes for each pair.
  CheckKeyOrder(20240611, 0, 150);
}

TEST(KeyEncoding, KeyOrderEqualsValueOrderWithLanguage) {
  const std::uint16_t english = MakeLangId(0x09, 0x01);  // English, United States
  // Without this check, missing collation data would show up as puzzling order mismatches further
  // down.
  ASSERT_TRUE(IsLocaleInstalled(english, 0))
      << "no collation for English: the ICU data is incomplete";
  CheckKeyOrder(777, english, 40);
}

}  // namespace
}  // namespace norvik
