/*
 * Tells an edit lost to another user's change from other failures by the engine's error code; an
 * exception of another class gives false.
 */
#include "masters/master_errors.h"

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"

namespace norvik {

bool ufIsChangedRecordError(const std::exception& E) {
  const auto* engine = dynamic_cast<const ETesselEngineError*>(&E);
  if (engine == nullptr) return false;
  const int code = engine->ErrorCode();
  return code == kRecordChanged || code == kTransactionIncomplete;
}

}  // namespace norvik
