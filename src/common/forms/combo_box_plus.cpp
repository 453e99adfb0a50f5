/*
 * Joins an edit to a pop-up grid whose rows hold a key in column 0 and the shown text in column 1,
 * and keeps edit and current row in step. Typed characters lead, through KeyPress or Change, to a
 * search that moves the current row, while a click in the grid sends its row's text back to the
 * edit. The bound class overrides the hooks for editing, resetting and updating so that they go
 * through a field link, whose callbacks load and write the value. Searching relies on the grid
 * being sorted by column 1.
 */
#include "common/forms/combo_box_plus.h"

#include <QStyle>

#include "platform/core/code_page.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace norvik {

// ---- The drop-down grid ------------------------------------------------------------------

namespace combo_plus {

TPopupGrid::TPopupGrid(TComboBoxPlus* AOwner) : TStringGridP(AOwner), combo_(AOwner) {
  SetTabStop(false);
  // The grid takes no focus, so the edit keeps getting the keys while the list is open.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

bool TPopupGrid::CanEdit() {
  return combo_->CanEdit();
}

void TPopupGrid::MousePressed() {
  combo_->EditData();
}

void TPopupGrid::MouseReleased() {
  // The base class finishes the release while the grid is still shown; only then does the list
  // close.
  TStringGridP::MouseReleased();
  combo_->CloseUp();
}

}  // namespace combo_plus

// ---- TComboBoxPlus -----------------------------------------------------------------------

TComboBoxPlus::TComboBoxPlus(TComponent* AOwner) : TLookupComboEdit(AOwner) {
  grid_ = new combo_plus::TPopupGrid(this);
  SetListWindow(grid_);
  grid_->SetVisible(false);
  grid_->hide();
  // One shown column; with the key column added, ColCount() reports two.
  grid_->SetColCount(1);
  grid_->SetRowCount(10);
  grid_->SetOptions({loThumbTracking});
  grid_->OnListClick = [this] { ListItemClick(); };
  SetWidgetReadOnly(!IsEditable());
}

TComboBoxPlus::~TComboBoxPlus() {
  ListHidden();
  delete grid_;
  grid_ = nullptr;
}

void TComboBoxPlus::SetStyle(TComboPlusStyle value) {
  style_ = value;
  SetWidgetReadOnly(!IsEditable());
}

// ---- Rows ---------------------------------------------------------------------------------

void TComboBoxPlus::ClearRows() {
  // Dropping the sorted mark makes the next search or drop-down sort the rows again; adding and
  // refreshing rows do the same.
  grid_->SetSorted(false);
  grid_->ClearCells();
}

int TComboBoxPlus::AddRow(const std::vector<std::string>& values) {
  grid_->SetSorted(false);
  return grid_->AddRow(values);
}

void TComboBoxPlus::RefreshList() {
  grid_->SetSorted(false);
  grid_->Refresh();
}

// ---- Value and display text --------------------------------------------------------------

bool TComboBoxPlus::IsEditable() const {
  return style_ == csDropDown || style_ == csIncSrchEdit;
}

bool TComboBoxPlus::IsTextEditable() const {
  // While a lookup is active, free text counts only if an OnNewLookupRec handler is there to deal
  // with text that no row has.
  return (style_ == csDropDown || style_ == csIncSrchEdit) &&
         (!grid_->LookupActive() || static_cast<bool>(OnNewLookupRec));
}

std::string TComboBoxPlus::Value() const {
  return IsTextEditable() ? Text() : grid_->Value();
}

void TComboBoxPlus::SetValue(const std::string& v) {
  // Row and text are both compared, since typing can change the text while the row stays where it
  // is.
  if (CurrentCell(0) == v && Text() == v) return;
  grid_->SetValue(v);
  SetTextQuietly(grid_->DisplayValue());
}

void TComboBoxPlus::SetDisplayValue(const std::string& t) {
  if (grid_->DisplayValue() == t && Text() == t) return;
  grid_->SetDisplayValue(t);
  SetTextQuietly(grid_->DisplayValue());
  if (OnLookupRecChanged) OnLookupRecChanged(this, true);
}

void TComboBoxPlus::UpdateData() {
  if (style_ == csIncSrchEdit && UpperCaseText(Text()) != UpperCaseText(CurrentCell(1))) {
    NewLookupRec();
  }
}

void TComboBoxPlus::NewLookupRec() {
  // Starts out as refused: with no handler, or one that leaves the flag alone, the edit is reset.
  bool cancelled = true;
  if (OnNewLookupRec) OnNewLookupRec(this, cancelled);
  if (cancelled) ResetData();
}

void TComboBoxPlus::ListItemClick() {
  EditData();
  // Asked after EditData, because a bound box can be edited only once its link has entered edit
  // mode; otherwise the click changes nothing here.
  if (!CanEdit()) return;
  ModifiedData();
  SetTextQuietly(grid_->DisplayValue());
  if (OnLookupRecChanged) OnLookupRecChanged(this, false);
}

// ---- Searching and the list ---------------------------------------------------------------

void TComboBoxPlus::PrepareList() {
  if (!IsSearchStyle() || grid_->Sorted()) return;
  grid_->Sort(1);
  searchText_.clear();
}

void TComboBoxPlus::Search() {
  if (OnBeforeSearch) OnBeforeSearch(this);
  const std::string wanted = UpperCaseText(searchText_);
  // Takes the first row not below the typed text, which is the nearest one only because the rows
  // are sorted. With APPLE, CHERRY and PLUM, typing "b" finds CHERRY; typing "z" finds no row and
  // the current one stays.
  for (int r = grid_->FixedRows(); r < grid_->RowCount(); ++r) {
    const std::string text = grid_->Cells(1, r);
    if (UpperCaseText(text) >= wanted) {
      grid_->SetDisplayValue(text);
      break;
    }
  }
  if (OnAfterSearch) OnAfterSearch(this);
}

void TComboBoxPlus::DropDown() {
  // Text and row can drift apart while the list is closed, so the row is looked up again from the
  // text before the list shows.
  if (CurrentCell(1) != grid_->DisplayValue()) {
    grid_->ClearDisplayValue();
    grid_->SetDisplayValue(Text());
  }
  if (IsSearchStyle()) {
    if (!grid_->Sorted()) grid_->Sort(1);
    searchText_.clear();
  }
  if (ListVisible() || Width() <= 20) return;
  if (OnDropDown) OnDropDown(this);
  int rows = std::min(DropDownCount, grid_->RowCount());
  if (DropDownCount == 0) rows = 1;
  const bool rowLines = grid_->Options().Contains(loRowLines);
  const int line = grid_->GridLineWidth();
  int height = ((rowLines ? line : 0) + grid_->DefaultRowHeight()) * rows + 4 + (rowLines ? 0 : line);
  int width = DropDownWidth;
  // A width of 0 means the list is as wide as its columns need.
  if (width == 0) {
    if (grid_->NaturalWidth() == 0) grid_->Refresh();
    width = grid_->NaturalWidth();
    // More rows than shown take a vertical scroll bar.
    if (grid_->RowCount() > DropDownCount) {
      width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
  }
  grid_->setVerticalScrollBarPolicy(grid_->RowCount() > rows ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  upPlaceDropDownList(this, grid_, width, height, height, DropDownAlign, DropDownTop);
  grid_->SetVisible(true);
  grid_->show();
  grid_->raise();
  ListShown();
}

void TComboBoxPlus::CloseUp() {
  ListHidden();
  grid_->SetVisible(false);
  grid_->hide();
  if (IsSearchStyle()) {
    searchText_.clear();
    upSelectAllCaretAtStart(this);
  }
}

void TComboBoxPlus::KeyPress(char& Key) {
  TEdit::KeyPress(Key);
  if (Key == 0) return;
  if (IsEditChar(Key)) {
    if (IsTextEditable() || style_ == csIncSearch) EditData();
    if (IsSearchStyle()) {
      // Swallows the character before any search, so a source that cannot be modified keeps its
      // row and text.
      if (IsReadOnlySource()) {
        Key = 0;
        return;
      }
      PrepareList();
      if (!ListVisible() && AutoDropDown) DropDown();
      // Change completes nothing while this is zero, so a typed character has to be noted before
      // the edit takes it in.
      lastChar_ = Key;
    }
    if (style_ == csIncSearch) {
      const std::string t = IncrementalSearchStep(searchText_, Key, [this] {
        Search();
        return CurrentCell(1);
      });
      SetDisplayValue(t);
      upSelectFromByte(this, TypedPartLength(searchText_, Text()));
    }
    // The edit must not insert the character itself; for csIncSearch the search above has already
    // set the text.
    if (!IsEditable()) Key = 0;
    return;
  }
  if (Key == 13) {
    if (ListVisible()) CloseUp();
    Key = 0;
    return;
  }
  if (Key == 27) {
    if (ListVisible()) {
      CloseUp();
    } else {
      ResetData();
    }
    if (IsTextEditable()) selectAll();
    if (IsSearchStyle()) upSelectAllCaretAtStart(this);
    Key = 0;
  }
}

void TComboBoxPlus::Change() {
  TEdit::Change();
  // Completion needs sorted rows and a typed character, and InChange() keeps it from starting
  // again inside itself.
  if (InChange() || style_ != csIncSrchEdit || !grid_->Sorted() || lastChar_ == 0) return;
  AutoComplete([this] {
    Search();
    return CurrentCell(1);
  });
  grid_->SetDisplayValue(CurrentCell(1));
}

// ---- Focus and mouse ----------------------------------------------------------------------

void TComboBoxPlus::DoEnter() {
  // An unbound box returns to this text when ResetData runs, as on Esc with the list closed.
  enterText_ = Text();
  TEdit::DoEnter();
  if (IsSearchStyle()) upSelectAllCaretAtStart(this);
}

void TComboBoxPlus::DoExit() {
  try {
    // If the update throws, the user is brought back to the box with its text selected, and the
    // exception goes on to the caller without the rest of the exit steps.
    UpdateData();
  } catch (...) {
    selectAll();
    setFocus();
    throw;
  }
  if (ListVisible()) CloseUp();
  TEdit::DoExit();
}

// ---- TDBComboBoxPlus -----------------------------------------------------------------------

TDBComboBoxPlus::TDBComboBoxPlus(TComponent* AOwner) : TComboBoxPlus(AOwner) {
  fieldLink_.SetControl(this);
  fieldLink_.OnDataChange = [this] { DataChange(); };
  fieldLink_.OnEditingChange = [this] { SetWidgetReadOnly(!IsEditable()); };
  fieldLink_.OnUpdateData = [this] { WriteField(); };
  fieldLink_.OnActiveChange = [this] {
    if (!fieldLink_.Active()) return;
    Grid()->SetValue("");
    DataChange();
  };
}

TDBComboBoxPlus::~TDBComboBoxPlus() {
  // The callbacks capture this, so they are cleared before the source is detached; detaching then
  // cannot call into a box that is being destroyed.
  fieldLink_.OnDataChange = nullptr;
  fieldLink_.OnEditingChange = nullptr;
  fieldLink_.OnUpdateData = nullptr;
  fieldLink_.OnActiveChange = nullptr;
  fieldLink_.SetDataSource(nullptr);
}

void TDBComboBoxPlus::SetReadOnly(bool value) {
  fieldLink_.SetReadOnly(value);
  SetWidgetReadOnly(!IsEditable());
}

bool TDBComboBoxPlus::IsEditable() const {
  if (fieldLink_.DataSource() == nullptr) return TComboBoxPlus::IsEditable();
  // A bound box accepts typing only while its dataset is being edited, which is why
  // OnEditingChange sets the widget's read-only state again.
  return fieldLink_.Editing() && IsTextEditable();
}

bool TDBComboBoxPlus::IsReadOnlySource() {
  TDataSource* source = fieldLink_.DataSource();
  return source != nullptr && source->DataSet() != nullptr && !source->DataSet()->CanModify();
}

bool TDBComboBoxPlus::IsTextEditable() const {
  // With no data source the style alone decides, even while a lookup is active.
  if (fieldLink_.DataSource() == nullptr) return Style() == csDropDown || Style() == csIncSrchEdit;
  return TComboBoxPlus::IsTextEditable();
}

bool TDBComboBoxPlus::CanEdit() const {
  return fieldLink_.DataSource() == nullptr || fieldLink_.Editing();
}

void TDBComboBoxPlus::ResetData() {
  if (fieldLink_.DataSource() != nullptr) fieldLink_.Reset();
}

void TDBComboBoxPlus::UpdateData() {
  // Replaces the base class's check: the link's OnUpdateData runs WriteField, which calls
  // NewLookupRec itself where needed.
  fieldLink_.UpdateRecord();
}

void TDBComboBoxPlus::Change() {
  if (fieldLink_.Editing()) ModifiedData();
  TComboBoxPlus::Change();
}

void TDBComboBoxPlus::DataChange() {
  TField* field = fieldLink_.Field();
  if (field == nullptr || ComponentState().Contains(csLoading)) {
    SetTextQuietly("");
    return;
  }
  SetValue(field->AsString());
  // A key no row carries shows as its own text.
  if (Value().empty()) SetTextQuietly(field->AsString());
}

void TDBComboBoxPlus::WriteField() {
  TField* field = fieldLink_.Field();
  if (field == nullptr) return;
  // Text that cannot be typed freely always comes from a row, so the row's key is stored.
  if (!IsTextEditable()) {
    field->SetAsString(Grid()->Value());
    return;
  }
  // A match that differs only in case takes the row's spelling: "paris" becomes "Paris" and is no
  // new entry below.
  if (Style() == csIncSrchEdit && UpperCaseText(Text()) == UpperCaseText(CurrentCell(1))) {
    SetTextQuietly(CurrentCell(1));
  }
  if (!OnNewLookupRec || Text().empty()) {
    field->SetAsString(Text());
    return;
  }
  if (CurrentCell(1) != Text()) NewLookupRec();
  // Worked out after NewLookupRec, whose handler may have changed the row or the lookup state.
  // With a lookup active the current row's key is stored, otherwise the text.
  const bool textStands = !LookupActive() && (Style() == csDropDown || Style() == csIncSrchEdit);
  field->SetAsString(textStands ? Text() : CurrentCell(0));
}

}  // namespace norvik
