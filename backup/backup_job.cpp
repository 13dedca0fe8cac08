#include "backup/backup_job.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "backup/backup_name.h"

namespace kestrovane {
namespace {

// A copy holds one version of the file whole, or there is none. The system stamps a write with
// the time it starts, so a look at the file's size and time cannot tell a write still under way
// from one that has ended: the file is copied only once it has kept its stamp across a quiet
// spell, and the copier compares that very stamp with the file as it starts and ends the copy.
// The spell outlasts one large write many times over (32 MiB go into memory in some tens of
// milliseconds, in some hundreds where the disk holds the writer back) and a program's burst of
// writes as it saves, yet costs a file untouched for long no more than a second's wait before
// its copy, which runs in the background anyway.
constexpr std::int64_t kQuietMilliseconds = 1000;
// A file rewritten every few hundred milliseconds is never quiet: after ten spells in which it
// changed, it is left to the next interval, which tries again.
constexpr int kMostQuietSpells = 10;
// A file that was quiet but changed while it was copied is copied once more from its start: a
// program that has just saved it has likely finished; one that goes on writing makes the second
// try fail too.
constexpr int kMostCopies = 2;

CopyResult CopyOneVersion(Clock& clock, Copier& copier, Files& files, const std::string& source,
                          const std::string& target, const StopToken& stop) {
  int spells = 0;
  for (int copies = 0;;) {
    std::optional<FileStamp> seen = files.Stamp(source);
    // No regular file to look at: the copier tells why at once.
    while (seen) {
      if (spells == kMostQuietSpells) return CopyResult::ChangedDuringCopy;
      ++spells;
      // A stopped copy is dropped like a failed one; the program ending does not look at why.
      if (!clock.Wait(kQuietMilliseconds, stop)) return CopyResult::Failed;
      const std::optional<FileStamp> now = files.Stamp(source);
      if (now == seen) break;
      seen = now;
    }
    const CopyResult result = copier.Copy(source, target, seen, stop);
    if (result != CopyResult::ChangedDuringCopy || ++copies == kMostCopies ||
        stop.StopRequested()) {
      return result;
    }
  }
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
  if (const CopyResult result = CopyOneVersion(clock, copier, files, source, target, stop);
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
