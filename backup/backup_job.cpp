#include "backup/backup_job.h"

#include "backup/backup_name.h"

namespace kestrovane {
namespace {

// A copy holds one version of the file whole, or there is none. A file rewritten while it was
// copied is copied once more from its start: a program that has just saved it has likely
// finished; one that goes on writing makes the second try fail too, and the next interval tries
// again. A stop asked for meanwhile starts no second try.
CopyResult CopyOneVersion(Copier& copier, const std::string& source, const std::string& target,
                          const StopToken& stop) {
  const CopyResult first = copier.Copy(source, target, stop);
  if (first != CopyResult::ChangedDuringCopy || stop.StopRequested()) return first;
  return copier.Copy(source, target, stop);
}

}  // namespace

BackupOutcome BackupJob::Run(Clock& clock, Copier& copier, Files& files,
                             const StopToken& stop) const {
  using Kind = BackupOutcome::Kind;
  if (source.empty()) return {Kind::NoFileChosen, {}, CopyResult::Copied};
  const auto [folder, file] = SplitPath(source, separators);

  if (skipUnchanged) {
    // The copier keeps the file's modification time: a newest copy of the same size and time
    // holds what the file holds, without reading either.
    const std::vector<std::string> copies = OwnCopiesOldestFirst(files.Names(folder), file);
    if (!copies.empty()) {
      const auto now = files.Stamp(source);
      if (now && now == files.Stamp(folder + copies.back())) {
        return {Kind::Unchanged, *CopyStamp(copies.back(), file), CopyResult::Copied};
      }
    }
  }

  // One reading of the clock for both stamps: a copy at midnight never takes the old day's date
  // with the new day's time.
  const LocalDateTime now = clock.Now();
  const std::string target = BackupName(source, separators, now, dailyOnly);
  if (const CopyResult result = CopyOneVersion(copier, source, target, stop);
      result != CopyResult::Copied) {
    return {Kind::Failed, now, result};
  }
  for (const std::string& old : CopiesBeyond(files.Names(folder), file, keepCopies)) {
    // The copy just made stays even where a clock set back makes it look the oldest.
    if (folder + old == target) continue;
    if (const auto why = files.Remove(folder + old)) return {Kind::OldCopyKept, now, *why};
  }
  return {Kind::Copied, now, CopyResult::Copied};
}

}  // namespace kestrovane
