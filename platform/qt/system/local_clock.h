#pragma once

#include <QDateTime>

#include "backup/clock.h"

namespace kestrovane::qt {

// The date and time of day `instant` shows in its own time zone, and whether the clock shows it a
// second time (set back at the end of summer time).
LocalDateTime LocalDateTimeOf(const QDateTime& instant);

class LocalClock : public Clock {
 public:
  LocalDateTime Now() override;
  std::int64_t SteadyMilliseconds() override;
  bool Wait(std::int64_t milliseconds, const StopToken& stop) override;
};

}  // namespace kestrovane::qt
