/*
 * Turns an engine exception into comparable text from its code and first error alone; other
 * exception types pass through to the caller.
 */
#include "engine/support/engine_error_text.h"

#include "engine/storage/engine_exception.h"

namespace norvik::test {

std::string EngineErrorText(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const ETesselEngineError& Error) {
    return std::to_string(Error.ErrorCode()) + ": " +
           (Error.Errors.empty() ? std::string() : Error.Errors.front().Message);
  }
  return "no error";
}

}  // namespace norvik::test
