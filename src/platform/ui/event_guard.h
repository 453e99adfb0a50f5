#pragma once

// Runs a handler that Qt called (a slot, an event filter) and sends what it
// raises to the application's exception handling: Qt's event loop must never
// see a C++ exception.

#include <utility>

#include "platform/data/component.h"

namespace norvik {

// Shows or hands to Application->OnException the exception being handled;
// must be called from a catch block. Silent for EAbort.
void HandleEventException(TComponent* Sender);

template <class F>
void RunGuarded(TComponent* Sender, F&& handler) {
  try {
    std::forward<F>(handler)();
  } catch (...) {
    HandleEventException(Sender);
  }
}

}  // namespace norvik
