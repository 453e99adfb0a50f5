/*
 * Builds the lookups the line grid works from, finds one by field name, and grows and joins a pick
 * list, keeping no state between calls.
 */
#include "documents/grid_lists.h"

#include "common/text_helpers.h"
#include "platform/core/conversions.h"

namespace norvik {

std::vector<TGridLookup> ufItemsGridLookups(int Country) {
  std::vector<TGridLookup> lookups;
  lookups.push_back({"WH_NO", "WHHD.DB", "byWH_NO", {{"WH_NO", 10}, {"WH_DESC", 20}}, 5});
  TGridLookup tax{"TAX_CODE", "TAX.DB", "byTAX_CODE", {{"TAX_CODE", 2}, {"TAX_DESC", 30}}, 5};
  if (Country != 15) tax.Shown.push_back({"TAX_RATE", 5});
  lookups.push_back(std::move(tax));
  return lookups;
}

// The pointer leads into Lookups itself, so it holds only while the caller keeps that vector alive
// and unchanged.
const TGridLookup* ufFindGridLookup(const std::vector<TGridLookup>& Lookups, std::string_view Field) {
  for (const TGridLookup& lookup : Lookups) {
    if (SameText(lookup.Field, Field)) return &lookup;
  }
  return nullptr;
}

std::optional<std::vector<std::string>> ufExtendPickList(const std::vector<std::string>& List,
                                                         std::string_view Value) {
  const std::string value = ufTrimStr(std::string(Value));
  if (value.empty()) return std::nullopt;
  for (const std::string& item : List) {
    // Both sides are trimmed: with "PCS" in the list, " pcs " adds nothing, while " set " is
    // appended as "set".
    if (SameText(ufTrimStr(item), value)) return std::nullopt;
  }
  std::vector<std::string> extended = List;
  extended.push_back(value);
  return extended;
}

std::string ufJoinPickList(const std::vector<std::string>& List) {
  std::string joined;
  for (const std::string& item : List) {
    // Testing the text, not the position, lets leading empty items pass without a comma.
    if (!joined.empty()) joined += ", ";
    joined += item;
  }
  return joined;
}

}  // namespace norvik
