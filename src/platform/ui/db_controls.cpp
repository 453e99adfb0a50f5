/*
 * Ties edits, labels, memos, check boxes, combo boxes, radio groups and lookup lists to a dataset
 * field. A field link stands between the two: dataset events reach its overrides and go on to the
 * callbacks a control installs in its constructor, while typing and choosing first ask Edit for
 * edit mode. A change marks the link modified, and UpdateData writes the value when the dataset
 * asks or the focus leaves; the lookup list writes its key at once. Loading a value can look like
 * a user's change, so the modified flag is cleared afterwards or held off by loading_.
 */
#include "platform/ui/db_controls.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "platform/core/conversions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/saved_value.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

// Keys that change an edit's text: they need the dataset in edit mode first.
bool IsEditingChar(char key, bool allowReturn) {
  // Where char is signed, a byte such as 0xE9 is negative and would fail the >= 32 test; the cast
  // makes it count as text.
  const auto c = static_cast<unsigned char>(key);
  // 8 is Backspace, 22 Ctrl+V and 24 Ctrl+X. Ctrl+C, 3, is left out because copying changes
  // nothing.
  return c >= 32 || c == 8 || c == 22 || c == 24 || (allowReturn && c == 13);
}

// Text typed as more than one code-page byte (a double-byte character, or an
// input method's commit) never reaches KeyPress; it too must start an edit.
bool IsMultiByteInput(QEvent* event) {
  if (event->type() == QEvent::InputMethod) {
    // An empty commit string means the input method is still composing, so there is no text to
    // start an edit for yet.
    return !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->text().isEmpty() || (key->modifiers() & Qt::ControlModifier)) return false;
  return FromQString(key->text()).size() > 1;
}

// Multi-byte text the dataset cannot take is dropped before the widget sees it.
bool RefusedInput(TFieldDataLink& link, QObject* watched, QEvent* event) {
  // Edit comes last because it can change the dataset's state: it runs just for multi-byte input
  // aimed at the focused widget.
  return watched == QApplication::focusWidget() && IsMultiByteInput(event) && !link.Edit();
}

// Delete and Shift+Insert change the text: they need edit mode too.
void EditingKeyDown(TFieldDataLink& link, Word& Key, TShiftState Shift) {
  if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) {
    if (!link.Edit()) Key = 0;
  }
}

// Esc drops what was typed and returns true; a key that edits is refused
// when the dataset cannot go into edit mode.
bool EditingKeyPress(TFieldDataLink& link, char& Key, bool allowReturn) {
  if (Key == 27) {
    link.Reset();
    Key = 0;
    return true;
  }
  // The inherited KeyPress runs before this and may already have zeroed Key, in which case no edit
  // is started.
  if (Key != 0 && IsEditingChar(Key, allowReturn) && !link.Edit()) Key = 0;
  return false;
}

// True when one of the ';'-separated texts equals value (without case).
bool InValueList(const std::string& list, const std::string& value) {
  size_t start = 0;
  // The <= also compares the empty piece after a trailing ';'. For "Y;Yes" the pieces start at 0
  // and 2; start then becomes 6, past the size of 5, and the loop ends.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (SameText(Trim(list.substr(start, end - start)), value)) return true;
    start = end + 1;
  }
  return false;
}

// Without a ';' find returns npos and substr takes the whole text, so a single entry comes back
// trimmed.
std::string FirstOfList(const std::string& list) {
  return Trim(list.substr(0, list.find(';')));
}

// Writes the pending value when the focus leaves a control; a refused value
// keeps the focus there (the caller shows the message).
void UpdateOnExit(TFieldDataLink& link, const std::function<void()>& onRefused) {
  try {
    link.UpdateRecord();
  } catch (...) {
    if (onRefused) onRefused();
    // Rethrowing skips the rest of the caller's DoExit, so the typed text is not reloaded over and
    // stays there to be corrected.
    throw;
  }
}

}  // namespace

// --- TFieldDataLink ---

void TFieldDataLink::SetFieldName(std::string_view value) {
  if (value == fieldName_) return;
  fieldName_ = std::string(value);
  UpdateField();
}

bool TFieldDataLink::CanModify() const {
  return !ReadOnly() && field_ != nullptr && field_->CanModify();
}

// The answer is editing_, which EditingChanged keeps, and not the mere fact that edit mode was
// asked for. A dataset that stays in browse mode therefore gives false.
bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return editing_;
}

void TFieldDataLink::UpdateField() {
  TField* field = nullptr;
  if (Active() && !fieldName_.empty()) field = DataSet()->FieldByName(fieldName_);
  SetField(field);
}

void TFieldDataLink::SetField(TField* value) {
  if (value == field_) return;
  field_ = value;
  // The editing state goes first, since CanModify depends on the new field and the reload that
  // follows may depend on CanModify.
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::EditingChanged() {
  // The dataset being in edit mode is not enough: a control whose own field cannot be modified
  // stays read-only while its neighbours are edited.
  const bool editing = TDataLink::Editing() && CanModify();
  if (editing == editing_) return;
  editing_ = editing;
  modified_ = false;
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::FocusControl(TFieldRef field) {
  if (field == nullptr || *field == nullptr || *field != field_ || control_ == nullptr) return;
  if (control_->CanFocus()) {
    *field = nullptr;
    control_->SetFocus();
  }
}

void TFieldDataLink::LayoutChanged() {
  UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
  // A null field stands for the whole record; a change to some other field is ignored.
  if (field != nullptr && field != field_) return;
  if (OnDataChange) OnDataChange();
  // Cleared after the callback, because filling the widget can raise its change event, which calls
  // Modified.
  modified_ = false;
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (field_ != nullptr && OnUpdateData) OnUpdateData();
  // Not reached when OnUpdateData raises: the value stays pending and the next post or exit tries
  // it again.
  modified_ = false;
}

// --- TDBEdit ---

TDBEdit::TDBEdit(TComponent* AOwner) : TEdit(AOwner) {
  // The link calls OnEditingChange only when the state flips, and it starts as not editing, so the
  // first read-only state has to be set here.
  SetWidgetReadOnly(true);
  dataLink_.SetControl(this);
  dataLink_.OnDataChange = [this] { DataChange(); };
  dataLink_.OnEditingChange = [this] { SetWidgetReadOnly(!dataLink_.Editing()); };
  // Field() needs no test, as UpdateData calls this only while a field is set.
  dataLink_.OnUpdateData = [this] { Field()->SetText(Text()); };
}

TDBEdit::~TDBEdit() {
  // The link sits in a base class and outlives this body; without the reset, a notification during
  // its teardown would call into a partly destroyed edit.
  dataLink_.OnDataChange = nullptr;
}

void TDBEdit::DataChange() {
  TField* field = Field();
  if (field == nullptr) {
    SetText("");
    return;
  }
  if (field->DataType() == ftString) SetMaxLength(field->Size());
  // The formatted text is for reading, the plain one for typing. DoEnter and DoExit set focused_
  // before they reset the link, so that this line picks the right one.
  SetText(focused_ && dataLink_.CanModify() ? field->Text() : field->DisplayText());
}

bool TDBEdit::HandleEvent(QObject* watched, QEvent* event) {
  return RefusedInput(dataLink_, watched, event) || TEdit::HandleEvent(watched, event);
}

void TDBEdit::KeyDown(Word& Key, TShiftState Shift) {
  TEdit::KeyDown(Key, Shift);
  EditingKeyDown(dataLink_, Key, Shift);
}

void TDBEdit::KeyPress(char& Key) {
  TEdit::KeyPress(Key);
  if (EditingKeyPress(dataLink_, Key, false)) SelectAll();
}

void TDBEdit::Change() {
  dataLink_.Modified();
  TEdit::Change();
}

void TDBEdit::DoEnter() {
  focused_ = true;
  dataLink_.Reset();
  TEdit::DoEnter();
}

void TDBEdit::DoExit() {
  // The write has to come before Reset, which would load the field's value over the pending text.
  UpdateOnExit(dataLink_, [this] { SelectAll(); });
  focused_ = false;
  dataLink_.Reset();
  TEdit::DoExit();
}

// --- TDBText ---

TDBText::TDBText(TComponent* AOwner) : TLabel(AOwner) {
  dataLink_.SetControl(this);
  dataLink_.OnDataChange = [this] { SetCaption(Field() != nullptr ? Field()->DisplayText() : ""); };
}

TDBText::~TDBText() {
  dataLink_.OnDataChange = nullptr;
}

// --- TDBMemo ---

TDBMemo::TDBMemo(TComponent* AOwner) : TMemo(AOwner) {
  SetWidgetReadOnly(true);
  dataLink_.SetControl(this);
  // The memo uses the same text with and without focus, so unlike the edit it needs no reload on
  // entering.
  dataLink_.OnDataChange = [this] { SetText(Field() != nullptr ? Field()->AsString() : ""); };
  dataLink_.OnEditingChange = [this] { SetWidgetReadOnly(!dataLink_.Editing()); };
  dataLink_.OnUpdateData = [this] { Field()->SetAsString(Text()); };
}

TDBMemo::~TDBMemo() {
  dataLink_.OnDataChange = nullptr;
}

bool TDBMemo::HandleEvent(QObject* watched, QEvent* event) {
  return RefusedInput(dataLink_, watched, event) || TMemo::HandleEvent(watched, event);
}

void TDBMemo::KeyDown(Word& Key, TShiftState Shift) {
  TMemo::KeyDown(Key, Shift);
  EditingKeyDown(dataLink_, Key, Shift);
}

void TDBMemo::KeyPress(char& Key) {
  TMemo::KeyPress(Key);
  EditingKeyPress(dataLink_, Key, true);
}

void TDBMemo::Change() {
  dataLink_.Modified();
  TMemo::Change();
}

void TDBMemo::DoExit() {
  UpdateOnExit(dataLink_, [this] { SelectAll(); });
  TMemo::DoExit();
}

// --- TDBCheckBox ---

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCheckBox(AOwner) {
  SetState(cbUnchecked);
  dataLink_.SetControl(this);
  dataLink_.OnDataChange = [this] { DataChange(); };
  dataLink_.OnUpdateData = [this] {
    TField* field = Field();
    // A grayed box stands for null in both directions: FieldState shows a null field as grayed,
    // and writing that state clears the field.
    if (State() == cbGrayed) {
      field->Clear();
    } else if (field->DataType() == ftBoolean) {
      field->SetAsBoolean(Checked());
    } else {
      // With ValueChecked "Y;Yes" both texts read as checked, but a checked box writes Y.
      field->SetText(FirstOfList(Checked() ? valueChecked_ : valueUnchecked_));
    }
  };
}

TDBCheckBox::~TDBCheckBox() {
  dataLink_.OnDataChange = nullptr;
}

void TDBCheckBox::SetValueChecked(const std::string& value) {
  valueChecked_ = value;
  DataChange();
}

void TDBCheckBox::SetValueUnchecked(const std::string& value) {
  valueUnchecked_ = value;
  DataChange();
}

TCheckBoxState TDBCheckBox::FieldState() const {
  TField* field = Field();
  if (field == nullptr || field->IsNull()) return cbGrayed;
  if (field->DataType() == ftBoolean) return field->AsBoolean() ? cbChecked : cbUnchecked;
  const std::string text = field->Text();
  if (InValueList(valueChecked_, text)) return cbChecked;
  if (InValueList(valueUnchecked_, text)) return cbUnchecked;
  return cbGrayed;
}

void TDBCheckBox::DataChange() {
  // SetValueChecked and SetValueUnchecked call this directly, without RecordChanged clearing the
  // modified flag afterwards, so StateChanged must not set it during the load.
  loading_ = true;
  SetState(FieldState());
  loading_ = false;
}

bool TDBCheckBox::CanToggle() {
  return dataLink_.Edit();
}

void TDBCheckBox::StateChanged() {
  if (!loading_) dataLink_.Modified();
  TCheckBox::StateChanged();
}

void TDBCheckBox::DoExit() {
  UpdateOnExit(dataLink_, nullptr);
  TCheckBox::DoExit();
}

// --- TDBComboBox ---

TDBComboBox::TDBComboBox(TComponent* AOwner) : TComboBox(AOwner) {
  dataLink_.SetControl(this);
  dataLink_.OnDataChange = [this] { DataChange(); };
  dataLink_.OnEditingChange = [this] { EditingChange(); };
  dataLink_.OnUpdateData = [this] { Field()->SetText(Text()); };
  // Makes the line edit read-only from the start, before any change of the editing state is
  // reported.
  EditingChange();
}

TDBComboBox::~TDBComboBox() {
  dataLink_.OnDataChange = nullptr;
}

void TDBComboBox::DataChange() {
  // A reload while the list is open would overwrite the choice being made.
  if (DroppedDown()) return;
  loading_ = true;
  SetText(Field() != nullptr ? Field()->Text() : "");
  loading_ = false;
}

void TDBComboBox::EditingChange() {
  // Qt gives a null lineEdit() for a combo box that is not editable.
  if (lineEdit() != nullptr) lineEdit()->setReadOnly(!dataLink_.Editing());
}

bool TDBComboBox::HandleEvent(QObject* watched, QEvent* event) {
  return RefusedInput(dataLink_, watched, event) || TComboBox::HandleEvent(watched, event);
}

void TDBComboBox::KeyPress(char& Key) {
  TComboBox::KeyPress(Key);
  if (EditingKeyPress(dataLink_, Key, false)) SelectAll();
}

void TDBComboBox::Change() {
  if (!loading_) dataLink_.Modified();
  TComboBox::Change();
}

void TDBComboBox::Select(int Index) {
  // A choice the dataset cannot take goes back to the field's value.
  if (!dataLink_.Edit()) {
    dataLink_.Reset();
    return;
  }
  // Going into edit mode reloaded the field's value: the choice comes back.
  loading_ = true;
  SetItemIndex(Index);
  loading_ = false;
  dataLink_.Modified();
  TComboBox::Select(Index);
}

void TDBComboBox::DoExit() {
  UpdateOnExit(dataLink_, [this] { SelectAll(); });
  TComboBox::DoExit();
}

// --- TDBRadioGroup ---

TDBRadioGroup::TDBRadioGroup(TComponent* AOwner) : TRadioGroup(AOwner) {
  dataLink_.SetControl(this);
  dataLink_.OnDataChange = [this] { DataChange(); };
  dataLink_.OnUpdateData = [this] { Field()->SetText(value_); };
}

TDBRadioGroup::~TDBRadioGroup() {
  dataLink_.OnDataChange = nullptr;
}

void TDBRadioGroup::SetValues(const std::vector<std::string>& value) {
  values_ = value;
  DataChange();
}

std::string TDBRadioGroup::ButtonValue(int index) const {
  if (index < 0) return std::string();
  // A missing or empty entry falls back to the item's own text: values {"A", ""} with items One,
  // Two, Three give A, Two, Three.
  if (index < static_cast<int>(values_.size()) && !values_[index].empty()) return values_[index];
  return index < const_cast<TDBRadioGroup*>(this)->Items().Count()
             ? const_cast<TDBRadioGroup*>(this)->Items().Strings(index)
             : std::string();
}

void TDBRadioGroup::DataChange() {
  loading_ = true;
  value_ = Field() != nullptr ? Field()->Text() : std::string();
  int index = -1;
  // The first match wins; when no item has the field's text, index stays -1 and no item is
  // checked.
  for (int i = 0; i < Items().Count() && index < 0; ++i) {
    if (ButtonValue(i) == value_) index = i;
  }
  SetItemIndex(index);
  loading_ = false;
}

void TDBRadioGroup::Click() {
  // During a load value_ already holds the field's text, even one that matches no item, and must
  // not be replaced by an item's text.
  if (!loading_) {
    value_ = ButtonValue(ItemIndex());
    if (dataLink_.Editing()) dataLink_.Modified();
  }
  TRadioGroup::Click();
}

void TDBRadioGroup::DoExit() {
  UpdateOnExit(dataLink_, nullptr);
  TRadioGroup::DoExit();
}

// --- TDBLookupComboBox ---

// Reloads the list when the list dataset opens or changes its rows.
class TDBLookupComboBox::ListLink : public TDataLink {
 public:
  explicit ListLink(TDBLookupComboBox* owner) : owner_(owner) {}

 protected:
  void ActiveChanged() override { owner_->LoadList(); }
  void DataSetChanged() override { owner_->LoadList(); }
  // Moving through the list dataset leaves its rows as they are, so there is nothing to reload.
  void DataSetScrolled(int) override {}
  void LayoutChanged() override { owner_->LoadList(); }

 private:
  TDBLookupComboBox* owner_;
};

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner)
    : TComboBox(AOwner), listLink_(std::make_unique<ListLink>(this)) {
  SetStyle(csDropDownList);
  dataLink_.SetControl(this);
  dataLink_.OnDataChange = [this] { DataChange(); };
}

TDBLookupComboBox::~TDBLookupComboBox() {
  dataLink_.OnDataChange = nullptr;
  // keys_ is declared after listLink_ and would be destroyed before it; releasing the link here
  // does so while the members LoadList uses still exist.
  listLink_.reset();
}

TDataSource* TDBLookupComboBox::ListSource() const {
  return listLink_->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource* value) {
  listLink_->SetDataSource(value);
  LoadList();
}

void TDBLookupComboBox::SetKeyField(const std::string& value) {
  keyField_ = value;
  LoadList();
}

void TDBLookupComboBox::SetListField(const std::string& value) {
  listField_ = value;
  LoadList();
}

std::string TDBLookupComboBox::KeyValue() const {
  const int index = currentIndex();
  return index >= 0 && index < static_cast<int>(keys_.size()) ? keys_[index] : std::string();
}

void TDBLookupComboBox::LoadList() {
  // Walking the list dataset below can notify ListLink, which calls LoadList again; the flag stops
  // that from recursing.
  if (loading_) return;
  {
    const TSavedValue<bool> loading(loading_, true);
    keys_.clear();
    Items().Clear();
    TDataSet* list = listLink_->Active() ? listLink_->DataSet() : nullptr;
    const std::string shown = FirstOfList(listField_);
    TField* keyField = list != nullptr && !keyField_.empty() ? list->FindField(keyField_) : nullptr;
    TField* textField = list != nullptr && !shown.empty() ? list->FindField(shown) : nullptr;
    if (keyField != nullptr && textField != nullptr) {
      // Walk the rows without the list's own controls seeing it, and come back.
      const TBookmark mark = list->GetBookmark();
      const TDataSet::TDisabledControls disabled(*list);
      for (list->First(); !list->Eof(); list->Next()) {
        // keys_ and the items grow together, so keys_[i] belongs to item i; KeyValue, DataChange
        // and Select depend on it.
        keys_.push_back(keyField->AsString());
        Items().Add(textField->DisplayText());
      }
      if (!mark.empty()) list->GotoBookmark(mark);
    }
  }
  DataChange();
}

void TDBLookupComboBox::DataChange() {
  const std::string key = Field() != nullptr ? Field()->AsString() : std::string();
  int index = -1;
  for (int i = 0; i < static_cast<int>(keys_.size()) && index < 0; ++i) {
    // An empty key matches no row, not even one whose own key is empty, so a null field shows
    // nothing.
    if (!key.empty() && keys_[i] == key) index = i;
  }
  setCurrentIndex(index);
}

void TDBLookupComboBox::Select(int Index) {
  // A choice out of range or refused by the dataset is undone by showing the row of the field's
  // present key.
  if (Index < 0 || Index >= static_cast<int>(keys_.size()) || !dataLink_.Edit()) {
    DataChange();
    return;
  }
  Field()->SetAsString(keys_[Index]);
  TComboBox::Select(Index);
}

}  // namespace norvik
