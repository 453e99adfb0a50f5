/*
 * Holds the program-wide application and screen objects: start and end of the event loop, the last
 * stop for exceptions from event handlers, message boxes, help, hints and the cursor. The
 * application's constructor sets both global pointers and its destructor clears them, so code that
 * uses them has to run in between. Forms and controls report creation, activation and removal
 * here, which keeps the main form, the form list and the active pointers current.
 */
#include "platform/ui/application.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QScreen>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "platform/core/exceptions.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_text.h"

namespace norvik {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

// Must be called from inside a catch block: both ways rethrow the current exception to learn its
// type, and a bare throw without one ends the program. With no application the message goes to
// stderr; EAbort stays silent either way.
void HandleEventException(TComponent* Sender) {
  if (Application != nullptr) {
    Application->HandleException(Sender);
    return;
  }
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Unknown exception\n");
  }
}

TApplication::TApplication() : TComponent(nullptr) {
  // Set before the screen is created, so the global is already valid while TScreen's constructor
  // runs.
  Application = this;
  auto* screen = new TScreen(this);
  Screen = screen;
}

TApplication::~TApplication() {
  // Forms go before the screen that lists them.
  while (true) {
    // Searches afresh after each delete, because destroying one component may remove others from
    // the list. It goes from the newest to the oldest and passes over the screen, which
    // DestroyComponents takes afterwards.
    TComponent* last = nullptr;
    for (int i = ComponentCount() - 1; i >= 0 && last == nullptr; --i) {
      if (Components(i) != Screen) last = Components(i);
    }
    if (last == nullptr) break;
    delete last;
  }
  DestroyComponents();
  Screen = nullptr;
  Application = nullptr;
}

void TApplication::SetTitle(const std::string& value) {
  title_ = value;
  QApplication::setApplicationDisplayName(ToQString(value));
}

void TApplication::SetShowHint(bool value) {
  showHint_ = value;
  if (!value) QToolTip::hideText();
  // Every control re-applies its tooltip under the new setting.
  for (QWidget* widget : QApplication::allWidgets()) {
    // The comparison limits the work to a control's own main widget, so the inner widgets of a
    // control do not apply its hint again.
    if (TControl* control = FindControl(widget);
        control != nullptr && control->Widget() == widget) {
      control->ApplyHint();
    }
  }
}

void TApplication::SetHintHidePause(int value) {
  hintHidePause_ = value;
}

void TApplication::SetHintColor(TColor value) {
  hintColor_ = value;
  QPalette palette = QToolTip::palette();
  palette.setColor(QPalette::ToolTipBase, ToQColor(value));
  QToolTip::setPalette(palette);
}

void TApplication::FormCreated(TForm* form) {
  form->DoCreate();
  // Runs after DoCreate, so a form reported from inside another form's DoCreate takes the main
  // place first.
  if (mainForm_ == nullptr) mainForm_ = form;
}

void TApplication::FormGone(TForm* form) {
  // Leaves the place free for the next form created.
  if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Run() {
  // Terminate may come before the loop starts. It is checked here and again after Show, since
  // exit() has no effect on a loop that is not yet running and exec() would then wait on.
  if (terminated_) return;
  if (mainForm_ != nullptr) mainForm_->Show();
  if (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  // Ends the event loop without closing the windows again: quit() would close
  // every window, and the main form's OnClose would ask its question a second
  // time (and could keep a hidden window running).
  QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
  // Handlers run inside this call, so the caller's objects may have changed or gone when it
  // returns.
  QCoreApplication::processEvents();
}

// Needs a current exception, as it rethrows it to sort it by type. EAbort ends silently; other
// standard exceptions go to OnException, or to a message box when no handler is set. A standard
// exception thrown by the handler itself is shown instead of the first one.
void TApplication::HandleException(TComponent* Sender) {
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    if (OnException) {
      try {
        OnException(Sender, e);
      } catch (const std::exception& inner) {
        ShowException(inner);
      }
    } else {
      ShowException(e);
    }
  } catch (...) {
    // OnException takes a std::exception, so an exception of another type goes straight to the
    // message box.
    ShowException(Exception("Unknown exception"));
  }
}

void TApplication::ShowException(const std::exception& E) {
  MessageBox(E.what(), title_, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
  TMessageRequest request;
  request.Kind = TMessageKind::MessageBox;
  request.Caption = Caption.empty() ? title_ : Caption;
  request.Text = Text;
  // Bits 4 to 7 of the flags choose the icon and bits 0 to 3 the buttons, so the two are matched
  // separately. An icon value not listed gives mtCustom, and a button value not listed a single
  // OK.
  switch (Flags & 0xF0) {
    case MB_ICONERROR:
      request.DlgType = mtError;
      break;
    case MB_ICONQUESTION:
      request.DlgType = mtConfirmation;
      break;
    case MB_ICONWARNING:
      request.DlgType = mtWarning;
      break;
    case MB_ICONINFORMATION:
      request.DlgType = mtInformation;
      break;
    default:
      request.DlgType = mtCustom;
      break;
  }
  switch (Flags & 0x0F) {
    case MB_OKCANCEL:
      request.Buttons = mbOKCancel;
      break;
    case MB_ABORTRETRYIGNORE:
      request.Buttons = mbAbortRetryIgnore;
      break;
    case MB_YESNOCANCEL:
      request.Buttons = mbYesNoCancel;
      break;
    case MB_YESNO:
      request.Buttons = {mbYes, mbNo};
      break;
    case MB_RETRYCANCEL:
      request.Buttons = {mbRetry, mbCancel};
      break;
    default:
      request.Buttons = {mbOK};
      break;
  }
  return CurrentMessageService()->Show(request);
}

bool TApplication::HelpContext(int Context) {
  // A handler decides alone: its answer is returned and the help file is not tried.
  if (OnHelp) return OnHelp(helpFile_, Context);
  if (helpFile_.empty()) return false;
  const QString file = ToQString(helpFile_);
  if (!QFileInfo::exists(file)) return false;
  QString topic = file;
  if (Context != 0) {
    // A context of 12 looks for 12.html in the help file's folder; without that page, or with
    // context 0, the help file itself opens.
    const QString candidate =
        QFileInfo(file).absolutePath() + QStringLiteral("/%1.html").arg(Context);
    if (QFileInfo::exists(candidate)) topic = candidate;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(topic));
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() {
  // Takes a remaining override cursor off, as Qt would keep it after this object is gone.
  SetCursor(crDefault);
}

void TScreen::SetCursor(TCursor value) {
  if (value == cursor_) return;
  // Qt keeps override cursors on a stack. The first shape is pushed and later ones replace it, so
  // this class holds one entry at most; going back to the default empties the whole stack.
  const bool had = cursor_ != crDefault;
  cursor_ = value;
  if (value == crDefault) {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    return;
  }
  const QCursor shape(value == crArrow ? Qt::ArrowCursor : Qt::WaitCursor);
  if (had) {
    QGuiApplication::changeOverrideCursor(shape);
  } else {
    QGuiApplication::setOverrideCursor(shape);
  }
}

// Both ends use Screen without a check, so it must exist for the whole life of the object.
TBusyCursor::TBusyCursor() { Screen->SetCursor(crHourGlass); }
TBusyCursor::~TBusyCursor() { Screen->SetCursor(crDefault); }

int TScreen::Width() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Gives 0 when there is no primary screen.
  return screen != nullptr ? screen->geometry().width() : 0;
}

int TScreen::Height() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().height() : 0;
}

void TScreen::AddForm(TForm* form) {
  forms_.push_back(form);
}

void TScreen::RemoveForm(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  // Clears the pointer too, so that it does not outlast the form.
  if (activeForm_ == form) activeForm_ = nullptr;
}

void TScreen::ControlGone(TControl* control) {
  if (activeControl_ == control) activeControl_ = nullptr;
}

void TScreen::FormActivated(TForm* form) {
  if (form == activeForm_) return;
  // Stored before the event runs, so the handler already sees the new form. Activating the same
  // form again returns above and raises no event.
  activeForm_ = form;
  if (OnActiveFormChange) RunGuarded(this, [this] { OnActiveFormChange(this); });
}

void TScreen::ControlActivated(TControl* control) {
  if (control == activeControl_) return;
  // Follows the same order as FormActivated, so the handler finds the new control in place.
  activeControl_ = control;
  if (OnActiveControlChange) RunGuarded(this, [this] { OnActiveControlChange(this); });
}

}  // namespace norvik
