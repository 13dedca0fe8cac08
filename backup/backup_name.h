#pragma once

#include <string>
#include <string_view>

#include "backup/clock.h"

namespace kestrovane {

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

}  // namespace kestrovane
