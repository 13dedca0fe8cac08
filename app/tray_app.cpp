#include "app/tray_app.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/status.h"
#include "app/texts.h"
#include "app/version_texts.h"
#include "backup/backup_name.h"
#include "backup/versions.h"

namespace kestrovane {
namespace {

constexpr int kFewestUnits = 1;
constexpr int kMostUnits = 60;
// How often a copies' folder that is away is looked for.
constexpr std::int64_t kFolderLookMilliseconds = 30'000;

// The error box's text: a full stop after a message whose last byte sorts above it (compared as
// unsigned, so a message ending in a Cyrillic letter gets one too).
std::string ErrorBoxText(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

}  // namespace

TrayApp::TrayApp(const Ports& ports)
    : tray_(ports.tray),
      properties_(ports.properties),
      versions_(ports.versions),
      dialogs_(ports.dialogs),
      loop_(ports.loop),
      background_(ports.background),
      clock_(ports.clock),
      copier_(ports.copier),
      files_(ports.files),
      restoring_(ports.restoring),
      loginStart_(ports.loginStart),
      settings_(ports.store),
      words_(ports.language, ports.dates) {
  job_.separators = ports.pathSeparators;
}

void TrayApp::Start(AtStart atStart) {
  SetTitle(kAppTitle);
  // The window as it stands until the settings fill it in.
  ShowWindowState();

  schedule_.Restart(clock_.SteadyMilliseconds());
  ShowTray();
  // The copies opened for viewing before a crash.
  restoring_.RemoveViewingCopies();
  LoadSettings();
  // The program lives in the tray; only a desktop without one gets the window at start.
  if (!tray_.Available()) ShowProperties();
  // Started by a command of a script's or a file manager's, which no program was there to hear.
  if (ended_) return;
  if (atStart == AtStart::Backup) BackupNow();
  if (atStart == AtStart::ShowWindow) StartedAgain();
}

std::string TrayApp::Answer(std::string_view request) {
  const std::optional<Request> asked = ParseRequest(request);
  if (!asked) return {};
  switch (*asked) {
    case Request::Show:
      StartedAgain();
      break;
    case Request::Backup:
      BackupNow();
      break;
    case Request::Quit:
      if (!quitting_) Quit();
      break;
    case Request::Status: {
      const bool failing = last_ && last_->Failing();
      return kestrovane::Answer(
          failing ? kExitFailed : kExitOk,
          StatusText(words_, last_, clock_.Now(), schedule_.Threshold() - schedule_.Elapsed()));
    }
  }
  return kestrovane::Answer(kExitOk);
}

template <class Event>
void TrayApp::Guarded(Event&& event) {
  try {
    event();
  } catch (const SettingsError& error) {
    ShowError(error.what());
  }
  ShowStoreNotice();
}

void TrayApp::ShowStoreNotice() {
  if (const std::string notice = settings_.TakeNotice(); !notice.empty()) ShowError(notice);
}

void TrayApp::ShowError(const std::string& message) {
  dialogs_.ShowError(ErrorBoxText(message), title_);
}

void TrayApp::ShowVersionsError(const std::string& message) {
  // The box stands over the window of copies: its caption names that window, not another.
  dialogs_.ShowError(ErrorBoxText(message), versionsShown_ ? versionsTitle_ : title_);
}

void TrayApp::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  properties_.ShowTitle(title_);
}

void TrayApp::LoadSettings() {
  // Each value on its own: one that cannot be read, or written back, leaves the others in force,
  // so that copies go on with what is stored. The first error is shown, once.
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
    if (interval != schedule_.Interval()) ChangeInterval(interval);
  });
  load([this] {
    // Any number is counted as stored, while the window offers minutes unless it is hours.
    const std::int32_t secondsPerUnit = settings_.SecondsPerUnit();
    schedule_.SetSecondsPerUnit(secondsPerUnit);
    if (secondsPerUnit == kSecondsPerHour) SetUnit(Unit::Hours);
  });
  load([this] {
    job_.source = settings_.Source();
    properties_.ShowSource(job_.source);
  });
  job_.copyFolder = settings_.CopyFolder();
  properties_.ShowCopyFolder(job_.copyFolder);
  load([this] {
    const int left = settings_.Left();
    properties_.MoveTo({left, settings_.Top()});
  });
  load([this] {
    job_.dailyOnly = settings_.DailyOnly();
    properties_.ShowDailyOnly(job_.dailyOnly);
  });
  // The options never raise: one that cannot be read counts as its default.
  job_.skipUnchanged = settings_.SkipUnchanged();
  properties_.ShowSkipUnchanged(job_.skipUnchanged);
  job_.keepCopies = settings_.KeepCopies();
  properties_.ShowKeepCopies(job_.keepCopies);
  job_.thinCopies = settings_.ThinCopies();
  properties_.ShowThinCopies(job_.thinCopies);
  if (firstError) ShowError(*firstError);
  ShowStoreNotice();
}

void TrayApp::BackupNow() {
  if (quitting_) return;
  Backup();
  ShowFeedback();
}

void TrayApp::ShowProperties() {
  if (propertiesShown_) return;
  propertiesShown_ = true;
  properties_.Open();
  // Told afresh once open: a face may make its controls only when the window first opens, and
  // keeps nothing for them meanwhile.
  ShowWindowState();
  properties_.ShowStartAtLogin(loginStart_.Enabled());
}

void TrayApp::ShowWindowState() {
  properties_.ShowInterval(schedule_.Interval());
  properties_.ShowUnit(shownUnit_);
  properties_.ShowSource(job_.source);
  properties_.ShowCopyFolder(job_.copyFolder);
  properties_.ShowDailyOnly(job_.dailyOnly);
  properties_.ShowSkipUnchanged(job_.skipUnchanged);
  properties_.ShowKeepCopies(job_.keepCopies);
  properties_.ShowThinCopies(job_.thinCopies);
  const Schedule::Progress progress = schedule_.ShownProgress();
  properties_.ShowProgress(progress.maximum, progress.position);
}

void TrayApp::StartedAgain() {
  // Unlike the tray's command, a window already open comes to the front: the user who started the
  // program again is looking for it.
  if (propertiesShown_) {
    properties_.Open();
  } else {
    ShowProperties();
  }
}

void TrayApp::OpenFolder() {
  // A folder that does not answer keeps its look-up waiting; clicks meanwhile add none.
  if (lookingUp_) return;
  lookingUp_ = true;
  const auto [folder, file] = SplitPath(job_.source, job_.separators);
  const std::string copies = job_.Destination().path;
  // The newest copy; else the copies' folder alone; else, while that is not there, the file's
  // folder with the file chosen when it is there.
  const LocalDateTime now = clock_.Now();
  struct Shown {
    std::string folder;
    std::string selected;
  };
  auto shown = std::make_shared<Shown>();
  background_.LookUp(
      [&files = files_, folder, file, copies, now, shown] {
        if (const auto newest = NewestCopy(CopiesIn(files, copies, file, now), file, now)) {
          *shown = {copies, *newest};
        } else if (copies != folder && files.IsFolder(copies)) {
          *shown = {copies, {}};
        } else {
          const std::vector<std::string> names = files.Names(folder);
          const bool there = std::find(names.begin(), names.end(), file) != names.end();
          *shown = {folder, there ? file : std::string()};
        }
      },
      [this, shown] {
        LookUpEnded();
        dialogs_.ShowInFolder(shown->folder, shown->selected);
      });
}

void TrayApp::LookForCopyFolder() {
  const CopiesFolder copies = job_.Destination();
  lastFolderLook_ = clock_.SteadyMilliseconds();
  // The user has chosen another place meanwhile: the copy tells at once how that goes.
  if (copies.kind != CopiesFolder::Kind::Given) {
    Backup();
    return;
  }
  lookingUp_ = true;
  auto back = std::make_shared<bool>(false);
  background_.LookUp([&files = files_, path = copies.path, back] { *back = files.IsFolder(path); },
                     [this, back] {
                       LookUpEnded();
                       // The copy missed while it was away, once; the schedule then goes on from
                       // it.
                       if (*back && FolderAway()) Backup();
                     });
}

bool TrayApp::FolderAway() const {
  return last_ && last_->kind == BackupOutcome::Kind::FolderAway;
}

void TrayApp::Quit() {
  quitting_ = true;
  background_.Stop();
  tray_.RemoveIcon();
  EndAfterSaving();
}

void TrayApp::Tick() {
  // Ticks go on inside the error box of a failed save on the way out: the icon stays removed.
  if (quitting_) return;
  if (schedule_.Advance(clock_.SteadyMilliseconds())) Backup();
  // A drive or share that is away is looked for now and then, not at every tick: a look at a share
  // that does not answer may take half a minute.
  if (FolderAway() && !backingUp_ && !lookingUp_ &&
      clock_.SteadyMilliseconds() - lastFolderLook_ >= kFolderLookMilliseconds) {
    LookForCopyFolder();
  }
  ShowFeedback();
}

void TrayApp::TrayRestarted() {
  // Without its icon the program would run on unreachable.
  if (quitting_) return;
  tray_.RemoveIcon();
  ShowTray();
}

void TrayApp::SessionEnding() {
  background_.Stop();
  ended_ = true;
  loop_.Quit();
}

void TrayApp::IntervalMoved(int count) {
  Guarded([&] { ChangeInterval(std::clamp(count, kFewestUnits, kMostUnits)); });
}

void TrayApp::UnitChosen(Unit unit) {
  if (unit == shownUnit_) return;
  Guarded([&] { SetUnit(unit); });
}

void TrayApp::BrowseForFile() {
  // The dialog starts from the file chosen last in this run, not from the typed path.
  const auto chosen = dialogs_.ChooseFile(lastChosenFile_);
  if (!chosen) return;
  lastChosenFile_ = *chosen;
  job_.source = *chosen;
  properties_.ShowSource(job_.source);
}

void TrayApp::SourceEdited(const std::string& path) {
  job_.source = path;  // used by the next copy at once, stored when the window is hidden
}

void TrayApp::BrowseForCopyFolder() {
  // From the folder the copies go to now; beside the file, from the file's folder.
  const auto chosen = dialogs_.ChooseFolder(job_.Destination().path);
  if (!chosen) return;
  CopyFolderEdited(*chosen);
  properties_.ShowCopyFolder(job_.copyFolder);
}

void TrayApp::CopyFolderEdited(const std::string& path) {
  if (path == job_.copyFolder) return;
  job_.copyFolder = path;  // used by the next copy at once, stored when the window is hidden
  copyFolderChanged_ = true;
}

void TrayApp::DailyOnlyToggled(bool dailyOnly) {
  job_.dailyOnly = dailyOnly;
}

void TrayApp::SkipUnchangedToggled(bool skip) {
  job_.skipUnchanged = skip;
  Guarded([&] { settings_.SetSkipUnchanged(skip); });
}

void TrayApp::KeepCopiesChanged(int count) {
  job_.keepCopies = count > 0 ? count : 0;
  Guarded([this] { settings_.SetKeepCopies(job_.keepCopies); });
}

void TrayApp::ThinCopiesToggled(bool thin) {
  job_.thinCopies = thin;
  Guarded([&] { settings_.SetThinCopies(thin); });
}

void TrayApp::StartAtLoginToggled(bool on) {
  if (!loginStart_.Enable(on)) {
    ShowError(on ? words_.Say(Text::StartAtLoginNotEnabled)
                 : words_.Say(Text::StartAtLoginNotDisabled));
  }
  // The box shows what the system did, whatever was asked.
  properties_.ShowStartAtLogin(loginStart_.Enabled());
}

void TrayApp::HideRequested() {
  Guarded([this] { HideAndSave(); });
}

void TrayApp::CloseRequested() {
  // Without a notification area the window is the only way to end the program.
  if (!tray_.Available()) {
    EndAfterSaving();
  } else {
    HideRequested();
  }
}

void TrayApp::ChangeInterval(int count) {
  schedule_.SetInterval(count);
  properties_.ShowInterval(count);
  settings_.SetInterval(count);
}

void TrayApp::SetUnit(Unit unit) {
  const std::int32_t seconds = unit == Unit::Hours ? kSecondsPerHour : kSecondsPerMinute;
  shownUnit_ = unit;
  properties_.ShowUnit(unit);
  settings_.SetSecondsPerUnit(seconds);
  schedule_.SetSecondsPerUnit(seconds);
}

void TrayApp::Backup() {
  // One copy at a time: one that falls due meanwhile is made after it, once.
  if (backingUp_) {
    backupPending_ = true;
    return;
  }
  backingUp_ = true;
  // A failed copy, like a made one, is tried again one full interval later.
  const std::int64_t steady = clock_.SteadyMilliseconds();
  schedule_.Restart(steady);
  auto outcome = std::make_shared<BackupOutcome>();
  BackupJob job = job_;
  job.intervalSeconds = schedule_.Threshold();
  if (trustedClock_) {
    job.expectedNow = Later(trustedClock_->wall, (steady - trustedClock_->steady) / 1000);
  }
  backupSteady_ = steady;
  backupThins_ = job.thinCopies;
  background_.Run(
      [job = std::move(job), outcome, &clock = clock_, &copier = copier_, &files = files_,
       &restoring = restoring_](const StopToken& stop) {
        *outcome = job.Run(clock, copier, files, stop, restoring.ModifiedAt(job.source));
      },
      [this, outcome] { BackupDone(*outcome); });
}

void TrayApp::BackupDone(const BackupOutcome& outcome) {
  backingUp_ = false;
  // One notification as copies start failing and one as they work again, none in between.
  const bool wasFailing = last_ && last_->Failing();
  if (outcome.Failing() && !wasFailing) {
    tray_.Notify(kAppTitle, FailingMessage(words_, outcome));
  } else if (wasFailing && !outcome.Failing() &&
             outcome.kind != BackupOutcome::Kind::NoFileChosen) {
    tray_.Notify(kAppTitle, RecoveredMessage(words_));
  }
  last_ = outcome;
  // A copy thinned by a clock that agreed is where the time is known: later clocks are held to
  // the time that passed since.
  const bool madeCopy = outcome.kind == BackupOutcome::Kind::Copied ||
                        outcome.kind == BackupOutcome::Kind::OldCopyKept;
  if (backupThins_ && madeCopy && !outcome.thinningPostponed) {
    trustedClock_ = {outcome.when, backupSteady_};
  }
  lastFolderLook_ = clock_.SteadyMilliseconds();
  tip_ = TrayTip(words_, last_);
  if (trayIcon_ != TrayIcon::Blank) trayIcon_ = OwnIcon();
  ShowTray();
  // The list of copies shows the copy just made.
  if (versionsShown_ && outcome.kind == BackupOutcome::Kind::Copied) RefreshVersions();
  NextInTurn();
}

void TrayApp::RunInTurn(std::function<void(const StopToken&)> work, std::function<void()> done) {
  if (backingUp_) {
    inTurn_.emplace_back(std::move(work), std::move(done));
    return;
  }
  backingUp_ = true;
  background_.Run(std::move(work), [this, done = std::move(done)] {
    backingUp_ = false;
    done();
    NextInTurn();
  });
}

void TrayApp::NextInTurn() {
  if (backingUp_ || quitting_) return;
  // What the user asked for comes before a copy that fell due meanwhile.
  if (!inTurn_.empty()) {
    auto [work, done] = std::move(inTurn_.front());
    inTurn_.pop_front();
    RunInTurn(std::move(work), std::move(done));
    return;
  }
  if (std::exchange(backupPending_, false)) Backup();
}

void TrayApp::LookUpEnded() {
  lookingUp_ = false;
  if (std::exchange(versionsPending_, false)) RefreshVersions();
}

void TrayApp::ShowVersions() {
  if (quitting_) return;
  versionsTitle_ = VersionsTitle(words_, SplitPath(job_.source, job_.separators).file);
  versions_.Open(versionsTitle_);
  versionsShown_ = true;
  RefreshVersions();
}

void TrayApp::VersionsClosed() {
  versionsShown_ = false;
  versions_.Close();
}

void TrayApp::RefreshVersions() {
  if (!versionsShown_) return;
  if (job_.source.empty()) {
    versions_.ShowFile(words_.Say(Text::NoFileChosen));
    versions_.ShowVersions({});
    return;
  }
  // Read beside the windows' thread: a folder of many copies, or on a share, takes its time.
  if (lookingUp_) {
    versionsPending_ = true;
    return;
  }
  lookingUp_ = true;
  struct Read {
    Versions versions;
    std::optional<LocalDateTime> modified;
    bool away = false;
  };
  auto read = std::make_shared<Read>();
  background_.LookUp(
      [job = job_, now = clock_.Now(), read, &files = files_, &restoring = restoring_] {
        const CopiesFolder copies = job.Destination();
        read->away = copies.kind == CopiesFolder::Kind::Given && !files.IsFolder(copies.path);
        if (read->away) return;
        read->versions = VersionsOf(job, files, now);
        if (read->versions.current) read->modified = restoring.ModifiedAt(job.source);
      },
      [this, read, job = job_] {
        const std::string file = SplitPath(job.source, job.separators).file;
        if (read->away) {
          versions_.ShowFile(FolderAwayLine(words_, job.copyFolder));
          versions_.ShowVersions({});
        } else {
          const auto& current = read->versions.current;
          versions_.ShowFile(VersionsFileLine(
              words_, file, current ? std::optional(std::uint64_t(current->size)) : std::nullopt,
              read->modified));
          std::vector<VersionRow> rows;
          rows.reserve(read->versions.versions.size());
          for (const Version& version : read->versions.versions) {
            rows.push_back({version.name, words_.VersionDate(version.when, version.daily),
                            SizeText(words_, std::uint64_t(version.stamp.size)), version.stamp.size,
                            version.asNow});
          }
          versions_.ShowVersions(rows);
        }
        LookUpEnded();
      });
}

void TrayApp::OpenVersion(const std::string& name) {
  const std::string version = job_.Destination().path + name;
  auto viewing = std::make_shared<ViewingCopy>();
  RunInTurn([version, viewing, &restoring = restoring_](
                const StopToken&) { *viewing = restoring.CopyForViewing(version); },
            [this, viewing] {
              if (!*viewing) {
                ShowVersionsError(Fill(words_.Say(Text::VersionNotCopiedForViewing),
                                       CopyCauseText(words_, viewing->cause)));
              } else if (!dialogs_.OpenDocument(viewing->path)) {
                ShowVersionsError(words_.Say(Text::VersionNotOpened));
              }
            });
}

void TrayApp::ShowVersionInFolder(const std::string& name) {
  dialogs_.ShowInFolder(job_.Destination().path, name);
}

void TrayApp::SaveVersionAs(const std::string& name) {
  const auto target =
      dialogs_.ChooseSaveFile(SplitPath(job_.source, job_.separators).folder + name);
  if (!target) return;
  struct Saved {
    std::optional<CopyResult> result;
    std::optional<Text> refused;
  };
  auto saved = std::make_shared<Saved>();
  RunInTurn(
      [job = job_, name, target = *target, now = clock_.Now(), saved, &files = files_,
       &copier = copier_, &restoring = restoring_](const StopToken& stop) {
        const std::string folder = job.Destination().path;
        // Over the file is what "Восстановить" does, keeping the file first; over a copy would
        // lose a version.
        if (restoring.SameFile(target, job.source)) {
          saved->refused = Text::NotSavedOverTheFile;
          return;
        }
        for (const std::string& copy :
             CopiesIn(files, folder, SplitPath(job.source, job.separators).file, now)) {
          if (restoring.SameFile(target, folder + copy)) {
            saved->refused = Text::NotSavedOverACopy;
            return;
          }
        }
        const std::string version = folder + name;
        saved->result = copier.Copy(version, target, files.Stamp(version), stop);
      },
      [this, saved] {
        if (saved->refused) {
          ShowVersionsError(words_.Say(*saved->refused));
        } else if (saved->result && *saved->result != CopyResult::Copied) {
          ShowVersionsError(VersionNotSavedMessage(words_, *saved->result));
        }
      });
}

void TrayApp::RestoreVersion(const std::string& name) {
  const auto [folder, file] = SplitPath(job_.source, job_.separators);
  const auto when = CopyStamp(name, file, clock_.Now());
  if (!when) return;
  if (!dialogs_.Confirm(
          RestoreQuestion(words_, file, words_.VersionDate(*when, DailyCopyName(name, file))),
          kAppTitle)) {
    return;
  }
  auto outcome = std::make_shared<RestoreOutcome>();
  RunInTurn(
      [job = job_, name, outcome, &clock = clock_, &copier = copier_, &files = files_,
       &restoring = restoring_](const StopToken& stop) {
        *outcome = kestrovane::RestoreVersion(job, name, clock, copier, files, restoring, stop);
      },
      [this, outcome] {
        tip_ = RestoreTip(words_, *outcome);
        ShowTray();
        if (outcome->kind == RestoreOutcome::Kind::Restored) {
          tray_.Notify(kAppTitle, RestoreMessage(words_, *outcome));
        } else {
          ShowVersionsError(RestoreMessage(words_, *outcome));
        }
        RefreshVersions();
      });
}

TrayIcon TrayApp::OwnIcon() const {
  return last_ && last_->Failing() ? TrayIcon::Warning : TrayIcon::Normal;
}

void TrayApp::ShowTray() {
  tray_.ShowIcon(trayIcon_, tip_);
}

void TrayApp::ShowFeedback() {
  SetTitle(words_.Say(Text::WindowCaption));
  const Schedule::Progress progress = schedule_.NextProgress();
  // In the last tenth the icon goes blank every other second.
  trayIcon_ = trayIcon_ != TrayIcon::Blank && progress.lastTenth ? TrayIcon::Blank : OwnIcon();
  ShowTray();
  properties_.ShowProgress(progress.maximum, progress.position);
}

void TrayApp::HideAndSave() {
  const ScreenPoint at = properties_.Position();
  propertiesShown_ = false;
  properties_.Close();
  std::optional<std::string> copyFolder;
  if (copyFolderChanged_) copyFolder = job_.copyFolder;
  settings_.SaveWindow(job_.dailyOnly, at.x, at.y, job_.source, copyFolder);
  copyFolderChanged_ = false;
}

void TrayApp::EndAfterSaving() {
  versionsShown_ = false;
  versions_.Close();
  restoring_.RemoveViewingCopies();
  // A failed save must not keep an ending program running with neither icon nor window: the
  // error is shown, then the program ends.
  Guarded([this] { HideAndSave(); });
  ended_ = true;
  loop_.Quit();
}

}  // namespace kestrovane
