#include "app/guarded_file.h"

#include <algorithm>
#include <utility>

#include "backup/backup_name.h"

namespace kestrovane {
namespace {

// A save is copied once the file has been left alone this long: a program's burst of writes as it
// saves is over, and a copy is not started between its steps. The job's own quiet wait then
// checks that the file kept its size and time.
constexpr std::int64_t kSaveQuietMilliseconds = 2000;
// Copies for saves are at least this far apart: a file written without pause (a log) is copied
// once a minute, not at each write, and a file never left alone that long is copied anyway.
constexpr std::int64_t kSaveCopyMilliseconds = 60'000;

bool SameMinute(const LocalDateTime& a, const LocalDateTime& b) {
  return a.minute == b.minute && a.hour == b.hour && a.day == b.day && a.month == b.month &&
         a.year == b.year;
}

}  // namespace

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
  // The interval and the hours are written back as the window takes them: the first file's as
  // every earlier version did, a further file's only when it is stored otherwise (one missing
  // means what it would be written as), so that a start with hundreds of files, or a list made
  // by hand, does not write the settings for each.
  const bool writeBack = settings_.First();
  load([this, writeBack] {
    const int interval = std::clamp(settings_.Interval(), kFewestUnits, kMostUnits);
    if (interval == schedule_.Interval()) return;
    if (writeBack || settings_.HoldsOtherThan("Interval", std::to_string(interval))) {
      SetInterval(interval);
    } else {
      schedule_.SetInterval(interval);
    }
  });
  load([this, writeBack] {
    // Any number is counted as stored, while the window offers minutes unless it is hours.
    const std::int32_t secondsPerUnit = settings_.SecondsPerUnit();
    schedule_.SetSecondsPerUnit(secondsPerUnit);
    if (secondsPerUnit != kSecondsPerHour) return;
    if (writeBack) {
      SetUnit(Unit::Hours);
    } else {
      unit_ = Unit::Hours;
    }
  });
  load([this] { job_.source = settings_.Source(); });
  load([this] { job_.dailyOnly = settings_.DailyOnly(); });
  // The options never raise: one that cannot be read counts as its default.
  job_.copyFolder = settings_.CopyFolder();
  job_.skipUnchanged = settings_.SkipUnchanged();
  job_.keepCopies = settings_.KeepCopies();
  job_.thinCopies = settings_.ThinCopies();
  copyOnSave_ = settings_.CopyOnSave();
  folder_ = settings_.Folder();
  exclusions_ = settings_.Exclude();
  return firstError;
}

std::string GuardedFile::Name() const {
  return SplitPath(FolderJob::Trimmed(job_.source, job_.separators), job_.separators).file;
}

FolderJob GuardedFile::FolderJobOf(BackupJob job, bool ignoreCase) const {
  FolderJob folder;
  folder.folder = FolderJob::Trimmed(job.source, job.separators);
  folder.each = std::move(job);
  folder.exclusions = Exclusions();
  folder.ignoreCase = ignoreCase;
  folder.named = cycleNamed_;
  return folder;
}

bool GuardedFile::Holds(const std::string& path) const {
  if (path == job_.source) return true;
  if (!folder_) return false;
  const std::string folder = FolderJob::Trimmed(job_.source, job_.separators);
  if (path.size() <= folder.size() + 1 || !path.starts_with(folder) ||
      job_.separators.find(path[folder.size()]) == std::string::npos) {
    return false;
  }
  // Its own copies being written are no saves.
  const CopiesFolder copies = CopiesFolderOf(folder, job_.copyFolder, job_.separators);
  return copies.kind == CopiesFolder::Kind::Beside || !path.starts_with(copies.path);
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

void GuardedFile::SetFolder(bool folder) {
  settings_.SetFolder(folder);
  folder_ = folder;
}

void GuardedFile::SetExclusions(const std::string& patterns) {
  settings_.SetExclude(patterns);
  exclusions_ = patterns;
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

void GuardedFile::SetCopyOnSave(bool on) {
  copyOnSave_ = on;
  if (!on) saves_.reset();
  settings_.SetCopyOnSave(on);
}

void GuardedFile::Saved(std::int64_t steady, const std::string& path) {
  if (!copyOnSave_) return;
  if (saves_) {
    saves_->last = steady;
  } else {
    saves_ = Saves{steady, steady, {}, false};
  }
  // So many files saved at once are found sooner by a look at the whole tree.
  constexpr std::size_t kMostNamed = 10000;
  if (path.empty() || saves_->paths.size() >= kMostNamed) {
    saves_->whole = true;
    saves_->paths.clear();
  } else if (!saves_->whole) {
    saves_->paths.insert(path);
  }
}

bool GuardedFile::SaveCopyDue(std::int64_t steady, const LocalDateTime& now) const {
  // A copies' folder away is looked for apart; the copy made when it is back takes the saves.
  if (!saves_ || copying || FolderAway()) return false;
  const bool quiet = steady - saves_->last >= kSaveQuietMilliseconds;
  const bool longBusy = steady - saves_->first >= kSaveCopyMilliseconds;
  if (!quiet && !longBusy) return false;
  if (lastSaveCopy_ && steady - *lastSaveCopy_ < kSaveCopyMilliseconds) return false;
  // A copy's name tells its minute: the copy of this minute stays, the save waits for the next.
  return !(lastMade_ && !job_.dailyOnly && SameMinute(*lastMade_, now));
}

std::optional<std::string> GuardedFile::ChangedCopyFolder() const {
  if (!copyFolderChanged_) return std::nullopt;
  return job_.copyFolder;
}

BackupJob GuardedFile::StartCopy(std::int64_t steady, bool forSaves) {
  // A failed copy, like a made one, is tried again one full interval later.
  schedule_.Restart(steady);
  BackupJob job = job_;
  job.intervalSeconds = schedule_.Threshold();
  if (trustedClock_) {
    job.expectedNow = Later(trustedClock_->wall, (steady - trustedClock_->steady) / 1000);
  }
  copySteady_ = steady;
  copyThins_ = job.thinCopies;
  cycleNamed_.reset();
  if (folder_ && forSaves && saves_ && !saves_->whole) {
    cycleNamed_.emplace(saves_->paths.begin(), saves_->paths.end());
  }
  // The copy takes whatever was saved before it: those saves need no other.
  if (saves_) lastSaveCopy_ = steady;
  saves_.reset();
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
  if (madeCopy) lastMade_ = outcome.when;
  if (copyThins_ && madeCopy && !outcome.thinningPostponed) {
    trustedClock_ = {outcome.when, copySteady_};
  }
  lastFolderLook = steady;
  return turn;
}

FileStatus GuardedFile::Status() const {
  FileStatus status{Name(), last_, SecondsToNext(), copyOnSave_, schedule_.Threshold()};
  if (!folder_) return status;
  TreeStatus& tree = status.tree.emplace();
  tree.files = treeFiles_;
  tree.failing = failingFiles_.size();
  if (!failingFiles_.empty()) tree.cause = failingFiles_.begin()->second.cause;
  if (progress_ && progress_->of > 0) tree.copying.emplace(progress_->done, progress_->of);
  return status;
}

std::shared_ptr<GuardedFile::TreeProgress> GuardedFile::TreeCycleStarts() {
  progress_ = std::make_shared<TreeProgress>();
  return progress_;
}

BackupOutcome GuardedFile::TreeCycleDone(const FolderOutcome& outcome) {
  progress_.reset();
  progressShown_ = 0;
  if (outcome.files) treeFiles_ = outcome.files;
  if (outcome.folder || outcome.stopped) return outcome.Summary();
  // A whole cycle looked at every file; one of saves, at those saved only.
  if (!cycleNamed_) {
    failingFiles_.clear();
  } else {
    const std::size_t root = FolderJob::Trimmed(job_.source, job_.separators).size() + 1;
    for (const std::string& path : *cycleNamed_) failingFiles_.erase(path.substr(root));
  }
  for (const auto& [below, failed] : outcome.failed) failingFiles_.insert_or_assign(below, failed);
  if (failingFiles_.empty()) return outcome.Summary();
  BackupOutcome failing = failingFiles_.begin()->second;
  failing.when = outcome.when;
  return failing;
}

bool GuardedFile::TreeProgressMoved() {
  if (!progress_) return false;
  const std::size_t seen = progress_->done + progress_->of;
  return std::exchange(progressShown_, seen) != seen;
}

}  // namespace kestrovane
