/*
 * Implements controls that hold or arrange others: tabbed pages, a scrolling area, a splitter, a
 * tool bar and a status bar. In multi-line mode the tab bar works out its rows afresh whenever it
 * paints, measures itself or tests a mouse position, so no stored layout can go stale. A page
 * control and its sheets refer to each other; sheets join and leave through InsertPage and
 * RemovePage, which raise settingPage_ to keep OnChange quiet. The scroll box, splitter and tool
 * bar rely on AlignControls to place children again after a size has changed.
 */
#include "platform/ui/containers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>
#include <numeric>

#include "platform/ui/event_guard.h"
#include "platform/ui/qt_text.h"

namespace norvik {

// --- The tab bar ---

std::vector<TTabPlace> ufLayoutTabRows(const std::vector<int>& Widths, int AvailableWidth) {
  // The first pass fills rows greedily, the second stretches each row to the full width. Widths
  // 50, 60 and 40 in 120 give a row of two (110 used) and a row of one; the spare 10 makes the
  // first row 55 and 65, and the last tab grows to 120.
  std::vector<TTabPlace> places(Widths.size());
  std::vector<std::size_t> rowStarts;
  int x = 0;
  for (std::size_t i = 0; i < Widths.size(); ++i) {
    // Testing x > 0 keeps a tab wider than the bar in the row it starts, instead of wrapping again
    // and leaving an empty row. An AvailableWidth of 0 or less turns wrapping off.
    const bool wrap = AvailableWidth > 0 && x > 0 && x + Widths[i] > AvailableWidth;
    if (i == 0 || wrap) {
      rowStarts.push_back(i);
      x = 0;
    }
    places[i] = {static_cast<int>(rowStarts.size()) - 1, x, Widths[i]};
    x += Widths[i];
  }
  // A single row keeps its natural widths and is not stretched.
  if (rowStarts.size() < 2) return places;
  // An end mark, so that the last row also finds its end at rowStarts[r + 1].
  rowStarts.push_back(Widths.size());
  for (std::size_t r = 0; r + 1 < rowStarts.size(); ++r) {
    const std::size_t begin = rowStarts[r];
    const std::size_t end = rowStarts[r + 1];
    const int used = std::accumulate(Widths.begin() + static_cast<std::ptrdiff_t>(begin),
                                     Widths.begin() + static_cast<std::ptrdiff_t>(end), 0);
    const int extra = std::max(0, AvailableWidth - used);
    const int tabs = static_cast<int>(end - begin);
    int left = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const int k = static_cast<int>(i - begin);
      // The pixels left by the division go one each to the first tabs, so the row fills exactly:
      // 11 spare over two tabs adds 6 and 5.
      const int width = Widths[i] + extra / tabs + (k < extra % tabs ? 1 : 0);
      places[i].Left = left;
      places[i].Width = width;
      left += width;
    }
  }
  return places;
}

// Turns the rows cyclically so that CurrentRow lands at the bottom, next to the page. With three
// rows and CurrentRow 1, rows 0, 1 and 2 go to places 0, 2 and 1 from the top. Adding RowCount
// before the second remainder is needed because C++ gives a negative remainder when Row is less
// than CurrentRow.
int ufTabRowFromTop(int Row, int RowCount, int CurrentRow) {
  if (RowCount <= 0) return 0;
  return RowCount - 1 - ((Row - CurrentRow) % RowCount + RowCount) % RowCount;
}

TPageTabBar::TPageTabBar(QWidget* parent) : QTabBar(parent) {
  connect(this, &QTabBar::currentChanged, this, [this] {
    // The rows turn so that the current tab's row meets the page.
    if (multiLine_) update();
  });
}

void TPageTabBar::SetMultiLine(bool value) {
  if (value == multiLine_) return;
  if (value) {
    // The single-line settings are remembered here and put back when multi-line ends; the early
    // return above keeps a repeated call from overwriting them with the multi-line ones.
    scrollButtons_ = usesScrollButtons();
    elideMode_ = elideMode();
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
  } else {
    setUsesScrollButtons(scrollButtons_);
    setElideMode(elideMode_);
  }
  multiLine_ = value;
  updateGeometry();
  update();
}

void TPageTabBar::SetHotTrack(bool value) {
  hotTrack_ = value;
  // Without mouse tracking, Qt sends move events only while a button is down.
  if (value) setMouseTracking(true);
  if (!value) SetHot(-1);
}

void TPageTabBar::SetHot(int index) {
  if (index == hot_) return;
  // The hot tab may have been removed since, so its index is checked against count(). An invalid
  // QColor gives the tab its default text colour back.
  if (hot_ >= 0 && hot_ < count()) setTabTextColor(hot_, QColor());
  hot_ = index;
  if (hot_ >= 0) setTabTextColor(hot_, palette().color(QPalette::Link));
  update();
}

// Bounds is indexed by tab index, and hidden tabs keep an empty rectangle there. The layout itself
// sees only the visible tabs, so shown maps a position in places back to the tab index.
TPageTabBar::TRows TPageTabBar::LayoutRows() const {
  TRows rows;
  rows.Bounds.resize(static_cast<std::size_t>(count()));
  std::vector<int> shown;
  std::vector<int> widths;
  for (int i = 0; i < count(); ++i) {
    if (!isTabVisible(i)) continue;
    const QSize size = tabSizeHint(i);
    shown.push_back(i);
    widths.push_back(size.width());
    // All rows share the height of the tallest visible tab.
    rows.Height = std::max(rows.Height, size.height());
  }
  // The page control's width, less the frame's edges.
  const int available = parentWidget() != nullptr ? parentWidget()->width() - 4 : width();
  const std::vector<TTabPlace> places = ufLayoutTabRows(widths, available);
  int currentRow = 0;
  for (std::size_t k = 0; k < places.size(); ++k) {
    rows.Count = std::max(rows.Count, places[k].Row + 1);
    if (shown[k] == currentIndex()) currentRow = places[k].Row;
  }
  for (std::size_t k = 0; k < places.size(); ++k) {
    // The current row has to be known before any top can be computed, hence the second loop.
    const int top = ufTabRowFromTop(places[k].Row, rows.Count, currentRow) * rows.Height;
    rows.Bounds[static_cast<std::size_t>(shown[k])] =
        QRect(places[k].Left, top, places[k].Width, rows.Height);
  }
  return rows;
}

int TPageTabBar::RowCount() const {
  return multiLine_ ? LayoutRows().Count : (count() > 0 ? 1 : 0);
}

QRect TPageTabBar::TabBounds(int index) const {
  if (index < 0 || index >= count() || !isTabVisible(index)) return {};
  return multiLine_ ? LayoutRows().Bounds[static_cast<std::size_t>(index)] : tabRect(index);
}

// Hidden tabs have empty rectangles, which contain no point, so they are never hit. Returns -1
// where there is no tab.
int TPageTabBar::TabAt(QPoint Pos) const {
  if (!multiLine_) return tabAt(Pos);
  const TRows rows = LayoutRows();
  for (std::size_t i = 0; i < rows.Bounds.size(); ++i) {
    if (rows.Bounds[i].contains(Pos)) return static_cast<int>(i);
  }
  return -1;
}

QSize TPageTabBar::sizeHint() const {
  if (!multiLine_) return QTabBar::sizeHint();
  const TRows rows = LayoutRows();
  int right = 0;
  // QRect::right() is left + width - 1, so 1 is added to get the width.
  for (const QRect& r : rows.Bounds) right = std::max(right, r.right() + 1);
  return {right, rows.Count * rows.Height};
}

// In multi-line mode the minimum is the full size, so that a layout does not squeeze rows out of
// view.
QSize TPageTabBar::minimumSizeHint() const {
  return multiLine_ ? sizeHint() : QTabBar::minimumSizeHint();
}

void TPageTabBar::tabLayoutChange() {
  QTabBar::tabLayoutChange();
  // Another row may be needed, or one fewer.
  if (multiLine_) {
    updateGeometry();
    update();
  }
}

void TPageTabBar::paintEvent(QPaintEvent* event) {
  if (!multiLine_) {
    QTabBar::paintEvent(event);
    return;
  }
  const TRows rows = LayoutRows();
  QStylePainter painter(this);
  auto paintTab = [&](int i) {
    const QRect& bounds = rows.Bounds[static_cast<std::size_t>(i)];
    QStyleOptionTab option;
    initStyleOption(&option, i);
    // initStyleOption fills in the rectangle of QTabBar's own single-row layout, so it is replaced
    // with the place in the rows.
    option.rect = bounds;
    option.shape = QTabBar::RoundedNorth;
    // Its place in its row, for the style's joins between tabs.
    bool left = false;
    bool right = false;
    for (const QRect& other : rows.Bounds) {
      // Only tabs in the same row count as neighbours; hidden tabs and the tab itself are passed
      // over.
      if (other.isEmpty() || other.top() != bounds.top() || other == bounds) continue;
      left = left || other.left() < bounds.left();
      right = right || other.left() > bounds.left();
    }
    option.position = left && right ? QStyleOptionTab::Middle
                      : left        ? QStyleOptionTab::End
                      : right       ? QStyleOptionTab::Beginning
                                    : QStyleOptionTab::OnlyOneTab;
    option.selectedPosition = QStyleOptionTab::NotAdjacent;
    if (hotTrack_ && i == hot_) option.state |= QStyle::State_MouseOver;
    painter.drawControl(QStyle::CE_TabBarTab, option);
  };
  // The current tab last, so that it overlaps its neighbours.
  for (int i = 0; i < count(); ++i) {
    if (i != currentIndex() && !rows.Bounds[static_cast<std::size_t>(i)].isEmpty()) paintTab(i);
  }
  if (currentIndex() >= 0 && !rows.Bounds[static_cast<std::size_t>(currentIndex())].isEmpty()) {
    paintTab(currentIndex());
  }
}

// With several rows the base handler is bypassed, because it would look for the tab in its own
// single-row layout. Other buttons than the left are accepted but change nothing.
void TPageTabBar::mousePressEvent(QMouseEvent* event) {
  if (!multiLine_) {
    QTabBar::mousePressEvent(event);
    return;
  }
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const int index = TabAt(event->position().toPoint());
  if (index >= 0 && isTabEnabled(index)) setCurrentIndex(index);
}

void TPageTabBar::mouseMoveEvent(QMouseEvent* event) {
  // TabAt knows both layouts, so hot tracking works the same with one row or several.
  if (hotTrack_) SetHot(TabAt(event->position().toPoint()));
  if (multiLine_) {
    event->accept();
    return;
  }
  QTabBar::mouseMoveEvent(event);
}

void TPageTabBar::mouseReleaseEvent(QMouseEvent* event) {
  // The press was never passed to QTabBar in this mode, so the release is kept from it too.
  if (multiLine_) {
    event->accept();
    return;
  }
  QTabBar::mouseReleaseEvent(event);
}

void TPageTabBar::leaveEvent(QEvent* event) {
  SetHot(-1);
  QTabBar::leaveEvent(event);
}

// --- TPageControl, TTabSheet ---

TPageControl::TPageControl(TComponent* AOwner) : TWinControlT<QTabWidget>(AOwner) {
  // Qt requires the tab bar to be replaced before any page is added.
  setTabBar(new TPageTabBar(this));
  WatchSubWidget(tabBar());
  connect(this, &QTabWidget::currentChanged, this, [this] {
    // Changes made from code raise settingPage_, so OnChange reports only the others, such as a
    // click on a tab.
    if (settingPage_) return;
    RunGuarded(this, [this] {
      if (OnChange) OnChange(this);
    });
  });
}

bool TPageControl::HandleEvent(QObject* watched, QEvent* event) {
  if (watched == tabBar() && event->type() == QEvent::MouseButtonPress) {
    const int index = TabBar()->TabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // OnChanging is asked at the press, while the old page is still current, and only when the
    // press falls on another tab. A handler that clears allow ends the handling here, before the
    // page can change.
    if (index >= 0 && index != currentIndex() && OnChanging) {
      bool allow = true;
      RunGuarded(this, [&] { OnChanging(this, allow); });
      if (!allow) return true;
    }
  }
  return TControl::HandleEvent(watched, event);
}

void TPageControl::initStyleOption(QStyleOptionTabWidgetFrame* option) const {
  QTabWidget::initStyleOption(option);
  if (!MultiLine()) return;
  const QRect current = TabBar()->TabBounds(currentIndex());
  // The style uses this rectangle to join the frame to the selected tab. TabBounds is relative to
  // the tab bar, so it is moved into the page control's coordinates.
  option->selectedTabRect = current.isEmpty() ? QRect() : current.translated(TabBar()->pos());
}

TTabSheet* TPageControl::ActivePage() const {
  return dynamic_cast<TTabSheet*>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // Null and pages of another page control are ignored.
  if (page == nullptr || page->pageControl_ != this) return;
  settingPage_ = true;
  setCurrentWidget(page);
  settingPage_ = false;
}

int TPageControl::ActivePageIndex() const {
  TTabSheet* page = ActivePage();
  return page == nullptr ? -1 : page->PageIndex();
}

void TPageControl::SetActivePageIndex(int value) {
  if (value >= 0 && value < PageCount()) SetActivePage(pages_[value]);
}

void TPageControl::InsertPage(TTabSheet* page) {
  // Pages are appended here and to the tabs alike, so pages_ and the tab order agree.
  pages_.push_back(page);
  // The first tab added becomes current at once, which would otherwise fire OnChange.
  settingPage_ = true;
  addTab(page, MnemonicText(page->caption_));
  setTabVisible(indexOf(page), page->tabVisible_);
  settingPage_ = false;
}

// Removing the current tab makes Qt select another, which settingPage_ hides from OnChange.
// removeTab does not delete the page widget; the sheet lives on unless its destructor made this
// call.
void TPageControl::RemovePage(TTabSheet* page) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  settingPage_ = true;
  const int index = indexOf(page);
  if (index >= 0) removeTab(index);
  settingPage_ = false;
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControlT<QWidget>(AOwner) {}

TTabSheet::~TTabSheet() {
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
}

// The old page control lets go of the sheet before the new one takes it. A null value only takes
// the sheet out.
void TTabSheet::SetPageControl(TPageControl* value) {
  if (value == pageControl_) return;
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
  pageControl_ = value;
  SetParent(value);
  if (value != nullptr) value->InsertPage(this);
}

void TTabSheet::SetCaption(const std::string& value) {
  // Kept even without a page control, since InsertPage reads it when the sheet joins one.
  caption_ = value;
  if (pageControl_ != nullptr) {
    pageControl_->setTabText(pageControl_->indexOf(this), MnemonicText(value));
  }
}

void TTabSheet::SetTabVisible(bool value) {
  tabVisible_ = value;
  if (pageControl_ != nullptr) pageControl_->setTabVisible(pageControl_->indexOf(this), value);
}

// Counts hidden pages too, and gives -1 for a sheet without a page control.
int TTabSheet::PageIndex() const {
  if (pageControl_ == nullptr) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// --- TScrollBox ---

TScrollBox::TScrollBox(TComponent* AOwner)
    : TWinControlT<QScrollArea>(AOwner), client_(new QWidget()) {
  // The scroll area takes ownership of client_. Automatic resizing is off because AlignControls
  // decides the size.
  setWidget(client_);
  setWidgetResizable(false);
  WatchSubWidget(viewport());
}

QRect TScrollBox::AlignControls() {
  // The client is at least as large as the viewport and grows to reach the far edges of visible
  // alNone controls. In a viewport 200 wide, a control at Left 180 with Width 60 makes it 240
  // wide, so it can be scrolled.
  QSize need = viewport()->size();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Align() == alNone && c->Visible()) {
      need = need.expandedTo(QSize(c->Left() + c->Width(), c->Top() + c->Height()));
    }
  }
  // The size is settled before the base class aligns the children in it.
  if (client_->size() != need) client_->resize(need);
  return TControl::AlignControls();
}

bool TScrollBox::HandleEvent(QObject* watched, QEvent* event) {
  // The viewport size is the lower limit of the client size, so a change means aligning again.
  if (watched == viewport() && event->type() == QEvent::Resize) AlignControls();
  return TControl::HandleEvent(watched, event);
}

// --- TSplitter ---

TSplitter::TSplitter(TComponent* AOwner) : TWinControlT<QFrame>(AOwner) {
  setFocusPolicy(Qt::NoFocus);
  SetAlign(alLeft);
  SetWidth(3);
  setCursor(Qt::SplitHCursor);
}

// Finds the visible sibling with the same Align whose edge exactly meets the bar: for alLeft, a
// control at Left 0 with Width 120 matches a splitter at Left 120. Returns null when nothing
// touches.
TControl* TSplitter::ResizedControl() const {
  TControl* parent = Parent();
  if (parent == nullptr) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || c->Align() != Align() || !c->Visible()) continue;
    const bool touches = (Align() == alLeft && c->Left() + c->Width() == Left()) ||
                         (Align() == alRight && Left() + Width() == c->Left()) ||
                         (Align() == alTop && c->Top() + c->Height() == Top()) ||
                         (Align() == alBottom && Top() + Height() == c->Top());
    if (touches) return c;
  }
  return nullptr;
}

void TSplitter::MoveBy(int Delta) {
  TControl* target = ResizedControl();
  if (target == nullptr || Delta == 0) return;
  // Dragging towards the control shrinks it (right and bottom bars grow the other way).
  const int sign = Align() == alRight || Align() == alBottom ? -1 : 1;
  const bool horizontal = Align() == alLeft || Align() == alRight;
  const int size = horizontal ? target->Width() : target->Height();
  // For a right-aligned control 200 wide, a Delta of 30 gives 170, but never less than minSize_.
  const int next = std::max(minSize_, size + sign * Delta);
  if (next == size) return;
  if (horizontal) {
    target->SetWidth(next);
  } else {
    target->SetHeight(next);
  }
  // Aligning the parent again moves the splitter along with the control's new edge, and OnMoved
  // then sees the finished layout.
  if (Parent() != nullptr) Parent()->AlignControls();
  if (OnMoved) OnMoved(this);
}

bool TSplitter::HandleEvent(QObject* watched, QEvent* event) {
  const bool horizontal = Align() == alLeft || Align() == alRight;
  auto coordinate = [&](QEvent* e) {
    // Global coordinates are used because the splitter moves during the drag, which would shift
    // positions relative to itself.
    const QPoint p = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    return horizontal ? p.x() : p.y();
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Align may have changed since the constructor set the cursor for a vertical bar.
      setCursor(horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
      dragStart_ = coordinate(event);
      break;
    case QEvent::MouseMove:
      if (dragStart_ >= 0) {
        const int now = coordinate(event);
        RunGuarded(this, [&] { MoveBy(now - dragStart_); });
        // The control's size already includes this step, so the next distance is counted from
        // here.
        dragStart_ = now;
      }
      break;
    case QEvent::MouseButtonRelease:
      dragStart_ = -1;
      break;
    default:
      break;
  }
  return TControl::HandleEvent(watched, event);
}

// --- TToolBar, TToolButton ---

TToolButton::TToolButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

void TToolButton::SetStyle(TToolButtonStyle value) {
  style_ = value;
  // A separator cannot be clicked; any other style enables the button again.
  setEnabled(value != tbsSeparator);
  if (value == tbsSeparator) SetWidth(8);
}

void TToolButton::Click() {
  // The state flips before the inherited Click, so whatever that runs finds the new Down value.
  // Buttons in a group are left to the inherited code.
  if (style_ == tbsCheck && GroupIndex() == 0) SetDown(!Down());
  TSpeedButton::Click();
}

TToolBar::TToolBar(TComponent* AOwner) : TWinControlT<QFrame>(AOwner) {
  SetAlign(alTop);
  // Leaves 2 pixels above and below the buttons, matching the top of 2 used in AlignControls.
  SetHeight(buttonHeight_ + 4);
}

void TToolBar::SetButtonWidth(int value) {
  buttonWidth_ = value;
  AlignControls();
}

void TToolBar::SetButtonHeight(int value) {
  buttonHeight_ = value;
  AlignControls();
}

// Places visible children left to right in the order of Controls, ignoring their own Left and Top.
// Tool buttons share one size, separators are 8 wide, and other controls keep their size. With a
// button width of 23, a button, a separator and a button start at 0, 23 and 31.
QRect TToolBar::AlignControls() {
  int x = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    const auto* tool = dynamic_cast<TToolButton*>(c);
    const int width = tool != nullptr && tool->Style() == tbsSeparator ? 8
                      : tool != nullptr                                ? buttonWidth_
                                                                       : c->Width();
    c->Widget()->setGeometry(x, 2, width, tool != nullptr ? buttonHeight_ : c->Height());
    x += width;
  }
  return ClientWidget()->rect();
}

// --- TStatusBar ---

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControlT<QFrame>(AOwner) {
  SetAlign(alBottom);
  SetHeight(fontMetrics().height() + 6);
}

TStatusPanel& TStatusBar::AddPanel() {
  panels_.emplace_back();
  // update() only schedules the painting, so text the caller sets through the returned reference
  // right afterwards is still shown.
  update();
  return panels_.back();
}

void TStatusBar::SetPanelText(int index, const std::string& value) {
  // An index out of range throws from at(), before any repaint is asked for.
  panels_.at(index).Text = value;
  update();
}

void TStatusBar::SetSimplePanel(bool value) {
  simplePanel_ = value;
  update();
}

void TStatusBar::SetSimpleText(const std::string& value) {
  simpleText_ = value;
  update();
}

void TStatusBar::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QColor dark = palette().color(QPalette::Dark);
  auto cell = [&](QRect r, const std::string& text, TAlignment alignment) {
    painter.setPen(dark);
    // One pixel less each way keeps the right and bottom lines of the outline inside the cell.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::WindowText));
    const Qt::Alignment a = alignment == taRightJustify ? Qt::AlignRight
                            : alignment == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
    painter.drawText(r.adjusted(3, 0, -3, 0), a | Qt::AlignVCenter, ToQString(text));
  };
  const QRect area = rect().adjusted(0, 2, 0, 0);
  // A simple panel replaces all the others with one cell over the whole bar.
  if (simplePanel_) {
    cell(area, simpleText_, taLeftJustify);
    return;
  }
  int x = 0;
  for (size_t i = 0; i < panels_.size(); ++i) {
    // The last panel takes the rest of the bar.
    const int width = i + 1 == panels_.size() ? std::max(area.width() - x, 0) : panels_[i].Width;
    cell(QRect(x, area.top(), width, area.height()), panels_[i].Text, panels_[i].Alignment);
    // Leaves a gap of 2 between cells. In a bar 300 wide with two panels, the first 100 wide, the
    // second starts at 102 and gets 198.
    x += width + 2;
  }
}

}  // namespace norvik
