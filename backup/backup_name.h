#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/clock.h"

namespace kestrovane {

// The year this version of the program was made: a clock that shows an earlier one is wrong.
inline constexpr int kYearMade = 2026;

// "dd.mm.yy" and "hh-mm": fixed forms, independent of regional settings.
std::string DateStamp(const LocalDateTime& t);
std::string TimeStamp(const LocalDateTime& t);

struct PathParts {
  std::string folder;  // up to and including the last separator; empty when there is none
  std::string file;    // the rest
};

// separators: the characters that end a folder part on this platform.
PathParts SplitPath(std::string_view path, std::string_view separators);

// The name of a backup of `source`, beside it, stamped with the date (and the time unless
// only one copy a day is kept). Both stamps come from the one reading `now`.
std::string BackupName(std::string_view source, std::string_view separators,
                       const LocalDateTime& now, bool dailyOnly);

// The date (and time) read back from `name` when it is exactly one of the two names BackupName
// gives a copy of the file named `file`, with a real date and time of day. A copy kept one a day
// has no time in its name and counts from the start of its day. Its two-digit year is read as the
// one nearest to `today`'s (never one before kYearMade), the past counting nearer: at most 20
// years ahead, else in the 80 before.
std::optional<LocalDateTime> CopyStamp(std::string_view name, std::string_view file,
                                       const LocalDateTime& today);

// The name of the file that `name` is a copy of, when `name` is one of the two names BackupName
// gives some file's copy (as CopyStamp reads them); none otherwise.
std::optional<std::string_view> CopiedFileName(std::string_view name, const LocalDateTime& today);

// Of the names in the file's folder, its own copies, oldest first by the stamps in their names;
// anything else (the file itself, other files' copies, near misses) is left out. A copy dated
// later than `now` was made while the clock ran ahead: it counts as older than every copy dated
// up to now (the oldest first among themselves).
std::vector<std::string> OwnCopiesOldestFirst(const std::vector<std::string>& names,
                                              std::string_view file, const LocalDateTime& now);

// The newest of the file's own copies dated up to `now`; none when there is none.
std::optional<std::string> NewestCopy(const std::vector<std::string>& names, std::string_view file,
                                      const LocalDateTime& now);

// The copies to remove so that no more than `keep` of the newest stay, oldest first, in the order
// above; none when `keep` is 0 or less (keep them all).
std::vector<std::string> CopiesBeyond(const std::vector<std::string>& names, std::string_view file,
                                      int keep, const LocalDateTime& now);

}  // namespace kestrovane
