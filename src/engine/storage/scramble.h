#pragma once

// Table scrambling: the files of a table created with a password hold their
// records, field descriptors, index pages, file headers and BLOB blocks XORed
// with a running two-byte key; the stored password and description use a
// second key pair. This is obfuscation of the files, not encryption.
//
// The key pairs are engine settings: the defaults below are the values every
// table is written with unless the program sets others (for instance from its
// ini file) before it opens tables. Changing them makes existing scrambled
// tables unreadable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvik {

// Scrambles Length bytes in place. A buffer whose length is a multiple of
// 65536 (0 included) is left as it is, as the stored files expect. The key
// restarts from the seeds on every call.
void ScrambleBuffer(void* Buffer, std::uint32_t Length, std::uint8_t LowSeed,
                    std::uint8_t HighSeed);

// The inverse pass; the XOR is its own inverse.
void UnscrambleBuffer(void* Buffer, std::uint32_t Length, std::uint8_t LowSeed,
                      std::uint8_t HighSeed);

struct TScrambleKeys {
  // For table data: records, descriptors, index pages, headers, BLOB blocks.
  std::uint8_t DataLowSeed = 0x5A;
  std::uint8_t DataHighSeed = 0xC3;
  // For the stored password and description.
  std::uint8_t TextLowSeed = 0x3C;
  std::uint8_t TextHighSeed = 0x96;
};

// The key pairs in use by the whole process.
TScrambleKeys GetScrambleKeys();
void SetScrambleKeys(const TScrambleKeys& Keys);

// The pass with the data key pair in use.
void ScrambleTableData(void* Buffer, std::uint32_t Length);
void UnscrambleTableData(void* Buffer, std::uint32_t Length);

// A password or description field of the data file header: a length byte kept
// in clear, then the characters, scrambled with the text key pair. FieldSize is
// the whole field, length byte included; a length byte that claims more than
// the field holds is taken as the field's room.
void ScrambleStoredText(std::uint8_t* Field, std::size_t FieldSize);
void UnscrambleStoredText(std::uint8_t* Field, std::size_t FieldSize);

// Compares two passwords exactly (case included) in a time that does not
// depend on where they differ.
bool PasswordsEqual(std::string_view Password1, std::string_view Password2);

// Overwrites a secret with zeros in a way the compiler cannot drop.
void SecureWipe(void* Buffer, std::size_t Length);
void SecureWipe(std::string& Secret);

}  // namespace norvik
