#pragma once

#include <cstdint>
#include <optional>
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

// A file's size and modification time, as the system keeps them (the time in the system's own
// units, at their full resolution: only compared for equality).
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The room on a volume, in bytes: what this user may still write, and the volume's size.
struct DiskSpace {
  std::uint64_t available = 0;
  std::uint64_t total = 0;
  friend bool operator==(const DiskSpace&, const DiskSpace&) = default;
};

// Whether a copy of `size` bytes may be written to a volume with `space`: it fits and leaves at
// least 1 % of the volume or 100 MiB free, whichever is less. A backup that fills the disk
// breaks the other programs that write to it, and the copy itself then fails anyway.
bool RoomForCopy(const DiskSpace& space, std::uint64_t size);

// Copies a file under a new name, replacing a file of that name only once the new copy is
// complete; when no copy is made, an earlier file of that name stays as it was. One attempt: a file
// that is not as `seen` (its stamp when the backup job last looked, none when it found no regular
// file there) when the copy starts, or is rewritten while it is read, is no copy but
// ChangedDuringCopy, and the backup job decides what then. Before it writes a byte the copier
// compares the target volume's room with the file's size by RoomForCopy and gives NoSpace,
// writing nothing, when it is short; a copy the file system makes by sharing the file's blocks (a
// clone, on the same Btrfs or XFS volume) needs no room and is tried first. A stop asked for
// through `stop` ends the copy soon, as a failure that leaves nothing behind. A copy under a new
// name gets the file's own access rules; a file replaced keeps its own (its permissions, owner,
// attributes and the like), so that a restore changes the file's content and nothing else. A
// temporary of ours left behind by a copy that could not finish (a kill, a disk unplugged) is
// removed by the next copy into the same folder.
class Copier {
 public:
  virtual ~Copier() = default;
  virtual CopyResult Copy(const std::string& source, const std::string& target,
                          const std::optional<FileStamp>& seen, const StopToken& stop) = 0;
  // As Copy, for a file that is never left alone long enough for a whole copy (a log written
  // without pause): copies exactly its first N bytes, N its size as the copy begins, then reads
  // them from the file once more, and makes the copy only when both reads agree and the file is
  // still at least N long. A file that only grew meanwhile thus gets a copy of what it held when
  // the copy began, and one rewritten in place (or truncated) gets none but ChangedDuringCopy:
  // never a copy torn between two versions. The copy takes the file's size and modification time
  // as the copy began, a stamp the file had then and has no more once it grew, so that the copy is
  // never taken for the file as it is later. A file that did not change meanwhile is copied whole,
  // as Copy does.
  virtual CopyResult CopyGrowing(const std::string& source, const std::string& target,
                                 const StopToken& stop) = 0;
  // Removes the temporaries of ours that copies into `folder` ("" is the current folder) left
  // when they could not finish, as a copy into it does first: only ours, none in use.
  virtual void RemoveLeftovers(const std::string& folder) = 0;
};

}  // namespace kestrovane
