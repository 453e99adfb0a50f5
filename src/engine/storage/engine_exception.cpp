/*
 * Wraps an engine code in an exception whose text is fixed at construction from the thread's
 * stored names.
 */
#include "engine/storage/engine_exception.h"

#include "engine/storage/engine_errors.h"

namespace norvik {

ETesselEngineError::ETesselEngineError(std::uint16_t Code) : EDatabaseError(std::string()) {
  TTesselError& entry = Errors.emplace_back();
  entry.ErrorCode = Code;
  entry.Message = GetEngineErrorText(Code);
  Message = "Tessel Engine Error # " + std::to_string(Code) + " " + entry.Message;
}

void RaiseEngineException(std::uint16_t Code) {
  throw ETesselEngineError(Code);
}

// Stores nothing in the context, so the message shows names this thread recorded earlier; -8710
// raises 8710.
void CheckEngineResult(int Result) {
  if (Result == 0) return;
  // Engine operations hand back failures as negated codes.
  const long long code = Result < 0 ? -static_cast<long long>(Result) : Result;
  RaiseEngineException(static_cast<std::uint16_t>(code));
}

}  // namespace norvik
