#pragma once

// How report parts hold references to other components: a reference asks to
// be told when its target is freed, and is cleared then.

#include "platform/data/component.h"

namespace norvik {

// Points `slot` at `value`, asking to be told when it is freed. The notice
// for a previous target stays: another slot may still point at it, and a
// notice about a component no slot holds changes nothing.
template <class T>
void SetPartReference(TComponent* self, T*& slot, T* value) {
  slot = value;
  if (value != nullptr) self->FreeNotification(value);
}

// Clears `slot` when it points at the component being freed.
template <class T>
void ClearPartReference(T*& slot, const TComponent* gone) {
  if (slot != nullptr && static_cast<const TComponent*>(slot) == gone) slot = nullptr;
}

}  // namespace norvik
