#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backup/files.h"

namespace kestrovane::win32 {

// The files around the one backed up, through the wide-character functions: paths are UTF-8,
// relative ones resolve against the current directory as Windows resolves them.
class FolderFiles final : public Files {
 public:
  // The size and last-write time, as FileCopier keeps them on a copy; nothing for a folder.
  std::optional<FileStamp> Stamp(const std::string& path) override;
  // The long names of the files in `folder`; folders are never copies, and are left out.
  std::vector<std::string> Names(const std::string& folder) override;
  // Not a folder, a link (also a Unix link seen through Wine, which shows as the file it points
  // to), a reparse point or a device.
  bool IsRegularFile(const std::string& path) override;
  // Only a regular file goes, never a link nor what it points to. A read-only file (a copy of a
  // read-only file is one) loses the attribute to go, and keeps it when it stays.
  std::optional<CopyResult> Remove(const std::string& path) override;
};

}  // namespace kestrovane::win32
