#pragma once

#include "backup/clock.h"

namespace kestrovane::qt {

class LocalClock : public Clock {
 public:
  LocalDateTime Now() override;
  std::int64_t SteadyMilliseconds() override;
};

}  // namespace kestrovane::qt
