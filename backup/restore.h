#pragma once

#include <optional>
#include <string>

#include "backup/backup_job.h"
#include "backup/clock.h"
#include "backup/copier.h"
#include "backup/files.h"
#include "backup/stop_token.h"

namespace kestrovane {

// A read-only copy of a version made for the user to look at: its path, or why none was made.
struct ViewingCopy {
  std::string path;                       // empty when none was made
  CopyResult cause = CopyResult::Copied;  // why not, when none was made
  explicit operator bool() const { return !path.empty(); }
  friend bool operator==(const ViewingCopy&, const ViewingCopy&) = default;
};

// What putting a version back needs of the system beyond the copier. Called away from the
// windows' thread.
class Restoring {
 public:
  virtual ~Restoring() = default;
  // Nothing when the file at `path` may be replaced now; else why not: InUse when another program
  // holds it open against writing, AccessDenied when this user may not write it.
  virtual std::optional<CopyResult> Replaceable(const std::string& path) = 0;
  // Copies as Copier::Copy does, but never over an existing file: nothing, with nothing written,
  // when `target` exists already, else the copy's result.
  virtual std::optional<CopyResult> CopyAsNew(const std::string& source, const std::string& target,
                                              const std::optional<FileStamp>& seen,
                                              const StopToken& stop) = 0;
  // A read-only copy of the file at `version` for the user to look at, in the program's own
  // folder (made when missing, private to the user) under the version's own name, or why it
  // could not be made. An edit can then never change a backup.
  virtual ViewingCopy CopyForViewing(const std::string& version) = 0;
  // Removes every copy made for viewing: at the end, and at the next start after a crash.
  virtual void RemoveViewingCopies() = 0;
  // A key that is the same for every name of one file (through a link, a hard link, another
  // spelling, letter case where the system ignores it) and differs between files; nothing when
  // the file is missing or cannot be looked at.
  virtual std::optional<std::string> Identity(const std::string& path) = 0;
  // Whether `a` and `b` name one file; false when either is missing.
  bool SameFile(const std::string& a, const std::string& b) {
    const std::optional<std::string> first = Identity(a);
    return first && first == Identity(b);
  }
  // The local date and time the file at `path` was last modified; nothing when it is missing.
  virtual std::optional<LocalDateTime> ModifiedAt(const std::string& path) = 0;
};

// What putting a version back came to.
struct RestoreOutcome {
  enum class Kind {
    Restored,        // the file holds the version now; the file as it was is in `kept`
    VersionGone,     // the chosen copy is not there any more; nothing changed
    FolderAway,      // the copies' folder the user gave is not there (a drive unplugged, a share
                     // away): its versions are out of reach for now; nothing changed
    NotReplaceable,  // the file may not be replaced now, for `cause`; nothing changed
    CurrentNotKept,  // the file as it is could not be kept, for `cause`; nothing replaced
    NoNameForKept,   // every name tried for keeping the file as it is was taken; nothing replaced
    NotRestored,     // the version could not be copied back, for `cause`; `kept` stays
  };
  Kind kind = Kind::VersionGone;
  CopyResult cause = CopyResult::Copied;
  // The copy in the copies' folder that holds the file as it was before; empty when there was
  // no file (a deleted file brought back) or when nothing was kept.
  std::string kept = {};
  LocalDateTime versionTime = {};  // as the version's name tells it
  bool versionDaily = false;       // the version is a daily copy: its name carries no time
  friend bool operator==(const RestoreOutcome&, const RestoreOutcome&) = default;
};

// Puts the copy named `version`, in `job`'s copies' folder, back in place of the file, first
// keeping the file as it is as a copy of its own under a timed name, so that nothing is ever lost
// by a restore. A file of a guarded folder that is gone is made again, with the folders it was
// in below the guarded one. Runs in the background; one reading of `clock` dates the version and
// the kept copy.
RestoreOutcome RestoreVersion(const BackupJob& job, const std::string& version, Clock& clock,
                              Copier& copier, Files& files, Restoring& restoring,
                              const StopToken& stop);

}  // namespace kestrovane
