#pragma once

// The dataset framework's exception: raised by datasets, fields and data links
// for a wrong state or a bad value, and the base of the engine's exception.

#include "platform/core/exceptions.h"

namespace norvik {

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace norvik
