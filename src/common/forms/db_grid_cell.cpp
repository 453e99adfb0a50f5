/*
 * Extends the data grid with columns built from text lists, in-cell editors, check marks, column
 * moves by key and sorting by a title click. upSetupGrid comes first: it opens the table, turns
 * the lists into columns and prepares the pick and lookup lists. From then on ColEnter and ColExit
 * open and close the memo or lookup editor for the current field and raise the row and cell
 * events. They depend on flags left by others: gsRowChange from row moves and focus changes,
 * movedByKey_ and movedByUpDown_ from the key handlers. The switches are kept as digits of the
 * control's Tag.
 */
#include "common/forms/db_grid_cell.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "common/forms/system_helpers.h"
#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/string_list.h"
#include "platform/data/dataset.h"
#include "platform/data/fields.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

bool IsMemoLike(const TField* field) {
  if (field == nullptr) return false;
  const TFieldType type = field->DataType();
  return type == ftBlob || type == ftMemo || type == ftTypedBinary;
}

bool IsAmount(const TField* field) {
  return field != nullptr && (field->DataType() == ftFloat || field->DataType() == ftCurrency);
}


// Puts a table that was editing back into edit when the scope ends, also
// when the work in between failed.
class TReEditGuard {
 public:
  TReEditGuard(TDataSet* dataSet, bool reEdit) : dataSet_(dataSet), reEdit_(reEdit) {}
  ~TReEditGuard() {
    // Edit is called just from browse, so a table that is still editing, or was closed by a
    // failure, is left alone. The catch is needed as well because a destructor that throws ends
    // the program.
    if (!reEdit_ || dataSet_->State() != dsBrowse) return;
    try {
      dataSet_->Edit();
    } catch (...) {
      // The error that ended the work is the one the user sees.
    }
  }
  TReEditGuard(const TReEditGuard&) = delete;
  TReEditGuard& operator=(const TReEditGuard&) = delete;

 private:
  TDataSet* dataSet_;
  bool reEdit_;
};

}  // namespace

bool DataSetEditing(const TDataSet* DataSet) {
  return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

TDBGridCell::TDBGridCell(TComponent* AOwner) : TDBGrid(AOwner) {
  // Rows are not ruled until a form asks for row lines.
  SetOption(dgRowLines, false);
}

TDBGridCell::~TDBGridCell() = default;

// ---- Set-up ------------------------------------------------------------------------------

void TDBGridCell::SetrSetupGrid(bool Value) {
  // True marks the set-up as done, so upSetupGrid then builds nothing; false drops the lists and
  // lets the next upSetupGrid build anew.
  if (Value == rSetupGrid_) return;
  rSetupGrid_ = Value;
  setupDone_ = Value;
  if (Value) return;
  lists_.Clear();
  if (LookupEditorVisible()) upHideLookupComboPlus();
}

void TDBGridCell::upSetupGrid() {
  if (DataSource() == nullptr) {
    ShowMessage("For developer only: Please assign datasource to grid... " + Name());
    return;
  }
  TDataSet* dataSet = DataSet();
  // The table is opened before the done test, so a repeated call reopens a closed table without
  // rebuilding the columns.
  if (dataSet != nullptr && !dataSet->Active()) dataSet->Open();
  if (setupDone_) return;
  // Set before the handler runs, so a handler that calls upSetupGrid again does not start a second
  // build. The list texts are read after it and so include its changes.
  setupDone_ = true;
  rSetupGrid_ = true;
  if (OnGetProperty) OnGetProperty(this);
  const bool stretchOnly = rStretch && !Trim(rStretchField).empty();
  // Three cases: rUseColumns keeps the form's columns; field texts, ready lists or no stretch
  // field rebuild them; a stretch field on its own just adjusts the columns there are.
  if (rUseColumns) {
    if (stretchOnly) upStretchColumn(rStretchField);
  } else if (!Trim(r_Fields).empty() || !lists_.Fields.empty() || !stretchOnly) {
    Columns().Clear();
    upSetupFieldLists();
  } else {
    upStretchColumn(rStretchField);
  }
  if (useModifiedGrids_) HookValidation();
  if (!Trim(rLkup_Field).empty()) upSetLookupPickLists();
  if (!Trim(rPickField).empty() && !Trim(rPickData).empty()) upSetPickLists();
  if (!Trim(rLkupPlusField).empty()) upInitializeLookupComboPlus();
  if (FixedCols() != rFixedColsCount) SetFixedCols(rFixedColsCount);
  columnEntered_ = false;
}

void TDBGridCell::upSetupFieldLists() {
  try {
    TDataSet* dataSet = DataSet();
    if (dataSet == nullptr || !dataSet->Active()) return;
    std::vector<TGridFieldInfo> fields;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
      TField* field = dataSet->Fields()[i];
      fields.push_back({field->FieldName(), field->DataType(), field->Size()});
    }
    std::vector<std::string> messages;
    const TGridListTexts texts{r_Fields, r_Displays, r_Types, r_Sizes, r_Attrs, rDefaultSize};
    const TFieldListsResult result = upBuildFieldLists(lists_, texts, fields, messages);
    for (const auto& message : messages) ShowMessage(message);
    if (result == TFieldListsResult::Columns) upDisplayColumns();
  } catch (const EAbort&) {
    // A silent abort must keep travelling; other standard errors become one message and the set-up
    // goes on.
    throw;
  } catch (const std::exception&) {
    ShowMessage("For developer only: upSetupFieldLists error...");
  }
}

// Makes one column for each listed field that is not hidden, in list order. Attributes are words
// looked for anywhere in the uppercased text, so "read,center" gives a read-only, centred column.
// The lists may differ in length: a missing caption falls back to the field name, and a missing
// type or size to an empty text or 0.
void TDBGridCell::upDisplayColumns() {
  if (lists_.Fields.empty()) return;
  const double cw = ufCharWidth(rScaleFactor);
  Columns().Clear();
  for (size_t j = 0; j < lists_.Fields.size(); ++j) {
    const std::string attr = UpperCase(j < lists_.Attrs.size() ? lists_.Attrs[j] : "");
    if (attr.find("HIDE") != std::string::npos || attr.find("NONE") != std::string::npos) continue;
    const TFieldType type =
        ufFieldTypeOfText(j < lists_.Types.size() ? Trim(lists_.Types[j]) : std::string());
    TColumn* column = Columns().Add();
    column->SetFieldName(lists_.Fields[j]);
    if (attr.find("ELLIPSIS") != std::string::npos) column->SetButtonStyle(cbsEllipsis);
    if (attr.find("READ") != std::string::npos) {
      column->SetReadOnly(true);
      column->SetTitleFontColor(rColorReadOnly);
    } else {
      column->SetTitleFontColor(rColorHeaderFont);
      const bool date = type == ftDate || type == ftDateTime;
      const bool amount = type == ftFloat || type == ftCurrency;
      // An ellipsis button goes to date and amount columns whose pop-up is switched on; read-only
      // columns skip this branch.
      if ((rShowCalendar && date) || (rShowCalculator && amount)) {
        column->SetButtonStyle(cbsEllipsis);
      }
    }
    std::string caption = j < lists_.Displays.size() ? lists_.Displays[j] : lists_.Fields[j];
    const bool center = attr.find("CENTER") != std::string::npos;
    if (!rAlignGridHeader) {
      column->SetTitleAlignment(taCenter);
    } else if (center) {
      column->SetTitleAlignment(taCenter);
    } else if (type == ftFloat || type == ftCurrency) {
      column->SetTitleAlignment(taRightJustify);
      // The space keeps a right-aligned caption off the column's edge.
      caption += " ";
    } else {
      column->SetTitleAlignment(taLeftJustify);
    }
    column->SetTitleCaption(caption);
    // Messages about the field name it as its column does.
    if (TField* field = DataSet() == nullptr ? nullptr : DataSet()->FindField(lists_.Fields[j])) {
      // A label that differs from the field name was set elsewhere and is kept.
      if (field->DisplayLabel() == field->FieldName() && !Trim(caption).empty()) field->SetDisplayLabel(Trim(caption));
    }
    if (center) column->SetAlignment(taCenter);
    // A count set by the form wins; the attribute fixes one column at most.
    if (rFixedColsCount == 0 && attr.find("FIXCOLUMN") != std::string::npos) rFixedColsCount = 1;
    int size = 0;
    if (j < lists_.Sizes.size()) size = std::atoi(lists_.Sizes[j].c_str());
    // With a character width of 7.5, size 3 gives 22.5 and so 22, halves going to the even number.
    // A size text that is no number counts as 0.
    column->SetWidth(ufRoundHalfEven(cw * size));
    // With several STRETCH fields the last one counts; the stretch itself waits until all columns
    // exist.
    if (attr.find("STRETCH") != std::string::npos) rStretchField = lists_.Fields[j];
  }
  SetOption(dgIndicator, false);
  SetOption(dgColumnResize, false);
  SetOption(dgAlwaysShowEditor, !rSelectAll);
  SetFixedCols(rFixedColsCount);
  if (rStretch) upStretchColumn(rStretchField);
}

void TDBGridCell::upStretchColumn(const std::string& pField) {
  const double cw = ufCharWidth(rScaleFactor);
  // The room for columns: a 400 pixel grid with a frame, no scroll bar and rAdjustWidth 10 leaves
  // 400 - 4 - 10 = 386.
  int free = width();
  if (rVerticalScroll_) free -= style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (frameShape() != QFrame::NoFrame) free -= 4;
  free -= rAdjustWidth;
  const auto columns = VisibleColumns();
  std::vector<TStretchColumn> widths;
  for (TColumn* column : columns) {
    widths.push_back({column->FieldName(), column->Width(),
                      static_cast<int>(Trim(column->Title().Caption).size())});
  }
  upStretchWidths(widths, pField, free, cw);
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i]->Width() != widths[i].Width) columns[i]->SetWidth(widths[i].Width);
  }
}

// ---- Switch word -------------------------------------------------------------------------

bool TDBGridCell::ufGetTag(Word pPos) const {
  if (!ufValidTagPos(pPos)) {
    ShowMessage("For developer only: ufGetTag Parameter error...");
    return false;
  }
  return ufTagDigit(Tag(), pPos);
}

// Despite its name it changes nothing: it returns the tag with the digit set, and the caller
// stores it with SetTag. A bad position returns the tag as it is.
int TDBGridCell::ufSetTag(Word pPos, bool pValue) const {
  if (!ufValidTagPos(pPos)) {
    ShowMessage("For developer only: ufSetTag Parameter error...");
    return static_cast<int>(Tag());
  }
  return static_cast<int>(ufTagWithDigit(Tag(), pPos, pValue));
}

void TDBGridCell::SetrUseModifiedGrids(bool Value) {
  useModifiedGrids_ = Value;
  if (Value) {
    // Each result is stored before the next call, because ufSetTag starts from the current Tag.
    SetTag(ufSetTag(gsModifiedGrid, true));
    SetTag(ufSetTag(gsExtendLines, useExtendLines_));
    SetTag(ufSetTag(gsAllowInsert, allowInsert_));
  } else {
    // The digits are cleared but useExtendLines_ and allowInsert_ keep their values, so switching
    // on again restores both.
    for (Word pos : {gsModifiedGrid, gsExtendLines, gsAllowInsert, gsRowChange}) {
      SetTag(ufSetTag(pos, false));
    }
  }
  Invalidate();
}

void TDBGridCell::SetrUseExtendLines(bool Value) {
  useExtendLines_ = Value;
  SetTag(ufSetTag(gsExtendLines, useExtendLines_ && useModifiedGrids_));
  if (useExtendLines_ && useModifiedGrids_ && rRowLines()) SetrRowLines(false);
  Invalidate();
}

void TDBGridCell::SetrAllowInsert(bool Value) {
  allowInsert_ = Value;
  if (Value) SetOption(dgEditing, true);
  // The key handling reads allowInsert_ itself, so it can append rows without modified grids; the
  // digit is set just with them.
  SetTag(ufSetTag(gsAllowInsert, allowInsert_ && useModifiedGrids_));
  Invalidate();
}

void TDBGridCell::SetrRowLines(bool Value) {
  SetOption(dgRowLines, Value);
  Invalidate();
}

void TDBGridCell::SetrVerticalScroll(bool Value) {
  rVerticalScroll_ = Value;
  SetScrollBarShown(Value);
}

void TDBGridCell::SetOption(TDBGridOption option, bool on) {
  TDBGridOptions options = Options();
  if (on == options.Contains(option)) return;
  if (on) {
    options.Include(option);
  } else {
    options.Exclude(option);
  }
  SetOptions(options);
}

// ---- Row and cell events -----------------------------------------------------------------

void TDBGridCell::DoRowEnter() {
  if (OnRowEnter) OnRowEnter(this);
}

void TDBGridCell::DoRowExit() {
  if (OnRowExit) OnRowExit(this);
}

void TDBGridCell::DoCellEnter() {
  if (OnCellEnter) OnCellEnter(this);
}

void TDBGridCell::DoCellExit() {
  if (OnCellExit) OnCellExit(this);
}

bool TDBGridCell::IsTagField(const TField* field) const {
  return field != nullptr && !Trim(rTagField).empty() &&
         SameText(field->FieldName(), Trim(rTagField));
}

bool TDBGridCell::IsLookupDataField(const std::string& name) const {
  // Without rLkupPlusDataField no field counts, whatever lkGridFields_ holds.
  return !Trim(rLkupPlusDataField).empty() &&
         (ufInGridList(lkGridFields_, name) || SameText(Trim(rLkupPlusDataField), name));
}

bool TDBGridCell::IsValidateField(const std::string& name) const {
  return ufInGridList(validateFields_, name);
}

// Arrival in a cell. A lookup editor left over from the last cell is hidden first, then the field
// decides what opens: check mark before memo before lookup. The row event comes before the cell
// event, the reverse of ColExit, so handlers see row enter, cell enter, cell exit, row exit.
void TDBGridCell::ColEnter() {
  if (DataSource() == nullptr) {
    TDBGrid::ColEnter();
    return;
  }
  if (LookupEditorVisible()) {
    lookup_->Control()->Hide();
    lookupVisible_ = false;
  }
  columnEntered_ = true;
  TField* field = SelectedField();
  const std::string name = field != nullptr ? field->FieldName() : std::string();
  if (IsTagField(field)) {
    // Editing goes off so that Space toggles the mark instead of typing into the cell; ColExit
    // turns it on again. editorActive_ also keeps DoExit from raising exit events for this cell.
    SetOption(dgEditing, false);
    editorActive_ = true;
    SetEditorMode(false);
  } else if (rShowMemo && IsMemoLike(field)) {
    upShowMemo(name);
  } else if (field != nullptr && IsLookupDataField(name)) {
    SetOption(dgCancelOnExit, false);
    upShowLookupComboPlus(name);
  } else if (validateFields_.empty() && LookupEditorVisible()) {
    lookup_->Control()->Hide();
    lookupVisible_ = false;
    editorActive_ = false;
    SetOption(dgCancelOnExit, true);
  }
  if (Switch(gsRowChange)) {
    DoRowEnter();
    SetSwitch(gsRowChange, false);
  }
  DoCellEnter();
  if (Options().Contains(dgRowSelect)) return;
  // Without rColAsCell the inherited event fires when the field changes, so walking down one
  // column raises it once.
  if (rColAsCell) {
    TDBGrid::ColEnter();
  } else if (field != nullptr && !SameText(name, lastFieldName_)) {
    lastFieldName_ = name;
    TDBGrid::ColEnter();
  }
}

void TDBGridCell::ColExit() {
  if (DataSource() == nullptr) {
    TDBGrid::ColExit();
    return;
  }
  // Each ColEnter allows one exit, so a repeated call raises no second set of events.
  if (!columnEntered_) return;
  columnEntered_ = false;
  if (TField* field = SelectedField()) {
    const std::string name = field->FieldName();
    if (IsTagField(field)) {
      editorActive_ = false;
      SetOption(dgEditing, true);
    } else if (!IsValidateField(name)) {
      if (memo_ != nullptr && memo_->isVisible()) {
        if (upCloseMemo(true)) editorActive_ = false;
      } else if (LookupEditorVisible()) {
        lookup_->Control()->Hide();
        lookupVisible_ = false;
        editorActive_ = false;
        SetOption(dgCancelOnExit, true);
      } else if (!Trim(rPickField).empty() && !Trim(rPickData).empty() &&
                 rPickField.find(name) != std::string::npos) {
        upUpdatePickList(UpperCase(name));
      }
    }
  }
  // With rColAsCell the inherited exit fires for every cell. Otherwise a key move raises it just
  // when it was sideways, as KeyDown sets movedByUpDown_ for Up and Down, and any other move when
  // the column differs from lastColumn_.
  if (rColAsCell) {
    TDBGrid::ColExit();
  } else if (movedByKey_) {
    movedByKey_ = false;
    if (!movedByUpDown_) {
      movedByUpDown_ = true;
      TDBGrid::ColExit();
    }
  } else if (SelectedIndex() != lastColumn_) {
    lastColumn_ = SelectedIndex();
    TDBGrid::ColExit();
  }
  DoCellExit();
  if (Switch(gsRowChange)) {
    DoRowExit();
    SetSwitch(gsRowChange, false);
  }
}

void TDBGridCell::DoEnter() {
  TDBGrid::DoEnter();
  if (DataSource() == nullptr) return;
  TField* field = SelectedField();
  SetOption(dgEditing, !IsTagField(field));
  if (lookup_ != nullptr && !LookupEditorVisible() && field != nullptr &&
      IsLookupDataField(field->FieldName())) {
    SetOption(dgCancelOnExit, false);
    upShowLookupComboPlus(field->FieldName());
  }
  // The counterpart of the exit raised in DoExit: leftGrid_ is set there, and the row switch makes
  // ColEnter raise row enter as well.
  if (leftGrid_ && !editorActive_) {
    lastColumn_ = -1;
    SetSwitch(gsRowChange, true);
    ColEnter();
    leftGrid_ = false;
  }
}

void TDBGridCell::DoExit() {
  TDBGrid::DoExit();
  if (DataSource() == nullptr) return;
  if (LookupEditorVisible()) {
    QWidget* next = QApplication::focusWidget();
    TControl* control = lookup_->Control();
    // Focus inside the lookup control is still part of the cell, so the editor stays; it is hidden
    // when the focus went elsewhere or to no widget.
    if (next == nullptr || (next != control->Widget() && !control->Widget()->isAncestorOf(next))) {
      upHideLookupComboPlus();
    }
  }
  if (rFireColExit && !editorActive_) {
    // -1 matches no column, so ColExit does not take this for a cell already left. The switch adds
    // the row exit.
    lastColumn_ = -1;
    SetSwitch(gsRowChange, true);
    ColExit();
    leftGrid_ = true;
  }
}

// ---- Keys -------------------------------------------------------------------------------------

bool TDBGridCell::AtLastColumn() const {
  return SelectedIndex() == static_cast<int>(VisibleColumns().size()) - 1;
}

void TDBGridCell::FocusNextControl() {
  QWidget::focusNextPrevChild(true);
}

void TDBGridCell::KeyDown(Word& Key, TShiftState Shift) {
  TDataSet* dataSet = DataSet();
  if (DataSource() == nullptr || dataSet == nullptr) {
    TDBGrid::KeyDown(Key, Shift);
    return;
  }
  // Set before any move, as the ColExit that the move causes reads them.
  movedByKey_ = true;
  movedByUpDown_ = Key == VK_UP || Key == VK_DOWN;
  if (Key == VK_TAB && Shift == TShiftState{ssShift}) {
    Key = 0;
    upMoveColumn(-1);
    return;
  }
  if (Key == VK_TAB && Shift.Empty() && !allowInsert_ && AtLastColumn()) {
    // The grid handles the key first; Eof afterwards shows that there was no further row, and the
    // focus then leaves.
    TDBGrid::KeyDown(Key, Shift);
    if (dataSet->Active() && dataSet->Eof()) {
      Key = 0;
      FocusNextControl();
    }
    return;
  }
  if (Key == VK_DOWN && Shift.Empty()) {
    TDBGrid::KeyDown(Key, Shift);
    if (!allowInsert_ && dataSet->Active() && dataSet->Eof() && rExitGridAtLast) {
      FocusNextControl();
    }
    return;
  }
  TDBGrid::KeyDown(Key, Shift);
}

void TDBGridCell::KeyPress(char& Key) {
  movedByKey_ = true;
  TDBGrid::KeyPress(Key);
  if (Key == 0 || DataSource() == nullptr) return;
  TField* field = SelectedField();
  const auto code = static_cast<unsigned char>(Key);
  // Control characters below 32, such as Backspace, pass. The unsigned cast keeps bytes above 127
  // from turning negative and slipping past that test.
  if (IsAmount(field) && code >= 32) {
    const char separator = DataSet()->FormatSettings().DecimalSeparator;
    const bool allowed = (Key >= '0' && Key <= '9') || Key == '+' || Key == ',' || Key == '-' ||
                         Key == '.' || Key == separator;
    if (!allowed) {
      upBeep();
      Key = 0;
      return;
    }
  }
  if (Key == '\r') {
    // Enter moves like Tab.
    Key = 0;
    Word tab = VK_TAB;
    KeyDown(tab, {});
    return;
  }
  if (Key != '\t' && field != nullptr && LookupEditorVisible() &&
      SameText(Trim(rLkupPlusDataField), field->FieldName())) {
    QWidget* target = lookup_->Control()->Widget();
    // The typed character is handed on as a key press. Setting the focus may land on a child of
    // the control, so the event goes to the widget that has the focus now. Clearing Key keeps the
    // grid from using it too.
    target->setFocus();
    const QString text = QString::fromLatin1(&Key, 1);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                   : target,
                            &press);
    Key = 0;
  }
}

void TDBGridCell::KeyUp(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE && IsTagField(SelectedField())) upToggleTag();
  if (Key == VK_TAB && fromCombo_) {
    fromCombo_ = false;
    Word tab = VK_TAB;
    KeyDown(tab, {});
  }
  TField* field = SelectedField();
  const bool lookupKey = Key == VK_F4 || (Shift.Contains(ssCtrl) && Key == 0x6C);
  if (lookupKey && lookup_ != nullptr && field != nullptr && IsLookupDataField(field->FieldName())) {
    Key = 0;
    Shift.Exclude(ssCtrl);
    if (LookupEditorVisible()) lookup_->Control()->Hide();
    // The editor is closed and opened afresh, then the field's text is replayed as key presses, so
    // the lookup starts from the current value; an empty field sends "a".
    lookupVisible_ = false;
    upShowLookupComboPlus(field->FieldName());
    if (LookupEditorVisible()) {
      std::string text = field->Text();
      if (text.empty()) text = "a";
      QWidget* target = lookup_->Control()->Widget();
      target->setFocus();
      for (char ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(&ch, 1));
        QApplication::sendEvent(QApplication::focusWidget() != nullptr
                                    ? QApplication::focusWidget()
                                    : target,
                                &press);
      }
    }
  }
  TDBGrid::KeyUp(Key, Shift);
}

// ---- Column moves -------------------------------------------------------------------------------

bool TDBGridCell::SelectEditableColumn(int from, int step) {
  const auto columns = VisibleColumns();
  const int first = FirstSelectable();
  // A start left of the first selectable column is raised to it. With first 1, from 4 and step -1
  // the columns tried are 4, 3, 2, 1; false means that all those tried were read-only.
  for (int i = std::max(from, first); i >= first && i < static_cast<int>(columns.size());
       i += step) {
    if (!columns[i]->ReadOnly()) {
      if (Switch(gsModifiedGrid)) {
        MoveToColumn(i);
      } else {
        SetSelectedIndex(i);
      }
      return true;
    }
  }
  return false;
}

void TDBGridCell::upMoveColumn(int pDirection) {
  TDataSet* dataSet = DataSet();
  const int count = static_cast<int>(VisibleColumns().size());
  if (dataSet == nullptr || !dataSet->Active() || count == 0) return;
  const bool modified = Switch(gsModifiedGrid);
  // A move to another row raises row exit here and row enter on arrival.
  auto changeRow = [&](int distance) {
    // Row exit comes before the move, while the old row is still current. The switch is set even
    // if MoveBy returns 0 at the first or last row.
    if (modified) RowExit();
    const int moved = dataSet->MoveBy(distance);
    if (modified) {
      SetSwitch(gsRowChange, true);
      inColExit_ = true;
    }
    return moved != 0;
  };
  if (pDirection < 1) {
    int start = SelectedIndex();
    if (start <= FirstSelectable()) {
      if (!changeRow(-1)) {
        FocusNextControl();
        return;
      }
      // With five columns and the first one selected, the row changes, start becomes 5 and the
      // search runs from column 4 down.
      start = count;
    }
    if (SelectEditableColumn(start - 1, -1)) return;
    if (!changeRow(-1)) {
      FocusNextControl();
      return;
    }
    SelectEditableColumn(count - 1, -1);
    return;
  }
  // Within the row a forward move takes the very next column, read-only or not, unlike the
  // backward search.
  if (SelectedIndex() < count - 1) {
    if (modified) {
      MoveToColumn(SelectedIndex() + 1);
    } else {
      SetSelectedIndex(SelectedIndex() + 1);
    }
    return;
  }
  // No further row: leave the grid, or append one if inserting is allowed.
  if (!changeRow(1) || dataSet->Eof()) {
    if (!allowInsert_) {
      FocusNextControl();
      return;
    }
    dataSet->Append();
  }
  // The first column that is not read-only, the first one when all are.
  if (!SelectEditableColumn(0, 1)) {
    if (modified) {
      MoveToColumn(FirstSelectable());
    } else {
      SetSelectedIndex(FirstSelectable());
    }
  }
}

void TDBGridCell::upNextColumn() {
  TDataSet* dataSet = DataSet();
  if (dataSet == nullptr || !dataSet->Active()) return;
  const int count = static_cast<int>(VisibleColumns().size());
  // Read-only columns are skipped here; with none left to the right the move goes on to the next
  // row.
  if (!AtLastColumn() && SelectEditableColumn(SelectedIndex() + 1, 1)) return;
  dataSet->Next();
  if (dataSet->Eof()) {
    if (!allowInsert_) {
      FocusNextControl();
      return;
    }
    dataSet->Append();
  }
  if (count > 0) SelectEditableColumn(0, 1);
}

// ---- Check marks ----------------------------------------------------------------------------------

void TDBGridCell::upToggleTag() {
  TDataSet* dataSet = DataSet();
  if (ReadOnly() || Trim(rTagField).empty() || dataSet == nullptr || !dataSet->Active()) return;
  TField* field = dataSet->FindField(Trim(rTagField));
  if (field == nullptr) return;
  if (!DataSetEditing(dataSet)) dataSet->Edit();
  const bool value = !field->AsBoolean();
  field->SetAsBoolean(value);
  // Posted at once, which also stores other pending changes of the row. The event follows, so a
  // failed Post raises none.
  dataSet->Post();
  if (OnTagChange) OnTagChange(this, value);
}

void TDBGridCell::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                                 TGridDrawState State) {
  TDBGrid::DrawColumnCell(Rect, DataCol, Column, State);
  TField* field = Column != nullptr ? Column->Field() : nullptr;
  if (field == nullptr) return;
  if (IsTagField(field)) {
    QPainter* painter = Canvas()->Painter();
    const QRect cell(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
    // Covers the field text that the inherited drawing put there.
    painter->fillRect(cell, ToQColor(clWindow));
    // A cell of 60 by 18 gives side 18, placed 21 pixels from the left; the inset of 3 leaves an
    // indicator of 12.
    const int side = std::min({20, cell.width(), cell.height()});
    const QRect box(cell.left() + std::max(0, (cell.width() - side) / 2),
                    cell.top() + std::max(0, (cell.height() - side) / 2), side, side);
    QStyleOptionButton option;
    option.rect = box.adjusted(3, 3, -3, -3);
    option.state = QStyle::State_Enabled | (field->AsBoolean() ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
  }
  if (IsAmount(field) && !lists_.Attrs.empty()) {
    const int number = Column->Index();
    const bool noFormat = number >= 0 && number < static_cast<int>(lists_.Attrs.size()) &&
                          ufHasGridAttr(lists_.Attrs[number], "NOFORMAT");
    if (!noFormat) {
      if (auto* numeric = dynamic_cast<TNumericField*>(field)) {
        if (numeric->DisplayFormat() != rNumberFormat) numeric->SetDisplayFormat(rNumberFormat);
        if (numeric->EditFormat() != rNumberEditFormat) numeric->SetEditFormat(rNumberEditFormat);
      }
    }
  }
  // Placed again during painting so that the editor follows scrolling and width changes.
  if (LookupEditorVisible()) PlaceLookupEditor();
}

void TDBGridCell::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TDBGrid::DrawCell(ACol, ARow, ARect, AState);
  QPainter* painter = Canvas()->Painter();
  if (painter == nullptr) return;
  const TDBGridOptions options = Options();
  const int left = ARect.Left, top = ARect.Top;
  const int right = ARect.Right - 1, bottom = ARect.Bottom - 1;
  auto highlight = [&] {
    painter->setPen(ToQColor(clHighlightText));
    painter->drawLine(left, top, left, bottom);
    painter->drawLine(left, top, right, top);
  };
  if (options.Contains(dgColLines) && options.Contains(dgRowLines)) {
    if (rGrid3D) highlight();
    return;
  }
  if (ARow != 0 || !options.Contains(dgTitles) || options.Contains(dgRowLines)) return;
  // A raised inner edge on all four sides.
  painter->setPen(palette().color(QPalette::Light));
  painter->drawLine(left, top, left, bottom);
  painter->drawLine(left, top, right, top);
  painter->setPen(palette().color(QPalette::Dark));
  painter->drawLine(right, top, right, bottom);
  painter->drawLine(left, bottom, right, bottom);
  if (rGrid3D) highlight();
  painter->setPen(Qt::black);
  painter->drawLine(left, ARect.Bottom - 2, right, ARect.Bottom - 2);
}

bool TDBGridCell::HandleEvent(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched == viewport() &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      IsTagField(SelectedField())) {
    RunGuarded(this, [this] { upToggleTag(); });
  }
  return TDBGrid::HandleEvent(watched, event);
}

// ---- Title sort -----------------------------------------------------------------------------------------

void TDBGridCell::TitleClick(int Column, TMouseButton Button, TShiftState Shift) {
  TDataSet* dataSet = DataSet();
  const auto columns = VisibleColumns();
  TField* field = Column < static_cast<int>(columns.size()) ? columns[Column]->Field() : nullptr;
  if (!rSortColumn || dataSet == nullptr || !dataSet->Active() || field == nullptr ||
      IsMemoLike(field)) {
    TDBGrid::TitleClick(Column, Button, Shift);
    return;
  }
  if (OnColumnClick) OnColumnClick(this, Column, Button, Shift);
  if (auto* table = dynamic_cast<TTesselTable*>(dataSet)) {
    TStringList names;
    table->GetIndexNames(names);
    std::string index;
    // An index named like the field wins over one with "by" in front: for Code, Code is taken
    // before byCode, upper and lower case being equal.
    for (int i = 0; i < names.Count() && index.empty(); ++i) {
      if (SameText(names[i], field->FieldName())) index = names[i];
    }
    for (int i = 0; i < names.Count() && index.empty(); ++i) {
      if (SameText(names[i], "by" + field->FieldName())) index = names[i];
    }
    if (!index.empty()) {
      const bool wasEditing = DataSetEditing(table);
      // Pending changes are posted before the index switch. The inner block ends the guard there,
      // so the table is put back into edit before the titles are coloured.
      if (wasEditing) table->Post();
      bool sorted = false;
      {
        TReEditGuard reEdit(table, wasEditing);
        sorted = ufSortByIndex(table, index);
      }
      if (sorted) {
        // Read before the yellow is set: the former sorted column gets the colour this one had.
        // The range test covers columns rebuilt since then.
        const TColor former = columns[Column]->Title().Color;
        if (sortedColumn_ >= 0 && sortedColumn_ < static_cast<int>(columns.size()) &&
            sortedColumn_ != Column) {
          columns[sortedColumn_]->SetTitleColor(former);
        }
        columns[Column]->SetTitleColor(clYellow);
        sortedColumn_ = Column;
      }
    }
  }
  if (Switch(gsModifiedGrid)) {
    // ColExit uses the switch up, so it is set again for the next ColEnter, which then raises row
    // enter.
    SetSwitch(gsRowChange, true);
    ColExit();
    columnEntered_ = false;
    SetSwitch(gsRowChange, true);
  }
  TDBGrid::TitleClick(Column, Button, Shift);
  HookValidation();
  Invalidate();
}

bool TDBGridCell::ufSortByIndex(TDataSet* pDataSet, const std::string& pIndex) {
  auto* table = dynamic_cast<TTesselTable*>(pDataSet);
  if (table == nullptr) return false;
  // An index already in use counts as success, an unknown one as failure; neither touches the
  // table.
  if (SameText(Trim(table->IndexName()), Trim(pIndex))) return true;
  if (!ufIndexExists(*table, Trim(pIndex))) return false;
  auto* program = dynamic_cast<TCTable*>(table);
  const bool wasOpen = table->Active();
  const bool filtered = table->Filtered();
  const bool cached = program != nullptr && program->CachedUpdates();
  // Cached updates and the open state come back on every path.
  struct TRestore {
    TTesselTable* table;
    TCTable* program;
    bool cached;
    bool wasOpen;
    ~TRestore() {
      if (program != nullptr) program->SetCachedUpdates(cached);
      try {
        table->SetActive(wasOpen);
      } catch (...) {
        // The error that ended the switch is the one reported.
      }
    }
  } restore{table, program, cached, wasOpen};
  TDataSet::TDisabledControls disabled(*table);
  if (cached) {
    if (table->Modified()) table->Post();
    int number = 0;
    if (filtered) {
      // A filtered table is closed and reopened around the change of cached updates, and its place
      // is kept as a row count: on the third row number is 3, and MoveBy(2) from the first row
      // returns there.
      number = ufRecordNumber(table);
      table->Close();
    }
    program->SetCachedUpdates(false);
    if (filtered) {
      table->Open();
      table->MoveBy(number - 1);
    }
  }
  table->SetIndexName(Trim(pIndex));
  return true;
}

// Counts the steps back until Bof. Bof turns true on a Prior beyond the first row, so the third
// row gives 3; a table already at Bof gives 0. The bookmark brings the row back, and the controls
// stay still meanwhile.
int TDBGridCell::ufRecordNumber(TDataSet* pDataSet) {
  if (!pDataSet->Active()) pDataSet->Open();
  const TBookmark mark = pDataSet->GetBookmark();
  TDataSet::TDisabledControls disabled(*pDataSet);
  int count = 0;
  while (!pDataSet->Bof()) {
    pDataSet->Prior();
    ++count;
  }
  if (!mark.empty()) pDataSet->GotoBookmark(mark);
  return count;
}

}  // namespace norvik
