#pragma once

// What the lookup controls share about their lookup table: the field-name
// lists they are given, the key parts a detail table takes from its master,
// the case-insensitive text comparisons of the incremental search, and where
// a drop-down list goes on the screen.

#include <cstddef>
#include <string>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/data/enum_set.h"

namespace norvik {

class TTesselTable;

// Raised by a lookup control whose data source is also its lookup source.
inline constexpr const char* SDuplicateSources = "Unable to use duplicate DataSource and LookupSource";

// Options of the drop-down lists: lines between columns and rows, a title
// row (the lookup list), thumb tracking (the string grid).
enum TLookupListOption : std::uint8_t { loColLines, loRowLines, loTitles, loThumbTracking };
using TDBLUPlusListOption = TLookupListOption;
using TDBLUPlusListOptions = TSet<TLookupListOption>;
using TStringGridPOptions = TLookupListOption;
using TStringGridPOptionss = TSet<TLookupListOption>;

// The styles of the lookup combo boxes: csDropDown and csDropDownList of the
// plain combo box, and the two incremental search styles.
enum TLookupComboStyle : std::uint8_t { csIncSearch = 3, csIncSrchEdit = 4 };
using TDBLookupComboPlusStyle = std::uint8_t;
using TComboPlusStyle = std::uint8_t;

// The names of a ';'-separated list, trimmed, empty names skipped.
std::vector<std::string> LookupFieldNames(std::string_view Names);

// On a table in the key-edit state that follows a master (MasterSource and
// MasterFields set): the leading index fields take the master's field texts
// in order and KeyCount becomes their number plus one. Otherwise nothing.
void SetMasterKeyParts(TTesselTable& Table, int& KeyCount);

// One key of the incremental search. Backspace (8) takes the last character
// off SearchText, any other character is appended; then, while SearchText is
// not empty, Search positions the table at it and gives the found record's
// display text, and SearchText is shortened until that text begins with it
// (a difference in its last character alone keeps it, unless the record has
// a blank there). Backspace on an empty search text searches once more and
// gives an empty text. Returns the text to show.
std::string IncrementalSearchStep(std::string& SearchText, char Key,
                                  const std::function<std::string()>& Search);
// Bytes of Text that stay unselected after a search: the characters of
// SearchText that Text begins with, plus the first differing one.
std::size_t TypedPartLength(std::string_view SearchText, std::string_view Text);

// Byte position of the first character where S and T differ without regard
// to case, comparing the characters of S; S's length when T begins with S.
std::size_t FirstDifference(std::string_view S, std::string_view T);
// Byte position where the last character of Text starts (0 for empty text).
std::size_t LastCharStart(std::string_view Text);

enum class TLeftRight : std::uint8_t { Left, Right };
enum class TBelowAbove : std::uint8_t { Below, Above };

struct TDropDownGeometry {
  int OriginX = 0;       // the combo box's client origin on the screen
  int OriginY = 0;
  int ComboWidth = 0;
  int ComboHeight = 0;
  int ListWidth = 0;
  int ListHeight = 0;    // the height used for placing
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  TLeftRight Align = TLeftRight::Left;
  TBelowAbove Top = TBelowAbove::Below;
};

struct TDropDownPlace {
  int Left = 0;
  int Top = 0;
  bool RightAligned = false;
};

// Below (or above) the combo box, turning to the other side when the list
// would leave the screen; right-aligned when asked or when it would pass the
// screen's right edge, unless that makes it start left of the screen.
TDropDownPlace ufPlaceDropDown(const TDropDownGeometry& Geometry);

}  // namespace norvik
