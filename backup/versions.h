#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_job.h"
#include "backup/clock.h"
#include "backup/copier.h"
#include "backup/files.h"

namespace kestrovane {

// One of the file's own copies, as the list of its versions shows it.
struct Version {
  std::string name;    // in the copies' folder
  LocalDateTime when;  // read from the name; a daily copy at the start of its day
  bool daily = false;  // one a day: the name carries no time
  FileStamp stamp;
  bool asNow = false;  // the same size and time as the file has now: the same content
  friend bool operator==(const Version&, const Version&) = default;
};

// The file and the versions that can be brought back.
struct Versions {
  std::string folder;                // the copies' folder, ready for a name to be appended
  std::optional<FileStamp> current;  // the file itself; none when it is gone
  // The copies "keep N" counts, newest first by the dates in their names. Copies dated later
  // than now come last: they were made while the clock ran ahead, so their real time is unknown,
  // and the rest of the program (the number kept, thinning, the folder opened on the newest
  // copy) never takes one of them for the newest either; listing them on top would put a
  // version of unknown age where the user looks for the latest.
  std::vector<Version> versions;
};

// Whether `name`, a copy of the file named `file`, is a daily copy: its name carries no time.
bool DailyCopyName(std::string_view name, std::string_view file);

// The versions of `job`'s file as the folder holds them at `now`: one look at each copy's stamp,
// none at its content. A copy that goes while it is looked at is left out.
Versions VersionsOf(const BackupJob& job, Files& files, const LocalDateTime& now);

}  // namespace kestrovane
