#pragma once

// The one exception class through which engine error codes reach the rest of
// the program. It is an EDatabaseError, so code that catches dataset errors
// catches engine errors too.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/database_error.h"

namespace norvik {

// One engine error: its code and the text of that code.
struct TTesselError {
  std::int32_t ErrorCode = 0;
  std::string Message;
};

class ETesselEngineError : public EDatabaseError {
 public:
  // Builds the exception for one engine code; the text comes from the error
  // context as it stands now. Message is "Tessel Engine Error # <code> <text>".
  explicit ETesselEngineError(std::uint16_t Code);

  // The code of the first (and only) entry of Errors.
  int ErrorCode() const { return Errors.empty() ? 0 : Errors.front().ErrorCode; }

  // Exactly one entry for an exception built from an engine code.
  std::vector<TTesselError> Errors;
};

// Builds ETesselEngineError for the code and raises it.
[[noreturn]] void RaiseEngineException(std::uint16_t Code);

// Returns when Result is 0; otherwise raises the engine error. A negated code,
// as engine operations return them, raises the code itself.
void CheckEngineResult(int Result);

}  // namespace norvik
