/*
 * A string grid over a Qt table widget that takes cells column first, as the class library does,
 * and swaps them into Qt's row-first order. Fixed rows and columns are ordinary table items with
 * reduced flags, so a change to the size, the fixed counts or the options passes through
 * ApplyFixed, which recomputes those flags. Painting goes through the delegate, which draws the
 * default look and then calls OnDrawCell. The flag reverting_ is shared by the methods that alter
 * items or the current cell: while it is set, neither OnSetEditText nor OnSelectCell runs.
 */
#include "platform/ui/string_grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/ui/event_guard.h"
#include "platform/ui/qt_text.h"

namespace norvik {

// Paints fixed cells as captions and hands every cell to OnDrawCell.
class TStringGrid::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool fixed = index.row() < grid_->fixedRows_ || index.column() < grid_->fixedCols_;
    // With defaultDrawing_ off, the default look is still drawn when no handler is set, so cells
    // are not left blank. With it on, OnDrawCell paints over the finished default cell.
    if (grid_->defaultDrawing_ || !grid_->OnDrawCell) {
      if (fixed) {
        painter->fillRect(option.rect, grid_->palette().color(QPalette::Button));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
      } else {
        QStyledItemDelegate::paint(painter, option, index);
      }
    }
    if (!grid_->OnDrawCell) return;
    TGridDrawState state;
    if (fixed) state.Include(gdFixed);
    if (option.state & QStyle::State_Selected) state.Include(gdSelected);
    if (option.state & QStyle::State_HasFocus) state.Include(gdFocused);
    const QRect r = option.rect;
    // Saving and restoring the painter keeps a handler's pen, brush or font from leaking into the
    // next cells; the canvas holds this painter only for the length of the call.
    painter->save();
    grid_->canvas_.Attach(painter);
    RunGuarded(grid_, [&] {
      grid_->OnDrawCell(grid_, index.column(), index.row(),
                        TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, state);
    });
    grid_->canvas_.Attach(nullptr);
    painter->restore();
  }

 private:
  TStringGrid* grid_;
};

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControlT<QTableWidget>(AOwner) {
  WatchSubWidget(viewport());
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setItemDelegate(new Delegate(this));
  setColumnCount(5);
  setRowCount(5);
  SetDefaultColWidth(64);
  SetDefaultRowHeight(24);
  // Comes after the row and column counts because its closing ApplyFixed creates the items of the
  // initial 5 by 5 cells.
  SetOptions(options_);
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int previousRow, int previousColumn) {
            CurrentChanged(row, column, previousRow, previousColumn);
          });
  connect(this, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (reverting_ || !OnSetEditText) return;
    RunGuarded(this, [&] { OnSetEditText(this, column, row, Cells(column, row)); });
  });
}

TStringGrid::~TStringGrid() {
  // The connected lambdas use members of this class, which are gone by the time the base
  // destructors run, so no signal may reach them from there.
  disconnect(this, nullptr, this, nullptr);
}

void TStringGrid::SetColCount(int value) {
  setColumnCount(value);
  ApplyFixed();
}

void TStringGrid::SetRowCount(int value) {
  setRowCount(value);
  ApplyFixed();
}

void TStringGrid::SetFixedCols(int value) {
  fixedCols_ = value;
  ApplyFixed();
}

void TStringGrid::SetFixedRows(int value) {
  fixedRows_ = value;
  ApplyFixed();
}

void TStringGrid::ApplyFixed() {
  // Setting an item or its flags makes the table emit cellChanged, which would otherwise reach
  // OnSetEditText as if a text had been edited.
  reverting_ = true;
  for (int r = 0; r < rowCount(); ++r) {
    for (int c = 0; c < columnCount(); ++c) {
      QTableWidgetItem* cell = item(r, c);
      if (cell == nullptr) {
        cell = new QTableWidgetItem();
        setItem(r, c, cell);
      }
      // With one fixed row and one fixed column, cells (0, 3) and (3, 0) are fixed and (1, 1) is
      // the first free one.
      const bool fixed = r < fixedRows_ || c < fixedCols_;
      Qt::ItemFlags flags = Qt::ItemIsEnabled;
      if (!fixed) flags |= Qt::ItemIsSelectable;
      if (!fixed && options_.Contains(goEditing)) flags |= Qt::ItemIsEditable;
      cell->setFlags(flags);
    }
  }
  reverting_ = false;
}

std::string TStringGrid::Cells(int ACol, int ARow) const {
  const QTableWidgetItem* cell = item(ARow, ACol);
  return cell == nullptr ? std::string() : FromQString(cell->text());
}

void TStringGrid::SetCells(int ACol, int ARow, const std::string& value) {
  if (ARow < 0 || ACol < 0 || ARow >= rowCount() || ACol >= columnCount()) return;
  reverting_ = true;
  QTableWidgetItem* cell = item(ARow, ACol);
  if (cell == nullptr) {
    setItem(ARow, ACol, new QTableWidgetItem(ToQString(value)));
    // A new item starts with Qt's default flags, editable among them, so the fixed and editing
    // rules are applied again. This also clears reverting_, so the item must be set first.
    ApplyFixed();
  } else {
    cell->setText(ToQString(value));
  }
  reverting_ = false;
}

void TStringGrid::SetCol(int value) {
  // Without a current cell currentRow() is -1, so the maximum picks the first row that is not
  // fixed.
  setCurrentCell(std::max(currentRow(), fixedRows_), value);
}
void TStringGrid::SetRow(int value) {
  setCurrentCell(value, std::max(currentColumn(), fixedCols_));
}

void TStringGrid::SetOptions(TGridOptions value) {
  options_ = value;
  // The table has one switch for its grid lines, so either option shows both directions.
  setShowGrid(value.Contains(goVertLine) || value.Contains(goHorzLine));
  setTabKeyNavigation(value.Contains(goTabs));
  setSelectionBehavior(value.Contains(goRowSelect) ? QAbstractItemView::SelectRows
                                                   : QAbstractItemView::SelectItems);
  setSelectionMode(value.Contains(goRangeSelect) ? QAbstractItemView::ContiguousSelection
                                                 : QAbstractItemView::SingleSelection);
  setEditTriggers(value.Contains(goEditing)
                      ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed
                      : QAbstractItemView::NoEditTriggers);
  // Reads options_, stored above, because goEditing also decides each item's editable flag.
  ApplyFixed();
}

int TStringGrid::DefaultColWidth() const {
  return horizontalHeader()->defaultSectionSize();
}
void TStringGrid::SetDefaultColWidth(int value) {
  horizontalHeader()->setDefaultSectionSize(value);
}
int TStringGrid::DefaultRowHeight() const {
  return verticalHeader()->defaultSectionSize();
}

void TStringGrid::SetDefaultRowHeight(int value) {
  // The header's own minimum depends on style and font; 1 keeps it from standing above a small row
  // height.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(value);
}

void TStringGrid::CurrentChanged(int row, int column, int previousRow, int previousColumn) {
  // Qt reports the move after making it, so a refusal is carried out by moving back, with
  // reverting_ set to keep OnSelectCell from running again. If there was no previous cell, -1 and
  // -1 leave the grid without a current one.
  if (reverting_ || row < 0 || column < 0 || !OnSelectCell) return;
  bool canSelect = true;
  RunGuarded(this, [&] { OnSelectCell(this, column, row, canSelect); });
  if (canSelect) return;
  reverting_ = true;
  setCurrentCell(previousRow, previousColumn);
  reverting_ = false;
}

}  // namespace norvik
