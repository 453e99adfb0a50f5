/*
 * Keeps a combo box's items in a settings table as one comma-separated text, and completes typed
 * text from those items. Adding or removing an item changes the box first and then rewrites the
 * stored text; the current text can be saved beside it as the default. In incremental search
 * KeyPress collects the characters and KeyUp shows the match, with typedText_ and typedLength_
 * shared between them and cleared on entry. Leaving the box with changed text adds that text to
 * the list.
 */
#include "common/forms/combo_box_search.h"

#include <QLineEdit>

#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/code_page.h"
#include "platform/core/string_list.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace norvik {

TComboBoxSearch::TComboBoxSearch(TComponent* AOwner) : TComboBox(AOwner) {}

bool TComboBoxSearch::ufTableReady() {
  if (rLkupTable == nullptr) return false;
  // An open that throws counts as not ready, just as a missing field does.
  try {
    if (!rLkupTable->Active()) rLkupTable->Open();
    return rLkupTable->FindField(rLkupField) != nullptr &&
           rLkupTable->FindField(rLkupMemoField) != nullptr &&
           rLkupTable->FindField(rLkupDataField) != nullptr;
  } catch (...) {
    return false;
  }
}

std::string TComboBoxSearch::StoredItems() {
  TStringList items;
  for (const std::string& item : Items().ToVector()) items.Add(item);
  return ufListToCommaText(&items);
}

int TComboBoxSearch::upAddItem(bool ask) {
  if (!HasStoredList()) return 0;
  const std::string text = Text();
  if (!text.empty() && Items().IndexOf(text) < 0) {
    if (ask && MessageDlg("Add new item  \"" + text + "\"  to combo box list?", mtInformation,
                          {mbYes, mbNo}, 0) != mrYes) {
      return 0;
    }
    Items().Add(text);
    upSetRsc(*rLkupTable, rLkupKey, rLkupMemoField, StoredItems());
    if (OnAddNewItem) OnAddNewItem(this, text);
  } else if (!text.empty()) {
    // The stored list may hold items this box has not loaded.
    std::string list = ufGetRsc(*rLkupTable, rLkupKey, rLkupMemoField);
    if (UpperCaseText(list).find(UpperCaseText(text)) == std::string::npos) {
      list += ", " + text;
      upSetRsc(*rLkupTable, rLkupKey, rLkupMemoField, list);
      if (OnAddNewItem) OnAddNewItem(this, text);
    }
  }
  // Runs for known items too, so the default follows the current text even when the list has not
  // changed.
  if (rSetDefault) upSetRsc(*rLkupTable, rLkupKey, rLkupDataField, Text());
  return 1;
}

bool TComboBoxSearch::upRemoveItem(bool ask) {
  if (!HasStoredList()) return false;
  const std::string text = Text();
  const int index = Items().IndexOf(text);
  if (index < 0) return false;
  if (ask && MessageDlg("Remove item:  \"" + text + "\"  from combo box list?", mtInformation,
                        {mbYes, mbNo}, 0) != mrYes) {
    return false;
  }
  Items().Delete(index);
  // Removing item 2 selects item 1, removing item 0 selects the new first item, and an emptied
  // list selects nothing (-1).
  if (index > 0) {
    SetItemIndex(index - 1);
  } else {
    SetItemIndex(Items().Count() > 0 ? 0 : -1);
  }
  upSetRsc(*rLkupTable, rLkupKey, rLkupMemoField, StoredItems());
  if (rSetDefault) upSetRsc(*rLkupTable, rLkupKey, rLkupDataField, Text());
  // Passes the position the item had before it was removed.
  if (OnDeleteItem) OnDeleteItem(this, index);
  return true;
}

bool TComboBoxSearch::upReloadItems() {
  if (!HasStoredList()) return false;
  const int selected = ItemIndex();
  try {
    Items().Assign(CommaListItems(ufGetRsc(*rLkupTable, rLkupKey, rLkupMemoField)));
  } catch (...) {
    // A failed read still returns true; false means only that there is no stored list.
    SetItemIndex(selected);
    return true;
  }
  SetItemIndex(selected);
  return true;
}

void TComboBoxSearch::KeyDown(Word& Key, TShiftState Shift) {
  TComboBox::KeyDown(Key, Shift);
  const bool ctrlOnly = Shift == TShiftState{ssCtrl};
  if (Key == 'L' && ctrlOnly) {
    SetDroppedDown(!DroppedDown());
    Key = 0;
  } else if (Key == VK_DELETE && Shift.Contains(ssCtrl)) {
    upRemoveItem(false);
    Key = 0;
  } else if (Key == VK_INSERT && Shift.Contains(ssCtrl)) {
    std::string item;
    if (InputQuery("Add new item.", "Please enter item:", item)) {
      // The item is in the box before upAddItem runs, so it takes the branch that compares the
      // text with the stored list.
      SetItemIndex(Items().Add(item));
      SetText(item);
      upAddItem(false);
    }
    Key = 0;
  } else if (Key == VK_F5) {
    upReloadItems();
    Key = 0;
  } else if (Key == VK_ESCAPE && DroppedDown()) {
    SetDroppedDown(false);
  } else if ((Key == VK_TAB || Key == VK_RETURN) && DroppedDown()) {
    SetDroppedDown(false);
    SetText(ItemIndex() >= 0 ? Items()[ItemIndex()] : std::string());
    Key = 0;
  }
}

void TComboBoxSearch::KeyPress(char& Key) {
  TComboBox::KeyPress(Key);
  // Control characters, up to code 31, are left to the box and are not collected.
  if (!rIncSearch || static_cast<unsigned char>(Key) <= 31) return;
  typedText_ += Key;
  ++typedLength_;
  // The box must not insert the character itself; KeyUp sets the whole text from typedText_.
  Key = 0;
}

void TComboBoxSearch::KeyUp(Word& Key, TShiftState Shift) {
  TComboBox::KeyUp(Key, Shift);
  if (!rIncSearch || Key == 0 || Key == VK_F7 || Key == VK_F8 || Key == VK_F9) return;
  if (Key == VK_ESCAPE) {
    SetText(enterText_);
    typedText_.clear();
    typedLength_ = 0;
    Key = 0;
    return;
  }
  if (Key == VK_UP || Key == VK_DOWN) {
    typedText_.clear();
    typedLength_ = 0;
    return;
  }
  if (Key == VK_BACK || Key == VK_DELETE) {
    if (typedLength_ <= 0) {
      typedText_.clear();
      typedLength_ = 0;
    } else {
      // typedLength_ equals the size of typedText_, so this removes its last byte. The search
      // below then runs with the shorter prefix.
      typedText_.erase(static_cast<std::size_t>(typedLength_ - 1), 1);
      --typedLength_;
    }
  }
  if (!typedText_.empty()) {
    int found = -1;
    const std::string prefix = UpperCaseText(typedText_);
    // The first item with the typed prefix wins, ignoring case. With Berlin and Bern, "ber" shows
    // Berlin with "lin" selected, so the next character refines the search.
    for (int i = 0; i < Items().Count() && found < 0; ++i) {
      if (UpperCaseText(Items()[i]).compare(0, prefix.size(), prefix) == 0) found = i;
    }
    if (found >= 0) {
      SetItemIndex(found);
      SetText(Items()[found]);
    } else {
      SetText(typedText_);
    }
    if (QLineEdit* edit = lineEdit()) {
      // The selection counts QString characters, not the bytes of typedText_, so the typed part is
      // converted before it is measured.
      const int start = static_cast<int>(ToQString(typedText_.substr(0, typedLength_)).size());
      edit->setSelection(start, static_cast<int>(edit->text().size()) - start);
    }
  } else if (DroppedDown()) {
    SetText("");
    if (QLineEdit* edit = lineEdit()) edit->setCursorPosition(0);
  }
  Key = 0;
}

void TComboBoxSearch::DoEnter() {
  enterText_ = Text();
  if (rIncSearch) {
    typedText_.clear();
    typedLength_ = 0;
    // Sorting makes the first prefix match the first in the list's order too.
    SetSorted(true);
  }
  TComboBox::DoEnter();
}

void TComboBoxSearch::DoExit() {
  // Compared with the text on entry, so passing through the box writes nothing; a changed text is
  // stored without asking.
  if (Text() != enterText_) upAddItem(false);
  TComboBox::DoExit();
}

}  // namespace norvik
