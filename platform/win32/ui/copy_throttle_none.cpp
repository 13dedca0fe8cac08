// The shipped program's copies run at full speed.

#include "copy_throttle.h"

namespace kestrovane::win32 {

FileCopier::ChunkObserver* CopyThrottle() {
  return nullptr;
}

}  // namespace kestrovane::win32
