/*
 * Lists a job's copies newest first, each with the date read from its name, whether it is daily,
 * and whether its stamp matches the file's now.
 */
#include "backup/versions.h"

#include <algorithm>
#include <utility>

#include "backup/backup_name.h"

namespace kestrovane {

bool DailyCopyName(std::string_view name, std::string_view file) {
  // A daily copy's name is the file's name plus one date stamp; any other length counts as timed.
  return name.size() == DateStamp({}).size() + file.size();
}

Versions VersionsOf(const BackupJob& job, Files& files, const LocalDateTime& now) {
  Versions out;
  out.folder = job.Destination().path;
  if (job.source.empty()) return out;
  out.current = files.Stamp(job.source);
  const std::string file = SplitPath(job.source, job.separators).file;
  // The order the number kept goes by, so that the list and the copies that go agree.
  std::vector<std::string> names =
      OwnCopiesOldestFirst(CopiesIn(files, out.folder, file, now), file, now);
  out.versions.reserve(names.size());
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    const auto stamp = files.Stamp(out.folder + *name);
    // A copy deleted since the folder was read has no stamp and is skipped.
    if (!stamp) continue;
    const LocalDateTime when = *CopyStamp(*name, file, now);
    const bool daily = DailyCopyName(*name, file);
    out.versions.push_back({std::move(*name), when, daily, *stamp, stamp == out.current});
  }
  return out;
}

}  // namespace kestrovane
