#pragma once

// Settings rows of SYSRSC.DB and the comma lists they hold. A row is found by
// its RscName through the index byRscName, which ignores case, so a list
// written under "ARTERM" is read under "ArTerm". Field names are matched
// without regard to case. A missing row reads as an empty text; writing one
// appends it with RscType "Auto".
//
// Comma list: items joined by ", "; reading splits at every comma, trims each
// item and drops empty ones. An item can never hold a comma; quotes and every
// other character are kept as they are.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/string_list.h"

namespace norvik {

class TTesselTable;

// The text of FieldName in the row RscName; empty when there is no such row.
// Opens Table when closed and leaves it open on the index byRscName.
std::string ufGetRsc(TTesselTable& Table, std::string_view RscName, std::string_view FieldName);
// Writes Value into FieldName of the row RscName, appending the row (RscType
// "Auto") when missing, and posts it.
void upSetRsc(TTesselTable& Table, std::string_view RscName, std::string_view FieldName,
              std::string_view Value);

// The comma-list items of Text, in order.
std::vector<std::string> CommaListItems(std::string_view Text);
// The strings joined with ", "; a missing or empty list shows "String list
// error..." and gives an empty text.
std::string ufListToCommaText(const TStringList* Strings);
// A new list of the comma-list items of Text; the caller owns it.
std::unique_ptr<TStringList> ufCommaTextToList(std::string_view Text);
// Appends the comma-list items of Text to List.
void upFillStringList(std::string_view Text, TStringList& List);
void upFillStrings(std::string_view Text, TStringList& List);

}  // namespace norvik
