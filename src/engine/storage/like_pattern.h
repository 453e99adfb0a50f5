#pragma once

// The pattern matcher behind the LIKE operator.

#include <cstdint>
#include <string_view>

namespace norvik {

// True when S matches Pattern. "%" matches any run of characters, the empty run included;
// "_" matches exactly one character; every other pattern character matches one character
// of S that compares equal with CompareCharLocale (with a language: accents ignored, case
// significant; without: the same bytes). There is no escape character. Characters are
// stepped through by the installation's code page, so "_" takes a double-byte character
// whole. A zero byte ends either string. Case-insensitive matching is the caller's: it
// upper-cases both strings first.
bool MatchesLikePattern(std::uint16_t LanguageId, std::uint16_t SortId, std::string_view S,
                        std::string_view Pattern);

}  // namespace norvik
