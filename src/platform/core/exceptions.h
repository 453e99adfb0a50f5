#pragma once

// The exception family of the class library that the program's code expects:
// every failure carries a message text (bytes in the installation's code page)
// and a help context; EAbort is the silent exception that ends an operation
// without a message.

#include <exception>
#include <string>
#include <utility>

namespace norvik {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message, int helpContext = 0)
      : Message(std::move(message)), HelpContext(helpContext) {}

  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;
  int HelpContext = 0;
};

// Ends the current operation silently: handlers that show messages skip it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(std::string message) : Exception(std::move(message)) {}
};

// A text that is not a valid number, date or time for a conversion routine.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A value outside the range of the type it is converted to.
class ERangeError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace norvik
