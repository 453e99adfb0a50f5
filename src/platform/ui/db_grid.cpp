#include "platform/ui/db_grid.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

constexpr const char* kDeleteRecordQuestion = "Delete record?";

}  // namespace

// The grid's view of the dataset: its window of records is the grid's rows.
class TDBGrid::Link : public TDataLink {
 public:
  explicit Link(TDBGrid* grid) : grid_(grid) { SetVisualControl(true); }

 protected:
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
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    TField* field = column->Field();
    if (field == nullptr) return QVariant();
    TDataLink& link = *grid_->link_;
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
      if (text != field->Text()) field->SetText(text);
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
        TDBGrid* grid = grid_;
        QObject::connect(button, &QAction::triggered, grid,
                         [grid] { RunGuarded(grid, [grid] { grid->EditButtonClick(); }); });
      }
      TField* field = column != nullptr ? column->Field() : nullptr;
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
    model->setData(index, text, Qt::EditRole);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (grid_->defaultDrawing_ || !grid_->OnDrawColumnCell) {
      QStyledItemDelegate::paint(painter, option, index);
    }
    if (!grid_->OnDrawColumnCell) return;
    const auto columns = grid_->VisibleColumns();
    if (index.column() >= static_cast<int>(columns.size())) return;
    TGridDrawState state;
    if (option.state & QStyle::State_Selected) state.Include(gdSelected);
    if (option.state & QStyle::State_HasFocus) state.Include(gdFocused);
    const QRect r = option.rect;
    const TRect rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    // The handler draws the row under the cursor of the link, as in the
    // class library's grid.
    TDataLink& link = *grid_->link_;
    const int old = link.ActiveRecord();
    painter->save();
    grid_->canvas_.Attach(painter);
    RunGuarded(grid_, [&] {
      link.SetActiveRecord(index.row());
      grid_->OnDrawColumnCell(grid_, rect, index.column(), columns[index.column()], state);
    });
    link.SetActiveRecord(old);
    grid_->canvas_.Attach(nullptr);
    painter->restore();
  }

 private:
  TDBGrid* grid_;
};

// --- TColumn ---

void TColumn::SetFieldName(const std::string& value) {
  fieldName_ = value;
  grid_->ColumnsChanged();
}

TField* TColumn::Field() const {
  TDataSet* dataSet = grid_->DataSet();
  if (dataSet == nullptr || !dataSet->Active() || fieldName_.empty()) return nullptr;
  return dataSet->FindField(fieldName_);
}

void TColumn::SetTitleCaption(const std::string& value) {
  title_.Caption = value;
  titleSet_ = true;
  grid_->ColumnsChanged();
}

void TColumn::SetTitleAlignment(TAlignment value) {
  title_.Alignment = value;
  grid_->ColumnsChanged();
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

int TColumn::Index() const {
  auto& items = grid_->columns_.items_;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

// --- TDBGridColumns ---

TColumn* TDBGridColumns::Add() {
  if (state_ == csDefault) {
    items_.clear();
    state_ = csCustomized;
  }
  items_.push_back(std::make_unique<TColumn>(grid_));
  grid_->ColumnsChanged();
  return items_.back().get();
}

void TDBGridColumns::Clear() {
  items_.clear();
  grid_->ColumnsChanged();
}

void TDBGridColumns::SetState(TDBGridColumnsState value) {
  state_ = value;
  if (value == csDefault) grid_->ColumnsChanged();
}

// --- TDBGrid ---

TDBGrid::TDBGrid(TComponent* AOwner)
    : TWinControlT<QTableView>(AOwner),
      link_(std::make_unique<Link>(this)),
      model_(new Model(this)),
      delegate_(new Delegate(this)),
      scrollBar_(new QScrollBar(Qt::Vertical, this)),
      columns_(this) {
  setViewportMargins(0, 0, scrollBar_->sizeHint().width(), 0);
  connect(scrollBar_, &QScrollBar::actionTriggered, this,
          [this](int action) { RunGuarded(this, [&] { ScrollBarAction(action); }); });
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
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            CurrentChanged(current, previous);
          });
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    const auto columns = VisibleColumns();
    if (section < static_cast<int>(columns.size()) && OnTitleClick) {
      RunGuarded(this, [&] { OnTitleClick(this, columns[section]); });
    }
  });
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
    const auto columns = VisibleColumns();
    if (index.column() < static_cast<int>(columns.size()) && OnCellClick) {
      RunGuarded(this, [&] { OnCellClick(this, columns[index.column()]); });
    }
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
  setShowGrid(value.Contains(dgColLines) || value.Contains(dgRowLines));
  setTabKeyNavigation(value.Contains(dgTabs));
  setSelectionBehavior(value.Contains(dgRowSelect) ? QAbstractItemView::SelectRows
                                                   : QAbstractItemView::SelectItems);
  horizontalHeader()->setSectionResizeMode(value.Contains(dgColumnResize) ? QHeaderView::Interactive
                                                                          : QHeaderView::Fixed);
}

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
    column->fieldName_ = field->FieldName();
    // Wide enough for the field's display width and for its title.
    const int titleWidth =
        horizontalHeader()->fontMetrics().horizontalAdvance(ToQString(field->DisplayLabel()));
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
    c->title_.Caption = field != nullptr ? field->DisplayLabel() : c->fieldName_;
  }
  const int count = static_cast<int>(VisibleColumns().size());
  if (count > 0) selectedIndex_ = std::clamp(selectedIndex_, 0, count - 1);
  Refresh();
  const auto columns = VisibleColumns();
  for (size_t i = 0; i < columns.size(); ++i) {
    horizontalHeader()->resizeSection(static_cast<int>(i), columns[i]->width_);
  }
}

void TDBGrid::PlaceScrollBar() {
  const QRect area = contentsRect();
  const int width = scrollBar_->sizeHint().width();
  scrollBar_->setGeometry(area.right() + 1 - width, area.top(), width, area.height());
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
      const int target = scrollBar_->sliderPosition() + 1;
      const int recNo = dataSet->RecNo();
      if (recNo > 0) MoveBy(target - recNo);
      break;
    }
    default:
      break;
  }
  UpdateScrollBar();
}

void TDBGrid::Refresh() {
  if (!link_) return;
  UpdateScrollBar();
  syncing_ = true;
  const bool hadFocus = hasFocus() || (QApplication::focusWidget() != nullptr &&
                                       QApplication::focusWidget()->parentWidget() == viewport());
  model_->Reset();
  SyncCurrent();
  if (hadFocus && !hasFocus() && isVisible()) setFocus(Qt::OtherFocusReason);
  syncing_ = false;
}

void TDBGrid::SyncCurrent() {
  if (!link_->Active() || link_->RecordCount() == 0) return;
  const QModelIndex index = model_->index(link_->ActiveRecord(), selectedIndex_);
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void TDBGrid::CurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (syncing_ || !current.isValid()) return;
  RunGuarded(this, [&] {
    if (current.column() != selectedIndex_) {
      ColExit();
      selectedIndex_ = current.column();
      ColEnter();
    }
    if (link_->Active() && current.row() != link_->ActiveRecord()) {
      MoveBy(current.row() - link_->ActiveRecord());
    }
  });
  // Wherever the dataset ended up (a refused post keeps it), the grid follows.
  if (link_->Active() && selectionModel()->currentIndex().row() != link_->ActiveRecord()) {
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
  value = std::clamp(value, 0, count - 1);
  if (value == selectedIndex_) return;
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
  return std::max(1, viewport()->height() / rowHeight);
}

void TDBGrid::UpdateBufferCount() {
  if (link_ && link_->BufferCount() != VisibleRowCount()) link_->SetBufferCount(VisibleRowCount());
}

void TDBGrid::Resized() {
  UpdateBufferCount();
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

QWidget* TDBGrid::InplaceEditor() const {
  return indexWidget(currentIndex());
}

void TDBGrid::ToggleRowSelection() {
  TDataSet* dataSet = DataSet();
  if (dataSet == nullptr) return;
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
    PlaceScrollBar();
    UpdateBufferCount();
  }
  if (event->type() == QEvent::Wheel && watched == viewport()) {
    const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
    RunGuarded(this, [&] { MoveBy(-steps * 3); });
    return true;
  }
  return TControl::HandleEvent(watched, event);
}

void TDBGrid::KeyDown(Word& Key, TShiftState Shift) {
  TControl::KeyDown(Key, Shift);
  TDataSet* dataSet = DataSet();
  if (Key == 0 || dataSet == nullptr || !dataSet->Active()) return;
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool canAppend = options_.Contains(dgEditing) && !readOnly_ && dataSet->CanModify();
  switch (Key) {
    case VK_UP:
      // Leaving an untouched new row drops it.
      if (dataSet->State() == dsInsert && !dataSet->Modified() && !EditorMode()) {
        dataSet->Cancel();
      } else {
        SetEditorMode(false);
        dataSet->Prior();
      }
      break;
    case VK_DOWN:
      SetEditorMode(false);
      if (dataSet->State() == dsInsert && !dataSet->Modified()) break;
      dataSet->Next();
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
          SetSelectedIndex(0);
        }
      } else if (selectedIndex_ > 0) {
        SetSelectedIndex(selectedIndex_ - 1);
      } else if (!dataSet->Bof()) {
        dataSet->Prior();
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
