#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "backup/files.h"

namespace kestrovane::qt {

// The stamp of a file as stat(2) describes it: its size and modification time to the nanosecond.
FileStamp StampOf(const struct stat& seen);

// The file's folder as the system has it: stamps from stat(2) (a regular file's alone), names from
// the folder's listing, the kind of an entry from lstat(2), removal by unlink(2), which never
// follows a link; the copies' folder by stat(2), which follows a link to it, and its room by
// statvfs(2). Safe to use from any thread, and only ever used off the windows' thread: a share
// that stopped answering holds the caller as long as the system waits for it.
class PosixFiles : public Files {
 public:
  std::optional<FileStamp> Stamp(const std::string& path) override;
  std::vector<std::string> Names(const std::string& folder) override;
  std::vector<FolderEntry> Entries(const std::string& folder) override;
  bool IsRegularFile(const std::string& path) override;
  std::optional<CopyResult> Remove(const std::string& path) override;
  bool IsFolder(const std::string& folder) override;
  std::optional<CopyResult> MakeFolder(const std::string& folder) override;
  std::optional<DiskSpace> Space(const std::string& folder) override;
};

// The room statvfs(2) or fstatvfs(2) tells: what an unprivileged user may still write (the
// blocks kept for root are not theirs), and the volume's size.
DiskSpace SpaceOf(const struct statvfs& volume);

}  // namespace kestrovane::qt
