#include "system/local_clock.h"

#include <time.h>

#include <QDateTime>

namespace kestrovane::qt {

LocalDateTime LocalClock::Now() {
  // One reading for date and time alike, in the user's local time zone.
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

std::int64_t LocalClock::SteadyMilliseconds() {
  // CLOCK_BOOTTIME goes on while the computer sleeps, which CLOCK_MONOTONIC (and so Qt's own
  // QElapsedTimer and std::chrono::steady_clock) does not: a copy due during the night comes at
  // once on waking, not hours late.
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace kestrovane::qt
