#pragma once

// The two controls the snapshot window needs that the class library layer
// does not offer yet: a spin edit for whole numbers and a list view in
// report style (columns with titles, grid lines, whole-row selection).

#include <QSpinBox>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace norvik {

class TSpinEdit : public TWinControlT<QSpinBox> {
 public:
  explicit TSpinEdit(TComponent* AOwner);
  int MinValue() const { return minimum(); }
  int MaxValue() const { return maximum(); }
  void SetMinValue(int Value) { setMinimum(Value); }
  void SetMaxValue(int Value) { setMaximum(Value); }
  int Value() const { return value(); }
  void SetValue(int Value) { setValue(Value); }
};

// Column alignments of a list view.
enum class TListColumnAlign { Left, Center, Right };

class TListView : public TWinControlT<QTreeWidget> {
 public:
  explicit TListView(TComponent* AOwner);
  // Replaces the columns: titles, widths and alignments.
  void SetColumns(const std::vector<std::string>& Titles, const std::vector<int>& Widths,
                  const std::vector<TListColumnAlign>& Aligns);
  void SetColumnTitle(int Index, const std::string& Title);
  void SetColumnWidth(int Index, int Width);
  int ColumnWidth(int Index) const { return columnWidth(Index); }
  std::string ColumnTitle(int Index) const;
  void Clear();
  void AddRow(const std::vector<std::string>& Cells);
  int RowCount() const { return topLevelItemCount(); }
  std::string Cell(int Row, int Column) const;
  // -1 when no row is selected.
  int Selected() const;
  void SetSelected(int Row);

 private:
  std::vector<TListColumnAlign> aligns_;
};

}  // namespace norvik
