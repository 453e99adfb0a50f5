#pragma once

// TComboBoxSearch: a combo box whose items can be kept in a settings row (the
// items as a comma list in the row's memo field, optionally the last chosen
// item as the row's value). Ctrl+Insert adds an item (so does leaving the box
// with a new text), Ctrl+Delete removes the shown item, F5 reloads the list;
// with rIncSearch typed characters select the first item they begin.

#include <functional>
#include <string>

#include "platform/ui/std_controls.h"

namespace norvik {

class TCTable;

using TOnAddNewItemEvent = std::function<void(TComponent* Sender, const std::string& pText)>;
using TOnDeleteItemEvent = std::function<void(TComponent* Sender, int pDeletedIndex)>;

class TComboBoxSearch : public TComboBox {
  Q_OBJECT
 public:
  explicit TComboBoxSearch(TComponent* AOwner);

  // ---- Published ----
  TCTable* rLkupTable = nullptr;
  std::string rLkupKey;
  std::string rLkupField = "RscName";
  std::string rLkupDataField = "RscData";
  std::string rLkupMemoField = "RscMemo";
  bool rSetDefault = false;
  bool rIncSearch = false;
  // Kept for the forms; no operation of the box reads it.
  bool rActionConfirm = true;
  TOnAddNewItemEvent OnAddNewItem;
  TOnDeleteItemEvent OnDeleteItem;

  // ---- Public ----
  // The table is there, open, and has the three fields.
  bool ufTableReady();
  // Adds the shown text to the items and the stored list; 1 when the row was
  // reachable, else 0. With ask, a question comes first.
  int upAddItem(bool ask);
  // Removes the shown item from the items and the stored list.
  bool upRemoveItem(bool ask);
  // The items become those of the stored list.
  bool upReloadItems();

  const std::string& EnterText() const { return enterText_; }
  const std::string& TypedText() const { return typedText_; }

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  bool HasStoredList() { return !rLkupKey.empty() && ufTableReady(); }
  // The items joined for the memo field.
  std::string StoredItems();
  std::string enterText_;
  std::string typedText_;
  int typedLength_ = 0;
};

}  // namespace norvik
