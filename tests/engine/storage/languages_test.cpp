/*
 * Checks the list of languages and what is looked up through it: ids, names and positions that
 * must agree, the sort orders of a language, and the 256-byte character maps. A map lists byte
 * values in sorting order, so Map[0] is the byte that sorts first. Built maps stay in a cache
 * whose count outlives a single test, so the cache tests measure growth from a starting count and
 * use languages for which no other test here requests a map.
 */
#include "engine/storage/languages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>

#include "engine/storage/locale_text.h"

namespace norvik {
namespace {

TEST(LanguagesTest, ListHoldsEveryLanguageOnceInItsOrder) {
  const auto& List = LanguageList();
  ASSERT_EQ(List.size(), 99u);
  EXPECT_EQ(List[0].Name, "ANSI Standard");
  EXPECT_EQ(List[0].LanguageId, 0);
  EXPECT_EQ(List[48].Name, "German (Standard)");
  EXPECT_EQ(List[52].Name, "German (Liechtenstein)");
  EXPECT_EQ(List[98].Name, "Vietnamese");
  EXPECT_EQ(List[98].LanguageId, 0x042A);
  for (std::size_t I = 0; I < List.size(); ++I) {
    SCOPED_TRACE(List[I].Name);
    // An id held by two entries fails here, because the lookup gives one index and that cannot
    // equal both positions. With the ids unique, a repeated name fails on the next line in the
    // same way.
    EXPECT_EQ(LanguageIndexFromId(List[I].LanguageId), static_cast<int>(I));
    EXPECT_EQ(LanguageIdFromName(List[I].Name), List[I].LanguageId);
    EXPECT_TRUE(IsLocaleInstalled(List[I].LanguageId, 0));
  }
}

TEST(LanguagesTest, NameAndIdLookups) {
  struct Case {
    const char* Name;
    // Id cannot tell an unknown name from ANSI Standard, as both give 0; this flag does.
    bool Known;
    std::uint16_t Id;
  };
  const Case Cases[] = {
      {"english (uk)", true, 0x0809},
      {"ENGLISH (USA)", true, 0x0409},
      {"Ukranian", true, 0x0422},
      {"ansi standard", true, 0},
      {"Klingon", false, 0},
      {"English", false, 0},
      {"", false, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(IsLanguageName(C.Name), C.Known);
    EXPECT_EQ(LanguageIdFromName(C.Name), C.Id);
  }
  EXPECT_EQ(LanguageIndexFromId(0x0C07), 50);
  EXPECT_EQ(LanguageIndexFromId(0x0404), -1);
}

TEST(LanguagesTest, SortOrders) {
  // The old entry shows that filling replaces the content instead of adding to it.
  std::vector<std::string> Names{"left over"};
  FillSortOrderNames(48, Names);
  EXPECT_EQ(Names, (std::vector<std::string>{"Default Order", "German Phone Book Order"}));
  FillSortOrderNames(47, Names);
  EXPECT_EQ(Names, std::vector<std::string>{"Default Order"});
  // LanguageIndexFromId returns -1 for an unlisted id, so its result can be passed on as it is and
  // still yields the default order.
  FillSortOrderNames(-1, Names);
  EXPECT_EQ(Names, std::vector<std::string>{"Default Order"});

  struct Case {
    std::uint16_t LanguageId;
    const char* Name;
    bool IsSortOrder;
    std::uint16_t SortId;
  };
  const Case Cases[] = {
      {0x0C07, "German Phone Book Order", true, 1},
      {0x0407, "german phone book order", true, 1},
      {0x0409, "German Phone Book Order", false, 0},
      {0x0409, "DEFAULT ORDER", true, 0},
      {0x7777, "Default Order", true, 0},  // not in the list
      {0x0407, "Dictionary Order", false, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(IsSortOrderName(C.LanguageId, C.Name), C.IsSortOrder);
    EXPECT_EQ(SortIdFromName(C.LanguageId, C.Name), C.SortId);
  }
}

TEST(LanguagesTest, CharacterMapsAreBuiltOnceAndCached) {
  TLanguageCharMap Identity;
  std::iota(Identity.begin(), Identity.end(), 0);
  TLanguageCharMap Map{};
  GetLanguageCharMap(0, 0, Map);
  EXPECT_EQ(Map, Identity);

  // Taken after the request for language 0, so it does not matter whether that one added to the
  // cache.
  const std::size_t Before = LanguageCharMapCount();
  TLanguageCharMap First{};
  TLanguageCharMap Second{};
  GetLanguageCharMap(0x0809, 0, First);
  GetLanguageCharMap(0x0809, 0, Second);
  EXPECT_EQ(First, Second);
  EXPECT_EQ(LanguageCharMapCount(), Before + 1);
}

TEST(LanguagesTest, ThreadsAskingForTheSameMapShareOneBuild) {
  const std::size_t Before = LanguageCharMapCount();
  // Sized before the threads start, so the elements stay in place and each thread fills its own
  // without a lock.
  std::vector<TLanguageCharMap> Maps(4);
  std::vector<std::thread> Threads;
  for (auto& Map : Maps) {
    Threads.emplace_back([&Map] { GetLanguageCharMap(0x0C0C, 0, Map); });
  }
  // The count and the maps may be read only after all four threads are done.
  for (auto& Thread : Threads) Thread.join();
  EXPECT_EQ(LanguageCharMapCount(), Before + 1);
  for (const auto& Map : Maps) EXPECT_EQ(Map, Maps[0]);
}

TEST(LanguagesTest, CharacterMapSortsTheBytesUnderTheLanguage) {
  struct Case {
    std::uint16_t LanguageId;
    std::uint16_t SortId;
    std::uint8_t Lowest;
    std::uint8_t Highest;
  };
  // The micro sign collates as the Greek letter mu, after the Latin and
  // Cyrillic letters; the control characters count for nothing and keep
  // their byte order at the start.
  const Case Cases[] = {
      {0x0409, 0, 0x00, 0xB5}, {0x0407, 1, 0x00, 0xB5}, {0x0419, 0, 0x00, 0xB5},  // windows-1251
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.LanguageId);
    TLanguageCharMap Map{};
    GetLanguageCharMap(C.LanguageId, C.SortId, Map);
    EXPECT_EQ(Map[0], C.Lowest);
    EXPECT_EQ(Map[255], C.Highest);
    // Every byte once, each in order with its neighbour.
    TLanguageCharMap Sorted = Map;
    std::sort(Sorted.begin(), Sorted.end());
    TLanguageCharMap Identity;
    std::iota(Identity.begin(), Identity.end(), 0);
    EXPECT_EQ(Sorted, Identity);
    const std::uint32_t Locale = MakeLocaleId(C.LanguageId, C.SortId);
    for (int I = 1; I < 256; ++I) {
      const char A = static_cast<char>(Map[I - 1]);
      const char B = static_cast<char>(Map[I]);
      // Different bytes may compare equal, hence at most 0. The explicit length of 1 keeps a zero
      // byte, which would otherwise read as an empty string.
      EXPECT_LE(CompareCharsForMap(Locale, std::string_view(&A, 1), std::string_view(&B, 1)), 0);
    }
  }
  // Letters of the English map: a before A before b, digits before letters.
  TLanguageCharMap Map{};
  GetLanguageCharMap(0x0409, 0, Map);
  // Turns the map round, from byte to place in the order. It holds Map by reference, so after the
  // refill for Russian it searches the new map. Where char is signed, '\xFF' is -1 and would not
  // equal the stored 255 without the cast.
  auto Position = [&Map](char C) {
    return std::find(Map.begin(), Map.end(), static_cast<std::uint8_t>(C)) - Map.begin();
  };
  EXPECT_LT(Position('9'), Position('a'));
  EXPECT_LT(Position('a'), Position('A'));
  EXPECT_LT(Position('A'), Position('b'));
  // Russian puts Cyrillic before Latin: small ya (windows-1251) before a.
  GetLanguageCharMap(0x0419, 0, Map);
  EXPECT_LT(Position('\xFF'), Position('a'));
}

}  // namespace
}  // namespace norvik
