#pragma once

// The dataset framework's exception: raised by datasets, fields and data links
// for a wrong state or a bad value, and the base of the engine's exception.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/exceptions.h"

namespace norvik {

class TComponent;

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// The message with every "%s" replaced by the next argument, in order; "%%" is
// a single '%'. Missing arguments leave the "%s" out.
std::string FormatMessage(std::string_view format, std::initializer_list<std::string_view> args);

// Raises EDatabaseError. When a component with a name is given, the message
// is prefixed with "<Name>: ", as the class library did.
[[noreturn]] void DatabaseError(std::string_view message, const TComponent* component = nullptr);
[[noreturn]] void DatabaseErrorFmt(std::string_view format,
                                   std::initializer_list<std::string_view> args,
                                   const TComponent* component = nullptr);

}  // namespace norvik
