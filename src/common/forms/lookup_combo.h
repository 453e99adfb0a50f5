#pragma once

// TDBLookupComboPlus: the program's lookup combo box. An edit with a
// drop-down button and a drop-down list (TPopupGrid) over a lookup table:
// the user picks a record by the list or by typing, the edit shows the
// record's display text and the record's key value goes into a field of the
// edited dataset.
//
// The search styles search incrementally by LookupIndex: while the list is
// prepared the lookup table is switched to that index (a detail table to a
// key range of its master record as well) and CloseUp puts it back. The
// searches are key searches, so they read only the records the list shows.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/forms/lookup_keys.h"
#include "common/forms/lookup_list.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/std_controls.h"

namespace norvik {

// Whether a typed key edits the text: a printable character, backspace,
// paste or cut.
bool IsEditChar(char Key);


using TLookupRecChangedEvent = std::function<void(TComponent* Sender, bool byIncSearch)>;
using TNewLookUpRecEvent = std::function<void(TComponent* Sender, bool& Cancelled)>;

// The drop-down button of the lookup combo boxes: never takes the focus.
class TComboButton : public TSpeedButton {
  Q_OBJECT
 public:
  explicit TComboButton(TComponent* AOwner);
  std::function<void()> OnPress;
  void Click() override;
};

// ---- Shared by the lookup combo boxes ----

// While installed, a mouse press on any widget outside Inside (and its
// children) runs Close.
class TOutsideClickCloser : public QObject {
 public:
  TOutsideClickCloser(std::vector<QWidget*> Inside, std::function<void()> Close)
      : inside_(std::move(Inside)), close_(std::move(Close)) {}
  ~TOutsideClickCloser() override { Remove(); }
  void Install();
  void Remove();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QWidget*> inside_;
  std::function<void()> close_;
  bool installed_ = false;
};

// The drop-down list is a window of its own that never takes the activation.
inline constexpr Qt::WindowFlags kDropDownWindowFlags =
    Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
// The drop-down button at the right edge of the edit, the text kept clear of it.
void upPlaceComboButton(QLineEdit* Edit, TControl* Button);
// Selects the edit's text from byte BytePos of its code-page text to the end.
void upSelectFromByte(TEdit* Edit, std::size_t BytePos);
// Selects all of the text with the caret at the start.
void upSelectAllCaretAtStart(QLineEdit* Edit);
// Puts a drop-down list of Width x Height below or above the combo box on its
// screen; PlaceHeight is the height that decides the side.
void upPlaceDropDownList(QWidget* Combo, QWidget* List, int Width, int Height, int PlaceHeight,
                         TLeftRight Align, TBelowAbove Top);

// What the two lookup combo boxes share: the edit with its drop-down
// button, the list closing on a press outside it, the keys that open, close
// and walk the list, the mouse press that toggles it, and the search state.
class TLookupComboEdit : public TEdit {
  Q_OBJECT
 public:
  bool ShowSpeedButton() const { return button_ != nullptr; }
  void SetShowSpeedButton(bool value);
  TComboButton* Button() const { return button_; }
  const std::string& SearchText() const { return searchText_; }

  // The defaults serve while a combo box is being built or freed.
  virtual bool ListVisible() const { return false; }
  // Typed text may stand unchanged.
  virtual bool IsTextEditable() const { return false; }
  // The combo box accepts a change now.
  virtual bool IsEditable() const { return false; }
  // The data link (if any) goes into edit mode.
  virtual void EditData() {}
  // No data source, or its link edits.
  virtual bool CanEdit() const { return true; }
  virtual void DropDown() {}
  virtual void CloseUp() {}

  // After the shown record changed: True from searches, False from a pick.
  TLookupRecChangedEvent OnLookupRecChanged;

 protected:
  explicit TLookupComboEdit(TComponent* AOwner);
  ~TLookupComboEdit() override;
  // The list's window: a press outside it and the combo box closes the list.
  void SetListWindow(QWidget* List);
  void ListShown();
  void ListHidden();
  // A navigation key while the list shows.
  virtual void ListKeyDown(Word& /*Key*/, TShiftState /*Shift*/) {}
  virtual void ButtonChanged() {}
  bool IsSearchStyle() const { return style_ == csIncSearch || style_ == csIncSrchEdit; }
  void ToggleList();
  // Sets the edit text without the incremental steps of Change running again.
  void SetTextQuietly(const std::string& value);
  bool InChange() const { return inChange_; }
  // The typed text changed in csIncSrchEdit: Search positions at the text
  // and gives the found display text, which completes the typed text when it
  // begins with it; a completion that no longer fits is taken back.
  void AutoComplete(const std::function<std::string()>& Search);

  void KeyDown(Word& Key, TShiftState Shift) override;
  bool HandleEvent(QObject* watched, QEvent* event) override;
  void Resized() override;

  std::uint8_t style_ = csDropDown;
  std::string searchText_;
  char lastChar_ = 0;
  Word lastKey_ = 0;
  bool autoCompleted_ = false;

 private:
  TComboButton* button_ = nullptr;
  std::unique_ptr<TOutsideClickCloser> outsideCloser_;
  bool inChange_ = false;
};

class TDBLookupComboPlus : public TLookupComboEdit {
  Q_OBJECT
 public:
  explicit TDBLookupComboPlus(TComponent* AOwner);
  ~TDBLookupComboPlus() override;

  // ---- Published ----
  TDataSource* DataSource() const { return fieldLink_.DataSource(); }
  // Raises "Unable to use duplicate DataSource and LookupSource".
  void SetDataSource(TDataSource* value);
  const std::string& DataField() const { return fieldLink_.FieldName(); }
  void SetDataField(const std::string& value) { fieldLink_.SetFieldName(value); }
  TDataSource* LookupSource() const { return list_->LookupSource(); }
  void SetLookupSource(TDataSource* value);
  const std::string& LookupDisplay() const { return list_->LookupDisplay(); }
  void SetLookupDisplay(const std::string& value);
  const std::string& LookupField() const { return list_->LookupField(); }
  void SetLookupField(const std::string& value);
  const std::string& LookupIndex() const { return lookupIndex_; }
  void SetLookupIndex(const std::string& value) { lookupIndex_ = value; }
  TDBLUPlusListOptions Options() const { return list_->Options(); }
  void SetOptions(TDBLUPlusListOptions value) { list_->SetOptions(value); }
  TDBLookupComboPlusStyle Style() const { return style_; }
  void SetStyle(TDBLookupComboPlusStyle value);
  TLeftRight DropDownAlign = TLeftRight::Left;
  int DropDownCount = 8;
  TBelowAbove DropDownTop = TBelowAbove::Below;
  int DropDownWidth = 0;
  bool AutoDropDown = true;
  bool ReadOnly() const { return fieldLink_.ReadOnly(); }
  void SetReadOnly(bool value) override;
  TColor ListColor() const { return list_->Color(); }
  void SetListColor(TColor value) { list_->SetColor(value); }
  TFont ListFont() const { return list_->Font(); }
  void SetListFont(const TFont& value) { list_->SetFont(value); }

  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TNewLookUpRecEvent OnNewLookupRec;
  TNotifyEvent OnPrepareList;
  TNotifyEvent OnSortList;
  TNotifyEvent OnUnSortList;
  TNotifyEvent OnBeforeSearch;
  TNotifyEvent OnAfterSearch;
  // Replaces Search; also the list's display search.
  void SetOnSearchKeyPress(TTranslateEvent value);
  const TTranslateEvent& OnSearchKeyPress() const { return onSearchKeyPress_; }
  // Replaces the list's value lookup.
  void SetOnTranslate(TTranslateEvent value) { list_->OnTranslate = std::move(value); }

  // ---- Public ----
  // The key value: the edit text while typed text may stand, else the list's value.
  std::string Value() const;
  void SetValue(const std::string& v);
  std::string DisplayValue() const { return Text(); }
  void SetDisplayValue(const std::string& t);
  TPopupGrid* List() const { return list_; }
  bool ListVisible() const override;
  bool ListPrepared() const { return listPrepared_; }
  TFieldDataLink& FieldLink() { return fieldLink_; }

  bool IsTextEditable() const override;
  bool IsEditable() const override;
  void EditData() override { fieldLink_.Edit(); }
  bool CanEdit() const override;
  void DropDown() override;
  void CloseUp() override;
  // Switches the lookup table to LookupIndex (and a master's range).
  void PrepareList();
  // Puts the lookup table at the search text (nearest key).
  void Search();
  void DataChange();

 protected:
  void KeyPress(char& Key) override;
  void Change() override;
  void DoEnter() override;
  void DoExit() override;
  void ListKeyDown(Word& Key, TShiftState Shift) override { list_->ListKeyDown(Key, Shift); }
  void ButtonChanged() override { DataChange(); }

 private:
  void CheckDuplicate(TDataSource* dataSource, TDataSource* lookupSource) const;
  // The text of the list's display field on the lookup table's current record.
  std::string DisplayFieldText() const;
  void IncrementalSearch(char Key);
  void UpdateData();
  void NewLookupRec();
  void ListItemClick();

  TFieldDataLink fieldLink_;
  TPopupGrid* list_;
  TTranslateEvent onSearchKeyPress_;
  std::string lookupIndex_;
  bool listPrepared_ = false;
  std::string savedIndex_;
  bool savedIndexByFields_ = false;
  std::string savedMasterFields_;
  TDataSource* savedMasterSource_ = nullptr;
};

}  // namespace norvik
