/*
 * Supplies the stateless helpers behind the lookup controls: field-name splitting, master key
 * parts, incremental search and drop-down placement. IncrementalSearchStep edits the search text
 * and calls back for a record, then uses FirstDifference and LastCharStart to decide whether to
 * shorten the text and search again. Text positions are byte offsets that advance by whole
 * characters, so multi-byte characters are not split.
 */
#include "common/forms/lookup_keys.h"

#include <algorithm>

#include "engine/query/dataset/tessel_table.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/db_types.h"
#include "platform/data/field.h"

namespace norvik {

std::vector<std::string> LookupFieldNames(std::string_view Names) {
  return SplitFieldNames(Names);
}

void SetMasterKeyParts(TTesselTable& Table, int& KeyCount) {
  // Without a master KeyCount keeps the caller's value.
  if (Table.MasterSource() == nullptr || Table.MasterFields().empty()) return;
  TDataSet* master = Table.MasterSource()->DataSet();
  if (master == nullptr) return;
  const std::vector<std::string> names = LookupFieldNames(Table.MasterFields());
  for (std::size_t i = 0; i < names.size(); ++i) {
    Table.IndexFields(static_cast<int>(i))->SetAsString(master->FieldByName(names[i])->AsString());
  }
  // The extra part is for the lookup field, which the caller fills after the master's fields.
  KeyCount = static_cast<int>(names.size()) + 1;
}

std::size_t FirstDifference(std::string_view S, std::string_view T) {
  const std::string upperS = UpperCaseText(S);
  const std::string upperT = UpperCaseText(T);
  std::size_t pos = 0;
  while (pos < upperS.size()) {
    const std::size_t length = CharLength(upperS, pos);
    if (upperS.compare(pos, length, upperT, std::min(pos, upperT.size()), length) != 0 ||
        pos + length > upperT.size()) {
      return pos;
    }
    pos += length;
  }
  return upperS.size();
}

std::string IncrementalSearchStep(std::string& SearchText, char Key,
                                  const std::function<std::string()>& Search) {
  const bool wasEmpty = SearchText.empty();
  std::string s = SearchText;
  if (Key == 8) {
    if (!s.empty()) s.erase(LastCharStart(s));
  } else if (Key != 0) {
    s += Key;
  }
  // Search takes no argument, so the shortened or extended text must be stored here before it
  // runs.
  SearchText = s;
  std::string t;
  if (!SearchText.empty()) {
    for (;;) {
      t = Search();
      if (s.empty() || t.empty()) break;
      const std::size_t diff = FirstDifference(s, t);
      const std::size_t last = LastCharStart(s);
      // With "smxy" against "Smith" the difference at 2 lies before the last character at 3, so
      // "y" goes and "smx" is searched; there both are 2 and "i" is no blank, so "smx" stays.
      if (diff >= last && (diff >= s.size() || diff >= t.size() || t[diff] != ' ')) break;
      s.erase(last);
      SearchText = s;
      if (s.empty()) break;
    }
  } else if (wasEmpty && Key == 8) {
    Search();
  }
  return t;
}

std::size_t TypedPartLength(std::string_view SearchText, std::string_view Text) {
  const std::size_t diff = FirstDifference(SearchText, Text);
  const std::size_t compared =
      diff < SearchText.size() ? diff + CharLength(SearchText, diff) : SearchText.size();
  return std::min(compared, Text.size());
}

std::size_t LastCharStart(std::string_view Text) {
  std::size_t pos = 0;
  std::size_t last = 0;
  while (pos < Text.size()) {
    last = pos;
    pos += CharLength(Text, pos);
  }
  return last;
}

TDropDownPlace ufPlaceDropDown(const TDropDownGeometry& g) {
  TDropDownPlace place;
  const int below = g.OriginY + g.ComboHeight - 1;
  const int above = g.OriginY - g.ListHeight + 1;
  if (g.Top == TBelowAbove::Below) {
    place.Top = below;
    // For example, origin 700, combo height 24, list height 100 and screen height 768 give 723
    // below; 823 passes the screen, so the list goes to 601.
    if (place.Top + g.ListHeight > g.ScreenHeight) {
      place.Top = above;
      if (place.Top < 0) place.Top = below;
    }
  } else {
    place.Top = above < 0 ? below : above;
  }
  const bool passesRight = g.OriginX + g.ListWidth > g.ScreenWidth;
  bool right = g.Align == TLeftRight::Right || passesRight;
  // A list that would pass the right edge stays right-aligned even if its left becomes negative.
  if (right && g.OriginX + g.ComboWidth - g.ListWidth < 0 && !passesRight) right = false;
  place.RightAligned = right;
  place.Left = right ? g.OriginX + g.ComboWidth - g.ListWidth : g.OriginX;
  return place;
}

}  // namespace norvik
