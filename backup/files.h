#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup/copier.h"

namespace kestrovane {

// A file's size and modification time, as the system keeps them (the time in the system's own
// units: only compared for equality).
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The folder around the file being backed up. Called away from the windows' thread.
class Files {
 public:
  virtual ~Files() = default;
  // Nothing for a file that does not exist or cannot be looked at.
  virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
  // The names of the entries in `folder` ("" is the current folder); none when unreadable.
  virtual std::vector<std::string> Names(const std::string& folder) = 0;
  // Whether the entry at `path` is a regular file itself: not a link (to one or not), a folder or
  // anything else, which is never a copy.
  virtual bool IsRegularFile(const std::string& path) = 0;
  // Removes the file itself, never what a link points to. Nothing when the file is gone, else
  // why it could not be removed.
  virtual std::optional<CopyResult> Remove(const std::string& path) = 0;
};

}  // namespace kestrovane
