#pragma once

// Which engine failures mean that another user changed or deleted the record
// being edited. Kept apart: it reads the engine's exception class, whose
// headers cannot share a unity batch with the dataset layer's.

#include <exception>

namespace norvik {

// An engine error 8708 (the record changed or went since it was read) or
// 10259 (a change of another user left the record unusable for this edit).
bool ufIsChangedRecordError(const std::exception& E);

}  // namespace norvik
