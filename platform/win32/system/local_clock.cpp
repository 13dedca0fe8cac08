#include "system/local_clock.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace kestrovane::win32 {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

FILETIME FileTime(std::int64_t ticks) {
  const auto bits = static_cast<std::uint64_t>(ticks);
  return {static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

// The local time at the UTC instant `ticks`, and how far it is ahead of UTC.
SYSTEMTIME Local(std::int64_t ticks, const TIME_ZONE_INFORMATION* zone, std::int64_t* ahead) {
  const FILETIME utcTime = FileTime(ticks);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  FILETIME localTime{};
  if (!FileTimeToSystemTime(&utcTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(zone, &utc, &local) ||
      !SystemTimeToFileTime(&local, &localTime)) {
    // Out of the range Windows converts: shown as UTC.
    FileTimeToSystemTime(&utcTime, &local);
    *ahead = 0;
    return local;
  }
  *ahead = Ticks(localTime) - ticks;
  return local;
}

}  // namespace

LocalDateTime LocalDateTimeAt(const FILETIME& utc, const TIME_ZONE_INFORMATION* zone) {
  const std::int64_t now = Ticks(utc);
  std::int64_t ahead = 0;
  const SYSTEMTIME time = Local(now, zone, &ahead);
  // The clock shows each time of day a second time when, within the last hours, it was set back
  // by `back` and that shift has not yet passed since.
  constexpr std::int64_t kLongestShift = 3 * 3600 * kTicksPerSecond;
  std::int64_t aheadBefore = 0;
  Local(now - kLongestShift, zone, &aheadBefore);
  const std::int64_t back = aheadBefore - ahead;
  std::int64_t aheadThen = 0;
  if (back > 0) Local(now - back, zone, &aheadThen);
  return {time.wYear,
          time.wMonth,
          time.wDay,
          time.wHour,
          time.wMinute,
          time.wSecond,
          back > 0 && aheadThen == ahead + back};
}

LocalDateTime LocalClock::Now() {
  // One reading for date and time alike, in the user's time zone.
  FILETIME utc{};
  GetSystemTimeAsFileTime(&utc);
  return LocalDateTimeAt(utc, nullptr);
}

bool LocalClock::Wait(std::int64_t milliseconds, const StopToken& stop) {
  // The token is looked at, not waited on: in short steps, a stop ends the wait within one. The
  // steps are counted on a tick count of this wait's own, since ticks_ is the windows' thread's.
  constexpr std::int64_t kStep = 10;
  const DWORD start = GetTickCount();
  while (!stop.StopRequested()) {
    const std::int64_t passed = static_cast<DWORD>(GetTickCount() - start);
    if (passed >= milliseconds) return true;
    Sleep(static_cast<DWORD>(std::min(milliseconds - passed, kStep)));
  }
  return false;
}

}  // namespace kestrovane::win32
