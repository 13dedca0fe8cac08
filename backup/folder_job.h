#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/backup_job.h"
#include "backup/clock.h"
#include "backup/copier.h"
#include "backup/exclusions.h"
#include "backup/files.h"
#include "backup/stop_token.h"

namespace kestrovane {

// What one cycle of a guarded folder came to.
struct FolderOutcome {
  LocalDateTime when;
  // The folder itself could not be copied from or into: missing, or its copies' folder away
  // (BackupOutcome's Failed or FolderAway); then nothing else below tells anything.
  std::optional<BackupOutcome> folder;
  std::optional<std::size_t> files;  // in the tree, as walked; none when not walked (`named`)
  std::size_t changed = 0;           // of them, unlike their newest copy or without one
  std::size_t copied = 0;            // copies made
  std::size_t changing = 0;  // changed again during the quiet spell or the copy: a later cycle's
  // The files whose copy failed, as paths below the folder, with how.
  std::vector<std::pair<std::string, BackupOutcome>> failed;
  bool stopped = false;  // the cycle was stopped before its end

  // The cycle as one outcome: the folder's own, or the first file's failure, or Copied when a
  // copy was made, else Unchanged.
  BackupOutcome Summary() const;
};

// A guarded folder: at each cycle, every regular file of its tree (FilesOfTree) whose stamp
// differs from its newest copy's, or that has none, is copied by the rules of a file's job
// (`each`: the copies' folder, one a day, the number kept, thinning), into the copies' folder's
// mirror of the tree; an unchanged file never is. The quiet spell is the folder's, not each
// file's: the changed files are looked at, again after the spell, and those that kept still
// are copied in one pass, one file at a time; one that changed waits for a later cycle.
struct FolderJob {
  std::string folder;  // as the user gave it, without a separator at its end
  BackupJob each;      // its `source`, `tree`, `skipUnchanged` and `quietStamp` are the job's own
  std::string exclusions = std::string(kDefaultExclusions);
  bool ignoreCase = false;  // names on this system
  // The files a save watch named (full paths): when given, the cycle looks at them alone, not at
  // the whole tree, by the same rules.
  std::optional<std::vector<std::string>> named = std::nullopt;

  // `path` without the separators at its end, but a root's ("/", "C:\\") own.
  static std::string Trimmed(std::string_view path, std::string_view separators);

  // `progress` is told each file's end: how many are done of how many to copy.
  FolderOutcome Run(
      Clock& clock, Copier& copier, Files& files, const StopToken& stop,
      const std::function<void(std::size_t done, std::size_t of)>& progress = {}) const;
};

}  // namespace kestrovane
