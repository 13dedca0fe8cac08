/*
 * Decides whether a copy fits on a volume and still leaves a reserve free.
 */
#include "backup/copier.h"

#include <algorithm>

namespace kestrovane {

bool RoomForCopy(const DiskSpace& space, std::uint64_t size) {
  constexpr std::uint64_t kMostKeptFree = 100ull << 20;
  const std::uint64_t keptFree = std::min(space.total / 100, kMostKeptFree);
  // Testing the size first keeps the unsigned subtraction from wrapping.
  return space.available >= size && space.available - size >= keptFree;
}

}  // namespace kestrovane
