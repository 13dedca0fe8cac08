#include "app/guarded_file.h"

#include <algorithm>
#include <utility>

#include "backup/backup_name.h"

namespace kestrovane {
GuardedFile::GuardedFile(FileSettings settings, std::string_view separators)
    : settings_(std::move(settings)) {
  job_.separators = separators;
}

std::optional<std::string> GuardedFile::Load() {
  std::optional<std::string> firstError;
  const auto load = [&firstError](auto&& step) {
    try {
      step();
    } catch (const SettingsError& error) {
      if (!firstError) firstError = error.what();
    }
  };
  // The interval and the hours are written back as the window takes them.
  load([this] {
    const int interval = std::clamp(settings_.Interval(), kFewestUnits, kMostUnits);
    if (interval != schedule_.Interval()) SetInterval(interval);
  });
  load([this] {
    // Any number is counted as stored, while the window offers minutes unless it is hours.
    const std::int32_t secondsPerUnit = settings_.SecondsPerUnit();
    schedule_.SetSecondsPerUnit(secondsPerUnit);
    if (secondsPerUnit == kSecondsPerHour) SetUnit(Unit::Hours);
  });
  load([this] { job_.source = settings_.Source(); });
  load([this] { job_.dailyOnly = settings_.DailyOnly(); });
  // The options never raise: one that cannot be read counts as its default.
  job_.copyFolder = settings_.CopyFolder();
  job_.skipUnchanged = settings_.SkipUnchanged();
  job_.keepCopies = settings_.KeepCopies();
  job_.thinCopies = settings_.ThinCopies();
  return firstError;
}

std::string GuardedFile::Name() const {
  return SplitPath(job_.source, job_.separators).file;
}

void GuardedFile::SetInterval(int count) {
  count = std::clamp(count, kFewestUnits, kMostUnits);
  schedule_.SetInterval(count);
  settings_.SetInterval(count);
}

void GuardedFile::SetUnit(Unit unit) {
  const std::int32_t seconds = unit == Unit::Hours ? kSecondsPerHour : kSecondsPerMinute;
  unit_ = unit;
  // The unit in use stays the stored one when it cannot be stored.
  settings_.SetSecondsPerUnit(seconds);
  schedule_.SetSecondsPerUnit(seconds);
}

bool GuardedFile::SetCopyFolder(const std::string& path) {
  if (path == job_.copyFolder) return false;
  job_.copyFolder = path;  // used by the next copy at once, stored when the window is hidden
  copyFolderChanged_ = true;
  return true;
}

void GuardedFile::SetSkipUnchanged(bool skip) {
  job_.skipUnchanged = skip;
  settings_.SetSkipUnchanged(skip);
}

void GuardedFile::SetKeepCopies(int count) {
  job_.keepCopies = count > 0 ? count : 0;
  settings_.SetKeepCopies(job_.keepCopies);
}

void GuardedFile::SetThinCopies(bool thin) {
  job_.thinCopies = thin;
  settings_.SetThinCopies(thin);
}

std::optional<std::string> GuardedFile::ChangedCopyFolder() const {
  if (!copyFolderChanged_) return std::nullopt;
  return job_.copyFolder;
}

void GuardedFile::Save() {
  settings_.SaveFile(job_.dailyOnly, job_.source, ChangedCopyFolder());
  CopyFolderStored();
}

BackupJob GuardedFile::StartCopy(std::int64_t steady) {
  // A failed copy, like a made one, is tried again one full interval later.
  schedule_.Restart(steady);
  BackupJob job = job_;
  job.intervalSeconds = schedule_.Threshold();
  if (trustedClock_) {
    job.expectedNow = Later(trustedClock_->wall, (steady - trustedClock_->steady) / 1000);
  }
  copySteady_ = steady;
  copyThins_ = job.thinCopies;
  return job;
}

GuardedFile::Turn GuardedFile::CopyDone(const BackupOutcome& outcome, std::int64_t steady) {
  // One notification as copies start failing and one as they work again, none in between.
  const bool wasFailing = Failing();
  Turn turn = Turn::None;
  if (outcome.Failing() && !wasFailing) {
    turn = Turn::Failing;
  } else if (wasFailing && !outcome.Failing() &&
             outcome.kind != BackupOutcome::Kind::NoFileChosen) {
    turn = Turn::Recovered;
  }
  last_ = outcome;
  // A copy thinned by a clock that agreed is where the time is known: later clocks are held to
  // the time that passed since.
  const bool madeCopy = outcome.kind == BackupOutcome::Kind::Copied ||
                        outcome.kind == BackupOutcome::Kind::OldCopyKept;
  if (copyThins_ && madeCopy && !outcome.thinningPostponed) {
    trustedClock_ = {outcome.when, copySteady_};
  }
  lastFolderLook = steady;
  return turn;
}

}  // namespace kestrovane
