/*
 * An empty pacing hook: the byte count goes unread and copies never wait.
 */
#include "system/copy_pace.h"

namespace kestrovane::qt {

void PaceCopy(std::size_t) {}

}  // namespace kestrovane::qt
