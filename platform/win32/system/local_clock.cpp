#include "system/local_clock.h"

#include <windows.h>

#include <algorithm>

namespace kestrovane::win32 {

LocalDateTime LocalClock::Now() {
  SYSTEMTIME time{};
  GetLocalTime(&time);
  return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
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
