#pragma once

#include <sys/stat.h>

#include <string>

#include "system/unique_fd.h"

namespace kestrovane::qt {

// Opens `path` for reading only when it names a regular file (or a link to one); otherwise gives
// no descriptor. Anything else is never opened: a pipe's open would block until a writer came,
// and a device's open may act on the device. `opened` receives what was opened.
UniqueFd OpenRegularFile(const std::string& path, struct stat& opened);

}  // namespace kestrovane::qt
