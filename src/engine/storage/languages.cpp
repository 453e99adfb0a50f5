/*
 * Resolves language names, ids and list positions against one fixed table, derives sort orders
 * from a language's position there, and builds byte collation maps on demand. The lookups scan the
 * table in order and return a position, which is also what decides whether a language has a second
 * sort order. The character maps are separate: they are keyed by language id and sort id, built
 * under a lock on first request and kept in a process-wide cache, from which callers receive
 * copies.
 */
#include "engine/storage/languages.h"

#include <algorithm>
#include <mutex>
#include <numeric>

#include "engine/storage/locale_text.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// The order of the rows matters: an entry's index is the position handed out by the lookups, and
// the German range below is given as such positions. A row inserted or removed ahead of the German
// ones means both bounds must be shifted too.
const TLanguageEntry kLanguages[] = {
    {"ANSI Standard", 0x0000},
    {"Afrikaans", 0x0436},
    {"Albanian", 0x041C},
    {"Arabic (Saudi Arabia)", 0x0401},
    {"Arabic (Iraq)", 0x0801},
    {"Arabic (Egypt)", 0x0C01},
    {"Arabic (Libya)", 0x1001},
    {"Arabic (Algeria)", 0x1401},
    {"Arabic (Morocco)", 0x1801},
    {"Arabic (Tunisia)", 0x1C01},
    {"Arabic (Oman)", 0x2001},
    {"Arabic (Yemen)", 0x2401},
    {"Arabic (Syria)", 0x2801},
    {"Arabic (Jordan)", 0x2C01},
    {"Arabic (Lebanon)", 0x3001},
    {"Arabic (Kuwait)", 0x3401},
    {"Arabic (U.A.E)", 0x3801},
    {"Arabic (Bahrain)", 0x3C01},
    {"Arabic (Qatar)", 0x4001},
    {"Basque", 0x042D},
    {"Belarusian", 0x0423},
    {"Bulgarian", 0x0402},
    {"Catalan", 0x0403},
    {"Croatian", 0x041A},
    {"Czech", 0x0405},
    {"Danish", 0x0406},
    {"Dutch (Standard)", 0x0413},
    {"Dutch (Belgian)", 0x0813},
    {"English (USA)", 0x0409},
    {"English (UK)", 0x0809},
    {"English (Australian)", 0x0C09},
    {"English (Canadian)", 0x1009},
    {"English (New Zealand)", 0x1409},
    {"English (Irish)", 0x1809},
    {"English (South Africa)", 0x1C09},
    {"English (Jamaica)", 0x2009},
    {"English (Caribbean)", 0x2409},
    {"English (Belize)", 0x2809},
    {"English (Trinidad)", 0x2C09},
    {"Estonian", 0x0425},
    {"Faeroese", 0x0438},
    {"Farsi", 0x0429},
    {"Finnish", 0x040B},
    {"French (Standard)", 0x040C},
    {"French (Belgian)", 0x080C},
    {"French (Canadian)", 0x0C0C},
    {"French (Swiss)", 0x100C},
    {"French (Luxembourg)", 0x140C},
    {"German (Standard)", 0x0407},
    {"German (Swiss)", 0x0807},
    {"German (Austrian)", 0x0C07},
    {"German (Luxembourg)", 0x1007},
    {"German (Liechtenstein)", 0x1407},
    {"Greek", 0x0408},
    {"Hebrew", 0x040D},
    {"Hungarian", 0x040E},
    {"Icelandic", 0x040F},
    {"Indonesian", 0x0421},
    {"Italian (Standard)", 0x0410},
    {"Italian (Swiss)", 0x0810},
    {"Latvian", 0x0426},
    {"Lithuanian", 0x0427},
    {"Norwegian (Bokmal)", 0x0414},
    {"Norwegian (Nynorsk)", 0x0814},
    {"Polish", 0x0415},
    {"Portuguese (Standard)", 0x0816},
    {"Portuguese (Brazilian)", 0x0416},
    {"Romanian", 0x0418},
    {"Russian", 0x0419},
    {"Serbian (Latin)", 0x081A},
    {"Serbian (Cyrillic)", 0x0C1A},
    {"Slovak", 0x041B},
    {"Slovenian", 0x0424},
    {"Spanish (Castilian)", 0x040A},
    {"Spanish (Mexican)", 0x080A},
    {"Spanish (Modern)", 0x0C0A},
    {"Spanish (Guatemala)", 0x100A},
    {"Spanish (Costa Rica)", 0x140A},
    {"Spanish (Panama)", 0x180A},
    {"Spanish (Dominican Republic)", 0x1C0A},
    {"Spanish (Venezuela)", 0x200A},
    {"Spanish (Colombia)", 0x240A},
    {"Spanish (Peru)", 0x280A},
    {"Spanish (Argentina)", 0x2C0A},
    {"Spanish (Ecuador)", 0x300A},
    {"Spanish (Chile)", 0x340A},
    {"Spanish (Uruguay)", 0x380A},
    {"Spanish (Paraguay)", 0x3C0A},
    {"Spanish (Bolivia)", 0x400A},
    {"Spanish (El Salvador)", 0x440A},
    {"Spanish (Honduras)", 0x480A},
    {"Spanish (Nicaragua)", 0x4C0A},
    {"Spanish (Puerto Rico)", 0x500A},
    {"Swedish (Standard)", 0x041D},
    {"Swedish (Finland)", 0x081D},
    {"Thai", 0x041E},
    {"Turkish", 0x041F},
    {"Ukranian", 0x0422},
    {"Vietnamese", 0x042A},
};

// Zero-based, inclusive positions in kLanguages: "ANSI Standard" is 0, "German (Standard)" is 48
// and "German (Liechtenstein)" is 52.
constexpr int kFirstGermanPosition = 48;
constexpr int kLastGermanPosition = 52;
constexpr std::string_view kDefaultOrder = "Default Order";
constexpr std::string_view kGermanPhoneBookOrder = "German Phone Book Order";

// Returns the position of the first entry whose name SameText accepts, or -1 when none matches.
int LanguageIndexFromName(std::string_view Name) {
  const auto& List = LanguageList();
  for (std::size_t I = 0; I < List.size(); ++I) {
    if (SameText(List[I].Name, Name)) return static_cast<int>(I);
  }
  return -1;
}

struct CharMapEntry {
  std::uint16_t LanguageId;
  std::uint16_t SortId;
  TLanguageCharMap Map;
};

// Maps built so far; shared by every session and thread, built at most once
// per pair of ids.
struct CharMapCache {
  // Guards Maps for lookups, insertions and counting alike.
  std::mutex MapsLock;
  std::vector<CharMapEntry> Maps;
};

// The function-local static is created on first use, and the language guarantees that this happens
// once even when threads race.
CharMapCache& CharMaps() {
  static CharMapCache Cache;
  return Cache;
}

TLanguageCharMap BuildCharMap(std::uint16_t LanguageId, std::uint16_t SortId) {
  TLanguageCharMap Map;
  std::iota(Map.begin(), Map.end(), 0);
  // Language 0 keeps the identity order from iota, so it sorts by plain byte value and needs no
  // locale, whatever the sort id.
  if (LanguageId == 0) return Map;
  const std::uint32_t Locale = MakeLocaleId(LanguageId, SortId);
  // Characters that collate alike keep their byte order, so a map is the same
  // every time it is built.
  std::stable_sort(Map.begin(), Map.end(), [Locale](std::uint8_t A, std::uint8_t B) {
    const char CA = static_cast<char>(A);
    const char CB = static_cast<char>(B);
    // The explicit length of 1 passes each byte as a one-character text, so byte 0 is compared as
    // a character too instead of ending the text.
    return CompareCharsForMap(Locale, std::string_view(&CA, 1), std::string_view(&CB, 1)) < 0;
  });
  return Map;
}

}  // namespace

const std::vector<TLanguageEntry>& LanguageList() {
  static const std::vector<TLanguageEntry> List(std::begin(kLanguages), std::end(kLanguages));
  return List;
}

bool IsLanguageName(std::string_view Name) {
  return LanguageIndexFromName(Name) >= 0;
}

// An unknown name gives 0, the same id as "ANSI Standard"; only IsLanguageName tells the two cases
// apart.
std::uint16_t LanguageIdFromName(std::string_view Name) {
  const int Index = LanguageIndexFromName(Name);
  return Index < 0 ? 0 : LanguageList()[Index].LanguageId;
}

int LanguageIndexFromId(std::uint16_t LanguageId) {
  const auto& List = LanguageList();
  for (std::size_t I = 0; I < List.size(); ++I) {
    if (List[I].LanguageId == LanguageId) return static_cast<int>(I);
  }
  return -1;
}

// The index of a name in the filled list is its sort id, so the default order must stay first.
// Position 48 yields two names, position 28 (English USA) only the default, and so does -1 for an
// unknown language.
void FillSortOrderNames(int Position, std::vector<std::string>& List) {
  List.clear();
  List.emplace_back(kDefaultOrder);
  if (Position >= kFirstGermanPosition && Position <= kLastGermanPosition) {
    List.emplace_back(kGermanPhoneBookOrder);
  }
}

bool IsSortOrderName(std::uint16_t LanguageId, std::string_view Name) {
  std::vector<std::string> Names;
  FillSortOrderNames(LanguageIndexFromId(LanguageId), Names);
  return std::any_of(Names.begin(), Names.end(),
                     [Name](const std::string& Item) { return SameText(Item, Name); });
}

// For id 0x0407, at position 48, the phone book name gives 1. A name the language does not offer
// gives 0, the default order, so IsSortOrderName is needed to detect it.
std::uint16_t SortIdFromName(std::uint16_t LanguageId, std::string_view Name) {
  std::vector<std::string> Names;
  FillSortOrderNames(LanguageIndexFromId(LanguageId), Names);
  for (std::size_t I = 0; I < Names.size(); ++I) {
    if (SameText(Names[I], Name)) return static_cast<std::uint16_t>(I);
  }
  return 0;
}

void GetLanguageCharMap(std::uint16_t LanguageId, std::uint16_t SortId, TLanguageCharMap& Map) {
  CharMapCache& Cache = CharMaps();
  // Held through the build as well, so a second thread asking for the same pair waits and then
  // finds the entry instead of adding a duplicate.
  std::lock_guard<std::mutex> Guard(Cache.MapsLock);
  for (const CharMapEntry& Entry : Cache.Maps) {
    if (Entry.LanguageId == LanguageId && Entry.SortId == SortId) {
      // Copied out while the lock is held, because a later push_back may reallocate Maps and
      // invalidate references into it.
      Map = Entry.Map;
      return;
    }
  }
  // The ids are stored as given, without a check against the table; language 0 with two different
  // sort ids takes two entries with equal maps.
  Cache.Maps.push_back({LanguageId, SortId, BuildCharMap(LanguageId, SortId)});
  Map = Cache.Maps.back().Map;
}

std::size_t LanguageCharMapCount() {
  CharMapCache& Cache = CharMaps();
  std::lock_guard<std::mutex> Guard(Cache.MapsLock);
  return Cache.Maps.size();
}

}  // namespace norvik
