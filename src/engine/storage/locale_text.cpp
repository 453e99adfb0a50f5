#include "engine/storage/locale_text.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/core/code_page.h"

namespace norvik {

namespace {

constexpr std::uint16_t kPrimaryMask = 0x3FF;
constexpr std::uint16_t kLangGerman = 0x07;
constexpr std::uint16_t kSortGermanPhoneBook = 1;

// How a collator compares: accents ignored with case significant, accents and
// case ignored, or every difference significant.
enum class Strength { IgnoreAccents, IgnoreAccentsAndCase, Full };

// The ICU locale of a language and sort order, empty when there is none.
std::string IcuLocaleName(std::uint16_t LanguageId, std::uint16_t SortId) {
  if (LanguageId == 0) return {};
  if (SortId != 0 &&
      !(SortId == kSortGermanPhoneBook && (LanguageId & kPrimaryMask) == kLangGerman)) {
    return {};
  }
  char Name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode Status = U_ZERO_ERROR;
  const int32_t Length = uloc_getLocaleForLCID(LanguageId, Name, sizeof Name, &Status);
  if (U_FAILURE(Status) || Length <= 0 || Length >= static_cast<int32_t>(sizeof Name)) return {};
  std::string Result(Name, Length);
  if (Result == "root") return {};
  if (SortId == kSortGermanPhoneBook) Result += "@collation=phonebook";
  return Result;
}

struct CollatorCloser {
  void operator()(UCollator* Collator) const { ucol_close(Collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr OpenCollator(const std::string& LocaleName, Strength Level) {
  UErrorCode Status = U_ZERO_ERROR;
  CollatorPtr Collator(ucol_open(LocaleName.c_str(), &Status));
  if (U_FAILURE(Status)) return nullptr;
  // Punctuation and blanks always count, as in a string sort.
  ucol_setAttribute(Collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &Status);
  switch (Level) {
    case Strength::IgnoreAccents:
      ucol_setAttribute(Collator.get(), UCOL_STRENGTH, UCOL_PRIMARY, &Status);
      ucol_setAttribute(Collator.get(), UCOL_CASE_LEVEL, UCOL_ON, &Status);
      break;
    case Strength::IgnoreAccentsAndCase:
      ucol_setAttribute(Collator.get(), UCOL_STRENGTH, UCOL_PRIMARY, &Status);
      break;
    case Strength::Full:
      ucol_setAttribute(Collator.get(), UCOL_STRENGTH, UCOL_TERTIARY, &Status);
      break;
  }
  if (U_FAILURE(Status)) return nullptr;
  return Collator;
}

// The collator for a language, sort order and strength, built once and shared
// (comparing through a collator does not change it); nullptr when the
// language has no locale.
const UCollator* CollatorFor(std::uint16_t LanguageId, std::uint16_t SortId, Strength Level) {
  using Key = std::pair<std::uint32_t, Strength>;
  const Key Wanted(MakeLocaleId(LanguageId, SortId), Level);
  // Each thread remembers what it has looked up, so comparing keys takes no lock.
  thread_local std::map<Key, const UCollator*> Seen;
  if (auto It = Seen.find(Wanted); It != Seen.end()) return It->second;
  static std::mutex Lock;
  static std::map<Key, CollatorPtr> Cache;
  std::lock_guard<std::mutex> Guard(Lock);
  auto It = Cache.find(Wanted);
  if (It == Cache.end()) {
    const std::string Name = IcuLocaleName(LanguageId, SortId);
    It = Cache.emplace(Wanted, Name.empty() ? nullptr : OpenCollator(Name, Level)).first;
  }
  Seen.emplace(Wanted, It->second.get());
  return It->second.get();
}

// The text of a null-terminated string: up to its first zero byte.
std::string_view UpToTerminator(std::string_view S) {
  const std::size_t End = S.find('\0');
  return End == std::string_view::npos ? S : S.substr(0, End);
}

// The first MaxLength bytes of S (all of it for 0), without a character cut
// in two at the end.
std::string_view Limit(std::string_view S, std::size_t MaxLength, CodePageId CodePage) {
  if (MaxLength == 0 || S.size() <= MaxLength) return S;
  std::size_t End = 0;
  while (End < MaxLength) {
    const std::size_t Length = CharLength(S, End, CodePage);
    if (End + Length > MaxLength) break;
    End += Length;
  }
  return S.substr(0, End);
}

// Unsigned bytes in order; a proper prefix sorts first.
int CompareByteText(std::string_view S1, std::string_view S2) {
  const std::size_t Common = std::min(S1.size(), S2.size());
  for (std::size_t I = 0; I < Common; ++I) {
    const auto B1 = static_cast<unsigned char>(S1[I]);
    const auto B2 = static_cast<unsigned char>(S2[I]);
    if (B1 != B2) return B1 < B2 ? -1 : 1;
  }
  return S1.size() == S2.size() ? 0 : (S1.size() < S2.size() ? -1 : 1);
}

int Collate(const UCollator* Collator, std::string_view S1, std::string_view S2,
            CodePageId CodePage) {
  const std::u16string U1 = CodePageToUtf16(S1, CodePage);
  const std::u16string U2 = CodePageToUtf16(S2, CodePage);
  switch (ucol_strcoll(Collator, U1.data(), static_cast<int32_t>(U1.size()), U2.data(),
                       static_cast<int32_t>(U2.size()))) {
    case UCOL_LESS:
      return -1;
    case UCOL_GREATER:
      return 1;
    default:
      return 0;
  }
}

// One character: its first one or two bytes.
std::string_view OneChar(std::string_view C) {
  return C.substr(0, std::min<std::size_t>(C.size(), 2));
}

int CompareChars(std::uint16_t LanguageId, std::uint16_t SortId, std::string_view C1,
                 std::string_view C2, Strength Level) {
  C1 = OneChar(C1);
  C2 = OneChar(C2);
  const UCollator* Collator = CollatorFor(LanguageId, SortId, Level);
  if (Collator == nullptr) return CompareByteText(C1, C2);
  return Collate(Collator, C1, C2, LanguageCodePage(LanguageId));
}

}  // namespace

std::uint32_t MakeLocaleId(std::uint16_t LanguageId, std::uint16_t SortId) {
  return static_cast<std::uint32_t>(SortId) << 16 | LanguageId;
}

std::uint16_t MakeLangId(std::uint16_t Primary, std::uint16_t Sub) {
  // The sublanguage shifted into the upper bits; the id keeps 16 bits.
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(Sub) << 10) | (Primary & 0xFF));
}

bool IsLocaleInstalled(std::uint16_t LanguageId, std::uint16_t SortId) {
  return LanguageId == 0 || CollatorFor(LanguageId, SortId, Strength::Full) != nullptr;
}

int CompareStrLocale(std::uint16_t LanguageId, std::uint16_t SortId, std::string_view S1,
                     bool CaseInsensitive, std::size_t MaxLength, std::string_view S2) {
  S1 = UpToTerminator(S1);
  S2 = UpToTerminator(S2);
  if (LanguageId != 0) {
    const UCollator* Collator =
        CollatorFor(LanguageId, SortId,
                    CaseInsensitive ? Strength::IgnoreAccentsAndCase : Strength::IgnoreAccents);
    if (Collator != nullptr) {
      const CodePageId CodePage = LanguageCodePage(LanguageId);
      return Collate(Collator, Limit(S1, MaxLength, CodePage), Limit(S2, MaxLength, CodePage),
                     CodePage);
    }
    // A language without a locale cannot be opened; should one get here,
    // plain byte order is still a consistent order.
  }
  const CodePageId CodePage = CurrentCodePage();
  S1 = Limit(S1, MaxLength, CodePage);
  S2 = Limit(S2, MaxLength, CodePage);
  if (!CaseInsensitive) return CompareByteText(S1, S2);
  // Upper-cased copies: the caller's strings stay as they are.
  return CompareByteText(UpperCaseText(S1, CodePage), UpperCaseText(S2, CodePage));
}

std::string UpperCaseLocale(std::uint16_t LanguageId, std::uint16_t SortId,
                            std::string_view Source) {
  return UpperCaseText(Source, LanguageCodePage(LanguageId));
}

std::string LowerCaseLocale(std::uint16_t LanguageId, std::uint16_t SortId,
                            std::string_view Source) {
  return LowerCaseText(Source, LanguageCodePage(LanguageId));
}

int CompareCharLocale(std::uint16_t LanguageId, std::uint16_t SortId, std::string_view C1,
                      std::string_view C2) {
  if (LanguageId == 0) return CompareByteText(OneChar(C1), OneChar(C2));
  return CompareChars(LanguageId, SortId, C1, C2, Strength::IgnoreAccents);
}

int CompareCharsForMap(std::uint32_t Locale, std::string_view C1, std::string_view C2) {
  const auto LanguageId = static_cast<std::uint16_t>(Locale & 0xFFFF);
  const auto SortId = static_cast<std::uint16_t>(Locale >> 16);
  if (LanguageId == 0) return CompareByteText(OneChar(C1), OneChar(C2));
  return CompareChars(LanguageId, SortId, C1, C2, Strength::Full);
}

std::uint32_t LanguageCodePage(std::uint16_t LanguageId) {
  if (LanguageId == 0) return CurrentCodePage();
  const std::uint16_t Sub = LanguageId >> 10;
  switch (LanguageId & kPrimaryMask) {
    case 0x05:  // Czech
    case 0x0E:  // Hungarian
    case 0x15:  // Polish
    case 0x18:  // Romanian
    case 0x1B:  // Slovak
    case 0x1C:  // Albanian
    case 0x24:  // Slovenian
      return 1250;
    case 0x1A:  // Croatian, Serbian (Latin); Serbian (Cyrillic) is sublanguage 3
      return Sub == 3 ? 1251 : 1250;
    case 0x02:  // Bulgarian
    case 0x19:  // Russian
    case 0x22:  // Ukrainian
    case 0x23:  // Belarusian
      return 1251;
    case 0x08:  // Greek
      return 1253;
    case 0x1F:  // Turkish
      return 1254;
    case 0x0D:  // Hebrew
      return 1255;
    case 0x01:  // Arabic
    case 0x29:  // Farsi
      return 1256;
    case 0x25:  // Estonian
    case 0x26:  // Latvian
    case 0x27:  // Lithuanian
      return 1257;
    case 0x2A:  // Vietnamese
      return 1258;
    case 0x1E:  // Thai
      return 874;
    case 0x11:  // Japanese
      return kCodePageShiftJis;
    case 0x12:  // Korean
      return kCodePageKorean;
    case 0x04:  // Chinese: PRC and Singapore simplified, the others traditional
      return Sub == 2 || Sub == 4 ? kCodePageGbk : kCodePageBig5;
    case 0x36:  // Afrikaans
    case 0x2D:  // Basque
    case 0x03:  // Catalan
    case 0x06:  // Danish
    case 0x13:  // Dutch
    case 0x09:  // English
    case 0x38:  // Faeroese
    case 0x0B:  // Finnish
    case 0x0C:  // French
    case 0x07:  // German
    case 0x0F:  // Icelandic
    case 0x21:  // Indonesian
    case 0x10:  // Italian
    case 0x14:  // Norwegian
    case 0x16:  // Portuguese
    case 0x0A:  // Spanish
    case 0x1D:  // Swedish
      return kCodePageWindows1252;
    default:
      // Languages without a code page of their own use the installation's.
      return CurrentCodePage();
  }
}

}  // namespace norvik
