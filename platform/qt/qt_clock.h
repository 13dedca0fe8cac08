#pragma once

#include "backup/clock.h"

namespace kestrovane::qt {

class QtClock : public Clock {
 public:
  LocalDateTime Now() override;
};

}  // namespace kestrovane::qt
