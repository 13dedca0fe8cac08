#pragma once

#include <sys/stat.h>

#include "backup/files.h"

namespace kestrovane::qt {

// The stamp of a file as stat(2) describes it: its size and modification time to the nanosecond.
FileStamp StampOf(const struct stat& seen);

// The file's folder as the system has it: stamps from stat(2) (a regular file's alone), names from
// the folder's listing, the kind of an entry from lstat(2), removal by unlink(2), which never
// follows a link. Safe to use from any thread.
class PosixFiles : public Files {
 public:
  std::optional<FileStamp> Stamp(const std::string& path) override;
  std::vector<std::string> Names(const std::string& folder) override;
  bool IsRegularFile(const std::string& path) override;
  std::optional<CopyResult> Remove(const std::string& path) override;
};

}  // namespace kestrovane::qt
