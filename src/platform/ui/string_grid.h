/*
 * Gives a QTableWidget a column-first interface for text cells. Counts, the current cell and
 * column widths are read straight from the Qt table, so the grid keeps no copy that could go
 * stale, while the caption counts, options and drawing flag are its own state.
 */
#pragma once

// TStringGrid: a grid of text cells; its first FixedRows rows and FixedCols
// columns are captions that cannot be selected or edited. OnSelectCell may
// refuse a cell, OnDrawCell paints cells on the grid's canvas.

#include <QTableWidget>
#include <functional>
#include <string>

#include "platform/data/enum_set.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"

namespace norvik {

// Values run from 0 to 14 in declared order, so an option inserted in the middle renumbers those
// after it.
enum TGridOption : std::uint8_t {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

using TSelectCellEvent =
    std::function<void(TComponent* Sender, int ACol, int ARow, bool& CanSelect)>;
using TDrawCellEvent = std::function<void(TComponent* Sender, int ACol, int ARow, const TRect& Rect,
                                          TGridDrawState State)>;
using TSetEditEvent =
    std::function<void(TComponent* Sender, int ACol, int ARow, const std::string& Value)>;

class TStringGrid : public TWinControlT<QTableWidget> {
  Q_OBJECT
 public:
  explicit TStringGrid(TComponent* AOwner);
  ~TStringGrid() override;

  int ColCount() const { return columnCount(); }
  void SetColCount(int value);
  int RowCount() const { return rowCount(); }
  void SetRowCount(int value);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int value);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int value);
  // Cells(column, row), as the class library indexes them.
  std::string Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const std::string& value);
  // The current cell.
  int Col() const { return currentColumn(); }
  void SetCol(int value);
  // Like Col, -1 while the table has no current cell.
  int Row() const { return currentRow(); }
  void SetRow(int value);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions value);
  int DefaultColWidth() const;
  void SetDefaultColWidth(int value);
  int DefaultRowHeight() const;
  void SetDefaultRowHeight(int value);
  int ColWidths(int index) const { return columnWidth(index); }
  void SetColWidths(int index, int value) { setColumnWidth(index, value); }
  // Points at a member: the caller must not delete it or keep it beyond the grid's life.
  TCanvas* Canvas() { return &canvas_; }
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool value) { defaultDrawing_ = value; }

  // The handler refuses a cell by writing false to CanSelect, which it gets by reference. Calling
  // an empty std::function throws, so test each of these events before raising it.
  TSelectCellEvent OnSelectCell;
  TDrawCellEvent OnDrawCell;
  TSetEditEvent OnSetEditText;

 protected:
  bool ClicksOnMouseUp() const override { return false; }

 private:
  class Delegate;
  void ApplyFixed();
  // Row comes first here, as in Qt's currentCellChanged signal, whereas the events above take the
  // column first.
  void CurrentChanged(int row, int column, int previousRow, int previousColumn);
  TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TCanvas canvas_;
  // With one caption column and one caption row by default, the first selectable cell is column 1,
  // row 1.
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  bool defaultDrawing_ = true;
  bool reverting_ = false;
};

}  // namespace norvik
