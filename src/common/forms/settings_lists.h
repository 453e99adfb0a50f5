#pragma once

// The settings-row routines that touch controls: list and combo boxes
// loaded from the comma list in a settings row, a typed combo text added to
// its list (after asking) and written back to the row, and the fillers that
// append a comma list's items to a control.

#include <string>
#include <string_view>

namespace norvik {

class TComboBox;
class TDBComboBox;
class TListBox;
class TTesselTable;

// Clears the list box and fills it with the items of the row's field; with
// SelectFirst the first item becomes selected.
void upLoadRscListBox(TListBox& ListBox, TTesselTable& Table, std::string_view RscName,
                      std::string_view FieldName, bool SelectFirst);
// Clears the combo's items and fills them; with ShowFirst item 0 becomes the text.
void upLoadRscComboBox(TComboBox& ComboBox, TTesselTable& Table, std::string_view RscName,
                       std::string_view FieldName, bool ShowFirst);
void upLoadRscDBComboBox(TDBComboBox& DBComboBox, TTesselTable& Table, std::string_view RscName,
                         std::string_view FieldName, bool ShowFirst);
// Reloads the items from the row's RscMemo and selects the item equal to the
// text the combo showed, when there is one; the text stays.
void upLoadRscDBComboText(TDBComboBox& DBComboBox, TTesselTable& Table, std::string_view RscName);
// When ufConfirmAddItem added the combo's text, writes all items to the row.
void upAddToRscList(TDBComboBox& DBComboBox, TTesselTable& Table, std::string_view RscName,
                    std::string_view FieldName);
// False for an empty text or one equal to an item (case-sensitive); otherwise
// asks "<text>" not found. / Add it to the list? and adds the text on Yes.
bool ufConfirmAddItem(TComboBox& DBComboBox);
// The items joined with ", " (empty without items).
std::string ufComboItemsToText(TComboBox& DBComboBox);

// Append the comma-list items of Text to the control's items.
void upFillComboBox(std::string_view Text, TComboBox& ComboBox);
void upFillComboBoxItems(std::string_view Text, TComboBox& ComboBox);
void upFillDBComboBoxItems(std::string_view Text, TDBComboBox& DBComboBox);
void upFillListBox(std::string_view Text, TListBox& ListBox);

}  // namespace norvik
