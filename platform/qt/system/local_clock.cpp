#include "system/local_clock.h"

#include <time.h>

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <thread>

namespace kestrovane::qt {

LocalDateTime LocalDateTimeOf(const QDateTime& instant) {
  const QDate date = instant.date();
  const QTime time = instant.time();
  // The clock shows each time of day a second time when, within the last hours, it was set back
  // by `back` seconds and that shift has not yet passed since.
  constexpr qint64 kLongestShift = 3 * 3600;
  const int offset = instant.offsetFromUtc();
  const int back = instant.addSecs(-kLongestShift).offsetFromUtc() - offset;
  const bool repeated = back > 0 && instant.addSecs(-back).offsetFromUtc() == offset + back;
  return {date.year(),   date.month(),  date.day(), time.hour(),
          time.minute(), time.second(), repeated};
}

LocalDateTime LocalClock::Now() {
  // One reading for date and time alike, in the user's local time zone.
  return LocalDateTimeOf(QDateTime::currentDateTime());
}

std::int64_t LocalClock::SteadyMilliseconds() {
  // CLOCK_BOOTTIME goes on while the computer sleeps, which CLOCK_MONOTONIC (and so Qt's own
  // QElapsedTimer and std::chrono::steady_clock) does not: a copy due during the night comes at
  // once on waking, not hours late.
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

bool LocalClock::Wait(std::int64_t milliseconds, const StopToken& stop) {
  // The token is looked at, not waited on: in short steps, a stop ends the wait within one.
  constexpr std::int64_t kStep = 10;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!stop.StopRequested()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return true;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(kStep)));
  }
  return false;
}

}  // namespace kestrovane::qt
