#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/clock.h"
#include "backup/copier.h"
#include "backup/files.h"
#include "backup/stop_token.h"

namespace kestrovane {

// A copy holds one version of the file whole, or there is none. The system stamps a write with
// the time it starts, so a look at the file's size and time cannot tell a write still under way
// from one that has ended: the file is copied only once it has kept its stamp across a quiet
// spell, and the copier compares that very stamp with the file as it starts and ends the copy.
// The spell outlasts one large write many times over (32 MiB go into memory in some tens of
// milliseconds, in some hundreds where the disk holds the writer back) and a program's burst of
// writes as it saves, yet costs a file untouched for long no more than a second's wait before
// its copy, which runs in the background anyway.
inline constexpr std::int64_t kQuietMilliseconds = 1000;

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
    FolderAway,    // no copy `when`: the copies' folder `copy` (as the user gave it) is not there
    NamesShared,   // no copy `when`: its copies would have the names, in the same folder, of
                   // those of the file `copy`, guarded before it; never made by a run, which
                   // would mix them
  };
  Kind kind = Kind::NoFileChosen;
  LocalDateTime when;
  CopyResult cause = CopyResult::Copied;
  std::string copy = {};
  // Copied, but old copies were not thinned: the clock disagrees with the copies' own dates.
  bool thinningPostponed = false;
  friend bool operator==(const BackupOutcome&, const BackupOutcome&) = default;

  bool Failing() const {
    return kind == Kind::Failed || kind == Kind::OldCopyKept || kind == Kind::FolderAway ||
           kind == Kind::NamesShared;
  }
};

// The names in `folder` of the copies of the file named `file`: only regular files, never a link,
// a folder or anything else named like a copy. `now` as for CopyStamp.
std::vector<std::string> CopiesIn(Files& files, const std::string& folder, std::string_view file,
                                  const LocalDateTime& now);

// Where the copies of a file go, from the user's setting.
struct CopiesFolder {
  enum class Kind {
    Beside,  // the setting is empty or blank: the file's own folder
    Inside,  // a bare name: that folder inside the file's folder, made when missing
    Given,   // any other path: that folder exactly (a relative one from the file's folder), never
             // made, as a missing one means a drive unplugged, a share away or a typo, which a
             // folder made in its place would hide
  };
  Kind kind = Kind::Beside;
  std::string path;  // ready for a name to be appended: ends in a separator, or is empty for the
                     // current folder
  // For a file of a guarded folder, the end of `path` that mirrors the file's folder below the
  // guarded one ("ch1\\fig\\"): made as needed, level by level, whatever the kind.
  std::string below = {};
};

// The folder for the copies of `source` (as split by `separators`, the first of which is the one
// appended) when the user's setting is `setting`.
CopiesFolder CopiesFolderOf(std::string_view source, std::string_view setting,
                            std::string_view separators);

// The file to back up and how: each run copies it into the copies' folder under a name stamped
// with the date, and the time of day unless only one copy a day is kept. A copy is a value: the
// presenter hands one to the background, which runs it away from the windows' thread, with the
// token that stops it.
struct BackupJob {
  std::string source;  // as typed or chosen; may be empty or relative
  bool dailyOnly = false;
  bool skipUnchanged = false;   // no copy when the newest one has the file's size and time
  int keepCopies = 0;           // the newest copies kept after each copy; 0 keeps all
  std::string separators;       // the characters that end the folder part of a path here
  std::string copyFolder = {};  // where the copies go, as the user gave it: see CopiesFolderOf
  // For a file of a guarded folder: that folder, as the user gave it, without a separator at its
  // end; `copyFolder` is then the folder's setting, and its copies' folder mirrors its tree (see
  // Destination). Empty for a file guarded on its own.
  std::string tree = {};
  // The file's stamp as it kept still over a quiet spell already waited (a guarded folder waits
  // one for all its changed files): copied at once with it, and a file changed since, or during
  // the copy, gets no copy but ChangedDuringCopy, to wait for a later cycle.
  std::optional<FileStamp> quietStamp = std::nullopt;
  bool thinCopies = false;  // old copies thinned (CopiesThinned) after each copy, then the
                            // number kept counted; only by a clock that agrees (ClockAgrees)
  std::int64_t intervalSeconds = 0;  // between scheduled copies: how far apart copies may be
  // What the clock should show now, by the time the program saw pass since a copy whose clock
  // agreed; none before the first such copy of this run (see ClockAgrees).
  std::optional<LocalDateTime> expectedNow = std::nullopt;

  // Where this job's copies go. For a file of a guarded folder: beside the file when the folder's
  // setting says beside; else in the folder's copies' folder (as CopiesFolderOf gives it for the
  // guarded folder itself), in the subfolders that mirror the file's below the guarded one.
  CopiesFolder Destination() const;

  // `fileModified`: the file's own local time of modification, where known, which tells a clock
  // set far ahead.
  BackupOutcome Run(Clock& clock, Copier& copier, Files& files, const StopToken& stop,
                    const std::optional<LocalDateTime>& fileModified = std::nullopt) const;

 private:
  // The copies that go once the copy named `name` is in `folder`: those thinning removes when
  // `thin`, then the oldest of the rest beyond the number kept; never `name` itself.
  std::vector<std::string> Doomed(Files& files, const std::string& folder, const std::string& name,
                                  const LocalDateTime& now, bool thin) const;
  // When the disk is short of room for the copy named `name` in `folder`, and the copies that
  // would go after it free enough without the newest copy there is, removes them (those only): a
  // full disk must not stop a history that is bounded anyway. True when they went.
  bool MadeRoom(Files& files, const std::string& folder, const std::string& name,
                const LocalDateTime& now, bool thin) const;
};

}  // namespace kestrovane
