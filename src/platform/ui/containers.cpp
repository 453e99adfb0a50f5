#include "platform/ui/containers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <algorithm>

#include "platform/ui/event_guard.h"
#include "platform/ui/qt_text.h"

namespace norvik {

// --- TPageControl, TTabSheet ---

TPageControl::TPageControl(TComponent* AOwner) : TWinControlT<QTabWidget>(AOwner) {
  WatchSubWidget(tabBar());
  connect(this, &QTabWidget::currentChanged, this, [this] {
    if (settingPage_) return;
    RunGuarded(this, [this] {
      if (OnChange) OnChange(this);
    });
  });
}

bool TPageControl::HandleEvent(QObject* watched, QEvent* event) {
  if (watched == tabBar() && event->type() == QEvent::MouseButtonPress) {
    const int index = tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (index >= 0 && index != currentIndex() && OnChanging) {
      bool allow = true;
      RunGuarded(this, [&] { OnChanging(this, allow); });
      if (!allow) return true;
    }
  }
  return TControl::HandleEvent(watched, event);
}

TTabSheet* TPageControl::ActivePage() const {
  return dynamic_cast<TTabSheet*>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet* page) {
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
  pages_.push_back(page);
  settingPage_ = true;
  addTab(page, MnemonicText(page->caption_));
  setTabVisible(indexOf(page), page->tabVisible_);
  settingPage_ = false;
}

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

void TTabSheet::SetPageControl(TPageControl* value) {
  if (value == pageControl_) return;
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
  pageControl_ = value;
  SetParent(value);
  if (value != nullptr) value->InsertPage(this);
}

void TTabSheet::SetCaption(const std::string& value) {
  caption_ = value;
  if (pageControl_ != nullptr) {
    pageControl_->setTabText(pageControl_->indexOf(this), MnemonicText(value));
  }
}

void TTabSheet::SetTabVisible(bool value) {
  tabVisible_ = value;
  if (pageControl_ != nullptr) pageControl_->setTabVisible(pageControl_->indexOf(this), value);
}

int TTabSheet::PageIndex() const {
  if (pageControl_ == nullptr) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// --- TScrollBox ---

TScrollBox::TScrollBox(TComponent* AOwner)
    : TWinControlT<QScrollArea>(AOwner), client_(new QWidget()) {
  setWidget(client_);
  setWidgetResizable(false);
  WatchSubWidget(viewport());
}

QRect TScrollBox::AlignControls() {
  QSize need = viewport()->size();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Align() == alNone && c->Visible()) {
      need = need.expandedTo(QSize(c->Left() + c->Width(), c->Top() + c->Height()));
    }
  }
  if (client_->size() != need) client_->resize(need);
  return TControl::AlignControls();
}

bool TScrollBox::HandleEvent(QObject* watched, QEvent* event) {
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
  const int next = std::max(minSize_, size + sign * Delta);
  if (next == size) return;
  if (horizontal) {
    target->SetWidth(next);
  } else {
    target->SetHeight(next);
  }
  if (Parent() != nullptr) Parent()->AlignControls();
  if (OnMoved) OnMoved(this);
}

bool TSplitter::HandleEvent(QObject* watched, QEvent* event) {
  const bool horizontal = Align() == alLeft || Align() == alRight;
  auto coordinate = [&](QEvent* e) {
    const QPoint p = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    return horizontal ? p.x() : p.y();
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      setCursor(horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
      dragStart_ = coordinate(event);
      break;
    case QEvent::MouseMove:
      if (dragStart_ >= 0) {
        const int now = coordinate(event);
        RunGuarded(this, [&] { MoveBy(now - dragStart_); });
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
  setEnabled(value != tbsSeparator);
  if (value == tbsSeparator) SetWidth(8);
}

void TToolButton::Click() {
  if (style_ == tbsCheck && GroupIndex() == 0) SetDown(!Down());
  TSpeedButton::Click();
}

TToolBar::TToolBar(TComponent* AOwner) : TWinControlT<QFrame>(AOwner) {
  SetAlign(alTop);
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
  update();
  return panels_.back();
}

void TStatusBar::SetPanelText(int index, const std::string& value) {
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
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::WindowText));
    const Qt::Alignment a = alignment == taRightJustify ? Qt::AlignRight
                            : alignment == taCenter     ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
    painter.drawText(r.adjusted(3, 0, -3, 0), a | Qt::AlignVCenter, ToQString(text));
  };
  const QRect area = rect().adjusted(0, 2, 0, 0);
  if (simplePanel_) {
    cell(area, simpleText_, taLeftJustify);
    return;
  }
  int x = 0;
  for (size_t i = 0; i < panels_.size(); ++i) {
    // The last panel takes the rest of the bar.
    const int width = i + 1 == panels_.size() ? std::max(area.width() - x, 0) : panels_[i].Width;
    cell(QRect(x, area.top(), width, area.height()), panels_[i].Text, panels_[i].Alignment);
    x += width + 2;
  }
}

}  // namespace norvik
