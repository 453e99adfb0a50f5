#pragma once

// Comparison and case mapping of text under a table's language. A language id
// is a 16-bit Windows language identifier (0: no language, plain byte order);
// a sort id selects one of the language's sort orders (0: the default one).
// With a language the text, bytes in that language's Windows code page, is
// compared by a collator of the language's locale; without one it is compared
// byte by byte, cased as the US-English locale does.
//
// Strings are byte text; a zero byte ends a string early, as in a record image.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvik {

// The locale identifier: SortId in the high 16 bits, LanguageId in the low.
std::uint32_t MakeLocaleId(std::uint16_t LanguageId, std::uint16_t SortId);

// The language identifier from a primary language and a sublanguage.
std::uint16_t MakeLangId(std::uint16_t Primary, std::uint16_t Sub);

// True when text can be collated under this language and sort order (always
// for language 0). A table whose language is not available cannot be opened.
bool IsLocaleInstalled(std::uint16_t LanguageId, std::uint16_t SortId);

// Compares S1 with S2: -1, 0 or 1. With a language: accents ignored, case
// significant unless CaseInsensitive, punctuation significant. Without: bytes
// in order, both upper-cased first when CaseInsensitive; a proper prefix sorts
// first. MaxLength, when not 0, limits both strings to their first MaxLength
// bytes. The strings are never changed.
int CompareStrLocale(std::uint16_t LanguageId, std::uint16_t SortId, std::string_view S1,
                     bool CaseInsensitive, std::size_t MaxLength, std::string_view S2);

// Source mapped to upper or lower case under the language (under US English
// when LanguageId is 0). The result has the length of Source.
std::string UpperCaseLocale(std::uint16_t LanguageId, std::uint16_t SortId,
                            std::string_view Source);
std::string LowerCaseLocale(std::uint16_t LanguageId, std::uint16_t SortId,
                            std::string_view Source);

// Compares one character with one (each one or two bytes): with a language,
// accents ignored and case significant; without, by byte values.
int CompareCharLocale(std::uint16_t LanguageId, std::uint16_t SortId, std::string_view C1,
                      std::string_view C2);

// Compares one character with one under Locale (a MakeLocaleId value), accents
// and case significant; the order in which a language's character map lists
// the 256 byte values.
int CompareCharsForMap(std::uint32_t Locale, std::string_view C1, std::string_view C2);

// The Windows code page in which text of a language is held; the
// installation's code page for language 0 and for languages without a code
// page of their own.
std::uint32_t LanguageCodePage(std::uint16_t LanguageId);

}  // namespace norvik
