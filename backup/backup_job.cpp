#include "backup/backup_job.h"

#include <utility>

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

std::vector<std::string> CopiesIn(Files& files, const std::string& folder, std::string_view file,
                                  const LocalDateTime& now) {
  std::vector<std::string> copies;
  for (std::string& name : files.Names(folder)) {
    // Only names of copies are looked at more closely: a folder may hold many other files.
    if (CopyStamp(name, file, now) && files.IsRegularFile(folder + name)) {
      copies.push_back(std::move(name));
    }
  }
  return copies;
}

BackupOutcome BackupJob::Run(Clock& clock, Copier& copier, Files& files,
                             const StopToken& stop) const {
  using Kind = BackupOutcome::Kind;
  if (source.empty()) return {Kind::NoFileChosen, {}, CopyResult::Copied};
  const auto [folder, file] = SplitPath(source, separators);

  // One reading of the clock for both stamps: a copy at midnight never takes the old day's date
  // with the new day's time. It is also the "now" that tells copies made while the clock ran
  // ahead, and the century of the copies' years.
  const LocalDateTime now = clock.Now();

  if (skipUnchanged) {
    // The copier keeps the file's modification time: a newest copy of the same size and time
    // holds what the file holds, without reading either.
    if (const auto newest = NewestCopy(CopiesIn(files, folder, file, now), file, now)) {
      const auto stamp = files.Stamp(source);
      if (stamp && stamp == files.Stamp(folder + *newest)) {
        return {Kind::Unchanged, *CopyStamp(*newest, file, now), CopyResult::Copied};
      }
    }
  }

  const std::string target = BackupName(source, separators, now, dailyOnly);
  // In the hour repeated after the clock is set back, a copy's name is that of one made an hour
  // before: that one stays. The day's copy, kept one a day, is replaced as on any other hour.
  if (now.hourRepeated && !dailyOnly && files.Stamp(target)) {
    return {Kind::NameTaken, now, CopyResult::Copied};
  }
  if (const CopyResult result = CopyOneVersion(copier, source, target, stop);
      result != CopyResult::Copied) {
    return {Kind::Failed, now, result};
  }
  BackupOutcome outcome{Kind::Copied, now, CopyResult::Copied};
  for (const std::string& old :
       CopiesBeyond(CopiesIn(files, folder, file, now), file, keepCopies, now)) {
    // The copy just made stays even where a clock set back makes it look the oldest.
    if (folder + old == target) continue;
    // A copy that cannot go keeps none of the others from going.
    const auto why = files.Remove(folder + old);
    if (why && outcome.kind == Kind::Copied) outcome = {Kind::OldCopyKept, now, *why, old};
  }
  return outcome;
}

}  // namespace kestrovane
