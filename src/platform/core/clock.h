#pragma once

// The program's one source of "today" and "now". Business code and the engine
// ask this clock instead of the system, so tests can fix the date.

#include <chrono>
#include <cstdint>
#include <functional>

namespace norvik {

using SystemTimePoint = std::chrono::system_clock::time_point;

// Current wall-clock time: the system clock unless a test installed a fixed one.
SystemTimePoint ClockNow();

// Whether a test installed a clock. An installed clock states local wall time
// (written as if it were UTC); the system clock is UTC and is turned to local
// time by the date routines.
bool ClockIsFixed();

// Replaces the clock; an empty function restores the system clock.
void SetClock(std::function<SystemTimePoint()> clock);

// Milliseconds of a steady clock, for timeouts and lock waits (never for dates).
std::uint64_t TickCount();

}  // namespace norvik
