#pragma once

#include <string>

#include "backup/stop_token.h"

namespace kestrovane {

// The outcome of a copy: made, or why not, in causes the user can act on.
enum class CopyResult {
  Copied,
  NotFound,  // the file, or a folder on the way to it, does not exist
  AccessDenied,
  NoSpace,            // the disk (or the user's quota) is full
  InUse,              // another program holds the file locked
  NotAFile,           // a folder, a pipe, a device: nothing to back up
  ChangedDuringCopy,  // rewritten while it was being copied
  Failed,             // any other error of the system
};

// Copies a file under a new name, replacing a file of that name only once the new copy is
// complete; when no copy is made, an earlier file of that name stays as it was. One attempt: a file
// rewritten while it was read is no copy but ChangedDuringCopy, and the backup job decides what
// then. A stop asked for through `stop` ends the copy soon, as a failure that leaves nothing
// behind.
class Copier {
 public:
  virtual ~Copier() = default;
  virtual CopyResult Copy(const std::string& source, const std::string& target,
                          const StopToken& stop) = 0;
};

}  // namespace kestrovane
