#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backup/clock.h"
#include "backup/copier.h"
#include "backup/files.h"
#include "backup/stop_token.h"

namespace kestrovane {

// What one run of the backup came to.
struct BackupOutcome {
  enum class Kind {
    Copied,        // `when` the copy was made
    Unchanged,     // no copy needed: the file is as it was when its newest copy was made, `when`
    Failed,        // `when` the copy failed, for `cause`
    OldCopyKept,   // copied `when`, but the old copy `copy`, beyond the number kept, stayed for
                   // `cause` (the first of those that stayed; the others went)
    NoFileChosen,  // the path is empty
    NameTaken,     // no copy `when`, the repeated hour of a clock set back: the copy of that name
                   // was made an hour before, and is kept
  };
  Kind kind = Kind::NoFileChosen;
  LocalDateTime when;
  CopyResult cause = CopyResult::Copied;
  std::string copy = {};
  friend bool operator==(const BackupOutcome&, const BackupOutcome&) = default;

  bool Failing() const { return kind == Kind::Failed || kind == Kind::OldCopyKept; }
};

// The names in `folder` of the copies of the file named `file`: only regular files, never a link,
// a folder or anything else named like a copy. `now` as for CopyStamp.
std::vector<std::string> CopiesIn(Files& files, const std::string& folder, std::string_view file,
                                  const LocalDateTime& now);

// The file to back up and how: each run copies it beside itself under a name stamped with the
// date, and the time of day unless only one copy a day is kept. A copy is a value: the presenter
// hands one to the background, which runs it away from the windows' thread, with the token that
// stops it.
struct BackupJob {
  std::string source;  // as typed or chosen; may be empty or relative
  bool dailyOnly = false;
  bool skipUnchanged = false;  // no copy when the newest one has the file's size and time
  int keepCopies = 0;          // the newest copies kept after each copy; 0 keeps all
  std::string separators;      // the characters that end the folder part of a path here

  BackupOutcome Run(Clock& clock, Copier& copier, Files& files, const StopToken& stop) const;
};

}  // namespace kestrovane
