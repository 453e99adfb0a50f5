#include "payments/forms/cell_editors.h"

#include <QEvent>
#include <QStyledItemDelegate>
#include <functional>

#include "common/forms/calculator_edit.h"
#include "common/forms/date_edit.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/string_grid.h"

namespace norvik {

namespace {

// What a cell's editor tells the grid's delegate about its pop-up.
struct TCellPopupHooks {
  // The pop-up opens (true) or closed (false): meanwhile the editor stays
  // open although it lost the focus.
  std::function<void(bool Open)> Popup;
  // A value was picked in the pop-up.
  std::function<void(QWidget* Editor)> Picked;
};

// A cell's edit of kind Base: it covers the cell and shows its text as an
// edit does, also while its pop-up has the focus; a changed text after the
// pop-up is handed on.
template <class Base>
class TCellEditT : public Base {
 public:
  explicit TCellEditT(TCellPopupHooks Hooks) : Base(nullptr), hooks_(std::move(Hooks)) {}

 protected:
  void paintEvent(QPaintEvent* Event) override { TEdit::paintEvent(Event); }
  // Runs the pop-up (Show).
  void RunPopup(const std::function<void()>& Show) {
    const std::string before = this->Text();
    hooks_.Popup(true);
    try {
      Show();
    } catch (...) {
      hooks_.Popup(false);
      throw;
    }
    hooks_.Popup(false);
    if (this->Text() != before) hooks_.Picked(this);
  }

 private:
  TCellPopupHooks hooks_;
};

class TCellDateEdit : public TCellEditT<TcDateEdit> {
 public:
  using TCellEditT::TCellEditT;
  void upShowCalendar() override {
    RunPopup([this] { TcDateEdit::upShowCalendar(); });
  }
};

class TCellCalcEdit : public TCellEditT<TEditCalc> {
 public:
  using TCellEditT::TCellEditT;
  void upExecute() override {
    RunPopup([this] { TEditCalc::upExecute(); });
  }
};

// Edits the cells of one column; painting and sizes stay with the grid's
// own delegate.
class TCellEditorDelegate : public QStyledItemDelegate {
 public:
  TCellEditorDelegate(TStringGrid* Grid, TCellEditorKind Kind)
      : QStyledItemDelegate(Grid), grid_(Grid), base_(Grid->itemDelegate()), kind_(Kind) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    base_->paint(Painter, Option, Index);
  }
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    return base_->sizeHint(Option, Index);
  }

  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&,
                        const QModelIndex& Index) const override {
    if (Index.row() < grid_->FixedRows()) return nullptr;
    auto* self = const_cast<TCellEditorDelegate*>(this);
    // The value picked goes into the cell at once.
    TCellPopupHooks hooks{[self](bool Open) { self->popupOpen_ = Open; },
                          [self](QWidget* Editor) { emit self->commitData(Editor); }};
    QWidget* editor = nullptr;
    if (kind_ == TCellEditorKind::Date) {
      auto* edit = new TCellDateEdit(std::move(hooks));
      edit->SetrDateFormat(ProgramSettings().gDateFormat);
      editor = edit;
    } else {
      auto* edit = new TCellCalcEdit(std::move(hooks));
      editor = edit;
    }
    editor->setParent(Parent);
    editor->setAutoFillBackground(true);
    return editor;
  }

  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override {
    // Amounts show with trailing blanks in the grid; the editor reads a number.
    const std::string text = ufTrimStr(FromQString(Index.data(Qt::EditRole).toString()));
    if (auto* edit = dynamic_cast<TEdit*>(Editor)) edit->SetText(text);
  }

  void setModelData(QWidget* Editor, QAbstractItemModel* Model,
                    const QModelIndex& Index) const override {
    if (auto* edit = dynamic_cast<TEdit*>(Editor))
      Model->setData(Index, ToQString(edit->Text()), Qt::EditRole);
  }

  void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                            const QModelIndex&) const override {
    Editor->setGeometry(Option.rect);
  }

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override {
    // The focus going to the editor's pop-up neither commits nor closes it.
    if (popupOpen_ && Event->type() == QEvent::FocusOut) return false;
    return QStyledItemDelegate::eventFilter(Object, Event);
  }

 private:
  TStringGrid* grid_;
  QAbstractItemDelegate* base_;
  TCellEditorKind kind_;
  bool popupOpen_ = false;
};

}  // namespace

void upSetCellEditor(TStringGrid* Grid, int Column, TCellEditorKind Kind) {
  Grid->setItemDelegateForColumn(Column, new TCellEditorDelegate(Grid, Kind));
}

}  // namespace norvik
