#pragma once

// TForm: a window of the program, built in code. Its events come in the class
// library's order:
//   OnCreate (once, after the constructor built the controls; DoCreate),
//   OnShow, OnActivate ... OnDeactivate, OnCloseQuery, OnClose, OnHide,
//   OnDestroy (Free, Release, or a close with caFree).
// A modal form (ShowModal) runs until its ModalResult is set; a button with a
// ModalResult sets it. The main form of the program is an MDI frame
// (fsMDIForm) whose children (fsMDIChild) show in its QMdiArea.
// Controls placed on the form become children of its client area; a main
// menu sits above it.

#include <QEventLoop>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

#include "platform/ui/control.h"

class QKeyEvent;
class QMdiArea;

namespace norvik {

class TMainMenu;

enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
enum TFormStyle : std::uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TPosition : std::uint8_t { poDesigned, poDefault, poScreenCenter, poMainFormCenter };
enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum TTileMode : std::uint8_t { tbHorizontal, tbVertical };

using TCloseEvent = std::function<void(TComponent* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TComponent* Sender, bool& CanClose)>;

class TForm;
// Test hook: called with each form that ShowModal has just shown, from inside
// its modal loop, so a test can fill it in and set its ModalResult. Returns
// the hook it replaces.
using TModalHook = std::function<void(TForm* Form)>;
TModalHook SetModalHook(TModalHook hook);

class TForm : public TWinControlT<QMainWindow> {
  Q_OBJECT

 public:
  // An MDI child needs Application->MainForm() to be an MDI frame.
  explicit TForm(TComponent* AOwner, TFormStyle Style = fsNormal);
  ~TForm() override;

  // Runs OnCreate once. Application->CreateForm calls it; Show and ShowModal
  // call it when nobody did. An MDI child shows itself afterwards.
  void DoCreate();

  QWidget* ClientWidget() const override;
  // An MDI child's bounds are those of the frame it shows in.
  QWidget* BoundsWidget() const override;
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;

  TFormStyle FormStyle() const { return formStyle_; }
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  TWindowState WindowState() const;
  void SetWindowState(TWindowState value);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int value);
  void SetClientHeight(int value);

  // The form hears keys before its controls (OnKeyDown, OnKeyPress, OnKeyUp).
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool value) { keyPreview_ = value; }

  // Shows (and creates) the form, bringing it to the front.
  void SetVisible(bool value) override;
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Shows the form modal and returns its ModalResult once set. Raises when the
  // form is already showing.
  int ShowModal();
  bool Modal() const { return modal_; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value);
  // Asks OnCloseQuery; then OnClose with caHide (caMinimize for an MDI child)
  // decides: none keeps the form, hide hides it, minimize minimizes it, free
  // releases it. A modal form only sets ModalResult to mrCancel. Closing the
  // main form ends the application.
  void Close();
  // Close, but a form that is to be freed goes at once, not after the current
  // event. Returns what the form decided (caNone: it stays as it was).
  TCloseAction CloseNow();
  bool CloseQuery();
  // Runs OnDestroy and frees the form once the current event is done.
  void Release();
  // Runs OnDestroy and frees the form now.
  void Free();

  // True while the form is the active window (or the active MDI child).
  bool Active() const { return active_; }
  TControl* ActiveControl() const { return activeControl_; }
  // Moves the focus to the control when the form shows.
  void SetActiveControl(TControl* control);
  // Focus to the next (or previous) control in tab order after CurControl;
  // with CheckTabStop, controls whose TabStop is off are skipped.
  void SelectNext(TControl* CurControl, bool GoForward, bool CheckTabStop);
  // Windowed, focusable controls of the form in tab order.
  std::vector<TControl*> TabSequence(bool CheckTabStop) const;

  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* value);

  // Aligns the controls; an MDI frame's client area takes what is left.
  QRect AlignControls() override;

  // --- MDI frame ---
  QMdiArea* MDIArea() const { return mdiArea_; }
  int MDIChildCount() const;
  TForm* MDIChildren(int index) const;
  TForm* ActiveMDIChild() const;
  void Cascade();
  void Tile(TTileMode mode);
  void ArrangeIcons();
  // The sub-window of an MDI child.
  QMdiSubWindow* MDISubWindow() const;
  // Moves a form that has not shown yet into Frame's MDI area as an MDI
  // child, keeping its size. Raises when Frame is no MDI frame or the form
  // already showed.
  void MakeMDIChild(TForm& Frame);

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;
  TNotifyEvent OnDestroy;

 protected:
  bool HandleEvent(QObject* watched, QEvent* event) override;
  void Resized() override;
  void closeEvent(QCloseEvent* event) override;
  bool ClicksOnMouseUp() const override { return true; }

 private:
  friend class TControl;
  friend class FocusTracker;
  friend class TApplication;
  void FocusArrived(TControl* control);
  void ControlGone(TControl* control);
  void InvalidateTabOrder();
  void UpdateTabOrder();
  void DoActivate();
  void DoDeactivate();
  void DoDestroy();
  TCloseAction DoClose();
  // Close up to freeing: returns what OnClose decided (caNone when the form
  // stays as it was).
  TCloseAction RunClose();
  void AttachToFrame(TForm& frame);
  void CloseModal();
  void PlaceOnScreen();
  void MDIChildActivated(QMdiSubWindow* window);
  void FireShow(bool showing);
  // Enter clicks the default (or focused) button, Esc the cancel button.
  bool DialogKey(QKeyEvent* event);

  TFormStyle formStyle_;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  QWidget* client_ = nullptr;
  QMdiArea* mdiArea_ = nullptr;
  // The MDI child's sub-window (kept as a plain widget: it may be half gone).
  QPointer<QWidget> subWindow_;
  TMainMenu* menu_ = nullptr;
  TControl* activeControl_ = nullptr;
  QPointer<TForm> activeChild_;
  QEventLoop* modalLoop_ = nullptr;
  TModalResult modalResult_ = mrNone;
  bool created_ = false;
  bool destroyed_ = false;
  bool modal_ = false;
  bool active_ = false;
  bool keyPreview_ = false;
  bool tabOrderDirty_ = true;
  bool closing_ = false;
  bool shown_ = false;
  bool showFired_ = false;
};

}  // namespace norvik
