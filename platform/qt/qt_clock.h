/*
 * Declares the Qt clock: local wall-clock time and steady milliseconds for the core.
 */
#pragma once

#include "backup/clock.h"

namespace kestrovane::qt {

class QtClock : public Clock {
 public:
  LocalDateTime Now() override;
  std::int64_t SteadyMilliseconds() override;
};

}  // namespace kestrovane::qt
