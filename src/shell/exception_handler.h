#pragma once

// The program-wide exception handler: every exception that no form caught
// reaches LogApplicationException, which writes a trace line, turns the three
// record-lock codes of the class library's database-engine errors into plain
// texts, shows the message and, in developer mode, hands an error row to the
// error log. Nothing that fails inside the handler leaves it.
//
// TShellApplication is the program's Qt application: its event dispatch
// catches what an event handler raises, so no exception reaches Qt's loop.

#include <QApplication>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/data/database_error.h"

namespace norvik {

// An error of the class library's database engine (raised by the calls of
// table restructuring); the embedded engine's own errors are not of this class.
class EDBEngineError : public EDatabaseError {
 public:
  EDBEngineError(std::string message, std::vector<int> errorCodes)
      : EDatabaseError(std::move(message)), ErrorCodes(std::move(errorCodes)) {}
  // The code of the first error, or 0.
  int ErrorCode() const { return ErrorCodes.empty() ? 0 : ErrorCodes.front(); }
  std::vector<int> ErrorCodes;
};

// One row of the error log.
struct TErrorRow {
  int ErrorCode = 0;
  std::string ClassName;
  std::string Message;  // as shown, after the lock-code replacement
  std::string UserId;
  TDateTime Date = 0;
};

// Writes an error row (the data module appends it to Errors.db).
using TErrorRowWriter = std::function<void(const TErrorRow& Row)>;

// The exception's class name without the program's namespace ("EDBEngineError").
std::string ExceptionClassName(const std::exception& E);

class TExceptionHandler {
 public:
  // Becomes the application's exception event for its lifetime.
  TExceptionHandler();
  ~TExceptionHandler();
  TExceptionHandler(const TExceptionHandler&) = delete;
  TExceptionHandler& operator=(const TExceptionHandler&) = delete;

  // Where rows go in developer mode; without a writer they are not kept.
  void SetErrorRowWriter(TErrorRowWriter Writer) { writer_ = std::move(Writer); }

  void LogApplicationException(TComponent* Sender, const std::exception& E);

 private:
  TErrorRowWriter writer_;
};

class TShellApplication : public QApplication {
 public:
  TShellApplication(int& argc, char** argv);
  // Dispatches the event; what a handler raises goes to the program's
  // exception handling and the event counts as not handled.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace norvik
