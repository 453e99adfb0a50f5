#include "engine/storage/like_pattern.h"

#include "engine/storage/locale_text.h"
#include "platform/core/code_page.h"

namespace norvik {
namespace {

std::string_view UpToZero(std::string_view S) {
  return S.substr(0, S.find('\0'));
}

}  // namespace

bool MatchesLikePattern(std::uint16_t LanguageId, std::uint16_t SortId, std::string_view S,
                        std::string_view Pattern) {
  S = UpToZero(S);
  Pattern = UpToZero(Pattern);
  std::size_t s = 0;  // position in S
  std::size_t p = 0;  // position in Pattern
  // The last "%" seen and the position in S where it started to match. Going back to it
  // lets it absorb one more character; no deeper backtracking is needed.
  bool remembered = false;
  std::size_t percentP = 0;
  std::size_t percentS = 0;
  const auto goBack = [&]() {
    p = percentP;
    s = percentS + CharLength(S, percentS);
    remembered = false;
  };
  for (;;) {
    if (p < Pattern.size() && Pattern.find_first_not_of('%', p) == std::string_view::npos) {
      return true;
    }
    if (s >= S.size()) {
      if (p >= Pattern.size()) return true;
      // A "%" that started matching at the end of S has nothing more to absorb.
      if (!remembered || percentS >= S.size()) return false;
      goBack();
      continue;
    }
    if (p < Pattern.size() && Pattern[p] == '%') {
      remembered = true;
      percentP = p;
      percentS = s;
      ++p;
      continue;
    }
    if (p < Pattern.size()) {
      const std::size_t sLength = CharLength(S, s);
      const std::size_t pLength = CharLength(Pattern, p);
      const std::string_view sChar = S.substr(s, sLength);
      const std::string_view pChar = Pattern.substr(p, pLength);
      const bool same = LanguageId == 0 ? sChar == pChar
                                        : CompareCharLocale(LanguageId, SortId, pChar, sChar) == 0;
      if (pChar == "_" || same) {
        s += sLength;
        p += pLength;
        continue;
      }
    }
    if (!remembered) return false;
    goBack();
  }
}

}  // namespace norvik
