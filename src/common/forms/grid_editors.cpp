// The data grid's in-cell editors (calendar, calculator, memo box, lookup
// editor) and its pick lists.

#include <QApplication>
#include <QStyle>
#include <algorithm>

#include "common/date_helpers.h"
#include "common/forms/calculator_form.h"
#include "common/forms/date_edit.h"
#include "common/forms/date_form.h"
#include "common/forms/db_grid_cell.h"
#include "common/forms/form_free_guard.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/data/fields.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

// The rectangle of the grid's current cell on the screen.
TRect CurrentCellOnScreen(const TDBGridCell* grid) {
  // Qt counts rows from 0, while the cell functions are called with the row plus 1. Only the top
  // left corner is mapped to the screen and the size is carried over: a cell from 10 to 90 whose
  // left edge maps to 510 ends at 590.
  const TRect cell = grid->upGetCellRect(grid->SelectedIndex(), grid->currentIndex().row() + 1);
  const QPoint topLeft = grid->mapToGlobal(QPoint(cell.Left, cell.Top));
  return {topLeft.x(), topLeft.y(), topLeft.x() + cell.Right - cell.Left,
          topLeft.y() + cell.Bottom - cell.Top};
}

// Tests the characters only, not whether they form a proper number: "12" passes, while "Name" and
// an empty item do not.
bool IsWidthItem(const std::string& item, char decimalSeparator) {
  if (item.empty()) return false;
  return std::all_of(item.begin(), item.end(), [&](char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.' ||
           c == decimalSeparator;
  });
}

}  // namespace

// ---- Calendar and calculator ------------------------------------------------------------------

void TDBGridCell::EditButtonClick() {
  upCellButtonClick();
}

// Picks the editor by the type of the selected field. With no field the type is ftUnknown, which,
// like a type whose editor is switched off, goes to the base grid.
void TDBGridCell::upCellButtonClick() {
  if (ReadOnly()) return;
  TField* field = SelectedField();
  const TFieldType type = field != nullptr ? field->DataType() : ftUnknown;
  if (rShowCalendar && (type == ftDate || type == ftDateTime)) {
    upShowCalendar();
  } else if (rShowCalculator && (type == ftFloat || type == ftCurrency)) {
    upShowCalculator();
  } else {
    // The call names the base class because a plain EditButtonClick would lead back here without
    // end.
    TDBGrid::EditButtonClick();
  }
}

void TDBGridCell::upShowCalendar() {
  TField* field = SelectedField();
  TDataSet* dataSet = DataSet();
  if (field == nullptr || dataSet == nullptr) return;
  auto* form = new TfrmDate(this);
  // From here the guard frees the form on every way out, early returns and exceptions included.
  TFormFreeGuard release(form);
  form->rDateFormat = ProgramSettings().gDateFormat;
  const TRect rect = CurrentCellOnScreen(this);
  // 0 stands for no date: for a null field, or a value not above 0, the form starts at today.
  const TDateTime stored = field->IsNull() ? 0 : field->AsDateTime();
  TDateTime date = stored > 0 ? stored : Date();
  // Nothing is written, and the dataset is not put into edit mode, when the form returns false or
  // the date is unchanged. For a null field, today differs from the stored 0, so accepting it does
  // write.
  if (!form->ufExecute(date, rect) || date == stored) return;
  if (!DataSetEditing(dataSet)) dataSet->Edit();
  field->SetAsDateTime(date);
}

void TDBGridCell::upShowCalculator() {
  TField* field = SelectedField();
  TDataSet* dataSet = DataSet();
  if (field == nullptr || dataSet == nullptr) return;
  auto* form = new TfrmCalculator(this);
  TFormFreeGuard release(form);
  // upCellButtonClick has already tested the type, but a direct caller may not have.
  if (field->DataType() != ftFloat && field->DataType() != ftCurrency) {
    ShowMessage("For developer only: DataType error! Can not show Calculator...");
    return;
  }
  // Null counts as 0, so a result of 0 on a null field is no change and the field stays null.
  const double stored = field->IsNull() ? 0 : field->AsFloat();
  double value = stored;
  if (!form->ufExecute(value, CurrentCellOnScreen(this)) || value == stored) return;
  if (!DataSetEditing(dataSet)) dataSet->Edit();
  field->SetAsFloat(value);
}

// ---- Memo box --------------------------------------------------------------------------------------

void TDBGridCell::upShowMemo(const std::string& pField) {
  // Shows the memo box over the current cell, bound to pField. The box is created once as a child
  // of the grid's parent and reused; its handlers and position are set anew at each showing.
  if (ReadOnly() || DataSource() == nullptr) return;
  TControl* parent = Parent();
  if (memo_ == nullptr && parent != nullptr) {
    memo_ = new TDBMemo(parent);
    memo_->Hide();
  }
  // The box is a sibling of the grid and is placed in the coordinates of their common parent,
  // which must be a container other than the form itself.
  if (parent == nullptr || dynamic_cast<TForm*>(parent) != nullptr) {
    ShowMessage(std::string("For developer only: Grid needs container for showing memo box... ") +
                "\r\r" + "Please put grid inside a panel...");
    return;
  }
  memo_->SetParent(parent);
  memo_->SetTabOrder(0);
  // Keeps Qt from using Tab to change the focus, so that MemoKeyDown can turn it into a move to
  // another column.
  memo_->setTabChangesFocus(false);
  TDataSet* dataSet = DataSet();
  // A record still being inserted is posted before the box is bound to it. If Post throws, the box
  // is not shown.
  if (dataSet->State() == dsInsert) dataSet->Post();
  memo_->SetDataSource(DataSource());
  memo_->SetDataField(pField);
  memo_->OnExit = [this](TComponent*) { MemoExit(); };
  memo_->OnKeyDown = [this](TComponent*, Word& Key, TShiftState Shift) { MemoKeyDown(Key, Shift); };
  // Tab and Escape were acted on at key down; clearing them here keeps their characters out of the
  // text.
  memo_->OnKeyPress = [](TComponent*, char& Key) {
    if (Key == '\t' || Key == '\x1b') Key = 0;
  };
  // Over the cell, rHeightFactor cells high; upward when it would pass the grid's bottom.
  const TRect cell = CellRect(SelectedIndex(), currentIndex().row() + 1);
  // A cell with Top 160 and Bottom 179 gives h = 20, and a factor of 4 gives a height of 80. In a
  // grid with Top 10 and Height 200 the box would start at 171 and end at 251, past 210, so it
  // moves up to 179 + 10 + 4 - 80 = 113.
  const int h = cell.Bottom - cell.Top + 1;
  int height = h * (rHeightFactor < 0 ? 1 : rHeightFactor);
  const int left = cell.Left + Left() + 1;
  int top = cell.Top + Top() + 1;
  if (top + height > Top() + Height()) top = cell.Bottom + Top() + rHeightFactor - height;
  // When the box does not fit upward either, it starts at the cell again and is cut to two cells.
  if (top < Top()) {
    top = cell.Top + Top() + 1;
    height = 2 * h;
  }
  memo_->SetBounds(left, top, cell.Right - cell.Left + 1, height);
  // The box is shown and raised above the grid before it gets the focus, since a hidden control
  // cannot take it.
  memo_->Show();
  memo_->raise();
  editorActive_ = true;
  MemoShown = true;
  memo_->SetFocus();
  memoField_ = pField;
}

// Tab closes with pPost set and moves on, Escape closes without it. Setting Key to 0 marks the key
// as used up.
void TDBGridCell::MemoKeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_TAB) {
    Key = 0;
    // A memo whose text could not be stored stays where it is.
    if (!upCloseMemo(true)) return;
    // The comparison is with the exact set: Shift alone moves back, while Shift together with Ctrl
    // moves forward.
    upMoveColumn(Shift == TShiftState{ssShift} ? -1 : 1);
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    upCloseMemo(false);
  }
}

void TDBGridCell::MemoExit() {
  // Once upCloseMemo has hidden the box, a further exit event stops here instead of closing it
  // twice.
  if (memo_ == nullptr || !memo_->isVisible()) return;
  // Leaving the box stores its text; when that fails the box stays open.
  upCloseMemo(true);
}

// Returns false only when pPost is set and the dataset threw; the box then stays open, and
// MemoKeyDown does not change column. With no visible box there is nothing to close and the result
// is true.
bool TDBGridCell::upCloseMemo(bool pPost) {
  if (memo_ == nullptr || !memo_->isVisible()) return true;
  TDataSet* dataSet = DataSet();
  if (dataSet != nullptr && dataSet->Active()) {
    // Post and Cancel both end edit mode, so a dataset that was being edited before is put back
    // into it afterwards.
    const bool wasEditing = DataSetEditing(dataSet);
    try {
      if (dynamic_cast<TCTable*>(dataSet) != nullptr) {
        if (!wasEditing) dataSet->Edit();
        if (pPost) {
          dataSet->Post();
        } else {
          dataSet->Cancel();
        }
        if (wasEditing) dataSet->Edit();
      } else {
        dataSet->Cancel();
      }
    } catch (const EAbort&) {
      // EAbort is the silent exception, so no message is shown for it. Without pPost the text is
      // being dropped anyway, and neither kind of error keeps the box open.
      if (pPost) return false;
    } catch (const std::exception& error) {
      if (pPost) {
        // The text must not be lost: say why and keep the box open.
        ShowMessage(error.what());
        if (memo_->CanFocus()) memo_->SetFocus();
        return false;
      }
    }
  }
  // Reached after success, with an absent or inactive dataset, and after an error without pPost.
  memo_->Hide();
  if (CanFocus()) SetFocus();
  MemoShown = false;
  editorActive_ = false;
  memoField_.clear();
  return true;
}

// ---- Lookup editor ---------------------------------------------------------------------------------

bool TDBGridCell::LookupEditorVisible() const {
  return lookup_ != nullptr && lookupVisible_ && lookup_->Control() != nullptr;
}

// The position of a field in the lookup list picks its source: 0 the first, 1 the second, and any
// other index the third.
TDataSource* TDBGridCell::LookupSourceAt(int index) const {
  if (index == 0) return rlkupPlusSource;
  if (index == 1) return rlkupPlusSource2;
  return rlkupPlusSource3;
}

// Creates the editor once through the factory, splits the rLkupPlus properties into parallel lists
// with one entry per lookup field, and selects the first. The lk members must keep the full lists,
// because ufSetCurrentLookupComboPlus narrows the properties to a single entry.
void TDBGridCell::upInitializeLookupComboPlus() {
  if (DataSource() == nullptr) return;
  if (lookup_ == nullptr && LookupEditorFactory) {
    lookup_ = LookupEditorFactory(this, Parent());
    if (TControl* control = lookup_ != nullptr ? lookup_->Control() : nullptr) {
      control->Hide();
      control->OnEnter = [this](TComponent*) {
        if (currentLookupSource_ != nullptr && lookup_ != nullptr) lookup_->Refresh();
        fromCombo_ = true;
        editorActive_ = true;
      };
      control->OnExit = [this](TComponent*) { upHideLookupComboPlus(); };
      // Enter is taken once for each time the editor is entered: OnEnter sets fromCombo_ and this
      // handler clears it. The key is used up even when rAutoNextColumn is off.
      control->OnKeyPress = [this](TComponent*, char& Key) {
        if (Key != '\r' || !fromCombo_) return;
        Key = 0;
        if (rAutoNextColumn) upNextColumn();
        fromCombo_ = false;
      };
      control->OnKeyUp = [this](TComponent*, Word& Key, TShiftState Shift) {
        if (OnKeyUp) OnKeyUp(this, Key, Shift);
      };
    }
    fromCombo_ = false;
  }
  try {
    // With no grid fields named, the lookup field names serve for both sides.
    if (Trim(rLkupPlusDataField).empty()) rLkupPlusDataField = rLkupPlusField;
    lkGridFields_ = ufSplitGridList(rLkupPlusDataField);
    if (lkGridFields_.empty()) {
      rLkupPlusDataField.clear();
      return;
    }
    lkFields_ = ufSplitGridList(rLkupPlusField);
    if (lkFields_.empty()) {
      rLkupPlusField.clear();
      return;
    }
    lkDisplays_ = ufSplitGridList(rLkupPlusDisplays);
    // A list whose length differs from the lookup fields is replaced as a whole, not padded: three
    // fields with two displays show the three field names.
    if (lkDisplays_.size() != lkFields_.size()) lkDisplays_ = lkFields_;
    lkWidths_ = ufSplitGridList(rLkupPlusColWidth);
    // A width list of the wrong length becomes the display names. These are not numeric as a rule,
    // so ApplyLookupWidths then uses its default of 15.
    if (lkWidths_.size() != lkDisplays_.size()) lkWidths_ = lkDisplays_;
    lkLabels_ = ufSplitGridList(rLkupPlusLabels);
    if (lkLabels_.size() != lkFields_.size()) lkLabels_ = lkFields_;
    lkIndexes_ = ufSplitGridList(rLkupPlusIndex);
    if (lkIndexes_.size() != lkFields_.size()) lkIndexes_ = lkFields_;
    ufSetCurrentLookupComboPlus(lkFields_.front());
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    ShowMessage("For developer only: upInitializeLookupComboPlus error...");
  }
}

// Makes pField the current lookup: copies its entries into the rLkupPlus properties, then checks,
// sorts and opens its source. A field not in the list returns true and leaves the former selection
// as it was.
bool TDBGridCell::ufSetCurrentLookupComboPlus(const std::string& pField) {
  const int i = ufGridListIndex(lkFields_, pField);
  if (i < 0) return true;
  try {
    // An index past the end of a list gives an empty string. This matters for lkGridFields_, whose
    // length is not matched to lkFields_.
    auto entry = [i](const std::vector<std::string>& list) {
      return i < static_cast<int>(list.size()) ? list[i] : std::string();
    };
    rLkupPlusField = entry(lkFields_);
    rLkupPlusDataField = entry(lkGridFields_);
    rLkupPlusDisplays = entry(lkDisplays_);
    rLkupPlusColWidth = entry(lkWidths_);
    rLkupPlusLabels = entry(lkLabels_);
    rLkupPlusIndex = entry(lkIndexes_);
    // Unbinding comes before the checks, so after a false result the editor is no longer bound to
    // the former lookup.
    if (lookup_ != nullptr) lookup_->Unbind();
    TDataSource* source = LookupSourceAt(i);
    if (source == nullptr || source->DataSet() == nullptr) {
      static const char* const kOrdinal[] = {"First", "Second", "Third"};
      // The cap at 2 matches LookupSourceAt, where index 2 and above share the third source.
      ShowMessage(std::string("For developer only: ") + kOrdinal[std::min(i, 2)] +
                  " Lookup datasource empty...");
      return false;
    }
    TDataSet* dataSet = source->DataSet();
    auto* table = dynamic_cast<TTesselTable*>(dataSet);
    if (table == nullptr) {
      ShowMessage("For developer only: Unknown datasource type...");
      return false;
    }
    // Sorting is skipped when the table already has the wanted index.
    if (table->IndexName() != rLkupPlusIndex && !ufSortByIndex(table, rLkupPlusIndex)) {
      return false;
    }
    if (!dataSet->Active()) dataSet->Open();
    // Set only after the source is sorted and open, so a failure above leaves the former source
    // here.
    currentLookupSource_ = source;
    return true;
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    ShowMessage("For developer only: ufSetCurrentLookupComboPlus error...");
    return false;
  }
}

// Writes labels, number formats and widths to the fields of the lookup dataset itself, and works
// out the width of the drop-down list. One entry of the lists may name several columns, separated
// by ';'. Names without a field are skipped.
void TDBGridCell::ApplyLookupWidths(TGridLookupBinding& binding) {
  TDataSet* lookupSet = currentLookupSource_ != nullptr ? currentLookupSource_->DataSet() : nullptr;
  binding.DropDownWidth = rLkupPlusWidth;
  if (lookupSet == nullptr) return;
  const std::vector<std::string> displays = ufSplitGridList(rLkupPlusDisplays, ';');
  if (rLkupPlusTitle && !Trim(rLkupPlusLabels).empty()) {
    const std::vector<std::string> labels = ufSplitGridList(rLkupPlusLabels, ';');
    // Labels are matched by position, so they are used only when there is one for each display
    // column.
    if (labels.size() == displays.size()) {
      for (size_t i = 0; i < displays.size(); ++i) {
        TField* field = lookupSet->FindField(displays[i]);
        if (field == nullptr) continue;
        field->SetDisplayLabel(labels[i]);
        if (auto* numeric = dynamic_cast<TNumericField*>(field)) {
          if (field->DataType() == ftFloat || field->DataType() == ftCurrency) {
            numeric->SetDisplayFormat(rNumberFormat);
          }
        }
      }
    }
  }
  // Widths in characters of "0"; a missing or non-numeric width counts as 15.
  const std::vector<std::string> widths = ufSplitGridList(rLkupPlusColWidth, ';');
  const char separator = lookupSet->FormatSettings().DecimalSeparator;
  const int zero = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  int total = 0;
  for (size_t i = 0; i < displays.size(); ++i) {
    TField* field = lookupSet->FindField(displays[i]);
    if (field == nullptr) continue;
    const std::string item = i < widths.size() ? widths[i] : std::string();
    // atoi reads the leading whole number, so "12.5" gives 12.
    field->SetDisplayWidth(IsWidthItem(item, separator) ? std::atoi(item.c_str()) : 15);
    const int label = fontMetrics().horizontalAdvance(QString::fromStdString(field->DisplayLabel()));
    // A column is as wide as its digits or its label, whichever is more, plus 4. With a "0" of 7
    // pixels, a width of 10 and a label of 90 pixels, it adds max(70, 90) + 4 = 94.
    total += std::max(field->DisplayWidth() * zero, label) + 4;
  }
  // Each column found adds at least 4, so a total below 5 means that no column had a width to
  // measure, and rLkupPlusWidth stays. Otherwise room for a scroll bar is added.
  if (total >= 5) binding.DropDownWidth = total + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TDBGridCell::PlaceLookupEditor() {
  if (lookup_ == nullptr || lookup_->Control() == nullptr) return;
  const TRect cell = CellRect(SelectedIndex(), currentIndex().row() + 1);
  // CellRect counts from the grid's corner; adding Left and Top turns that into the parent's
  // coordinates, in which the editor is placed.
  lookup_->Control()->SetBounds(cell.Left + Left(), cell.Top + Top(), cell.Right - cell.Left + 3,
                                cell.Bottom - cell.Top + 3);
}

void TDBGridCell::upShowLookupComboPlus(const std::string& pField) {
  // The selection must run first, because it sets the properties and the source from which the
  // binding is filled.
  if (ReadOnly() || DataSource() == nullptr || !ufSetCurrentLookupComboPlus(pField)) return;
  TGridLookupBinding binding;
  binding.DataSource = DataSource();
  binding.DataField = rLkupPlusDataField;
  binding.LookupSource = currentLookupSource_;
  binding.LookupIndex = rLkupPlusIndex;
  binding.LookupField = rLkupPlusField;
  binding.LookupDisplay = rLkupPlusDisplays;
  binding.DropDownRows = rLkupPlusRows;
  binding.Titles = rLkupPlusTitle;
  binding.FreeText = rLkupPlusEdit;
  try {
    ApplyLookupWidths(binding);
    if (Parent() == nullptr || dynamic_cast<TForm*>(Parent()) != nullptr) {
      ShowMessage(
          std::string("For developer only: Grid needs container for showing Lookup Combobox Plus... ") +
          "\r\r" + "Please put grid inside a panel...");
      return;
    }
    if (lookup_ == nullptr || lookup_->Control() == nullptr) return;
    // The editor is placed and bound before it is shown, so it appears over the right cell with
    // its data. Raising it puts it above the grid, its sibling.
    PlaceLookupEditor();
    lookup_->Bind(binding);
    lookup_->Control()->Show();
    lookup_->Control()->Widget()->raise();
    lookupVisible_ = true;
    editorActive_ = true;
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception&) {
    ShowMessage("For developer only: upShowLookupComboPlus error...");
  }
}

// The exit handler runs first, while the editor is still on show; it receives null when no editor
// was created. Also called by the editor's own OnExit.
void TDBGridCell::upHideLookupComboPlus() {
  if (OnLkupPlusExit) OnLkupPlusExit(this, lookup_.get());
  if (LookupEditorVisible()) lookup_->Control()->Hide();
  lookupVisible_ = false;
  editorActive_ = false;
}

// ---- Pick lists ------------------------------------------------------------------------------------

void TDBGridCell::upSetLookupPickLists() {
  if (Trim(rLkup_Field).empty() || rlkup_Source == nullptr) return;
  TDataSet* source = rlkup_Source->DataSet();
  if (source == nullptr) return;
  if (!source->Active()) source->Open();
  for (const std::string& name : ufSplitGridList(rLkup_Field)) {
    TField* field = source->FindField(name);
    if (field == nullptr) continue;
    std::vector<std::string> values;
    {
      // Controls attached to the source do not follow the walk through its rows; the inner block
      // ends before the columns are filled.
      TDataSet::TDisabledControls disabled(*source);
      for (source->First(); !source->Eof(); source->Next()) {
        const std::string value = field->Text();
        // Empty texts are skipped, and a value is compared only with the one before it, ignoring
        // case. Rows in the order A, a, B, A give A, B, A, so a full clean-up needs a source
        // sorted on this field.
        if (value.empty() || (!values.empty() && SameText(values.back(), value))) continue;
        values.push_back(value);
      }
    }
    for (TColumn* column : VisibleColumns()) {
      if (SameText(column->FieldName(), name)) column->SetPickList(values);
    }
  }
}

void TDBGridCell::upSetPickLists() {
  // pickFields_ is replaced before the counts are compared, so upUpdatePickList uses the new names
  // even when no list is set here. The first group belongs to the first field, and so on.
  pickFields_ = ufSplitGridList(rPickField);
  const std::vector<std::string> groups = ufSplitGridList(rPickData, ';');
  if (groups.size() != pickFields_.size()) return;
  for (size_t i = 0; i < pickFields_.size(); ++i) {
    for (TColumn* column : VisibleColumns()) {
      if (!SameText(column->FieldName(), pickFields_[i])) continue;
      // With rUseColumns, a list the column already has takes precedence over rPickData.
      if (rUseColumns && !column->PickList().empty()) continue;
      column->SetPickList(ufSplitGridList(groups[i]));
    }
  }
}

// Adds the current cell's text to the pick list of its column. pField decides whether this applies
// and is passed to the handlers, but the column is the selected one, so both should mean the same
// field.
void TDBGridCell::upUpdatePickList(const std::string& pField) {
  if (!ufInGridList(pickFields_, pField)) return;
  const auto columns = VisibleColumns();
  if (SelectedIndex() >= static_cast<int>(columns.size())) return;
  TColumn* column = columns[SelectedIndex()];
  TField* field = column->Field();
  std::vector<std::string> list = column->PickList();
  std::string value = field != nullptr ? field->Text() : std::string();
  if (OnBeforeUpdatePickList) OnBeforeUpdatePickList(list, value);
  // The tests come after OnBeforeUpdatePickList, so the handler also runs for values that are not
  // added.
  if (value.empty() || ufInGridList(list, value) || !rUpdatePickList) return;
  list.push_back(value);
  // The column gets the longer list before a handler runs, and once more at the end, as the list
  // then stands. OnAfterUpdatePickList is called only when OnUpdatePickList is not set.
  column->SetPickList(list);
  if (OnUpdatePickList) {
    OnUpdatePickList(list, pField);
  } else if (OnAfterUpdatePickList) {
    OnAfterUpdatePickList(list, pField);
  }
  column->SetPickList(list);
}

// ---- Validation hooks ----------------------------------------------------------------------------------

void TDBGridCell::HookValidation() {
  // Sets handlers on the dataset and on the fields of the visible columns, so it needs an open
  // dataset and has to run again for columns shown later.
  TDataSet* dataSet = DataSet();
  if (dataSet == nullptr || !dataSet->Active()) return;
  if (!Trim(rValidateFields).empty()) {
    for (const std::string& name : ufSplitGridList(rValidateFields)) {
      // Names from earlier calls are kept and only new ones added, so repeated calls make no
      // duplicates.
      if (!ufInGridList(validateFields_, name)) validateFields_.push_back(name);
    }
    // The grid keeps no validation state of its own to reset.
    dataSet->AfterInsert = [](TDataSet*) {};
    dataSet->BeforeCancel = [](TDataSet*) {};
  }
  // Memo cells show their first line; typed text is stored as it is.
  for (TColumn* column : VisibleColumns()) {
    TField* field = column->Field();
    if (field == nullptr) continue;
    const TFieldType type = field->DataType();
    if (type != ftBlob && type != ftMemo && type != ftTypedBinary) continue;
    // The handler captures nothing and works on Sender alone, so it does not depend on the grid's
    // lifetime. "\r\nAbc\rDef" starts at 2, finds the next '\r' at 5 and shows "Abc".
    field->OnGetText = [](TField* Sender, std::string& Text, bool) {
      std::string all = Sender->AsString();
      size_t start = 0;
      // The minimum keeps start within a text of one character, because substr throws when it
      // starts past the end.
      if (!all.empty() && (all[0] == '\r' || all[0] == '\n')) start = std::min<size_t>(2, all.size());
      const size_t end = all.find('\r', start);
      Text = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    if (!rShowMemo) {
      field->OnSetText = [](TField* Sender, const std::string& Text) { Sender->SetAsString(Text); };
    }
  }
}

}  // namespace norvik
