/*
 * Implements a database combo box whose drop-down is a popup grid over a lookup table. A base edit
 * handles the button, the navigation keys, clicks outside and auto-completion; the derived class
 * ties text, list and data field together. Field changes come in through DataChange, and typed
 * text or a list click goes out through UpdateData when the link updates the record. PrepareList
 * gives the table another index and perhaps a range, and CloseUp puts the old state back, so the
 * two must stay paired. Text the control sets itself goes through SetTextQuietly, so that Change
 * does not search again.
 */
#include "common/forms/lookup_combo.h"

#include <QApplication>
#include <algorithm>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

#include "engine/query/dataset/program_table.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

// Closes the range of a detail table's master record in the next index field.
constexpr const char* kRangeEndFill = "zzzzzzzzzzz";


// The program table of a lookup source; another dataset class cannot be cast.
TCTable* CastTable(TDataSet* dataSet) {
  auto* table = dynamic_cast<TCTable*>(dataSet);
  if (table == nullptr) throw Exception("Invalid class typecast");
  return table;
}

// Characters (as the edit counts them) in the first Bytes bytes of Text.
int CharsIn(const std::string& Text, std::size_t Bytes) {
  return static_cast<int>(ToQString(std::string_view(Text).substr(0, Bytes)).size());
}

}  // namespace

bool IsEditChar(char Key) {
  const auto c = static_cast<unsigned char>(Key);
  // The unsigned cast matters: where char is signed, letters of 128 and up would be negative and
  // fail the test. Codes 13 and 27 are not edit characters; KeyPress handles them separately.
  return c == 8 || c == 22 || c == 24 || c >= 32;
}

// ---- Shared by the lookup combo boxes -------------------------------------------------

void TOutsideClickCloser::Install() {
  // Repeated calls do nothing, so the application filter is never installed twice. It is needed
  // only while the list is open.
  if (installed_) return;
  qApp->installEventFilter(this);
  installed_ = true;
}

void TOutsideClickCloser::Remove() {
  if (!installed_) return;
  qApp->removeEventFilter(this);
  installed_ = false;
}

bool TOutsideClickCloser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
  // Walks up the parents, so a press on the button or on a child of the list counts as inside.
  // Every path returns false, and the click still reaches the widget it was meant for.
  for (auto* w = static_cast<QWidget*>(watched); w != nullptr; w = w->parentWidget()) {
    if (std::find(inside_.begin(), inside_.end(), w) != inside_.end()) return false;
  }
  close_();
  return false;
}

void upPlaceComboButton(QLineEdit* Edit, TControl* Button) {
  if (Button == nullptr) {
    Edit->setTextMargins(0, 0, 0, 0);
    return;
  }
  // The button is as wide as a scroll bar. The same width becomes the right text margin, so text
  // does not run beneath it.
  const int w = Edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  Button->SetBounds(Edit->width() - w, 0, w, Edit->height());
  Edit->setTextMargins(0, 0, w, 0);
}

// Selects from the byte position to the end, so the next key replaces just the completed tail. In
// "abcdef" position 3 leaves "abc" unselected and selects "def". Bytes are converted first because
// the edit counts characters.
void upSelectFromByte(TEdit* Edit, std::size_t BytePos) {
  const std::string text = Edit->Text();
  const int start = CharsIn(text, BytePos);
  const int length = static_cast<int>(ToQString(text).size());
  Edit->setSelection(start, length - start);
}

void upSelectAllCaretAtStart(QLineEdit* Edit) {
  const int length = static_cast<int>(Edit->text().size());
  // A negative length selects backwards from the end, which leaves the caret at position 0.
  Edit->setSelection(length, -length);
}

void upPlaceDropDownList(QWidget* Combo, QWidget* List, int Width, int Height, int PlaceHeight,
                         TLeftRight Align, TBelowAbove Top) {
  const QPoint origin = Combo->mapToGlobal(QPoint(0, 0));
  const QRect screenRect =
      Combo->screen() != nullptr ? Combo->screen()->geometry() : QRect(0, 0, 800, 600);
  TDropDownGeometry geometry;
  geometry.OriginX = origin.x();
  geometry.OriginY = origin.y();
  geometry.ComboWidth = Combo->width();
  geometry.ComboHeight = Combo->height();
  geometry.ListWidth = Width;
  // The place is worked out from PlaceHeight, while the window itself gets Height. The two differ
  // when the list has fewer records than rows.
  geometry.ListHeight = PlaceHeight;
  geometry.ScreenWidth = screenRect.width();
  geometry.ScreenHeight = screenRect.height();
  geometry.Align = Align;
  geometry.Top = Top;
  const TDropDownPlace place = ufPlaceDropDown(geometry);
  List->setGeometry(place.Left, place.Top, Width, Height);
}

// ---- TComboButton ------------------------------------------------------------------------

TComboButton::TComboButton(TComponent* AOwner) : TSpeedButton(AOwner) {
  setFocusPolicy(Qt::NoFocus);
  setArrowType(Qt::DownArrow);
}

void TComboButton::Click() {
  // OnPress runs before the inherited click, so handlers called from there find the list already
  // opened or closed.
  if (OnPress) OnPress();
  TSpeedButton::Click();
}

// ---- TLookupComboEdit -----------------------------------------------------------------------

TLookupComboEdit::TLookupComboEdit(TComponent* AOwner) : TEdit(AOwner) {
  SetShowSpeedButton(true);
  SetHeight(24);
}

TLookupComboEdit::~TLookupComboEdit() = default;

// Has to run before the list first opens, since it creates the closer that ListShown installs and
// ListHidden removes. The edit and the list both count as inside.
void TLookupComboEdit::SetListWindow(QWidget* List) {
  List->setParent(this, kDropDownWindowFlags);
  List->hide();
  outsideCloser_ = std::make_unique<TOutsideClickCloser>(std::vector<QWidget*>{this, List},
                                                         [this] { CloseUp(); });
}

void TLookupComboEdit::ListShown() {
  if (outsideCloser_) outsideCloser_->Install();
  // The focus returns to the edit, which handles the keys for the open list as well.
  if (CanFocus()) setFocus();
}

void TLookupComboEdit::ListHidden() {
  if (outsideCloser_) outsideCloser_->Remove();
}

void TLookupComboEdit::SetShowSpeedButton(bool value) {
  if (value == (button_ != nullptr)) return;
  if (value) {
    button_ = new TComboButton(this);
    button_->SetParent(this);
    button_->OnPress = [this] {
      // The focus is taken before the list opens. If it does not arrive, the list stays closed.
      if (!ListVisible() && !Focused() && CanFocus()) {
        SetFocus();
        if (!Focused()) return;
      }
      ToggleList();
    };
  } else {
    delete button_;
    button_ = nullptr;
  }
  upPlaceComboButton(this, button_);
  ButtonChanged();
}

void TLookupComboEdit::Resized() {
  TEdit::Resized();
  upPlaceComboButton(this, button_);
}

void TLookupComboEdit::ToggleList() {
  if (ListVisible()) {
    CloseUp();
  } else {
    DropDown();
  }
}

void TLookupComboEdit::SetTextQuietly(const std::string& value) {
  // The former value is put back rather than false, so a nested call does not end the quiet phase
  // of the outer one. It is restored on an exception too; otherwise Change would go on ignoring
  // typed text.
  const bool saved = inChange_;
  inChange_ = true;
  try {
    SetText(value);
  } catch (...) {
    inChange_ = saved;
    throw;
  }
  inChange_ = saved;
}

void TLookupComboEdit::AutoComplete(const std::function<std::string()>& Search) {
  const std::string s = Text();
  // Shortened text cuts the remembered search as well. After "abc" and a Backspace it becomes
  // "ab", so typing "c" again differs from it and searches; without this the second "abc" would
  // look already searched.
  if (searchText_.size() > s.size()) searchText_ = s;
  // Backspace must not complete, or the tail just deleted would come straight back.
  if (lastKey_ == VK_BACK || s.empty() || UpperCaseText(s) == UpperCaseText(searchText_)) return;
  searchText_ = s;
  const std::string t = Search();
  // The found text is taken only when it begins with the typed text. Typing "ab" with "abacus"
  // found shows "abacus" with "acus" selected.
  if (!t.empty() && FirstDifference(s, t) >= s.size()) {
    autoCompleted_ = true;
    SetTextQuietly(t);
    upSelectFromByte(this, s.size());
    if (OnLookupRecChanged) OnLookupRecChanged(this, true);
  } else if (autoCompleted_) {
    // Setting the text moves the caret, so its position is saved and put back. Clearing the flag
    // makes this happen once after a completion.
    const int caret = cursorPosition();
    SetTextQuietly(s);
    setCursorPosition(caret);
    autoCompleted_ = false;
  }
}

void TLookupComboEdit::KeyDown(Word& Key, TShiftState Shift) {
  TEdit::KeyDown(Key, Shift);
  if (Key == 0) return;
  lastKey_ = Key;
  // Stays 0 until KeyPress stores a character. Change starts no search while it is 0, so a key
  // that types nothing triggers none.
  lastChar_ = 0;
  if (Key == VK_BACK || Key == VK_INSERT || Key == VK_DELETE) {
    if (IsTextEditable()) EditData();
    // Backspace goes on to the key press, which drops it there when the text
    // cannot change; the incremental search needs it.
    if (Key != VK_BACK && !IsEditable()) Key = 0;
    return;
  }
  if (!IsTextEditable() && (Key == VK_LEFT || Key == VK_RIGHT)) {
    Key = 0;
    return;
  }
  bool navigation = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
  // Home and End move through the list only when the text cannot be edited; otherwise they are
  // left to the caret.
  if (!IsTextEditable()) navigation = navigation || Key == VK_END || Key == VK_HOME;
  if (!navigation) return;
  // On a closed list the key only opens it; the row moves from the next key on.
  if (!ListVisible()) {
    DropDown();
  } else {
    // The row now moves by key, so the next typed character has to begin a new search.
    if (style_ == csIncSearch) searchText_.clear();
    EditData();
    if (CanEdit()) {
      // The list gets a copy, so whatever it does to the key does not matter here. The key is set
      // to 0 below in any case, which keeps the edit from acting on it too.
      Word listKey = Key;
      ListKeyDown(listKey, Shift);
    }
  }
  Key = 0;
}

bool TLookupComboEdit::HandleEvent(QObject* watched, QEvent* event) {
  const bool press =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  // With text that cannot be edited, a left click anywhere in the edit toggles the list. The event
  // ends here, so the mouse handlers are called by hand.
  if (watched == this && press && !IsTextEditable()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      if (CanFocus()) setFocus(Qt::MouseFocusReason);
      ToggleList();
      const QPoint p = mouse->position().toPoint();
      if (OnMouseDown) OnMouseDown(this, mbLeft, ShiftFromQt(mouse->modifiers()), p.x(), p.y());
      if (event->type() == QEvent::MouseButtonDblClick && OnDblClick) OnDblClick(this);
      return true;
    }
  }
  return TEdit::HandleEvent(watched, event);
}

// ---- TDBLookupComboPlus ------------------------------------------------------------------

TDBLookupComboPlus::TDBLookupComboPlus(TComponent* AOwner) : TLookupComboEdit(AOwner) {
  list_ = new TPopupGrid(this);
  SetListWindow(list_);
  list_->SetVisible(false);
  list_->hide();
  list_->KeyCount = 1;
  list_->OnClick = [this](TComponent*) { ListItemClick(); };
  fieldLink_.SetControl(this);
  fieldLink_.OnDataChange = [this] { DataChange(); };
  fieldLink_.OnEditingChange = [this] { SetWidgetReadOnly(!IsEditable()); };
  fieldLink_.OnUpdateData = [this] { UpdateData(); };
  fieldLink_.OnActiveChange = [this] {
    if (fieldLink_.Active() && list_->LookupSource() != nullptr &&
        list_->LookupSource()->State() != dsInactive) {
      // Emptied so that SetValue does not take the old value for the current one and skip the
      // lookup.
      list_->SetValue("");
      DataChange();
    }
  };
  SetWidgetReadOnly(!IsEditable());
}

TDBLookupComboPlus::~TDBLookupComboPlus() {
  // Takes the application filter away first. The link's handlers are then cleared before it is
  // unlinked, since unlinking could otherwise call back into a combo being destroyed.
  ListHidden();
  fieldLink_.OnDataChange = nullptr;
  fieldLink_.OnEditingChange = nullptr;
  fieldLink_.OnUpdateData = nullptr;
  fieldLink_.OnActiveChange = nullptr;
  fieldLink_.SetDataSource(nullptr);
  delete list_;
  list_ = nullptr;
}

void TDBLookupComboPlus::CheckDuplicate(TDataSource* dataSource, TDataSource* lookupSource) const {
  if (dataSource == nullptr || lookupSource == nullptr) return;
  // Searching moves the lookup dataset's current record. If the edited field belonged to the same
  // dataset, that would move the edited record as well, so two sources on one dataset are refused
  // too. A missing source passes.
  if (dataSource == lookupSource ||
      (lookupSource->DataSet() != nullptr && dataSource->DataSet() == lookupSource->DataSet())) {
    throw EInvalidOperation(SDuplicateSources);
  }
}

void TDBLookupComboPlus::SetDataSource(TDataSource* value) {
  // Checked before linking, so a refused source leaves the former link as it was.
  CheckDuplicate(value, list_->LookupSource());
  fieldLink_.SetDataSource(value);
}

void TDBLookupComboPlus::SetLookupSource(TDataSource* value) {
  CheckDuplicate(fieldLink_.DataSource(), value);
  list_->SetLookupSource(value);
  DataChange();
}

void TDBLookupComboPlus::SetLookupDisplay(const std::string& value) {
  list_->SetLookupDisplay(value);
  list_->InitFields(true);
  // Clears the current value so that DataChange looks it up again through the new display field,
  // even when the key is unchanged.
  SetValue("");
  DataChange();
}

void TDBLookupComboPlus::SetLookupField(const std::string& value) {
  list_->SetLookupField(value);
  list_->InitFields(true);
  DataChange();
}

void TDBLookupComboPlus::SetStyle(TDBLookupComboPlusStyle value) {
  style_ = value;
  // Whether the widget accepts typing depends on style, link and edit state, so it is worked out
  // again whenever one of these changes.
  SetWidgetReadOnly(!IsEditable());
}

void TDBLookupComboPlus::SetReadOnly(bool value) {
  fieldLink_.SetReadOnly(value);
  SetWidgetReadOnly(!IsEditable());
}

void TDBLookupComboPlus::SetOnSearchKeyPress(TTranslateEvent value) {
  onSearchKeyPress_ = value;
  list_->OnSearchKeyPress = std::move(value);
}

bool TDBLookupComboPlus::ListVisible() const {
  return list_ != nullptr && list_->isVisible();
}

bool TDBLookupComboPlus::IsTextEditable() const {
  if (style_ != csDropDown && style_ != csIncSrchEdit) return false;
  if (fieldLink_.DataSource() == nullptr) return true;
  // With a data source, typed text must be storable: either the displayed field is also the stored
  // one, or a handler can make a record for it. Otherwise a typed name could not be turned into
  // its key.
  return list_->ValueField() == list_->DisplayField() || static_cast<bool>(OnNewLookupRec);
}

bool TDBLookupComboPlus::CanEdit() const {
  return fieldLink_.DataSource() == nullptr || fieldLink_.Editing();
}

// Stricter than IsTextEditable, which only asks whether style and fields permit typing: with a
// data source the link must also be in edit mode now.
bool TDBLookupComboPlus::IsEditable() const {
  if (fieldLink_.DataSource() == nullptr) return style_ == csDropDown || style_ == csIncSrchEdit;
  return fieldLink_.Editing() && IsTextEditable();
}

std::string TDBLookupComboPlus::DisplayFieldText() const {
  TField* field = list_->DisplayField();
  return field != nullptr ? field->AsString() : std::string();
}

// ---- Value and display text --------------------------------------------------------------

std::string TDBLookupComboPlus::Value() const {
  return IsTextEditable() ? Text() : list_->Value();
}

void TDBLookupComboPlus::SetValue(const std::string& v) {
  TDataSource* lookup = list_->LookupSource();
  const bool lookupActive = lookup != nullptr && lookup->State() != dsInactive;
  // Checked again here because a source may have been given another dataset since it was set.
  if (lookupActive && fieldLink_.Active()) CheckDuplicate(fieldLink_.DataSource(), lookup);
  // Both have to match. Where key and shown text differ, the lookup runs again and restores the
  // text, even if the key is the same.
  if (list_->Value() == v && Text() == v) return;
  if (!lookupActive) return;
  list_->SetValue(v);
  SetTextQuietly(list_->DisplayValue());
}

void TDBLookupComboPlus::SetDisplayValue(const std::string& t) {
  TDataSource* lookup = list_->LookupSource();
  if (list_->DisplayValue() == t || lookup == nullptr || lookup->State() == dsInactive) return;
  list_->SetDisplayValue(t);
  SetTextQuietly(list_->DisplayValue());
  if (OnLookupRecChanged) OnLookupRecChanged(this, true);
}

// ---- Field link ---------------------------------------------------------------------------

void TDBLookupComboPlus::DataChange() {
  if (list_ == nullptr) return;
  TField* field = fieldLink_.Field();
  // Without a field the text is emptied. This also happens when a lookup property is changed on a
  // combo not linked to a field.
  if (field == nullptr || ComponentState().Contains(csLoading)) {
    SetTextQuietly("");
    return;
  }
  SetValue(field->AsString());
}

void TDBLookupComboPlus::UpdateData() {
  TField* field = fieldLink_.Field();
  if (field == nullptr) return;
  if (!IsTextEditable()) {
    // Text that cannot be edited is for display only, so the key of the chosen list record is
    // stored.
    field->SetAsString(list_->Value());
    return;
  }
  // Text that differs only in case takes the record's spelling: "smith" becomes "Smith" before it
  // is stored.
  if (style_ == csIncSrchEdit && SameText(Text(), DisplayFieldText())) {
    SetTextQuietly(DisplayFieldText());
  }
  if (!OnNewLookupRec || Text().empty()) {
    field->SetAsString(Text());
    return;
  }
  // Text that is not the current record's goes to the handler first, so that it can add a record
  // before the value is stored.
  if (DisplayFieldText() != Text()) NewLookupRec();
  const bool textStands = list_->ValueField() == list_->DisplayField() &&
                          (style_ == csDropDown || style_ == csIncSrchEdit);
  field->SetAsString(textStands ? Text() : list_->Value());
}

void TDBLookupComboPlus::NewLookupRec() {
  // Starts as true, so a handler must clear it to accept the text; otherwise, or with no handler,
  // the link drops the change.
  bool cancelled = true;
  if (OnNewLookupRec) OnNewLookupRec(this, cancelled);
  if (cancelled) fieldLink_.Reset();
}

void TDBLookupComboPlus::ListItemClick() {
  fieldLink_.Edit();
  // When the link refuses to edit, the click changes neither the field nor the text. Without a
  // data source there is nothing to refuse it.
  if (fieldLink_.DataSource() != nullptr && !fieldLink_.Editing()) return;
  fieldLink_.Modified();
  SetTextQuietly(list_->DisplayValue());
  // Passes false for a pick from the list; the search and display value paths pass true.
  if (OnLookupRecChanged) OnLookupRecChanged(this, false);
}

// ---- Searching ------------------------------------------------------------------------------

void TDBLookupComboPlus::Search() {
  // A form's handler takes the place of the table search entirely. It gets the current result and
  // its answer is stored back.
  if (onSearchKeyPress_) {
    bool found = list_->FoundValue();
    onSearchKeyPress_(this, found);
    list_->SetFoundValue(found);
    return;
  }
  TDataSource* lookup = list_->LookupSource();
  if (lookup == nullptr || lookup->DataSet() == nullptr) return;
  TCTable* table = CastTable(lookup->DataSet());
  // From here on, field assignments fill the search key and not the record. GotoNearest then ends
  // it by moving to the first record at or after the key, so "Ber" lands on "Berlin" if nothing
  // sorts between them.
  table->EditKey();
  if (OnBeforeSearch) OnBeforeSearch(this);
  int keyCount = list_->KeyCount;
  // The master's key values go into the key along with the search text, and the number of key
  // parts may change. The table is told only when it does.
  SetMasterKeyParts(*table, keyCount);
  if (keyCount != list_->KeyCount) {
    list_->KeyCount = keyCount;
    table->SetKeyFieldCount(keyCount);
  }
  table->FieldByName(list_->DisplayField()->FieldName())->SetAsString(searchText_);
  table->GotoNearest();
  if (OnAfterSearch) OnAfterSearch(this);
}

void TDBLookupComboPlus::IncrementalSearch(char Key) {
  // In this style the characters do not go into the edit; they feed searchText_, and the text
  // shown is that of the record found.
  const std::string t = IncrementalSearchStep(searchText_, Key, [this] {
    Search();
    return DisplayFieldText();
  });
  SetDisplayValue(t);
  // The typed part stays unselected.
  upSelectFromByte(this, TypedPartLength(searchText_, Text()));
}

// ---- Preparing, dropping down and closing the list -----------------------------------------

void TDBLookupComboPlus::PrepareList() {
  // Cleared even when the list is already prepared, so each opening starts a new search.
  searchText_.clear();
  if (listPrepared_) return;
  // Runs before the lookup source is read, so the handler can still set it or its dataset.
  if (OnPrepareList) OnPrepareList(this);
  TDataSource* lookup = list_->LookupSource();
  if (lookup == nullptr || lookup->DataSet() == nullptr) return;
  TCTable* table = CastTable(lookup->DataSet());
  // This branch saves no index, so a form that sets OnSortList needs OnUnSortList too for CloseUp
  // to undo it.
  if (OnSortList) {
    OnSortList(this);
  } else if (table->MasterSource() != nullptr) {
    // A table's index is chosen either by field names or by name. Which one was used is
    // remembered, so that CloseUp restores it the same way.
    savedIndexByFields_ = !table->IndexFieldNames().empty();
    savedIndex_ = savedIndexByFields_ ? table->IndexFieldNames() : table->IndexName();
    savedMasterFields_ = table->MasterFields();
    savedMasterSource_ = table->MasterSource();
    table->SetIndexName(lookupIndex_);
    TDataSet* master = savedMasterSource_->DataSet();
    const std::vector<std::string> names = LookupFieldNames(savedMasterFields_);
    auto masterParts = [&] {
      for (std::size_t i = 0; i < names.size(); ++i) {
        table->IndexFields(static_cast<int>(i))
            ->SetAsString(master->FieldByName(names[i])->AsString());
      }
    };
    // The lookup index must begin with fields matching the master's, in the same order, followed
    // by one more field. For a master value of 42 the range runs from 42 alone to 42 plus the fill
    // text, so it holds the details of 42 whose next field sorts up to the fill.
    table->SetRangeStart();
    masterParts();
    if (!master->Eof()) {
      table->SetRangeEnd();
      masterParts();
      table->IndexFields(static_cast<int>(names.size()))->SetAsString(kRangeEndFill);
    }
    // Applying the range puts the table on the range's first record.
    table->ApplyRange();
  } else {
    savedIndexByFields_ = !table->IndexFieldNames().empty();
    savedIndex_ = savedIndexByFields_ ? table->IndexFieldNames() : table->IndexName();
    table->SetIndexName(lookupIndex_);
  }
  listPrepared_ = true;
  // An unlinked combo with no text has no record to show, so the list starts at the top.
  if (Text().empty() && fieldLink_.DataSource() == nullptr) table->First();
}

void TDBLookupComboPlus::DropDown() {
  // Comes before the visibility and width tests, so the search text is reset even if the list does
  // not open.
  if (IsSearchStyle()) PrepareList();
  if (ListVisible() || Width() <= 20) return;
  if (OnDropDown) OnDropDown(this);
  const int rows = DropDownCount == 0 ? 1 : DropDownCount;
  const int line = list_->Options().Contains(loRowLines) ? 1 : 0;
  const int rowHeight = list_->DefaultRowHeight() + line;
  list_->SetVisibleRows(rows);
  // With a row height of 18, 8 rows and a title offset of 1, the window is 18 * 9 + 2 = 164 high.
  // If only 3 records show, the place is worked out with 18 * 4 + 4 = 76 instead.
  const int height = rowHeight * (rows + list_->TitleOffset()) + 2;
  const int shown = list_->DataRowCount();
  const int placeHeight =
      shown < rows ? rowHeight * (shown + list_->TitleOffset()) + 4 : height;
  const int width = DropDownWidth != 0 ? DropDownWidth : Width() - 4;
  upPlaceDropDownList(this, list_, width, height, placeHeight, DropDownAlign, DropDownTop);
  // Without a lookup field the list cannot be positioned by key, so it looks for the shown text.
  if (LookupField().empty()) list_->SetDisplayValue(Text());
  list_->SetVisible(true);
  list_->show();
  list_->raise();
  ListShown();
}

void TDBLookupComboPlus::CloseUp() {
  TDataSource* lookup = list_->LookupSource();
  TDataSet* dataSet = lookup != nullptr ? lookup->DataSet() : nullptr;
  if (listPrepared_ && dataSet != nullptr) {
    if (OnUnSortList) {
      OnUnSortList(this);
    } else {
      TCTable* table = CastTable(dataSet);
      if (savedMasterSource_ != nullptr) {
        // Undoes PrepareList in order: the range goes while the lookup index is still in use, then
        // the old index returns, and last the master link that relies on it.
        table->CancelRange();
        if (savedIndexByFields_) {
          table->SetIndexFieldNames(savedIndex_);
        } else {
          table->SetIndexName(savedIndex_);
        }
        table->SetMasterSource(savedMasterSource_);
        table->SetMasterFields(savedMasterFields_);
      } else if (savedIndexByFields_) {
        table->SetIndexFieldNames(savedIndex_);
      } else {
        table->SetIndexName(savedIndex_);
      }
    }
    // A non-null saved master source selects the restore branch above, so it must not survive into
    // the next opening.
    savedMasterSource_ = nullptr;
    listPrepared_ = false;
  }
  ListHidden();
  list_->SetVisible(false);
  list_->hide();
  if (dataSet != nullptr && dataSet->Active()) dataSet->Refresh();
  if (IsSearchStyle()) {
    searchText_.clear();
    upSelectAllCaretAtStart(this);
  }
  if (OnCloseUp) OnCloseUp(this);
}

void TDBLookupComboPlus::KeyPress(char& Key) {
  TEdit::KeyPress(Key);
  if (Key == 0) return;
  if (IsEditChar(Key)) {
    // Asks the link for edit mode first, because IsEditable below depends on it.
    if (IsTextEditable() || style_ == csIncSearch) fieldLink_.Edit();
    if (IsSearchStyle()) {
      TDataSource* source = fieldLink_.DataSource();
      // A dataset that cannot be modified drops the key before the list is prepared or opened.
      if (source != nullptr && source->DataSet() != nullptr && !source->DataSet()->CanModify()) {
        Key = 0;
        return;
      }
      // The table needs its lookup index before the first search, even when AutoDropDown is off
      // and the list stays closed.
      if (!listPrepared_) PrepareList();
      if (!ListVisible() && AutoDropDown) DropDown();

      // Stored before the edit takes the character, because Change reads it to tell typed text
      // from other changes.
      lastChar_ = Key;
    }
    if (style_ == csIncSearch) IncrementalSearch(Key);
    // Dropped only after the incremental search has used it.
    if (!IsEditable()) Key = 0;
    return;
  }
  if (Key == 13) {
    if (IsSearchStyle() && ListVisible()) {
      if (style_ == csIncSrchEdit) {
        const std::string display = DisplayFieldText();
        const std::string text = Text();
        // The text is the beginning of the display text: it takes the whole.
        if (!text.empty() && FirstDifference(text, display) >= text.size()) {
          SetTextQuietly(display);
        }
      }
      CloseUp();
    }
    Key = 0;
    return;
  }
  if (Key == 27) {
    // The first Escape closes the list and restores the table; with nothing left to close, Escape
    // takes back the edit.
    if (ListVisible() || listPrepared_) {
      CloseUp();
    } else {
      fieldLink_.Reset();
    }
    if (IsTextEditable()) selectAll();
    if (IsSearchStyle()) upSelectAllCaretAtStart(this);
    Key = 0;
  }
}

void TDBLookupComboPlus::Change() {
  if (fieldLink_.Editing()) fieldLink_.Modified();
  TEdit::Change();
  // Text set by the combo box itself runs these steps once only.
  if (InChange() || style_ != csIncSrchEdit || !listPrepared_ || lastChar_ == 0) return;
  AutoComplete([this] {
    Search();
    return DisplayFieldText();
  });
  TDataSource* lookup = list_->LookupSource();
  // The record the table now stands on becomes the list's choice, whether or not AutoComplete
  // searched.
  if (lookup != nullptr && lookup->State() != dsInactive) list_->SetDisplayValue(DisplayFieldText());
}

// ---- Focus and mouse --------------------------------------------------------------------------

void TDBLookupComboPlus::DoEnter() {
  TEdit::DoEnter();
  if (IsSearchStyle()) upSelectAllCaretAtStart(this);
}

void TDBLookupComboPlus::DoExit() {
  try {
    // Writes the text to the field while the list's record is still current. If that fails, the
    // focus comes back with the text selected and the exception goes on; the steps below are
    // skipped, so the list stays prepared.
    fieldLink_.UpdateRecord();
  } catch (...) {
    selectAll();
    setFocus();
    throw;
  }
  // Typing may have prepared the table without opening the list, so both are tested; otherwise the
  // old index would not come back.
  if (ListVisible() || listPrepared_) CloseUp();
  TEdit::DoExit();
}

}  // namespace norvik
