#pragma once

#include "backup/copier.h"

namespace kestrovane::qt {

// The cause of a failed system call, from its errno, in the words of a copy's outcome: the copier
// and the removal of old copies tell their failures alike.
CopyResult ResultOfErrno(int error);

}  // namespace kestrovane::qt
