#pragma once

// The drop-down string grid of the multi-column combo box. Rows are added in
// code; data column 0 of each row is a hidden key and grid column c shows
// data column c + 1. The grid keeps a current value and display text and
// finds their rows by scanning, sorts its rows by a column (keys moving with
// them), sizes rows and columns to the text, and reports a pick by mouse or
// key through its list-click handler.

#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

#include "common/forms/lookup_keys.h"
#include "platform/ui/control.h"
#include "platform/ui/string_grid.h"

namespace norvik {

// A row-select grid without fixed columns whose cells the descendant draws.
class TDrawGridP : public TWinControlT<QTableWidget> {
  Q_OBJECT
 public:
  explicit TDrawGridP(TComponent* AOwner);

  int RowCount() const { return rowCount_; }
  virtual void SetRowCount(int value);
  // Shown columns.
  int ColCount() const { return columnCount(); }
  void SetColCount(int value);
  // Leading rows the lookups, the sort and the search skip.
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int value) { fixedRows_ = std::max(0, value); }
  // The current row.
  int Row() const { return row_; }
  void SetRow(int value);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int value);
  int GridLineWidth() const { return 1; }

  TDrawCellEvent OnDrawCell;
  TNotifyEvent OnTopLeftChanged;

 protected:
  bool ClicksOnMouseUp() const override { return false; }

 private:
  int rowCount_ = 0;
  int fixedRows_ = 0;
  int row_ = 0;
  int defaultRowHeight_ = 24;
};

class TStringGridP : public TDrawGridP {
  Q_OBJECT
 public:
  explicit TStringGridP(TComponent* AOwner);

  // Cells by data column (0: the key) and row.
  std::string Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const std::string& Value);
  void SetRowCount(int value) override;

  // Value j goes into data column j's first empty cell (a blank for an empty
  // value); the row of the last value, -1 when its column was full. The row
  // count never grows.
  int AddRow(const std::vector<std::string>& values);
  // Empties every cell; the row count stays.
  void ClearCells();
  // Row height from the font, SizeColumns, repaint.
  virtual void Refresh();
  // Row count from the filled cells of data column 1, column count from row
  // 0, widths from the widest texts; NaturalWidth shows all columns.
  virtual void SizeColumns();
  virtual bool CanEdit() { return true; }
  // Ascending selection sort by a data column, without regard to case.
  virtual void Sort(int Column);
  virtual void ListClick();

  bool LookupActive() const { return lookupActive_; }
  void SetLookupActive(bool value) { lookupActive_ = value; }
  const std::string& Value() const { return value_; }
  void SetValue(const std::string& v);
  const std::string& DisplayValue() const { return displayValue_; }
  void SetDisplayValue(const std::string& t);
  void ClearDisplayValue() { displayValue_.clear(); }
  void DoLookup();
  bool FoundValue() const { return foundValue_; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value) { sorted_ = value; }
  TStringGridPOptionss Options() const { return options_; }
  void SetOptions(TStringGridPOptionss value);
  int NaturalWidth() const { return naturalWidth_; }

  // The list-click handler (the combo box's ListItemClick).
  std::function<void()> OnListClick;
  // Moves the current row for a navigation key and runs ListClick (Key
  // becomes 0); other keys are left alone. The combo box feeds it too.
  void ListKeyDown(Word& Key);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool HandleEvent(QObject* watched, QEvent* event) override;
  virtual void MousePressed() {}
  virtual void MouseReleased() { ListClick(); }
  bool tracking_ = false;

 private:
  int ValueColumn() const { return lookupActive_ ? 0 : 1; }
  // The first row from FixedRows whose data column's text equals Text without regard to case.
  int FindRow(int Column, const std::string& Text) const;
  void ShowCell(int ACol, int ARow);
  void ShowAll();

  std::vector<std::vector<std::string>> cells_;
  bool lookupActive_ = false;
  std::string value_;
  std::string displayValue_;
  bool foundValue_ = false;
  bool sorted_ = false;
  TStringGridPOptionss options_;
  int naturalWidth_ = 0;
};

}  // namespace norvik
