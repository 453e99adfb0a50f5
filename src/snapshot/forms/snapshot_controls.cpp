/*
 * Gives a Qt spin box and a Qt tree widget the interface of the class library's controls. The list
 * view is a tree shown flat: each row is a top-level item, so row numbers are top-level indexes.
 * SetColumns keeps the alignments that AddRow later applies to the cells, so it has to run before
 * rows are added.
 */
#include "snapshot/forms/snapshot_controls.h"

#include <QHeaderView>

#include "platform/ui/qt_text.h"

namespace norvik {

TSpinEdit::TSpinEdit(TComponent* AOwner) : TWinControlT<QSpinBox>(AOwner) { setAccelerated(true); }

TListView::TListView(TComponent* AOwner) : TWinControlT<QTreeWidget>(AOwner) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Equal row heights let Qt measure one row instead of each of them.
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAllColumnsShowFocus(true);
  // Grid lines between the cells, as the report style shows them.
  setStyleSheet(
      "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
      "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }");
  // Without this the last column would grow to fill the view and ignore its set width.
  header()->setStretchLastSection(false);
}

void TListView::SetColumns(const std::vector<std::string>& Titles, const std::vector<int>& Widths,
                           const std::vector<TListColumnAlign>& Aligns) {
  aligns_ = Aligns;
  setColumnCount(static_cast<int>(Titles.size()));
  QStringList labels;
  for (const std::string& title : Titles) labels << ToQString(title);
  setHeaderLabels(labels);
  for (std::size_t i = 0; i < Widths.size(); ++i) setColumnWidth(static_cast<int>(i), Widths[i]);
  for (std::size_t i = 0; i < Aligns.size(); ++i) {
    const Qt::Alignment align = Aligns[i] == TListColumnAlign::Right    ? Qt::AlignRight
                                : Aligns[i] == TListColumnAlign::Center ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft;
    headerItem()->setTextAlignment(static_cast<int>(i), align | Qt::AlignVCenter);
  }
}

void TListView::SetColumnTitle(int Index, const std::string& Title) { headerItem()->setText(Index, ToQString(Title)); }

void TListView::SetColumnWidth(int Index, int Width) { setColumnWidth(Index, Width); }

std::string TListView::ColumnTitle(int Index) const { return FromQString(headerItem()->text(Index)); }

// Removes the rows but keeps the column titles, widths and alignments.
void TListView::Clear() { clear(); }

void TListView::AddRow(const std::vector<std::string>& Cells) {
  // Passing the view as parent appends the item as the last row and makes the view its owner.
  auto* item = new QTreeWidgetItem(this);
  for (std::size_t i = 0; i < Cells.size(); ++i) {
    item->setText(static_cast<int>(i), ToQString(Cells[i]));
    // Cells beyond the given alignments keep Qt's default.
    if (i < aligns_.size()) {
      const Qt::Alignment align = aligns_[i] == TListColumnAlign::Right    ? Qt::AlignRight
                                  : aligns_[i] == TListColumnAlign::Center ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft;
      item->setTextAlignment(static_cast<int>(i), align | Qt::AlignVCenter);
    }
  }
}

std::string TListView::Cell(int Row, int Column) const {
  const QTreeWidgetItem* item = topLevelItem(Row);
  // A row number out of range gives an empty text.
  return item == nullptr ? std::string() : FromQString(item->text(Column));
}

int TListView::Selected() const {
  const QTreeWidgetItem* item = currentItem();
  // The cast is there because Qt's lookup takes a non-const pointer; the item is not changed.
  return item == nullptr ? -1 : indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
}

void TListView::SetSelected(int Row) {
  QTreeWidgetItem* item = topLevelItem(Row);
  // A row that does not exist is ignored, so selecting row 0 of an empty list does nothing.
  if (item == nullptr) return;
  setCurrentItem(item);
  item->setSelected(true);
}

}  // namespace norvik
