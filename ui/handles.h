#pragma once

#include <cstdint>

namespace kestrovane {

// Native handles travel through the core as opaque numbers, so no platform type leaks in.
using WindowHandle = std::uintptr_t;
using IconHandle = std::uintptr_t;

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

}  // namespace kestrovane
