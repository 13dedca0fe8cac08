#pragma once

#include "backup/files.h"

namespace kestrovane::qt {

// The file's folder as the system has it: stamps from stat(2), the names of its regular files
// from the folder's listing (a link, a folder or anything else is never a copy), removal of a
// regular file by unlink(2). Safe to use from any thread.
class PosixFiles : public Files {
 public:
  std::optional<FileStamp> Stamp(const std::string& path) override;
  std::vector<std::string> Names(const std::string& folder) override;
  std::optional<CopyResult> Remove(const std::string& path) override;
};

}  // namespace kestrovane::qt
