#pragma once

// TControl: what every control of the forms has in common, over a Qt widget.
// A control is a component (owner, name, owned components) and a widget; its
// design name is the widget's objectName, so tests find it with findChild.
// Parent decides where the control shows, Owner who frees it, as in the class
// library. Events are std::function members; exceptions raised by a handler
// that Qt called go to Application->HandleException.
//
// Concrete controls derive from TWinControlT<QtWidget>, which joins the Qt
// widget and this class.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/component.h"
#include "platform/ui/ui_types.h"

class QEvent;

namespace norvik {

class TForm;
class TPopupMenu;
class ControlEventFilter;
class FocusTracker;

class TControl : public TComponent {
 public:
  TControl(TComponent* AOwner, QWidget* self);
  ~TControl() override;

  QWidget* Widget() const { return self_; }
  // The widget that controls placed on this one become children of.
  virtual QWidget* ClientWidget() const { return self_; }
  // The widget whose geometry is the control's bounds (Left, Top, Width,
  // Height): the control itself, or the frame an MDI child form shows in.
  virtual QWidget* BoundsWidget() const { return self_; }
  // True for controls that can hold the focus and have a tab order (the class
  // library's windowed controls); labels, bevels, images and speed buttons say false.
  virtual bool IsWinControl() const { return true; }

  // Sets the component name and the widget's objectName.
  void SetName(std::string_view value) override;

  TControl* Parent() const { return parent_; }
  void SetParent(TControl* AParent);
  // Controls placed on this one, in the order they were placed.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_.at(index); }
  // The form the control shows on (nearest TForm up the parents), or nullptr.
  TForm* ParentForm() const;

  // Caption of labels, buttons, panels, forms; Text of edits and combos. Both
  // names reach the same text.
  virtual std::string Caption() const;
  virtual void SetCaption(const std::string& value);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& value) { SetCaption(value); }

  bool Enabled() const;
  void SetEnabled(bool value);
  // The control's own visibility flag (true even while its parent is hidden).
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible together with every parent up to the window.
  bool Showing() const;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int value);
  void SetTop(int value);
  void SetWidth(int value);
  void SetHeight(int value);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);

  TFont Font() const { return font_; }
  void SetFont(const TFont& value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }
  // The menu a right click (or the menu key) opens over the control.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* value);

  // Position among the windowed controls of the parent (-1 for controls that
  // have no tab order). Setting it moves the control there; the others move up.
  int TabOrder() const;
  void SetTabOrder(int value);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value);
  // Windowed controls of this container, in tab order.
  const std::vector<TControl*>& TabList() const { return tabList_; }

  bool Focused() const;
  // Showing, enabled (with every parent) and windowed.
  bool CanFocus() const;
  // Raises "Cannot focus a disabled or invisible window" when CanFocus is false.
  void SetFocus();
  void Invalidate();
  void Repaint();

  // Shows the hint as a tooltip while ShowHint is on here and in the application.
  void ApplyHint();

  // Runs OnClick; buttons add their own work (modal result, group state).
  virtual void Click();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;

  // Runs the align rule over the controls on this one: top, bottom, left and
  // right aligned controls take strips of the client rectangle in that order,
  // alClient controls the rest. Returns what is left of the rectangle.
  virtual QRect AlignControls();

  // Called when focus reaches or leaves this control; DoExit may raise to
  // keep the focus (data-aware controls whose value is rejected).
  virtual void DoEnter();
  virtual void DoExit();

 protected:
  // Handles a Qt event of the widget before the widget does; true consumes it.
  virtual bool HandleEvent(QObject* watched, QEvent* event);
  // Called after the widget's client area changed size; fires OnResize.
  virtual void Resized();
  // Whether a left click on the widget runs Click (controls whose Qt widget
  // reports its own clicks say false).
  virtual bool ClicksOnMouseUp() const { return true; }
  // Key hooks run after the form's preview; Key = 0 / char 0 drops the key.
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  // Also send this sub-widget's events (inner line edit, scroll viewport) here.
  void WatchSubWidget(QWidget* widget);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Called at the start of destruction, while the whole widget still exists.
  void BeginDestroy();
  // Re-applies font and colour to the widget (after the widget changed them).
  void ApplyPalette();

 private:
  friend class ControlEventFilter;
  friend class TForm;
  bool FilterEvent(QObject* watched, QEvent* event);
  bool HandleKey(QObject* watched, QEvent* event);
  bool HandleMouse(QObject* watched, QEvent* event);
  void RequestAlign();
  void TabOrderChanged();
  bool ShowPopupMenu(QObject* watched, QEvent* event);

  QWidget* self_;
  ControlEventFilter* filter_ = nullptr;
  TControl* parent_ = nullptr;
  std::vector<TControl*> controls_;
  std::vector<TControl*> tabList_;
  bool alive_ = true;
  bool visible_ = true;
  bool tabStop_ = true;
  bool aligning_ = false;
  bool showHint_ = false;
  bool resending_ = false;
  TAlign align_ = alNone;
  TFont font_;
  TColor color_ = clBtnFace;
  bool colorSet_ = false;
  std::string hint_;
  int helpContext_ = 0;
  TPopupMenu* popupMenu_ = nullptr;
  Qt::FocusPolicy focusPolicy_ = Qt::NoFocus;
};

// A Qt widget of type QtBase that is a control.
template <class QtBase>
class TWinControlT : public QtBase, public TControl {
 public:
  explicit TWinControlT(TComponent* AOwner) : QtBase(nullptr), TControl(AOwner, this) {}
  ~TWinControlT() override { BeginDestroy(); }
};

// The control a widget belongs to: the widget itself or its nearest ancestor
// that is a live control.
TControl* FindControl(QWidget* widget);

// Converts Qt key and modifier values to the class library's, and back.
Word KeyFromQt(int qtKey);
int QtKeyFromVK(Word key);
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

// Colour of the class library to a Qt colour (system colours through the palette).
QColor ToQColor(TColor color);
// The font with the name, size and style given (the rest of base kept).
QFont ToQFont(const TFont& font, const QFont& base);

}  // namespace norvik
