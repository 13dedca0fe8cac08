#include "system/local_clock.h"

#include <windows.h>

namespace kestrovane::win32 {

LocalDateTime LocalClock::Now() {
  SYSTEMTIME time{};
  GetLocalTime(&time);
  return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

}  // namespace kestrovane::win32
