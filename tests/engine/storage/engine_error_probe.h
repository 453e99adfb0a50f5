#pragma once

// The engine error code an action raises, 0 when it raises none.

#include "engine/storage/engine_exception.h"

namespace norvik::test {

template <class Action>
int EngineErrorOf(Action&& Run) {
  try {
    Run();
  } catch (const ETesselEngineError& error) {
    return error.ErrorCode();
  }
  return 0;
}

}  // namespace norvik::test
