#pragma once

// The routines that size the drop-down of a lookup combo box from its
// display fields, and the display-text handler they put on memo fields (a
// memo shows its first line).

#include <string>

namespace norvik {

class TCanvas;
class TDBLookupComboPlus;
class TField;
class TForm;

// The drop-down width: per display field, its display width in "0"s on the
// form's font (or its label, when wider) plus 4.
void upSetLookupDropDownWidth(TForm* Form, TDBLookupComboPlus* LookupCombo);
// Sets the display widths of the display fields from Widths (';'-separated
// character counts, 15 for an item that is not a number) and the drop-down
// width from them plus a scroll bar. Misuse shows a developer message.
void upSetLkupCombo(TDBLookupComboPlus* LookupCombo, const std::string& Widths, TCanvas* Canvas);
// The text of a memo up to its first line break; a memo that begins with a
// line break shows its second line.
void upMemoFieldGetText(TField* Field, std::string& Text);

}  // namespace norvik
