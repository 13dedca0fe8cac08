#pragma once

#include "backup/copier.h"

namespace kestrovane::win32 {

// The cause of the calling thread's last failed Windows call (GetLastError), in the words the
// program reports: the same for a failed copy and for an old copy that could not be removed.
CopyResult LastFailure();

}  // namespace kestrovane::win32
