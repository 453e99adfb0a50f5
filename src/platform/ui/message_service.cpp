/*
 * Asks the user questions through a replaceable service. MessageDlg, ShowMessage and InputQuery
 * pack their arguments into a TMessageRequest and hand it to the current service, which is the
 * installed one or else a Qt version that opens real dialogs. The answer returns as a modal
 * result, with typed text in the request's Value. TScriptedAnswerer takes the service's place
 * while it lives, answering from a queue and recording what was asked.
 */
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "platform/ui/application.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

// The order matters: DefaultButton falls back to the earliest entry here that the request
// contains.
constexpr TMsgDlgBtn kAllButtons[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                      mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};

QMessageBox::StandardButton QtButton(TMsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return QMessageBox::Yes;
    case mbNo:
      return QMessageBox::No;
    case mbOK:
      return QMessageBox::Ok;
    case mbCancel:
      return QMessageBox::Cancel;
    case mbAbort:
      return QMessageBox::Abort;
    case mbRetry:
      return QMessageBox::Retry;
    case mbIgnore:
      return QMessageBox::Ignore;
    case mbAll:
      return QMessageBox::YesAll;
    case mbNoToAll:
      return QMessageBox::NoToAll;
    case mbYesToAll:
      return QMessageBox::YesToAll;
    case mbHelp:
      return QMessageBox::Help;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon QtIcon(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return QMessageBox::Warning;
    case mtError:
      return QMessageBox::Critical;
    case mtInformation:
      return QMessageBox::Information;
    case mtConfirmation:
      return QMessageBox::Question;
    // mtCustom ends here and shows no icon.
    default:
      return QMessageBox::NoIcon;
  }
}

// The button a box falls back to: OK, else Yes, else the first one given.
TMsgDlgBtn DefaultButton(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbOK)) return mbOK;
  if (buttons.Contains(mbYes)) return mbYes;
  // First means first in kAllButtons, since a set keeps no order: Abort, Retry and Ignore together
  // give mbAbort.
  for (TMsgDlgBtn b : kAllButtons) {
    if (buttons.Contains(b)) return b;
  }
  return mbOK;
}

class QtMessageService : public TMessageService {
 public:
  TModalResult Show(TMessageRequest& request) override {
    QWidget* parent = QApplication::activeWindow();
    if (request.Kind == TMessageKind::InputQuery) {
      bool ok = false;
      const QString text =
          QInputDialog::getText(parent, ToQString(request.Caption), ToQString(request.Text),
                                QLineEdit::Normal, ToQString(request.Value), &ok);
      // Value is written only on OK, so a cancelled query leaves the request's text as it was.
      if (ok) request.Value = FromQString(text);
      return ok ? mrOk : mrCancel;
    }
    QMessageBox box(QtIcon(request.DlgType), ToQString(request.Caption), ToQString(request.Text),
                    QMessageBox::NoButton, parent);
    for (TMsgDlgBtn b : kAllButtons) {
      if (request.Buttons.Contains(b)) box.addButton(QtButton(b));
    }
    // With no buttons asked for, OK is added, which matches the mbOK that DefaultButton returns
    // for an empty set.
    if (request.Buttons.Empty()) box.addButton(QMessageBox::Ok);
    box.setDefaultButton(QtButton(DefaultButton(request.Buttons)));
    const int chosen = box.exec();
    for (TMsgDlgBtn b : kAllButtons) {
      if (chosen == QtButton(b)) return ModalResultOf(b);
    }
    // A result that matches no known button counts as Cancel.
    return mrCancel;
  }
};

QtMessageService& DefaultService() {
  static QtMessageService service;
  return service;
}

// Returns a reference to the pointer so that SetMessageService can swap it in place. Null means
// the Qt service is used.
TMessageService*& Installed() {
  static TMessageService* installed = nullptr;
  return installed;
}

std::string ApplicationTitle() {
  // Before the application object exists the title is empty.
  return Application != nullptr ? Application->Title() : "";
}

}  // namespace

TModalResult ModalResultOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
    case mbAll:
      return mrAll;
    case mbNoToAll:
      return mrNoToAll;
    case mbYesToAll:
      return mrYesToAll;
    case mbHelp:
      return mrNone;
  }
  return mrNone;
}

// Returns the service it replaces, or null if none was installed. Passing that value back restores
// the earlier state, and passing null brings back the Qt service.
TMessageService* SetMessageService(TMessageService* service) {
  return std::exchange(Installed(), service);
}

TMessageService* CurrentMessageService() {
  return Installed() != nullptr ? Installed() : &DefaultService();
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  static const char* const kCaptions[] = {"Warning", "Error", "Information", "Confirm"};
  TMessageRequest request;
  request.Kind = TMessageKind::MessageDlg;
  // The type's value is the index into kCaptions, so the four types must number 0 to 3 in the
  // order of the captions. mtCustom has no entry and takes the application's title instead.
  request.Caption = DlgType == mtCustom ? ApplicationTitle() : kCaptions[DlgType];
  request.Text = Msg;
  request.DlgType = DlgType;
  request.Buttons = Buttons;
  request.HelpContext = HelpCtx;
  return CurrentMessageService()->Show(request);
}

void ShowMessage(const std::string& Msg) {
  TMessageRequest request;
  request.Kind = TMessageKind::ShowMessage;
  request.Caption = ApplicationTitle();
  request.Text = Msg;
  request.DlgType = mtCustom;
  CurrentMessageService()->Show(request);
}

// Value is both the starting text and the result; it changes only when the service answers mrOk.
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value) {
  TMessageRequest request;
  request.Kind = TMessageKind::InputQuery;
  request.Caption = ACaption;
  request.Text = APrompt;
  request.DlgType = mtCustom;
  request.Buttons = mbOKCancel;
  request.Value = Value;
  if (CurrentMessageService()->Show(request) != mrOk) return false;
  Value = request.Value;
  return true;
}

// Cancelling returns ADefault, just as accepting the text unchanged does. A caller that must tell
// the two apart needs InputQuery.
std::string InputBox(const std::string& ACaption, const std::string& APrompt,
                     const std::string& ADefault) {
  std::string value = ADefault;
  return InputQuery(ACaption, APrompt, value) ? value : ADefault;
}

// Installs itself and remembers the service it displaced. Nested answerers must be destroyed in
// reverse order, because each destructor puts back the pointer saved here.
TScriptedAnswerer::TScriptedAnswerer() : previous_(SetMessageService(this)) {}

TScriptedAnswerer::~TScriptedAnswerer() {
  SetMessageService(previous_);
}

TScriptedAnswerer& TScriptedAnswerer::Answer(TModalResult Result) {
  script_.push_back({Result, false, {}});
  return *this;
}

TScriptedAnswerer& TScriptedAnswerer::AnswerText(const std::string& Text) {
  // Queued with mrOk because InputQuery ignores the text after any other result.
  script_.push_back({mrOk, true, Text});
  return *this;
}

// Answers come off the queue in the order they were added, one for each request. With the queue
// empty, the request is also noted as unexpected and gets a fallback: mrCancel for an input query,
// otherwise the default button's result, so a Yes/No question returns mrYes.
TModalResult TScriptedAnswerer::Show(TMessageRequest& Request) {
  // Recorded before Value is overwritten, so the copy keeps the text the caller started with.
  shown_.push_back(Request);
  if (script_.empty()) {
    unexpected_.push_back(Request);
    return Request.Kind == TMessageKind::InputQuery ? mrCancel
                                                    : ModalResultOf(DefaultButton(Request.Buttons));
  }
  // Copied, since pop_front destroys the queued entry.
  Answer_ answer = script_.front();
  script_.pop_front();
  if (answer.HasText) Request.Value = answer.Text;
  return answer.Result;
}

std::vector<std::string> TScriptedAnswerer::Texts() const {
  std::vector<std::string> texts;
  for (const auto& r : shown_) texts.push_back(r.Text);
  return texts;
}

// The answerer stays installed, so requests after this count as unexpected until new answers are
// queued.
void TScriptedAnswerer::Clear() {
  script_.clear();
  shown_.clear();
  unexpected_.clear();
}

}  // namespace norvik
