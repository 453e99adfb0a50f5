/*
 * Shows the records buffered by a data link as rows of a Qt table view and keeps the view's
 * current cell in step with the dataset's active record. Dataset events come in through the link
 * and rebuild the model; user input moves the dataset, and the grid then follows to wherever it
 * ended up. A cell is read by pointing the link at its row for a moment. syncing_ marks selection
 * changes made by the grid itself, so they are not taken for the user's. While gsModifiedGrid is
 * on, separate key and mouse rules run before the standard ones.
 */
#include "platform/ui/db_grid.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

constexpr const char* kDeleteRecordQuestion = "Delete record?";

// The word's text when it is five digits long, else empty.
std::string TagText(std::intptr_t Tag) {
  std::string text = std::to_string(Tag);
  return text.size() == 5 ? text : std::string();
}

}  // namespace

bool ufValidTagPos(int Pos) {
  return Pos >= 1 && Pos <= 5;
}

// Position 1 is the leftmost digit: for Tag 10100 positions 1 and 3 are on. A tag whose text is
// not five characters long reads as off at each position.
bool ufTagDigit(std::intptr_t Tag, int Pos) {
  const std::string text = TagText(Tag);
  return ufValidTagPos(Pos) && !text.empty() && text[Pos - 1] == '1';
}

std::intptr_t ufTagWithDigit(std::intptr_t Tag, int Pos, bool Value) {
  if (!ufValidTagPos(Pos)) return Tag;
  std::string text = TagText(Tag);
  // A tag without five digits starts over from 10000, so Tag 0 with Pos 3 and Value true becomes
  // 10100.
  if (text.empty()) text = "10000";
  text[Pos - 1] = Value ? '1' : '0';
  return static_cast<std::intptr_t>(std::stoll(text));
}

// The grid's view of the dataset: its window of records is the grid's rows.
class TDBGrid::Link : public TDataLink {
 public:
  explicit Link(TDBGrid* grid) : grid_(grid) { SetVisualControl(true); }

 protected:
  // Opening, closing or a new layout can change which fields exist, so the columns are rebuilt;
  // the plain data events below only read the rows again.
  void ActiveChanged() override { grid_->ColumnsChanged(); }
  void DataSetChanged() override { grid_->Refresh(); }
  void DataSetScrolled(int) override { grid_->Refresh(); }
  void LayoutChanged() override { grid_->ColumnsChanged(); }
  void RecordChanged(TField*) override { grid_->Refresh(); }
  void EditingChanged() override { grid_->Refresh(); }
  void UpdateData() override {
    // The open editor's text goes into its field.
    if (QWidget* editor = grid_->indexWidget(grid_->currentIndex())) grid_->commitData(editor);
  }
  void FocusControl(TFieldRef field) override {
    // field refers to the caller's own pointer. Setting it to null shows that the request was
    // answered, so it stays untouched when no visible column has the field or the grid cannot take
    // the focus.
    if (field == nullptr || *field == nullptr) return;
    const auto columns = grid_->VisibleColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
      if (columns[i]->Field() == *field && grid_->CanFocus()) {
        grid_->SetSelectedIndex(static_cast<int>(i));
        *field = nullptr;
        grid_->SetFocus();
        return;
      }
    }
  }

 private:
  TDBGrid* grid_;
};

// Rows are the link's buffered records; each cell reads its field with the
// link's active record moved to that row, as the class library's grid paints.
class TDBGrid::Model : public QAbstractTableModel {
 public:
  explicit Model(TDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

  int rowCount(const QModelIndex& parent) const override {
    // A valid parent is a cell, and cells of a table have no children, so Qt expects 0 for it.
    if (parent.isValid() || !grid_->link_->Active()) return 0;
    return grid_->link_->RecordCount();
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(grid_->VisibleColumns().size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    TColumn* column = ColumnAt(index.column());
    if (column == nullptr) return QVariant();
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(ToQtAlignment(column->Alignment()));
    if (role == Qt::BackgroundRole && column->Color() != clWindow) {
      return ToQColor(column->Color());
    }
    if (role == Qt::BackgroundRole && index.column() < grid_->FirstSelectable()) {
      return ToQColor(clBtnFace);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    TField* field = column->Field();
    if (field == nullptr) return QVariant();
    TDataLink& link = *grid_->link_;
    // The field reads from the link's active record, so that is moved to the painted row and put
    // back afterwards, also when the read raises. Otherwise painting would leave the link on
    // another record. An exception ends here as an empty cell, since it must not travel through
    // Qt's painting code.
    const int old = link.ActiveRecord();
    std::string text;
    try {
      link.SetActiveRecord(index.row());
      text = role == Qt::EditRole ? field->Text() : field->DisplayText();
    } catch (...) {
      text.clear();
    }
    link.SetActiveRecord(old);
    return ToQString(text);
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    TColumn* column = ColumnAt(index.column());
    TField* field = column != nullptr ? column->Field() : nullptr;
    if (field == nullptr) return false;
    bool written = false;
    RunGuarded(grid_, [&] {
      if (!grid_->link_->Edit()) return;
      const std::string text = FromQString(value.toString());
      // Equal text is not written, so merely opening and closing an editor leaves the field alone.
      if (text != field->Text()) field->SetText(text);
      // Set as the last step, so a refused edit makes setData return false.
      written = true;
    });
    return written;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_->CanEditCell(index.column())) f |= Qt::ItemIsEditable;
    return f;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Colours and alignment of titles are answered here. A colour that still has its default gives
    // no value, which leaves the choice to the style; the caption itself is handled further down.
    if (orientation == Qt::Horizontal && role != Qt::DisplayRole) {
      TColumn* column = ColumnAt(section);
      if (column == nullptr) return QVariant();
      if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ToQtAlignment(column->Title().Alignment));
      if (role == Qt::BackgroundRole && column->Title().Color != clBtnFace)
        return ToQColor(column->Title().Color);
      if (role == Qt::ForegroundRole && column->Title().FontColor != clWindowText)
        return ToQColor(column->Title().FontColor);
      return QVariant();
    }
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal) {
      TColumn* column = ColumnAt(section);
      return column != nullptr ? ToQString(column->Title().Caption) : QVariant();
    }
    // The indicator: the current row's state.
    if (section != grid_->link_->ActiveRecord()) return QString();
    switch (grid_->DataSet() != nullptr ? grid_->DataSet()->State() : dsInactive) {
      case dsEdit:
        return QStringLiteral("I");
      case dsInsert:
        return QStringLiteral("*");
      default:
        return QString(QChar(0x25B6));
    }
  }

  void Reset() {
    // A reset makes the view drop its current index, selection and open editor. Refresh therefore
    // has to select the cell again and may have to bring the focus back.
    beginResetModel();
    endResetModel();
  }

 private:
  TColumn* ColumnAt(int index) const {
    const auto columns = grid_->VisibleColumns();
    return index >= 0 && index < static_cast<int>(columns.size()) ? columns[index] : nullptr;
  }
  TDBGrid* grid_;
};

// The cell editor: a line edit, or a drop-down for a column with a pick list.
// Opening it puts the dataset in edit mode; it does not open when that fails.
class TDBGrid::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    bool editing = false;
    RunGuarded(grid_, [&] { editing = grid_->link_->Edit(); });
    if (!editing) return nullptr;
    const auto columns = grid_->VisibleColumns();
    TColumn* column =
        index.column() < static_cast<int>(columns.size()) ? columns[index.column()] : nullptr;
    QWidget* editor = nullptr;
    if (column != nullptr && !column->PickList().empty()) {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      for (const auto& item : column->PickList()) combo->addItem(ToQString(item));
      editor = combo;
    } else {
      auto* line = new QLineEdit(parent);
      if (column != nullptr && column->ButtonStyle() == cbsEllipsis) {
        QAction* button = line->addAction(QIcon(), QLineEdit::TrailingPosition);
        button->setText(QStringLiteral("..."));
        button->setObjectName(QStringLiteral("EditButton"));
        // The lambda outlives this call, so it captures its own copy of the grid pointer. Passing
        // the grid as context also ends the connection when the grid is destroyed.
        TDBGrid* grid = grid_;
        QObject::connect(button, &QAction::triggered, grid,
                         [grid] { RunGuarded(grid, [grid] { grid->EditButtonClick(); }); });
      }
      TField* field = column != nullptr ? column->Field() : nullptr;
      // The limit keeps typed text within the field's size; a string field that reports size 0
      // gets no limit.
      if (field != nullptr && field->DataType() == ftString && field->Size() > 0) {
        line->setMaxLength(field->Size());
      }
      editor = line;
    }
    grid_->WatchSubWidget(editor);
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      combo->setEditText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // A key that opened the editor has already typed into it.
      if (line->text().isEmpty()) line->setText(text);
    }
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      text = combo->currentText();
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      text = line->text();
    }
    // Goes to Model::setData, which asks for edit mode again and writes only a changed text.
    model->setData(index, text, Qt::EditRole);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The standard painting is left out only when default drawing is off and a handler is there to
    // do the work; without a handler the cell would stay blank.
    if (grid_->defaultDrawing_ || !grid_->OnDrawColumnCell) {
      QStyledItemDelegate::paint(painter, option, index);
    }
    const auto columns = grid_->VisibleColumns();
    if (index.column() >= static_cast<int>(columns.size())) return;
    TGridDrawState state;
    if (option.state & QStyle::State_Selected) state.Include(gdSelected);
    if (option.state & QStyle::State_HasFocus) state.Include(gdFocused);
    if (index.column() < grid_->FirstSelectable()) state.Include(gdFixed);
    const QRect r = option.rect;
    // QRect::right() is the last pixel inside, while TRect wants the first one outside: a cell at
    // 0 that is 80 wide has right() 79 and becomes 0 to 80.
    const TRect rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    // The handler draws the row under the cursor of the link, as in the
    // class library's grid.
    TDataLink& link = *grid_->link_;
    const int old = link.ActiveRecord();
    painter->save();
    grid_->canvas_.Attach(painter);
    RunGuarded(grid_, [&] {
      link.SetActiveRecord(index.row());
      grid_->DrawColumnCell(rect, index.column(), columns[index.column()], state);
    });
    link.SetActiveRecord(old);
    // The painter belongs to this paint call, so the canvas must not keep it any longer.
    grid_->canvas_.Attach(nullptr);
    painter->restore();
    // DrawCell counts the title as row 0, which makes the first data row 1.
    grid_->PaintCellHook(painter, r, index.column(), index.row() + 1, state);
  }

 private:
  TDBGrid* grid_;
};

// The title row: the standard header, then the grid's DrawCell per title.
class TDBGrid::Header : public QHeaderView {
 public:
  explicit Header(TDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    setSectionsClickable(true);
    setHighlightSections(true);
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    // The style's title drawing can leave the painter clipped to nothing
    // (an empty clip restored as a clip): the title's DrawCell starts afresh.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!rect.isValid()) return;
    // The band goes first, so that whatever DrawCell paints lands on top of it.
    grid_->PaintTitleBand(painter, rect, logicalIndex);
    grid_->PaintCellHook(painter, rect, logicalIndex, 0, TGridDrawState{gdFixed});
  }

 private:
  TDBGrid* grid_;
};

// --- TColumn ---

void TColumn::SetFieldName(const std::string& value) {
  fieldName_ = value;
  // Setters that affect layout or captions call ColumnsChanged; those that change only colours or
  // cell alignment get by with Refresh.
  grid_->ColumnsChanged();
}

// The field is looked up by name at each call and not kept, so closing or reopening the dataset
// cannot leave a stale pointer in the column.
TField* TColumn::Field() const {
  TDataSet* dataSet = grid_->DataSet();
  if (dataSet == nullptr || !dataSet->Active() || fieldName_.empty()) return nullptr;
  return dataSet->FindField(fieldName_);
}

void TColumn::SetTitleCaption(const std::string& value) {
  title_.Caption = value;
  // From here on ColumnsChanged no longer replaces the caption with the field's label, even if the
  // caption set is empty.
  titleSet_ = true;
  grid_->ColumnsChanged();
}

void TColumn::SetTitleAlignment(TAlignment value) {
  title_.Alignment = value;
  grid_->ColumnsChanged();
}

void TColumn::SetTitleColor(TColor value) {
  title_.Color = value;
  grid_->Refresh();
}

void TColumn::SetTitleFontColor(TColor value) {
  title_.FontColor = value;
  grid_->Refresh();
}

void TColumn::SetWidth(int value) {
  width_ = value;
  grid_->ColumnsChanged();
}

void TColumn::SetVisible(bool value) {
  visible_ = value;
  grid_->ColumnsChanged();
}

void TColumn::SetAlignment(TAlignment value) {
  alignment_ = value;
  grid_->Refresh();
}

void TColumn::SetColor(TColor value) {
  color_ = value;
  grid_->Refresh();
}

// This position counts hidden columns too, unlike selectedIndex_ and the view's column numbers,
// which count visible ones. A column not in the list gives -1.
int TColumn::Index() const {
  auto& items = grid_->columns_.items_;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

// --- TDBGridColumns ---

TColumn* TDBGridColumns::Add() {
  // The first column added by hand replaces the ones made from the fields. Without the change of
  // state, ColumnsChanged would rebuild the default list and destroy the new column.
  if (state_ == csDefault) {
    items_.clear();
    state_ = csCustomized;
  }
  items_.push_back(std::make_unique<TColumn>(grid_));
  grid_->ColumnsChanged();
  // The list holds pointers to separately allocated columns, so the returned one stays valid when
  // the list grows; it ends with Clear or a return to csDefault.
  return items_.back().get();
}

void TDBGridColumns::Clear() {
  items_.clear();
  // In the csDefault state this fills the list again from the fields of an open dataset; a
  // customized list stays empty.
  grid_->ColumnsChanged();
}

void TDBGridColumns::SetState(TDBGridColumnsState value) {
  state_ = value;
  // Going back to csDefault discards the present columns for fresh ones. Going to csCustomized
  // keeps them as a starting point.
  if (value == csDefault) grid_->ColumnsChanged();
}

// --- TDBGrid ---

TDBGrid::TDBGrid(TComponent* AOwner)
    : TWinControlT<QTableView>(AOwner),
      link_(std::make_unique<Link>(this)),
      model_(new Model(this)),
      delegate_(new Delegate(this)),
      colScrollBar_(new QScrollBar(Qt::Horizontal, this)),
      scrollBar_(new QScrollBar(Qt::Vertical, this)),
      columns_(this) {
  // Keeps room on the right for scrollBar_. The view holds just the buffered records, so its own
  // vertical bar, switched off below, could not show the place in the whole dataset.
  setViewportMargins(0, 0, scrollBar_->sizeHint().width(), 0);
  // actionTriggered reports what the user does with the bar, not the values UpdateScrollBar sets,
  // so following the dataset does not move it again.
  connect(scrollBar_, &QScrollBar::actionTriggered, this,
          [this](int action) { RunGuarded(this, [&] { ScrollBarAction(action); }); });
  colScrollBar_->hide();
  connect(colScrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (value != leftCol_) SetLeftCol(value);
  });
  // The header has to be in place before sectionClicked is connected and SetOptions runs, because
  // both work on horizontalHeader().
  setHorizontalHeader(new Header(this));
  setModel(model_);
  setItemDelegate(delegate_);
  WatchSubWidget(viewport());
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setFixedWidth(14);
  // setModel gives the view a new selection model, so connecting before it would listen to the
  // wrong one.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            CurrentChanged(current, previous);
          });
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section >= static_cast<int>(VisibleColumns().size())) return;
    const TMouseButton button =
        QApplication::mouseButtons() & Qt::RightButton ? mbRight : mbLeft;
    const TShiftState shift = ShiftFromQt(QApplication::keyboardModifiers());
    RunGuarded(this, [&] { TitleClick(section, button, shift); });
  });
  SetOptions(options_);
}

TDBGrid::~TDBGrid() {
  // The link goes first: the model must not be asked about a dataset any more.
  link_.reset();
}

TDataSource* TDBGrid::DataSource() const {
  return link_->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* value) {
  link_->SetDataSource(value);
  // The link gets its buffer size before the columns and rows are built, so the first display
  // already fills the viewport.
  UpdateBufferCount();
  ColumnsChanged();
}

TDataSet* TDBGrid::DataSet() const {
  return link_ ? link_->DataSet() : nullptr;
}

void TDBGrid::SetOptions(TDBGridOptions value) {
  options_ = value;
  horizontalHeader()->setVisible(value.Contains(dgTitles));
  verticalHeader()->setVisible(value.Contains(dgIndicator));
  // The view rules both kinds of line or none; one kind alone is drawn by
  // paintEvent.
  setShowGrid(value.Contains(dgColLines) && value.Contains(dgRowLines));
  setTabKeyNavigation(value.Contains(dgTabs));
  setSelectionBehavior(value.Contains(dgRowSelect) ? QAbstractItemView::SelectRows
                                                   : QAbstractItemView::SelectItems);
  horizontalHeader()->setSectionResizeMode(value.Contains(dgColumnResize) ? QHeaderView::Interactive
                                                                          : QHeaderView::Fixed);
}

// A position in this list is the column number used by the view, the model, selectedIndex_ and the
// event calls. Hiding a column therefore shifts the numbers of those after it.
std::vector<TColumn*> TDBGrid::VisibleColumns() const {
  std::vector<TColumn*> out;
  for (const auto& c : columns_.items_) {
    if (c->visible_) out.push_back(c.get());
  }
  return out;
}

void TDBGrid::DefaultColumns() {
  columns_.items_.clear();
  TDataSet* dataSet = DataSet();
  if (dataSet == nullptr || !dataSet->Active()) return;
  const int charWidth = fontMetrics().averageCharWidth();
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    TField* field = dataSet->Fields()[i];
    if (!field->Visible()) continue;
    auto column = std::make_unique<TColumn>(this);
    // The members are set directly: SetFieldName and SetWidth call ColumnsChanged, which would
    // come back to this method in the middle of the loop.
    column->fieldName_ = field->FieldName();
    // Wide enough for the field's display width and for its title.
    const int titleWidth =
        horizontalHeader()->fontMetrics().horizontalAdvance(ToQString(field->DisplayLabel()));
    // With a display width of 10, characters 7 pixels wide and a title of 50, the column gets
    // max(70, 50) + 12 = 82 pixels; a title of 90 makes it 102.
    column->width_ = std::max(field->DisplayWidth() * charWidth, titleWidth) + 12;
    columns_.items_.push_back(std::move(column));
  }
}

void TDBGrid::ColumnsChanged() {
  if (!link_) return;
  if (columns_.state_ == csDefault) DefaultColumns();
  // Titles follow the fields' labels until a caption is set.
  for (auto& c : columns_.items_) {
    if (c->titleSet_) continue;
    TField* field = c->Field();
    // While the dataset is closed there is no label, and the field name stands in for it.
    c->title_.Caption = field != nullptr ? field->DisplayLabel() : c->fieldName_;
  }
  const int count = static_cast<int>(VisibleColumns().size());
  // With at least one column FirstSelectable is at most count - 1, which keeps the bounds of clamp
  // in order; with none the index is left as it is.
  if (count > 0) selectedIndex_ = std::clamp(selectedIndex_, FirstSelectable(), count - 1);
  // The order matters: Refresh resets the model so that the header has its sections, then the
  // widths can be set, and ApplyLeftCol adds up those widths.
  Refresh();
  const auto columns = VisibleColumns();
  for (size_t i = 0; i < columns.size(); ++i) {
    horizontalHeader()->resizeSection(static_cast<int>(i), columns[i]->width_);
  }
  ApplyLeftCol();
}

// Columns count as fixed only when at least one is left to scroll: with fixedCols_ 2, five visible
// columns give 2, but two visible columns give 0.
int TDBGrid::FirstSelectable() const {
  const int count = static_cast<int>(VisibleColumns().size());
  return fixedCols_ < count ? fixedCols_ : 0;
}

void TDBGrid::SetFixedCols(int value) {
  fixedCols_ = std::max(0, value);
  // Scrolling starts with the first column after the fixed ones. Qt's own horizontal bar would
  // move the fixed columns as well, so it is off and colScrollBar_ takes its place.
  leftCol_ = fixedCols_;
  setHorizontalScrollBarPolicy(fixedCols_ > 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  ColumnsChanged();
}

void TDBGrid::SetLeftCol(int value) {
  leftCol_ = value;
  ApplyLeftCol();
}

void TDBGrid::ApplyLeftCol() {
  const int count = static_cast<int>(VisibleColumns().size());
  const int fixed = FirstSelectable();
  // Sideways scrolling works by hiding columns: with 2 fixed columns and leftCol_ 4, columns 2 and
  // 3 are hidden and 4 follows the fixed ones. The clamp keeps the last column in view, and
  // without fixed columns the loop shows the hidden ones again.
  leftCol_ = fixed == 0 ? 0 : std::clamp(leftCol_, fixed, std::max(fixed, count - 1));
  for (int c = 0; c < count; ++c) {
    const bool hide = fixed > 0 && c >= fixed && c < leftCol_;
    if (isColumnHidden(c) != hide) setColumnHidden(c, hide);
  }
  // The view itself never scrolls sideways while columns are fixed.
  if (fixed > 0) horizontalScrollBar()->setValue(0);
  int total = 0;
  for (int c = 0; c < count; ++c) total += isColumnHidden(c) ? 0 : columnWidth(c);
  // The bar is needed when columns are hidden on the left or when those shown do not fit.
  const bool bar = fixed > 0 && (leftCol_ > fixed || total > viewport()->width());
  {
    // Blocked so that setting range and value does not come back through valueChanged and
    // SetLeftCol.
    QSignalBlocker block(colScrollBar_);
    colScrollBar_->setRange(fixed, std::max(fixed, count - 1));
    colScrollBar_->setValue(leftCol_);
  }
  if (bar != colScrollBar_->isVisible()) {
    colScrollBar_->setVisible(bar);
    // The vertical bar gives up height to the horizontal one, so both are placed again when that
    // one appears or goes.
    PlaceScrollBar();
  }
}

void TDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const int fixed = FirstSelectable();
  if (fixed == 0 || !index.isValid()) {
    QTableView::scrollTo(index, hint);
    return;
  }
  const int column = index.column();
  if (column >= fixed) {
    // To the left, the column itself becomes the first one shown. To the right, leftCol_ grows
    // until the column fits: with 300 pixels, fixed columns of 100 in all, others of 80, leftCol_
    // 2 and column 5, the span goes 420, 340, 260 and leftCol_ ends at 4.
    if (column < leftCol_) leftCol_ = column;
    // Widths of the fixed columns and of the columns from leftCol_ to column.
    auto span = [&] {
      int width = 0;
      for (int c = 0; c < fixed; ++c) width += columnWidth(c);
      for (int c = leftCol_; c <= column; ++c) width += columnWidth(c);
      return width;
    };
    while (leftCol_ < column && span() > viewport()->width()) ++leftCol_;
  }
  ApplyLeftCol();
  QTableView::scrollTo(index, hint);
  // The inherited scrollTo may have moved the view sideways, which would carry the fixed columns
  // away.
  horizontalScrollBar()->setValue(0);
}

void TDBGrid::PaintCellHook(QPainter* painter, const QRect& r, int ACol, int ARow,
                            TGridDrawState state) {
  // Shared by data cells and titles. Saving the painter keeps pen, font or clip changes made in
  // DrawCell out of the next cell, and the canvas is bound to the painter only for the call.
  painter->save();
  canvas_.Attach(painter);
  const TRect rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  RunGuarded(this, [&] { DrawCell(ACol, ARow, rect, state); });
  canvas_.Attach(nullptr);
  painter->restore();
}

void TDBGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

void TDBGrid::SetFixedColor(TColor value) {
  fixedColor_ = value;
  horizontalHeader()->viewport()->update();
}

namespace {

// Whether text of one colour can be read on the other: their lightness
// lies far enough apart.
bool StandsOut(const QColor& Text, const QColor& Band) {
  constexpr int kMinLightnessGap = 100;
  // Lightness runs from 0 to 255: black on a band of 192 is 192 apart and passes, a text of 128 on
  // the same band is 64 apart and does not.
  return std::abs(Text.lightness() - Band.lightness()) >= kMinLightnessGap;
}

}  // namespace

void TDBGrid::PaintTitleBand(QPainter* painter, const QRect& rect, int ACol) {
  const std::vector<TColumn*> columns = VisibleColumns();
  if (ACol < 0 || ACol >= static_cast<int>(columns.size())) return;
  const TColumnTitle& title = columns[static_cast<std::size_t>(ACol)]->Title();
  const QHeaderView* header = horizontalHeader();
  // The column's own title colour wins over the grid's fixedColor_. If both are clBtnFace the band
  // is left to the style.
  const TColor bandColor = title.Color != clBtnFace ? title.Color : fixedColor_;
  const bool ownBand = bandColor != clBtnFace;
  const QColor band = ownBand ? ToQColor(bandColor) : header->palette().color(QPalette::Button);
  QColor text = title.FontColor != clWindowText ? ToQColor(title.FontColor)
                                                 : header->palette().color(QPalette::ButtonText);
  // The style painted the band and the caption; it only needs help when the
  // band is not its own or the caption would vanish on it.
  if (!ownBand && StandsOut(text, band)) return;
  // Black is at least 129 away from a band above 128 and white at least 127 from a darker one, so
  // either choice clears the gap of 100.
  if (!StandsOut(text, band)) text = band.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white);
  painter->save();
  // One pixel on each side is left out, so the border drawn by the style remains.
  painter->fillRect(rect.adjusted(1, 1, -1, -1), band);
  painter->setPen(text);
  painter->setFont(header->font());
  constexpr int kTextMargin = 4;
  painter->drawText(rect.adjusted(kTextMargin, 0, -kTextMargin, 0),
                    static_cast<int>(ToQtAlignment(title.Alignment)) | Qt::AlignVCenter,
                    ToQString(title.Caption));
  painter->restore();
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool caretAtStart = Switch(gsModifiedGrid) && options_.Contains(dgAlwaysShowEditor);
  // The special opening is for a grid in modified mode that always shows its editor. In other
  // cases, or when the cell already has its editor, Qt's own handling is enough.
  if (!caretAtStart || indexWidget(index) != nullptr) {
    return QTableView::edit(index, trigger, event);
  }
  // The key that opens the editor types after the text is selected.
  const bool typed = trigger == AnyKeyPressed && event != nullptr &&
                     event->type() == QEvent::KeyPress;
  // For a typed key the event is held back: Qt would pass it to the editor at once, before the old
  // text is selected, and the key would be added to the text instead of replacing it.
  if (!QTableView::edit(index, trigger, typed ? nullptr : event)) return false;
  QWidget* editor = indexWidget(index);
  if (editor == nullptr) return true;
  QLineEdit* line = qobject_cast<QLineEdit*>(editor);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) line = combo->lineEdit();
  if (line != nullptr) {
    line->deselect();
    line->setCursorPosition(0);
    // A key typed into a cell replaces its text, as in a spreadsheet; the
    // caret waits at the start only for an editor opened without typing.
    if (typed) line->selectAll();
  }
  if (typed) {
    // An editor may hand its focus to an inner widget; the key then has to go to that one.
    QWidget* target = editor->focusProxy() != nullptr ? editor->focusProxy() : editor;
    QCoreApplication::sendEvent(target, event);
  }
  return true;
}

void TDBGrid::PlaceScrollBar() {
  const QRect area = contentsRect();
  const int width = scrollBar_->sizeHint().width();
  const int height = colScrollBar_->isVisible() ? colScrollBar_->sizeHint().height() : 0;
  // right() is the last pixel inside the area: for an area from 0 to 199 and a bar 16 wide, x is
  // 199 + 1 - 16 = 184.
  scrollBar_->setGeometry(area.right() + 1 - width, area.top(), width, area.height() - height);
  if (height > 0) {
    colScrollBar_->setGeometry(area.left(), area.bottom() + 1 - height,
                               area.width() - (scrollBar_->isVisible() ? width : 0), height);
  }
}

void TDBGrid::UpdateScrollBar() {
  TDataSet* dataSet = DataSet();
  QSignalBlocker block(scrollBar_);
  if (dataSet == nullptr || !dataSet->Active() || dataSet->IsEmpty()) {
    scrollBar_->setRange(0, 0);
    return;
  }
  const int count = dataSet->RecordCount();
  const int recNo = dataSet->RecNo();
  // Record numbers start at 1 and the bar at 0, so record 5 of 20 gives a range of 0 to 19 and a
  // value of 4.
  if (count > 0 && recNo > 0) {
    scrollBar_->setRange(0, count - 1);
    scrollBar_->setPageStep(VisibleRowCount());
    scrollBar_->setValue(recNo - 1);
  } else {
    // Without record numbers: top, middle or bottom.
    scrollBar_->setRange(0, 2);
    scrollBar_->setValue(dataSet->Bof() ? 0 : dataSet->Eof() ? 2 : 1);
  }
}

void TDBGrid::ScrollBarAction(int action) {
  TDataSet* dataSet = DataSet();
  if (dataSet == nullptr || !dataSet->Active()) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      dataSet->Next();
      break;
    case QAbstractSlider::SliderSingleStepSub:
      dataSet->Prior();
      break;
    case QAbstractSlider::SliderPageStepAdd:
      MoveBy(VisibleRowCount());
      break;
    case QAbstractSlider::SliderPageStepSub:
      MoveBy(-VisibleRowCount());
      break;
    case QAbstractSlider::SliderToMinimum:
      dataSet->First();
      break;
    case QAbstractSlider::SliderToMaximum:
      dataSet->Last();
      break;
    case QAbstractSlider::SliderMove: {
      // The slider counts from 0 and records from 1: dragging from record 5 to slider position 9
      // makes the target 10 and the move 5. A dataset without record numbers ignores dragging.
      const int target = scrollBar_->sliderPosition() + 1;
      const int recNo = dataSet->RecNo();
      if (recNo > 0) MoveBy(target - recNo);
      break;
    }
    default:
      break;
  }
  // Puts the bar where the dataset really ended up, for instance when the move hit the first or
  // last record.
  UpdateScrollBar();
}

void TDBGrid::Refresh() {
  // The destructor releases link_ first, and a late call must not touch the dataset any more.
  if (!link_) return;
  UpdateScrollBar();
  // Has to cover both the reset and the new selection; otherwise CurrentChanged would take them
  // for a user's move and scroll the dataset again.
  syncing_ = true;
  // An open editor is a child of the viewport and goes with the reset. If it or the grid had the
  // focus, the grid takes it back, so that typing does not end up in another control.
  const bool hadFocus = hasFocus() || (QApplication::focusWidget() != nullptr &&
                                       QApplication::focusWidget()->parentWidget() == viewport());
  model_->Reset();
  SyncCurrent();
  if (hadFocus && !hasFocus() && isVisible()) setFocus(Qt::OtherFocusReason);
  syncing_ = false;
}

// Callers set syncing_ around this call, because selecting the cell raises currentChanged. An
// empty or closed dataset leaves the selection alone.
void TDBGrid::SyncCurrent() {
  if (!link_->Active() || link_->RecordCount() == 0) return;
  const QModelIndex index = model_->index(link_->ActiveRecord(), selectedIndex_);
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void TDBGrid::CurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (syncing_ || !current.isValid()) return;
  RunGuarded(this, [&] {
    if (current.column() != selectedIndex_ && current.column() >= FirstSelectable()) {
      // The column is changed before the row, so the exit and enter handlers still run on the
      // record being left.
      ColExit();
      selectedIndex_ = current.column();
      ColEnter();
    }
    if (link_->Active() && current.row() != link_->ActiveRecord()) {
      // The dataset moves by the difference: from active row 2 a click on row 5 moves it 3
      // records.
      MoveBy(current.row() - link_->ActiveRecord());
    }
  });
  // Wherever the dataset ended up (a refused post keeps it), the grid follows;
  // a fixed column never becomes current.
  if (link_->Active() && (selectionModel()->currentIndex().row() != link_->ActiveRecord() ||
                          selectionModel()->currentIndex().column() != selectedIndex_)) {
    syncing_ = true;
    SyncCurrent();
    syncing_ = false;
  }
}

void TDBGrid::MoveBy(int distance) {
  if (DataSet() != nullptr && distance != 0) DataSet()->MoveBy(distance);
}

void TDBGrid::Append() {
  TDataSet* dataSet = DataSet();
  if (dataSet != nullptr) dataSet->Append();
}

bool TDBGrid::CanEditCell(int column) const {
  if (!options_.Contains(dgEditing) || readOnly_ || !link_ || !link_->Active()) return false;
  const auto columns = VisibleColumns();
  if (column < 0 || column >= static_cast<int>(columns.size())) return false;
  TField* field = columns[column]->Field();
  return !columns[column]->readOnly_ && field != nullptr && field->CanModify();
}

void TDBGrid::SetSelectedIndex(int value) {
  const int count = static_cast<int>(VisibleColumns().size());
  if (count == 0) return;
  value = std::clamp(value, FirstSelectable(), count - 1);
  if (value == selectedIndex_) return;
  // ColExit runs while selectedIndex_ still names the old column and ColEnter after it names the
  // new one, so SelectedField gives a handler the column its event is about.
  ColExit();
  selectedIndex_ = value;
  syncing_ = true;
  SyncCurrent();
  syncing_ = false;
  ColEnter();
}

TField* TDBGrid::SelectedField() const {
  const auto columns = VisibleColumns();
  return selectedIndex_ < static_cast<int>(columns.size()) ? columns[selectedIndex_]->Field()
                                                           : nullptr;
}

void TDBGrid::SetSelectedField(TField* value) {
  const auto columns = VisibleColumns();
  for (size_t i = 0; i < columns.size(); ++i) {
    // The loop does not stop at a match, so of two columns showing the same field the later one
    // ends up selected.
    if (columns[i]->Field() == value) SetSelectedIndex(static_cast<int>(i));
  }
}

bool TDBGrid::EditorMode() const {
  return state() == QAbstractItemView::EditingState;
}

void TDBGrid::SetEditorMode(bool value) {
  if (value == EditorMode()) return;
  if (value) {
    edit(currentIndex());
  } else if (QWidget* editor = indexWidget(currentIndex())) {
    // The text is written before the editor goes, since closing it alone would drop what was
    // typed.
    commitData(editor);
    // Writing the value may have rebuilt the rows, and the editor with them.
    if (indexWidget(currentIndex()) == editor) closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

int TDBGrid::FieldCount() const {
  return static_cast<int>(VisibleColumns().size());
}

TField* TDBGrid::Fields(int index) const {
  const auto columns = VisibleColumns();
  return index >= 0 && index < static_cast<int>(columns.size()) ? columns[index]->Field() : nullptr;
}

int TDBGrid::DefaultRowHeight() const {
  return verticalHeader()->defaultSectionSize();
}

void TDBGrid::SetDefaultRowHeight(int value) {
  verticalHeader()->setDefaultSectionSize(value);
  UpdateBufferCount();
}

int TDBGrid::VisibleRowCount() const {
  const int rowHeight = std::max(DefaultRowHeight(), 1);
  // Counts whole rows: 230 pixels at a row height of 20 give 11. At least 1 is returned even for a
  // tiny viewport, as the result is also the link's buffer size and the distance of a page move.
  return std::max(1, viewport()->height() / rowHeight);
}

void TDBGrid::UpdateBufferCount() {
  // The comparison spares the link a new buffer when a resize did not change the number of whole
  // rows.
  if (link_ && link_->BufferCount() != VisibleRowCount()) link_->SetBufferCount(VisibleRowCount());
}

void TDBGrid::Resized() {
  UpdateBufferCount();
  TControl::Resized();
}

void TDBGrid::ColEnter() {
  if (OnColEnter) OnColEnter(this);
}

void TDBGrid::ColExit() {
  if (OnColExit) OnColExit(this);
}

void TDBGrid::EditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(this);
}

void TDBGrid::paintEvent(QPaintEvent* event) {
  const bool grey = Switch(gsModifiedGrid) || Color() == clSilver;
  const QColor lines = grey ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0);
  // Setting a palette asks for another repaint, so it is done only when the colour differs;
  // without the test painting would trigger itself again and again.
  if (palette().color(QPalette::Mid) != lines) {
    QPalette changed = palette();
    changed.setColor(QPalette::Mid, lines);
    setPalette(changed);
  }
  QTableView::paintEvent(event);
  const bool colLines = options_.Contains(dgColLines);
  const bool rowLines = options_.Contains(dgRowLines);
  if (!colLines && !rowLines) return;
  QPainter painter(viewport());
  painter.setPen(lines);
  const int rows = model_->rowCount(QModelIndex());
  // With both kinds of line on, the view has drawn them already through setShowGrid; this part is
  // for exactly one kind.
  if (colLines != rowLines && rows > 0) {
    const int last = rowViewportPosition(rows - 1) + rowHeight(rows - 1) - 1;
    const int columns = model_->columnCount(QModelIndex());
    const int edge =
        columns > 0 ? columnViewportPosition(columns - 1) + columnWidth(columns - 1) - 1 : 0;
    for (int c = 0; colLines && c < columns; ++c) {
      if (isColumnHidden(c)) continue;
      const int x = columnViewportPosition(c) + columnWidth(c) - 1;
      painter.drawLine(x, 0, x, last);
    }
    for (int r = 0; rowLines && r < rows; ++r) {
      const int y = rowViewportPosition(r) + rowHeight(r) - 1;
      painter.drawLine(0, y, edge, y);
    }
  }
  if (!Switch(gsExtendLines)) return;
  // The empty space below the last row is ruled like more rows: if the rows end at 200 and are 20
  // high, lines follow at 219, 239 and so on down to the viewport's edge.
  const int top = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
  const int bottom = viewport()->height();
  const int step = std::max(1, DefaultRowHeight());
  int right = 0;
  for (int c = 0; c < model_->columnCount(QModelIndex()); ++c) {
    const int x = columnViewportPosition(c) + columnWidth(c) - 1;
    painter.drawLine(x, top, x, bottom);
    right = std::max(right, x);
  }
  for (int y = top + step - 1; y < bottom; y += step) painter.drawLine(0, y, right, y);
}

void TDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                             TGridDrawState State) {
  if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

void TDBGrid::TitleClick(int Column, TMouseButton, TShiftState) {
  const auto columns = VisibleColumns();
  if (Column < static_cast<int>(columns.size()) && OnTitleClick) OnTitleClick(this, columns[Column]);
}

TRect TDBGrid::CellRect(int ACol, int ARow) const {
  QRect r;
  if (ARow == 0) {
    const QHeaderView* header = horizontalHeader();
    r = QRect(header->sectionViewportPosition(ACol), 0, header->sectionSize(ACol),
              header->height());
    // A title is measured within the header and a cell within the viewport; moving each by its
    // widget's position gives coordinates of the grid.
    r.translate(header->pos());
  } else {
    r = visualRect(model_->index(ARow - 1, ACol));
    r.translate(viewport()->pos());
  }
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

int TDBGrid::BufferedRows() const {
  return link_ && link_->Active() ? link_->RecordCount() : 0;
}

void TDBGrid::SetScrollBarShown(bool value) {
  scrollBarShown_ = value;
  scrollBar_->setVisible(value);
  setViewportMargins(0, 0, value ? scrollBar_->sizeHint().width() : 0, 0);
}

// Writes the open editor's text into the field but leaves the editor open; SetEditorMode(false)
// does both. Without an open editor nothing happens.
void TDBGrid::CommitEditor() {
  if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
}

void TDBGrid::RowExit() {
  // Set before the event, so a handler of OnColExit already finds the switch on when the row is
  // about to change.
  SetSwitch(gsRowChange, true);
  ColExit();
}

void TDBGrid::RowEnter() {
  SetSwitch(gsRowChange, true);
  ColEnter();
}

// True only for a new row nobody has touched, neither in the dataset nor in the open line edit.
// Text put there by setText does not count as modified in Qt, so a merely opened editor still
// counts as untouched.
bool TDBGrid::InsertingEmptyRow() const {
  TDataSet* dataSet = DataSet();
  if (dataSet == nullptr || dataSet->State() != dsInsert || dataSet->Modified()) return false;
  const auto* line = qobject_cast<const QLineEdit*>(InplaceEditor());
  return line == nullptr || !line->isModified();
}

void TDBGrid::MoveToColumn(int Index) {
  const int count = static_cast<int>(VisibleColumns().size());
  if (count == 0) return;
  Index = std::clamp(Index, FirstSelectable(), count - 1);
  // The text is written first, so the exit handler sees the new value in the field.
  CommitEditor();
  // inColExit_ means the exit was already announced by a row move, as when Tab wraps to another
  // row. It is used up here, so OnColExit is not called a second time.
  if (inColExit_) {
    inColExit_ = false;
  } else {
    const int before = selectedIndex_;
    ColExit();
    if (selectedIndex_ != before) return;  // the handler chose another column
  }
  if (!options_.Contains(dgAlwaysShowEditor)) SetEditorMode(false);
  selectedIndex_ = Index;
  syncing_ = true;
  SyncCurrent();
  syncing_ = false;
  ColEnter();
}

void TDBGrid::MoveRowWithEvents(int distance) {
  RowExit();
  MoveBy(distance);
  RowEnter();
}

// KeyDown calls this only with an open dataset, which is why dataSet is used untested. True means
// the key is used up; false sends it on to the standard rules in KeyDown.
bool TDBGrid::ModifiedKeyDown(Word Key, TShiftState Shift) {
  TDataSet* dataSet = DataSet();
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool canAppend = options_.Contains(dgEditing) && !readOnly_ && dataSet->CanModify();
  const int count = static_cast<int>(VisibleColumns().size());
  const bool rowSelect = options_.Contains(dgRowSelect);
  if (ctrl && Key != VK_HOME && Key != VK_END && Key != VK_RETURN) return false;
  // With whole rows selected there is no cell to move to, so Left acts as Up and Right as Down.
  // Key is a copy, and the caller still sees the original.
  if ((Key == VK_LEFT || Key == VK_RIGHT) && rowSelect) Key = Key == VK_LEFT ? VK_UP : VK_DOWN;
  switch (Key) {
    case VK_DOWN:
      if (InsertingEmptyRow()) {
        // An untouched new row is dropped when left downwards; at the end of the dataset it stays,
        // instead of being followed by another empty one.
        if (!dataSet->Eof()) dataSet->Cancel();
        return true;
      }
      CommitEditor();
      RowExit();
      dataSet->Next();
      if (!dataSet->Eof()) {
        RowEnter();
        return true;
      }
      // Next went past the last record. The exit event has run already, so the next MoveToColumn
      // must not raise it again.
      inColExit_ = true;
      if (canAppend) {
        if (Switch(gsAllowInsert)) Append();
        RowEnter();
      }
      return true;
    case VK_UP:
      // Dropping the untouched row at the end is the whole move, so no Prior follows.
      if (InsertingEmptyRow() && dataSet->Eof()) {
        RowExit();
        dataSet->Cancel();
        RowEnter();
        return true;
      }
      CommitEditor();
      RowExit();
      dataSet->Prior();
      if (!dataSet->Eof()) RowEnter();
      return true;
    case VK_PRIOR:
    case VK_NEXT:
      selectedRows_.clear();
      MoveRowWithEvents(Key == VK_PRIOR ? -VisibleRowCount() : VisibleRowCount());
      return true;
    case VK_HOME:
    case VK_END:
      // Home and End move between columns, but go to the first or last record with Ctrl, with a
      // single column or when whole rows are selected.
      if (ctrl || count == 1 || rowSelect) {
        selectedRows_.clear();
        RowExit();
        if (Key == VK_HOME) {
          dataSet->First();
        } else {
          dataSet->Last();
        }
        RowEnter();
      } else {
        MoveToColumn(Key == VK_HOME ? 0 : count - 1);
      }
      return true;
    case VK_LEFT:
    case VK_RIGHT: {
      // Inside a typed text the caret moves until it reaches the edge.
      if (const auto* line = qobject_cast<const QLineEdit*>(InplaceEditor())) {
        const bool atEdge = Key == VK_LEFT ? line->cursorPosition() == 0
                                           : line->cursorPosition() == line->text().size();
        // False leaves the key to the editor, which moves its caret; only at the edge of the text
        // does the arrow change the cell.
        if (!atEdge) return false;
      }
      const int target = selectedIndex_ + (Key == VK_LEFT ? -1 : 1);
      // At the outermost column nothing moves, yet the key still counts as used.
      if (target >= FirstSelectable() && target < count) MoveToColumn(target);
      return true;
    }
    case VK_ESCAPE:
      if (EditorMode()) return false;  // the editor drops what was typed
      if (InsertingEmptyRow() && dataSet->Eof()) {
        RowExit();
        dataSet->Cancel();
        RowEnter();
      }
      selectedRows_.clear();
      return true;
    case VK_INSERT:
      // Using up the plain key keeps the standard rules in KeyDown from inserting a record.
      return true;
    case VK_TAB: {
      if (!options_.Contains(dgTabs) || count == 0) return false;
      const bool forward = !Shift.Contains(ssShift);
      const int target = selectedIndex_ + (forward ? 1 : -1);
      if (target >= FirstSelectable() && target < count) {
        MoveToColumn(target);
        return true;
      }
      // Wrapping to another row: row exit here, row enter on arrival.
      CommitEditor();
      RowExit();
      bool moved = false;
      if (forward) {
        dataSet->Next();
        moved = !dataSet->Eof();
        // Past the last record a new row is opened only if the grid may edit and gsAllowInsert is
        // on; otherwise moved stays false.
        if (!moved && canAppend && Switch(gsAllowInsert)) {
          Append();
          moved = true;
        }
      } else {
        moved = dataSet->MoveBy(-1) != 0;
      }
      inColExit_ = true;
      SetSwitch(gsRowChange, true);
      // Forward lands on the first selectable column, as MoveToColumn raises 0 to it, and backward
      // on the last one. When no other row was reached the column stays, but the enter event still
      // runs to match the exit.
      MoveToColumn(moved ? (forward ? 0 : count - 1) : selectedIndex_);
      return true;
    }
    case VK_F4:
    case VK_RETURN: {
      if (Key == VK_RETURN && !ctrl) return false;
      const auto columns = VisibleColumns();
      if (selectedIndex_ >= count) return false;
      if (columns[selectedIndex_]->ButtonStyle() == cbsEllipsis) {
        EditButtonClick();
        return true;
      }
      if (auto* combo = qobject_cast<QComboBox*>(InplaceEditor())) {
        combo->showPopup();
        return true;
      }
      // F4 is used up even if there was nothing to open, while Ctrl+Enter goes on to KeyDown.
      return Key == VK_F4;
    }
    default:
      return false;
  }
}

// Moves the dataset and the column before the view sees the press. True swallows the press; false
// lets Qt go on, and CurrentChanged then finds row and column already in place.
bool TDBGrid::ModifiedMousePress(const QPoint& point) {
  TDataSet* dataSet = DataSet();
  if (dataSet == nullptr || !dataSet->Active()) return false;
  const bool canAppend = options_.Contains(dgEditing) && !readOnly_ && dataSet->CanModify();
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) {
    // Below the last row in a column: a new row.
    if (!Switch(gsAllowInsert) || columnAt(point.x()) < 0) return false;
    if (InsertingEmptyRow()) {
      // The untouched new row at the end is already what the click asks for. Elsewhere it is
      // dropped before another one is appended.
      if (dataSet->Eof()) return true;
      dataSet->Cancel();
    }
    if (canAppend) {
      CommitEditor();
      RowExit();
      Append();
    }
    return true;
  }
  int row = index.row();
  if (Switch(gsAllowInsert) && InsertingEmptyRow() && dataSet->Eof() &&
      row != model_->rowCount(QModelIndex()) - 1) {
    dataSet->Cancel();
    inColExit_ = true;
  }
  // Compared only after the possible Cancel above, which can change the active record.
  const bool rowChanged = row != link_->ActiveRecord();
  if (rowChanged) {
    // If dropping a new row already set inColExit_, the exit is not announced a second time.
    if (!inColExit_) {
      CommitEditor();
      RowExit();
    }
    MoveBy(row - link_->ActiveRecord());
    if (dataSet->State() != dsInsert) inColExit_ = true;
    SetSwitch(gsRowChange, true);
  }
  MoveToColumn(index.column());
  inColExit_ = false;
  return false;
}

QWidget* TDBGrid::InplaceEditor() const {
  return indexWidget(currentIndex());
}

void TDBGrid::ToggleRowSelection() {
  TDataSet* dataSet = DataSet();
  if (dataSet == nullptr) return;
  // Rows are remembered by bookmark and not by row number, since a row number changes its record
  // as soon as the buffer scrolls. Without a current record the bookmark is empty and nothing is
  // marked.
  const TBookmark mark = dataSet->GetBookmark();
  if (mark.empty()) return;
  auto it = std::find(selectedRows_.begin(), selectedRows_.end(), mark);
  if (it == selectedRows_.end()) {
    selectedRows_.push_back(mark);
  } else {
    selectedRows_.erase(it);
  }
}

bool TDBGrid::HandleEvent(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == viewport()) {
    // A new viewport size affects three things: where the bars sit, how many records the link
    // buffers and, with fixed columns, which of the others fit.
    PlaceScrollBar();
    UpdateBufferCount();
    if (FirstSelectable() > 0) ApplyLeftCol();
  }
  // A press on a fixed column does nothing.
  if ((event->type() == QEvent::MouseButtonPress ||
       event->type() == QEvent::MouseButtonDblClick) &&
      watched == viewport() && FirstSelectable() > 0) {
    const int column = columnAt(static_cast<QMouseEvent*>(event)->position().toPoint().x());
    if (column >= 0 && column < FirstSelectable()) return true;
  }
  if (event->type() == QEvent::MouseButtonPress && watched == viewport() &&
      Switch(gsModifiedGrid) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    bool handled = false;
    const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
    RunGuarded(this, [&] { handled = ModifiedMousePress(point); });
    if (handled) return true;
  }
  // OnCellClick runs when the left button comes up on the cell it went down
  // on. The press may move the dataset to the row clicked (posting the row
  // left), which refills the view; the cell is kept by its place, so the
  // click counts also then, not only on the row already current.
  if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
      watched == viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const QModelIndex index = indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    pressedCell_ = index.isValid() ? QPoint(index.row(), index.column()) : QPoint(-1, -1);
  }
  if (event->type() == QEvent::MouseButtonRelease && watched == viewport() &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const QModelIndex index = indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    const QPoint pressed = pressedCell_;
    // Cleared before the handler runs, so one press allows one click, and a release without a
    // press on a cell matches nothing.
    pressedCell_ = QPoint(-1, -1);
    const auto columns = VisibleColumns();
    if (index.isValid() && pressed == QPoint(index.row(), index.column()) &&
        index.column() < static_cast<int>(columns.size()) && OnCellClick) {
      RunGuarded(this, [&] { OnCellClick(this, columns[index.column()]); });
    }
  }
  if (event->type() == QEvent::Wheel && watched == viewport()) {
    // Qt reports 120 for a usual wheel notch, and a notch moves three records: 120 gives
    // MoveBy(-3), towards the start, and -240 gives MoveBy(6). Returning true keeps the view from
    // scrolling as well.
    const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
    RunGuarded(this, [&] { MoveBy(-steps * 3); });
    return true;
  }
  return TControl::HandleEvent(watched, event);
}

void TDBGrid::KeyDown(Word& Key, TShiftState Shift) {
  // The inherited handling comes first and may zero Key, which ends the matter here.
  TControl::KeyDown(Key, Shift);
  TDataSet* dataSet = DataSet();
  if (Key == 0 || dataSet == nullptr || !dataSet->Active()) return;
  if (Switch(gsModifiedGrid) && ModifiedKeyDown(Key, Shift)) {
    Key = 0;
    return;
  }
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool canAppend = options_.Contains(dgEditing) && !readOnly_ && dataSet->CanModify();
  // A case that ends in break uses the key up, because Key is zeroed after the switch. A case that
  // returns leaves it for the editor, the view or the form.
  switch (Key) {
    case VK_UP:
      // Leaving an untouched new row drops it.
      if (dataSet->State() == dsInsert && !dataSet->Modified() && !EditorMode()) {
        dataSet->Cancel();
      } else {
        // Closing the editor writes its text to the record before the dataset leaves it; the other
        // moves below do the same.
        SetEditorMode(false);
        dataSet->Prior();
      }
      break;
    case VK_DOWN:
      SetEditorMode(false);
      // An untouched new row stays where it is, so pressing Down repeatedly does not go on to
      // append more rows.
      if (dataSet->State() == dsInsert && !dataSet->Modified()) break;
      dataSet->Next();
      // Eof after Next means there was no further record, so Down opens a new one where editing is
      // allowed.
      if (dataSet->Eof() && canAppend) Append();
      break;
    case VK_PRIOR:
      SetEditorMode(false);
      MoveBy(-VisibleRowCount());
      break;
    case VK_NEXT:
      SetEditorMode(false);
      MoveBy(VisibleRowCount());
      break;
    case VK_HOME:
    case VK_END:
      if (!ctrl) return;
      SetEditorMode(false);
      if (Key == VK_HOME) {
        dataSet->First();
      } else {
        dataSet->Last();
      }
      break;
    case VK_INSERT:
      if (!canAppend || ctrl) return;
      SetEditorMode(false);
      dataSet->Insert();
      break;
    case VK_DELETE:
      if (!ctrl || !canAppend || dataSet->IsEmpty()) return;
      if (!options_.Contains(dgConfirmDelete) ||
          MessageDlg(kDeleteRecordQuestion, mtConfirmation, mbOKCancel, 0) == mrOk) {
        dataSet->Delete();
      }
      break;
    case VK_ESCAPE:
      if (EditorMode()) return;  // the editor drops what was typed
      if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
        dataSet->Cancel();
      } else {
        // With no edit to cancel, Esc is left unused for others to handle.
        return;
      }
      break;
    case VK_TAB: {
      if (!options_.Contains(dgTabs)) return;
      SetEditorMode(false);
      const int count = static_cast<int>(VisibleColumns().size());
      if (!Shift.Contains(ssShift)) {
        if (selectedIndex_ + 1 < count) {
          SetSelectedIndex(selectedIndex_ + 1);
        } else {
          dataSet->Next();
          if (dataSet->Eof() && canAppend) Append();
          // SetSelectedIndex raises 0 to the first selectable column, so wrapping skips the fixed
          // ones.
          SetSelectedIndex(0);
        }
      } else if (selectedIndex_ > FirstSelectable()) {
        SetSelectedIndex(selectedIndex_ - 1);
      } else if (!dataSet->Bof()) {
        dataSet->Prior();
        // Shift+Tab from the first selectable column goes to the last column of the row above; at
        // the start of the dataset it stays.
        SetSelectedIndex(count - 1);
      }
      break;
    }
    case VK_RETURN: {
      // Ctrl+Enter is the ellipsis button of the current column.
      const auto columns = VisibleColumns();
      if (!ctrl || selectedIndex_ >= static_cast<int>(columns.size()) ||
          columns[selectedIndex_]->ButtonStyle() != cbsEllipsis) {
        return;
      }
      EditButtonClick();
      break;
    }
    case VK_SPACE:
      if (!ctrl || !options_.Contains(dgMultiSelect)) return;
      ToggleRowSelection();
      break;
    default:
      return;
  }
  Key = 0;
}

}  // namespace norvik
