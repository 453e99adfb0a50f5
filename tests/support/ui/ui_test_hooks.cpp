/*
 * Sends made-up key and mouse events straight to Qt widgets and runs the event queue, so a test
 * sees their effects when a helper returns. Typing and key presses both end in SendKey, which
 * finds its target through the application's focus, while clicks go to the widget they are given.
 * A control therefore has to be focused, in an active window, before keys are sent.
 * EnsureTestApplication comes first, because the rest works through QApplication.
 */
#include "support/ui/ui_test_hooks.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "platform/core/code_page.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

// Keys without an entry give an empty text, so PressKey sends a letter key as a bare key code that
// types nothing into an edit; TypeText is the way to enter characters.
QString KeyText(Word key) {
  switch (key) {
    case VK_BACK:
      return QStringLiteral("\b");
    case VK_TAB:
      return QStringLiteral("\t");
    case VK_RETURN:
      return QStringLiteral("\r");
    case VK_ESCAPE:
      return QStringLiteral("\x1b");
    case VK_SPACE:
      return QStringLiteral(" ");
    default:
      return QString();
  }
}

Qt::KeyboardModifiers QtModifiers(TShiftState shift) {
  Qt::KeyboardModifiers m;
  if (shift.Contains(ssShift)) m |= Qt::ShiftModifier;
  if (shift.Contains(ssCtrl)) m |= Qt::ControlModifier;
  if (shift.Contains(ssAlt)) m |= Qt::AltModifier;
  return m;
}

void SendKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  if (target == nullptr) return;
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QApplication::sendEvent(target, &press);
  // The press may have moved the focus, as Tab does, and a real keyboard would then release the
  // key on the newly focused widget.
  target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : target;
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QApplication::sendEvent(target, &release);
  ProcessEvents();
}

}  // namespace

void EnsureTestApplication() {
  // QApplication keeps references to argc and argv, so they are static and outlive this call.
  static int argc = 1;
  static char name[] = "norvik_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() == nullptr) {
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
  }
  if (Application == nullptr) new TApplication();
}

void ProcessEvents() {
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  // processEvents does not carry out deleteLater requests, so they are sent by name here.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShowFormForTest(TForm* form) {
  form->Show();
  QWidget* window = form->window();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  ProcessEvents();
}

void FocusControlForTest(TControl* control) {
  QWidget* window = control->Widget()->window();
  // setFocus in an inactive window only marks the widget for later; SendKey would still find the
  // old focus.
  if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
  control->Widget()->setFocus(Qt::MouseFocusReason);
  ProcessEvents();
}

void TypeText(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size()) {
    // A length of at least 1 keeps the loop moving; a two-byte character is converted whole.
    const size_t len = std::max<size_t>(CharLength(text, pos), 1);
    const QString ch = ToQString(text.substr(pos, len));
    int key = 0;
    if (ch.size() == 1) {
      const QChar c = ch.at(0).toUpper();
      // Qt's codes for letters, digits and space equal their upper-case character values, so "a"
      // is sent as key 65 with the text "a". Other characters go with key 0 and count by their
      // text alone.
      if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' ')) {
        key = c.unicode();
      }
    }
    SendKey(key, Qt::NoModifier, ch);
    pos += len;
  }
}

void TypeInto(TControl* control, const std::string& text) {
  FocusControlForTest(control);
  TypeText(text);
}

void PressKey(Word key, TShiftState shift) {
  int qtKey = QtKeyFromVK(key);
  if (qtKey == Qt::Key_Tab && shift.Contains(ssShift)) qtKey = Qt::Key_Backtab;
  SendKey(qtKey, QtModifiers(shift), shift.Contains(ssCtrl) ? QString() : KeyText(key));
}

void PressTab(bool forward) {
  PressKey(VK_TAB, forward ? TShiftState{} : TShiftState{ssShift});
}

void ClickWidgetAt(QWidget* widget, int x, int y, bool doubleClick) {
  const QPointF local(x, y);
  const QPointF global = widget->mapToGlobal(local);
  auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    // The buttons argument is the state after the event, hence none on release.
    QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  if (doubleClick) {
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
  }
  ProcessEvents();
}

void ClickControl(TControl* control) {
  QWidget* widget = control->Widget();
  // Buttons take the focus when clicked, as they do with a real mouse.
  if (widget->focusPolicy() & Qt::ClickFocus) widget->setFocus(Qt::MouseFocusReason);
  ProcessEvents();
  // A check box or radio button reacts only to clicks on its mark and text.
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->click();
    ProcessEvents();
    return;
  }
  ClickWidgetAt(widget, widget->width() / 2, widget->height() / 2);
}

TControl* FocusedControl() {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? FindControl(focus) : nullptr;
}

bool SaveScreenshot(QWidget* widget, const std::string& fileName) {
  ProcessEvents();
  return widget->grab().save(ToQString(fileName), "PNG");
}

std::vector<std::string> GridColumn(TDBGrid* grid, int column) {
  std::vector<std::string> texts;
  QAbstractItemModel* model = grid->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    // toStdString gives UTF-8, whereas TypeText takes code-page text.
    texts.push_back(model->data(model->index(row, column)).toString().toStdString());
  }
  return texts;
}

}  // namespace norvik
