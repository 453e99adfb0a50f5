/*
 * XORs buffers in place with a key stream grown from two seed bytes, so the same pass scrambles
 * and restores. The seeds of the process sit in one atomic word, with one pair for table data and
 * one for stored text. A pass over either loads that word once, so a change of keys meanwhile
 * cannot mix old and new seeds within a buffer. Password comparison and wiping of secrets stand
 * apart and use no keys.
 */
#include "engine/storage/scramble.h"

#include <algorithm>
#include <atomic>

namespace norvik {

namespace {

// The four seeds packed into one word, so readers never see a half-set pair.
std::uint32_t Pack(const TScrambleKeys& keys) {
  // Each seed is widened before its shift: a byte promoted to int could overflow the sign bit when
  // shifted by 24.
  return static_cast<std::uint32_t>(keys.DataLowSeed) |
         static_cast<std::uint32_t>(keys.DataHighSeed) << 8 |
         static_cast<std::uint32_t>(keys.TextLowSeed) << 16 |
         static_cast<std::uint32_t>(keys.TextHighSeed) << 24;
}

TScrambleKeys Unpack(std::uint32_t packed) {
  TScrambleKeys keys;
  keys.DataLowSeed = static_cast<std::uint8_t>(packed);
  keys.DataHighSeed = static_cast<std::uint8_t>(packed >> 8);
  keys.TextLowSeed = static_cast<std::uint8_t>(packed >> 16);
  keys.TextHighSeed = static_cast<std::uint8_t>(packed >> 24);
  return keys;
}

std::atomic<std::uint32_t> gScrambleKeys{Pack(TScrambleKeys{})};

std::size_t StoredTextLength(const std::uint8_t* field, std::size_t fieldSize) {
  if (fieldSize == 0) return 0;
  // A field of 21 bytes whose length byte says 200 yields 20.
  return std::min<std::size_t>(field[0], fieldSize - 1);
}

}  // namespace

void ScrambleBuffer(void* Buffer, std::uint32_t Length, std::uint8_t LowSeed,
                    std::uint8_t HighSeed) {
  // Only exact multiples of 65536 are skipped; 65537 bytes are scrambled in full.
  if ((Length & 0xFFFFu) == 0) return;
  auto* bytes = static_cast<std::uint8_t*>(Buffer);
  std::uint8_t low = LowSeed;
  std::uint8_t high = HighSeed;
  for (std::uint32_t i = 0; i < Length; ++i) {
    // Seeds 1 and 4 give the key bytes 5, 1, 1: 1^4, 2^3, 3^2. Both counters wrap at 256, so the
    // key repeats after 256 bytes.
    bytes[i] ^= static_cast<std::uint8_t>(low ^ high);
    ++low;
    --high;
  }
}

void UnscrambleBuffer(void* Buffer, std::uint32_t Length, std::uint8_t LowSeed,
                      std::uint8_t HighSeed) {
  ScrambleBuffer(Buffer, Length, LowSeed, HighSeed);
}

TScrambleKeys GetScrambleKeys() {
  return Unpack(gScrambleKeys.load(std::memory_order_acquire));
}

void SetScrambleKeys(const TScrambleKeys& Keys) {
  gScrambleKeys.store(Pack(Keys), std::memory_order_release);
}

void ScrambleTableData(void* Buffer, std::uint32_t Length) {
  const TScrambleKeys keys = GetScrambleKeys();
  ScrambleBuffer(Buffer, Length, keys.DataLowSeed, keys.DataHighSeed);
}

void UnscrambleTableData(void* Buffer, std::uint32_t Length) {
  ScrambleTableData(Buffer, Length);
}

void ScrambleStoredText(std::uint8_t* Field, std::size_t FieldSize) {
  const TScrambleKeys keys = GetScrambleKeys();
  // The length byte stays out of the pass, so the inverse call reads the same length and covers
  // the same characters.
  ScrambleBuffer(Field + 1, static_cast<std::uint32_t>(StoredTextLength(Field, FieldSize)),
                 keys.TextLowSeed, keys.TextHighSeed);
}

void UnscrambleStoredText(std::uint8_t* Field, std::size_t FieldSize) {
  ScrambleStoredText(Field, FieldSize);
}

bool PasswordsEqual(std::string_view Password1, std::string_view Password2) {
  // Walk the longer of the two whole, so the time depends only on the lengths.
  const std::size_t length = std::max(Password1.size(), Password2.size());
  // Missing characters are compared as 0, so without this start value a password and the same one
  // with a trailing zero byte would match.
  unsigned difference = Password1.size() == Password2.size() ? 0u : 1u;
  for (std::size_t i = 0; i < length; ++i) {
    const auto a = static_cast<unsigned char>(i < Password1.size() ? Password1[i] : 0);
    const auto b = static_cast<unsigned char>(i < Password2.size() ? Password2[i] : 0);
    difference |= static_cast<unsigned>(a ^ b);
  }
  return difference == 0;
}

void SecureWipe(void* Buffer, std::size_t Length) {
  volatile auto* bytes = static_cast<volatile std::uint8_t*>(Buffer);
  for (std::size_t i = 0; i < Length; ++i) bytes[i] = 0;
}

void SecureWipe(std::string& Secret) {
  // The whole allocation, so text left behind by an earlier, longer value goes too.
  Secret.resize(Secret.capacity());
  // Growing to the present capacity does not reallocate, so this reaches the memory that held the
  // secret.
  SecureWipe(Secret.data(), Secret.size());
  Secret.clear();
}

}  // namespace norvik
