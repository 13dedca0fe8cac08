#pragma once

#include "backup/clock.h"

namespace kestrovane::qt {

class LocalClock : public Clock {
 public:
  LocalDateTime Now() override;
  std::int64_t SteadyMilliseconds() override;
  bool Wait(std::int64_t milliseconds, const StopToken& stop) override;
};

}  // namespace kestrovane::qt
