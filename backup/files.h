#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backup/copier.h"

namespace kestrovane {

// One entry of a folder, by what it is itself: a link or a junction is Other whatever it points
// to, as are devices, pipes and sockets.
struct FolderEntry {
  enum class Kind { File, Folder, Other };
  std::string name;
  Kind kind = Kind::Other;
  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

// The folder around the file being backed up. Called away from the windows' thread.
class Files {
 public:
  virtual ~Files() = default;
  // Nothing for a file that does not exist, cannot be looked at or is no regular file (a folder,
  // a pipe, a device). Looking never opens the file.
  virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
  // The names of the entries in `folder` ("" is the current folder); none when unreadable.
  virtual std::vector<std::string> Names(const std::string& folder) = 0;
  // The entries of `folder` (ending in a separator, or "" for the current folder) with their
  // kinds, "." and ".." left out; nothing when it cannot be read. Cheap enough for a tree of
  // 100,000 files: the kinds come with the listing where the system gives them.
  virtual std::vector<FolderEntry> Entries(const std::string& folder) = 0;
  // Whether the entry at `path` is a regular file itself: not a link (to one or not), a folder or
  // anything else, which is never a copy.
  virtual bool IsRegularFile(const std::string& path) = 0;
  // Removes the file itself, never what a link points to. Nothing when the file is gone, else
  // why it could not be removed.
  virtual std::optional<CopyResult> Remove(const std::string& path) = 0;

  // Whether `folder` can take copies now: a folder (or a link to one) that answers. False for a
  // path that does not exist, a drive unplugged, a share away, or anything but a folder. May wait
  // as long as the system does for a share; never called on the windows' thread.
  virtual bool IsFolder(const std::string& folder) = 0;
  // Makes the one folder `folder` in a folder that exists (never its parents). Nothing when it
  // was made or is there already, else why not.
  virtual std::optional<CopyResult> MakeFolder(const std::string& folder) = 0;
  // The room on the volume that holds `folder` (a share's too); nothing when the system does not
  // tell.
  virtual std::optional<DiskSpace> Space(const std::string& folder) = 0;
};

}  // namespace kestrovane
