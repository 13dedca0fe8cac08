#pragma once

#include "backup/clock.h"

namespace kestrovane::win32 {

// The local date and time as Windows shows them (GetLocalTime).
class LocalClock final : public Clock {
 public:
  LocalDateTime Now() override;
};

}  // namespace kestrovane::win32
