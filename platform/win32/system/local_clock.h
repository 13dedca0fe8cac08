#pragma once

#include <windows.h>

#include <cstdint>

#include "backup/clock.h"

namespace kestrovane::win32 {

// Milliseconds since Windows started, sleep included, from GetTickCount: Windows XP has no
// GetTickCount64. Its 32 bits wrap to zero after 49.7 days; read at least once in that span (the
// program reads it every second), the unsigned difference from the last reading is the time
// that passed, across the wrap too, and adds up in 64 bits. One thread reads it.
class TickCounter {
 public:
  using Source = DWORD(WINAPI*)();
  explicit TickCounter(Source source = &GetTickCount)
      : source_(source), last_(source()), total_(last_) {}

  std::int64_t Milliseconds() {
    const DWORD now = source_();
    total_ += static_cast<DWORD>(now - last_);
    last_ = now;
    return total_;
  }

 private:
  Source source_;
  DWORD last_;
  std::int64_t total_;
};

// The date and time of day at the UTC instant `utc` in the time zone `zone` (the user's when
// null), and whether the clock shows it a second time (set back at the end of summer time).
LocalDateTime LocalDateTimeAt(const FILETIME& utc, const TIME_ZONE_INFORMATION* zone);

// The local date and time as Windows shows them, and the tick count for intervals.
class LocalClock final : public Clock {
 public:
  explicit LocalClock(TickCounter::Source ticks = &GetTickCount) : ticks_(ticks) {}

  LocalDateTime Now() override;
  std::int64_t SteadyMilliseconds() override { return ticks_.Milliseconds(); }
  bool Wait(std::int64_t milliseconds, const StopToken& stop) override;

 private:
  TickCounter ticks_;
};

}  // namespace kestrovane::win32
