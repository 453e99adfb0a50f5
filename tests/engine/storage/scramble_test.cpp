/*
 * Checks the scrambling of table data and stored header texts, and the helpers that compare and
 * erase passwords. The buffer calls take their two seed bytes as arguments, while the table-data
 * and stored-text calls take theirs from process-wide keys. Round trips show that a pass can be
 * undone, and fixed images pin the stored bytes themselves. The scrambling tests share one fixture
 * that puts the default keys back, because some expected images hold only under those keys.
 */
#include "engine/storage/scramble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {
namespace {

// The same seed gives the same bytes, so a test can rebuild its input instead of keeping a copy.
std::vector<std::uint8_t> RandomBytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(length);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Restores the process's keys after a test that changes them.
class ScrambleTest : public ::testing::Test {
 protected:
  // TableDataUsesTheKeysSet ends with its own keys still set. Without this reset,
  // StoredPasswordKnownAnswer would fail when run after it in the same process.
  void TearDown() override { SetScrambleKeys(TScrambleKeys{}); }
};

// Scrambled tells whether a pass is expected to work on a buffer of this Length at all.
struct LengthCase {
  std::uint32_t Length;
  bool Scrambled;
};

TEST_F(ScrambleTest, RoundTripsAndLeavesMultiplesOf65536Alone) {
  // Both sides of the 65536 boundary are covered: 65535 and 65537 are scrambled, 65536 is not. One
  // 768-byte block is scrambled, but 256 of them passed as a single buffer make 196608 = 3 * 65536
  // bytes and stay in clear.
  const LengthCase cases[] = {
      {0, false},      {1, true},       {2, true},     {127, true},    {768, true},
      {4095, true},    {4096, true},    {65535, true}, {65536, false}, {65537, true},
      {131072, false}, {196608, false},  // 256 descriptors of 768 bytes
  };
  const std::uint8_t seeds[][2] = {{0x00, 0x00}, {0x5A, 0xC3}, {0xFF, 0x01}};
  for (const LengthCase& c : cases) {
    for (const auto& seed : seeds) {
      const std::vector<std::uint8_t> original = RandomBytes(c.Length, c.Length + seed[0]);
      std::vector<std::uint8_t> buffer = original;
      ScrambleBuffer(buffer.data(), c.Length, seed[0], seed[1]);
      const bool changed = buffer != original;
      // A single byte may rightly stay the same: under seeds 0x00 and 0x00 its key byte is 0x00
      // XOR 0x00 = 0. From the second byte on that pair does change data, as 0x01 XOR 0xFF = 0xFE.
      if (c.Scrambled && c.Length > 1) {
        EXPECT_TRUE(changed) << "length " << c.Length;
      } else if (!c.Scrambled) {
        EXPECT_FALSE(changed) << "length " << c.Length;
      }
      // Runs for the skipped lengths too, so the inverse must leave alone exactly the lengths that
      // the forward pass does.
      UnscrambleBuffer(buffer.data(), c.Length, seed[0], seed[1]);
      EXPECT_EQ(buffer, original) << "length " << c.Length;
    }
  }
}

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// A record image: live byte, record number 1, "ACME" and its padding.
const Bytes kRecord = {0x00, 0x01, 0x00, 0x00, 0x00, 0x41, 0x43, 0x4D, 0x45, 0x20, 0x20, 0x20};

// Scrambled images worked out by hand, byte by byte, from the stored format
// (the i-th byte is XORed with (LowSeed + i) XOR (HighSeed - i)), so that a
// changed pass or changed default seeds fail here instead of agreeing with
// themselves.
TEST_F(ScrambleTest, KnownAnswers) {
  struct Case {
    const char* Name;
    Bytes Clear;
    std::uint8_t Low;
    std::uint8_t High;
    Bytes Scrambled;
  };
  // The first byte of "Norvik" is 0x4E, and 0x4E XOR (0x37 XOR 0x05 = 0x32) gives 0x7C. Seed
  // arithmetic wraps within a byte: in the zeros case at i = 6 the high part is 0x05 - 6 = 0xFF,
  // so the key byte is 0x3D XOR 0xFF = 0xC2.
  const Case cases[] = {
      {"text", BytesOf("Norvik"), 0x37, 0x05, {0x7C, 0x53, 0x48, 0x4E, 0x53, 0x57}},
      {"zeros show the key",
       Bytes(16, 0),
       0x37,
       0x05,
       {0x32, 0x3C, 0x3A, 0x38, 0x3A, 0x3C, 0xC2, 0xC0, 0xC2, 0xBC, 0xBA, 0xB8, 0xBA, 0xBC, 0xB2,
        0xB0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes buffer = c.Clear;
    ScrambleBuffer(buffer.data(), static_cast<std::uint32_t>(buffer.size()), c.Low, c.High);
    EXPECT_EQ(buffer, c.Scrambled);
    UnscrambleBuffer(buffer.data(), static_cast<std::uint32_t>(buffer.size()), c.Low, c.High);
    EXPECT_EQ(buffer, c.Clear);
  }

  // The key repeats every 256 bytes.
  Bytes zeros(512, 0);
  ScrambleBuffer(zeros.data(), 512, 0x37, 0x05);
  // These bytes straddle the repeat. At 254 both parts have wrapped, giving 0x35 XOR 0x07 = 0x32,
  // and at 256 they are back at 0x37 XOR 0x05 = 0x32.
  EXPECT_EQ((Bytes{zeros[254], zeros[255], zeros[256], zeros[257]}),
            (Bytes{0x32, 0x30, 0x32, 0x3C}));
  EXPECT_EQ(std::memcmp(zeros.data(), zeros.data() + 256, 256), 0);
}

// The image depends only on the bytes and the keys, with nothing mixed in per call.
TEST_F(ScrambleTest, EqualRecordsGiveEqualImages) {
  std::vector<std::uint8_t> a = RandomBytes(510, 7);
  std::vector<std::uint8_t> b = a;
  ScrambleTableData(a.data(), 510);
  ScrambleTableData(b.data(), 510);
  EXPECT_EQ(a, b);
  UnscrambleTableData(a.data(), 510);
  EXPECT_EQ(a, RandomBytes(510, 7));
}

TEST_F(ScrambleTest, TableDataUsesTheKeysSet) {
  // The default data pair, which every scrambled table on disk was written with.
  Bytes withDefault = kRecord;
  ScrambleTableData(withDefault.data(), static_cast<std::uint32_t>(withDefault.size()));
  EXPECT_EQ(withDefault,
            (Bytes{0x99, 0x98, 0x9D, 0x9D, 0xE1, 0xA0, 0x9E, 0x90, 0x9C, 0xF9, 0xFD, 0xFD}));

  const TScrambleKeys defaults;
  TScrambleKeys other;
  other.DataLowSeed = 0x11;
  other.DataHighSeed = 0x22;
  // Only the data pair differs from the defaults, so the text seeds must come back unchanged.
  // Under the new pair the first key byte is 0x11 XOR 0x22 = 0x33, which the record's leading zero
  // byte shows directly.
  SetScrambleKeys(other);
  EXPECT_EQ(GetScrambleKeys().DataLowSeed, 0x11);
  EXPECT_EQ(GetScrambleKeys().TextHighSeed, defaults.TextHighSeed);
  Bytes withOther = kRecord;
  ScrambleTableData(withOther.data(), static_cast<std::uint32_t>(withOther.size()));
  EXPECT_EQ(withOther,
            (Bytes{0x33, 0x32, 0x33, 0x0B, 0x0B, 0x4A, 0x48, 0x4E, 0x46, 0x23, 0x23, 0x2B}));
  UnscrambleTableData(withOther.data(), static_cast<std::uint32_t>(withOther.size()));
  EXPECT_EQ(withOther, kRecord);
}

// A header field as the data file keeps it: length byte, then the characters.
std::vector<std::uint8_t> HeaderField(const std::string& text, std::size_t fieldSize) {
  // The text must fit in fieldSize - 1 bytes, since the copy below is unchecked. Unused bytes stay
  // zero.
  std::vector<std::uint8_t> field(fieldSize, 0);
  field[0] = static_cast<std::uint8_t>(text.size());
  std::memcpy(field.data() + 1, text.data(), text.size());
  return field;
}

TEST_F(ScrambleTest, StoredPasswordAndDescription) {
  struct TextCase {
    std::string Text;
    std::size_t FieldSize;
  };
  // The 15-character text fills its 16-byte field exactly, which leaves no tail to compare.
  const TextCase cases[] = {
      {"Secret1", 16},
      {"fifteen chars!!", 16},
      {"Customer master file of the company", 51},
      {"", 16},
      {"", 51},
  };
  for (const TextCase& c : cases) {
    const std::vector<std::uint8_t> clear = HeaderField(c.Text, c.FieldSize);
    std::vector<std::uint8_t> stored = clear;
    ScrambleStoredText(stored.data(), stored.size());
    EXPECT_EQ(stored[0], clear[0]) << "the length byte stays in clear";
    // Only the characters change; the rest of the field is untouched.
    EXPECT_EQ(std::memcmp(stored.data() + 1 + c.Text.size(), clear.data() + 1 + c.Text.size(),
                          c.FieldSize - 1 - c.Text.size()),
              0);
    if (!c.Text.empty()) {
      EXPECT_NE(std::string(reinterpret_cast<char*>(stored.data()) + 1, c.Text.size()), c.Text);
    } else {
      EXPECT_EQ(stored, clear);
    }
    // The text pair is not the data pair.
    std::vector<std::uint8_t> withDataPair = clear;
    // Starts after the length byte, so that both images cover the same characters and can differ
    // only through the seeds.
    ScrambleTableData(withDataPair.data() + 1, static_cast<std::uint32_t>(c.Text.size()));
    if (c.Text.size() > 1) {
      EXPECT_NE(withDataPair, stored);
    }

    UnscrambleStoredText(stored.data(), stored.size());
    EXPECT_EQ(stored, clear);
  }
}

TEST_F(ScrambleTest, StoredPasswordKnownAnswer) {
  // "Secret1" in a 16-byte field under the default text pair.
  Bytes field = HeaderField("Secret1", 16);
  ScrambleStoredText(field.data(), field.size());
  EXPECT_EQ(field, (Bytes{0x07, 0xF9, 0xCD, 0xC9, 0xDE, 0xB7, 0xA4, 0xE3, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00}));
  UnscrambleStoredText(field.data(), field.size());
  EXPECT_EQ(field, HeaderField("Secret1", 16));
}

// The length byte is read from the file, so it must not decide alone how far a pass runs. Bytes 16
// to 31 lie outside the size passed in and act as a guard zone.
TEST_F(ScrambleTest, CorruptLengthByteStaysInsideTheField) {
  std::vector<std::uint8_t> buffer(32, 0x41);
  buffer[0] = 200;  // claims more than the 16-byte field holds
  ScrambleStoredText(buffer.data(), 16);
  for (std::size_t i = 16; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0x41) << i;
  // The inverse must stop at the same place as the forward pass, or the first 16 bytes would not
  // come back.
  UnscrambleStoredText(buffer.data(), 16);
  std::vector<std::uint8_t> expected(32, 0x41);
  expected[0] = 200;
  EXPECT_EQ(buffer, expected);
}

TEST(PasswordTest, ComparesExactly) {
  EXPECT_TRUE(PasswordsEqual("", ""));
  EXPECT_TRUE(PasswordsEqual("Secret", "Secret"));
  EXPECT_FALSE(PasswordsEqual("Secret", "secret"));
  EXPECT_FALSE(PasswordsEqual("Secret", "Secret "));
  EXPECT_FALSE(PasswordsEqual("Secret", "Secre"));
  EXPECT_FALSE(PasswordsEqual("", "x"));
  // An embedded NUL does not end the comparison. A C string compare would stop there and call this
  // pair, and the next one, equal.
  EXPECT_FALSE(PasswordsEqual(std::string("a\0b", 3), std::string("a\0c", 3)));
  EXPECT_FALSE(PasswordsEqual(std::string("ab\0", 3), "ab"));
}

TEST(PasswordTest, WipeClearsTheSecret) {
  std::string secret = "a rather long password kept on the heap";
  // Pointer and size are taken before the wipe, because afterwards the string reports itself
  // empty.
  const char* data = secret.data();
  const std::size_t size = secret.size();
  SecureWipe(secret);
  EXPECT_TRUE(secret.empty());
  // The storage is still the string's own; its old characters are gone.
  EXPECT_EQ(secret.data(), data);
  for (std::size_t i = 0; i < size; ++i) EXPECT_EQ(data[i], '\0') << i;

  // The overload for raw memory takes its length from the caller.
  std::uint8_t block[16];
  std::memset(block, 0x77, sizeof block);
  SecureWipe(block, sizeof block);
  for (std::uint8_t b : block) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace norvik
