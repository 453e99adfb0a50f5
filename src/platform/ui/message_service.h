#pragma once

// The one way the program shows a message box or asks for a line of text:
// MessageDlg, ShowMessage, InputQuery, InputBox and Application->MessageBox
// all build a TMessageRequest and hand it to the installed TMessageService.
// The default service shows Qt dialogs; tests install a TScriptedAnswerer,
// which answers in order and records every text shown.

#include <deque>
#include <string>
#include <vector>

#include "platform/data/enum_set.h"
#include "platform/ui/ui_types.h"

namespace norvik {

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : std::uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The modal result each button gives.
TModalResult ModalResultOf(TMsgDlgBtn button);

enum class TMessageKind : std::uint8_t { MessageDlg, ShowMessage, MessageBox, InputQuery };

struct TMessageRequest {
  TMessageKind Kind = TMessageKind::MessageDlg;
  std::string Caption;  // window title
  std::string Text;     // message, or the prompt of an input query
  TMsgDlgType DlgType = mtInformation;
  TMsgDlgButtons Buttons{mbOK};
  int HelpContext = 0;
  std::string Value;  // input query: the default text in, the typed text out
};

class TMessageService {
 public:
  virtual ~TMessageService() = default;
  // Shows the request and returns the modal result of the button chosen
  // (mrOk or mrCancel for an input query, which leaves the text in Value).
  virtual TModalResult Show(TMessageRequest& Request) = 0;
};

// Installs a service (nullptr: the Qt dialogs) and returns the one replaced.
TMessageService* SetMessageService(TMessageService* service);
TMessageService* CurrentMessageService();

// Shows Msg with the type's caption ("Warning", "Error", "Information",
// "Confirm"; the application title for mtCustom) and the buttons.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// An OK box captioned with the application's title.
void ShowMessage(const std::string& Msg);
// Asks for a line of text; Value holds the default and, on OK, the answer.
bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value);
// The answer, or ADefault on Cancel.
std::string InputBox(const std::string& ACaption, const std::string& APrompt,
                     const std::string& ADefault);

// Test hook: answers message boxes from a script, in order, and keeps every
// request it saw. Installed for its lifetime. A box with nothing scripted for
// it is answered with its default button (OK, Yes, else the first given) and
// also recorded in Unexpected().
class TScriptedAnswerer : public TMessageService {
 public:
  TScriptedAnswerer();
  ~TScriptedAnswerer() override;
  TScriptedAnswerer(const TScriptedAnswerer&) = delete;
  TScriptedAnswerer& operator=(const TScriptedAnswerer&) = delete;

  // The next box is answered with this button's result.
  TScriptedAnswerer& Answer(TModalResult Result);
  // The next input query is answered OK with this text.
  TScriptedAnswerer& AnswerText(const std::string& Text);

  TModalResult Show(TMessageRequest& Request) override;

  const std::vector<TMessageRequest>& Shown() const { return shown_; }
  // The texts of every box shown, in order.
  std::vector<std::string> Texts() const;
  const std::vector<TMessageRequest>& Unexpected() const { return unexpected_; }
  // Scripted answers not used yet.
  int Pending() const { return static_cast<int>(script_.size()); }
  void Clear();

 private:
  struct Answer_ {
    TModalResult Result;
    bool HasText;
    std::string Text;
  };
  TMessageService* previous_;
  std::deque<Answer_> script_;
  std::vector<TMessageRequest> shown_;
  std::vector<TMessageRequest> unexpected_;
};

}  // namespace norvik
