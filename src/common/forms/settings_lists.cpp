/*
 * Moves comma lists between settings rows and list or combo boxes. The load routines clear a
 * control, read the row's field and append its items through FillItems; the plain fillers only
 * append. In the other direction, a typed combo text is added after a question, and the combo's
 * whole item list is joined and stored in the row.
 */
#include "common/forms/settings_lists.h"

#include "common/forms/dictionary.h"
#include "common/settings_rows.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

// Appends without clearing, so a caller that reloads a control has to empty it first.
void FillItems(std::string_view Text, TItemList& Items) {
  for (const std::string& item : CommaListItems(Text)) Items.Add(item);
}

// Items of the combo from the row's field; with ShowFirst item 0 is the text.
void LoadCombo(TComboBox& ComboBox, TTesselTable& Table, std::string_view RscName,
               std::string_view FieldName, bool ShowFirst) {
  ComboBox.Items().Clear();
  FillItems(ufGetRsc(Table, RscName, FieldName), ComboBox.Items());
  // The count is tested because an empty field gives no item 0; the text is then left alone.
  if (ShowFirst && ComboBox.Items().Count() > 0) ComboBox.SetText(ComboBox.Items()[0]);
}

}  // namespace

void upLoadRscListBox(TListBox& ListBox, TTesselTable& Table, std::string_view RscName,
                      std::string_view FieldName, bool SelectFirst) {
  ListBox.Clear();
  FillItems(ufGetRsc(Table, RscName, FieldName), ListBox.Items());
  if (SelectFirst && ListBox.Items().Count() > 0) ListBox.SetItemIndex(0);
}

void upLoadRscComboBox(TComboBox& ComboBox, TTesselTable& Table, std::string_view RscName,
                       std::string_view FieldName, bool ShowFirst) {
  LoadCombo(ComboBox, Table, RscName, FieldName, ShowFirst);
}

void upLoadRscDBComboBox(TDBComboBox& DBComboBox, TTesselTable& Table, std::string_view RscName,
                         std::string_view FieldName, bool ShowFirst) {
  LoadCombo(DBComboBox, Table, RscName, FieldName, ShowFirst);
}

void upLoadRscDBComboText(TDBComboBox& DBComboBox, TTesselTable& Table, std::string_view RscName) {
  // The text is saved before the reload, which may disturb it. With "Red" showing and the reloaded
  // items "Blue" and "Red", index 1 is selected; with no exact match the saved text is put back at
  // the end.
  const std::string text = DBComboBox.Text();
  LoadCombo(DBComboBox, Table, RscName, "RscMemo", false);
  const std::vector<std::string> items = DBComboBox.Items().ToVector();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) {
      DBComboBox.SetItemIndex(static_cast<int>(i));
      return;
    }
  }
  DBComboBox.SetText(text);
}

void upAddToRscList(TDBComboBox& DBComboBox, TTesselTable& Table, std::string_view RscName,
                    std::string_view FieldName) {
  // The row is written only when an item was really added; a refusal or a known text leaves it
  // untouched.
  if (ufConfirmAddItem(DBComboBox)) {
    upSetRsc(Table, RscName, FieldName, ufComboItemsToText(DBComboBox));
  }
}

bool ufConfirmAddItem(TComboBox& DBComboBox) {
  const std::string text = DBComboBox.Text();
  if (text.empty()) return false;
  for (const std::string& item : DBComboBox.Items().ToVector()) {
    if (item == text) return false;
  }
  const std::string question = "\" " + text + "\" " + ufTranslateText("not found.") + "\r" +
                               ufTranslateText("Add it to the list?");
  // Any answer but Yes counts as a refusal, including closing the box.
  if (MessageDlg(question, mtInformation, {mbYes, mbNo}, 0) != mrYes) return false;
  DBComboBox.Items().Add(text);
  return true;
}

std::string ufComboItemsToText(TComboBox& DBComboBox) {
  std::string text;
  const TItemList& items = DBComboBox.Items();
  for (int i = 0; i < items.Count(); ++i) {
    // The separator goes before each item but the first, so three items A, B and C give "A, B, C"
    // with nothing trailing.
    if (i > 0) text += ", ";
    text += items[i];
  }
  return text;
}

// Items already in the control stay, so a second call with the same text appends it again.
void upFillComboBox(std::string_view Text, TComboBox& ComboBox) {
  FillItems(Text, ComboBox.Items());
}

void upFillComboBoxItems(std::string_view Text, TComboBox& ComboBox) {
  FillItems(Text, ComboBox.Items());
}

void upFillDBComboBoxItems(std::string_view Text, TDBComboBox& DBComboBox) {
  FillItems(Text, DBComboBox.Items());
}

void upFillListBox(std::string_view Text, TListBox& ListBox) {
  FillItems(Text, ListBox.Items());
}

}  // namespace norvik
