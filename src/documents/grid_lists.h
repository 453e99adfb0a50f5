#pragma once

// The drop-down lists inside the document line grid: the warehouse and tax
// code columns drop down rows of their tables (number and description, the
// tax code also its rate), the unit column offers the company's units from
// the settings row "InvtUnit_Meas". A unit typed that the list lacks joins
// it, and the whole list is written back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

// One shown column of a drop-down: a field of the table and its width in
// characters.
struct TGridListColumn {
  std::string Field;
  int Width = 10;
};

// An in-cell lookup: the grid column's field, the table and index it
// drops down, the columns it shows (the first is the value taken), and
// how many rows the drop-down shows at once.
struct TGridLookup {
  std::string Field;
  std::string Table;
  std::string Index;
  std::vector<TGridListColumn> Shown;
  int Rows = 5;
};

// The line grid's lookups: the warehouse ("wh_no;wh_desc", 10;20) and the
// tax code ("tax_code;tax_desc;tax_rate", 2;30;5; country 15 shows no rate).
std::vector<TGridLookup> ufItemsGridLookups(int Country);
// The lookup of a grid field (any case), or nullptr.
const TGridLookup* ufFindGridLookup(const std::vector<TGridLookup>& Lookups, std::string_view Field);

// The grid column that offers a pick list, and the settings row it reads.
inline constexpr const char* kUnitPickField = "UNIT_MEAS";
inline constexpr const char* kUnitPickRow = "InvtUnit_Meas";

// The pick list with Value added, when the (trimmed, non-empty) value is not
// in it yet (compared without regard to case); nullopt when nothing changes.
std::optional<std::vector<std::string>> ufExtendPickList(const std::vector<std::string>& List,
                                                         std::string_view Value);
// The list as the settings row stores it: ", "-joined.
std::string ufJoinPickList(const std::vector<std::string>& List);

}  // namespace norvik
