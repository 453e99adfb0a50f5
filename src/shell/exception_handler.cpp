/*
 * Takes exceptions at the edge of the program and turns them into a trace line, a message and, in
 * developer mode, an error row. TShellApplication::notify catches what leaves an event handler and
 * passes it to HandleEventException, while TExceptionHandler hooks itself into the application's
 * OnException for as long as it lives. A failure while handling ends in ReportHandlerFailure.
 */
#include "shell/exception_handler.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "common/trace.h"
#include "engine/storage/engine_error_codes.h"
#include "platform/ui/application.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/message_service.h"

namespace norvik {

namespace {

// The lock codes of the database engine and the texts shown for them.
struct LockText {
  int code;
  const char* text;
};
constexpr LockText kLockTexts[] = {
    {kTableLocked, "Record locked by another user"},                   // 0x2801
    {10247, "Record already locked by this session"},                  // 0x2807, no engine name
    {10259, "Couldn't edit because another user changed the record"},  // 0x2813, no engine name
};

// Writes to stderr because the dialog, trace or error log may be the very thing that failed.
void ReportHandlerFailure(const char* what) {
  std::fprintf(stderr, "Exception handler failed: %s\n", what);
}

}  // namespace

std::string ExceptionClassName(const std::exception& E) {
  const char* mangled = typeid(E).name();
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, so it is released with std::free and not with
  // delete. When it fails, the mangled name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const std::size_t scope = name.rfind("::");
  // Cuts after the last scope mark: norvik::EDBEngineError becomes EDBEngineError.
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

TExceptionHandler::TExceptionHandler() {
  if (Application != nullptr) {
    Application->OnException = [this](TComponent* Sender, const std::exception& E) {
      LogApplicationException(Sender, E);
    };
  }
}

TExceptionHandler::~TExceptionHandler() {
  // The event holds this object's pointer, so it must be cleared before the object goes.
  if (Application != nullptr) Application->OnException = nullptr;
}

void TExceptionHandler::LogApplicationException(TComponent* /*Sender*/, const std::exception& E) {
  try {
    std::string message = E.what();
    const std::string className = ExceptionClassName(E);
    // Traced before the lock texts are applied, so the trace keeps the engine's own message while
    // the dialog and the error row get the replaced one.
    upWriteTrace(" Msg = " + message + " Class =" + className);

    int errorCode = 0;
    if (const auto* engineError = dynamic_cast<const EDBEngineError*>(&E)) {
      // Only the first code of the error is compared; a lock code further down its list does not
      // change the message. Other exceptions keep code 0.
      errorCode = engineError->ErrorCode();
      for (const LockText& lock : kLockTexts) {
        if (lock.code == errorCode) message = ufTranslateText(lock.text);
      }
    }
    MessageDlg(message, mtInformation, {mbOK}, 0);

    if (ProgramSettings().gDeveloperMode && writer_) {
      writer_({errorCode, className, message, ProgramSettings().gUserId, Now()});
    }
  } catch (const std::exception& failure) {
    ReportHandlerFailure(failure.what());
  } catch (...) {
    ReportHandlerFailure("unknown exception");
  }
}

TShellApplication::TShellApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TShellApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    try {
      // Called inside the catch block, while the exception is still the current one. The inner try
      // keeps a second failure from passing into Qt.
      HandleEventException(nullptr);
    } catch (...) {
      ReportHandlerFailure("exception while showing an exception");
    }
    return false;
  }
}

}  // namespace norvik
