#pragma once

#include "system/file_copier.h"

namespace kestrovane::win32 {

// What slows the program's copies down in the test build, so that the end-to-end tests can
// act while a copy runs; null in the shipped program. The build chooses the file that defines
// it: copy_throttle.cpp for the test build, copy_throttle_none.cpp for the shipped one.
FileCopier::ChunkObserver* CopyThrottle();

}  // namespace kestrovane::win32
