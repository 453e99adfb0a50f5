/*
 * Converts text between code pages, steps through multi-byte characters and maps case, with ICU
 * doing the character work. Every conversion goes through UTF-16: a per-thread converter decodes
 * the bytes and another encodes them, either with substitutes or strictly. Case mapping for code
 * pages other than UTF-8 uses tables built once from what the converter can encode, while UTF-8 is
 * mapped code point by code point. The overloads without a code page read one process-wide atomic
 * setting at the time of the call.
 */
#include "platform/core/code_page.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/exceptions.h"

namespace norvik {

namespace {

// The number stands alone and publishes no other data, so relaxed loads and stores are enough.
std::atomic<CodePageId> gCodePage{kCodePageWindows1252};

// Byte ranges of the double-byte code pages: which bytes begin a double-byte
// character and which may follow such a byte.
struct DoubleByteRanges {
  // Captureless lambdas fill these pointers, so the tables below need no state and can be shared
  // between threads.
  bool (*IsLead)(unsigned char);
  bool (*IsTrail)(unsigned char);
};

bool InRange(unsigned char B, unsigned char Low, unsigned char High) {
  return B >= Low && B <= High;
}

// A null result means "not a double-byte code page" and covers UTF-8 as well as the single-byte
// pages; callers that care about UTF-8 test for it first.
const DoubleByteRanges* RangesOf(CodePageId CodePage) {
  static const DoubleByteRanges kShiftJis{
      [](unsigned char B) { return InRange(B, 0x81, 0x9F) || InRange(B, 0xE0, 0xFC); },
      [](unsigned char B) { return InRange(B, 0x40, 0x7E) || InRange(B, 0x80, 0xFC); }};
  static const DoubleByteRanges kGbk{
      [](unsigned char B) { return InRange(B, 0x81, 0xFE); },
      [](unsigned char B) { return InRange(B, 0x40, 0x7E) || InRange(B, 0x80, 0xFE); }};
  static const DoubleByteRanges kKorean{[](unsigned char B) { return InRange(B, 0x81, 0xFE); },
                                        [](unsigned char B) {
                                          return InRange(B, 0x41, 0x5A) || InRange(B, 0x61, 0x7A) ||
                                                 InRange(B, 0x81, 0xFE);
                                        }};
  static const DoubleByteRanges kBig5{
      [](unsigned char B) { return InRange(B, 0x81, 0xFE); },
      [](unsigned char B) { return InRange(B, 0x40, 0x7E) || InRange(B, 0xA1, 0xFE); }};
  switch (CodePage) {
    case kCodePageShiftJis:
      return &kShiftJis;
    case kCodePageGbk:
      return &kGbk;
    case kCodePageKorean:
      return &kKorean;
    case kCodePageBig5:
      return &kBig5;
    default:
      return nullptr;
  }
}

bool IsInstallationCodePage(CodePageId CodePage) {
  return CodePage == kCodePageWindows1252 || CodePage == kCodePageUtf8 ||
         RangesOf(CodePage) != nullptr;
}

// The converter name for a code page, empty when the code page is not known.
std::string ConverterName(CodePageId CodePage) {
  // The double-byte pages take the same naming scheme as the single-byte ones: 950 becomes
  // "windows-950".
  if (IsInstallationCodePage(CodePage) || (CodePage >= 1250 && CodePage <= 1258)) {
    return CodePage == kCodePageUtf8 ? "UTF-8" : "windows-" + std::to_string(CodePage);
  }
  if (CodePage == 874) return "windows-874";
  return {};
}

// Lets unique_ptr release the ICU handle, so a converter is closed when its cache entry or local
// owner goes away, also when an exception passes.
struct ConverterCloser {
  void operator()(UConverter* Converter) const { ucnv_close(Converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(CodePageId CodePage) {
  const std::string Name = ConverterName(CodePage);
  UErrorCode Status = U_ZERO_ERROR;
  // An empty name never reaches ucnv_open, which would open the default converter for a null name.
  // Status stays at success in that case, so the pointer has to be tested as well.
  ConverterPtr Converter(Name.empty() ? nullptr : ucnv_open(Name.c_str(), &Status));
  if (!Converter || U_FAILURE(Status)) {
    throw EConvertError("Code page " + std::to_string(CodePage) + " is not available");
  }
  return Converter;
}

// A converter of this thread for the code page, reset. The plain one has the
// default substitutions: U+FFFD for bytes that are no character, '?' for
// characters the code page cannot hold; the strict one stops at them instead.
UConverter* ThreadConverter(CodePageId CodePage, bool Strict = false) {
  // An ICU converter carries conversion state and must not be used by two threads at once, hence
  // one cache per thread. Index 0 holds the substituting converters and index 1 the strict ones,
  // because the callbacks stay set on a converter for its lifetime.
  thread_local std::unordered_map<CodePageId, ConverterPtr> Converters[2];
  auto& Cache = Converters[Strict ? 1 : 0];
  auto It = Cache.find(CodePage);
  if (It == Cache.end()) {
    ConverterPtr Converter = OpenConverter(CodePage);
    UErrorCode Status = U_ZERO_ERROR;
    if (Strict) {
      ucnv_setToUCallBack(Converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &Status);
      ucnv_setFromUCallBack(Converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &Status);
    } else {
      ucnv_setSubstChars(Converter.get(), "?", 1, &Status);
    }
    It = Cache.emplace(CodePage, std::move(Converter)).first;
  }
  // The cache keeps ownership. The next request for the same code page and strictness hands out
  // the same converter, so callers finish one conversion before they ask again.
  ucnv_reset(It->second.get());
  return It->second.get();
}

void CheckStatus(UErrorCode Status, CodePageId CodePage) {
  // ICU warnings have negative codes and do not count as failures; only real errors raise.
  if (U_FAILURE(Status)) {
    throw EConvertError("Text cannot be converted in code page " + std::to_string(CodePage));
  }
}

// Converts Text with Converter into Result; the conversion's status.
UErrorCode ConvertToUtf16(UConverter* Converter, std::string_view Text, std::u16string& Result) {
  Result.clear();
  if (Text.empty()) return U_ZERO_ERROR;
  // One byte never gives more than two UTF-16 units.
  Result.assign(Text.size() * 2, u'\0');
  UErrorCode Status = U_ZERO_ERROR;
  const int32_t Length =
      ucnv_toUChars(Converter, Result.data(), static_cast<int32_t>(Result.size()), Text.data(),
                    static_cast<int32_t>(Text.size()), &Status);
  // This warning only says that the text filled the buffer and left no room for a terminating
  // zero. The string carries its own length, so the result is complete.
  if (Status == U_STRING_NOT_TERMINATED_WARNING) Status = U_ZERO_ERROR;
  // On failure Result keeps its full working size with unfinished content, so callers must look at
  // the status before they use it.
  if (U_SUCCESS(Status)) Result.resize(Length);
  return Status;
}

UErrorCode ConvertFromUtf16(UConverter* Converter, std::u16string_view Text, std::string& Result) {
  Result.clear();
  if (Text.empty()) return U_ZERO_ERROR;
  // The macro allows for the worst case plus some slack: 3 units with a maximum character size of
  // 2 reserve (3 + 10) * 2 = 26 bytes, and the resize below cuts them to the real length.
  Result.assign(UCNV_GET_MAX_BYTES_FOR_STRING(Text.size(), ucnv_getMaxCharSize(Converter)), '\0');
  UErrorCode Status = U_ZERO_ERROR;
  const int32_t Length =
      ucnv_fromUChars(Converter, Result.data(), static_cast<int32_t>(Result.size()), Text.data(),
                      static_cast<int32_t>(Text.size()), &Status);
  if (Status == U_STRING_NOT_TERMINATED_WARNING) Status = U_ZERO_ERROR;
  if (U_SUCCESS(Status)) Result.resize(Length);
  return Status;
}

std::u16string ToUtf16(std::string_view Text, CodePageId CodePage) {
  std::u16string Result;
  if (Text.empty()) return Result;
  // The plain converter substitutes what it cannot map, so bad characters do not raise here; what
  // raises is an unavailable code page or another ICU error.
  CheckStatus(ConvertToUtf16(ThreadConverter(CodePage), Text, Result), CodePage);
  return Result;
}

std::string FromUtf16(std::u16string_view Text, CodePageId CodePage) {
  std::string Result;
  if (Text.empty()) return Result;
  CheckStatus(ConvertFromUtf16(ThreadConverter(CodePage), Text, Result), CodePage);
  return Result;
}

std::u16string Utf8ToUtf16(std::string_view Utf8) {
  return ToUtf16(Utf8, kCodePageUtf8);
}

std::string Utf16ToUtf8(std::u16string_view Utf16) {
  return FromUtf16(Utf16, kCodePageUtf8);
}

bool StrictToUtf16(std::string_view Text, CodePageId CodePage, std::u16string& Result) {
  // Empty text succeeds without touching Result, so callers pass a fresh string. Malformed bytes
  // give false, but a code page without a converter still raises.
  return Text.empty() || U_SUCCESS(ConvertToUtf16(ThreadConverter(CodePage, true), Text, Result));
}

bool StrictFromUtf16(std::u16string_view Text, CodePageId CodePage, std::string& Result) {
  // Unlike the decoding counterpart, this one clears Result for empty text, because TryConvertText
  // passes its caller's string straight through.
  if (Text.empty()) {
    Result.clear();
    return true;
  }
  return U_SUCCESS(ConvertFromUtf16(ThreadConverter(CodePage, true), Text, Result));
}

// --- Case tables ---

// How the characters of one code page map to upper and lower case: single
// bytes through two 256-byte tables, double-byte characters (lead byte high)
// through maps of the characters that change.
struct CaseTables {
  // BuildCaseTables first fills both byte tables with identity, so a byte without a mapping comes
  // back unchanged.
  std::array<unsigned char, 256> Upper1{};
  std::array<unsigned char, 256> Lower1{};
  // Keys and values hold the lead byte in the high half and the trail byte in the low half. A
  // character that is absent does not change.
  std::unordered_map<std::uint16_t, std::uint16_t> Upper2;
  std::unordered_map<std::uint16_t, std::uint16_t> Lower2;
};

// The bytes of one code point in the code page, empty when the code page
// cannot hold it exactly.
std::string EncodeExactly(UConverter* Converter, UChar32 CodePoint) {
  // A code point takes at most two UTF-16 units, the second one only above U+FFFF.
  UChar Units[2];
  int32_t Count = 0;
  UBool Error = false;
  U16_APPEND(Units, Count, 2, CodePoint, Error);
  if (Error) return {};
  char Bytes[8];
  UErrorCode Status = U_ZERO_ERROR;
  ucnv_reset(Converter);
  // The converter must be set to stop at characters it cannot hold, as BuildCaseTables does. A
  // substituting one would return its substitute here as if it were the character's own bytes.
  const int32_t Length = ucnv_fromUChars(Converter, Bytes, sizeof Bytes, Units, Count, &Status);
  if (U_FAILURE(Status)) return {};
  return std::string(Bytes, Length);
}

void AddMapping(const std::string& From, const std::string& To,
                std::array<unsigned char, 256>& Table1,
                std::unordered_map<std::uint16_t, std::uint16_t>& Table2) {
  // An empty side means the code page lacks the character, and unequal lengths would change the
  // length of the text; both leave the character unmapped. In windows-1252 ÿ (0xFF) gets Ÿ (0x9F),
  // while µ has an upper case that the page does not hold.
  if (From.empty() || From.size() != To.size()) return;
  if (From.size() == 1) {
    Table1[static_cast<unsigned char>(From[0])] = static_cast<unsigned char>(To[0]);
  } else if (From.size() == 2) {
    // The casts to unsigned char keep high bytes from being sign-extended: bytes 0xA3 0xE1 form
    // the key 0xA3E1.
    auto Pair = [](const std::string& S) {
      return static_cast<std::uint16_t>(static_cast<unsigned char>(S[0]) << 8 |
                                        static_cast<unsigned char>(S[1]));
    };
    Table2[Pair(From)] = Pair(To);
  }
}

// Builds the tables from the characters the code page holds exactly: each one
// whose simple upper or lower case differs and fits in as many bytes.
std::unique_ptr<CaseTables> BuildCaseTables(CodePageId CodePage) {
  auto Tables = std::make_unique<CaseTables>();
  for (int B = 0; B < 256; ++B) {
    Tables->Upper1[B] = Tables->Lower1[B] = static_cast<unsigned char>(B);
  }
  // A converter of its own, so that setting the stop callback does not alter the substituting
  // converter this thread has cached.
  ConverterPtr Converter = OpenConverter(CodePage);
  UErrorCode Status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(Converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &Status);
  USet* Set = uset_openEmpty();
  // The round-trip set leaves out characters that only convert one way, so each entry in the
  // tables decodes back to the character it was made from.
  ucnv_getUnicodeSet(Converter.get(), Set, UCNV_ROUNDTRIP_SET, &Status);
  CheckStatus(Status, CodePage);
  const int32_t RangeCount = uset_getItemCount(Set);
  for (int32_t I = 0; I < RangeCount; ++I) {
    UChar32 Start = 0;
    UChar32 End = 0;
    UErrorCode ItemStatus = U_ZERO_ERROR;
    // Items with a nonzero result are strings of several characters, not ranges, and have no
    // simple case mapping.
    if (uset_getItem(Set, I, &Start, &End, nullptr, 0, &ItemStatus) != 0) continue;
    for (UChar32 C = Start; C <= End; ++C) {
      const UChar32 Upper = u_toupper(C);
      const UChar32 Lower = u_tolower(C);
      // Most characters have no case; skipping them here saves encoding each one.
      if (Upper == C && Lower == C) continue;
      const std::string Bytes = EncodeExactly(Converter.get(), C);
      if (Upper != C) {
        AddMapping(Bytes, EncodeExactly(Converter.get(), Upper), Tables->Upper1, Tables->Upper2);
      }
      if (Lower != C) {
        AddMapping(Bytes, EncodeExactly(Converter.get(), Lower), Tables->Lower1, Tables->Lower2);
      }
    }
  }
  uset_close(Set);
  return Tables;
}

// Tables are built once per code page and never freed; each thread keeps the
// last one it used, so mapping a key takes no lock.
const CaseTables& CaseTablesOf(CodePageId CodePage) {
  // The remembered pointer stays valid because cache entries are never erased and the tables sit
  // behind a unique_ptr.
  thread_local CodePageId LastCodePage = 0;
  thread_local const CaseTables* LastTables = nullptr;
  if (LastTables != nullptr && LastCodePage == CodePage) return *LastTables;
  static std::mutex Lock;
  static std::map<CodePageId, std::unique_ptr<CaseTables>> Cache;
  // The lock is held through the build, so two threads never build the same tables. If the build
  // raises, the entry stays null and the next call tries again.
  std::lock_guard<std::mutex> Guard(Lock);
  auto& Entry = Cache[CodePage];
  if (!Entry) Entry = BuildCaseTables(CodePage);
  LastCodePage = CodePage;
  LastTables = Entry.get();
  return *Entry;
}

// UTF-8 maps code point by code point; a mapped form of another length, and
// bytes that are no character, stay as they are.
std::string MapUtf8Case(std::string_view Text, bool Upper) {
  // Reading goes on in Text while changes go into the copy. Both share the same offsets because
  // only mappings of equal length are written.
  std::string Result(Text);
  const auto* Bytes = reinterpret_cast<const uint8_t*>(Text.data());
  const auto Length = static_cast<int32_t>(Text.size());
  int32_t Pos = 0;
  while (Pos < Length) {
    const int32_t Start = Pos;
    UChar32 C = 0;
    // U8_NEXT moves Pos past the sequence even when it is malformed, and then gives a negative C;
    // the loop therefore always advances.
    U8_NEXT(Bytes, Pos, Length, C);
    if (C < 0) continue;
    const UChar32 Mapped = Upper ? u_toupper(C) : u_tolower(C);
    if (Mapped == C || U8_LENGTH(Mapped) != Pos - Start) continue;
    int32_t Out = Start;
    U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(Result.data()), Out, Mapped);
  }
  return Result;
}

std::string MapCase(std::string_view Text, CodePageId CodePage, bool Upper) {
  if (CodePage == kCodePageUtf8) return MapUtf8Case(Text, Upper);
  const CaseTables& Tables = CaseTablesOf(CodePage);
  const auto& Table1 = Upper ? Tables.Upper1 : Tables.Lower1;
  const auto& Table2 = Upper ? Tables.Upper2 : Tables.Lower2;
  std::string Result(Text);
  const bool DoubleByte = RangesOf(CodePage) != nullptr;
  for (std::size_t Pos = 0; Pos < Result.size();) {
    // Stepping by whole characters protects trail bytes that look like letters: in Shift-JIS the
    // pair 0x83 0x61 is one character, and its 0x61 must not be raised to 0x41.
    const std::size_t Length = DoubleByte ? CharLength(Text, Pos, CodePage) : 1;
    if (Length == 1) {
      Result[Pos] = static_cast<char>(Table1[static_cast<unsigned char>(Text[Pos])]);
    } else {
      const auto Key = static_cast<std::uint16_t>(static_cast<unsigned char>(Text[Pos]) << 8 |
                                                  static_cast<unsigned char>(Text[Pos + 1]));
      if (auto It = Table2.find(Key); It != Table2.end()) {
        Result[Pos] = static_cast<char>(It->second >> 8);
        Result[Pos + 1] = static_cast<char>(It->second & 0xFF);
      }
    }
    Pos += Length;
  }
  return Result;
}

}  // namespace

// --- The installation's code page ---

CodePageId CurrentCodePage() {
  return gCodePage.load(std::memory_order_relaxed);
}

bool SetCurrentCodePage(CodePageId CodePage) {
  // Refusing other pages here keeps the setting to pages that the rest of the module has a
  // converter name for.
  if (!IsInstallationCodePage(CodePage)) return false;
  gCodePage.store(CodePage, std::memory_order_relaxed);
  return true;
}

bool SetCodePageSetting(std::string_view Value) {
  // The lookup answers 0 for an unknown name, which is tested first so that the setting is left
  // alone.
  const CodePageId CodePage =
      InstallationCodePageFromName(Value.empty() ? kDefaultCodePageName : Value);
  return CodePage != 0 && SetCurrentCodePage(CodePage);
}

CodePageId InstallationCodePageFromName(std::string_view Name) {
  // Compared without case, blanks, hyphens and underscores.
  std::string Key;
  // "Shift_JIS" and "shift-jis" both become "shiftjis". The cast to unsigned char matters because
  // tolower is undefined for negative values other than EOF.
  for (char C : Name) {
    if (C == '-' || C == '_' || C == ' ') continue;
    Key += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  }
  static const std::map<std::string, CodePageId, std::less<>> kNames{
      {"windows1252", kCodePageWindows1252},
      {"cp1252", kCodePageWindows1252},
      {"1252", kCodePageWindows1252},
      {"big5", kCodePageBig5},
      {"windows950", kCodePageBig5},
      {"cp950", kCodePageBig5},
      {"950", kCodePageBig5},
      {"gbk", kCodePageGbk},
      {"windows936", kCodePageGbk},
      {"cp936", kCodePageGbk},
      {"936", kCodePageGbk},
      {"shiftjis", kCodePageShiftJis},
      {"sjis", kCodePageShiftJis},
      {"windows932", kCodePageShiftJis},
      {"cp932", kCodePageShiftJis},
      {"932", kCodePageShiftJis},
      {"euckr", kCodePageKorean},
      {"windows949", kCodePageKorean},
      {"cp949", kCodePageKorean},
      {"949", kCodePageKorean},
      {"utf8", kCodePageUtf8},
      {"65001", kCodePageUtf8},
  };
  const auto It = kNames.find(Key);
  return It == kNames.end() ? 0 : It->second;
}

// The names returned for installation pages are ones that InstallationCodePageFromName reads back
// to the same number. Other numbers are put into the windows- form without a check.
std::string CodePageName(CodePageId CodePage) {
  switch (CodePage) {
    case kCodePageBig5:
      return "Big5";
    case kCodePageGbk:
      return "GBK";
    case kCodePageShiftJis:
      return "Shift-JIS";
    case kCodePageKorean:
      return "EUC-KR";
    case kCodePageUtf8:
      return "UTF-8";
    default:
      return "windows-" + std::to_string(CodePage);
  }
}

bool IsMultiByteCodePage(CodePageId CodePage) {
  return CodePage == kCodePageUtf8 || RangesOf(CodePage) != nullptr;
}

bool IsMultiByteCodePage() {
  return IsMultiByteCodePage(CurrentCodePage());
}

bool IsKnownCodePage(CodePageId CodePage) {
  return !ConverterName(CodePage).empty();
}

// --- Conversion ---

std::string CodePageToUtf8(std::string_view Text, CodePageId CodePage) {
  // UTF-16 is the common middle form, so each code page needs only its own converter instead of
  // one for each pair.
  return Utf16ToUtf8(ToUtf16(Text, CodePage));
}

std::string CodePageToUtf8(std::string_view Text) {
  return CodePageToUtf8(Text, CurrentCodePage());
}

std::string Utf8ToCodePage(std::string_view Utf8, CodePageId CodePage) {
  // Two substitutions can follow each other: a malformed UTF-8 byte first becomes U+FFFD, which
  // windows-1252 cannot hold and so turns into '?'.
  return FromUtf16(Utf8ToUtf16(Utf8), CodePage);
}

std::string Utf8ToCodePage(std::string_view Utf8) {
  return Utf8ToCodePage(Utf8, CurrentCodePage());
}

bool TryConvertText(std::string_view Text, CodePageId From, CodePageId To, std::string& Result) {
  std::u16string Unicode;
  // Decoding comes first even when both pages are equal, since that is the check. The original
  // bytes are then copied as they are instead of being encoded again.
  if (!StrictToUtf16(Text, From, Unicode)) return false;
  if (From == To) {
    Result.assign(Text);
    return true;
  }
  return StrictFromUtf16(Unicode, To, Result);
}

bool IsWellFormedText(std::string_view Text, CodePageId CodePage) {
  std::u16string Unicode;
  // The decoded text is thrown away; only whether the strict converter reached the end counts.
  return StrictToUtf16(Text, CodePage, Unicode);
}

std::u16string CodePageToUtf16(std::string_view Text, CodePageId CodePage) {
  return ToUtf16(Text, CodePage);
}

std::u16string CodePageToUtf16(std::string_view Text) {
  return ToUtf16(Text, CurrentCodePage());
}

std::string Utf16ToCodePage(std::u16string_view Utf16, CodePageId CodePage) {
  return FromUtf16(Utf16, CodePage);
}

std::string Utf16ToCodePage(std::u16string_view Utf16) {
  return FromUtf16(Utf16, CurrentCodePage());
}

// --- Characters ---

bool IsLeadByte(unsigned char Byte, CodePageId CodePage) {
  // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 would lie beyond U+10FFFF,
  // so neither starts a character.
  if (CodePage == kCodePageUtf8) return Byte >= 0xC2 && Byte <= 0xF4;
  const DoubleByteRanges* Ranges = RangesOf(CodePage);
  return Ranges != nullptr && Ranges->IsLead(Byte);
}

bool IsLeadByte(unsigned char Byte) {
  return IsLeadByte(Byte, CurrentCodePage());
}

std::size_t CharLength(std::string_view Text, std::size_t Pos, CodePageId CodePage) {
  if (Pos >= Text.size()) return 0;
  const auto Lead = static_cast<unsigned char>(Text[Pos]);
  if (CodePage == kCodePageUtf8) {
    if (Lead < 0x80) return 1;
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Text.data());
    auto Next = static_cast<int32_t>(Pos);
    UChar32 C = 0;
    U8_NEXT(Bytes, Next, static_cast<int32_t>(Text.size()), C);
    // A malformed sequence counts as one byte, so a loop that adds the result to its position
    // always moves on.
    return C < 0 ? 1 : static_cast<std::size_t>(Next) - Pos;
  }
  const DoubleByteRanges* Ranges = RangesOf(CodePage);
  if (Ranges == nullptr || !Ranges->IsLead(Lead) || Pos + 1 >= Text.size()) return 1;
  // In Shift-JIS 0x83 0x5C gives 2, although 0x5C alone is a backslash; 0x83 0x20 gives 1, because
  // 0x20 cannot be a trail byte.
  return Ranges->IsTrail(static_cast<unsigned char>(Text[Pos + 1])) ? 2 : 1;
}

std::size_t CharLength(std::string_view Text, std::size_t Pos) {
  return CharLength(Text, Pos, CurrentCodePage());
}

// --- Case mapping ---

std::string UpperCaseText(std::string_view Text, CodePageId CodePage) {
  // Thin entry points follow; MapCase chooses between the code point route and the tables.
  return MapCase(Text, CodePage, true);
}

std::string UpperCaseText(std::string_view Text) {
  return MapCase(Text, CurrentCodePage(), true);
}

std::string LowerCaseText(std::string_view Text, CodePageId CodePage) {
  return MapCase(Text, CodePage, false);
}

std::string LowerCaseText(std::string_view Text) {
  return MapCase(Text, CurrentCodePage(), false);
}

}  // namespace norvik
