#include "backup/restore.h"

#include <cstdint>
#include <utility>

#include "backup/backup_name.h"
#include "backup/versions.h"

namespace kestrovane {
namespace {

// A timed name is free again in the next minute; a name still taken after two more minutes
// means the clock is not moving on (or keeps being set back), and the restore gives up rather
// than wait without end.
constexpr int kMinutesTried = 3;

std::int64_t MillisecondsToNextMinute(const LocalDateTime& now) {
  return std::int64_t(60 - now.second % 60) * 1000;
}

struct Kept {
  std::optional<CopyResult> failed;  // why the file could not be kept
  std::string name;                  // the copy holding it; empty when no name was free
};

// Keeps the file as it is (`current`) in a timed copy in `folder`. Never replaces a copy: the
// chosen version, today's daily copy and a copy of this very minute all stay as they are.
Kept KeepCurrent(const BackupJob& job, const std::string& folder, const std::string& file,
                 const FileStamp& current, LocalDateTime now, Clock& clock, Files& files,
                 Restoring& restoring, const StopToken& stop) {
  for (int minute = 0; minute < kMinutesTried; ++minute) {
    if (minute > 0) {
      if (!clock.Wait(MillisecondsToNextMinute(now), stop)) return {CopyResult::Failed, {}};
      now = clock.Now();
    }
    std::string name = BackupName(file, job.separators, now, false);
    const std::string target = folder + name;
    const auto result = restoring.CopyAsNew(job.source, target, current, stop);
    if (result) {
      if (*result != CopyResult::Copied) return {*result, {}};
      return {std::nullopt, std::move(name)};
    }
    // A copy of this minute with the file's stamp holds what the file holds already.
    if (files.Stamp(target) == current) return {std::nullopt, std::move(name)};
  }
  return {};
}

}  // namespace

RestoreOutcome RestoreVersion(const BackupJob& job, const std::string& version, Clock& clock,
                              Copier& copier, Files& files, Restoring& restoring,
                              const StopToken& stop) {
  using Kind = RestoreOutcome::Kind;
  const std::string file = SplitPath(job.source, job.separators).file;
  const CopiesFolder destination = job.Destination();
  const std::string& folder = destination.path;
  const LocalDateTime now = clock.Now();

  RestoreOutcome outcome;
  const auto when = CopyStamp(version, file, now);
  // A name that is no copy of this file is no version of it: as good as gone.
  if (job.source.empty() || !when) return outcome;
  outcome.versionTime = *when;
  outcome.versionDaily = DailyCopyName(version, file);
  const std::string versionPath = folder + version;
  const auto versionStamp = files.Stamp(versionPath);
  if (!versionStamp || !files.IsRegularFile(versionPath)) {
    // Told apart only when the copy is missing: a folder that answers needs no look of its own.
    if (destination.kind == CopiesFolder::Kind::Given &&
        !files.IsFolder(folder.substr(0, folder.size() - destination.below.size()))) {
      outcome.kind = Kind::FolderAway;
    }
    return outcome;
  }

  // A deleted file is the commonest reason to want a version back: with no file there is
  // nothing to keep or to be held open, and the version is simply copied back.
  if (const auto current = files.Stamp(job.source)) {
    if (const auto why = restoring.Replaceable(job.source)) {
      outcome.kind = Kind::NotReplaceable;
      outcome.cause = *why;
      return outcome;
    }
    if (*current == *versionStamp) {
      // The chosen version holds what the file holds: it is the copy of the file as it is.
      outcome.kept = version;
    } else {
      Kept kept = KeepCurrent(job, folder, file, *current, now, clock, files, restoring, stop);
      if (kept.failed) {
        outcome.kind = Kind::CurrentNotKept;
        outcome.cause = *kept.failed;
        return outcome;
      }
      if (kept.name.empty()) {
        outcome.kind = Kind::NoNameForKept;
        return outcome;
      }
      outcome.kept = std::move(kept.name);
    }
  } else if (!job.tree.empty()) {
    // A file deleted from a guarded folder may have gone with its folders: they are made again,
    // level by level below the guarded one (which itself is never made: it is the user's).
    const std::string made = SplitPath(job.source, job.separators).folder;
    for (std::size_t end = job.tree.size() + 1; end < made.size();) {
      end = made.find_first_of(job.separators, end) + 1;
      if (end == 0) break;
      if (const auto why = files.MakeFolder(made.substr(0, end))) {
        outcome.kind = Kind::NotRestored;
        outcome.cause = *why;
        return outcome;
      }
    }
  }

  // The copier writes beside the file and replaces it at once when the copy is whole, keeping
  // the version's time: the file is never half restored, and an unchanged file is seen as such.
  const CopyResult result = copier.Copy(versionPath, job.source, versionStamp, stop);
  if (result != CopyResult::Copied) {
    outcome.kind = Kind::NotRestored;
    outcome.cause = result;
    return outcome;
  }
  outcome.kind = Kind::Restored;
  return outcome;
}

}  // namespace kestrovane
