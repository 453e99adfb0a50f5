/*
 * Keeps a grid of strings in which column 0 is stored but not shown: cells_ holds the texts, and
 * the Qt table shows column c + 1 in its own column c. Writes go to cells_ first and reach the
 * screen through ShowCell or ShowAll. Refresh trims the grid to its filled part and sizes the
 * columns. Value and display value are kept in step with the current row, whether it is set by
 * lookup, by key or through ListClick.
 */
#include "common/forms/string_grid_plus.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "platform/core/code_page.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

bool SameTextCI(const std::string& a, const std::string& b) {
  return a.size() == b.size() && UpperCaseText(a) == UpperCaseText(b);
}

}  // namespace

// ---- TDrawGridP --------------------------------------------------------------------------

TDrawGridP::TDrawGridP(TComponent* AOwner) : TWinControlT<QTableWidget>(AOwner) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setVisible(false);
  setShowGrid(false);
  setWordWrap(false);
}

// Keeps row_ inside the new range: with row_ at 7 and a new count of 5, row 4 is selected. With no
// rows, row_ becomes 0 and nothing is selected.
void TDrawGridP::SetRowCount(int value) {
  rowCount_ = std::max(0, value);
  setRowCount(rowCount_);
  for (int r = 0; r < rowCount_; ++r) setRowHeight(r, defaultRowHeight_);
  if (row_ >= rowCount_) SetRow(std::max(0, rowCount_ - 1));
}

void TDrawGridP::SetColCount(int value) {
  setColumnCount(std::max(0, value));
}

// A row past the end is stored all the same but selects nothing.
void TDrawGridP::SetRow(int value) {
  row_ = std::max(0, value);
  clearSelection();
  if (row_ < rowCount_) selectRow(row_);
}

void TDrawGridP::SetDefaultRowHeight(int value) {
  defaultRowHeight_ = value;
  for (int r = 0; r < rowCount_; ++r) setRowHeight(r, value);
}

// ---- TStringGridP ------------------------------------------------------------------------

TStringGridP::TStringGridP(TComponent* AOwner) : TDrawGridP(AOwner) {
  // Mouse events of a Qt table arrive at its viewport, so HandleEvent has to watch that widget
  // too.
  WatchSubWidget(viewport());
}

// Rows may have different lengths, and a cell outside them reads as empty. SizeColumns relies on
// this to stop its counting loops.
std::string TStringGridP::Cells(int ACol, int ARow) const {
  if (ARow < 0 || ARow >= static_cast<int>(cells_.size()) || ACol < 0) return {};
  const std::vector<std::string>& row = cells_[ARow];
  return ACol < static_cast<int>(row.size()) ? row[ACol] : std::string();
}

void TStringGridP::SetCells(int ACol, int ARow, const std::string& Value) {
  if (ARow < 0 || ARow >= RowCount() || ACol < 0) return;
  std::vector<std::string>& row = cells_[ARow];
  // Rows grow on demand: writing column 3 in a row of one cell makes it four cells long, the gap
  // being empty.
  if (ACol >= static_cast<int>(row.size())) row.resize(ACol + 1);
  row[ACol] = Value;
  ShowCell(ACol, ARow);
}

void TStringGridP::SetRowCount(int value) {
  // The base call comes first because it turns a negative count into 0; cells_ then takes the
  // corrected count, as SetCells needs one entry per row.
  TDrawGridP::SetRowCount(value);
  cells_.resize(RowCount());
  ShowAll();
}

void TStringGridP::ShowCell(int ACol, int ARow) {
  // Column 0 gives -1 here and is never shown.
  const int column = ACol - 1;
  if (column < 0 || column >= ColCount() || ARow >= rowCount()) return;
  const QString text = ToQString(Cells(ACol, ARow));
  if (QTableWidgetItem* cell = item(ARow, column)) {
    cell->setText(text);
  } else {
    setItem(ARow, column, new QTableWidgetItem(text));
  }
}

void TStringGridP::ShowAll() {
  for (int r = 0; r < RowCount(); ++r) {
    for (int c = 1; c <= ColCount(); ++c) ShowCell(c, r);
  }
}

// Puts each value in the first empty cell of its own column, so the values share a row only if the
// columns are filled equally far. A value with no empty cell is dropped. The result is the row of
// the last value, or -1 when that one found no place or there are no values.
int TStringGridP::AddRow(const std::vector<std::string>& values) {
  int result = -1;
  for (std::size_t j = 0; j < values.size(); ++j) {
    const int column = static_cast<int>(j);
    result = -1;
    for (int r = 0; r < RowCount(); ++r) {
      if (Cells(column, r).empty()) {
        // An empty value is stored as a space, since an empty cell would count as free for the
        // next row and end the counting in SizeColumns.
        SetCells(column, r, values[j].empty() ? " " : values[j]);
        result = r;
        break;
      }
    }
  }
  return result;
}

void TStringGridP::ClearCells() {
  for (std::vector<std::string>& row : cells_) row.clear();
  ShowAll();
}

void TStringGridP::Refresh() {
  if (ComponentState().Contains(csLoading)) return;
  const int textHeight = fontMetrics().height();
  // With a row height of 16, a text height of 18 changes nothing, while 19 raises the rows to 19.
  if (textHeight - 2 > DefaultRowHeight()) SetDefaultRowHeight(textHeight);
  SizeColumns();
  viewport()->update();
}

// Counts rows down column 1 and columns along row 0, each up to the first empty cell, and discards
// the rows beyond. A first row of "7", "Red" and "Large" counts three columns, of which two are
// shown.
void TStringGridP::SizeColumns() {
  int rows = 0;
  while (rows < RowCount() && !Cells(1, rows).empty()) ++rows;
  int columns = 0;
  while (!Cells(columns, 0).empty()) ++columns;
  // The base version is called so that the cells are not drawn before the column count is right;
  // ShowAll does it once at the end.
  TDrawGridP::SetRowCount(rows);
  cells_.resize(rows);
  SetColCount(std::max(0, columns - 1));
  const int margin = fontMetrics().horizontalAdvance(QLatin1Char('O'));
  naturalWidth_ = 0;
  for (int c = 0; c < ColCount(); ++c) {
    int widest = 0;
    for (int r = 0; r < RowCount(); ++r) {
      widest = std::max(widest, fontMetrics().horizontalAdvance(ToQString(Cells(c + 1, r))));
    }
    setColumnWidth(c, widest + margin);
    naturalWidth_ += columnWidth(c) + GridLineWidth();
  }
  naturalWidth_ += GridLineWidth() + 2;
  ShowAll();
}

void TStringGridP::SetOptions(TStringGridPOptionss value) {
  options_ = value;
  // Qt has a single switch for grid lines, so either option shows both kinds.
  setShowGrid(value.Contains(loColLines) || value.Contains(loRowLines));
}

int TStringGridP::FindRow(int Column, const std::string& Text) const {
  for (int r = FixedRows(); r < RowCount(); ++r) {
    if (SameTextCI(Cells(Column, r), Text)) return r;
  }
  return -1;
}

// An empty value or a visible grid ends as not found. The current row is tried first, so among
// rows with equal values the selection does not jump to an earlier one. A failed search goes to
// the first row that is not fixed.
void TStringGridP::DoLookup() {
  foundValue_ = false;
  if (value_.empty() || Visible()) return;
  if (SameTextCI(Cells(ValueColumn(), Row()), value_)) {
    foundValue_ = true;
    return;
  }
  const int row = FindRow(ValueColumn(), value_);
  foundValue_ = row >= 0;
  SetRow(foundValue_ ? row : FixedRows());
}

void TStringGridP::SetValue(const std::string& v) {
  if (value_ == v && Row() >= FixedRows()) return;
  value_ = v;
  DoLookup();
  if (foundValue_) {
    displayValue_ = Cells(1, Row());
  } else {
    displayValue_.clear();
    value_.clear();
  }
}

// Searches column 1. With lookup active and a row of "7" and "Red", the text "red" gives the value
// "7" and is kept as typed, while an unknown text clears both. Without lookup any text becomes the
// value.
void TStringGridP::SetDisplayValue(const std::string& t) {
  if (displayValue_ == t && Row() >= FixedRows()) return;
  const int row = FindRow(1, t);
  foundValue_ = row >= 0;
  if (foundValue_) SetRow(row);
  displayValue_ = t;
  if (!lookupActive_) {
    value_ = displayValue_;
  } else if (foundValue_) {
    value_ = Cells(0, Row());
  } else {
    displayValue_.clear();
    value_.clear();
  }
}

// Sorts ascending without regard to case by moving the largest remaining row to the end; fixed
// rows stay. Only cells_ is swapped, so ShowAll has to follow.
void TStringGridP::Sort(int Column) {
  int remembered = Row();
  for (int last = RowCount() - 1; last >= FixedRows() + 1; --last) {
    int largest = FixedRows();
    std::string largestText = UpperCaseText(Cells(Column, largest));
    for (int r = FixedRows() + 1; r <= last; ++r) {
      std::string text = UpperCaseText(Cells(Column, r));
      if (text > largestText) {
        largest = r;
        largestText = std::move(text);
      }
    }
    if (largest == last) continue;
    std::swap(cells_[largest], cells_[last]);
    // Follows the selected row through the swap: if rows 2 and 5 change places, a selection on 2
    // moves to 5 and one on 5 to 2.
    if (remembered == largest) {
      remembered = last;
    } else if (remembered == last) {
      remembered = largest;
    }
  }
  ShowAll();
  SetRow(remembered);
  sorted_ = true;
}

void TStringGridP::ListClick() {
  if (!CanEdit()) return;
  displayValue_ = Cells(1, Row());
  value_ = lookupActive_ ? Cells(0, Row()) : Cells(1, Row());
  if (OnListClick) OnListClick();
}

void TStringGridP::KeyDown(Word& Key, TShiftState Shift) {
  TDrawGridP::KeyDown(Key, Shift);
  // Runs after the base handling, so a key already set to 0 there is ignored here.
  ListKeyDown(Key);
}

void TStringGridP::ListKeyDown(Word& Key) {
  // A viewport 100 high with rows of 20 gives a page of 5. The inner max prevents a division by
  // zero, the outer one a page of no rows.
  const int page = std::max(1, viewport()->height() / std::max(1, DefaultRowHeight()));
  const int first = FixedRows();
  const int lastRow = std::max(first, RowCount() - 1);
  int row = Row();
  switch (Key) {
    case VK_UP:
      row = std::max(first, row - 1);
      break;
    case VK_DOWN:
      row = std::min(lastRow, row + 1);
      break;
    case VK_PRIOR:
      row = std::max(first, row - page);
      break;
    case VK_NEXT:
      row = std::min(lastRow, row + page);
      break;
    case VK_HOME:
      row = first;
      break;
    case VK_END:
      row = lastRow;
      break;
    default:
      return;
  }
  SetRow(row);
  if (CanEdit()) ListClick();
  Key = 0;
}

bool TStringGridP::HandleEvent(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool isMouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
  if (watched == viewport() && isMouse) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      if (TabStop() && focusPolicy() != Qt::NoFocus && CanFocus()) {
        setFocus(Qt::MouseFocusReason);
        // If the focus was not obtained, the press is consumed without changing the row.
        if (!hasFocus()) return true;
      }
      const int row = rowAt(mouse->position().toPoint().y());
      // rowAt gives -1 below the last row, so a click there selects nothing, though OnMouseDown is
      // still called.
      if (row >= FixedRows()) {
        MousePressed();
        // Set only for a press on a row, so that MouseReleased answers only a press that called
        // MousePressed.
        tracking_ = true;
        SetRow(row);
      }
      if (OnMouseDown) {
        const QPoint p = mouse->position().toPoint();
        OnMouseDown(this, mbLeft, ShiftFromQt(mouse->modifiers(), mouse->buttons()), p.x(), p.y());
      }
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
        tracking_) {
      tracking_ = false;
      MouseReleased();
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      if (OnDblClick) OnDblClick(this);
      return true;
    }
  }
  return TDrawGridP::HandleEvent(watched, event);
}

}  // namespace norvik
