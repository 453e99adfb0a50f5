/*
 * Shows a window of lookup table records as grid rows and ties the chosen one to a field of
 * another data source. gridLink_ follows the lookup table and refills the cells, while fieldLink_
 * follows the edited field. A field change runs through DataChange and SetValue to DoLookup, which
 * positions the table by key. Keys and mouse clicks go the other way: they move the table, and
 * ListClick copies the current record into value_ and displayValue_, from which fieldLink_ updates
 * the field. TPopupGrid reuses this inside a combo box and takes its right to edit from the
 * combo's link.
 */
#include "common/forms/lookup_list.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "common/forms/lookup_combo.h"
#include "common/forms/lookup_keys.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

constexpr const char* SNotTable = "LookupSource must be connected to TTable component";

bool IsNavigationKey(Word key) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return true;
    default:
      return false;
  }
}

bool IsArrowKey(Word key) {
  return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

}  // namespace

// ---- The grid's link to the lookup table -----------------------------------------------

class TDBLUPlusList::GridLink : public TDataLink {
 public:
  explicit GridLink(TDBLUPlusList* list) : list_(list) {}

 protected:
  void ActiveChanged() override {
    // The destructor detaches the data source, which can send a last notice; the flag keeps it
    // from reaching a list that is being torn down.
    if (!list_->destroying_) list_->LinkActive(Active());
  }
  void LayoutChanged() override {
    if (list_->destroying_) return;
    // Columns come first, because Refill writes as many cells per row as there are columns.
    list_->UpdateColumns();
    list_->Refill();
  }
  void DataSetChanged() override { Refill(); }
  void DataSetScrolled(int) override { Refill(); }
  void RecordChanged(TField*) override { Refill(); }

 private:
  void Refill() {
    if (!list_->destroying_) list_->Refill();
  }
  TDBLUPlusList* list_;
};

// ---- TDBLUPlusList -----------------------------------------------------------------------

TDBLUPlusList::TDBLUPlusList(TComponent* AOwner)
    : TWinControlT<QTableWidget>(AOwner), gridLink_(std::make_unique<GridLink>(this)) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The grid holds just the buffered rows, so scrolling is done by moving the dataset, not by
  // moving the view.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setVisible(false);
  horizontalHeader()->setHighlightSections(false);
  setShowGrid(false);
  setWordWrap(false);
  WatchSubWidget(viewport());
  // The link buffers as many records as the grid shows rows, so a buffer index is also a data row
  // number. SetVisibleRows must keep the two equal.
  gridLink_->SetBufferCount(visibleRows_);
  fieldLink_.SetControl(this);
  fieldLink_.OnDataChange = [this] { DataChange(); };
  fieldLink_.OnUpdateData = [this] {
    // What goes to the field is value_, the lookup field's text, not the display text the user
    // sees.
    if (fieldLink_.Field() != nullptr) fieldLink_.Field()->SetAsString(value_);
  };
  fieldLink_.OnActiveChange = [this] {
    // The value can be looked up when both sides are open; if the lookup table opens later,
    // LinkActive calls DataChange itself.
    if (fieldLink_.Active() && gridLink_->Active()) DataChange();
  };
  resize(121, 97);
}

TDBLUPlusList::~TDBLUPlusList() {
  // Set before the links are detached, since detaching can call back into this object. The
  // handlers are cleared first for the same reason.
  destroying_ = true;
  fieldLink_.OnDataChange = nullptr;
  fieldLink_.OnUpdateData = nullptr;
  fieldLink_.OnActiveChange = nullptr;
  gridLink_->SetDataSource(nullptr);
  fieldLink_.SetDataSource(nullptr);
}

TDataSource* TDBLUPlusList::LookupSource() const {
  return gridLink_->DataSource();
}

void TDBLUPlusList::CheckDuplicate(TDataSource* dataSource, TDataSource* lookupSource) const {
  if (dataSource == nullptr || lookupSource == nullptr) return;
  // Two separate sources over one dataset count as duplicates too: a lookup moves its table, which
  // would move the very record being edited.
  if (dataSource == lookupSource ||
      (dataSource->DataSet() != nullptr && dataSource->DataSet() == lookupSource->DataSet())) {
    throw EInvalidOperation(SDuplicateSources);
  }
}

void TDBLUPlusList::SetLookupSource(TDataSource* value) {
  CheckDuplicate(fieldLink_.DataSource(), value);
  // A source that has no dataset yet is accepted here; LinkActive repeats the table test when the
  // link opens.
  if (value != nullptr && value->DataSet() != nullptr &&
      dynamic_cast<TCTable*>(value->DataSet()) == nullptr) {
    throw EInvalidOperation(SNotTable);
  }
  gridLink_->SetDataSource(value);
  NewLayout();
}

void TDBLUPlusList::SetDataSource(TDataSource* value) {
  CheckDuplicate(value, gridLink_->DataSource());
  fieldLink_.SetDataSource(value);
}

void TDBLUPlusList::SetLookupField(const std::string& value) {
  if (value == lookupField_) return;
  lookupField_ = value;
  NewLayout();
}

void TDBLUPlusList::SetLookupDisplay(const std::string& value) {
  if (value == lookupDisplay_) return;
  lookupDisplay_ = value;
  NewLayout();
}

void TDBLUPlusList::SetOptions(TDBLUPlusListOptions value) {
  options_ = value;
  titleOffset_ = value.Contains(loTitles) ? 1 : 0;
  horizontalHeader()->setVisible(value.Contains(loTitles));
  setShowGrid(value.Contains(loColLines) || value.Contains(loRowLines));
  SizeColumns();
}

TCTable* TDBLUPlusList::LookupTable() const {
  return gridLink_->DataSource() != nullptr ? dynamic_cast<TCTable*>(gridLink_->DataSet())
                                            : nullptr;
}

void TDBLUPlusList::NewLayout() {
  // Raises for an unknown field name, unlike the call inside UpdateColumns, so a wrong property
  // value is reported to whoever sets it.
  InitFields(true);
  UpdateColumns();
  // Emptied so that SetValue does not take the field's text for unchanged and skip the lookup
  // under the new layout.
  value_.clear();
  DataChange();
  Refill();
}

// Resolves both names against the open lookup table. The first name in lookupDisplay_ is the
// display field; without one the value field serves as both, which other methods test by comparing
// the two pointers. Whenever valueField_ is set on return, displayField_ is set as well.
void TDBLUPlusList::InitFields(bool Raise) {
  valueField_ = nullptr;
  displayField_ = nullptr;
  if (!gridLink_->Active() || lookupField_.empty()) return;
  TDataSet* dataSet = gridLink_->DataSet();
  valueField_ = dataSet->FindField(lookupField_);
  if (valueField_ == nullptr) {
    if (Raise) throw EInvalidOperation("FieldNotFound " + lookupField_);
    return;
  }
  if (!lookupDisplay_.empty()) {
    const std::vector<std::string> names = LookupFieldNames(lookupDisplay_);
    const std::string first = names.empty() ? std::string() : names.front();
    displayField_ = dataSet->FindField(first);
    if (displayField_ == nullptr && Raise) throw EInvalidOperation("FieldNotFound " + first);
  }
  if (displayField_ == nullptr) displayField_ = valueField_;
}

void TDBLUPlusList::UpdateColumns() {
  // Runs from link notices too, where a missing field should leave the grid without columns
  // instead of raising.
  InitFields(false);
  columnFields_.clear();
  if (valueField_ != nullptr) {
    columnFields_ = LookupFieldNames(lookupDisplay_);
    if (columnFields_.empty()) columnFields_.push_back(lookupField_);
  }
  setColumnCount(static_cast<int>(columnFields_.size()));
  QStringList titles;
  TDataSet* dataSet = gridLink_->Active() ? gridLink_->DataSet() : nullptr;
  for (const std::string& name : columnFields_) {
    TField* field = dataSet != nullptr ? dataSet->FindField(name) : nullptr;
    titles << ToQString(field != nullptr ? field->DisplayLabel() : name);
  }
  setHorizontalHeaderLabels(titles);
  SizeColumns();
}

void TDBLUPlusList::SizeColumns() {
  const int count = columnCount();
  if (count == 0) return;
  TDataSet* dataSet = gridLink_->Active() ? gridLink_->DataSet() : nullptr;
  const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  for (int c = 0; c < count; ++c) {
    TField* field = dataSet != nullptr ? dataSet->FindField(columnFields_.at(c)) : nullptr;
    // A field of display width 10 with a digit width of 7 pixels gets 74; a name without a field
    // gets 64.
    setColumnWidth(c, field != nullptr ? field->DisplayWidth() * charWidth + 4 : 64);
  }
  // The last column takes what the others leave of the client width.
  int sum = 0;
  for (int c = 0; c + 1 < count; ++c) sum += columnWidth(c) + (options_.Contains(loColLines) ? 1 : 0);
  const int client = viewport()->width();
  // With a client width of 200, other columns totalling 120 leave 80 for the last one. At 190 the
  // test 190 < 185 fails and it keeps its own width, partly out of view.
  if (count == 1 || sum < client - 15) setColumnWidth(count - 1, client - sum);
}

int TDBLUPlusList::DefaultRowHeight() const {
  return fontMetrics().height() + 4;
}

void TDBLUPlusList::SetVisibleRows(int value) {
  visibleRows_ = std::max(1, value);
  gridLink_->SetBufferCount(visibleRows_);
  Refill();
}

// The result equals titleOffset_ both for an inactive link and for the first buffered record;
// SetValue and SetDisplayValue rely on this to tell when a repeated value must still be looked up.
int TDBLUPlusList::CurrentRow() const {
  if (!gridLink_->Active()) return titleOffset_;
  return gridLink_->ActiveRecord() + titleOffset_;
}

int TDBLUPlusList::DataRowCount() const {
  return gridLink_->Active() ? gridLink_->RecordCount() : 0;
}

std::string TDBLUPlusList::CellText(int DataRow, int Column) const {
  if (!gridLink_->Active() || Column < 0 || Column >= ColumnCount()) return {};
  TField* field = gridLink_->DataSet()->FindField(columnFields_.at(Column));
  if (field == nullptr || DataRow < 0 || DataRow >= gridLink_->RecordCount()) return {};
  // A field reads from the link's active record, so that is switched to the wanted row for the
  // read and then put back; the current record must not appear changed to the caller.
  const int saved = gridLink_->ActiveRecord();
  gridLink_->SetActiveRecord(DataRow);
  std::string text = field->DisplayText();
  gridLink_->SetActiveRecord(saved);
  return text;
}

void TDBLUPlusList::ComputeHilite() {
  hiliteRow_ = -1;
  if (!gridLink_->Active() || valueField_ == nullptr) return;
  // During a mouse press or a navigation key the highlight follows the current record, because
  // value_ still holds the previous choice until ListClick runs. Otherwise the first buffered row
  // whose lookup field equals value_ is marked, or none (-1).
  if (CanEdit() && (tracking_ || inKeyDown_)) {
    hiliteRow_ = gridLink_->ActiveRecord();
    return;
  }
  const int saved = gridLink_->ActiveRecord();
  for (int row = 0; row < gridLink_->RecordCount() && hiliteRow_ < 0; ++row) {
    gridLink_->SetActiveRecord(row);
    if (valueField_->AsString() == value_) hiliteRow_ = row;
  }
  gridLink_->SetActiveRecord(saved);
}

void TDBLUPlusList::Refill() {
  // Reading records or changing the grid can lead back here through the link. The Reset object
  // clears the flag even when an exception leaves the method.
  if (refilling_) return;
  refilling_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{refilling_};
  const int rows = DataRowCount();
  setRowCount(visibleRows_);
  // Every move of the lookup table refills each list over it, and a form
  // holds many closed drop-downs over one table (the account combos over
  // the chart): a hidden drop-down's cells are filled when it is shown.
  cellsStale_ = !fillCellsWhileHidden_ && !isVisible();
  for (int r = 0; r < visibleRows_; ++r) {
    setRowHeight(r, DefaultRowHeight());
    for (int c = 0; c < ColumnCount() && !cellsStale_; ++c) {
      const QString text = r < rows ? ToQString(CellText(r, c)) : QString();
      QTableWidgetItem* cell = item(r, c);
      if (cell == nullptr) {
        setItem(r, c, new QTableWidgetItem(text));
      } else if (cell->text() != text) {
        cell->setText(text);
      }
    }
  }
  // Done for a hidden list as well, since CanGridAcceptKey uses hiliteRow_ to decide where a key
  // starts from.
  ComputeHilite();
  clearSelection();
  if (hiliteRow_ >= 0) selectRow(hiliteRow_);
}

void TDBLUPlusList::LinkActive(bool Active) {
  if (Active && LookupTable() == nullptr) throw EInvalidOperation(SNotTable);
  UpdateColumns();
  SetValue("");
  DataChange();
  Refill();
}

void TDBLUPlusList::DataChange() {
  TField* field = fieldLink_.Field();
  const bool loading = ComponentState().Contains(csLoading);
  SetValue(field != nullptr && !loading ? field->AsString() : std::string());
}

void TDBLUPlusList::SetValue(const std::string& NewValue) {
  if (gridLink_->Active() && fieldLink_.Active()) {
    CheckDuplicate(fieldLink_.DataSource(), gridLink_->DataSource());
  }
  // An unchanged value is skipped unless the table stands on its first buffered row, where the
  // lookup runs again.
  if ((value_ == NewValue && CurrentRow() != titleOffset_) || !gridLink_->Active() ||
      valueField_ == nullptr) {
    return;
  }
  value_ = NewValue;
  hiliteRow_ = -1;
  DoLookup();
  // A found record supplies its display text. When one field serves as both, the value is its own
  // display text even if no record was found; otherwise an unfound value shows as empty.
  if (foundValue_ && valueField_ != displayField_) {
    displayValue_ = displayField_->AsString();
  } else if (valueField_ == displayField_) {
    displayValue_ = value_;
  } else {
    displayValue_.clear();
  }
  Refill();
}

void TDBLUPlusList::DoLookup() {
  foundValue_ = false;
  // An empty value or a visible list leaves foundValue_ false and the table where it is.
  if (value_.empty() || Visible()) return;
  // A handler replaces the key search entirely, including the index check.
  if (OnTranslate) {
    OnTranslate(this, foundValue_);
    return;
  }
  TCTable* table = LookupTable();
  if (table == nullptr) return;
  // The key search fills index fields from the first one on, so the lookup field must lead the
  // index. With a master the leading parts come from there, and the test is left out.
  if (table->IndexFieldCount() > 0 &&
      !SameText(table->IndexFields(0)->FieldName(), lookupField_) &&
      table->MasterSource() == nullptr) {
    throw EInvalidOperation("LookupIndexError " + lookupField_);
  }
  // In the key state, field assignments fill the search key instead of the record. The order
  // matters: SetKey, master parts, lookup value, number of parts, GotoKey. With MasterFields "A;B"
  // KeyCount becomes 3, two master parts and the lookup field.
  if (table->State() != dsSetKey) table->SetKey();
  SetMasterKeyParts(*table, KeyCount);
  table->FieldByName(lookupField_)->SetAsString(value_);
  if (KeyCount > 0) table->SetKeyFieldCount(KeyCount);
  foundValue_ = table->GotoKey();
  if (!foundValue_) table->First();
}

void TDBLUPlusList::SetDisplayValue(const std::string& NewValue) {
  if (displayValue_ == NewValue && CurrentRow() != titleOffset_) return;
  // With a search handler set, the text is taken as it is and no key search runs here.
  if (OnSearchKeyPress) {
    displayValue_ = NewValue;
  } else {
    foundValue_ = false;
    if (gridLink_->Active() && displayField_ != nullptr) {
      hiliteRow_ = -1;
      if (TCTable* table = LookupTable()) {
        table->SetKey();
        SetMasterKeyParts(*table, KeyCount);
        // The table is in key state, so this sets the search key and leaves the record's own
        // display field alone.
        displayField_->SetAsString(NewValue);
        if (KeyCount > 0) table->SetKeyFieldCount(KeyCount);
        foundValue_ = table->GotoKey();
      }
    }
    displayValue_ = NewValue;
  }
  if (valueField_ == displayField_) {
    value_ = displayValue_;
  } else if (!foundValue_) {
    // A text without a record clears both members, so the list does not hold a display text that
    // has no value behind it.
    displayValue_.clear();
    value_.clear();
  } else {
    value_ = valueField_->AsString();
  }
  Refill();
}

bool TDBLUPlusList::CanEdit() {
  // A list without a data source can always change its choice; a bound one needs its link to be in
  // edit state.
  return fieldLink_.DataSource() == nullptr || fieldLink_.Editing();
}

void TDBLUPlusList::ListClick() {
  if (CanEdit() && displayField_ != nullptr) {
    // Marks the link as changed, so that a later UpdateRecord has something to write. OnClick
    // below fires even if editing is not possible.
    if (fieldLink_.Editing()) fieldLink_.Modified();
    displayValue_ = displayField_->AsString();
    value_ = valueField_ == displayField_ ? displayValue_ : valueField_->AsString();
  }
  if (OnClick) OnClick(this);
}

// Decides whether a key may go on to move the table, and first puts the table where the move
// should start. False means the key is used up.
bool TDBLUPlusList::CanGridAcceptKey(Word Key) {
  if (Key == VK_INSERT) return false;
  if (!IsNavigationKey(Key)) return true;
  fieldLink_.Edit();
  if (IsArrowKey(Key) && !CanEdit()) return false;
  if (!gridLink_->Active()) return true;
  TDataSet* dataSet = gridLink_->DataSet();
  if (hiliteRow_ >= 0 && hiliteRow_ != gridLink_->ActiveRecord()) {
    // The user sees the highlighted row as the starting point, so the table goes there first:
    // highlight in row 4 and active record 1 give MoveBy(3), and the key then moves on from row 4.
    dataSet->MoveBy(hiliteRow_ - gridLink_->ActiveRecord());
    return true;
  }
  if (hiliteRow_ >= 0) return true;
  if (foundValue_) {
    DoLookup();
    return true;
  }
  // With nothing highlighted or found, the first navigation key just selects the first record, so
  // false keeps the caller from moving past it.
  dataSet->First();
  if (OnKeyDown) {
    Word none = 0;
    OnKeyDown(this, none, {});
  }
  Refill();
  ListClick();
  return false;
}

void TDBLUPlusList::ListKeyDown(Word& Key, TShiftState Shift) {
  if (!IsNavigationKey(Key) && Key != VK_INSERT) return;
  if (!CanGridAcceptKey(Key) || !gridLink_->Active()) {
    Key = 0;
    return;
  }
  TDataSet* dataSet = gridLink_->DataSet();
  const bool wasInKeyDown = inKeyDown_;
  // Makes ComputeHilite follow the current record during the move. The previous state is restored
  // on exit, also after an exception, so nested calls do not switch it off early.
  inKeyDown_ = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{inKeyDown_, wasInKeyDown};
  switch (Key) {
    case VK_UP:
      dataSet->Prior();
      break;
    case VK_DOWN:
      dataSet->Next();
      break;
    case VK_PRIOR:
      dataSet->MoveBy(-visibleRows_);
      break;
    case VK_NEXT:
      dataSet->MoveBy(visibleRows_);
      break;
    case VK_HOME:
      dataSet->First();
      break;
    case VK_END:
      dataSet->Last();
      break;
    default:
      break;
  }
  Refill();
  // Left and right are used up without choosing a record.
  if (Key != VK_LEFT && Key != VK_RIGHT && CanEdit()) ListClick();
  Key = 0;
  (void)Shift;
}

void TDBLUPlusList::KeyDown(Word& Key, TShiftState Shift) {
  // The inherited handling comes first and may set Key to 0, in which case the list does not act
  // on it.
  TWinControlT<QTableWidget>::KeyDown(Key, Shift);
  if (Key != 0) ListKeyDown(Key, Shift);
}

void TDBLUPlusList::KeyPress(char& Key) {
  TWinControlT<QTableWidget>::KeyPress(Key);
  if (Key == 27) {
    fieldLink_.Reset();
    Key = 0;
  }
}

int TDBLUPlusList::RowAt(int y) const {
  const int row = rowAt(y);
  return row < 0 ? -1 : row;
}

bool TDBLUPlusList::HandleEvent(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Cells that Refill skipped while the list was hidden are filled now.
  if (watched == this && type == QEvent::Show && cellsStale_) Refill();
  const bool isMouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
  if (watched == viewport() && isMouse) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
      case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton) break;
        if (TabStop() && CanFocus() && focusPolicy() != Qt::NoFocus) {
          setFocus(Qt::MouseFocusReason);
          // Focus may be refused, for instance when the control being left cannot store its value;
          // the click then must not change the selection.
          if (!hasFocus()) return true;
        }
        const int row = RowAt(mouse->position().toPoint().y());
        if (row >= 0 && row < DataRowCount() && gridLink_->Active() && displayField_ != nullptr) {
          MousePressed();
          // Editing starts before the move, and tracking_ is set before it too: ComputeHilite
          // needs both to highlight the clicked record instead of the old value_.
          fieldLink_.Edit();
          tracking_ = true;
          // Rows are relative to the buffer, so a click on row 5 with active record 2 moves by 3.
          gridLink_->DataSet()->MoveBy(row - gridLink_->ActiveRecord());
          Refill();
        }
        if (OnMouseDown) {
          const QPoint p = mouse->position().toPoint();
          OnMouseDown(this, mbLeft, ShiftFromQt(mouse->modifiers(), mouse->buttons()), p.x(), p.y());
        }
        return true;
      }
      case QEvent::MouseButtonRelease:
        // A release counts when the press landed on a data row; others go to the inherited
        // handling.
        if (mouse->button() == Qt::LeftButton && tracking_) {
          tracking_ = false;
          MouseReleased();
          return true;
        }
        break;
      case QEvent::MouseButtonDblClick:
        if (OnDblClick) OnDblClick(this);
        return true;
      default:
        break;
    }
  }
  return TWinControlT<QTableWidget>::HandleEvent(watched, event);
}

void TDBLUPlusList::Resized() {
  TWinControlT<QTableWidget>::Resized();
  SizeColumns();
}

void TDBLUPlusList::DoEnter() {
  TWinControlT<QTableWidget>::DoEnter();
  viewport()->update();
}

void TDBLUPlusList::DoExit() {
  try {
    // Leaving the list writes value_ through OnUpdateData. If that fails, focus comes back and the
    // exception goes on, so the inherited exit handling does not run with an unsaved value.
    fieldLink_.UpdateRecord();
  } catch (...) {
    setFocus();
    throw;
  }
  viewport()->update();
  TWinControlT<QTableWidget>::DoExit();
}

// ---- TPopupGrid --------------------------------------------------------------------------

TPopupGrid::TPopupGrid(TDBLookupComboPlus* AOwner) : TDBLUPlusList(AOwner), combo_(AOwner) {
  // The popup stays out of the tab order and does not take focus when clicked or shown, so typing
  // can continue in the combo box.
  SetTabStop(false);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  fillCellsWhileHidden_ = false;
}

bool TPopupGrid::CanEdit() {
  // The list's own fieldLink_ is not consulted here: the combo box holds the data source, so its
  // link decides.
  return combo_->DataSource() == nullptr || combo_->FieldLink().Editing();
}

void TPopupGrid::LinkActive(bool Active) {
  if (Active && LookupTable() == nullptr) throw EInvalidOperation(SNotTable);
  // Raises for an unknown lookup field; the inherited method resolves the names without raising.
  if (ValueField() == nullptr) InitFields(true);
  TDBLUPlusList::LinkActive(Active);
  // The combo box refreshes last, when the list has its columns and fields again.
  combo_->DataChange();
}

void TPopupGrid::MousePressed() {
  combo_->FieldLink().Edit();
}

void TPopupGrid::MouseReleased() {
  TDBLUPlusList::MouseReleased();
  combo_->CloseUp();
}

}  // namespace norvik
