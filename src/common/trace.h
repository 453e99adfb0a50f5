#pragma once

// The trace file: one line per call, "[date time computer] text", appended to
// trace.log in the data root. The exception handler writes through it, so a
// failure never leaves it: a trace that cannot be written goes to standard
// error instead.

#include <string_view>

namespace norvik {

void upWriteTrace(std::string_view Text) noexcept;

}  // namespace norvik
