/*
 * Connects Qt widgets to the control model: an event filter on each control's widget passes Qt
 * events to HandleEvent, which turns keys, mouse actions, context menus and resizes into the
 * control's hooks and handler members. Parent and child lists kept by SetParent feed both
 * AlignControls and the tab order. A registry of live controls lets FindControl map a widget back
 * to its control, and focus tracking builds on that. BeginDestroy undoes these links and has to
 * run while the widget still exists. Free functions at the end translate colours, fonts, keys and
 * shift states.
 */
#include "platform/ui/control.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>
#include <unordered_set>

#include "platform/ui/application.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_text.h"

namespace norvik {

// Sends the widget's events (and its watched sub-widgets') to its control.
class ControlEventFilter : public QObject {
 public:
  // The filter is a QObject child of the widget, so Qt frees it together with the widget and the
  // control never deletes it.
  ControlEventFilter(TControl* control, QWidget* widget) : QObject(widget), control_(control) {}
  // The widget outlives the control part during destruction and can still send events; after this
  // call they go straight to the widget.
  void Detach() { control_ = nullptr; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (control_ == nullptr) return false;
    return control_->FilterEvent(watched, event);
  }

 private:
  TControl* control_;
};

// Turns focus changes into the Exit of the control left and the Enter of the
// control reached, within the form that holds them.
class FocusTracker : public QObject {
 public:
  explicit FocusTracker(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this,
            [](QWidget*, QWidget* now) { FocusChanged(now); });
  }

 private:
  static void FocusChanged(QWidget* now) {
    // Qt reports null when no widget of the application has the focus, for example after switching
    // to another program. The form's active control then stays as it was.
    if (now == nullptr) return;
    // The control the focus reached, within its own window: a message box,
    // a drop-down list or another top-level window is no control of the form
    // and leaves the form's active control as it is.
    TControl* control = nullptr;
    // FindControl may answer with an ancestor, so a match counts only when the control's widget is
    // w itself. This makes the walk test isWindow on each widget it passes: the inner editor of a
    // control leads up to that control, while a drop-down window stops the search before its
    // parent is reached.
    for (QWidget* w = now; w != nullptr && control == nullptr; w = w->parentWidget()) {
      TControl* found = FindControl(w);
      control = found != nullptr && found->Widget() == w ? found : nullptr;
      if (control == nullptr && w->isWindow()) return;
    }
    if (control == nullptr) return;
    auto* asForm = dynamic_cast<TForm*>(control);
    TForm* form = asForm != nullptr ? asForm : control->ParentForm();
    // Focus on the form's own widget is reported as nullptr, meaning that no control on it has the
    // focus.
    if (form != nullptr) form->FocusArrived(asForm != nullptr ? nullptr : control);
  }
};

namespace {

// Controls enter in the TControl constructor and leave in BeginDestroy. The static is built on
// first use, so it exists whenever the first control is created.
std::unordered_set<const TControl*>& LiveControls() {
  static std::unordered_set<const TControl*> live;
  return live;
}

// The tracker is a child of qApp and goes with it; the QPointer then reads null, so a later
// application object gets a tracker of its own.
void EnsureFocusTracker() {
  static QPointer<FocusTracker> tracker;
  if (tracker.isNull() && qApp != nullptr) tracker = new FocusTracker(qApp);
}

// Tests the TabFocus bit, so NoFocus counts here as well as ClickFocus; StrongFocus and WheelFocus
// contain the bit and give false.
bool IsClickFocusOnly(Qt::FocusPolicy policy) {
  return (policy & Qt::TabFocus) == 0;
}

}  // namespace

// The cast goes sideways from the QWidget base to the TControl base of the same object. It can
// still succeed while that object is being destroyed, so the registry decides; a control already
// in BeginDestroy is passed over and the search goes on with its parents.
TControl* FindControl(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    auto* control = dynamic_cast<TControl*>(w);
    if (control != nullptr && LiveControls().count(control) != 0) return control;
  }
  return nullptr;
}

// In TWinControlT the Qt base is built before this one, so self is already a complete widget here.
// The filter sees only events sent after this point, none from the Qt base's constructor.
TControl::TControl(TComponent* AOwner, QWidget* self) : TComponent(AOwner), self_(self) {
  LiveControls().insert(this);
  EnsureFocusTracker();
  filter_ = new ControlEventFilter(this, self_);
  self_->installEventFilter(filter_);
}

// Reached first from the TWinControlT destructor and again from ~TControl; alive_ makes the second
// call do nothing. A class that derives from TControl without that template gets only the later
// call.
void TControl::BeginDestroy() {
  if (!alive_) return;
  alive_ = false;
  LiveControls().erase(this);
  if (filter_ != nullptr) filter_->Detach();
  // Must come before parent_ is cleared, because ParentForm finds the form by walking up the
  // parents.
  if (TForm* form = ParentForm()) form->ControlGone(this);
  if (Screen != nullptr) Screen->ControlGone(this);
  DestroyComponents();
  // Controls still placed here would otherwise keep a pointer to a parent that is going, and would
  // use it in their own BeginDestroy.
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
  tabList_.clear();
  if (parent_ != nullptr) {
    auto erase = [this](std::vector<TControl*>& list) {
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    };
    erase(parent_->controls_);
    erase(parent_->tabList_);
    parent_ = nullptr;
  }
}

TControl::~TControl() {
  BeginDestroy();
}

// Shares the control's one filter, so handlers tell the widgets apart by the watched argument. The
// control's own widget is skipped because the constructor already installed the filter on it.
void TControl::WatchSubWidget(QWidget* widget) {
  if (widget != nullptr && widget != self_) widget->installEventFilter(filter_);
}

void TControl::SetName(std::string_view value) {
  TComponent::SetName(value);
  self_->setObjectName(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

// Moves the control between the lists of the old and new parent, and places it last in both the
// control list and the tab order of the new one. Setting the present parent again changes nothing,
// so the order is kept.
void TControl::SetParent(TControl* AParent) {
  if (AParent == parent_) return;
  if (parent_ != nullptr) {
    auto erase = [this](std::vector<TControl*>& list) {
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    };
    erase(parent_->controls_);
    erase(parent_->tabList_);
    // Runs after the control has left the list, so the old parent's remaining aligned controls
    // take over its strip.
    parent_->RequestAlign();
  }
  parent_ = AParent;
  // QWidget::setParent moves the widget to (0, 0) and hides it, so the geometry is saved here and
  // put back below, and visibility is applied again from visible_.
  const QRect geometry = self_->geometry();
  if (AParent == nullptr) {
    // Without a parent the widget would be a top-level window; it is left hidden, and visible_
    // keeps its value for the next parent.
    self_->setParent(nullptr);
    return;
  }
  self_->setParent(AParent->ClientWidget());
  self_->setGeometry(geometry);
  AParent->controls_.push_back(this);
  if (IsWinControl()) AParent->tabList_.push_back(this);
  self_->setVisible(visible_);
  AParent->RequestAlign();
  TabOrderChanged();
}

// The walk starts at the control itself, so a form returns itself. Callers that mean a form above
// the control also compare the result with this.
TForm* TControl::ParentForm() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    if (auto* form = dynamic_cast<const TForm*>(c)) return const_cast<TForm*>(form);
  }
  return nullptr;
}

// The window title serves as plain storage for the text here; a control that shows its text
// elsewhere overrides both methods.
std::string TControl::Caption() const {
  return FromQString(self_->windowTitle());
}
void TControl::SetCaption(const std::string& value) {
  self_->setWindowTitle(ToQString(value));
}

bool TControl::Enabled() const {
  // WA_ForceDisabled is set only by an explicit disable, so a control in a disabled parent still
  // reports true, unlike QWidget::isEnabled.
  return !self_->testAttribute(Qt::WA_ForceDisabled);
}
void TControl::SetEnabled(bool value) {
  self_->setEnabled(value);
}

void TControl::SetVisible(bool value) {
  visible_ = value;
  // Showing a widget that has no parent would open it as a window of its own, so only the flag is
  // stored and SetParent applies it later.
  if (parent_ != nullptr || self_->isWindow() == false) self_->setVisible(value);
  // AlignControls leaves hidden controls out, so the neighbours have to close or reopen the gap.
  if (parent_ != nullptr && align_ != alNone) parent_->RequestAlign();
}

bool TControl::Showing() const {
  return self_->isVisible();
}

int TControl::Left() const {
  return BoundsWidget()->x();
}
int TControl::Top() const {
  return BoundsWidget()->y();
}
int TControl::Width() const {
  return BoundsWidget()->width();
}
int TControl::Height() const {
  return BoundsWidget()->height();
}
void TControl::SetLeft(int value) {
  SetBounds(value, Top(), Width(), Height());
}
void TControl::SetTop(int value) {
  SetBounds(Left(), value, Width(), Height());
}
void TControl::SetWidth(int value) {
  SetBounds(Left(), Top(), value, Height());
}
void TControl::SetHeight(int value) {
  SetBounds(Left(), Top(), Width(), value);
}

// Negative sizes become 0. For an aligned control the parent then lays out again and overrides
// part of the request: an alTop control given (10, 50, 80, 24) on a client area 200 wide ends up
// at left 0 and width 200, keeps height 24, and uses top 50 only for its order among the alTop
// controls.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  BoundsWidget()->setGeometry(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
  if (align_ != alNone && parent_ != nullptr) parent_->RequestAlign();
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  align_ = value;
  if (parent_ != nullptr) parent_->RequestAlign();
}

void TControl::RequestAlign() {
  AlignControls();
}

// Each strip shrinks rect before the next is placed. On a 200 x 100 client, an alTop control of
// height 20 and an alBottom one of height 10 leave rows 20 to 89; an alLeft control of width 50
// then gets height 70, and alClient gets 150 x 70 at (50, 20).
QRect TControl::AlignControls() {
  QRect rect = ClientWidget()->rect();
  // Moving a child can fire its OnResize, whose handler may set bounds and ask for alignment
  // again. The nested call returns the full client rectangle and moves nothing.
  if (aligning_) return rect;
  aligning_ = true;
  // Collects the visible controls of one kind by their own flag, so the layout also holds while
  // the parent is hidden. They are ordered by present position, so moving an aligned control past
  // another swaps the two; equal positions keep the order of placing.
  auto pick = [this](TAlign kind) {
    std::vector<TControl*> list;
    for (TControl* c : controls_) {
      if (c->align_ == kind && c->visible_) list.push_back(c);
    }
    // Within one kind, the control nearest the edge it aligns to goes first.
    std::stable_sort(list.begin(), list.end(), [kind](TControl* a, TControl* b) {
      switch (kind) {
        case alTop:
          return a->Top() < b->Top();
        case alBottom:
          return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft:
          return a->Left() < b->Left();
        case alRight:
          return a->Left() + a->Width() > b->Left() + b->Width();
        default:
          return false;
      }
    });
    return list;
  };
  for (TControl* c : pick(alTop)) {
    c->self_->setGeometry(rect.left(), rect.top(), rect.width(), c->Height());
    rect.setTop(rect.top() + c->Height());
  }
  for (TControl* c : pick(alBottom)) {
    // QRect::bottom() is top + height - 1, hence the + 1: with bottom 99 and height 10 the strip
    // starts at 90, and bottom then becomes 89. The right side works the same way.
    c->self_->setGeometry(rect.left(), rect.bottom() + 1 - c->Height(), rect.width(), c->Height());
    rect.setBottom(rect.bottom() - c->Height());
  }
  for (TControl* c : pick(alLeft)) {
    // Top and bottom strips may together exceed the client area, which makes the remaining height
    // negative; it is then taken as 0.
    c->self_->setGeometry(rect.left(), rect.top(), c->Width(), std::max(rect.height(), 0));
    rect.setLeft(rect.left() + c->Width());
  }
  for (TControl* c : pick(alRight)) {
    c->self_->setGeometry(rect.right() + 1 - c->Width(), rect.top(), c->Width(),
                          std::max(rect.height(), 0));
    rect.setRight(rect.right() - c->Width());
  }
  // rect is not reduced here, so several alClient controls all get the same rectangle and lie on
  // top of each other.
  for (TControl* c : pick(alClient)) {
    c->self_->setGeometry(rect.left(), rect.top(), std::max(rect.width(), 0),
                          std::max(rect.height(), 0));
  }
  aligning_ = false;
  return rect;
}

QColor ToQColor(TColor color) {
  // The high bit marks a system colour whose low byte is an index. It is looked up in the current
  // application palette, and an index not listed gives the window colour.
  if ((color & 0x80000000u) != 0) {
    const QPalette palette = QApplication::palette();
    switch (color & 0xFF) {
      case 0x05:
        return palette.color(QPalette::Base);
      case 0x08:
        return palette.color(QPalette::Text);
      case 0x0D:
        return palette.color(QPalette::Highlight);
      case 0x0E:
        return palette.color(QPalette::HighlightedText);
      case 0x11:
        return palette.color(QPalette::Disabled, QPalette::Text);
      case 0x12:
        return palette.color(QPalette::ButtonText);
      case 0x17:
        return palette.color(QPalette::ToolTipText);
      case 0x18:
        return palette.color(QPalette::ToolTipBase);
      default:
        return palette.color(QPalette::Window);
    }
  }
  // The lowest byte is red, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// An empty name or a size of 0 or less keeps the value of base. The four style flags are always
// overwritten, so a bold base turns normal when the style lacks fsBold.
QFont ToQFont(const TFont& font, const QFont& base) {
  QFont f = base;
  if (!font.Name.empty()) f.setFamily(ToQString(font.Name));
  if (font.Size > 0) f.setPointSize(font.Size);
  f.setBold(font.Style.Contains(fsBold));
  f.setItalic(font.Style.Contains(fsItalic));
  f.setUnderline(font.Style.Contains(fsUnderline));
  f.setStrikeOut(font.Style.Contains(fsStrikeOut));
  return f;
}

void TControl::SetFont(const TFont& value) {
  font_ = value;
  self_->setFont(ToQFont(value, self_->font()));
  ApplyPalette();
}

void TControl::SetColor(TColor value) {
  color_ = value;
  colorSet_ = true;
  ApplyPalette();
}

// Text and background are each written to three palette roles because Qt widgets differ in the
// role they paint with. colorSet_ tells a colour that was set from the initial one, so an
// untouched control keeps the background of its Qt style.
void TControl::ApplyPalette() {
  QPalette palette = self_->palette();
  if (font_.Color != clWindowText) {
    const QColor text = ToQColor(font_.Color);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
  }
  if (colorSet_) {
    const QColor back = ToQColor(color_);
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Button, back);
    // A plain QWidget does not paint the Window role by itself unless this is on.
    self_->setAutoFillBackground(true);
  }
  self_->setPalette(palette);
}

void TControl::SetHint(const std::string& value) {
  hint_ = value;
  ApplyHint();
}

void TControl::SetShowHint(bool value) {
  showHint_ = value;
  ApplyHint();
}

// Has to run again whenever the hint, ShowHint or the application's setting changes, since the
// tooltip is a stored copy. Without a "|" find gives npos and the whole hint is used; "Save|Saves
// the file" shows "Save".
void TControl::ApplyHint() {
  // The class library keeps a short and a long hint apart with "|"; the
  // tooltip shows the short one.
  const std::string shortHint = hint_.substr(0, hint_.find('|'));
  const bool shown = showHint_ && (Application == nullptr || Application->ShowHint());
  self_->setToolTip(shown ? ToQString(shortHint) : QString());
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  // Deregisters from the old menu before the new one is stored, so that Notification is asked for
  // only from the menu in use and can clear the pointer when that menu is freed.
  if (popupMenu_ != nullptr) RemoveFreeNotification(popupMenu_);
  popupMenu_ = value;
  if (value != nullptr) FreeNotification(value);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

bool TControl::ShowPopupMenu(QObject* watched, QEvent* event) {
  // False lets the widget handle the event; if it refuses, Qt offers it to the parents, whose own
  // menu may then open.
  if (popupMenu_ == nullptr) return false;
  const QPoint global = static_cast<QContextMenuEvent*>(event)->globalPos();
  RunGuarded(this, [&] { popupMenu_->Popup(global.x(), global.y()); });
  return true;
}

int TControl::TabOrder() const {
  if (parent_ == nullptr || !IsWinControl()) return -1;
  const auto& list = parent_->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TControl::SetTabOrder(int value) {
  if (parent_ == nullptr || !IsWinControl()) return;
  auto& list = parent_->tabList_;
  // The control is taken out before the value is clamped, so the value is its final index. With A,
  // B, C, moving A to 2 leaves B, C and inserts at 2, giving B, C, A; a value of 9 is clamped to 2
  // as well.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  value = std::clamp(value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + value, this);
  TabOrderChanged();
}

void TControl::SetTabStop(bool value) {
  tabStop_ = value;
  if (!value) {
    // Saves the policy only while it still includes Tab focus, so a second call with false cannot
    // replace the saved StrongFocus by ClickFocus. NoFocus in focusPolicy_ means that nothing was
    // saved.
    if (!IsClickFocusOnly(self_->focusPolicy())) {
      focusPolicy_ = self_->focusPolicy();
      self_->setFocusPolicy(Qt::ClickFocus);
    }
  } else if (focusPolicy_ != Qt::NoFocus) {
    self_->setFocusPolicy(focusPolicy_);
  }
  TabOrderChanged();
}

void TControl::TabOrderChanged() {
  if (TForm* form = ParentForm()) form->InvalidateTabOrder();
}

bool TControl::Focused() const {
  QWidget* focus = QApplication::focusWidget();
  // The focus may sit on an inner widget such as a line edit; FindControl leads from there to the
  // control.
  return focus != nullptr && FindControl(focus) == this;
}

bool TControl::CanFocus() const {
  if (!IsWinControl() || !self_->isVisible() || !self_->isEnabled()) return false;
  return self_->focusPolicy() != Qt::NoFocus || self_->focusProxy() != nullptr;
}

void TControl::SetFocus() {
  if (!CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
  // The form learns of its new active control before Qt moves the focus; a form that focuses
  // itself skips this.
  if (TForm* form = ParentForm()) {
    if (form != this) form->SetActiveControl(this);
  }
  self_->setFocus(Qt::OtherFocusReason);
}

void TControl::Invalidate() {
  self_->update();
}
void TControl::Repaint() {
  self_->repaint();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TControl::Resized() {
  if (OnResize) OnResize(this);
}

bool TControl::FilterEvent(QObject* watched, QEvent* event) {
  if (!alive_) return false;
  return HandleEvent(watched, event);
}

// True stops the event before the widget sees it. The base version returns it only for dropped or
// replaced keys and an opened popup menu; mouse and resize events still reach the widget.
bool TControl::HandleEvent(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return HandleKey(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return HandleMouse(watched, event);
    case QEvent::ContextMenu:
      return ShowPopupMenu(watched, event);
    case QEvent::Resize:
      // Watched sub-widgets send resizes too; only the client widget's counts. Children are
      // aligned first, so an OnResize handler finds them in their new places.
      if (watched == ClientWidget()) {
        AlignControls();
        RunGuarded(this, [this] { Resized(); });
      }
      return false;
    default:
      return false;
  }
}

bool TControl::HandleKey(QObject* watched, QEvent* event) {
  // A key reaches the focus widget first and then, when refused, its parents:
  // only the first delivery is the control's key.
  if (resending_ || watched != QApplication::focusWidget()) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  Word key = KeyFromQt(keyEvent->key());
  const TShiftState shift = ShiftFromQt(keyEvent->modifiers());
  TForm* form = ParentForm();
  // Excludes the form itself, whose OnKeyDown would otherwise run twice for one key: once as
  // preview and once as its own.
  const bool preview = form != nullptr && form != this && form->KeyPreview();
  bool consumed = false;
  RunGuarded(this, [&] {
    if (event->type() == QEvent::KeyRelease) {
      if (key == 0) return;
      if (preview && form->OnKeyUp) form->OnKeyUp(form, key, shift);
      if (key != 0) KeyUp(key, shift);
      consumed = key == 0;
      return;
    }
    // A key with no code here, such as ";", skips the key-down handlers but can still reach
    // KeyPress below through its text.
    if (key != 0) {
      if (preview && form->OnKeyDown) form->OnKeyDown(form, key, shift);
      if (key != 0) KeyDown(key, shift);
      // Key set to 0 by the form or the control ends the whole press, so no KeyPress follows.
      if (key == 0) {
        consumed = true;
        return;
      }
    }
    // Key presses carry one code-page character; longer texts (double-byte
    // characters) go to the widget unseen.
    const std::string text = FromQString(keyEvent->text());
    if (text.size() != 1 || key == VK_TAB) return;
    char ch = text[0];
    if (preview && form->OnKeyPress) form->OnKeyPress(form, ch);
    if (ch != 0) KeyPress(ch);
    if (ch == 0) {
      consumed = true;
    } else if (ch != text[0]) {
      // A QKeyEvent's text cannot be edited in place, so when a handler turns "a" into "A" a new
      // event carries the "A" and the original is consumed.
      QKeyEvent changed(keyEvent->type(), keyEvent->key(), keyEvent->modifiers(),
                        ToQString(std::string(1, ch)), keyEvent->isAutoRepeat());
      resending_ = true;
      QCoreApplication::sendEvent(watched, &changed);
      resending_ = false;
      consumed = true;
    }
  });
  return consumed;
}

bool TControl::HandleMouse(QObject* watched, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  auto* widget = static_cast<QWidget*>(watched);
  const QPoint local = mouse->position().toPoint();
  // A control on this one handles its own mouse; a refused event that comes
  // up from it is not ours.
  if (QWidget* child = widget->childAt(local)) {
    if (FindControl(child) != this) return false;
  }
  // Handlers get coordinates relative to the control, also when the event came from a watched
  // sub-widget.
  const QPoint point = widget == self_ ? local : widget->mapTo(self_, local);
  TMouseButton button = mbLeft;
  if (mouse->button() == Qt::RightButton) button = mbRight;
  if (mouse->button() == Qt::MiddleButton) button = mbMiddle;
  // On a release, buttons() no longer holds the button let go; adding button() keeps it in the
  // shift state.
  TShiftState shift = ShiftFromQt(mouse->modifiers(), mouse->buttons() | mouse->button());
  RunGuarded(this, [&] {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (OnMouseDown) OnMouseDown(this, button, shift, point.x(), point.y());
        break;
      case QEvent::MouseButtonDblClick:
        // Qt sends this event in place of the second press, so OnMouseDown runs for it too, marked
        // with ssDouble and ahead of OnDblClick.
        shift.Include(ssDouble);
        if (OnMouseDown) OnMouseDown(this, button, shift, point.x(), point.y());
        if (OnDblClick) OnDblClick(this);
        break;
      case QEvent::MouseButtonRelease:
        if (OnMouseUp) OnMouseUp(this, button, shift, point.x(), point.y());
        // Letting go outside the control cancels the click. After a double click the second
        // release runs Click once more.
        if (button == mbLeft && ClicksOnMouseUp() && self_->rect().contains(point)) Click();
        break;
      default:
        if (OnMouseMove) OnMouseMove(this, shift, point.x(), point.y());
        break;
    }
  });
  return false;
}

// Letters and digits have the same values in Qt and in the virtual key codes, and F1 to F12 are
// consecutive in both, so F5 is VK_F1 + 4. The result 0 means no code, and HandleKey then skips
// the key handlers.
Word KeyFromQt(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
    return static_cast<Word>(qtKey);
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
    return static_cast<Word>(VK_F1 + (qtKey - Qt::Key_F1));
  }
  switch (qtKey) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; both map to VK_TAB, and the modifiers carry the
    // Shift.
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Pause:
      return VK_PAUSE;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    // These four depend only on the character's key value, so the main keyboard and the keypad
    // give the same code.
    case Qt::Key_Asterisk:
      return VK_MULTIPLY;
    case Qt::Key_Plus:
      return VK_ADD;
    case Qt::Key_Minus:
      return VK_SUBTRACT;
    case Qt::Key_Slash:
      return VK_DIVIDE;
    default:
      return 0;
  }
}

// Covers fewer keys than KeyFromQt: Shift, Control, Alt, Pause and the four arithmetic keys give
// 0. VK_RETURN comes back as Key_Return even if it began as Key_Enter.
int QtKeyFromVK(Word key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
  if (key >= VK_F1 && key <= VK_F12) return Qt::Key_F1 + (key - VK_F1);
  switch (key) {
    case VK_BACK:
      return Qt::Key_Backspace;
    case VK_TAB:
      return Qt::Key_Tab;
    case VK_RETURN:
      return Qt::Key_Return;
    case VK_ESCAPE:
      return Qt::Key_Escape;
    case VK_SPACE:
      return Qt::Key_Space;
    case VK_PRIOR:
      return Qt::Key_PageUp;
    case VK_NEXT:
      return Qt::Key_PageDown;
    case VK_END:
      return Qt::Key_End;
    case VK_HOME:
      return Qt::Key_Home;
    case VK_LEFT:
      return Qt::Key_Left;
    case VK_UP:
      return Qt::Key_Up;
    case VK_RIGHT:
      return Qt::Key_Right;
    case VK_DOWN:
      return Qt::Key_Down;
    case VK_INSERT:
      return Qt::Key_Insert;
    case VK_DELETE:
      return Qt::Key_Delete;
    default:
      return 0;
  }
}

// Each flag is tested on its own, so combinations add up: Ctrl with the left button gives ssCtrl
// and ssLeft. Key events leave buttons at its default and get modifiers only.
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState shift;
  if (modifiers & Qt::ShiftModifier) shift.Include(ssShift);
  if (modifiers & Qt::AltModifier) shift.Include(ssAlt);
  if (modifiers & Qt::ControlModifier) shift.Include(ssCtrl);
  if (buttons & Qt::LeftButton) shift.Include(ssLeft);
  if (buttons & Qt::RightButton) shift.Include(ssRight);
  if (buttons & Qt::MiddleButton) shift.Include(ssMiddle);
  return shift;
}

}  // namespace norvik
