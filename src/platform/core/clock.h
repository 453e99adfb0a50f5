#pragma once

// The program's one source of "today" and "now". Business code and the engine
// ask this clock instead of the system, so tests can fix the date.

#include <chrono>
#include <cstdint>
#include <functional>

namespace norvik {

// Local wall-clock time (the workstation's date and time of day, as the user
// reads it), counted in milliseconds from 1970-01-01 00:00 local time.
using LocalTimePoint = std::chrono::local_time<std::chrono::milliseconds>;

// Current local wall-clock time: the system clock turned to local time, unless
// a test installed a fixed clock, whose moment is taken as local time already.
LocalTimePoint LocalNow();

// Replaces the clock; an empty function restores the system clock.
void SetClock(std::function<LocalTimePoint()> clock);

// Milliseconds of a steady clock, for timeouts and lock waits (never for dates).
std::uint64_t TickCount();

}  // namespace norvik
