#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/status.h"
#include "app/texts.h"
#include "app/views.h"
#include "backup/backup_job.h"
#include "backup/clock.h"
#include "backup/exclusions.h"
#include "backup/folder_job.h"
#include "backup/schedule.h"
#include "settings/settings.h"

namespace kestrovane {

// One file the program guards: its stored settings, its schedule, the job that copies it and how
// its copies go. The program around it decides when its copies run and shows what it tells.
class GuardedFile {
 public:
  // The interval's range, in units.
  static constexpr int kFewestUnits = 1;
  static constexpr int kMostUnits = 60;

  GuardedFile(FileSettings settings, std::string_view separators);

  // Reads the stored settings, each value on its own: one that cannot be read, or written back,
  // leaves the others in force, so that copies go on with what is stored. The first error.
  std::optional<std::string> Load();

  Schedule& schedule() { return schedule_; }
  const Schedule& schedule() const { return schedule_; }
  const BackupJob& job() const { return job_; }
  Unit unit() const { return unit_; }
  const std::optional<BackupOutcome>& last() const { return last_; }
  // The file's name without its folder (a guarded folder's own name).
  std::string Name() const;
  // A whole folder is guarded, not a file: its tree is copied by a FolderJob.
  bool IsFolder() const { return folder_; }
  // What a guarded folder leaves out (Exclusions): the stored patterns, or the default list.
  std::string Exclusions() const { return exclusions_.value_or(std::string(kDefaultExclusions)); }
  // The cycle of a guarded folder that `job` (from StartCopy) is the copy of.
  FolderJob FolderJobOf(BackupJob job, bool ignoreCase) const;
  // Whether `path` names this item: its file, or a file in its folder's tree (but in its copies'
  // folder, which lies in the tree only to be left out of it).
  bool Holds(const std::string& path) const;

  // A guarded folder's cycle tells how far its copies are from its thread; the windows' thread
  // reads it at its ticks.
  struct TreeProgress {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> of{0};  // 0: still looking for what to copy
  };
  // A folder's cycle starts (after StartCopy): where its job tells its progress.
  std::shared_ptr<TreeProgress> TreeCycleStarts();
  // ... and ends: the folder's outcome as one. A file that failed in an earlier cycle and that a
  // cycle of saves did not look at still counts as failing.
  BackupOutcome TreeCycleDone(const FolderOutcome& outcome);
  // Whether the cycle's progress moved since the last time this was asked.
  bool TreeProgressMoved();

  // The user's changes in the window. The interval, the unit and the options are stored at once
  // (raising SettingsError); the file, its folder and the daily choice when the window is hidden.
  void SetInterval(int count);
  void SetUnit(Unit unit);
  void SetSource(const std::string& path) { job_.source = path; }
  // False when it is the folder already.
  bool SetCopyFolder(const std::string& path);
  void SetDailyOnly(bool dailyOnly) { job_.dailyOnly = dailyOnly; }
  void SetSkipUnchanged(bool skip);
  void SetKeepCopies(int count);
  void SetThinCopies(bool thin);
  bool CopyOnSave() const { return copyOnSave_; }
  void SetCopyOnSave(bool on);
  // Whether a whole folder is guarded, and what it leaves out: stored at once.
  void SetFolder(bool folder);
  void SetExclusions(const std::string& patterns);
  // What is kept until the window is hidden, to be stored with the window's place (a file other
  // than the first; the first's are the window's own); then, that it is stored.
  SettingsValues ValuesToSave() const {
    return settings_.FileValues(job_.dailyOnly, job_.source, ChangedCopyFolder());
  }
  // The copies' folder when the user changed it since it was stored; and that it is stored now.
  std::optional<std::string> ChangedCopyFolder() const;
  void CopyFolderStored() { copyFolderChanged_ = false; }
  // The file's settings are stored under another number now.
  void Renumber(FileSettings settings) { settings_ = std::move(settings); }

  // A copy starts at `steady`: the job to run, and the next copy is a full interval away.
  // `forSaves`: it is due for saves alone, so a folder's cycle looks at the files saved only.
  BackupJob StartCopy(std::int64_t steady, bool forSaves = false);
  // How the copy ended; what the user is to be told of the change, if anything.
  enum class Turn { None, Failing, Recovered };
  Turn CopyDone(const BackupOutcome& outcome, std::int64_t steady);

  bool Failing() const { return last_ && last_->Failing(); }
  // The last copy found the copies' folder away.
  bool FolderAway() const { return last_ && last_->kind == BackupOutcome::Kind::FolderAway; }
  std::int64_t lastFolderLook = 0;  // when the folder away was last looked for
  bool copying = false;             // its copy runs, or waits its turn
  // Where its copies go and their name (CopiesKey), and when it took them: of two files whose
  // copies would share their names, the one that took them first is copied.
  std::string copiesKey;
  std::uint64_t claim = 0;
  bool dueAgain = false;  // and another fell due meanwhile

  // Copies on save. The file was seen saved at `steady`; for a folder, the file at `path` in its
  // tree, or (empty) any of them: its next cycle looks at them all.
  void Saved(std::int64_t steady, const std::string& path = {});
  bool SavesWaiting() const { return saves_.has_value(); }
  // The newest copy there is was found dated `when` (at start): until this run makes a copy, a
  // save waits for another minute than that copy's, which it would replace.
  void NewestCopyFound(const LocalDateTime& when) {
    if (!lastMade_) lastMade_ = when;
  }
  // Whether a copy for the saves seen is to start at `steady`, the wall clock reading `now`.
  bool SaveCopyDue(std::int64_t steady, const LocalDateTime& now) const;

  // How it stands, as the tip, the window's list and a script are told.
  FileStatus Status() const;

  // Seconds until the next copy is due.
  std::int64_t SecondsToNext() const { return schedule_.Threshold() - schedule_.Elapsed(); }

 private:
  FileSettings settings_;
  Schedule schedule_;
  BackupJob job_;
  Unit unit_ = Unit::Minutes;
  bool copyFolderChanged_ = false;  // by the user, since it was stored
  std::optional<BackupOutcome> last_;
  // A moment the wall clock was right, and the steady clock then (see BackupJob::expectedNow).
  struct ClockReading {
    LocalDateTime wall;
    std::int64_t steady = 0;
  };
  std::optional<ClockReading> trustedClock_;
  std::int64_t copySteady_ = 0;  // when the copy running started
  bool copyThins_ = false;       // the copy running thins
  bool copyOnSave_ = false;
  bool folder_ = false;
  std::optional<std::string> exclusions_;
  // Saves that no copy has started since: when the first and the last were seen.
  struct Saves {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::set<std::string> paths;  // a folder's files saved; empty with `whole`
    bool whole = false;           // a folder's whole tree is to be looked at
  };
  // The files the folder's cycle running looks at, when it looks at the files saved only.
  std::optional<std::vector<std::string>> cycleNamed_;
  std::optional<std::size_t> treeFiles_;  // in the folder's tree at its last whole cycle
  std::map<std::string, BackupOutcome> failingFiles_;  // the folder's, by their paths below it
  std::shared_ptr<TreeProgress> progress_;             // of the folder's cycle running
  std::size_t progressShown_ = 0;                      // done + of, as last asked
  std::optional<Saves> saves_;
  std::optional<std::int64_t> lastSaveCopy_;  // when the last copy for saves started
  std::optional<LocalDateTime> lastMade_;     // the time in the name of the last copy made
};

}  // namespace kestrovane
