#pragma once

// The languages a table may be created with, the sort orders each offers, and
// the per-language character map: the 256 byte values in the language's
// collation order, whose first and last entries are the lowest and highest
// characters a string key part can hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

struct TLanguageEntry {
  std::string_view Name;
  std::uint16_t LanguageId;
};

// The fixed language list, in its order; entry 0, "ANSI Standard" (id 0), is
// the language-less byte order.
const std::vector<TLanguageEntry>& LanguageList();

// Some entry's name equals Name without regard to case.
bool IsLanguageName(std::string_view Name);

// The id of the first entry named Name (without regard to case), 0 when none.
std::uint16_t LanguageIdFromName(std::string_view Name);

// The position of the first entry with this id, -1 when none.
int LanguageIndexFromId(std::uint16_t LanguageId);

// The sort-order names of the language at Position; a sort order's position
// in the list is its sort id.
void FillSortOrderNames(int Position, std::vector<std::string>& List);

// Name (without regard to case) is a sort order of the language; a language
// not in the list offers only "Default Order".
bool IsSortOrderName(std::uint16_t LanguageId, std::string_view Name);

// The sort id Name stands for under the language, 0 when it is none of its.
std::uint16_t SortIdFromName(std::uint16_t LanguageId, std::string_view Name);

using TLanguageCharMap = std::array<std::uint8_t, 256>;

// The 256 byte values sorted under the language and sort order (the identity
// for language 0). Built once per pair of ids and kept until the engine stops.
void GetLanguageCharMap(std::uint16_t LanguageId, std::uint16_t SortId, TLanguageCharMap& Map);

// Number of character maps built so far.
std::size_t LanguageCharMapCount();

}  // namespace norvik
