#include "platform/ui/form.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/std_controls.h"

namespace norvik {

namespace {

TModalHook& ModalHook() {
  static TModalHook hook;
  return hook;
}

// Runs a handler; what it raises is shown, and the result says whether it ran through.
template <class F>
bool RanWithoutException(TForm* form, F&& handler) {
  bool raised = true;
  RunGuarded(form, [&] {
    handler();
    raised = false;
  });
  return !raised;
}

void Fire(TForm* form, const TNotifyEvent& event) {
  if (event) RunGuarded(form, [&] { event(form); });
}

// Lays the window out at its current size: a hidden window's layout does not
// follow a resize until it shows, so its client area would keep a stale size.
void LayOutNow(const QWidget* window) {
  QLayout* layout = window->layout();
  if (layout == nullptr) return;
  layout->activate();
  if (window->isVisible()) return;
  // As Qt lays a window out: inside its margins unless told otherwise.
  layout->setGeometry(window->testAttribute(Qt::WA_LayoutOnEntireRect) ? window->rect() : window->contentsRect());
}

}  // namespace

TModalHook SetModalHook(TModalHook hook) {
  TModalHook previous = std::move(ModalHook());
  ModalHook() = std::move(hook);
  return previous;
}

TForm::TForm(TComponent* AOwner, TFormStyle Style)
    : TWinControlT<QMainWindow>(AOwner), formStyle_(Style) {
  client_ = new QWidget(this);
  setCentralWidget(client_);
  WatchSubWidget(client_);
  resize(400, 300);
  if (Style == fsMDIForm) {
    mdiArea_ = new QMdiArea(client_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { MDIChildActivated(window); });
  }
  if (Style == fsStayOnTop) setWindowFlag(Qt::WindowStaysOnTopHint);
  if (Style == fsMDIChild) {
    TForm* frame = Application != nullptr ? Application->MainForm() : nullptr;
    if (frame == nullptr || frame->mdiArea_ == nullptr) {
      throw Exception("Cannot create form. No MDI forms are currently active");
    }
    AttachToFrame(*frame);
  }
  if (Screen != nullptr) Screen->AddForm(this);
}

void TForm::AttachToFrame(TForm& frame) {
  QMdiSubWindow* window = frame.mdiArea_->addSubWindow(this);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->hide();
  subWindow_ = window;
}

void TForm::MakeMDIChild(TForm& Frame) {
  if (Frame.mdiArea_ == nullptr) throw Exception("Cannot create form. No MDI forms are currently active");
  if (formStyle_ == fsMDIChild) return;
  if (shown_ || modal_ || formStyle_ != fsNormal) throw Exception("Cannot change the style of this form");
  const QSize size = this->size();
  formStyle_ = fsMDIChild;
  AttachToFrame(Frame);
  // The frame adds its borders and title bar around the form; it measures
  // them for its style only when told the style changed.
  QEvent styleChange(QEvent::StyleChange);
  QCoreApplication::sendEvent(subWindow_.data(), &styleChange);
  const QMargins frameMargins = subWindow_->contentsMargins();
  subWindow_->resize(size.grownBy(frameMargins));
  LayOutNow(subWindow_.data());
}

QMdiSubWindow* TForm::MDISubWindow() const {
  return qobject_cast<QMdiSubWindow*>(subWindow_.data());
}

QWidget* TForm::BoundsWidget() const {
  if (subWindow_.isNull()) return const_cast<TForm*>(this);
  return subWindow_.data();
}

void TForm::FireShow(bool showing) {
  if (showing == showFired_) return;
  showFired_ = showing;
  Fire(this, showing ? OnShow : OnHide);
}

TForm::~TForm() {
  DoDestroy();
  // The MDI area outlives this part of the form while Qt takes it down.
  if (mdiArea_ != nullptr) mdiArea_->disconnect(this);
  if (Screen != nullptr) Screen->RemoveForm(this);
  if (Application != nullptr) Application->FormGone(this);
  if (!subWindow_.isNull()) subWindow_->deleteLater();
}

void TForm::DoCreate() {
  if (created_) return;
  created_ = true;
  Fire(this, OnCreate);
  if (formStyle_ == fsMDIChild) Show();
}

QWidget* TForm::ClientWidget() const {
  return client_;
}

std::string TForm::Caption() const {
  return FromQString(windowTitle());
}
void TForm::SetCaption(const std::string& value) {
  setWindowTitle(ToQString(value));
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
  borderStyle_ = value;
  setWindowFlag(Qt::FramelessWindowHint, value == bsNone);
  setWindowFlag(Qt::Tool, value == bsToolWindow);
}

TWindowState TForm::WindowState() const {
  const QWidget* window =
      subWindow_.isNull() ? static_cast<const QWidget*>(this) : subWindow_.data();
  if (window->isMinimized()) return wsMinimized;
  if (window->isMaximized()) return wsMaximized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState value) {
  QWidget* window = subWindow_.isNull() ? static_cast<QWidget*>(this) : subWindow_.data();
  Qt::WindowStates states = window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (value == wsMinimized) states |= Qt::WindowMinimized;
  if (value == wsMaximized) states |= Qt::WindowMaximized;
  window->setWindowState(states);
}

int TForm::ClientWidth() const {
  if (!subWindow_.isNull()) LayOutNow(subWindow_.data());
  LayOutNow(this);
  return client_->width();
}

int TForm::ClientHeight() const {
  if (!subWindow_.isNull()) LayOutNow(subWindow_.data());
  LayOutNow(this);
  return client_->height();
}

void TForm::SetClientWidth(int value) {
  QWidget* bounds = BoundsWidget();
  bounds->resize(bounds->width() - ClientWidth() + value, bounds->height());
}
void TForm::SetClientHeight(int value) {
  QWidget* bounds = BoundsWidget();
  bounds->resize(bounds->width(), bounds->height() - ClientHeight() + value);
}

void TForm::SetVisible(bool value) {
  if (value) {
    DoCreate();
    TControl::SetVisible(true);
    UpdateTabOrder();
    const bool first = !shown_;
    if (first) PlaceOnScreen();
    shown_ = true;
    if (QMdiSubWindow* window = MDISubWindow()) {
      // The area activates a sub-window as it shows it: OnShow goes first.
      FireShow(true);
      QWidget::show();
      window->show();
      window->mdiArea()->setActiveSubWindow(window);
      if (auto* frame = dynamic_cast<TForm*>(FindControl(window->mdiArea()))) {
        frame->MDIChildActivated(window->mdiArea()->activeSubWindow());
      }
    } else {
      QWidget::show();
      // Again once OnShow has run: it may have changed the form's size.
      if (first) PlaceOnScreen();
      raise();
      activateWindow();
    }
    if (activeControl_ != nullptr && activeControl_->CanFocus()) {
      activeControl_->Widget()->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  if (active_) DoDeactivate();
  TControl::SetVisible(false);
  if (!subWindow_.isNull()) subWindow_->hide();
  QWidget::hide();
}

void TForm::PlaceOnScreen() {
  // The MDI area places its children.
  if (!subWindow_.isNull()) return;
  TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  if (main == this && position_ != poScreenCenter) return;
  // A window built in code that nobody placed would open at the screen's
  // corner over the main window's menu: it opens centred on the main window.
  const bool unplaced = (position_ == poDesigned || position_ == poDefault) && pos() == QPoint(0, 0);
  if (unplaced) position_ = poMainFormCenter;
  if (position_ != poScreenCenter && position_ != poMainFormCenter) return;
  const QScreen* screen = QApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const bool onMain = position_ != poScreenCenter && main != nullptr && main != this && main->isVisible();
  const QRect area = onMain ? main->frameGeometry() : screen->geometry();
  // The window with its frame (known once it has shown) is centred.
  const QSize outer = frameGeometry().size();
  QPoint topLeft = area.center() - QPoint((outer.width() - 1) / 2, (outer.height() - 1) / 2);
  // The whole window stays on the screen, its title bar first.
  topLeft.setX(std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - outer.width())));
  topLeft.setY(std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - outer.height())));
  move(topLeft);
}

int TForm::ShowModal() {
  if (modal_ || isVisible()) throw Exception("Cannot make a visible window modal");
  DoCreate();
  modal_ = true;
  modalResult_ = mrNone;
  TCloseAction action = caHide;
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  modalLoop_ = &loop;
  Show();
  if (ModalHook()) {
    QPointer<TForm> self(this);
    QTimer::singleShot(0, this, [self] {
      if (!self.isNull() && self->modal_ && ModalHook()) {
        RunGuarded(self.data(), [&] { ModalHook()(self.data()); });
      }
    });
  }
  // The class library's modal loop: events are handled until a handler sets
  // ModalResult and the form agrees to close.
  while (true) {
    loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (Application != nullptr && Application->Terminated()) {
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
      break;
    }
    if (modalResult_ == mrNone) continue;
    if (!CloseQuery()) {
      modalResult_ = mrNone;
      continue;
    }
    action = caHide;
    if (OnClose && !RanWithoutException(this, [&] { OnClose(this, action); })) action = caNone;
    if (action == caNone) {
      modalResult_ = mrNone;
      continue;
    }
    break;
  }
  modalLoop_ = nullptr;
  Hide();
  setWindowModality(Qt::NonModal);
  modal_ = false;
  const TModalResult result = modalResult_;
  if (action == caFree) Release();
  return result;
}

void TForm::SetModalResult(TModalResult value) {
  modalResult_ = value;
  if (modal_ && value != mrNone) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
  }
}

bool TForm::CloseQuery() {
  if (mdiArea_ != nullptr) {
    for (int i = 0; i < MDIChildCount(); ++i) {
      if (!MDIChildren(i)->CloseQuery()) return false;
    }
  }
  bool canClose = true;
  // A handler that raises keeps the form open.
  if (OnCloseQuery && !RanWithoutException(this, [&] { OnCloseQuery(this, canClose); })) {
    return false;
  }
  return canClose;
}

TCloseAction TForm::DoClose() {
  TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
  if (OnClose && !RanWithoutException(this, [&] { OnClose(this, action); })) action = caNone;
  return action;
}

void TForm::Close() {
  if (RunClose() == caFree) Release();
}

TCloseAction TForm::CloseNow() {
  const TCloseAction action = RunClose();
  if (action == caFree) Free();
  return action;
}

TCloseAction TForm::RunClose() {
  if (modal_) {
    SetModalResult(mrCancel);
    return caNone;
  }
  if (closing_) return caNone;
  closing_ = true;
  const bool canClose = CloseQuery();
  const TCloseAction action = canClose ? DoClose() : caNone;
  closing_ = false;
  if (action == caNone) return caNone;
  if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
  if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    Hide();
  }
  return action;
}

void TForm::closeEvent(QCloseEvent* event) {
  // The window's close button goes through the class library's Close.
  event->ignore();
  RunGuarded(this, [this] { Close(); });
}

void TForm::Release() {
  QMetaObject::invokeMethod(
      this, [this] { Free(); }, Qt::QueuedConnection);
}

void TForm::Free() {
  DoDestroy();
  if (QMdiSubWindow* window = MDISubWindow()) {
    subWindow_ = nullptr;
    delete window;  // takes the form with it
    return;
  }
  delete this;
}

void TForm::DoDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  Fire(this, OnDestroy);
}

void TForm::DoActivate() {
  if (active_) return;
  active_ = true;
  if (Screen != nullptr) Screen->FormActivated(this);
  Fire(this, OnActivate);
}

void TForm::DoDeactivate() {
  if (!active_) return;
  active_ = false;
  Fire(this, OnDeactivate);
}

void TForm::SetActiveControl(TControl* control) {
  if (control == activeControl_) return;
  if (control != nullptr && isVisible() && control->CanFocus()) {
    control->Widget()->setFocus(Qt::OtherFocusReason);
    // An inactive window takes the focus when it is activated; the control
    // counts as entered from then on.
    if (QApplication::activeWindow() != window()) FocusArrived(control);
    return;
  }
  activeControl_ = control;
}

void TForm::FocusArrived(TControl* control) {
  if (control == activeControl_) return;
  TControl* left = activeControl_;
  activeControl_ = control;
  if (left != nullptr) {
    bool refused = false;
    try {
      left->DoExit();
    } catch (...) {
      refused = true;
      HandleEventException(left);
    }
    // A control that refuses to let the focus go (a rejected value) keeps it.
    if (refused) {
      activeControl_ = left;
      if (left->CanFocus()) left->Widget()->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  if (Screen != nullptr) Screen->ControlActivated(control);
  if (control != nullptr) RunGuarded(control, [control] { control->DoEnter(); });
}

void TForm::ControlGone(TControl* control) {
  if (activeControl_ == control) activeControl_ = nullptr;
  tabOrderDirty_ = true;
}

void TForm::InvalidateTabOrder() {
  tabOrderDirty_ = true;
  if (isVisible()) UpdateTabOrder();
}

namespace {

void CollectTabSequence(const TControl* container, bool all, bool checkTabStop,
                        std::vector<TControl*>& out) {
  for (TControl* c : container->TabList()) {
    const Qt::FocusPolicy policy = c->Widget()->focusPolicy();
    const bool takesFocus = policy != Qt::NoFocus || c->Widget()->focusProxy() != nullptr;
    if (takesFocus && (all || (c->CanFocus() && (!checkTabStop || c->TabStop())))) {
      out.push_back(c);
    }
    if (all || c->Showing()) CollectTabSequence(c, all, checkTabStop, out);
  }
}

}  // namespace

std::vector<TControl*> TForm::TabSequence(bool CheckTabStop) const {
  std::vector<TControl*> out;
  CollectTabSequence(this, false, CheckTabStop, out);
  return out;
}

void TForm::UpdateTabOrder() {
  if (!tabOrderDirty_) return;
  tabOrderDirty_ = false;
  std::vector<TControl*> all;
  CollectTabSequence(this, true, false, all);
  for (size_t i = 1; i < all.size(); ++i) {
    QWidget::setTabOrder(all[i - 1]->Widget(), all[i]->Widget());
  }
}

void TForm::SelectNext(TControl* CurControl, bool GoForward, bool CheckTabStop) {
  const std::vector<TControl*> sequence = TabSequence(CheckTabStop);
  if (sequence.empty()) return;
  const auto n = static_cast<int>(sequence.size());
  const auto it = std::find(sequence.begin(), sequence.end(), CurControl);
  int index = it == sequence.end() ? (GoForward ? -1 : n) : static_cast<int>(it - sequence.begin());
  index = GoForward ? (index + 1) % n : (index - 1 + n) % n;
  sequence[index]->SetFocus();
}

void TForm::SetMenu(TMainMenu* value) {
  menu_ = value;
  if (value != nullptr) {
    setMenuBar(value->MenuBar());
  } else {
    setMenuWidget(nullptr);
  }
}

int TForm::MDIChildCount() const {
  return mdiArea_ == nullptr ? 0 : static_cast<int>(mdiArea_->subWindowList().size());
}

TForm* TForm::MDIChildren(int index) const {
  if (mdiArea_ == nullptr) return nullptr;
  const auto list = mdiArea_->subWindowList(QMdiArea::StackingOrder);
  // The class library lists the active child first.
  const auto pos = list.size() - 1 - index;
  if (pos < 0 || pos >= list.size()) return nullptr;
  return dynamic_cast<TForm*>(list.at(pos)->widget());
}

TForm* TForm::ActiveMDIChild() const {
  if (mdiArea_ == nullptr) return nullptr;
  QMdiSubWindow* window = mdiArea_->currentSubWindow();
  return window == nullptr ? nullptr : dynamic_cast<TForm*>(window->widget());
}

void TForm::Cascade() {
  if (mdiArea_ == nullptr) return;
  // Each window keeps its size (as far as the area holds it) and steps one
  // title bar down and right from the one before; the area's own cascade
  // would shrink forms laid out by hand to their title bars.
  const QRect area = mdiArea_->viewport()->rect();
  const int step = std::max(mdiArea_->style()->pixelMetric(QStyle::PM_TitleBarHeight), 16);
  int offset = 0;
  for (QMdiSubWindow* w : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isVisible() || w->isMinimized()) continue;
    w->showNormal();
    QSize size = w->size();
    if (offset + std::min(size.height(), area.height()) > area.height() ||
        offset + std::min(size.width(), area.width()) > area.width()) {
      offset = 0;
    }
    size = size.boundedTo(QSize(area.width() - offset, area.height() - offset));
    w->setGeometry(offset, offset, size.width(), size.height());
    w->raise();
    offset += step;
  }
}

void TForm::Tile(TTileMode mode) {
  if (mdiArea_ == nullptr) return;
  const auto windows = mdiArea_->subWindowList();
  std::vector<QMdiSubWindow*> shown;
  for (QMdiSubWindow* w : windows) {
    if (w->isVisible() && !w->isMinimized()) shown.push_back(w);
  }
  if (shown.empty()) return;
  // Side by side (vertical) or one above the other (horizontal).
  const QRect area = mdiArea_->viewport()->rect();
  const int n = static_cast<int>(shown.size());
  for (int i = 0; i < n; ++i) {
    shown[i]->showNormal();
    if (mode == tbVertical) {
      const int w = area.width() / n;
      shown[i]->setGeometry(i * w, 0, w, area.height());
    } else {
      const int h = area.height() / n;
      shown[i]->setGeometry(0, i * h, area.width(), h);
    }
  }
}

void TForm::ArrangeIcons() {
  if (mdiArea_ == nullptr) return;
  int x = 0;
  const int bottom = mdiArea_->viewport()->height();
  for (QMdiSubWindow* w : mdiArea_->subWindowList()) {
    if (!w->isMinimized()) continue;
    w->move(x, bottom - w->height());
    x += w->width();
  }
}

void TForm::MDIChildActivated(QMdiSubWindow* window) {
  // Only a change between children counts: the frame losing the focus to
  // another program leaves its active child as it is.
  if (window == nullptr) return;
  auto* child = dynamic_cast<TForm*>(window->widget());
  if (child == activeChild_.data()) return;
  // A child that has not shown yet is activated once it has (SetVisible).
  if (child != nullptr && !child->showFired_) return;
  if (!activeChild_.isNull()) activeChild_->DoDeactivate();
  activeChild_ = child;
  if (child != nullptr) child->DoActivate();
}

QRect TForm::AlignControls() {
  const QRect rest = TControl::AlignControls();
  if (mdiArea_ != nullptr) mdiArea_->setGeometry(rest);
  return rest;
}

namespace {

// The showing, enabled button with Default (or Cancel) set on the form.
TButton* FindDialogButton(const TControl* container, bool cancel) {
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* c = container->Controls(i);
    if (auto* button = dynamic_cast<TButton*>(c)) {
      if ((cancel ? button->Cancel() : button->Default()) && button->Showing() &&
          button->isEnabled()) {
        return button;
      }
    }
    if (TButton* inner = FindDialogButton(c, cancel)) return inner;
  }
  return nullptr;
}

}  // namespace

bool TForm::DialogKey(QKeyEvent* event) {
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return false;
  if (event->key() == Qt::Key_F1) {
    // The topic of the focused control, or up its parents to the form's.
    int context = 0;
    for (TControl* c = FindControl(QApplication::focusWidget()); c != nullptr && context == 0;
         c = c->Parent()) {
      context = c->HelpContext();
    }
    if (context == 0) context = HelpContext();
    if (context == 0 || Application == nullptr) return false;
    RunGuarded(this, [context] { Application->HelpContext(context); });
    return true;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter && event->key() != Qt::Key_Escape) return false;
  TControl* focused = FindControl(QApplication::focusWidget());
  TButton* target = nullptr;
  if (enter) {
    // Grids and memos keep Enter; a focused button is clicked itself.
    if (focused != nullptr && (qobject_cast<QAbstractItemView*>(focused->Widget()) != nullptr ||
                               qobject_cast<QPlainTextEdit*>(focused->Widget()) != nullptr)) {
      return false;
    }
    target = dynamic_cast<TButton*>(focused);
    if (target == nullptr) target = FindDialogButton(this, false);
  } else {
    target = FindDialogButton(this, true);
  }
  if (target == nullptr) return false;
  RunGuarded(target, [target] { target->Click(); });
  return true;
}

bool TForm::HandleEvent(QObject* watched, QEvent* event) {
  if (watched == this) {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (DialogKey(static_cast<QKeyEvent*>(event))) return true;
        break;
      case QEvent::Show:
        if (!event->spontaneous()) FireShow(true);
        return false;
      case QEvent::Hide:
        if (!event->spontaneous()) FireShow(false);
        return false;
      case QEvent::WindowActivate:
        if (isWindow()) DoActivate();
        return false;
      case QEvent::WindowDeactivate:
        if (isWindow()) DoDeactivate();
        return false;
      default:
        break;
    }
  }
  return TControl::HandleEvent(watched, event);
}

void TForm::Resized() {
  Fire(this, OnResize);
}

}  // namespace norvik
