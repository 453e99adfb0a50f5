// The line grid's drop-downs: which columns drop down which table, and the
// unit pick list growing by a typed unit.

#include "documents/grid_lists.h"

#include <gtest/gtest.h>

namespace norvik::test {
namespace {

// Flattens the shown columns, in their order, into one text such as "WH_NO:10,WH_DESC:20", so a
// single comparison pins names, widths and order; no columns give an empty text.
std::string ShownOf(const TGridLookup& Lookup) {
  std::string shown;
  for (const TGridListColumn& column : Lookup.Shown) {
    shown += (shown.empty() ? "" : ",") + column.Field + ":" + std::to_string(column.Width);
  }
  return shown;
}

TEST(GridLists, TheWarehouseAndTaxColumnsDropDownTheirTablesAndCountry15ShowsNoRate) {
  struct TCase {
    int Country;
    const char* Field;
    const char* Table;
    const char* Shown;
  } cases[] = {
      {24, "wh_no", "WHHD.DB", "WH_NO:10,WH_DESC:20"},
      {24, "TAX_CODE", "TAX.DB", "TAX_CODE:2,TAX_DESC:30,TAX_RATE:5"},
      {15, "tax_code", "TAX.DB", "TAX_CODE:2,TAX_DESC:30"},
      {15, "WH_NO", "WHHD.DB", "WH_NO:10,WH_DESC:20"},
  };
  for (const TCase& c : cases) {
    // Held in a named variable so that a pointer into the list stays valid through the checks
    // below.
    const std::vector<TGridLookup> lookups = ufItemsGridLookups(c.Country);
    const TGridLookup* lookup = ufFindGridLookup(lookups, c.Field);
    // Stops the test on a null lookup, because the next checks dereference it. The cases mix
    // "TAX_CODE" and "tax_code", so the search must ignore case.
    ASSERT_NE(lookup, nullptr) << c.Field;
    EXPECT_EQ(lookup->Table, c.Table);
    EXPECT_EQ(ShownOf(*lookup), c.Shown) << c.Country << " " << c.Field;
    EXPECT_EQ(lookup->Rows, 5);
  }
  EXPECT_EQ(ufFindGridLookup(ufItemsGridLookups(24), "UNIT_MEAS"), nullptr);
}

TEST(GridLists, ATypedUnitTheListLacksJoinsItAndIsStoredCommaJoined) {
  const std::vector<std::string> units{"EA", "BOX"};
  struct TCase {
    const char* Typed;
    const char* Stored;  // empty: the list stays
  } cases[] = {
      {"PAIR", "EA, BOX, PAIR"},
      {"  DOZ ", "EA, BOX, DOZ"},
      {"box", ""},
      {"", ""},
      {"   ", ""},
  };
  for (const TCase& c : cases) {
    // An empty optional means nothing to add and maps to "" for the comparison. "  DOZ " is
    // trimmed before joining, "box" counts as the listed BOX, and blanks add nothing.
    const auto extended = ufExtendPickList(units, c.Typed);
    EXPECT_EQ(extended ? ufJoinPickList(*extended) : std::string(), c.Stored) << "'" << c.Typed << "'";
  }
  EXPECT_EQ(ufJoinPickList({}), "");
}

}  // namespace
}  // namespace norvik::test
