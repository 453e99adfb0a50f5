#include "platform/core/clock.h"

#include <mutex>

namespace norvik {
namespace {

std::mutex gClockMutex;
std::function<SystemTimePoint()> gClock;

}  // namespace

SystemTimePoint ClockNow() {
  std::lock_guard lock(gClockMutex);
  return gClock ? gClock() : std::chrono::system_clock::now();
}

bool ClockIsFixed() {
  std::lock_guard lock(gClockMutex);
  return static_cast<bool>(gClock);
}

void SetClock(std::function<SystemTimePoint()> clock) {
  std::lock_guard lock(gClockMutex);
  gClock = std::move(clock);
}

std::uint64_t TickCount() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace norvik
