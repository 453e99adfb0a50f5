#pragma once

// TDBGrid: a grid whose rows are the dataset's records around the current
// one and whose current row is the dataset's cursor. Moving in the grid
// (arrows, page keys, clicks, the wheel) moves the dataset; the dataset moving
// moves the grid. Columns name fields; a cell's editor writes into its field
// when the dataset asks for pending values, Down on the last record appends
// one, Insert inserts, Ctrl+Delete deletes (asking first with
// dgConfirmDelete), Esc cancels the edit.

#include <QScrollBar>
#include <QTableView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/data_link.h"
#include "platform/data/enum_set.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TDBGrid;
class TField;

enum TDBGridOption : std::uint8_t {
  dgEditing,
  dgAlwaysShowEditor,
  dgTitles,
  dgIndicator,
  dgColumnResize,
  dgColLines,
  dgRowLines,
  dgTabs,
  dgRowSelect,
  dgAlwaysShowSelection,
  dgConfirmDelete,
  dgCancelOnExit,
  dgMultiSelect
};
using TDBGridOptions = TSet<TDBGridOption>;
inline constexpr TDBGridOptions kDefaultDBGridOptions{
    dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
    dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};

enum TColumnButtonStyle : std::uint8_t { cbsAuto, cbsEllipsis, cbsNone };
enum TDBGridColumnsState : std::uint8_t { csDefault, csCustomized };

struct TColumnTitle {
  std::string Caption;
  TAlignment Alignment = taLeftJustify;
  TColor Color = clBtnFace;
  TColor FontColor = clWindowText;
};

class TColumn {
 public:
  explicit TColumn(TDBGrid* grid) : grid_(grid) {}
  TDBGrid* Grid() const { return grid_; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& value);
  // The column's field in the grid's dataset, or nullptr.
  TField* Field() const;
  // The title shows the field's display label until a caption is given.
  const TColumnTitle& Title() const { return title_; }
  void SetTitleCaption(const std::string& value);
  void SetTitleAlignment(TAlignment value);
  void SetTitleColor(TColor value);
  void SetTitleFontColor(TColor value);
  int Width() const { return width_; }
  void SetWidth(int value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  // Choices the cell editor offers in a drop-down.
  const std::vector<std::string>& PickList() const { return pickList_; }
  void SetPickList(const std::vector<std::string>& value) { pickList_ = value; }
  TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TColumnButtonStyle value) { buttonStyle_ = value; }
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  int Index() const;

 private:
  friend class TDBGrid;
  TDBGrid* grid_;
  std::string fieldName_;
  TColumnTitle title_;
  bool titleSet_ = false;
  int width_ = 64;
  bool readOnly_ = false;
  bool visible_ = true;
  TAlignment alignment_ = taLeftJustify;
  std::vector<std::string> pickList_;
  TColumnButtonStyle buttonStyle_ = cbsAuto;
  TColor color_ = clWindow;
};

class TDBGridColumns {
 public:
  explicit TDBGridColumns(TDBGrid* grid) : grid_(grid) {}
  // A new column at the end; the columns become customized.
  TColumn* Add();
  int Count() const { return static_cast<int>(items_.size()); }
  TColumn* Items(int index) const { return items_.at(index).get(); }
  TColumn* operator[](int index) const { return Items(index); }
  void Clear();
  // csDefault: one column per visible field, rebuilt when the dataset's
  // fields change; csCustomized: the columns added.
  TDBGridColumnsState State() const { return state_; }
  void SetState(TDBGridColumnsState value);

 private:
  friend class TDBGrid;
  friend class TColumn;
  TDBGrid* grid_;
  std::vector<std::unique_ptr<TColumn>> items_;
  TDBGridColumnsState state_ = csDefault;
};

enum TGridDrawStateItem : std::uint8_t { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

// The switch word: a grid's Tag read as five decimal digits. Digit 2 turns on
// the modified behaviour (row exit and enter around every row move, column
// enter on every column move, grey lines), digit 3 lines continued below the
// last row, digit 4 appending (Down at the end, a click below the last row);
// digit 5 is set while a row change is under way. A Tag that is not five
// digits long switches everything off.
enum TGridSwitch : std::uint8_t {
  gsAlwaysOne = 1,
  gsModifiedGrid = 2,
  gsExtendLines = 3,
  gsAllowInsert = 4,
  gsRowChange = 5,
};
// Whether Pos is a digit position (1..5).
bool ufValidTagPos(int Pos);
// True when Tag is a five-digit word whose digit Pos is "1".
bool ufTagDigit(std::intptr_t Tag, int Pos);
// The word with digit Pos set: Tag's digits, or "10000" when Tag is not a
// five-digit word. Pos outside 1..5 gives Tag unchanged.
std::intptr_t ufTagWithDigit(std::intptr_t Tag, int Pos, bool Value);

using TDBGridClickEvent = std::function<void(TComponent* Sender, TColumn* Column)>;
using TDrawColumnCellEvent = std::function<void(TComponent* Sender, const TRect& Rect, int DataCol,
                                                TColumn* Column, TGridDrawState State)>;

class TDBGrid : public TWinControlT<QTableView> {
  Q_OBJECT
 public:
  explicit TDBGrid(TComponent* AOwner);
  ~TDBGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  TDataSet* DataSet() const;
  TDBGridColumns& Columns() { return columns_; }
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  // The current column among the visible ones, and its field.
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int value);
  TField* SelectedField() const;
  void SetSelectedField(TField* value);
  // Whether the current cell's editor is open.
  bool EditorMode() const;
  void SetEditorMode(bool value);
  // Fields shown, in column order.
  int FieldCount() const;
  TField* Fields(int index) const;
  int DefaultRowHeight() const;
  void SetDefaultRowHeight(int value);
  // Records the grid shows at once.
  int VisibleRowCount() const;
  // Bookmarks of the selected rows (dgMultiSelect).
  const std::vector<TBookmark>& SelectedRows() const { return selectedRows_; }
  // The canvas OnDrawColumnCell draws on (valid during the event).
  TCanvas* Canvas() { return &canvas_; }
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool value) { defaultDrawing_ = value; }
  // The colour of the title band; a column's own title colour wins over it.
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor value);

  TDBGridClickEvent OnCellClick;
  TDBGridClickEvent OnTitleClick;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TNotifyEvent OnEditButtonClick;
  TDrawColumnCellEvent OnDrawColumnCell;

  // The visible columns, in order.
  std::vector<TColumn*> VisibleColumns() const;
  // Whether digit Pos of the switch word is on.
  bool Switch(int Pos) const { return ufTagDigit(Tag(), Pos); }
  void SetSwitch(int Pos, bool Value) { SetTag(ufTagWithDigit(Tag(), Pos, Value)); }
  // The rectangle of a cell of the buffered rows in the grid's own
  // coordinates (column among the visible ones; row 0 is the title row).
  TRect CellRect(int ACol, int ARow) const;
  // Records the grid holds in its window (never more than the rows it shows).
  int BufferedRows() const;
  // Writes the open editor's text into its field.
  void CommitEditor();
  // The grid's vertical bar (shown by default).
  bool ScrollBarShown() const { return scrollBarShown_; }
  void SetScrollBarShown(bool value);
  // The open cell editor, or nullptr.
  QWidget* InplaceEditor() const;
  using QTableView::edit;
  // The first FixedCols columns stay at the left while the others scroll
  // sideways, and never become the current column (a press on them does
  // nothing).
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int value);
  // The first scrolling column shown after the fixed ones.
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int value);
  // The first column that can be current: FixedCols, or 0 when the fixed
  // columns would leave none.
  int FirstSelectable() const;

 protected:
  bool HandleEvent(QObject* watched, QEvent* event) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Resized() override;
  bool ClicksOnMouseUp() const override { return false; }
  // Grid lines in the switch word's colour; digit 3 rules the empty space
  // below the last row as further rows.
  void paintEvent(QPaintEvent* event) override;
  // The current column changes (OnColEnter, OnColExit); the ellipsis button of
  // a cbsEllipsis column or Ctrl+Enter (OnEditButtonClick).
  virtual void ColEnter();
  virtual void ColExit();
  virtual void EditButtonClick();
  // After a cell is drawn; raises OnDrawColumnCell.
  virtual void DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                              TGridDrawState State);
  // After any cell is painted, title cells included (ARow 0 is the title
  // row, data rows count from 1); draws on Canvas().
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  // A press on the title row over a visible column (OnTitleClick).
  virtual void TitleClick(int Column, TMouseButton Button, TShiftState Shift);
  // Opens the cell editor; with the modified grid and an always-shown editor
  // the caret starts at the beginning of the text instead of selecting it.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  // Keeps the fixed columns in place: scrolls by hiding whole columns.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  // Row exit and row enter of the switch word: digit 5, then the column event.
  void RowExit();
  void RowEnter();
  // Whether the dataset is inserting a row nothing was typed into.
  bool InsertingEmptyRow() const;
  // Selects column Index (the modified grid raises exit and enter also for
  // the current column).
  void MoveToColumn(int Index);
  // The in-column-exit guard: the next column move skips its exit once.
  bool inColExit_ = false;

 private:
  class Link;
  class Model;
  class Delegate;
  class Header;
  friend class TColumn;
  friend class TDBGridColumns;

  void ColumnsChanged();
  void DefaultColumns();
  void Refresh();
  void SyncCurrent();
  void CurrentChanged(const QModelIndex& current, const QModelIndex& previous);
  void MoveBy(int distance);
  void Append();
  void UpdateBufferCount();
  bool CanEditCell(int column) const;
  void ToggleRowSelection();
  // The vertical bar shows the dataset's position, not the grid's few rows.
  void UpdateScrollBar();
  void ScrollBarAction(int action);
  void PlaceScrollBar();
  // Hides the scrolling columns left of LeftCol and sets the sideways bar.
  void ApplyLeftCol();
  // Paints a title's band colour and caption where the style would not: a
  // band colour of the grid's or the column's own, or a caption colour that
  // would not stand out from the style's band.
  void PaintTitleBand(QPainter* painter, const QRect& rect, int ACol);
  // Paints a title or data cell's DrawCell on the grid's canvas.
  void PaintCellHook(QPainter* painter, const QRect& rect, int ACol, int ARow,
                     TGridDrawState state);
  // The modified grid's keys and presses; true when handled.
  bool ModifiedKeyDown(Word Key, TShiftState Shift);
  bool ModifiedMousePress(const QPoint& point);
  void MoveRowWithEvents(int distance);

  std::unique_ptr<Link> link_;
  Model* model_;
  Delegate* delegate_;
  // The sideways bar while columns are fixed (it counts whole columns); made
  // before the vertical bar, which stays the grid's last scroll bar child.
  QScrollBar* colScrollBar_;
  QScrollBar* scrollBar_;
  TDBGridColumns columns_;
  TDBGridOptions options_ = kDefaultDBGridOptions;
  TCanvas canvas_;
  std::vector<TBookmark> selectedRows_;
  int selectedIndex_ = 0;
  bool readOnly_ = false;
  bool syncing_ = false;
  // The cell (row, column) a left press went down on, for OnCellClick at the
  // release; (-1, -1) for none.
  QPoint pressedCell_{-1, -1};
  bool defaultDrawing_ = true;
  TColor fixedColor_ = clBtnFace;
  bool scrollBarShown_ = true;
  int fixedCols_ = 0;
  int leftCol_ = 0;
};

}  // namespace norvik
