/*
 * Reads local time through one replaceable function under a mutex, and steady ticks separately.
 */
#include "platform/core/clock.h"

#include <ctime>
#include <mutex>

namespace norvik {
namespace {

std::mutex gClockMutex;
std::function<LocalTimePoint()> gClock;

LocalTimePoint SystemLocalNow() {
  using namespace std::chrono;
  const auto utc = time_point_cast<milliseconds>(system_clock::now());
  const std::time_t secs = system_clock::to_time_t(utc);
  std::tm local{};
  // The offset is seconds east of UTC: 12:00 UTC with 3600 gives 13:00.
  const long offset = localtime_r(&secs, &local) ? local.tm_gmtoff : 0;
  return LocalTimePoint(utc.time_since_epoch() + seconds(offset));
}

}  // namespace

LocalTimePoint LocalNow() {
  // The lock stays held while the installed clock runs, so that function must not call LocalNow or
  // SetClock.
  std::lock_guard lock(gClockMutex);
  return gClock ? gClock() : SystemLocalNow();
}

void SetClock(std::function<LocalTimePoint()> clock) {
  std::lock_guard lock(gClockMutex);
  gClock = std::move(clock);
}

std::uint64_t TickCount() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace norvik
