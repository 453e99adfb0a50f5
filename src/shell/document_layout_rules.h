#pragma once

// The on-screen layout of the document forms: the rows of layout.DB that say
// which fields each section of a document form shows, their headings and tab
// order, and the settings rows of SYSRSC.DB the document forms read, which
// are built from them on save.

#include <string>
#include <string_view>

namespace norvik {

class TTesselTable;

inline constexpr int kLayoutSections = 5;
// "Section1" .. "Section5".
std::string ufLayoutSection(int Section);

// Moves the layout row RscId of one section to tab order NewOrder (kept
// within 1 .. the section's row count) and renumbers the rows between, so
// the orders stay 1 .. n: moving 2 to 5 lowers the former 3, 4 and 5 by one.
// Rows are matched by value (no filter text). Returns the order stored.
int upMoveTabOrder(TTesselTable& Layout, int RscId, int NewOrder);

// Writes the settings rows of every section of FormName that has rows: for
// sections 1 to 3 "<RscName>CaptionOn", "CaptionOff", "ComponentOn" and
// "ComponentOff", for 4 and 5 "Title" and "FieldList", each a list in tab
// order whose items are followed by ", ". A missing settings row is appended
// with RscType FormName.
void upWriteLayoutSettings(TTesselTable& Layout, TTesselTable& Rsc, std::string_view FormName);

}  // namespace norvik
