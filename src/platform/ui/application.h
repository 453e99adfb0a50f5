#pragma once

// TApplication: the program-wide object of the class library (the one
// `Application`): main form, title, help file, hint settings, message
// processing, termination and the exception hook that sees every exception a
// handler raised and nobody caught. TScreen (the one `Screen`) knows the
// forms, the active form and control, and the cursor (crHourGlass while the
// program works). Both need a QApplication to exist first.

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/component.h"
#include "platform/ui/ui_types.h"

namespace norvik {

class TForm;
class TControl;

using TExceptionEvent = std::function<void(TComponent* Sender, const std::exception& E)>;
// Shows help: the help file and a context (0 for the contents). Returns
// whether help was shown.
using THelpEvent = std::function<bool(const std::string& HelpFile, int Context)>;

// Flags and results of Application->MessageBox (the results equal mrOk ... mrNo).
inline constexpr int MB_OK = 0x00;
inline constexpr int MB_OKCANCEL = 0x01;
inline constexpr int MB_ABORTRETRYIGNORE = 0x02;
inline constexpr int MB_YESNOCANCEL = 0x03;
inline constexpr int MB_YESNO = 0x04;
inline constexpr int MB_RETRYCANCEL = 0x05;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class TApplication : public TComponent {
 public:
  // Becomes `Application` (and creates `Screen`). A QApplication must exist.
  TApplication();
  ~TApplication() override;

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value);
  const std::string& HelpFile() const { return helpFile_; }
  void SetHelpFile(const std::string& value) { helpFile_ = value; }

  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  int HintPause() const { return hintPause_; }
  void SetHintPause(int value) { hintPause_ = value; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int value);
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor value);

  // The first form created through CreateForm.
  TForm* MainForm() const { return mainForm_; }

  // Creates a form owned by the application, runs its OnCreate, and makes the
  // first one the main form.
  // Arguments after the reference go to the form's constructor after the owner.
  template <class F, class... Args>
  F* CreateForm(F*& Reference, Args&&... args) {
    auto* form = new F(this, std::forward<Args>(args)...);
    Reference = form;
    FormCreated(form);
    return form;
  }

  // Shows the main form and handles events until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles the events waiting, as the class library's ProcessMessages.
  void ProcessMessages();

  // Called from a catch block: EAbort is dropped; otherwise OnException gets
  // the exception, or, without a handler, ShowException shows it.
  void HandleException(TComponent* Sender);
  // An information box with the exception's message.
  void ShowException(const std::exception& E);
  // A message box with the application's title as default caption; Flags are
  // the MB_ values. Returns IDOK ... IDNO.
  int MessageBox(const std::string& Text, const std::string& Caption = "", int Flags = MB_OK);

  // Shows the help topic Context of HelpFile (HelpCommand contents for 0).
  bool HelpContext(int Context);
  bool HelpContents() { return HelpContext(0); }

  TExceptionEvent OnException;
  // Where help goes; the default opens the topic file (<help folder>/<Context>.html,
  // else the help file) with the desktop's viewer.
  THelpEvent OnHelp;

 private:
  friend class TForm;
  void FormCreated(TForm* form);
  void FormGone(TForm* form);

  std::string title_;
  std::string helpFile_;
  bool showHint_ = true;
  int hintPause_ = 500;
  int hintHidePause_ = 2500;
  TColor hintColor_ = clInfoBk;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  // crHourGlass (or crSQLWait) shows the busy cursor over the whole program
  // until crDefault.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);

  int FormCount() const { return static_cast<int>(forms_.size()); }
  TForm* Forms(int index) const { return forms_.at(index); }
  TForm* ActiveForm() const { return activeForm_; }
  TControl* ActiveControl() const { return activeControl_; }
  int Width() const;
  int Height() const;

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

 private:
  friend class TForm;
  friend class TControl;
  void AddForm(TForm* form);
  void ControlGone(TControl* control);
  void RemoveForm(TForm* form);
  void FormActivated(TForm* form);
  void ControlActivated(TControl* control);

  TCursor cursor_ = crDefault;
  std::vector<TForm*> forms_;
  TForm* activeForm_ = nullptr;
  TControl* activeControl_ = nullptr;
};

extern TApplication* Application;
extern TScreen* Screen;

// The busy cursor over the whole program while the guard lives, also when the
// work raises.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace norvik
