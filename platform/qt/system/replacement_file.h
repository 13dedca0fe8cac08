#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "system/unique_fd.h"

namespace kestrovane::qt {

// A new version of a file, written in the folder where it is to live and put in place of the old
// one in a single step once it is whole: the file is always the old version or the complete new
// one. While it is written it is an unnamed file (O_TMPFILE), which a crash cannot leave behind;
// where the file system offers none, a hidden file named by our pattern (`.kestrovane-` and six
// random letters or digits). It holds a lock on that file for as long as it lives, by which a
// later run tells a temporary left by a crash from one that a running program is writing. It works
// in its folder through a descriptor, so that its temporary goes even when the folder is moved or
// unmounted meanwhile.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();  // a file not put in place goes
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Makes the new file in `folder` with the permission bits `mode` (less the umask); false with
  // errno set when it cannot. Targets are then paths, and the new file is put in place through
  // them: a folder no longer at its path (a disk unplugged) gets nothing.
  bool Open(const std::string& folder, mode_t mode);
  // As Open, in the folder open at `folder` (a descriptor of a folder checked to be the user's
  // own); targets are then names in that folder.
  bool OpenIn(int folder, mode_t mode);
  int fd() const { return fd_.get(); }
  // Syncs the file to disk and puts it in place of `target`, replacing a file of that name (a link
  // of that name too, never what the link points to), then syncs the folder; false with errno set
  // when it could not, and then the old file stays as it was.
  bool Replace(const std::string& target);
  // As Replace, but never over anything of that name: false with errno EEXIST when `target` is
  // there (a link too), and then the new file goes as on any failure.
  bool PlaceAsNew(const std::string& target);

 private:
  bool Make(mode_t mode);
  bool LinkUnderTemporaryName();
  // Where the last step finds the temporary and the target: through the folder's path, so that a
  // folder gone from it gets nothing, or through its descriptor.
  int Base() const { return folderPath_.empty() ? folder_.get() : AT_FDCWD; }
  std::string Temporary() const { return folderPath_.empty() ? name_ : folderPath_ + '/' + name_; }

  UniqueFd folder_;
  std::string folderPath_;  // empty when targets are names in folder_
  UniqueFd fd_;
  std::string name_;  // the file's name in folder_ while it has one of our pattern
};

// The folder part of a path: "." for a bare name.
std::string FolderOf(const std::string& path);

// Whether `name` is one that a ReplacementFile gives its temporary file.
bool IsTemporaryName(std::string_view name);

// Removes what earlier runs left in `folder` when they ended in the middle of a write: regular
// files of the current user under our pattern that no running program holds locked. Nothing else
// is touched.
void RemoveLeftoverTemporaries(const std::string& folder);
// The same in the folder open at `folder`.
void RemoveLeftoverTemporaries(int folder);

}  // namespace kestrovane::qt
